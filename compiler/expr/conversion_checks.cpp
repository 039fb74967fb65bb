/* conversion_checks.cpp - may a value S be converted implicitly to a type
 * T, and if not, why.
 *
 * Each check is one ordered walk over rules; the first rule that decides
 * gives the outcome, and a failure names a reason code (an internal rule
 * number) that is kept in has_g_err and printed as the "--%d" tail of the
 * diagnostic. The rule walks differ between assignment, return and call
 * argument, so each has its own function; the sub-checks (function
 * pointers, pointers to arrays, member pointers, const levels) are shared.
 *
 * Every check first canonicalises a class value to its definition record
 * (a forward record leads there through VAR_STRUCTpos) and treats struct,
 * union and class as one kind. Nothing else of the attributes changes.
 * A reference counts as one pointer level throughout.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"
#include "compiler/decl/declarator.h"
#include "compiler/driver/preprocessor.h"

/* ------------------------------------------------------------------------
 * Helpers
 */
static void canonicalise(QVPP *edt, QV_VAR_ATTR *a)
{
    // An attribute that isn't class based, or whose position lies outside the symbol table, keeps
    // its position, since reading VAR_STRUCTpos through it would touch memory that is no record.
    if (!cv_class_based(a) || !cv_record_ok(edt, a->varStructpos))
        return;
    // Two hops through VAR_STRUCTpos are taken, and the position is replaced only when both land
    // inside the table. Later rules compare classes by varStructpos alone, so two records of one
    // class would look like different types without this step.
    int first = QV_VAR_FIELD(edt, a->varStructpos, VAR_STRUCTpos, int);
    if (!cv_record_ok(edt, first))
        return;
    int second = QV_VAR_FIELD(edt, first, VAR_STRUCTpos, int);
    if (cv_record_ok(edt, second))
        a->varStructpos = second;
}

static int same_base(const QV_VAR_ATTR *T, const QV_VAR_ATTR *S)
{
    // Equal kinds do not mean equal classes: two unrelated structs pass here. A caller that cares
    // which class it is compares varStructpos or calls derives as well.
    return cv_fold_class(T->varBaseType) == cv_fold_class(S->varBaseType);
}

/* S's class derives from T's class. */
static int derives(QVPP *edt, const QV_VAR_ATTR *S, const QV_VAR_ATTR *T)
{
    // A position of 0 or less names no record, so the pair counts as unrelated. The argument order
    // matters: the first attribute is the derived side and the second the base side, and some
    // rules below swap them on purpose.
    if (S->varStructpos <= 0 || T->varStructpos <= 0)
        return 0;
    return has_base_path(edt, S->varStructpos, T->varStructpos, NULL);
}

static int scoped_enum(QVPP *edt, const QV_VAR_ATTR *a)
{
    // The table check comes before the state is read, because an enum position outside the table
    // would make IS_PARA_STATE read a record that does not exist.
    return cv_enum_value(a) && cv_record_ok(edt, a->varStructpos) &&
           IS_PARA_STATE(edt, a->varStructpos, QV_VSTATE_enumclass);
}

/* S names a record whose state has one of the bits. */
static int record_has(QVPP *edt, const QV_VAR_ATTR *S, unsigned int bits)
{
    // This looks at the record the value itself came from (varParapos), not at its type record
    // (varStructpos). A value without such a record gives 0.
    return cv_record_ok(edt, S->varParapos) && IS_PARA_STATE(edt, S->varParapos, bits);
}

/* The function-type record of a function value (its pointer type). */
static int function_pointer_type(QVPP *edt, QV_VAR_ATTR *S)
{
    // The work is done on a copy, because the caller still needs S's own varArypos after the
    // comparison.
    QV_VAR_ATTR copy = *S;
    /* A lambda's value names the lambda where its result type record goes
     * (a lambda object's type), which is the record's own. */
    if ((S->varState & QV_VSTATE_lamb_func) && cv_record_ok(edt, S->varParapos) &&
        QV_var_head(edt, S->varParapos)->baseType == QV_VAR_func)
        copy.varArypos = QV_var_head(edt, S->varParapos)->funcRet;
    return make_derived_type(edt, &copy, 0, 0);
}

/* The function value's pointer type equals T's function type (a lambda
 * without captures is compared again as a plain function of its convention:
 * its own type is that lambda's alone). A silent probe (probe 1) compares a
 * lambda whose convention is still open in T's convention: its compile for
 * T takes that one (compile_lambda). */
static int function_matches(QVPP *edt, QV_VAR_ATTR *S, const QV_VAR_ATTR *T, int probe)
{
    // Function types are compared by record position, so the type built for S has to come out as
    // the very record T names.
    if (function_pointer_type(edt, S) == T->varFuncpos)
        return 1;
    if ((S->varState & QV_VSTATE_lamb_func) && get_lambda_closure_size(edt, S->varParapos) == 0) {
        /* Only a lambda without captures is a plain function; one whose
         * convention is still open takes the target's. */
        QV_VAR_ATTR copy = *S;
        // With the lambda bit cleared, make_derived_type gets the attribute of an ordinary
        // function, whose record can then be the same as the one of a plain pointer type.
        copy.varState &= ~QV_VSTATE_lamb_func;
        if (probe && lambda_convention_open(edt, S->varParapos) && cv_record_ok(edt, T->varFuncpos)) {
            // Both convention bits are cleared before T's are copied in. If T has neither bit, the
            // copy ends with neither, instead of keeping one from the lambda.
            unsigned int bits = QV_VSTATE_stdcall | QV_VSTATE_fastcall;
            copy.varState = (copy.varState & ~bits) | (QV_var_head(edt, T->varFuncpos)->state & bits);
        }
        return make_derived_type(edt, &copy, 0, 0) == T->varFuncpos;
    }
    return 0;
}

/* The lambda without captures behind a lambda object's function-type
 * record, or 0. */
static int captureless_lambda_of(QVPP *edt, int typeRecord)
{
    // The walk goes from the typedef record of the lambda object's type through lastPos to the
    // function record. Each hop is checked for range and state bits before its fields are used,
    // and a closure size other than 0 ends it with 0, because captures cannot travel in a plain
    // function pointer.
    if (!cv_record_ok(edt, typeRecord) || !IS_PARA_STATE(edt, typeRecord, QV_VSTATE_lamb_func) ||
        QV_var_head(edt, typeRecord)->type != QV_VAR_typedef)
        return 0;
    int func = QV_var_head(edt, typeRecord)->lastPos;
    if (!cv_record_ok(edt, func) || !IS_PARA_STATE(edt, func, QV_VSTATE_lamb_func) ||
        !IS_PARA_STATE(edt, func, QV_VSTATE_function) || get_lambda_closure_size(edt, func) != 0)
        return 0;
    return func;
}

