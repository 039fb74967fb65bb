// Opening and ending a compilation: hash tables, keywords, the unreadable
// support file, the summary lines, "y.err" and the stay flags.
#include <set>
#include "backend/encoder.h"
#include "driver_env.h"
#include <string.h>

TEST_F(DriverTest, BeginMakesTablesOfTheirExactSizes)
{
    begin("#define QVNOH\n");
    ASSERT_NE(edt->qv_hashfunc, nullptr);
    ASSERT_NE(edt->qv_hashptr, nullptr);
    EXPECT_EQ(edt->qv_hashfunc->m_prime, 4999);
    // An empty table already uses four bytes per slot plus 12, here 4 * 4999 + 12 = 20008. The
    // allocation is eight bytes per slot, 8 * 4999 = 39992, and the name table below follows the
    // same sums with 39989.
    EXPECT_EQ(edt->qv_hashfunc->used, 20008);
    EXPECT_EQ(edt->qv_hashfunc->allocated, 39992);
    EXPECT_EQ(edt->qv_hashptr->m_prime, 39989);
    EXPECT_EQ(edt->qv_hashptr->allocated, 319912);
    EXPECT_EQ(edt->qv_stable_cnt, 4);
    EXPECT_EQ(edt->qv_Define_cnt, 4);
    // Anonymous names are numbered downwards from here, clear of the reserved ids between -1 and
    // -9.
    EXPECT_EQ(edt->noName_cnt, -10);
    EXPECT_EQ(edt->break_cnt, -1);
    EXPECT_EQ(edt->case_cnt, -1);
    EXPECT_EQ(edt->qv_align, 1);
    EXPECT_EQ(edt->disp_same_extern_func, 1);
    EXPECT_EQ(edt->lineErr, 0) << diagnostics();
    // The keywords are the first names, each keyed by its row.
    int pos = QV_hashFindA(edt->qv_hashptr, "while", 5);
    ASSERT_NE(pos, 0);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, pos), 0x0F000044);
    pos = QV_hashFindA(edt->qv_hashptr, "_assume", 7);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, pos), 0x0F000000);
    // Then, without the system headers' state, the built-in native
    // functions, each keyed by its row + 1.
    std::set<std::string> natives;
    // Rows without a name are skipped, and the set folds rows that share a name, because a name
    // takes up space in the table once.
    for (int row = 0; row < QV_BUILTIN_FUNC_ROWS; row++)
        if (native_row_name(row) && native_row_name(row)[0])
            natives.insert(native_row_name(row));
    int nativeBytes = 0;
    for (const std::string &name : natives)
        nativeBytes += 21 + (int)name.size();
    // A name costs 21 bytes plus its characters. The sum is the empty table of 4 * 39989 + 12 =
    // 159968 bytes, the 69 keywords with 432 characters together, and the native functions counted
    // above.
    EXPECT_EQ(edt->qv_hashptr->used, 159968 + 69 * 21 + 432 + nativeBytes);
    pos = QV_hashFindA(edt->qv_hashptr, "malloc", 6);
    ASSERT_NE(pos, 0);
    EXPECT_EQ(QV_hashGetFunc(edt->qv_hashptr, pos), 7);
    // Banner, then the main file; the main file is entry 0 of the list.
    std::string d = diagnostics();
    // Finding the text at position 0 proves that nothing was written ahead of the banner.
    EXPECT_EQ(d.find(std::string(QV_author()) + "\n\nt.cpp\n"), 0u) << d;
    EXPECT_EQ(edt->qv_headCurrentNo, 0);
    EXPECT_STREQ(QV_get_headfile(edt->qv_headBuf, 0), "t.cpp");
}

TEST_F(DriverTest, BannerIsLeftOutWithCreateExpMinusOne)
{
    std::string text = "#define QVNOH\n";
    // The last argument of -1 asks for no banner. It is not kept as a setting: create_exp reads 0
    // afterwards.
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, "t.cpp", 1, 1, 0, -1);
    EXPECT_EQ(edt->qv_Errlen, 0);
    EXPECT_EQ(edt->create_exp, 0);
    EXPECT_EQ(edt->toasm_flag, 1);
    EXPECT_EQ(edt->test_flag, 1);
}

