// Redeclaration and type-compatibility checks on hand-made records.
#include "class_fixture.h"

using TypeCompare = ClassTest;

// Parameter pairs that the comparison takes as equal or as different.
TEST_F(TypeCompare, ParameterTypesFollowLevelsStateKindsAndClasses)
{
    // S's structPos names its own record, which makes it a class of its own, while F's names S.
    // That is why case 6, struct S against class F, counts as equal although both the base type
    // and the record differ.
    int s = record("S", QV_VAR_typedef, QV_VAR_struct);
    QV_var_head(edt, s)->structPos = s;
    int fwd = record("F", QV_VAR_typedef, QV_VAR_class);
    QV_var_head(edt, fwd)->structPos = s;       // a forward record pointed at S
    int e = record("E", QV_VAR_typedef, QV_VAR_int);
    QV_var_head(edt, e)->structPos = e;
    struct Case {
        int baseA; unsigned int stateA; int clsA; int starsA; int constA;
        int baseB; unsigned int stateB; int clsB; int starsB; int constB;
        int differ;
    } cases[] = {
        { QV_VAR_int, 0, 0, 0, 0, QV_VAR_int, 0, 0, 0, 0, 0 },
        { QV_VAR_int, 0, 0, 0, 0, QV_VAR_int, QV_VSTATE_long, 0, 0, 0, 1 },
        { QV_VAR_int, 0, 0, 0, 0, QV_VAR_uint, 0, 0, 0, 0, 1 },
        { QV_VAR_int, 0, 0, 1, 0, QV_VAR_int, 0, 0, 2, 0, 1 },
        { QV_VAR_char, 0, 0, 1, 2, QV_VAR_char, 0, 0, 1, 0, 1 },   // const char * against char *
        { QV_VAR_int, 0, 0, 0, 1, QV_VAR_int, 0, 0, 0, 0, 0 },     // top-level const is not compared
        { QV_VAR_struct, 0, s, 0, 0, QV_VAR_class, 0, fwd, 0, 0, 0 },
        { QV_VAR_uchar, 0, QV_VTYPE_bool, 0, 0, QV_VAR_uchar, 0, 0, 0, 0, 1 },
        { QV_VAR_int, QV_VSTATE_refvar, 0, 1, 0, QV_VAR_int, 0, 0, 1, 0, 1 },
        { QV_VAR_int, 0, e, 0, 0, QV_VAR_int, 0, 0, 0, 0, 1 },      // an enumeration is not int
    };
    // The loop writes its two records into the same slots every time, 1024 bytes past the used
    // end, with b placed one VAR_BLANK_HEAD after a.
    int at = edt->qv_stable_cnt + 1024;
    // This has to come before the first param, which writes into the table. The call gets the
    // address of the table pointer and may replace it, so the test holds positions and asks
    // QV_var_head again for each access.
    QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, 4096, 1, 65536);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const Case &c = cases[i];
        int a = param(at, c.baseA, c.stateA, c.clsA, c.starsA);
        int b = param(at + VAR_BLANK_HEAD, c.baseB, c.stateB, c.clsB, c.starsB);
        // In the rows, 1 on a plain int is const of the value itself, which is ignored in case 5.
        // A 2 on a char with one star is const of the char pointed at, which makes case 4 differ.
        QV_var_head(edt, a)->constStars = (unsigned char)c.constA;
        QV_var_head(edt, b)->constStars = (unsigned char)c.constB;
        edt->qv_stable_cnt += 2 * VAR_BLANK_HEAD;   // the records must lie inside the table
        EXPECT_EQ(compare_param_types(edt, a, b), c.differ) << "case " << i;
        // EXPECT_EQ does not leave the test, so this line runs after a failed case too and the
        // next case starts from the same count.
        edt->qv_stable_cnt -= 2 * VAR_BLANK_HEAD;
    }
}

