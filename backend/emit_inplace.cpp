/* emit_inplace.cpp - operations that change a value where it lives: VM inc
 * and dec, compound assignment (exstore) as read-modify-write instructions
 * on memory, and negation and complement of the top operand.
 */
#include <string.h>
#include "backend/emit_float.h"
#include "backend/emitters.h"
#include "backend/encoder.h"
#include "backend/loads.h"
#include "backend/registers.h"

/* Kinds as the in-place code sees them: the unsigned twins behave alike. */
static int signed_twin(int kind)
{
    // Kinds without an unsigned twin, float and double among them, come back unchanged, so callers
    // can switch on the result directly.
    switch (kind) {
    case QV_VAR_uchar: return QV_VAR_char;
    case QV_VAR_ushort: return QV_VAR_short;
    case QV_VAR_uint: return QV_VAR_int;
    case QV_VAR_uint64: return QV_VAR_int64;
    default: return kind;
    }
}

// Width in bytes of a value of this kind. The kind goes through signed_twin first, so uchar gives
// 1, ushort 2 and uint64 8; whatever has no case of its own, int and float included, counts as 4.
static int kind_size(int kind)
{
    switch (signed_twin(kind)) {
    case QV_VAR_char: return 1;
    case QV_VAR_short: return 2;
    case QV_VAR_int64: case QV_VAR_double: return 8;
    default: return 4;
    }
}

/* The value entry's registers were consumed: nothing left to release. */
static void mark_consumed(CPU_REGISTER *v)
{
    // gen_exstore releases the value entry's registers at its end whatever path was taken. A path
    // that releases those registers itself empties the entry here first, so that they are not
    // released twice.
    v->meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
    v->aload = 0;
    v->iload = 0;
}

// Must follow each instruction that changes memory directly, because a register noted as holding
// those bytes would otherwise be reused with the old value. The size covers the whole write, for
// example 8 for both halves of an int64.
static void forget_memory(QVPP *edt, const MEM_DISP *m, int size)
{
    qv_gen_cls_optreg_sized(edt, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, size);
}

/* An instruction on the memory operand m of the given width: the 66 prefix
 * for 16 bits, then op. */
static void emit_sized_mem(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int reg, int op,
                           int size)
{
    // Word and dword forms share one opcode and differ only by the prefix, while byte forms have
    // an opcode of their own, which the caller passes in op.
    if (size == 2)
        emit_mem_operand(edt, out, cp, m, reg, 0x66, op);
    else
        emit_mem_operand(edt, out, cp, m, reg, op);
}

/* The pool address of 1.0 as a double or a float. */
static MEM_DISP constant_one(QVPP *edt, int isDouble)
{
    return pool_operand(isDouble ? find_double_constant(edt, 1.0) : find_float_constant(edt, 1.0f));
}

/* ------------------------------------------------------------------------
 * inc and dec
 */
