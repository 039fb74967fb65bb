// The support-file reader and the staleness test of the module cache, on
// files made here; and the cache at work through the child host: the first
// run compiles and writes the cache file, the next loads it, a touched source
// or header rebuilds it, damaged cache files are rebuilt, and paths that turn
// into one name keep two files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
#include "install_copy.h"
#include "qvapi.h"
#include "runtime/exe_maker.h"
#include "runtime/image_format.h"

static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

static std::string gzip_of(const std::string &bytes)
{
    char *packed = NULL;
    int n = QV_compress(&packed, bytes.data(), (int)bytes.size());
    std::string out(packed, (size_t)(n > 0 ? n : 0));
    free(packed);
    return out;
}

static void put_int(std::string *s, int v)
{
    s->append((const char *)&v, 4);
}

TEST(SupportFile, RecordsAreReadByNumberAndTheWalkStopsAtTheSnapshot)
{
    std::string folder = set_up_install_folder("supfile", 0);
    std::string records;
    const std::string first(3000, 'a'), second = "second record";
    for (const std::string *r : {&first, &second}) {
        std::string packed = gzip_of(*r);
        put_int(&records, (int)packed.size());
        records += packed;
    }
    std::string file;
    put_int(&file, 4 + (int)records.size());
    file += records;
    put_int(&file, -5);     // the snapshot's first word
    file += "snapshot";
    write_whole_file(folder + "qv.ah", file);

    struct Case { int record; std::string want; } cases[] = {
        {0, first}, {1, second}, {2, ""}, {7, ""}, {9, ""}, {10, ""}, {-1, ""}, {-100, ""},
    };
    for (const Case &c : cases) {
        char *data = (char *)1;
        int n = QV_getdata(c.record, &data);
        EXPECT_EQ(std::string(data ? data : "", (size_t)n), c.want) << "record " << c.record;
        if (c.want.empty())
            EXPECT_EQ(data, nullptr) << "record " << c.record;
        free(data);
    }
    // A record whose stored length runs past the file gives nothing.
    file.resize(12);
    write_whole_file(folder + "qv.ah", file);
    char *data = NULL;
    EXPECT_EQ(QV_getdata(0, &data), 0);
    EXPECT_EQ(data, nullptr);
    remove_tree(folder);
}

// A bare image with the given source list records (name, recorded time) and
// version digits; a stub of 101,888 bytes in front when exe is set.
static std::string image_with_sources(const std::vector<std::pair<std::string, long long>> &sources,
                                      bool exe = false, const char *version = "18")
{
    QVEXE head;
    qvexe_init_header(&head);
    head.name[2] = version[0];
    head.name[3] = version[1];
    QV_BUFFER lists = {NULL, 0, 0};
    headlist_append_folder(&lists, QV_path());
    for (const auto &s : sources)
        headlist_append(&lists, s.first.c_str(), 0, 0, s.second);
    headlist_end(&lists);
    head.srclen = 16;
    head.headfilepos = 16;
    head.headfilelen = lists.cnt;
    std::string stub = exe ? "MZ" + std::string(QVW_EXE_LEN - 2, '\0') : "";
    head.length = (int)stub.size() + QV_EXE_HEADLEN + 16 + lists.cnt;
    std::string out = stub + std::string((const char *)&head, sizeof head) + std::string(16, '\0') +
                      std::string(lists.buf, (size_t)lists.cnt);
    free(lists.buf);
    return out;
}

