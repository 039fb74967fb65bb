/* new_delete.cpp - `new` and `delete` in their forms: single objects and
 * arrays, initial values, placement, the built-in and the tracked
 * allocators.
 *
 * Every value that lives across a jump is kept in a local temporary, never
 * on the stack: the allocated pointer (0 until the allocation succeeded),
 * the element count, a loop index. An array's byte size is computed only
 * once the count is known to fit (count <= limit / element size): a count
 * that does not fit allocates nothing and yields the null pointer, as does a
 * run-time count smaller than the number of initial values. Null tests and
 * loops use `je`/`jmp` with 4-byte displacements, so any amount of code in
 * between is reached.
 *
 * Class objects whose class has a constructor, virtual functions or a
 * destructor are built and destroyed through the construction operations
 * (compiler/decl/lifetime.h). A user `operator new` or `operator delete`
 * (the class's own before the global one, unless `::` skips the class) is
 * chosen by overload resolution and called with the size (or pointer) as
 * its first argument; functions the system header only declares stand for
 * the built-in allocator.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/emit.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/casts.h"
#include "compiler/expr/calls.h"
#include "compiler/decl/initializers.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Native rows of the allocators. */
#define ROW_TRACKED_MALLOC      4
#define ROW_TRACKED_FREE        5
#define ROW_MALLOC              6
#define ROW_FREE                7

#define LOC_NEW_DIMENSION       525
#define LOC_NEW_TYPE            115
#define LOC_NEW_PAREN           2700
#define LOC_NEW_BRACKET         29
#define LOC_NEW_LIST            7
#define LOC_NEW_INNER_BOUND     30
#define LOC_NEW_ARRAY_PARENS    11

/* Largest block a `new[]` asks for. */
#define NEW_BLOCK_LIMIT         0x7FFFFFF0

static int is_class_type(const QV_VAR_ATTR *a)
{
    return a->varStars == 0 && a->varBaseType >= QV_VAR_struct && a->varBaseType <= QV_VAR_class &&
           a->varStructpos > 0;
}

static unsigned int class_state(QVPP *edt, int cls)
{
    return cls > 0 && cls < edt->qv_stable_cnt ? QV_var_head(edt, cls)->state : 0;
}

/* ------------------------------------------------------------------------
 * Small emitters over temporaries
 */
static void store_constant_to_temp(QVPP *edt, QV_BUFFER *code, int temp, int v)
{
    emit_op_int(edt, code, QV_CODE_ipush, v);
    emit_store_int_to_var(edt, code, temp);
}

static void emit_argvar(QVPP *edt, QV_BUFFER *code)
{
    unsigned char argvar[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
    emit_code_bytes(edt, code, argvar, 3);
}

/* ------------------------------------------------------------------------
 * Built-in allocation calls
 */
/* The current file's name without its folder, in the string pool. */
static int current_file_string(QVPP *edt)
{
    const char *base = get_current_file_base_name(edt);
    return QV_compile_set_string_position(edt, (const unsigned char *)base, (int)strlen(base));
}

void emit_test_location_args(QVPP *edt, QV_BUFFER *code)
{
    int at = current_file_string(edt);
    emit_op_int(edt, code, QV_CODE_ipush, -edt->lineNo);
    emit_argvar(edt, code);
    emit_op_int(edt, code, QV_CODE_strpush, at);
    emit_argvar(edt, code);
}

void emit_test_location_block(QVPP *edt, QV_BUFFER *code)
{
    int at = current_file_string(edt);
    unsigned char b[QV_VM_NEW_RECORD_SIZE] = { QV_CODE_new, 0, 0, 0, 0, QV_CODE_ipush,
                                               QV_CODE_argvar, 0, QV_CODE_argvar, QV_CODE_globalpush,
                                               0, 0, 0, 0, QV_CODE_globalpush, QV_CODE_argvar, 0,
                                               QV_CODE_new };
    QV_vm_set_int(b + 1, -edt->lineNo);
    QV_vm_set_int(b + 10, at);
    emit_code_bytes(edt, code, b, QV_VM_NEW_RECORD_SIZE);
}

/* The function the program defines under the name id (fixed-origin
 * images); 0 when it defines none. */
static int program_function(QVPP *edt, int nameId)
{
    if (nameId <= 0)
        return 0;
    int v = nameId;
    int rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_GLOBAL);
    if (v >= QV_KEYW_hasName_noDef || rec <= 0 || !IS_PARA_STATE(edt, rec, QV_VSTATE_function))
        return 0;
    return QV_compile_get_defpos(edt, rec);
}

void emit_builtin_allocation(QVPP *edt, QV_BUFFER *code, int release)
{
    if (!reserve_code(edt, code, EMIT_MARGIN))
        return;
    emit_argvar(edt, code);
    int args = 4;
    unsigned int target;
    if (edt->code_org_pos < QV_NO_ORIGIN) {
        target = (unsigned int)program_function(edt, release ? edt->CC_KEYW_free : edt->CC_KEYW_malloc);
    } else if (edt->test_flag) {
        emit_test_location_args(edt, code);
        args = 12;
        target = 0x80000000u | (unsigned int)(QV_INNER_BASE + (release ? ROW_TRACKED_FREE : ROW_TRACKED_MALLOC));
    } else {
        target = 0x80000000u | (unsigned int)(QV_INNER_BASE + (release ? ROW_FREE : ROW_MALLOC));
    }
    unsigned char call[8] = { QV_CODE_constcall, 0, 0, 0, 0, (unsigned char)args,
                              (unsigned char)(release ? 11 : 4), QV_CODE_constcall };
    QV_vm_set_int(call + 1, (int)target);
    emit_code_bytes(edt, code, call, 8);
    if (!release)
        emit_op(edt, code, QV_CODE_pusheax);
}

/* ------------------------------------------------------------------------
 * Allocation functions
 */
static int function_record(QVPP *edt, int rec)
{
    return rec > 0 && rec < edt->qv_stable_cnt && IS_PARA_STATE(edt, rec, QV_VSTATE_function) ? rec : 0;
}

/* 1 when the function has a body of its own (not only declared). */
static int has_body(QVPP *edt, int func)
{
    int at = QV_compile_get_defpos(edt, func);
    return at != -1 && at != 0;
}

/* The overload of chain that takes the arguments, or 0. */
static int choose_overload(QVPP *edt, int chain, QV_VAR_ATTR *args, int count)
{
    if (!chain || !args || count <= 0)
        return chain;
    int cost = 0;
    int savedNowr = edt->nowr_warn;
    edt->nowr_warn = 2;
    int f = resolve_overload(edt, NULL, args, count, chain, 0, OVL_MODE_SILENT, &cost, NULL, NULL,
                             NULL, 0);
    edt->nowr_warn = savedNowr;
    return f > 0 ? function_record(edt, f) : 0;
}

/* The overload chains find_allocation met: the last one (for C2665), and
 * whether the class declares the operator (its name then hides the global
 * forms, the built-in placement included). */
typedef struct ALLOC_CHAINS {
    int record;
    int inClass;
} ALLOC_CHAINS;

/* The one-argument release (void *), else the two-argument form with the
 * class size; *sized 1 for the latter. */
