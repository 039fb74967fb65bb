// The operand compiler on preprocessed text and on hand-built records:
// literals, the string index fold, predefined names, keyword constants,
// static_assert, the increment checks and the nesting limit.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compile_fixture.h"
#include "test_files.h"

// Calls compile_operand directly and checks what it leaves behind: the returned kind, the filled
// attribute, the code bytes and the position where it stopped. Source text goes through compile(),
// which preprocesses it and hands the tokens to run(); increment() writes its tokens by hand and
// compile_marked() sets marker ids first, but both end in the same run(). code, attr and endPos
// describe the last run alone, so a test reads them before it compiles again. Messages, pooled
// strings and variable records pile up in edt during a test, which is why the expected counts are
// totals.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

class OperandTest : public CompileTest {
protected:
    // run() resets cnt and keeps buf, so one heap block is reused from operand to operand until
    // TearDown frees it.
    QV_BUFFER code = {};
    std::string source;
    // Goes into precompile_text with its capacity and is replaced by the returned pointer, so the
    // block is reused between texts. An old copy of the pointer must not be kept across a compile.
    char *pre = nullptr;
    int preCount = 0;
    int preCapacity = 0;
    QV_VAR_ATTR attr = {};
    // Equals preCount when the operand used up the whole text, which is how the tests notice
    // tokens left over.
    int endPos = 0;

    OperandTest() : CompileTest("operand", "#define QVNOH\n") {}

    void TearDown() override
    {
        // free accepts null, so a test that never preprocessed a text or produced code also ends
        // here without a special case.
        free(pre);
        free(code.buf);
        CompileTest::TearDown();
    }

    // Compiles the operand that the text starts with; the result kind.
    int compile(const std::string &text)
    {
        source = text;
        // Restarts the line count for each text; otherwise __LINE__ would depend on what the test
        // compiled before.
        edt->lineNo = 1;
        pre = precompile_text(edt, &source, pre, &preCount, &preCapacity);
        return run((unsigned char *)pre, preCount);
    }

    int run(unsigned char *tokens, int n)
    {
        code.cnt = 0;
        int pos = 0;
        int frame = -1;
        // Filled with a pattern instead of zeros, so a field that compile_operand forgets to set
        // does not pass a check for 0.
        memset(&attr, 0x5A, sizeof attr);
        int kind = compile_operand(edt, &code, tokens, &pos, n, &frame, &attr);
        endPos = pos;
        return kind;
    }

    // Messages of errNo: the label after a blank.
    int count(int errNo) const { return count_occurrences(errors(), " " + message_key(errNo)); }

    // A local or global variable record of kind (stars levels of base).
    int make_record(int kind, int base, int stars, int value, unsigned int state, int constStars)
    {
        // Records are handled by number. The number is what the caller gets and what increment()
        // writes into the token bytes.
        int rec = QV_compile_create_variable(edt, QV_KEYW_NO_NAME, 1, 0, 0);
        VAR_HEAD *h = QV_var_head(edt, rec);
        h->type = (unsigned char)kind;
        h->baseType = (unsigned char)base;
        h->stars = (unsigned char)stars;
        h->constStars = (unsigned char)constStars;
        h->value = value;
        h->state = state;
        // A void base has size 0, and any other base is given 4 bytes, which fits the int records
        // built below.
        h->size = base == QV_VAR_void ? 0 : 4;
        return rec;
    }

    // Pre-code: the resolved name of rec, with "++" before or after it.
    int increment(int rec, bool prefix)
    {
        std::string t;
        if (prefix)
            t += "++";
        // A resolved name is this head byte and the four bytes of the record number in memory
        // order. With the two plus signs the operand is 7 bytes long.
        t += (char)QV_HEAD_BYTE_parapos;
        t += std::string((const char *)&rec, 4);
        if (!prefix)
            t += "++";
        // The zero bytes follow the operand but are not counted: run() gets t.size(), so the
        // compiler may look past the end without leaving the string.
        std::string tokens = t + std::string(QV_PRECODE_TAIL, '\0');
        return run((unsigned char *)&tokens[0], (int)t.size());
    }
};