// f is recorded with two int parameters and no stored default. A second list then brings a default
// for parameter 2, once without the merge flag, once with it, and at last against the default
// already merged.
TEST_F(TypeCompare, DefaultArgumentsMergeOnceAndTheSecondIsReported)
{
    source("int f(int a = 1);\n");
    int f = function("f", QV_VAR_int, { QV_VAR_int, QV_VAR_int });
    int first = edt->qv_stable_cnt + 4;
    // The list length is given in bytes, so two parameters are 2 * VAR_BLANK_HEAD and passing a
    // single VAR_BLANK_HEAD means a list of one.
    int n = 2 * VAR_BLANK_HEAD;
    QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, n + 64, 1, 65536);
    param(first, QV_VAR_int);
    param(first + VAR_BLANK_HEAD, QV_VAR_int);
    QV_set_default_pos(edt, first + VAR_BLANK_HEAD, 77);

    EXPECT_EQ(compare_parameter_lists(edt, f, first, n, 0), 0);
    // f's parameter records start VAR_HEAD_SIZE after f itself, so this is its second parameter. A
    // position of 0 means it has no default.
    EXPECT_EQ(QV_get_default_pos(edt, f + VAR_HEAD_SIZE + VAR_BLANK_HEAD), 0) << "no merge without the flag";
    EXPECT_EQ(compare_parameter_lists(edt, f, first, n, 1), 0);
    EXPECT_EQ(QV_get_default_pos(edt, f + VAR_HEAD_SIZE + VAR_BLANK_HEAD), 77);
    EXPECT_EQ(count(2573), 0);

    // The same slots now play a further redeclaration. f still holds 77 from the merge, so the 91
    // meets a default that is already there.
    param(first, QV_VAR_int);
    param(first + VAR_BLANK_HEAD, QV_VAR_int);
    QV_set_default_pos(edt, first + VAR_BLANK_HEAD, 91);
    // The result stays 0 because the types agree. The repeated default shows only as a message,
    // which counts parameters from 1.
    EXPECT_EQ(compare_parameter_lists(edt, f, first, n, 1), 0);
    EXPECT_EQ(count(2573), 1);
    EXPECT_NE(errors().find("redefinition of default parameter : parameter 2"), std::string::npos) << errors();

    EXPECT_EQ(compare_parameter_lists(edt, f, first, VAR_BLANK_HEAD, 1), 1) << "lengths differ";
}

// The plain match gives 0 for equal, 1 for another return type and 2 for other parameters,
// whichever function has the longer list. compare_function_signatures tells the same cases apart
// by SIG_ values.
TEST_F(TypeCompare, SignaturesOfDifferentLengthNeverMatch)
{
    int a = function("a", QV_VAR_int, { QV_VAR_int });
    int b = function("b", QV_VAR_int, { QV_VAR_int, QV_VAR_int });
    int c = function("c", QV_VAR_int, { QV_VAR_int });
    int d = function("d", QV_VAR_uint, { QV_VAR_int });
    EXPECT_EQ(match_function_signature(edt, a, c), 0);
    EXPECT_EQ(match_function_signature(edt, a, b), 2);
    EXPECT_EQ(match_function_signature(edt, b, a), 2);
    EXPECT_EQ(match_function_signature(edt, a, d), 1);
    EXPECT_EQ(compare_function_signatures(edt, a, c, 0), 0);
    EXPECT_EQ(compare_function_signatures(edt, a, d, 0), SIG_RETURN_DIFFERS);
    EXPECT_EQ(compare_function_signatures(edt, a, b, 0), SIG_PARAMS_DIFFER);
}

TEST_F(TypeCompare, ExternThenDefinitionAtFileScopeKeepsOneRecord)
{
    int x = id("x");
    int old = record("x", QV_VAR_int, QV_VAR_int);
    SET_PARA_STATE(edt, old, QV_VSTATE_extern);
    // Table end and name entry are noted before the second record is appended, because the check
    // is expected to bring both back to this state.
    int before = edt->qv_stable_cnt;
    int hash = QV_hashGetKey(edt->qv_hashptr, x);
    int fresh = record("x", QV_VAR_int, QV_VAR_int);
    DECL_SPEC spec = {};
    spec.nameId = x;
    spec.oldRecPos = old;
    spec.tableCount = before;
    spec.hashWord = hash;
    spec.kind = spec.baseKind = QV_VAR_int;
    // The '=' after the name makes this a definition. A negative result names the earlier record,
    // here -old, as the one to go on with.
    EXPECT_EQ(check_redeclaration(edt, &spec, '=', fresh), -old);
    EXPECT_EQ(edt->qv_stable_cnt, before);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, x), old);
    // The kept record now stands for the definition, so it must lose its extern state.
    EXPECT_FALSE(IS_PARA_STATE(edt, old, QV_VSTATE_extern));
    EXPECT_EQ(count(2086), 0);
}

// Layer 1 puts both declarations in a block, and QV_ISVAR_LOCAL in the value field marks the first
// as a local.
TEST_F(TypeCompare, SecondDefinitionInABlockIsReported)
{
    int y = id("y");
    edt->qv_layer = 1;
    int old = record("y", QV_VAR_int, QV_VAR_int);
    QV_VAR_FIELD(edt, old, VAR_VALUEpos, int) = (int)QV_ISVAR_LOCAL;
    int fresh = record("y", QV_VAR_int, QV_VAR_int);
    DECL_SPEC spec = {};
    spec.nameId = y;
    spec.oldRecPos = old;
    // The second record's position is also where the table ended before it was appended, so it
    // serves as the count to return to.
    spec.tableCount = fresh;
    /* Reported, and the declaration goes on with the earlier local. */
    EXPECT_EQ(check_redeclaration(edt, &spec, ';', fresh), -old);
    EXPECT_EQ(count(2086), 1);
    EXPECT_EQ(edt->qv_stable_cnt, fresh);
    edt->qv_layer = 0;
}
