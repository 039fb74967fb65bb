/* const_fold.cpp - folding of two constants of a binary operator.
 *
 * Integer arithmetic is done on unsigned 64-bit words and brought back to
 * the result kind, so no host operation overflows; shifts never shift by
 * the width or more; the division refuses a zero divisor and INT_MIN / -1
 * (of either width), which trap when the instruction runs and must not trap
 * the compiler. Floating arithmetic is done in SSE registers, one operation
 * at a time in the operand's own precision: the x87 unit would round twice
 * (to its 64-bit mantissa, then to the double), and the result must be the
 * one IEEE arithmetic gives.
 */
#include <string.h>
#include "compiler/expr/const_fold.h"
#include "compiler/expr/levels.h"

/* Results are passed through memory: a local function compiled for SSE
 * would otherwise get a calling convention of its own. */
#define QV_FP_STRICT __attribute__((target("sse2,fpmath=sse"), noinline, used))

// Floating kinds, uint, uint64 and address all answer 0, so callers sort out floating operands
// before they rely on the sign. Plain char counts as signed.
int const_kind_is_signed(int kind)
{
    return kind == QV_VAR_char || kind == QV_VAR_short || kind == QV_VAR_int ||
           kind == QV_VAR_int64;
}

// The default of 4 covers int, uint, float and address: a pointer of the compiled program has 32
// bits whatever the host uses.
int const_kind_size(int kind)
{
    switch (kind) {
    case QV_VAR_char: case QV_VAR_uchar: return 1;
    case QV_VAR_short: case QV_VAR_ushort: return 2;
    case QV_VAR_int64: case QV_VAR_uint64: case QV_VAR_double: return 8;
    default: return 4;
    }
}

static int is_64(int kind) { return kind == QV_VAR_int64 || kind == QV_VAR_uint64; }

// Gives the form in which integer constants are kept: cut to the width of the kind, then extended
// to 64 bits by its own signedness. 0xFF becomes -1 (all ones) as a char but stays 255 as a uchar.
// Comparison and division work on whole 64-bit words and give right answers for narrow kinds only
// because their operands went through here.
unsigned long long const_fit(unsigned long long v, int kind)
{
    switch (kind) {
    case QV_VAR_char: return (unsigned long long)(long long)(signed char)(unsigned char)v;
    case QV_VAR_uchar: return (unsigned char)v;
    case QV_VAR_short: return (unsigned long long)(long long)(short)(unsigned short)v;
    case QV_VAR_ushort: return (unsigned short)v;
    case QV_VAR_int: return (unsigned long long)(long long)(int)(unsigned int)v;
    case QV_VAR_int64: case QV_VAR_uint64: return v;
    default: return (unsigned int)v;    /* uint, address */
    }
}

// A pointer of any depth is read as an address, an unsigned 32-bit value from vInt, whatever
// varType says. Only the member that matches the kind is filled; the others stay zero.
void const_from_attr(const QV_VAR_ATTR *a, QV_CONST *c)
{
    memset(c, 0, sizeof *c);
    int kind = a->varStars ? QV_VAR_address : a->varType;
    c->kind = kind;
    if (kind == QV_VAR_double)
        c->d = a->vDouble;
    else if (kind == QV_VAR_float)
        c->f = a->vFloat;
    else if (is_64(kind))
        c->bits = (unsigned long long)a->vInt64;
    else
        c->bits = const_fit((unsigned int)a->vInt, kind);
}

