// translate_frame_test.cpp - frames and register variables: variables kept
// in ebx/esi/edi, frameless functions, frames forced by pushes of their
// own, aligned frames, probed large frames, filled locals and callee-pops
// returns.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include "translate_fixture.h"
#include "compiler/interfaces.h"

namespace {

// A loop over a local counter i (weight 10) with a result local: both in
// registers; i++ becomes inc ebx.
TEST(TranslateFrame, LoopCounterLivesInARegister)
{
    VmProgram p;
    p.begin(8, 4);
    p.b.op_int(QV_CODE_substk, 8);
    p.b.op_int(QV_CODE_ipush, 0); p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_istore); p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_ipush, 1); p.b.op_int(QV_CODE_autopush, 4); p.b.op(QV_CODE_istore); p.b.op(QV_CODE_pop);
    p.b.op(QV_CODE_forbegin);
    int test = p.b.jump(QV_CODE_jmp);
    int body = p.b.pos();
    // r = (r ^ i) << 1
    p.b.op_int(QV_CODE_autopush, 4); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_ixor);
    p.b.op_int(QV_CODE_ipush, 1); p.b.op(QV_CODE_ishl);
    p.b.op_int(QV_CODE_autopush, 4); p.b.op(QV_CODE_istore); p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_autopush, 0); p.b.op_byte(QV_CODE_inc, QV_VAR_int);
    p.b.patch(test, p.b.pos());
    p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_icmplt);
    p.b.patch(p.b.jump(QV_CODE_je), body);
    p.b.op(QV_CODE_forend);
    p.b.op_int(QV_CODE_autopush, 4); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    for (int n : { 0, 1, 5, 12 }) {
        unsigned r = 1;
        for (int i = 0; i < n; i++) { r ^= (unsigned)i; r <<= 1; }
        EXPECT_EQ(r, p.call(0, { (uint32_t)n })) << n << "\n" << p.listing();
    }
    std::vector<unsigned char> c = p.code_of(0);
    EXPECT_TRUE(contains_bytes(c, { 0x43 })) << hex_bytes(c.data(), (int)c.size());    // inc ebx
    EXPECT_EQ(0x53, c[0]) << "frameless, ebx saved first";
}

// Register-variable instruction forms on a short in esi and a char in ebx.
TEST(TranslateFrame, NarrowRegisterVariables)
{
    // short s = arg; char ch = arg2; three uses each; s += 3; ch += 200;
    // return s * 1000 + (unsigned char)ch
    VmProgram p;
    p.begin(4, 8);
    p.b.op_int(QV_CODE_substk, 4);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_sstore); p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_autopush, 2); p.b.op(QV_CODE_cstore); p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_ipush, 3);
    p.b.op_int(QV_CODE_autopush, 0); p.b.byte(QV_CODE_exstore); p.b.byte(QV_VAR_short); p.b.byte(QV_OP_ADD); p.b.byte(QV_CODE_exstore);
    p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_ipush, 200);
    p.b.op_int(QV_CODE_autopush, 2); p.b.byte(QV_CODE_exstore); p.b.byte(QV_VAR_char); p.b.byte(QV_OP_ADD); p.b.byte(QV_CODE_exstore);
    p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_sload); p.b.op_bytes(QV_CODE_var2var, 2, 4);
    p.b.op_int(QV_CODE_ipush, 1000); p.b.op(QV_CODE_imul);
    p.b.op_int(QV_CODE_autopush, 2); p.b.op(QV_CODE_cload); p.b.op_bytes(QV_CODE_var2var, 1, 4);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    short s = 7;
    unsigned char ch = 100;
    s += 3;
    ch = (unsigned char)(ch + 200);
    EXPECT_EQ((uint32_t)(s * 1000 + ch), p.call(0, { 7, 100 })) << p.listing();
}