/* The lambda's plain function type, in its own convention or in the one of
 * the function-type record conv (when not 0). */
static int plain_lambda_type(QVPP *edt, int func, int conv)
{
    /* as function_matches compares a lambda's value */
    QV_VAR_ATTR f;
    // The attribute is built from the lambda's function record, as there is no value at hand here;
    // the function bit is then set and the lambda bit cleared, so that the result can be compared
    // with ordinary function types.
    QV_compile_parapos_to_pattr(edt, func, &f);
    f.varState = (f.varState | QV_VSTATE_function) & ~QV_VSTATE_lamb_func;
    if (conv) {
        // Just the two convention bits come from conv; return type and parameters stay the
        // lambda's own. A later match with conv therefore proves that nothing but the convention
        // differed.
        unsigned int bits = QV_VSTATE_stdcall | QV_VSTATE_fastcall;
        f.varState = (f.varState & ~bits) | (GET_PARA_STATE(edt, conv) & bits);
    }
    f.varParapos = f.varFuncpos = func;
    return make_derived_type(edt, &f, 0, 0);
}

int plain_lambda_pointer_type(QVPP *edt, int typeRecord)
{
    // The result is 0 for anything but a lambda without captures, so callers must test for 0
    // before comparing it with another type position.
    int func = captureless_lambda_of(edt, typeRecord);
    return func ? plain_lambda_type(edt, func, 0) : 0;
}

/* A lambda object S for the plain function pointer T of another convention:
 * the lambda, whose adapter (lambda_adapter) T then takes; 0 otherwise. */
static int lambda_for_adapter(QVPP *edt, const QV_VAR_ATTR *S, const QV_VAR_ATTR *T)
{
    // An adapter fits just one shape: one pointer level on both sides, no reference and no lambda
    // type as the target. A reference would need the address of a stored pointer, which a freshly
    // pushed adapter address does not have.
    if (S->varStars != 1 || T->varStars != 1 || cv_ref(T) || !cv_record_ok(edt, T->varFuncpos) ||
        IS_PARA_STATE(edt, T->varFuncpos, QV_VSTATE_lamb_func))
        return 0;
    // The lambda's type is rebuilt in T's convention and must then be T's record exactly. A lambda
    // with other parameters or another return type fails here and gets no adapter.
    int func = captureless_lambda_of(edt, S->varFuncpos);
    return func && plain_lambda_type(edt, func, T->varFuncpos) == T->varFuncpos ? func : 0;
}

/* With code (not a dry run's scratch buffer): the lambda object on top is
 * replaced by its adapter's address and S becomes a pointer of T's type;
 * 1 when it was. */
static int function_pointer_matches(QVPP *edt, const QV_VAR_ATTR *S, const QV_VAR_ATTR *T);

int take_lambda_adapter(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *S, QV_VAR_ATTR *T)
{
    // If the types already agree, no adapter is wanted and 0 is returned, so 0 means "nothing
    // replaced" and not "mismatch". Callers test function_pointer_matches first to tell the two
    // apart.
    if (!cv_funcptr(T) || !cv_funcptr(S) || function_pointer_matches(edt, S, T))
        return 0;
    if (!code || code->len >= 0x70000000)
        return 0;
    int func = lambda_for_adapter(edt, S, T);
    int adapter = func ? lambda_adapter(edt, func, T) : 0;
    if (!adapter)
        return 0;
    // The object's value is popped before the adapter's address is pushed, so the stack depth
    // stays as it was and the code around this value needs no change.
    emit_op(edt, code, QV_CODE_pop);
    emit_op_int(edt, code, QV_CODE_funcpush, QV_compile_get_defpos(edt, adapter));
    // S now carries T's function type, so a later comparison of the pair succeeds on its first
    // test and does not put in a second adapter.
    S->varFuncpos = S->varArypos = T->varFuncpos;
    return 1;
}

/* S, a function pointer, has T's function type, or is an object of a
 * lambda without captures whose plain function type is T's. */
static int function_pointer_matches(QVPP *edt, const QV_VAR_ATTR *S, const QV_VAR_ATTR *T)
{
    if (S->varFuncpos == T->varFuncpos)
        return 1;
    // The lambda rule holds at one pointer level on both sides. At deeper levels the pointed-to
    // storage would have to hold a plain function pointer already, so there the type records must
    // be equal.
    int plain = S->varStars == 1 && T->varStars == 1 ? plain_lambda_pointer_type(edt, S->varFuncpos) : 0;
    return plain && plain == T->varFuncpos;
}

/* The element attribute of an array-type record (pointer levels added). */
static void array_element_attr(QVPP *edt, int arrayRecord, QV_VAR_ATTR *elem, int extraStars)
{
    // Fields not set below, such as the state and const bits, stay 0, so the element is looked up
    // as an unqualified type. For an element that is itself based on an array or function type,
    // funcRet carries that type's record into varArypos.
    memset(elem, 0, sizeof *elem);
    VAR_HEAD *h = QV_var_head(edt, arrayRecord);
    elem->varBaseType = h->baseType;
    elem->varStars = (unsigned char)(h->stars + extraStars);
    elem->varType = elem->varStars ? (unsigned char)QV_VAR_address : h->baseType;
    elem->varStructpos = h->structPos;
    elem->varArypos = h->funcRet;
    elem->varBaseSize = h->value > 0 ? h->value : 1;
}

static int array_dims(QVPP *edt, int arrayRecord) { return QV_ARRAY_dim(edt, arrayRecord); }

/* ------------------------------------------------------------------------
 * Const levels
 */
static void unpack_const(int c, int *b)
{
    // The byte is split into five fields: bit 0, three counts of two bits each and a last one of
    // one bit. For example 11 (binary 1011) gives 1, 1, 1, 0, 0, and pack_const turns these back
    // into 1 + 2 + 8 = 11.
    b[0] = c & 1;
    b[1] = (c >> 1) & 3;
    b[2] = (c >> 3) & 3;
    b[3] = (c >> 5) & 3;
    b[4] = (c >> 7) & 1;
}

static int pack_const(const int *b)
{
    return (b[0] + 2 * b[1] + 8 * b[2] + 32 * b[3] + 128 * b[4]) & 0xFF;
}

