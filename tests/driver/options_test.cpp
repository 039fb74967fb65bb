// The option block at the head of a source: each option's effect, the
// ranges and their diagnostics, and where the block ends.
#include "driver_env.h"
#include <string.h>

// One source text with the number of errors it must cause and a function that inspects the context
// afterwards.
struct OptionCase {
    const char *text;
    int lineErr;
    void (*check)(const QVPP *edt);
};

// Turns the checks into a lambda without captures, which converts to the plain function pointer of
// the table. It returns void, so ASSERT macros may be used inside; a failing one leaves the lambda
// and skips the checks behind it, such as reading a null icon name.
#define CHECK(body) [](const QVPP *e) { body; }

// Several values are stored one lower than written: QVLEV 3 gives 2, and so does 0x103, whose low
// byte is 3; QVSTACK 8 gives 7. QVEXP overrides QVNOH in either order. pre_pos is the offset where
// the block ended. "#define QVNOH" with its line feed takes 14 characters, so a rejected second
// line gives 14, and the stray x behind QVVM lies at 14 + 13 = 27. A value that is out of range
// adds an error and leaves the default in place.
static const OptionCase option_cases[] = {
    { "#define QVNOH\n", 0, CHECK(EXPECT_EQ(e->noh_flag, 1); EXPECT_EQ(e->code_org_pos, 0xFFFFFFF0u);
                                  EXPECT_EQ(e->create_exp, 0); EXPECT_EQ(e->codeBit, 4)) },
    { "#define QVEXP\n#define QVNOH\n", 0, CHECK(EXPECT_EQ(e->code_org_pos, 0u); EXPECT_EQ(e->create_exp, 1)) },
    { "#define QVNOH\n#define QVEXP\n", 0, CHECK(EXPECT_EQ(e->code_org_pos, 0u); EXPECT_EQ(e->create_exp, 1)) },
    { "#define QVORG -1\n", 0, CHECK(EXPECT_EQ(e->code_org_pos, 0u); EXPECT_EQ(e->create_exp, 1)) },
    { "#define QVORG 0x7C00\n", 0, CHECK(EXPECT_EQ(e->code_org_pos, 0x7C00u); EXPECT_EQ(e->create_exp, 0)) },
    { "#define QVNOH\n#define QVBIT 16\n", 0, CHECK(EXPECT_EQ(e->codeBit, 2)) },
    { "#define QVNOH\n#define QVBIT 64\n", 0, CHECK(EXPECT_EQ(e->codeBit, 8)) },
    { "#define QVNOH\n#define QVBIT 12\n", 1, CHECK(EXPECT_EQ(e->codeBit, 4)) },
    { "#define QVNOH\n#define QVBIT\n", 1, CHECK(EXPECT_EQ(e->codeBit, 4)) },
    { "#define QVNOH\n#define QVLEV 9\n", 1, CHECK(EXPECT_EQ(e->warn_level, 0)) },
    { "#define QVNOH\n#define QVLEV\n", 0, CHECK(EXPECT_EQ(e->warn_level, 0)) },
    { "#define QVNOH\n#define QVLEV 3\n", 0, CHECK(EXPECT_EQ(e->warn_level, 2)) },
    { "#define QVNOH\n#define QVLEV 0x103 // low byte\n", 0, CHECK(EXPECT_EQ(e->warn_level, 2)) },
    { "#define QVNOH\n#define QVSTACK 8\n", 0, CHECK(EXPECT_EQ(e->stacksize, 7)) },
    { "#define QVNOH\n#define QVSTACK 9\n", 1, CHECK(EXPECT_EQ(e->stacksize, 0)) },
    { "#define QVNOH\n#define QVFUN 5\n#define QVOLD 0x1FF\n#define QVMEM\n", 0,
      CHECK(EXPECT_EQ(e->create_dll_func, 5); EXPECT_EQ(e->yold, 0xFF); EXPECT_EQ(e->loc_val_flag, 1)) },
    { "#define QVNOH\n#define QVVM\n#define QVNV\n#define QVNR\n#define QVHTM\n#define QVZIP\n", 0,
      CHECK(EXPECT_EQ(e->vm_flag, 1); EXPECT_EQ(e->optimize_val, 1); EXPECT_EQ(e->no_reg_opt, 1);
            EXPECT_EQ(e->html_flag, 1); EXPECT_EQ(e->exe_compress_flag, 1)) },
    { "#define QVNOH\n#define QVEXT\n#define QVSELF\n#define QVTEST\n#define QVLINE\n#define QVPATH\n", 0,
      CHECK(EXPECT_EQ(e->disp_same_extern_func, 0); EXPECT_EQ(e->self_flag, 1); EXPECT_EQ(e->test_flag, 2);
            EXPECT_EQ(e->pre_lineflag, 1); EXPECT_EQ(e->path_flag, 1)) },
    // Text after a value-less option ends the block there.
    { "#define QVNOH\n#define QVVM x\n#define QVNR\n", 0,
      CHECK(EXPECT_EQ(e->vm_flag, 1); EXPECT_EQ(e->no_reg_opt, 0); EXPECT_EQ(e->pre_pos, 27)) },
    // Blanks and comments between '#', the word and the name.
    { "#  define QVNOH\n# /*c*/ define /*d*/ QVZIP\n", 0,
      CHECK(EXPECT_EQ(e->noh_flag, 1); EXPECT_EQ(e->exe_compress_flag, 1)) },
    // Not an option line: the block ends at its '#'.
    { "#define QVNOH\n#defineQVZIP\n", 0, CHECK(EXPECT_EQ(e->exe_compress_flag, 0); EXPECT_EQ(e->pre_pos, 14)) },
    { "#define QVNOH\n#include <a.h>\n#define QVZIP\n", 0, CHECK(EXPECT_EQ(e->exe_compress_flag, 0); EXPECT_EQ(e->pre_pos, 14)) },
    { "#define QVNOH\n#define QVZIPX\n#define QVZIP\n", 0, CHECK(EXPECT_EQ(e->exe_compress_flag, 0)) },
    { "#define QVNOH\n#define qvzip\n", 0, CHECK(EXPECT_EQ(e->exe_compress_flag, 0)) },
    // Line feeds inside comments of the block count.
    { "/* a\nb\n*/\n#define QVNOH // x\nint", 0, CHECK(EXPECT_EQ(e->lineNo, 5); EXPECT_EQ(e->pre_pos, 29)) },
    // The block may run to the end of the text.
    { "#define QVNOH\n", 0, CHECK(EXPECT_EQ(e->pre_pos, 13); EXPECT_EQ(e->lineNo, 2)) },
    // Icon names: quoted, unquoted with a blank or CR behind, at most three.
    { "#define QVNOH\n#define QVICON \"a b.ico\" c.ico\r\n", 0,
      CHECK(ASSERT_NE(e->icon_file[0], nullptr); EXPECT_STREQ(e->icon_file[0], "a b.ico");
            ASSERT_NE(e->icon_file[1], nullptr); EXPECT_STREQ(e->icon_file[1], "c.ico");
            EXPECT_EQ(e->icon_file[2], nullptr)) },
    { "#define QVNOH\n#define QVICON a b c d \n", 0,
      CHECK(EXPECT_STREQ(e->icon_file[2], "c")) },
    { "#define QVNOH\n#define QVICON x.ico\n", 1, CHECK(EXPECT_EQ(e->icon_file[0], nullptr)) },
    { "#define QVNOH\n#define QVICON \"\" // none\n", 1, CHECK(EXPECT_EQ(e->icon_file[0], nullptr)) },
    { "#define QVNOH\n#define QVICON a \n#define QVICON b \n", 0,
      CHECK(EXPECT_STREQ(e->icon_file[0], "a"); EXPECT_EQ(e->icon_file[1], nullptr)) },
};

