// End-of-scope reports of unreferenced names and undefined virtual
// functions, and the synthesised start-up function.
#include "driver_env.h"
#include <stdlib.h>
#include <string.h>

// Drives the reports made when a scope or a compilation ends, and the code generated around
// start-up blocks. The tests open a context with begin, create symbol records by hand, overwrite
// the fields a report looks at, call one driver function and read the result from the diagnostics
// text, lineErr or the VM code. The unreferenced-name test runs from a table in which each row is
// one complete situation. Field values are set after the record is created, since creation fills
// the record first.
struct UnrefCase {
    const char *what;
    int layer;
    int warnLevel;          // QVLEV - 1
    int baseKind;
    unsigned int state;
    int value;
    int file;               // file index of the record
    int headCnt;
    int expected;           // message number, 0 for none
};

// The top bits of the value choose the kind of name: 0xE is an argument, 0xC a local, 0x8 a
// function with code, a small number such as 16 a global, and -1 a function that is only declared.
// Arguments, globals and declared functions have rows on both sides of their warning level. The
// silent system-header and native-function rows run at level 4, so the level cannot be what
// silences them.
static const UnrefCase unref_cases[] = {
    { "argument at level 5", 1, 4, QV_VAR_int, 0, (int)0xE0000004u, 0, 0, 4100 },
    { "argument below level 5", 1, 3, QV_VAR_int, 0, (int)0xE0000004u, 0, 0, 0 },
    { "local", 1, 1, QV_VAR_int, 0, (int)0xC0000000u, 0, 0, 4101 },
    { "initialised local", 1, 1, QV_VAR_int, QV_VSTATE_valued, (int)0xC0000008u, 0, 0, 4189 },
    { "global", 0, 2, QV_VAR_int, 0, 16, 1, 1, 4102 },
    { "initialised global", 0, 2, QV_VAR_int, QV_VSTATE_valued, 16, 1, 1, 4188 },
    { "global below level 3", 0, 1, QV_VAR_int, 0, 16, 1, 1, 0 },
    { "global of a system header", 0, 4, QV_VAR_int, 0, 16, 0, 1, 0 },
    { "defined function", 0, 2, QV_VAR_func, QV_VSTATE_function | QV_VSTATE_valued, (int)0x80000010u, 0, 0, 4103 },
    { "native function", 0, 4, QV_VAR_func, QV_VSTATE_function | QV_VSTATE_valued,
      (int)(0x80000000u | (QV_INNER_BASE + 5)), 0, 0, 0 },
    { "declared function", 0, 3, QV_VAR_func, 0, -1, 0, 0, 4103 },
    { "declared function below level 4", 0, 2, QV_VAR_func, 0, -1, 0, 0, 0 },
    { "initialised function pointer", 0, 3, QV_VAR_func, QV_VSTATE_valued, 16, 0, 0, 4187 },
    { "referenced", 1, 4, QV_VAR_int, QV_VSTATE_referenced, (int)0xC0000000u, 0, 0, 0 },
    { "extern", 1, 4, QV_VAR_int, QV_VSTATE_extern, (int)0xC0000000u, 0, 0, 0 },
};

// Returns the digits behind the first "error C", or 0 when there is none, which matches the 0 used
// in the table for no report. The word "error" has no capital C, so the search from its start
// stops at the message number, and atoi ends at the first character that is not a digit.
static int reported_number(const std::string &d)
{
    size_t at = d.find(": error C");
    if (at == std::string::npos)
        at = d.find("error C");
    if (at == std::string::npos)
        return 0;
    return atoi(d.c_str() + d.find('C', at) + 1);
}

TEST_F(DriverTest, UnreferencedNamesByWarnLevel)
{
    for (const UnrefCase &c : unref_cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh context: lineErr is compared with 0 or 1, and a leftover "v" from
        // the row before would be reported again.
        compile_close(edt);
        begin("#define QVNOH\n");
        int name = find_or_add_name(edt, "v", 1, 1);
        int rec = QV_compile_create_variable(edt, name, 7, 0, 0);
        ASSERT_NE(rec, 0);
        QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) = (unsigned char)c.baseKind;
        QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char) = (unsigned char)c.baseKind;
        QV_VAR_FIELD(edt, rec, VAR_STATEpos, unsigned int) = c.state;
        QV_VAR_FIELD(edt, rec, VAR_VALUEpos, int) = c.value;
        QV_VAR_FIELD(edt, rec, VAR_FILEpos, unsigned int) = QV_make_posword(c.file, 7);
        edt->qv_layer = c.layer;
        edt->warn_level = (unsigned char)c.warnLevel;
        // A record whose file index is below qv_headCnt belongs to a system header. With a count
        // of 1, file 0 is silent and file 1 is reported.
        edt->qv_headCnt = c.headCnt;
        // Text already in the buffer is cut off at this length, so only what report_unreferenced
        // adds is examined.
        int before = edt->qv_Errlen;
        report_unreferenced(edt);
        std::string d = diagnostics().substr((size_t)before);
        EXPECT_EQ(reported_number(d), c.expected) << d;
        EXPECT_EQ(edt->lineErr, c.expected ? 1 : 0);
        if (c.expected) {
            EXPECT_NE(d.find("(7)"), std::string::npos) << d;
        }
        // Some rows place the record in file 1, yet the current file number has to be 0 after the
        // report.
        EXPECT_EQ(edt->qv_headCurrentNo, 0);
    }
}

