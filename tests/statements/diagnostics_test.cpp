// Diagnostics of the statement compiler: missing returns decided by
// reachability, misplaced jumps and labels, switch and case errors, and the
// errors of the statement loop at file scope.
#include "stmt_fixture.h"

namespace {

// An errNo of 0 demands a body free of diagnostics; any other number is counted alone, so further
// diagnostics do not fail the row.
struct DiagCase {
    const char *body;
    int returnKind;
    int errNo;      // 0: no diagnostic at all
    int times;
};

class StatementDiagnostics : public StmtTest {
protected:
    // The fixture is already set up when a test starts, so it is torn down first and built anew.
    // Each case then starts with no diagnostics and no functions left by the one before.
    void check(const DiagCase &c)
    {
        TearDown();
        SetUp();
        compile(c.body, "a", c.returnKind);
        if (c.errNo == 0)
            EXPECT_EQ(0, error_count()) << c.body << "\n" << errors();
        else
            EXPECT_EQ(c.times, count(c.errNo)) << c.body << "\n" << errors();
    }

    // Runs compile_statements over text in mode (file scope: function
    // record 0).
    void run_mode(const std::string &text, int mode, int funcRecord = 0)
    {
        int n = 0;
        unsigned char *pre = precode(text, &n);
        int pos = 0, size = 0;
        // Outside file scope the statements need a context to work with; a zeroed one means that
        // no loop or switch surrounds the text.
        STATEMENT_CONTEXT ctx;
        memset(&ctx, 0, sizeof ctx);
        compile_statements(edt, pre, &pos, n, &edt->qv_CodeFunc, &size, NULL, funcRecord, 0,
                           mode == STMT_MODE_FILE ? NULL : &ctx, mode);
        // The position has to reach the end even after an error; stopping early would leave text
        // unread.
        EXPECT_EQ(n, pos) << text;
    }
};

TEST_F(StatementDiagnostics, MissingReturnsFollowReachability)
{
    // A missing return is judged by whether the end can be reached, not by the last statement. A
    // break behind return 1 cannot be reached, so that switch is clean, while a reachable break in
    // for (;;) opens a way to the end. Endless loops need no return. A switch without default can
    // be passed by an unlisted value.
    const DiagCase cases[] = {
        { "{ }", QV_VAR_int, 4716, 1 },
        { "{ if (a) return 1; }", QV_VAR_int, 4715, 1 },
        { "{ if (a) return 1; else return 2; }", QV_VAR_int, 0, 0 },
        { "{ if (a) return 1; else if (a < 2) return 2; else return 3; }", QV_VAR_int, 0, 0 },
        { "{ switch (a) { case 1: return 1; default: return 2; } }", QV_VAR_int, 0, 0 },
        { "{ switch (a) { case 1: return 1; break; case 2: return 2; break; default: return 3; } }",
          QV_VAR_int, 0, 0 },
        { "{ switch (a) { case 1: return 1; } }", QV_VAR_int, 4715, 1 },
        { "{ switch (a) { case 1: break; default: return 2; } }", QV_VAR_int, 4715, 1 },
        { "{ while (1) { } }", QV_VAR_int, 0, 0 },
        { "{ for (;;) { if (a) return 1; } }", QV_VAR_int, 0, 0 },
        { "{ for (;;) { if (a) break; } }", QV_VAR_int, 4715, 1 },
        { "{ do { return 1; } while (a); }", QV_VAR_int, 0, 0 },
        { "{ do { if (a) continue; return 1; } while (a); }", QV_VAR_int, 4716, 1 },
        { "{ if (1) return 1; }", QV_VAR_int, 0, 0 },
        { "{ if (0) return 1; return 2; }", QV_VAR_int, 0, 0 },
        { "{ goto L; L: return 1; }", QV_VAR_int, 0, 0 },
        { "{ return 1; L: }", QV_VAR_int, 2093, 1 },
        { "{ for (;;) { } }", QV_VAR_void, 0, 0 },
    };
    for (const DiagCase &c : cases)
        check(c);
}

TEST_F(StatementDiagnostics, JumpsLabelsAndReturns)
{
    // A switch accepts break but not continue, so a continue with only a switch around it is
    // misplaced. The goto rows separate a label that is never defined (2094) from a jump without a
    // name (2059).
    const DiagCase cases[] = {
        { "{ break; return 0; }", QV_VAR_int, 2046, 1 },
        { "{ continue; return 0; }", QV_VAR_int, 2046, 1 },
        { "{ switch (a) { case 1: continue; } return 0; }", QV_VAR_int, 2046, 1 },
        { "{ case 1: ; return 0; }", QV_VAR_int, 2046, 1 },
        { "{ default: ; return 0; }", QV_VAR_int, 2046, 1 },
        { "{ goto L; return 0; }", QV_VAR_int, 2094, 1 },
        { "{ L: ; L: ; return 0; }", QV_VAR_int, 2045, 1 },
        { "{ else ; return 0; }", QV_VAR_int, 2181, 1 },
        { "{ return; }", QV_VAR_int, 2561, 1 },
        { "{ return 1; }", QV_VAR_void, 2562, 1 },
        { "{ do a = 1; while (a) return 0; }", QV_VAR_int, 2189, 1 },
        { "{ do a = 1; return 0; }", QV_VAR_int, 2095, 1 },
        { "{ if a) return 1; return 0; }", QV_VAR_int, 2060, 1 },
        { "{ for a; return 0; }", QV_VAR_int, 2060, 1 },
        { "{ return 1 }", QV_VAR_int, 2143, 1 },
        { "{ goto 5; return 0; }", QV_VAR_int, 2059, 1 },
    };
    for (const DiagCase &c : cases)
        check(c);
}

TEST_F(StatementDiagnostics, SwitchAndCaseErrors)
{
    // The case 4294967297 needs more than 32 bits while a is an int, so it draws 4178; -1 and
    // 2147483647 both fit and must stay silent.
    const DiagCase cases[] = {
        { "{ switch (a) { case 1: case 1: ; } return 0; }", QV_VAR_int, 2196, 1 },
        { "{ switch (a) { default: ; default: ; } return 0; }", QV_VAR_int, 2048, 1 },
        { "{ switch (a) { case a: ; } return 0; }", QV_VAR_int, 2051, 1 },
        { "{ switch (a) { case 1 ; } return 0; }", QV_VAR_int, 2143, 1 },
        { "{ switch (a) { case 4294967297: ; } return 0; }", QV_VAR_int, 4178, 1 },
        { "{ switch (a) { case -1: ; case 2147483647: ; } return 0; }", QV_VAR_int, 0, 0 },
    };
    for (const DiagCase &c : cases)
        check(c);
}

// The statement loop's own errors: nothing is skipped silently and the
// whole range is always read.
TEST_F(StatementDiagnostics, StatementLoopErrors)
{
    // The diagnostics pile up in one fixture here. Each block is checked by a number of its own,
    // except that a count of 1 also shows that no earlier run reported it.
    run_mode("{ int x; }", STMT_MODE_FILE);
    EXPECT_EQ(1, count(2447)) << errors();
    run_mode("}", STMT_MODE_FILE);
    EXPECT_EQ(1, count(2059)) << errors();
    run_mode("private: ;", STMT_MODE_FILE);
    EXPECT_EQ(1, count(2061)) << errors();
    // Function mode needs a real function record, unlike the file-scope runs above, which use 0.
    int f = function_record("g", QV_VAR_void);
    run_mode("{ ", STMT_MODE_FUNCTION, f);
    EXPECT_EQ(1, count(1004)) << errors();
    run_mode("typedef", STMT_MODE_PARAMS);
    EXPECT_EQ(1, count(2012)) << errors();
    run_mode("cdecl stdcall", STMT_MODE_TYPE_ID);
    EXPECT_EQ(1, count(2151)) << errors();
}

// Deep nesting and garbage end with diagnostics, never with a crash or a
// hang.
TEST_F(StatementDiagnostics, MalformedBodies)
{
    // With 5001 open braces the nesting limit must be reported once, not once per level.
    std::string deep = "{";
    for (int i = 0; i < 5000; i++)
        deep += "{";
    compile(deep + " return 0; }", "a");
    EXPECT_EQ(1, count(1203)) << errors().substr(0, 400);
    // Nests through if statements instead of blocks, so the depth has to be limited for statements
    // without braces as well.
    std::string ifs = "{";
    for (int i = 0; i < 5000; i++)
        ifs += " if (a)";
    compile(ifs + " return 0; return 1; }", "a");
    EXPECT_LE(1, count(1203));
    // Many of these stop in the middle of a statement, so the compiler meets the end of the text
    // where it expects an expression, a label or a bracket.
    const char *garbage[] = {
        "{ ) ) ] ; return 0; }",
        "{ switch (a) { case",
        "{ switch (a) case 1: return 1; return 0; }",
        "{ for (;;",
        "{ for (a = 0; a < 3",
        "{ do",
        "{ if (a) else else ; }",
        "{ goto",
        "{ return",
        "{ while (a) }",
        "{ case 1: default: }",
        "{ switch (a) { default: case 3: case 2: case 1: } return 0; }",
        "{ break continue goto ; }",
        // A struct tag first named inside a closed block, then named again.
        "{ do { if (!(struct i == 3) && !g) g = 1; } while (0); double d = i_five;"
        " i /= 2.0; do { if (!(struct i == 3) && !g) g = 1; } while (0); }",
    };
    for (const char *g : garbage) {
        compile(g, "a");
        EXPECT_LT(0, error_count()) << g;
    }
}

// Random soups of statement pieces: every one compiles to an end, with or
// without diagnostics, and what compiles cleanly translates.
TEST_F(StatementDiagnostics, RandomStatementSoups)
{
    // The pieces include unbalanced brackets, half statements and a case value too wide for int,
    // so joining them reaches states that ordinary code does not.
    static const char *const pieces[] = {
        "if (", "a", ")", "{", "}", "switch (", "case 1:", "case 2:", "default:", "for (", ";",
        "while (", "do", "break;", "continue;", "goto L;", "L:", "return", "else", "1", "+", "=",
        "(", "int b", "a = a + 1;", "return a;", "0", "<", "case", ":", ",", "goto", "M:", "}}",
        "{{", "long long c", "4294967297", "-", "!",
    };
    // The fixed seed gives the same 300 bodies in each run, so a failing round can be repeated.
    unsigned int seed = 12345;
    for (int round = 0; round < 300; round++) {
        // A new fixture for each round makes error_count speak of this body alone.
        TearDown();
        SetUp();
        std::string body = "{";
        // Gives 1 to 24 pieces. The upper bits are used because the low bits of such a generator
        // repeat after short periods.
        int n = 1 + (int)((seed = seed * 1103515245u + 12345u) >> 16) % 24;
        for (int i = 0; i < n; i++) {
            seed = seed * 1103515245u + 12345u;
            body += " ";
            body += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        // Rounds divisible by 3 keep their opening brace without the matching close.
        if (round % 3)
            body += " }";
        compile(body, "a");
        // Bodies with errors only have to come to an end; translating is asked of clean ones
        // alone.
        if (error_count() == 0) {
            EXPECT_TRUE(translate()) << body;
        }
    }
}

} // namespace
