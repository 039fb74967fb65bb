/* vmcode.h - the VM code format: opcodes QV_CODE_*, instruction framing and
 * lengths, call tails, jump displacements.
 *
 * VM code is the stack intermediate code that the front end writes for every
 * function and the x86 back end translates. Every instruction starts with its
 * opcode and, except QV_CODE_asm, ends with the same byte. Operands are
 * little-endian; the reference point of every displacement is the first byte
 * of the 4-byte operand (one byte after the opcode).
 */
#pragma once

#include <string.h>

/* ------------------------------------------------------------------------
 * Opcodes, in numeric order
 */
enum {
    QV_CODE_substk = 0x00, QV_CODE_argpush, QV_CODE_autopush, QV_CODE_globalpush,
    QV_CODE_cstore, QV_CODE_sstore, QV_CODE_istore, QV_CODE_fstore, QV_CODE_dstore,
    QV_CODE_lstore, QV_CODE_structstore, QV_CODE_bitcstore, QV_CODE_bitsstore,
    QV_CODE_bitistore, QV_CODE_bitlstore, QV_CODE_exstore,
    QV_CODE_cload = 0x10, QV_CODE_sload, QV_CODE_iload, QV_CODE_fload, QV_CODE_dload,
    QV_CODE_lload, QV_CODE_structload, QV_CODE_bitiload, QV_CODE_bituiload,
    QV_CODE_bitlload, QV_CODE_bitulload,
    QV_CODE_iadd = 0x1B, QV_CODE_isub, QV_CODE_imul, QV_CODE_idiv, QV_CODE_uidiv,
    QV_CODE_ipush = 0x20, QV_CODE_funcpush, QV_CODE_lpush, QV_CODE_stkcall, QV_CODE_constcall,
    QV_CODE_ret8 = 0x25, QV_CODE_ret4, QV_CODE_ret0, QV_CODE_retd, QV_CODE_retf,
    QV_CODE_irem = 0x2A, QV_CODE_uirem, QV_CODE_ishl, QV_CODE_ishr, QV_CODE_uishr,
    QV_CODE_iand, QV_CODE_ixor, QV_CODE_ior, QV_CODE_ineg, QV_CODE_inot,
    QV_CODE_ladd = 0x34, QV_CODE_lsub, QV_CODE_lmul, QV_CODE_ldiv, QV_CODE_uldiv,
    QV_CODE_lrem, QV_CODE_ulrem, QV_CODE_lshl, QV_CODE_lshr, QV_CODE_ulshr,
    QV_CODE_land, QV_CODE_lxor, QV_CODE_lor, QV_CODE_lneg, QV_CODE_lnot,
    QV_CODE_dadd = 0x43, QV_CODE_dsub, QV_CODE_dmul, QV_CODE_ddiv, QV_CODE_dneg,
    QV_CODE_fadd = 0x48, QV_CODE_fsub, QV_CODE_fmul, QV_CODE_fdiv, QV_CODE_fneg,
    QV_CODE_jmp = 0x4D, QV_CODE_je,
    QV_CODE_icmple = 0x4F, QV_CODE_icmpge, QV_CODE_icmplt, QV_CODE_icmpgt,
    QV_CODE_icmpeq, QV_CODE_icmpne,
    QV_CODE_uicmple = 0x55, QV_CODE_uicmpge, QV_CODE_uicmplt, QV_CODE_uicmpgt,
    QV_CODE_lcmple = 0x59, QV_CODE_lcmpge, QV_CODE_lcmplt, QV_CODE_lcmpgt,
    QV_CODE_lcmpeq, QV_CODE_lcmpne,
    QV_CODE_ulcmple = 0x5F, QV_CODE_ulcmpge, QV_CODE_ulcmplt, QV_CODE_ulcmpgt,
    QV_CODE_fcmple = 0x63, QV_CODE_fcmpge, QV_CODE_fcmplt, QV_CODE_fcmpgt,
    QV_CODE_fcmpeq, QV_CODE_fcmpne,
    QV_CODE_dcmple = 0x69, QV_CODE_dcmpge, QV_CODE_dcmplt, QV_CODE_dcmpgt,
    QV_CODE_dcmpeq, QV_CODE_dcmpne,
    QV_CODE_structcmpeq = 0x6F, QV_CODE_structcmpne,
    QV_CODE_switch = 0x71, QV_CODE_autocpy, QV_CODE_asm, QV_CODE_autoclear,
    QV_CODE_inc = 0x75, QV_CODE_dec, QV_CODE_ainc, QV_CODE_adec,
    QV_CODE_vfpush = 0x79, QV_CODE_ecx2this, QV_CODE_this2ecx, QV_CODE_pushecx,
    QV_CODE_popecx, QV_CODE_addecx, QV_CODE_jecxz,
    QV_CODE_pusheax = 0x80, QV_CODE_pushrax, QV_CODE_popeax, QV_CODE_pop,
    QV_CODE_pushd, QV_CODE_pushf, QV_CODE_var2var, QV_CODE_argvar, QV_CODE_argbin,
    QV_CODE_divbin, QV_CODE_strpush, QV_CODE_forbegin, QV_CODE_forend,
    QV_CODE_GetProcAddress = 0x8D, QV_CODE_new, QV_CODE_nop, QV_CODE_double,
    QV_CODE_COUNT
};
static_assert(QV_CODE_lor == 0x40 && QV_CODE_jmp == 0x4D && QV_CODE_structcmpne == 0x70,
              "opcode numbering");
