// vm_run.cpp - the runner of vm_run.h, on the back end's execution harness.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "vm_run.h"
#include "backend/link_step.h"
#include "../backend/exec_harness.cpp"

// Collects VM code in a buffer, has it translated to x86 and calls the result. The constructor
// opens the body with a substk of 0. A test then appends its own code and uses translate once,
// which ends the body and builds the block that call enters. Globals sit at the front of data,
// where set_global and global reach them by position, with the pools behind them. The destructor
// releases the block and the buffers left on the context.
VmRun::VmRun() : code{ nullptr, 0, 0 }, out{ nullptr, 0, 0 }, block(nullptr), blockSize(0)
{
    edt = test_context_new();
    edt->qv_GlobalVar_pos = VM_RUN_GLOBALS;
    edt->incdec_code_tail = -1;
    data.assign(VM_RUN_GLOBALS, 0);
    emit_op_int(edt, &code, QV_CODE_substk, 0);
}

VmRun::~VmRun()
{
    if (block) {
        EXEC_BLOCK b = { (unsigned char *)block, blockSize };
        exec_free(&b);
    }
    free(out.buf);
    free(code.buf);
    free(edt->qv_CodeFunc.buf);
    free(edt->pre_plusMem.buf);
    free(edt->after_plusMem.buf);
    free(edt->alloca_Mem.buf);
    free(edt->askMem.buf);
    free(edt->zeroPos);
    free(edt->onePos);
    test_context_free(edt);
}

bool VmRun::translate(int frame, int argBytes)
{
    emit_op(edt, &code, QV_CODE_ret4);
    // The frame size is known only now, so it replaces the 0 in the constructor's substk, whose
    // operand starts behind the opcode byte.
    QV_vm_set_int((unsigned char *)code.buf + 1, frame);
    int len = code.cnt;
    edt->qv_CodeFunc.buf = (char *)malloc((size_t)len + 16);
    memcpy(edt->qv_CodeFunc.buf, code.buf, (size_t)len);
    edt->qv_CodeFunc.cnt = len;
    edt->qv_CodeFunc.len = len + 16;
    edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(64, sizeof(TOASM_FUNC_STRUCT));
    edt->funcpos_cnt = 1;
    TOASM_FUNC_STRUCT *row = edt->funcpos_ptr;
    row->function_len = len;
    // Rounded up to whole dwords: 5 becomes 8, and 8 stays 8.
    row->function_autolen = (frame + 3) & ~3;
    row->function_arglen = argBytes;
    edt->func_max_length = len;
    int before = edt->lineErr;
    // A new diagnostic counts as failure even when the translator reports success.
    if (!toasm_all(edt, &out, NULL, NULL) || edt->lineErr != before)
        return false;
    // The assign below zeroes everything, so values set before translation are saved here and
    // copied back.
    std::vector<unsigned char> globals(data.begin(), data.begin() + VM_RUN_GLOBALS);
    data.assign((size_t)edt->qv_GlobalVar_pos + 16, 0);
    memcpy(data.data(), globals.data(), VM_RUN_GLOBALS);
    int h = 0;
    for (int i = 0; i < edt->DataNum; i++) {
        BINPOS *s = edt->pDataPos + i;
        if (s->pos >= VM_RUN_GLOBALS && s->pos + s->len <= (int)data.size())
            memcpy(data.data() + s->pos, edt->qv_staticDataPtr + h, (size_t)s->len);
        // Segments lie packed in the image, so h advances even past one that was not copied.
        h += s->len;
    }
    EXEC_BLOCK b = exec_copy(out.buf, out.cnt);
    exec_relocate(&b, edt, data.data());
    block = b.base;
    blockSize = b.size;
    return true;
}

uint32_t VmRun::call(const std::vector<uint32_t> &args)
{
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    c.args = args.data();
    c.argCount = (int)args.size();
    thunk_call(block, &c);
    EXPECT_TRUE(c.savedOk) << listing();
    return c.outEax;
}

int VmRun::global(int pos) const
{
    int v;
    memcpy(&v, data.data() + pos, 4);
    return v;
}

void VmRun::set_global(int pos, int v)
{
    memcpy(data.data() + pos, &v, 4);
}

std::string VmRun::listing() const
{
    return vm_hex(&code);
}

std::string vm_hex(const QV_BUFFER *code)
{
    return hex_bytes((const unsigned char *)code->buf, code->cnt);
}
