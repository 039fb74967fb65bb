// levels_test.cpp - the logical, conditional and unary levels compiled from
// text (through the stand-in grammar of grammar.cpp) and run: results and
// side effects against the same expressions evaluated in C.
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <string>
#include <vector>
#include "vm_run.h"

namespace {

// Globals A, B, C of the grammar, by static position.
enum { GA = 0, GB = 4, GC = 8 };

// Compiles text as the value the function returns; false after an error.
bool compile_returned(VmRun &r, const char *text)
{
    std::vector<unsigned char> tokens(text, text + strlen(text));
    // The end is taken before the padding, so the zeros added next are not part of the expression;
    // they only give lookahead past the end something to read.
    int end = (int)tokens.size();
    tokens.resize(tokens.size() + QV_PRECODE_TAIL, 0);
    int pos = 0, frame = 0;
    DEFER_MARK mark;
    take_defer_mark(r.edt, &r.code, &mark);
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    unsigned char next = 0;
    int before = r.edt->lineErr;
    int kind = compile_comma_expression(r.edt, &r.code, tokens.data(), &pos, end, &frame, &a, &next, 0);
    // An lvalue result is loaded before the flush below. For A++ with A = 10 the load must read 10
    // first and the deferred increment then store 11; the other order would return 11.
    if (kind == QV_EXPIS_addr)
        load_lvalue(r.edt, &a, &r.code);
    flush_deferred_code(r.edt, &r.code, &mark, 0);
    // Errors are counted relative to the start, as the run may already hold some. Code from a
    // failed compile is not translated.
    if (r.edt->lineErr != before || kind == QV_EXPIS_noval)
        return false;
    // The 16 bytes are the four int arguments a to d; frame is the local space the compile asked
    // for.
    return r.translate(frame, 16);
}

// The C-side copy of the grammar's globals. A model changes it the way the compiled code should
// change static memory, and check compares the two.
struct Globals { int A, B, C; };
typedef std::function<int(int a, int b, int c, int d, Globals &g)> Model;

// A row may have no model, but check calls the model without testing it, so such rows have to be
// skipped by the caller.
struct Case {
    const char *text;
    Model model;
};

// Instructions op in the code, walked from its first instruction.
int count_instructions(const QV_BUFFER *code, int op)
{
    int n = 0;
    for (int p = 0; p < code->cnt;) {
        int len = QV_vm_instruction_length((const unsigned char *)code->buf, p, code->cnt);
        // A length of zero or less would stall the walk or send it backwards. The -1 fails the
        // comparisons of the callers, so undecodable code shows up as a test failure.
        if (len <= 0)
            return -1;
        // p is at the start of an instruction here, so an operand byte that happens to equal op is
        // not counted.
        n += (unsigned char)code->buf[p] == op;
        p += len;
    }
    return n;
}

// Every combination of a..d from values, with A = 10, B = 20, C = 30.
void check(const Case &k, const std::vector<int> &values)
{
    // The text is compiled once and the same function called for all combinations: three values
    // give 81 calls, two give 16.
    VmRun r;
    ASSERT_TRUE(compile_returned(r, k.text)) << k.text;
    for (int a : values)
        for (int b : values)
            for (int c : values)
                for (int d : values) {
                    // Side effects of the previous call remain in the globals, so both sides are
                    // reset to 10, 20 and 30 before each call.
                    r.set_global(GA, 10);
                    r.set_global(GB, 20);
                    r.set_global(GC, 30);
                    Globals g = { 10, 20, 30 };
                    int want = k.model(a, b, c, d, g);
                    int got = (int)r.call({ (uint32_t)a, (uint32_t)b, (uint32_t)c, (uint32_t)d });
                    EXPECT_EQ(want, got) << k.text << " a=" << a << " b=" << b << " c=" << c
                                         << " d=" << d << "\n" << r.listing();
                    // The globals are compared as well as the result, because an operand evaluated
                    // by mistake may leave the result right.
                    EXPECT_EQ(g.A, r.global(GA)) << k.text << " A, a=" << a << " b=" << b;
                    EXPECT_EQ(g.B, r.global(GB)) << k.text << " B, a=" << a << " b=" << b;
                    EXPECT_EQ(g.C, r.global(GC)) << k.text << " C, a=" << a << " b=" << b;
                }
}

// The value 2 matters here: 1 && 2 is 1, while a bitwise and would give 0, and a result that
// merely passed an operand through would be 2 instead of 1.
TEST(LogicalLevels, ConditionsAsJumpListsGiveCResults)
{
    const Case cases[] = {
        { "a&&b||d", [](int a, int b, int, int d, Globals &) { return (a && b) || d; } },
        { "a||b&&c", [](int a, int b, int c, int, Globals &) { return a || (b && c); } },
        { "(a||b)&&(c||d)", [](int a, int b, int c, int d, Globals &) { return (a || b) && (c || d); } },
        { "!(a&&b)", [](int a, int b, int, int, Globals &) { return !(a && b); } },
        { "!(a||b)&&c", [](int a, int b, int c, int, Globals &) { return !(a || b) && c; } },
        { "!!a", [](int a, int, int, int, Globals &) { return !!a; } },
        { "a<b&&c<d", [](int a, int b, int c, int d, Globals &) { return a < b && c < d; } },
        { "!(a<b)||!c", [](int a, int b, int c, int, Globals &) { return !(a < b) || !c; } },
        { "a&&b&&c&&d", [](int a, int b, int c, int d, Globals &) { return a && b && c && d; } },
        { "a||(b||c)||d", [](int a, int b, int c, int d, Globals &) { return a || b || c || d; } },
    };
    for (const Case &k : cases)
        check(k, { 0, 1, 2 });
}

TEST(LogicalLevels, RightOperandSideEffectsOnlyWhenEvaluated)
{
    // For a&&A++ with a = 0 the result is 0 and A stays 10; with a = 3 the result is 1 and A
    // becomes 11. The rows with a constant on the left check the same rule when the outcome is
    // known at compile time.
    const Case cases[] = {
        { "a&&A++", [](int a, int, int, int, Globals &g) { return a && g.A++; } },
        { "a||B++", [](int a, int, int, int, Globals &g) { return a || g.B++; } },
        { "A++&&b", [](int, int b, int, int, Globals &g) { return g.A++ && b; } },
        { "a&&(b||C++)", [](int a, int b, int, int, Globals &g) { return a && (b || g.C++); } },
        { "0&&A++", [](int, int, int, int, Globals &) { return 0; } },
        { "1||A++", [](int, int, int, int, Globals &) { return 1; } },
        { "1&&b", [](int, int b, int, int, Globals &) { return !!b; } },
        { "0||B", [](int, int, int, int, Globals &g) { return !!g.B; } },
    };
    for (const Case &k : cases)
        check(k, { 0, 3 });
}

TEST(ConditionalLevel, OnlyTheChosenBranchRuns)
{
    // For a?A++:B++ with a = 0 the result is 20, B ends at 21 and A stays 10. The row (a?A:B)=7
    // needs the conditional to yield an address, so that the assignment stores into the chosen
    // global.
    const Case cases[] = {
        { "a?A++:B++", [](int a, int, int, int, Globals &g) { return a ? g.A++ : g.B++; } },
        { "a?b:c", [](int a, int b, int c, int, Globals &) { return a ? b : c; } },
        { "a&&b?c:d", [](int a, int b, int c, int d, Globals &) { return a && b ? c : d; } },
        { "a||b?c:d", [](int a, int b, int c, int d, Globals &) { return a || b ? c : d; } },
        { "a?(b?A++:B):(c?C++:4)",
          [](int a, int b, int c, int, Globals &g) { return a ? (b ? g.A++ : g.B) : (c ? g.C++ : 4); } },
        { "(A++,a)?B++:9", [](int a, int, int, int, Globals &g) { g.A++; return a ? g.B++ : 9; } },
        { "a?(B++,1):(C++,2)", [](int a, int, int, int, Globals &g) {
              if (a) { g.B++; return 1; } g.C++; return 2; } },
        { "c+0?1:2", nullptr },
        { "1?A++:B++", [](int, int, int, int, Globals &g) { return g.A++; } },
        { "0?A++:B++", [](int, int, int, int, Globals &g) { return g.B++; } },
        { "(a?A:B)=7", [](int a, int, int, int, Globals &g) { return (a ? g.A : g.B) = 7; } },
        { "a?b<c:d", [](int a, int b, int c, int d, Globals &) { return a ? b < c : d; } },
    };
    for (const Case &k : cases)
        if (k.model)
            check(k, { 0, 1, 5 });
}

TEST(ConditionalLevel, IntConstantsSelectWithoutBranches)
{
    // k1 is the result for a true condition and k2 for a false one.
    const struct { const char *text; int k1, k2; } cases[] = {
        { "a?1:2", 1, 2 }, { "a?7:3", 7, 3 }, { "a?5:0", 5, 0 }, { "a<b?0:9", 0, 9 },
    };
    for (const auto &k : cases) {
        VmRun r;
        ASSERT_TRUE(compile_returned(r, k.text)) << k.text;
        // No je may appear: the choice is made by arithmetic on the value of the condition.
        EXPECT_EQ(0, count_instructions(&r.code, QV_CODE_je)) << k.text << " " << r.listing();
        for (int a : { 0, 1, 4 })
            for (int b : { 0, 2 }) {
                // The rows have two kinds of condition, and the '<' in the text tells which one to
                // evaluate here.
                int cond = strchr(k.text, '<') ? a < b : a != 0;
                EXPECT_EQ(cond ? k.k1 : k.k2, (int)r.call({ (uint32_t)a, (uint32_t)b, 0, 0 }))
                    << k.text << " a=" << a << " b=" << b;
            }
    }
    // a ? 1 : 2: the negated test, ipush -1, iadd, ipush 2, iadd (no iand).
    VmRun r;
    ASSERT_TRUE(compile_returned(r, "a?1:2"));
    std::string tail = vm_hex(&r.code);
    // The negated test gives 0 for a true a and 1 for a false one, and adding -1 turns that into a
    // mask of -1 or 0. The mask would be combined with 1 - 2 = -1, which changes nothing, so iand
    // is left out. Adding 2 then gives 1 or 2.
    EXPECT_NE(std::string::npos, tail.find("53 20 FF FF FF FF 20 1B 20 02 00 00 00 20 1B 26")) << tail;
}

TEST(UnaryOperators, ValuesConstantsAndConditions)
{
    // The -6 in the value list tests a negative operand. -(a&&b) needs the pending jumps turned
    // into 0 or 1 before the negation, and !A++ must test the old value of A and still increment
    // it.
    const Case cases[] = {
        { "-a", [](int a, int, int, int, Globals &) { return -a; } },
        { "~a", [](int a, int, int, int, Globals &) { return ~a; } },
        { "!a", [](int a, int, int, int, Globals &) { return !a; } },
        { "-(a<b)", [](int a, int b, int, int, Globals &) { return -(a < b); } },
        { "-A", [](int, int, int, int, Globals &g) { return -g.A; } },
        { "!A++", [](int, int, int, int, Globals &g) { return !g.A++; } },
        { "-5", [](int, int, int, int, Globals &) { return -5; } },
        { "~0", [](int, int, int, int, Globals &) { return ~0; } },
        { "!0", [](int, int, int, int, Globals &) { return 1; } },
        { "!7", [](int, int, int, int, Globals &) { return 0; } },
        { "-(a&&b)", [](int a, int b, int, int, Globals &) { return -(a && b); } },
    };
    for (const Case &k : cases)
        check(k, { 0, 1, -6 });
}

// An operator whose value an expression statement drops: C4552 and no
// instruction for it.
TEST(UnaryOperators, NoEffectInAnExpressionStatement)
{
    VmRun r;
    const char text[] = "-a;";
    std::vector<unsigned char> tokens(text, text + 3);
    tokens.resize(3 + QV_PRECODE_TAIL, 0);
    int pos = 0, frame = 0, kind = 0;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    // Tells the operator that its value will be dropped, as in the statement -a; of the text
    // above.
    r.edt->has_no_effect = 1;
    int before = r.edt->lineErr;
    // compile_unary_operator expects the position behind the operator character, as
    // compile_operand leaves it in the grammar.
    pos = 1;
    compile_unary_operator(r.edt, &r.code, tokens.data(), &pos, 3, &frame, &a, r.code.cnt, &kind, '-');
    EXPECT_EQ(before + 1, r.edt->lineErr);
    // The operand's code is still there, so the last byte exists; it must not be the negation.
    EXPECT_NE(QV_CODE_ineg, (unsigned char)r.code.buf[r.code.cnt - 1]) << r.listing();
}

}  // namespace