// Every type field is reset, so no stars, class position, state flags or string of an operand
// survive into the folded result when the attribute is reused.
void const_to_attr(const QV_CONST *c, QV_VAR_ATTR *a)
{
    a->varParapos = 0;
    a->varStructpos = 0;
    a->varParentpos = 0;
    a->varType = (unsigned char)c->kind;
    a->varBaseType = (unsigned char)c->kind;
    a->varStars = 0;
    a->arr_num = 0;
    a->varConst = 0;
    a->varfStars = 0;
    a->tempMac = 0;
    a->varState = 0;
    a->constStr = 0;
    a->exp_type = QV_EXPIS_const;
    a->exState = 0;
    a->varArypos = 0;
    a->varBaseSize = const_kind_size(c->kind);
    if (c->kind == QV_VAR_double) {
        a->vDouble = c->d;
    } else if (c->kind == QV_VAR_float) {
        a->vInt64 = 0;
        a->vFloat = c->f;
    } else {
        // Fitted once more, so the stored 64 bits are properly extended even if the caller left
        // stray high bits.
        a->vInt64 = (long long)const_fit(c->bits, c->kind);
    }
}

static QV_FP_STRICT void int_to_double(const unsigned long long *v, int isSigned, double *out)
{
    *out = isSigned ? (double)(long long)*v : (double)*v;
}

static QV_FP_STRICT void int_to_float(const unsigned long long *v, int isSigned, float *out)
{
    *out = isSigned ? (float)(long long)*v : (float)*v;
}

double const_as_double(const QV_CONST *c)
{
    if (c->kind == QV_VAR_double)
        return c->d;
    if (c->kind == QV_VAR_float)
        return (double)c->f;
    // The sign decides the meaning of the word: all ones is -1.0 for an int64 but about 1.8e19 for
    // a uint64.
    double d;
    int_to_double(&c->bits, const_kind_is_signed(c->kind), &d);
    return d;
}

float const_as_float(const QV_CONST *c)
{
    if (c->kind == QV_VAR_float)
        return c->f;
    if (c->kind == QV_VAR_double) {
        // The volatile store forces the value down to 32 bits; without it a wider register could
        // carry extra precision into the caller.
        volatile float f = (float)c->d;
        return f;
    }
    // Converted straight from the integer, not by way of double, so a large 64-bit value is
    // rounded once.
    float f;
    int_to_float(&c->bits, const_kind_is_signed(c->kind), &f);
    return f;
}

unsigned long long const_as_bits(const QV_CONST *c)
{
    if (!const_kind_is_floating(c->kind))
        return c->bits;
    double d = const_as_double(c);
    // Written as a negated range test so that NaN, which fails both comparisons, also yields 0
    // instead of reaching a cast that is undefined for it.
    if (!(d > -9223372036854775808.0 && d < 18446744073709551616.0))
        return 0;
    // Goes through the signed type because casting a negative double to unsigned is undefined.
    // -1.5 truncates to -1, the all-ones word.
    if (d < 9223372036854775808.0)
        return (unsigned long long)(long long)d;
    return (unsigned long long)d;
}

/* The usual arithmetic kind of two operands (char to ushort count as int). */
static int arith_kind(int a, int b)
{
    // Tested from the highest rank down, so the order is the rule: int64 with uint gives int64,
    // while int64 with uint64 gives uint64.
    if (a == QV_VAR_double || b == QV_VAR_double)
        return QV_VAR_double;
    if (a == QV_VAR_float || b == QV_VAR_float)
        return QV_VAR_float;
    if (a == QV_VAR_uint64 || b == QV_VAR_uint64)
        return QV_VAR_uint64;
    if (a == QV_VAR_int64 || b == QV_VAR_int64)
        return QV_VAR_int64;
    if (a == QV_VAR_uint || b == QV_VAR_uint || a == QV_VAR_address || b == QV_VAR_address)
        return QV_VAR_uint;
    return QV_VAR_int;
}

/* The same for an integer-only operator: a floating operand counts as int. */
static int integer_kind(int a, int b)
{
    return arith_kind(const_kind_is_floating(a) ? QV_VAR_int : a,
                      const_kind_is_floating(b) ? QV_VAR_int : b);
}

static QV_FP_STRICT void fp_double(int op, const double *x, const double *y, double *out)
{
    switch (op) {
    case QV_OP_ADD: *out = *x + *y; break;
    case QV_OP_SUB: *out = *x - *y; break;
    case QV_OP_MUL: *out = *x * *y; break;
    // Division by default; fold_constants has already turned away a zero divisor.
    default: *out = *x / *y; break;
    }
}