void gen_incdec(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int kind)
{
    // The top operand is the address of the variable. The variable is changed in memory and the
    // address is dropped, so nothing is left on the operand stack.
    unsigned char **cp = &ts->cursor;
    if (edt->regCnt < 1) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    int inc = op == QV_CODE_inc;
    int n = edt->regCnt - 1;
    pop_operand_value(edt, out, cp, n);
    MEM_DISP m = entry_address(edt->regp + n);
    kind = signed_twin(kind);
    switch (kind) {
    case QV_VAR_char:
        // The register field of the ModRM byte selects the operation: FE /0 is inc and FE /1 is
        // dec on a byte; FF below uses the same digits for words and dwords.
        emit_mem_operand(edt, out, cp, &m, inc ? 0 : 1, 0xFE);
        forget_memory(edt, &m, 1);
        break;
    case QV_VAR_short:
    case QV_VAR_int:
        emit_sized_mem(edt, out, cp, &m, inc ? 0 : 1, 0xFF, kind_size(kind));
        forget_memory(edt, &m, kind_size(kind));
        break;
    case QV_VAR_int64: {
        int r = alloc_register(edt, out, cp);
        // Getting a register can emit code and move other operands, so the address is fetched
        // again after the allocation instead of using the one read above.
        m = entry_address(fetch_operand(edt, out, cp, n, 1));
        load_dword_cached(edt, out, cp, &m, r);
        // The inc instruction leaves the carry flag alone, so the low half needs a real add or
        // sub. Incrementing 0x00000000FFFFFFFF makes the low dword 0 with carry 1, and adc then
        // turns the high dword from 0 into 1.
        emit_reg_reg(cp, 0x83, inc ? 0 : 5, r);     /* add r, 1 / sub r, 1 */
        emit_byte(cp, 1);
        // After the load r was noted as a copy of the dword at m, which the add has made untrue;
        // the note is cleared before store_dword records the new one.
        CLS_A_OPTREG(edt, r);
        store_dword(edt, out, cp, &m, r);
        // Only moves may stand between the add and the adc, since the carry has to survive the
        // store of the low half and the load of the high half.
        MEM_DISP h = mem_offset(&m, 4);
        load_dword_cached(edt, out, cp, &h, r);
        emit_reg_reg(cp, 0x83, inc ? 2 : 3, r);     /* adc r, 0 / sbb r, 0 */
        emit_byte(cp, 0);
        CLS_A_OPTREG(edt, r);
        store_dword(edt, out, cp, &h, r);
        release_register(edt, r);
        break;
    }
    case QV_VAR_double:
    case QV_VAR_float: {
        int isDouble = kind == QV_VAR_double;
        MEM_DISP one = constant_one(edt, isDouble);
        // Counts the coming fld and makes room for it if all eight registers are in use. The fstp
        // below pops the value again, which the decrement of fpu_alloc_map records, so the depth
        // ends where it began.
        reserve_x87_slot(edt, out, cp);
        emit_mem_operand(edt, out, cp, &m, 0, isDouble ? 0xDD : 0xD9);         /* fld m */
        emit_mem_operand(edt, out, cp, &one, inc ? 0 : 4, isDouble ? 0xDC : 0xD8); /* fadd/fsub [1.0] */
        emit_mem_operand(edt, out, cp, &m, 3, isDouble ? 0xDD : 0xD9);         /* fstp m */
        edt->fpu_alloc_map--;
        forget_memory(edt, &m, isDouble ? 8 : 4);
        break;
    }
    default:
        break;
    }
    // Reached for every kind, also for one that has no case above and gets no instruction: the
    // address entry is consumed either way.
    release_operand_registers(edt, edt->regp + n);
    drop_operand(edt);
}

/* ------------------------------------------------------------------------
 * Compound assignment
 */

/* ModRM digit and register-source opcode (8-bit form; +1 for the wider
 * forms) of add, sub, and, xor, or. */
static int group1_digit(int operation)
{
    // The digit serves two encodings. It goes into the ModRM byte of the immediate forms 80, 81
    // and 83, and times 8 it gives the register-source opcode: sub is 5, so 0x28 for bytes and
    // 0x29 for wider operands.
    switch (operation) {
    case QV_OP_ADD: return 0;
    case QV_OP_SUB: return 5;
    case QV_OP_AND: return 4;
    case QV_OP_XOR: return 6;
    default: return 1;      /* or */
    }
}

// Has to be tested before group1_digit is used, because that function answers "or" for any
// operation it does not list.
static int is_logic_or_add(int operation)
{
    return operation == QV_OP_ADD || operation == QV_OP_SUB || operation == QV_OP_AND || operation == QV_OP_XOR ||
           operation == QV_OP_OR;
}

/* x87 value (st0) into the float or double at m: fadd m or fsubr m, then
 * fstp m. */
static void exstore_x87(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int isDouble,
                        int operation)
{
    // DC works on a double in memory and D8 on a float. Subtraction needs the reversed form, since
    // the destination is the left operand: with 10 at m and 3 in st0, fsubr leaves 10 - 3 = 7,
    // which fstp then writes to m.
    int memOp = isDouble ? 0xDC : 0xD8;
    if (operation == QV_OP_ADD)
        emit_mem_operand(edt, out, cp, m, 0, memOp);
    else if (operation == QV_OP_SUB)
        emit_mem_operand(edt, out, cp, m, 5, memOp);
    emit_mem_operand(edt, out, cp, m, 3, isDouble ? 0xDD : 0xD9);
    // fstp has popped the value, so the depth count goes down with it.
    edt->fpu_alloc_map--;
    forget_memory(edt, m, isDouble ? 8 : 4);
}

