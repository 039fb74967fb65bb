// #define, #undef and macro expansion.
#include "pp_fixture.h"
#include <string.h>

// Checks macro definition and expansion by the text of the resulting tokens, and the stored
// records and messages where the text does not show them. Each #define line leaves its newline in
// the output, so an expected text starts with one newline per definition. Macros and messages stay
// in edt between the runs of a test, which some tests use on purpose and the table here has to
// undo.
TEST_F(PpTest, ObjectAndFunctionLikeMacros)
{
    struct Case {
        const char *src;
        const char *out;
    } cases[] = {
        {"#define N 42\nN + N", "\ni42 + i42"},
        {"#define ADD(a, b) ((a) + (b))\nADD(1, x)", "\n( ( i1 ) + ( x ) )"},
        {"#define F(x) #x\nF(a  +  b)", "\n\"a + b\""},
        {"#define F(x) #x\nF(\"q\")", "\n\"\"q\"\""},
        {"#define CAT(a,b) a##b\nCAT(x,1)", "\nx1"},
        {"#define CAT(a,b) a##b\nCAT(L, \"s\")", "\nL\"s\""},
        {"#define CAT(a,b) a ## b\nCAT(1, 2)", "\ni12"},
        {"#define V(...) f(0, __VA_ARGS__)\nV() V(1) V(1, 2)", "\nf ( i0 ) f ( i0 , i1 ) f ( i0 , i1 , i2 )"},
        {"#define W(a, ...) g(a, ## __VA_ARGS__)\nW(1) W(1, 2)", "\ng ( i1 ) g ( i1 , i2 )"},
        {"#define A A\nA", "\nA"},
        {"#define F(x) x\nF", "\nF"},
        {"#define F(x) x * 2\nF(F(3))", "\ni3 * i2 * i2"},
        {"#define LINE() __LINE__\nLINE()", "\n@3"},
        {"#define G(x) F(x)\n#define F(y) [y]\nG(1)", "\n\n[ i1 ]"},
        {"#define CALL(f, a) f a\n#define H(x) x + 1\nCALL(H, (2))", "\n\ni2 + i1"},
        {"#define APPLY(f) f(7)\n#define SQ(x) x * x\nAPPLY(SQ)", "\n\ni7 * i7"},
        {"#define ALIAS SQ\n#define SQ(x) x * x\nALIAS(3)", "\n\ni3 * i3"},
        {"#define S(...) #__VA_ARGS__\nS(a, b)", "\n\"a, b\""},
        {"#define S(x) #x\n#define V(...) S(__VA_ARGS__)\nV(a b)", "\n\n\"a b\""},
        {"#define F(x) f(x)\nF(F(1))", "\nf ( f ( i1 ) )"},
        {"#define STR \"a\" \"b\"\nSTR", "\n\"ab\""},
    };
    for (const Case &c : cases) {
        // Rows reuse names such as F and CAT with other bodies, so edt is closed and zeroed before
        // each one. pre is set to null because the next run() would otherwise work on the freed
        // block.
        free(pre);
        pre = nullptr;
        compile_close(edt);
        memset(edt, 0, sizeof(QVPP));
        EXPECT_EQ(run(c.src), c.out) << c.src;
    }
    EXPECT_EQ(edt->lineErr, 0) << errors();
}

TEST_F(PpTest, InvocationOverLinesKeepsLines)
{
    int file = -1, line = 0;
    EXPECT_EQ(run("#define ADD(a, b) a + b\nADD(1,\n  2)\nnext"), "\ni1 + i2\n\nnext");
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "next", &file, &line));
    EXPECT_EQ(line, 4);
}

