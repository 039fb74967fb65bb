// Template declarations read from pre-code: the template records they leave
// (chains, parameter counts, name offsets, stored texts), the hand-back of
// explicit specializations, and the rows of out-of-class member definitions.
#include "class_fixture.h"
#include "compiler/class/templates.h"
#include "compiler/decl/statements.h"
#include "compiler/driver/driver.h"

namespace {

class TemplateRecords : public ClassTest {
protected:
    // Reads every `template` declaration of the source in order; the result
    // of each in results.
    std::vector<int> results;
    std::vector<int> kinds;
    std::vector<int> handed;
    void declare_all(const std::string &text)
    {
        source(text);
        int p = 0;
        for (int guard = 0; guard < 64; guard++) {
            int at = next_keyword(p, QV_KEYWORD_template);
            if (at >= preCount)
                break;
            int pos = at + 5;
            int nameOut = 0, kindOut = 0, templ = 0;
            results.push_back(compile_template_declaration(edt, pre, &pos, preCount, &nameOut, 0,
                                                           &kindOut, &templ, -1, 0));
            kinds.push_back(kindOut);
            handed.push_back(templ);
            p = pos > at + 5 ? pos : at + 5;
        }
    }
    int lookup(const char *name)
    {
        int varpos = id(name);
        int rec = QV_compile_get_variablename(edt, &varpos, 0);
        return cls_not_found(varpos) ? 0 : rec;
    }
    const SRCMEM &text_of(int rec)
    {
        return edt->template_srcPointer[QV_VAR_FIELD(edt, rec, VAR_SRCpos, int)];
    }
    int first_param_name(int rec) { return QV_PARA_NAME(edt, rec + VAR_HEAD_SIZE); }
};

} // namespace

// A declaration and a definition make one record: the default of the
// declaration is kept, the body defines it; a second definition is C2953.
TEST_F(TemplateRecords, DeclarationThenDefinitionIsOneRecord)
{
    declare_all("template<class T> class X;\n"
                "template<class T = int> class X { T a; };\n"
                "template<class T> class X {};\n");
    ASSERT_EQ(results.size(), 3u);
    int x = lookup("X");
    ASSERT_GT(x, 0);
    VAR_HEAD *h = QV_var_head(edt, x);
    EXPECT_EQ(h->type, QV_VAR_template);
    EXPECT_EQ(h->bitLen, TEMP_IS_CLASS);
    EXPECT_EQ(h->bitPos, 1) << "defined";
    EXPECT_TRUE(h->state & QV_VSTATE_valued);
    EXPECT_EQ(h->constStars, 1) << "one parameter";
    EXPECT_EQ(h->value, 0);
    EXPECT_EQ(h->lastPos, 0);
    EXPECT_EQ(EXDATlen(edt, x), TEMP_PARAM_RECORD_SIZE);
    EXPECT_NE(QV_get_default_pos(edt, x + VAR_HEAD_SIZE), 0) << "the default is kept";
    EXPECT_EQ(count(2953), 1);
    EXPECT_EQ(edt->qv_stable_cnt, x + THIS_ITEM_LEN(edt, x)) << "the gap is given back";
}

// A partial specialization heads the chain; its VAR_VALUEpos is the
// offset of its `<` in its text, and the primary is found from it.
TEST_F(TemplateRecords, PartialSpecializationChain)
{
    declare_all("template<class T> class X {};\n"
                "template<class T> class X<T*> { int b; };\n");
    int head = lookup("X");
    ASSERT_GT(head, 0);
    int primary = QV_var_head(edt, head)->lastPos;
    ASSERT_GT(primary, 0);
    EXPECT_NE(primary, head);
    EXPECT_EQ(QV_var_head(edt, primary)->value, 0);
    int off = QV_var_head(edt, head)->value;
    const SRCMEM &t = text_of(head);
    ASSERT_GT(off, 0);
    ASSERT_LT(off, t.len);
    EXPECT_EQ(t.buf[off], '<');
    int n = 0;
    EXPECT_EQ(find_primary_template(edt, head, &n), primary);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(errors(), "");
}

