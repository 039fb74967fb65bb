// Statements compiled, translated and run: loops with break and continue,
// goto, switch lowering (ranges, compare chains, 64-bit values, bodies that
// move), constant conditions, and bodies that end in labels.
#include "stmt_fixture.h"
#include <limits.h>

namespace {

// A row is run with 32-bit argument words, and its result is compared as an unsigned word.
struct RunCase {
    const char *body;
    std::vector<uint32_t> args;
    uint32_t expected;
};

class ControlFlow : public StmtTest {
protected:
    // Compiles each row, translates once, and only then runs them, so a single bad body stops the
    // test before anything is executed. All rows share params, so the argument count of each row
    // has to match it. The entry at[i] belongs to rows[i].
    void check(const char *params, const std::vector<RunCase> &rows)
    {
        std::vector<int> at;
        for (const RunCase &r : rows)
            at.push_back(compile(r.body, params));
        // A fatal assertion leaves only this helper, not the test that called it, so a step added
        // after a check() call would still run.
        ASSERT_EQ(0, error_count()) << errors();
        ASSERT_TRUE(translate()) << errors();
        for (size_t i = 0; i < rows.size(); i++) {
            // The result of compile is a function row number; zero or less cannot be called, so it
            // is refused before call sees it.
            ASSERT_GT(at[i], 0) << rows[i].body;
            EXPECT_EQ(rows[i].expected, call(at[i], rows[i].args)) << rows[i].body;
        }
    }
};

TEST_F(ControlFlow, LoopsIfGotoAndBreaks)
{
    // With a = 5 the first for loop adds 0, 1, 3 and 4, giving 8: 2 is skipped by continue and 5
    // breaks. With a = 100 it adds 0 to 9 without the 2, giving 43. A continue has to land on the
    // i = i + 1 step, otherwise i would stay at 2 for good. In the do loop with a = 4, n passes 3
    // through continue and leaves at 5. The dangling else belongs to the inner if: 5 gives 2,
    // while 0 skips both and gives 3.
    check("a", {
        { "{ if (a < 5) return 1; else return 2; }", { 3 }, 1 },
        { "{ if (a < 5) return 1; else return 2; }", { 7 }, 2 },
        { "{ int s = 0; while (a) { s = s + a; a = a - 1; } return s; }", { 4 }, 10 },
        { "{ int n = 0; do { n = n + 1; } while (n < a); return n; }", { 0 }, 1 },
        { "{ int n = 0; do n = n + 1; while (n < a); return n; }", { 5 }, 5 },
        { "{ int s = 0; int i; for (i = 0; i < 10; i = i + 1) { if (i == a) break;"
          " if (i == 2) continue; s = s + i; } return s; }", { 5 }, 8 },
        { "{ int s = 0; int i; for (i = 0; i < 10; i = i + 1) { if (i == a) break;"
          " if (i == 2) continue; s = s + i; } return s; }", { 100 }, 43 },
        { "{ int s = 0; for (;;) { s = s + 1; if (s == a) break; } return s; }", { 6 }, 6 },
        { "{ int i; for (i = 0; ; i = i + 1) if (i == a) break; return i; }", { 4 }, 4 },
        { "{ int s = 0; for (int i = 0; i < a; i = i + 1) s = s + 2; return s; }", { 5 }, 10 },
        { "{ int s = 0; for (int i = 0; i < a; i = i + 1) { int j = i; s = s + j; } return s; }",
          { 4 }, 6 },
        { "{ int n = 0; top: n = n + 1; if (n < a) goto top; return n; }", { 3 }, 3 },
        { "{ int n = 0; while (1) { n = n + 2; if (n > a) return n; } }", { 7 }, 8 },
        { "{ int n = 0; do { n = n + 1; if (n == 3) continue; if (n > a) break; } while (1); return n; }",
          { 4 }, 5 },
        { "{ if (a) if (a < 3) return 1; else return 2; return 3; }", { 5 }, 2 },
        { "{ if (a) if (a < 3) return 1; else return 2; return 3; }", { 0 }, 3 },
        { "{ if (a) { } else ; return 4; }", { 1 }, 4 },
        { "{ if (a) a = 2; else { ; } return a; }", { 1 }, 2 },
        { "{ if (a) a = 2; else { ; } return a; }", { 0 }, 0 },
        { "{ if (a) a = 2; else if (0) a = 5; return a; }", { 0 }, 0 },
        { "{ if (a) do a = a - 1; while (a); else a = 9; return a; }", { 3 }, 0 },
        { "{ if (a) do a = a - 1; while (a); else a = 9; return a; }", { 0 }, 9 },
    });
}

// Constant conditions: the dead code is gone, what may be entered from
// outside stays, and nothing recorded inside a removed branch survives it.
TEST_F(ControlFlow, ConstantConditions)
{
    // A label or case inside if (0) can still be the target of a jump: with a = 1 the switch
    // enters the dead branch at case 1 and returns 11, while a = 0 starts at case 0, steps over
    // that branch and returns 10. The switch wholly inside if (0) has enough cases for a table,
    // yet a = 2 must come back as 2. In the last row i = 0 and i = 1 each add 3 before the break,
    // giving 6.
    check("a", {
        { "{ if (1) a = a + 1; else a = 100; return a; }", { 4 }, 5 },
        { "{ if (0) a = 100; else a = a + 2; return a; }", { 4 }, 6 },
        { "{ if (0) { switch (a) { case 1: case 2: case 3: return 5; } } return a; }", { 2 }, 2 },
        { "{ goto L; if (0) { L: return 9; } return 1; }", { 0 }, 9 },
        { "{ if (a) goto L; if (1) { return 3; } else { L: return 4; } }", { 1 }, 4 },
        { "{ if (a) goto L; if (1) { return 3; } else { L: return 4; } }", { 0 }, 3 },
        { "{ switch (a) { case 0: if (0) { case 1: return 11; } return 10; } return -1; }", { 1 }, 11 },
        { "{ switch (a) { case 0: if (0) { case 1: return 11; } return 10; } return -1; }", { 0 }, 10 },
        { "{ int n = 0; while (0) n = 5; do n = n + 1; while (0); return n; }", { 0 }, 1 },
        { "{ int i; int s = 0; for (i = 0; 1; i = i + 1) { if (i == a) break; s = s + 3; } return s; }",
          { 2 }, 6 },
    });
}

TEST_F(ControlFlow, SwitchBodiesThatMove)
{
    // The inner switch sits inside case 1 of the outer one, and both of its outcomes return, so
    // control does not fall into case 2. The pair 1, 2 gives 11 and 1, 7 takes the inner default,
    // 10.
    const char *nested = "{ switch (a) { case 1: switch (b) { case 1: case 2: case 3: return 11;"
                         " default: return 10; } case 2: return 2; default: return 0; } }";
    // A continue inside a switch belongs to the surrounding loop: 1, 2 and 3 skip the rest, so s
    // is 0 + 4 + 5 = 9.
    const char *inLoop = "{ int s = 0; int i; for (i = 0; i < 6; i = i + 1) { switch (i) {"
                         " case 1: case 2: case 3: continue; default: s = s + i; } } return s; }";
    // Falling through from case 1 adds 1 and then 2, giving 3; entering at case 2 gives 2. The
    // break keeps both out of case 3, and 4 matches nothing, leaving 0.
    const char *fall = "{ int r = 0; switch (a) { case 1: r = r + 1; case 2: r = r + 2; break;"
                       " case 3: r = 30; } return r; }";
    // The goto leaves the switch for a label behind a return, so 7 is reachable only by the jump;
    // 3 matches no case and returns 0.
    const char *jumpOut = "{ switch (a) { case 1: goto out; case 2: return 2; } return 0; out: return 7; }";
    // Here case 1 and default mark the same first statement, so 1 and 9 both return 5.
    const char *atStart = "{ switch (a) { case 1: default: return 5; case 2: return 6; } }";
    // Covers a switch without cases, one whose cases hold only an empty statement, and one whose
    // body is a bare default without braces. The last runs whatever b is, so r ends as 3.
    const char *empty = "{ int r = 1; switch (a) { } switch (a) { case 1: case 2: ; } switch (b) default: r = 3;"
                        " return r; }";
    check("a b", {
        { nested, { 1, 2 }, 11 }, { nested, { 1, 7 }, 10 }, { nested, { 2, 0 }, 2 },
        { nested, { 5, 0 }, 0 },
        { inLoop, { 0, 0 }, 9 },
        { fall, { 1, 0 }, 3 }, { fall, { 2, 0 }, 2 }, { fall, { 3, 0 }, 30 }, { fall, { 4, 0 }, 0 },
        { jumpOut, { 1, 0 }, 7 }, { jumpOut, { 2, 0 }, 2 }, { jumpOut, { 3, 0 }, 0 },
        { atStart, { 1, 0 }, 5 }, { atStart, { 2, 0 }, 6 }, { atStart, { 9, 0 }, 5 },
        { empty, { 1, 0 }, 3 }, { empty, { 7, 4 }, 3 },
    });
}

// Every case set is lowered with and without default; each listed value
// must reach its own case and every other probe the default (or the end).
TEST_F(ControlFlow, SwitchCaseSets)
{
    // The sets probe the edges of grouping: neighbours, holes, a gap of 11 after 1, gaps of
    // exactly 10 in descending order, and both ends of int. The distance from INT_MIN to
    // 2147483640 is 4294967288, which as a 32-bit int would wrap to -8 and look close.
    const std::vector<std::vector<int>> sets = {
        { 1, 2, 3 },
        { 1, 2 },
        { 1, 5, 9, 20 },
        { 1, 12, 13 },
        { INT_MIN, 2147483640, 2147483645 },
        { -5, -4, -3, 0, 1, 2 },
        { 7 },
        { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0 },
        { INT_MAX - 2, INT_MAX - 1, INT_MAX },
        { INT_MIN, INT_MIN + 1, INT_MIN + 2, -1 },
    };
    // Probes are stored because calls have to wait until all the bodies are compiled and
    // translated together.
    struct Probe { int row; int value; uint32_t expected; };
    std::vector<Probe> probes;
    for (int withDefault = 0; withDefault < 2; withDefault++) {
        for (const std::vector<int> &set : sets) {
            std::string body = "{ switch (a) {";
            // Case i returns i + 100, so a wrong result shows which case was taken and cannot be
            // mistaken for 77 (default) or 88 (past the switch).
            for (size_t i = 0; i < set.size(); i++)
                body += " case " + std::to_string((long long)set[i]) + ": return " +
                        std::to_string(i + 100) + ";";
            if (withDefault)
                body += " default: return 77;";
            body += " } return 88; }";
            int row = compile(body);
            for (size_t i = 0; i < set.size(); i++) {
                probes.push_back({ row, set[i], (uint32_t)(i + 100) });
                // Neighbours land in holes and just outside runs: in the set 1, 5, 9, 20 the value
                // 1 + 5 = 6 falls between two cases.
                for (int d : { -1, 1, 5 }) {
                    // Added in 64 bits, because INT_MAX + 1 would overflow an int; sums outside
                    // int are dropped.
                    long long v = (long long)set[i] + d;
                    if (v < INT_MIN || v > INT_MAX)
                        continue;
                    // A neighbour that is itself a case, such as 1 + 1 in the set 1, 2, 3, is
                    // already probed with its own result.
                    bool listed = false;
                    for (int s : set)
                        listed |= s == v;
                    if (!listed)
                        probes.push_back({ row, (int)v, withDefault ? 77u : 88u });
                }
            }
        }
    }
    ASSERT_EQ(0, error_count()) << errors();
    ASSERT_TRUE(translate()) << errors();
    for (const Probe &p : probes)
        EXPECT_EQ(p.expected, call(p.row, { (uint32_t)p.value })) << "value " << p.value;
}

// The lowering itself: runs of values at most 10 apart with three or more
// rows become one table, the other rows compares.
TEST_F(ControlFlow, SwitchLoweringShapes)
{
    // Expected shape for one list of case values: tables, the slots in all of them together, and
    // separate compares.
    struct Shape { std::vector<int> values; int tables, entries, compares; };
    // A table has a slot for each value in its span, holes included. In 1, 5, 9, 20 the gaps are
    // 4, 4 and 11, so 1 to 9 takes nine slots and 20 one compare. After the gap of 11 in 1, 12, 13
    // only two rows are left together, too few for a table. The last list shows that source order
    // does not matter: 3, 2, 1 still form a run.
    const Shape shapes[] = {
        { { 1, 2, 3 }, 1, 3, 0 },
        { { 1, 2 }, 0, 0, 2 },
        { { 1, 5, 9, 20 }, 1, 9, 1 },
        { { 1, 12, 13 }, 0, 0, 3 },
        { { INT_MIN, 2147483640, 2147483645 }, 0, 0, 3 },
        { { -5, -4, -3, 0, 1, 2 }, 1, 8, 0 },
        { { 3, 2, 1, 40, 41, 42, 43 }, 2, 7, 0 },
    };
    for (const Shape &sh : shapes) {
        std::string body = "{ switch (a) {";
        for (int v : sh.values)
            body += " case " + std::to_string((long long)v) + ": return 1;";
        body += " } return 0; }";
        int row = compile(body);
        ASSERT_GT(row, 0) << errors();
        const TOASM_FUNC_STRUCT *r = edt->funcpos_ptr + row;
        const unsigned char *code = (const unsigned char *)edt->qv_CodeFunc.buf;
        int tables = 0, entries = 0, compares = 0;
        // Walks whole instructions, so an operand byte that happens to equal an opcode is not
        // counted. A length of zero would never advance p, hence the fatal check inside.
        for (int p = r->function_pos; p < r->function_pos + r->function_len;) {
            int len = QV_vm_instruction_length(code, p, r->function_pos + r->function_len);
            ASSERT_GT(len, 0) << body;
            if (code[p] == QV_CODE_switch) {
                tables++;
                // The slot count is the int that starts five bytes after the opcode's position.
                entries += QV_vm_get_int(code + p + 5);
            }
            // A case compare is recognised as an equality test directly followed by the jump that
            // uses it.
            if (code[p] == QV_CODE_icmpeq && code[p + 1] == QV_CODE_je)
                compares++;
            p += len;
        }
        EXPECT_EQ(sh.tables, tables) << body;
        EXPECT_EQ(sh.entries, entries) << body;
        EXPECT_EQ(sh.compares, compares) << body;
        // Each slot takes four bytes of switch data: nine slots make 36, and a switch without a
        // table makes 0.
        EXPECT_EQ(4 * sh.entries, r->switchdata_len) << body;
    }
}

// A 64-bit switch value is compared in 64 bits: a value whose low word
// matches a case but whose high word does not reaches the default.
TEST_F(ControlFlow, SwitchOnSixtyFourBitValue)
{
    // The value 4294967297 is 2^32 + 1: its low word is 1, like the other case, and its high word
    // is 1. Arguments are passed low word first, so { 1, 1 } selects it and { 1, 2 } matches
    // neither.
    int sparse = compile("{ switch (x) { case 1: return 1; case 4294967297: return 2; default: return 0; } }",
                         "x:8");
    // Three neighbouring values, so the high word has to be tested here too: { 11, 1 } has a
    // listed low word and must still give 0.
    int dense = compile("{ switch (x) { case 10: return 1; case 11: return 2; case 12: return 3;"
                        " default: return 0; } }", "x:8");
    // Negative cases are sign-extended, so -1 has all bits set in both words. With a high word of
    // 0 the same low word is 4294967295, which is not a case.
    int negative = compile("{ switch (x) { case -1: return 5; case -2: return 6; case -3: return 7; }"
                           " return 0; }", "x:8");
    ASSERT_EQ(0, error_count()) << errors();
    ASSERT_TRUE(translate()) << errors();
    EXPECT_EQ(1u, call(sparse, { 1, 0 }));
    EXPECT_EQ(2u, call(sparse, { 1, 1 }));
    EXPECT_EQ(0u, call(sparse, { 1, 2 }));
    EXPECT_EQ(2u, call(dense, { 11, 0 }));
    EXPECT_EQ(0u, call(dense, { 11, 1 }));
    EXPECT_EQ(0u, call(dense, { 13, 0 }));
    EXPECT_EQ(5u, call(negative, { 0xFFFFFFFFu, 0xFFFFFFFFu }));
    EXPECT_EQ(7u, call(negative, { 0xFFFFFFFDu, 0xFFFFFFFFu }));
    EXPECT_EQ(0u, call(negative, { 0xFFFFFFFFu, 0 }));
}

// A void function that ends in a label gets its final return, so that a
// goto to that label does not run off the function's code.
TEST_F(ControlFlow, VoidFunctionEndingInLabel)
{
    // The results of g and h are not compared; coming back from the call is what is tested. In g
    // the only way out of the endless loop is the jump to the label at the very end.
    int g = compile("{ for (;;) { if (a) goto done; } done: ; }", "a", QV_VAR_void, "g");
    int h = compile("{ int n = 0; again: n = n + 1; if (n < 3) goto again; }", "a", QV_VAR_void, "h");
    // The code after return 5 is reachable only through the goto, so it has to be kept.
    int k = compile("{ if (a) goto end; return 5; end: return 6; }", "a", QV_VAR_int, "k");
    ASSERT_EQ(0, error_count()) << errors();
    ASSERT_TRUE(translate()) << errors();
    call(g, { 1 });
    call(h, { 0 });
    EXPECT_EQ(6u, call(k, { 1 }));
    EXPECT_EQ(5u, call(k, { 0 }));
}

} // namespace