static int choose_release(QVPP *edt, int chain, int classRecord, int *sized)
{
    QV_VAR_ATTR two[2];
    memset(two, 0, sizeof two);
    two[0].varType = QV_VAR_address;
    two[0].varBaseType = QV_VAR_void;
    two[0].varStars = 1;
    two[0].varBaseSize = 4;
    two[0].exp_type = QV_EXPIS_val;
    int f = choose_overload(edt, chain, two, 1);
    if (f || classRecord <= 0)
        return f;
    two[1].varType = two[1].varBaseType = QV_VAR_uint;
    two[1].varBaseSize = 4;
    two[1].exp_type = QV_EXPIS_const;
    two[1].vInt = QV_var_head(edt, classRecord)->size;
    f = choose_overload(edt, chain, two, 2);
    if (f && sized)
        *sized = 1;
    return f;
}

static int find_allocation(QVPP *edt, int classRecord, int nameId, QV_VAR_ATTR *args, int count,
                           int *sized, ALLOC_CHAINS *chains)
{
    int release = nameId == QV_operator_name(edt, QV_OPERATOR_delete) ||
                  nameId == QV_operator_name(edt, QV_OPERATOR_array_delete);
    int found = 0;
    if (nameId <= 0)
        return 0;
    if (classRecord > 0) {
        int cls = classRecord;
        int chain = function_record(edt, find_class_member(edt, &cls, nameId, 1, 1));
        if (chain) {
            chains->record = chain;
            chains->inClass = 1;
            found = release ? choose_release(edt, chain, classRecord, sized) : choose_overload(edt, chain, args, count);
            if (found)
                return found;
        }
    }
    int v = nameId;
    int rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_GLOBAL);
    int chain = v < QV_KEYW_hasName_noDef ? function_record(edt, rec) : 0;
    if (chain) {
        if (!chains->record)
            chains->record = chain;
        /* a release called by name with its arguments chooses by them */
        found = release && !(args && count >= 2) ? choose_release(edt, chain, 0, sized)
                                                   : choose_overload(edt, chain, args, count);
        /* A global allocation function that is only declared (as the
         * system header declares the plain and the placement forms) is the
         * built-in one. */
        if (found && !has_body(edt, found))
            return 0;
    }
    /* The array forms fall back on the global single forms only. */
    if (!found && nameId == QV_operator_name(edt, QV_OPERATOR_array_new))
        return find_allocation(edt, 0, QV_operator_name(edt, QV_OPERATOR_new), args, count, sized, chains);
    if (!found && nameId == QV_operator_name(edt, QV_OPERATOR_array_delete))
        return find_allocation(edt, 0, QV_operator_name(edt, QV_OPERATOR_delete), args, count, sized,
                               chains);
    return found;
}

int find_allocation_function(QVPP *edt, int classRecord, int nameId, QV_VAR_ATTR *args,
                             int count)
{
    ALLOC_CHAINS chains = { 0, 0 };
    return find_allocation(edt, classRecord, nameId, args, count, NULL, &chains);
}

static void emit_user_call(QVPP *edt, QV_BUFFER *code, int func, int argSize, int release);

/* Releases the block whose address is in temporary pointer plus offset:
 * through the user function (with the class size as its second argument
 * when sized), else through the built-in one. */
static void emit_release_call(QVPP *edt, QV_BUFFER *code, int user, int sized, int classSize,
                              int pointer, int offset)
{
    emit_op(edt, code, QV_CODE_argbin);
    if (user && sized) {
        emit_op_int(edt, code, QV_CODE_ipush, classSize);
        emit_argvar(edt, code);
    }
    emit_load_int_from_var(edt, code, pointer);
    if (offset)
        emit_add_constant(edt, code, offset);
    if (!user) {
        emit_builtin_allocation(edt, code, 1);
        return;
    }
    emit_argvar(edt, code);
    emit_user_call(edt, code, user, sized ? 8 : 4, 1);
}

/* The test-build block and the call of a user allocation or release
 * function whose arguments are compiled; its result is pushed for an
 * allocation. */
static void emit_user_call(QVPP *edt, QV_BUFFER *code, int func, int argSize, int release)
{
    if (edt->test_flag)
        emit_test_location_block(edt, code);
    QV_VAR_ATTR result;
    memset(&result, 0, sizeof result);
    result.varBaseType = QV_VAR_void;
    result.varType = release ? QV_VAR_void : QV_VAR_address;
    result.varStars = release ? 0 : 1;
    result.varBaseSize = 4;
    /* The function's own convention decides who pops the arguments (a
     * call without a result would have the callee pop them). */
    result.varParapos = func;
    SET_PARA_STATE(edt, func, QV_VSTATE_referenced);
    emit_call(edt, code, argSize, -1, 0, 0, &result, func, 0);
}

/* A user allocation function called with the size (the code in sizeCode)
 * and the placement arguments of the list at placePos (0: none); the result
 * goes into the pointer temporary. */
static void call_user_allocation(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int placePos,
                                 int end, int *frame, int func, QV_BUFFER *sizeCode, int pointer)
{
    int q = placePos;
    unsigned char next = 0;
    int argSize = compile_call_arguments(edt, placePos ? tokens : NULL, &q, placePos ? end : 0, frame, code,
                                         func, &next, 0, NULL, NULL, NULL,
                                         (const unsigned char *)sizeCode->buf, sizeCode->cnt);
    emit_user_call(edt, code, func, argSize, 0);
    emit_store_int_to_var(edt, code, pointer);
}

/* ------------------------------------------------------------------------
 * operator new(...) and operator delete(...) called by name
 */
/* The arguments of a parenthesised list (p after the `(`) compiled into
 * code as values; the first two attributes in args; their number. */
