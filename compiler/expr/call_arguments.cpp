/* call_arguments.cpp - the argument list of a call.
 *
 * Arguments are compiled left to right, each into a block of its own at the
 * end of the code buffer: its value converted to its parameter (or promoted
 * in a variadic tail), then an optional marker byte and argvar with its
 * index. When the list is complete the blocks are rewritten in reverse
 * order behind one argbin, so that the last argument is pushed first and the
 * first parameter lies nearest the top of the stack.
 *
 * Invariants the reordering relies on:
 *   - a block holds everything its argument needs: pending condition jump
 *     lists are materialised, and the deferred side effects the argument
 *     produced (hoisted comma operands, ++/--, conditional code) are flushed
 *     into its own block, so every side effect of the arguments is complete
 *     before the call and no recorded position points into a moved block;
 *   - at most QV_CALL_MAX_ARGS arguments: the argvar index is one byte, and
 *     a longer list is refused with C2662, never overrun.
 * In a fixed scratch buffer (dry runs, constant evaluation) nothing is
 * reordered and no argbin is written.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/initializers.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"

/* Locations of the diagnostics. */
#define LOC_ARGS_LEFT           11
#define LOC_BAD_SEPARATOR       22
#define LOC_TRAILING_COMMA      199
#define LOC_TYPE_ARGUMENT       1

/* Arguments whose bookkeeping needs no heap block. */
#define CALL_SHORT_LIST         16

typedef struct CALL_STATE {
    QVPP *edt;
    unsigned char *tokens;
    int end;
    int *frame;
    QV_BUFFER *code;
    int callee;
    int variadic;
    int native;
    int param;                  /* next parameter record, 0 when none is left */
    int paramEnd;
    int paramCount;             /* parameter records of the callee */
    int index;                  /* argument index of the next block */
    int size;                   /* argument bytes so far */
    int tooMany;
    int blocks;
    int tempCount;
    int *cbCount, *cbIndex, *cbConv;
    /* Text of the argument being compiled (source or stored default). */
    unsigned char *argText;
    int argStart, argEnd, argLine;
    int movedTemp;              /* the argument is a temporary the callee takes over */
    /* Per argument: its block and the class temporary it passes. The rows
     * of a short list lie in `rows`; a list that reaches CALL_SHORT_LIST
     * arguments moves them to one heap block of QV_CALL_MAX_ARGS each. */
    int capacity;
    int *start, *stop, *tempPos, *tempClass;
    int *heapRows;
    /* Written before they are read: not cleared. */
    int rows[4 * CALL_SHORT_LIST];
} CALL_STATE;

/* Room for the rows of argument `index`: 0 (C1111 reported) when the
 * heap block cannot be had. */