/* A floating value of any form onto the x87 stack (st0). */
static void value_onto_x87(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int n, int isDouble)
{
    CPU_REGISTER *v = edt->regp + n;
    // Already on the stack. Both callers pass an entry with no x87 entry above it, so the value is
    // st0.
    if (v->type == OPND_FLOAT_X87 || v->type == OPND_DOUBLE_X87)
        return;
    if (v->type == OPND_CONST64) {
        // The constant is kept as raw bits and is copied, not converted: 0x3FF0000000000000
        // becomes 1.0. The x87 has no load of an immediate, so the value goes through the constant
        // pool.
        long long bits = operand_const64(v);
        double d;
        memcpy(&d, &bits, 8);
        MEM_DISP m = pool_operand(find_double_constant(edt, d));
        make_memory_operand(v, &m, QV_CODE_dload);
    } else if (v->type == OPND_PAIR) {
        // There is no fld from general registers either, so the two halves are stored in a frame
        // slot and loaded from there as one qword.
        int d = spill_to_temp(edt, out, cp, v->meq.basreg, v->meq.highreg);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(v, &m, QV_CODE_dload);
    } else if (operand_is_constant(v) && !isDouble) {
        // Here disp holds the bits of a float, not an integer value: 0x3F800000 is 1.0f.
        float f;
        memcpy(&f, &v->meq.disp, 4);
        MEM_DISP m = pool_operand(find_float_constant(edt, f));
        make_memory_operand(v, &m, QV_CODE_fload);
    } else if (!v->aload) {
        // The float's bits are in a register or have to be computed into one; they reach the x87
        // stack through a four-byte frame slot.
        int r = address_operand_to_register(edt, out, cp, v, REG_none);
        int d = spill_to_temp(edt, out, cp, r, -1);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(edt->regp + n, &m, QV_CODE_fload);
    } else if (v->aload == QV_CODE_iload || v->aload == QV_CODE_lload) {
        // Conversions are done: a dword or qword in memory holds the bits.
        v->aload = v->aload == QV_CODE_iload ? QV_CODE_fload : QV_CODE_dload;
    }
    // The push leaves the value in st0 without settling it below other x87 entries, which is
    // enough here because none lie above entry n.
    x87_push_memory(edt, out, cp, edt->regp + n);
}

