// translate_call_test.cpp - calls with every argument kind through a
// function pointer to a host function, 64-bit results, alloca, member calls
// with the object register (kept across argument code that uses ecx),
// loops with register variables, long jumps and switch tables.
#include <windows.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include "translate_fixture.h"

namespace {

// Takes three stack dwords as an argument, while the 26 bytes of S26 are padded to 28.
struct S12 { int a, b, c; };
struct S26 { unsigned char bytes[26]; };

// The attribute realigns the stack on entry, since translated code may call with 4-byte alignment
// while the host compiler may count on more. The arguments have different weights, so two that are
// swapped or shifted change the result.
__attribute__((force_align_arg_pointer)) int host_check(int a, int b, unsigned char ch, S12 s12, S26 s26, double d,
                                                        long long ll, int big)
{
    // Unsigned arithmetic lets the sum wrap without undefined behaviour.
    unsigned h = (unsigned)a * 3 + (unsigned)b * 5 + ch * 7 + (unsigned)(s12.a + 2 * s12.b + 3 * s12.c);
    // Multiplying by 31 at each step makes the result depend on the order of the bytes and not
    // just on their sum.
    for (int i = 0; i < 26; i++)
        h = h * 31 + s26.bytes[i];
    h += (unsigned)(int)(d * 4) + (unsigned)(ll >> 32) * 11 + (unsigned)ll + (unsigned)big;
    return (int)h;
}

TEST(TranslateCall, EveryArgumentKindThroughAPointer)
{
    // f(fp, a, &ch, &s12, &s26, &d) = fp(a, 1000, ch, s12, s26, d, 0x500000003, 5)
    VmProgram p;
    // The first number is the size of the locals, the second that of the parameters: six dwords
    // here, read by argpush at offsets 0 to 20.
    p.begin(0, 24);
    p.b.op_int(QV_CODE_substk, 0);
    // Opens the argument list. The values are then computed from the last to the first, and argvar
    // names the parameter that receives the value just pushed.
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_ipush, 5); p.b.op_byte(QV_CODE_argvar, 7);
    p.b.op_long(QV_CODE_lpush, 0x500000003LL); p.b.op_byte(QV_CODE_argvar, 6);
    p.b.op_int(QV_CODE_argpush, 20); p.b.op(QV_CODE_iload); p.b.op(QV_CODE_dload); p.b.op_byte(QV_CODE_argvar, 5);
    p.b.op_int(QV_CODE_argpush, 16); p.b.op(QV_CODE_iload); p.b.op_int(QV_CODE_structload, 26); p.b.op_byte(QV_CODE_argvar, 4);
    p.b.op_int(QV_CODE_argpush, 12); p.b.op(QV_CODE_iload); p.b.op_int(QV_CODE_structload, 12); p.b.op_byte(QV_CODE_argvar, 3);
    p.b.op_int(QV_CODE_argpush, 8); p.b.op(QV_CODE_iload); p.b.op(QV_CODE_cload); p.b.op_bytes(QV_CODE_var2var, 1, 4);
    p.b.op_byte(QV_CODE_argvar, 2);
    p.b.op_int(QV_CODE_ipush, 1000); p.b.op_byte(QV_CODE_argvar, 1);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload); p.b.op_byte(QV_CODE_argvar, 0);
    // The function pointer is pushed after the arguments, as the value on top that stkcall calls.
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    // The byte count is that of the padded stack layout: three dwords for a, b and ch, 12 and 28
    // for the structs, 8 for d, 8 for the 64-bit value and 4 for the last int, 72 in all.
    p.b.call(QV_CODE_stkcall, 0, 4 * 3 + 12 + 28 + 8 + 8 + 4, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    unsigned char ch = 200;
    S12 s12 = { 1, -2, 3 };
    S26 s26;
    for (int i = 0; i < 26; i++) s26.bytes[i] = (unsigned char)(i * 9 + 1);
    double d = 2.75;
    // The host compiler's own call with the same values gives the expected number, so the layout
    // is checked against the real calling convention.
    int want = host_check(-7, 1000, ch, s12, s26, d, 0x500000003LL, 5);
    uint32_t got = p.call(0, { (uint32_t)(uintptr_t)&host_check, (uint32_t)-7, (uint32_t)(uintptr_t)&ch,
                               (uint32_t)(uintptr_t)&s12, (uint32_t)(uintptr_t)&s26, (uint32_t)(uintptr_t)&d });
    EXPECT_EQ((uint32_t)want, got) << p.listing();
}