static int room_for_argument(CALL_STATE *cs, int index)
{
    if (index < cs->capacity)
        return 1;
    if (cs->heapRows != NULL)
        return 0;
    int *rows = (int *)malloc(4 * QV_CALL_MAX_ARGS * sizeof(int));
    if (rows == NULL) {
        QV_compile_err(1111, cs->edt, CONV_LOC_ARG_COPY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    memcpy(rows, cs->start, CALL_SHORT_LIST * sizeof(int));
    memcpy(rows + QV_CALL_MAX_ARGS, cs->stop, CALL_SHORT_LIST * sizeof(int));
    memcpy(rows + 2 * QV_CALL_MAX_ARGS, cs->tempPos, CALL_SHORT_LIST * sizeof(int));
    memcpy(rows + 3 * QV_CALL_MAX_ARGS, cs->tempClass, CALL_SHORT_LIST * sizeof(int));
    cs->heapRows = rows;
    cs->start = rows;
    cs->stop = rows + QV_CALL_MAX_ARGS;
    cs->tempPos = rows + 2 * QV_CALL_MAX_ARGS;
    cs->tempClass = rows + 3 * QV_CALL_MAX_ARGS;
    cs->capacity = QV_CALL_MAX_ARGS;
    return 1;
}

/* ------------------------------------------------------------------------
 * Parameters
 */
static int skipped_parameter(QVPP *edt, int rec)
{
    return IS_PARA_STATE(edt, rec, QV_VSTATE_npack) || QV_var_head(edt, rec)->type > QV_VAR_enum;
}

/* The next parameter that takes an argument, from rec on; 0 when none. */
static int usable_parameter(CALL_STATE *cs, int rec)
{
    QVPP *edt = cs->edt;
    while (rec > 0 && rec + VAR_BLANK_HEAD <= cs->paramEnd && EXDATlen(edt, rec) >= 0 &&
           rec + THIS_ITEM_LEN(edt, rec) <= cs->paramEnd) {
        if (!skipped_parameter(edt, rec))
            return rec;
        rec += THIS_ITEM_LEN(edt, rec);
    }
    return 0;
}

/* The attribute of the parameter cs->param. Its class may be an instance
 * that was only declared when the parameter was read: completed now, so
 * that a class value's size is the one its argument block holds. */
static void read_parameter(CALL_STATE *cs, QV_VAR_ATTR *param)
{
    QVPP *edt = cs->edt;
    QV_compile_parapos_to_pattr(edt, cs->param, param);
    if (!cv_class_based(param) || param->varStructpos <= 0)
        return;
    param->varStructpos = complete_class_type(edt, param->varStructpos);
    if (cv_class_value(param) && cv_record_ok(edt, param->varStructpos))
        param->varBaseSize = QV_get_SIZE_pos(edt, param->varStructpos);
}

static void advance_parameter(CALL_STATE *cs)
{
    if (cs->param <= 0 || EXDATlen(cs->edt, cs->param) < 0) {
        cs->param = 0;
        return;
    }
    int next = cs->param + THIS_ITEM_LEN(cs->edt, cs->param);
    cs->param = next + VAR_BLANK_HEAD <= cs->paramEnd ? usable_parameter(cs, next) : 0;
}

static void open_parameters(CALL_STATE *cs)
{
    QVPP *edt = cs->edt;
    cs->param = 0;
    cs->paramEnd = 0;
    cs->paramCount = 0;
    if (!cv_record_ok(edt, cs->callee)) {
        /* No callee record (the operand was not callable, reported there):
         * the arguments are compiled without parameters to check. */
        cs->variadic = 1;
        return;
    }
    int first = cs->callee + VAR_HEAD_SIZE;
    cs->paramEnd = first + EXDATlen(edt, cs->callee);
    if (cs->paramEnd > edt->qv_stable_cnt)
        cs->paramEnd = first;
    for (int p = first; p + VAR_BLANK_HEAD <= cs->paramEnd; p += THIS_ITEM_LEN(edt, p)) {
        if (EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > cs->paramEnd)
            break;
        if (!skipped_parameter(edt, p))
            cs->paramCount++;
    }
    cs->param = usable_parameter(cs, first);
    cs->variadic = IS_PARA_STATE(edt, cs->callee, QV_VSTATE_moreargs);
}

/* ------------------------------------------------------------------------
 * Small emitters
 */
static int next_token(CALL_STATE *cs, int *p)
{
    unsigned char c = 0;
    *p = sget_nextchar_fast(cs->edt, cs->tokens, *p, cs->end, &c);
    return *p < cs->end ? c : 0;
}

static void close_block(CALL_STATE *cs, int marker)
{
    if (!cv_room(cs->edt, cs->code, 8))
        return;
    if (marker)
        cv_put_op(cs->code, marker);
    cv_put_op_byte(cs->code, QV_CODE_argvar, cs->index & 0xFF);
}

/* Loads an address operand (functions and arrays are their own value). */
static int load_argument(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *arg, int kind)
{
    if (kind == QV_EXPIS_addr && !cv_function(arg) && !cv_array_value(arg) && !cv_array_based(arg)) {
        load_lvalue(edt, arg, code);
        kind = QV_EXPIS_val;
    }
    arg->exp_type = (unsigned char)kind;
    return kind;
}

/* ------------------------------------------------------------------------
 * Variadic tail: float to double, char and short to int
 */
static void promote_variadic(CALL_STATE *cs, QV_VAR_ATTR *arg, int kind)
{
    QVPP *edt = cs->edt;
    QV_BUFFER *code = cs->code;
    kind = load_argument(edt, code, arg, kind);
    if (arg->varType == QV_VAR_void && !cv_pointer(arg) && !cv_function(arg)) {
        QV_compile_err(2664, edt, (intptr_t)arg, 0, arg->varParapos, cs->index + 1, QV_LINE_ERR);
    } else if (!cv_pointer(arg) && !cv_function(arg) && arg->varType == QV_VAR_float) {
        if (kind != QV_EXPIS_addr && cv_tail_ipush(code) && cv_room(edt, code, 16)) {
            double d = cv_float_of(cv_tail_int(code));
            code->cnt -= ICODE_SIZE;
            cv_put_lpush(code, cv_bits_of_double(d));
        } else {
            emit_var2var(code, QV_VAR_float, QV_VAR_double);
        }
        arg->varType = arg->varBaseType = QV_VAR_double;
        arg->varBaseSize = 8;
    } else if (!cv_pointer(arg) && !cv_function(arg) && arg->varType <= QV_VAR_ushort) {
        if (kind != QV_EXPIS_const)
            emit_var2var(code, arg->varType, QV_VAR_int);
        arg->varType = arg->varBaseType = QV_VAR_int;
        arg->varStructpos = 0;
        arg->varBaseSize = 4;
    }
    cs->size += cv_slot_size(arg);
}

/* ------------------------------------------------------------------------
 * Fixed parameters
 */
static int count_parameter_records(QVPP *edt, int typeRecord)
{
    if (!cv_record_ok(edt, typeRecord))
        return 0;
    int n = 0, first = typeRecord + VAR_HEAD_SIZE, end = first + EXDATlen(edt, typeRecord);
    for (int p = first; p + VAR_BLANK_HEAD <= end && EXDATlen(edt, p) >= 0; p += THIS_ITEM_LEN(edt, p))
        n++;
    return n;
}

/* A function passed for a function-pointer parameter: the callback data of
 * a native callee (and in VM builds the convention the runner adapts). */
static void function_argument(CALL_STATE *cs, QV_VAR_ATTR *param, QV_VAR_ATTR *arg)
{
    QVPP *edt = cs->edt;
    if (!cv_funcptr(param) || !(cv_function(arg) || cv_funcptr(arg)))
        return;
    int ptype = param->varFuncpos;
    unsigned int conv = cv_record_ok(edt, ptype) ? GET_PARA_STATE(edt, ptype) & (QV_VSTATE_stdcall | QV_VSTATE_fastcall) : 0;
    if (cs->native) {
        *cs->cbCount = count_parameter_records(edt, ptype);
        /* The callback's place in the argument block, in 4-byte slots
         * from its top (the first argument). */
        *cs->cbIndex = cs->size / 4;
        *cs->cbConv = conv ? 1 : 0;
        /* The VM runner wraps a callback for the native callee, so there the
         * function's own convention may differ from the parameter's. The
         * x86 code calls it directly: a mismatch stays for the check. */
        if (cv_function(arg) && edt->vm_flag) {
            QV_VAR_ATTR copy = *arg;
            int ftype = make_derived_type(edt, &copy, 0, 0);
            unsigned int own = arg->varState & (QV_VSTATE_stdcall | QV_VSTATE_fastcall);
            if (ftype != ptype && own != conv) {
                arg->varState &= ~QV_VSTATE_stdcall;
                if (conv & QV_VSTATE_fastcall)
                    arg->varState |= QV_VSTATE_fastcall;
            }
        }
    }
}

/* A class argument that does not convert by itself: through a conversion
 * function of its class, then through a converting constructor of the
 * parameter's class, which builds a temporary from the argument's text
 * compiled again as the constructor's argument list. 1 when converted. */
static int convert_class_argument(CALL_STATE *cs, QV_VAR_ATTR *param, QV_VAR_ATTR *arg, int *kind,
                                  int blockStart)
{
    QVPP *edt = cs->edt;
    QV_BUFFER *code = cs->code;
    if (cv_class_value(arg) &&
        resolve_overloaded_operator(edt, cs->frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                    blockStart, code->cnt, arg, kind,
                                    cv_class_based(param) ? NULL : param, 0,
                                    param->varStructpos, NULL, 0)) {
        if (!check_parameter_conversion(edt, param, arg, QV_PARAM_SILENT, NULL))
            return 1;
    }
    int ctor = find_converting_constructor(edt, param->varStructpos, arg);
    if (!ctor || !cv_record_ok(edt, ctor))
        return 0;
    int ctorParam = 0;
    if (EXDATlen(edt, ctor) >= VAR_BLANK_HEAD)
        ctorParam = ctor + VAR_HEAD_SIZE;
    if (ctorParam && QV_var_head(edt, ctorParam)->structPos == param->varStructpos &&
        QV_var_head(edt, ctorParam)->stars == 0)
        return 1;
    if (cs->argText == NULL || cs->argEnd <= cs->argStart)
        return 0;
    /* The argument's text as the whole list: "(" text ")". */
    int n = cs->argEnd - cs->argStart;
    unsigned char *list = (unsigned char *)calloc(1, (size_t)n + 2 + QV_PRECODE_TAIL);
    if (list == NULL) {
        QV_compile_err(1111, edt, CONV_LOC_ARG_COPY, 0, 0, 0, QV_LINE_ERR);
        return 1;
    }
    list[0] = '(';
    memcpy(list + 1, cs->argText + cs->argStart, (size_t)n);
    list[n + 1] = ')';
    code->cnt = blockStart;
    int line = edt->lineNo;
    edt->lineNo = cs->argLine;
    int q = 0;
    unsigned char next = 0;
    int count = -1, index = 0, conv = 0;
    int bytes = compile_call_arguments(edt, list, &q, n + 2, cs->frame, code, ctor, &next, 0, &count,
                                       &index, &conv, NULL, 0);
    edt->lineNo = line;
    free(list);
    int temp = alloc_local_temp(edt, cs->frame, param->varBaseSize);
    emit_var_address(edt, code, temp);
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_popecx);
    emit_call(edt, code, bytes, -1, 0, 0, NULL, ctor, 0);
    emit_var_address(edt, code, temp);
    if (!cv_ref(param)) {
        QV_VAR_ATTR value = *param;
        load_lvalue(edt, &value, code);
        SET_PARA_STATE(edt, cs->param, QV_VSTATE_arg_destru);
    } else if (cs->tempCount < cs->capacity) {
        cs->tempPos[cs->tempCount] = temp;
        cs->tempClass[cs->tempCount++] = param->varStructpos;
    }
    *arg = *param;
    arg->varParapos = 0;
    *kind = QV_EXPIS_val;
    return 1;
}

static void convert_fixed_argument(CALL_STATE *cs, QV_VAR_ATTR *param, QV_VAR_ATTR *arg, int kind,
                                   int blockStart, int *marker)
{
    QVPP *edt = cs->edt;
    QV_BUFFER *code = cs->code;
    if (arg->varType == QV_VAR_typedef) {
        QV_compile_err(2275, edt, (intptr_t)arg, 0, LOC_TYPE_ARGUMENT, 0, QV_LINE_ERR);
        cs->size += cv_slot_size(param);
        return;
    }
    if ((cv_array_value(arg) || cv_array_based(arg)) && cv_record_ok(edt, arg->varParapos))
        SET_PARA_STATE(edt, arg->varParapos, QV_VSTATE_valued);
    int wasConstant = kind == QV_EXPIS_const;
    /* A class object for a parameter of a class that one of its conversion
     * functions yields: that function's result is the argument. */
    convert_to_class_by_function(edt, cs->frame, code, blockStart, arg, &kind, param, cv_ref(param));
    if (cv_ref(param)) {
        /* A reference to a class bound to a value of another type: a
         * temporary built by a converting constructor. */
        construct_reference_temporary(edt, cs->frame, code, blockStart, param, arg, &kind);
        int wasLvalue = kind == QV_EXPIS_addr, bindStart = code->cnt;
        bind_reference_argument(edt, cs->frame, param, arg, code, &kind, 0);
        /* A binding without code passed the l-value itself: the check sees
         * an l-value, not the temporary of a converted value. */
        arg->exp_type = (unsigned char)(wasLvalue && code->cnt == bindStart ? QV_EXPIS_addr : kind);
    } else {
        /* A class object for a parameter of another kind goes through its
         * conversion function; the check below reports what still fails. */
        if (cv_class_value(arg) && !cv_class_based(param) && !cv_pointer(param) &&
            !cv_funcptr(arg) && !cv_function(arg))
            convert_class_argument(cs, param, arg, &kind, blockStart);
        if (kind == QV_EXPIS_addr && cv_class_value(param) && cv_class_value(arg) &&
            !cs->movedTemp && cv_record_ok(edt, arg->varStructpos) &&
            (canonical_class(edt, arg->varStructpos) == canonical_class(edt, param->varStructpos) ||
             has_base_path(edt, arg->varStructpos, param->varStructpos, NULL)) &&
            class_copy_needs_code(edt, param->varStructpos, arg->varStructpos)) {
            /* Copy construction into a temporary whose bytes are the
             * argument; the callee destroys the parameter. */
            int temp = alloc_local_temp(edt, cs->frame, param->varBaseSize);
            int src = spill_int_to_temp(edt, code, cs->frame);
            emit_var_address(edt, code, temp);
            emit_var_address(edt, code, src);
            emit_op(edt, code, QV_CODE_iload);
            emit_copy_to_address(edt, code, cs->frame, param->varStructpos, arg->varStructpos);
            emit_var_address(edt, code, temp);
            QV_VAR_ATTR *from = arg;
            from->varStructpos = param->varStructpos;
            from->varBaseSize = param->varBaseSize;
            from->varType = param->varType;
            from->varBaseType = param->varBaseType;
        }
        int objectBytes = kind == QV_EXPIS_addr ? lambda_object_copy_size(edt, param, arg) : 0;
        if (objectBytes > 0) {
            /* A lambda object for a parameter of its own type: its
             * function word and its closure are the argument. */
            emit_op_int(edt, code, QV_CODE_structload, objectBytes);
            kind = QV_EXPIS_val;
            cs->size += objectBytes - cv_slot_size(param);
        } else {
            kind = load_argument(edt, code, arg, kind);
        }
        if (cv_class_value(param) && cv_class_value(arg) && arg->varStructpos > 0 &&
            canonical_class(edt, arg->varStructpos) != canonical_class(edt, param->varStructpos) &&
            has_base_path(edt, arg->varStructpos, param->varStructpos, NULL)) {
            /* a derived object for a base parameter: its base part */
            convert_arith_value(edt, code, param, arg, cs->frame);
            arg->varStructpos = param->varStructpos;
            arg->varBaseSize = param->varBaseSize;
        }
    }
    if (cv_memberptr(param))
        emit_member_pointer_adjust(edt, code, arg, param, cs->frame);
    else if (cv_class_based(param) && cv_class_based(arg) && (cv_pointer(param) || cv_ref(param)) &&
        param->varStructpos != arg->varStructpos && arg->varStructpos > 0 &&
        has_base_path(edt, arg->varStructpos, param->varStructpos, NULL))
        emit_base_pointer_adjust(edt, code, arg, param, cs->frame);
    /* A capturing lambda fits only a parameter of its own type (no other
     * parameter takes it: the check below reports that). */
    if ((arg->varState & QV_VSTATE_lamb_func) && get_lambda_object_closure_size(edt, param) > 0)
        cs->size += emit_lambda_closure(edt, code, cs->frame, blockStart, arg->varParapos, -2, 0);
    function_argument(cs, param, arg);
    if (cv_class_value(param)) {
        QV_VAR_ATTR probe = *arg;
        int reason = check_parameter_conversion(edt, param, &probe, QV_PARAM_SILENT, NULL);
        if (reason && reason != QV_PARAM_DIFFERS && reason != QV_PARAM_CONST_ONLY &&
            !convert_class_argument(cs, param, arg, &kind, blockStart))
            QV_compile_err(2664, edt, (intptr_t)arg, (intptr_t)param, arg->varParapos,
                           cs->index + 1 + reason * 65536, QV_LINE_ERR);
    } else {
        check_parameter_conversion(edt, param, arg, cs->index + 1, code);
        arg->exp_type = (unsigned char)kind;
    }
    if (wasConstant && !cv_pointer(param) && cv_is_floating(param->varType) &&
        (cv_tail_ipush(code) || cv_tail_lpush(code)))
        *marker = QV_CODE_double;
    cs->size += cv_slot_size(param);
}

/* ------------------------------------------------------------------------
 * Default arguments
 */
static void compile_default_argument(CALL_STATE *cs, QV_VAR_ATTR *param)
{
    QVPP *edt = cs->edt;
    int offset = QV_get_default_pos(edt, cs->param);
    unsigned char local[512];
    unsigned char *text = NULL;
    int length = fetch_stored_text(edt, &offset, &text, local, (int)sizeof local);
    if (length <= 0 || text == NULL)
        return;
    int savedClass = edt->func_class_Parapos, savedLayer = edt->qv_layer;
    int savedFile = edt->qv_headCurrentNo, savedLine = edt->lineNo;
    int running = edt->compiling_funcParapos;
    int markedStatic = cv_record_ok(edt, running) && !IS_PARA_STATE(edt, running, QV_VSTATE_static);
    int savedNs = -1, nsArea[NS_VECTOR_WORDS];
    edt->func_class_Parapos = QV_var_head(edt, cs->callee)->structParent;
    edt->qv_layer = 0;
    if (markedStatic)
        SET_PARA_STATE(edt, running, QV_VSTATE_static);
    unsigned int word = QV_VAR_FIELD(edt, cs->param, VAR_FILEpos, unsigned int);
    edt->qv_headCurrentNo = QV_get_posFILE(word);
    edt->lineNo = QV_get_posLINE(word);
    enter_declaring_namespace(edt, cs->callee, &savedNs, nsArea);

    DEFER_MARK mark;
    take_defer_mark(edt, cs->code, &mark);
    int zeroMark = edt->zeroCnt, oneMark = edt->oneCnt;
    int blockStart = cs->code->cnt;
    QV_VAR_ATTR arg;
    memset(&arg, 0, sizeof arg);
    unsigned char next = 0;
    int p = offset;
    cs->argText = text;
    cs->argStart = p;
    cs->argLine = edt->lineNo;
    /* A lambda default takes the parameter's type (and convention), as a
     * written argument does. The text is a copy whose address is reused by
     * the next default, so the lambdas it adds are not kept for reuse. */
    QV_VAR_ATTR *savedLamb = edt->lambAttr;
    int savedLambs = edt->lambCnt, savedFileLambs = edt->lamb_gCnt;
    edt->lambAttr = param;
    int kind = compile_assign_expression(edt, cs->code, text, &p, length, cs->frame, &arg, &next, 0);
    edt->lambAttr = savedLamb;
    if (edt->lambCnt > savedLambs)
        edt->lambCnt = savedLambs;
    if (edt->lamb_gCnt > savedFileLambs)
        edt->lamb_gCnt = savedFileLambs;
    cs->argEnd = p;
    if (arg.varState & QV_VSTATE_has_despos) {
        /* a temporary default argument lives to the end of the full
         * expression, as a written one does */
        add_destructor_call(edt, arg.varStructpos, &edt->localDestructormem, arg.destroyVpos, 0,
                            DESTRUCT_AT_POSITION, 0);
        arg.varState &= ~QV_VSTATE_has_despos;
    }
    if (edt->zeroCnt != zeroMark || edt->oneCnt != oneMark) {
        materialize_condition(edt, cs->code, zeroMark, oneMark, cs->frame, &arg);
        kind = QV_EXPIS_val;
    }

    leave_declaring_namespace(edt, savedNs, nsArea);
    edt->func_class_Parapos = savedClass;
    edt->qv_layer = savedLayer;
    if (markedStatic)
        CLS_PARA_STATE(edt, running, QV_VSTATE_static);
    edt->qv_headCurrentNo = savedFile;
    edt->lineNo = savedLine;

    int marker = 0;
    convert_fixed_argument(cs, param, &arg, kind, blockStart, &marker);
    flush_deferred_code(edt, cs->code, &mark, 0);
    close_block(cs, marker);
    cs->argText = NULL;
    if (text != local)
        free(text);
}

/* ------------------------------------------------------------------------
 * One argument from the source
 */
/* 1 when the braces at p hold nothing: `{}` makes the parameter's class
 * by its default constructor. */
static int empty_braces(CALL_STATE *cs, int p)
{
    int line = cs->edt->lineNo;
    int q = p + 1;
    int c = next_token(cs, &q);
    cs->edt->lineNo = line;
    return c == '}';
}

static void compile_one_argument(CALL_STATE *cs, int *p)
{
    QVPP *edt = cs->edt;
    QV_BUFFER *code = cs->code;
    QV_VAR_ATTR param;
    memset(&param, 0, sizeof param);
    if (cs->param)
        read_parameter(cs, &param);

    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int zeroMark = edt->zeroCnt, oneMark = edt->oneCnt;
    int blockStart = code->cnt;
    cs->start[cs->blocks] = blockStart;
    unsigned char savedEcx = edt->using_ecx;
    edt->using_ecx = 0;

    QV_VAR_ATTR arg;
    memset(&arg, 0, sizeof arg);
    unsigned char next = 0;
    int kind;
    int c = next_token(cs, p);
    /* The class a braced list makes: the parameter's, or the one its
     * reference binds to. */
    QV_VAR_ATTR object = param;
    int byRef = cs->param && cv_ref(&param);
    if (byRef)
        cv_drop_reference(&object);
    if (c == '{' && cs->param && cv_class_value(&object) &&
        !(is_initializer_list_class(edt, object.varStructpos) && !empty_braces(cs, *p))) {
        /* A braced list initialises a class temporary that is passed. */
        int temp = alloc_local_temp(edt, cs->frame, object.varBaseSize);
        int run = 0, sizeOut = 0, endMax = 0;
        int q = *p + 1;
        compile_struct_initializer(edt, cs->tokens, &q, cs->end, code, &object, temp, temp, &run,
                                   &sizeOut, 0, cs->frame, NULL, 0, &endMax, 0, 0);
        *p = q;
        emit_var_address(edt, code, temp);
        arg = object;
        arg.varParapos = 0;
        kind = QV_EXPIS_addr;
        if (!byRef) {
            /* the temporary is the parameter: not copied again */
            cs->movedTemp = 1;
        } else if (cs->tempCount < cs->capacity) {
            /* bound to the reference, it lives to the end of the call's
             * full expression */
            cs->movedTemp = 0;
            cs->tempPos[cs->tempCount] = temp;
            cs->tempClass[cs->tempCount++] = object.varStructpos;
        }
    } else if (c == '{' && cs->param && !cv_class_value(&object) &&
               (object.varStars > 0 || object.varBaseType <= QV_VAR_float)) {
        /* `{}` or `{x}` for a scalar or pointer parameter: as T{x} */
        kind = compile_braced_value(edt, code, cs->tokens, p, cs->end, cs->frame, &object, &arg);
        cs->movedTemp = 0;
    } else {
        QV_VAR_ATTR *savedLamb = edt->lambAttr;
        edt->lambAttr = cs->param ? &param : NULL;
        cs->argText = cs->tokens;
        cs->argStart = *p;
        cs->argLine = edt->lineNo;
        /* An overloaded function named for a function-pointer parameter
         * takes the overload of the parameter's type. */
        int savedReload = edt->reload_func_pos;
        edt->reload_func_pos = cs->param && param.varBaseType == QV_VAR_func ? param.varFuncpos : 0;
        kind = compile_assign_expression(edt, code, cs->tokens, p, cs->end, cs->frame, &arg, &next, 0);
        edt->reload_func_pos = savedReload;
        cs->argEnd = *p;
        edt->lambAttr = savedLamb;
        cs->movedTemp = 0;
        if (arg.varState & QV_VSTATE_has_despos) {
            /* A temporary argument lives to the end of the full expression;
             * passed by value to its own class its bytes become the
             * parameter, which the callee destroys. */
            if (cs->param && cv_class_value(&param) && !cv_ref(&param) && arg.varStars == 0 &&
                canonical_class(edt, arg.varStructpos) == canonical_class(edt, param.varStructpos))
                cs->movedTemp = 1;
            else
                add_destructor_call(edt, arg.varStructpos, &edt->localDestructormem,
                                    arg.destroyVpos, 0, DESTRUCT_AT_POSITION, 0);
            arg.varState &= ~QV_VSTATE_has_despos;
        }
    }
    if (edt->zeroCnt != zeroMark || edt->oneCnt != oneMark) {
        materialize_condition(edt, code, zeroMark, oneMark, cs->frame, &arg);
        kind = QV_EXPIS_val;
    }
    if (cv_class_based(&arg) && arg.varStructpos > 0)
        arg.varStructpos = complete_class_type(edt, arg.varStructpos);
    if (cs->param && cv_class_based(&param) && param.varStructpos > 0)
        param.varStructpos = complete_class_type(edt, param.varStructpos);
    if ((arg.exState & QV_exSTA_initializer_list) && cs->param) {
        int qualifiers = 0;
        merge_initializer_list_types(edt, &param, &arg, &qualifiers);
    }

    int marker = 0;
    if (cs->param) {
        convert_fixed_argument(cs, &param, &arg, kind, blockStart, &marker);
    } else {
        promote_variadic(cs, &arg, kind);
        marker = QV_CODE_nop;
    }
    flush_deferred_code(edt, code, &mark, 0);
    if (edt->using_ecx)
        spill_argument_to_temporary(edt, cs->frame, code, &arg, NULL, cs->start, cs->stop, cs->blocks);
    edt->using_ecx = savedEcx;
    close_block(cs, marker);
}

int empty_pack_expansion(QVPP *edt, unsigned char *tokens, int p, int end, int *after)
{
    int f = edt->compiling_funcParapos;
    if (!edt->is_arg_morefunc || !cv_record_ok(edt, f) ||
        !IS_PARA_STATE(edt, f, QV_VSTATE_func_from_temp))
        return 0;
    int tmpl = QV_VAR_FIELD(edt, f, VAR_tempFuncpos, int);
    if (!cv_record_ok(edt, tmpl) || QV_var_head(edt, tmpl)->type != QV_VAR_template)
        return 0;
    int line = edt->lineNo;
    unsigned char c = 0;
    int q = sget_nextchar_fast(edt, tokens, p, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE || q + 5 > end) {
        edt->lineNo = line;
        return 0;
    }
    int name = precode_i32(tokens + q + 1);
    int r = sget_nextchar_fast(edt, tokens, q + 5, end, &c);
    int dots = c == '.' && r + 2 < end && tokens[r + 1] == '.' && tokens[r + 2] == '.';
    edt->lineNo = line;
    if (!dots)
        return 0;
    /* Its function parameters follow the template parameters. */
    int first = tmpl + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, tmpl);
    int k = 0, skip = QV_VAR_FIELD(edt, tmpl, VAR_TypeNumPos, unsigned char);
    int found = 0;
    for (int rec = first; rec + VAR_BLANK_HEAD <= stop && EXDATlen(edt, rec) >= 0;
         rec += THIS_ITEM_LEN(edt, rec), k++) {
        if (k >= skip && QV_PARA_NAME(edt, rec) == name &&
            IS_PARA_STATE(edt, rec, QV_VSTATE_moreargs))
            found = 1;
    }
    if (!found)
        return 0;
    /* Declared in the instance, the pack has elements. */
    int varpos = name;
    int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
    edt->lineNo = line;
    if (varpos != QV_KEYW_hasName_noDef && cv_record_ok(edt, rec))
        return 0;
    *after = r + 3;
    return 1;
}

