// Implicit conversion checks: the outcome and reason of assignments,
// returns and call arguments over hand-built attributes, and the messages.
#include <string.h>
#include "conv_fixture.h"

// Puts a pair of attributes through the assignment, return and parameter checks and records the
// reason each gives, with 0 for none. The table test reads all three through outcomes(); the other
// tests call the functions directly, because they look at the returned error number, the message
// text or the const levels.
class ConversionChecks : public ConvContext {
protected:
    // The three checks of one pair, silently: (assignment, return, parameter).
    struct Outcome { int assign, ret, param; };
    // Each check gets fresh copies of T and S, so changes one check makes to the attributes cannot
    // reach the next. The first two return an error number and leave the reason in has_g_err,
    // which is read only on failure; the parameter check returns its reason itself.
    Outcome outcomes(QV_VAR_ATTR T, QV_VAR_ATTR S, int sourceKind = QV_EXPIS_val)
    {
        Outcome o;
        int saved = edt->nowr_warn;
        // At 2 the checks still set the number and reason but write no message; the saved value is
        // put back at the end.
        edt->nowr_warn = 2;
        QV_VAR_ATTR t = T, s = S;
        o.assign = check_implicit_conversion(edt, nullptr, &t, &s, QV_EXPIS_addr, sourceKind) ? edt->has_g_err : 0;
        t = T, s = S;
        o.ret = check_return_conversion(edt, &t, &s, sourceKind) ? edt->has_g_err : 0;
        t = T, s = S;
        // The parameter check has no argument for the source kind, so it travels in the attribute.
        // This must follow the copy above, which would overwrite it.
        s.exp_type = (unsigned char)sourceKind;
        o.param = check_parameter_conversion(edt, &t, &s, QV_PARAM_SILENT, nullptr);
        edt->nowr_warn = saved;
        return o;
    }
};

static QV_VAR_ATTR const_pointee(int kind)
{
    QV_VAR_ATTR a = value_of(kind, 1);
    // Bit 0 marks the value pointed to as const, not the pointer itself.
    a.varConst = 1;
    return a;
}

static QV_VAR_ATTR class_value(int record)
{
    QV_VAR_ATTR a = value_of(QV_VAR_struct);
    a.varStructpos = record;
    // The equal size leaves the record position as the only difference between class_value(100)
    // and class_value(200).
    a.varBaseSize = 8;
    return a;
}

TEST_F(ConversionChecks, TableOfReasons)
{
    QV_VAR_ATTR zero = int_constant(QV_VAR_int, 0), zero64 = int_constant(QV_VAR_int64, 0);
    QV_VAR_ATTR lref = value_of(QV_VAR_int, 1);
    // A reference is held as one pointer level plus this flag, so lref differs from a plain int *
    // by the flag alone.
    lref.varState = QV_VSTATE_refvar;
    // The checks need not agree: const int * to int * gives 378 and 376 but 0 as a parameter,
    // while int from double gives 0 twice and QV_PARAM_DIFFERS as a parameter.
    struct Row { const char *what; QV_VAR_ATTR T, S; int kind; int assign, ret, param; } rows[] = {
        { "int from double", value_of(QV_VAR_int), value_of(QV_VAR_double), QV_EXPIS_val, 0, 0, QV_PARAM_DIFFERS },
        { "int from int", value_of(QV_VAR_int), value_of(QV_VAR_int), QV_EXPIS_val, 0, 0, 0 },
        { "0 to a pointer", value_of(QV_VAR_int, 1), zero, QV_EXPIS_const, 0, 0, 0 },
        { "64-bit 0 is no null constant", value_of(QV_VAR_int, 1), zero64, QV_EXPIS_const, 3262, 3266, 1992 },
        { "const int * to int *", value_of(QV_VAR_int, 1), const_pointee(QV_VAR_int), QV_EXPIS_val, 378, 376, 0 },
        { "int * to const int *", const_pointee(QV_VAR_int), value_of(QV_VAR_int, 1), QV_EXPIS_val, 0, 0, 0 },
        { "pointer to bool", bool_type(), value_of(QV_VAR_int, 1), QV_EXPIS_val, 0, 0, 0 },
        { "pointer to int", value_of(QV_VAR_int), value_of(QV_VAR_char, 1), QV_EXPIS_val, 302, 302, 1792 },
        { "int * to char *", value_of(QV_VAR_char, 1), value_of(QV_VAR_int, 1), QV_EXPIS_val, 303, 303, 1891 },
        { "int to int *", value_of(QV_VAR_int, 1), value_of(QV_VAR_int), QV_EXPIS_val, 3262, 3266, 1992 },
        { "any pointer to void *", value_of(QV_VAR_void, 1), value_of(QV_VAR_double, 1), QV_EXPIS_val, 0, 0, 0 },
        { "int to void *", value_of(QV_VAR_void, 1), value_of(QV_VAR_int), QV_EXPIS_val, 3260, 3270, 31 },
        { "void * to int *", value_of(QV_VAR_int, 1), value_of(QV_VAR_void, 1), QV_EXPIS_val, 303, 303, 14 },
        { "another struct", class_value(100), class_value(200), QV_EXPIS_addr, 3051, 3050, 6 },
        { "the same struct", class_value(100), class_value(100), QV_EXPIS_addr, 0, 0, 0 },
        { "reference to a temporary", lref, value_of(QV_VAR_int), QV_EXPIS_val, 3268, 3269, 1813 },
    };
    for (const Row &r : rows) {
        Outcome o = outcomes(r.T, r.S, r.kind);
        EXPECT_EQ(o.assign, r.assign) << r.what;
        EXPECT_EQ(o.ret, r.ret) << r.what;
        EXPECT_EQ(o.param, r.param) << r.what;
    }
    // While the variable of a range-based for is declared, the reference binds.
    edt->forvar_parapos = 1;
    // The table expects 3268 for this same pair, so the 0 comes from the flag; it is cleared
    // afterwards to keep it out of the next case.
    EXPECT_EQ(outcomes(lref, value_of(QV_VAR_int)).assign, 0);
    edt->forvar_parapos = 0;
    // Inside the arguments of a variadic call the const pointer is taken.
    edt->is_arg_morefunc = 1;
    EXPECT_EQ(outcomes(value_of(QV_VAR_int, 1), const_pointee(QV_VAR_int)).assign, 0);
    edt->is_arg_morefunc = 0;
}