static QV_FP_STRICT void fp_float(int op, const float *x, const float *y, float *out)
{
    switch (op) {
    case QV_OP_ADD: *out = *x + *y; break;
    case QV_OP_SUB: *out = *x - *y; break;
    case QV_OP_MUL: *out = *x * *y; break;
    default: *out = *x / *y; break;
    }
}

static int compare_result(int op, int lt, int eq, int gt)
{
    switch (op) {
    case QV_OP_LT: return lt;
    case QV_OP_GT: return gt;
    case QV_OP_LE: return lt || eq;
    case QV_OP_GE: return gt || eq;
    case QV_OP_TWO_EQU: return eq;
    default: return !eq;
    }
}

static int fold_compare(int op, const QV_CONST *l, const QV_CONST *r)
{
    int a = l->kind, b = r->kind;
    // Relies on the four ordering operators being numbered before the two equality ones.
    int relational = op <= QV_OP_GE;
    if (a == QV_VAR_double || b == QV_VAR_double) {
        double x = const_as_double(l), y = const_as_double(r);
        if (op == QV_OP_NOT_EQU)
            return !(x == y);
        return compare_result(op, x < y, x == y, x > y);
    }
    // An integer against a float is compared in float precision: 16777217 rounds to 16777216 and
    // so equals 16777216.0f.
    if (a == QV_VAR_float || b == QV_VAR_float) {
        float x = const_as_float(l), y = const_as_float(r);
        if (op == QV_OP_NOT_EQU)
            return !(x == y);
        return compare_result(op, x < y, x == y, x > y);
    }
    unsigned long long x = l->bits, y = r->bits;
    int k;
    if (relational) {
        k = arith_kind(a, b);
    } else {
        /* Equality needs only the width: both values are already extended
         * by their own signedness. */
        k = is_64(a) || is_64(b) ? QV_VAR_uint64 : QV_VAR_uint;
    }
    // Int -1 against uint 1 becomes 4294967295 here, so "less than" gives 0, as the usual
    // conversions require.
    x = const_fit(x, k);
    y = const_fit(y, k);
    int lt, gt;
    if (const_kind_is_signed(k)) {
        lt = (long long)x < (long long)y;
        gt = (long long)x > (long long)y;
    } else {
        lt = x < y;
        gt = x > y;
    }
    return compare_result(op, lt, x == y, gt);
}

static int fold_shift(int op, const QV_CONST *l, const QV_CONST *r, QV_CONST *out)
{
    // The left operand alone decides the result kind; the type of the count has no influence.
    int k = l->kind;
    if (k != QV_VAR_uint && !is_64(k))
        k = QV_VAR_int;
    unsigned long long x = const_fit(const_as_bits(l), k);
    unsigned long long count = const_as_bits(r);
    out->kind = k;
    if (is_64(k)) {
        // A 64-bit shift uses the low byte of the count: 256 shifts by 0, while 64 to 255 shift
        // everything out, leaving 0 or, for a negative int64 shifted right, all ones.
        unsigned int c = (unsigned int)(count & 0xFF);
        if (c >= 64) {
            if (op == QV_OP_SHR && k == QV_VAR_int64 && (long long)x < 0)
                out->bits = ~0ull;
            else
                out->bits = 0;
        } else if (op == QV_OP_SHL) {
            out->bits = x << c;
        } else if (k == QV_VAR_int64) {
            /* Arithmetic shift without relying on the host's signed shift. */
            unsigned long long v = x >> c;
            // A count of 0 must skip the fill, which would otherwise shift by the full 64. For -8
            // >> 1 the fill sets the top bit again and gives -4.
            if (c && ((long long)x < 0))
                v |= ~0ull << (64 - c);
            out->bits = v;
        } else {
            out->bits = x >> c;
        }
        return FOLD_DONE;
    }
    // A 32-bit shift keeps five bits of the count, unlike the 64-bit case: 1 << 33 gives 2.
    unsigned int c = (unsigned int)(count & 31);
    unsigned int v = (unsigned int)x;
    if (op == QV_OP_SHL) {
        v <<= c;
    } else if (k == QV_VAR_uint) {
        v >>= c;
    } else {
        unsigned int s = v >> c;
        if (c && (v & 0x80000000u))
            s |= ~0u << (32 - c);
        v = s;
    }
    out->bits = const_fit(v, k);
    return FOLD_DONE;
}

