// float_arith_test.cpp - x87 arithmetic executed and checked against the
// host compiler: the four operations in double and float with every operand
// placement (memory, on the x87 stack, pool constant, int in memory), the
// multiplication by 2.0, nine live values (spill of the ninth), and values
// kept across a call.
#include <gtest/gtest.h>
#include <string.h>
#include "float_fixture.h"

namespace {

enum Place { MEM, X87, CONST, INTMEM };
const char *place_name(int p)
{
    static const char *names[] = { "mem", "x87", "const", "int" };
    return names[p];
}

// Emits an operand of the place; the argument at offset holds it in memory
// (an int for INTMEM).
void emit_operand(VmBuilder &b, int place, int isDouble, int offset, double value)
{
    switch (place) {
    case MEM:
    case X87:
        vm_arg(b, offset, isDouble ? QV_CODE_dload : QV_CODE_fload);
        if (place == X87) {
            // Two negations leave the exact value on the x87 stack.
            b.op(isDouble ? QV_CODE_dneg : QV_CODE_fneg);
            b.op(isDouble ? QV_CODE_dneg : QV_CODE_fneg);
        }
        break;
    case CONST:
        if (isDouble) {
            long long bits;
            memcpy(&bits, &value, 8);
            b.op_long(QV_CODE_lpush, bits);
        } else {
            float f = (float)value;
            int bits;
            memcpy(&bits, &f, 4);
            b.op_int(QV_CODE_ipush, bits);
        }
        break;
    default:
        vm_arg(b, offset, QV_CODE_iload);
        b.op_bytes(QV_CODE_var2var, QV_VAR_int, isDouble ? QV_VAR_double : QV_VAR_float);
        break;
    }
}

void push_operand_arg(std::vector<uint32_t> &a, int place, int isDouble, double v)
{
    if (place == INTMEM)
        push_arg(a, (int)v);
    else if (isDouble)
        push_arg(a, v);
    else
        push_arg(a, (float)v);
    if (isDouble && place == INTMEM)
        push_arg(a, 0);     // keep both slots 8 bytes apart
}

double host_result(int opIndex, double l, double r, int isDouble)
{
    if (isDouble) {
        switch (opIndex) {
        case 0: return l + r;
        case 1: return l - r;
        case 2: return l * r;
        default: return l / r;
        }
    }
    float fl = (float)l, fr = (float)r;
    switch (opIndex) {
    case 0: return (float)(fl + fr);
    case 1: return (float)(fl - fr);
    case 2: return (float)(fl * fr);
    default: return (float)(fl / fr);
    }
}

TEST(FloatArith, EveryOperationAndPlacement)
{
    const double pairs[][2] = { { 7, 2 }, { -1.5, 0.25 }, { 3, -12 } };
    for (int isDouble = 0; isDouble <= 1; isDouble++) {
        int slot = isDouble ? 8 : 4;
        for (int opIndex = 0; opIndex < 4; opIndex++) {
            int op = (isDouble ? QV_CODE_dadd : QV_CODE_fadd) + opIndex;
            for (int lp = MEM; lp <= INTMEM; lp++) {
                for (int rp = MEM; rp <= INTMEM; rp++) {
                    if (lp == CONST && rp == CONST)
                        continue;
                    for (const auto &v : pairs) {
                        VmBuilder b;
                        b.op_int(QV_CODE_substk, 0);
                        emit_operand(b, lp, isDouble, 0, v[0]);
                        emit_operand(b, rp, isDouble, slot, v[1]);
                        b.op(op);
                        b.op(isDouble ? QV_CODE_retd : QV_CODE_retf);
                        VmFunction f;
                        ASSERT_TRUE(f.translate(b, 0, 2 * slot));
                        std::vector<uint32_t> a;
                        push_operand_arg(a, lp, isDouble, v[0]);
                        push_operand_arg(a, rp, isDouble, v[1]);
                        THUNK_CALL c = f.run(a);
                        double l = lp == INTMEM ? (int)v[0] : v[0], r = rp == INTMEM ? (int)v[1] : v[1];
                        if (rp == INTMEM && opIndex == 3 && r == 0)
                            continue;
                        double want = host_result(opIndex, l, r, isDouble);
                        double got = isDouble ? c.st0Out : (double)(float)c.st0Out;
                        EXPECT_EQ(c.x87Depth, 1);
                        EXPECT_EQ(got, want) << (isDouble ? "d" : "f") << " op " << opIndex << " "
                                             << place_name(lp) << "/" << place_name(rp) << " " << v[0] << ", "
                                             << v[1] << "\n" << f.listing();
                        EXPECT_TRUE(c.savedOk);
                    }
                }
            }
        }
    }
}

TEST(FloatArith, MultiplyByTwoAddsTheValueToItself)
{
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_dload);
    b.op_long(QV_CODE_lpush, 0x4000000000000000LL);    // 2.0
    b.op(QV_CODE_dmul);
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 8));
    std::string code = f.listing();
    EXPECT_NE(code.find("DC C0"), std::string::npos) << code;     // fadd st(0), st(0)
    std::vector<uint32_t> a;
    push_arg(a, 21.25);
    EXPECT_EQ(f.run(a).st0Out, 42.5);
}