TEST_F(ConversionChecks, AssignmentNeedsAnLvalue)
{
    QV_VAR_ATTR t = value_of(QV_VAR_int), s = value_of(QV_VAR_int);
    edt->nowr_warn = 2;
    EXPECT_EQ(check_implicit_conversion(edt, nullptr, &t, &s, QV_EXPIS_val, QV_EXPIS_val), 2106);
    EXPECT_EQ(edt->has_g_err, 1908);
    EXPECT_EQ(check_implicit_conversion(edt, nullptr, &t, &s, QV_EXPIS_addr, QV_EXPIS_val), 0);
    // A check that succeeds also resets the reason, here from 1908.
    EXPECT_EQ(edt->has_g_err, 0);
}

TEST_F(ConversionChecks, MessagesNameTheTypesAndTheReason)
{
    QV_VAR_ATTR t = value_of(QV_VAR_char, 1), s = value_of(QV_VAR_int, 1);
    edt->lineNo = 5;
    EXPECT_EQ(check_return_conversion(edt, &t, &s, QV_EXPIS_val), 2440);
    std::string e = errors();
    EXPECT_NE(e.find("main.cpp (5):error C2440: 'return' : cannot convert from 'int *' to 'char *'"),
              std::string::npos) << e;
    EXPECT_NE(e.find("--303"), std::string::npos) << e;
    // Silenced: the same number and reason, nothing written.
    free(edt->qv_Errptr);
    // errors() tests the pointer and then reads qv_Errlen bytes, so both must be reset once the
    // block is freed.
    edt->qv_Errptr = nullptr;
    edt->qv_Errlen = 0;
    edt->nowr_warn = 2;
    EXPECT_EQ(check_return_conversion(edt, &t, &s, QV_EXPIS_val), 2440);
    EXPECT_EQ(edt->has_g_err, 303);
    EXPECT_EQ(edt->qv_Errlen, 0);
}

TEST_F(ConversionChecks, ConstLevels)
{
    QV_VAR_ATTR p = value_of(QV_VAR_int, 1), cp = const_pointee(QV_VAR_int);
    // The target comes first: adding const to the pointee is accepted, dropping it is not.
    EXPECT_EQ(const_levels_compatible(&cp, &p), 1);
    EXPECT_EQ(const_levels_compatible(&p, &cp), 0);
    EXPECT_EQ(const_levels_compatible(&cp, &cp), 1);
    QV_VAR_ATTR deeper = value_of(QV_VAR_int, 2);
    EXPECT_EQ(const_levels_compatible(&deeper, &p), 0);
    // One level of indirection drops the outermost counted level.
    QV_VAR_ATTR a = value_of(QV_VAR_int, 2);
    // The value is 3; dropping one level removes bit 1 and keeps bit 0, which leaves 1.
    a.varConst = 2 | 1;     /* b0 and one pointer level */
    drop_const_level(&a);
    EXPECT_EQ(a.varConst, 1);
    int b[5] = { 1, 0, 0, 0, 0 };
    advance_const_level(b, 1);
    EXPECT_EQ(b[0], 1);
}