static_assert(QV_CODE_jecxz == 0x7F && QV_CODE_new == 0x8E && QV_CODE_double == 0x90,
              "opcode numbering");

/* Highest opcode the x86 translator dispatches; bytes above it are skipped
 * as one byte. */
#define QV_CODE_LAST_DISPATCHED QV_CODE_new

/* First and last compare; the order inside each group is le, ge, lt, gt,
 * eq, ne (the unsigned groups have le to gt only). */
#define QV_CODE_FIRST_COMPARE   QV_CODE_icmple
#define QV_CODE_LAST_COMPARE    QV_CODE_structcmpne
static inline int QV_vm_is_compare(int op) { return op >= QV_CODE_FIRST_COMPARE && op <= QV_CODE_LAST_COMPARE; }

/* Operation codes of exstore. */
enum {
    QV_OP_ADD = 0, QV_OP_SUB, QV_OP_MUL, QV_OP_DIV, QV_OP_MOD, QV_OP_AND, QV_OP_XOR,
    QV_OP_OR, QV_OP_SHL, QV_OP_SHR
};

/* Instruction sizes of the int and long operand forms. */
#define ICODE_SIZE              6
#define LCODE_SIZE              10
/* Length of the tracked-allocation record and of the asm block head. */
#define QV_VM_NEW_RECORD_SIZE   18
#define QV_VM_ASM_HEAD_SIZE     9

/* Argument-size field of a call: one byte n up to 253, else a marker byte. */
#define QV_ARGSIZE_MAX_BYTE     253
#define QV_RET_STRUCT           254     /* followed by int32 n */
#define QV_RET_CALLBACK         255     /* count byte, position byte, int32 n */
#define QV_CALL_FLAG            0x80    /* in the callback count: callee pops */

/* Result byte of a call. */
#define QV_CALL_STDCALL         0x80
#define QV_CALL_FASTCALL        0x40
#define QV_CALL_MASK            0x3F
#define QV_CALL_VOID_STDCALL    0x8B    /* a call written without a result description */

/* Function operands. */
#define QV_INNER_ISNOTDLL       0x80000000u
#define QV_EXTARN_VAL           0xC0000000u

/* ------------------------------------------------------------------------
 * Reading instructions
 */
static inline int QV_vm_get_int(const unsigned char *p)
{
    int v;
    memcpy(&v, p, 4);
    return v;
}
static inline void QV_vm_set_int(unsigned char *p, int v) { memcpy(p, &v, 4); }
static inline long long QV_vm_get_int64(const unsigned char *p)
{
    long long v;
    memcpy(&v, p, 8);
    return v;
}

/* The fields of a call instruction (stkcall or constcall) at its opcode. */
typedef struct QV_VM_CALL {
    int func;               /* constcall: the function operand; stkcall: 0 */
    int argSize;            /* bytes of the argument block */
    int callbackCount;      /* QV_RET_CALLBACK form only, else 0 */
    int callbackPos;
    int resultByte;         /* kind | QV_CALL_STDCALL | QV_CALL_FASTCALL */
    int structSize;         /* result kind 14 only, else 0 */
    int length;             /* whole instruction, closing opcode included */
} QV_VM_CALL;

/* Decodes the call at code[pos]; 0 when the instruction does not fit in
 * [pos, end) or is not framed by its opcode. */
