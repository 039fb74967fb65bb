// Instance texts: small template texts rewritten with hand-made arguments
// and compared token by token (rendered as words, with `#` for a record).
#include "class_fixture.h"
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "compiler/class/templates.h"

class TemplateRewrite : public ClassTest {
protected:
    TEMPLATE_TEXT out = {};

    void TearDown() override
    {
        free(out.bytes);
        ClassTest::TearDown();
    }

    ARGDATA type_arg(const char *param, int base, int stars = 0, unsigned int state = 0, int cls = 0)
    {
        ARGDATA a;
        memset(&a, 0, sizeof a);
        a.atrv.varType = QV_VAR_typedef;
        a.atrv.varBaseType = (unsigned char)base;
        a.atrv.varStars = (unsigned char)stars;
        a.atrv.varState = state;
        a.atrv.varStructpos = cls;
        a.atrv.varpos = id(param);
        return a;
    }
    ARGDATA absent(const char *param)
    {
        ARGDATA a;
        memset(&a, 0, sizeof a);
        a.atrv.varType = QV_VAR_none;
        a.atrv.varpos = id(param);
        a.has_more = 1;
        return a;
    }
    // A template record whose parameter packName (if any) is a pack.
    int template_record(const char *name, const char *packName)
    {
        int scratch = edt->qv_stable_cnt + 2 * VAR_BLANK_HEAD;
        if (scratch + 2 * VAR_BLANK_HEAD >= edt->qv_stable_len)
            QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, 4 * VAR_BLANK_HEAD,
                           1, 65536);
        int n = 0;
        if (packName) {
            param(scratch, QV_VAR_typename, QV_VSTATE_moreargs);
            precode_put_i32(edt->qv_sTable + scratch + VAR_HEAD_SIZE + 4, id(packName));
            n = VAR_BLANK_HEAD;
        }
        int t = QV_compile_create_variable(edt, id(name), 1, scratch, n);
        QV_var_head(edt, t)->type = QV_VAR_template;
        QV_var_head(edt, t)->baseType = QV_VAR_template;
        QV_VAR_FIELD(edt, t, VAR_TypeNumPos, unsigned char) = packName ? 1 : 0;
        return t;
    }
    // Rewrites text (a template's text behind its parameter list).
    std::string rewrite(const std::string &text, std::vector<ARGDATA> args, const char *self, int tmpl = 0,
                        int kind = TEMP_IS_CLASS, int shortName = 0)
    {
        source(text);
        free(out.bytes);
        out = TEMPLATE_TEXT{};
        rewrite_template_text(edt, pre, preCount, &out, shortName ? shortName : id(self), id("Inst"), 0,
                              tmpl, pre, args.data(), (int)args.size(), kind);
        return render(out.bytes, out.length);
    }
    std::string render(const unsigned char *t, int n)
    {
        std::string s;
        int lastPunct = 0;
        for (int p = 0; p < n;) {
            unsigned char b = t[p];
            int size = precode_token_size(t + p);
            std::string piece;
            int punct = 0;
            if (b == QV_HEAD_OA)
                piece = "\n";
            else if (b <= QV_HEAD_SPACE)
                piece = "";
            else if (b == QV_HEAD_BYTE_VARIABLE) {
                int hp = precode_i32(t + p + 1);
                piece.assign(QV_hashGetNamestrA(edt->qv_hashptr, hp), (size_t)QV_hashGetNamelen(edt->qv_hashptr, hp));
            } else if (b == QV_HEAD_BYTE_parapos)
                piece = "#" + std::to_string(precode_i32(t + p + 1));
            else if (b == QV_HEAD_BYTE_INT)
                piece = std::to_string(precode_i32(t + p + 1));
            else if (b == QV_HEAD_operator)
                piece = "@op", punct = 0;
            else if (b >= QV_HEAD_BYTE_END)
                piece = std::string(1, (char)b), punct = 1;
            else
                piece = "?";
            p += size;
            if (piece.empty())
                continue;
            if (piece != "\n" && !s.empty() && s.back() != '\n' && !(punct && lastPunct))
                s += ' ';
            s += piece;
            lastPunct = punct;
            if (piece == "\n")
                lastPunct = 1;
        }
        return s;
    }
};

