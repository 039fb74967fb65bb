// convert_matrix_test.cpp - every conversion between char, uchar, short,
// ushort, int, uint, int64, uint64, double and float executed on a table
// of values and checked against the host compiler's casts; conversions of
// values on the x87 stack; double to float rounds; chains of deferred
// conversions.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include "float_fixture.h"

namespace {

// Runs converted values through the translator and compares the results with the host compiler's
// casts. For each case check builds a small VM function that loads an argument, converts it and
// returns it, then compares the registers or the x87 top with host_integer or host_floating. Two
// tests sweep value tables through check; the others build longer functions by hand, for rounding,
// deferred chains, operand order and register variables. The code relies on the numeric order of
// the kind constants, as an array index and as loop bounds.
const int kTargets[] = { QV_VAR_char, QV_VAR_short, QV_VAR_int, QV_VAR_int64, QV_VAR_double, QV_VAR_float };

// The array is indexed by kind, so its order must follow the kind constants. Signed and unsigned
// kinds share a load, which leaves the signedness to the source kind given to var2var.
int load_of(int kind)
{
    static const int loads[] = { QV_CODE_cload, QV_CODE_cload, QV_CODE_sload, QV_CODE_sload, QV_CODE_iload,
                                 QV_CODE_iload, QV_CODE_lload, QV_CODE_lload, QV_CODE_dload, QV_CODE_fload };
    return loads[kind];
}

// Kinds narrower than int also return through ret4, which is why check compares only their low
// bits.
int ret_of(int kind)
{
    if (kind == QV_VAR_int64)
        return QV_CODE_ret8;
    if (kind == QV_VAR_double)
        return QV_CODE_retd;
    if (kind == QV_VAR_float)
        return QV_CODE_retf;
    return QV_CODE_ret4;
}

// A source value: raw integer bits or a floating value, by kind.
struct Source {
    // Selects which of the next two fields counts: real for double and float, bits for the integer
    // kinds.
    int kind;
    long long bits;
    double real;
};

// The source as the host sees it, widened to long double.
long double source_value(const Source &s)
{
    switch (s.kind) {
    case QV_VAR_char: return (signed char)s.bits;
    case QV_VAR_uchar: return (unsigned char)s.bits;
    case QV_VAR_short: return (short)s.bits;
    case QV_VAR_ushort: return (unsigned short)s.bits;
    case QV_VAR_int: return (int)s.bits;
    case QV_VAR_uint: return (unsigned int)s.bits;
    case QV_VAR_int64: return (long long)s.bits;
    case QV_VAR_uint64: return (unsigned long long)s.bits;
    case QV_VAR_double: return s.real;
    default: return (float)s.real;
    }
}

// The host's integer result (as 64 bits) of converting the source.
long long host_integer(const Source &s)
{
    // The cast to the source kind comes first and decides the widening: 255 becomes -1 as a char
    // but stays 255 as a uchar.
    switch (s.kind) {
    case QV_VAR_char: return (signed char)s.bits;
    case QV_VAR_uchar: return (unsigned char)s.bits;
    case QV_VAR_short: return (short)s.bits;
    case QV_VAR_ushort: return (unsigned short)s.bits;
    case QV_VAR_int: return (int)s.bits;
    case QV_VAR_uint: return (unsigned int)s.bits;
    case QV_VAR_int64: case QV_VAR_uint64: return s.bits;
    // The cast truncates toward zero, so -2.7 gives -2.
    case QV_VAR_double: return (long long)s.real;
    default: return (long long)(float)s.real;
    }
}

// The host's floating result; volatile stores drop the x87 excess precision
// that the host compiler may keep across a cast.
double host_floating(const Source &s, int to)
{
    volatile double d;
    switch (s.kind) {
    case QV_VAR_int64: d = (double)(long long)s.bits; break;
    case QV_VAR_uint64: d = (double)(unsigned long long)s.bits; break;
    case QV_VAR_double: d = s.real; break;
    case QV_VAR_float: d = (double)(float)s.real; break;
    default: d = (double)host_integer(s); break;
    }
    // The float result is computed again from the source instead of from d, because rounding a
    // 64-bit integer to double and then to float can differ from rounding it once.
    if (to != QV_VAR_float)
        return d;
    volatile float f;
    if (s.kind == QV_VAR_int64)
        f = (float)(long long)s.bits;
    else if (s.kind == QV_VAR_uint64)
        f = (float)(unsigned long long)s.bits;
    else if (s.kind == QV_VAR_double || s.kind == QV_VAR_float)
        f = (float)s.real;
    else
        f = (float)host_integer(s);
    return f;
}

// Small integers are pushed as a whole 32-bit int, so the bits above a char or short are not
// cleared: 65535 passed as a char still has its second byte set, and the translated code must
// ignore it.
void source_args(std::vector<uint32_t> &a, const Source &s)
{
    if (s.kind == QV_VAR_double)
        push_arg(a, s.real);
    else if (s.kind == QV_VAR_float)
        push_arg(a, (float)s.real);
    else if (s.kind == QV_VAR_int64 || s.kind == QV_VAR_uint64)
        push_arg(a, s.bits);
    else
        push_arg(a, (int)s.bits);
}

// Checks one conversion; onX87 first brings the source into registers (a
// floating source onto the x87 stack, so that the conversion is emitted at
// once; a 64-bit one into a pair; a smaller one into a register).
void check(const Source &s, int to, int onX87)
{
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, load_of(s.kind));
    if (onX87) {
        // Applying the operation twice restores the value, so only its location changes. The >=
        // test is reached after double and float are ruled out, which leaves int64 and uint64.
        int twice = s.kind == QV_VAR_double ? QV_CODE_dneg : s.kind == QV_VAR_float ? QV_CODE_fneg
                    : s.kind >= QV_VAR_int64 ? QV_CODE_lnot : QV_CODE_inot;
        b.op(twice);
        b.op(twice);
    }
    b.op_bytes(QV_CODE_var2var, s.kind, to);
    b.op(ret_of(to));
    VmFunction f;
    // Must agree with the number of 32-bit slots that source_args pushes for the same kind.
    int argBytes = s.kind == QV_VAR_double || s.kind == QV_VAR_int64 || s.kind == QV_VAR_uint64 ? 8 : 4;
    // A failed assertion leaves only this helper; the sweep goes on with the next combination.
    ASSERT_TRUE(f.translate(b, 0, argBytes));
    std::vector<uint32_t> a;
    source_args(a, s);
    THUNK_CALL c = f.run(a);
    std::string what = "from " + std::to_string(s.kind) + " to " + std::to_string(to) + " bits " +
                       std::to_string(s.bits) + " real " + std::to_string(s.real) + (onX87 ? " (x87)" : "") +
                       "\n" + f.listing();
    EXPECT_TRUE(c.savedOk) << what;
    // A floating result is returned in ST0, so exactly one x87 entry must remain, while an integer
    // result must leave the stack empty.
    if (to == QV_VAR_double || to == QV_VAR_float) {
        EXPECT_EQ(c.x87Depth, 1) << what;
        // Exact comparison is intended: a float result that kept extra x87 precision would differ
        // from the host's stored value.
        EXPECT_EQ(c.st0Out, host_floating(s, to)) << what;
        return;
    }
    EXPECT_EQ(c.x87Depth, 0) << what;
    // The expected value is formed in 64 bits and cut to the target width below. For 1e10 to int
    // this means the low 32 bits of 10000000000, which are 1410065408.
    long long want = host_integer(s);
    switch (to) {
    case QV_VAR_char: EXPECT_EQ((signed char)c.outEax, (signed char)want) << what; break;
    case QV_VAR_short: EXPECT_EQ((short)c.outEax, (short)want) << what; break;
    case QV_VAR_int: EXPECT_EQ((int)c.outEax, (int)want) << what; break;
    default: EXPECT_EQ((long long)(((unsigned long long)c.outEdx << 32) | c.outEax), want) << what; break;
    }
}

