// float_compare_test.cpp - float and double compares executed in value form
// and fused with je, with every operand placement, against the host
// compiler's IEEE results: a NaN makes every relation false except !=.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include "float_fixture.h"

namespace {

// Small VM functions are built, translated and run here, and the 0 or 1 they return in eax is
// checked against the result C gives for the same values. Apart from the int operand test, a
// relation index c ties the two sides together: added to the first compare opcode it picks the
// instruction, and in host_compare it picks the C operator, so both must keep the same order. The
// first test crosses placements, types and forms; the later ones look at single encodings and
// branch shapes.
enum Place { MEM, X87, CONST };

// Leaves one operand for the compare. CONST ignores offset, yet the caller still pushes an
// argument for it, so the other operand keeps its offset whatever the placement.
void emit_operand(VmBuilder &b, int place, int isDouble, int offset, double value)
{
    if (place == CONST) {
        if (isDouble) {
            long long bits;
            // The bit pattern is copied, not converted, so a NaN and the sign of -0.0 reach the
            // constant intact.
            memcpy(&bits, &value, 8);
            b.op_long(QV_CODE_lpush, bits);
        } else {
            float f = (float)value;
            int bits;
            memcpy(&bits, &f, 4);
            b.op_int(QV_CODE_ipush, bits);
        }
        return;
    }
    vm_arg(b, offset, isDouble ? QV_CODE_dload : QV_CODE_fload);
    if (place == X87) {
        // The second negation restores the sign, so the operand is a computed value on the x87
        // stack instead of a load from memory, and the expected result stays that of the plain
        // value.
        b.op(isDouble ? QV_CODE_dneg : QV_CODE_fneg);
        b.op(isDouble ? QV_CODE_dneg : QV_CODE_fneg);
    }
}

// The order is le, ge, lt, gt, eq, ne. With a NaN, cases 0 to 4 give 0 and the default gives 1.
// The doubles also serve for the float runs because the tested values convert to float exactly.
int host_compare(int c, double l, double r)
{
    switch (c) {
    case 0: return l <= r;
    case 1: return l >= r;
    case 2: return l < r;
    case 3: return l > r;
    case 4: return l == r;
    default: return l != r;
    }
}

// The compare as a 0/1 value, or fused with je to a return of 1.
void build(VmBuilder &b, int op, int lp, int rp, int isDouble, double l, double r, int fused)
{
    int slot = isDouble ? 8 : 4;
    b.op_int(QV_CODE_substk, 0);
    emit_operand(b, lp, isDouble, 0, l);
    emit_operand(b, rp, isDouble, slot, r);
    b.op(op);
    if (!fused) {
        b.op(QV_CODE_ret4);
        return;
    }
    // The target is unknown until the path returning 0 has been emitted, so the jump field is kept
    // and patched afterwards. A false relation falls through to that path.
    int field = b.jump(QV_CODE_je);
    b.op_int(QV_CODE_ipush, 0);
    b.op(QV_CODE_ret4);
    b.patch(field, b.pos());
    b.op_int(QV_CODE_ipush, 1);
    b.op(QV_CODE_ret4);
}

TEST(FloatCompare, IeeeResultsForEveryPlacementAndForm)
{
    const double nan = NAN;
    // Less, greater and equal, then a NaN on the left, on the right and on both sides. The last
    // pair differs in its bits but must compare equal.
    const double pairs[][2] = { { 1, 2 }, { 2, 1 }, { 2, 2 }, { nan, 1 }, { 1, nan }, { nan, nan }, { -0.0, 0.0 } };
    for (int isDouble = 0; isDouble <= 1; isDouble++) {
        for (int c = 0; c < 6; c++) {
            int op = (isDouble ? QV_CODE_dcmple : QV_CODE_fcmple) + c;
            for (int lp = MEM; lp <= CONST; lp++) {
                for (int rp = MEM; rp <= CONST; rp++) {
                    // This leaves 8 of the 9 placements, and so 8 * 2 forms * 7 pairs = 112
                    // functions for each opcode.
                    if (lp == CONST && rp == CONST)
                        continue;
                    for (int fused = 0; fused <= 1; fused++) {
                        for (const auto &v : pairs) {
                            VmBuilder b;
                            build(b, op, lp, rp, isDouble, v[0], v[1], fused);
                            VmFunction f;
                            // A failed translation ends the test, as there would be nothing to
                            // run; the EXPECT checks below let the remaining combinations go on.
                            ASSERT_TRUE(f.translate(b, 0, isDouble ? 16 : 8));
                            std::vector<uint32_t> a;
                            if (isDouble) {
                                push_arg(a, v[0]);
                                push_arg(a, v[1]);
                            } else {
                                push_arg(a, (float)v[0]);
                                push_arg(a, (float)v[1]);
                            }
                            THUNK_CALL r = f.run(a);
                            EXPECT_EQ((int)r.outEax, host_compare(c, v[0], v[1]))
                                << (isDouble ? "d" : "f") << " cmp " << c << " places " << lp << "/" << rp
                                << (fused ? " fused " : " value ") << v[0] << ", " << v[1] << "\n"
                                << f.listing();
                            // The result is in eax, so both operands must be gone from the x87
                            // stack; one left behind would show as depth 1.
                            EXPECT_EQ(r.x87Depth, 0);
                        }
                    }
                }
            }
        }
    }
}

TEST(FloatCompare, IntOperandInMemoryIsComparedDirectly)
{
    // (double)i < d with i an int argument: ficomp against the int.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_iload);
    b.op_bytes(QV_CODE_var2var, QV_VAR_int, QV_VAR_double);
    // The int takes a single 4-byte slot, so the double starts at offset 4 and the arguments total
    // 12 bytes.
    vm_arg(b, 4, QV_CODE_dload);
    b.op(QV_CODE_dcmplt);
    b.op(QV_CODE_ret4);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 12));
    // The last digit is left open: ficomp with an 8-bit displacement has a second byte from 58 to
    // 5F, depending on the base register.
    EXPECT_NE(f.listing().find("DA 5"), std::string::npos) << f.listing();     // ficomp dword [...]
    // One true case, one false, and one with equal values, where less-than must give 0.
    const struct { int i; double d; int want; } cases[] = { { 3, 3.5, 1 }, { 4, 3.5, 0 }, { -7, -7.0, 0 } };
    for (const auto &t : cases) {
        std::vector<uint32_t> a;
        push_arg(a, t.i);
        push_arg(a, t.d);
        EXPECT_EQ((int)f.run(a).outEax, t.want) << t.i << " < " << t.d;
    }
}

}  // namespace

