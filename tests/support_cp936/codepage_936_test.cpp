// ANSI/UTF-16 conversion in a double-byte code page (936, simplified Chinese).
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "qvapi.h"
#include "support/codepage.h"

class Codepage936 : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 936u);
        init_codepage_tables();
    }
};

TEST_F(Codepage936, Tables)
{
    unsigned short *wide = QV_widePtr(), *ansi = QV_ansiPtr();
    EXPECT_EQ(wide[0xB0 + 256 * 0xA1], 0x554A);
    EXPECT_EQ(ansi[0x554A], 0xA1B0);        // first byte low, second high
    EXPECT_EQ(ansi[0x4E2D], 0xD0D6);        // zhong
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(wide[i], i);
}

TEST_F(Codepage936, CharToWidePairsAndSingleBytes)
{
    struct Case {
        const char *src;
        int len;
        std::vector<unsigned> units;
    };
    const Case cases[] = {
        {"\xB0\xA1", 2, {0x554A}},
        {"\x80\x41", 2, {0x80, 0x41}},              // 0x80 is no lead byte
        {"a\xB0", 2, {'a', 0xB0}},                  // lead byte at the end
        {"\xB0\x7F", 2, {0xB0, 0x7F}},              // 0x7F is no trail byte
        {"\xB0\x3F", 2, {0xB0, 0x3F}},              // below the trail range
        {"\xFF\xA1", 2, {0xFF, 0xA1}},              // 0xFF is no lead byte
        {"x\xD6\xD0\xCE\xC4y", 6, {'x', 0x4E2D, 0x6587, 'y'}},
    };
    for (const Case &c : cases) {
        wchar_t out[16];
        int n = QV_charToWideEx(out, 16, c.src, c.len);
        ASSERT_EQ(n, (int)c.units.size()) << c.src;
        for (int i = 0; i < n; i++)
            EXPECT_EQ((unsigned)out[i], c.units[i]) << c.src << " unit " << i;
        EXPECT_EQ(out[n], 0);
    }
    // The destination limit counts units, a pair being one.
    wchar_t out[3];
    EXPECT_EQ(QV_charToWideEx(out, 3, "\xB0\xA1\xB0\xA1\xB0\xA1", -1), 2);
    EXPECT_EQ(out[1], 0x554A);
    EXPECT_EQ(out[2], 0);
}

TEST_F(Codepage936, WideToCharKeepsPairsWhole)
{
    char out[8];
    memset(out, 0x77, sizeof out);
    // Two double-byte characters, room for one and the NUL.
    EXPECT_EQ(QV_wideToCharEx(out, 3, L"\x554A\x554A", -1), 2);
    EXPECT_EQ(memcmp(out, "\xB0\xA1\0", 3), 0);
    EXPECT_EQ((unsigned char)out[3], 0x77);

    // Two letters, then a double-byte character that does not fit in 4 bytes.
    memset(out, 0x77, sizeof out);
    EXPECT_EQ(QV_wideToCharEx(out, 4, L"ab\x554A", 3), 2);
    EXPECT_EQ(memcmp(out, "ab\0", 3), 0);
    EXPECT_EQ((unsigned char)out[3], 0x77);

    EXPECT_EQ(QV_wideToCharEx(out, 5, L"ab\x554A", 3), 4);
    EXPECT_EQ(memcmp(out, "ab\xB0\xA1\0", 5), 0);
}

TEST_F(Codepage936, AllocatingFormsRoundTrip)
{
    const char *text = "QV \xB0\xA1 \xD6\xD0\xCE\xC4 end";
    int units = 0;
    wchar_t *wide = QV_charToWide(&units, text, -1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(units, 11);
    EXPECT_EQ(wcscmp(wide, L"QV \x554A \x4E2D\x6587 end"), 0);
    int bytes = 0;
    char *back = QV_wideToChar(&bytes, wide, -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytes, (int)strlen(text));
    EXPECT_STREQ(back, text);
    free(back);
    free(wide);
}
