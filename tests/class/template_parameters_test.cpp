// Template parameter lists and function template parameter lists read into
// parameter records from pre-code, and the comparison of two such lists.
#include "class_fixture.h"
#include "compiler/class/templates.h"

namespace {

// Result of one parser run. `records` holds offsets into the stable area, not pointers, and `pack`
// is the parser's return value, an offset of the same kind or 0. `pos` ends on the token behind
// the closing bracket, and `next` is that token's first byte.
struct ParsedList {
    std::vector<int> records;
    int pack = 0;
    int pos = 0;
    unsigned char next = 0;
    int hasDefault = 0;
    unsigned int state = 0;
};

// The tests share the pre-code set up by source(), the stable record area and the accumulated
// error text. Records stay usable after the next source(), which lets a test parse one list, load
// a second text and compare the two. The pre-code does not stay, so texts needed later are copied.
class TemplateParams : public ClassTest {
protected:
    // Reads the list that opens at the first `open` byte at or after from.
    ParsedList parse(char open, int from = 0, int tparams = 0, int tcount = 0)
    {
        ParsedList r;
        int at = find_char(open, from);
        // gtest's ASSERT macros need a void function, so a missing bracket is recorded as a
        // failure here and the helper still returns a list.
        EXPECT_GE(at, 0);
        r.pos = at + 1;
        // The parser hands back no list of its records, so the growth of the stable area from this
        // mark is taken to be the list. Whatever else the parser stored there would be counted as
        // parameters too.
        int first = edt->qv_stable_cnt;
        r.pack = parse_template_parameter_list(edt, pre, &r.pos, preCount, &r.next, &r.hasDefault,
                                               &r.state, open == '<' ? '>' : ')', tparams, tcount);
        // Steps through the growth in whole records; a rest shorter than one record is left out.
        // Growth of three record sizes gives three offsets, the first equal to `first`.
        for (int p = first; p + TEMP_PARAM_RECORD_SIZE <= edt->qv_stable_cnt; p += TEMP_PARAM_RECORD_SIZE)
            r.records.push_back(p);
        return r;
    }
    // The template list at the start and the function list behind it.
    ParsedList parse_function(ParsedList *outer)
    {
        *outer = parse('<');
        // The function list needs the template's parameters to recognise names such as T. They are
        // passed as the offset of the first record and a count of records, not bytes. An empty
        // template list passes 0 and 0.
        int first = outer->records.empty() ? 0 : outer->records[0];
        return parse('(', outer->pos, first, (int)outer->records.size());
    }
    // The diagnostics written since errors() had mark characters.
    std::string since(size_t mark) { std::string e = errors(); return mark < e.size() ? e.substr(mark) : ""; }
    int count_in(const std::string &text, int errNo) { return count_occurrences(text, message_key(errNo)); }
    // A template record named name over the records of l (its parameters).
    int make_template(const char *name, const ParsedList &l)
    {
        // The size is in bytes here, while the count stored in the head below is in records. The
        // parameters end up directly behind the template's head, where MergingDefaults addresses
        // them.
        int bytes = (int)l.records.size() * TEMP_PARAM_RECORD_SIZE;
        int rec = QV_compile_create_variable(edt, id(name), 1, l.records.empty() ? 0 : l.records[0], bytes);
        QV_var_head(edt, rec)->type = QV_var_head(edt, rec)->baseType = QV_VAR_template;
        // The count is kept in one byte, so it can represent at most 255 parameters.
        QV_VAR_FIELD(edt, rec, VAR_TypeNumPos, unsigned char) = (unsigned char)l.records.size();
        return rec;
    }
    VAR_HEAD *head(int rec) { return QV_var_head(edt, rec); }
    int name(int rec) { return QV_PARA_NAME(edt, rec); }
    // The stored default of rec as the kind and value of its first token.
    int default_int(int rec)
    {
        // Defaults live in a text buffer shared through edt, and a record holds only an offset
        // into it. Two sentinels keep failures apart from real values: -1000 means no default is
        // stored, -2000 means its first token is not of the integer kind.
        int off = QV_get_default_pos(edt, rec);
        if (off <= 0)
            return -1000;
        // The four bytes before a default text hold its length, so an offset points at the text
        // itself and the length is read at offset - 4.
        int len = precode_i32(edt->arg_defPtr + off - 4);
        int value[2] = { 0, 0 };
        int p = 0;
        int kind = classify_next_token(edt, edt->arg_defPtr + off, &p, len, value);
        return kind == 3 ? value[0] : -2000;
    }
    // The kept text of a kind-24 record.
    const SRCMEM *text(int rec)
    {
        // For a parameter kept as text, structPos is a row number in the table of kept sources,
        // not a record offset. The range check turns a record without a valid row into nullptr,
        // which the caller asserts on.
        int row = head(rec)->structPos;
        return row >= 0 && row < edt->template_srccnt ? &edt->template_srcPointer[row] : nullptr;
    }
};

TEST_F(TemplateParams, TypeAndValueParameters)
{
    source("template<class T, T v = 3, typename U, int N, const char *s, bool b, "
           "template<class> class C = X> x");
    ParsedList l = parse('<');
    ASSERT_EQ(l.records.size(), 7u) << errors();
    EXPECT_EQ(errors(), "");
    // `T v` gets the kind QV_VAR_mac because its type is another parameter. The template template
    // parameter C is recorded like a type parameter. `bool` is stored as unsigned char and told
    // apart by structPos. For `const char *s`, constStars 1 marks the pointed-to char as const,
    // not the pointer.
    struct { int kind; const char *name; int stars; int cst; int index; } rows[] = {
        { QV_VAR_typename, "T", 0, 0, 0 }, { QV_VAR_mac, "v", 0, 0, 0 },
        { QV_VAR_typename, "U", 0, 0, 0 }, { QV_VAR_int, "N", 0, 0, 0 },
        { QV_VAR_char, "s", 1, 1, 0 },     { QV_VAR_uchar, "b", 0, 0, 0 },
        { QV_VAR_typename, "C", 0, 0, 0 },
    };
    for (size_t i = 0; i < l.records.size(); i++) {
        int r = l.records[i];
        EXPECT_EQ(head(r)->type, rows[i].kind) << i;
        EXPECT_EQ(head(r)->baseType, rows[i].kind) << i;
        EXPECT_EQ(name(r), id(rows[i].name)) << i;
        EXPECT_EQ(head(r)->stars, rows[i].stars) << i;
        EXPECT_EQ(head(r)->constStars, rows[i].cst) << i;
        EXPECT_EQ(head(r)->value, 0) << i;
        EXPECT_EQ(head(r)->size, 0) << i;
    }
    // The low byte of lastPos holds the position of the parameter that gives the type, so `T v`
    // refers to T by 0. Renaming T therefore changes nothing in v's record.
    EXPECT_EQ(head(l.records[1])->lastPos & 0xFF, 0) << "typed by parameter 0";
    EXPECT_EQ(default_int(l.records[1]), 3);
    EXPECT_EQ(head(l.records[5])->structPos, QV_VTYPE_bool);
    EXPECT_NE(QV_get_default_pos(edt, l.records[6]), 0);
    EXPECT_EQ(QV_get_default_pos(edt, l.records[0]), 0);
    // The flag concerns the list as a whole: v and C have defaults, T has none, and it is still
    // set.
    EXPECT_EQ(l.hasDefault, 1);
    EXPECT_EQ(l.pack, 0);
    EXPECT_EQ(pre[l.pos], QV_HEAD_BYTE_VARIABLE) << "on the token behind `>`";
    EXPECT_EQ(l.next, QV_HEAD_BYTE_VARIABLE);
}

TEST_F(TemplateParams, EvaluatedValueTypes)
{
    source("enum E { a, b }; typedef int Fn(int);\n"
           "template<enum E e, E f, unsigned long g, wchar_t w, enum class F : char { c } v, Fn h> x");
    // Compiles just the text before the `template` keyword, so that E and Fn are known when the
    // list names them.
    int pos = 0, size = 0;
    compile_statements(edt, pre, &pos, next_keyword(0, QV_KEYWORD_template), &edt->qv_CodeFunc, &size, NULL,
                       0, 0, NULL, STMT_MODE_FILE);
    ASSERT_EQ(errors(), "");
    // The variable goes in as a name and comes back as the lookup status, so it has to be loaded
    // again before the search for F.
    int varpos = id("E");
    int e = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
    ASSERT_FALSE(cls_not_found(varpos));
    // A scan with null outputs runs first and defines F. parse() counts the growth of the stable
    // area as parameters, so the enumeration has to exist before the list is read for the record
    // count of 6 to hold.
    int at = find_char('<') + 1, scan = at;
    parse_template_parameter_list(edt, pre, &scan, preCount, nullptr, nullptr, nullptr, '>', 0, 0);
    varpos = id("F");
    int f = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
    ASSERT_FALSE(cls_not_found(varpos)) << "the scan defines an enumeration written in the list\n" << errors();
    ASSERT_GT(f, e);
    ParsedList l = parse('<');
    ASSERT_EQ(l.records.size(), 6u) << errors();
    // An enumeration parameter takes the base kind of its enumeration and keeps the enumeration's
    // record in structPos. `unsigned long` shares its kind with unsigned int and differs by a
    // state bit; `wchar_t` shares its kind with unsigned short and differs by structPos.
    struct { int kind; int cls; unsigned int state; } rows[] = {
        { cls_base_kind(edt, e), e, 0 }, { cls_base_kind(edt, e), e, 0 },
        { QV_VAR_uint, 0, QV_VSTATE_long }, { QV_VAR_ushort, QV_VTYPE_wchar_t, 0 },
        { cls_base_kind(edt, f), f, 0 }, { QV_VAR_func, 0, 0 },
    };
    for (size_t i = 0; i < l.records.size(); i++) {
        EXPECT_EQ(head(l.records[i])->type, rows[i].kind) << i;
        EXPECT_EQ(head(l.records[i])->structPos, rows[i].cls) << i;
        EXPECT_EQ(head(l.records[i])->state, rows[i].state) << i;
    }
    // The fifth parameter defines F and the enumerator c before its own name, and v is the name
    // that must be recorded.
    EXPECT_EQ(name(l.records[4]), id("v"));
    EXPECT_EQ(head(l.records[5])->stars, 1) << "a function parameter is its pointer";
    EXPECT_NE(head(l.records[5])->funcRet, 0);
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateParams, PacksAndTheRecordReturned)
{
    // The return value is not a sign that a pack exists. It names a pack that has another
    // parameter behind it, so a trailing pack gives 0 although its record carries the pack bit,
    // which the loop below counts separately.
    struct { const char *src; int packIndex; } rows[] = {
        { "template<class... A, class B> x", 0 },   // pack followed: returned
        { "template<class A, class... B> x", -1 },  // last: 0
        { "template<int... N> x", -1 },
    };
    for (auto &row : rows) {
        source(row.src);
        ParsedList l = parse('<');
        ASSERT_FALSE(l.records.empty()) << row.src;
        EXPECT_EQ(l.pack, row.packIndex < 0 ? 0 : l.records[row.packIndex]) << row.src;
        int packs = 0;
        for (int r : l.records)
            packs += (head(r)->state & QV_VSTATE_moreargs) != 0;
        EXPECT_EQ(packs, 1) << row.src;
        EXPECT_EQ(errors(), "") << row.src;
    }
}

TEST_F(TemplateParams, ListErrors)
{
    // The record counts show where reading stops. A repeated name still gets its record, giving 2,
    // while a reserved word used as a name gets none: `class T, int for` leaves only T.
    struct { const char *src; int error; int records; const char *text; } rows[] = {
        { "template<class T, class T> x", 2573, 2, "parameter 1" },
        { "template<class T, int for> x", 2115, 1, nullptr },
        { "template<class while> x", 2115, 0, nullptr },
        { "template<class *T> x", 2059, 1, nullptr },
        { "template<class T*> x", 2143, 1, nullptr },
        { "template<class T, class U", 2143, 2, nullptr },
        { "template<class T; class U> x", 2143, 2, nullptr },
    };
    for (auto &row : rows) {
        // The error text grows over the rows, so the length before the row is kept and only what
        // follows it is examined.
        size_t mark = errors().size();
        source(row.src);
        ParsedList l = parse('<');
        std::string e = since(mark);
        // Exactly one message of the expected number is required; other messages of the row are
        // not checked here.
        EXPECT_EQ(count_in(e, row.error), 1) << row.src << "\n" << e;
        EXPECT_EQ((int)l.records.size(), row.records) << row.src;
        if (row.text) {
            EXPECT_NE(e.find(row.text), std::string::npos) << e;
        }
    }
}

TEST_F(TemplateParams, ScanCreatesAndReportsNothing)
{
    // The text holds a repeated name and `int int`, so a scan that reported or stored anything
    // would show up in the comparisons below.
    source("template<class T, class T, int int> x");
    int at = find_char('<') + 1;
    // Position, stable count and line number are saved because a caller reads the same list again
    // after a scan, starting from an unchanged state.
    int pos = at, cnt = edt->qv_stable_cnt, line = edt->lineNo;
    parse_template_parameter_list(edt, pre, &pos, preCount, nullptr, nullptr, nullptr, '>', 0, 0);
    EXPECT_EQ(pos, at);
    EXPECT_EQ(edt->qv_stable_cnt, cnt);
    EXPECT_EQ(edt->lineNo, line);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(edt->nowr_warn, 0);
}

TEST_F(TemplateParams, FunctionParameterForms)
{
    int cls = record("A", QV_VAR_typedef, QV_VAR_class);
    // The class record refers to itself through structPos, the form in which a class is told from
    // a typedef of it.
    head(cls)->structPos = cls;
    source("template<class T, int N> void f(const T &a, T *const *b, int n, T c[3], void (*g)(T), "
           "vector<T> v, T::X x, T &&r, int A::*m, T A::*t, ...) {}");
    ParsedList outer;
    ParsedList l = parse_function(&outer);
    // The list has eleven entries but ten records: the closing `...` adds none and shows up in
    // l.state instead.
    ASSERT_EQ(l.records.size(), 10u) << errors();
    EXPECT_EQ(errors(), "");
    int vector = id("vector");
    // Types built directly on T use QV_VAR_mac, and a reference counts as one star plus a state
    // bit. Forms kept as QV_VAR_pos are told apart by value: -1 for the array, -2 for the function
    // pointer, the template's name for `vector<T>`. In `T *const *b`, constStars 1 marks the
    // pointer that b points at.
    struct { int kind; const char *name; int stars; int cst; unsigned int state; int value; } rows[] = {
        { QV_VAR_mac, "a", 1, 1, QV_VSTATE_refvar, 0 },
        { QV_VAR_mac, "b", 2, 1, 0, 0 },
        { QV_VAR_int, "n", 0, 0, 0, 0 },
        { QV_VAR_pos, "c", 0, 0, 0, -1 },
        { QV_VAR_pos, nullptr, 0, 0, 0, -2 },
        { QV_VAR_pos, "v", 0, 0, 0x10000000u, vector },
        { QV_VAR_none, "x", 0, 0, 0, 0 },
        { QV_VAR_mac, "r", 1, 0, QV_VSTATE_2refvar, 0 },
        { QV_VAR_int, "m", 1, 0, 0, 0 },
        { QV_VAR_mac, "t", 1, 0, 0, 0 },
    };
    for (size_t i = 0; i < l.records.size(); i++) {
        int r = l.records[i];
        EXPECT_EQ(head(r)->type, rows[i].kind) << i;
        // The function pointer's record has -2 in its name field; its name g is found only in the
        // kept text.
        EXPECT_EQ(name(r), rows[i].name ? id(rows[i].name) : -2) << i;
        if (rows[i].kind != QV_VAR_pos) {
            EXPECT_EQ(head(r)->stars, rows[i].stars) << i;
            EXPECT_EQ(head(r)->constStars, rows[i].cst) << i;
        }
        // The mask limits the check to the reference bits and the bit set for `vector<T>`. The
        // member pointers m and t carry a further bit that would break an equality test on the
        // whole state, so it is tested below.
        EXPECT_EQ(head(r)->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar | 0x10000000u), rows[i].state) << i;
        EXPECT_EQ(head(r)->value, rows[i].value) << i;
    }
    EXPECT_EQ(head(l.records[0])->lastPos & 0xFF, 0);
    // `T::X` also refers to T by position 0, although its kind is QV_VAR_none and no type is known
    // yet.
    EXPECT_EQ(head(l.records[6])->lastPos & 0xFF, 0);
    for (int i : { 8, 9 }) {
        EXPECT_TRUE(head(l.records[i])->state & QV_VSTATE_elementptr) << i;
        EXPECT_EQ(head(l.records[i])->structParent, cls) << "member pointer of A";
    }
    // The text of `void (*g)(T)` is kept because its type depends on T. It runs from `void` to the
    // last `)`, without the comma behind it.
    const SRCMEM *g = text(l.records[4]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->flag, SRCMEM_OWNED);
    EXPECT_EQ(g->buf[0], QV_HEAD_BYTE_VARIABLE) << "the text starts at the parameter's first token";
    EXPECT_EQ(g->buf[g->len - 1], ')') << "and ends with its last";
    EXPECT_EQ(l.state, 0x40u) << "variadic";
    EXPECT_EQ(l.next, '{');
}