void advance_const_level(int *b, int level)
{
    // Entries 1 to 4 are counts, and the highest one that is not 0 is the one in use. Entry 0 is
    // not touched here; it belongs to the base type and is compared separately.
    int top = 0;
    for (int i = 4; i >= 1; i--) {
        if (b[i]) {
            top = i;
            break;
        }
    }
    // With all four counts at 0 there is no qualified pointer level left to take off.
    if (top == 0)
        return;
    // When the counts add up to the level, the top count is used up at once; otherwise it goes
    // down by one. With counts 2, 0, 0, 0, level 2 gives 0, while level 3 gives 1 and leaves the
    // rest for the next level.
    if (level - b[1] - b[2] - b[3] == b[4])
        b[top] = 0;
    else
        b[top]--;
}

void drop_const_level(QV_VAR_ATTR *attr)
{
    // The level used is varStars as it stands at the call, and varStars itself is not changed.
    // Lowering it before the call would make the counts be compared with the wrong level.
    int b[5];
    unpack_const(attr->varConst, b);
    advance_const_level(b, attr->varStars);
    attr->varConst = (unsigned char)pack_const(b);
}

int const_levels_compatible(const QV_VAR_ATTR *T, const QV_VAR_ATTR *S)
{
    // The counts have a meaning only against the same number of levels, so pointers of different
    // depth are incompatible from the start.
    if (T->varStars != S->varStars)
        return 0;
    int t[5], s[5];
    unpack_const(T->varConst, t);
    unpack_const(S->varConst, s);
    // The walk goes from the outermost level inwards and takes one level off both sides at each
    // step. The order matters because advance_const_level works on what the previous step left. A
    // level at which T's counts add up to it but S's do not refuses the pair.
    for (int a = T->varStars; a >= 1; a--) {
        advance_const_level(t, a);
        advance_const_level(s, a);
        if (a - t[4] - t[3] - t[2] == t[1] && a - s[4] - s[3] - s[2] != s[1])
            return 0;
    }
    // The base type's flag is decided last: a const base in S needs one in T. With one pointer
    // level, S = 1 and T = 0 gives 0, while S = 0 and T = 1 gives 1.
    return t[0] == 1 || s[0] == 0;
}

/* ------------------------------------------------------------------------
 * Sub-checks
 */
/* 1 for a pointer to a member function, or the address `&C::f`. */
static int member_is_function(const QV_VAR_ATTR *a)
{
    return cv_funcptr(a) || (cv_function(a) && a->varfStars == 2);
}

int member_pointer_classes_unrelated(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S)
{
    // A literal 0 converts to any member pointer, so it is accepted before the class records are
    // looked at; it has none of its own.
    if (cv_null_constant(S))
        return 0;
    if (T->varParentpos <= 0 || S->varParentpos <= 0)
        return 1;
    if (!cv_record_ok(edt, T->varParentpos) || !cv_record_ok(edt, S->varParentpos))
        return 1;
    /* a member function's address is no data member's offset, nor back */
    if (member_is_function(T) != member_is_function(S))
        return 1;
    int tc = QV_VAR_FIELD(edt, T->varParentpos, VAR_STRUCTpos, int);
    int sc = QV_VAR_FIELD(edt, S->varParentpos, VAR_STRUCTpos, int);
    // The direction is the reverse of object pointers: T's class must derive from S's class. A
    // member of a base exists in every derived object, but a member of the derived class need not
    // exist in a base object.
    if (tc == sc || (tc > 0 && sc > 0 && has_base_path(edt, tc, sc, NULL)))
        return 0;
    return 1;
}

void check_function_pointer_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int *reason,
                                       int referenceFlag)
{
    // On success *reason is left as it is, so the caller has to set it to 0 before the call.
    if (cv_null_constant(S))
        return;
    if (!cv_memberptr(T)) {
        if (!cv_pointer(T))
            return;
        int sLvalue = S->exp_type == QV_EXPIS_addr;
        // d is the number of pointer levels S is expected to have. It starts as T's count, in
        // which a reference is included as one level.
        int d = T->varStars;
        if (cv_function(S)) {
            // A function's name converts to a pointer of exactly one level; for a deeper target
            // the type is not compared at all and the level reason is given.
            if (T->varStars == 1) {
                if (!function_matches(edt, S, T, 0))
                    *reason = 1903;
            } else {
                *reason = 1902;
            }
        } else if (cv_funcptr(S)) {
            if (!function_pointer_matches(edt, S, T)) {
                *reason = 1905;
                return;
            }
            // Assignment passes the flag as 1 and return passes it as 0, so this adjustment
            // belongs to assignment. A reference to a function pointer has 2 levels and a plain
            // variable of that type 1; lowering d to 1 makes the two agree. A source that is no
            // lvalue has nothing to bind to.
            if (referenceFlag && cv_ref(T)) {
                if (sLvalue && !cv_ref(S))
                    d--;
                if (!sLvalue) {
                    *reason = 1909;
                    return;
                }
            }
            // With unequal counts, a reference on either side may explain the difference, and then
            // the counts may differ by just that one level.
            if (d != S->varStars) {
                if (cv_ref(S)) {
                    if (S->varStars != T->varStars + 1)
                        *reason = cv_ref(T) ? 1906 : 1907;
                } else if (cv_ref(T)) {
                    if (S->varStars + 1 != T->varStars && S->varStars != T->varStars + 1)
                        *reason = 1908;
                }
            }
        } else if (cv_array_based(S) && cv_record_ok(edt, S->varArypos)) {
            // An array gives the address of its first element, so its dimensions count as pointer
            // levels. An array of 3 function pointers has 1 level and 1 dimension and so needs d =
            // 2.
            int A = S->varArypos;
            VAR_HEAD *h = QV_var_head(edt, A);
            if (h->baseType != QV_VAR_func)
                *reason = 1930;
            else if (h->funcRet != T->varFuncpos)
                *reason = 1931;
            else if (d != h->stars + array_dims(edt, A))
                *reason = 1932;
        } else {
            *reason = 1922;
        }
        return;
    }
    if (cv_void_pointer(S))
        return;
    if (S->varParentpos <= 0 || !cv_record_ok(edt, S->varParentpos) ||
        !cv_record_ok(edt, T->varParentpos)) {
        *reason = 3010;
        return;
    }
    // From here on T is a pointer to member. As in member_pointer_classes_unrelated, the source's
    // class may be T's class or a base of it.
    int tc = QV_VAR_FIELD(edt, T->varParentpos, VAR_STRUCTpos, int);
    int sc = QV_VAR_FIELD(edt, S->varParentpos, VAR_STRUCTpos, int);
    int related = tc == sc || (tc > 0 && sc > 0 && has_base_path(edt, tc, sc, NULL));
    if (!cv_memberptr(S)) {
        // This reason survives only if the tests after it find nothing, because they write to the
        // same place; a wrong type or an unrelated class is therefore what gets reported.
        if (S->varfStars != 2)
            *reason = 3009;
        if (cv_function(S) && related) {
            if (!function_matches(edt, S, T, 0))
                *reason = 3006;
        } else {
            *reason = 3000;
        }
        return;
    }
    // The tests go from the coarse to the fine, and the first one that fails names the reason:
    // kind, then levels, then function type, then class.
    if (!cv_funcptr(S))
        *reason = 3002;
    else if (S->varStars != T->varStars)
        *reason = 3001;
    else if (S->varFuncpos != T->varFuncpos)
        *reason = 3003;
    else if (tc != sc && !related)
        *reason = 3005;
}

