// The declarator parser on pre-code, declare_declarator on plain
// declarations, and the group scans.
#include "decl_fixture.h"
#include <string.h>

static QV_VAR_ATTR int_type()
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = a.varBaseType = QV_VAR_int;
    a.varBaseSize = 4;
    return a;
}

// Zeroing alone is not enough: baseKind needs its own empty mark, while count starts at 0.
static SKIP_TABLE fresh_table(int mode)
{
    SKIP_TABLE t;
    memset(&t, 0, sizeof t);
    t.baseKind = SKIP_TABLE_EMPTY;
    t.mode = mode;
    return t;
}

// Preprocesses text and parses the declarator over int that starts at its
// first c, with a fresh table of mode; *p, *a and *t are left as the parse
// leaves them. The parse's answer.
static int parse_from(DeclTest *d, const char *text, int c, int mode, int *p, QV_VAR_ATTR *a, SKIP_TABLE *t)
{
    // The text comes first, because the start position is searched in the new pre-code. Type and
    // table are rebuilt on each call, so nothing carries over from an earlier parse.
    d->precode(text);
    *p = d->find_char(c);
    *a = int_type();
    *t = fresh_table(mode);
    return parse_declarator(d->edt, d->pre, p, d->preCount, a, t);
}

// With a table the text is left in place and the table says what to jump over: key is where the
// dimensions begin, resume where reading goes on. No name is present, so p stays on the bracket.
// The size is 2 * 3 * 4 = 24 bytes.
TEST_F(DeclTest, ArrayDeclaratorsWithATable)
{
    int p;
    QV_VAR_ATTR a;
    SKIP_TABLE t;
    ASSERT_EQ(parse_from(this, "[2][3] = 0;", '[', STMT_MODE_FILE, &p, &a, &t), DECLARATOR_DERIVED);
    EXPECT_EQ(p, find_char('['));
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.key[0], find_char('['));
    unsigned char uu;
    // Blanks may follow the resume position, so the comparison is made with the next real token.
    EXPECT_EQ(QV_compile_sget_nextchar(edt, pre, t.resume[0], preCount, &uu), find_char('='));
    EXPECT_EQ(a.varType, QV_VAR_typedef);
    EXPECT_EQ(a.varBaseType, QV_VAR_array);
    EXPECT_EQ(QV_get_SIZE_pos(edt, a.varArypos), 24);
    EXPECT_EQ(QV_ARRAY_ind(edt, a.varArypos)[1], 3);
}

// Only the outermost dimension turns into a pointer: [10] becomes one star on int, while [3][4]
// becomes one star on an array with the single dimension 4.
TEST_F(DeclTest, ArrayParametersDecay)
{
    int p;
    QV_VAR_ATTR a;
    SKIP_TABLE t;
    ASSERT_EQ(parse_from(this, "[10]) ", '[', STMT_MODE_PARAMS, &p, &a, &t), DECLARATOR_DERIVED);
    EXPECT_EQ(a.varType, QV_VAR_address);
    EXPECT_EQ(a.varStars, 1);
    ASSERT_EQ(parse_from(this, "[3][4]) ", '[', STMT_MODE_PARAMS, &p, &a, &t), DECLARATOR_DERIVED);
    EXPECT_EQ(a.varBaseType, QV_VAR_array);
    EXPECT_EQ(a.varStars, 1);
    EXPECT_EQ(QV_ARRAY_dim(edt, a.varArypos), 1);
    EXPECT_EQ(QV_ARRAY_ind(edt, a.varArypos)[0], 4);
}

// Messages pile up over the cases of this test, so each case compares the count with the one taken
// just before it. A note of -1 means that the note number is not checked.
TEST_F(DeclTest, DimensionDiagnostics)
{
    struct { const char *text; int err; int note; } cases[] = {
        { "[-1];", 2118, 55 },
        { "[0];", 2466, 0 },
        { "[2][];", 2087, -1 },
        { "[3;", 2143, 10 },
    };
    for (auto &c : cases) {
        int before = count(c.err);
        int p;
        QV_VAR_ATTR a;
        SKIP_TABLE t;
        parse_from(this, c.text, '[', STMT_MODE_FILE, &p, &a, &t);
        EXPECT_EQ(count(c.err), before + 1) << c.text << "\n" << errors();
        if (c.note >= 0) {
            EXPECT_TRUE(reported(c.err, c.note)) << c.text << "\n" << errors();
        }
    }
    // In a member list a zero-size dimension is accepted.
    int before = count(2466);
    int p;
    QV_VAR_ATTR a;
    SKIP_TABLE t;
    EXPECT_EQ(parse_from(this, "[0];", '[', STMT_MODE_STRUCT, &p, &a, &t), DECLARATOR_DERIVED);
    EXPECT_EQ(count(2466), before);
}