TEST_F(TemplateParams, FunctionParameterErrors)
{
    // Parameters are counted from 1 in the messages: in `T a = 1, T b` it is b, the second, that
    // lacks a default. The two pack rows are opposites, expanding a T that is no pack and using a
    // pack T without expanding it.
    struct { const char *src; int error; const char *text; } rows[] = {
        { "template<class T> void f(T a = 1, T b);", 2548, "parameter 2" },
        { "template<class T> void f(T... a);", 3543, "T..." },
        { "template<class... T> void f(T a);", 3520, nullptr },
        { "template<class T> void f(const const T a);", 4114, "const" },
        { "template<class T> void f(T a, T a);", 2573, "parameter 1" },
    };
    for (auto &row : rows) {
        size_t mark = errors().size();
        source(row.src);
        ParsedList outer;
        parse_function(&outer);
        std::string e = since(mark);
        EXPECT_EQ(count_in(e, row.error), 1) << row.src << "\n" << e;
        if (row.text) {
            EXPECT_NE(e.find(row.text), std::string::npos) << e;
        }
    }
    // The counterpart of the first row: the same gap in the defaults, but in a template list.
    size_t mark = errors().size();
    source("template<class T = int, class U> x");
    parse('<');
    EXPECT_EQ(since(mark), "") << "a `<...>` list does not ask for later defaults";
}

