// Name lookup over hand-built scopes, classes and namespaces, and the
// operator-function names.
#include "decl_fixture.h"
#include <string.h>

static int lookup(QVPP *edt, int id, int kind, int *varpos = nullptr)
{
    int vp = id;
    int rec = QV_compile_get_variablename(edt, &vp, kind);
    if (varpos)
        *varpos = vp;
    return vp == QV_KEYW_hasName_noDef ? 0 : rec;
}

TEST_F(DeclTest, InnerLayerHidesFileScopeUntilItCloses)
{
    int global = record("x", QV_VAR_int, 0x100);
    int id = QV_PARA_NAME(edt, global);
    int end = edt->qv_stable_cnt;
    open_layer();
    int local = record("x", QV_VAR_int, (int)0xC0000008);
    int vp;
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_ALL, &vp), local);
    EXPECT_EQ((unsigned)vp, 0xC0000008u);
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_LOCAL), local);
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_GLOBAL), global);
    // A nested block without x: the local search stops at its separator.
    open_layer();
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_LOCAL), 0);
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_ALL), local);
    edt->qv_stable_cnt = end;
    edt->qv_layer = 0;
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_ALL, &vp), global);
    EXPECT_EQ(vp, 0x100);
    // At file scope the local search finds the file-scope binding.
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_LOCAL), global);
    // Not found: the name word is the mark, the result the name id.
    int other = name("nothing_here");
    int word = other;
    EXPECT_EQ(QV_compile_get_variablename(edt, &word, QV_SEARCH_ALL), other);
    EXPECT_EQ(word, QV_KEYW_hasName_noDef);
}

TEST_F(DeclTest, BlockExternResolvesToFileScope)
{
    int global = record("e", QV_VAR_int, 0x40);
    int id = QV_PARA_NAME(edt, global);
    open_layer();
    int ext = record("e", QV_VAR_int, (int)0xC0000000);
    SET_PARA_STATE(edt, ext, QV_VSTATE_extern);
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_ALL), global);
    // The redeclaration check still sees the block's own record.
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_LOCAL), ext);
}

TEST_F(DeclTest, InstantiationHidesTheCallersLocals)
{
    open_layer();
    int local = record("t", QV_VAR_int, (int)0xC0000004);
    int id = QV_PARA_NAME(edt, local);
    edt->temp_layer = 1;
    open_layer();
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_ALL), 0);
    SET_PARA_STATE(edt, local, 0x20);
    EXPECT_EQ(lookup(edt, id, QV_SEARCH_ALL), local);
}

// A closed class: a typedef record whose extra data holds its members.
static int make_class(DeclTest *t, QVPP *edt, const char *cls, const char *const *members, const int *kinds,
                      const unsigned *states, int n)
{
    int id = t->edt == edt ? QV_hashAddA(&edt->qv_hashptr, cls, (int)strlen(cls)) : 0;
    int start = edt->qv_stable_cnt;
    int c = QV_compile_create_variable(edt, id, 1, 0, 0);
    int first = edt->qv_stable_cnt;
    for (int i = 0; i < n; i++) {
        int m = QV_compile_create_variable(edt, QV_hashAddA(&edt->qv_hashptr, members[i], (int)strlen(members[i])), 1, 0, 0);
        QV_var_head(edt, m)->type = (unsigned char)kinds[i];
        QV_var_head(edt, m)->baseType = (unsigned char)kinds[i];
        QV_var_head(edt, m)->value = 4 * i;
        QV_var_head(edt, m)->state = states ? states[i] : 0;
        QV_var_head(edt, m)->structParent = c;
    }
    int exlen = edt->qv_stable_cnt - first;
    // Close the body: the members become the class record's extra data,
    // right behind its head.
    memmove(edt->qv_sTable + c + VAR_HEAD_SIZE, edt->qv_sTable + first, (size_t)exlen);
    first = c + VAR_HEAD_SIZE;
    VAR_HEAD *h = QV_var_head(edt, c);
    h->type = QV_VAR_typedef;
    h->baseType = QV_VAR_struct;
    h->structPos = c;
    h->exdataLen = exlen;
    h->bitPos = 4;
    h->size = 4 * n;
    *(int *)(edt->qv_sTable + first + exlen) = exlen + 52;
    *(int *)(edt->qv_sTable + first + exlen + 4) = id;
    edt->qv_stable_cnt = first + exlen + 8;
    QV_hashSetKey(edt->qv_hashptr, id, c);
    (void)start;
    return c;
}

