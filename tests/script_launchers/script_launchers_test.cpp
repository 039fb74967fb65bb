// qv.exe and qvs.exe as built into the install folder: the GUI stub followed
// by a script image that names its start script, and what they do when run
// as a user runs them. The runs use a copy of the install folder whose
// launchers have their folder record turned to the copy (as an install to
// another folder gives them), each launcher a child process in a work folder
// of its own; the scripts print through the script host.
#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>
#include <string>
#include "test_files.h"
#include "runtime/image_format.h"

namespace {

int word_at(const std::string &file, size_t at)
{
    int v = 0;
    memcpy(&v, file.data() + at, 4);
    return v;
}

QVEXE header_of(const std::string &file)
{
    QVEXE head;
    memcpy(&head, file.data() + QVW_EXE_LEN, sizeof head);
    return head;
}

// The launcher with its folder record naming folder instead.
std::string moved_to(const std::string &file, const std::string &folder)
{
    QVEXE head = header_of(file);
    size_t list = QVW_EXE_LEN + head.srcpos + head.headfilepos;
    unsigned short oldLen;
    memcpy(&oldLen, file.data() + list, 2);
    std::string record(QVC_FILEN_POS, '\0');
    unsigned short len = (unsigned short)(folder.size() + 1);
    memcpy(&record[0], &len, 2);
    record += folder;
    record += '\0';
    std::string out = file.substr(0, list) + record + file.substr(list + QVC_FILEN_POS + oldLen);
    head.headfilelen += (int)len - (int)oldLen;
    head.length = (int)out.size();
    memcpy(&out[QVW_EXE_LEN], &head, sizeof head);
    return out;
}


const char *const IDE_TEXT = "QV integrated environment: this release has no editor; compile with qvc.exe.\n";
const char *const SERVER_TEXT = "QV server front end: this release has no server.\n";

class ScriptLaunchers : public testing::Test {
protected:
    static std::string install;
    std::string work;

    static void SetUpTestSuite()
    {
        install = std::string(QV_TEST_WORK_DIR) + "qvlinst_" + std::to_string(GetCurrentProcessId()) + "\\";
        remove_tree(install);
        copy_tree(QV_TEST_DIST_DIR, install);
        for (const char *name : { "qv.exe", "qvs.exe" }) {
            std::string file = read_whole_file(std::string(QV_TEST_DIST_DIR) + name);
            ASSERT_GT(file.size(), (size_t)QVW_EXE_LEN + QV_EXE_HEADLEN) << name;
            write_whole_file(install + name, moved_to(file, install));
        }
        DeleteFileA((install + "y.mem").c_str());
        // The first run compiles the web module into the copy's cache.
        DWORD code;
        std::string warm = install + "warm\\";
        CreateDirectoryA(warm.c_str(), NULL);
        run("qvs.exe", "", warm, &code);
    }

    static void TearDownTestSuite() { remove_tree(install); }

    void SetUp() override { work = fresh_test_folder("qvl"); }
    void TearDown() override { remove_tree(work); }

    static std::string run(const char *exe, const std::string &args, const std::string &folder, DWORD *code)
    {
        PipedRun how;
        how.folder = folder.c_str();
        how.child_var = "QV_STUB_BOX_TO_STDERR";
        *code = 0xFFFFFFFF;
        return without_returns(run_program_piped("\"" + install + exe + "\"" + args, code, how));
    }

