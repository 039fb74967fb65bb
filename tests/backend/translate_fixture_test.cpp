// translate_fixture_test.cpp - the multi-function VM program runner of the
// translator tests, and its own check: a forward call between functions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "translate_fixture.h"
#include "backend/link_step.h"

// Collects hand-built VM functions in one code buffer, translates them together and runs the
// machine code. Each function is written between begin() and end(), which keep the open function's
// start and switch tables and turn them into a row. translate() then copies code and rows into the
// context, and only after it succeeds can entry(), run() and call() be used. They take the row
// number that end() returned. The test at the end checks a call to a later function.
VmProgram::VmProgram()
{
    edt = test_context_new();
    data.assign(4096, 0);
}

VmProgram::~VmProgram()
{
    exec_free(&block);
    free(out.buf);
    free(edt->qv_CodeFunc.buf);
    test_context_free(edt);
}

int VmProgram::begin(int autolen, int arglen)
{
    openPos = b.pos();
    openAuto = autolen;
    openArgs = arglen;
    switchTables.clear();
    return (int)(0x80000000u | (unsigned int)openPos);
}

int VmProgram::switch_op(int count)
{
    Table t;
    b.byte(QV_CODE_switch);
    t.dispField = b.pos();
    b.int32(0);
    t.countField = b.pos();
    b.int32(count);
    b.byte(QV_CODE_switch);
    // An entry that is never set keeps the position of the count field and so becomes offset 0 in
    // end().
    t.targets.assign((size_t)count, t.countField);
    switchTables.push_back(t);
    return (int)switchTables.size() - 1;
}

void VmProgram::switch_target(int t, int k)
{
    switchTables[(size_t)t].targets[(size_t)k] = b.pos();
}

int VmProgram::end(int locAlign, int record)
{
    // Taken before the tables are appended, so the row's length covers the code alone.
    int len = b.pos() - openPos;
    int switchLen = 0;
    for (Table &t : switchTables) {
        int first = b.pos();
        // Offsets are relative to a field: with dispField 10 and the table at 50 the displacement
        // is 40, and a target at 30 with countField 14 is stored as 16.
        int disp = first - t.dispField;
        memcpy(&b.code[(size_t)t.dispField], &disp, 4);
        for (int target : t.targets)
            b.int32(target - t.countField);
        switchLen += 4 * (int)t.targets.size();
    }
    switchTables.clear();
    rows.push_back(Row{ openPos, len, openAuto, openArgs, switchLen, locAlign, record });
    return (int)rows.size() - 1;
}

bool VmProgram::translate()
{
    int len = b.pos();
    edt->qv_CodeFunc.buf = (char *)malloc((size_t)len + 16);
    memcpy(edt->qv_CodeFunc.buf, b.code.data(), (size_t)len);
    edt->qv_CodeFunc.cnt = len;
    edt->qv_CodeFunc.len = len + 16;
    edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(rows.size() + 64, sizeof(TOASM_FUNC_STRUCT));
    edt->funcpos_cnt = (int)rows.size();
    edt->func_max_length = 0;
    for (size_t i = 0; i < rows.size(); i++) {
        TOASM_FUNC_STRUCT *r = edt->funcpos_ptr + i;
        r->function_pos = rows[i].pos;
        r->function_len = rows[i].len;
        r->function_autolen = rows[i].autolen;
        r->function_arglen = rows[i].arglen;
        r->switchdata_len = rows[i].switchLen;
        r->loc_align = rows[i].locAlign;
        r->function_RetParapos = rows[i].record;
        if (rows[i].switchLen > edt->switchdata_len)
            edt->switchdata_len = rows[i].switchLen;
        if (rows[i].len > edt->func_max_length)
            edt->func_max_length = rows[i].len;
    }
    // The context's error count may not start at 0, so only the increase counts.
    int before = edt->lineErr;
    int ok = toasm_all(edt, &out, NULL, NULL);
    errors = edt->lineErr - before;
    if (!ok || errors)
        return false;
    // Relocation works on the executable copy, so out keeps the bytes as the translator wrote
    // them, and code_of() reads those.
    block = exec_copy(out.buf, out.cnt);
    exec_relocate(&block, edt, data.data());
    return true;
}

void *VmProgram::entry(int row) const
{
    // funcasm_ptr holds machine code positions, unlike the VM positions in funcpos_ptr.
    return block.base + edt->funcasm_ptr[row].function_pos;
}

std::vector<unsigned char> VmProgram::code_of(int row) const
{
    const TOASM_FUNC_STRUCT *r = edt->funcasm_ptr + row;
    const unsigned char *p = (const unsigned char *)out.buf + r->function_pos;
    return std::vector<unsigned char>(p, p + r->function_len);
}

THUNK_CALL VmProgram::run(int row, const std::vector<uint32_t> &args)
{
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    c.args = args.data();
    c.argCount = (int)args.size();
    thunk_call(entry(row), &c);
    return c;
}

uint32_t VmProgram::call(int row, const std::vector<uint32_t> &args)
{
    THUNK_CALL c = run(row, args);
    EXPECT_TRUE(c.savedOk) << listing();
    EXPECT_TRUE(c.directionClear);
    EXPECT_EQ(0, c.x87Depth);
    // A function that removes its own arguments fails here and has to go through run().
    EXPECT_EQ(0, c.calleePopped);
    return c.outEax;
}

bool contains_bytes(const std::vector<unsigned char> &hay, const std::vector<unsigned char> &needle)
{
    if (needle.size() > hay.size())
        return false;
    // Tries each byte offset without regard to instruction boundaries, so a short needle can also
    // match inside an operand.
    for (size_t i = 0; i + needle.size() <= hay.size(); i++)
        if (!memcmp(hay.data() + i, needle.data(), needle.size()))
            return true;
    return false;
}

namespace {

TEST(TranslateFixture, ForwardCallBetweenFunctions)
{
    VmProgram p;
    // caller(a) = callee(a + 1) * 2; callee(x) = x - 10, translated after the caller.
    p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 1);
    p.b.op(QV_CODE_iadd);
    p.b.op_byte(QV_CODE_argvar, 0);
    // The function operand follows the call's opcode byte. It stays 0 until the callee's begin()
    // gives its position.
    int callField = p.b.pos() + 1;
    p.b.call(QV_CODE_constcall, 0, 4, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op_int(QV_CODE_ipush, 2);
    p.b.op(QV_CODE_imul);
    p.b.op(QV_CODE_ret4);
    p.end();
    int callee = p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 10);
    p.b.op(QV_CODE_isub);
    p.b.op(QV_CODE_ret4);
    p.end();
    // Has to come before translate(), which copies the VM code.
    memcpy(&p.b.code[(size_t)callField], &callee, 4);
    ASSERT_TRUE(p.translate()) << p.errors;
    EXPECT_EQ((uint32_t)((41 + 1 - 10) * 2), p.call(0, { 41 })) << p.listing();
    EXPECT_EQ((uint32_t)((-5 + 1 - 10) * 2), p.call(0, { (uint32_t)-5 }));
}

}  // namespace
