// ANSI/UTF-16 conversion in the default single-byte code page (1252).
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "support/codepage.h"

// Checks the two lookup tables and the conversions in both directions, into a caller's buffer and
// into allocated blocks. SetUp has to build the tables before a test reads them, and its fatal
// check on the code page keeps the test bodies from running where the expected byte values would
// not hold.
class Codepage1252 : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 1252u);
        init_codepage_tables();
    }
};

TEST_F(Codepage1252, Tables)
{
    unsigned short *wide = QV_widePtr(), *ansi = QV_ansiPtr();
    // The low 256 entries are the identity even for 0x80, although the conversion calls below turn
    // byte 0x80 into 0x20AC.
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(wide[i], i);
        ASSERT_EQ(ansi[i], i);
    }
    EXPECT_EQ(wide[0x41 + 256 * 0x42], 0);      // no pair is one character here
    EXPECT_EQ(ansi[0x20AC], 0x80);              // euro sign
    EXPECT_EQ(ansi[0x2019], 0x92);              // right single quote
    EXPECT_EQ(ansi[0x554A], '?');               // no mapping: default character
}

// Every byte is one character: a byte 0x81-0xFE followed by a letter is not
// taken as a pair (it would come out as one unit 0).
TEST_F(Codepage1252, EveryByteIsOneCharacter)
{
    wchar_t out[16];
    EXPECT_EQ(QV_charToWideEx(out, 16, "caf\xE9s", -1), 5);
    const wchar_t cafes[] = {'c', 'a', 'f', 0xE9, 's', 0};
    EXPECT_EQ(memcmp(out, cafes, sizeof cafes), 0);

    // The literal is split because \x80A would be read as one longer hex escape.
    EXPECT_EQ(QV_charToWideEx(out, 16, "\x80" "A\x92\xFE\x40", 5), 5);
    const wchar_t marks[] = {0x20AC, 'A', 0x2019, 0xFE, 0x40, 0};
    EXPECT_EQ(memcmp(out, marks, sizeof marks), 0);

    EXPECT_EQ(QV_charToWideEx(out, 16, "x\xE9", 2), 2);
    EXPECT_EQ(out[1], 0xE9);
    EXPECT_EQ(out[2], 0);
}

TEST_F(Codepage1252, BufferLimits)
{
    wchar_t out[8];
    wmemset(out, 0x7777, 8);
    // The limit counts the terminating zero: 3 units hold a, b and 0, the result is 2, and the
    // fourth unit must stay untouched.
    EXPECT_EQ(QV_charToWideEx(out, 3, "abcdef", -1), 2);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0x7777);
    EXPECT_EQ(QV_charToWideEx(out, 1, "abc", 3), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(QV_charToWideEx(out, 8, "ab\0cd", 5), 5);    // an explicit length passes NULs
    EXPECT_EQ(out[3], 'c');

    char bytes[8];
    memset(bytes, 0x77, 8);
    EXPECT_EQ(QV_wideToCharEx(bytes, 3, L"\x20AC\xE9z", -1), 2);
    EXPECT_EQ(memcmp(bytes, "\x80\xE9", 3), 0);
    EXPECT_EQ(bytes[3], 0x77);
    EXPECT_EQ(QV_wideToCharEx(bytes, 1, L"abc", 3), 0);
    EXPECT_EQ(bytes[0], 0);
}

TEST_F(Codepage1252, AllocatingFormsRoundTrip)
{
    // Holds the bytes 1 to 255, so byte b sits at index b - 1, which explains the indexes used
    // below.
    char all[255];
    for (int i = 0; i < 255; i++)
        all[i] = (char)(i + 1);
    int units = -1;
    wchar_t *wide = QV_charToWide(&units, all, 255);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(units, 255);
    EXPECT_EQ(wide[255], 0);
    EXPECT_EQ(wide[0xE9 - 1], 0xE9);
    EXPECT_EQ(wide[0x80 - 1], 0x20AC);

    int bytes = -1;
    char *back = QV_wideToChar(&bytes, wide, units);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytes, 255);
    EXPECT_EQ(memcmp(back, all, 255), 0);
    EXPECT_EQ(back[255], 0);
    free(back);
    free(wide);

    wide = QV_charToWide(NULL, "na\xEFve", -1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wcscmp(wide, L"na\xEFve"), 0);
    free(wide);

    // An empty text still yields a block holding just the terminator, which the caller must free.
    back = QV_wideToChar(&bytes, L"", -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(back[0], 0);
    free(back);
}