TEST_F(DriverTest, NullFileNameHasNoHeadEntry)
{
    std::string text = "#define QVNOH\n";
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, NULL, 0, 0, 0, 0);
    EXPECT_EQ(edt->qv_headCurrentNo, -1);
    EXPECT_EQ(edt->cpp_name, nullptr);
    // The summary is built around the main file name, so without one there is no "compiled OK"
    // line even though nothing failed.
    QV_compile_end(edt, CPP_STAY_WRERR);
    EXPECT_EQ(diagnostics().find("compiled OK"), std::string::npos);
}

// Without "qv.ah" the attempt ends once with a diagnostic; the summary and
// "y.err" still follow at QV_compile_end.
TEST_F(DriverTest, UnreadableSupportFileFailsOnce)
{
    // The source lacks QVNOH, so the support file is required, and the test's folder does not hold
    // one.
    begin("int x;\n");
    EXPECT_EQ(edt->lineErr, 1);
    std::string d = diagnostics();
    EXPECT_NE(d.find("C1084"), std::string::npos) << d;
    EXPECT_NE(d.find("qv.ah"), std::string::npos) << d;
    // The first and the last occurrence being the same position means the message was written
    // exactly once.
    EXPECT_EQ(d.find("C1084"), d.rfind("C1084"));
    EXPECT_EQ(edt->qv_headCurrentNo, -1);
    EXPECT_EQ(edt->qv_headBuf, nullptr);
    QV_compile_end(edt, CPP_STAY_NONE);
    std::string y = read("y.err");
    EXPECT_NE(y.find("C1084"), std::string::npos);
    EXPECT_NE(y.find("\nt.cpp - 1 error(s)\n"), std::string::npos) << y;
    EXPECT_EQ(y.find("compiled OK"), std::string::npos);
}

// A QVNOH source of preprocessor lines only never creates a symbol; its
// summary and "y.err" are still written, and a second end does nothing.
TEST_F(DriverTest, EndAfterPreprocessorOnlySourceWritesSummary)
{
    begin("#define QVNOH\n#define X 1\n");
    std::string text = source_copy;
    // The outputs start with values that a successful call would not leave behind, so the 0
    // checked in mainArgs[0] must have been written by the call.
    int mainArgs[4] = {1, 2, 3, 4}, exitPos = -5, retSize = -5, retType = -5;
    int kind = QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, &retType, mainArgs,
                                 &exitPos, &retSize);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(mainArgs[0], 0);
    EXPECT_EQ(edt->lineErr, 0) << diagnostics();
    EXPECT_NE(edt->CC_KEYW_main, 0);
    int op = edt->KEYW_buf_operator[4];
    ASSERT_NE(op, 0);
    // Operator names are keyed by their index plus 1, so entry 4 carries 5.
    EXPECT_EQ(QV_hashGetMacro(edt->qv_hashptr, op), 5);
    EXPECT_STREQ(QV_hashGetNamestrA(edt->qv_hashptr, edt->KEYW_buf_operator[47]), "operator()");
    QV_compile_end(edt, CPP_STAY_NONE);
    std::string y = read("y.err");
    EXPECT_EQ(y.find(QV_author()), 0u) << y;
    EXPECT_NE(y.find("t.cpp - compiled OK.\n"), std::string::npos) << y;
    // With CPP_STAY_NONE the messages go to the file and the buffer is released, which is why the
    // text is read back from "y.err".
    EXPECT_EQ(edt->qv_Errptr, nullptr);
    // Removes the file of the first end, so that a file found afterwards could come from the
    // second end alone.
    DeleteFileA((folder + "y.err").c_str());
    QV_compile_end(edt, CPP_STAY_NONE);
    EXPECT_FALSE(exists("y.err"));
}

// Pairs a stay flag with its two effects: whether the summary line is added, and whether the
// messages go to "y.err" or remain in memory.
struct StayCase {
    int flag;
    bool summary;
    bool file;
};