int pack_element_count(QVPP *edt, int param)
{
    int f = edt->compiling_funcParapos;
    if (!cv_record_ok(edt, f) || param < f + VAR_HEAD_SIZE)
        return 1;
    int end = f + VAR_HEAD_SIZE + EXDATlen(edt, f);
    int n = 1;
    for (int p = param + THIS_ITEM_LEN(edt, param);
         p + VAR_BLANK_HEAD <= end && cv_record_ok(edt, p) && n < QV_CALL_MAX_ARGS &&
         IS_PARA_STATE(edt, p, QV_VSTATE_tempmac) && !IS_PARA_STATE(edt, p, QV_VSTATE_moreargs);
         p += THIS_ITEM_LEN(edt, p))
        n++;
    return n;
}

int function_pack_size(QVPP *edt, int nameId)
{
    int f = edt->compiling_funcParapos;
    if (!edt->is_arg_morefunc || !cv_record_ok(edt, f) ||
        !IS_PARA_STATE(edt, f, QV_VSTATE_func_from_temp))
        return -1;
    int tmpl = QV_VAR_FIELD(edt, f, VAR_tempFuncpos, int);
    if (!cv_record_ok(edt, tmpl) || QV_var_head(edt, tmpl)->type != QV_VAR_template)
        return -1;
    /* A function parameter pack of the template. */
    int first = tmpl + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, tmpl);
    int k = 0, skip = QV_VAR_FIELD(edt, tmpl, VAR_TypeNumPos, unsigned char), found = 0;
    for (int rec = first; rec + VAR_BLANK_HEAD <= stop && EXDATlen(edt, rec) >= 0;
         rec += THIS_ITEM_LEN(edt, rec), k++) {
        if (k >= skip && QV_PARA_NAME(edt, rec) == nameId && IS_PARA_STATE(edt, rec, QV_VSTATE_moreargs))
            found = 1;
    }
    if (!found)
        return -1;
    /* Its elements in the instance: none when no parameter has its name. */
    first = f + VAR_HEAD_SIZE;
    stop = first + EXDATlen(edt, f);
    for (int rec = first; rec + VAR_BLANK_HEAD <= stop && cv_record_ok(edt, rec) && EXDATlen(edt, rec) >= 0;
         rec += THIS_ITEM_LEN(edt, rec)) {
        if (QV_PARA_NAME(edt, rec) == nameId)
            return pack_element_count(edt, rec);
    }
    return 0;
}

