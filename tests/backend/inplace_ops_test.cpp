// inplace_ops_test.cpp - compound assignment (exstore), inc and dec, and
// negation and complement, executed on a variable of the host behind a
// pointer and checked against the host's compound operators; the bytes
// around the variable stay untouched.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include "float_fixture.h"

namespace {

// The destination, with guard bytes around it.
struct Target {
    // The guards catch writes that run past either end of the variable; reset_target() fills them
    // with 0xA5.
    unsigned char before[8];
    union {
        signed char c;
        unsigned char uc;
        short s;
        unsigned short us;
        int i;
        unsigned int u;
        long long ll;
        float f;
        double d;
        // Byte view of the whole union, so that the bytes above a narrow kind can be checked as
        // well.
        unsigned char raw[8];
    } v;
    unsigned char after[8];
};
// Shared by the tests below and reached by the generated code through its address, so it has to be
// set up again before each run.
Target g_target;

void reset_target(const void *init, int size)
{
    memset(&g_target, 0xA5, sizeof g_target);
    // Copies the low bytes of init, which on little-endian x86 truncates it: with size 1,
    // 0x12345678 leaves 0x78 and the other seven bytes of the union stay 0xA5.
    memcpy(&g_target.v, init, (size_t)size);
}

bool guards_intact(int size)
{
    for (int i = 0; i < 8; i++)
        if (g_target.before[i] != 0xA5 || g_target.after[i] != 0xA5)
            return false;
    // The part of the union above the operand counts as guard too: for a 2-byte kind raw[2] to
    // raw[7] must still hold 0xA5, which catches a dword write to a short.
    for (int i = size; i < 8; i++)
        if (g_target.v.raw[i] != 0xA5)
            return false;
    return true;
}

int kind_size(int kind)
{
    // Indexed by the kind itself, so the table depends on the numbering of the QV_VAR_ constants
    // from char to float, with double before float. load_of() depends on the same order.
    static const int sizes[] = { 1, 1, 2, 2, 4, 4, 8, 8, 8, 4 };
    return sizes[kind];
}

int load_of(int kind)
{
    // Signed and unsigned kinds share a load. That is enough for the operand of add, sub, and, xor
    // and or, since the stored low bits depend only on the low bits of the operands.
    static const int loads[] = { QV_CODE_cload, QV_CODE_cload, QV_CODE_sload, QV_CODE_sload, QV_CODE_iload,
                                 QV_CODE_iload, QV_CODE_lload, QV_CODE_lload, QV_CODE_dload, QV_CODE_fload };
    return loads[kind];
}

enum ValueForm { CONSTANT, MEMORY, REGISTER };

// Host reference: dest op= value in the kind.
template <typename T> T apply(T a, long long v, int op)
{
    // Narrow operands are promoted to int and the result is cast back to T, so it wraps to the
    // width of the kind. T also decides the right shift: the byte 0xFB shifted by 1 gives -3 as
    // signed char and 125 as unsigned char. Any operation not listed ends in the default, so
    // callers must pass QV_OP_SHR as the only other one.
    switch (op) {
    case QV_OP_ADD: return (T)(a + (T)v);
    case QV_OP_SUB: return (T)(a - (T)v);
    case QV_OP_AND: return (T)(a & (T)v);
    case QV_OP_XOR: return (T)(a ^ (T)v);
    case QV_OP_OR: return (T)(a | (T)v);
    case QV_OP_SHL: return (T)(a << v);
    default: return (T)(a >> v);
    }
}

void host_exstore(int kind, int op, long long v, double fv)
{
    switch (kind) {
    case QV_VAR_char: g_target.v.c = apply<signed char>(g_target.v.c, v, op); break;
    case QV_VAR_uchar: g_target.v.uc = apply<unsigned char>(g_target.v.uc, v, op); break;
    case QV_VAR_short: g_target.v.s = apply<short>(g_target.v.s, v, op); break;
    case QV_VAR_ushort: g_target.v.us = apply<unsigned short>(g_target.v.us, v, op); break;
    case QV_VAR_int: g_target.v.i = apply<int>(g_target.v.i, v, op); break;
    case QV_VAR_uint: g_target.v.u = apply<unsigned int>(g_target.v.u, v, op); break;
    // Computed unsigned so that sums wrap instead of overflowing. A right shift would therefore
    // bring in zeros even for a negative value; the table test leaves out 64-bit shifts.
    case QV_VAR_int64: g_target.v.ll = (long long)apply<unsigned long long>((unsigned long long)g_target.v.ll, v, op); break;
    // For the floating kinds everything but QV_OP_ADD subtracts, so only add and sub may be
    // passed. The operand is narrowed to float first, as emit_value() and value_args() do.
    case QV_VAR_float: g_target.v.f = op == QV_OP_ADD ? g_target.v.f + (float)fv : g_target.v.f - (float)fv; break;
    default: g_target.v.d = op == QV_OP_ADD ? g_target.v.d + fv : g_target.v.d - fv; break;
    }
}

// The value of the kind: a constant, the argument at offset 4, or that
// argument in a register (two negations).
void emit_value(VmBuilder &b, int kind, int form, long long v, double fv)
{
    // A constant is pushed as its bit pattern: a double through lpush, a float as the 32 bits of
    // an int.
    if (form == CONSTANT) {
        if (kind == QV_VAR_double) {
            long long bits;
            memcpy(&bits, &fv, 8);
            b.op_long(QV_CODE_lpush, bits);
        } else if (kind == QV_VAR_float) {
            float f = (float)fv;
            int bits;
            memcpy(&bits, &f, 4);
            b.op_int(QV_CODE_ipush, bits);
        } else if (kind == QV_VAR_int64) {
            b.op_long(QV_CODE_lpush, v);
        } else {
            // Narrowing to int matches the host's cast to the kind: 0x1FFFFFFFF becomes -1 in
            // both.
            b.op_int(QV_CODE_ipush, (int)v);
        }
        return;
    }
    // Offset 0 holds the pointer to the target, so the value starts at 4.
    vm_arg(b, 4, load_of(kind));
    // Two negations give the value back, even for the smallest integer, but make it a computed
    // result instead of a plain memory operand.
    if (form == REGISTER) {
        int neg = kind == QV_VAR_double ? QV_CODE_dneg : kind == QV_VAR_float ? QV_CODE_fneg
                  : kind == QV_VAR_int64 ? QV_CODE_lneg : QV_CODE_ineg;
        b.op(neg);
        b.op(neg);
    }
}

void value_args(std::vector<uint32_t> &a, int kind, long long v, double fv)
{
    // Must choose the same width as emit_value() loads: two dwords for double and int64, one for
    // the rest. With a constant operand the argument is still passed, but the function does not
    // read it.
    if (kind == QV_VAR_double)
        push_arg(a, fv);
    else if (kind == QV_VAR_float)
        push_arg(a, (float)fv);
    else if (kind == QV_VAR_int64)
        push_arg(a, v);
    else
        push_arg(a, (int)v);
}

// Runs the generated code on g_target, keeps a copy, restores the same start value and lets
// host_exstore() do the operation. Comparing the whole structs checks the result and the guard
// bytes in one step.
TEST(InplaceOps, CompoundAssignmentTable)
{
    const long long inits[] = { 0x12345678, -5, 200, (long long)0xFFFFFFFF80000001ULL };
    // Covers zero, one in both directions, a negative that fits a signed byte (-11), values beyond
    // that range (200, 1000) and one wider than 32 bits.
    const long long values[] = { 0, 1, -1, -11, 200, 1000, 0x1FFFFFFFFLL };
    // All counts stay below 8, the width of the narrowest kind, so the host and the generated code
    // shift by the same amount.
    const long long counts[] = { 1, 3, 7 };
    const double reals[][2] = { { 1.5, 0.25 }, { -3, 7.75 }, { 1e10, -1 } };
    // uint64 is skipped because host_exstore() has no case for it and would treat it as a double.
    for (int kind = QV_VAR_char; kind <= QV_VAR_float; kind++) {
        if (kind == QV_VAR_uint64)
            continue;
        int isReal = kind == QV_VAR_double || kind == QV_VAR_float;
        // Relies on the order of the operation codes: SHL and SHR come last, which is what the
        // comparisons with QV_OP_SHL below use to tell shifts apart.
        for (int op = QV_OP_ADD; op <= QV_OP_SHR; op++) {
            // apply() has no case for these three; they would be computed as a right shift.
            if (op == QV_OP_MUL || op == QV_OP_DIV || op == QV_OP_MOD)
                continue;
            if (isReal && op != QV_OP_ADD && op != QV_OP_SUB)
                continue;
            if (kind == QV_VAR_int64 && op >= QV_OP_SHL)
                continue;
            int isShift = op >= QV_OP_SHL;
            for (int form = CONSTANT; form <= REGISTER; form++) {
                // The counts must match the tables: three pairs in reals, three shift counts and
                // seven integer values.
                int cases = isReal ? 3 : isShift ? 3 : 7;
                for (int k = 0; k < cases; k++) {
                    for (long long init : inits) {
                        long long v = isShift ? counts[k] : isReal ? 0 : values[k];
                        double fv = isReal ? reals[k][1] : 0;
                        double finit = isReal ? reals[k][0] : 0;
                        VmBuilder b;
                        b.op_int(QV_CODE_substk, 0);
                        // A shift count is an int; other values have the kind.
                        emit_value(b, isShift ? QV_VAR_int : kind, form, v, fv);
                        // The operand goes on the VM stack first and the destination address on
                        // top of it; exstore expects this order. The pop after it drops what
                        // exstore leaves, so the stack is empty at ret0.
                        vm_arg(b, 0, QV_CODE_iload);
                        b.op_bytes(QV_CODE_exstore, kind, op);
                        b.op(QV_CODE_pop);
                        b.op(QV_CODE_ret0);
                        VmFunction f;
                        // 12 bytes of arguments: 4 for the pointer and up to 8 for a double or
                        // int64 value.
                        ASSERT_TRUE(f.translate(b, 0, 12));
                        if (kind == QV_VAR_double)
                            reset_target(&finit, 8);
                        else if (kind == QV_VAR_float) {
                            float fi = (float)finit;
                            reset_target(&fi, 4);
                        } else
                            reset_target(&init, kind_size(kind));
                        std::vector<uint32_t> a;
                        // The address travels as one dword, so this works only where pointers are
                        // 32 bits wide.
                        push_arg(a, (int)(intptr_t)&g_target.v);
                        value_args(a, isShift ? QV_VAR_int : kind, v, fv);
                        THUNK_CALL c = f.run(a);
                        // The copy has to be taken before the reset, which overwrites the
                        // generated code's result.
                        Target got = g_target;
                        if (kind == QV_VAR_double)
                            reset_target(&finit, 8);
                        else if (kind == QV_VAR_float) {
                            float fi = (float)finit;
                            reset_target(&fi, 4);
                        } else
                            reset_target(&init, kind_size(kind));
                        // For example, a char start of 0x12345678 is 0x78, or 120. Adding 200,
                        // which is -56 as a signed char, must give 64 in both runs.
                        host_exstore(kind, op, v, fv);
                        EXPECT_EQ(memcmp(&got, &g_target, sizeof got), 0)
                            << "kind " << kind << " op " << op << " form " << form << " init " << init
                            << " value " << v << " / " << fv << "\n" << f.listing();
                        EXPECT_TRUE(c.savedOk);
                        // The function returns nothing, so a value left on the x87 stack would be
                        // a leak.
                        EXPECT_EQ(c.x87Depth, 0);
                    }
                }
            }
        }
    }
}

TEST(InplaceOps, ImmediateForms)
{
    // These cases check which encoding is chosen and are translated but not run. An immediate in
    // -128 to 127 fits the sign-extended byte form (83), while 200 needs the full form (81); 66 is
    // the operand-size prefix of the word operations.
    struct { int kind, op, k; const char *bytes; } cases[] = {
        { QV_VAR_short, QV_OP_ADD, 1, "66 FF" },        // inc word
        { QV_VAR_short, QV_OP_ADD, -11, "66 83" },      // add word, -11 with a byte immediate
        { QV_VAR_int, QV_OP_SUB, 200, "81" },            // sub dword, 200
        { QV_VAR_uint, QV_OP_SHR, 3, "C1" },             // shr dword, 3
        { QV_VAR_char, QV_OP_OR, 0, "80" },              // or byte, 0 stays
    };
    for (const auto &t : cases) {
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        b.op_int(QV_CODE_ipush, t.k);
        vm_arg(b, 0, QV_CODE_iload);
        b.op_bytes(QV_CODE_exstore, t.kind, t.op);
        b.op(QV_CODE_pop);
        b.op(QV_CODE_ret0);
        VmFunction f;
        ASSERT_TRUE(f.translate(b, 0, 4));
        // Searches the whole listing, so it proves that the bytes occur somewhere, not at which
        // instruction.
        EXPECT_NE(f.listing().find(t.bytes), std::string::npos) << f.listing();
    }
    // i |= 0 emits no operation on memory.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    b.op_int(QV_CODE_ipush, 0);
    vm_arg(b, 0, QV_CODE_iload);
    b.op_bytes(QV_CODE_exstore, QV_VAR_int, QV_OP_OR);
    b.op(QV_CODE_pop);
    b.op(QV_CODE_ret0);
    VmFunction f;
    ASSERT_TRUE(f.translate(b, 0, 4));
    // Opcode 83 with an "or" on a plain [register] has a second byte from 08 to 0F, so matching
    // its first digit covers every base register.
    EXPECT_EQ(f.listing().find("83 0"), std::string::npos) << f.listing();     // no or [r], imm8
}

TEST(InplaceOps, IncrementAndDecrementEveryKind)
{
    // Values at the carry and wrap edges. As int64, 0xFFFFFFFF must carry into the high dword when
    // incremented, and 0 must borrow from it when decremented. 0x7F and 0x7FFF wrap to the minimum
    // of char and short.
    const long long ints[] = { 0, -1, 0xFFFFFFFFLL, 0x7F, 0x7FFF, (long long)0x8000000000000000ULL };
    for (int kind : { QV_VAR_char, QV_VAR_short, QV_VAR_int, QV_VAR_int64, QV_VAR_double, QV_VAR_float }) {
        for (int inc = 0; inc <= 1; inc++) {
            for (long long init : ints) {
                VmBuilder b;
                b.op_int(QV_CODE_substk, 0);
                vm_arg(b, 0, QV_CODE_iload);
                // Unlike exstore, inc and dec are followed directly by ret0, with no pop.
                b.op_byte(inc ? QV_CODE_inc : QV_CODE_dec, kind);
                b.op(QV_CODE_ret0);
                VmFunction f;
                ASSERT_TRUE(f.translate(b, 0, 4));
                // The floating kinds start from the converted number, not from the bits of init.
                double d = (double)init;
                float fl = (float)init;
                if (kind == QV_VAR_double)
                    reset_target(&d, 8);
                else if (kind == QV_VAR_float)
                    reset_target(&fl, 4);
                else
                    reset_target(&init, kind_size(kind));
                std::vector<uint32_t> a;
                push_arg(a, (int)(intptr_t)&g_target.v);
                THUNK_CALL c = f.run(a);
                int step = inc ? 1 : -1;
                switch (kind) {
                case QV_VAR_char: EXPECT_EQ(g_target.v.c, (signed char)(init + step)); break;
                case QV_VAR_short: EXPECT_EQ(g_target.v.s, (short)(init + step)); break;
                case QV_VAR_int: EXPECT_EQ(g_target.v.i, (int)(init + step)); break;
                case QV_VAR_int64:
                    // Adding a step of -1 as unsigned is adding all ones, which wraps to the right
                    // answer: 0x8000000000000000 becomes 0x7FFFFFFFFFFFFFFF.
                    EXPECT_EQ(g_target.v.ll, (long long)((unsigned long long)init + (unsigned long long)step));
                    break;
                case QV_VAR_double: {
                    // volatile makes the host store the sum as a double, so extra x87 precision
                    // cannot spoil the exact comparison.
                    volatile double want = d + step;
                    EXPECT_EQ(g_target.v.d, want);
                    break;
                }
                default: {
                    // Rounding to float matters here: 0xFFFFFFFF starts as 4294967296, and one
                    // step up or down rounds back to that same number.
                    volatile float want = fl + step;
                    EXPECT_EQ(g_target.v.f, want);
                    break;
                }
                }
                EXPECT_TRUE(guards_intact(kind_size(kind))) << "kind " << kind << "\n" << f.listing();
                EXPECT_EQ(c.x87Depth, 0);
            }
        }
    }
}

TEST(InplaceOps, NegationAndComplement)
{
    // Integer: the argument in memory and in a register.
    for (int op : { QV_CODE_ineg, QV_CODE_inot }) {
        // INT32_MIN is its own negation in 32 bits; the expected value is computed unsigned to get
        // that wrap without signed overflow.
        for (int x : { 0, 5, -7, INT32_MIN }) {
            VmBuilder b;
            b.op_int(QV_CODE_substk, 0);
            vm_arg(b, 0, QV_CODE_iload);
            b.op(op);
            b.op(QV_CODE_ret4);
            VmFunction f;
            ASSERT_TRUE(f.translate(b, 0, 4));
            std::vector<uint32_t> a;
            push_arg(a, x);
            int want = op == QV_CODE_ineg ? (int)(0u - (unsigned)x) : ~x;
            EXPECT_EQ((int)f.run(a).outEax, want) << f.listing();
        }
    }
    // 64-bit: memory, pair, constant.
    for (int op : { QV_CODE_lneg, QV_CODE_lnot }) {
        // Shape 0 works on the argument in memory, shape 1 on a register pair made by two
        // negations, and shape 2 on a pushed constant.
        for (int shape = 0; shape < 3; shape++) {
            // A 64-bit negation has to pass a borrow from the low dword to the high one. 1 needs
            // the borrow, while -0x100000000 has a zero low dword and must not produce one.
            // INT64_MIN negates to itself.
            for (long long x : { 0LL, 1LL, -0x100000000LL, INT64_MIN, 0x123456789LL }) {
                VmBuilder b;
                b.op_int(QV_CODE_substk, 0);
                if (shape == 2) {
                    b.op_long(QV_CODE_lpush, x);
                } else {
                    vm_arg(b, 0, QV_CODE_lload);
                    if (shape == 1) {
                        b.op(QV_CODE_lneg);
                        b.op(QV_CODE_lneg);
                    }
                }
                b.op(op);
                b.op(QV_CODE_ret8);
                VmFunction f;
                ASSERT_TRUE(f.translate(b, 0, 8));
                std::vector<uint32_t> a;
                push_arg(a, x);
                THUNK_CALL c = f.run(a);
                // A 64-bit result comes back with its high dword in edx and its low dword in eax.
                long long got = (long long)(((unsigned long long)c.outEdx << 32) | c.outEax);
                long long want = op == QV_CODE_lneg ? (long long)(0 - (unsigned long long)x) : ~x;
                EXPECT_EQ(got, want) << "shape " << shape << " " << x << "\n" << f.listing();
            }
        }
    }
    // Floating: memory, on the x87 stack, constant.
    for (int isDouble = 0; isDouble <= 1; isDouble++) {
        for (int shape = 0; shape < 3; shape++) {
            // -2.5 is exact as a float and as a double, so both precisions can be compared with
            // 2.5 without a tolerance.
            double x = -2.5;
            VmBuilder b;
            b.op_int(QV_CODE_substk, 0);
            int neg = isDouble ? QV_CODE_dneg : QV_CODE_fneg;
            if (shape == 2) {
                if (isDouble) {
                    long long bits;
                    memcpy(&bits, &x, 8);
                    b.op_long(QV_CODE_lpush, bits);
                } else {
                    float f = (float)x;
                    int bits;
                    memcpy(&bits, &f, 4);
                    b.op_int(QV_CODE_ipush, bits);
                }
            } else {
                vm_arg(b, 0, isDouble ? QV_CODE_dload : QV_CODE_fload);
                // Two negations restore -2.5 but leave it as a computed value, so the final one
                // works on the x87 stack instead of on memory.
                if (shape == 1) {
                    b.op(neg);
                    b.op(neg);
                }
            }
            b.op(neg);
            b.op(isDouble ? QV_CODE_retd : QV_CODE_retf);
            VmFunction f;
            ASSERT_TRUE(f.translate(b, 0, 8));
            std::vector<uint32_t> a;
            if (isDouble)
                push_arg(a, x);
            else
                push_arg(a, (float)x);
            THUNK_CALL c = f.run(a);
            // The result is returned in st0, so exactly one x87 entry must remain.
            EXPECT_EQ(c.x87Depth, 1);
            EXPECT_EQ(c.st0Out, 2.5) << "shape " << shape << "\n" << f.listing();
        }
    }
}

TEST(InplaceOps, NegateVariableInPlace)
{
    // x = -x; return x;  becomes one neg dword on the argument.
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_iload);
    b.op(QV_CODE_ineg);
    // The negated value is already on the stack; the bare address goes above it, which is the
    // order istore takes.
    b.op_int(QV_CODE_argpush, 0);
    b.op(QV_CODE_istore);
    b.op(QV_CODE_pop);
    vm_arg(b, 0, QV_CODE_iload);
    b.op(QV_CODE_ret4);
    VmFunction f;
    f.edt->optimize_val = 1;    // x stays in memory, not in a register variable
    ASSERT_TRUE(f.translate(b, 0, 4));
    std::string code = f.listing();
    // The digit after F7 tells the operand form: 58 to 5F is neg on memory with a byte
    // displacement from a register, D8 to DF is neg on a register.
    EXPECT_NE(code.find("F7 5"), std::string::npos) << code;       // neg dword [arg]
    EXPECT_EQ(code.find("F7 D"), std::string::npos) << code;       // no neg of a register
    std::vector<uint32_t> a;
    push_arg(a, 41);
    EXPECT_EQ((int)f.run(a).outEax, -41) << code;
}

}  // namespace