TEST(ModuleCache, StalenessOfExecutablesAndBareImages)
{
    std::string folder = set_up_install_folder("stale", 0);
    std::string src = folder + "a.c", header = folder + "include\\h.h";
    CreateDirectoryA((folder + "include").c_str(), NULL);
    write_whole_file(src, "int main() { return 0; }");
    write_whole_file(header, "int h;");
    long long srcTime = write_time_of(src), headerTime = write_time_of(header);
    struct Case { const char *what; std::string bytes; int want; } cases[] = {
        {"missing file", "", QV_RUN_NOTFOUND},
        {"executable without an image", "MZ" + std::string(QVW_EXE_LEN + 400, 'x'), QV_RUN_PE},
        {"bare file without the magic", std::string(400, 'x'), QV_RUN_ERR},
        {"other version", image_with_sources({{src, srcTime}}, false, "17"), QV_RUN_VERERR},
        {"source changed", image_with_sources({{src, srcTime - 1}}), QV_RUN_TIMEERR},
        {"header changed", image_with_sources({{src, srcTime}, {"C:\\elsewhere\\h.h", headerTime - 7}}),
         QV_RUN_TIMEERR},
        // A header listed under the install folder's include\ that is there
        // unchanged counts as current.
        {"header at its home", image_with_sources({{src, srcTime}, {":h.h", headerTime}}), QV_RUN_EXP},
        {"no source listed", image_with_sources({}), QV_RUN_TIMEERR},
        {"current executable", image_with_sources({{src, srcTime}}, true), QV_RUN_EXE},
        {"current bare image", image_with_sources({{src, srcTime}}), QV_RUN_EXP},
    };
    for (const Case &c : cases) {
        std::string path = folder + "cached.exp";
        DeleteFileA(path.c_str());
        if (!c.bytes.empty())
            write_whole_file(path, c.bytes);
        EXPECT_EQ(QV_compile_get_exeInfo(path.c_str()), c.want) << c.what;
    }
    // Only an image built from that very path is taken for it.
    std::string image = image_with_sources({{src, srcTime}});
    EXPECT_TRUE(image_built_from(image.data(), (int)image.size(), src.c_str()));
    EXPECT_FALSE(image_built_from(image.data(), (int)image.size(), (folder + "b.c").c_str()));
    remove_tree(folder);
}

class CacheRuns : public testing::Test {
protected:
    void SetUp() override
    {
        if (!dist_has_support_file())
            FAIL() << "the install folder " << QV_TEST_DIST_DIR << " has no qv.ah";
    }
};

// The compile's banner is echoed to standard output: its absence shows that
// nothing was compiled.
static bool compiled(const std::string &out)
{
    return out.find("compiled OK") != std::string::npos;
}

static std::string only_cache_file(const InstallCopy &folder, const std::string &part)
{
    std::string found;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder.path + "www\\*" + part + "*.exp").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        found = folder.path + "www\\" + data.cFileName;
        EXPECT_FALSE(FindNextFileA(search, &data)) << "more than one cache file for " << part;
        FindClose(search);
    }
    return found;
}

TEST_F(CacheRuns, FirstRunCompilesNextRunLoadsAndChangesRebuild)
{
    InstallCopy folder("cache");
    folder.write("mine.h", "#define GREETING \"cached hello\"\n");
    folder.write("prog.c", "#include <stdio.h>\n#include \"mine.h\"\nint main() { printf(\"%s\\n\", GREETING); return 0; }\n");
    std::string request = "run \"" + folder.file("prog.c") + "\"";

    std::string out = host_request(folder, request);
    EXPECT_TRUE(compiled(out)) << out;
    EXPECT_NE(out.find("cached hello\n"), std::string::npos) << out;
    std::string cache = only_cache_file(folder, "prog.c");
    ASSERT_FALSE(cache.empty());
    long long written = write_time_of(cache);

    out = host_request(folder, request);
    EXPECT_FALSE(compiled(out)) << out;
    EXPECT_NE(out.find("cached hello\n"), std::string::npos) << out;
    EXPECT_EQ(write_time_of(cache), written);

    for (const char *changed : {"mine.h", "prog.c"}) {
        touch_forward(folder.file(changed), 5);
        out = host_request(folder, request);
        EXPECT_TRUE(compiled(out)) << changed << ": " << out;
        EXPECT_NE(out.find("cached hello\n"), std::string::npos) << out;
        EXPECT_NE(write_time_of(cache), written) << changed;
        written = write_time_of(cache);
        EXPECT_FALSE(compiled(host_request(folder, request))) << "rebuilt once after " << changed;
    }
}

