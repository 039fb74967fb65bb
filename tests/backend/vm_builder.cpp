// vm_builder.cpp - the VM code writer of the back-end tests.
#include <string.h>
#include "vm_builder.h"
#include "compiler/expr/vmcode.h"

// Appends VM instructions to one growing byte vector, with integers in host byte order and, for
// most forms, the opcode repeated after the operands as a closing byte. Forward jumps take two
// steps: jump writes a zero operand and returns its position, and patch fills it in once the
// target is known. Operands are not checked against the opcode.
void VmBuilder::int32(int v)
{
    unsigned char b[4];
    memcpy(b, &v, 4);
    code.insert(code.end(), b, b + 4);
}

void VmBuilder::op(int o) { byte(o); }

void VmBuilder::op_int(int o, int v)
{
    byte(o);
    int32(v);
    byte(o);
}

void VmBuilder::op_long(int o, long long v)
{
    byte(o);
    unsigned char b[8];
    memcpy(b, &v, 8);
    code.insert(code.end(), b, b + 8);
    byte(o);
}

void VmBuilder::op_byte(int o, int b)
{
    byte(o);
    byte(b);
    byte(o);
}

void VmBuilder::op_bytes(int o, int a, int b)
{
    byte(o);
    byte(a);
    byte(b);
    byte(o);
}

void VmBuilder::op_ints(int o, int a, int b)
{
    byte(o);
    int32(a);
    int32(b);
    byte(o);
}

void VmBuilder::op_ints3(int o, int a, int b, int c)
{
    byte(o);
    int32(a);
    int32(b);
    int32(c);
    byte(o);
}

void VmBuilder::this2ecx(int fromArgument, int n)
{
    byte(QV_CODE_this2ecx);
    byte(fromArgument);
    int32(n);
    byte(QV_CODE_this2ecx);
}

void VmBuilder::call(int o, int func, int argSize, int resultByte, int structSize, int callbackCount,
                     int callbackPos)
{
    byte(o);
    if (o == QV_CODE_constcall)
        int32(func);
    // A count of 0 still selects this form; only a negative one, the default, gives the plain size
    // field.
    if (callbackCount >= 0) {
        byte(QV_RET_CALLBACK);
        byte(callbackCount);
        byte(callbackPos);
        int32(argSize);
    } else if (argSize <= QV_ARGSIZE_MAX_BYTE) {
        byte(argSize);
    } else {
        byte(QV_RET_STRUCT);
        int32(argSize);
    }
    byte(resultByte);
    // Only this result kind carries a struct size; for others structSize is dropped.
    if ((resultByte & QV_CALL_MASK) == 14)
        int32(structSize);
    byte(o);
}

int VmBuilder::jump(int o)
{
    byte(o);
    int field = pos();
    int32(0);
    byte(o);
    return field;
}

// The distance counts from the operand itself, so jumping to the next instruction is 5: four
// operand bytes and the closing one.
void VmBuilder::patch(int field, int target)
{
    int d = target - field;
    memcpy(&code[field], &d, 4);
}

void VmBuilder::new_record(int line, int fileString)
{
    byte(QV_CODE_new);
    // The line number is stored negated. The outer new bytes replace the opening ipush and the
    // final closing argvar of an otherwise ordinary sequence.
    int32(-line);
    byte(QV_CODE_ipush);
    byte(QV_CODE_argvar);
    byte(0);
    byte(QV_CODE_argvar);
    byte(QV_CODE_globalpush);
    int32(fileString);
    byte(QV_CODE_globalpush);
    byte(QV_CODE_argvar);
    byte(0);
    byte(QV_CODE_new);
}

void VmBuilder::asm_block(int alignment, const std::vector<unsigned char> &bytes)
{
    byte(QV_CODE_asm);
    int32(alignment);
    int32((int)bytes.size());
    code.insert(code.end(), bytes.begin(), bytes.end());
}
