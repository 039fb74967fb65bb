/* binary_levels.cpp - the binary operator levels from bitwise OR down to
 * multiplicative, whose operands come with .* and ->* applied
 * (member_pointers.cpp).
 *
 * All eight levels run one loop (compile_level_operators): behind the left
 * operand, for each operator of the level the right operand is compiled
 * with the next lower level, and the two are combined. The levels that
 * start at the same operand share its compile (compile_binary_level), the
 * innermost level taking its operators first. The left operand's code
 * spans [start, leftEnd), the right operand's [leftEnd, end of buffer). A
 * constant operand keeps its push in the code, so that the conversions can
 * rewrite it in place; when both operands are constants the two pushes are
 * replaced by the folded one.
 *
 * The simplifications run on the converted code, so that they never change
 * the result type: 1 * x, 0 | x and 0 ^ x leave x converted to the common
 * kind (x * 1, x / 1, x | 0 and x ^ 0 are left out by the operator emitter);
 * x & 0 becomes the constant 0 of the common kind only when the code of x
 * has no effect (no call, store or increment), else x is still evaluated
 * and dropped.
 *
 * Jump lists that an operand leaves are materialised before it is combined;
 * deferred side effects stay in their buffers for the statement's flush.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/const_fold.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"

enum { LV_BITOR, LV_XOR, LV_AND, LV_EQUALITY, LV_RELATIONAL, LV_SHIFT, LV_ADDITIVE,
       LV_MULTIPLICATIVE };

typedef int (*LEVEL_FN)(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr);


/* Location numbers of each level's diagnostics (C2059, C4552, and C2296/
 * C2297 for a floating constant of an integer-only operator). */
typedef struct LEVEL_DESC {
    LEVEL_FN next;
    int locSyntax;
    int locNoEffect;
    int locFloating;
} LEVEL_DESC;

static const LEVEL_DESC level_desc[] = {
    { compile_bitwise_xor, 1180, 9, 7 },
    { compile_bitwise_and, 1185, 8, 6 },
    { compile_equality, 1178, 7, 5 },
    { compile_relational, 1177, 6, 0 },
    { compile_shift, 1176, 5, 0 },
    { compile_additive, 1175, 4, 4 },
    { compile_multiplicative, 1173, 3, 0 },
    { compile_member_pointer_operand, 1183, 2, 3 },
};

/* One operator as read from the pre-code. */
typedef struct OPERATOR {
    int op;             /* QV_OP_* */
    int number;         /* QV_OPERATOR_* of its operator function */
    int length;         /* characters */
    char text[4];
} OPERATOR;

static int byte_at(const unsigned char *t, int p, int end) { return p >= 0 && p < end ? t[p] : 0; }

/* Position of the next significant token (marks applied, lines counted);
 * *pos moves there. */
static int next_token(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char uu = 0;
    *pos = sget_nextchar_fast(edt, tokens, *pos, end, &uu);
    return *pos;
}

static int set_operator(OPERATOR *o, int op, int number, const char *text)
{
    o->op = op;
    o->number = number;
    o->length = (int)strlen(text);
    memcpy(o->text, text, (size_t)o->length + 1);
    return 1;
}

/* 1 when the token c0 c1 may be an operator of some level: not `=`, a
 * compound assignment, `&&` or `||`, which no level takes. */
static int may_begin_operator(int c0, int c1)
{
    switch (c0) {
    case '=':
        return c1 == '=';
    case '|': case '&':
        return c1 != c0 && c1 != '=';
    case '^': case '+': case '-': case '*': case '/': case '%':
        return c1 != '=';
    case '!': case '<': case '>':
        return 1;
    default:
        return 0;
    }
}

