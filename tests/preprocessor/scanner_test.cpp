// Layout, comments, directives at line starts and conditional sections.
#include "pp_fixture.h"

// Checks how source text becomes pre-code lines: layout, comments, directives, conditional
// sections and the expressions that steer them. Most tests compare the string from run, then count
// diagnostics, which add up over the runs of one test. Line breaks matter throughout, because
// token_position and the messages get their line numbers by counting them. The last two tests go
// below or around run, calling eval_if_expression directly and driving a whole compilation through
// to its log.
TEST_F(PpTest, LayoutKeepsLinesAndDropsComments)
{
    // A pair of \r\n makes one line break, while a lone \r only separates tokens.
    EXPECT_EQ(run("a\r\nb\rc"), "a\nb c");
    // A comment over three lines leaves its two line breaks, nothing else.
    EXPECT_EQ(run("x /* one\ntwo\nthree */y\nz"), "x\n\ny\nz");
    EXPECT_EQ(run("p // to the end\nq"), "p\nq");
    int file = -1, line = 0;
    run("/* a\n b */\n\nlast");
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "last", &file, &line));
    EXPECT_EQ(line, 4);
    // Zero bytes follow the pre-code but are not part of preCount.
    EXPECT_EQ(pre[preCount], 0);
    EXPECT_EQ(pre[preCount + 3], 0);
}

TEST_F(PpTest, UnterminatedCommentIsReported)
{
    run("a /* never closed\n");
    EXPECT_EQ(count(1071), 1);
    EXPECT_NE(errors().find("preErr"), std::string::npos);
}

TEST_F(PpTest, DirectivesOnlyAtLineStart)
{
    EXPECT_EQ(run("  #  define X 1\nX"), "\ni1");
    // A # behind another token raises C2014 and the rest of its line is dropped, so Y stays
    // undefined and prints as a name.
    EXPECT_EQ(run("a # define Y 2\nY"), "a\nY");
    EXPECT_EQ(count(2014), 1);
    // A # alone on its line raises no C1021; the one counted comes from the second line.
    run("#\n#bogus thing\n");
    EXPECT_EQ(count(1021), 1);
    EXPECT_NE(errors().find("'bogus'"), std::string::npos);
}

TEST_F(PpTest, ContinuationLinesKeepLineCount)
{
    int file = -1, line = 0;
    EXPECT_EQ(run("#define TWO 1 + \\\n 1\nTWO\nend"), "\n\ni1 + i1\nend");
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "end", &file, &line));
    EXPECT_EQ(line, 4);
    EXPECT_EQ(run("a \\\nb"), "a\nb");
}

TEST_F(PpTest, ConditionalSections)
{
    // Expected texts hold one line break for each source line, in skipped parts as well. The
    // second case has seven source lines and therefore seven breaks, with only A between them.
    struct Case {
        const char *src;
        const char *out;
    } cases[] = {
        {"#if 0\nA\n#else\nB\n#endif\n", "\n\n\nB\n\n"},
        {"#if 1\nA\n#elif 1\nB\n#else\nC\n#endif\n", "\nA\n\n\n\n\n\n"},
        {"#if 0\nA\n#elif 2 > 1\nB\n#elif 1\nC\n#endif\n", "\n\n\nB\n\n\n\n"},
        {"#ifdef __FILE__\nF\n#endif\n", "\nF\n\n"},
        {"#define D\n#ifndef D\nN\n#else\nY\n#endif\n", "\n\n\n\nY\n\n"},
        {"#if defined(D) && !defined D2\nOK\n#endif\n", "\nOK\n\n"},
        // Nested sections of a skipped part are tracked, never evaluated.
        {"#if 0\n#if 1/0\nX\n#else\nY\n#endif\n#endif\nZ", "\n\n\n\n\n\n\nZ"},
        {"#if 0x100000000 > 0\nBIG\n#endif\n", "\nBIG\n\n"},
        {"#if 'a' == 97\nCH\n#endif\n", "\nCH\n\n"},
    };
    // D stays defined for the cases that follow; the one that defines it again with the same empty
    // body must not raise an error.
    run("#define D\n");
    for (const Case &c : cases)
        EXPECT_EQ(run(c.src), c.out) << c.src;
    // A zero count of C2124 shows that the 1/0 inside the skipped section was not evaluated.
    EXPECT_EQ(count(2124), 0);
    EXPECT_EQ(edt->lineErr, 0) << errors();
}