int find_subarray_type(QVPP *edt, int arrayRecord, int n)
{
    if (!cv_record_ok(edt, arrayRecord))
        return 0;
    int count = array_dims(edt, arrayRecord);
    // Dropping all the dimensions would leave the element, which is no array type, so n must stay
    // below the count.
    if (n < 0 || n >= count)
        return 0;
    if (n == 0)
        return arrayRecord;
    QV_VAR_ATTR elem;
    array_element_attr(edt, arrayRecord, &elem, 0);
    int dims[256];
    // The first n extents are skipped and the rest keep their order. For int[2][3][4] and n = 1
    // the count is 3, the list becomes 3, 4 and the type looked up is int[3][4].
    memcpy(dims, QV_ARRAY_ind(edt, arrayRecord) + n, sizeof(int) * (size_t)(count - n));
    return lookup_array_type(edt, &elem, dims, count - n, 0);
}

void check_array_pointer_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S,
                                    int targetBaseKind, int *reason)
{
    // An array converts to void * whatever its element type is, so its record is not even checked.
    // As in the function pointer check, *reason is written on failure alone.
    if (cv_void_pointer(T))
        return;
    int A = S->varArypos;
    if (!cv_record_ok(edt, A)) {
        *reason = 2913;
        return;
    }
    int n = array_dims(edt, A);
    VAR_HEAD *ah = QV_var_head(edt, A);
    // T's state is changed for a while below and restored at the end. The early returns come
    // before the change, so T leaves with the state it had on every path.
    unsigned int savedState = T->varState;
    if (cv_memberptr(T)) {
        if (!cv_memberptr(S)) {
            *reason = 2920;
            return;
        }
        // Two member pointers must name the same parent record; unlike the function case, a base
        // class is not accepted here.
        if (T->varParentpos != S->varParentpos) {
            *reason = 2921;
            return;
        }
        if (targetBaseKind == QV_VAR_array)
            return;
        // With both sides known to be member pointers of one class, the rest is an ordinary array
        // to pointer comparison, and the bit would make the types built from T differ.
        T->varState &= ~QV_VSTATE_elementptr;
    } else if (cv_memberptr(S)) {
        *reason = 2910;
        return;
    }
    if (targetBaseKind == QV_VAR_array) {
        // An array turns into a pointer to its first element, so the first dimension goes and the
        // rest must be T's array type. int[2][3] leaves int[3] and fits int (*)[3]; a
        // one-dimensional array has no array as its element and is refused.
        if (!cv_pointer(S) && T->varStars == 1) {
            if (n <= 1) {
                *reason = 2908;
            } else {
                QV_VAR_ATTR elem;
                array_element_attr(edt, A, &elem, 0);
                int dims[256];
                memcpy(dims, QV_ARRAY_ind(edt, A) + 1, sizeof(int) * (size_t)(n - 1));
                if (make_array_type(edt, &elem, dims, n - 1, 0) != T->varArypos)
                    *reason = 2902;
            }
        } else if (A == T->varArypos) {
            if (S->varStars != T->varStars)
                *reason = 2905;
        } else if (ah->baseType == QV_VAR_array) {
            // Here the elements themselves point to arrays. Their own level, S's levels and the
            // one from taking the first element's address must add up to T's: with int (*a[4])[3]
            // that is 1 + 0 + 1 = 2.
            if (ah->funcRet != T->varArypos)
                *reason = 2911;
            else if (ah->stars + S->varStars + 1 != T->varStars)
                *reason = 2912;
        } else {
            *reason = 2913;
        }
    } else if (n != 1) {
        *reason = 2906;
    } else if (!cv_pointer(T)) {
        *reason = 2907;
    } else {
        // For a plain pointer target the check runs backwards: T loses one level, gets S's extent,
        // and that array type is looked up. For char * and char[5] this is char[5], which is S's
        // own record. The reference bits are cleared because they belong to T, not to the element.
        QV_VAR_ATTR elem = *T;
        elem.varStars--;
        if (elem.varStars == 0)
            elem.varType = elem.varBaseType;
        elem.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        int first = QV_ARRAY_ind(edt, A)[0];
        int found = lookup_array_type(edt, &elem, &first, 1, 0);
        if (found) {
            if (found != A || ah->stars != elem.varStars)
                *reason = 2909;
        } else if (!cv_is_class_kind(ah->baseType) ||
                   !(ah->structPos == T->varStructpos ||
                     (ah->structPos > 0 && T->varStructpos > 0 &&
                      has_base_path(edt, ah->structPos, T->varStructpos, NULL)))) {
            *reason = 2904;
        }
    }
    T->varState = savedState;
}

/* ------------------------------------------------------------------------
 * Reporting
 */
void report_conversion_error(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int contextCode, int errNo)
{
    intptr_t t = (intptr_t)T, s = (intptr_t)S;
    // The reason is read from has_g_err and not passed in, so a caller must store it there before
    // reporting.
    int g = edt->has_g_err;
    // The order of the arguments depends on the message: 2440 takes the source first, while 2040
    // takes the target first. A number that is not listed prints nothing.
    switch (errNo) {
    case 2036: QV_compile_err(2036, edt, t, g, 0, 0, QV_LINE_ERR); break;
    case 2040: QV_compile_err(2040, edt, t, s, contextCode, g, QV_LINE_ERR); break;
    case 2106: QV_compile_err(2106, edt, contextCode, T ? T->varParapos : 0, g, 0, QV_LINE_ERR); break;
    case 2110: case 2111: case 2113: QV_compile_err(errNo, edt, 0, 0, 0, 0, QV_LINE_ERR); break;
    case 2296: case 2297: QV_compile_err(errNo, edt, t, contextCode, 0, g, QV_LINE_ERR); break;
    case 2440: QV_compile_err(2440, edt, s, t, contextCode, g, QV_LINE_ERR); break;
    case 2659: QV_compile_err(2659, edt, contextCode, 0, 0, 0, QV_LINE_ERR); break;
    case 2676: case 2677: QV_compile_err(errNo, edt, s, contextCode, 0, g, QV_LINE_ERR); break;
    default: break;
    }
}

