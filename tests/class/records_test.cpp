// Class records: forward records and their STRUCTFILL rows, the scope of a
// class being defined, the offsets of anonymous members, deferred-body rows.
#include "class_fixture.h"

using ClassRecords = ClassTest;

TEST_F(ClassRecords, ForwardRecordsPointAtTheDefinition)
{
    int x = id("X");
    int fwd = declare_forward_class(edt, x, QV_VAR_class, 0, 0, 3);
    ASSERT_GT(fwd, 0);
    EXPECT_EQ(QV_var_head(edt, fwd)->type, QV_VAR_typedef);
    EXPECT_EQ(QV_var_head(edt, fwd)->baseType, QV_VAR_class);
    EXPECT_EQ(QV_var_head(edt, fwd)->structPos, fwd);
    EXPECT_EQ(QV_var_head(edt, fwd)->bitPos, 0) << "declared, not defined";
    EXPECT_EQ(declare_forward_class(edt, x, QV_VAR_class, 0, 0, 4), fwd) << "taken again";
    ASSERT_EQ(edt->structFill_cnt, 1);

    int def = record(nullptr, QV_VAR_typedef, QV_VAR_class);
    QV_var_head(edt, def)->structPos = def;
    resolve_struct_fill(edt, x, def, 1);
    EXPECT_EQ(QV_var_head(edt, fwd)->structPos, def);
    EXPECT_EQ(QV_VAR_FIELD(edt, def, VAR_class_nobodyPos, int), fwd);
    EXPECT_EQ(edt->structFill_cnt, 1) << "kept";
    resolve_struct_fill(edt, x, def, 0);
    EXPECT_EQ(edt->structFill_cnt, 0);
}

TEST_F(ClassRecords, ForwardRecordDoesNotTakeOverADefinedClass)
{
    int s = id("S");
    int cls = record("S", QV_VAR_typedef, QV_VAR_struct);
    QV_var_head(edt, cls)->structPos = cls;
    QV_var_head(edt, cls)->bitPos = 4;
    int fwd = declare_forward_class(edt, s, QV_VAR_struct, 0, 0, 1);
    EXPECT_NE(fwd, cls);
    EXPECT_EQ(QV_var_head(edt, cls)->bitPos, 4);
}

// While a class is defined its head reads, for a backward walk, as a
// separator and a record named like the class; closing it writes the
// members as extra data.
TEST_F(ClassRecords, ScopeOfAClassBeingDefined)
{
    int name = id("C");
    int cls = record("C", QV_VAR_typedef, QV_VAR_struct);
    unsigned int posWord = QV_var_head(edt, cls)->filePos;
    open_class_scope(edt, cls, name);
    EXPECT_EQ(edt->qv_stable_cnt, cls + VAR_HEAD_SIZE);
    EXPECT_EQ(QV_GET_PARA_NAME(edt, cls), name);
    int sep = *(int *)(edt->qv_sTable + edt->qv_stable_cnt - 4);
    EXPECT_EQ(sep, QV_KEYW_LAY_SEP);
    EXPECT_EQ(QV_record_before(edt, edt->qv_stable_cnt - 4), cls);
    int a = record("a", QV_VAR_int, QV_VAR_int);
    int b = record("b", QV_VAR_int, QV_VAR_int);
    EXPECT_EQ(a, cls + VAR_HEAD_SIZE);
    ASSERT_TRUE(close_class_scope(edt, cls, name, posWord, 1));
    EXPECT_EQ(EXDATlen(edt, cls), 2 * VAR_BLANK_HEAD);
    EXPECT_EQ(QV_PARA_NAME(edt, cls), name);
    EXPECT_EQ(QV_var_head(edt, cls)->filePos, posWord);
    EXPECT_EQ(QV_record_before(edt, edt->qv_stable_cnt), cls);
    EXPECT_EQ(b, a + VAR_BLANK_HEAD);
    EXPECT_EQ(edt->qv_layer, 0);
}

// Closes the anonymous class cls (scope name scope) of 4 bytes and declares
// its unnamed member (name member, kind struct or union) at offset 4 of the
// enclosing class, the way the declaration compiler leaves them.
static void close_anonymous_member(QVPP *edt, int cls, int scope, int member, int kind)
{
    close_class_scope(edt, cls, scope, 0, 1);
    QV_var_head(edt, cls)->structPos = cls;
    QV_var_head(edt, cls)->bitPos = 4;
    int m = QV_compile_create_variable(edt, member, 1, 0, 0);
    QV_var_head(edt, m)->type = (unsigned char)kind;
    QV_var_head(edt, m)->baseType = (unsigned char)kind;
    QV_var_head(edt, m)->structPos = cls;
    QV_var_head(edt, m)->value = 4;
}