/* 64-bit value into the int64 at the address entry ai. */
static void exstore_int64(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int vi, int ai, int operation)
{
    // For other operations no code is emitted; gen_exstore still removes the value entry.
    if (!is_logic_or_add(operation))
        return;
    CPU_REGISTER *v = edt->regp + vi;
    int digit = group1_digit(operation);
    int lowOp = digit * 8 + 1;                                      /* 01, 29, 21, 31, 09 */
    // Add and sub carry from the low half into the high half, so the high half takes adc (/2) or
    // sbb (/3). The logical operations treat the halves independently and use the same digit
    // twice.
    int highDigit = operation == QV_OP_ADD ? 2 : operation == QV_OP_SUB ? 3 : digit;
    int highOp = highDigit * 8 + 1;                                 /* 11 adc, 19 sbb */
    MEM_DISP m = entry_address(edt->regp + ai);
    MEM_DISP h = mem_offset(&m, 4);
    if (operand_is_constant(v)) {
        // A 32-bit constant counts as its sign extension.
        long long k = v->meq.disp;
        v->type = OPND_CONST64;
        v->meq = make_mem_disp(0, 0, 0, 0, REG_is_none);
        operand_set_const64(v, k);
    }
    if (v->type == OPND_CONST64) {
        // A 64-bit constant keeps its low dword in disp and its high dword in factType.
        int lo = v->meq.disp, hi = v->meq.factType;
        int doLow = 1, doHigh = 1;
        // A half that the operation cannot change gets no instruction. For an and with
        // 0x00000000FFFFFFFF the low half is -1 and is skipped, and only the high half is cleared.
        // Add and sub never skip a half, because the high one depends on the carry of the low one.
        if (operation == QV_OP_AND) {
            doLow = lo != -1;
            doHigh = hi != -1;
        } else if (operation == QV_OP_XOR || operation == QV_OP_OR) {
            doLow = lo != 0;
            doHigh = hi != 0;
        }
        // Opcode 83 takes one byte that the processor sign-extends, so it serves for -128 to 127;
        // 81 takes the full dword. The digit is shifted by 3 into the register field of the ModRM
        // byte.
        if (doLow)
            qv_fpu_regScaleDispMem_imm(edt, m.reg_type, fits_int8(lo) ? 0x83 : 0x81, digit << 3, out, cp, m.basreg,
                                       m.disp, m.factor, m.facreg, lo, fits_int8(lo) ? 1 : 4);
        if (doHigh)
            qv_fpu_regScaleDispMem_imm(edt, h.reg_type, fits_int8(hi) ? 0x83 : 0x81, highDigit << 3, out, cp,
                                       h.basreg, h.disp, h.factor, h.facreg, hi, fits_int8(hi) ? 1 : 4);
        forget_memory(edt, &m, 8);
        return;
    }
    int lo, hi;
    // The entry is emptied once its registers are in lo and hi, which are released explicitly at
    // the end.
    if (v->type == OPND_PAIR) {
        lo = v->meq.basreg;
        hi = v->meq.highreg;
        mark_consumed(v);
    } else {
        // In memory: both halves through registers.
        lo = alloc_register(edt, out, cp);
        // Each allocation may move operands, so the value's address is fetched again after each
        // one, and the address registers are released only when both halves have been read.
        MEM_DISP vm = entry_address(fetch_operand(edt, out, cp, vi, 1));
        load_dword_cached(edt, out, cp, &vm, lo);
        hi = alloc_register(edt, out, cp);
        vm = entry_address(fetch_operand(edt, out, cp, vi, 1));
        MEM_DISP vh = mem_offset(&vm, 4);
        load_dword_cached(edt, out, cp, &vh, hi);
        release_operand_registers(edt, edt->regp + vi);
        mark_consumed(edt->regp + vi);
        // The destination address read at the start may be outdated after the two allocations, so
        // m and h are built again.
        m = entry_address(fetch_operand(edt, out, cp, ai, 1));
        h = mem_offset(&m, 4);
    }
    // The low half comes first and nothing may come between the two instructions: the adc or sbb
    // uses the carry that the first one leaves.
    emit_mem_operand(edt, out, cp, &m, lo, lowOp);
    emit_mem_operand(edt, out, cp, &h, hi, highOp);
    forget_memory(edt, &m, 8);
    release_register(edt, lo);
    release_register(edt, hi);
}