/* ------------------------------------------------------------------------
 * Shared rule of assignment and return at equal pointer levels
 */
typedef struct SAME_LEVEL_RULES {
    int classMismatch;          /* 3051 (assignment) / 3050 (return) */
    int constMismatch;          /* 378 / 376 */
    int assignment;             /* the void/none and bool/wchar_t rules apply */
} SAME_LEVEL_RULES;

/* Rule of equal pointer levels; p is the provisional reason. */
static int same_level_reason(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int p,
                             const SAME_LEVEL_RULES *r)
{
    if (T->varStars == 0) {
        // Without pointer levels, arithmetic types convert freely among themselves. An unscoped
        // enum may go to an int, but an int may not go to an enum, and a scoped enum needs the
        // same enum on the other side.
        int agree = T->varStructpos == S->varStructpos ||
                    (!cv_is_class_kind(T->varType) && !cv_is_class_kind(S->varType) &&
                     !cv_enum_value(T) && !scoped_enum(edt, S));
        // A derived object may be given for its base; the provisional reason then still counts.
        if (!agree)
            return derives(edt, S, T) ? p : r->classMismatch;
        if (r->assignment) {
            if ((T->varType != S->varType && (T->varType == QV_VAR_void || S->varType == QV_VAR_void)) ||
                (cv_funcptr(S) && !cv_funcptr(T)))
                return 306;
            if (S->varBaseType == QV_VAR_none)
                return 339;
        }
        return p;
    }
    // One level of void takes any pointer, but deeper levels must be void on both sides: a char **
    // does not become a void **, because what it points to is a char * and not a void *.
    if (T->varBaseType == QV_VAR_void) {
        if (T->varStars == 1 || S->varBaseType == QV_VAR_void) {
            if (S->varConst == 0 || S->varConst == T->varConst)
                return p;
            return const_levels_compatible(T, S) ? 0 : 377;
        }
        return 333;
    }
    if (!same_base(T, S))
        return 303;
    // The base kinds are equal here, which for classes says too little, so the records must be the
    // same or S must derive from T.
    if (cv_class_based(S) && S->varStructpos != T->varStructpos && !derives(edt, S, T))
        return 396;
    // bool shares its base kind with unsigned char and wchar_t with unsigned short, so same_base
    // cannot tell their pointers apart; this test does.
    if (r->assignment && (cv_bool(T) != cv_bool(S) || cv_wchar(T) != cv_wchar(S)))
        return 97;
    // The level by level comparison comes last, after the cases that are exempt from it: calls
    // made with is_arg_morefunc set, sources whose record is a reference or has the tempmac bit,
    // and member pointer targets.
    if (S->varConst != 0 && S->varConst != T->varConst &&
        !(r->assignment && edt->is_arg_morefunc) &&
        !record_has(edt, S, QV_VSTATE_refvar | QV_VSTATE_2refvar | QV_VSTATE_tempmac) &&
        !cv_memberptr(T) && !const_levels_compatible(T, S))
        return r->constMismatch;
    return p;
}

/* ------------------------------------------------------------------------
 * Assignment and initialisation
 */
static int implicit_reason(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int sourceKind)
{
    int reason = 0;
    // The order of the rules matters: member pointers, functions, function pointers and arrays are
    // settled first, so the level comparisons further down deal with ordinary values and pointers.
    if (cv_function(T))
        return 3171;
    if (cv_memberptr(T) || cv_memberptr(S))
        return member_pointer_classes_unrelated(edt, T, S) ? 3218 : 0;
    if (cv_funcptr(T)) {
        check_function_pointer_conversion(edt, T, S, &reason, 1);
        return reason;
    }
    if (cv_function(S))
        return cv_void_pointer(T) ? 0 : 2915;
    if (cv_array_value(T))
        return 2910;
    if (cv_array_based(S)) {
        check_array_pointer_conversion(edt, T, S, T->varBaseType, &reason);
        return reason;
    }
    // Array sources have been dealt with above, so what is left for a pointer to an array is a
    // null value.
    if (cv_array_based(T))
        return cv_null_constant(S) || cv_nullptr(S) ? 0 : 2900;
    if (cv_void_pointer(T))
        return cv_pointer(S) || cv_null_constant(S) || cv_funcptr(S) ? 0 : 3260;
    if (cv_funcptr(S))
        return 3169;
    // p holds a reason found from references and nullptr. It is provisional: same_level_reason
    // returns it only if none of its own rules fails first, so the more specific type mismatch is
    // reported.
    if (T->varStars == S->varStars) {
        int p;
        if (!cv_nullptr(T) && !cv_nullptr(S))
            p = cv_ref(T) && !cv_ref(S) && !cv_lvalue(sourceKind) ? 1215 : 0;
        else if (cv_nullptr(T))
            p = cv_null_constant(S) || cv_nullptr(S) ? 0 : 1217;
        else
            p = T->varStars ? 0 : 1218;
        static const SAME_LEVEL_RULES rules = { 3051, 378, 1 };
        return same_level_reason(edt, T, S, p, &rules);
    }
    if (cv_pointer(T)) {
        if (S->varType == QV_VAR_void && !cv_funcptr(S))
            return 325;
        if (cv_ref(T) && !cv_ref(S)) {
            // A value without a record and without a cast has no object an lvalue reference could
            // name. The forvar_parapos case is let through.
            if (cv_lref(T) && S->varParapos == 0 && !(S->exState & QV_exSTA_has_force))
                return edt->forvar_parapos ? 0 : 3268;
            // A reference counts as one level, so it must have exactly one more than what it binds
            // to: int & has 1 and int has 0, int *& has 2 and int * has 1.
            return same_base(T, S) && T->varStars == S->varStars + 1 ? 0 : 3263;
        }
        if (cv_void_pointer(T))
            return cv_pointer(S) || cv_null_constant(S) || cv_funcptr(S) ? 0 : 329;
        if (cv_rref(T))
            return 0;
        if (cv_lref(T))
            return cv_lvalue(sourceKind) && T->varStars == S->varStars + 1 ? 0 : 3265;
        // A plain pointer whose depth differs from the source's can take only a null value, so int
        // * from an int ** or from a nonzero int is refused.
        return cv_nullptr(S) || cv_null_constant(S) ? 0 : 3262;
    }
    // T has no level but S has one or more; testing a pointer for truth is the one such conversion
    // allowed.
    return cv_bool(T) && T->varType <= QV_VAR_address ? 0 : 302;
}