/* `arg...` where arg names a parameter pack of the function being
 * compiled: the argument text is compiled again for each further element
 * (temp_arg_pos 1, 2, ...), each a separate argument. */
static void expand_pack_argument(CALL_STATE *cs, int argStart, int argLine, int *argRows)
{
    QVPP *edt = cs->edt;
    int param = edt->temp_arg_more_pos;
    if (!cv_record_ok(edt, param))
        return;
    int elements = pack_element_count(edt, param);
    unsigned char savedPos = edt->temp_arg_pos;
    int line = edt->lineNo;
    for (int k = 1; k < elements; k++) {
        if (cs->index >= QV_CALL_MAX_ARGS || !room_for_argument(cs, cs->index))
            break;
        if (!cs->param && !cs->variadic)
            cs->tooMany = 1;
        edt->temp_arg_pos = (unsigned char)k;
        edt->lineNo = argLine;
        int q = argStart;
        int rowsBefore = edt->localDestructormem.cnt;
        compile_one_argument(cs, &q);
        if (cs->index < QV_CALL_MAX_ARGS)
            argRows[cs->index] = edt->localDestructormem.cnt - rowsBefore;
        cs->stop[cs->blocks++] = cs->code->cnt;
        cs->index++;
        advance_parameter(cs);
    }
    edt->temp_arg_pos = savedPos;
    edt->lineNo = line;
}

