// vm_builder.h - writes VM code for the back-end tests: framed
// instructions, calls, jumps with labels, switch tables.
#pragma once
#include <stdint.h>
#include <vector>

struct VmBuilder {
    std::vector<unsigned char> code;

    int pos() const { return (int)code.size(); }
    void byte(int b) { code.push_back((unsigned char)b); }
    void int32(int v);
    // op
    void op(int op);
    // op, int32, op
    void op_int(int op, int v);
    // op, 8 bytes, op
    void op_long(int op, long long v);
    // op, byte, op
    void op_byte(int op, int b);
    // op, byte, byte, op
    void op_bytes(int op, int a, int b);
    // op, int32, int32, op (switch, autoclear) and three ints (autocpy, GetProcAddress)
    void op_ints(int op, int a, int b);
    void op_ints3(int op, int a, int b, int c);
    // this2ecx: op, flag byte, int32, op
    void this2ecx(int fromArgument, int n);
    // stkcall (func ignored) or constcall with the argument-size field,
    // result byte and struct size; callback > 0 uses the callback form.
    void call(int op, int func, int argSize, int resultByte, int structSize = 0, int callbackCount = -1,
              int callbackPos = 0);
    // jmp / je with a placeholder; returns the displacement field's position.
    int jump(int op);
    // Makes the displacement at field point at target.
    void patch(int field, int target);
    // The 18-byte tracked-allocation record.
    void new_record(int line, int fileString);
    // asm block: op, alignment, length, bytes (no closing byte).
    void asm_block(int alignment, const std::vector<unsigned char> &bytes);
};