TEST(ConvertMatrix, IntegerSources)
{
    // Each value is cut to the source kind by the load. 0x80000000 and 0xFFFFFFFF tell signed from
    // unsigned 32-bit sources, and 16777217 is the first positive integer a float cannot hold; it
    // rounds to 16777216.
    const long long values[] = { 0, 1, -1, -128, 127, 255, -32768, 65535, INT32_MIN, INT32_MAX,
                                 0x80000000LL, 0xFFFFFFFFLL, INT64_MIN, (long long)0x8000000000000001ULL,
                                 -1LL, 123456789012345LL, 16777217, 0x7FFFFFFFFFFFFFFFLL };
    for (int from = QV_VAR_char; from <= QV_VAR_uint64; from++)
        for (int to : kTargets)
            for (long long v : values)
                for (int inRegister = 0; inRegister <= 1; inRegister++)
                    check(Source{ from, v, 0 }, to, inRegister);
}

TEST(ConvertMatrix, FloatingSources)
{
    // -2.7 and -0.5 tell truncation from rounding down, 3e9 exceeds int but fits in 64 bits, and
    // 9.2e18 stays just inside the int64 range, so the host's own cast remains defined.
    const double values[] = { 0, -2.7, 2.5, 1e10, -1e10, 0.1, -0.5, 3e9, 4294967295.0, 123456789.75,
                              9.2e18, -9.2e18, 1e-30 };
    for (int from = QV_VAR_double; from <= QV_VAR_float; from++)
        for (int to : kTargets)
            for (double v : values)
                for (int onX87 = 0; onX87 <= 1; onX87++)
                    check(Source{ from, 0, v }, to, onX87);
}