// Function templates: texts before the name tell overloads apart; the
// record's VAR_VALUEpos is the name's offset; a second definition C2953.
TEST_F(TemplateRecords, FunctionTemplateOverloadsAndRedefinition)
{
    declare_all("template<class T> int f(T);\n"
                "template<class T> long f(T);\n"
                "template<class T> int f(T) { return 0; }\n"
                "template<class T> int f(T) { return 1; }\n");
    ASSERT_EQ(results.size(), 4u);
    int newest = lookup("f");
    ASSERT_GT(newest, 0);
    EXPECT_EQ(QV_var_head(edt, newest)->bitLen, TEMP_IS_FUNC);
    int older = QV_var_head(edt, newest)->lastPos;
    ASSERT_GT(older, 0) << "two overloads";
    EXPECT_EQ(QV_var_head(edt, older)->lastPos, 0);
    int defined = QV_var_head(edt, older)->bitPos ? older : newest;
    EXPECT_EQ(QV_var_head(edt, defined)->bitPos, 1);
    const SRCMEM &t = text_of(defined);
    int off = QV_var_head(edt, defined)->value;
    ASSERT_GT(off, 0);
    EXPECT_EQ(t.buf[off], QV_HEAD_BYTE_VARIABLE);
    EXPECT_EQ(precode_i32(t.buf + off + 1), id("f"));
    EXPECT_EQ(t.buf[t.len - 1], '}') << "the text ends with the body";
    EXPECT_EQ(QV_var_head(edt, defined)->constStars, 1);
    EXPECT_EQ(EXDATlen(edt, defined), 2 * TEMP_PARAM_RECORD_SIZE) << "template and function parameter";
    EXPECT_EQ(count(2953), 1);
}

// At file scope the text is borrowed from the pre-code (never freed);
// inside an instance text it is a copy the row owns.
TEST_F(TemplateRecords, TextsBorrowedAtFileScopeCopiedInInstances)
{
    declare_all("template<class T> struct A { T v; };\n");
    int a = lookup("A");
    ASSERT_GT(a, 0);
    const SRCMEM &t = text_of(a);
    EXPECT_EQ(t.flag, SRCMEM_BORROWED);
    EXPECT_GE(t.buf, pre);
    EXPECT_LT(t.buf, pre + preCount);
    EXPECT_TRUE(QV_var_head(edt, a)->state & QV_VSTATE_temp_is_struct);

    results.clear();
    edt->templateCnt = 1;
    declare_all("template<class T> struct B { T v; };\n");
    edt->templateCnt = 0;
    int b = lookup("B");
    ASSERT_GT(b, 0);
    const SRCMEM &u = text_of(b);
    EXPECT_EQ(u.flag, SRCMEM_OWNED);
    EXPECT_TRUE(u.buf < pre || u.buf >= pre + preCount);
}

// The pack rule differs between class and function templates.
TEST_F(TemplateRecords, PackNotLast)
{
    declare_all("template<class... A, class B> class Y;\n"
                "template<class... A, class B> void g(B, A...);\n");
    EXPECT_EQ(count(3525), 1);
    EXPECT_GT(lookup("g"), 0);
}

// `template<> class X<int>` stops behind the class key and hands the
// template back; a function form renames its declaration to the instance.
TEST_F(TemplateRecords, ExplicitSpecializationsHandBack)
{
    declare_all("template<class T> class X {};\n"
                "template<> class X<int> { int a; };\n");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(kinds[1], -1);
    EXPECT_EQ(handed[1], lookup("X"));
    EXPECT_EQ(errors(), "");
}

TEST_F(TemplateRecords, FunctionSpecializationNamesTheInstance)
{
    declare_all("template<class T> void f(T) {}\n"
                "template<> void f<int>(int) {}\n");
    ASSERT_EQ(results.size(), 2u);
    int tmpl = lookup("f");
    EXPECT_EQ(edt->class_func_parapos, tmpl);
    ASSERT_GT(edt->class_func_name, 0);
    int second = next_keyword(find_name("f") + 5, QV_KEYWORD_template);
    int name = -1;
    for (int p = second; p < preCount; p++)
        if (pre[p] == QV_HEAD_BYTE_VARIABLE && precode_i32(pre + p + 1) == edt->class_func_name) {
            name = p;
            break;
        }
    ASSERT_GT(name, 0) << "the name token now names the instance";
    int q = name + 5;
    while (q < preCount && pre[q] <= QV_HEAD_SPACE)
        q++;
    EXPECT_EQ(pre[q], '(') << "the explicit argument list is gone";
}