int check_implicit_conversion(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *T, QV_VAR_ATTR *S,
                              int targetKind, int sourceKind)
{
    // Both sides must be canonical before any rule runs, since the rules compare varStructpos
    // directly. The change stays in the caller's attributes.
    canonicalise(edt, T);
    canonicalise(edt, S);
    int reason = implicit_reason(edt, T, S, sourceKind);
    int error = reason ? 2440 : 0;
    // The types fit, but the target is no lvalue and cannot be stored to. This is asked after the
    // type rules, so a type mismatch is reported in preference to it.
    if (!reason && !cv_lvalue(targetKind) && !cv_funcptr(T) && !cv_function(T)) {
        error = 2106;
        reason = 1908;
    }
    // The store is emitted whatever the outcome was; a caller that wants the check alone passes no
    // code buffer.
    if (code != NULL)
        emit_typed_store(edt, code, T, QV_OP_EQU);
    // This has to precede the report, which reads the reason from here. A successful check leaves
    // 0. The return value is the number of the diagnostic, not the reason.
    edt->has_g_err = reason;
    if (error)
        report_conversion_error(edt, T, S, QV_CONV_ASSIGN, error);
    return error;
}

/* ------------------------------------------------------------------------
 * Return values
 */
static int return_reason(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int sourceKind)
{
    int reason = 0;
    if (cv_memberptr(T) || cv_memberptr(S))
        return member_pointer_classes_unrelated(edt, T, S) ? 3217 : 0;
    if (cv_funcptr(T)) {
        // The flag is 0, so a returned function pointer gets no adjustment for a reference result
        // and is compared by T's full level count.
        check_function_pointer_conversion(edt, T, S, &reason, 0);
        return reason;
    }
    if (cv_function(S))
        return cv_void_pointer(T) ? 0 : 2916;
    if (cv_array_based(S)) {
        check_array_pointer_conversion(edt, T, S, T->varBaseType, &reason);
        return reason;
    }
    if (cv_array_based(T))
        return cv_null_constant(S) || cv_nullptr(S) ? 0 : 2900;
    if (cv_void_pointer(T))
        return cv_pointer(S) || cv_null_constant(S) || cv_funcptr(S) ? 0 : 3270;
    if (T->varStars == S->varStars) {
        int p = 0;
        // The second test overwrites the first: for a nullptr_t result a literal 0 ends with p =
        // 0, while nullptr returned from an int function keeps 1218.
        if (T->varStars == 0 && (cv_nullptr(T) || cv_nullptr(S)))
            p = 1218;
        if (cv_nullptr(T))
            p = cv_null_constant(S) || cv_nullptr(S) ? 0 : 1217;
        // With assignment at 0, the void, bool and wchar_t rules are skipped, and so is the
        // exemption for is_arg_morefunc.
        static const SAME_LEVEL_RULES rules = { 3050, 376, 0 };
        return same_level_reason(edt, T, S, p, &rules);
    }
    if (cv_pointer(T)) {
        if (S->varType == QV_VAR_void && !cv_funcptr(S))
            return 325;
        if (!cv_ref(T) || cv_ref(S)) {
            if (cv_void_pointer(T))
                return cv_pointer(S) || cv_null_constant(S) || cv_funcptr(S) ? 0 : 329;
            if (cv_rref(T))
                return 0;
            if (cv_lref(T))
                return cv_lvalue(sourceKind) && T->varStars == S->varStars + 1 ? 0 : 3265;
            return cv_nullptr(S) || cv_null_constant(S) ? 0 : 3266;
        }
        // Returning a value that has no record through an lvalue reference would leave the
        // reference without an object. There is no exception for forvar_parapos, unlike in
        // assignment.
        if (cv_lref(T) && S->varParapos == 0 && !(S->exState & QV_exSTA_has_force))
            return 3269;
        return same_base(T, S) && T->varStars == S->varStars + 1 ? 0 : 3263;
    }
    return cv_bool(T) && T->varType <= QV_VAR_address ? 0 : 302;
}