/* 1 when the token at p is an operator of the level (o filled). */
static int match_operator(int level, const unsigned char *t, int p, int end, const QV_VAR_ATTR *left,
                          OPERATOR *o)
{
    int c0 = byte_at(t, p, end), c1 = byte_at(t, p + 1, end), c2 = byte_at(t, p + 2, end);
    switch (level) {
    case LV_BITOR:
        if (c0 == '|' && c1 != '|' && c1 != '=')
            return set_operator(o, QV_OP_OR, QV_OPERATOR_or, "|");
        return 0;
    case LV_XOR:
        if (c0 == '^' && c1 != '=')
            return set_operator(o, QV_OP_XOR, QV_OPERATOR_xor, "^");
        return 0;
    case LV_AND:
        if (c0 == '&' && c1 != '&' && c1 != '=' && left->varType != QV_VAR_typedef)
            return set_operator(o, QV_OP_AND, QV_OPERATOR_and, "&");
        return 0;
    case LV_EQUALITY:
        if (c0 == '=' && c1 == '=')
            return set_operator(o, QV_OP_TWO_EQU, QV_OPERATOR_two_equ, "==");
        if (c0 == '!' && c1 == '=')
            return set_operator(o, QV_OP_NOT_EQU, QV_OPERATOR_fei_equ, "!=");
        return 0;
    case LV_RELATIONAL:
        if (left->varType == QV_VAR_template)
            return 0;
        if (c0 == '<' && c1 == '=')
            return set_operator(o, QV_OP_LE, QV_OPERATOR_le, "<=");
        if (c0 == '>' && c1 == '=')
            return set_operator(o, QV_OP_GE, QV_OPERATOR_ge, ">=");
        if (c0 == '<' && c1 != '<')
            return set_operator(o, QV_OP_LT, QV_OPERATOR_lt, "<");
        if (c0 == '>' && c1 != '>')
            return set_operator(o, QV_OP_GT, QV_OPERATOR_gt, ">");
        return 0;
    case LV_SHIFT:
        if (c0 == '<' && c1 == '<' && c2 != '=')
            return set_operator(o, QV_OP_SHL, QV_OPERATOR_shl, "<<");
        if (c0 == '>' && c1 == '>' && c2 != '=')
            return set_operator(o, QV_OP_SHR, QV_OPERATOR_shr, ">>");
        return 0;
    case LV_ADDITIVE:
        if (c0 == '+' && c1 != '=')
            return set_operator(o, QV_OP_ADD, QV_OPERATOR_add, "+");
        if (c0 == '-' && c1 != '=')
            return set_operator(o, QV_OP_SUB, QV_OPERATOR_sub, "-");
        return 0;
    default:    /* LV_MULTIPLICATIVE */
        if (c1 == '=')
            return 0;
        if (c0 == '*' && left->varType != QV_VAR_typedef)
            return set_operator(o, QV_OP_MUL, QV_OPERATOR_mul, "*");
        if (c0 == '/')
            return set_operator(o, QV_OP_DIV, QV_OPERATOR_div, "/");
        if (c0 == '%')
            return set_operator(o, QV_OP_MOD, QV_OPERATOR_mod, "%");
        return 0;
    }
}

/* ------------------------------------------------------------------------
 * Code helpers
 */

/* Size of the constant push that starts at pos (6 or 10), 0 when none. */
static int push_at(const QV_BUFFER *code, int pos)
{
    if (pos < 0 || pos >= code->cnt)
        return 0;
    int op = (unsigned char)code->buf[pos];
    if ((op == QV_CODE_ipush || op == QV_CODE_strpush) && pos + ICODE_SIZE <= code->cnt &&
        (unsigned char)code->buf[pos + ICODE_SIZE - 1] == op)
        return ICODE_SIZE;
    if (op == QV_CODE_lpush && pos + LCODE_SIZE <= code->cnt &&
        (unsigned char)code->buf[pos + LCODE_SIZE - 1] == op)
        return LCODE_SIZE;
    return 0;
}

/* The push of a constant operand (its code runs from `from` to `to`): its
 * size when the code is exactly one push, else 0. */
static int sole_push(const QV_BUFFER *code, int from, int to)
{
    int n = push_at(code, from);
    return n != 0 && from + n == to ? n : 0;
}

/* Loads the left operand (an address ending at *leftEnd) where it stands:
 * the right operand's code is set aside meanwhile. */
static void load_left_in_place(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int *leftEnd)
{
    int n = code->cnt - *leftEnd;
    unsigned char local[256];
    unsigned char *saved = local;
    if (n > (int)sizeof local) {
        saved = (unsigned char *)malloc((size_t)n);
        if (saved == NULL) {
            QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
            return;
        }
    }
    memcpy(saved, code->buf + *leftEnd, (size_t)n);
    code->cnt = *leftEnd;
    load_lvalue(edt, attr, code);
    *leftEnd = code->cnt;
    lv_append(edt, code, saved, n);
    if (saved != local)
        free(saved);
}