// An out-of-class static member definition becomes one row: its text has
// A<T> folded into the name A; renaming the parameter is recorded.
TEST_F(TemplateRecords, MemberDefinitionRows)
{
    declare_all("template<class T> struct A { static int n; };\n"
                "template<class U> int A<U>::n = 0;\n"
                "template<class T, class U> int A<T>::m = 0;\n");
    int a = lookup("A");
    ASSERT_GT(a, 0);
    int head = QV_VAR_FIELD(edt, a + VAR_HEAD_SIZE, VAR_tempDefaultPos, int);
    ASSERT_GT(head, 0);
    TEMP_STATICV row;
    ASSERT_TRUE(read_member_definition(edt, head, &row));
    EXPECT_EQ(row.lastpos, 0) << "one row: the second definition wrote none";
    EXPECT_EQ(row.tabnum, 1);
    EXPECT_EQ(row.varCnt, 1);
    EXPECT_EQ(row.varbuf[0], id("U"));
    EXPECT_EQ(row.oribuf[0], id("T"));
    EXPECT_EQ(row.varpos, id("n"));
    EXPECT_EQ(row.eleName, id("A"));
    EXPECT_EQ(row.eleParapos, a);
    EXPECT_EQ(row.temp_defFlag, 0);
    ASSERT_GE(row.srcdat, 0);
    ASSERT_LT(row.srcdat, edt->template_srccnt);
    const SRCMEM &t = edt->template_srcPointer[row.srcdat];
    EXPECT_EQ(t.len, row.len);
    EXPECT_EQ(t.buf[row.namepos], QV_HEAD_BYTE_VARIABLE);
    EXPECT_EQ(precode_i32(t.buf + row.namepos + 1), id("A"));
    int after = row.namepos + 5;
    while (after < t.len && t.buf[after] <= QV_HEAD_SPACE)
        after++;
    EXPECT_EQ(t.buf[after], ':') << "A<U> became one name token";
    EXPECT_EQ(precode_i32(t.buf + row.ipos + 1), id("n"));
    EXPECT_EQ(t.buf[t.len - 1], ';');
    EXPECT_EQ(count(2977), 1);
}

// An explicit instantiation hands its template back negated.
TEST_F(TemplateRecords, FunctionInstantiationNegatesTheTemplate)
{
    declare_all("template<class T> void f(T) {}\n"
                "template void f<int>(int);\n");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(edt->class_func_parapos, -lookup("f"));
    EXPECT_GT(edt->class_func_name, 0);
}

// A friend template defined in a class is kept with its `friend` word
// blanked and becomes an ordinary template once the class is complete.
TEST_F(TemplateRecords, FriendTemplateDefinitionIsDeferred)
{
    source("struct S { template<class T> friend int g(T) { return 1; } };\nint z_;\n");
    int friendAt = find_name("friend");
    ASSERT_GT(friendAt, 0);
    int pos = 0, size = 0;
    edt->pCmem = &edt->qv_CodeFunc;
    compile_statements(edt, pre, &pos, preCount, &edt->qv_CodeFunc, &size, NULL, 0, 0, NULL,
                       STMT_MODE_FILE);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(pre[friendAt + i], QV_HEAD_SPACE);
    int g = lookup("g");
    ASSERT_GT(g, 0);
    EXPECT_EQ(QV_var_head(edt, g)->type, QV_VAR_template);
    EXPECT_EQ(QV_var_head(edt, g)->bitLen, TEMP_IS_FUNC);
    EXPECT_EQ(errors(), "");
}

