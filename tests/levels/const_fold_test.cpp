// Folding of two constants of a binary operator: the value and kind C gives
// the result, the divisions that must not be folded, IEEE results.
#include <gtest/gtest.h>
#include <string.h>
#include "compiler/expr/const_fold.h"
#include "compiler/expr/levels.h"

namespace {

// Clears the whole constant first, so that members a helper does not set are zero and not leftover
// stack contents.
QV_CONST of_kind(int kind)
{
    QV_CONST c;
    memset(&c, 0, sizeof c);
    c.kind = kind;
    return c;
}

// The value is fitted to the kind before use, so a row may write 0xC8 for a char and get -56, or
// -1 for a uint64 and get all bits set.
QV_CONST integer(int kind, long long v)
{
    QV_CONST c = of_kind(kind);
    c.bits = const_fit((unsigned long long)v, kind);
    return c;
}

QV_CONST dbl(double d)
{
    QV_CONST c = of_kind(QV_VAR_double);
    c.d = d;
    return c;
}

QV_CONST flt(float f)
{
    QV_CONST c = of_kind(QV_VAR_float);
    c.f = f;
    return c;
}

// Each row carries its own __LINE__, since a failure inside the shared loop would otherwise not
// tell which row it came from.
struct IntegerCase {
    int line;
    int op;
    QV_CONST l, r;
    int kind;               // expected result kind
    unsigned long long v;   // expected value, extended by the kind's signedness
};

// Runs each row through fold_constants and compares kind and value separately: a right value under
// a wrong kind would still change later folds, for example -1 as int against 0xFFFFFFFF as uint.
TEST(ConstFold, IntegerResultsAndKinds)
{
    // All 64 bits set, which is how a result of -1 looks in a signed kind once it is extended.
    const unsigned long long M1 = ~0ull;
    // Expected values are full 64-bit patterns. An int result of -3 is written as (unsigned long
    // long)-3 with its upper half set, while the uint result of 0 - 1u is 0xFFFFFFFF with its
    // upper half zero. Mixed rows follow the common kind: -1 < 1u compares 4294967295 with 1 and
    // gives 0, but -1 < 1LL stays signed and gives 1.
    const IntegerCase cases[] = {
        { __LINE__, QV_OP_ADD, integer(QV_VAR_int, 1), integer(QV_VAR_int, 6), QV_VAR_int, 7 },
        { __LINE__, QV_OP_ADD, integer(QV_VAR_uint, 1), integer(QV_VAR_int, 1), QV_VAR_uint, 2 },
        { __LINE__, QV_OP_ADD, integer(QV_VAR_int, 1), integer(QV_VAR_uint, 1), QV_VAR_uint, 2 },
        { __LINE__, QV_OP_ADD, integer(QV_VAR_int64, 1), integer(QV_VAR_uint, 0xFFFFFFFF), QV_VAR_int64,
          0x100000000ull },
        { __LINE__, QV_OP_SUB, integer(QV_VAR_int, 0), integer(QV_VAR_uint, 1), QV_VAR_uint, 0xFFFFFFFF },
        { __LINE__, QV_OP_ADD, integer(QV_VAR_char, 'a'), integer(QV_VAR_int, 1), QV_VAR_int, 98 },
        // 'a' | 0x100 is an int: the char kind of the left operand does not cut it.
        { __LINE__, QV_OP_OR, integer(QV_VAR_char, 'a'), integer(QV_VAR_int, 0x100), QV_VAR_int, 0x161 },
        // A char constant of 0xC8 is -56, a uchar one 200.
        { __LINE__, QV_OP_ADD, integer(QV_VAR_char, 0xC8), integer(QV_VAR_int, 0), QV_VAR_int, (unsigned long long)-56 },
        { __LINE__, QV_OP_ADD, integer(QV_VAR_uchar, 0xC8), integer(QV_VAR_int, 0), QV_VAR_int, 200 },
        // 64-bit bitwise operators extend a 32-bit operand by its own signedness.
        { __LINE__, QV_OP_OR, integer(QV_VAR_int64, -1), integer(QV_VAR_int, -1), QV_VAR_int64, M1 },
        { __LINE__, QV_OP_OR, integer(QV_VAR_int64, -1), integer(QV_VAR_uint, 0xFFFFFFFF), QV_VAR_int64, M1 },
        { __LINE__, QV_OP_OR, integer(QV_VAR_uint64, 0), integer(QV_VAR_uint, 0xFFFFFFFF), QV_VAR_uint64,
          0xFFFFFFFFull },
        { __LINE__, QV_OP_AND, integer(QV_VAR_int64, 0x1234567800000000LL), integer(QV_VAR_int, -1),
          QV_VAR_int64, 0x1234567800000000ull },
        { __LINE__, QV_OP_XOR, integer(QV_VAR_uint, 0xF0F0F0F0), integer(QV_VAR_int, -1), QV_VAR_uint, 0x0F0F0F0F },
        // Multiplication and division.
        { __LINE__, QV_OP_MUL, integer(QV_VAR_int, 65536), integer(QV_VAR_int, 65536), QV_VAR_int, 0 },
        { __LINE__, QV_OP_DIV, integer(QV_VAR_int, -7), integer(QV_VAR_int, 2), QV_VAR_int, (unsigned long long)-3 },
        { __LINE__, QV_OP_MOD, integer(QV_VAR_int, -7), integer(QV_VAR_int, 2), QV_VAR_int, M1 },
        { __LINE__, QV_OP_DIV, integer(QV_VAR_uint, 0xFFFFFFFE), integer(QV_VAR_int, 2), QV_VAR_uint, 0x7FFFFFFF },
        // -6LL / 3u is a signed 64-bit division.
        { __LINE__, QV_OP_DIV, integer(QV_VAR_int64, -6), integer(QV_VAR_uint, 3), QV_VAR_int64,
          (unsigned long long)-2 },
        { __LINE__, QV_OP_DIV, integer(QV_VAR_uint64, (long long)0x8000000000000000ull), integer(QV_VAR_int, -1),
          QV_VAR_uint64, 0 },
        // Shifts: the promoted left kind; 32-bit counts modulo 32, 64-bit
        // counts of 64 and more give 0 or the sign.
        { __LINE__, QV_OP_SHL, integer(QV_VAR_int64, 1), integer(QV_VAR_int, 40), QV_VAR_int64, 0x10000000000ull },
        { __LINE__, QV_OP_SHL, integer(QV_VAR_int, 1), integer(QV_VAR_int, 33), QV_VAR_int, 2 },
        { __LINE__, QV_OP_SHL, integer(QV_VAR_char, 'a'), integer(QV_VAR_int, 8), QV_VAR_int, 0x6100 },
        { __LINE__, QV_OP_SHR, integer(QV_VAR_int, -8), integer(QV_VAR_int, 1), QV_VAR_int, (unsigned long long)-4 },
        { __LINE__, QV_OP_SHR, integer(QV_VAR_uint, 0x80000000), integer(QV_VAR_int, 31), QV_VAR_uint, 1 },
        { __LINE__, QV_OP_SHR, integer(QV_VAR_int64, -1), integer(QV_VAR_int, 70), QV_VAR_int64, M1 },
        { __LINE__, QV_OP_SHR, integer(QV_VAR_uint64, -1), integer(QV_VAR_int, 64), QV_VAR_uint64, 0 },
        { __LINE__, QV_OP_SHL, integer(QV_VAR_int64, 1), integer(QV_VAR_int, 64), QV_VAR_int64, 0 },
        { __LINE__, QV_OP_SHR, integer(QV_VAR_int64, (long long)0x8000000000000000ull), integer(QV_VAR_int, 63),
          QV_VAR_int64, M1 },
        // Comparisons give the int 0 or 1 in the kind of the two.
        { __LINE__, QV_OP_LT, integer(QV_VAR_int, -1), integer(QV_VAR_uint, 1), QV_VAR_int, 0 },
        { __LINE__, QV_OP_LT, integer(QV_VAR_int, -1), integer(QV_VAR_int64, 1), QV_VAR_int, 1 },
        { __LINE__, QV_OP_LT, integer(QV_VAR_uint, 1), integer(QV_VAR_int64, -1), QV_VAR_int, 0 },
        { __LINE__, QV_OP_GE, integer(QV_VAR_uint64, 1), integer(QV_VAR_int, -1), QV_VAR_int, 0 },
        { __LINE__, QV_OP_TWO_EQU, integer(QV_VAR_uint, 0xFFFFFFFF), integer(QV_VAR_int, -1), QV_VAR_int, 1 },
        { __LINE__, QV_OP_TWO_EQU, integer(QV_VAR_uint, 0xFFFFFFFF), integer(QV_VAR_int64, -1), QV_VAR_int, 0 },
        { __LINE__, QV_OP_NOT_EQU, integer(QV_VAR_int, -1), integer(QV_VAR_uint64, -1), QV_VAR_int, 0 },
        { __LINE__, QV_OP_LE, integer(QV_VAR_char, 0xC8), integer(QV_VAR_uchar, 0xC8), QV_VAR_int, 1 },
    };
    for (const IntegerCase &c : cases) {
        QV_CONST out;
        // ASSERT and not EXPECT: out has no value to compare when the fold was not done.
        ASSERT_EQ(FOLD_DONE, fold_constants(c.op, &c.l, &c.r, &out)) << "line " << c.line;
        EXPECT_EQ(c.kind, out.kind) << "line " << c.line;
        EXPECT_EQ(c.v, out.bits) << "line " << c.line;
    }
}

// Covers the return codes. INT_MIN / -1 would be 2147483648, which an int cannot hold, and the
// remainder is refused with it. The same operands fold in a wider or unsigned kind: as int64 the
// quotient fits, and as uint 0x80000000 / 0xFFFFFFFF is simply 0. A zero divisor is reported for
// floating operands as well, although IEEE division would give an infinity.
TEST(ConstFold, DivisionsThatTrapOrDivideByZeroAreNotFolded)
{
    struct { int line; int op; QV_CONST l, r; int result; } cases[] = {
        { __LINE__, QV_OP_DIV, integer(QV_VAR_int, -2147483647LL - 1), integer(QV_VAR_int, -1), FOLD_LEFT_TO_CODE },
        { __LINE__, QV_OP_MOD, integer(QV_VAR_int, -2147483647LL - 1), integer(QV_VAR_int, -1), FOLD_LEFT_TO_CODE },
        { __LINE__, QV_OP_DIV, integer(QV_VAR_int64, (long long)0x8000000000000000ull), integer(QV_VAR_int, -1),
          FOLD_LEFT_TO_CODE },
        { __LINE__, QV_OP_DIV, integer(QV_VAR_int, 1), integer(QV_VAR_int, 0), FOLD_ZERO_DIVISOR },
        { __LINE__, QV_OP_MOD, integer(QV_VAR_uint64, 5), integer(QV_VAR_int, 0), FOLD_ZERO_DIVISOR },
        { __LINE__, QV_OP_DIV, dbl(1.0), dbl(0.0), FOLD_ZERO_DIVISOR },
        { __LINE__, QV_OP_DIV, flt(1.0f), integer(QV_VAR_int, 0), FOLD_ZERO_DIVISOR },
        // INT_MIN / -1 as unsigned or as a 64-bit quotient is an ordinary value.
        { __LINE__, QV_OP_DIV, integer(QV_VAR_int64, -2147483647LL - 1), integer(QV_VAR_int, -1), FOLD_DONE },
        { __LINE__, QV_OP_DIV, integer(QV_VAR_uint, 0x80000000), integer(QV_VAR_int, -1), FOLD_DONE },
    };
    for (auto &c : cases) {
        QV_CONST out;
        EXPECT_EQ(c.result, fold_constants(c.op, &c.l, &c.r, &out)) << "line " << c.line;
    }
}

TEST(ConstFold, FloatingResultsAreTheIeeeOnes)
{
    QV_CONST out;
    // One rounding per operation, in the operand's own precision.
    QV_CONST a = dbl(0.1), b = dbl(0.2);
    // The exact sum of the two doubles rounds to one unit above the double nearest to 0.3, which
    // ends in ...333. The bits are compared so that this last unit counts.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_ADD, &a, &b, &out));
    EXPECT_EQ(QV_VAR_double, out.kind);
    long long bits;
    memcpy(&bits, &out.d, 8);
    EXPECT_EQ(0x3FD3333333333334LL, bits);

    QV_CONST big = dbl(1e16), one = dbl(1.0);
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 lies halfway between two of them and rounds to
    // the even one, 1e16.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_ADD, &big, &one, &out));
    EXPECT_EQ(1e16, out.d);
    QV_CONST third = dbl(1.0 / 3.0), three = dbl(3.0);
    // The double for 1/3 is slightly too small, and three times it is 1 - 2^-54 exactly. That is
    // halfway between two doubles and rounds to 1.0; a product kept in higher precision would stay
    // below 1.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_MUL, &third, &three, &out));
    EXPECT_EQ(1.0, out.d);

    QV_CONST f1 = flt(16777216.0f), f2 = flt(1.0f);
    // 16777216 is 2^24, from where floats are 2 apart, so adding 1 is again a tie that rounds back
    // to the even value.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_ADD, &f1, &f2, &out));
    EXPECT_EQ(QV_VAR_float, out.kind);
    EXPECT_EQ(16777216.0f, out.f);
    // int and float give float; float and double give double.
    QV_CONST i = integer(QV_VAR_int, 16777217);
    // Rounds twice: 16777217 becomes 16777216 when converted to float, and adding 1 then gives
    // 16777216 again. Computed in double the sum would be 16777218.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_ADD, &i, &f2, &out));
    EXPECT_EQ(QV_VAR_float, out.kind);
    EXPECT_EQ(16777216.0f, out.f);
    QV_CONST d = dbl(0.5);
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_SUB, &f2, &d, &out));
    EXPECT_EQ(QV_VAR_double, out.kind);
    EXPECT_EQ(0.5, out.d);
    // A 64-bit integer converts to double once, not through a narrower type.
    QV_CONST l = integer(QV_VAR_uint64, (long long)0x8000000000000001ull);
    QV_CONST zero = dbl(0.0);
    // Doubles at 2^63 are 2048 apart, so the extra 1 is lost and exactly 2^63 remains. Reading the
    // operand as signed would give a negative number instead.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_ADD, &l, &zero, &out));
    EXPECT_EQ(9223372036854775808.0, out.d);
}