static int compile_value_list(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR args[2])
{
    unsigned char c;
    int p = *pos;
    int count = 0;
    memset(args, 0, 2 * sizeof args[0]);
    peek_token(tokens, p, end, &c);
    if (c == ')') {
        *pos = next_token(edt, tokens, p, end, &c) + 1;
        return 0;
    }
    for (;;) {
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        unsigned char next = 0;
        int kind = compile_assign_expression(edt, code, tokens, &p, end, frame, &a, &next, 0);
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, &a, code);
        a.exp_type = QV_EXPIS_val;
        if (count < 2)
            args[count] = a;
        count++;
        p = next_token(edt, tokens, p, end, &c);
        if (c == ',') {
            p++;
            continue;
        }
        if (c == ')')
            p++;
        else
            report_missing(edt, tokens, p, end, ')', LOC_NEW_PAREN);
        break;
    }
    *pos = p;
    return count;
}
static int compile_allocation_call(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr, int searchKind, int release)
{
    unsigned char c;
    int p = *pos;
    int q = peek_token(tokens, p, end, &c);
    int isArray = 0;
    if (c == '[') {
        unsigned char d;
        int r = peek_token(tokens, q + 1, end, &d);
        if (d == ']') {
            p = next_token(edt, tokens, r, end, &c) + 1;
            isArray = 1;
        }
        q = peek_token(tokens, p, end, &c);
    }
    memset(attr, 0, sizeof *attr);
    attr->varBaseType = QV_VAR_void;
    attr->varType = release ? QV_VAR_void : QV_VAR_address;
    attr->varStars = release ? 0 : 1;
    attr->exp_type = QV_EXPIS_val;
    if (c != '(') {
        /* Only a call comes here (the function's address is a name
         * operand): `operator new[x]` and the like. */
        report_missing(edt, tokens, p, end, '(', LOC_NEW_PAREN);
        *pos = p;
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        return QV_EXPIS_val;
    }
    p = next_token(edt, tokens, p, end, &c);
    int parenPos = p;
    p++;
    int mark = code->cnt;
    DEFER_MARK deferred;
    take_defer_mark(edt, code, &deferred);
    emit_op(edt, code, QV_CODE_argbin);
    QV_VAR_ATTR args[2];
    int count = compile_value_list(edt, code, tokens, &p, end, frame, args);
    if (count == 1 && !release) {
        QV_VAR_ATTR size;
        memset(&size, 0, sizeof size);
        size.varType = size.varBaseType = QV_VAR_uint;
        size.varBaseSize = 4;
        emit_conversion(edt, &args[0], &size, code, frame, QV_EXPIS_val, 0, QV_CONV_ASSIGN);
    } else if (count == 1 && args[0].varStars == 0 && args[0].varType != QV_VAR_address) {
        QV_compile_err(4907, edt, 1, 0, 0, 0, QV_LINE_ERR);
    }
    *pos = p;
    int nameId = QV_operator_name(edt, release ? (isArray ? QV_OPERATOR_array_delete : QV_OPERATOR_delete)
                                               : (isArray ? QV_OPERATOR_array_new : QV_OPERATOR_new));
    /* Unqualified in a member function: the class's own function first. */
    int cls = (searchKind & ~QV_SEARCH_ALLOCATION_CALL) == QV_SEARCH_GLOBAL ? 0 : edt->func_class_Parapos;
    if (cls < 0 || cls >= edt->qv_stable_cnt)
        cls = 0;
    QV_VAR_ATTR *list = NULL;
    int listCount = 0;
    collect_arg_types(edt, tokens, parenPos, end, &list, &listCount, QV_ARGTYPES_PLAIN, ')');
    ALLOC_CHAINS chains = { 0, 0 };
    int user = list && listCount > 0 ? find_allocation(edt, cls, nameId, list, listCount, NULL, &chains) : 0;
    free(list);
    if (user) {
        /* A function of the program: an ordinary call, its arguments
         * compiled again (the first pass's deferred code goes too). */
        code->cnt = mark;
        edt->pre_plusMem.cnt = deferred.preCnt;
        edt->after_plusMem.cnt = deferred.afterCnt;
        edt->alloca_Mem.cnt = deferred.allocaCnt;
        edt->askMem.cnt = deferred.askCnt;
        int q2 = parenPos;
        unsigned char next = 0;
        int argSize = compile_call_arguments(edt, tokens, &q2, end, frame, code, user, &next, 0, NULL,
                                             NULL, NULL, NULL, 0);
        emit_user_call(edt, code, user, argSize, release);
        return QV_EXPIS_val;
    }
    if (count != 1) {
        if (chains.record)
            QV_compile_err(2665, edt, chains.record, 0, 0, 0, QV_LINE_ERR);
        else
            QV_compile_err(2662, edt, nameId, count, 0, 0, QV_LINE_ERR);
        code->cnt = mark;
        if (!release)
            emit_op_int(edt, code, QV_CODE_ipush, 0);
        return QV_EXPIS_val;
    }
    emit_builtin_allocation(edt, code, release);
    return QV_EXPIS_val;
}

static void store_initial_value(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                                int *frame, QV_VAR_ATTR *elem, int pointer, int offset,
                                unsigned char *next);

static void advance_element(QVPP *edt, QV_BUFFER *code, int element, int elemSize, int left);

/* The objects of `new S[n]{...}` (p at the `{`). For a class without
 * constructors (element 0) a braced element fills its object member by
 * member, another one is copied into it. For a class with constructors
 * each element is initialised from its value at the address the element
 * temporary holds, which moves on (left counting down). Returns the number
 * of elements. */
static int store_class_list(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                            int *frame, QV_VAR_ATTR *elem, int elemSize, int pointer, int cls,
                            int element, int left)
{
    int p = *pos + 1;
    unsigned char c;
    int n = 0;
    for (;;) {
        p = next_token(edt, tokens, p, end, &c);
        if (c == '}') {
            p++;
            break;
        }
        if (element) {
            construct_element_at(edt, tokens, &p, end, code, frame, element, cls);
            advance_element(edt, code, element, elemSize, left);
        } else if (c == '{') {
            QV_BUFFER piece;
            memset(&piece, 0, sizeof piece);
            emit_load_int_from_var(edt, &piece, pointer);
            emit_add_constant(edt, &piece, n * elemSize);
            int run = 0, sizeOut = 0, endMax = 0;
            int q = p + 1;
            compile_struct_initializer(edt, tokens, &q, end, code, elem, 0, 0, &run, &sizeOut, 0, frame,
                                       (const unsigned char *)piece.buf, piece.cnt, &endMax, 0, 0);
            free(piece.buf);
            p = q;
        } else {
            unsigned char next = 0;
            store_initial_value(edt, code, tokens, &p, end, frame, elem, pointer, n * elemSize, &next);
        }
        n++;
        p = next_token(edt, tokens, p, end, &c);
        if (c == ',') {
            p++;
            continue;
        }
        if (c == '}') {
            p++;
        } else {
            report_missing(edt, tokens, p, end, '}', LOC_NEW_LIST);
            if (p < end)
                p = skip_balanced_group(tokens, *pos, end);
        }
        break;
    }
    *pos = p;
    return n;
}

/* ------------------------------------------------------------------------
 * new
 */
int compile_new_dimension(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                          QV_VAR_ATTR *type, int *frame)
{
    (void)type;
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);     /* at '[' */
    p++;
    QV_VAR_ATTR n;
    memset(&n, 0, sizeof n);
    unsigned char next = 0;
    int start = code->cnt;
    int kind = compile_assign_expression(edt, code, tokens, &p, end, frame, &n, &next, 0);
    if (kind == QV_EXPIS_addr) {
        load_lvalue(edt, &n, code);
        kind = QV_EXPIS_val;
    }
    int count = 0;
    if (n.varStars > 0 || n.varType > QV_VAR_uint64 || cv_is_floating(n.varType)) {
        QV_VAR_ATTR want;
        memset(&want, 0, sizeof want);
        want.varType = want.varBaseType = QV_VAR_uint;
        want.varBaseSize = 4;
        report_conversion_error(edt, &want, &n, LOC_NEW_DIMENSION, 2440);
    } else {
        if (kind == QV_EXPIS_const && code->cnt - start == ICODE_SIZE &&
            ((unsigned char *)code->buf)[start] == QV_CODE_ipush)
            count = n.varType == QV_VAR_int64 || n.varType == QV_VAR_uint64 ? -1 : n.vInt;
        else if (n.varType == QV_VAR_int64 || n.varType == QV_VAR_uint64)
            emit_var2var(code, n.varType, QV_VAR_uint);
    }
    p = next_token(edt, tokens, p, end, &c);
    if (c != ']')
        report_missing(edt, tokens, p, end, ']', LOC_NEW_BRACKET);
    else
        p++;
    *pos = p;
    return count;
}

/* Zeroes bytes from to to of the block the pointer temporary addresses
 * (word stores, a byte loop for large ranges). */
static void emit_zero_range(QVPP *edt, QV_BUFFER *code, int *frame, int pointer, int from, int to);

/* Zeroes elements from index `from` (a temporary) to the count (a
 * temporary) of the block at the pointer temporary. */
