// Template argument lists parsed from pre-code after declarations compiled
// by the statement compiler, and the checks of arguments against parameter
// records.
#include "class_fixture.h"
#include "compiler/class/templates.h"
#include "compiler/decl/statements.h"

namespace {

// Runs the argument parser on lists that follow real declarations. parse compiles the
// declarations, parses the list behind X into rows and leaves the end position in endPos. Tests
// then look at the rows, the position and the collected diagnostics. reset gives each entry of a
// case table a fresh compile context.
class TemplateArguments : public ClassTest {
protected:
    // Two rows more than the parser may fill, so that a test can watch the row just behind the
    // limit.
    ARGDATA rows[QV_TMP_PARA_NUM + 2];
    int endPos = 0;

    // Compiles decls at file scope, then parses the list after the name X
    // written behind them; the argument count.
    int parse(const std::string &decls, const std::string &list, int max = QV_TMP_PARA_NUM,
              bool store = true)
    {
        enter_special_words();
        // X_ is a declared name that separates the two parts: what comes before it is compiled,
        // and what follows is left for the argument parser.
        source(decls + "\nint X_;\n X" + list + " ;\n");
        // The position just behind the semicolon of `int X_;`. Compilation stops here; otherwise
        // the list would be compiled as a statement.
        int marker = find_char(';', find_name("X_")) + 1;
        int pos = 0, size = 0;
        compile_statements(edt, pre, &pos, marker, &edt->qv_CodeFunc, &size, NULL, 0, 0, NULL,
                           STMT_MODE_FILE);
        // The token of X is five bytes long, so this is the first byte of the list.
        pos = find_name("X") + 5;
        // Clears just the rows within the limit; a value that a test has put into the row behind
        // them survives.
        memset(rows, 0, sizeof(ARGDATA) * QV_TMP_PARA_NUM);
        // Passing NULL for the rows makes the parser scan the list and count without storing
        // anything.
        int n = parse_template_args(edt, pre, &pos, preCount, store ? rows : NULL, max, 0, 0, 0, 0, NULL);
        endPos = pos;
        return n;
    }
    void reset()
    {
        // Declarations, ids and diagnostics of the old context are gone after this, so a test must
        // look up its ids again and can expect errors() to start empty.
        TearDown();
        pre = nullptr;
        preCount = 0;
        SetUp();
    }
    std::string text(int i) const
    {
        // A row keeps an offset and a length instead of a pointer. The length is needed because
        // tokens may contain zero bytes.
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
    // With a = 5 and b = 2, `a >= b` gives 1: its `>` belongs to the operator and does not close
    // the list. Parentheses protect both `>` and the comma, so (a, b) is a single argument with
    // the value of b, 2.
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
    // A reference counts as a pointer level, so S & has one star and the refvar bit besides.
    EXPECT_EQ(1, rows[1].atrv.varStars);
    EXPECT_TRUE(rows[1].atrv.varState & QV_VSTATE_refvar);
    EXPECT_EQ(1, rows[2].atrv.varConst & 1);
    // The stored text runs from the argument's first token to its last.
    std::string t = text(0);
    // int is a five-byte word token and the star adds one byte.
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
    // The position alone could also fit the inner `>`; seeing the semicolon next proves that the
    // whole list was passed.
    cls_peek(edt, pre, endPos, preCount, &c);
    EXPECT_EQ(';', c) << "behind the outer `>`, not the inner one";
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateArguments, DeepNestingIsScannedWithBoundedRecursion)
{
    const int depth = 3000;
    std::string list = "<";
    // The list opens 3,001 times and closes as often, with all closers written side by side.
    // Everything inside the outer brackets is one argument. Were each level to cost a call, the
    // stack would grow with the input.
    for (int i = 0; i < depth; i++)
        list += "Y<";
    list += "int";
    for (int i = 0; i < depth; i++)
        list += ">";
    list += ">";
    int n = parse("", list, QV_TMP_PARA_NUM, false);
    EXPECT_EQ(1, n);
    unsigned char c;
    cls_peek(edt, pre, endPos, preCount, &c);
    EXPECT_EQ(';', c) << "the position stands behind the outer list";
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
    // An argument that fails still takes a row, with kind QV_VAR_none, so the count stays in step
    // with what was written. An empty place between commas takes none. In the unclosed list the
    // unfinished 2 is not counted, and int remains the last row.
    for (const Case &c : cases) {
        reset();
        int n = parse("", c.list);
        EXPECT_EQ(c.count, n) << c.list;
        EXPECT_EQ(1, count(c.errNo)) << c.list << "\n" << errors();
        // lineErr counts all diagnostics, so this also catches a follow-up error with a different
        // number.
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
    // A nonzero templateCnt makes the parser behave as it does inside an instantiation, where the
    // const may come twice through substitution. It is set back to 0 after the parse.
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
    // A marker in the first row past the limit; parse does not clear that row, so a change could
    // come only from the argument parser.
    rows[QV_TMP_PARA_NUM].len = 0x5A5A;
    int n = parse("", list, QV_TMP_PARA_NUM);
    EXPECT_EQ(QV_TMP_PARA_NUM, n);
    // The values count up from 0, so with 128 rows the last stored one is 127. The two extra
    // arguments are skipped, and the position still ends behind the closer.
    EXPECT_EQ(QV_TMP_PARA_NUM - 1, rows[QV_TMP_PARA_NUM - 1].atrv.vInt);
    EXPECT_EQ(0x5A5A, rows[QV_TMP_PARA_NUM].len) << "the row behind the limit stays untouched";
    EXPECT_EQ(1, count(2977)) << errors();
    EXPECT_EQ(pre[endPos - 1], '>');
}

TEST_F(TemplateArguments, OfMarkedElementsOnlyTheChosenOneCounts)
{
    // `< 0nar 1, 0nar 2, 0nar 3, 4 >` as an instance text writes a pack
    // expansion of a function template: temp_arg_pos picks the element.
    enter_special_words();
    // Written byte by byte because the marks are put in front of the values directly, as tokens.
    // Ids and values go in lowest byte first, the order in which tokens store them.
    std::vector<unsigned char> t;
    auto name = [&](int id) {
        t.push_back(QV_HEAD_BYTE_VARIABLE);
        for (int k = 0; k < 4; k++)
            t.push_back((unsigned char)(id >> (8 * k)));
    };
    auto value = [&](int v) {
        t.push_back(QV_HEAD_BYTE_INT);
        for (int k = 0; k < 4; k++)
            t.push_back((unsigned char)(v >> (8 * k)));
    };
    t.push_back('<');
    for (int v = 1; v <= 3; v++) {
        name(edt->CC_KEYW_noarg);
        value(v);
        t.push_back(',');
    }
    value(4);
    t.push_back('>');
    t.push_back(';');
    // The text is followed by a tail of zero bytes, which gives the parser room to look ahead. end
    // leaves this tail out.
    for (int k = 0; k < QV_PRECODE_TAIL; k++)
        t.push_back(0);
    int end = (int)t.size() - QV_PRECODE_TAIL;
    for (int chosen = 0; chosen < 3; chosen++) {
        edt->temp_arg_pos = (unsigned char)chosen;
        int pos = 0;
        int n = parse_template_args(edt, t.data(), &pos, end, rows, QV_TMP_PARA_NUM, 0, 0, 0, 0, NULL);
        // Of the three marked elements one is kept and two are dropped, and the unmarked 4 always
        // counts. That makes two rows whichever element is chosen.
        ASSERT_EQ(2, n) << chosen << "\n" << errors();
        EXPECT_EQ(chosen + 1, rows[0].atrv.vInt);
        EXPECT_TRUE(rows[0].atrv.varState & QV_VSTATE_noarg);
        EXPECT_EQ(4, rows[1].atrv.vInt);
        // The last byte before end is the semicolon, so this position is just behind the `>`.
        EXPECT_EQ(end - 1, pos);
    }
    edt->temp_arg_pos = 0;
    EXPECT_EQ("", errors());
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

// A class template X made by hand from the parameter list written in the
// source ("template<...>" first), and lists parsed against it.
class TemplateArgumentChecks : public TemplateArguments {
protected:
    // Table offset of the template record made last; the parameter records lie inside it.
    int tmpl = 0;
    int params = 0;     // first parameter record inside the template
    int paramCount = 0;

    // src: "template<...> X<args> ;" (the list after X is parsed later).
    void make_template(const std::string &src)
    {
        enter_special_words();
        source(src);
        int at = find_char('<');
        int pos = at + 1;
        // The parameter parser appends its records at the end of the table, so the distance from
        // here to the new end is their total size.
        int first = edt->qv_stable_cnt;
        unsigned char next = 0;
        int hasDefault = 0;
        unsigned int state = 0;
        parse_template_parameter_list(edt, pre, &pos, preCount, &next, &hasDefault, &state, '>', 0, 0);
        int n = edt->qv_stable_cnt - first;
        // The records are copied out before the table is cut back. Growing it may move it, and the
        // new template is created over the place where they were.
        std::vector<unsigned char> bytes(edt->qv_sTable + first, edt->qv_sTable + first + n);
        edt->qv_stable_cnt = first;
        int need = edt->qv_stable_cnt + n + 2 * VAR_BLANK_HEAD;
        if (need >= edt->qv_stable_len)
            QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, need, 1, 65536);
        int scratch = edt->qv_stable_cnt + VAR_BLANK_HEAD;
        memcpy(edt->qv_sTable + scratch, bytes.data(), (size_t)n);
        tmpl = QV_compile_create_variable(edt, id("X"), 1, scratch, n);
        VAR_HEAD *h = QV_var_head(edt, tmpl);
        h->type = QV_VAR_template;
        h->baseType = QV_VAR_class;
        paramCount = n / TEMP_PARAM_RECORD_SIZE;
        QV_VAR_FIELD(edt, tmpl, VAR_TypeNumPos, unsigned char) = (unsigned char)paramCount;
        QV_VAR_FIELD(edt, tmpl, VAR_TEMPisFuncpos, unsigned char) = TEMP_IS_CLASS;
        // A head without parameters, `template<>`, gives 0 and not the address of an empty list.
        params = paramCount ? tmpl + VAR_HEAD_SIZE : 0;
    }
    int next_name(int from, const char *name)
    {
        // Moves on by whole tokens, so a byte inside an id or a constant is not taken for a head
        // byte. The bound keeps the four id bytes within the text. The result is -1 when the name
        // is missing, so callers that add 5 rely on it being there.
        for (int i = from; i + 5 <= preCount; i += precode_token_size(pre + i))
            if (pre[i] == QV_HEAD_BYTE_VARIABLE && precode_i32(pre + i + 1) == id(name))
                return i;
        return -1;
    }
    // The list after the first name Z behind the template's head.
    int list(int templateForDefaults, int scope)
    {
        int pos = next_name(0, "Z") + 5;
        memset(rows, 0, sizeof(ARGDATA) * QV_TMP_PARA_NUM);
        // The two arguments switch separate things. templateForDefaults names the template whose
        // defaults fill missing arguments, or 0 for none. scope makes the parameters of the
        // current template visible in the list, as in a pattern.
        int n = parse_template_args(edt, pre, &pos, preCount, rows, QV_TMP_PARA_NUM, templateForDefaults,
                                    scope ? params : 0, scope ? paramCount : 0, 0, NULL);
        endPos = pos;
        return n;
    }
};

TEST_F(TemplateArgumentChecks, ClassTemplateArgumentsAgainstParameters)
{
    struct Case {
        const char *list;
        int fits;
        int errNo;          // 0: no diagnostic
    } cases[] = {
        { "<int, 4>", 1, 0 },
        { "<int>", 1, 0 },          // N has a default
        { "<char *, 'a'>", 1, 0 },
        { "<>", 0, 2976 },
        { "<int, 4, 5>", 0, 2977 },
        { "<3, 4>", 0, 2923 },
        { "<int, int>", 0, 2975 },  // a type for a value
    };
    for (const Case &c : cases) {
        reset();
        make_template(std::string("template<class T, int N = 3> ;\n Z") + c.list + " ;");
        ASSERT_EQ(2, paramCount) << errors();
        // Defaults are not filled in here, so <int> reaches the check with one row. It still fits,
        // because N has a default, while <> fails because T has none.
        int n = list(0, 0);
        int fits = check_template_arguments(edt, tmpl, rows, n, 0);
        EXPECT_EQ(c.fits, fits) << c.list << "\n" << errors();
        if (c.errNo > 0) {
            EXPECT_EQ(1, count(c.errNo)) << c.list << "\n" << errors();
        } else if (c.errNo == 0) {
            EXPECT_EQ("", errors()) << c.list;
        }
        if (fits && n > 0) {
            // The list was parsed without a template, so this name can have come only from the
            // check.
            EXPECT_EQ(id("T"), rows[0].atrv.varpos) << c.list << ": named after its parameter";
        }
    }
}

TEST_F(TemplateArgumentChecks, ValuesTypedByEarlierParametersAndPacks)
{
    struct Case {
        const char *head;
        const char *list;
        int fits;
        int errNo;          // 0: none of the checks' own
    } cases[] = {
        { "template<class T, T v>", "<int, 3>", 1, 0 },
        { "template<class T, T v>", "<int *, 3>", 0, 0 },   // silent: no diagnostic of its own
        { "template<class T, class... U>", "<int, char, long>", 1, 0 },
        { "template<class T, class... U>", "<int>", 1, 0 },
        { "template<int N>", "<\"s\">", 0, 2440 },
        { "template<>", "<>", 0, 2753 },
        { "template<int N>", "<variable>", 0, 2975 },
    };
    for (const Case &c : cases) {
        reset();
        make_template(std::string(c.head) + " ;\n Z" + c.list + " ;");
        // An ordinary variable, not a constant, so the check has to refuse it as a value for N.
        record("variable", QV_VAR_int, QV_VAR_int);
        int n = list(0, 0);
        // Taken after parsing, so the comparison below sees just the diagnostics of the check
        // itself.
        int errorsBefore = edt->lineErr;
        EXPECT_EQ(c.fits, check_template_arguments(edt, tmpl, rows, n, 0)) << c.head << c.list << "\n" << errors();
        if (c.errNo) {
            EXPECT_EQ(1, count(c.errNo)) << c.head << c.list << "\n" << errors();
        } else {
            EXPECT_EQ(errorsBefore, edt->lineErr) << c.head << c.list << "\n" << errors();
        }
        if (n > 1) {
            // For <int, char, long> the last row is the third, yet it carries the name of the
            // second parameter, because the elements of a pack share one name.
            EXPECT_EQ(QV_GET_PARA_NAME(edt, params + TEMP_PARAM_RECORD_SIZE), rows[n - 1].atrv.varpos) << c.list;
        }
    }
}

TEST_F(TemplateArgumentChecks, DefaultsFillTheMissingArguments)
{
    make_template("template<class T, int N = 1 + 2, class U = char> ;\n Z<int> ;");
    int n = list(tmpl, 0);
    // One argument was written, and the other two rows come from the defaults: 1 + 2 folded to 3,
    // and char.
    ASSERT_EQ(3, n) << errors();
    EXPECT_EQ(QV_VAR_int, rows[1].atrv.varType);
    EXPECT_EQ(3, rows[1].atrv.vInt);
    EXPECT_EQ(id("N"), rows[1].atrv.varpos);
    EXPECT_EQ(QV_VAR_typedef, rows[2].atrv.varType);
    EXPECT_EQ(QV_VAR_char, rows[2].atrv.varBaseType);
    EXPECT_EQ(id("U"), rows[2].atrv.varpos);
    EXPECT_EQ(id("T"), rows[0].atrv.varpos);
    EXPECT_EQ(1, check_template_arguments(edt, tmpl, rows, n, 0));
    EXPECT_EQ("", errors());
}

TEST_F(TemplateArgumentChecks, FailedArgumentsAreRefusedWithoutASecondReport)
{
    // A written argument: its parse reports; a default: reported when it is
    // taken. Either way the check refuses without a diagnostic of its own.
    const char *sources[] = {
        "template<int N> ;\n Z<undeclared_name> ;",
        "template<class T> ;\n Z<undeclared_name> ;",
        "template<class T, int N = undeclared_name> ;\n Z<int> ;",
    };
    for (const char *src : sources) {
        reset();
        make_template(src);
        int n = list(tmpl, 0);
        // The failed argument or default keeps its place as a row of kind QV_VAR_none. The check
        // recognises this kind and refuses without reporting again.
        EXPECT_EQ(paramCount, n) << src;
        EXPECT_EQ(1, count(2065)) << src << "\n" << errors();
        EXPECT_EQ(QV_VAR_none, rows[n - 1].atrv.varType) << src;
        int before = edt->lineErr;
        EXPECT_EQ(0, check_template_arguments(edt, tmpl, rows, n, 0)) << src;
        EXPECT_EQ(before, edt->lineErr) << src << "\n" << errors();
    }
}

TEST_F(TemplateArgumentChecks, DefaultsSeeTheEarlierArguments)
{
    make_template("template<class T, class U = T*, int N = sizeof(U)> ;\n Z<char> ;");
    // Defaults are taken from left to right, each seeing the rows before it. T is char, so U
    // becomes char*, and sizeof(U) is the pointer size of 4.
    int n = list(tmpl, 0);
    ASSERT_EQ(3, n) << errors();
    EXPECT_EQ(QV_VAR_typedef, rows[1].atrv.varType);
    EXPECT_EQ(QV_VAR_char, rows[1].atrv.varBaseType);
    EXPECT_EQ(1, rows[1].atrv.varStars);
    EXPECT_EQ(4, rows[2].atrv.vInt);
    EXPECT_EQ(id("N"), rows[2].atrv.varpos);
    EXPECT_EQ("", errors());
}

TEST_F(TemplateArgumentChecks, SubstitutedPatternIsParsedInScope)
{
    // A pattern `T*` with T bound to int: a pointer to int.
    make_template("template<class T> ;\n Z<int> ;");
    int n = list(tmpl, 0);
    ASSERT_EQ(1, n) << errors();
    // The row must carry the parameter's name, since that is how the T in the pattern is tied to
    // its argument.
    rows[0].atrv.varpos = id("T");
    // Five bytes for the word T, one for the star and one for the closing zero. The length passed
    // below is 6, without that zero.
    unsigned char pattern[7];
    pattern[0] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(pattern + 1, id("T"));
    pattern[5] = '*';
    pattern[6] = 0;
    ARGDATA out;
    memset(&out, 0, sizeof out);
    parse_substituted_pattern(edt, pattern, 6, &out, pre, rows, 1, tmpl, 0, 0);
    EXPECT_EQ(QV_VAR_typedef, out.atrv.varType) << errors();
    EXPECT_EQ(QV_VAR_int, out.atrv.varBaseType);
    EXPECT_EQ(1, out.atrv.varStars);
    EXPECT_EQ("", errors());
}

TEST_F(TemplateArgumentChecks, PatternsWithParametersInScope)
{
    struct Case {
        const char *head;
        const char *list;
        int count;
        int kind0;          // varType of the first argument
        int stars0;
        unsigned int state0;
        int errNo;          // 0: none
    } cases[] = {
        { "template<class T, int N>", "<T*, 3>", 2, QV_VAR_mac, 1, 0, 0 },
        { "template<class T, int N>", "<const T&, N>", 2, QV_VAR_mac, 1, QV_VSTATE_refvar, 0 },
        { "template<class T, int N>", "<T...>", 1, QV_VAR_mac, 0, QV_VSTATE_moreargs, 3543 },
        { "template<class... T>", "<T>", 1, QV_VAR_mac, 0, 0, 3520 },
        { "template<class... T>", "<T..., int>", 2, QV_VAR_mac, 0, 0, 0 },
        { "template<class... T>", "<T...>", 1, QV_VAR_mac, 0, QV_VSTATE_moreargs, 0 },
        { "template<class T>", "<void (T), int>", 2, QV_VAR_pos, 0, 0, 0 },
        { "template<class T>", "<Y<T>>", 1, QV_VAR_pos, 0, 0, 0 },
        { "template<class T>", "<int[3], T>", 2, QV_VAR_typedef, 0, 0, 0 },
        { "template<class T>", "<void(int), T>", 2, QV_VAR_pos, 0, 0, 0 },
        { "template<class T>", "<unsigned long (char)>", 1, QV_VAR_pos, 0, 0, 0 },
        { "template<class T>", "<(3 > 2)>", 1, QV_VAR_int, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        reset();
        make_template(std::string(c.head) + " ;\n Z" + c.list + " ;");
        // With parameters in scope an argument that is T, or T with const, stars or a reference,
        // is kept as a pattern of kind QV_VAR_mac. Function types and nested lists such as Y<T>
        // get QV_VAR_pos, whether or not they name a parameter. Plain types and constants come out
        // as usual.
        int n = list(0, 1);
        EXPECT_EQ(c.count, n) << c.list << "\n" << errors();
        if (n < 1)
            continue;
        EXPECT_EQ(c.kind0, rows[0].atrv.varType) << c.list;
        if (c.kind0 == QV_VAR_mac) {
            EXPECT_EQ(1, rows[0].atrv.tempMac) << c.list;
            EXPECT_EQ(c.stars0, rows[0].atrv.varStars) << c.list;
        }
        // Limited to the two bits the table lists; other state bits may be set.
        EXPECT_EQ(c.state0, rows[0].atrv.varState & (QV_VSTATE_refvar | QV_VSTATE_moreargs)) << c.list;
        if (c.errNo) {
            EXPECT_EQ(1, count(c.errNo)) << c.list << "\n" << errors();
        } else {
            EXPECT_EQ("", errors()) << c.list;
        }
    }
}

TEST_F(TemplateArgumentChecks, PackPatternBeforeDefaultsIsReported)
{
    // The primary's further parameter has a default: `T...` would not be last.
    make_template("template<class... T> ;\n Z<T...> ;");
    int pack = tmpl;
    (void)pack;
    // The second make_template overwrites these members. They are table offsets and not pointers,
    // so the saved values stay usable even if the table moves.
    int savedParams = params, savedCount = paramCount;
    make_template("template<class A, class B = int> ;\n Z<T...> ;");
    int primary = tmpl;
    // Puts the pack T back in scope while the second template supplies the default. The list T...
    // thus gets a second row from B, and the pack is no longer last.
    params = savedParams;
    paramCount = savedCount;
    int n = list(primary, 1);
    EXPECT_EQ(2, n) << errors();
    EXPECT_EQ(1, count(3515)) << errors();
}

TEST_F(TemplateArgumentChecks, ExplicitFunctionTemplateArguments)
{
    make_template("template<class T, int N, char *P> ;\n Z<int, 3, 4> ;");
    int n = list(0, 0);
    ASSERT_EQ(3, n) << errors();
    int t = params, v = params + TEMP_PARAM_RECORD_SIZE, ptr = params + 2 * TEMP_PARAM_RECORD_SIZE;
    // Here 0 means that the argument matches and 1 that it does not, the reverse of
    // check_template_arguments. The last argument turns diagnostics on.
    EXPECT_EQ(0, match_template_parameter(edt, tmpl, t, &rows[0], rows, 0, 1));
    EXPECT_EQ(0, match_template_parameter(edt, tmpl, v, &rows[1], rows, 1, 1));
    EXPECT_EQ("", errors());
    EXPECT_EQ(1, match_template_parameter(edt, tmpl, t, &rows[1], rows, 0, 0));
    EXPECT_EQ(1, match_template_parameter(edt, tmpl, v, &rows[0], rows, 1, 0));
    EXPECT_EQ("", errors()) << "silent unless asked";
    EXPECT_EQ(1, match_template_parameter(edt, tmpl, t, &rows[1], rows, 0, 1));
    EXPECT_EQ(1, count(2974));
    EXPECT_EQ(1, match_template_parameter(edt, tmpl, v, &rows[0], rows, 1, 1));
    EXPECT_EQ(1, match_template_parameter(edt, tmpl, ptr, &rows[1], rows, 2, 1));
    // One report came from the type given for N and one from the 3 given for the pointer P; the
    // silent calls added nothing.
    EXPECT_EQ(2, count(2975)) << errors();
}

TEST_F(TemplateArgumentChecks, FunctionArgumentPicksTheOverloadOfTheDeclaredType)
{
    make_template("template<void (*F)(char), void G(int)> ;\n Z<g, g> ;");
    ASSERT_EQ(2, paramCount) << errors();
    ASSERT_EQ(QV_VAR_pos, QV_var_head(edt, params)->type);
    // The overloads are declared after the template's head (declarations
    // of the test's own source).
    std::string decls = "void g(int x); void g(char c);";
    std::string copy = decls;
    int n = 0, capacity = 0;
    // The declarations are precompiled into a buffer of their own, so pre still holds the
    // template's text and the list behind Z. The test frees this buffer at its end.
    unsigned char *d = (unsigned char *)precompile_text(edt, &copy, NULL, &n, &capacity);
    int pos = 0, size = 0;
    // This has to run before the list is parsed, because g must be declared by then.
    compile_statements(edt, d, &pos, n, &edt->qv_CodeFunc, &size, NULL, 0, 0, NULL, STMT_MODE_FILE);
    int count = list(0, 0);
    ASSERT_EQ(2, count) << errors();
    // Both arguments are the same name g. The declared type of each parameter decides: the first
    // takes g(char) and the second g(int), so the two returned records must differ.
    int byChar = match_function_template_parameter(edt, params, tmpl, rows, 0, &rows[0]);
    int byInt = match_function_template_parameter(edt, params + TEMP_PARAM_RECORD_SIZE, tmpl, rows, 1, &rows[1]);
    ASSERT_GT(byChar, 0) << "[" << errors() << "]";
    ASSERT_GT(byInt, 0) << errors();
    EXPECT_NE(byChar, byInt);
    EXPECT_EQ(0, match_template_parameter(edt, tmpl, params, &rows[0], rows, 0, 1));
    EXPECT_EQ(1, check_template_arguments(edt, tmpl, rows, count, 0));
    EXPECT_EQ("", errors());
    free(d);
}

TEST_F(TemplateArgumentChecks, TypeSuffixAndParameterLookup)
{
    make_template("template<class T, int N> ;\n Z * & stdcall ;");
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    unsigned char next = 0;
    int p = parse_type_suffix(edt, pre, next_name(0, "Z") + 5, preCount, &a, &next);
    // The star and the reference each add a level, which makes two. Parsing stops on the semicolon
    // without consuming it, and next holds that same character.
    EXPECT_EQ(2, a.varStars);
    EXPECT_TRUE(a.varState & QV_VSTATE_refvar);
    EXPECT_TRUE(a.varState & QV_VSTATE_stdcall);
    EXPECT_EQ(';', next);
    EXPECT_EQ(';', pre[p]);
    int index = -1;
    // The result is the offset of the parameter's record, with its place in the list, counted from
    // 0, in index. An unknown name gives 0, which is never the offset of a parameter inside a
    // template.
    EXPECT_EQ(params + TEMP_PARAM_RECORD_SIZE, find_template_parameter(edt, id("N"), params, paramCount, &index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(0, find_template_parameter(edt, id("Q"), params, paramCount, &index));
}

} // namespace