TEST(ConstFold, FloatingComparisonsFollowIeee)
{
    double nan;
    long long qnan = 0x7FF8000000000000LL;
    // Builds a quiet NaN from its bit pattern, so no arithmetic is needed to produce one.
    memcpy(&nan, &qnan, 8);
    QV_CONST n = dbl(nan), one = dbl(1.0), negzero = dbl(-0.0), zero = integer(QV_VAR_int, 0);
    QV_CONST out;
    int ops[] = { QV_OP_LT, QV_OP_GT, QV_OP_LE, QV_OP_GE, QV_OP_TWO_EQU };
    for (int op : ops) {
        ASSERT_EQ(FOLD_DONE, fold_constants(op, &n, &one, &out));
        // The operands are doubles but the result of a comparison is an int, so it is read from
        // bits and not from d.
        EXPECT_EQ(0u, out.bits) << "op " << op;
    }
    // NaN differs even from itself, so != is the one comparison here that gives 1.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_NOT_EQU, &n, &n, &out));
    EXPECT_EQ(1u, out.bits);
    // The int 0 converts to +0.0, which equals -0.0 although their bits differ; a bitwise
    // comparison would fail here.
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_TWO_EQU, &negzero, &zero, &out));
    EXPECT_EQ(1u, out.bits);
}