TEST_F(PpTest, ConditionalErrors)
{
    run("#ifdef\nA\n#endif\n");
    EXPECT_EQ(count(1016), 1);
    run("#if 1 2\n#endif\n");
    EXPECT_EQ(count(4067), 1);
    run("#if \"s\"\n#endif\n");
    EXPECT_GE(count(1017), 1);
    // A missing #endif names the #if's line and the line where the text ended.
    run("a\n#if 1\nb\n");
    EXPECT_NE(errors().find("main.cpp (2):preErr C1070: mismatched (line 4)"), std::string::npos)
        << errors();
}

TEST_F(PpTest, StrayEndifEndsTheScan)
{
    // Text behind the unmatched #endif is missing from the result, and the next run starts again
    // from its own first line.
    EXPECT_EQ(run("a\n#endif\nb\n"), "a\n");
    EXPECT_EQ(count(1020), 1);
    run("#else\n");
    EXPECT_EQ(count(1019), 1);
    run("#elif 1\n");
    EXPECT_EQ(count(1018), 1);
}

TEST_F(PpTest, DeepNestingIsReportedNotOverrun)
{
    std::string src;
    for (int i = 0; i < 300; i++)
        src += "#if 1\n";
    src += "x\n";
    run(src);
    // 300 levels pass the limit of 254, yet the error comes once, and the unclosed sections add no
    // C1070.
    EXPECT_EQ(count(4182), 1);
    EXPECT_EQ(count(1070), 0);
    EXPECT_NE(errors().find("#if nesting level is 254 deep"), std::string::npos) << errors().substr(0, 400);
}

TEST_F(PpTest, ErrorDirectiveAndLine)
{
    // The tab in the message comes out as a blank, and the #error without text adds no C1189.
    run("\n#error stop\there\n#error\n");
    EXPECT_NE(errors().find("main.cpp (2):preErr C1189: #error :  stop here"), std::string::npos) << errors();
    EXPECT_EQ(count(1189), 1);
    EXPECT_EQ(run("#line 10 \"x.c\"\nq"), "\nq");
    run("#line x\n#line 5 junk\n");
    EXPECT_EQ(count(2005), 1);
    EXPECT_EQ(count(2130), 1);
    edt->pre_lineflag = 1;
    EXPECT_EQ(run("#line 10 \"x.c\"\nq"), "[line 10 4 x.c]\nq");
    int file = -1, line = 0;
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "q", &file, &line));
    EXPECT_EQ(line, 2);
}

TEST_F(PpTest, ConstantExpressions)
{
    // Operands follow C rules for mixed types: -1 against 0xFFFFFFFFFFFFFFFF becomes the same
    // unsigned value, so "greater" is false. In 'ab' the first character is the high byte, 0x61
    // then 0x62.
    struct Case {
        const char *expr;
        int holds;
    } cases[] = {
        {"1 + 2 * 3 == 7", 1},
        {"(1 + 2) * 3 == 9", 1},
        {"-1 < 0", 1},
        {"-1 < 0u", 0},              // int converted to unsigned
        {"0xFFFFFFFF == -1", 1},
        {"-1 > 0xFFFFFFFFFFFFFFFF", 0},
        {"10 / 3 == 3 && 10 % 3 == 1", 1},
        {"-7 / 2 == -3", 1},
        {"1 << 4 == 16 && 256 >> 4 == 16", 1},
        {"~0 == -1 && !0 && !5 == 0", 1},
        {"(1 ? 2 : 3) == 2 && (0 ? 2 : 3) == 3", 1},
        {"1 || 1 / 0", 1},          // short-circuit: no division
        {"0 && 1 / 0", 0},
        {"0 ? 1 / 0 : 1", 1},
        {"(5 & 3) == 1 && (5 | 3) == 7 && (5 ^ 3) == 6", 1},
        {"1 <= 1 && 2 >= 3 == 0 && 1 != 2", 1},
        {"UNDEFINED_NAME == 0", 1},
        {"0x7FFFFFFF + 1 < 0", 1},   // int arithmetic wraps
        {"2147483648 > 0", 1},       // unsigned constant
        {"-2147483647 - 1 < 0", 1},
        {"'ab' == 0x6162", 1},
        {"__LINE__ == 1", 1},
    };
    for (const Case &c : cases) {
        // Only the branch taken leaves its letter, so finding T or F tells how the expression came
        // out.
        std::string out = run(std::string("#if ") + c.expr + "\nT\n#else\nF\n#endif\n");
        EXPECT_NE(out.find(c.holds ? "T" : "F"), std::string::npos) << c.expr;
    }
    EXPECT_EQ(edt->lineErr, 0) << errors();
    run("#if 1 / 0\n#endif\n#if 5 % (2 - 2)\n#endif\n");
    EXPECT_EQ(count(2124), 2);
    // The one quotient that traps is not a constant: it is not folded.
    int invalid = count(1017);
    EXPECT_EQ(run("#if (-2147483647 - 1) / -1 < 0\nT\n#else\nF\n#endif\n").find("T"), std::string::npos);
    EXPECT_EQ(count(1017), invalid + 1);
    EXPECT_EQ(count(2124), 2);
}