/* Constant k into the char, short or int at m. */
static void exstore_constant(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int kind,
                             int unsignedKind, int operation, int k)
{
    int size = kind_size(kind);
    if (operation == QV_OP_SHL || operation == QV_OP_SHR) {
        // The kind has already been reduced to its signed twin, so unsignedKind decides between
        // shr (/5) and sar (/7). The byte 0x80 shifted right by 1 gives 0x40 with shr and 0xC0
        // with sar.
        int digit = operation == QV_OP_SHL ? 4 : unsignedKind ? 5 : 7;
        int op = size == 1 ? 0xC0 : 0xC1;
        if (size == 2)
            emit_byte(cp, 0x66);
        qv_fpu_regScaleDispMem_imm(edt, m->reg_type, op, digit << 3, out, cp, m->basreg, m->disp, m->factor,
                                   m->facreg, k & 0xFF, 1);
        forget_memory(edt, m, size);
        return;
    }
    if (!is_logic_or_add(operation))
        return;
    // Adding 1 and subtracting -1 both become inc, and the opposite pair becomes dec. These forms
    // need no immediate, and no later instruction here depends on the carry that they leave
    // unchanged.
    int inc = (k == 1 && operation == QV_OP_ADD) || (k == -1 && operation == QV_OP_SUB);
    int dec = (k == -1 && operation == QV_OP_ADD) || (k == 1 && operation == QV_OP_SUB);
    if (inc || dec) {
        emit_sized_mem(edt, out, cp, m, inc ? 0 : 1, size == 1 ? 0xFE : 0xFF, size);
        forget_memory(edt, m, size);
        return;
    }
    // An and with -1, or an xor or or with 0, changes nothing in a dword, so neither an
    // instruction nor a cache update is needed. Narrower destinations still get their instruction.
    if (size == 4 && ((operation == QV_OP_AND && k == -1) ||
                      ((operation == QV_OP_XOR || operation == QV_OP_OR) && k == 0)))
        return;
    int digit = group1_digit(operation);
    // A byte destination uses only the low eight bits of the constant, so 0x1FF acts as 0xFF.
    if (size == 1) {
        qv_fpu_regScaleDispMem_imm(edt, m->reg_type, 0x80, digit << 3, out, cp, m->basreg, m->disp, m->factor,
                                   m->facreg, k & 0xFF, 1);
    } else if (fits_int8(k)) {
        if (size == 2)
            emit_byte(cp, 0x66);
        qv_fpu_regScaleDispMem_imm(edt, m->reg_type, 0x83, digit << 3, out, cp, m->basreg, m->disp, m->factor,
                                   m->facreg, k, 1);
    } else {
        qv_fpu_regScaleDispMem_imm(edt, m->reg_type, 0x81, digit << 3, out, cp, m->basreg, m->disp, m->factor,
                                   m->facreg, k, size);
    }
    forget_memory(edt, m, size);
}

/* The value entry vi into a register for an operation on a destination of
 * the given size; a value in memory is read with its own width. */
static int exstore_value_register(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *v, int size)
{
    // For a byte destination any value in memory is read as a byte: the low byte comes first in
    // memory, and the upper bytes cannot affect the result.
    if (v->aload == QV_CODE_cload || (v->aload && size == 1))
        return load_byte_operand_to_register(edt, out, cp, v, REG_none);
    if (v->aload == QV_CODE_sload)
        return load_operand_to_register(edt, out, cp, v, REG_none, QV_CODE_sload);
    if (v->aload)
        return load_operand_to_register(edt, out, cp, v, REG_none, QV_CODE_iload);
    // Byte instructions can name the low byte only of eax, ecx, edx and ebx; the other register
    // numbers would select ah, ch, dh or bh.
    if (size == 1)
        return address_operand_to_low_register(edt, out, cp, v);
    return address_operand_to_register(edt, out, cp, v, REG_none);
}

/* A shift of the char, short or int at the address entry ai by the count
 * in entry vi (through cl). */
static void exstore_shift(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int vi, int ai, int kind,
                          int unsignedKind, int operation)
{
    int size = kind_size(kind);
    // A variable shift count must be in cl, so an ecx that is reserved has to be saved first and
    // given back after the shift.
    int saved = save_reserved_ecx(edt, cp);
    CPU_REGISTER *a = edt->regp + ai;
    CPU_REGISTER *v = edt->regp + vi;
    if (saved) {
        // ecx keeps `this` around the shift; an address based on it moves.
        if (a->meq.basreg == REG_esp)
            a->meq.disp += 4;
        if (v->type == OPND_VALUE && v->meq.basreg == REG_esp)
            v->meq.disp += 4;
        // Loading the count overwrites ecx, so an address that uses it as base or index is first
        // computed into another register, which then forms the whole address.
        if (a->meq.basreg == REG_ecx || (a->meq.factor && a->meq.facreg == REG_ecx)) {
            int r = address_operand_to_register(edt, out, cp, a, REG_none);
            a->meq = make_mem_disp(r, 0, 0, 0, REG_is_none);
        }
    }
    // Zero extension is sufficient for narrow counts, because the shift reads only cl.
    if (v->aload == QV_CODE_cload)
        movzx_byte_to_register(edt, out, cp, v, REG_ecx);
    else if (v->aload == QV_CODE_sload)
        movzx_word_to_register(edt, out, cp, v, REG_ecx);
    else if (v->aload)
        load_operand_to_register(edt, out, cp, v, REG_ecx, QV_CODE_iload);
    else {
        copy_address_to_register(edt, out, cp, v, take_register(edt, out, cp, REG_ecx, 3));
        release_operand_registers(edt, edt->regp + vi);
    }
    // ecx is released or restored below, so the value entry must no longer claim it when
    // gen_exstore releases the entry. Any note of what ecx held before is cleared too.
    mark_consumed(edt->regp + vi);
    CLS_A_OPTREG(edt, REG_ecx);
    // The move of ecx's holders may have renamed the destination's registers.
    MEM_DISP m = entry_address(edt->regp + ai);
    int digit = operation == QV_OP_SHL ? 4 : unsignedKind ? 5 : 7;
    // D2 and D3 shift by cl, D2 for bytes and D3 for words and dwords, with the same digits as the
    // constant shifts.
    emit_sized_mem(edt, out, cp, &m, digit, size == 1 ? 0xD2 : 0xD3, size);
    forget_memory(edt, &m, size);
    // A saved ecx still belongs to its reserved use and is restored instead of being released.
    if (!saved)
        release_register(edt, REG_ecx);
    restore_reserved_ecx(edt, cp, saved);
    a = edt->regp + ai;
    // The address entry lives on as the result of the assignment, so the 4 added for the saved
    // register is taken off again; the value entry is finished and needs no such correction.
    if (saved && a->meq.basreg == REG_esp)
        a->meq.disp -= 4;
}

