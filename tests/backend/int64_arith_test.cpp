// int64_arith_test.cpp - 64-bit add, sub, and, or, xor, mul, div, rem and
// the shifts executed with operands in memory, in register pairs and as
// constants, against the host compiler (shifts of 64 or more follow the
// run-time routines: 0, or the sign for an arithmetic shift); constant
// operands folded at compile time.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include "float_fixture.h"

namespace {

// Builds one small VM function per case, translates it, runs it with the operands as stack
// arguments and compares edx:eax with a value computed in C++. The tests loop over the operation,
// the shape of each operand and a table of values, since the translator may pick other
// instructions for memory, a register pair or a constant. The expected values come from host_op
// and routine_shift, which avoid what C++ leaves undefined. Two tests also look for byte patterns
// in the listing, because a right result alone does not show that a short form or a fold was used.
enum Shape { MEM, PAIR, CONST };

// The argument at offset is read for MEM and PAIR, while v is used for CONST alone. Callers
// therefore push v as an argument whatever the shape is, which keeps the offsets the same: in the
// first test the right operand stays at 8 even when the left one is a constant.
void emit_int64(VmBuilder &b, int shape, int offset, long long v)
{
    if (shape == CONST) {
        b.op_long(QV_CODE_lpush, v);
        return;
    }
    vm_arg(b, offset, QV_CODE_lload);
    if (shape == PAIR) {
        b.op(QV_CODE_lnot);     // two complements leave the value in a pair
        b.op(QV_CODE_lnot);
    }
}

// Returns false and leaves *r unset when the host has no defined result, so the caller has to skip
// that case before it reads the value.
bool host_op(int op, long long a, long long b, long long *r)
{
    // Sums, differences and products are formed unsigned because signed overflow is undefined in
    // C++. INT64_MIN + -1 wraps to INT64_MAX this way.
    unsigned long long ua = (unsigned long long)a, ub = (unsigned long long)b;
    switch (op) {
    case QV_CODE_ladd: *r = (long long)(ua + ub); return true;
    case QV_CODE_lsub: *r = (long long)(ua - ub); return true;
    case QV_CODE_lmul: *r = (long long)(ua * ub); return true;
    case QV_CODE_land: *r = a & b; return true;
    case QV_CODE_lor: *r = a | b; return true;
    case QV_CODE_lxor: *r = a ^ b; return true;
    case QV_CODE_ldiv:
        // INT64_MIN / -1 would be 2^63, one more than a signed 64-bit value holds; the host
        // division could trap, so the pair is rejected along with a zero divisor.
        if (b == 0 || (a == INT64_MIN && b == -1))
            return false;
        *r = a / b;
        return true;
    case QV_CODE_lrem:
        if (b == 0 || (a == INT64_MIN && b == -1))
            return false;
        *r = a % b;
        return true;
    // Unsigned division needs no overflow check: INT64_MIN and -1 read as 2^63 and 2^64 - 1,
    // giving quotient 0 and remainder 2^63.
    case QV_CODE_uldiv:
        if (b == 0)
            return false;
        *r = (long long)(ua / ub);
        return true;
    case QV_CODE_ulrem:
        if (b == 0)
            return false;
        *r = (long long)(ua % ub);
        return true;
    default:
        return false;
    }
}

TEST(Int64Arith, EveryOperationAndShape)
{
    // The pairs stress the border between the halves and the signs: 0xFFFFFFFF + 1 carries into
    // the high half, 2^32 * 2^32 wraps to 0, and -7 / 2 must truncate to -3 with remainder -1.
    const long long values[][2] = { { 0xFFFFFFFFLL, 1 }, { 5, 7 }, { -7, 2 }, { -7, -2 }, { INT64_MIN, -1 },
                                    { 0x123456789ABCDEFLL, 0x10000000LL }, { -1, 0xFFLL },
                                    { 0x100000000LL, 0x100000000LL }, { 1000000007LL * 3, 0x300000001LL } };
    const int ops[] = { QV_CODE_ladd, QV_CODE_lsub, QV_CODE_lmul, QV_CODE_ldiv, QV_CODE_uldiv, QV_CODE_lrem,
                        QV_CODE_ulrem, QV_CODE_land, QV_CODE_lxor, QV_CODE_lor };
    for (int op : ops) {
        for (int ls = MEM; ls <= CONST; ls++) {
            for (int rs = MEM; rs <= CONST; rs++) {
                for (const auto &v : values) {
                    long long want;
                    if (!host_op(op, v[0], v[1], &want))
                        continue;
                    VmBuilder b;
                    b.op_int(QV_CODE_substk, 0);
                    emit_int64(b, ls, 0, v[0]);
                    emit_int64(b, rs, 8, v[1]);
                    b.op(op);
                    b.op(QV_CODE_ret8);
                    VmFunction f;
                    // The 16 matches the two 8-byte arguments pushed below; the other tests pass
                    // the size of their own arguments in the same place.
                    ASSERT_TRUE(f.translate(b, 0, 16));
                    std::vector<uint32_t> a;
                    push_arg(a, v[0]);
                    push_arg(a, v[1]);
                    THUNK_CALL c = f.run(a);
                    // The high half is widened as unsigned before the shift, so no sign bits
                    // spread into the result when it is joined with eax.
                    long long got = (long long)(((unsigned long long)c.outEdx << 32) | c.outEax);
                    EXPECT_EQ(got, want) << "op " << op << " shapes " << ls << "/" << rs << " " << v[0] << ", "
                                         << v[1] << "\n" << f.listing();
                    EXPECT_TRUE(c.savedOk);
                }
            }
        }
    }
}

// Gives the result expected of a shift for any count, including those for which a C++ shift of a
// 64-bit value is undefined.
long long routine_shift(int op, long long v, int count)
{
    // Only the low byte of the count matters, so 256 would act as 0.
    unsigned int c = (unsigned int)count & 0xFF;
    unsigned long long u = (unsigned long long)v;
    if (op == QV_CODE_lshl)
        return c >= 64 ? 0 : (long long)(u << c);
    if (op == QV_CODE_ulshr)
        return c >= 64 ? 0 : (long long)(u >> c);
    // Clamping to 63 leaves nothing but copies of the sign: -8 shifted by 70 gives -1, and 1 gives
    // 0.
    if (c >= 64)
        c = 63;
    return v >> c;
}

TEST(Int64Arith, ShiftsByConstantAndVariableCounts)
{
    const long long values[] = { 1, -8, 0x123456789ABCDEF0LL, INT64_MIN };
    // The counts surround the places where the method has to change: 31, 32 and 33 around the half
    // border, 63 and 64 around the full width.
    const int counts[] = { 0, 1, 31, 32, 33, 63, 64, 70 };
    const int ops[] = { QV_CODE_lshl, QV_CODE_lshr, QV_CODE_ulshr };
    for (int op : ops) {
        for (int vs = MEM; vs <= CONST; vs++) {
            for (int constCount = 0; constCount <= 1; constCount++) {
                for (long long v : values) {
                    for (int n : counts) {
                        VmBuilder b;
                        b.op_int(QV_CODE_substk, 0);
                        emit_int64(b, vs, 0, v);
                        // The count is pushed as an argument in both cases, so the argument area
                        // stays 12 bytes: 8 for the value and 4 for the count at offset 8.
                        if (constCount)
                            b.op_int(QV_CODE_ipush, n);
                        else
                            vm_arg(b, 8, QV_CODE_iload);
                        b.op(op);
                        b.op(QV_CODE_ret8);
                        VmFunction f;
                        ASSERT_TRUE(f.translate(b, 0, 12));
                        std::vector<uint32_t> a;
                        push_arg(a, v);
                        push_arg(a, n);
                        THUNK_CALL c = f.run(a);
                        long long got = (long long)(((unsigned long long)c.outEdx << 32) | c.outEax);
                        EXPECT_EQ(got, routine_shift(op, v, n)) << "op " << op << " shape " << vs << " " << v
                                                                << " by " << n << "\n" << f.listing();
                    }
                }
            }
        }
    }
}

TEST(Int64Arith, InlineFormsOfTheConstantShortcuts)
{
    // a + 2^32 has no adc; a & 0xFF clears edx with xor.
    struct { int op; long long k; const char *bytes; } cases[] = {
        { QV_CODE_ladd, 0x100000000LL, "83 C2 01" },    // add edx, 1
        { QV_CODE_land, 0xFF, "33 D2" },                 // xor edx, edx
    };
    for (const auto &t : cases) {
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        vm_arg(b, 0, QV_CODE_lload);
        b.op_long(QV_CODE_lpush, t.k);
        b.op(t.op);
        b.op(QV_CODE_ret8);
        VmFunction f;
        ASSERT_TRUE(f.translate(b, 0, 8));
        std::string code = f.listing();
        // The search accepts the bytes anywhere in the listing; the run below is what ties them to
        // a correct result.
        EXPECT_NE(code.find(t.bytes), std::string::npos) << code;
        std::vector<uint32_t> a;
        // The low half is all ones and the high half is 1. Adding 2^32 must give 0x2FFFFFFFF, and
        // the mask must give 0xFF, so an edx left uncleared would show up as a high half of 1.
        push_arg(a, 0x00000001FFFFFFFFLL);
        THUNK_CALL c = f.run(a);
        long long got = (long long)(((unsigned long long)c.outEdx << 32) | c.outEax);
        long long want = t.op == QV_CODE_ladd ? 0x00000001FFFFFFFFLL + t.k : 0x00000001FFFFFFFFLL & t.k;
        EXPECT_EQ(got, want) << code;
    }
}

// Checks the listing and does not run the function, whose remainder has a zero divisor.
TEST(Int64Arith, ConstantOperandsFold)
{
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    b.op_long(QV_CODE_lpush, -7);
    b.op_long(QV_CODE_lpush, 2);
    b.op(QV_CODE_ldiv);
    b.op_long(QV_CODE_lpush, 0);
    b.op(QV_CODE_lrem);                 // a remainder by the constant 0 is left to run time
    b.op(QV_CODE_ret8);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 0));
    // -7 / 2 folded to -3: pushed as constants for allrem.
    EXPECT_NE(f.listing().find("6A 00 6A 00 6A FF 6A FD"), std::string::npos) << f.listing();
}

}  // namespace