TEST_F(TemplateParams, ComparingLists)
{
    // Mode -1 only asks and writes nothing; with 0 or 1 a mismatch is reported as 3855. Names do
    // not matter: `T v` and `U w` agree because both are typed by parameter 0. A default given
    // twice is reported in mode 0, yet the result stays 1, since the lists themselves match.
    struct { const char *old; const char *now; int mode; int result; int c3855; int c2573; } rows[] = {
        { "template<class T> x", "template<class U> x", -1, 1, 0, 0 },
        { "template<class T> x", "template<class U> x", 0, 1, 0, 0 },
        { "template<class T> x", "template<int N> x", -1, 0, 0, 0 },
        { "template<class T> x", "template<int N> x", 0, 0, 1, 0 },
        { "template<class T, int N> x", "template<class T, long N> x", 1, 0, 1, 0 },
        { "template<class T, T v> x", "template<class U, U w> x", -1, 1, 0, 0 },
        { "template<class T, const char *p> x", "template<class T, char *p> x", -1, 0, 0, 0 },
        { "template<class T = int> x", "template<class T = int> x", 0, 1, 0, 1 },
        { "template<class T = int> x", "template<class T = int> x", -1, 1, 0, 0 },
    };
    for (auto &row : rows) {
        source(row.old);
        ParsedList o = parse('<');
        int tmpl = make_template("X", o);
        source(row.now);
        ParsedList n = parse('<');
        // Taken after both lists are parsed, so that only messages of the comparison are counted.
        size_t mark = errors().size();
        // The old list is given by its template and a size in bytes, the new one by its first
        // record alone.
        int r = compare_template_parameters(edt, tmpl, (int)o.records.size() * TEMP_PARAM_RECORD_SIZE, pre,
                                            n.records[0], row.mode);
        std::string e = since(mark);
        EXPECT_EQ(r, row.result) << row.old << " / " << row.now << " mode " << row.mode;
        EXPECT_EQ(count_in(e, 3855), row.c3855) << row.old << " / " << row.now << "\n" << e;
        EXPECT_EQ(count_in(e, 2573), row.c2573) << row.old << " / " << row.now << "\n" << e;
    }
}

