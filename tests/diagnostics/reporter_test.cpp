// QV_compile_err: line format, labels, notes, counting, the silent modes,
// the echo to standard output, and safety against templates and texts that
// do not match their arguments.
#include <string.h>
#include "diag_fixture.h"

using Reporter = DiagContext;

TEST_F(Reporter, LineFormatAndCounting)
{
    // The context line is used when a call passes QV_LINE_ERR. The other calls name their line
    // themselves, and even 0 is taken literally, as the last one shows.
    edt->lineNo = 30;
    // The text names its arguments in the opposite order: the ';' passed second is printed first,
    // as the missing character, and "x" follows. The 12 goes to the end of the line as "--12".
    QV_compile_err(2143, edt, (intptr_t)"x", ';', 12, 0, 7);
    QV_compile_err(1234, edt, 0, 0, 0, 0, 12);          // no text in the message file
    QV_compile_err(2485, edt, (intptr_t)"+=", 2, 0, 0, QV_LINE_ERR);
    QV_compile_err(1111, edt, 476, 0, 0, 0, 0);
    EXPECT_EQ(errors(),
              "main.cpp (7):error C2143: syntax error : missing ';' before 'x'     --12\r\n"
              "main.cpp (12):error C1234\r\n"
              "main.cpp (30):warning C2485: '+=': cannot recognized\r\n"
              "main.cpp (0):error C1111: out of memory.  --476\r\n");
    // Errors 2143, 1234 and 1111 make three, including the one without a text, and 2485 counts as
    // a warning.
    EXPECT_EQ(edt->lineErr, 3);
    EXPECT_EQ(edt->lineWarn, 1);
    // The stored length must match the terminated text, because appending continues at that
    // position.
    EXPECT_EQ((int)strlen(edt->qv_Errptr), edt->qv_Errlen);
    EXPECT_EQ(edt->wr_pmt, 0);
}

TEST_F(Reporter, LabelsAndFileName)
{
    // While precompiling, errors are labelled "preErr" but warnings keep their label. The file
    // name is cut at '?', so "page.cpp?v=2" appears as "page.cpp".
    edt->is_pre_compiling = 1;
    edt->cpp_name = "page.cpp?v=2";
    edt->qv_headCurrentNo = 5;                           // no such entry: the main file
    QV_compile_err(1020, edt, 0, 0, 0, 0, 4);
    QV_compile_err(2485, edt, (intptr_t)"#", 1, 0, 0, 4);
    EXPECT_EQ(errors(), "page.cpp (4):preErr C1020: unexpected #endif\r\n"
                        "page.cpp (4):warning C2485: '#': cannot recognized\r\n");
}

TEST_F(Reporter, SilentModes)
{
    // Mode 1 counts without writing. Both numbers land in lineErr, even 4799, which is treated as
    // a warning further down when the mode is 0.
    edt->nowr_warn = 1;
    QV_compile_err(2065, edt, 0, 0, 0, 0, 1);
    QV_compile_err(4799, edt, 0, 0, 0, 0, 1);
    EXPECT_EQ(edt->lineErr, 2);
    EXPECT_EQ(edt->lineWarn, 0);
    EXPECT_EQ(edt->qv_Errlen, 0);

    // Mode 2 neither counts nor writes: the error count stays at the 2 reached before, and no
    // message buffer has been created.
    edt->nowr_warn = 2;
    QV_compile_err(2065, edt, 0, 0, 0, 0, 1);
    QV_compile_err(2485, edt, 0, 0, 0, 0, 1);
    EXPECT_EQ(edt->lineErr, 2);
    EXPECT_EQ(edt->qv_Errptr, nullptr);

    // A number equal to the mode is dropped.
    edt->nowr_warn = 1;
    QV_compile_err(1, edt, 0, 0, 0, 0, 1);
    EXPECT_EQ(edt->lineErr, 2);

    // A warning without a text is dropped without being counted.
    edt->nowr_warn = 0;
    QV_compile_err(4799, edt, 0, 0, 0, 0, 1);
    EXPECT_EQ(edt->lineWarn, 0);
    EXPECT_EQ(edt->qv_Errlen, 0);
}

TEST_F(Reporter, NoScratchBlockStillCounts)
{
    // Makes the next two scratch allocations fail, one for each message. Without scratch memory
    // the text is left out, but the number, the position and the count remain.
    diagnostics_fail_scratch_for_tests(2);
    QV_compile_err(2065, edt, 0, 0, 0, 0, 5);
    QV_compile_err(2485, edt, 0, 0, 0, 0, 6);
    EXPECT_EQ(edt->lineErr, 1);
    EXPECT_EQ(edt->lineWarn, 1);
    EXPECT_EQ(errors(), "main.cpp (5):error C2065\r\nmain.cpp (6):warning C2485\r\n");
}