// A member function named through the class's template-id is a row
// compiled per instance (a const one is no non-member: no C2270); a
// template-id in the return type qualifies no
// declarator, so that function is a function template of its own.
TEST_F(TemplateRecords, MemberFunctionsThroughTheTemplateIdAreRows)
{
    declare_all("template<class T> struct A { T get() const; typedef T type; };\n"
                "template<class T> T A<T>::get() const { return 0; }\n"
                "template<class T> typename A<T>::type pick(T v) { return v; }\n");
    int a = lookup("A");
    ASSERT_GT(a, 0);
    TEMP_STATICV row;
    ASSERT_TRUE(read_member_definition(edt, QV_VAR_FIELD(edt, a + VAR_HEAD_SIZE, VAR_tempDefaultPos, int),
                                       &row));
    EXPECT_EQ(row.tempType, 1);
    EXPECT_EQ(row.varpos, id("get"));
    EXPECT_EQ(row.lastpos, 0);
    EXPECT_EQ(edt->template_srcPointer[row.srcdat].buf[row.len - 1], '}');
    int pick = lookup("pick");
    ASSERT_GT(pick, 0);
    EXPECT_EQ(QV_var_head(edt, pick)->type, QV_VAR_template);
    EXPECT_EQ(QV_var_head(edt, pick)->bitLen, TEMP_IS_FUNC);
    EXPECT_EQ(lookup("get"), 0) << "no function template named get";
    EXPECT_EQ(errors(), "");
}

// The snapshot of the system headers keeps template texts and member rows
// by position: a restored context finds the same record, the same text in
// the row it names, and the member row's text through its row index (the
// borrowed text of the source is stored as a copy).
TEST_F(TemplateRecords, SnapshotKeepsTextsAndMemberRows)
{
    edt->is_compiling_qv_header = 1;
    declare_all("template<class T> struct A { static int n; };\n"
                "template<class T> int A<T>::n = 3;\n");
    edt->is_compiling_qv_header = 0;
    declare_all("template<class T> T id(T v) { return v; }\n");
    int a = lookup("A"), f = lookup("id");
    ASSERT_GT(a, 0);
    ASSERT_GT(f, 0);
    EXPECT_EQ(text_of(a).flag, SRCMEM_OWNED);
    EXPECT_EQ(text_of(f).flag, SRCMEM_BORROWED);
    int head = QV_VAR_FIELD(edt, a + VAR_HEAD_SIZE, VAR_tempDefaultPos, int);
    TEMP_STATICV row;
    ASSERT_TRUE(read_member_definition(edt, head, &row));
    std::string rowText((const char *)edt->template_srcPointer[row.srcdat].buf, (size_t)row.len);
    std::string aText((const char *)text_of(a).buf, (size_t)text_of(a).len);
    std::string fText((const char *)text_of(f).buf, (size_t)text_of(f).len);

    int len = 0, fileLen = 0;
    unsigned char *snap = write_header_snapshot(edt, &len);
    ASSERT_NE(snap, nullptr);
    unsigned char *file = make_support_file(snap, len, &fileLen);
    free(snap);
    ASSERT_NE(file, nullptr);
    QVPP *other = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cm = {};
    char src[] = "#define QVNOH\n";
    QV_compile_begin(other, src, (int)strlen(src), &cm, NULL, 0, 0, 0, -1);
    ASSERT_EQ(load_header_snapshot(other, file, fileLen), 1);
    free(file);
    ASSERT_EQ(QV_var_head(other, a)->type, QV_VAR_template);
    const SRCMEM &ra = other->template_srcPointer[QV_VAR_FIELD(other, a, VAR_SRCpos, int)];
    const SRCMEM &rf = other->template_srcPointer[QV_VAR_FIELD(other, f, VAR_SRCpos, int)];
    EXPECT_EQ(std::string((const char *)ra.buf, (size_t)ra.len), aText);
    EXPECT_EQ(std::string((const char *)rf.buf, (size_t)rf.len), fText);
    EXPECT_EQ(rf.flag, SRCMEM_OWNED) << "restored as the context's own copy";
    TEMP_STATICV restored;
    ASSERT_TRUE(read_member_definition(other, QV_VAR_FIELD(other, a + VAR_HEAD_SIZE, VAR_tempDefaultPos, int),
                                       &restored));
    EXPECT_EQ(restored.srcdat, row.srcdat);
    EXPECT_EQ(std::string((const char *)other->template_srcPointer[restored.srcdat].buf, (size_t)restored.len),
              rowText);
    compile_close(other);
    free(other);
}
