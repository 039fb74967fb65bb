// translate_store_test.cpp - stores of every width through a pointer and
// into locals, chained assignments, block copies and bit-field stores,
// checked byte for byte (neighbours untouched) against the host.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include "translate_fixture.h"

namespace {

// *(T *)arg0 = value (constant or argument 1), as a statement.
TEST(TranslateStore, EveryWidthConstantAndValue)
{
    // Each store opcode pairs by index with the number of bytes it may change: ops[1] is sstore
    // and widths[1] is 2. fstore is fed the same integer bits as istore, so it is checked as a
    // plain 4-byte copy with no conversion.
    const int ops[] = { QV_CODE_cstore, QV_CODE_sstore, QV_CODE_istore, QV_CODE_fstore };
    const int widths[] = { 1, 2, 4, 4 };
    // 200 and -129 lie outside the signed byte range. cstore must keep just their low bytes, 0xC8
    // and 0x7F.
    const int values[] = { 0, 5, -1, 0x12345678, 200, -129 };
    for (int k = 0; k < 4; k++) {
        for (int isConst = 0; isConst < 2; isConst++) {
            for (int v : values) {
                VmProgram p;
                p.begin(0, 8);
                p.b.op_int(QV_CODE_substk, 0);
                if (isConst) {
                    p.b.op_int(QV_CODE_ipush, v);
                } else {
                    p.b.op_int(QV_CODE_argpush, 4);
                    p.b.op(QV_CODE_iload);
                }
                // The address goes on the stack after the value, so the store finds it on top.
                // Pushing them the other way round would swap target and data.
                p.b.op_int(QV_CODE_argpush, 0);
                p.b.op(QV_CODE_iload);
                p.b.op(ops[k]);
                // The store leaves an entry behind. A statement has no use for it, and it must go
                // before ret0.
                p.b.op(QV_CODE_pop);
                p.b.op(QV_CODE_ret0);
                p.end();
                ASSERT_TRUE(p.translate());
                // The target starts at mem + 4, which leaves four guard bytes before it and at
                // least four after the widest store.
                unsigned char mem[12], want[12];
                memset(mem, 0xAA, sizeof mem);
                memcpy(want, mem, sizeof mem);
                // The host is little-endian, so the first widths[k] bytes of v are its low ones:
                // 0x12345678 through sstore gives 78 56.
                memcpy(want + 4, &v, (size_t)widths[k]);
                p.call(0, { (uint32_t)(uintptr_t)(mem + 4), (uint32_t)v });
                EXPECT_EQ(0, memcmp(mem, want, sizeof mem)) << k << " " << v << "\n" << p.listing();
            }
        }
    }
}

// Writes the local in one statement and reads it in another, so 5 comes back only if both agree on
// the slot. No arguments are passed, hence the empty list.
TEST(TranslateStore, StatementStoreOfAConstantIsOneMove)
{
    // x = 5 for a local x, then return x.
    VmProgram p;
    // The 4 bytes of locals are stated twice, here and in the substk operand, and the two must
    // match.
    p.begin(4, 0);
    p.b.op_int(QV_CODE_substk, 4);
    p.b.op_int(QV_CODE_ipush, 5);
    p.b.op_int(QV_CODE_autopush, 0);
    p.b.op(QV_CODE_istore);
    p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_autopush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate());
    EXPECT_EQ(5u, p.call(0, {}));
}

// Checks the sum and the stored bytes separately, because a right sum could come from registers
// even if a global had not been written.
TEST(TranslateStore, ChainedAssignmentStoresOneRegisterTwice)
{
    // a = b = d; return a + b, for globals a at 0, b at 4 and argument d.
    VmProgram p;
    p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_globalpush, 4);
    p.b.op(QV_CODE_istore);
    // istore leaves the destination on the stack, not the value. This iload turns it back into b's
    // value, which the next istore then puts into a.
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_globalpush, 0);
    p.b.op(QV_CODE_istore);
    p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_globalpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_globalpush, 4);
    p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate());
    EXPECT_EQ(42u, p.call(0, { 21 })) << p.listing();
    int a, b;
    memcpy(&a, p.data.data(), 4);
    memcpy(&b, p.data.data() + 4, 4);
    EXPECT_EQ(21, a);
    EXPECT_EQ(21, b);
}