TEST_F(Reporter, DeclarationAndTemplateNotes)
{
    int counter = add_record(name("counter"), QV_VAR_int, QV_VAR_int, 0, 9);
    int includeNo = add_headfile("C:\\lib\\util.h");
    int fn = add_record(name("helper"), QV_VAR_int, QV_VAR_int, 0, 70000, includeNo);
    QV_compile_err(2063, edt, counter, 0, 0, 0, 3);
    edt->template_specLine = (int)QV_make_posword(includeNo, 4);
    edt->compiling_funcParapos = fn;
    QV_compile_err(2090, edt, counter, 0, 0, 0, 5);
    // A note belongs to the message before it, so a bare line feed separates the two and the CR LF
    // comes after the note.
    EXPECT_EQ(errors(),
              "main.cpp (3):error C2063: 'counter' : not a function\n"
              "        main.cpp (9) : see declaration of 'counter'\r\n"
              "main.cpp (5):error C2090: 'counter' : function returns array\n"
              "        C:\\lib\\util.h (4) : while compiling template instance 'int helper'\r\n");

    // A note at a declaration line above 65,535 decodes the position word.
    free(edt->qv_Errptr);
    // Pointer and length have to be reset together, otherwise the next message would be appended
    // at a position in a block that is gone.
    edt->qv_Errptr = nullptr;
    edt->qv_Errlen = 0;
    edt->template_specLine = 0;
    note_record_declaration(edt, fn, "helper");
    EXPECT_EQ(errors(), "\n        C:\\lib\\util.h (70000) : see declaration of 'helper'");
}

TEST_F(Reporter, PercentIsDoubledInTheBufferAndSingleOnTheConsole)
{
    StdoutCapture out;
    // The capture must begin before the message is reported and end before the assertions, so that
    // it holds nothing but the echoed line.
    out.start();
    QV_compile_err(2612, edt, '%', 0, 0, 0, 2);
    std::string shown = out.stop();
    EXPECT_EQ(errors(), "main.cpp (2):error C2612: illegal '%%' in base/member initializer list\r\n");
    EXPECT_EQ(shown, "main.cpp (2):error C2612: illegal '%' in base/member initializer list\r\n");
}

TEST_F(Reporter, SourceTextIsNeverAFormat)
{
    // A token that looks like conversions is spelled with every '%' doubled
    // and passed as a value.
    static const unsigned char code[] = { '%', '=', 0 };
    int pos = 0;
    // The position is passed by address and moved past the token, from 0 to 2 for the two
    // characters of "%=".
    report_token_error(2059, edt, code, &pos, 2, 31, 1);
    EXPECT_EQ(pos, 2);
    // Here the text arrives as a value and its percent signs stay single. Read as a format, "%s"
    // and "%n" would fetch arguments that nobody passed, and "%n" would even write through one.
    QV_compile_err(2338, edt, (intptr_t)"%s%n%d", 0, 0, 0, 2);
    EXPECT_EQ(errors(), "main.cpp (1):error C2059: syntax error : '%%='   --31\r\n"
                        "main.cpp (2):error C2338: %s%n%d\r\n");
}

TEST_F(Reporter, MismatchedTemplatesNeverReadMissingArguments)
{
    // Replaces the message texts with templates whose conversions do not fit what the reporter
    // supplies for these numbers.
    use_message_file("C2065: %s|%s|%s|%n|%d\r\n"
                     "C1999: '%s' at %d\r\n"
                     "C6000: %s (%d) : see declaration of '%s'\r\n");
    int rec = add_record(name("value"), QV_VAR_int, QV_VAR_int);
    // 2065 receives a text and a number; the rest of the template stays as text.
    QV_compile_err(2065, edt, 1, rec, 77, 0, 1);
    // A number without a row takes firstp and secondp as its template wants them.
    QV_compile_err(1999, edt, (intptr_t)"name", 42, 0, 0, 2);
    // For 2065 the record supplies "value" and the 77 fills the second %s as a number. The
    // remaining conversions have no argument and are copied as they are.
    EXPECT_EQ(errors(), "main.cpp (1):error C2065: value|77|%s|%n|%d\r\n"
                        "main.cpp (2):error C1999: 'name' at 42\r\n");
}

TEST_F(Reporter, PieceIsCutAt4095Characters)
{
    std::string text(5000, 'a');
    compile_msg_printf(edt, "%s", text.c_str());
    EXPECT_EQ(edt->qv_Errlen, 4095);
    // A call without a context has to return quietly; there is nothing to compare afterwards.
    compile_msg_printf(nullptr, "%s", "");
}