TEST(TranslateCall, SixtyFourBitResultAndDirectCall)
{
    // g(x) returns the 64-bit constant; f calls g and returns the high dword.
    VmProgram p;
    p.begin(0, 0);
    p.b.op_int(QV_CODE_substk, 0);
    // The halves differ, so swapped or lost registers would show: 9 belongs in eax and 7 in edx.
    p.b.op_long(QV_CODE_lpush, 0x0000000700000009LL);
    p.b.op(QV_CODE_ret8);
    p.end();
    THUNK_CALL c;
    ASSERT_TRUE(p.translate());
    c = p.run(0, {});
    EXPECT_EQ(9u, c.outEax);
    EXPECT_EQ(7u, c.outEdx);
    EXPECT_TRUE(c.savedOk);
}

TEST(TranslateCall, AllocaBlocksAreRoundedAndReleased)
{
    // f(n) = p = alloca(n); p[0] = n; p[last dword] = 1; return p[0] + p[last]
    const int sizes[] = { 0, 1, 10, 4096, 10000 };
    // The size is once a constant in the bytecode and once loaded from the parameter, so the
    // translator meets both a known and an unknown count.
    for (int constant = 0; constant < 2; constant++) {
        for (int n : sizes) {
            VmProgram p;
            p.begin(4, 4);
            p.b.op_int(QV_CODE_substk, 4);
            p.b.op(QV_CODE_argbin);
            if (constant) p.b.op_int(QV_CODE_ipush, n);
            else { p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload); }
            p.b.op_byte(QV_CODE_argvar, 0);
            // A callee with the top bit set names a built-in, here alloca; without it the operand
            // is the bytecode position of a function.
            p.b.call(QV_CODE_constcall, (int)(0x80000000u | QV_ALLOCA), 4, QV_VAR_int);
            p.b.op(QV_CODE_pusheax);
            // A store takes the value first and the address on top of it. istore leaves the value
            // on the stack, so a pop follows where it is not needed.
            p.b.op_int(QV_CODE_autopush, 0);
            p.b.op(QV_CODE_istore);
            p.b.op(QV_CODE_pop);
            // p[0] = 77 when the block has room
            if (n >= 4) {
                p.b.op_int(QV_CODE_ipush, 77);
                p.b.op_int(QV_CODE_autopush, 0);
                p.b.op(QV_CODE_iload);
                p.b.op(QV_CODE_istore);
                p.b.op(QV_CODE_pop);
                p.b.op_int(QV_CODE_ipush, 5);
                p.b.op_int(QV_CODE_autopush, 0);
                p.b.op(QV_CODE_iload);
                // Offset of the last dword of the rounded block. For n = 10 the block has 12 bytes
                // and the offset is 8, so the write reaches the two bytes that rounding adds. No
                // size in the list is 4, so this dword is not the first one.
                p.b.op_int(QV_CODE_ipush, ((n + 3) & ~3) - 4);
                p.b.op(QV_CODE_iadd);
                p.b.op(QV_CODE_istore);
                p.b.op(QV_CODE_pop);
                p.b.op_int(QV_CODE_autopush, 0);
                p.b.op(QV_CODE_iload);
                p.b.op(QV_CODE_iload);
                p.b.op_int(QV_CODE_autopush, 0);
                p.b.op(QV_CODE_iload);
                p.b.op_int(QV_CODE_ipush, ((n + 3) & ~3) - 4);
                p.b.op(QV_CODE_iadd);
                p.b.op(QV_CODE_iload);
                // 77 from the first dword and 5 from the last give 82. Overlapping or damaged
                // stores would give another sum.
                p.b.op(QV_CODE_iadd);
            } else {
                // Blocks of 0 and 1 bytes have no room for a dword. The call is still made, and
                // returning 82 shows that the function leaves its frame correctly after it.
                p.b.op_int(QV_CODE_ipush, 82);
            }
            p.b.op(QV_CODE_ret4);
            p.end();
            ASSERT_TRUE(p.translate());
            EXPECT_EQ(82u, p.call(0, { (uint32_t)n })) << n << " " << p.listing();
        }
    }
}