namespace {

// if (!(l OP r)) goto false; return 1; false: return 0, written as the
// front end does (je over a jmp), which the translator turns into one
// inverted branch: with a NaN the inverted branch must still be taken.
TEST(FloatCompare, InvertedBranchKeepsNanResults)
{
    const double nan = NAN;
    const double pairs[][2] = { { 1, 2 }, { 2, 2 }, { nan, 1 }, { 1, nan } };
    for (int c = 0; c < 6; c++) {
        for (const auto &v : pairs) {
            VmBuilder b;
            b.op_int(QV_CODE_substk, 0);
            vm_arg(b, 0, QV_CODE_dload);
            vm_arg(b, 8, QV_CODE_dload);
            b.op(QV_CODE_dcmple + c);
            // Take lt with a NaN on the left: the relation is false, so the function must return
            // 0. Replacing the branch by a jump on ge would fail, since ge is false too and
            // control would fall into the return of 1.
            int toTrue = b.jump(QV_CODE_je);
            int toFalse = b.jump(QV_CODE_jmp);
            b.patch(toTrue, b.pos());
            b.op_int(QV_CODE_ipush, 1);
            b.op(QV_CODE_ret4);
            b.patch(toFalse, b.pos());
            b.op_int(QV_CODE_ipush, 0);
            b.op(QV_CODE_ret4);
            VmFunction f;
            ASSERT_TRUE(f.translate(b, 0, 16));
            std::vector<uint32_t> a;
            push_arg(a, v[0]);
            push_arg(a, v[1]);
            EXPECT_EQ((int)f.run(a).outEax, host_compare(c, v[0], v[1]))
                << "cmp " << c << " " << v[0] << ", " << v[1] << "\n" << f.listing();
        }
    }
}

}  // namespace

namespace {

// Receives the padding stores of the test below, which passes its address as the third argument,
// at offset 16.
int g_sink;

// A fused compare whose target lies more than 127 bytes away takes the near
// jump form.
TEST(FloatCompare, FarTargetUsesTheNearJump)
{
    const double nan = NAN;
    const double pairs[][2] = { { 1, 2 }, { 2, 1 }, { nan, 1 } };
    for (int c : { 1, 3, 4, 5 }) {     // ge, gt, eq, ne: the forms that mask C2
        for (const auto &v : pairs) {
            VmBuilder b;
            b.op_int(QV_CODE_substk, 0);
            vm_arg(b, 0, QV_CODE_dload);
            vm_arg(b, 8, QV_CODE_dload);
            b.op(QV_CODE_dcmple + c);
            int field = b.jump(QV_CODE_je);
            // Padding between the branch and its target. If each store carries its value as a
            // 32-bit immediate, those alone take 40 * 4 = 160 bytes, beyond the reach of a short
            // jump.
            for (int i = 0; i < 40; i++) {
                b.op_int(QV_CODE_ipush, 1000 + i);
                vm_arg(b, 16, QV_CODE_iload);
                b.op(QV_CODE_istore);
                b.op(QV_CODE_pop);
            }
            b.op_int(QV_CODE_ipush, 0);
            b.op(QV_CODE_ret4);
            b.patch(field, b.pos());
            b.op_int(QV_CODE_ipush, 1);
            b.op(QV_CODE_ret4);
            VmFunction f;
            ASSERT_TRUE(f.translate(b, 0, 20));
            std::vector<uint32_t> a;
            push_arg(a, v[0]);
            push_arg(a, v[1]);
            push_arg(a, (int)(intptr_t)&g_sink);
            EXPECT_EQ((int)f.run(a).outEax, host_compare(c, v[0], v[1]))
                << "cmp " << c << " " << v[0] << ", " << v[1] << "\n" << f.listing();
            // Near conditional jumps are encoded as 0F 80 to 0F 8F, so the open last digit accepts
            // whichever condition the relation needs.
            EXPECT_NE(f.listing().find("0F 8"), std::string::npos) << f.listing();
        }
    }
}

}  // namespace