TEST_F(Reporter, MissingBeforeAndTokenSpelling)
{
    int x = name("x");
    unsigned char code[64];
    int n = 0;
    // Layout by offset: the blank at 0, the name x at 1 to 5, then '(' at 6, ',' at 7, ')' at 8
    // and ';' at 9. That makes afterX 6 and n 10.
    code[n++] = QV_HEAD_SPACE;
    code[n++] = QV_HEAD_BYTE_VARIABLE;
    memcpy(code + n, &x, 4);
    n += 4;
    int afterX = n;
    code[n++] = '(';
    code[n++] = ',';
    code[n++] = ')';
    code[n++] = ';';
    code[n] = 0;
    edt->lineNo = 8;
    // The blank is skipped, x is named in the message, and the returned position lies just behind
    // it.
    EXPECT_EQ(report_missing_before(edt, code, 0, n, ';', 5), afterX);
    // Starting at '(', the message names that one character, but the returned position is 9, where
    // the ';' stands.
    EXPECT_EQ(report_missing_before(edt, code, afterX, n, ';', 6), afterX + 3);
    // At the end of the code there is no token to name, so the position comes back unchanged and
    // no third line is written.
    EXPECT_EQ(report_missing_before(edt, code, n, n, ';', 7), n);
    EXPECT_EQ(errors(), "main.cpp (8):error C2143: syntax error : missing ';' before 'x'     --5\r\n"
                        "main.cpp (8):error C2143: syntax error : missing ';' before '('     --6\r\n");

    // The length tells how many bytes belong to the token. "->" stops before the byte 9, "<" stops
    // before a letter, and a run of closing brackets with its ';' is taken as one piece of 4.
    static const struct { const char *bytes; int length; const char *text; } cases[] = {
        { "<<=", 3, "<<=" }, { "->\x09", 2, "->" }, { ")));", 4, ")));" }, { "!=", 2, "!=" },
        { "<a", 1, "<" }, { "&&", 2, "&&" },
    };
    for (const auto &c : cases) {
        char out[64];
        EXPECT_EQ(spell_token(edt, (const unsigned char *)c.bytes, (int)strlen(c.bytes), out, 64), c.length)
            << c.bytes;
        EXPECT_STREQ(out, c.text);
    }
    // A kind byte and the integer 12, low byte first, form one token of 5 bytes. It is spelled as
    // a floating number with six decimals.
    unsigned char num[5] = { QV_HEAD_BYTE_INT, 12, 0, 0, 0 };
    char out[64];
    EXPECT_EQ(spell_token(edt, num, 5, out, 64), 5);
    EXPECT_STREQ(out, "constant: 12.000000");
}

TEST_F(Reporter, SpecifierConflicts)
{
    // This specifier bit switches the message to 3530, although the caller asked for 2632.
    report_specifier_conflict(edt, 0, 0x4000000, 0, 0, 0, 0, 9, 2632);
    report_specifier_conflict(edt, 0, 0, 0, 0, 0, 0, 9, 2632);          // nothing to name
    report_specifier_conflict(edt, 0, 0x4 | 0x8, 0, 0, 0, name("y"), 11, 2632);
    // With no type bits set, the 3 is spelled as three stars. The missing name leaves empty
    // quotes.
    report_specifier_conflict(edt, 0, 0, 0, 3, 1, 0, 12, 2632);
    EXPECT_EQ(errors(), "main.cpp (0):error C3530: 'auto' cannot combined with any identifier\r\n"
                        "main.cpp (0):error C2632: 'int' followed by 'y' is illegal   --11\r\n"
                        "main.cpp (0):error C2632: '***' followed by '' is illegal   --12\r\n");
    // A nonzero second argument is answered with const, ahead of the type bit 0x4 that is passed
    // along with it.
    EXPECT_EQ(specifier_keyword(edt, 1, 0x4, 0), QV_KEYWORD_const);
    EXPECT_EQ(specifier_keyword(edt, 0, 0, 2), QV_KEYWORD_inline);
    EXPECT_EQ(specifier_keyword(edt, 0, 0, 0), 0);
}

TEST(PathNames, RelativeToTheMainFile)
{
    // The folder is removed when both paths share it, and '/' matches '\\' in that comparison.
    // Letter case does count: "c:" differs from "C:" below, so that path stays complete.
    EXPECT_STREQ(QV_get_name_from_pathname("C:\\src\\main.cpp", "C:/src/util.h"), "util.h");
    EXPECT_STREQ(QV_get_name_from_pathname("C:\\src\\main.cpp", "C:\\lib\\util.h"), "C:\\lib\\util.h");
    EXPECT_STREQ(QV_get_name_from_pathname("main.cpp", "util.h"), "util.h");
    EXPECT_STREQ(QV_get_name_from_pathname("C:\\src\\main.cpp", "c:\\src\\util.h"), "c:\\src\\util.h");
    EXPECT_EQ(QV_get_name_from_pathname("C:\\src\\main.cpp", nullptr), nullptr);
}