static void emit_zero_loop(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *elem, int elemSize,
                           int pointer, int from, int count)
{
    int loop = code->cnt;
    emit_load_int_from_var(edt, code, from);
    emit_load_int_from_var(edt, code, count);
    emit_op(edt, code, QV_CODE_icmpge);
    int done = emit_op_int(edt, code, QV_CODE_je, 0);
    QV_VAR_ATTR zero;
    memset(&zero, 0, sizeof zero);
    zero.varType = zero.varBaseType = QV_VAR_int;
    zero.varBaseSize = 4;
    emit_op_int(edt, code, QV_CODE_ipush, 0);
    convert_arith_value(edt, code, elem, &zero, frame);
    emit_load_int_from_var(edt, code, pointer);
    emit_load_int_from_var(edt, code, from);
    emit_scale(edt, code, elemSize);
    emit_op(edt, code, QV_CODE_iadd);
    emit_typed_store(edt, code, elem, QV_OP_EQU);
    emit_op(edt, code, QV_CODE_pop);
    emit_load_int_from_var(edt, code, from);
    emit_add_constant(edt, code, 1);
    emit_store_int_to_var(edt, code, from);
    int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
    if (back >= 0)
        patch_jump(code, back, loop);
    patch_jump_here(code, done);
}

/* emit_zero_loop over bytes: from the offset in the index temporary to
 * the one in the last temporary. */
static void emit_byte_zero_loop(QVPP *edt, QV_BUFFER *code, int *frame, int pointer, int index, int last)
{
    QV_VAR_ATTR byte;
    memset(&byte, 0, sizeof byte);
    byte.varType = byte.varBaseType = QV_VAR_uchar;
    byte.varBaseSize = 1;
    emit_zero_loop(edt, code, frame, &byte, 1, pointer, index, last);
}

/* Zeroes the bytes from the constant offset from up to count (a temporary)
 * times elemSize of the block at the pointer temporary. */
static void emit_zero_bytes_to_count(QVPP *edt, QV_BUFFER *code, int *frame, int pointer, int from,
                                     int count, int elemSize)
{
    int index = alloc_local_temp(edt, frame, 4);
    int bytes = alloc_local_temp(edt, frame, 4);
    emit_load_int_from_var(edt, code, count);
    emit_scale(edt, code, elemSize);
    emit_store_int_to_var(edt, code, bytes);
    store_constant_to_temp(edt, code, index, from);
    emit_byte_zero_loop(edt, code, frame, pointer, index, bytes);
}

static void emit_zero_range(QVPP *edt, QV_BUFFER *code, int *frame, int pointer, int from, int to)
{
    if (to - from > 64) {
        int index = alloc_local_temp(edt, frame, 4);
        int last = alloc_local_temp(edt, frame, 4);
        store_constant_to_temp(edt, code, index, from);
        store_constant_to_temp(edt, code, last, to);
        emit_byte_zero_loop(edt, code, frame, pointer, index, last);
        return;
    }
    for (int at = from; at < to;) {
        int n = to - at >= 4 ? 4 : to - at >= 2 ? 2 : 1;
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_load_int_from_var(edt, code, pointer);
        emit_add_constant(edt, code, at);
        emit_op(edt, code, n == 4 ? QV_CODE_istore : n == 2 ? QV_CODE_sstore : QV_CODE_cstore);
        emit_op(edt, code, QV_CODE_pop);
        at += n;
    }
}

/* One initial value compiled and stored at byte offset of the object the
 * pointer temporary addresses. */
static void store_initial_value(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                                int *frame, QV_VAR_ATTR *elem, int pointer, int offset,
                                unsigned char *next)
{
    QV_VAR_ATTR v;
    memset(&v, 0, sizeof v);
    int kind = compile_assign_expression(edt, code, tokens, pos, end, frame, &v, next, 0);
    if (kind == QV_EXPIS_addr) {
        load_lvalue(edt, &v, code);
        kind = QV_EXPIS_val;
    }
    QV_VAR_ATTR target = *elem;
    if (target.varStars > 0)
        target.varType = QV_VAR_address;
    emit_conversion(edt, &v, &target, code, frame, kind, 0, QV_CONV_ASSIGN);
    emit_load_int_from_var(edt, code, pointer);
    emit_add_constant(edt, code, offset);
    emit_typed_store(edt, code, &target, QV_OP_EQU);
    emit_op(edt, code, QV_CODE_pop);
}

/* The elements of `(...)` or `{...}` (p at the opening character) stored
 * from the pointer temporary on; their number. */
static int store_initial_list(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR *elem, int elemSize, int pointer, int close)
{
    int p = *pos + 1;
    unsigned char c;
    int n = 0;
    int q = peek_token(tokens, p, end, &c);
    if (c == close) {
        *pos = next_token(edt, tokens, p, end, &c) + 1;
        return 0;
    }
    (void)q;
    for (;;) {
        unsigned char next = 0;
        store_initial_value(edt, code, tokens, &p, end, frame, elem, pointer, n * elemSize, &next);
        n++;
        p = next_token(edt, tokens, p, end, &c);
        if (c == ',') {
            p++;
            q = peek_token(tokens, p, end, &c);
            if (c == close && close == '}')
                p = next_token(edt, tokens, p, end, &c);
            else
                continue;
        }
        if (c == close) {
            p++;
        } else {
            report_missing(edt, tokens, p, end, close, LOC_NEW_LIST);
            if (p < end)
                p = skip_balanced_group(tokens, *pos, end);
        }
        break;
    }
    *pos = p;
    return n;
}

/* Constructs the object whose address the temporary holds (tokens at its
 * initialiser, or null for the default constructor); explicit_flag is
 * cleared for the construction and put back. The construction's
 * diagnostics are given: its code is kept, so a constructor that is not
 * accessible or does not fit must not pass silently. */
static void construct_new_object(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                 QV_BUFFER *code, int addressTemp, int cls, int *frame)
{
    unsigned char savedExplicit = edt->explicit_flag;
    edt->explicit_flag = 0;
    unsigned char next = 0;
    construct_object(edt, tokens, pos, end, &next, code, 0, cls, frame, addressTemp, 0);
    edt->explicit_flag = savedExplicit;
}

/* The element temporary moves to the next element, one fewer left. */
static void advance_element(QVPP *edt, QV_BUFFER *code, int element, int elemSize, int left)
{
    emit_load_int_from_var(edt, code, element);
    emit_add_constant(edt, code, elemSize);
    emit_store_int_to_var(edt, code, element);
    emit_load_int_from_var(edt, code, left);
    emit_add_constant(edt, code, -1);
    emit_store_int_to_var(edt, code, left);
}

/* The value of `new`: a pointer to the element type. */
static void set_pointer_result(QV_VAR_ATTR *attr, const QV_VAR_ATTR *elem)
{
    *attr = *elem;
    attr->varStars = (unsigned char)(elem->varStars + 1);
    attr->varType = QV_VAR_address;
    attr->varState = 0;
    attr->varParapos = 0;
    attr->varpos = 0;
    attr->exp_type = QV_EXPIS_val;
}