TEST_F(TemplateParams, MergingDefaults)
{
    source("template<class T, class U = int, class V = char> x");
    ParsedList o = parse('<');
    int tmpl = make_template("X", o);
    // The template's own parameters start right behind its head and are changed in place by the
    // comparison, so the checks below read these records and not those in `o`.
    int first = tmpl + VAR_HEAD_SIZE;
    auto rec = [&](int i) { return first + i * TEMP_PARAM_RECORD_SIZE; };
    int uDefault = QV_get_default_pos(edt, rec(1)), vDefault = QV_get_default_pos(edt, rec(2));
    // This field of the first parameter belongs to the template as a whole. Replacing the
    // parameter records would overwrite it unless it is carried over, and the marker value 4321
    // shows that it is.
    QV_VAR_FIELD(edt, first, VAR_tempDefaultPos, int) = 4321; // head of member-definition rows

    source("template<class A = long, class B, class C> x");
    ParsedList redeclared = parse('<');
    int tDefault = QV_get_default_pos(edt, redeclared.records[0]);
    // Mode 0 merges: T had no default and gets `long`, while U and V keep theirs because B and C
    // bring none.
    EXPECT_EQ(compare_template_parameters(edt, tmpl, 3 * TEMP_PARAM_RECORD_SIZE, pre, redeclared.records[0], 0), 1);
    EXPECT_EQ(QV_get_default_pos(edt, rec(0)), tDefault) << "a redeclaration adds its defaults";
    EXPECT_EQ(QV_get_default_pos(edt, rec(1)), uDefault);
    EXPECT_EQ(name(rec(0)), id("T")) << "and keeps the names";

    source("template<class P, class Q, class R> x");
    ParsedList defined = parse('<');
    // Mode 1 takes over the definition's records, so T becomes P. The definition has no defaults
    // itself, and those gathered from the two earlier declarations must survive, including the one
    // T received from the redeclaration.
    EXPECT_EQ(compare_template_parameters(edt, tmpl, 3 * TEMP_PARAM_RECORD_SIZE, pre, defined.records[0], 1), 1);
    EXPECT_EQ(name(rec(0)), id("P")) << "a definition's records replace the old ones";
    EXPECT_EQ(QV_get_default_pos(edt, rec(0)), tDefault) << "old defaults are put back";
    EXPECT_EQ(QV_get_default_pos(edt, rec(2)), vDefault);
    EXPECT_EQ(QV_VAR_FIELD(edt, first, VAR_tempDefaultPos, int), 4321);
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateParams, TokenTexts)
{
    source("namespace N { struct C {}; struct D {}; }\n");
    int at = 0, size = 0;
    compile_statements(edt, pre, &at, preCount, &edt->qv_CodeFunc, &size, NULL, 0, 0, NULL, STMT_MODE_FILE);
    ASSERT_EQ(errors(), "");
    // The template's parameters are U, V; the other list's are T, S.
    source("template<class U, class V> x");
    // The two lists are set up so that T pairs with U and S with V by position. The comparison
    // gets the second through the template and the first through its first record.
    ParsedList b = parse('<');
    int tmpl = make_template("Y", b);
    source("template<class T, class S> x");
    ParsedList a = parse('<');
    // The result is 0 for equal and 1 for different. With renaming, `S<T>` and `V<U>` agree as
    // positions 1, 0 on both sides, but T against V is 0 against 1. Array bounds are compared by
    // value: 1+2 equals 3 and 4/2 equals 2. Without renaming, T and U are simply different names.
    struct { const char *a; const char *b; int renamed; int differ; } rows[] = {
        { "T *", "U *", 1, 0 },
        { "T *", "U *", 0, 1 },
        { "S<T>", "V<U>", 1, 0 },
        { "T", "V", 1, 1 },         // not at the same place
        { "A[3][2]", "A[1+2][4/2]", 0, 0 },
        { "A[3]", "A[4]", 0, 1 },
        { "int", "long", 0, 1 },
        { "f(int)", "f(int", 0, 1 },
        { "N::C *", "::N::C *", 0, 0 },   // qualified names by what they name
        { "N::C", "N::D", 0, 1 },
    };
    for (auto &row : rows) {
        source(row.a);
        std::vector<unsigned char> ta(pre, pre + preCount);
        // Sixteen zero bytes follow each copy as room for reading past the end; the lengths passed
        // below leave them out.
        ta.resize(ta.size() + 16, 0);
        source(row.b);
        std::vector<unsigned char> tb(pre, pre + preCount);
        tb.resize(tb.size() + 16, 0);
        int r = compare_token_texts(edt, ta.data(), (int)ta.size() - 16, tb.data(), (int)tb.size() - 16,
                                    row.renamed ? tmpl : 0, a.records[0]);
        EXPECT_EQ(r, row.differ) << row.a << " / " << row.b;
    }
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateParams, NestedParameterNames)
{
    source("<class T, int N, template<class> class C, T v = 3, class... P> tail");
    // The names are appended to a shared buffer, so the count before the call marks where this
    // list begins.
    int before = edt->fun_acnt;
    unsigned char last = 0;
    int lastName = 0;
    int p = collect_template_parameter_names(edt, pre, 0, preCount, &last, &lastName);
    std::vector<int> names(edt->fun_abuf + before, edt->fun_abuf + edt->fun_acnt);
    // The parameter list inside `template<class>` and the default `= 3` contribute no names; C
    // itself does.
    EXPECT_EQ(names, (std::vector<int>{ id("T"), id("N"), id("C"), id("v"), id("P") }));
    EXPECT_EQ(last, '>');
    // The returned position is on the closing `>`, not behind it, unlike the position parse() ends
    // with.
    EXPECT_EQ(pre[p], '>');
    EXPECT_EQ(lastName, id("P"));
}