const unsigned char *gen_exstore(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, const unsigned char *vm,
                                 int kind, int operation)
{
    unsigned char **cp = &ts->cursor;
    const unsigned char *next = vm + 3;
    if (edt->regCnt < 2) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return next;
    }
    // The value lies below the destination address, which is the top operand.
    int vi = edt->regCnt - 2, ai = edt->regCnt - 1;
    fetch_operand(edt, out, cp, vi, 1);
    pop_operand_value(edt, out, cp, ai);
    // Taken before signed_twin removes the distinction; it is needed only to choose between the
    // logical and the arithmetic right shift.
    int unsignedKind = kind == QV_VAR_uchar || kind == QV_VAR_ushort || kind == QV_VAR_uint;
    int base = signed_twin(kind);
    CPU_REGISTER *v = edt->regp + vi;
    MEM_DISP m = entry_address(edt->regp + ai);
    if (base == QV_VAR_double || base == QV_VAR_float) {
        int isDouble = base == QV_VAR_double;
        value_onto_x87(edt, out, cp, vi, isDouble);
        // Bringing the value onto the x87 stack may need registers or frame slots, so the
        // destination address is read again before it is used.
        m = entry_address(edt->regp + ai);
        exstore_x87(edt, out, cp, &m, isDouble, operation);
    } else if (v->type == OPND_FLOAT_X87 || v->type == OPND_DOUBLE_X87) {
        // Not sent by the front end; the value leaves the x87 stack.
        emit_byte(cp, 0xDD);
        emit_byte(cp, 0xD8);    /* fstp st(0) */
        edt->fpu_alloc_map--;
    } else if (base == QV_VAR_int64) {
        exstore_int64(edt, out, cp, vi, ai, operation);
    } else if (base == QV_VAR_char || base == QV_VAR_short || base == QV_VAR_int) {
        // Constants are handled first, so the shift and register paths below only see values known
        // at run time.
        if (operand_is_constant(v)) {
            exstore_constant(edt, out, cp, &m, base, unsignedKind, operation, v->meq.disp);
        } else if (operation == QV_OP_SHL || operation == QV_OP_SHR) {
            exstore_shift(edt, out, cp, vi, ai, base, unsignedKind, operation);
        } else if (is_logic_or_add(operation) && v->type == OPND_VALUE) {
            int size = kind_size(base);
            int r = exstore_value_register(edt, out, cp, v, size);
            mark_consumed(edt->regp + vi);
            // Loading the value may have renamed registers of the address, so it is read again
            // after the load.
            m = entry_address(edt->regp + ai);
            int op = group1_digit(operation) * 8 + (size == 1 ? 0 : 1);
            emit_sized_mem(edt, out, cp, &m, r, op, size);
            forget_memory(edt, &m, size);
            release_register(edt, r);
        }
    }
    v = edt->regp + vi;
    // An x87 entry owns no general registers, and its value has already been popped from the x87
    // stack.
    if (v->type != OPND_FLOAT_X87 && v->type != OPND_DOUBLE_X87)
        release_operand_registers(edt, v);
    // The destination address takes the place of both entries.
    CPU_REGISTER *a = edt->regp + ai;
    // When the next VM instruction discards the result, both entries go at once and the pop is
    // skipped by returning the position behind it. The test against vmEnd keeps the look-ahead
    // inside the code.
    if (next < ts->vmEnd && *next == QV_CODE_pop) {
        release_operand_registers(edt, a);
        edt->regCnt -= 2;
        return next + 1;
    }
    edt->regp[vi] = *a;
    edt->regCnt--;
    return next;
}