TEST_F(DriverTest, OptionBlockTable)
{
    for (const OptionCase &c : option_cases) {
        SCOPED_TRACE(c.text);
        // The rows share one context, so the previous compilation is closed first. Otherwise an
        // option set by one row, such as QVZIP, could still be seen by a later row that expects it
        // to be 0.
        compile_close(edt);
        begin(c.text);
        EXPECT_EQ(edt->lineErr, c.lineErr) << diagnostics();
        // Runs after the error count, because some rows expect both a diagnostic and an unchanged
        // default.
        c.check(edt);
    }
}

TEST_F(DriverTest, IconNameIsCutTo252Characters)
{
    std::string name(300, 'n');
    // The blank behind the name is needed: an unquoted name that runs straight into the line feed
    // is an error, as the table shows with x.ico.
    begin("#define QVNOH\n#define QVICON " + name + " \n");
    ASSERT_NE(edt->icon_file[0], nullptr);
    // Of the 300 characters the first 252 are kept, and the name is accepted without being
    // rejected for its length.
    EXPECT_EQ(strlen(edt->icon_file[0]), 252u);
}

TEST_F(DriverTest, OptionDiagnosticsCarryTheirLine)
{
    begin("#define QVNOH\n\n#define QVBIT 12\n");
    EXPECT_NE(diagnostics().find("(3)"), std::string::npos) << diagnostics();
    EXPECT_NE(diagnostics().find("C4087"), std::string::npos);
}
