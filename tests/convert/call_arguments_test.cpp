// Argument lists: layout in reverse order behind argbin, conversions to
// the parameters, the variadic promotions, defaults, counts and refusals.
// The cases that compile argument expressions need the expression
// compiler; in a tree without it they are skipped.
#include <string.h>
#include "conv_fixture.h"

// Builds an argument list as token bytes by hand. A test appends the parentheses, commas and
// values, then calls finish, and only then call, because length counts on the tail that finish
// adds. The code that comes out is compared with bytes().
class CallArguments : public ConvContext {
protected:
    std::vector<unsigned char> tokens;

    void text_char(char c) { tokens.push_back((unsigned char)c); }
    void text_int(int v)
    {
        // A value token is its head byte with the raw bytes of the value right behind it,
        // unaligned, hence the memcpy.
        tokens.push_back(QV_HEAD_BYTE_INT);
        unsigned char b[4];
        memcpy(b, &v, 4);
        tokens.insert(tokens.end(), b, b + 4);
    }
    void text_double(double d)
    {
        tokens.push_back(QV_HEAD_BYTE_DOUBLE);
        unsigned char b[8];
        memcpy(b, &d, 8);
        tokens.insert(tokens.end(), b, b + 8);
    }
    void text_float(float f)
    {
        tokens.push_back(QV_HEAD_BYTE_FLOAT);
        unsigned char b[4];
        memcpy(b, &f, 4);
        tokens.insert(tokens.end(), b, b + 4);
    }
    void finish() { tokens.insert(tokens.end(), { ';', 0, 0, 0, 0 }); }
    // Counts the `;` but not the four zero bytes behind it, so length() - 1 is the index of the
    // `;`. For "()" there are 7 tokens bytes, length is 3 and the `;` is at 2.
    int length() const { return (int)tokens.size() - 4; }

    // Returns the size of the arguments as compile_call_arguments reports it. The end position and
    // the counts are dropped; a test that checks them has to make the call itself.
    int call(int callee, int *frame = nullptr)
    {
        int p = 0, count = 0, index = 0, conv = 0, f = 0;
        unsigned char next = 0;
        return compile_call_arguments(edt, tokens.data(), &p, length(), frame ? frame : &f, &code,
                                      callee, &next, 0, &count, &index, &conv, nullptr, 0);
    }
};

// The block behind each pushed argument: the argument's index between two equal opcodes. The index
// is the place in the source list, not the order of pushing.
static std::vector<unsigned char> argvar(int i) { return { QV_CODE_argvar, (unsigned char)i, QV_CODE_argvar }; }
static const std::vector<unsigned char> kArgbin = { QV_CODE_argbin };

// With no argument to compile, this test and the next run without the expression compiler too.
// Just the argbin byte is expected.
TEST_F(CallArguments, AnEmptyList)
{
    int f = add_function("f", {});
    text_char('(');
    text_char(')');
    finish();
    EXPECT_EQ(call(f), 0);
    EXPECT_EQ(bytes(), kArgbin);
    EXPECT_EQ(edt->lineErr, 0);
}

TEST_F(CallArguments, AMissingArgument)
{
    int f = add_function("f", { QV_VAR_int });
    text_char('(');
    text_char(')');
    finish();
    // A line other than the fixture's 1, so that the message shows it was taken from edt.
    edt->lineNo = 3;
    call(f);
    EXPECT_NE(errors().find("main.cpp (3):error C2660: 'f' : function cannot take 0 parameters, it "
                            "should take 1 parameters   --11"),
              std::string::npos)
        << errors();
}

TEST_F(CallArguments, LaidOutLastArgumentFirst)
{
    if (!expressions_compile())
        GTEST_SKIP() << "needs the expression compiler";
    int f = add_function("f", { QV_VAR_int, QV_VAR_double, QV_VAR_char });
    text_char('(');
    text_int(1);
    text_char(',');
    text_double(2.5);
    text_char(',');
    text_int(3);
    text_char(')');
    finish();
    // 4 for the int, 8 for the double and 4 for the char, which fills a whole four-byte slot.
    EXPECT_EQ(call(f), 16);
    // The blocks run from index 2 down to 0. The 3 for the char parameter is still an ipush, and
    // the double has a type byte between its push and its block.
    EXPECT_EQ(bytes(), cat({ kArgbin, ipush(3), argvar(2), lpush_double(2.5), { QV_CODE_double }, argvar(1),
                             ipush(1), argvar(0) }));
    EXPECT_EQ(edt->lineErr, 0) << errors();
}