TEST_F(PpTest, DefinitionRecords)
{
    run("#define P(a, b, ...) a #b __VA_ARGS__ ## x\n");
    int hp = QV_hashFindA(edt->qv_hashptr, "P", 1);
    ASSERT_NE(hp, 0);
    int mac = QV_hashGetMacro(edt->qv_hashptr, hp);
    // The first record starts at 4, not 0, because offset 0 stands for a name without a macro.
    EXPECT_EQ(mac, 4);
    const unsigned char *r = edt->qv_Defineptr + mac;
    EXPECT_EQ(r[MACRO_REC_PARAMS], 2 | MACRO_VARIADIC);
    EXPECT_EQ(precode_i32(r + MACRO_REC_NAME), hp);
    EXPECT_EQ(QV_get_posLINE(precode_i32(r + MACRO_REC_POSWORD)), 1);
    // A parameter is stored by its index, and #b as index 1 with the high bit set, 0x81. The
    // blanks around ## are dropped. The body ends with the head byte of x.
    const unsigned char body[] = {QV_HEAD_BYTE_DEF_ARG, 0, QV_HEAD_SPACE, QV_HEAD_BYTE_DEF_ARG, 0x81,
                                  QV_HEAD_SPACE, QV_HEAD_BYTE_MACNAME, QV_MAC_VA_ARGS,
                                  QV_HEAD_BYTE_CONNECT, QV_HEAD_BYTE_VARIABLE};
    // The stored length has four bytes more, 14 in all, for the name number that follows the last
    // head byte. That number is not compared.
    ASSERT_EQ(precode_i32(r), (int)sizeof(body) + 4);
    EXPECT_EQ(memcmp(r + MACRO_REC_BODY, body, sizeof(body)), 0);
    run("#define O\n");
    int o = QV_hashGetMacro(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "O", 1));
    EXPECT_EQ(edt->qv_Defineptr[o + MACRO_REC_PARAMS], MACRO_OBJECT_LIKE);
}

TEST_F(PpTest, RedefinitionAndUndef)
{
    EXPECT_EQ(run("#define X 1\n#define X 1\nX"), "\n\ni1");
    EXPECT_EQ(count(4005), 0);
    // A different body is reported and the old one stays in force, so X still gives 1.
    EXPECT_EQ(run("#define X 2\nX"), "\ni1");
    EXPECT_EQ(count(4005), 1);
    EXPECT_NE(errors().find("'X' : macro redefinition"), std::string::npos) << errors();
    // The offset is read before the #undef, since afterwards it is needed to look at the record
    // itself: the record stays in place with a negative length.
    int mac = QV_hashGetMacro(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "X", 1));
    // Undefining an unknown name is silent; only the #undef without a name is reported.
    EXPECT_EQ(run("#undef X\nX\n#undef nothing\n#undef"), "\nX\n\n");
    EXPECT_LT(precode_i32(edt->qv_Defineptr + mac), 0);
    EXPECT_EQ(count(4006), 1);
}

TEST_F(PpTest, DefinitionErrors)
{
    // One mistake per line, in the order of the counts below: no name, a repeated parameter, a
    // missing comma, ## at the start and ## at the end.
    run("#define\n#define F(a, a) a\n#define G(a b) a\n#define H ## x\n#define K x ##\n");
    EXPECT_EQ(count(2007), 1);
    EXPECT_EQ(count(2009), 1);
    EXPECT_EQ(count(2010), 1);
    EXPECT_EQ(count(2160), 1);
    EXPECT_EQ(count(2161), 1);
    // A refused definition must not leave a half-built macro under its name.
    EXPECT_EQ(QV_hashGetMacro(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "H", 1)), 0);
}

TEST_F(PpTest, ArgumentCountErrors)
{
    // Both wrong calls vanish from the output, arguments included, and only the newline of the
    // #define is left.
    EXPECT_EQ(run("#define F(a, b) a b\nF(1) F(1, 2, 3)"), "\n");
    EXPECT_EQ(count(4003), 1);
    EXPECT_EQ(count(4002), 1);
    EXPECT_NE(errors().find("not enough actual parameters for macro 'F'.  not 1,  should be 2"),
              std::string::npos) << errors();
    run("#define OBJ 1\n#if OBJ(2)\n#endif\n");
    EXPECT_EQ(count(4068), 1);
}

TEST_F(PpTest, ExpansionLimitIsReported)
{
    std::string src;
    // M0 leads to M1 and so on for 150 steps, which passes the limit of 100 without any macro
    // meeting itself.
    for (int i = 0; i < 150; i++)
        src += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
    src += "M0\n";
    run(src);
    EXPECT_EQ(count(4182), 1);
    EXPECT_NE(errors().find("#define nesting level is 100 deep"), std::string::npos) << errors().substr(0, 300);
    // A function-like macro does not expand itself again.
    EXPECT_EQ(run("#define f(x) g(x)\n#define g(x) f(x)\nf(1)"), "\n\nf ( i1 )");
}