TEST_F(DriverTest, StayFlagsDecideSummaryAndFile)
{
    const StayCase cases[] = {
        { CPP_STAY_NONE, true, true },
        { CPP_STAY_IN_MEM, false, false },
        { CPP_STAY_OKERR, false, false },
        { CPP_STAY_WRERR, true, false },
    };
    for (const StayCase &c : cases) {
        SCOPED_TRACE(c.flag);
        // The file of an earlier case would otherwise make the existence check pass or fail for
        // the wrong reason.
        DeleteFileA((folder + "y.err").c_str());
        // The invalid QVBIT value provides one error, so each case has a message to keep and a
        // count to summarize.
        begin("#define QVNOH\n#define QVBIT 12\n");
        ASSERT_EQ(edt->lineErr, 1);
        QV_compile_end(edt, c.flag);
        // The messages are in one place or the other, so the text is taken from wherever this flag
        // is expected to leave them.
        std::string text = c.file ? read("y.err") : diagnostics();
        EXPECT_EQ(exists("y.err"), c.file);
        EXPECT_EQ(text.find("\nt.cpp - 1 error(s)\n") != std::string::npos, c.summary) << text;
        EXPECT_EQ(text.find("C4087") != std::string::npos, true) << text;
        // Flags that keep the messages in memory leave the block to the caller. After
        // CPP_STAY_NONE the pointer is null and free does nothing.
        free(edt->qv_Errptr);
        edt->qv_Errptr = NULL;
    }
}

TEST_F(DriverTest, SummaryCountsWarnings)
{
    begin("#define QVNOH\n");
    // The counters are set by hand, since the summary is made from them and not from the messages
    // in the buffer.
    edt->lineErr = 2;
    edt->lineWarn = 3;
    QV_compile_end(edt, CPP_STAY_WRERR);
    EXPECT_NE(diagnostics().find("\nt.cpp - 2 error(s), 3 warning(s)\n"), std::string::npos);
    free(edt->qv_Errptr);
    edt->qv_Errptr = NULL;
    begin("#define QVNOH\n");
    edt->lineWarn = 1;
    QV_compile_end(edt, CPP_STAY_WRERR);
    std::string d = diagnostics();
    // Warnings alone do not spoil the result: the count line appears and the OK line follows it.
    EXPECT_NE(d.find("\nt.cpp - 0 error(s), 1 warning(s)\nt.cpp - compiled OK.\n"), std::string::npos) << d;
}

TEST_F(DriverTest, KeywordAndDirectiveLookups)
{
    EXPECT_EQ(QV_cpp_keyword("while", 5), 0x0F000044);
    // The first row gives the base value itself. It is nonzero, so it can be told from the 0
    // returned for an unknown word.
    EXPECT_EQ(QV_cpp_keyword("_assume", 7), 0x0F000000);
    EXPECT_EQ(QV_cpp_keyword("int64", 5), QV_KEYWORD_int64);
    // Neither the beginning of a keyword nor a keyword with more letters behind it may match; the
    // whole length has to agree.
    EXPECT_EQ(QV_cpp_keyword("in", 2), 0);
    EXPECT_EQ(QV_cpp_keyword("whilex", 6), 0);
    EXPECT_EQ(QV_cpp_keyword("main", 4), 0);
    // Neighbouring rows must rise strictly in byte order, which rules out duplicates as well, and
    // each name must be found at its own row. A keyword inserted out of order fails here.
    for (int row = 1; row < QV_KEYWORD_COUNT; row++) {
        int la, lb;
        const char *a = keyword_name(row - 1, &la), *b = keyword_name(row, &lb);
        EXPECT_LT(strcmp(a, b), 0) << a << " " << b;
        EXPECT_EQ(QV_cpp_keyword(b, lb), QV_KEYW_BASE + row);
    }
    // The words share one buffer and are followed by blanks, so the lookup has to respect the
    // length it is given. Row 0 is a valid answer, for "define", and a miss is therefore -1.
    char words[] = "define elif undef pragma defin";
    EXPECT_EQ(QV_pre_keyword(words, 6), 0);
    EXPECT_EQ(QV_pre_keyword(words + 7, 4), 1);
    EXPECT_EQ(QV_pre_keyword(words + 12, 5), 12);
    EXPECT_EQ(QV_pre_keyword(words + 18, 6), 11);
    EXPECT_EQ(QV_pre_keyword(words + 25, 5), -1);
}