int compile_new_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr, int searchKind)
{
    if (edt->argproc_flag)
        return QV_EXPIS_val;
    if (searchKind & QV_SEARCH_ALLOCATION_CALL)
        return compile_allocation_call(edt, code, tokens, pos, end, frame, attr, searchKind, 0);
    searchKind &= ~QV_SEARCH_ALLOCATION_CALL;
    unsigned char c;
    int p = *pos;
    int q = peek_token(tokens, p, end, &c);
    QV_VAR_ATTR t;
    int haveType = 0;
    int placement = 0;
    QV_BUFFER place;
    memset(&place, 0, sizeof place);
    QV_VAR_ATTR placeAttr;
    memset(&placeAttr, 0, sizeof placeAttr);
    int placePos = 0;
    QV_VAR_ATTR *allocArgs = NULL;
    int allocCount = 0;
    if (c == '(') {
        int line = edt->lineNo;
        int ip = q + 1;
        int found = 0;
        QV_BUFFER scratch;
        memset(&scratch, 0, sizeof scratch);
        parse_type_id(edt, &scratch, tokens, &ip, end, &found, &t);
        free(scratch.buf);
        edt->lineNo = line;
        int tp = q + 1;
        if (found && read_type_operand(edt, tokens, &tp, end, frame, &t)) {
            /* new (T): the type in parentheses. */
            tp = next_token(edt, tokens, tp, end, &c);
            if (c != ')')
                report_missing(edt, tokens, tp, end, ')', LOC_NEW_PAREN);
            else
                tp++;
            p = tp;
            haveType = 1;
        } else {
            /* Placement arguments: compiled once the allocation function
             * is known. */
            p = next_token(edt, tokens, p, end, &c);
            placePos = p;
            collect_arg_types(edt, tokens, p, end, &allocArgs, &allocCount, QV_ARGTYPES_NEW, ')');
            p = skip_balanced_group(tokens, p, end);
            placement = allocCount > 1 ? allocCount - 1 : 1;
            if (allocArgs && allocCount > 1)
                placeAttr = allocArgs[1];
        }
    }
    if (!haveType) {
        /* The type ends before the initialiser: `int()` after `new` is
         * the type int and an empty initialiser, not a function type. */
        int limit = p;
        while (limit < end) {
            unsigned char d;
            limit = peek_token(tokens, limit, end, &d);
            if (limit >= end || d == '(' || d == '{' || d == ';' || d == ',' || d == ')')
                break;
            if (d == '[') {
                limit = skip_balanced_group(tokens, limit, end);
                continue;
            }
            int size = op_token_size(tokens, limit, end);
            limit += size > 0 ? size : 1;
        }
        int tp = p;
        if (!read_type_operand(edt, tokens, &tp, limit, frame, &t)) {
            report_syntax_token(edt, tokens, p, end, LOC_NEW_TYPE);
            free(allocArgs);
            *pos = tp > p ? tp : p;
            memset(attr, 0, sizeof *attr);
            attr->varType = attr->varBaseType = QV_VAR_void;
            attr->varStars = 1;
            attr->varType = QV_VAR_address;
            emit_op_int(edt, code, QV_CODE_ipush, 0);
            return QV_EXPIS_val;
        }
        p = tp;
    }
    if (t.varState & QV_VSTATE_noarg) {
        q = peek_token(tokens, p, end, &c);
        if (c != ';' && c != ')' && c != ',')
            report_syntax_token(edt, tokens, q, end, LOC_NEW_TYPE);
    }
    /* The element type: the type named, with its pointer levels. */
    QV_VAR_ATTR elem = t;
    elem.varType = elem.varStars > 0 ? QV_VAR_address : elem.varBaseType;
    elem.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    int cls = is_class_type(&elem) ? elem.varStructpos : 0;
    if (cls) {
        cls = complete_class_type(edt, cls);
        elem.varStructpos = cls;
        check_abstract_class(edt, cls);
    }
    unsigned int state = class_state(edt, cls);
    if (cls && (state & QV_VSTATE_class_has_refvar) && !(state & QV_VSTATE_constructor))
        QV_compile_err(2512, edt, cls, 0, LOC_NEW_LIST, 0, QV_LINE_ERR);
    int elemSize = elem.varStars > 0 || (elem.varState & QV_VSTATE_function) ? 4
                   : type_size_align(edt, &elem, 0, NULL);
    if (elemSize <= 0 && !cls)
        elemSize = elem.varBaseType == QV_VAR_void ? 0 : elemSize;
    q = peek_token(tokens, p, end, &c);
    int isArray = c == '[';
    int nameId = QV_operator_name(edt, isArray ? QV_OPERATOR_array_new : QV_OPERATOR_new);
    QV_VAR_ATTR sizeArg;
    memset(&sizeArg, 0, sizeof sizeArg);
    sizeArg.varType = sizeArg.varBaseType = QV_VAR_uint;
    sizeArg.varBaseSize = 4;
    sizeArg.exp_type = QV_EXPIS_val;
    if (allocArgs && allocCount > 0)
        allocArgs[0] = sizeArg;
    ALLOC_CHAINS chains = { 0, 0 };
    int user = find_allocation(edt, searchKind == QV_SEARCH_GLOBAL ? 0 : cls, nameId,
                               allocArgs && allocCount > 0 ? allocArgs : &sizeArg,
                               allocArgs && allocCount > 0 ? allocCount : 1, NULL, &chains);
    free(allocArgs);
    int needsCtor = cls && (state & (QV_VSTATE_constructor | QV_VSTATE_class_hasvir));
    int hasDtor = cls && (state & QV_VSTATE_destructor);

    int pointer = alloc_local_temp(edt, frame, 4);
    int result = QV_EXPIS_val;
    /* The size argument of a user allocation function: the element size,
     * or for an array the byte size in a temporary. */
    QV_BUFFER sizeCode;
    memset(&sizeCode, 0, sizeof sizeCode);
    int bytesTemp = 0;
    if (user) {
        if (isArray) {
            bytesTemp = alloc_local_temp(edt, frame, 4);
            emit_load_int_from_var(edt, &sizeCode, bytesTemp);
        } else {
            emit_op_int(edt, &sizeCode, QV_CODE_ipush, elemSize);
        }
    }
    if (placement && !user) {
        /* Placement with no allocation function of its own: a single
         * pointer argument is the storage. */
        int q2 = placePos + 1;
        QV_VAR_ATTR two[2];
        int n = compile_value_list(edt, &place, tokens, &q2, end, frame, two);
        int storage = two[0].varStars > 0 || two[0].varType == QV_VAR_address || two[0].varType == QV_VAR_array ||
                      two[0].varBaseType == QV_VAR_array;
        if (n != 1 || !storage || chains.inClass) {
            if (chains.record)
                QV_compile_err(2665, edt, chains.record, 0, 0, 0, QV_LINE_ERR);
            else
                QV_compile_err(2662, edt, nameId, placement + 1, 0, 0, QV_LINE_ERR);
        }
        emit_code_bytes(edt, code, place.buf, place.cnt);
        emit_store_int_to_var(edt, code, pointer);
    } else if (user && !isArray) {
        call_user_allocation(edt, code, tokens, placePos, end, frame, user, &sizeCode, pointer);
    }
    free(place.buf);

    if (!isArray) {
        q = peek_token(tokens, p, end, &c);
        if (!placement && !user && !needsCtor && c != '(' && c != '{') {
            /* Only the allocation: its result is the value. */
            emit_op(edt, code, QV_CODE_argbin);
            emit_op_int(edt, code, QV_CODE_ipush, elemSize);
            emit_builtin_allocation(edt, code, 0);
            free(sizeCode.buf);
            set_pointer_result(attr, &elem);
            *pos = p;
            return QV_EXPIS_val;
        }
        if (!placement && !user) {
            emit_op(edt, code, QV_CODE_argbin);
            emit_op_int(edt, code, QV_CODE_ipush, elemSize);
            emit_builtin_allocation(edt, code, 0);
            emit_store_int_to_var(edt, code, pointer);
        }
        q = peek_token(tokens, p, end, &c);
        if (needsCtor) {
            int skip = emit_variable_test_jump(edt, code, pointer, 0, QV_CODE_icmpeq);
            construct_new_object(edt, tokens, &p, end, code, pointer, cls, frame);
            patch_jump_here(code, skip);
        } else if (c == '(' || c == '{') {
            int close = c == '(' ? ')' : '}';
            int skip = emit_variable_test_jump(edt, code, pointer, 0, QV_CODE_icmpeq);
            p = next_token(edt, tokens, p, end, &c);
            if (cls) {
                unsigned char inner;
                peek_token(tokens, p + 1, end, &inner);
                if (inner == close) {
                    /* new S() and new S{}: the object is zeroed. */
                    emit_zero_range(edt, code, frame, pointer, 0, elemSize);
                    p = skip_balanced_group(tokens, p, end);
                } else if (c == '{') {
                    /* new S{a, b}: the members in order, the rest zeroed. */
                    QV_BUFFER piece;
                    memset(&piece, 0, sizeof piece);
                    emit_load_int_from_var(edt, &piece, pointer);
                    int run = 0, sizeOut = 0, endMax = 0;
                    int q2 = p + 1;
                    compile_struct_initializer(edt, tokens, &q2, end, code, &elem, 0, 0, &run, &sizeOut, 0,
                                               frame, (const unsigned char *)piece.buf, piece.cnt, &endMax, 0, 0);
                    free(piece.buf);
                    p = q2;
                } else {
                    /* new S(s): a copy of an object of the class. */
                    int n = store_initial_list(edt, code, tokens, &p, end, frame, &elem, elemSize, pointer,
                                               close);
                    if (n > 1)
                        QV_compile_err(2078, edt, 0, LOC_NEW_LIST, 0, 0, QV_LINE_ERR);
                }
            } else {
                int n = store_initial_list(edt, code, tokens, &p, end, frame, &elem, elemSize, pointer, close);
                if (n == 0) {
                    /* new T(): the value 0. */
                    emit_zero_range(edt, code, frame, pointer, 0, elemSize);
                }
                if (n > 1)
                    QV_compile_err(2078, edt, 0, LOC_NEW_LIST, 0, 0, QV_LINE_ERR);
            }
            patch_jump_here(code, skip);
        }
    } else {
        q = next_token(edt, tokens, p, end, &c);
        int countStart = code->cnt;
        int constCount = compile_new_dimension(edt, tokens, &p, end, code, &elem, frame);
        int multi = 0;
        QV_VAR_ATTR arrayElem;
        memset(&arrayElem, 0, sizeof arrayElem);
        int objectsPer = 0;
        int isConst = code->cnt - countStart == ICODE_SIZE && constCount >= 0 &&
                      ((unsigned char *)code->buf)[countStart] == QV_CODE_ipush;
        q = peek_token(tokens, p, end, &c);
        int dims[16];
        int nd = 0;
        QV_VAR_ATTR scalarElem = elem;
        if (c == '[') {
            /* new T[n][m]...: an array of arrays of constant bounds; the
             * result points to the array of the inner bounds. */
            int bad = 0;
            while (c == '[' && nd < 15) {
                QV_BUFFER scratch;
                memset(&scratch, 0, sizeof scratch);
                int d = compile_new_dimension(edt, tokens, &p, end, &scratch, NULL, frame);
                int ok = scratch.cnt == ICODE_SIZE && ((unsigned char *)scratch.buf)[0] == QV_CODE_ipush && d > 0;
                free(scratch.buf);
                if (!ok)
                    bad = 1;
                dims[nd++] = ok ? d : 1;
                q = peek_token(tokens, p, end, &c);
            }
            if (bad)
                QV_compile_err(2057, edt, LOC_NEW_INNER_BOUND, 0, 0, 0, QV_LINE_ERR);
            QV_VAR_ATTR inner = elem;
            int rec = make_array_type(edt, &inner, dims, nd, 0);
            multi = 1;
            if (rec && cls && (needsCtor || hasDtor)) {
                /* Arrays of a class with constructor or destructor: the
                 * block holds n times the inner objects, built and counted
                 * one by one; the result points to the inner array. */
                objectsPer = 1;
                for (int k = 0; k < nd; k++)
                    objectsPer *= dims[k];
                arrayElem = elem;
                arrayElem.varType = arrayElem.varBaseType = QV_VAR_array;
                arrayElem.varArypos = rec;
                arrayElem.varStars = 0;
                arrayElem.varStructpos = 0;
                arrayElem.varBaseSize = QV_get_SIZE_pos(edt, rec);
            } else if (rec) {
                elem.varType = elem.varBaseType = QV_VAR_array;
                elem.varArypos = rec;
                elem.varStars = 0;
                elem.varStructpos = 0;
                elemSize = QV_get_SIZE_pos(edt, rec);
                elem.varBaseSize = elemSize;
                cls = 0;
            }
        }
        int count = alloc_local_temp(edt, frame, 4);
        emit_store_int_to_var(edt, code, count);
        if (!placement || user)
            store_constant_to_temp(edt, code, pointer, 0);
        /* The initial values of a scalar array. */
        q = peek_token(tokens, p, end, &c);
        unsigned char first = 0;
        if (c == '{' || c == '(')
            peek_token(tokens, q + 1, end, &first);
        /* Arrays of arrays: a braced list is compiled here, aside, as the
         * initialiser of an array of the count's rows (an open first bound
         * for a run-time count: the list tells how many rows it fills, which
         * the count must hold); `()` and `{}` zero the block. */
        QV_BUFFER multiList;
        memset(&multiList, 0, sizeof multiList);
        int multiRows = 0, multiZero = 0, multiListed = 0, multiEnd = 0;
        if (multi && (c == '(' || c == '{')) {
            int empty = first == (c == '(' ? ')' : '}');
            if (empty) {
                multiZero = 1;
                p = skip_balanced_group(tokens, next_token(edt, tokens, p, end, &c), end);
            } else if (c == '{') {
                int all[17];
                all[0] = isConst ? constCount : -1;
                for (int k = 0; k < nd; k++)
                    all[k + 1] = dims[k];
                QV_VAR_ATTR whole = scalarElem;
                int rec = all[0] != 0 ? make_array_type(edt, &whole, all, nd + 1, 0) : 0;
                if (rec) {
                    whole.varType = whole.varBaseType = QV_VAR_array;
                    whole.varArypos = rec;
                    whole.varStars = 0;
                    whole.varParapos = 0;
                    QV_BUFFER piece;
                    memset(&piece, 0, sizeof piece);
                    emit_load_int_from_var(edt, &piece, pointer);
                    int run = 0, sizeOut = 0, endMax = 0;
                    int lp = next_token(edt, tokens, p, end, &c) + 1;
                    compile_array_initializer(edt, tokens, &lp, end, &multiList, &whole, 0, 0, &run, 1,
                                              &sizeOut, 0, frame, (const unsigned char *)piece.buf,
                                              piece.cnt, &endMax, INIT_LIST_BRACED, NULL, 0);
                    free(piece.buf);
                    p = lp;
                    int rowSize = elemSize * (objectsPer > 0 ? objectsPer : 1);
                    multiRows = rowSize > 0 && sizeOut > 0 ? (sizeOut + rowSize - 1) / rowSize : 0;
                    multiEnd = elemSize > 0 ? (endMax + elemSize - 1) / elemSize : 0;
                    multiListed = 1;
                    multiZero = !isConst;
                } else {
                    /* new T[0][m]{...}: no row takes a value. */
                    QV_compile_err(2078, edt, 0, LOC_NEW_LIST, 0, 0, QV_LINE_ERR);
                    p = skip_balanced_group(tokens, next_token(edt, tokens, p, end, &c), end);
                }
            } else {
                /* (values) for an array of arrays: only a braced list fills it. */
                QV_compile_err(2075, edt, (intptr_t)&elem, 1, LOC_NEW_ARRAY_PARENS, 0, QV_LINE_ERR);
                p = skip_balanced_group(tokens, next_token(edt, tokens, p, end, &c), end);
            }
            q = peek_token(tokens, p, end, &c);
            first = 0;
        }
        if (c != '{')
            first = 0;
        int classList = cls && !needsCtor && c == '{' && first != '}';
        /* new T[n]{a, b} of a class with constructors: each listed element
         * is initialised from its value, the rest default-constructed. */
        int ctorList = cls && needsCtor && !multi && c == '{' && first != '}';
        int hasList = (!cls && (c == '(' || c == '{')) || classList || ctorList;
        int listCount = 0;
        if (hasList) {
            /* Count the elements first: the run-time count must hold them. */
            int depth = 0, elems = 0, any = 0;
            int r = q + 1;
            unsigned char close = c == '(' ? ')' : '}';
            while (r < end) {
                unsigned char d;
                r = peek_token(tokens, r, end, &d);
                if (r >= end)
                    break;
                if (depth == 0 && d == close)
                    break;
                if (d == '(' || d == '[' || d == '{') {
                    r = skip_balanced_group(tokens, r, end);
                    any = 1;
                    continue;
                }
                if (depth == 0 && d == ',') {
                    elems++;
                    any = 0;
                } else {
                    any = 1;
                }
                int size = op_token_size(tokens, r, end);
                r += size > 0 ? size : 1;
            }
            listCount = elems + any;
            if (isConst && listCount > constCount)
                QV_compile_err(2078, edt, 0, LOC_NEW_LIST, 0, 0, QV_LINE_ERR);
        }
        if (multiRows > 0)
            listCount = multiRows;
        int tooSmall = -1;
        if (listCount > 0 && !isConst)
            tooSmall = emit_variable_test_jump(edt, code, count, listCount, QV_CODE_icmplt);
        int extra = hasDtor ? 4 : 0;
        int limit = elemSize > 0 ? (NEW_BLOCK_LIMIT - extra) / elemSize : NEW_BLOCK_LIMIT;
        if (objectsPer > 0)
            limit /= objectsPer;
        int tooLarge = emit_variable_test_jump(edt, code, count, limit, QV_CODE_uicmpgt);
        if (objectsPer > 1) {
            /* The count of objects, below the limit by the test above. */
            emit_load_int_from_var(edt, code, count);
            emit_scale(edt, code, objectsPer);
            emit_store_int_to_var(edt, code, count);
        }
        if (user) {
            emit_load_int_from_var(edt, code, count);
            emit_scale(edt, code, elemSize);
            if (extra)
                emit_add_constant(edt, code, extra);
            emit_store_int_to_var(edt, code, bytesTemp);
            call_user_allocation(edt, code, tokens, placePos, end, frame, user, &sizeCode, pointer);
        } else if (!placement) {
            emit_op(edt, code, QV_CODE_argbin);
            emit_load_int_from_var(edt, code, count);
            emit_scale(edt, code, elemSize);
            if (extra)
                emit_add_constant(edt, code, extra);
            emit_builtin_allocation(edt, code, 0);
            emit_store_int_to_var(edt, code, pointer);
        }
        int failed = emit_variable_test_jump(edt, code, pointer, 0, QV_CODE_icmpeq);
        if (hasDtor) {
            /* The count word before the elements. */
            emit_load_int_from_var(edt, code, count);
            emit_load_int_from_var(edt, code, pointer);
            emit_op(edt, code, QV_CODE_istore);
            emit_op(edt, code, QV_CODE_pop);
            emit_load_int_from_var(edt, code, pointer);
            emit_add_constant(edt, code, 4);
            emit_store_int_to_var(edt, code, pointer);
        }
        /* new S[n](args): every element is constructed from the
         * arguments (a class without constructors copies them). */
        int argsAt = -1;
        int valueInit = 0;      /* `()`, `{}`, or the elements a list leaves */
        if (cls && !multi) {
            q = peek_token(tokens, p, end, &c);
            unsigned char inner = 0;
            if (c == '(')
                peek_token(tokens, q + 1, end, &inner);
            if (c == '(' && inner != ')')
                argsAt = q;
            else if (needsCtor && (c == '(' || (c == '{' && inner == '}'))) {
                p = skip_balanced_group(tokens, next_token(edt, tokens, p, end, &c), end);
                valueInit = 1;
            }
        }
        if (multiZero) {
            /* The whole block zeroed (a run-time count: before the list). */
            emit_zero_bytes_to_count(edt, code, frame, pointer, 0, count, elemSize);
        }
        /* The listed values; with a constant count the list's own
         * initialiser also builds the objects after them. */
        if (multiListed)
            emit_code_bytes(edt, code, multiList.buf, multiList.cnt);
        free(multiList.buf);
        if ((needsCtor || argsAt >= 0) && !(multiListed && isConst)) {
            int element = alloc_local_temp(edt, frame, 4);
            int left = alloc_local_temp(edt, frame, 4);
            int built = multiListed ? multiEnd : 0;
            emit_load_int_from_var(edt, code, pointer);
            if (built)
                emit_add_constant(edt, code, built * elemSize);
            emit_store_int_to_var(edt, code, element);
            emit_load_int_from_var(edt, code, count);
            if (built)
                emit_add_constant(edt, code, -built);
            emit_store_int_to_var(edt, code, left);
            int listed = 0;
            if (ctorList) {
                p = next_token(edt, tokens, p, end, &c);
                listed = store_class_list(edt, code, tokens, &p, end, frame, &elem, elemSize, pointer, cls,
                                          element, left);
            }
            /* A constant count the list fills needs no default constructor. */
            int rest = !(ctorList && isConst && constCount <= listed);
            int loop = code->cnt;
            int done = rest ? emit_variable_test_jump(edt, code, left, 0, QV_CODE_icmpeq) : -1;
            if (!rest) {
                /* nothing left to construct */
            } else if (argsAt >= 0) {
                int at = argsAt;
                construct_new_object(edt, tokens, &at, end, code, element, cls, frame);
                p = skip_balanced_group(tokens, argsAt, end);
            } else {
                /* A value-initialised element of a class without a
                 * constructor of its own is zeroed first. */
                if ((valueInit || ctorList) &&
                    (!(state & QV_VSTATE_constructor) || (state & QV_VSTATE_noself_structor)))
                    emit_zero_range(edt, code, frame, element, 0, elemSize);
                int none = 0;
                construct_new_object(edt, NULL, &none, 0, code, element, cls, frame);
            }
            if (rest) {
                advance_element(edt, code, element, elemSize, left);
                int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
                if (back >= 0)
                    patch_jump(code, back, loop);
                patch_jump_here(code, done);
            }
        }
        if (hasList && !ctorList) {
            p = next_token(edt, tokens, p, end, &c);
            int close = c == '(' ? ')' : '}';
            int n = classList ? store_class_list(edt, code, tokens, &p, end, frame, &elem, elemSize, pointer, cls, 0, 0)
                              : store_initial_list(edt, code, tokens, &p, end, frame, &elem, elemSize, pointer, close);
            if (isConst) {
                if (constCount > n) {
                    emit_zero_range(edt, code, frame, pointer, n * elemSize, constCount * elemSize);
                }
            } else if (classList) {
                /* The bytes after the listed objects, up to the count. */
                emit_zero_bytes_to_count(edt, code, frame, pointer, n * elemSize, count, elemSize);
            } else {
                int index = alloc_local_temp(edt, frame, 4);
                store_constant_to_temp(edt, code, index, n);
                emit_zero_loop(edt, code, frame, &elem, elemSize, pointer, index, count);
            }
        } else if (cls && !needsCtor) {
            /* Lists with values were taken above (the class list and the
             * arguments for every element); only `()` and `{}` are left. */
            q = peek_token(tokens, p, end, &c);
            unsigned char inner = 0;
            if (c == '(' || c == '{')
                peek_token(tokens, q + 1, end, &inner);
            if ((c == '(' && inner == ')') || (c == '{' && inner == '}')) {
                /* new S[n](): the elements are zeroed. */
                emit_zero_bytes_to_count(edt, code, frame, pointer, 0, count, elemSize);
                p = skip_balanced_group(tokens, next_token(edt, tokens, p, end, &c), end);
            }
        }
        patch_jump_here(code, failed);
        patch_jump_here(code, tooLarge);
        patch_jump_here(code, tooSmall);
        (void)q;
        if (objectsPer > 0)
            elem = arrayElem;
    }
    free(sizeCode.buf);
    emit_load_int_from_var(edt, code, pointer);
    set_pointer_result(attr, &elem);
    *pos = p;
    return result;
}