TEST_F(TemplateRewrite, SelfNameAndParameters)
{
    std::vector<ARGDATA> intT = { type_arg("T", QV_VAR_int) };
    EXPECT_EQ(rewrite("struct A { A(); A *next; T v; int f(A x) { return x.A + y->A; } }", intT, "A"),
              "struct Inst { Inst (); Inst * next ; int v ; int f ( Inst x ){ return x . A + y -> A ;}}");
    // Another template-id keeps the name; `::` keeps the name behind it.
    EXPECT_EQ(rewrite("struct A { A<T*> *p; B::A q; }", intT, "A"),
              "struct Inst { A < int *>* p ; B :: A q ;}");
    // `typename` before a replaced parameter in an argument list goes; in a
    // declaration it stays.
    int k = record("K", QV_VAR_typedef, QV_VAR_class);
    QV_var_head(edt, k)->structPos = k;
    std::vector<ARGDATA> classT = { type_arg("T", QV_VAR_class, 0, 0, k) };
    EXPECT_EQ(rewrite("struct A { enum { v = L<typename T::tail, (typename T::x)>::value }; typename T::y z; }",
                      classT, "A"),
              "struct Inst { enum { v = L < #" + std::to_string(k) + " :: tail ,( typename #" + std::to_string(k) +
                  " :: x )>:: value }; typename #" + std::to_string(k) + " :: y z ;}");
    // A function template: its own name only in the head.
    EXPECT_EQ(rewrite("T f(T x) { return f(x); }", intT, "f", 0, TEMP_IS_FUNC),
              "int Inst ( int x ){ return f ( x );}");

    // `const T` with T = char*: a constant pointer; `sizeof T` with int*.
    std::vector<ARGDATA> ptrT = { type_arg("T", QV_VAR_char, 1) };
    EXPECT_EQ(rewrite("struct A { const T x; int n = sizeof T; }", ptrT, "A"),
              "struct Inst { char * const x ; int n = sizeof ( char *);}");
    // A pointer type in a declaration of two names declares two pointers.
    EXPECT_EQ(rewrite("struct A { T x, y; const T z, *q; }", ptrT, "A"),
              "struct Inst { char * x ; char * y ; char * const z ; char * const * q ;}");
    // Only where the argument starts a declaration.
    ARGDATA three;
    memset(&three, 0, sizeof three);
    three.atrv.varType = three.atrv.varBaseType = QV_VAR_int;
    three.atrv.vInt = 3;
    three.atrv.varpos = id("N");
    EXPECT_EQ(rewrite("struct A { enum { v = N, w }; int f() { return g(N), N; } }", { three }, "A"),
              "struct Inst { enum { v = 3 , w }; int f (){ return g ( 3 ), 3 ;}}");
    // A reference written behind a reference argument collapses: an lvalue
    // reference wins.
    std::vector<ARGDATA> refT = { type_arg("T", QV_VAR_int, 1, QV_VSTATE_refvar) };
    std::vector<ARGDATA> rrefT = { type_arg("T", QV_VAR_int, 1, QV_VSTATE_2refvar) };
    const char *texts[3] = { "void g(T a) {}", "void g(T & a) {}", "void g(T && a) {}" };
    const char *lvalue[3] = { "void Inst ( int & a ){}", "void Inst ( int & a ){}", "void Inst ( int & a ){}" };
    const char *rvalue[3] = { "void Inst ( int && a ){}", "void Inst ( int & a ){}", "void Inst ( int && a ){}" };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(rewrite(texts[i], refT, "g", 0, TEMP_IS_FUNC), lvalue[i]) << i;
        EXPECT_EQ(rewrite(texts[i], rrefT, "g", 0, TEMP_IS_FUNC), rvalue[i]) << i;
    }
}