TEST_F(OperandTest, NumericLiterals)
{
    // The first two rows hold the same character code: the narrow one is a signed byte and gives
    // -1, the wide one is unsigned and gives 255. The wide type is a plain ushort, and only the
    // mark in varStructpos tells it from one.
    struct Case { const char *text; int kind; int value; int size; int mark; } cases[] = {
        { "'\\xff'", QV_VAR_char, -1, 1, 0 },
        { "L'\\xff'", QV_VAR_ushort, 255, 2, QV_VTYPE_wchar_t },
        { "7", QV_VAR_int, 7, 4, 0 },
        { "7u", QV_VAR_uint, 7, 4, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compile(c.text), QV_EXPIS_const) << c.text;
        EXPECT_EQ(attr.varType, c.kind) << c.text;
        EXPECT_EQ(attr.varBaseType, c.kind) << c.text;
        EXPECT_EQ(attr.vInt, c.value) << c.text;
        // Holds for the -1 row too, so the sign is not extended into the high half. Since run()
        // fills attr with 0x5A, the zero must have been written.
        EXPECT_EQ(attr.vIntHigh, 0) << c.text;
        EXPECT_EQ(attr.varBaseSize, c.size) << c.text;
        EXPECT_EQ(attr.varStructpos, c.mark) << c.text;
        EXPECT_EQ(attr.exp_type, QV_EXPIS_const) << c.text;
    }
    EXPECT_EQ(compile("1.5f"), QV_EXPIS_const);
    EXPECT_EQ(attr.varType, QV_VAR_float);
    // 1.5 and 2.5 have exact binary forms, so comparing for equality is sound here.
    EXPECT_EQ(attr.vFloat, 1.5f);
    EXPECT_EQ(compile("2.5"), QV_EXPIS_const);
    EXPECT_EQ(attr.varType, QV_VAR_double);
    EXPECT_EQ(attr.vDouble, 2.5);
    EXPECT_EQ(attr.varBaseSize, 8);
}

TEST_F(OperandTest, StringIndexFoldStaysInsideTheLiteral)
{
    // The literal "abc" has the four indexes 0 to 3, the last one being its terminator, so 3 still
    // folds and 4 is the first that does not.
    struct Case { const char *text; int value; int size; } folded[] = {
        { "\"abc\"[1]", 'b', 1 },
        { "\"abc\"[3]", 0, 1 },          // the terminating zero
        { "L\"ab\"[1]", 'b', 2 },
        { "\"\\xff\"[0]", -1, 1 },       // a narrow character is signed
    };
    for (const Case &c : folded) {
        // Taken anew for each row because the pool lives as long as edt.
        int strings = edt->qv_string_num;
        EXPECT_EQ(compile(c.text), QV_EXPIS_const) << c.text;
        EXPECT_EQ(attr.varType, QV_VAR_int) << c.text;
        EXPECT_EQ(attr.vInt, c.value) << c.text;
        EXPECT_EQ(attr.varBaseSize, c.size) << c.text;
        EXPECT_EQ(edt->qv_string_num, strings) << c.text << ": nothing interned";
        EXPECT_EQ(endPos, preCount) << c.text;
    }
    // Outside the literal, or under `&`, the subscript is compiled as one.
    const char *kept[] = { "\"abc\"[4]", "\"abc\"[-1]", "\"abc\"[100000]" };
    for (const char *text : kept) {
        int strings = edt->qv_string_num;
        EXPECT_EQ(compile(text), QV_EXPIS_addr) << text;
        // The folded rows left the pool empty, so the first row here adds "abc" and the count goes
        // from 0 to 1. The later rows find the same text again and the count stays at 1.
        EXPECT_EQ(edt->qv_string_num, strings + (strings == 0 ? 1 : 0)) << text;
    }
    EXPECT_NE(compile("&\"abc\"[1]"), QV_EXPIS_const);
    EXPECT_EQ(attr.varType, QV_VAR_address);
}

TEST_F(OperandTest, StringLiteralAttribute)
{
    EXPECT_EQ(compile("L\"wide\""), QV_EXPIS_const);
    EXPECT_EQ(attr.varType, QV_VAR_address);
    EXPECT_EQ(attr.varStars, 1);
    EXPECT_EQ(attr.varBaseType, QV_VAR_ushort);
    EXPECT_EQ(attr.varStructpos, QV_VTYPE_wchar_t);
    EXPECT_EQ(attr.constStr, 2);
    // The first text of the pool sits at position 0; its address is still
    // a true constant.
    EXPECT_EQ(attr.vInt, 0);
    EXPECT_EQ(is_constant_true(&attr), 1);
}