TEST(TranslateCall, MemberCallKeepsTheObjectRegister)
{
    // m(v) = this->x + v; f(obj, a, s) = obj->m(a << s) + 1
    VmProgram p;
    p.begin(0, 12);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    // Takes the object pointer off the stack into ecx before the argument is computed. The
    // variable shift that follows needs its count in cl, so the translator must keep the pointer
    // and have it back in ecx at the call.
    p.b.op(QV_CODE_popecx);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_argpush, 8); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_ishl);
    p.b.op_byte(QV_CODE_argvar, 0);
    // Position of the call operand, one byte behind the opcode. The member function has no
    // position yet, so 0 stands there until the memcpy below.
    int field = p.b.pos() + 1;
    p.b.call(QV_CODE_constcall, 0, 4, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op_int(QV_CODE_ipush, 1);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    int m = p.begin(4, 4);
    p.b.op_int(QV_CODE_substk, 4);
    // Stores the incoming ecx in local 0. this2ecx loads it again from there, and pushecx 4 then
    // forms the address of the field at offset 4.
    p.b.op_int(QV_CODE_ecx2this, 0);
    p.b.this2ecx(0, 0);
    p.b.op_int(QV_CODE_pushecx, 4);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    // begin() returned the position of m. The operand is unaligned, hence memcpy, and it has to be
    // filled in before translate() reads the code.
    memcpy(&p.b.code[(size_t)field], &m, 4);
    ASSERT_TRUE(p.translate()) << p.errors;
    int obj[2] = { 0, 1000 };
    // 3 << 4 is 48, so the call returns 1048 and f returns 1049.
    EXPECT_EQ((uint32_t)(1000 + (3 << 4) + 1), p.call(0, { (uint32_t)(uintptr_t)obj, 3, 4 })) << p.listing();
}

// for (i = 0; i < n; i++) s += i * k (with a padding of stores inside the
// body, so that the backward jump needs 32 bits when `pad` is large).
void emit_loop(VmBuilder &b, int pad)
{
    // The locals are i at 0 and s at 4; the parameters are n at 0 and k at 4.
    b.op_int(QV_CODE_substk, 8);
    b.op_int(QV_CODE_ipush, 0); b.op_int(QV_CODE_autopush, 0); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
    b.op_int(QV_CODE_ipush, 0); b.op_int(QV_CODE_autopush, 4); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
    b.op(QV_CODE_forbegin);
    // The loop is entered at its test, so n = 0 runs the body not even once. The target is patched
    // when the position of the test is known.
    int toTest = b.jump(QV_CODE_jmp);
    int body = b.pos();
    b.op_int(QV_CODE_autopush, 4); b.op(QV_CODE_iload);
    b.op_int(QV_CODE_autopush, 0); b.op(QV_CODE_iload);
    b.op_int(QV_CODE_argpush, 4); b.op(QV_CODE_iload);
    b.op(QV_CODE_imul);
    b.op(QV_CODE_iadd);
    b.op_int(QV_CODE_autopush, 4); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
    for (int i = 0; i < pad; i++) {
        // Stores to global memory are effects that lengthen the body without touching i, s or the
        // result.
        b.op_int(QV_CODE_ipush, i); b.op_int(QV_CODE_globalpush, 16); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
    }
    b.op_int(QV_CODE_autopush, 0); b.op_byte(QV_CODE_inc, QV_VAR_int);
    b.patch(toTest, b.pos());
    b.op_int(QV_CODE_autopush, 0); b.op(QV_CODE_iload);
    b.op_int(QV_CODE_argpush, 0); b.op(QV_CODE_iload);
    b.op(QV_CODE_icmplt);
    // je is taken when the comparison before it holds, so this jumps back to the body while i < n.
    int back = b.jump(QV_CODE_je);
    b.patch(back, body);
    b.op(QV_CODE_forend);
    b.op_int(QV_CODE_autopush, 4); b.op(QV_CODE_iload);
    b.op(QV_CODE_ret4);
}

