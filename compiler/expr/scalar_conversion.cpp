/* scalar_conversion.cpp - widening two operands to their common kind, and
 * the instruction of a binary operator.
 *
 * The left operand's code ends at leftEnd, the right operand's code runs
 * from there to the end of the buffer. A constant is converted in its own
 * push (an ipush may become an lpush and back, so the left operand may grow
 * or shrink by 4 bytes: whatever lies behind it moves, and so does the
 * caller's position to adjust); any other left operand gets a 4-byte
 * var2var inserted at leftEnd, any other right operand one appended.
 *
 * The operator emitter folds chains of integer constant additions
 * (x + 1 + 2 becomes x + 3) and drops a right operand that cannot change
 * the value (x * 1, x / 1, x | 0, x ^ 0, also for 1.0: exact in IEEE
 * arithmetic). It never reassociates floating constants: (x + 1e20) - 1e20
 * is not x + 0.
 */
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/const_fold.h"
#include "compiler/expr/convert.h"

/* The value of a 4-byte constant push of kind `kind` as a QV_CONST. */
static QV_CONST push_constant(int kind, int v)
{
    QV_CONST c;
    memset(&c, 0, sizeof c);
    c.kind = kind;
    if (kind == QV_VAR_float)
        memcpy(&c.f, &v, 4);
    else
        c.bits = const_fit((unsigned int)v, kind == QV_VAR_address ? QV_VAR_uint : kind);
    return c;
}

static QV_CONST push_constant64(int kind, long long v)
{
    QV_CONST c;
    memset(&c, 0, sizeof c);
    c.kind = kind;
    if (kind == QV_VAR_double)
        memcpy(&c.d, &v, 8);
    else
        c.bits = (unsigned long long)v;
    return c;
}

static int float_bits(float f)
{
    int v;
    memcpy(&v, &f, 4);
    return v;
}

static long long double_bits(double d)
{
    long long v;
    memcpy(&v, &d, 8);
    return v;
}

/* Rewrites the 4-byte constant push ending at end (a value of kind `kind`)
 * for target kind `to`: in place, or as an lpush. Returns the change in
 * length. */
static int convert_ipush(QVPP *edt, QV_BUFFER *code, int end, int kind, int to)
{
    QV_CONST c = push_constant(kind, lv_ipush_value(code, end));
    unsigned char push[LCODE_SIZE];
    switch (to) {
    case QV_VAR_double:
        lv_make_lpush(push, double_bits(const_as_double(&c)));
        return lv_replace_push(edt, code, end, ICODE_SIZE, push, LCODE_SIZE);
    case QV_VAR_int64: case QV_VAR_uint64:
        lv_make_lpush(push, (long long)const_as_bits(&c));
        return lv_replace_push(edt, code, end, ICODE_SIZE, push, LCODE_SIZE);
    case QV_VAR_float:
        lv_set_ipush_value(code, end, float_bits(const_as_float(&c)));
        return 0;
    default:
        lv_set_ipush_value(code, end, (int)(unsigned int)const_as_bits(&c));
        return 0;
    }
}

/* The same for an 8-byte constant push. */
static int convert_lpush(QVPP *edt, QV_BUFFER *code, int end, int kind, int to)
{
    QV_CONST c = push_constant64(kind, lv_lpush_value(code, end));
    unsigned char push[ICODE_SIZE];
    switch (to) {
    case QV_VAR_double:
        lv_set_lpush_value(code, end, double_bits(const_as_double(&c)));
        return 0;
    case QV_VAR_int64: case QV_VAR_uint64:
        lv_set_lpush_value(code, end, (long long)const_as_bits(&c));
        return 0;
    case QV_VAR_float:
        lv_make_ipush(push, float_bits(const_as_float(&c)));
        return lv_replace_push(edt, code, end, LCODE_SIZE, push, ICODE_SIZE);
    default:
        lv_make_ipush(push, (int)(unsigned int)const_as_bits(&c));
        return lv_replace_push(edt, code, end, LCODE_SIZE, push, ICODE_SIZE);
    }
}

static int is_64(int kind) { return kind == QV_VAR_int64 || kind == QV_VAR_uint64; }
static int is_narrow(int kind) { return kind >= QV_VAR_char && kind <= QV_VAR_ushort; }