TEST_F(DeclTest, ClassMembersAndTheMemberFunctionsClass)
{
    const char *names[] = { "a", "b", "f" };
    int kinds[] = { QV_VAR_int, QV_VAR_char, QV_VAR_int };
    unsigned states[] = { 0, QV_VSTATE_static, QV_VSTATE_function };
    int s = make_class(this, edt, "S", names, kinds, states, 3);
    int cls = s;
    int a = find_class_member(edt, &cls, name("a"), 1, 0);
    ASSERT_NE(a, 0);
    EXPECT_EQ(cls, s);
    EXPECT_EQ(QV_PARA_NAME(edt, a), name("a"));
    EXPECT_EQ(find_class_member(edt, &cls, name("zz"), 1, 0), 0);

    // Inside a member function of S: a data member is reached through this,
    // a static member and a function by their own value words.
    int fn = record("m", QV_VAR_int);
    edt->func_class_Parapos = s;
    edt->compiling_funcParapos = fn;
    int vp;
    EXPECT_EQ(lookup(edt, name("a"), QV_SEARCH_ALL, &vp), a);
    EXPECT_EQ((unsigned)vp, 0x80000000u);
    lookup(edt, name("b"), QV_SEARCH_ALL, &vp);
    EXPECT_EQ(vp, 4);
    lookup(edt, name("f"), QV_SEARCH_ALL, &vp);
    EXPECT_EQ(vp, 8);
    EXPECT_EQ(count(2597), 0);
    // In a static member function the data member is still found, and C2597
    // (333) says so; a static member is silent.
    SET_PARA_STATE(edt, fn, QV_VSTATE_static);
    EXPECT_EQ(lookup(edt, name("a"), QV_SEARCH_ALL), a);
    EXPECT_TRUE(reported(2597, 333)) << errors();
    lookup(edt, name("b"), QV_SEARCH_ALL);
    EXPECT_EQ(count(2597), 1);
    // The class answers for its own name.
    EXPECT_EQ(lookup(edt, name("S"), QV_SEARCH_ALL), s);
}

TEST_F(DeclTest, AnonymousUnionMembersAreMembersOfTheScope)
{
    const char *names[] = { "u1", "u2" };
    int kinds[] = { QV_VAR_int, QV_VAR_char };
    int un = make_class(this, edt, "tev_0000001", names, kinds, nullptr, 2);
    open_layer();
    int anon = QV_compile_create_variable(edt, -12, 1, 0, 0);
    QV_var_head(edt, anon)->type = QV_VAR_union;
    QV_var_head(edt, anon)->baseType = QV_VAR_union;
    QV_var_head(edt, anon)->structPos = un;
    int vp;
    int hit = lookup(edt, name("u2"), QV_SEARCH_ALL, &vp);
    ASSERT_NE(hit, 0);
    EXPECT_EQ(QV_PARA_NAME(edt, hit), name("u2"));
    EXPECT_EQ(vp, 4);
    EXPECT_EQ(find_name_in_current_layer(edt, name("u1")), find_in_anonymous_member(edt, anon, name("u1"), &vp));
}