namespace {

// Values live in eax, edx and ecx while a routine that changes all three
// runs: they move to other registers and survive.
TEST(Int64Arith, LiveRegistersSurviveTheRoutines)
{
    const int ops[] = { QV_CODE_lmul, QV_CODE_ldiv, QV_CODE_ulrem, QV_CODE_lshl, QV_CODE_lshr };
    for (int op : ops) {
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        // The negated arguments -1, -20 and -300 stay on the operand stack as computed values
        // while the 64-bit operation above them is carried out.
        for (int i = 0; i < 3; i++) {
            vm_arg(b, 4 * i, QV_CODE_iload);
            b.op(QV_CODE_ineg);
        }
        vm_arg(b, 12, QV_CODE_lload);
        // A shift takes a 32-bit count, so it reads the low half of the 7 pushed as a 64-bit
        // argument; the layout stays at 28 bytes for all operations.
        if (op == QV_CODE_lshl || op == QV_CODE_lshr)
            vm_arg(b, 20, QV_CODE_iload);
        else
            vm_arg(b, 20, QV_CODE_lload);
        b.op(op);
        // The result is narrowed to int, as the additions that follow are 32-bit and ret4 returns
        // eax.
        b.op_bytes(QV_CODE_var2var, QV_VAR_int64, QV_VAR_int);
        b.op(QV_CODE_iadd);
        b.op(QV_CODE_iadd);
        b.op(QV_CODE_iadd);
        b.op(QV_CODE_ret4);
        VmFunction f;
        ASSERT_TRUE(f.translate(b, 0, 28));
        std::vector<uint32_t> a;
        push_arg(a, 1);
        push_arg(a, 20);
        push_arg(a, 300);
        push_arg(a, -1000000LL);
        push_arg(a, 7LL);
        long long x = -1000000, y = 7, r;
        switch (op) {
        case QV_CODE_lmul: r = x * y; break;
        case QV_CODE_ldiv: r = x / y; break;
        case QV_CODE_ulrem: r = (long long)((unsigned long long)x % (unsigned long long)y); break;
        case QV_CODE_lshl: r = (long long)((unsigned long long)x << 7); break;
        default: r = x >> 7; break;
        }
        THUNK_CALL c = f.run(a);
        // For ldiv the quotient is -142857 and the sum -143178. The three kept values differ, so
        // losing or swapping in one of them changes the sum.
        EXPECT_EQ((int)c.outEax, (int)(-1 - 20 - 300 + (int)r)) << "op " << op << "\n" << f.listing();
        EXPECT_TRUE(c.savedOk);
    }
}

}  // namespace