static int fold_integer(int op, int k, unsigned long long x, unsigned long long y, QV_CONST *out)
{
    // The operands may come from different kinds, so both are brought to k first; division and
    // remainder depend on the high bits being right.
    x = const_fit(x, k);
    y = const_fit(y, k);
    unsigned long long v;
    switch (op) {
    case QV_OP_ADD: v = x + y; break;
    case QV_OP_SUB: v = x - y; break;
    case QV_OP_MUL: v = x * y; break;
    case QV_OP_AND: v = x & y; break;
    case QV_OP_XOR: v = x ^ y; break;
    case QV_OP_OR: v = x | y; break;
    default: {  /* QV_OP_DIV, QV_OP_MOD */
        if (y == 0)
            return FOLD_ZERO_DIVISOR;
        if (const_kind_is_signed(k)) {
            long long sx = (long long)x, sy = (long long)y;
            long long min = k == QV_VAR_int64 ? (long long)0x8000000000000000ull : -2147483647LL - 1;
            // The caller gets no result here and has to emit the instruction instead. The
            // remainder is refused as well as the quotient.
            if (sx == min && sy == -1)
                return FOLD_LEFT_TO_CODE;
            v = (unsigned long long)(op == QV_OP_DIV ? sx / sy : sx % sy);
        } else {
            v = op == QV_OP_DIV ? x / y : x % y;
        }
        break;
    }
    }
    out->kind = k;
    // Wraps the 64-bit result to the kind: int 2147483647 + 1 becomes -2147483648.
    out->bits = const_fit(v, k);
    return FOLD_DONE;
}

// The result in out counts only when FOLD_DONE is returned. It is cleared before the operands are
// read, so it must not be the same object as l or r.
int fold_constants(int op, const QV_CONST *l, const QV_CONST *r, QV_CONST *out)
{
    memset(out, 0, sizeof *out);
    if (op >= QV_OP_LT && op <= QV_OP_NOT_EQU) {
        out->kind = QV_VAR_int;
        out->bits = (unsigned long long)fold_compare(op, l, r);
        return FOLD_DONE;
    }
    if (op == QV_OP_SHL || op == QV_OP_SHR)
        return fold_shift(op, l, r, out);
    // Handled before the floating cases because these operators truncate a floating operand: 5.9 &
    // 3 is folded as 5 & 3, giving 1.
    if (op == QV_OP_AND || op == QV_OP_XOR || op == QV_OP_OR || op == QV_OP_MOD)
        return fold_integer(op, integer_kind(l->kind, r->kind), const_as_bits(l), const_as_bits(r),
                            out);
    int k = arith_kind(l->kind, r->kind);
    if (k == QV_VAR_double) {
        double x = const_as_double(l), y = const_as_double(r);
        // Negative zero compares equal to 0.0 and is refused too.
        if (op == QV_OP_DIV && y == 0.0)
            return FOLD_ZERO_DIVISOR;
        out->kind = k;
        fp_double(op, &x, &y, &out->d);
        return FOLD_DONE;
    }
    if (k == QV_VAR_float) {
        float x = const_as_float(l), y = const_as_float(r);
        if (op == QV_OP_DIV && y == 0.0f)
            return FOLD_ZERO_DIVISOR;
        out->kind = k;
        fp_float(op, &x, &y, &out->f);
        return FOLD_DONE;
    }
    // Both kinds are integer by now, so the words are taken directly.
    return fold_integer(op, k, l->bits, r->bits, out);
}
