// translate_int_test.cpp - the 32-bit integer operations executed with
// operands in memory, in registers and as constants (folded when both are),
// against the host compiler; and the code forms that avoid instructions.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include "translate_fixture.h"

namespace {

enum Shape { MEM, REG, CONST };

// The value of argument slot `offset` (or the constant v) in a shape.
void operand(VmBuilder &b, int shape, int offset, int v)
{
    if (shape == CONST) {
        b.op_int(QV_CODE_ipush, v);
        return;
    }
    b.op_int(QV_CODE_argpush, offset);
    b.op(QV_CODE_iload);
    if (shape == REG) {
        b.op_int(QV_CODE_ipush, 0);
        b.op(QV_CODE_ixor);     // xor r, 0 leaves the value in a register
    }
}

bool host(int op, int a, int b, int *r)
{
    unsigned ua = (unsigned)a, ub = (unsigned)b;
    switch (op) {
    case QV_CODE_iadd: *r = (int)(ua + ub); return true;
    case QV_CODE_isub: *r = (int)(ua - ub); return true;
    case QV_CODE_imul: *r = (int)(ua * ub); return true;
    case QV_CODE_idiv: if (!b || (a == INT_MIN && b == -1)) return false; *r = a / b; return true;
    case QV_CODE_irem: if (!b || (a == INT_MIN && b == -1)) return false; *r = a % b; return true;
    case QV_CODE_uidiv: if (!b) return false; *r = (int)(ua / ub); return true;
    case QV_CODE_uirem: if (!b) return false; *r = (int)(ua % ub); return true;
    case QV_CODE_ishl: *r = (int)(ua << (ub & 31)); return true;
    case QV_CODE_ishr: *r = a >> (ub & 31); return true;
    case QV_CODE_uishr: *r = (int)(ua >> (ub & 31)); return true;
    case QV_CODE_iand: *r = a & b; return true;
    case QV_CODE_ixor: *r = a ^ b; return true;
    case QV_CODE_ior: *r = a | b; return true;
    }
    return false;
}

TEST(TranslateInt, EveryOperationShapeAndValue)
{
    const int ops[] = { QV_CODE_iadd, QV_CODE_isub, QV_CODE_imul, QV_CODE_idiv, QV_CODE_uidiv, QV_CODE_irem,
                        QV_CODE_uirem, QV_CODE_ishl, QV_CODE_ishr, QV_CODE_uishr, QV_CODE_iand, QV_CODE_ixor,
                        QV_CODE_ior };
    const int values[][2] = { { 100, 7 }, { -7, 2 }, { -7, -2 }, { 7, -8 }, { -1000, 8 }, { -1001, 2 },
                              { 12345, 256 }, { -12345, 256 }, { 0x7FFFFFFF, 1 }, { INT_MIN, -1 },
                              { INT_MIN, 3 }, { -1, 31 }, { 0x12345678, 32 }, { 5, 1000 }, { 0, 0 },
                              { 3, 16 }, { 9, 1 }, { 0xF0F0, 0 }, { -5, 5 } };
    for (int op : ops) {
        for (int ls = MEM; ls <= CONST; ls++) {
            for (int rs = MEM; rs <= CONST; rs++) {
                VmProgram p;
                std::vector<int> cases;
                // One function per value pair so that constants vary.
                for (size_t i = 0; i < sizeof values / sizeof values[0]; i++) {
                    int want;
                    if (!host(op, values[i][0], values[i][1], &want))
                        continue;
                    p.begin(0, 8);
                    p.b.op_int(QV_CODE_substk, 0);
                    operand(p.b, ls, 0, values[i][0]);
                    operand(p.b, rs, 4, values[i][1]);
                    p.b.op(op);
                    p.b.op(QV_CODE_ret4);
                    p.end();
                    cases.push_back((int)i);
                }
                ASSERT_TRUE(p.translate()) << op << " " << ls << " " << rs;
                for (size_t row = 0; row < cases.size(); row++) {
                    int a = values[cases[row]][0], b = values[cases[row]][1], want;
                    host(op, a, b, &want);
                    uint32_t got = p.call((int)row, { (uint32_t)a, (uint32_t)b });
                    EXPECT_EQ((uint32_t)want, got) << "op " << op << " shapes " << ls << "," << rs << " a " << a
                                                   << " b " << b << "\n" << hex_bytes(p.code_of((int)row).data(),
                                                                                  (int)p.code_of((int)row).size());
                }
            }
        }
    }
}

// f(x) = x op k for one op and constant; returns the function's bytes.
std::vector<unsigned char> bytes_of(int op, int k, int *result, int x)
{
    VmProgram p;
    p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, k);
    p.b.op(op);
    p.b.op(QV_CODE_ret4);
    p.end();
    EXPECT_TRUE(p.translate());
    *result = (int)p.call(0, { (uint32_t)x });
    return p.code_of(0);
}