/* ------------------------------------------------------------------------
 * Negation and complement
 */

/* push X; iload; ineg; push X; istore; pop: the VM instruction around the
 * ineg or inot behind which vm points is x = -x (or ~x) on a variable. */
static int is_negate_in_place(QVPP *edt, TRANSLATOR_STATE *ts, const unsigned char *vm)
{
    // Eight bytes are needed on each side of vm. Before it lie the push (opcode, four operand
    // bytes, the opcode again), the iload and the ineg or inot; behind it lie the same kind of
    // push, the istore and the pop. The loaded variable must also be the only operand.
    if (vm - ts->vm < 8 || ts->vmEnd - vm < 8 || edt->regCnt != 1)
        return 0;
    const unsigned char *push = vm - 8;
    int pushOp = push[0];
    if (pushOp < QV_CODE_argpush || pushOp > QV_CODE_globalpush || push[5] != pushOp || vm[-2] != QV_CODE_iload)
        return 0;
    // Comparing the opcode and the four operand bytes of both pushes makes sure that the variable
    // stored is the one that was loaded.
    return vm[0] == pushOp && memcmp(vm + 1, push + 1, 4) == 0 && vm[5] == pushOp && vm[6] == QV_CODE_istore &&
           vm[7] == QV_CODE_pop;
}

/* The 32-bit value of e into a register the caller may change, the load of
 * its own width. */
static int unary_value_register(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e)
{
    int r;
    if (e->aload == QV_CODE_cload)
        r = load_byte_operand_to_register(edt, out, cp, e, REG_none);
    else if (e->aload == QV_CODE_sload)
        r = load_operand_to_register(edt, out, cp, e, REG_none, QV_CODE_sload);
    else if (e->aload)
        r = load_operand_to_register(edt, out, cp, e, REG_none, QV_CODE_iload);
    else
        r = address_operand_to_register(edt, out, cp, e, REG_none);
    // A reserved register holds a value that is needed elsewhere, so the caller gets a copy to
    // change.
    if (is_reserved_register(edt, r)) {
        int d = alloc_register(edt, out, cp);
        emit_mov_reg_reg(edt, cp, d, r);
        r = d;
    }
    return r;
}

static void emit_neg_or_not(QVPP *edt, unsigned char **cp, int r, int neg)
{
    emit_byte(cp, 0xF7);
    // F7 with digit 3 is neg and with digit 2 is not; D8 and D0 are those digits in the register
    // form of the ModRM byte, to which the register number is added.
    emit_byte(cp, (neg ? 0xD8 : 0xD0) + r);
    // The register no longer equals the memory it may have been loaded from.
    CLS_A_OPTREG(edt, r);
}