TEST(ConvertMatrix, DoubleToFloatRoundsEvenInsideAnExpression)
{
    // (double)(float)d + 0.0 keeps float precision.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_dload);
    b.op(QV_CODE_dneg);
    b.op_bytes(QV_CODE_var2var, QV_VAR_double, QV_VAR_float);
    b.op_bytes(QV_CODE_var2var, QV_VAR_float, QV_VAR_double);
    // The 64-bit zero has the bit pattern of the double 0.0, so an integer push supplies the
    // floating operand.
    b.op_long(QV_CODE_lpush, 0);
    b.op(QV_CODE_dadd);
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 8));
    std::vector<uint32_t> a;
    push_arg(a, 0.1);
    // Without the rounding step the result would be the double -0.1 instead of about
    // -0.10000000149.
    EXPECT_EQ(f.run(a).st0Out, (double)(float)-0.1) << f.listing();
}

TEST(ConvertMatrix, DoubleToFloatBelowAnotherX87Value)
{
    // (double)(float)-d + -e: the rounding of -d happens while -e lies above.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_dload);
    b.op(QV_CODE_dneg);
    b.op_bytes(QV_CODE_var2var, QV_VAR_double, QV_VAR_float);
    b.op_bytes(QV_CODE_var2var, QV_VAR_float, QV_VAR_double);
    vm_arg(b, 8, QV_CODE_dload);
    b.op(QV_CODE_dneg);
    // Subtracts the top from the value below it: the rounded -0.1 minus -1e-9, about
    // -0.1000000005.
    b.op(QV_CODE_dsub);
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 16));
    std::vector<uint32_t> a;
    push_arg(a, 0.1);
    push_arg(a, 1e-9);
    // The volatile store makes the host round to float before it subtracts, as the translated code
    // has to.
    volatile float rounded = (float)-0.1;
    volatile double want = (double)rounded - -1e-9;
    EXPECT_EQ(f.run(a).st0Out, want) << f.listing();
}

TEST(ConvertMatrix, ChainedDeferredConversionsApplyInOrder)
{
    // char -> int -> double, then * 2.0: 0xF0 is -16.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_cload);
    b.op_bytes(QV_CODE_var2var, QV_VAR_char, QV_VAR_int);
    b.op_bytes(QV_CODE_var2var, QV_VAR_int, QV_VAR_double);
    b.op_long(QV_CODE_lpush, 0x4008000000000000LL);    // 3.0
    b.op(QV_CODE_dmul);
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 4));
    std::vector<uint32_t> a;
    // The load must take only the low byte 0xF0, or -16, and -16 * 3.0 is -48. Zero extension
    // would give 720 instead.
    push_arg(a, 0x12F0);
    EXPECT_EQ(f.run(a).st0Out, -48.0) << f.listing();
}