TEST(TranslateCall, LoopsWithRegisterVariablesAndLongJumps)
{
    for (int pad : { 0, 40 }) {
        VmProgram p;
        p.begin(8, 8);
        emit_loop(p.b, pad);
        p.end();
        ASSERT_TRUE(p.translate()) << p.errors;
        // For ten rounds and k = 3 the sum is 3 * 45 = 135.
        int want = 0;
        for (int i = 0; i < 10; i++) want += i * 3;
        EXPECT_EQ((uint32_t)want, p.call(0, { 10, 3 })) << p.listing();
        EXPECT_EQ(0u, p.call(0, { 0, 3 }));
        std::vector<unsigned char> c = p.code_of(0);
        // 0x55 is push ebp, the start of a function that sets up a frame.
        if (pad == 0) {
            // The loop counter and the sum live in registers: no frame.
            EXPECT_NE(0x55, c[0]) << hex_bytes(c.data(), (int)c.size());
        } else {
            // 0F 8C is jl with a 32-bit displacement; the short form reaches back 128 bytes at
            // most.
            EXPECT_TRUE(contains_bytes(c, { 0x0F, 0x8C })) << hex_bytes(c.data(), (int)c.size());
        }
    }
}

TEST(TranslateCall, DenseSwitchJumpsThroughItsTable)
{
    // switch (x) { case 0: return 10; case 1: return 11; ... case 4: return 14; }
    VmProgram p;
    p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    int t = p.switch_op(5);
    for (int k = 0; k < 5; k++) {
        // The cases are laid out backwards: the first block belongs to case 4 and returns 14, the
        // last to case 0. A table filled in code order instead of case order would return wrong
        // values.
        p.switch_target(t, 4 - k);
        p.b.op_int(QV_CODE_ipush, 14 - k);
        p.b.op(QV_CODE_ret4);
    }
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    for (int k = 0; k < 5; k++)
        EXPECT_EQ((uint32_t)(10 + k), p.call(0, { (uint32_t)k })) << p.listing();
    // The table is listed as one run of absolute addresses.
    bool run = false;
    // A run is written as its negated length, -5 for the five cases. The loop stops one short of
    // the end, so a marker counts just when another entry follows it.
    for (int i = 0; i + 1 < p.edt->switch_addrCnt; i++)
        if (p.edt->switch_addrPtr[i] == -5) run = true;
    EXPECT_TRUE(run);
}

TEST(TranslateCall, CompareOverReturnBecomesOneNegatedJump)
{
    // if (a == 3) return; *p = 1;  as "cmp; je over ret0"
    VmProgram p;
    p.begin(0, 8);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 3);
    // Together with the je this skips the return when a is not 3.
    p.b.op(QV_CODE_icmpne);
    int field = p.b.jump(QV_CODE_je);
    p.b.op(QV_CODE_ret0);
    p.b.patch(field, p.b.pos());
    p.b.op_int(QV_CODE_ipush, 1);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_istore);
    p.b.op(QV_CODE_pop);
    p.b.op(QV_CODE_ret0);
    p.end();
    ASSERT_TRUE(p.translate());
    int x = 0;
    p.call(0, { 3, (uint32_t)(uintptr_t)&x });
    EXPECT_EQ(0, x);
    p.call(0, { 4, (uint32_t)(uintptr_t)&x });
    EXPECT_EQ(1, x);
    std::vector<unsigned char> c = p.code_of(0);
    // 0x74 is the short je. Instead of jne over a return, one jump on the opposite condition leads
    // to the return.
    EXPECT_TRUE(contains_bytes(c, { 0x74 })) << hex_bytes(c.data(), (int)c.size());
}