TEST_F(TemplateParams, TypeTexts)
{
    int k = record("K", QV_VAR_typedef, QV_VAR_struct);
    QV_var_head(edt, k)->structPos = k;
    int l = record("L", QV_VAR_typedef, QV_VAR_struct);
    // L is a typedef: its structPos names K's record instead of its own, so the text `L` resolves
    // to K.
    QV_var_head(edt, l)->structPos = k;
    int r = record("R", QV_VAR_typedef, QV_VAR_struct, 4, 1);
    QV_var_head(edt, r)->structPos = k;
    // An instance named "Vec<" INT 3 ">" of the template Vec, and a typedef of it.
    int vec = record("Vec", QV_VAR_template, QV_VAR_template);
    // The key contains zero bytes, because the 3 is stored as four bytes after its head byte. It
    // therefore has to be hashed with an explicit length and not as a C string.
    unsigned char key[] = { 'V', 'e', 'c', '<', QV_HEAD_BYTE_INT, 3, 0, 0, 0, '>' };
    int instanceName = QV_hashAddA(&edt->qv_hashptr, (const char *)key, (int)sizeof key);
    int inst = QV_compile_create_variable(edt, instanceName, 1, 0, 0);
    QV_var_head(edt, inst)->type = QV_VAR_typedef;
    QV_var_head(edt, inst)->baseType = QV_VAR_class;
    QV_var_head(edt, inst)->structPos = inst;
    int v = record("V3", QV_VAR_typedef, QV_VAR_class);
    QV_var_head(edt, v)->structPos = inst;
    // R also points at K but resolves to itself, so not every typedef is followed to its class. An
    // unknown name gives 0. V3 leads to an instance, and the result is then the template Vec, with
    // the text rewritten to show the arguments.
    struct { const char *text; int record; int normalized; } rows[] = {
        { "K", k, 0 }, { "L", k, 0 }, { "R", r, 0 }, { "Nothing", 0, 0 }, { "V3", vec, 1 },
    };
    for (auto &row : rows) {
        source(row.text);
        // Both the text pointer and the ownership flag are passed by address, so the call may
        // change either. A heap copy is handed in, and afterwards whatever pointer is left is
        // freed only if the flag is still set.
        unsigned char *text = (unsigned char *)malloc((size_t)preCount + 16);
        memcpy(text, pre, (size_t)preCount);
        memset(text + preCount, 0, 16);
        int length = preCount, owned = 1, out = 0;
        unsigned char next = 0;
        EXPECT_EQ(resolve_type_text(edt, &text, &out, &length, &next, &owned, nullptr), row.record) << row.text;
        // The name token takes 5 bytes, a head byte and a four-byte id. The argument part takes 7:
        // `<`, five bytes for the integer and `>`. `V3` thus grows from 5 to 12 bytes, and `out`
        // stops at 5, on the `<`.
        if (row.normalized) {
            // Vec <INT 3>: the name token, then the key's argument part.
            ASSERT_EQ(length, 5 + 7);
            EXPECT_EQ(text[0], QV_HEAD_BYTE_VARIABLE);
            EXPECT_EQ(precode_i32(text + 1), id("Vec"));
            EXPECT_EQ(memcmp(text + 5, key + 3, 7), 0);
            EXPECT_EQ(next, '<');
            EXPECT_EQ(out, 5);
        }
        if (owned)
            free(text);
    }
}

} // namespace

