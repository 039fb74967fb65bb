// Message texts from "qv.cmp": lookup, head, skipped blanks, continuation
// lines, cutting to the buffer, and the cache.
#include <gtest/gtest.h>
#include <string.h>
#include "runtime/install_folder.h"
#include "test_files.h"

namespace {

// Writes a small message file into a temporary folder, makes that the install folder and checks
// what QV_GetMsgLine leaves in the caller's buffer. The fixture mixes CR LF ends, blanks,
// continuations, a repeated number and a last line without an end, so that table rows can pick out
// single parsing rules. The later tests change the file or the folder, because a text that was
// found stays cached until install_folder_set_for_tests is called again.
const char fixture[] =
    "C1001: first message\r\n"
    "C1002:   \t\x01  blanks skipped\r\n"
    "C1003: continued \\\r\nnext line\r\n"
    "C_4799: disabled\r\n"
    "Text with C1004: inside a line\r\n"
    "C1005:\r\n"
    "C1006: slash \\ and \\\nbare line feed\r\n"
    "C6001: auxiliary %s--%d\r\n"
    "C1001: second copy\r\n"
    "C0007: small number\r\n"
    "C9999: last";

// len must not exceed the 300 bytes of buf; the 'x' fill makes leftover bytes show up in the
// result.
std::string message(int no, int len)
{
    char buf[300];
    memset(buf, 'x', sizeof buf);
    QV_GetMsgLine(no, buf, len);
    EXPECT_LT(strlen(buf), (size_t)(len > 0 ? len : 1)) << no;
    return buf;
}

class MsgLine : public testing::Test {
protected:
    TempFolder temp{"rtfolder"};
    void SetUp() override
    {
        // sizeof fixture - 1 drops the literal's terminator, so the file ends right after "last".
        write_whole_file(temp.path + "qv.cmp", std::string(fixture, sizeof fixture - 1));
        install_folder_set_for_tests(temp.path.c_str());
    }
};

TEST_F(MsgLine, Lookups)
{
    struct Case {
        int no;
        int len;
        const char *text;
    };
    // In 1003 the backslash and its CR LF become one blank, which joins the blank before them. In
    // 1006 a bare line feed ends the text and the backslash stays.
    const Case cases[] = {
        {1001, 100, "C1001: first message"},        // first occurrence wins
        {1002, 100, "C1002: blanks skipped"},
        {1003, 100, "C1003: continued  next line"},
        {4799, 100, ""},
        {1004, 100, "C1004: inside a line"},
        {1005, 100, "C1005: "},
        {1006, 100, "C1006: slash \\ and \\"},
        {6001, 100, "auxiliary %s--%d"},
        {7, 100, "C0007: small number"},
        {9999, 100, "last"},                    // no head from 6000 on, text to the end of the file
        {1234, 100, ""},
        {0, 100, ""},
        {-3, 100, ""},
        {10000, 100, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(message(c.no, c.len), c.text) << c.no;
}

TEST_F(MsgLine, ShortBuffers)
{
    struct Case {
        int no;
        int len;
        const char *text;
    };
    // Length 10 leaves 9 characters: the head takes 7 and "fi" the other two. Length 6 drops the
    // head, so five characters of the text fit.
    const Case cases[] = {
        {1001, 6, "first"},            // below 7: no head
        {1001, 7, "C1001:"},           // head cut like the text
        {1001, 8, "C1001: "},
        {1001, 10, "C1001: fi"},
        {1003, 20, "C1003: continued  n"},
        {6001, 5, "auxi"},
        {1001, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(message(c.no, c.len), c.text) << c.no << " in " << c.len;
    // With length 0 not even a terminator may be written.
    char untouched = 'x';
    QV_GetMsgLine(1001, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
    QV_GetMsgLine(1001, NULL, 10);
}

TEST_F(MsgLine, CachedUntilTheFolderChanges)
{
    EXPECT_EQ(message(1001, 100), "C1001: first message");
    write_whole_file(temp.path + "qv.cmp", "C1001: rewritten\r\n");
    EXPECT_EQ(message(1001, 100), "C1001: first message");
    install_folder_set_for_tests(temp.path.c_str());
    EXPECT_EQ(message(1001, 100), "C1001: rewritten");
}

// Neither a missing nor an empty file is remembered as a result: as soon as src\qv.cmp exists, the
// next call reads it, although the empty file still stands in the folder above.
TEST(MsgLineMissing, RetriedOnTheNextCall)
{
    TempFolder temp{"rtfolder"};
    install_folder_set_for_tests(temp.path.c_str());
    EXPECT_EQ(message(1001, 100), "");
    write_whole_file(temp.path + "qv.cmp", "");
    EXPECT_EQ(message(1001, 100), "");
    temp.make("src\\");
    write_whole_file(temp.path + "src\\qv.cmp", "C1001: from src\r\n");
    EXPECT_EQ(message(1001, 100), "C1001: from src");
}

TEST(MsgLineShipped, InstallFolderTexts)
{
    install_folder_set_for_tests(QV_TEST_DIST_DIR);
    std::string text = message(5000, 300);
    EXPECT_EQ(text.compare(0, 7, "C5000: "), 0) << text;
    EXPECT_GT(text.size(), 7u);
}

} // namespace