static void unary_int64(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int n, int neg)
{
    CPU_REGISTER *e = edt->regp + n;
    if (e->type == OPND_CONST64) {
        long long v = operand_const64(e);
        // The subtraction is unsigned so that the smallest int64 wraps to itself instead of
        // overflowing.
        operand_set_const64(e, neg ? (long long)(0 - (unsigned long long)v) : ~v);
        return;
    }
    int lo, hi;
    if (e->type == OPND_PAIR) {
        lo = e->meq.basreg;
        hi = e->meq.highreg;
        emit_neg_or_not(edt, cp, lo, neg);
    } else {
        // The low half is negated before the high half is loaded, so the code emitted in between
        // must keep the carry flag. The address registers stay held until the second load is done.
        lo = alloc_register(edt, out, cp);
        MEM_DISP m = entry_address(fetch_operand(edt, out, cp, n, 1));
        load_dword_cached(edt, out, cp, &m, lo);
        emit_neg_or_not(edt, cp, lo, neg);
        hi = alloc_register(edt, out, cp);
        m = entry_address(fetch_operand(edt, out, cp, n, 1));
        MEM_DISP h = mem_offset(&m, 4);
        load_dword_cached(edt, out, cp, &h, hi);
        release_operand_registers(edt, edt->regp + n);
    }
    // neg sets the carry when the low half was not zero, and adc adds it before the high half is
    // negated. For the value 1, low becomes 0xFFFFFFFF with carry 1 and high becomes 0 + 1,
    // negated 0xFFFFFFFF, which together is -1. Complement has no carry between its halves.
    if (neg) {
        emit_reg_reg(cp, 0x83, 2, hi);  /* adc hi, 0 */
        emit_byte(cp, 0);
    }
    emit_neg_or_not(edt, cp, hi, neg);
    // The entry is looked up again and now owns the pair, with the low half in basreg and the high
    // half in highreg.
    e = edt->regp + n;
    e->type = OPND_PAIR;
    e->meq = make_mem_disp(lo, 0, 0, hi, REG_is_none);
    e->aload = 0;
    e->iload = 0;
}

/* dneg and fneg: the value onto the x87 stack, fchs. */
static void unary_float(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int n, int isDouble)
{
    // The operand is the topmost entry, so its value is in st0, the only register that fchs
    // changes.
    value_onto_x87(edt, out, cp, n, isDouble);
    emit_byte(cp, 0xD9);
    emit_byte(cp, 0xE0);        /* fchs */
    edt->regp[n].type = isDouble ? OPND_DOUBLE_X87 : OPND_FLOAT_X87;
}

const unsigned char *gen_unary_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts,
                                   const unsigned char *vm)
{
    unsigned char **cp = &ts->cursor;
    if (edt->regCnt < 1) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return vm;
    }
    int n = edt->regCnt - 1;
    CPU_REGISTER *e = fetch_operand(edt, out, cp, n, 1);
    switch (op) {
    case QV_CODE_ineg:
    case QV_CODE_inot: {
        int neg = op == QV_CODE_ineg;
        if (e->type != OPND_VALUE)
            break;
        if (operand_is_constant(e)) {
            // The constant is folded without emitting code; unsigned arithmetic makes 0x80000000
            // negate to itself.
            e->meq.disp = neg ? (int)(0u - (unsigned int)e->meq.disp) : ~e->meq.disp;
            break;
        }
        // The pending iload means that the variable has not been read yet, so the load, the
        // operation and the store can become one neg or not on memory.
        if (e->aload == QV_CODE_iload && !e->tcnt && is_negate_in_place(edt, ts, vm)) {
            MEM_DISP m = entry_address(e);
            emit_mem_operand(edt, out, cp, &m, neg ? 3 : 2, 0xF7);
            forget_memory(edt, &m, 4);
            release_operand_registers(edt, e);
            // The skipped instructions would have ended with an empty operand stack, so the entry
            // is dropped, and vm + 8 continues behind their pop.
            drop_operand(edt);
            return vm + 8;
        }
        int r = unary_value_register(edt, out, cp, e);
        emit_neg_or_not(edt, cp, r, neg);
        // Loading may have changed the entry, so it is rewritten as a plain register value with no
        // load pending.
        e = edt->regp + n;
        e->type = OPND_VALUE;
        e->meq = make_mem_disp(r, 0, 0, 0, REG_is_none);
        e->aload = 0;
        e->iload = 0;
        break;
    }
    case QV_CODE_lneg:
    case QV_CODE_lnot:
        unary_int64(edt, out, cp, n, op == QV_CODE_lneg);
        break;
    case QV_CODE_dneg:
    case QV_CODE_fneg:
        unary_float(edt, out, cp, n, op == QV_CODE_dneg);
        break;
    default:
        break;
    }
    return vm;
}