/* Converts the left operand (kind lk, ending at *leftEnd) to `to`. */
static void convert_left(QVPP *edt, QV_BUFFER *code, int *leftEnd, int *adjust, int lk, int lconst,
                         int to)
{
    int end = *leftEnd;
    int change = 0;
    int insert = 0;
    int ipushed = lconst && lv_push_ends_at(code, end, QV_CODE_ipush);
    int lpushed = lconst && lv_push_ends_at(code, end, QV_CODE_lpush);
    switch (to) {
    case QV_VAR_int: case QV_VAR_uint:
        if (is_narrow(lk)) {
            if (ipushed)
                change = convert_ipush(edt, code, end, lk, QV_VAR_int);
            else if (!(end > 0 && (unsigned char)code->buf[end - 1] == QV_CODE_globalpush))
                insert = 1;
        } else if (is_64(lk)) {
            insert = 1;
        }
        break;
    case QV_VAR_double:
        if (is_64(lk)) {
            if (lpushed)
                change = convert_lpush(edt, code, end, lk, to);
            else
                insert = 1;
        } else if (lk <= QV_VAR_uint || lk == QV_VAR_float) {
            if (ipushed)
                change = convert_ipush(edt, code, end, lk, to);
            else
                insert = 1;
        }
        break;
    case QV_VAR_float:
        if (lk <= QV_VAR_uint) {
            if (ipushed)
                change = convert_ipush(edt, code, end, lk, to);
            else
                insert = 1;
        } else if (is_64(lk)) {
            if (lpushed)
                change = convert_lpush(edt, code, end, lk, to);
            else
                insert = 1;
        }
        break;
    default:    /* int64, uint64 */
        if (lk <= QV_VAR_uint) {
            if (ipushed)
                change = convert_ipush(edt, code, end, lk, to);
            else
                insert = 1;
        }
        break;
    }
    if (insert) {
        unsigned char v2v[4];
        int target = to == QV_VAR_uint ? QV_VAR_int : to == QV_VAR_uint64 ? QV_VAR_int64 : to;
        lv_make_var2var(v2v, lk, target);
        if (lv_insert(edt, code, end, v2v, 4))
            change = 4;
    }
    *leftEnd = end + change;
    if (adjust)
        *adjust += change;
}

/* Converts the right operand (kind rk, at the end of the code) to `to`. */
static void convert_right(QVPP *edt, QV_BUFFER *code, int rk, int to)
{
    int end = code->cnt;
    int ipushed = lv_ends_with(code, QV_CODE_ipush);
    int lpushed = lv_ends_with(code, QV_CODE_lpush);
    switch (to) {
    case QV_VAR_int: case QV_VAR_uint:
        if (ipushed) {
            if (is_narrow(rk))
                convert_ipush(edt, code, end, rk, QV_VAR_int);
        } else if (is_narrow(rk) || is_64(rk)) {
            emit_var2var(code, rk, QV_VAR_int);
        }
        break;
    case QV_VAR_double:
        if (is_64(rk)) {
            if (lpushed)
                convert_lpush(edt, code, end, rk, to);
            else
                emit_var2var(code, rk, to);
        } else if (rk != QV_VAR_double) {
            if (ipushed && (rk <= QV_VAR_uint || rk == QV_VAR_float))
                convert_ipush(edt, code, end, rk, to);
            else
                emit_var2var(code, rk, to);
        }
        break;
    case QV_VAR_float:
        if (is_64(rk)) {
            if (lpushed)
                convert_lpush(edt, code, end, rk, to);
            else
                emit_var2var(code, rk, to);
        } else if (rk != QV_VAR_float) {
            if (ipushed && rk <= QV_VAR_uint)
                convert_ipush(edt, code, end, rk, to);
            else
                emit_var2var(code, rk, to);
        }
        break;
    default:    /* int64, uint64 */
        if (!is_64(rk)) {
            if (ipushed && rk <= QV_VAR_uint)
                convert_ipush(edt, code, end, rk, to);
            else
                emit_var2var(code, rk, QV_VAR_int64);
        }
        break;
    }
}

void emit_scalar_conversion(QVPP *edt, QV_BUFFER *code, int leftEnd, int *adjust, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int targetKind)
{
    (void)rightKind;
    if (code == NULL || L == NULL || R == NULL || lv_is_function(L) || lv_is_function(R))
        return;
    switch (targetKind) {
    case QV_VAR_int: case QV_VAR_uint: case QV_VAR_int64: case QV_VAR_uint64:
    case QV_VAR_double: case QV_VAR_float:
        break;
    default:
        return;
    }
    if (leftEnd < 0 || leftEnd > code->cnt || !lv_reserve(edt, code, 32))
        return;
    int lk = lv_value_kind(L), rk = lv_value_kind(R);
    if (lk != targetKind && lk < QV_VAR_address)
        convert_left(edt, code, &leftEnd, adjust, lk, leftKind == QV_EXPIS_const, targetKind);
    if (rk != targetKind && rk < QV_VAR_address)
        convert_right(edt, code, rk, targetKind);
}

