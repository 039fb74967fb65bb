// Whole-file read and write, last-write times and formatted stream output.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "qvapi.h"
#include "support/files.h"
#include "test_files.h"

// Exercises the file helpers against real files in a temporary folder, mostly by preparing a file
// one way and reading it back another. Reading reports failure as -1, so an empty file's 0 stays
// distinct from it, while writing reports failure as 0, the same value as a successful empty
// write. For that reason the write tests look at the file's contents as well as the result.
TEST(ReadFile, WholeFileAndMeasure)
{
    TempFolder dir{"supa"};
    // The explicit count of 13 carries the bytes past the embedded zero; the zero, the CR LF pair
    // and 0xFF would expose text handling.
    std::string bytes("head\0\r\n\xFF tail", 13);
    write_whole_file(dir.file("a.bin"), bytes);

    char *buf = (char *)1;
    ASSERT_EQ(QV_readfile(dir.file("a.bin").c_str(), &buf), 13);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(std::string(buf, 13), bytes);
    free(buf);

    EXPECT_EQ(QV_readfile(dir.file("a.bin").c_str(), NULL), 13);
}

TEST(ReadFile, EmptyMissingAndNullNames)
{
    TempFolder dir{"supa"};
    write_whole_file(dir.file("empty"), "");
    // The pointer starts as a non-null dummy so that the check below proves the call stored NULL
    // itself.
    char *buf = (char *)1;
    EXPECT_EQ(QV_readfile(dir.file("empty").c_str(), &buf), 0);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(QV_readfile(dir.file("empty").c_str(), NULL), 0);

    buf = (char *)1;
    EXPECT_EQ(QV_readfile(dir.file("missing").c_str(), &buf), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(QV_readfile(dir.file("missing").c_str(), NULL), -1);
    buf = (char *)1;
    EXPECT_EQ(QV_readfile(NULL, &buf), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(QV_readfile("", NULL), -1);
    EXPECT_EQ(QV_readfile("a:", NULL), -1);         // shorter than the prefix
}

TEST(ReadFile, FileUrlPrefix)
{
    TempFolder dir{"supa"};
    write_whole_file(dir.file("u.txt"), "url");
    // The prefix is matched without regard to case, and what remains after it is an ordinary path.
    const char *prefixes[] = {"file:///", "FILE:///", "File:///"};
    for (const char *prefix : prefixes) {
        std::string name = std::string(prefix) + dir.file("u.txt");
        char *buf = NULL;
        ASSERT_EQ(QV_readfile(name.c_str(), &buf), 3) << name;
        EXPECT_EQ(std::string(buf, 3), "url");
        free(buf);
    }
    // Only the exact prefix is dropped.
    EXPECT_EQ(QV_readfile(("file://" + dir.file("u.txt")).c_str(), NULL), -1);
}

// A read that stops before the measured size fails and returns nothing. The
// fixture is a Linux sysfs file seen through Wine's drive Z: it measures
// 4,096 bytes but reads only a few.
TEST(ReadFile, ShortReadFails)
{
    const char *name = "Z:\\sys\\devices\\system\\cpu\\online";
    int measured = QV_readfile(name, NULL);
    if (measured <= 0)
        GTEST_SKIP() << "no sysfs file to read short";
    EXPECT_EQ(measured, 4096);
    char *buf = (char *)1;
    EXPECT_EQ(QV_readfile(name, &buf), -1);
    EXPECT_EQ(buf, nullptr);
}

TEST(ReadFile, WebNameWithoutWebModule)
{
    char *buf = (char *)1;
    EXPECT_EQ(QV_readfile("http://127.0.0.1:9/none.txt", &buf), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(QV_readfile("HTTPS://127.0.0.1:9/none.txt", NULL), -1);
}

TEST(WriteFile, WritesReplacesAndEmpties)
{
    TempFolder dir{"supa"};
    std::string name = dir.file("w.bin");
    EXPECT_EQ(QV_writefile(name.c_str(), "first version", 13), 13);
    EXPECT_EQ(read_whole_file(name), "first version");
    // The second text is shorter than the first, so the old 13 bytes must be cut off and not just
    // overwritten at the front.
    EXPECT_EQ(QV_writefile(name.c_str(), "2nd\0x", 5), 5);
    EXPECT_EQ(read_whole_file(name), std::string("2nd\0x", 5));

    // Length 0 leaves an empty file and reports 0.
    EXPECT_EQ(QV_writefile(name.c_str(), "ignored", 0), 0);
    EXPECT_EQ(QV_readfile(name.c_str(), NULL), 0);
    std::string fresh = dir.file("fresh");
    // A NULL source is accepted when the length is 0, and the file is still created.
    EXPECT_EQ(QV_writefile(fresh.c_str(), NULL, 0), 0);
    EXPECT_EQ(QV_readfile(fresh.c_str(), NULL), 0);

    EXPECT_EQ(QV_writefile(("FILE:///" + name).c_str(), "url", 3), 3);
    EXPECT_EQ(read_whole_file(name), "url");
}

TEST(WriteFile, Failures)
{
    TempFolder dir{"supa"};
    EXPECT_EQ(QV_writefile(NULL, "x", 1), 0);
    EXPECT_EQ(QV_writefile(dir.file("no\\such\\folder\\f").c_str(), "x", 1), 0);
    // A request that cannot be written leaves an existing file alone.
    std::string name = dir.file("keep");
    write_whole_file(name, "kept");
    // Both requests must be turned down before the file is opened for replacement, or its old
    // contents would already be lost.
    EXPECT_EQ(QV_writefile(name.c_str(), "x", -1), 0);
    EXPECT_EQ(QV_writefile(name.c_str(), NULL, 4), 0);
    EXPECT_EQ(read_whole_file(name), "kept");
}

TEST(FileWriteTime, KnownTimeAndMissingFile)
{
    TempFolder dir{"supa"};
    std::string name = dir.file("t.txt");
    write_whole_file(name, "t");
    // Share mode 0 keeps other opens of the file out until the handle is closed, so CloseHandle
    // comes before the time is queried.
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const long long stamp = 132000000000000000LL;   // 2019-04-14
    // FILETIME holds the 64-bit count as two 32-bit halves, low half first; file_write_time is
    // expected to return them joined again.
    FILETIME ft = {(DWORD)(stamp & 0xFFFFFFFF), (DWORD)(stamp >> 32)};
    ASSERT_TRUE(SetFileTime(h, NULL, NULL, &ft));
    CloseHandle(h);
    EXPECT_EQ(file_write_time(name.c_str()), stamp);
    EXPECT_EQ(file_write_time(("file:///" + name).c_str()), stamp);
    EXPECT_EQ(file_write_time(dir.file("t.*").c_str()), stamp);     // first match
    EXPECT_EQ(file_write_time(dir.file("missing").c_str()), 0);
    EXPECT_EQ(file_write_time(NULL), 0);
}

TEST(FilePrint, FormatsOnceAndCuts)
{
    TempFolder dir{"supa"};
    std::string name = dir.file("p.txt");
    // Binary mode keeps the run time from translating line ends, so the byte counts returned can
    // be compared with the file.
    FILE *fp = fopen(name.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    // A percent sign in the formatted text is written as it stands.
    EXPECT_EQ(QV_file_print(fp, "%d%% of %s|", 50, "100%d"), 13);
    // The run time's own formatter (three exponent digits).
    EXPECT_EQ(QV_file_print(fp, "%.3e|", 1e20), 11);
    std::string longer(3000, 'z');
    // The result is the count after the cut, not the 3,000 characters asked for. With the 13 and
    // 11 bytes before it, the file ends up with 2,071 bytes.
    EXPECT_EQ(QV_file_print(fp, "%s", longer.c_str()), 2047);
    fclose(fp);
    EXPECT_EQ(read_whole_file(name), "50% of 100%d|1.000e+020|" + std::string(2047, 'z'));
    EXPECT_LT(QV_file_print(NULL, "x"), 0);
}