TEST_F(CallArguments, VariadicTailIsPromoted)
{
    if (!expressions_compile())
        GTEST_SKIP() << "needs the expression compiler";
    int f = add_function("f", { QV_VAR_int }, QV_VSTATE_moreargs);
    text_char('(');
    text_int(1);
    text_char(',');
    text_float(1.5f);
    text_char(',');
    text_int(7);
    text_char(')');
    finish();
    // 4 + 8 + 4: the float takes eight bytes because it is passed as a double.
    EXPECT_EQ(call(f), 16);
    // The two arguments beyond the declared parameter have a nop between push and block; the
    // declared one has none. 1.5f appears as the eight bytes of the double 1.5.
    EXPECT_EQ(bytes(), cat({ kArgbin, ipush(7), { QV_CODE_nop }, argvar(2), lpush_double(1.5),
                             { QV_CODE_nop }, argvar(1), ipush(1), argvar(0) }));
}

TEST_F(CallArguments, CountErrors)
{
    if (!expressions_compile())
        GTEST_SKIP() << "needs the expression compiler";
    // The rows cover one argument too many, one too few, and a comma with nothing behind it, which
    // must be reported as a syntax error and not as a wrong count.
    struct Row { std::vector<int> params; int args; bool trailingComma; const char *message; } rows[] = {
        { { QV_VAR_int }, 2, false, "C2660: 'f' : function cannot take 2 parameters, it should take 1 parameters   --11" },
        { { QV_VAR_int, QV_VAR_int }, 1, false, "C2660: 'f' : function cannot take 1 parameters, it should take 2 parameters   --11" },
        { { QV_VAR_int }, 1, true, "C2059: syntax error : ','   --199" },
    };
    for (const Row &r : rows) {
        // Each row starts without tokens, code or error text; otherwise a message left by the row
        // before could satisfy the search below. Pointer and length are cleared together with the
        // free so that the old buffer is not used again.
        tokens.clear();
        code.cnt = 0;
        free(edt->qv_Errptr);
        edt->qv_Errptr = nullptr;
        edt->qv_Errlen = 0;
        int f = add_function("f", r.params);
        text_char('(');
        for (int i = 0; i < r.args; i++) {
            if (i)
                text_char(',');
            text_int(i);
        }
        if (r.trailingComma)
            text_char(',');
        text_char(')');
        finish();
        call(f);
        EXPECT_NE(errors().find(r.message), std::string::npos) << errors();
    }
}

TEST_F(CallArguments, MoreThanTheBookkeepingHoldsIsRefused)
{
    if (!expressions_compile())
        GTEST_SKIP() << "needs the expression compiler";
    // Variadic and without parameters, so the refusal comes from the limit on arguments and not
    // from a mismatch with the declaration.
    int f = add_function("f", {}, QV_VSTATE_moreargs);
    text_char('(');
    for (int i = 0; i < 300; i++) {
        if (i)
            text_char(',');
        text_int(i);
    }
    text_char(')');
    finish();
    // Called directly because the end position p is checked below.
    int p = 0, count = 0, index = 0, conv = 0, frame = 0;
    unsigned char next = 0;
    int size = compile_call_arguments(edt, tokens.data(), &p, length(), &frame, &code, f, &next, 0, &count,
                                      &index, &conv, nullptr, 0);
    // The size stops at the limit, four bytes for each int kept, while the message still gives the
    // full count of 300 and reading goes on to the end of the list.
    EXPECT_EQ(size, QV_CALL_MAX_ARGS * 4);
    EXPECT_EQ(p, length() - 1); // at the `;` behind
    EXPECT_NE(errors().find("C2662: 'f' : function cannot take 300 parameters"), std::string::npos) << errors();
    int blocks = 0;
    // Finds a block by its opcode at i and i + 2. The extra step of 2 passes the whole block, so
    // its closing byte is not taken for the start of another.
    for (int i = 0; i + 2 < code.cnt; i++)
        if ((unsigned char)code.buf[i] == QV_CODE_argvar && (unsigned char)code.buf[i + 2] == QV_CODE_argvar)
            blocks++, i += 2;
    EXPECT_EQ(blocks, QV_CALL_MAX_ARGS);
}

// The slot belongs to the first parameter alone: the int behind the double does not change the 8,
// and a char is rounded up to 4.
TEST_F(CallArguments, SlotSizeOfTheFirstParameter)
{
    int f = add_function("f", { QV_VAR_double, QV_VAR_int });
    int slot = 0;
    EXPECT_EQ(get_parameter_slot_size(edt, f, &slot), 0);
    EXPECT_EQ(slot, 8);
    int g = add_function("g", { QV_VAR_char });
    EXPECT_EQ(get_parameter_slot_size(edt, g, &slot), 0);
    EXPECT_EQ(slot, 4);
}
