// Template argument lists parsed from pre-code after declarations compiled
// by the statement compiler, and the checks of arguments against parameter
// records.
#include "class_fixture.h"
#include "compiler/class/templates.h"
#include "compiler/decl/statements.h"

namespace {

class TemplateArguments : public ClassTest {
protected:
    ARGDATA rows[QV_TMP_PARA_NUM + 2];
    int endPos = 0;

    // Compiles decls at file scope, then parses the list after the name X
    // written behind them; the argument count.
    int parse(const std::string &decls, const std::string &list, int max = QV_TMP_PARA_NUM,
              bool store = true)
    {
        source(decls + "\nint X_;\n X" + list + " ;\n");
        int marker = find_char(';', find_name("X_")) + 1;
        int pos = 0, size = 0;
        compile_statements(edt, pre, &pos, marker, &edt->qv_CodeFunc, &size, NULL, 0, 0, NULL,
                           STMT_MODE_FILE);
        pos = find_name("X") + 5;
        memset(rows, 0, sizeof(ARGDATA) * QV_TMP_PARA_NUM);
        int n = parse_template_args(edt, pre, &pos, preCount, store ? rows : NULL, max, 0, 0, 0, 0, NULL);
        endPos = pos;
        return n;
    }
    void reset()
    {
        TearDown();
        pre = nullptr;
        preCount = 0;
        SetUp();
    }
    std::string text(int i) const
    {
        return std::string((const char *)edt->pos_defPtr + rows[i].srpos, (size_t)rows[i].len);
    }
};

TEST_F(TemplateArguments, ListsSplitAtTheirOwnSeparators)
{
    struct Case {
        const char *list;
        int count;
        int firstKind;      // varType of the first argument
        long long value;    // its constant when firstKind is a value kind
    } cases[] = {
        { "<int>", 1, QV_VAR_typedef, 0 },
        { "<a >= b>", 1, QV_VAR_int, 1 },
        { "<(a > b)>", 1, QV_VAR_int, 1 },
        { "<a + 1, b * 2>", 2, QV_VAR_int, 6 },
        { "<>", 0, 0, 0 },
        { "<(a, b), 3>", 2, QV_VAR_int, 2 },
        { "<int*, char &>", 2, QV_VAR_typedef, 0 },
    };
    for (const Case &c : cases) {
        reset();
        int n = parse("const int a = 5, b = 2;", c.list);
        EXPECT_EQ(c.count, n) << c.list << "\n" << errors();
        EXPECT_EQ(pre[endPos - 1], '>') << c.list << ": the position stands behind the closer";
        EXPECT_EQ(errors(), "") << c.list;
        if (n > 0) {
            EXPECT_EQ(c.firstKind, rows[0].atrv.varType) << c.list;
            if (c.firstKind != QV_VAR_typedef) {
                EXPECT_EQ(c.value, rows[0].atrv.vInt) << c.list;
            }
            EXPECT_GT(rows[0].srpos, 0) << c.list;
            EXPECT_GT(rows[0].len, 0) << c.list;
        }
    }
}

TEST_F(TemplateArguments, TypesKeepTheirPointerLevelsAndTexts)
{
    int n = parse("struct S { int m; };", "<int*, S &, const char>");
    ASSERT_EQ(3, n) << errors();
    EXPECT_EQ(QV_VAR_int, rows[0].atrv.varBaseType);
    EXPECT_EQ(1, rows[0].atrv.varStars);
    EXPECT_EQ(QV_VAR_struct, rows[1].atrv.varBaseType);
    EXPECT_EQ(1, rows[1].atrv.varStars);
    EXPECT_TRUE(rows[1].atrv.varState & QV_VSTATE_refvar);
    EXPECT_EQ(1, rows[2].atrv.varConst & 1);
    // The stored text runs from the argument's first token to its last.
    std::string t = text(0);
    ASSERT_EQ(6u, t.size());
    EXPECT_EQ(QV_HEAD_BYTE_VARIABLE, (unsigned char)t[0]);
    EXPECT_EQ('*', t[5]);
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateArguments, NestedListsAreSkippedWhileScanning)
{
    // Skip-only: no rows, the count and the position behind the list.
    int n = parse("", "<Y<int>, 2>", QV_TMP_PARA_NUM, false);
    EXPECT_EQ(2, n);
    EXPECT_EQ(pre[endPos - 1], '>');
    unsigned char c;
    cls_peek(edt, pre, endPos, preCount, &c);
    EXPECT_EQ(';', c) << "behind the outer `>`, not the inner one";
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateArguments, ErrorsAreReportedOnce)
{
    struct Case {
        const char *list;
        int count;
        int errNo;
        int lastKind;       // varType of the last argument written
    } cases[] = {
        { "<int,>", 1, 2059, QV_VAR_typedef },
        { "<, int>", 1, 2059, QV_VAR_typedef },
        { "<undeclared_name>", 1, 2065, QV_VAR_none },
        { "<3 4>", 1, 2663, QV_VAR_int },
        { "<int, 2", 1, 2143, QV_VAR_typedef },
    };
    for (const Case &c : cases) {
        reset();
        int n = parse("", c.list);
        EXPECT_EQ(c.count, n) << c.list;
        EXPECT_EQ(1, count(c.errNo)) << c.list << "\n" << errors();
        EXPECT_EQ(1, edt->lineErr) << c.list << ": one diagnostic in all\n" << errors();
        if (n > 0) {
            EXPECT_EQ(c.lastKind, rows[n - 1].atrv.varType) << c.list;
        }
    }
}

TEST_F(TemplateArguments, RepeatedQualifierWarnsOnlyInSource)
{
    parse("", "<const const int>");
    EXPECT_EQ(1, count(4114)) << errors();
    reset();
    edt->templateCnt = 1;
    int n = parse("", "<const const int>");
    edt->templateCnt = 0;
    EXPECT_EQ(1, n);
    EXPECT_EQ(0, count(4114)) << errors();
}

TEST_F(TemplateArguments, NeverMoreRowsThanTheLimit)
{
    std::string list = "<";
    for (int i = 0; i < QV_TMP_PARA_NUM + 2; i++)
        list += (i ? ", " : "") + std::to_string(i);
    list += ">";
    rows[QV_TMP_PARA_NUM].len = 0x5A5A;
    int n = parse("", list, QV_TMP_PARA_NUM);
    EXPECT_EQ(QV_TMP_PARA_NUM, n);
    EXPECT_EQ(QV_TMP_PARA_NUM - 1, rows[QV_TMP_PARA_NUM - 1].atrv.vInt);
    EXPECT_EQ(0x5A5A, rows[QV_TMP_PARA_NUM].len) << "the row behind the limit stays untouched";
    EXPECT_EQ(1, count(2977)) << errors();
    EXPECT_EQ(pre[endPos - 1], '>');
}

TEST_F(TemplateArguments, LinesAreCountedOnce)
{
    source("int X_;\n X<int,\n 3,\n char> ;\n");
    int pos = find_name("X") + 5;
    edt->lineNo = 2;
    int n = parse_template_args(edt, pre, &pos, preCount, rows, QV_TMP_PARA_NUM, 0, 0, 0, 0, NULL);
    EXPECT_EQ(3, n) << errors();
    EXPECT_EQ(4, edt->lineNo);
}

} // namespace