    // The output of the launcher, whose exit code is the GUI stub's 1.
    std::string launch(const char *exe, const std::string &args = "")
    {
        DWORD code;
        std::string out = run(exe, args, work, &code);
        EXPECT_EQ(1u, code) << exe << args;
        return out;
    }
};

std::string ScriptLaunchers::install;

TEST_F(ScriptLaunchers, TheLaunchersAreTheGuiStubWithAScriptImageNamingTheirScript)
{
    std::string stub = read_whole_file(std::string(QV_TEST_WORK_DIR) + "..\\stubs\\qvw.exe");
    ASSERT_EQ((size_t)QVW_EXE_LEN, stub.size());
    const struct {
        const char *exe, *start, *record;
    } rows[] = {
        { "qv.exe", "qv.js", "src/qv.js" },
        { "qvs.exe", "qvs.js", "qvs.js" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.exe);
        std::string file = read_whole_file(std::string(QV_TEST_DIST_DIR) + row.exe);
        ASSERT_GT(file.size(), (size_t)QVW_EXE_LEN + QV_EXE_HEADLEN);
        // The stub's bytes, its icon area aside (the image writer puts icons there).
        EXPECT_EQ(stub.substr(0, QVW_ICON_POS), file.substr(0, QVW_ICON_POS));
        EXPECT_EQ(stub.substr(QVW_ICON_POS + QV_ICON_AREA_LEN), file.substr(QVW_ICON_POS + QV_ICON_AREA_LEN, QVW_EXE_LEN - QVW_ICON_POS - QV_ICON_AREA_LEN));
        QVEXE head = header_of(file);
        EXPECT_EQ(0, memcmp(file.data() + QVW_EXE_LEN + 4, QV_EXE_HEADSTR + 4, 24));
        EXPECT_EQ(QV_EXE_HEADLEN, head.srcpos);
        EXPECT_EQ(3, head.testflag);
        EXPECT_EQ(2, head.doswinpos);
        EXPECT_EQ(0, head.segnum);
        EXPECT_EQ(0, head.codelen);
        EXPECT_EQ(0, head.innernum);
        EXPECT_EQ(0, head.addrnum);
        EXPECT_EQ(0, head.ldpos);
        EXPECT_EQ(0, head.compress);
        EXPECT_EQ(0, head.vmflag);
        int nameLen = (int)strlen(row.start) + 1;
        EXPECT_EQ(nameLen, head.funpos);
        EXPECT_EQ(nameLen, head.srclen);
        EXPECT_EQ(nameLen, head.headfilepos);
        EXPECT_EQ(std::string(row.start, nameLen), file.substr(QVW_EXE_LEN + QV_EXE_HEADLEN, nameLen));
        // Source list: the folder record (the install folder, ending with a
        // backslash), the script's record, the terminator.
        size_t at = QVW_EXE_LEN + QV_EXE_HEADLEN + head.headfilepos;
        int folderLen = word_at(file, at) & 0xFFFF;
        std::string folder = file.substr(at + QVC_FILEN_POS, folderLen - 1);
        EXPECT_EQ(std::string(QV_TEST_DIST_DIR), folder);
        EXPECT_EQ(0, word_at(file, at + 2));
        at += QVC_FILEN_POS + folderLen;
        int recordLen = word_at(file, at) & 0xFFFF;
        EXPECT_EQ(strlen(row.record) + 1, (size_t)recordLen);
        EXPECT_EQ(std::string(row.record), std::string(file.data() + at + QVC_FILEN_POS));
        at += QVC_FILEN_POS + recordLen;
        EXPECT_EQ(0, word_at(file, at) & 0xFFFF);
        EXPECT_EQ(at + 2, file.size());
        EXPECT_EQ((int)(at + 2 - QVW_EXE_LEN - QV_EXE_HEADLEN - head.headfilepos), head.headfilelen);
        EXPECT_EQ(0, head.autofilelen);
        EXPECT_EQ((int)file.size(), head.length);
        EXPECT_EQ(1048576, head.stacksize);
    }
}

TEST_F(ScriptLaunchers, EachLauncherRunsItsScript)
{
    EXPECT_EQ(IDE_TEXT, launch("qv.exe"));
    EXPECT_EQ(SERVER_TEXT, launch("qvs.exe"));
    // Other arguments are not the marker.
    EXPECT_EQ(IDE_TEXT, launch("qv.exe", " kestrelmoor"));
    EXPECT_EQ(IDE_TEXT, launch("qv.exe", " y.mem"));
}

TEST_F(ScriptLaunchers, AScriptInTheCurrentFolderIsNotTaken)
{
    write_whole_file(work + "qv.js", "print('planted');\n");
    write_whole_file(work + "qvs.js", "print('planted');\n");
    EXPECT_EQ(IDE_TEXT, launch("qv.exe"));
    EXPECT_EQ(SERVER_TEXT, launch("qvs.exe"));
}

TEST_F(ScriptLaunchers, WithTheMarkerQvShowsTheMemoryReport)
{
    const std::string report = "Memory or Resource allocate Errors:\n\nx.c(3) : RunErr C6001: not freed\n\n"
                               "1 errors\nsee errors in file - \"" + install + "y.mem\"";
    write_whole_file(install + "y.mem", report);
    // The command line QV_test gives it.
    EXPECT_EQ(report + "\n", launch("qv.exe", " kestrelmoor $$$$$$"));
    // A y.mem of the current folder is not the install folder's.
    DeleteFileA((install + "y.mem").c_str());
    write_whole_file(work + "y.mem", report);
    EXPECT_EQ("y.mem: the memory report cannot be read\n", launch("qv.exe", " kestrelmoor $$$$$$"));
}

} // namespace