// Runs the same chain with 4-byte and 8-byte values, since a 64-bit constant needs more register
// room than an int.
TEST(TranslateStore, ChainedStoresOfAConstantReleaseTheirRegisters)
{
    // g0 = g1 = k, eight times over, then return g0's low word: a register
    // left busy by each chain would run the function out of registers.
    for (int wide = 0; wide < 2; wide++) {
        VmProgram p;
        p.begin(0, 0);
        p.b.op_int(QV_CODE_substk, 0);
        for (int k = 1; k <= 8; k++) {
            // k goes into both halves, so a lost or swapped upper word would show. For k = 8 the
            // constant is 0x800000008.
            if (wide) p.b.op_long(QV_CODE_lpush, 0x100000000LL * k + k);
            else p.b.op_int(QV_CODE_ipush, k);
            // The globals sit 8 bytes apart so that the wide stores don't overlap.
            p.b.op_int(QV_CODE_globalpush, 8);
            p.b.op(wide ? QV_CODE_lstore : QV_CODE_istore);
            p.b.op(wide ? QV_CODE_lload : QV_CODE_iload);
            p.b.op_int(QV_CODE_globalpush, 0);
            p.b.op(wide ? QV_CODE_lstore : QV_CODE_istore);
            p.b.op(QV_CODE_pop);
        }
        p.b.op_int(QV_CODE_globalpush, 0);
        p.b.op(QV_CODE_iload);
        p.b.op(QV_CODE_ret4);
        p.end();
        ASSERT_TRUE(p.translate()) << wide;
        // The function returns only the low word, which is 8 after the last round for either
        // width.
        EXPECT_EQ(8u, p.call(0, {})) << wide << "\n" << p.listing();
        long long g0, g1;
        memcpy(&g0, p.data.data(), 8);
        memcpy(&g1, p.data.data() + 8, 8);
        // In the int round the upper four bytes of each global are not stored to, so this 8-byte
        // comparison relies on both starting out equal.
        EXPECT_EQ(g0, g1) << wide;
        EXPECT_EQ(wide ? 0x800000008LL : 8, wide ? g0 : (int)g0) << wide;
    }
}

TEST(TranslateStore, BlockCopiesOfEverySize)
{
    // 12 and 40 are whole numbers of 4-byte words, while the others leave a tail: 101 is 25 words
    // and one byte.
    const int sizes[] = { 1, 3, 7, 12, 13, 40, 101 };
    for (int s : sizes) {
        VmProgram p;
        p.begin(0, 8);
        p.b.op_int(QV_CODE_substk, 0);
        p.b.op_int(QV_CODE_argpush, 4);
        p.b.op(QV_CODE_iload);
        // The source address is replaced by the block itself, which structstore then writes. Both
        // instructions carry the size and must agree on it.
        p.b.op_int(QV_CODE_structload, s);
        p.b.op_int(QV_CODE_argpush, 0);
        p.b.op(QV_CODE_iload);
        p.b.op_int(QV_CODE_structstore, s);
        p.b.op(QV_CODE_pop);
        p.b.op(QV_CODE_ret0);
        p.end();
        ASSERT_TRUE(p.translate());
        unsigned char src[128], dst[136], want[136];
        // Multiplying by an odd number modulo 256 gives 128 different bytes, so a byte copied from
        // the wrong offset can't match by chance.
        for (int i = 0; i < 128; i++) src[i] = (unsigned char)(i * 13 + 1);
        // At least 31 filler bytes follow even the 101-byte copy, enough to catch a tail that is
        // rounded up to a whole word.
        memset(dst, 0xEE, sizeof dst);
        memcpy(want, dst, sizeof dst);
        memcpy(want + 4, src, (size_t)s);
        p.call(0, { (uint32_t)(uintptr_t)(dst + 4), (uint32_t)(uintptr_t)src });
        EXPECT_EQ(0, memcmp(dst, want, sizeof dst)) << s << "\n" << p.listing();
    }
}