TEST_F(PpTest, EvalIfExpressionResults)
{
    open();
    int v = 0;
    long long v64 = 0;
    // Texts are normalised first, as the option block does.
    unsigned char t[] = "1 + 2";
    // The bytes are changed in place, so the text is a writable array and not a literal.
    normalize_control_bytes(t, 5);
    EXPECT_EQ(eval_if_expression(edt, t, 5, NULL, &v, NULL), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(eval_if_expression(edt, (const unsigned char *)"", 0, NULL, &v, NULL), 2);
    // The literal is split because a hex escape takes every hex digit that follows: "\x052" would
    // be the single byte 0x52. Here the text is three bytes, and a second number without an
    // operator gives result 3.
    EXPECT_EQ(eval_if_expression(edt, (const unsigned char *)"1\x05" "2", 3, NULL, &v, NULL), 3);
    EXPECT_EQ(eval_if_expression(edt, (const unsigned char *)"1.5", 3, NULL, &v, NULL), 0);
    EXPECT_EQ(eval_if_expression(edt, (const unsigned char *)"1.5+1", 5, NULL, &v, NULL), 0);
    // The value needs 33 bits. Without a place for a 64-bit result the call returns 0; with v64
    // given it succeeds.
    EXPECT_EQ(eval_if_expression(edt, (const unsigned char *)"0x100000000", 11, NULL, &v, NULL), 0);
    EXPECT_EQ(eval_if_expression(edt, (const unsigned char *)"0x100000000", 11, NULL, &v, &v64), 1);
    EXPECT_EQ(v64, 0x100000000LL);
}

TEST_F(PpTest, DiagnosticsReachTheSummaryAndYerr)
{
    std::string src = "#define QVNOH\nint a;\n#if 1\n#error boom\n#endif\n#include \"nofile.h\"\n";
    QV_compile_begin(edt, &src[0], (int)src.size(), &cmem, mainFile.c_str(), 0, 0, 0, -1);
    std::string copy = src;
    int ret = 0, args[4] = {0}, exitPos = 0, retSize = 0;
    QV_compile_source(edt, &copy[0], (int)copy.size(), &cmem, 1, &ret, args, &exitPos, &retSize);
    QV_compile_end(edt, CPP_STAY_NONE);
    // The log is read after QV_compile_end, in binary mode, so the \r\n behind a message and the
    // bare \n behind the summary can be told apart.
    FILE *fp = fopen((folder + "y.err").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char buf[4096];
    size_t n = fread(buf, 1, sizeof buf - 1, fp);
    fclose(fp);
    std::string text(buf, n);
    EXPECT_NE(text.find("main.cpp (4):preErr C1189: #error :  boom\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("main.cpp (6):preErr C1083: Cannot open include file: '"), std::string::npos) << text;
    EXPECT_NE(text.find(" - 2 error(s)\n"), std::string::npos) << text;
}
