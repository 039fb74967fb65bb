// VM code framing: every form's length, the closing-byte check, call tails
// and jump targets.
#include <gtest/gtest.h>
#include "compiler/expr/vmcode.h"
#include "vm_builder.h"

// Builds instructions with VmBuilder and checks that the decoding functions read them back:
// lengths, call fields and jump targets. The first test lays many forms end to end, so each
// computed length must land exactly on the next recorded start. Damaged or truncated instructions
// must give length 0, which tells a walker to stop.
TEST(VmCode, WalkerStepsOverEveryFormAndChecksTheClosingByte)
{
    VmBuilder b;
    std::vector<int> starts;
    auto mark = [&]() { starts.push_back(b.pos()); };
    mark(); b.op_int(QV_CODE_substk, 16);
    mark(); b.op_int(QV_CODE_argpush, 0);
    mark(); b.op(QV_CODE_iload);
    mark(); b.op_long(QV_CODE_lpush, 0x1122334455667788LL);
    mark(); b.op_bytes(QV_CODE_var2var, 4, 8);
    mark(); b.op_byte(QV_CODE_inc, 4);
    mark(); b.this2ecx(1, 8);
    mark(); b.op_ints(QV_CODE_autoclear, 0, 32);
    mark(); b.op_ints3(QV_CODE_autocpy, 0, 64, 12);
    mark(); b.op_ints3(QV_CODE_GetProcAddress, 4, 8, 12);
    mark(); b.op_ints(QV_CODE_switch, 40, 3);
    mark(); b.new_record(12, 100);
    mark(); b.call(QV_CODE_stkcall, 0, 8, 4);
    // 253 still fits the one-byte size field, giving 1 + 4 + 1 + 1 + 1 = 8 bytes. The next call's
    // 254 needs a marker and an int, and its struct size adds four more, making 16.
    mark(); b.call(QV_CODE_constcall, (int)(0x80000000u | 50), 253, 0x8B);
    mark(); b.call(QV_CODE_constcall, (int)(0x80000000u | 50), 254, 14, 24);
    mark(); b.call(QV_CODE_constcall, (int)(0x80000000u | 50), 16, 6 | QV_CALL_STDCALL, 0, 2, 1);
    mark(); b.asm_block(4, { 1, 2, 3 });
    mark(); b.op(QV_CODE_nop);
    mark(); b.op(QV_CODE_double);
    mark(); b.op(QV_CODE_ret0);
    const int expected[] = { 6, 6, 1, 10, 4, 3, 7, 10, 14, 14, 10, 18, 4, 8, 16, 14, 12, 1, 1, 1 };
    ASSERT_EQ(sizeof expected / sizeof expected[0], starts.size());
    int end = b.pos();
    for (size_t i = 0; i < starts.size(); i++) {
        int len = QV_vm_instruction_length(b.code.data(), starts[i], end);
        EXPECT_EQ(expected[i], len) << "instruction " << i << " opcode " << (int)b.code[starts[i]];
        int next = i + 1 < starts.size() ? starts[i + 1] : end;
        EXPECT_EQ(next, starts[i] + len);
    }
    QV_VM_CALL call;
    // Indexes 14 and 15 are the struct-returning call and the callback call, so inserting a form
    // before them shifts these numbers.
    ASSERT_TRUE(QV_vm_read_call(b.code.data(), starts[14], end, &call));
    EXPECT_EQ(254, call.argSize);
    EXPECT_EQ(24, call.structSize);
    ASSERT_TRUE(QV_vm_read_call(b.code.data(), starts[15], end, &call));
    EXPECT_EQ(16, call.argSize);
    EXPECT_EQ(2, call.callbackCount);
    EXPECT_EQ(1, call.callbackPos);
    EXPECT_EQ(6 | QV_CALL_STDCALL, call.resultByte);
}

TEST(VmCode, MalformedInstructionsHaveNoLength)
{
    VmBuilder b;
    b.op_int(QV_CODE_ipush, 5);
    // Offset 5 follows the opcode and its four operand bytes.
    b.code[5] = QV_CODE_iload;                 // wrong closing byte
    EXPECT_EQ(0, QV_vm_instruction_length(b.code.data(), 0, b.pos()));
    VmBuilder c;
    c.op_int(QV_CODE_ipush, 5);
    EXPECT_EQ(0, QV_vm_instruction_length(c.code.data(), 0, 4));   // cut off
    VmBuilder d;
    d.call(QV_CODE_constcall, 7, 300, 14, 8);
    // Only the closing byte is cut off here; every operand is still complete.
    EXPECT_EQ(0, QV_vm_instruction_length(d.code.data(), 0, d.pos() - 1));
    VmBuilder e;
    e.asm_block(0, { 1, 2, 3, 4 });
    // The length field follows the opcode and the 4-byte alignment.
    QV_vm_set_int(e.code.data() + 5, 1000);    // length beyond the end
    EXPECT_EQ(0, QV_vm_instruction_length(e.code.data(), 0, e.pos()));
}

TEST(VmCode, JumpDisplacementCountsFromTheOperand)
{
    VmBuilder b;
    int field = b.jump(QV_CODE_jmp);
    b.patch(field, b.pos());
    // The operand is at 1 and the jump ends at 6, so the displacement is 5.
    EXPECT_EQ(5, QV_vm_get_int(b.code.data() + field));
    EXPECT_EQ(b.pos(), QV_vm_jump_target(b.code.data(), 0));
}
