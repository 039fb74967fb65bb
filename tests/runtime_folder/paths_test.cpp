// Support-file lookup in the install folder, include paths, the path tidier
// and the banner's date field.
#include <gtest/gtest.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/install_folder.h"
#include "test_files.h"

namespace {

// Checks how names become paths: support files searched in a temporary install folder and its src
// subfolder, include paths built on the same folder, and two text formatters that need no folder.
// The fixture spreads its files so that the search order shows: both.txt is empty at the top but
// filled in src, and empty.txt has no filled copy. An empty file counts as not found, and a failed
// search leaves the first candidate in the buffer if that one fits.
class InstallFolderFiles : public testing::Test {
protected:
    TempFolder temp{"rtfolder"};
    void SetUp() override
    {
        install_folder_set_for_tests(temp.path.c_str());
        temp.make("src\\");
        write_whole_file(temp.path + "top.txt", "top");
        write_whole_file(temp.path + "src\\deep.txt", "deep");
        write_whole_file(temp.path + "src\\low.txt", "low");
        write_whole_file(temp.path + "both.txt", "");
        write_whole_file(temp.path + "src\\both.txt", "in src");
        write_whole_file(temp.path + "empty.txt", "");
    }
};

TEST_F(InstallFolderFiles, PathIsTheFolderSet)
{
    EXPECT_STREQ(QV_path(), temp.path.c_str());
}

TEST_F(InstallFolderFiles, GetFileLookups)
{
    struct Case {
        const char *name;
        int found;
        std::string expect;
    };
    const std::string f = temp.path;
    const Case cases[] = {
        {"top.txt", 1, f + "top.txt"},
        {"deep.txt", 1, f + "src\\deep.txt"},
        {"both.txt", 1, f + "src\\both.txt"},      // an empty file does not count
        {"empty.txt", 0, f + "empty.txt"},
        {"missing.txt", 0, f + "missing.txt"},     // first candidate left behind
        {"src\\deep.txt", 1, f + "src\\deep.txt"},
    };
    for (const Case &c : cases) {
        // The "junk" start value shows that the buffer is rewritten even when nothing is found.
        char buf[MAX_PATH] = "junk";
        EXPECT_EQ(QV_getFile(buf, sizeof buf, c.name), c.found) << c.name;
        EXPECT_EQ(std::string(buf), c.expect) << c.name;
    }
}

TEST_F(InstallFolderFiles, GetFileAbsoluteNames)
{
    char buf[MAX_PATH];
    std::string top = temp.path + "top.txt";
    EXPECT_EQ(QV_getFile(buf, sizeof buf, top.c_str()), 1);
    EXPECT_EQ(std::string(buf), top);
    // An absolute name is taken as it stands; being empty makes the result 0, but the path stays
    // in the buffer.
    std::string empty = temp.path + "empty.txt";
    EXPECT_EQ(QV_getFile(buf, sizeof buf, empty.c_str()), 0);
    EXPECT_EQ(std::string(buf), empty);
    // too long for the buffer: nothing written
    EXPECT_EQ(QV_getFile(buf, (int)top.size(), top.c_str()), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(InstallFolderFiles, GetFileBufferLimits)
{
    const std::string f = temp.path;
    char buf[MAX_PATH];
    // install folder + name does not fit: empty
    int exact = (int)(f.size() + strlen("top.txt"));
    // exact leaves out the terminator, so a buffer of that size is one byte short and exact + 1
    // just fits.
    EXPECT_EQ(QV_getFile(buf, exact, "top.txt"), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(QV_getFile(buf, exact + 1, "top.txt"), 1);
    // the "src\" candidate does not fit: the first candidate stays
    EXPECT_EQ(QV_getFile(buf, exact + 1, "low.txt"), 0);
    EXPECT_EQ(std::string(buf), f + "low.txt");
    // "src\" adds four characters and low.txt is as long as top.txt, so exact + 5 is the smallest
    // size that works.
    EXPECT_EQ(QV_getFile(buf, exact + 5, "low.txt"), 1);
    EXPECT_EQ(std::string(buf), f + "src\\low.txt");
    EXPECT_EQ(QV_getFile(buf, sizeof buf, NULL), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(InstallFolderFiles, IncludePath)
{
    char buf[MAX_PATH];
    include_path(buf, "stdio.h");
    EXPECT_EQ(std::string(buf), temp.path + "include\\stdio.h");
    include_path(buf, NULL);
    EXPECT_EQ(std::string(buf), temp.path + "include\\");
    // A name of MAX_PATH characters cannot fit behind the folder; the result is empty, not a cut
    // path that might name another file.
    std::string long_name(MAX_PATH, 'x');
    include_path(buf, long_name.c_str());
    EXPECT_STREQ(buf, "");
}

struct TidyCase {
    const char *in;
    const char *out;
};

const TidyCase tidy_cases[] = {
    {"a\\b\\c.txt", "a/b/c.txt"},
    {"C:\\dir\\sub\\..\\file.cpp", "C:/dir/file.cpp"},
    {"C:\\dir\\.\\file.cpp", "C:/dir/file.cpp"},
    {"a//b///c", "a/b/c"},
    {"C:\\\\x", "C:/x"},                        // colon at the second position: no scheme
    {"a/b/c/../../d", "a/d"},
    {"a/../b", "a/b"},                          // no separator before the segment
    {"/../x", "/x"},                            // a leading '..' keeps the slash after it
    {"/a/../b", "/a/b"},                        // previous separator is the first character
    {"C:/../b", "C:/b"},
    {"http://Host.COM", "http://host.com/"},
    {"HTTP://WWW.Example.COM/Path/File.HTM", "HTTP://www.example.com/Path/File.HTM"},
    {"http:\\\\Host\\A", "http://host/A"},
    {"http://host//x", "http://host/x"},
    {"http://a/../b", "http://a/b"},            // the scheme's slashes are kept
    {"ab:/x/../c", "ab:/c"},
    {"x/y/../z?a=\\..\\B", "x/z?a=\\..\\B"},
    {"p/q\\r=s\\t", "p/q/r=s\\t"},
    {"http://Host?Q", "http://host?Q"},         // no separator before a query
    {"C://Host", "C:/Host"},
    {"abc://Host", "abc://host/"},
    {"C:x://Host", "C:x://host\\"},            // drive-like text: a backslash is appended
    {"", ""},
    {"a/b/..", "a/b/.."},
};

TEST(TidyPath, TableOfCases)
{
    for (const TidyCase &c : tidy_cases) {
        char buf[256];
        strcpy(buf, c.in);
        QV_tidyPath(buf);
        EXPECT_STREQ(buf, c.out) << "input: " << c.in;
        EXPECT_LE(strlen(buf), strlen(c.in) + 1);
    }
    QV_tidyPath(NULL);
}

TEST(BannerDate, FieldKeepsTenCharacters)
{
    // Month and day have no leading zeros, and blanks fill the field up: "2024.1.5" has 8
    // characters and gets two blanks, "2026.12.21" fills all ten.
    const TidyCase cases[] = {
        {"Jan  5 2024", "2024.1.5  "},
        {"Dec 21 2026", "2026.12.21"},
        {"Oct  3 2025", "2025.10.3 "},
        {"Feb 14 2025", "2025.2.14 "},
    };
    for (const TidyCase &c : cases) {
        // The eleventh byte is zero beforehand, so the comparison ends after ten characters even
        // if no terminator is written.
        char field[11] = {0};
        format_date_field(field, c.in);
        EXPECT_STREQ(field, c.out) << c.in;
    }
}

} // namespace