namespace {

// Malformed operands give one diagnostic each and leave well-formed code.
TEST(LevelDiagnostics, MissingOperandsAndColon)
{
    // errors is the exact number of diagnostics, so a missing operand must not cause follow-up
    // errors at the levels above.
    const struct { const char *text; int errors; } cases[] = {
        { "a?b", 1 }, { "a?:b", 1 }, { "a?b;c", 1 }, { "a&&", 1 }, { "a||", 1 }, { "-", 1 },
        { "!", 1 }, { "a?b:", 1 },
    };
    for (const auto &k : cases) {
        VmRun r;
        std::vector<unsigned char> tokens(k.text, k.text + strlen(k.text));
        int end = (int)tokens.size();
        tokens.resize(tokens.size() + QV_PRECODE_TAIL, 0);
        int pos = 0, frame = 0;
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        unsigned char next = 0;
        int before = r.edt->lineErr;
        compile_comma_expression(r.edt, &r.code, tokens.data(), &pos, end, &frame, &a, &next, 0);
        EXPECT_EQ(before + k.errors, r.edt->lineErr) << k.text;
        // Jumps already queued, such as the false exit of a in a&&, must be resolved even after an
        // error, or they would leak into the next expression.
        EXPECT_EQ(0, r.edt->zeroCnt + r.edt->oneCnt) << k.text;
        // The code is walked, not run. The walk returns -1 at an instruction it cannot decode, so
        // this check also fails for malformed code.
        EXPECT_GE(count_instructions(&r.code, QV_CODE_substk), 1) << k.text << " " << r.listing();
    }
}

}  // namespace