TEST_F(OperandTest, PredefinedNames)
{
    EXPECT_EQ(compile("\n\n__LINE__"), QV_EXPIS_const);
    EXPECT_EQ(attr.vInt, 3);
    EXPECT_EQ(attr.varType, QV_VAR_int);
    // Outside a function body __FUNCTION__ is reported and empty.
    EXPECT_EQ(compile("__FUNCTION__"), QV_EXPIS_const);
    EXPECT_EQ(count(2457), 1);
    EXPECT_EQ(attr.varType, QV_VAR_address);
    // The newest pool entry is the one this operand added. Its length without the part counted in
    // zero is 0, so it holds no characters.
    EXPECT_EQ(edt->qv_string_ind[edt->qv_string_num - 1].len - edt->qv_string_ind[edt->qv_string_num - 1].zero, 0);
    // __uuidof needs a declared _GUID.
    EXPECT_EQ(compile("__uuidof(0)"), QV_EXPIS_noval);
    EXPECT_EQ(count(2027), 1);
}

TEST_F(OperandTest, KeywordConstants)
{
    EXPECT_EQ(compile("true"), QV_EXPIS_const);
    EXPECT_EQ(attr.varType, QV_VAR_uchar);
    // The type alone does not identify these constants: true is a uchar and nullptr an int. The
    // mark in varStructpos is what separates them from a plain 1 or 0.
    EXPECT_EQ(attr.varStructpos, QV_VTYPE_bool);
    EXPECT_EQ(attr.vInt, 1);
    EXPECT_EQ(attr.varBaseSize, 1);
    EXPECT_EQ(compile("false"), QV_EXPIS_const);
    EXPECT_EQ(attr.vInt, 0);
    EXPECT_EQ(compile("nullptr"), QV_EXPIS_const);
    EXPECT_EQ(attr.varType, QV_VAR_int);
    EXPECT_EQ(attr.varStructpos, QV_VTYPE_NULLptr);
    EXPECT_EQ(attr.vInt, 0);
}

TEST_F(OperandTest, StaticAssertPushesNothing)
{
    // The kind is a value, not a constant, although no code is emitted; the void type tells the
    // caller that there is nothing to use.
    EXPECT_EQ(compile("static_assert(1, \"fine\")"), QV_EXPIS_val);
    EXPECT_EQ(code.cnt, 0);
    EXPECT_EQ(attr.varType, QV_VAR_void);
    // Has to be checked before the failing assertion below adds its error.
    EXPECT_EQ(edt->lineErr, 0);
    EXPECT_EQ(endPos, preCount);
    EXPECT_EQ(compile("static_assert(0, \"boom\")"), QV_EXPIS_val);
    EXPECT_EQ(code.cnt, 0);
    EXPECT_EQ(count(2338), 1);
    EXPECT_NE(errors().find("boom"), std::string::npos);
    // Without the comma this is a syntax error, and only the message is checked, not the result
    // kind.
    compile("static_assert(1 \"x\")");
    EXPECT_EQ(count(2059), 1);
}

TEST_F(OperandTest, IsConstantTrue)
{
    // 1LL << 32 has a low half of zero, so a test of vInt alone would call it false. All 64 bits
    // have to be looked at for the 64-bit kinds.
    struct Case { int kind; long long bits; int expect; } cases[] = {
        { QV_VAR_int, 0, 0 },
        { QV_VAR_int, 5, 1 },
        { QV_VAR_int64, 1LL << 32, 1 },     // only the high half set
        { QV_VAR_uint64, 0, 0 },
    };
    for (const Case &c : cases) {
        QV_VAR_ATTR a = {};
        a.varType = (unsigned char)c.kind;
        a.vInt64 = c.bits;
        EXPECT_EQ(is_constant_true(&a), c.expect) << c.kind << " " << c.bits;
    }
    QV_VAR_ATTR d = {};
    d.varType = QV_VAR_double;
    // Negative zero has its sign bit set but compares equal to zero, and NaN compares unequal to
    // it. The value must therefore be compared as a double, not as bits.
    d.vDouble = -0.0;
    EXPECT_EQ(is_constant_true(&d), 0);
    d.vDouble = NAN;
    EXPECT_EQ(is_constant_true(&d), 1);
    QV_VAR_ATTR f = {};
    f.varType = QV_VAR_float;
    // 0.25 would become 0 if it were converted to an integer first.
    f.vFloat = 0.25f;
    EXPECT_EQ(is_constant_true(&f), 1);
    f.vFloat = 0.0f;
    EXPECT_EQ(is_constant_true(&f), 0);
}