TEST_F(TemplateRewrite, PackExpansions)
{
    int tmpl = template_record("B", "T");
    std::vector<ARGDATA> two = { type_arg("T", QV_VAR_int), type_arg("T", QV_VAR_char) };
    two[0].has_more = 1;
    const char *f = "struct B { void f(T... a); }";
    EXPECT_EQ(rewrite(f, two, "B", tmpl), "struct Inst { void f ( 0beg int a , 0end char );}");
    std::vector<ARGDATA> one = { type_arg("T", QV_VAR_int) };
    one[0].has_more = 1;
    EXPECT_EQ(rewrite(f, one, "B", tmpl), "struct Inst { void f ( 0beg 0end int a );}");
    EXPECT_EQ(rewrite("struct B { void f(T&... a); }", two, "B", tmpl),
              "struct Inst { void f ( 0beg int & a , 0end const char &);}");
    std::vector<ARGDATA> refs = { type_arg("T", QV_VAR_int, 1, QV_VSTATE_refvar),
                                  type_arg("T", QV_VAR_char, 1, QV_VSTATE_2refvar) };
    refs[0].has_more = 1;
    EXPECT_EQ(rewrite("void g(T&&... a) {}", refs, "g", tmpl, TEMP_IS_FUNC), "void Inst ( int & a , char &&){}");
    EXPECT_EQ(rewrite(f, { absent("T") }, "B", tmpl), "struct Inst { void f ( 0npk void );}");
    // A pack parameter whose arguments are not marked as a pack expands too.
    two[0].has_more = 0;
    EXPECT_EQ(rewrite(f, two, "B", tmpl), "struct Inst { void f ( 0beg int a , 0end char );}");
    two[0].has_more = 1;
    EXPECT_EQ(rewrite("struct B { int n = sizeof...(T); }", two, "B", tmpl),
              "struct Inst { int n = sizeof ( 0beg int , 0end char );}");

    // A function template: an element used without `...` is marked.
    EXPECT_EQ(rewrite("void g(T... a) { h(a...); }", two, "g", tmpl, TEMP_IS_FUNC),
              "void Inst ( int a , char ){ h ( a ...);}");
    EXPECT_EQ(rewrite("void g(T a) {}", two, "g", tmpl, TEMP_IS_FUNC), "void Inst ( 0nar int a , 0nar char ){}");
    EXPECT_EQ(count(3520), 0);

    // Used without `...`: C3520 even under a silent trial, in a class template.
    edt->nowr_warn = 1;
    rewrite("struct B { void f(T a); }", two, "B", tmpl);
    edt->nowr_warn = 0;
    EXPECT_EQ(count(3520), 1);
    EXPECT_EQ(rewrite("struct B { int n = sizeof...(U); }", two, "B", tmpl),
              "struct Inst { int n = sizeof ...( U );}");
    EXPECT_EQ(count(3520), 2) << "sizeof... of a name that is no pack";
}

TEST_F(TemplateRewrite, NestedParametersAndLines)
{
    // A member template's own parameter U becomes :U inside its declaration
    // only, so an argument class named U stays apart.
    int u = record("U", QV_VAR_typedef, QV_VAR_class);
    QV_var_head(edt, u)->structPos = u;
    std::vector<ARGDATA> classT = { type_arg("T", QV_VAR_class, 0, 0, u) };
    std::string expect = "struct Inst { template < class :U > void g ( :U ); T2 t ; template < class :U >"
                         " struct In { :U x ;}; U u ;}";
    EXPECT_EQ(rewrite("struct K { template<class U> void g(U); T2 t; template<class U> struct In { U x; }; U u; }",
                      classT, "K"),
              expect);
    EXPECT_EQ(rewrite("struct K { T t; }", classT, "K"), "struct Inst { #" + std::to_string(u) + " t ;}");

    // Newlines kept and counted, line blocks dropped, lineNo restored.
    std::vector<ARGDATA> intT = { type_arg("T", QV_VAR_int) };
    edt->lineNo = 40;
    source("struct A {\n T a;\n#line 7 \"x.h\"\n T b;\n}");
    int line = edt->lineNo;
    free(out.bytes);
    out = TEMPLATE_TEXT{};
    rewrite_template_text(edt, pre, preCount, &out, id("A"), id("Inst"), 0, 0, pre, intT.data(), 1, TEMP_IS_CLASS);
    EXPECT_EQ(render(out.bytes, out.length), "struct Inst {\nint a ;\n\nint b ;\n}");
    for (int p = 0; p < out.length; p += precode_token_size(out.bytes + p))
        EXPECT_NE(out.bytes[p], QV_HEAD_BYTE_LINE);
    EXPECT_EQ(edt->lineNo, line);
}