int check_return_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int sourceKind)
{
    canonicalise(edt, T);
    canonicalise(edt, S);
    int reason = return_reason(edt, T, S, sourceKind);
    edt->has_g_err = reason;
    if (reason) {
        report_conversion_error(edt, T, S, QV_CONV_RETURN, 2440);
        return 2440;
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * Call arguments
 */
static int parameter_reason(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int parameterNumber,
                            QV_BUFFER *code)
{
    int reason = 0;
    int sLvalue = S->exp_type == QV_EXPIS_addr;
    /* 1. member pointers */
    if (cv_memberptr(T) || cv_memberptr(S))
        return member_pointer_classes_unrelated(edt, T, S) ? 3219 : 0;
    /* 2. function-pointer parameters */
    if (cv_funcptr(T)) {
        // A null constant suits a function pointer parameter of any depth, so it is taken before
        // types are compared.
        if (cv_null_constant(S))
            return 0;
        if (cv_function(S)) {
            // A parameter number of 0 or less marks a probe, in which a lambda may still be
            // compared in T's convention; for a real argument its convention must already agree.
            if (T->varStars <= 1 && function_matches(edt, S, T, parameterNumber <= 0))
                return 0;
            return T->varStars > 1 ? 3810 : 3813;
        }
        // take_lambda_adapter stands last in the condition because it emits code and changes S. A
        // probe that finds a suitable lambda stops before reaching it, and one that finds none
        // would get 0 from it as well.
        if (cv_funcptr(S)) {
            /* a silent probe takes the adapter made at the real check */
            if (!function_pointer_matches(edt, S, T) && !(parameterNumber <= 0 && lambda_for_adapter(edt, S, T)) &&
                !take_lambda_adapter(edt, code, S, T))
                return 3816;
            if (T->varStars == S->varStars)
                return 0;
            // Levels that differ with equal reference bits are a real difference in depth.
            // Otherwise the side that is a reference must have exactly one level more than the
            // other.
            if ((T->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) ==
                (S->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
                return 3817;
            if (cv_ref(S) && S->varStars != T->varStars + 1)
                return 3818;
            if (cv_ref(T) && T->varStars != S->varStars + 1)
                return 3819;
            return 0;
        }
        if (cv_array_based(S) && cv_record_ok(edt, S->varArypos)) {
            /* An array of function pointers passes its first element's
             * address, as in an initialisation. */
            VAR_HEAD *h = QV_var_head(edt, S->varArypos);
            if (h->baseType == QV_VAR_func && h->funcRet == T->varFuncpos &&
                T->varStars == h->stars + array_dims(edt, S->varArypos))
                return 0;
        }
        return 3815;
    }
    /* 3. array-based parameters */
    if (cv_array_based(T)) {
        if (cv_array_based(S)) {
            int At = T->varArypos, As = S->varArypos;
            if (!cv_record_ok(edt, At) || !cv_record_ok(edt, As))
                return At == As ? 0 : 1127;
            int dT = array_dims(edt, At), dS = array_dims(edt, As);
            int lT = T->varStars, lS = S->varStars;
            // Dimensions and pointer levels are interchangeable as long as their sums agree.
            // Passing int[2][3] to int (*)[3] compares 1 + 1 with 2 + 0; S then loses 2 - 1 = 1
            // dimension, and the int[3] that is left must be T's record.
            if (dT + lT == dS + lS) {
                int other = dT >= dS ? find_subarray_type(edt, At, dT - dS) : find_subarray_type(edt, As, dS - dT);
                return other == (dT >= dS ? As : At) ? 0 : 1121;
            }
            if (lT == lS)
                return At == As ? 0 : 1127;
            VAR_HEAD *sh = QV_var_head(edt, As);
            if (sh->baseType != QV_VAR_array)
                return 1129;
            if (sh->funcRet == At)
                return dT + sh->stars == lT ? 0 : 1130;
            return 1128;
        }
        if (cv_null_constant(S) || cv_nullptr(S))
            return 0;
        if (!cv_record_ok(edt, T->varArypos) || S->varStars == 0)
            return 1123;
        QV_VAR_ATTR elem = *S;
        elem.varStars--;
        if (elem.varStars == 0)
            elem.varType = elem.varBaseType;
        int A = T->varArypos;
        int found = lookup_array_type(edt, &elem, QV_ARRAY_ind(edt, A), array_dims(edt, A), 0);
        return found == A ? 0 : 1123;
    }
    /* 4. functions to pointers */
    if (cv_function(S))
        return cv_void_pointer(T) ? 0 : 127;
    // Function pointer parameters were settled in step 2, so void * is the one remaining target
    // for a function address.
    if (cv_funcptr(S))
        return cv_void_pointer(T) ? 0 : 128;
    /* 5. arrays */
    if (cv_array_based(S)) {
        check_array_pointer_conversion(edt, T, S, T->varBaseType, &reason);
        return reason;
    }
    /* 6. pointers of one level whose const levels differ */
    if (cv_pointer(S) && T->varStars == S->varStars && T->varConst != S->varConst) {
        // r collects a reference problem while the types are still being compared. A type mismatch
        // found later is returned in its place, because it says more about why the argument does
        // not fit.
        int r = 0;
        if (cv_rref(T)) {
            if (T->varStars >= 2 && (S->varConst || (S->constStr && !(S->exState & QV_exSTA_has_force))) &&
                ((T->varConst == 0) != (S->varConst == 0)))
                r = 375;
        } else if (cv_lref(T)) {
            // An lvalue reference needs an object to bind to; if there is one, a const source must
            // not become writable through a reference whose const levels are all 0.
            if (!sLvalue)
                r = 250;
            else if (cv_lref(S) && T->varConst == 0 && S->varConst != 0)
                r = 252;
        }
        if (!same_base(T, S)) {
            if (T->varBaseType == QV_VAR_void)
                return S->varStars > 1 ? 1721 : r;
            return 1720;
        }
        if (!cv_class_based(T))
            return r;
        if (T->varStructpos != S->varStructpos && !derives(edt, S, T))
            return 1722;
        return r;
    }
    /* 7. void targets */
    if (T->varBaseType == QV_VAR_void) {
        if (T->varStars != S->varStars || (T->varStars > 1 && S->varBaseType != QV_VAR_void)) {
            if (cv_null_constant(S))
                return 0;
            // A single void level takes any pointer, whatever its depth. With two or more levels
            // the depth must agree, and a null constant was accepted just before.
            if (T->varStars < 2)
                return cv_pointer(S) ? 0 : 31;
            return 23;
        }
        if (T->varConst == 0 || S->varConst == 0 || T->varConst == S->varConst ||
            S->varBaseType == QV_VAR_void || const_levels_compatible(T, S))
            return 0;
        return 32;
    }
    /* 8. void sources */
    if (S->varBaseType == QV_VAR_void)
        return 14;
    /* 9. different levels */
    if (T->varStars != S->varStars) {
        if (!cv_pointer(T)) {
            if (cv_bool(T))
                return 0;
            // A reference to a plain value has one level, but passing it by value reads the
            // object, so int & fits int.
            if (S->varStars == 1 && ((cv_rref(S) && !cv_rref(T)) || (cv_lref(S) && !cv_lref(T))))
                return 0;
            return S->varStars == 1 ? 1792 : 1707;
        }
        if (cv_rref(T))
            return !cv_class_based(T) || S->varStructpos == T->varStructpos ? 0 : 1779;
        if (cv_lref(T)) {
            if (!same_base(T, S))
                return 1815;
            // The arguments of derives are swapped here: this finds a base object passed where a
            // reference to the derived class is wanted, which would give access to members the
            // object lacks.
            if (cv_class_based(T) && cv_class_based(S) && T->varStructpos != S->varStructpos &&
                derives(edt, T, S))
                return 1820;
            if (T->varStars != S->varStars + 1)
                return 1818;
            if (cv_lref(S))
                return 1819;
            // What remains is a value for an lvalue reference of the right depth. It binds if it
            // is an lvalue, if const is involved on either side, or if its record is a reference
            // or function; a plain temporary for a non-const reference is refused.
            if (S->varConst || sLvalue || (T->varState & QV_VSTATE_tempmac) || T->varConst ||
                record_has(edt, S, QV_VSTATE_refvar | QV_VSTATE_function) ||
                (cv_record_ok(edt, S->varParapos) &&
                 QV_VAR_FIELD(edt, S->varParapos, VAR_BASETYPEpos, unsigned char) == QV_VAR_func))
                return 0;
            return 1813;
        }
        // A reference to a pointer of T's depth has one level more than T, and reading through it
        // gives the pointer itself.
        if (cv_null_constant(S) || (cv_ref(S) && S->varStars == T->varStars + 1))
            return 0;
        return 1992;
    }
    /* 10. plain values */
    if (T->varStars == 0) {
        if (cv_enum_value(T))
            return cv_enum_value(S) && S->varStructpos == T->varStructpos ? 0 : 1973;
        // Class values fit when the classes are the same or S derives from T. A class against an
        // arithmetic type fails here, so that the conversion below sees arithmetic kinds alone.
        if (cv_class_based(T) || cv_class_based(S)) {
            if (cv_class_based(T) && cv_class_based(S) &&
                (T->varStructpos == S->varStructpos || derives(edt, S, T)))
                return 0;
            return 6;
        }
        if (scoped_enum(edt, S))
            return 29;
        if (cv_nullptr(T) && !cv_null_constant(S) && !cv_nullptr(S))
            return 291;
        if (cv_nullptr(S) && !cv_nullptr(T))
            return 292;
        // With a code buffer the conversion is emitted on the spot, so the caller gets 0 and has
        // nothing more to convert. Without one, the result below distinguishes an exact match from
        // an argument that needs converting.
        if (code != NULL) {
            emit_conversion(edt, S, T, code, NULL, S->exp_type, 0, QV_CONV_TYPE_CAST);
            return 0;
        }
        if (T->varType == S->varType && T->varBaseType == S->varBaseType &&
            T->varStructpos == S->varStructpos)
            return T->varConst != S->varConst && cv_ref(T) ? QV_PARAM_CONST_ONLY : 0;
        return parameterNumber != QV_PARAM_CTOR_SILENT ? QV_PARAM_DIFFERS : 0;
    }
    /* 11. pointers of one level with the same const levels */
    int bothClass = cv_class_based(T) && cv_class_based(S);
    if (!same_base(T, S) && !bothClass)
        return 1891;
    if (!cv_class_based(S) || (bothClass && T->varStructpos == S->varStructpos)) {
        // As in same_level_reason, pointers to bool and to unsigned char have equal base kinds and
        // must be told apart here.
        if (cv_bool(T) != cv_bool(S) || cv_wchar(T) != cv_wchar(S))
            return 97;
        int w = 0;
        if (cv_rref(T)) {
            // A named object is not to be bound to an rvalue reference unless it was cast. The
            // result is held in w because an enum mismatch found below takes precedence.
            if (sLvalue && cv_record_ok(edt, S->varParapos) && !IS_PARA_STATE(edt, S->varParapos, QV_VSTATE_function) &&
                !cv_ref(S) && !(S->exState & QV_exSTA_has_force))
                w = 2970;
        } else if (cv_lref(T)) {
            if (!(T->varConst || (T->varState & QV_VSTATE_tempmac) || sLvalue))
                return 1960;
        } else if (cv_lref(S)) {
            return 0;
        }
        // An enum shares its base kind with an integer, but pointers to the two do not mix in
        // either direction, and two different enums do not either.
        if (!cv_enum_value(T) && cv_enum_value(S))
            return 1971;
        if (cv_enum_value(T) && !(cv_enum_value(S) && S->varStructpos == T->varStructpos))
            return 1970;
        return w;
    }
    if (bothClass && T->varStructpos != S->varStructpos) {
        // A non-reference gets one level added, so that references and pointers share one limit.
        // Derived * to Base * gives 1 + 1 = 2 and passes; Derived ** gives 3 and is refused,
        // because the Derived * it points to could then be overwritten with some other Base *.
        int level = T->varStars + (cv_ref(T) ? 0 : 1);
        return level < 3 && derives(edt, S, T) ? 0 : 1793;
    }
    return 1793;
}

int check_parameter_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int parameterNumber,
                               QV_BUFFER *code)
{
    canonicalise(edt, T);
    canonicalise(edt, S);
    int reason = parameter_reason(edt, T, S, parameterNumber, code);
    // QV_PARAM_DIFFERS and QV_PARAM_CONST_ONLY describe a usable argument and are returned without
    // a message. A report needs both code and a positive number, so probes stay silent. Number and
    // reason share one value: parameter 2 with reason 6 gives 2 + 6 * 65536 = 393218.
    if (reason && reason != QV_PARAM_DIFFERS && reason != QV_PARAM_CONST_ONLY && code != NULL &&
        parameterNumber > 0)
        QV_compile_err(2664, edt, (intptr_t)S, (intptr_t)T, S->varParapos,
                       parameterNumber + reason * 65536, QV_LINE_ERR);
    return reason;
}

/* ------------------------------------------------------------------------
 * initializer_list instances
 */
int type_name_without_cv(QVPP *edt, char *buf, int size, int classRecord, int *qualifiers)
{
    if (buf == NULL || size <= 0)
        return 0;
    // The buffer is made an empty string before the record is checked, so a caller can use it even
    // when 0 is returned.
    buf[0] = 0;
    if (!cv_record_ok(edt, classRecord))
        return 0;
    QV_compile_get_name_parapos(edt, classRecord, buf, size, 0);
    buf[size - 1] = 0;
    static const char *const words[2] = { "const ", "volatile " };
    // The first occurrence of each word is cut out, wherever in the name it stands, also between
    // template brackets. The move includes the terminating zero. The counter is added to and not
    // reset, so the caller sets its starting value.
    for (int i = 0; i < 2; i++) {
        char *hit = strstr(buf, words[i]);
        if (hit) {
            size_t n = strlen(words[i]);
            memmove(hit, hit + n, strlen(hit + n) + 1);
            if (qualifiers)
                (*qualifiers)++;
        }
    }
    return (int)strlen(buf);
}

void merge_initializer_list_types(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int *qualifiers)
{
    // Equal positions are already one class and need no merging.
    if (!cv_class_based(T) || !cv_class_based(S) || T->varStructpos == S->varStructpos)
        return;
    int tc = T->varStructpos, sc = S->varStructpos;
    if (!cv_record_ok(edt, tc) || !cv_record_ok(edt, sc) || !IS_PARA_STATE(edt, tc, QV_VSTATE_class_from_temp))
        return;
    // The class must be an instance made from a template, and that template's name must be the
    // initializer_list keyword; other templates keep their distinct instances even if their names
    // differ by const alone.
    int templateRecord = QV_VAR_FIELD(edt, tc, VAR_tempClasspos, int);
    if (!cv_record_ok(edt, templateRecord) || QV_PARA_NAME(edt, templateRecord) != edt->KEYW_initializer_list)
        return;
    char *a = (char *)malloc(2048);
    if (a == NULL) {
        QV_compile_err(1111, edt, CONV_LOC_CODE, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    // One allocation serves both names, each with half of it, so the single free at the end
    // releases both.
    char *b = a + 1024;
    int la = type_name_without_cv(edt, a, 1024, tc, qualifiers);
    int lb = type_name_without_cv(edt, b, 1024, sc, qualifiers);
    // If the names agree once const and volatile are gone, S takes over T's class record, so a
    // later comparison by position treats the two instances as one type. The lengths are compared
    // first, so memcmp stays within both names.
    if (la == lb && memcmp(a, b, (size_t)la) == 0)
        S->varStructpos = tc;
    free(a);
}
