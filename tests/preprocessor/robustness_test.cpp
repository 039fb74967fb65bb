// Malformed sources of every kind end in diagnostics, never in a crash or
// a hang: a fixed-seed stream of fragments cut and joined at random.
#include "pp_fixture.h"
#include <string.h>

static unsigned int next_random(unsigned int *state)
{
    *state = *state * 1103515245u + 12345u;
    return *state >> 8;
}

TEST_F(PpTest, RandomFragmentsNeverCrash)
{
    static const char *const pieces[] = {
        "#define F(a, ...) a ## __VA_ARGS__ #a\n", "#define G(x) F(x, x)\n", "#define O G\n",
        "#define E(...) , ## __VA_ARGS__\n", "#undef F\n", "#if ", "#elif ", "#else\n", "#endif\n",
        "#ifdef F\n", "#include ", "#pragma pack(", "#pragma push_macro(\"F\")\n", "#pragma pop_macro(\"F\")\n",
        "#line ", "#error ", "#", "##", "F(", "G(", "O(", "E(", ")", "(", ",", "\"str", "\"", "'", "'ab'",
        "L\"w\"", "`back\n", "\\\n", "\\", "/*", "*/", "//", "\n", " ", "0x", "1e", "12345678901234567890123",
        "0xFFi8", "1.5f", "defined", "sizeof <", ">", "__FILE__", "__LINE__", "__VA_ARGS__", "asm {", "}",
        "{", "x", "y1", "\xB0", "\x01", "\x1A", "\t", "\r\n", "\r", "?", "%", "1/0", "&&", "||"};
    const int count = (int)(sizeof pieces / sizeof pieces[0]);
    unsigned int state = 987654;
    for (int round = 0; round < 400; round++) {
        std::string src;
        int n = 1 + (int)(next_random(&state) % 80);
        for (int k = 0; k < n; k++)
            src += pieces[next_random(&state) % count];
        run(src);
        ASSERT_LE(preCount, (int)src.size() * 64 + 4096) << src;
        ASSERT_EQ(edt->PreIncDeep, 0) << src;
        ASSERT_EQ(edt->pre_redcnt, -1) << src;
        ASSERT_EQ(edt->existNest, 0) << src;
        ASSERT_EQ(edt->ifFlag, 0) << src;
        ASSERT_EQ(edt->argFlag, 0) << src;
        ASSERT_EQ(edt->asmCnt, 0) << src;
        // The diagnostics buffer is not what this test looks at.
        free(edt->qv_Errptr);
        edt->qv_Errptr = nullptr;
        edt->qv_Errlen = 0;
    }
}