TEST_F(TemplateRewrite, OperatorAndPartialHeads)
{
    std::vector<ARGDATA> intT = { type_arg("T", QV_VAR_int) };
    // A member operator template: `operator` in the head names the instance.
    EXPECT_EQ(rewrite("T operator+(T a) { return a; }", intT, "", 0, TEMP_IS_FUNC, edt->KEYW_operator),
              "int Inst @op +( int a ){ return a ;}");
    // A partial specialization's head: its pattern list is replaced.
    source("struct P<T*,\n int> { P *self; }");
    int lt = find_char('<');
    free(out.bytes);
    out = TEMPLATE_TEXT{};
    rewrite_template_text(edt, pre, preCount, &out, id("P"), id("Inst"), lt, 0, pre, intT.data(), 1, TEMP_IS_CLASS);
    EXPECT_EQ(render(out.bytes, out.length), "struct\nInst { Inst * self ;}");
}

// `K::f` in a template head: the member template is found through its
// class, and the qualified name folds into one name token.
TEST_F(TemplateRewrite, QualifiedNameFolds)
{
    int k = record("K", QV_VAR_typedef, QV_VAR_class);
    unsigned int posWord = QV_var_head(edt, k)->filePos;
    open_class_scope(edt, k, id("K"));
    int f = record("f", QV_VAR_template, QV_VAR_template);
    ASSERT_TRUE(close_class_scope(edt, k, id("K"), posWord, 1));
    QV_var_head(edt, k)->structPos = k;
    QV_var_head(edt, k)->bitPos = 4;
    f = k + VAR_HEAD_SIZE;
    QV_hashSetKey(edt->qv_hashptr, id("K"), k);

    source("K::\nf<int> x;");
    int pos = 0, rec = -1, name = -1, tmpl = -1;
    unsigned char next = 0;
    fold_qualified_template_name(edt, pre, &pos, preCount, &rec, &name, &tmpl, &next, find_name("K"));
    EXPECT_EQ(rec, f) << errors();
    EXPECT_EQ(tmpl, f);
    EXPECT_EQ(next, '<');
    EXPECT_EQ(pos, find_char('<'));
    EXPECT_EQ(name, QV_hashFindA(edt->qv_hashptr, "K::f", 4));
    EXPECT_EQ(render(pre, preCount), "K::f\n< int > x ;");

    // An unqualified name is looked up as it stands; nothing is folded.
    source("K x;");
    pos = 0;
    fold_qualified_template_name(edt, pre, &pos, preCount, &rec, &name, &tmpl, &next, 1);
    EXPECT_EQ(rec, k);
    EXPECT_EQ(tmpl, 0);
    EXPECT_EQ(name, id("K"));
    EXPECT_EQ(render(pre, preCount), "K x ;");
}

// Every prefix of a text (tokens cut at the end) is rewritten without
// reading past it, and lineNo comes back.
TEST_F(TemplateRewrite, CutTextsStayInBounds)
{
    int tmpl = template_record("B", "T");
    std::vector<ARGDATA> two = { type_arg("T", QV_VAR_int), type_arg("T", QV_VAR_char, 1) };
    two[0].has_more = 1;
    source("struct B {\n template<class U> void g(U, T&... a) { sizeof...(T); x.B; B::f(); }\n const T y; };");
    std::vector<unsigned char> text(pre, pre + preCount);
    int line = edt->lineNo;
    for (int n = 1; n <= (int)text.size(); n++) {
        std::vector<unsigned char> cut(text.begin(), text.begin() + n);
        free(out.bytes);
        out = TEMPLATE_TEXT{};
        rewrite_template_text(edt, cut.data(), n, &out, id("B"), id("Inst"), 0, tmpl, cut.data(), two.data(), 2,
                              TEMP_IS_CLASS);
        ASSERT_LE(out.length + 4, out.capacity) << n;
        ASSERT_EQ(edt->lineNo, line) << n;
        ASSERT_EQ(edt->fun_acnt, 0) << n;
    }
}

// An explicit specialization's body: its own name renamed up to the brace
// that closes the body, another template-id and what follows untouched.
TEST_F(TemplateRewrite, RenamesTheNameOfABody)
{
    source("struct A { A(); A *p; A<char> q; struct In { A a; }; } A b;");
    rename_identifier_tokens(edt, pre, preCount, id("A"), id("Inst"));
    EXPECT_EQ(render(pre, preCount), "struct Inst { Inst (); Inst * p ; A < char > q ; struct In { Inst a ;};} A b ;");
}