TEST_F(OperandTest, IncrementChecks)
{
    // The variable has no stars, so the final 1 makes the int itself const. It is marked as valued
    // to keep the unvalued-local message out of this case.
    int k = make_record(QV_VAR_int, QV_VAR_int, 0, (int)(QV_ISVAR_LOCAL | 4), QV_VSTATE_valued, 1);
    EXPECT_EQ(increment(k, false), QV_EXPIS_addr);
    EXPECT_EQ(count(2105), 1) << "a const operand";
    // The refused postfix increment leaves no entry behind in after_plusMem.
    EXPECT_EQ(edt->after_plusMem.cnt, 0);
    int i = make_record(QV_VAR_int, QV_VAR_int, 0, (int)(QV_ISVAR_LOCAL | 8), 0, 0);
    // The first increment reports the local and also sets its valued state, so the second finds
    // the state set and stays silent.
    increment(i, true);
    increment(i, true);
    EXPECT_EQ(count(4700), 1) << "an unvalued local, reported once";
    EXPECT_TRUE(IS_PARA_STATE(edt, i, QV_VSTATE_valued));
    // One star over void: the pointed-to type has no size that a step could use.
    int p = make_record(QV_VAR_address, QV_VAR_void, 1, 0x10, QV_VSTATE_valued, 0);
    increment(p, false);
    EXPECT_EQ(count(2036), 1) << "void *";
}

TEST_F(OperandTest, DeepPrefixNestingIsRefused)
{
    const char *prefixes[] = { "& ", "++ ", "& * " };
    for (const char *prefix : prefixes) {
        std::string text;
        // Far more levels than the limit, so a compiler that recursed once per prefix without
        // checking would run out of stack.
        for (int n = 0; n < 100000; n++)
            text += prefix;
        text += "1";
        // Messages from the earlier prefixes are still counted, hence the difference: each text
        // must add exactly one.
        int before = count(1026);
        compile(text);
        EXPECT_EQ(count(1026), before + 1) << prefix;
        // After the refusal the remaining tokens are skipped, so the caller does not go on in the
        // middle of the prefixes.
        EXPECT_EQ(endPos, preCount) << prefix;
    }
}

// `new int` is the allocation call alone: the size, the malloc row with 4
// argument bytes and an int result, the pushed result; a test build calls
// QVC_malloc with the line negated and the file name, 12 argument bytes.
TEST_F(OperandTest, NewOfAScalarCallsTheAllocatorRow)
{
    for (int test : { 0, 2 }) {
        edt->test_flag = (unsigned char)test;
        ASSERT_EQ(compile("new int"), QV_EXPIS_val);
        EXPECT_EQ(attr.varStars, 1);
        EXPECT_EQ(attr.varBaseType, QV_VAR_int);
        const unsigned char *b = (const unsigned char *)code.buf;
        int n = code.cnt;
        // 19 bytes: one for argbin, six for the pushed size, three for argvar, eight for the call
        // and one for pusheax. Checked first because the reads below index into the buffer.
        ASSERT_GE(n, 1 + 6 + 3 + 8 + 1);
        EXPECT_EQ(b[0], QV_CODE_argbin);
        EXPECT_EQ(b[1], QV_CODE_ipush);
        EXPECT_EQ(QV_vm_get_int(b + 2), 4);
        EXPECT_EQ(b[7], QV_CODE_argvar);
        // The call is found from the end, eight bytes before the closing pusheax, because the test
        // build puts more arguments in front of it.
        const unsigned char *call = b + n - 9;
        EXPECT_EQ(call[0], QV_CODE_constcall);
        // The called row is stored with its top bit set: row 4 past QV_INNER_BASE for the test
        // build, row 6 for the plain one.
        EXPECT_EQ((unsigned int)QV_vm_get_int(call + 1), 0x80000000u | (unsigned int)(QV_INNER_BASE + (test ? 4 : 6)));
        EXPECT_EQ(call[5], test ? 12 : 4);
        EXPECT_EQ(call[6], 4);
        // The opcode stands at both ends of the eight-byte instruction.
        EXPECT_EQ(call[7], QV_CODE_constcall);
        EXPECT_EQ(b[n - 1], QV_CODE_pusheax);
        if (test) {
            // The size argument takes bytes 1 to 9, so the line starts at 10. Six bytes of push
            // and three of argvar put the file name at 19.
            EXPECT_EQ(b[10], QV_CODE_ipush);
            EXPECT_EQ(QV_vm_get_int(b + 11), -1);
            EXPECT_EQ(b[19], QV_CODE_strpush);
        } else {
            EXPECT_EQ(n, 1 + 6 + 3 + 8 + 1);
        }
    }
    edt->test_flag = 0;
}