TEST_F(DriverTest, UnreferencedWalkStopsAtScopeSeparator)
{
    begin("#define QVNOH\n");
    int outer = QV_compile_create_variable(edt, find_or_add_name(edt, "outer", 5, 1), 1, 0, 0);
    QV_VAR_FIELD(edt, outer, VAR_VALUEpos, int) = (int)0xC0000000u;
    // The separator divides the table into two scopes. Both variables are unreferenced locals that
    // level 1 would report, so only the position of the separator keeps "outer" quiet.
    QV_compile_create_variable(edt, QV_KEYW_LAY_SEP, 2, 0, 0);
    int inner = QV_compile_create_variable(edt, find_or_add_name(edt, "inner", 5, 1), 3, 0, 0);
    QV_VAR_FIELD(edt, inner, VAR_VALUEpos, int) = (int)0xC0000004u;
    // A record without a name sits last, so the walk meets it first and must pass over it without
    // a report and without stopping.
    QV_compile_create_variable(edt, QV_KEYW_NO_NAME, 4, 0, 0);
    edt->qv_layer = 2;
    edt->warn_level = 1;
    report_unreferenced(edt);
    EXPECT_EQ(edt->lineErr, 1) << diagnostics();
    EXPECT_NE(diagnostics().find("inner"), std::string::npos);
    EXPECT_EQ(diagnostics().find("outer"), std::string::npos);
}

TEST_F(DriverTest, UndefinedVirtualFunctions)
{
    begin("#define QVNOH\n");
    int pure = QV_compile_create_variable(edt, find_or_add_name(edt, "pure", 4, 1), 1, 0, 0);
    SET_PARA_STATE(edt, pure, QV_VSTATE_purevirtual);
    int plain = QV_compile_create_variable(edt, find_or_add_name(edt, "plain", 5, 1), 1, 0, 0);
    int deleted = QV_compile_create_variable(edt, find_or_add_name(edt, "gone", 4, 1), 1, 0, 0);
    SET_PARA_STATE(edt, deleted, QV_VSTATE_delete);
    int defined = QV_compile_create_variable(edt, find_or_add_name(edt, "done", 4, 1), 1, 0, 0);
    QV_VAR_FIELD(edt, defined, VAR_VALUEpos, int) = 0x80000010;
    // Each row names a record and the line to report. The pure and the plain function have no code
    // and give one message each; the deleted one needs none, and the one with a code address
    // counts as defined. That makes two errors.
    vFuncDATA rows[4] = { { pure, 0, 11 }, { plain, 0, 12 }, { deleted, 0, 13 }, { defined, 0, 14 } };
    edt->vfunc_ptr = (vFuncDATA *)malloc(sizeof rows);
    memcpy(edt->vfunc_ptr, rows, sizeof rows);
    edt->vfunc_cnt = 4;
    check_undefined_virtuals(edt);
    std::string d = diagnostics();
    EXPECT_EQ(edt->lineErr, 2) << d;
    EXPECT_NE(d.find("(11)"), std::string::npos) << d;
    EXPECT_NE(d.find("C4259"), std::string::npos) << d;
    EXPECT_NE(d.find("(12)"), std::string::npos) << d;
    EXPECT_NE(d.find("C4904"), std::string::npos) << d;
    EXPECT_EQ(d.find("(13)"), std::string::npos) << d;
    free(edt->vfunc_ptr);
    // Clearing the pointer along with the block keeps a later close of the context from finding a
    // stale address.
    edt->vfunc_ptr = NULL;
}