static inline int QV_vm_read_call(const unsigned char *code, int pos, int end, QV_VM_CALL *call)
{
    int op = code[pos];
    int p = pos + 1;
    memset(call, 0, sizeof(*call));
    if (op != QV_CODE_stkcall && op != QV_CODE_constcall)
        return 0;
    if (op == QV_CODE_constcall) {
        if (p + 4 > end)
            return 0;
        call->func = QV_vm_get_int(code + p);
        p += 4;
    }
    if (p >= end)
        return 0;
    int sizeByte = code[p++];
    if (sizeByte <= QV_ARGSIZE_MAX_BYTE) {
        call->argSize = sizeByte;
    } else {
        if (sizeByte == QV_RET_CALLBACK) {
            if (p + 2 > end)
                return 0;
            call->callbackCount = code[p];
            call->callbackPos = code[p + 1];
            p += 2;
        }
        if (p + 4 > end)
            return 0;
        call->argSize = QV_vm_get_int(code + p);
        p += 4;
    }
    if (p >= end)
        return 0;
    call->resultByte = code[p++];
    if ((call->resultByte & QV_CALL_MASK) == 14) {
        if (p + 4 > end)
            return 0;
        call->structSize = QV_vm_get_int(code + p);
        p += 4;
    }
    if (p >= end || code[p] != op)
        return 0;
    call->length = p + 1 - pos;
    return 1;
}

/* Length of the fixed-size instruction with this opcode; 0 for the calls
 * and asm, whose length is read from their operands. */
static inline int QV_vm_fixed_length(int op)
{
    switch (op) {
    case QV_CODE_substk: case QV_CODE_argpush: case QV_CODE_autopush: case QV_CODE_globalpush:
    case QV_CODE_structstore: case QV_CODE_structload: case QV_CODE_ipush: case QV_CODE_funcpush:
    case QV_CODE_jmp: case QV_CODE_je: case QV_CODE_structcmpeq: case QV_CODE_structcmpne:
    case QV_CODE_ainc: case QV_CODE_adec: case QV_CODE_vfpush: case QV_CODE_ecx2this:
    case QV_CODE_pushecx: case QV_CODE_addecx: case QV_CODE_strpush:
        return ICODE_SIZE;
    case QV_CODE_lpush: case QV_CODE_switch: case QV_CODE_autoclear:
        return LCODE_SIZE;
    case QV_CODE_bitcstore: case QV_CODE_bitsstore: case QV_CODE_bitistore: case QV_CODE_bitlstore:
    case QV_CODE_exstore: case QV_CODE_bitiload: case QV_CODE_bituiload: case QV_CODE_bitlload:
    case QV_CODE_bitulload: case QV_CODE_var2var:
        return 4;
    case QV_CODE_inc: case QV_CODE_dec: case QV_CODE_jecxz: case QV_CODE_argvar:
        return 3;
    case QV_CODE_this2ecx:
        return 7;
    case QV_CODE_autocpy: case QV_CODE_GetProcAddress:
        return 14;
    case QV_CODE_new:
        return QV_VM_NEW_RECORD_SIZE;
    case QV_CODE_stkcall: case QV_CODE_constcall: case QV_CODE_asm:
        return 0;
    default:
        return 1;
    }
}

/* Length of the instruction at code[pos], or 0 when it is cut off by end or
 * its closing byte is not its opcode (malformed code). */
static inline int QV_vm_instruction_length(const unsigned char *code, int pos, int end)
{
    if (pos < 0 || pos >= end)
        return 0;
    int op = code[pos];
    if (op == QV_CODE_stkcall || op == QV_CODE_constcall) {
        QV_VM_CALL call;
        return QV_vm_read_call(code, pos, end, &call) ? call.length : 0;
    }
    if (op == QV_CODE_asm) {
        if (pos + QV_VM_ASM_HEAD_SIZE > end)
            return 0;
        int n = QV_vm_get_int(code + pos + 5);
        if (n < 0 || n > end - pos - QV_VM_ASM_HEAD_SIZE)
            return 0;
        return QV_VM_ASM_HEAD_SIZE + n;
    }
    int len = QV_vm_fixed_length(op);
    if (len > end - pos)
        return 0;
    if (len > 1 && code[pos + len - 1] != op)
        return 0;
    return len;
}

/* Target of the jmp or je at code[pos]: (position of the displacement
 * field) + displacement. */
static inline int QV_vm_jump_target(const unsigned char *code, int pos)
{
    return pos + 1 + QV_vm_get_int(code + pos + 1);
}