/* The empty expansion of a pack (the marker name 0npk and the word behind
 * it) stands for no argument: *p is moved behind it. */
static int empty_pack_argument(CALL_STATE *cs, int *p)
{
    QVPP *edt = cs->edt;
    int q = *p;
    if (edt->CC_KEYW_npack == 0 || q + 5 > cs->end || cs->tokens[q] != QV_HEAD_BYTE_VARIABLE ||
        precode_i32(cs->tokens + q + 1) != edt->CC_KEYW_npack)
        return 0;
    int line = edt->lineNo;
    q += 5;
    int c = next_token(cs, &q);
    if (c == QV_HEAD_BYTE_VARIABLE && q + 5 <= cs->end)
        q += 5;
    c = next_token(cs, &q);
    if (c != ',' && c != ')') {
        edt->lineNo = line;
        return 0;
    }
    *p = q;
    return 1;
}

/* A `...` after an argument: a pack expansion, which needs templates. */
static int pack_expansion_follows(CALL_STATE *cs, int *p)
{
    int q = *p;
    int line = cs->edt->lineNo;
    int c = next_token(cs, &q);
    if (c == '.' && q + 2 < cs->end && cs->tokens[q + 1] == '.' && cs->tokens[q + 2] == '.') {
        *p = q + 3;
        return 1;
    }
    cs->edt->lineNo = line;
    return 0;
}