/* ------------------------------------------------------------------------
 * delete
 */
int compile_delete_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                              int end, int *frame, QV_VAR_ATTR *attr, int searchKind)
{
    if (searchKind & QV_SEARCH_ALLOCATION_CALL)
        return compile_allocation_call(edt, code, tokens, pos, end, frame, attr, searchKind, 1);
    unsigned char c;
    int p = *pos;
    int q = peek_token(tokens, p, end, &c);
    int isArray = 0;
    if (c == '[') {
        QV_BUFFER scratch;
        memset(&scratch, 0, sizeof scratch);
        q = peek_token(tokens, q + 1, end, &c);
        if (c == ']') {
            p = next_token(edt, tokens, q, end, &c) + 1;
        } else {
            compile_new_dimension(edt, tokens, &p, end, &scratch, NULL, frame);
        }
        free(scratch.buf);
        isArray = 1;
    }
    /* The marker where the release call's arguments start: it becomes
     * argbin in place, so no code moves behind the operand. */
    int mark = code->cnt;
    emit_op(edt, code, QV_CODE_nop);
    QV_VAR_ATTR v;
    memset(&v, 0, sizeof v);
    int kind = compile_operand(edt, code, tokens, &p, end, frame, &v);
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_void;
    attr->exp_type = QV_EXPIS_val;
    *pos = p;
    if (v.varStars == 0 && v.varType != QV_VAR_address) {
        QV_compile_err(4907, edt, 1, 0, 0, 0, QV_LINE_ERR);
        code->cnt = mark;
        return QV_EXPIS_val;
    }
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &v, code);
    QV_VAR_ATTR elem = v;
    elem.varStars = 0;
    elem.varType = elem.varBaseType;
    if (isArray && v.varStars == 1 && v.varBaseType == QV_VAR_array && v.varArypos > 0 &&
        v.varArypos < edt->qv_stable_cnt) {
        /* A pointer to an array (new T[n][m]): the objects of the block are
         * the arrays' elements. */
        QV_VAR_ATTR inner;
        make_subarray_type(edt, &elem, v.varArypos, &inner, QV_ARRAY_dim(edt, v.varArypos));
        if (inner.varStars == 0 && inner.varBaseType >= QV_VAR_struct && inner.varBaseType <= QV_VAR_class) {
            elem = inner;
            elem.varType = elem.varBaseType;
            v.varBaseType = inner.varBaseType;
            v.varStructpos = inner.varStructpos;
        }
    }
    int cls = v.varStars == 1 && v.varBaseType >= QV_VAR_struct && v.varBaseType <= QV_VAR_class
                  ? v.varStructpos : 0;
    if (cls > 0)
        cls = complete_class_type(edt, cls);
    int nameId = QV_operator_name(edt, isArray ? QV_OPERATOR_array_delete : QV_OPERATOR_delete);
    int sized = 0;
    ALLOC_CHAINS chains = { 0, 0 };
    int user = find_allocation(edt, searchKind == QV_SEARCH_GLOBAL ? 0 : cls, nameId, NULL, 1, &sized,
                               &chains);
    int classSize = cls > 0 ? QV_var_head(edt, cls)->size : 0;
    unsigned int state = class_state(edt, cls);
    if (!(cls > 0 && (state & QV_VSTATE_destructor))) {
        if (user) {
            /* The marker stays a nop: the pointer goes through a
             * temporary behind the size argument. */
            int pointer = spill_int_to_temp(edt, code, frame);
            emit_release_call(edt, code, user, sized, classSize, pointer, 0);
            return QV_EXPIS_val;
        }
        if (code->cnt > mark)
            ((unsigned char *)code->buf)[mark] = QV_CODE_argbin;
        emit_builtin_allocation(edt, code, 1);
        return QV_EXPIS_val;
    }
    /* A class with a destructor: nothing at all for a null pointer. */
    int elemSize = type_size_align(edt, &elem, 0, NULL);
    int pointer = spill_int_to_temp(edt, code, frame);
    int skip = emit_variable_test_jump(edt, code, pointer, 0, QV_CODE_icmpeq);
    int element = alloc_local_temp(edt, frame, 4);
    QV_BUFFER list;
    memset(&list, 0, sizeof list);
    add_destructor_call(edt, cls, &list, element, 0, DESTRUCT_THROUGH_WORD, 0);
    int virtualDtor = isArray ? 0 : find_virtual_destructor(edt, cls);
    if (virtualDtor) {
        /* through the object's table; the block starts at the complete
         * object, whose address the destructor returns */
        emit_op(edt, code, QV_CODE_argbin);
        emit_load_int_from_var(edt, code, pointer);
        emit_op(edt, code, QV_CODE_popecx);
        emit_virtual_destructor_call(edt, code, cls, virtualDtor);
        emit_store_int_to_var(edt, code, pointer);
        emit_op(edt, code, QV_CODE_argbin);
        emit_load_int_from_var(edt, code, pointer);
    } else if (!isArray) {
        emit_load_int_from_var(edt, code, pointer);
        emit_store_int_to_var(edt, code, element);
        emit_destructor_list(edt, frame, code, &list, 0);
        emit_release_call(edt, code, user, sized, classSize, pointer, 0);
    } else {
        /* The count word before the elements; the last element first. */
        int left = alloc_local_temp(edt, frame, 4);
        emit_load_int_from_var(edt, code, pointer);
        emit_add_constant(edt, code, -4);
        emit_op(edt, code, QV_CODE_iload);
        emit_store_int_to_var(edt, code, left);
        int loop = code->cnt;
        int done = emit_variable_test_jump(edt, code, left, 0, QV_CODE_icmple);
        emit_load_int_from_var(edt, code, left);
        emit_add_constant(edt, code, -1);
        emit_store_int_to_var(edt, code, left);
        emit_load_int_from_var(edt, code, pointer);
        emit_load_int_from_var(edt, code, left);
        emit_scale(edt, code, elemSize);
        emit_op(edt, code, QV_CODE_iadd);
        emit_store_int_to_var(edt, code, element);
        emit_destructor_list(edt, frame, code, &list, 0);
        int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
        if (back >= 0)
            patch_jump(code, back, loop);
        patch_jump_here(code, done);
        emit_release_call(edt, code, user, sized, classSize, pointer, -4);
    }
    free(list.buf);
    patch_jump_here(code, skip);
    return QV_EXPIS_val;
}
