// Number, character and string literals.
#include "pp_fixture.h"

TEST_F(PpTest, IntegerTokenKinds)
{
    struct Case {
        const char *src;
        const char *out;
    } cases[] = {
        {"2147483647", "i2147483647"},
        {"2147483648", "u2147483648"},
        {"4294967295", "u4294967295"},
        {"4294967296", "I4294967296"},
        {"18446744073709551615", "U18446744073709551615"},
        {"10u 10U 10i64 10ll 10l 10ul", "u10 u10 I10 I10 i10 u10"},
        {"017 0x1F 0XffU 0", "i15 i31 u255 i0"},
        {"0x7fi8 0xFFi8 0xFFui8 0x10000i16", "i127 i-1 u255 i0"},
        {"1.5f 1.5 .5 2e3 1e-2F", "f1.5 d1.5 d0.5 d2000 f0.01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.src), c.out) << c.src;
    EXPECT_EQ(edt->lineErr, 0) << errors();
}

TEST_F(PpTest, NumberErrors)
{
    // 2 to the power 64, one more than the largest value that fits; the hexadecimal text below is
    // the same number.
    run("18446744073709551616");
    EXPECT_EQ(count(2177), 1);
    run("0x10000000000000000");
    EXPECT_EQ(count(2177), 2);
    run("1e");
    EXPECT_EQ(count(2021), 1);
    run("0x");
    EXPECT_EQ(count(2153), 1);
    run("089");
    EXPECT_EQ(count(2041), 1);
    run("12abc");
    EXPECT_NE(errors().find("C2059: syntax error : 'bad suffix a on number'"), std::string::npos) << errors();
}

TEST_F(PpTest, AssemblerNumbers)
{
    open();
    // A nonzero asmCnt turns on the h, b and d endings. A leading zero still means octal, so 017
    // is 15.
    edt->asmCnt = 1;
    EXPECT_EQ(run("0FFh 101b 017 12d 9"), "i255 i5 i15 i12 i9");
    edt->asmCnt = 0;
}

TEST_F(PpTest, CharacterConstants)
{
    // Several characters pack with the first one highest: 'ab' is 97 * 256 + 98 = 24930.
    EXPECT_EQ(run("'a' '\\n' '\\x41' '\\101' 'ab' L'A' L'\\xFFFF'"), "c97 c10 c65 c65 i24930 w65 w65535");
    run("'abcde'");
    EXPECT_EQ(count(2015), 1);
    run("'\\x100'");
    EXPECT_EQ(count(2022), 1);
}

TEST_F(PpTest, StringLiteralsAndJoining)
{
    EXPECT_EQ(run("\"ab\" \"cd\""), "\"abcd\"");
    // The newline between joined strings comes out after the result, so x stays on its line.
    EXPECT_EQ(run("\"ab\"\n\"cd\" x \"e\""), "\"abcd\"\nx \"e\"");
    // The first piece decides the width of the joined literal, as this line and the next show.
    EXPECT_EQ(run("L\"ab\" \"cd\""), "L\"abcd\"");
    EXPECT_EQ(run("\"ab\" L\"cd\""), "\"abcd\"");
    EXPECT_EQ(run("\"t\\tq\\\"\\\\\\x41\\101\\?\""), "\"t\\x09q\"\\AA?\"");
    EXPECT_EQ(run("L\"a\\x263A\""), "L\"a\\u263a\"");
    // A back-quoted literal spans lines; the lines stay counted.
    int file = -1, line = 0;
    EXPECT_EQ(run("`one\ntwo` after"), "\"one\\x0atwo\"\nafter");
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "after", &file, &line));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(run("\"abc\\\ndef\""), "\"abcdef\"\n");
    // Identical texts share one pool entry.
    run("\"same\" x \"same\"");
    // The head byte is followed by the four-byte pool offset, so the offsets to compare are at 1
    // and 13.
    ASSERT_EQ(pre[12], QV_HEAD_BYTE_STRING);
    EXPECT_EQ(*(int *)(pre + 1), *(int *)(pre + 13));
}

TEST_F(PpTest, NewlineInConstant)
{
    EXPECT_EQ(run("\"open\nx"), "\"open\"\nx");
    EXPECT_EQ(count(2001), 1);
}

TEST_F(PpTest, PoolEntryLayout)
{
    // {length, pad, text, 1 to 4 zero bytes}; entries back to back.
    run("\"abc\"");
    EXPECT_EQ(*(int *)(pre + 1), 0);
    EXPECT_EQ(*(int *)edt->preStr_ptr, 3);
    EXPECT_EQ(edt->preStr_ptr[4], 1);
    run("\"abcd\"");
    // "abc" takes 4 + 1 + 3 + 1 = 9 bytes, so the next entry starts at 9. "abcd" needs four zero
    // bytes and takes 13, which gives the end position 22. The pad byte holds the number of zeros.
    int off = *(int *)(pre + 1);
    EXPECT_EQ(off, 9);
    EXPECT_EQ(*(int *)(edt->preStr_ptr + off), 4);
    EXPECT_EQ(edt->preStr_ptr[off + 4], 4);
    EXPECT_EQ(edt->preStr_pos, 22);
}

TEST_F(PpTest, QuotedLiteralWriter)
{
    open();
    char *out = NULL;
    const char src[] = {'a', 1, '2', '"', '\n', 7, '\\'};
    int n = QV_Precompile_get_str_from_buffer(edt, src, sizeof src, &out);
    ASSERT_NE(out, nullptr);
    // A control byte before a digit takes a three-digit escape.
    EXPECT_EQ(std::string(out, n), "\"a\\0012\\\"\\n\\a\\\\\"");
    // The writer allocated the buffer for the null pointer it was given, and the caller has to
    // free it.
    free(out);
}