// An image is run from the module cache of its source or from an image
// file, never from a file with a source's name ("qvweb.cpp" holding an
// image): that is a build failure named in "y.err".
TEST_F(CacheRuns, AnImageUnderASourceNameIsNotRun)
{
    InstallCopy folder("cacheimg");
    folder.write("prog.c", "#include <stdio.h>\nint main() { printf(\"from the image\\n\"); return 0; }\n");
    std::string out = host_request(folder, "run \"" + folder.file("prog.c") + "\"");
    ASSERT_NE(out.find("from the image\n"), std::string::npos) << out;
    std::string image = read_whole_file(only_cache_file(folder, "prog.c"));
    ASSERT_FALSE(image.empty());
    for (const char *name : {"other.c", "qvweb.cpp"}) {
        folder.write(name, image);
        out = host_request(folder, "run \"" + folder.file(name) + "\"");
        EXPECT_EQ(out.find("from the image"), std::string::npos) << name << ": " << out;
        EXPECT_NE(out.find("host: result 3"), std::string::npos) << name << ": " << out;
        std::string err = read_whole_file(folder.file("y.err"));
        EXPECT_NE(err.find(std::string(name) + " : error : holds a compiled image, not source"), std::string::npos)
            << err;
    }
    // The same bytes as an image file run.
    folder.write("prog.exp", image);
    out = host_request(folder, "run \"" + folder.file("prog.exp") + "\"");
    EXPECT_NE(out.find("from the image\n"), std::string::npos) << out;
}

// A module that runs itself by name (here through the file it was compiled
// from) is not run a second time inside its own run: the inner request fails
// and "y.err" says why, instead of a recursion without bound.
TEST_F(CacheRuns, AModuleThatRunsItselfIsRefused)
{
    InstallCopy folder("cacheself");
    folder.write("self.c", "#include <stdio.h>\n"
                           "int QV_cppRun(const char *srcbuf, int srclen, int argc, char **argv);\n"
                           "int main() { printf(\"level\\n\"); printf(\"inner %d\\n\", QV_cppRun(__FILE__, 0, 0, 0));"
                           " return 0; }\n");
    std::string out = host_request(folder, "run \"" + folder.file("self.c") + "\"");
    EXPECT_EQ(out.find("level\n"), out.rfind("level\n")) << out;
    EXPECT_NE(out.find("inner 6\n"), std::string::npos) << out;
    EXPECT_NE(out.find("host: result 0"), std::string::npos) << out;
    EXPECT_NE(read_whole_file(folder.file("y.err")).find("self.c : error : the module loads itself"), std::string::npos)
        << read_whole_file(folder.file("y.err"));
}

TEST_F(CacheRuns, DamagedCacheFilesAreRebuilt)
{
    InstallCopy folder("cachebad");
    folder.write("prog.c", "#include <stdio.h>\nint main() { printf(\"fine\\n\"); return 0; }\n");
    std::string request = "run \"" + folder.file("prog.c") + "\"";
    host_request(folder, request);
    std::string cache = only_cache_file(folder, "prog.c");
    ASSERT_FALSE(cache.empty());
    std::string good = read_whole_file(cache);
    struct Case { const char *what; std::string bytes; } cases[] = {
        {"garbage", std::string(500, '\x5a')},
        {"cut short", good.substr(0, good.size() - 3)},
        // The relocation list's position (header offset 64) outside the body.
        {"list outside the body", good.substr(0, 64) + std::string("\xff\xff\xff\x0f", 4) + good.substr(68)},
    };
    for (const Case &c : cases) {
        write_whole_file(cache, c.bytes);
        touch_forward(cache, 0);
        std::string out = host_request(folder, request);
        EXPECT_NE(out.find("fine\n"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("host: result 0"), std::string::npos) << c.what << ": " << out;
    }
}

TEST_F(CacheRuns, PathsThatTurnIntoOneNameKeepTwoFiles)
{
    InstallCopy folder("cachetwo");
    CreateDirectoryA(folder.file("a_b").c_str(), NULL);
    CreateDirectoryA(folder.file("a").c_str(), NULL);
    folder.write("a_b\\c.c", "#include <stdio.h>\nint main() { printf(\"first\\n\"); return 0; }\n");
    folder.write("a\\b_c.c", "#include <stdio.h>\nint main() { printf(\"second\\n\"); return 0; }\n");
    for (int round = 0; round < 2; round++) {
        EXPECT_NE(host_request(folder, "run \"" + folder.file("a_b\\c.c") + "\"").find("first\n"), std::string::npos);
        EXPECT_NE(host_request(folder, "run \"" + folder.file("a\\b_c.c") + "\"").find("second\n"), std::string::npos);
    }
    int files = 0;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(folder.file("www\\*_c.c~*.exp").c_str(), &data);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &data))
        files++;
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    EXPECT_EQ(files, 2);
}