TEST(TranslateInt, ConstantForms)
{
    int r;
    // x / 8: cdq; and edx, 7; add eax, edx; sar eax, 3
    std::vector<unsigned char> c = bytes_of(QV_CODE_idiv, 8, &r, -17);
    EXPECT_EQ(-17 / 8, r);
    EXPECT_TRUE(contains_bytes(c, { 0x99, 0x83, 0xE2, 0x07, 0x03, 0xC2, 0xC1, 0xF8, 0x03 })) << hex_bytes(c.data(), (int)c.size());
    // x / 2: cdq; sub eax, edx; sar eax, 1
    c = bytes_of(QV_CODE_idiv, 2, &r, -17);
    EXPECT_EQ(-8, r);
    EXPECT_TRUE(contains_bytes(c, { 0x99, 0x2B, 0xC2, 0xD1, 0xF8 }));
    // unsigned x / 8 is a shift; x % 8 still divides
    c = bytes_of(QV_CODE_uidiv, 8, &r, 100);
    EXPECT_EQ(12, r);
    EXPECT_FALSE(contains_bytes(c, { 0xF7 }));
    c = bytes_of(QV_CODE_uirem, 8, &r, 100);
    EXPECT_EQ(4, r);
    // x * 7 and x * 1000 use imul with an 8- and a 32-bit immediate
    c = bytes_of(QV_CODE_imul, 7, &r, 6);
    EXPECT_EQ(42, r);
    EXPECT_TRUE(contains_bytes(c, { 0x6B }));
    c = bytes_of(QV_CODE_imul, 1000, &r, -3);
    EXPECT_EQ(-3000, r);
    EXPECT_TRUE(contains_bytes(c, { 0x69 }));
    // x * 16 is a shift
    c = bytes_of(QV_CODE_imul, 16, &r, 3);
    EXPECT_EQ(48, r);
    EXPECT_TRUE(contains_bytes(c, { 0xC1 }));
    // x & 0 clears with xor
    c = bytes_of(QV_CODE_iand, 0, &r, 77);
    EXPECT_EQ(0, r);
}

TEST(TranslateInt, ConstantsFoldWithoutCode)
{
    // 100 / 7 and -7 % 2 fold; 1 / 0 is left to run time (not folded).
    VmProgram p;
    p.begin(0, 0);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_ipush, 100);
    p.b.op_int(QV_CODE_ipush, 7);
    p.b.op(QV_CODE_idiv);
    p.b.op_int(QV_CODE_ipush, -7);
    p.b.op_int(QV_CODE_ipush, 2);
    p.b.op(QV_CODE_irem);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate());
    EXPECT_EQ(13u, p.call(0, {}));
    std::vector<unsigned char> c = p.code_of(0);
    // mov eax, 13; ret
    EXPECT_EQ(std::vector<unsigned char>({ 0xB8, 0x0D, 0x00, 0x00, 0x00, 0xC3 }), c) << hex_bytes(c.data(), (int)c.size());
}

TEST(TranslateInt, DeepExpressionSpills)
{
    // a0 + (a1 * (a2 + (a3 * (... a15)))) with every operand loaded first:
    // more live values than registers.
    const int n = 16;
    VmProgram p;
    p.begin(0, 4 * n);
    p.b.op_int(QV_CODE_substk, 0);
    for (int i = 0; i < n; i++) {
        p.b.op_int(QV_CODE_argpush, 4 * i);
        p.b.op(QV_CODE_iload);
        p.b.op_int(QV_CODE_ipush, 0);
        p.b.op(QV_CODE_ixor);
    }
    for (int i = n - 2; i >= 0; i--)
        p.b.op(i % 2 ? QV_CODE_imul : QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate());
    std::vector<uint32_t> args;
    for (int i = 0; i < n; i++)
        args.push_back((uint32_t)(i * 3 - 7));
    uint32_t want = args[n - 1];
    for (int i = n - 2; i >= 0; i--)
        want = i % 2 ? args[i] * want : args[i] + want;
    EXPECT_EQ(want, p.call(0, args)) << p.listing();
}

}  // namespace
