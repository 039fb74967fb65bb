// float_fixture_test.cpp - the VM-function runner of the 64-bit, floating-
// point, conversion and in-place tests, and its own checks: a function
// that returns each kind of result, and a pool constant read back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "float_fixture.h"
#include "backend/link_step.h"

VmFunction::VmFunction()
{
    edt = test_context_new();
}

// Releases what translate() allocated. The code buffer hangs off edt, so it has to be freed while
// the context still exists, and the context goes last. A fixture that was not translated has a
// null out.buf, which free accepts.
VmFunction::~VmFunction()
{
    exec_free(&block);
    free(out.buf);
    free(edt->qv_CodeFunc.buf);
    test_context_free(edt);
}

// Call it once per object: the code buffer, the function table and the block are assigned without
// releasing earlier ones. On false no block has been made, so run() must not follow; callers stop
// with ASSERT_TRUE.
bool VmFunction::translate(const VmBuilder &code, int autolen, int arglen)
{
    int len = (int)code.code.size();
    edt->qv_CodeFunc.buf = (char *)malloc((size_t)len + 16);
    memcpy(edt->qv_CodeFunc.buf, code.code.data(), (size_t)len);
    edt->qv_CodeFunc.cnt = len;
    edt->qv_CodeFunc.len = len + 16;
    edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(64, sizeof(TOASM_FUNC_STRUCT));
    edt->funcpos_cnt = 1;
    TOASM_FUNC_STRUCT *row = edt->funcpos_ptr;
    row->function_pos = 0;
    row->function_len = len;
    row->function_autolen = autolen;
    row->function_arglen = arglen;
    edt->func_max_length = len;
    // Errors are counted as a difference, so a count already present in the context is not charged
    // to this function.
    int before = edt->lineErr;
    int ok = toasm_all(edt, &out, NULL, NULL);
    errors = edt->lineErr - before;
    if (!ok || errors)
        return false;
    // Static data: the segments written back to back, each at its position.
    data.assign((size_t)edt->qv_GlobalVar_pos + 16, 0);
    // h walks the packed segment bytes while s->pos is the place in the image. With segments of 4
    // bytes at 0 and 8 bytes at 16, the second is read from offset 4 and written at 16; the gap
    // stays zero.
    int h = 0;
    for (int i = 0; i < edt->DataNum; i++) {
        BINPOS *s = edt->pDataPos + i;
        if (s->pos + s->len <= (int)data.size())
            memcpy(data.data() + s->pos, edt->qv_staticDataPtr + h, (size_t)s->len);
        // Advances even when a segment did not fit the image and was skipped, or later segments
        // would be read from the wrong offset.
        h += s->len;
    }
    block = exec_copy(out.buf, out.cnt);
    // The image's address is handed over here, so data must not be resized while the block is in
    // use.
    exec_relocate(&block, edt, data.data());
    return true;
}

// A non-null code replaces the translated block as the call target. The returned record still
// points into args, so that pointer lasts no longer than the caller's vector.
THUNK_CALL VmFunction::run(const std::vector<uint32_t> &args, void *code)
{
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    c.args = args.data();
    c.argCount = (int)args.size();
    thunk_call(code ? code : block.base, &c);
    // Every translated function keeps the calling rules.
    EXPECT_TRUE(c.savedOk) << listing();
    EXPECT_TRUE(c.directionClear) << listing();
    return c;
}

std::string VmFunction::listing() const
{
    return hex_bytes((const unsigned char *)out.buf, out.cnt);
}

void push_arg(std::vector<uint32_t> &args, int v) { args.push_back((uint32_t)v); }
// Low dword first, as a 64-bit argument lies in memory: 0x123456789 becomes 0x23456789, then 1.
void push_arg(std::vector<uint32_t> &args, long long v)
{
    args.push_back((uint32_t)(unsigned long long)v);
    args.push_back((uint32_t)((unsigned long long)v >> 32));
}
// Copies the bits; a cast would turn 2.75 into 2.
void push_arg(std::vector<uint32_t> &args, double v)
{
    long long bits;
    memcpy(&bits, &v, 8);
    push_arg(args, bits);
}
// A float takes one dword here and is not widened to double.
void push_arg(std::vector<uint32_t> &args, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    args.push_back(bits);
}

void vm_arg(VmBuilder &b, int offset, int load)
{
    // A load of 0 leaves the slot's address on the VM stack, for a store or an in-place operation.
    b.op_int(QV_CODE_argpush, offset);
    if (load)
        b.op(load);
}

void vm_local(VmBuilder &b, int offset, int load)
{
    b.op_int(QV_CODE_autopush, offset);
    if (load)
        b.op(load);
}

namespace {

TEST(FloatFixture, ReturnsEachResultKind)
{
    {
        VmFunction f;
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        vm_arg(b, 0, QV_CODE_iload);
        b.op(QV_CODE_ret4);
        ASSERT_TRUE(f.translate(b, 0, 4));
        std::vector<uint32_t> a;
        push_arg(a, 1234);
        THUNK_CALL c = f.run(a);
        EXPECT_EQ(c.outEax, 1234u) << f.listing();
        EXPECT_TRUE(c.savedOk);
        EXPECT_EQ(c.x87Depth, 0);
    }
    {
        VmFunction f;
        VmBuilder b;
        b.op_int(QV_CODE_substk, 0);
        vm_arg(b, 0, QV_CODE_dload);
        b.op(QV_CODE_retd);
        ASSERT_TRUE(f.translate(b, 0, 8));
        std::vector<uint32_t> a;
        push_arg(a, 2.75);
        THUNK_CALL c = f.run(a);
        EXPECT_EQ(c.x87Depth, 1) << f.listing();
        EXPECT_EQ(c.st0Out, 2.75);
    }
}

TEST(FloatFixture, PoolConstantIsReadFromStaticData)
{
    VmFunction f;
    VmBuilder b;
    b.op_int(QV_CODE_substk, 0);
    vm_arg(b, 0, QV_CODE_dload);
    // 1.25 + 3.5 gives 4.75; a constant read as zero would leave 1.25.
    b.op_long(QV_CODE_lpush, 0x400C000000000000LL);     // 3.5
    b.op(QV_CODE_dadd);
    b.op(QV_CODE_retd);
    ASSERT_TRUE(f.translate(b, 0, 8));
    std::vector<uint32_t> a;
    push_arg(a, 1.25);
    THUNK_CALL c = f.run(a);
    EXPECT_EQ(c.x87Depth, 1) << f.listing();
    EXPECT_EQ(c.st0Out, 4.75) << f.listing();
}

}  // namespace