/* 1 when the code in [from, to) has no effect besides leaving its value:
 * loads, pushes and arithmetic only. */
static int code_is_pure(const QV_BUFFER *code, int from, int to)
{
    const unsigned char *b = (const unsigned char *)code->buf;
    int p = from;
    while (p < to) {
        int op = b[p];
        int n = QV_vm_instruction_length(b, p, to);
        if (n <= 0)
            return 0;
        int pure = (op >= QV_CODE_argpush && op <= QV_CODE_globalpush) ||
                   (op >= QV_CODE_cload && op <= QV_CODE_uidiv) ||
                   op == QV_CODE_ipush || op == QV_CODE_funcpush || op == QV_CODE_lpush ||
                   (op >= QV_CODE_irem && op <= QV_CODE_fneg && op != QV_CODE_jmp) ||
                   QV_vm_is_compare(op) || op == QV_CODE_var2var || op == QV_CODE_strpush ||
                   op == QV_CODE_argbin || op == QV_CODE_divbin || op == QV_CODE_nop;
        if (!pure)
            return 0;
        p += n;
    }
    return p == to;
}

/* Value of the push that starts at pos, as the identity test needs it:
 * 1 when it is the constant `one ? 1 : 0` of the result kind. */
static int push_is_identity(const QV_BUFFER *code, int pos, int size, const QV_VAR_ATTR *result,
                            int one)
{
    int kind = lv_value_kind(result);
    const unsigned char *b = (const unsigned char *)code->buf + pos;
    if (b[0] == QV_CODE_strpush)
        return 0;
    if (size == ICODE_SIZE) {
        int v = QV_vm_get_int(b + 1);
        if (kind == QV_VAR_float) {
            float f = 1.0f;
            int bits;
            memcpy(&bits, &f, 4);
            return one && v == bits;
        }
        return kind <= QV_VAR_uint && v == (one ? 1 : 0);
    }
    long long v = QV_vm_get_int64(b + 1);
    if (kind == QV_VAR_double) {
        double d = 1.0;
        long long bits;
        memcpy(&bits, &d, 8);
        return one && v == bits;
    }
    return (kind == QV_VAR_int64 || kind == QV_VAR_uint64) && v == (one ? 1 : 0);
}

/* Pushes the constant of attr (an lpush for the 8-byte kinds). */
static void push_constant(QVPP *edt, QV_BUFFER *code, const QV_VAR_ATTR *attr)
{
    unsigned char b[LCODE_SIZE];
    int k = attr->varType;
    if (attr->varStars == 0 && (k == QV_VAR_int64 || k == QV_VAR_uint64 || k == QV_VAR_double)) {
        lv_make_lpush(b, attr->vInt64);
        lv_append(edt, code, b, LCODE_SIZE);
    } else {
        lv_make_ipush(b, attr->vInt);
        lv_append(edt, code, b, ICODE_SIZE);
    }
}

/* ------------------------------------------------------------------------
 * Combining two operands
 */
typedef struct LEVEL_STATE {
    int level;
    int start;          /* the level's start in the code */
    int zeroMark;       /* jump-list counts at the level's start */
    int oneMark;
    int marker;         /* argbin / divbin to insert at the start, or 0 */
    int wideShift;      /* a 64-bit shift was compiled */
} LEVEL_STATE;