// Without a table the parser rewrites the pre-code itself: 3 + 4 becomes a single int token of
// value 7, and the rest up to the bracket is filled with layout. The line break inside the
// expression has to survive, or later line numbers would be one too low.
TEST_F(DeclTest, ConstantDimensionFoldsIntoOneToken)
{
    precode("[3 +\n 4] x;");
    int open = find_char('[');
    int p = open;
    QV_VAR_ATTR a = int_type();
    ASSERT_EQ(parse_declarator(edt, pre, &p, preCount, &a, nullptr), DECLARATOR_DERIVED);
    EXPECT_EQ(a.varStars, 1);                   // no table: the parameter form
    // The search stops at a line break as well, so the folded token must stand before the break.
    int q = open + 1;
    while (pre[q] <= QV_HEAD_SPACE && pre[q] != QV_HEAD_OA)
        q++;
    ASSERT_EQ(pre[q], QV_HEAD_BYTE_INT);
    EXPECT_EQ(precode_i32(pre + q + 1), 7);
    int close = find_char(']');
    int lines = 0;
    // An int token takes five bytes, the head and a four-byte value, so the filler starts at q +
    // 5.
    for (int k = q + 5; k < close; k++) {
        EXPECT_LE(pre[k], QV_HEAD_SPACE);
        lines += pre[k] == QV_HEAD_OA;
    }
    EXPECT_EQ(lines, 1);
    // Reading the folded text again gives the same dimension.
    p = open;
    // The first parse left a pointer type in a, so the second one needs a fresh int.
    a = int_type();
    SKIP_TABLE t = fresh_table(STMT_MODE_FILE);
    ASSERT_EQ(parse_declarator(edt, pre, &p, preCount, &a, &t), DECLARATOR_DERIVED);
    EXPECT_EQ(QV_ARRAY_ind(edt, a.varArypos)[0], 7);
}

// The parse leaves p on the name inside the parentheses. The table entry is keyed to the position
// right after the five-byte name token and resumes behind the closing parenthesis, so a caller
// that has read the name steps over it.
TEST_F(DeclTest, ParenthesesAroundAName)
{
    precode("(x);");
    int open = find_char('(');
    int p = open;
    QV_VAR_ATTR a = int_type();
    SKIP_TABLE t = fresh_table(STMT_MODE_FILE);
    ASSERT_EQ(parse_declarator(edt, pre, &p, preCount, &a, &t), DECLARATOR_GROUPED);
    EXPECT_EQ(pre[p], QV_HEAD_BYTE_VARIABLE);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.key[0], p + 5);
    EXPECT_EQ(t.resume[0], find_char(')') + 1);
    // Without a table the parentheses become blanks.
    p = open;
    ASSERT_EQ(parse_declarator(edt, pre, &p, preCount, &a, nullptr), DECLARATOR_GROUPED);
    EXPECT_EQ(pre[open], QV_HEAD_SPACE);
    EXPECT_EQ(find_char(')'), -1);
}

// The star belongs to the array and not to its elements: one star on an array of 3. The entry
// after the name must skip both the closing parenthesis and [3], which leaves the semicolon as the
// next token.
TEST_F(DeclTest, PointerToArray)
{
    int p;
    QV_VAR_ATTR a;
    SKIP_TABLE t;
    ASSERT_EQ(parse_from(this, "(*pa)[3];", '(', STMT_MODE_FILE, &p, &a, &t), DECLARATOR_DERIVED);
    EXPECT_EQ(a.varType, QV_VAR_typedef);
    EXPECT_EQ(a.varBaseType, QV_VAR_array);
    EXPECT_EQ(a.varStars, 1);
    EXPECT_EQ(QV_ARRAY_ind(edt, a.varArypos)[0], 3);
    EXPECT_EQ(pre[p], QV_HEAD_BYTE_VARIABLE);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(pre[t.resume[0]], ';');
    // An expression in parentheses is no declarator.
    precode("(3);");
    p = find_char('(');
    a = int_type();
    EXPECT_EQ(parse_declarator(edt, pre, &p, preCount, &a, &t), DECLARATOR_NONE);
}

TEST_F(DeclTest, PlainDeclarationsBecomeRecords)
{
    precode("x = 5;");
    int nameAt = 0;
    while (pre[nameAt] != QV_HEAD_BYTE_VARIABLE)
        nameAt++;
    int id = precode_i32(pre + nameAt + 1);
    DECL_SPEC s;
    memset(&s, 0, sizeof s);
    s.kind = s.baseKind = QV_VAR_int;
    s.typeSize = 4;
    s.specLow = DSPEC_STATIC;
    s.specialMark = QV_KEYW_CONSTRUCTOR;
    // The declarator is entered just behind the name token, whose id has already been read. word
    // carries that id in and the new record out, and p ends on the token that is also returned in
    // next.
    int p = nameAt + 5;
    int word = id;
    unsigned char next = 0;
    int rec = declare_declarator(edt, pre, &p, preCount, QV_KEYW_hasName_noDef, &word, &next, &s, nullptr,
                                 nullptr, 0, nullptr);
    ASSERT_NE(rec, 0) << errors();
    EXPECT_EQ(word, rec);
    EXPECT_EQ(next, '=');
    EXPECT_EQ(pre[p], '=');
    EXPECT_EQ(QV_PARA_NAME(edt, rec), id);
    EXPECT_EQ(QV_var_head(edt, rec)->type, QV_VAR_int);
    EXPECT_TRUE(IS_PARA_STATE(edt, rec, QV_VSTATE_static));
    // Looking the name up afterwards shows that the record can be found by name, and not only
    // through the returned position.
    int vp = id;
    EXPECT_EQ(QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL), rec);
}