TEST_F(DeclTest, NamespacesAndUsingDirectives)
{
    // namespace A { int v; } as the compiler keeps it: a tree node, a
    // kind-30 record and the vector name {2; A; v} bound to v's record.
    int A = name("A"), v = name("v");
    int ns = record("A", QV_VAR_defspace, 1);
    NAME_TREE *root = &edt->treeNamePtr;
    root->treePtr = (NAME_TREE *)calloc(16, sizeof(NAME_TREE));
    root->treeCnt = 1;
    root->treePtr[0].varpos = A;
    root->treePtr[0].nsID = 1;
    root->treePtr[0].varParapos = ns;
    edt->nsID = 1;
    int vec[3] = { 2, A, v };
    int qualified = QV_hashAddA(&edt->qv_hashptr, (const char *)vec, sizeof vec);
    int rec = QV_compile_create_variable(edt, qualified, 1, 0, 0);
    QV_var_head(edt, rec)->type = QV_VAR_int;

    EXPECT_EQ(lookup(edt, v, QV_SEARCH_ALL), 0);
    EXPECT_EQ(enter_namespace(edt, 1), 1);
    EXPECT_EQ(edt->NSname[0], 2);
    EXPECT_EQ(edt->NSname[1], A);
    EXPECT_EQ(lookup(edt, v, QV_SEARCH_ALL), rec);
    edt->curNS = 0;
    edt->NSname[0] = 1;
    // using namespace A; makes v visible at file scope.
    int dir = record(nullptr, QV_VAR_namespace, 1);
    edt->last_using_nsPos = dir;
    EXPECT_EQ(lookup(edt, v, QV_SEARCH_ALL), rec);
    EXPECT_EQ(lookup(edt, v, QV_SEARCH_LOCAL), 0);

    // The target of `using namespace`: unknown components and a missing ;.
    precode("A; ");
    int p = 0;
    unsigned char next;
    int target;
    parse_using_namespace_target(edt, pre, &p, preCount, &next, &target);
    EXPECT_EQ(target, 1);
    precode("A::B; ");
    p = 0;
    parse_using_namespace_target(edt, pre, &p, preCount, &next, &target);
    EXPECT_EQ(target, -1);
    EXPECT_EQ(count(2871), 1) << errors();
    precode("A int");
    p = 0;
    parse_using_namespace_target(edt, pre, &p, preCount, &next, &target);
    EXPECT_EQ(target, -1);
    EXPECT_TRUE(reported(2143, 1293)) << errors();
    free(root->treePtr);
    root->treePtr = nullptr;
    root->treeCnt = 0;
}

TEST_F(DeclTest, OperatorNamesByArity)
{
    struct { const char *text; int member; const char *name; } cases[] = {
        { "-(S a)", 0, "operator -" },        // non-member, one operand: unary minus
        { "-(S a, S b)", 0, "operator-" },
        { "-()", 1, "operator -" },           // member, no parameter: unary
        { "++(S &a, int)", 0, "operator ++" }, // non-member, two: postfix
        { "++(int)", 1, "operator ++" },
        { "++()", 1, "operator++" },
        { "<<=(int)", 1, "operator<<=" },
        { "() (int)", 1, "operator()" },
        { "[ ](int)", 1, "operator[]" },
        { "new[](unsigned int)", 0, "operator new[]" },
        { "&(void)", 1, "operator &" },
    };
    for (auto &c : cases) {
        precode(c.text);
        edt->DeepPos = c.member ? 1 : 0;
        int p = 0;
        unsigned char next = 0;
        int id = parse_operator_name(edt, pre, &p, preCount, 0, &next, OPNAME_DECLARATION);
        ASSERT_NE(id, 0) << c.text;
        EXPECT_EQ(std::string(QV_hashGetNamestrA(edt->qv_hashptr, id), QV_hashGetNamelen(edt->qv_hashptr, id)),
                  c.name)
            << c.text;
        EXPECT_EQ(pre[p], '(') << c.text;
        EXPECT_GE(get_operator_number(edt, id), 1);
    }
    edt->DeepPos = 0;
    EXPECT_EQ(get_operator_number(edt, name("plain")), 0);
    precode("+ x;");
    int p = 0;
    unsigned char next;
    EXPECT_EQ(parse_operator_name(edt, pre, &p, preCount, 0, &next, OPNAME_DECLARATION), 0);
    EXPECT_TRUE(reported(2143, 107)) << errors();
    EXPECT_EQ(pre[p], ';');
}
