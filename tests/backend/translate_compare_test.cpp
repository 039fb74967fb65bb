// translate_compare_test.cpp - every 32- and 64-bit compare, fused with a
// conditional branch and as a 0/1 value, with operands in memory, in
// registers and as constants, against the host compiler; block compares.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include "translate_fixture.h"

namespace {

// Builds small VM functions that compare two values, translates them and checks what the machine
// code returns against the host's own comparison. The 32- and 64-bit tests make one program per
// opcode, shape pair and form, with one function per value pair, because constants are part of the
// code; row i therefore belongs to pair i. The expected result is picked by the opcode's distance
// from the first one of its group. Two further tests check exact x86 bytes and block compares.
enum Shape { MEM, REG, CONST };

void operand32(VmBuilder &b, int shape, int offset, int v)
{
    // The constant is built into the function; in the other shapes v is ignored and the value
    // arrives as an argument.
    if (shape == CONST) {
        b.op_int(QV_CODE_ipush, v);
        return;
    }
    b.op_int(QV_CODE_argpush, offset);
    b.op(QV_CODE_iload);
    // x ^ 0 equals x, but the operand is now the result of an operation instead of a plain load.
    if (shape == REG) {
        b.op_int(QV_CODE_ipush, 0);
        b.op(QV_CODE_ixor);
    }
}

void operand64(VmBuilder &b, int shape, int offset, long long v)
{
    if (shape == CONST) {
        b.op_long(QV_CODE_lpush, v);
        return;
    }
    b.op_int(QV_CODE_argpush, offset);
    b.op(QV_CODE_lload);
    // The two inversions cancel out, so the value is unchanged while the operand is no longer a
    // plain load.
    if (shape == REG) {
        b.op(QV_CODE_lnot);
        b.op(QV_CODE_lnot);
    }
}

template <typename T> bool relation(int rel, T a, T b)
{
    // The case order must follow the opcode order within a group. T decides the signedness: for
    // the bits of -1 and 0, case 2 is true as int but false as unsigned, where -1 is 4294967295.
    switch (rel) {
    case 0: return a <= b;
    case 1: return a >= b;
    case 2: return a < b;
    case 3: return a > b;
    case 4: return a == b;
    default: return a != b;
    }
}

// Writes "return cmp ? 1 : 0" as a fused branch, or the value itself.
void compare_body(VmBuilder &b, int op, int fused)
{
    b.op(op);
    if (!fused) {
        b.op(QV_CODE_ret4);
        return;
    }
    // The branch is taken when the compare holds. Its target is not known yet, so jump() gives the
    // field that patch() fills once the 1 result is reached.
    int field = b.jump(QV_CODE_je);
    b.op_int(QV_CODE_ipush, 0);
    b.op(QV_CODE_ret4);
    b.patch(field, b.pos());
    b.op_int(QV_CODE_ipush, 1);
    b.op(QV_CODE_ret4);
}

TEST(TranslateCompare, Int32EveryConditionShapeAndForm)
{
    const int values[][2] = { { 1, 2 }, { 2, 1 }, { 5, 5 }, { -1, 0 }, { 0, -1 }, { INT_MIN, INT_MAX },
                              { INT_MAX, INT_MIN }, { (int)0x80000000u, 1 }, { -1, -1 }, { 0, 0 }, { 10, 10 } };
    const int n = (int)(sizeof values / sizeof values[0]);
    for (int op = QV_CODE_icmple; op <= QV_CODE_uicmpgt; op++) {
        int uns = op >= QV_CODE_uicmple;
        // Both groups have to start with the <= compare and keep one order; the second opcode of
        // either gives 1, which is >=.
        int rel = uns ? op - QV_CODE_uicmple : op - QV_CODE_icmple;
        for (int ls = MEM; ls <= CONST; ls++) {
            for (int rs = MEM; rs <= CONST; rs++) {
                if (ls == CONST && rs == CONST)
                    continue;
                for (int fused = 0; fused < 2; fused++) {
                    VmProgram p;
                    for (int i = 0; i < n; i++) {
                        p.begin(0, 8);
                        p.b.op_int(QV_CODE_substk, 0);
                        operand32(p.b, ls, 0, values[i][0]);
                        operand32(p.b, rs, 4, values[i][1]);
                        compare_body(p.b, op, fused);
                        p.end();
                    }
                    ASSERT_TRUE(p.translate());
                    for (int i = 0; i < n; i++) {
                        int a = values[i][0], b = values[i][1];
                        bool want = uns ? relation<unsigned>(rel, (unsigned)a, (unsigned)b) : relation<int>(rel, a, b);
                        EXPECT_EQ(want ? 1u : 0u, p.call(i, { (uint32_t)a, (uint32_t)b }))
                            << "op " << op << " shapes " << ls << "," << rs << " fused " << fused << " " << a << " "
                            << b << "\n" << hex_bytes(p.code_of(i).data(), (int)p.code_of(i).size());
                    }
                }
            }
        }
    }
}

TEST(TranslateCompare, Int64EveryConditionShapeAndForm)
{
    // Some pairs catch a compare of one half only: 0x100000000 against 0xFFFFFFFF is decided by
    // the high halves although the low halves order the other way, and 0x500000001 against
    // 0x500000002 has equal high halves.
    const long long values[][2] = { { 1, 2 }, { 2, 1 }, { 5, 5 }, { -1, 0 }, { 0x100000000LL, 0xFFFFFFFFLL },
                                    { 0xFFFFFFFFLL, 0x100000000LL }, { INT64_MIN, INT64_MAX },
                                    { -5, 0x7FFFFFFF00000000LL }, { 0x500000001LL, 0x500000002LL }, { 0, 0 } };
    const int n = (int)(sizeof values / sizeof values[0]);
    const int ops[] = { QV_CODE_lcmple, QV_CODE_lcmpge, QV_CODE_lcmplt, QV_CODE_lcmpgt, QV_CODE_lcmpeq,
                        QV_CODE_lcmpne, QV_CODE_ulcmple, QV_CODE_ulcmpge, QV_CODE_ulcmplt, QV_CODE_ulcmpgt };
    for (int op : ops) {
        int uns = op >= QV_CODE_ulcmple;
        int rel = uns ? op - QV_CODE_ulcmple : op - QV_CODE_lcmple;
        for (int ls = MEM; ls <= CONST; ls++) {
            for (int rs = MEM; rs <= CONST; rs++) {
                if (ls == CONST && rs == CONST)
                    continue;
                for (int fused = 0; fused < 2; fused++) {
                    VmProgram p;
                    for (int i = 0; i < n; i++) {
                        p.begin(0, 16);
                        p.b.op_int(QV_CODE_substk, 0);
                        operand64(p.b, ls, 0, values[i][0]);
                        operand64(p.b, rs, 8, values[i][1]);
                        compare_body(p.b, op, fused);
                        p.end();
                    }
                    ASSERT_TRUE(p.translate()) << p.errors;
                    for (int i = 0; i < n; i++) {
                        long long a = values[i][0], b = values[i][1];
                        bool want = uns ? relation<unsigned long long>(rel, (unsigned long long)a, (unsigned long long)b)
                                        : relation<long long>(rel, a, b);
                        // A 64-bit argument takes two slots, low half first, so 0x100000000 is
                        // passed as 0 and 1.
                        uint32_t args[4] = { (uint32_t)a, (uint32_t)((unsigned long long)a >> 32), (uint32_t)b,
                                             (uint32_t)((unsigned long long)b >> 32) };
                        EXPECT_EQ(want ? 1u : 0u, p.call(i, std::vector<uint32_t>(args, args + 4)))
                            << "op " << op << " shapes " << ls << "," << rs << " fused " << fused << " " << a << " "
                            << b << "\n" << hex_bytes(p.code_of(i).data(), (int)p.code_of(i).size());
                    }
                }
            }
        }
    }
}

TEST(TranslateCompare, FusedFormsUseImmediatesAndSwap)
{
    // if (i < 10): cmp dword [i], 0x0A; jl
    VmProgram p;
    p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    operand32(p.b, MEM, 0, 0);
    operand32(p.b, CONST, 0, 10);
    compare_body(p.b, QV_CODE_icmplt, 1);
    p.end();
    // if (10 < i): swapped to i > 10
    p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    // x86 cmp takes an immediate only as its second operand, so with the constant on the left the
    // operands change places and less turns into greater.
    operand32(p.b, CONST, 0, 10);
    operand32(p.b, MEM, 0, 0);
    compare_body(p.b, QV_CODE_icmplt, 1);
    p.end();
    ASSERT_TRUE(p.translate());
    std::vector<unsigned char> c0 = p.code_of(0), c1 = p.code_of(1);
    // The first five bytes are cmp dword [esp+4], 10 with an 8-bit immediate. The argument is at
    // [esp+4] only while nothing has been pushed, so a frame would fail this too.
    EXPECT_TRUE(contains_bytes(c0, { 0x83, 0x7C, 0x24, 0x04, 0x0A, 0x7C })) << hex_bytes(c0.data(), (int)c0.size());
    EXPECT_TRUE(contains_bytes(c1, { 0x83, 0x7C, 0x24, 0x04, 0x0A, 0x7F })) << hex_bytes(c1.data(), (int)c1.size());
    EXPECT_EQ(1u, p.call(0, { 9 }));
    EXPECT_EQ(0u, p.call(0, { 10 }));
    EXPECT_EQ(1u, p.call(1, { 11 }));
    EXPECT_EQ(0u, p.call(1, { 10 }));
}

TEST(TranslateCompare, BlockCompares)
{
    // These cover each remainder modulo 4: 12 leaves 0, 13 leaves 1, 6 leaves 2 and 7 leaves 3; 0
    // is the empty block.
    const int sizes[] = { 0, 6, 7, 12, 13 };
    for (int s : sizes) {
        for (int op = QV_CODE_structcmpeq; op <= QV_CODE_structcmpne; op++) {
            for (int fused = 0; fused < 2; fused++) {
                VmProgram p;
                p.begin(0, 8);
                p.b.op_int(QV_CODE_substk, 0);
                p.b.op_int(QV_CODE_argpush, 0);
                p.b.op(QV_CODE_iload);
                p.b.op_int(QV_CODE_structload, s);
                p.b.op_int(QV_CODE_argpush, 4);
                p.b.op(QV_CODE_iload);
                p.b.op_int(QV_CODE_structload, s);
                // The size stands between two copies of the opcode, so compare_body, which writes
                // a bare opcode, cannot be used here.
                p.b.byte(op); p.b.int32(s); p.b.byte(op);
                if (fused) {
                    int field = p.b.jump(QV_CODE_je);
                    p.b.op_int(QV_CODE_ipush, 0);
                    p.b.op(QV_CODE_ret4);
                    p.b.patch(field, p.b.pos());
                    p.b.op_int(QV_CODE_ipush, 1);
                }
                p.b.op(QV_CODE_ret4);
                p.end();
                ASSERT_TRUE(p.translate());
                unsigned char a[16], b[16];
                for (int i = 0; i < 16; i++) a[i] = b[i] = (unsigned char)(i * 7);
                uint32_t pa = (uint32_t)(uintptr_t)a, pb = (uint32_t)(uintptr_t)b;
                EXPECT_EQ(op == QV_CODE_structcmpeq ? 1u : 0u, p.call(0, { pa, pb })) << s;
                // Changing one bit of the last byte exposes a compare that stops before the tail.
                // An empty block has no last byte, and s - 1 would index before the array.
                if (s) {
                    b[s - 1] ^= 1;
                    EXPECT_EQ(op == QV_CODE_structcmpeq ? 0u : 1u, p.call(0, { pa, pb })) << s;
                }
                b[s] ^= 0x55;   // bytes behind the block do not count
                // Only the empty blocks are still equal here, since for other sizes byte s - 1
                // already differs.
                if (!s) {
                    EXPECT_EQ(op == QV_CODE_structcmpeq ? 1u : 0u, p.call(0, { pa, pb }));
                }
            }
        }
    }
}

}  // namespace