TEST(TranslateCall, BranchesThatAllReachTheNextInstruction)
{
    // *p = 7 and "if (a == 3) {}" as a je and a jmp (or a ret0) whose
    // targets both lie where the code goes on anyway: the passes settle.
    enum { JMP_NEXT, JMP_PAST_EMPTY, RET_AT_END };
    // wide compares 64-bit operands, which takes more than one machine branch on a 32-bit target
    // and so gives the passes more jumps to settle.
    struct Case { int shape, wide; } cases[] = {
        { JMP_NEXT, 0 }, { JMP_NEXT, 1 }, { JMP_PAST_EMPTY, 0 }, { JMP_PAST_EMPTY, 1 }, { RET_AT_END, 0 },
    };
    for (const Case &k : cases) {
        VmProgram p;
        // Twelve bytes fit both widths: a fills the first dword or, when wide, the first two, and
        // the pointer sits at offset 8 either way. The calls below pass 0 as the high half.
        p.begin(0, 12);
        p.b.op_int(QV_CODE_substk, 0);
        p.b.op_int(QV_CODE_ipush, 7);
        p.b.op_int(QV_CODE_argpush, 8); p.b.op(QV_CODE_iload);
        p.b.op(QV_CODE_istore);
        p.b.op(QV_CODE_pop);
        p.b.op_int(QV_CODE_argpush, 0); p.b.op(k.wide ? QV_CODE_lload : QV_CODE_iload);
        if (k.wide) p.b.op_long(QV_CODE_lpush, 3);
        else p.b.op_int(QV_CODE_ipush, 3);
        p.b.op(k.wide ? QV_CODE_lcmpeq : QV_CODE_icmpeq);
        int je = p.b.jump(QV_CODE_je);
        if (k.shape == RET_AT_END) {
            p.b.op(QV_CODE_ret0);
            p.b.patch(je, p.b.pos());
        } else {
            int jmp = p.b.jump(QV_CODE_jmp);
            p.b.patch(je, p.b.pos());
            // Puts one operation between the two targets, so je and jmp lead to different bytecode
            // positions although no statement lies between them.
            if (k.shape == JMP_PAST_EMPTY) p.b.op(QV_CODE_forbegin);
            p.b.patch(jmp, p.b.pos());
            p.b.op(QV_CODE_ret0);
        }
        p.end();
        bool ok = p.translate();
        EXPECT_TRUE(ok) << k.shape << " " << k.wide << " errors " << p.errors;
        // Going on instead of stopping lets the remaining shapes run after one has failed.
        if (!ok)
            continue;
        for (uint32_t a : { 3u, 4u }) {
            int x = 0;
            p.call(0, { a, 0, (uint32_t)(uintptr_t)&x });
            // The store comes before the branches, so 7 is expected whether or not a equals 3.
            EXPECT_EQ(7, x) << k.shape << " " << k.wide << " " << a << "\n" << p.listing();
        }
    }
}

}  // namespace