// Start-up code of DLL import blocks goes into "qv_begin" and the module
// releases into "qv_end": frame instruction, the code, the return byte, and a
// function-table row each. Without main_arg_pos nothing is linked, so the
// VM code stays as the driver wrote it and the outputs stay untouched.
TEST_F(DriverTest, StartupFunctionWrapsStartupCode)
{
    begin("#define QVNOH\n");
    edt->dllCmem.buf = (char *)malloc(3);
    memcpy(edt->dllCmem.buf, "\x20\x21\x22", 3);
    edt->dllCmem.cnt = 3;
    edt->dllCmem.len = 3;
    edt->gautoLen = 6;
    // A load-list row asks for "qv_end", which releases it.
    edt->loadcpp_buf = (LDCPP_DATA *)calloc(8, sizeof(LDCPP_DATA));
    edt->loadcpp_buf[0].codelen = 1;
    edt->loadcpp_buf[0].codeptr = (char *)malloc(1);
    edt->loadcpp_cnt = 1;
    std::string text = source_copy;
    // -5 is a value the compile would not be expected to produce, so finding it afterwards shows
    // that the outputs were not written.
    int exitPos = -5, retSize = -5;
    QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, NULL, NULL, &exitPos, &retSize);
    EXPECT_EQ(edt->lineErr, 0) << diagnostics();
    // The module row at static position 0 is released by QV_ExpFree(blob
    // word 8, handle word 4).
    ASSERT_EQ(edt->qv_CodeFunc.cnt, 43);
    // The length is passed because the code contains zero bytes, at which a plain string
    // comparison would stop. The first function takes 6 + 3 + 1 = 10 bytes and the second the
    // other 33.
    EXPECT_EQ(std::string(edt->qv_CodeFunc.buf, 43),
              std::string("\x00\x08\x00\x00\x00\x00\x20\x21\x22\x27"
                          "\x00\x00\x00\x00\x00\x00"
                          "\x03\x04\x00\x00\x00\x03\x87\x00\x87\x03\x08\x00\x00\x00\x03\x87\x00\x87"
                          "\x24\xF3\xD8\xFF\x8E\x08\x8B\x24\x27", 43));
    EXPECT_EQ(edt->dllCmem.buf, nullptr);
    EXPECT_EQ(exitPos, -5);
    EXPECT_EQ(retSize, -5);
    int endName = find_or_add_name(edt, "qv_end", 6, 0);
    ASSERT_NE(endName, 0);
    int name = find_or_add_name(edt, "qv_begin", 8, 0);
    ASSERT_NE(name, 0);
    // The key of a name is the position of its record, the same number that the function-table row
    // stores.
    int rec = QV_hashGetKey(edt->qv_hashptr, name);
    ASSERT_GT(rec, 0);
    EXPECT_EQ(QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char), QV_VAR_void);
    EXPECT_TRUE(IS_PARA_STATE(edt, rec, QV_VSTATE_function));
    // Rows after the reserved row 0: {code position, length, frame, record}.
    ASSERT_EQ(edt->funcpos_cnt, 3);
    const TOASM_FUNC_STRUCT *startRow = edt->funcpos_ptr + 1, *exitRow = edt->funcpos_ptr + 2;
    EXPECT_EQ(startRow->function_pos, 0);
    EXPECT_EQ(startRow->function_len, 10);
    // The 6 bytes of gautoLen become a frame of 8, while the exit function has no frame.
    EXPECT_EQ(startRow->function_autolen, 8);
    EXPECT_EQ(startRow->function_RetParapos, rec);
    EXPECT_EQ(exitRow->function_pos, 10);
    EXPECT_EQ(exitRow->function_len, 33);
    EXPECT_EQ(exitRow->function_autolen, 0);
    EXPECT_EQ(exitRow->function_RetParapos, QV_hashGetKey(edt->qv_hashptr, endName));
}

TEST_F(DriverTest, FunctionListingLine)
{
    begin("#define QVNOH\n");
    int rec = QV_compile_create_variable(edt, find_or_add_name(edt, "MessageBoxA", 11, 1), 1, 0, 0);
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    edt->funcfp = fp;
    edt->create_dll_func = 3;
    write_function_listing(edt, rec);
    // With create_dll_func at 0 the second call must write nothing, so the file holds a single
    // line.
    edt->create_dll_func = 0;
    write_function_listing(edt, rec);
    // A stream opened for update must be repositioned between writing and reading.
    rewind(fp);
    char line[300] = {};
    size_t n = fread(line, 1, sizeof line - 1, fp);
    fclose(fp);
    edt->funcfp = NULL;
    EXPECT_EQ(std::string(line, n), std::string(24, ' ') + "{\"MessageBoxA\", 3},\n");
}