/* ------------------------------------------------------------------------
 * The operator instruction
 */
enum { CLASS_NONE, CLASS_32, CLASS_64, CLASS_DOUBLE, CLASS_FLOAT, CLASS_STRUCT };

static int operand_class(const QV_VAR_ATTR *r, int *isUnsigned)
{
    int kind = lv_value_kind(r);
    if (kind == QV_VAR_address || kind == QV_VAR_func)
        kind = QV_VAR_uint;
    *isUnsigned = 0;
    if (kind <= QV_VAR_uint) {
        *isUnsigned = kind == QV_VAR_uint;
        return CLASS_32;
    }
    if (is_64(kind)) {
        *isUnsigned = kind != QV_VAR_int64;
        return CLASS_64;
    }
    if (kind == QV_VAR_double)
        return CLASS_DOUBLE;
    if (kind == QV_VAR_float)
        return CLASS_FLOAT;
    if (lv_is_class_kind(kind))
        return CLASS_STRUCT;
    return CLASS_NONE;
}

int binary_instruction(int op, const QV_VAR_ATTR *result)
{
    /* Rows by operation code; columns signed 32, unsigned 32, signed 64,
     * unsigned 64, double, float (0: no instruction). */
    static const unsigned char table[16][6] = {
        { QV_CODE_iadd, QV_CODE_iadd, QV_CODE_ladd, QV_CODE_ladd, QV_CODE_dadd, QV_CODE_fadd },
        { QV_CODE_isub, QV_CODE_isub, QV_CODE_lsub, QV_CODE_lsub, QV_CODE_dsub, QV_CODE_fsub },
        { QV_CODE_imul, QV_CODE_imul, QV_CODE_lmul, QV_CODE_lmul, QV_CODE_dmul, QV_CODE_fmul },
        { QV_CODE_idiv, QV_CODE_uidiv, QV_CODE_ldiv, QV_CODE_uldiv, QV_CODE_ddiv, QV_CODE_fdiv },
        { QV_CODE_irem, QV_CODE_uirem, QV_CODE_lrem, QV_CODE_ulrem, 0, 0 },
        { QV_CODE_iand, QV_CODE_iand, QV_CODE_land, QV_CODE_land, 0, 0 },
        { QV_CODE_ixor, QV_CODE_ixor, QV_CODE_lxor, QV_CODE_lxor, 0, 0 },
        { QV_CODE_ior, QV_CODE_ior, QV_CODE_lor, QV_CODE_lor, 0, 0 },
        { QV_CODE_ishl, QV_CODE_ishl, QV_CODE_lshl, QV_CODE_lshl, 0, 0 },
        { QV_CODE_ishr, QV_CODE_uishr, QV_CODE_lshr, QV_CODE_ulshr, 0, 0 },
        { QV_CODE_icmplt, QV_CODE_uicmplt, QV_CODE_lcmplt, QV_CODE_ulcmplt, QV_CODE_dcmplt, QV_CODE_fcmplt },
        { QV_CODE_icmpgt, QV_CODE_uicmpgt, QV_CODE_lcmpgt, QV_CODE_ulcmpgt, QV_CODE_dcmpgt, QV_CODE_fcmpgt },
        { QV_CODE_icmple, QV_CODE_uicmple, QV_CODE_lcmple, QV_CODE_ulcmple, QV_CODE_dcmple, QV_CODE_fcmple },
        { QV_CODE_icmpge, QV_CODE_uicmpge, QV_CODE_lcmpge, QV_CODE_ulcmpge, QV_CODE_dcmpge, QV_CODE_fcmpge },
        { QV_CODE_icmpeq, QV_CODE_icmpeq, QV_CODE_lcmpeq, QV_CODE_lcmpeq, QV_CODE_dcmpeq, QV_CODE_fcmpeq },
        { QV_CODE_icmpne, QV_CODE_icmpne, QV_CODE_lcmpne, QV_CODE_lcmpne, QV_CODE_dcmpne, QV_CODE_fcmpne },
    };
    if (op < 0 || op > QV_OP_NOT_EQU)
        return 0;
    int isUnsigned;
    switch (operand_class(result, &isUnsigned)) {
    case CLASS_32: return table[op][isUnsigned ? 1 : 0];
    case CLASS_64: return table[op][isUnsigned ? 3 : 2];
    case CLASS_DOUBLE: return table[op][4];
    case CLASS_FLOAT: return table[op][5];
    case CLASS_STRUCT:
        return op == QV_OP_TWO_EQU ? QV_CODE_structcmpeq
             : op == QV_OP_NOT_EQU ? QV_CODE_structcmpne : 0;
    default: return 0;
    }
}