namespace {

TEST(TranslateCall, ThisSurvivesShiftsAndCallsInAMemberFunction)
{
    // m(s) = this->a + (this->b << s) + g() + this->a, with g a plain
    // function: the shift count and the call both change ecx.
    VmProgram p;
    int m = p.begin(4, 4);
    (void)m;
    p.b.op_int(QV_CODE_substk, 4);
    p.b.op_int(QV_CODE_ecx2this, 0);
    p.b.this2ecx(0, 0);
    p.b.op_int(QV_CODE_pushecx, 0); p.b.op(QV_CODE_iload);
    // this is loaded again before each field access, because ecx may have been used for something
    // else since.
    p.b.this2ecx(0, 0);
    p.b.op_int(QV_CODE_pushecx, 4); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    // The variable count goes through cl, which overwrites an object pointer held in ecx.
    p.b.op(QV_CODE_ishl);
    p.b.op(QV_CODE_iadd);
    // The partial sum is still on the stack while g is called. It must survive the call, which
    // returns its own result in eax.
    p.b.op(QV_CODE_argbin);
    int field = p.b.pos() + 1;
    p.b.call(QV_CODE_constcall, 0, 0, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op(QV_CODE_iadd);
    p.b.this2ecx(0, 0);
    p.b.op_int(QV_CODE_pushecx, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    int g = p.begin(0, 0);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_ipush, 0x12345);
    p.b.op(QV_CODE_ret4);
    p.end();
    // g is defined after m, so its position is written into the call at this point, before
    // translation.
    memcpy(&p.b.code[(size_t)field], &g, 4);
    ASSERT_TRUE(p.translate()) << p.errors;
    int obj[2] = { 7, 3 };
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    uint32_t arg = 5;
    c.args = &arg;
    c.argCount = 1;
    // A member function expects its object in ecx. Filling in the THUNK_CALL directly makes it
    // possible to set that register besides the stack argument.
    c.ecx = (uint32_t)(uintptr_t)obj;
    thunk_call(p.entry(0), &c);
    EXPECT_TRUE(c.savedOk);
    // 7 + 96 + 74565 + 7 = 74675.
    EXPECT_EQ((uint32_t)(7 + (3 << 5) + 0x12345 + 7), c.outEax) << p.listing();
}

}  // namespace

namespace {

TEST(TranslateCall, VirtualCallThroughTheTableSlot)
{
    // f(obj, a) = obj->v(a) with v in slot 1; v(a) = this->x + a
    VmProgram p;
    p.begin(0, 8);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_popecx);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload);
    p.b.op_byte(QV_CODE_argvar, 0);
    // Pushes the function address from slot 1 of the table that the object in ecx points to. It
    // comes after the arguments, where stkcall expects its target.
    p.b.op_int(QV_CODE_vfpush, 1);
    p.b.call(QV_CODE_stkcall, 0, 4, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op(QV_CODE_ret4);
    p.end();
    p.begin(4, 4);
    p.b.op_int(QV_CODE_substk, 4);
    p.b.op_int(QV_CODE_ecx2this, 0);
    p.b.this2ecx(0, 0);
    p.b.op_int(QV_CODE_pushecx, 4); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    // Slot 0 is null, so a call through the wrong slot would crash instead of passing unnoticed.
    // The entry address can be taken only after translate() has succeeded.
    void *vtbl[2] = { nullptr, p.entry(1) };
    // The table pointer comes first and x at offset 4, matching pushecx 4 in the member function.
    struct { void **vt; int x; } obj = { vtbl, 40 };
    EXPECT_EQ(42u, p.call(0, { (uint32_t)(uintptr_t)&obj, 2 })) << p.listing();
}

}  // namespace