TEST(TranslateStore, BitFieldsOfEveryWidth)
{
    // bytes is the size of the storage unit, pos the field's lowest bit and len its width in bits.
    struct Case { int op, bytes, pos, len; };
    // The table includes fields that fill their unit, fields at its low or high end, and fields
    // that cross a byte boundary. For the 8-byte unit, { 30, 10 } covers bits 30 to 39 and so
    // spans both 32-bit halves, while { 40, 20 } stays in the upper one.
    const Case cases[] = { { QV_CODE_bitcstore, 1, 0, 3 }, { QV_CODE_bitcstore, 1, 5, 3 }, { QV_CODE_bitcstore, 1, 0, 8 },
                           { QV_CODE_bitsstore, 2, 4, 9 }, { QV_CODE_bitsstore, 2, 0, 16 },
                           { QV_CODE_bitistore, 4, 0, 32 }, { QV_CODE_bitistore, 4, 0, 4 }, { QV_CODE_bitistore, 4, 4, 4 },
                           { QV_CODE_bitistore, 4, 31, 1 }, { QV_CODE_bitistore, 4, 7, 20 },
                           { QV_CODE_bitlstore, 8, 0, 64 }, { QV_CODE_bitlstore, 8, 40, 20 },
                           { QV_CODE_bitlstore, 8, 0, 5 }, { QV_CODE_bitlstore, 8, 30, 10 } };
    const long long values[] = { 0, 1, -1, 0x5A5A5A5A5A5ALL, 6 };
    for (const Case &cs : cases) {
        for (int isConst = 0; isConst < 2; isConst++) {
            for (long long v : values) {
                VmProgram p;
                p.begin(0, 12);
                p.b.op_int(QV_CODE_substk, 0);
                // bitlstore takes a 64-bit value, read from the two argument words at 4 and 8. The
                // narrower opcodes take an int and ignore the word at 8.
                if (cs.op == QV_CODE_bitlstore) {
                    if (isConst) p.b.op_long(QV_CODE_lpush, v);
                    else { p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_lload); }
                } else {
                    if (isConst) p.b.op_int(QV_CODE_ipush, (int)v);
                    else { p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload); }
                }
                p.b.op_int(QV_CODE_argpush, 0);
                p.b.op(QV_CODE_iload);
                p.b.op_bytes(cs.op, cs.pos, cs.len);
                p.b.op(QV_CODE_pop);
                p.b.op(QV_CODE_ret0);
                p.end();
                ASSERT_TRUE(p.translate()) << cs.op;
                unsigned char mem[16];
                // 0xC3 mixes ones and zeros, so both wrongly set and wrongly cleared neighbour
                // bits can show.
                memset(mem, 0xC3, sizeof mem);
                // Zeroed first because a narrow unit fills only its low bytes.
                unsigned long long word = 0;
                memcpy(&word, mem + 4, (size_t)cs.bytes);
                // Shifting a 64-bit value by 64 is undefined in C++, so the full-width field gets
                // its mask directly.
                unsigned long long mask = cs.len >= 64 ? ~0ULL : ((1ULL << cs.len) - 1);
                unsigned long long fieldMask = mask << cs.pos;
                // Excess high bits of v are dropped. With pos 5, len 3 and v = 1 the low byte 0xC3
                // keeps 0x03, gains 0x20 and becomes 0x23.
                word = (word & ~fieldMask) | (((unsigned long long)v & mask) << cs.pos);
                unsigned char want[16];
                memcpy(want, mem, sizeof mem);
                memcpy(want + 4, &word, (size_t)cs.bytes);
                p.call(0, { (uint32_t)(uintptr_t)(mem + 4), (uint32_t)v, (uint32_t)((unsigned long long)v >> 32) });
                EXPECT_EQ(0, memcmp(mem, want, sizeof mem)) << "op " << cs.op << " pos " << cs.pos << " len " << cs.len
                                                            << " const " << isConst << " v " << v << "\n" << p.listing();
            }
        }
    }
}

TEST(TranslateStore, SixtyFourBitStores)
{
    // All eight bytes differ, so swapped halves or a half stored twice would be noticed.
    const long long v = 0x1122334455667788LL;
    // Shape 0 stores a constant, shape 1 a value loaded straight from the arguments, and shape 2 a
    // computed one.
    for (int shape = 0; shape < 3; shape++) {
        VmProgram p;
        p.begin(0, 12);
        p.b.op_int(QV_CODE_substk, 0);
        if (shape == 0) p.b.op_long(QV_CODE_lpush, v);
        else { p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_lload); }
        // Two inversions cancel out, so the expected result stays v although the value has been
        // through arithmetic.
        if (shape == 2) { p.b.op(QV_CODE_lnot); p.b.op(QV_CODE_lnot); }
        p.b.op_int(QV_CODE_argpush, 0);
        p.b.op(QV_CODE_iload);
        p.b.op(QV_CODE_lstore);
        p.b.op(QV_CODE_pop);
        p.b.op(QV_CODE_ret0);
        p.end();
        ASSERT_TRUE(p.translate());
        long long out = 0;
        p.call(0, { (uint32_t)(uintptr_t)&out, (uint32_t)v, (uint32_t)(v >> 32) });
        EXPECT_EQ(v, out) << shape;
    }
}

}  // namespace