// The pack markers of instance texts (names no source can spell): the
// fixture's compile enters no special names, so the marker ids are pointed
// at the stand-in names B, E, N and A of the texts.
class PackMarkerTest : public OperandTest {
protected:
    int compile_marked(const std::string &text)
    {
        source = text;
        edt->lineNo = 1;
        pre = precompile_text(edt, &source, pre, &preCount, &preCapacity);
        // The lookups come after preprocessing, which enters the names of the text into the hash,
        // and before run(), which compares tokens with these ids.
        edt->CC_KEYW_pack = QV_hashFindA(edt->qv_hashptr, "B", 1);
        edt->CC_KEYW_endpack = QV_hashFindA(edt->qv_hashptr, "E", 1);
        edt->CC_KEYW_npack = QV_hashFindA(edt->qv_hashptr, "N", 1);
        edt->CC_KEYW_noarg = QV_hashFindA(edt->qv_hashptr, "A", 1);
        return run((unsigned char *)pre, preCount);
    }
};

TEST_F(PackMarkerTest, ElementsAndEmptyPacks)
{
    struct {
        const char *text;
        unsigned int state;
        int type;
    } rows[] = {
        { "B 5", QV_VSTATE_pack, QV_VAR_int },
        { "E 2.5", QV_VSTATE_endpack, QV_VAR_double },
        { "A 'c'", QV_VSTATE_noarg, QV_VAR_char },
        { "B E 7", QV_VSTATE_pack | QV_VSTATE_endpack, QV_VAR_int },
    };
    for (auto &row : rows) {
        SCOPED_TRACE(row.text);
        compile_marked(row.text);
        // Masked, so other state bits may be set as well; for "B E 7" both marker bits have to be
        // there.
        EXPECT_EQ(attr.varState & row.state, row.state);
        EXPECT_EQ(attr.varType, row.type);
        EXPECT_EQ(endPos, preCount);
    }
    EXPECT_EQ(compile_marked("N void"), QV_EXPIS_val);
    EXPECT_EQ(attr.varType, QV_VAR_void);
    // Compared as a whole, unlike the rows above: an empty pack carries no other state bit.
    EXPECT_EQ(attr.varState, QV_VSTATE_npack);
    EXPECT_EQ(code.cnt, 0);
    EXPECT_EQ(endPos, preCount);
    EXPECT_EQ(edt->lineErr, 0);
}

TEST_F(PackMarkerTest, SizeofCountsTheElements)
{
    // Commas inside a parameter list do not separate elements, so the row with int (*)(int, char)
    // counts 3, not 4. An element between the first and the last needs no marker of its own, as
    // char [2] shows.
    struct {
        const char *text;
        int count;
    } rows[] = {
        { "sizeof ( N void )", 0 },
        { "sizeof ( B E double )", 1 },
        { "sizeof ( B int , E char * )", 2 },
        { "sizeof ( A int , A int (*)(int, char) , A double )", 3 },
        { "sizeof ( B int , char [2] , E char )", 3 },
    };
    for (auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(compile_marked(row.text), QV_EXPIS_const);
        EXPECT_EQ(attr.vInt, row.count);
        EXPECT_EQ(endPos, preCount);
    }
    // A plain sizeof is left as it was.
    compile_marked("sizeof ( double )");
    EXPECT_EQ(attr.vInt, 8);
    EXPECT_EQ(edt->lineErr, 0);
}