// Declares the name of text (after its first name token) in the current
// scope with an int DECL_SPEC; the caller's innermost lookup first.
static int declare(DeclTest *t, const char *text, int kind, int mode, int *errors_before = nullptr)
{
    t->precode(text);
    int at = 0;
    while (t->pre[at] != QV_HEAD_BYTE_VARIABLE)
        at++;
    int id = precode_i32(t->pre + at + 1);
    DECL_SPEC s;
    memset(&s, 0, sizeof s);
    s.kind = s.baseKind = (unsigned char)kind;
    s.typeSize = kind == QV_VAR_char ? 1 : 4;
    s.mode = (unsigned char)mode;
    s.specialMark = QV_KEYW_CONSTRUCTOR;
    // The lookup changes vp: it becomes QV_KEYW_hasName_noDef when this scope has no such name,
    // and then word must carry the name id. Otherwise word carries the record that was found.
    int vp = id;
    int rec = QV_compile_get_variablename(t->edt, &vp, QV_SEARCH_LOCAL);
    int word = vp == QV_KEYW_hasName_noDef ? id : rec;
    int p = at + 5;
    unsigned char next;
    if (errors_before)
        *errors_before = t->edt->lineErr;
    return declare_declarator(t->edt, t->pre, &p, t->preCount, vp, &word, &next, &s, nullptr, nullptr, 0, nullptr);
}

// The same name with the same type reports 2086 and hands back the first record; with another type
// it reports 2371 and returns 0, so a caller gets no record to go on with.
TEST_F(DeclTest, RedefinitionsInABlock)
{
    open_layer();
    int first = declare(this, "f;", QV_VAR_int, STMT_MODE_BLOCK);
    ASSERT_NE(first, 0);
    EXPECT_EQ(declare(this, "f;", QV_VAR_int, STMT_MODE_BLOCK), first);
    EXPECT_TRUE(reported(2086, 4)) << errors();
    declare(this, "v;", QV_VAR_int, STMT_MODE_BLOCK);
    EXPECT_EQ(declare(this, "v;", QV_VAR_char, STMT_MODE_BLOCK), 0);
    EXPECT_TRUE(reported(2371, 506)) << errors();
    // A local of an outer block is hidden, not redefined.
    open_layer();
    // The lookup in declare is limited to the innermost layer, so the outer f is not found and a
    // new record is made. The count of 2086 must therefore stay at 1.
    int inner = declare(this, "f;", QV_VAR_int, STMT_MODE_BLOCK);
    EXPECT_NE(inner, first);
    EXPECT_NE(inner, 0);
    EXPECT_EQ(count(2086), 1);
    // A local named like a parameter of its function.
    int param = record("arg", QV_VAR_int, (int)0xE0000008);
    (void)param;
    // Name and type agree with the record just made, yet the message expected is 2082 and not 2086
    // as for two ordinary locals.
    declare(this, "arg;", QV_VAR_int, STMT_MODE_BLOCK);
    EXPECT_EQ(count(2082), 1) << errors();
}

// Separators inside a nested group do not count: in "f(a, b), c)" the scan passes the first comma
// and stops on the one behind the parenthesis. p is left on the separator itself, not after it.
TEST_F(DeclTest, ListSeparatorsAndGroups)
{
    precode("f(a, b), c)");
    int p = 0;
    EXPECT_EQ(skip_to_list_separator(edt, pre, &p, preCount, ')'), ',');
    EXPECT_EQ(p, find_char(',', find_char(')')));
    precode("{1, 2}, c)");
    p = 0;
    EXPECT_EQ(skip_to_list_separator(edt, pre, &p, preCount, ')'), ',');
    EXPECT_EQ(p, find_char(',', find_char('}')));
    precode("a\n+\nb)");
    int line = edt->lineNo;
    p = 0;
    EXPECT_EQ(skip_to_list_separator(edt, pre, &p, preCount, ')'), ')');
    // Both line breaks passed on the way must be added to lineNo.
    EXPECT_EQ(edt->lineNo, line + 2);
    // A group: the position after its closing byte, nested ones passed.
    precode("(int a, int (*b)[2]) rest");
    // The scan starts inside the group, one past its opening byte. The first closing parenthesis
    // belongs to (*b), so the expected end is searched from the bracket onwards.
    p = find_char('(') + 1;
    scan_group_types(edt, pre, &p, preCount, GROUP_PARENS);
    EXPECT_EQ(p, find_char(')', find_char(']')) + 1);
    // A group that never closes: C1075 and the end.
    precode("{ int a; ");
    p = find_char('{') + 1;
    scan_group_types(edt, pre, &p, preCount, GROUP_BRACES);
    EXPECT_EQ(p, preCount);
    EXPECT_EQ(count(1075), 1) << errors();
}