/* ------------------------------------------------------------------------
 * Layout: the blocks in reverse order behind argbin
 */
static void reverse_blocks(CALL_STATE *cs, int argbinPos)
{
    QVPP *edt = cs->edt;
    QV_BUFFER *code = cs->code;
    if (cs->blocks < 2)
        return;
    int from = cs->start[0];
    int total = code->cnt - from;
    unsigned char local[1024];
    unsigned char *copy = total <= (int)sizeof local ? local : (unsigned char *)malloc((size_t)total);
    if (copy == NULL) {
        QV_compile_err(1111, edt, CONV_LOC_ARG_COPY, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    int n = 0;
    for (int i = cs->blocks - 1; i >= 0; i--) {
        int len = cs->stop[i] - cs->start[i];
        memcpy(copy + n, cv_bytes(code) + cs->start[i], (size_t)len);
        n += len;
    }
    memcpy(cv_bytes(code) + from, copy, (size_t)n);
    if (copy != local)
        free(copy);
    (void)argbinPos;
    /* Positions recorded inside the moved code are stale now. */
    edt->incdec_code_tail = -1;
}

/* The arguments run last to first, so the temporaries of the first one are
 * the newest: the destructor rows each argument added (argRows bytes per
 * argument, the last argument's at the front of the list) are put in the
 * order of the arguments. */
static void order_argument_temporaries(QVPP *edt, const int *argRows, int count)
{
    int total = 0;
    for (int i = 0; i < count; i++)
        total += argRows[i];
    QV_BUFFER *list = &edt->localDestructormem;
    if (total <= 0 || total > list->cnt)
        return;
    char *copy = (char *)malloc((size_t)total);
    if (copy == NULL)
        return;     /* the rows stay, destroyed in the order of the source */
    memcpy(copy, list->buf, (size_t)total);
    /* copy holds the groups of arguments count-1 .. 0; write 0 .. count-1 */
    int at = 0, from = total;
    for (int i = 0; i < count; i++) {
        from -= argRows[i];
        memcpy(list->buf + at, copy + from, (size_t)argRows[i]);
        at += argRows[i];
    }
    free(copy);
}

int compile_call_arguments(QVPP *edt, unsigned char *tokens, int *pos, int end, int *frame,
                           QV_BUFFER *code, int callee, unsigned char *next, int nativeCallee,
                           int *callbackCount, int *callbackIndex, int *callbackConvention,
                           const unsigned char *firstArg, int firstLen)
{
    /* Calls nest as deep as the source nests them: the state of each is
     * small, the rows of a long list go to the heap. */
    CALL_STATE state;
    CALL_STATE *cs = &state;
    int dummy[3];
    memset(cs, 0, offsetof(CALL_STATE, rows));
    cs->capacity = CALL_SHORT_LIST;
    cs->start = cs->rows;
    cs->stop = cs->rows + CALL_SHORT_LIST;
    cs->tempPos = cs->rows + 2 * CALL_SHORT_LIST;
    cs->tempClass = cs->rows + 3 * CALL_SHORT_LIST;
    cs->edt = edt;
    cs->tokens = tokens;
    cs->end = tokens ? end : 0;
    cs->frame = frame;
    cs->code = code;
    cs->callee = callee;
    cs->native = nativeCallee;
    cs->cbCount = callbackCount ? callbackCount : &dummy[0];
    cs->cbIndex = callbackIndex ? callbackIndex : &dummy[1];
    cs->cbConv = callbackConvention ? callbackConvention : &dummy[2];
    *cs->cbCount = -1;
    *cs->cbIndex = 0;
    *cs->cbConv = 0;
    int startLine = edt->lineNo;
    unsigned char savedNoEffect = edt->has_no_effect, savedEcx = edt->using_ecx;
    edt->has_no_effect = 0;
    edt->using_ecx = 0;
    open_parameters(cs);
    int growable = code->len < MEM_MAX_SIZE;
    int argRows[QV_CALL_MAX_ARGS];
    memset(argRows, 0, sizeof argRows);
    int argbinPos = code->cnt;
    if (growable && cv_room(edt, code, 32))
        cv_put_op(code, QV_CODE_argbin);

    if (firstArg != NULL && firstLen >= 0) {
        cs->start[0] = code->cnt;
        if (cv_room(edt, code, firstLen + 8)) {
            memcpy(cv_bytes(code) + code->cnt, firstArg, (size_t)firstLen);
            code->cnt += firstLen;
            cv_put_op_byte(code, QV_CODE_argvar, 0);
        }
        cs->stop[0] = code->cnt;
        cs->blocks = 1;
        cs->index = 1;
        cs->size = 4;
        advance_parameter(cs);
    } else if (firstLen == QV_FIRST_ARG_ELSEWHERE) {
        cs->index = 1;
        advance_parameter(cs);
    }

    int p = pos ? *pos : 0;
    int c = 0;
    if (tokens != NULL) {
        c = next_token(cs, &p);
        if (c == '(')
            p++;
        c = next_token(cs, &p);
    }
    int closed = tokens == NULL || c == ')';
    if (tokens != NULL && c == ')')
        p++;
    while (!closed) {
        c = next_token(cs, &p);
        if (p >= cs->end || c < QV_HEAD_BYTE_VARIABLE) {
            report_missing_before(edt, tokens, p, cs->end, ')', LOC_BAD_SEPARATOR);
            break;
        }
        if (c == ',' || c == ')') {
            /* An empty argument: a trailing or doubled comma. */
            QV_compile_err(2059, edt, (intptr_t)",", 0, 0, LOC_TRAILING_COMMA, QV_LINE_ERR);
            p++;
            if (c == ')')
                break;
            continue;
        }
        if (cs->index >= QV_CALL_MAX_ARGS) {
            /* The bookkeeping holds no more: refuse the rest of the list. */
            int nameId = cv_record_ok(edt, callee) ? QV_PARA_NAME(edt, callee) : 0;
            int count = cs->index + 1;
            int q = p;
            for (;;) {
                int sep = skip_to_list_separator(edt, tokens, &q, cs->end, ')');
                if (sep == ',') {
                    count++;
                    q++;
                    continue;
                }
                if (sep == ')')
                    q++;
                break;
            }
            QV_compile_err(2662, edt, nameId, count, 0, 0, QV_LINE_ERR);
            p = q;
            break;
        }
        if (!room_for_argument(cs, cs->index))
            break;
        int behind = 0;
        if (empty_pack_argument(cs, &p) ||
            (empty_pack_expansion(edt, tokens, p, cs->end, &behind) && (p = behind, 1))) {
            c = next_token(cs, &p);
            p++;
            if (c == ')')
                break;
            continue;
        }
        if (!cs->param && !cs->variadic)
            cs->tooMany = 1;
        int rowsBefore = edt->localDestructormem.cnt;
        int argStart = p, argLine = edt->lineNo;
        int savedMore = edt->temp_arg_more_pos;
        edt->temp_arg_more_pos = 0;
        compile_one_argument(cs, &p);
        if (cs->index < QV_CALL_MAX_ARGS)
            argRows[cs->index] = edt->localDestructormem.cnt - rowsBefore;
        cs->stop[cs->blocks++] = code->cnt;
        cs->index++;
        advance_parameter(cs);
        if (pack_expansion_follows(cs, &p)) {
            if (edt->temp_arg_more_pos)
                expand_pack_argument(cs, argStart, argLine, argRows);
            else
                QV_compile_err(3546, edt, 0, 0, LOC_BAD_SEPARATOR, 0, QV_LINE_ERR);
        }
        edt->temp_arg_more_pos = savedMore;
        c = next_token(cs, &p);
        if (c == ',') {
            p++;
            c = next_token(cs, &p);
            if (c == ')') {
                QV_compile_err(2059, edt, (intptr_t)",", 0, 0, LOC_TRAILING_COMMA, QV_LINE_ERR);
                p++;
                break;
            }
            continue;
        }
        if (c == ')') {
            p++;
            break;
        }
        if (c == 0) {
            report_missing_before(edt, tokens, p, cs->end, ')', LOC_BAD_SEPARATOR);
            break;
        }
        /* Neither `,` nor `)`: the list ends here. */
        QV_compile_err(2660, edt, callee, cs->index, cs->paramCount, LOC_BAD_SEPARATOR, QV_LINE_ERR);
        QV_compile_skip_source_code(edt, tokens, &p, cs->end, 3, NULL);
        break;
    }
    int sourceArgs = cs->index;
    if (growable)
        order_argument_temporaries(edt, argRows, sourceArgs < QV_CALL_MAX_ARGS ? sourceArgs : QV_CALL_MAX_ARGS);

    /* Parameters left: their defaults, or a missing argument. */
    int missing = 0;
    while (cs->param && cs->index < QV_CALL_MAX_ARGS) {
        if (QV_get_default_pos(edt, cs->param) == 0) {
            if (!IS_PARA_STATE(edt, cs->param, QV_VSTATE_pack))
                missing = 1;
            break;
        }
        if (!room_for_argument(cs, cs->index))
            break;
        QV_VAR_ATTR param;
        read_parameter(cs, &param);
        cs->start[cs->blocks] = code->cnt;
        compile_default_argument(cs, &param);
        cs->stop[cs->blocks++] = code->cnt;
        cs->index++;
        advance_parameter(cs);
    }
    if (cs->param && cs->index >= QV_CALL_MAX_ARGS)
        QV_compile_err(2662, edt, QV_PARA_NAME(edt, callee), cs->paramCount, 0, 0, startLine);
    else if (missing || cs->tooMany)
        QV_compile_err(2660, edt, callee, sourceArgs, cs->paramCount, LOC_ARGS_LEFT, startLine);

    if (growable)
        reverse_blocks(cs, argbinPos);
    /* The last argument's temporary is built first: the first one's row
     * is added last, so that it is destroyed first. */
    for (int i = cs->tempCount - 1; i >= 0; i--)
        add_destructor_call(edt, cs->tempClass[i], &edt->localDestructormem, cs->tempPos[i], 0,
                            DESTRUCT_AT_POSITION, 0);

    int size = cs->size;
    if (cv_record_ok(edt, callee) && takes_this_on_stack(edt, callee))
        size += 4;
    if (firstArg != NULL)
        edt->lineNo = startLine;
    edt->has_no_effect = savedNoEffect;
    edt->using_ecx = savedEcx;
    if (next) {
        int q = p;
        int line = edt->lineNo;
        *next = (unsigned char)next_token(cs, &q);
        edt->lineNo = line;
    }
    if (pos)
        *pos = p;
    if (cs->heapRows)
        free(cs->heapRows);
    return size;
}