/* Folds two constants: 1 when the code is now the folded push. */
static int try_fold(QVPP *edt, QV_BUFFER *code, LEVEL_STATE *ls, const OPERATOR *o, int leftEnd,
                    QV_VAR_ATTR *attr, QV_VAR_ATTR *right)
{
    const LEVEL_DESC *d = &level_desc[ls->level];
    if (!sole_push(code, ls->start, leftEnd) || !sole_push(code, leftEnd, code->cnt))
        return 0;
    QV_CONST l, r, out;
    const_from_attr(attr, &l);
    const_from_attr(right, &r);
    if (l.kind == QV_VAR_address || r.kind == QV_VAR_address) {
        /* Only the difference of two addresses of one type folds, and only
         * for data positions (not requests of symbols defined later). */
        if (o->op != QV_OP_SUB || l.kind != r.kind || attr->varStars != right->varStars ||
            attr->varBaseType != right->varBaseType || attr->constStr || right->constStr ||
            (attr->varBaseType == QV_VAR_void && attr->varStars < 2) ||
            (lv_is_class_kind(attr->varBaseType) &&
             canonical_class(edt, attr->varStructpos) != canonical_class(edt, right->varStructpos)) ||
            (l.bits & 0x80000000u) || (r.bits & 0x80000000u))
            return 0;
        int size = pointer_element_size(edt, attr);
        int diff = (int)((unsigned int)l.bits - (unsigned int)r.bits);
        memset(&out, 0, sizeof out);
        out.kind = QV_VAR_int;
        out.bits = (unsigned long long)(long long)(size > 1 ? diff / size : diff);
    } else {
        if (lv_is_class_kind(l.kind) || lv_is_class_kind(r.kind) || l.kind > QV_VAR_float ||
            r.kind > QV_VAR_float)
            return 0;
        if ((o->op == QV_OP_TWO_EQU || o->op == QV_OP_NOT_EQU) &&
            ((lv_is_nullptr_value(attr) && !(lv_is_null_constant(right) && !lv_is_nullptr_value(right))) ||
             (lv_is_nullptr_value(right) && !(lv_is_null_constant(attr) && !lv_is_nullptr_value(attr)))))
            return 0;
        int integerOnly = o->op == QV_OP_AND || o->op == QV_OP_XOR || o->op == QV_OP_OR ||
                          o->op == QV_OP_SHL || o->op == QV_OP_SHR || o->op == QV_OP_MOD;
        if (integerOnly && const_kind_is_floating(l.kind))
            QV_compile_err(2296, edt, (intptr_t)attr, o->op, 0, d->locFloating, QV_LINE_ERR);
        if (integerOnly && const_kind_is_floating(r.kind))
            QV_compile_err(2297, edt, (intptr_t)right, o->op, 0, d->locFloating, QV_LINE_ERR);
        int result = fold_constants(o->op, &l, &r, &out);
        if (result == FOLD_ZERO_DIVISOR) {
            /* Only a division that runs is an error: not in an operand
             * that is never evaluated (decltype_val: sizeof, decltype, the
             * operand that a constant condition discards). */
            if (!edt->decltype_val)
                QV_compile_err(2124, edt, 0, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        if (result != FOLD_DONE)
            return 0;
    }
    code->cnt = ls->start;
    const_to_attr(&out, attr);
    push_constant(edt, code, attr);
    return 1;
}

/* The result of a comparison instruction: bool. */
static void make_bool(QV_VAR_ATTR *a)
{
    a->varParapos = 0;
    a->varParentpos = 0;
    a->varType = a->varBaseType = QV_VAR_uchar;
    a->varStars = 0;
    a->arr_num = 0;
    a->varConst = 0;
    a->varfStars = 0;
    a->tempMac = 0;
    a->varState = 0;
    a->constStr = 0;
    a->exp_type = 0;
    a->varStructpos = QV_VTYPE_bool;
    a->varBaseSize = 1;
}

/* The simplifications on the emitted code of `left op right` (see the file
 * comment); returns the result kind. */
static int simplify(QVPP *edt, QV_BUFFER *code, const LEVEL_STATE *ls, const OPERATOR *o,
                    QV_VAR_ATTR *attr, int leftConst, int rightConst)
{
    int ins = binary_instruction(o->op, attr);
    if (ins == 0 || code->cnt < 1 || (unsigned char)code->buf[code->cnt - 1] != ins)
        return QV_EXPIS_val;
    int opAt = code->cnt - 1;
    int leftPush = leftConst ? push_at(code, ls->start) : 0;
    if (leftPush && (o->op == QV_OP_MUL || o->op == QV_OP_OR || o->op == QV_OP_XOR) &&
        push_is_identity(code, ls->start, leftPush, attr, o->op == QV_OP_MUL)) {
        code->cnt = opAt;
        lv_remove(code, ls->start, leftPush);
        return QV_EXPIS_val;
    }
    if (o->op != QV_OP_AND)
        return QV_EXPIS_val;
    /* x & 0, 0 & x */
    int from, to;
    if (leftPush && push_is_identity(code, ls->start, leftPush, attr, 0)) {
        from = ls->start + leftPush;
        to = opAt;
    } else {
        int size = lv_push_ends_at(code, opAt, QV_CODE_lpush) ? LCODE_SIZE
                 : lv_push_ends_at(code, opAt, QV_CODE_ipush) ? ICODE_SIZE : 0;
        if (!rightConst || size == 0 || !push_is_identity(code, opAt - size, size, attr, 0))
            return QV_EXPIS_val;
        from = ls->start;
        to = opAt - size;
    }
    QV_CONST zero;
    memset(&zero, 0, sizeof zero);
    zero.kind = lv_value_kind(attr);
    if (code_is_pure(code, from, to)) {
        code->cnt = ls->start;
        const_to_attr(&zero, attr);
        push_constant(edt, code, attr);
        return QV_EXPIS_const;
    }
    /* The other operand has effects: it is still evaluated, its value
     * dropped, and the constant 0 pushed after it. */
    lv_remove(code, to, code->cnt - to);
    lv_remove(code, ls->start, from - ls->start);
    QV_VAR_ATTR value = *attr;
    discard_expression_value(edt, code, &value, QV_EXPIS_val);
    const_to_attr(&zero, attr);
    attr->exp_type = 0;
    push_constant(edt, code, attr);
    return QV_EXPIS_val;
}

/* 1 for a pointer to a class object. */
static int class_pointer(const QV_VAR_ATTR *a)
{
    return a->varStars == 1 && !lv_is_function(a) && a->varBaseType >= QV_VAR_struct &&
           a->varBaseType <= QV_VAR_class && a->varStructpos > 0;
}

/* Pointers to a derived and a base class compare as pointers to the base:
 * the derived one is moved to its base subobject (the left one with the
 * right operand's code set aside). */
static void compare_as_base_pointers(QVPP *edt, QV_BUFFER *code, int *frame, int leftEnd, QV_VAR_ATTR *attr,
                                     QV_VAR_ATTR *right)
{
    if (!class_pointer(attr) || !class_pointer(right) || attr->varStructpos == right->varStructpos)
        return;
    if (has_base_path(edt, right->varStructpos, attr->varStructpos, NULL)) {
        emit_base_pointer_adjust(edt, code, right, attr, frame);
        right->varStructpos = attr->varStructpos;
        return;
    }
    if (!has_base_path(edt, attr->varStructpos, right->varStructpos, NULL) || leftEnd > code->cnt)
        return;
    int n = code->cnt - leftEnd;
    unsigned char *saved = (unsigned char *)malloc((size_t)n + 1);
    if (!saved)
        return;
    memcpy(saved, code->buf + leftEnd, (size_t)n);
    code->cnt = leftEnd;
    emit_base_pointer_adjust(edt, code, attr, right, frame);
    attr->varStructpos = right->varStructpos;
    lv_append(edt, code, saved, n);
    free(saved);
}

/* Combines the left operand (attr, kind) with the right one; returns the
 * result kind. */
static int combine(QVPP *edt, QV_BUFFER *code, int *frame, LEVEL_STATE *ls, const OPERATOR *o,
                   int leftEnd, int pendingLoad, QV_VAR_ATTR *attr, int kind, QV_VAR_ATTR *right,
                   int rkind)
{
    if (lv_is_overloadable(attr) || lv_is_overloadable(right)) {
        /* A constant left operand has no code of its own for the operator
         * function; an enumeration constant is pushed at the level's
         * start. */
        unsigned char leftPush[LCODE_SIZE];
        int leftSize = 0, enumPush = 0;
        if (kind == QV_EXPIS_const && (leftSize = sole_push(code, ls->start, leftEnd)) != 0) {
            memcpy(leftPush, code->buf + ls->start, (size_t)leftSize);
            lv_remove(code, ls->start, leftSize);
            leftEnd -= leftSize;
            if (lv_is_enum_value(attr) && lv_insert(edt, code, ls->start, leftPush, leftSize)) {
                enumPush = leftSize;
                leftEnd += leftSize;
            }
        }
        int lk = kind, rk = rkind;
        int rightLen = code->cnt - leftEnd;
        if (overload_binary_operator(edt, frame, code, pendingLoad, QV_operator_name(edt, o->number),
                                     ls->start, leftEnd, attr, &lk, right, &rk, ls->zeroMark,
                                     ls->oneMark))
            return lk;
        /* An operand may have been converted by its conversion function: the
         * left one ends where the right one's code, unchanged then, begins. */
        if (lk != kind) {
            kind = lk;
            leftEnd = code->cnt - rightLen;
            /* Both were class objects: the right one's turn. */
            if (lv_is_overloadable(right) && !lv_is_overloadable(attr))
                overload_binary_operator(edt, frame, code, 0, QV_operator_name(edt, o->number),
                                         ls->start, leftEnd, attr, &lk, right, &rk, -2, ls->oneMark);
        }
        rkind = rk;
        if (enumPush) {
            lv_remove(code, ls->start, enumPush);
            leftEnd -= enumPush;
        }
        if (leftSize && lv_insert(edt, code, ls->start, leftPush, leftSize))
            leftEnd += leftSize;
    }
    if (kind == QV_EXPIS_addr) {
        /* A class or enumeration operand, kept as an address for the
         * operator function (an equality of structs compares the loaded
         * objects). */
        load_left_in_place(edt, code, attr, &leftEnd);
        kind = QV_EXPIS_val;
    }
    if (kind == QV_EXPIS_const && rkind == QV_EXPIS_const &&
        try_fold(edt, code, ls, o, leftEnd, attr, right))
        return QV_EXPIS_const;
    if (rkind == QV_EXPIS_addr) {
        load_lvalue(edt, right, code);
        rkind = QV_EXPIS_val;
    }
    /* The simplifications need constants whose code is their push alone. */
    int leftConst = kind == QV_EXPIS_const && sole_push(code, ls->start, leftEnd);
    int rightConst = rkind == QV_EXPIS_const && sole_push(code, leftEnd, code->cnt);
    if (ls->level == LV_EQUALITY || ls->level == LV_RELATIONAL)
        compare_as_base_pointers(edt, code, frame, leftEnd, attr, right);
    if (ls->level == LV_ADDITIVE)
        check_additive_operands(edt, code, leftEnd, attr, right, kind, rkind, o->op);
    else
        usual_arithmetic_conversion(edt, code, leftEnd, attr, right, kind, rkind, o->op);
    int result = simplify(edt, code, ls, o, attr, leftConst, rightConst);
    int last = code->cnt > ls->start ? (unsigned char)code->buf[code->cnt - 1] : 0;
    if (ls->level == LV_MULTIPLICATIVE) {
        if (last == QV_CODE_idiv || last == QV_CODE_uidiv || last == QV_CODE_irem ||
            last == QV_CODE_uirem)
            ls->marker = QV_CODE_divbin;
        else if (last == QV_CODE_lmul || last == QV_CODE_ldiv || last == QV_CODE_uldiv ||
                 last == QV_CODE_lrem || last == QV_CODE_ulrem)
            ls->marker = QV_CODE_argbin;
    } else if (ls->level == LV_SHIFT) {
        if (last == QV_CODE_lshl || last == QV_CODE_lshr || last == QV_CODE_ulshr)
            ls->wideShift = 1;
    } else if (ls->level == LV_EQUALITY || ls->level == LV_RELATIONAL) {
        make_bool(attr);
    }
    return result;
}

/* ------------------------------------------------------------------------
 * The level loop
 */
/* The operators of one level behind its left operand (of kind `kind`,
 * compiled from `start` on): the right operands with the next lower level,
 * each combined with what stands before it. */
static int compile_level_operators(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr, int level,
                                   const LEVEL_STATE *start, int kind)
{
    const LEVEL_DESC *d = &level_desc[level];
    LEVEL_STATE ls = *start;
    ls.level = level;
    int p = next_token(edt, tokens, pos, end);
    OPERATOR o;
    if (!match_operator(level, tokens, p, end, attr, &o))
        return kind;
    if (kind != QV_EXPIS_noval) {
        if (lv_is_reference(attr))
            dereference_one_level(edt, code, attr, &kind);
        materialize_condition(edt, code, ls.zeroMark, ls.oneMark, frame, attr);
    }
    for (;;) {
        *pos = p + o.length;
        int pendingLoad = 0;
        if (kind == QV_EXPIS_addr && !lv_is_overloadable(attr)) {
            load_lvalue(edt, attr, code);
            kind = QV_EXPIS_val;
            if (code->cnt > ls.start)
                pendingLoad = (unsigned char)code->buf[code->cnt - 1];
        }
        int leftEnd = code->cnt;
        unsigned char savedNoEffect = edt->has_no_effect;
        edt->has_no_effect = 0;
        int rzero = edt->zeroCnt, rone = edt->oneCnt;
        QV_VAR_ATTR right;
        memset(&right, 0, sizeof right);
        int rkind = d->next(edt, code, tokens, pos, end, frame, &right);
        edt->has_no_effect = savedNoEffect;
        if (kind == QV_EXPIS_noval || rkind == QV_EXPIS_noval) {
            QV_compile_err(2059, edt, (intptr_t)o.text, 0, 0, d->locSyntax, QV_LINE_ERR);
            if (kind == QV_EXPIS_noval && rkind != QV_EXPIS_noval) {
                *attr = right;
                kind = rkind;
            }
        } else {
            if (lv_is_reference(&right))
                dereference_one_level(edt, code, &right, &rkind);
            materialize_condition(edt, code, rzero, rone, frame, &right);
            kind = combine(edt, code, frame, &ls, &o, leftEnd, pendingLoad, attr, kind, &right,
                           rkind);
            /* Code may have moved under the value read of a ++/-- operand:
             * that read can no longer be cut back by position. */
            if (edt->incdec_code_tail > ls.start)
                edt->incdec_code_tail = -1;
        }
        p = next_token(edt, tokens, pos, end);
        if (edt->has_no_effect && byte_at(tokens, p, end) == ';')
            QV_compile_err(4552, edt, o.text[0], o.text[1], o.text[2], d->locNoEffect, QV_LINE_ERR);
        if (!match_operator(level, tokens, p, end, attr, &o))
            break;
    }
    if (ls.wideShift && !ls.marker)
        ls.marker = QV_CODE_argbin;
    if (ls.marker) {
        unsigned char m = (unsigned char)ls.marker;
        lv_insert(edt, code, ls.start, &m, 1);
    }
    if (lv_is_enum_value(attr))
        attr->varStructpos = 0;
    return kind;
}

/* The levels from `level` down to the multiplicative one all begin with
 * the same operand, before any code of theirs: it is compiled once, and
 * then each level, innermost first, takes the operators of its own that
 * follow. This is the nesting of the levels without a call per level. */
static int compile_binary_level(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr, int level)
{
    LEVEL_STATE start = { level, code->cnt, edt->zeroCnt, edt->oneCnt, 0, 0 };
    int kind = compile_member_pointer_operand(edt, code, tokens, pos, end, frame, attr);
    for (int inner = LV_MULTIPLICATIVE; inner >= level; inner--) {
        /* No level has an operator to take when the next token cannot
         * begin one. */
        int p = next_token(edt, tokens, pos, end);
        if (!may_begin_operator(byte_at(tokens, p, end), byte_at(tokens, p + 1, end)))
            break;
        kind = compile_level_operators(edt, code, tokens, pos, end, frame, attr, inner, &start,
                                       kind);
    }
    return kind;
}

int compile_bitor_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                             int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_BITOR);
}

int compile_bitwise_xor(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_XOR);
}

int compile_bitwise_and(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_AND);
}

int compile_equality(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                     int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_EQUALITY);
}

int compile_relational(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_RELATIONAL);
}

int compile_shift(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                  int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_SHIFT);
}

int compile_additive(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                     int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_ADDITIVE);
}

int compile_multiplicative(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr)
{
    return compile_binary_level(edt, code, tokens, pos, end, frame, attr, LV_MULTIPLICATIVE);
}