TEST(ConstFold, AttributesRoundTrip)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = a.varBaseType = QV_VAR_char;
    // Stored without sign extension, so const_from_attr has to extend it by the char kind to reach
    // the -56 expected below.
    a.vInt = 0xC8;
    a.varStructpos = 12;    // an enumeration type is dropped by the fold
    QV_CONST c;
    const_from_attr(&a, &c);
    EXPECT_EQ(QV_VAR_char, c.kind);
    EXPECT_EQ((unsigned long long)-56, c.bits);
    QV_CONST r = integer(QV_VAR_int, 0), out;
    ASSERT_EQ(FOLD_DONE, fold_constants(QV_OP_ADD, &c, &r, &out));
    // Writes back into the attribute that still holds the char type and the 12, so the checks
    // below also show that the old contents were replaced.
    const_to_attr(&out, &a);
    EXPECT_EQ(QV_VAR_int, a.varType);
    EXPECT_EQ(QV_VAR_int, a.varBaseType);
    EXPECT_EQ(0, a.varStructpos);
    EXPECT_EQ(-56, a.vInt);
    // The 64-bit value is split over two ints: -56 is 0xFFFFFFFFFFFFFFC8, so the low half reads as
    // -56 and the high half as -1.
    EXPECT_EQ(-1, a.vIntHigh);
    EXPECT_EQ(4, a.varBaseSize);
    EXPECT_EQ(QV_EXPIS_const, a.exp_type);
}

} // namespace