namespace {

// A float or double whose bits a chained store left in registers is
// negated through a temporary slot of the frame, never below esp.
TEST(InplaceOps, NegationOfBitsHeldInRegisters)
{
    for (int isDouble = 0; isDouble <= 1; isDouble++) {
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        // 6.25 is exact in both precisions, so the checks at the end can compare for equality.
        double x = 6.25;
        if (isDouble) {
            long long bits;
            memcpy(&bits, &x, 8);
            b.op_long(QV_CODE_lpush, bits);
        } else {
            float f = (float)x;
            int bits;
            memcpy(&bits, &f, 4);
            b.op_int(QV_CODE_ipush, bits);
        }
        vm_arg(b, 0, QV_CODE_iload);
        // The store is followed at once by a load with no new address pushed, so the load uses the
        // address that the store leaves on the stack.
        b.op(isDouble ? QV_CODE_dstore : QV_CODE_fstore);
        b.op(isDouble ? QV_CODE_dload : QV_CODE_fload);     // reuses the stored registers
        b.op(isDouble ? QV_CODE_dneg : QV_CODE_fneg);
        b.op(isDouble ? QV_CODE_retd : QV_CODE_retf);
        VmFunction f;
        ASSERT_TRUE(f.translate(b, 0, 4));
        std::string code = f.listing();
        // 24 is the address byte for a base of esp, and F8 and FC are the displacements -8 and -4.
        // Memory below esp is not reserved and may be overwritten at any moment, for example by a
        // signal handler.
        EXPECT_EQ(code.find("24 F8"), std::string::npos) << code;      // no [esp-8]
        EXPECT_EQ(code.find("24 FC"), std::string::npos) << code;      // no [esp-4]
        // Cleared first, so that 6.25 found there afterwards must come from the store.
        memset(&g_target, 0, sizeof g_target);
        std::vector<uint32_t> a;
        push_arg(a, (int)(intptr_t)&g_target.v);
        THUNK_CALL c = f.run(a);
        EXPECT_EQ(c.st0Out, -6.25) << code;
        // The stored variable has to keep its positive value: the sign is changed in the
        // temporary, not in the destination.
        EXPECT_EQ(isDouble ? g_target.v.d : (double)g_target.v.f, 6.25) << code;
    }
}

}  // namespace