TEST(TranslateFrame, BlockCopyOfAnArgumentGetsAFrame)
{
    // void f(S s, S *p) { *p = s; } with a 20-byte S: the copy pushes.
    VmProgram p;
    p.begin(0, 24);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0);
    p.b.op_int(QV_CODE_structload, 20);
    p.b.op_int(QV_CODE_argpush, 20); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_structstore, 20);
    p.b.op(QV_CODE_pop);
    p.b.op(QV_CODE_ret0);
    p.end();
    ASSERT_TRUE(p.translate());
    uint32_t out[6] = { 0, 0, 0, 0, 0, 0xDEAD };
    p.call(0, { 1, 2, 3, 4, 5, (uint32_t)(uintptr_t)out });
    for (int i = 0; i < 5; i++)
        EXPECT_EQ((uint32_t)(i + 1), out[i]) << p.listing();
    EXPECT_EQ(0xDEADu, out[5]);
}

// Writes the first and last dword of a frame of autolen bytes and returns
// their sum plus 100000 * (address of the first & 15).
void emit_frame_user(VmBuilder &b, int autolen)
{
    b.op_int(QV_CODE_substk, autolen);
    b.op_int(QV_CODE_argpush, 0); b.op(QV_CODE_iload);
    b.op_int(QV_CODE_autopush, 0); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
    b.op_int(QV_CODE_argpush, 0); b.op(QV_CODE_iload);
    b.op_int(QV_CODE_autopush, autolen - 4); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
    b.op_int(QV_CODE_autopush, 0);
    b.op_int(QV_CODE_ipush, 15); b.op(QV_CODE_iand);
    b.op_int(QV_CODE_ipush, 100000); b.op(QV_CODE_imul);
    b.op_int(QV_CODE_autopush, 0); b.op(QV_CODE_iload);
    b.op(QV_CODE_iadd);
    b.op_int(QV_CODE_autopush, autolen - 4); b.op(QV_CODE_iload);
    b.op(QV_CODE_iadd);
    b.op(QV_CODE_ret4);
}

TEST(TranslateFrame, AlignedFrameRestoresEverything)
{
    VmProgram p;
    p.begin(32, 4);
    emit_frame_user(p.b, 32);
    p.end(16);
    ASSERT_TRUE(p.translate());
    for (int k = 0; k < 4; k++) {
        uint32_t arg = 1000 + (uint32_t)k;
        EXPECT_EQ(2 * arg, p.call(0, { arg })) << "the local is 16-aligned\n" << p.listing();
    }
}

TEST(TranslateFrame, LargeFramesAreProbed)
{
    VmProgram p;
    p.begin(20000, 4);
    emit_frame_user(p.b, 20000);
    p.end();
    ASSERT_TRUE(p.translate());
    EXPECT_EQ(154u, p.call(0, { 77 }) % 100000) << p.listing();
    std::vector<unsigned char> c = p.code_of(0);
    // mov eax, 20000; call the alloca routine
    EXPECT_TRUE(contains_bytes(c, { 0xB8, 0x20, 0x4E, 0x00, 0x00, 0xE8 })) << hex_bytes(c.data(), 16);
}

TEST(TranslateFrame, QvmemFillsLocals)
{
    // The three dwords of an uninitialised 12-byte local.
    VmProgram p;
    p.edt->loc_val_flag = 1;
    p.begin(12, 0);
    p.b.op_int(QV_CODE_substk, 12);
    p.b.op_int(QV_CODE_autopush, 8); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_autopush, 0); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_ixor);
    p.b.op_int(QV_CODE_autopush, 4); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_ior);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate());
    EXPECT_EQ(0x7FA5A5A5u, p.call(0, {})) << p.listing();
}

TEST(TranslateFrame, StdcallFunctionsRemoveTheirArguments)
{
    VmProgram p;
    int rec = create_helper_symbol(p.edt, "f", 1, QV_VAR_int);
    QV_var_head(p.edt, rec)->state |= QV_VSTATE_stdcall;
    p.begin(0, 8);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_isub);
    p.b.op(QV_CODE_ret4);
    p.end(0, rec);
    ASSERT_TRUE(p.translate());
    THUNK_CALL c = p.run(0, { 50, 8 });
    EXPECT_TRUE(c.savedOk);
    EXPECT_EQ(8, c.calleePopped);
    EXPECT_EQ(42u, c.outEax);
}

}  // namespace