/* 1 when the push that ends the code is the constant that leaves the other
 * operand of op unchanged: 1 for '*' and '/', 0 for '|' and '^'. */
static int ends_with_identity(const QV_BUFFER *code, int op, int cls)
{
    int one = op == QV_OP_MUL || op == QV_OP_DIV;
    if (!one && op != QV_OP_OR && op != QV_OP_XOR)
        return 0;
    switch (cls) {
    case CLASS_32:
        return lv_ends_with(code, QV_CODE_ipush) && lv_ipush_value(code, code->cnt) == (one ? 1 : 0);
    case CLASS_64:
        return lv_ends_with(code, QV_CODE_lpush) && lv_lpush_value(code, code->cnt) == (one ? 1 : 0);
    case CLASS_DOUBLE:
        return one && lv_ends_with(code, QV_CODE_lpush) &&
               lv_lpush_value(code, code->cnt) == double_bits(1.0);
    case CLASS_FLOAT:
        return one && lv_ends_with(code, QV_CODE_ipush) &&
               lv_ipush_value(code, code->cnt) == float_bits(1.0f);
    default:
        return 0;
    }
}

/* push X, add or subtract, push Y at the end of an integer operand: the two
 * constants are combined (X + Y or X - Y by the two operators) and push Y
 * goes; (e + X) * Y becomes e * Y + X*Y. 1 when folded. */
static int fold_constant_chain(QVPP *edt, QV_BUFFER *code, int op, int cls)
{
    int wide = cls == CLASS_64;
    int push = wide ? QV_CODE_lpush : QV_CODE_ipush;
    int size = wide ? LCODE_SIZE : ICODE_SIZE;
    int end = code->cnt;
    if (cls != CLASS_32 && cls != CLASS_64)
        return 0;
    if (op == QV_OP_MUL && wide)
        return 0;
    if (!lv_ends_with(code, push) || end < 2 * size + 1)
        return 0;
    int middleAt = end - size - 1;
    int middle = (unsigned char)code->buf[middleAt];
    int add = wide ? QV_CODE_ladd : QV_CODE_iadd;
    int sub = wide ? QV_CODE_lsub : QV_CODE_isub;
    if ((middle != add && middle != sub) || !lv_push_ends_at(code, middleAt, push))
        return 0;
    if (op == QV_OP_MUL) {
        if (middle != QV_CODE_iadd)
            return 0;
        /* push X, iadd, push Y -> push Y, imul, push X*Y, iadd */
        int x = lv_ipush_value(code, middleAt), y = lv_ipush_value(code, end);
        if (!lv_reserve(edt, code, 1))
            return 0;
        unsigned char *b = (unsigned char *)code->buf + middleAt - ICODE_SIZE;
        lv_make_ipush(b, y);
        b[6] = QV_CODE_imul;
        lv_make_ipush(b + 7, (int)((unsigned int)x * (unsigned int)y));
        b[13] = QV_CODE_iadd;
        code->cnt = (int)(b + 14 - (unsigned char *)code->buf);
        return 1;
    }
    int same = (op == QV_OP_ADD) == (middle == add);
    if (wide) {
        unsigned long long x = (unsigned long long)lv_lpush_value(code, middleAt);
        unsigned long long y = (unsigned long long)lv_lpush_value(code, end);
        lv_set_lpush_value(code, middleAt, (long long)(same ? x + y : x - y));
    } else {
        unsigned int x = (unsigned int)lv_ipush_value(code, middleAt);
        unsigned int y = (unsigned int)lv_ipush_value(code, end);
        lv_set_ipush_value(code, middleAt, (int)(same ? x + y : x - y));
    }
    code->cnt = end - size;
    return 1;
}

void emit_binary_opcode(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *result, QV_VAR_ATTR *R, int op)
{
    (void)R;
    if (code == NULL || result == NULL || !lv_reserve(edt, code, 8))
        return;
    int isUnsigned;
    int cls = operand_class(result, &isUnsigned);
    if (ends_with_identity(code, op, cls)) {
        code->cnt -= cls == CLASS_64 || cls == CLASS_DOUBLE ? LCODE_SIZE : ICODE_SIZE;
        return;
    }
    if ((op == QV_OP_ADD || op == QV_OP_SUB || op == QV_OP_MUL) && fold_constant_chain(edt, code, op, cls))
        return;
    int ins = binary_instruction(op, result);
    if (ins == 0)
        return;
    if (ins == QV_CODE_structcmpeq || ins == QV_CODE_structcmpne)
        lv_op_int(edt, code, ins, result->varBaseSize);
    else
        lv_op(edt, code, ins);
}