// struct O { int x; struct { int p; union { int q; }; }; } : the inner
// members end up at offsets of O.
TEST_F(ClassRecords, AnonymousMembersTakeOffsetsOfTheOutermostClass)
{
    int outer = record("O", QV_VAR_typedef, QV_VAR_struct);
    open_class_scope(edt, outer, id("O"));
    int x = record("x", QV_VAR_int, QV_VAR_int);
    QV_var_head(edt, x)->value = 0;
    int inner = record(nullptr, QV_VAR_typedef, QV_VAR_struct);
    open_class_scope(edt, inner, -11);
    int p = record("p", QV_VAR_int, QV_VAR_int);
    QV_var_head(edt, p)->value = 0;
    int u = record(nullptr, QV_VAR_typedef, QV_VAR_union);
    open_class_scope(edt, u, -12);
    int q = record("q", QV_VAR_int, QV_VAR_int);
    QV_var_head(edt, q)->value = 0;
    close_anonymous_member(edt, u, -12, -13, QV_VAR_union);
    close_anonymous_member(edt, inner, -11, -14, QV_VAR_struct);
    close_class_scope(edt, outer, id("O"), 0, 1);
    QV_var_head(edt, outer)->structPos = outer;

    fix_anonymous_member_offsets(edt, outer, 0);
    EXPECT_EQ(QV_var_head(edt, x)->value, 0);
    EXPECT_EQ(QV_var_head(edt, p)->value, 4);
    EXPECT_EQ(QV_var_head(edt, q)->value, 8);
}

TEST_F(ClassRecords, BodyRowsAreFoundAndASecondBodyIsReported)
{
    source("int f() { return 1; }\n");
    std::vector<int> funcs;
    for (int i = 0; i < 4100; i++) {
        int f = record(nullptr, QV_VAR_int, QV_VAR_func);
        SET_PARA_STATE(edt, f, QV_VSTATE_function);
        CLASSFUNCDAT *row = add_class_function_row(edt, f, 1, 0);
        ASSERT_NE(row, nullptr);
        row->ypos = i;
        funcs.push_back(f);
    }
    for (int i = 0; i < 4100; i += 97) {
        int r = find_class_function_row(edt, funcs[i]);
        ASSERT_GE(r, 0);
        EXPECT_EQ(edt->classfunc_ptr[r].ypos, i);
    }
    EXPECT_EQ(find_class_function_row(edt, funcs[0] + 1), -1);
    EXPECT_EQ(add_class_function_row(edt, funcs[5], 2, 0), nullptr);
    EXPECT_EQ(count(2084), 1);
    SET_PARA_STATE(edt, funcs[6], QV_VSTATE_can_overload);
    EXPECT_NE(add_class_function_row(edt, funcs[6], 2, 0), nullptr) << "reused once";
    EXPECT_FALSE(IS_PARA_STATE(edt, funcs[6], QV_VSTATE_can_overload));
}

// A body copied inside an instantiation waits for its function: the pass
// over all rows leaves it, and asking for it compiles it.
TEST_F(ClassRecords, InstanceBodiesWaitUntilAskedFor)
{
    source("f(){}\n");
    int f = record(nullptr, QV_VAR_int, QV_VAR_func);
    int g = record(nullptr, QV_VAR_int, QV_VAR_func);
    CLASSFUNCDAT *rf = add_class_function_row(edt, f, 1, 0);
    rf->srcFlag = CFD_SRC_INSTANCE;
    rf->apos = rf->ypos = rf->ylen = 0;
    CLASSFUNCDAT *rg = add_class_function_row(edt, g, 1, 0);
    rg->apos = find_char('(');
    rg->ypos = find_char('{');
    rg->ylen = find_char('}') + 1;
    compile_deferred_bodies(edt, pre, 0, NULL);
    EXPECT_EQ(edt->classfunc_ptr[find_class_function_row(edt, g)].class_init_flag, CFD_KIND_DONE);
    EXPECT_EQ(edt->classfunc_ptr[find_class_function_row(edt, f)].class_init_flag, CFD_KIND_FUNCTION);
    compile_deferred_bodies(edt, pre, f, NULL);
    EXPECT_EQ(edt->classfunc_ptr[find_class_function_row(edt, f)].class_init_flag, CFD_KIND_DONE);
}