TEST(FloatArith, NineLiveValuesSpillTheNinth)
{
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    for (int i = 0; i < 10; i++) {
        vm_arg(b, 8 * i, QV_CODE_dload);
        b.op(QV_CODE_dneg);     // each value on the x87 stack at once
    }
    for (int i = 0; i < 9; i++)
        b.op(QV_CODE_dsub);     // a0 - (a1 - (a2 - ...))
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 80));
    std::vector<uint32_t> a;
    double want = 0;
    for (int i = 9; i >= 0; i--) {
        double v = i * 1.5 + 1;
        want = i == 9 ? -v : -v - want;
    }
    for (int i = 0; i < 10; i++)
        push_arg(a, i * 1.5 + 1);
    THUNK_CALL c = f.run(a);
    EXPECT_EQ(c.x87Depth, 1);
    EXPECT_EQ(c.st0Out, want) << f.listing();
}

// A callee that needs all eight x87 registers.
extern "C" void qv_test_uses_x87(void);
asm(R"(
    .intel_syntax noprefix
    .text
    .globl _qv_test_uses_x87
_qv_test_uses_x87:
    fld1
    fld1
    fld1
    fld1
    fld1
    fld1
    fld1
    fld1
    faddp st(1), st
    faddp st(1), st
    faddp st(1), st
    faddp st(1), st
    faddp st(1), st
    faddp st(1), st
    faddp st(1), st
    fistp dword ptr [_qv_test_x87_sum]
    ret
    .att_syntax
)");
extern "C" int qv_test_x87_sum;
int qv_test_x87_sum;

TEST(FloatArith, LiveValuesSurviveACallThatUsesTheWholeStack)
{
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_dload);
    vm_arg(b, 8, QV_CODE_dload);
    b.op(QV_CODE_dmul);                                     // a * b on the x87 stack
    b.op_int(QV_CODE_ipush, (int)(intptr_t)&qv_test_uses_x87);
    b.call(QV_CODE_stkcall, 0, 0, QV_VAR_void);
    vm_arg(b, 0, QV_CODE_dload);
    b.op(QV_CODE_dadd);                                     // + a
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 16));
    std::vector<uint32_t> a;
    push_arg(a, 3.0);
    push_arg(a, 4.0);
    qv_test_x87_sum = 0;
    THUNK_CALL c = f.run(a);
    EXPECT_EQ(qv_test_x87_sum, 8);
    EXPECT_EQ(c.x87Depth, 1);
    EXPECT_EQ(c.st0Out, 15.0) << f.listing();
}

}  // namespace

namespace {

int g_counter;

// a - (-b) with an increment in between: the increment forces the pending
// load of a while -b already lies on the x87 stack; a must land below it.
TEST(FloatArith, ForcedLoadBelowAnX87ValueKeepsTheOrder)
{
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_dload);
    vm_arg(b, 8, QV_CODE_dload);
    b.op(QV_CODE_dneg);
    vm_arg(b, 16, QV_CODE_iload);
    b.op_byte(QV_CODE_inc, QV_VAR_int);
    b.op(QV_CODE_dsub);
    b.op(QV_CODE_retd);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 20));
    std::vector<uint32_t> a;
    push_arg(a, 10.0);
    push_arg(a, 3.0);
    push_arg(a, (int)(intptr_t)&g_counter);
    g_counter = 5;
    THUNK_CALL c = f.run(a);
    EXPECT_EQ(g_counter, 6);
    EXPECT_EQ(c.st0Out, 13.0) << f.listing();
}

}  // namespace