TEST(ConvertMatrix, ConvertedLeftOperandKeepsItsPlaceOnTheX87Stack)
{
    // (double)ll - d where d is already on the x87 stack when ll is loaded.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_lload);
    // The converted value has to remain the left operand although d is loaded after it: 1000 - -4
    // is 1004, and swapped operands would give -1004.
    b.op_bytes(QV_CODE_var2var, QV_VAR_int64, QV_VAR_double);
    vm_arg(b, 8, QV_CODE_dload);
    b.op(QV_CODE_dneg);
    b.op(QV_CODE_dsub);
    vm_arg(b, 16, QV_CODE_iload);
    // The source kind is uint, so 0x80000000 counts as 2147483648 and the quotient is -536870912.
    // Read as signed, it would come out positive.
    b.op_bytes(QV_CODE_var2var, QV_VAR_uint, QV_VAR_double);
    vm_arg(b, 8, QV_CODE_dload);
    b.op(QV_CODE_dneg);
    b.op(QV_CODE_ddiv);
    b.op(QV_CODE_dadd);                 // (ll - -d) + (u / -d)
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 20));
    std::vector<uint32_t> a;
    push_arg(a, 1000LL);
    push_arg(a, 4.0);
    push_arg(a, (int)0x80000000u);
    EXPECT_EQ(f.run(a).st0Out, (1000.0 + 4.0) + (2147483648.0 / -4.0)) << f.listing();
}

}  // namespace

namespace {

// An argument read twice lives in a register variable; its conversions
// leave that register unchanged.
TEST(ConvertMatrix, RegisterVariableSourcesStayIntact)
{
    struct { int from, to, load; } cases[] = {
        { QV_VAR_char, QV_VAR_int, QV_CODE_cload },
        { QV_VAR_ushort, QV_VAR_int, QV_CODE_sload },
        { QV_VAR_int, QV_VAR_double, QV_CODE_iload },
        { QV_VAR_uint, QV_VAR_double, QV_CODE_iload },
        { QV_VAR_int, QV_VAR_int64, QV_CODE_iload },
        { QV_VAR_uint, QV_VAR_int64, QV_CODE_iload },
    };
    for (const auto &t : cases) {
        int add = t.to == QV_VAR_double ? QV_CODE_dadd : t.to == QV_VAR_int64 ? QV_CODE_ladd : QV_CODE_iadd;
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        // The same argument is loaded and converted three times before anything is added, so a
        // conversion that altered the shared register would spoil a later load.
        for (int i = 0; i < 3; i++) {
            vm_arg(b, 0, t.load);
            b.op_bytes(QV_CODE_var2var, t.from, t.to);
        }
        b.op(add);
        b.op(add);
        b.op(ret_of(t.to));
        VmFunction f;
        ASSERT_TRUE(f.translate(b, 0, 4));
        std::vector<uint32_t> a;
        push_arg(a, (int)0xFFFFFFF0);
        THUNK_CALL c = f.run(a);
        Source s{ t.from, (long long)(int)0xFFFFFFF0, 0 };
        // For uint this is 4294967280, and three times that is 12884901840, which needs the high
        // half in edx. For ushort it is 65520, giving 196560.
        long long one = host_integer(s);
        if (t.to == QV_VAR_double)
            EXPECT_EQ(c.st0Out, 3.0 * (double)one) << f.listing();
        else if (t.to == QV_VAR_int64)
            EXPECT_EQ((long long)(((unsigned long long)c.outEdx << 32) | c.outEax), 3 * one) << f.listing();
        else
            EXPECT_EQ((int)c.outEax, (int)(3 * one)) << f.listing();
        EXPECT_TRUE(c.savedOk);
    }
}

}  // namespace