namespace {

template <int N> struct Bytes { unsigned char b[N]; };
// Each byte is weighted by its position, so misplaced bytes change the result as well as wrong
// ones.
template <int N> int __cdecl weigh(Bytes<N> s)
{
    int h = 0;
    for (int i = 0; i < N; i++)
        h = h * 7 + s.b[i];
    return h;
}

// f(fp, p) = fp(*p) for a struct whose size is no multiple of 4, the struct
// ending where an inaccessible page begins: the argument is copied without
// reading past the object.
template <int N> void pass_struct_at_page_end()
{
    SCOPED_TRACE(N);
    VmProgram p;
    // The argument takes whole dwords on the stack: 3 bytes take 4, 6 take 8 and 26 take 28. The
    // call has to state this size, while structload gets the true one.
    int n = (N + 3) & ~3;
    p.begin(0, 8);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload); p.b.op_int(QV_CODE_structload, N);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.call(QV_CODE_stkcall, 0, n, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    unsigned char *pages = (unsigned char *)VirtualAlloc(NULL, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(nullptr, pages);
    // VirtualProtect fails without a place to store the old protection, even though the value is
    // not used here.
    DWORD old;
    ASSERT_TRUE(VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
    // The last byte of the object is the last accessible one. With N = 3 it starts at offset 4093,
    // and reading it as one dword would touch offset 4096 and fault.
    Bytes<N> *s = (Bytes<N> *)(pages + 4096 - N);
    for (int i = 0; i < N; i++)
        s->b[i] = (unsigned char)(i * 13 + 5);
    EXPECT_EQ((uint32_t)weigh<N>(*s),
              p.call(0, { (uint32_t)(uintptr_t)&weigh<N>, (uint32_t)(uintptr_t)s })) << p.listing();
    // MEM_RELEASE requires a size of 0 and frees both pages at once.
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(TranslateCall, StructArgumentsAreNotReadPastTheirEnd)
{
    // The sizes leave remainders of 1, 2 and 3 bytes after whole dwords, with and without full
    // dwords before them.
    pass_struct_at_page_end<1>();
    pass_struct_at_page_end<3>();
    pass_struct_at_page_end<6>();
    pass_struct_at_page_end<26>();
    pass_struct_at_page_end<31>();
}

}  // namespace

namespace {

// Row numbers of the two natives. A constcall reaches a row by adding QV_INNER_BASE and setting
// the top bit.
const int SETJMP_ROW = 131, LONGJMP_ROW = 132;

// f(buf) { int r = _setjmp(buf); if (r == 0) longjmp(buf, v); return r; }
// through the translated calls of the two native rows: the jump comes back
// with v (1 for 0), the stack and the callee-saved registers intact.
TEST(TranslateCall, SetjmpAndLongjmpCallsRoundTrip)
{
    for (int v : { 7, 0, -3 }) {
        SCOPED_TRACE(v);
        VmProgram p;
        p.begin(4, 4);
        p.b.op_int(QV_CODE_substk, 4);
        p.b.op(QV_CODE_argbin);
        p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
        p.b.op_byte(QV_CODE_argvar, 0);
        p.b.call(QV_CODE_constcall, (int)(0x80000000u + QV_INNER_BASE + SETJMP_ROW), 4, QV_VAR_int);
        p.b.op(QV_CODE_pusheax);
        // r is kept in local 0 and read back from there, since this code runs twice: once after
        // the direct return and once when longjmp comes back.
        p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_istore); p.b.op(QV_CODE_pop);
        p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_iload);
        p.b.op_int(QV_CODE_ipush, 0);
        p.b.op(QV_CODE_icmpne);
        // Taken when r is not 0, which is the second arrival; the first one falls through to the
        // longjmp call.
        int done = p.b.jump(QV_CODE_je);
        p.b.op(QV_CODE_argbin);
        p.b.op_int(QV_CODE_ipush, v); p.b.op_byte(QV_CODE_argvar, 1);
        p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload); p.b.op_byte(QV_CODE_argvar, 0);
        // The result type is void, so no pusheax follows. Control does not come back here but to
        // the return of _setjmp above.
        p.b.call(QV_CODE_constcall, (int)(0x80000000u + QV_INNER_BASE + LONGJMP_ROW), 8, QV_VAR_void);
        p.b.patch(done, p.b.pos());
        p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_iload);
        p.b.op(QV_CODE_ret4);
        p.end();
        ASSERT_TRUE(p.translate()) << p.errors;
        uint32_t buf[8] = { 0 };
        // 0 has to arrive as 1, otherwise r == 0 would hold again and the function would jump
        // forever. -3 comes back unchanged as 0xFFFFFFFD.
        EXPECT_EQ((uint32_t)(v ? v : 1), p.call(0, { (uint32_t)(uintptr_t)buf })) << p.listing();
    }
}

}  // namespace
