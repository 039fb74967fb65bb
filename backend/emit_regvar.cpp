/* emit_regvar.cpp - VM instructions on a variable kept in ebx, esi or edi
 * for the whole function: loads become the register, ++/--/+= become one
 * register instruction, stores load the register, and the variable's frame
 * slot is written only when the address of an assignment is used.
 */
#include "backend/emitters.h"

// Emits x86 code for VM instructions that work on a variable living in a register.
// gen_register_variable_op reads one opcode: a load just pushes the register on the operand stack,
// increments change it in place, and stores run assign or compound_assign followed by
// after_assignment, which looks at the next opcode to decide what the operand stack receives.
// Because pushed entries can refer to the register itself, evaluate_users runs before the register
// changes, and CLS_A_OPTREG afterwards drops what was cached about it. Code goes out through the
// cursor in TRANSLATOR_STATE, and the returned pointer is the VM position to translate next.
static REGVAR *regvar_record(QVPP *edt, int R)
{
    return R == REG_ebx ? &edt->ebx : R == REG_esi ? &edt->esi : &edt->edi;
}

/* Values read from R before it changes keep their old value. */
static void evaluate_users(QVPP *edt, QV_BUFFER *out, unsigned char **c, int R, int below)
{
    // Callers pass regCnt when the instruction takes no operand, and regCnt - 1 when the top entry
    // is the value being stored. In x + x++ the first x is still a reference to R, so without this
    // step the addition would see the incremented value.
    for (int n = 0; n < below; n++)
        evaluate_operand(edt, out, c, n, R);
}

/* Operand-size prefix for 16-bit register operations. */
static void width_prefix(unsigned char **c, int vtype)
{
    // Byte operations have opcodes of their own and dword is the default size, so word is the one
    // width that needs the prefix.
    if (vtype == REGVAR_WORD)
        emit_byte(c, 0x66);
}

/* op R, k with the group-1 digit. */
static void group1_immediate(unsigned char **c, int vtype, int digit, int R, int k)
{
    // The second byte is a ModRM in register form: C0 + digit * 8 + R. Subtracting from bl gives
    // digit 5 and R 3, so C0 + 28 + 3 = EB. A byte variable has to be in ebx, since numbers 6 and
    // 7 mean dh and bh in byte instructions.
    if (vtype == REGVAR_BYTE) {
        emit_byte(c, 0x80);
        emit_byte(c, 0xC0 + digit * 8 + R);
        emit_byte(c, k);
        return;
    }
    width_prefix(c, vtype);
    // Opcode 83 sign-extends a one-byte immediate, which saves three bytes on a dword operation
    // and one on a word operation.
    if (fits_int8(k)) {
        emit_byte(c, 0x83);
        emit_byte(c, 0xC0 + digit * 8 + R);
        emit_byte(c, k);
    } else {
        emit_byte(c, 0x81);
        emit_byte(c, 0xC0 + digit * 8 + R);
        // The immediate must be as wide as the prefix announces, or the processor would decode the
        // following bytes wrongly.
        if (vtype == REGVAR_WORD) emit_word(c, k);
        else emit_dword(c, k);
    }
}

static void shift_immediate(unsigned char **c, int vtype, int digit, int R, int k)
{
    // The count is encoded in one byte, so a count whose low byte is zero shifts nothing and no
    // code is emitted.
    if ((k & 0xFF) == 0)
        return;
    width_prefix(c, vtype);
    int byteForm = vtype == REGVAR_BYTE;
    // The shift-by-one opcodes carry no immediate and are one byte shorter.
    if (k == 1) {
        emit_byte(c, byteForm ? 0xD0 : 0xD1);
        emit_byte(c, 0xC0 + digit * 8 + R);
    } else {
        emit_byte(c, byteForm ? 0xC0 : 0xC1);
        emit_byte(c, 0xC0 + digit * 8 + R);
        emit_byte(c, k);
    }
}

/* The count of a shift into ecx; 1 when the object register was saved. */
static int count_into_ecx(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *v)
{
    // A variable shift count must be in cl. If ecx holds the object pointer, it is pushed and ecx
    // marked free, and the returned flag tells count_done to pop it again.
    int object = edt->using_ecx == ECX_THIS_NOW;
    if (object) {
        emit_byte(c, 0x51);
        edt->regsta[REG_ecx] = 0;
        edt->using_ecx = ECX_FREE;
    }
    take_register(edt, out, c, REG_ecx, 0);
    edt->regsta[REG_ecx] = 0;
    // Taking ecx can change the entries, so the count is looked up again at the top of the stack
    // and reloaded if its registers were spilled.
    v = edt->regp + edt->regCnt - 1;
    if (v->bas_flag || v->fac_flag)
        reload_spilled_operand(edt, out, c, v);
    own_value_register(edt, out, c, v, REG_ecx);
    return object;
}

// Counterpart of count_into_ecx, to be called once the shift is emitted. Ecx is released before
// the pop, and then marked as holding the object again.
static void count_done(QVPP *edt, unsigned char **c, int object)
{
    CLS_A_OPTREG(edt, REG_ecx);
    release_register(edt, REG_ecx);
    if (object) {
        emit_byte(c, 0x59);
        edt->regsta[REG_ecx] = 1;
        edt->using_ecx = ECX_THIS_NOW;
    }
}

/* Compound assignment R op= v, v on top of the operand stack. */
static void compound_assign(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, int R, int operation)
{
    unsigned char **c = &ts->cursor;
    REGVAR *rv = regvar_record(edt, R);
    int vtype = rv->vtype;
    CPU_REGISTER *v = fetch_operand(edt, out, c, edt->regCnt - 1, 1);
    // The top entry is left out because it is the right-hand value. Evaluating the others can emit
    // code and alter entries, so v is fetched again afterwards.
    evaluate_users(edt, out, c, R, edt->regCnt - 1);
    v = edt->regp + edt->regCnt - 1;
    // Right shifts depend on signedness: digit 5 is shr, which fills with zeros, and 7 is sar,
    // which repeats the sign bit.
    int shiftDigit = operation == QV_OP_SHL ? 4 : rv->unsignedFlag ? 5 : 7;
    // The three tables are indexed by the operation number. The -1 and 0 slots belong to multiply,
    // divide and modulo, rejected below, and to the shifts, which take branches that never read
    // the tables.
    static const int digits[10] = { 0, 5, -1, -1, -1, 4, 6, 1, -1, -1 };
    static const int regOps[10] = { 0x03, 0x2B, 0, 0, 0, 0x23, 0x33, 0x0B, 0, 0 };
    static const int byteOps[10] = { 0x02, 0x2A, 0, 0, 0, 0x22, 0x32, 0x0A, 0, 0 };
    if (operation == QV_OP_MUL || operation == QV_OP_DIV || operation == QV_OP_MOD || operation > QV_OP_SHR) {
        translator_fail(edt, ts, QV_LOC_BAD_VM);
        return;
    }
    if (operand_is_constant(v)) {
        int k = v->meq.disp;
        if (operation == QV_OP_SHL || operation == QV_OP_SHR) {
            shift_immediate(c, vtype, operation == QV_OP_SHL ? 4 : shiftDigit, R, k);
        } else if (operation == QV_OP_ADD || operation == QV_OP_SUB) {
            // Subtraction becomes addition of the negated constant, so both share digit 0. For x
            // -= 128 this gives -128, which fits the one-byte immediate where 128 would not.
            if (operation == QV_OP_SUB) k = -k;
            if (k) group1_immediate(c, vtype, 0, R, k);
        } else if (operation == QV_OP_AND && k == 0 && vtype == REGVAR_DWORD) {
            // Xor of the register with itself is the short way to zero. It is limited to dword
            // variables because it clears all 32 bits.
            emit_reg_reg(c, 0x33, R, R);
        } else if (!(operation == QV_OP_OR && k == 0)) {
            // An or with zero changes nothing and emits no code.
            group1_immediate(c, vtype, digits[operation], R, k);
        }
        drop_operand(edt);
    } else if (operation == QV_OP_SHL || operation == QV_OP_SHR) {
        int object = count_into_ecx(edt, out, c, v);
        width_prefix(c, vtype);
        emit_byte(c, vtype == REGVAR_BYTE ? 0xD2 : 0xD3);
        emit_byte(c, 0xC0 + (operation == QV_OP_SHL ? 4 : shiftDigit) * 8 + R);
        count_done(edt, c, object);
        drop_operand(edt);
    } else if (v->aload && vtype != REGVAR_DWORD && v->aload != QV_CODE_iload) {
        MEM_DISP m = entry_address(v);
        if (vtype == REGVAR_BYTE) emit_mem_operand(edt, out, c, &m, R, byteOps[operation]);
        else emit_mem_operand(edt, out, c, &m, R, 0x66, regOps[operation]);
        release_operand_registers(edt, v);
        drop_operand(edt);
    } else if (v->aload && vtype == REGVAR_BYTE) {
        // A byte variable combined with an int in memory reads just the low byte, which
        // little-endian order puts at the same address. Adding 300 (0x12C) therefore adds 0x2C.
        MEM_DISP m = entry_address(v);
        emit_mem_operand(edt, out, c, &m, R, byteOps[operation]);
        release_operand_registers(edt, v);
        drop_operand(edt);
    } else {
        // The full 32-bit operation also serves narrower variables: for these operations the low
        // result bits depend only on the low input bits.
        emit_op_register_operand(edt, out, c, regOps[operation], 0, R, v);
        drop_operand(edt);
    }
    CLS_A_OPTREG(edt, R);
}

/* Store of v (top) into R. */
static void assign(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, int R)
{
    unsigned char **c = &ts->cursor;
    REGVAR *rv = regvar_record(edt, R);
    CPU_REGISTER *v = fetch_operand(edt, out, c, edt->regCnt - 1, 1);
    evaluate_users(edt, out, c, R, edt->regCnt - 1);
    v = edt->regp + edt->regCnt - 1;
    if (v->type != OPND_VALUE) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    if (operand_is_constant(v)) {
        // Each width has its own mov immediate. The xor for zero is tested after the narrow cases,
        // so it is reached by dword variables alone.
        int k = v->meq.disp;
        if (rv->vtype == REGVAR_BYTE) { emit_byte(c, 0xB0 + R); emit_byte(c, k); }
        else if (rv->vtype == REGVAR_WORD) { emit_byte(c, 0x66); emit_byte(c, 0xB8 + R); emit_word(c, k); }
        else if (k == 0) emit_reg_reg(c, 0x33, R, R);
        else { emit_byte(c, 0xB8 + R); emit_dword(c, k); }
    } else if (!v->aload && v->meq.basreg == REG_noreg && !v->meq.factor &&
               (v->meq.reg_type == REG_is_global || v->meq.reg_type == REG_is_func)) {
        emit_byte(c, 0xB8 + R);
        // The position is taken after the opcode and before the dword, so it names the four-byte
        // address field to be recorded.
        int pos = code_position(out, *c);
        if (v->meq.reg_type == REG_is_global) {
            add_global_addr(edt, pos);
            emit_dword(c, v->meq.disp);
        } else {
            emit_dword(c, QV_gen_set_func_state(edt, v->meq.disp, pos, 4));
        }
    } else if (entry_plain_register(v) == R) {
        /* x = x */
    } else if (v->aload) {
        int kind = rv->vtype == REGVAR_BYTE ? QV_CODE_cload : rv->vtype == REGVAR_WORD ? QV_CODE_sload
                                                                                       : QV_CODE_iload;
        // A byte or word load keeps its own width, so no more bytes are read than the source has.
        // An int load into a byte variable reads one byte.
        if (v->aload == QV_CODE_cload || v->aload == QV_CODE_sload)
            kind = v->aload;
        MEM_DISP m = entry_address(v);
        if (kind == QV_CODE_cload) emit_mem_operand(edt, out, c, &m, R, 0x8A);
        else if (kind == QV_CODE_sload) emit_mem_operand(edt, out, c, &m, R, 0x66, 0x8B);
        else emit_mem_operand(edt, out, c, &m, R, 0x8B);
        release_operand_registers(edt, v);
    } else {
        int r = entry_plain_register(v);
        if (r != REG_none) {
            emit_reg_reg(c, 0x8B, R, r);
            release_operand_registers(edt, v);
        } else {
            // A value still described as base, index and displacement is first computed into a
            // temporary register, then copied to R.
            r = address_operand_to_register(edt, out, c, v, REG_none);
            emit_reg_reg(c, 0x8B, R, r);
            release_register(edt, r);
        }
    }
    drop_operand(edt);
    CLS_A_OPTREG(edt, R);
}

/* After an assignment: the value is consumed by a pop, reloaded by a load,
 * or the variable's address is used (its slot is written first). */
static const unsigned char *after_assignment(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts,
                                             const unsigned char *vm, int R, int F)
{
    unsigned char **c = &ts->cursor;
    REGVAR *rv = regvar_record(edt, R);
    // At the end of the VM code next is -1, which matches neither case below, so the slot is
    // written.
    int next = vm < ts->vmEnd ? *vm : -1;
    if (next == QV_CODE_pop)
        return vm + 1;
    // The load is swallowed: R already holds the value, so the register is pushed and no memory is
    // touched.
    if (next >= QV_CODE_cload && next <= QV_CODE_lload) {
        push_register_value(edt, R);
        return vm + 1;
    }
    if (ts->frameless)
        ts->askFrame = 1;
    // The slot is addressed from esp without a frame, from argBase for codetype 1, and from ebp
    // otherwise.
    int base = ts->frameless ? REG_esp : (rv->codetype == 1 ? ts->argBase : REG_ebp);
    MEM_DISP m = make_mem_disp(base, F, 0, 0, REG_is_none);
    if (rv->vtype == REGVAR_BYTE) {
        qv_set_mov_regScaleDispMem_reg8(edt, out, REG_is_none, base, F, 0, 0, R, c);
        // Registers cached as copies of the overwritten bytes are no longer valid.
        qv_gen_cls_optreg_sized(edt, REG_is_none, base, F, 0, 0, 1);
    } else if (rv->vtype == REGVAR_WORD) {
        emit_mem_operand(edt, out, c, &m, R, 0x66, 0x89);
        qv_gen_cls_optreg_sized(edt, REG_is_none, base, F, 0, 0, 2);
    } else {
        // The cache is informed while the cursor still points to where the mov will begin.
        qv_reg_2_mem_regopt(edt, *c, R, REG_is_none, base, F, 0, 0, QV_CODE_iload);
        emit_mem_operand(edt, out, c, &m, R, 0x89);
    }
    push_operand(edt, OPND_VALUE, &m);
    return vm;
}

const unsigned char *gen_register_variable_op(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts,
                                              const unsigned char *vm, int R, int F)
{
    unsigned char **c = &ts->cursor;
    REGVAR *rv = regvar_record(edt, R);
    int op = vm < ts->vmEnd ? *vm : -1;
    switch (op) {
    case QV_CODE_cload:
    case QV_CODE_sload:
    case QV_CODE_iload:
        push_register_value(edt, R);
        return vm + 1;
    case QV_CODE_inc:
    case QV_CODE_dec: {
        // Nothing is popped here, so every entry on the stack may still refer to R.
        evaluate_users(edt, out, c, R, edt->regCnt);
        int digit = op == QV_CODE_inc ? 0 : 1;
        if (rv->vtype == REGVAR_BYTE) {
            emit_byte(c, 0xFE);
            emit_byte(c, 0xC0 + digit * 8 + R);
        } else {
            width_prefix(c, rv->vtype);
            // In 32-bit code 40 + R and 48 + R are one-byte inc and dec instructions.
            emit_byte(c, (op == QV_CODE_inc ? 0x40 : 0x48) + R);
        }
        CLS_A_OPTREG(edt, R);
        return vm + 3;
    }
    case QV_CODE_ainc:
    case QV_CODE_adec: {
        evaluate_users(edt, out, c, R, edt->regCnt);
        // The amount is an integer stored after the opcode. Zero emits nothing, and the operation
        // is 32 bits wide whatever the variable's type.
        int k = QV_vm_get_int(vm + 1);
        if (k) group1_immediate(c, REGVAR_DWORD, op == QV_CODE_ainc ? 0 : 5, R, k);
        CLS_A_OPTREG(edt, R);
        return vm + ICODE_SIZE;
    }
    case QV_CODE_exstore:
        // A store needs a value on the stack. On failure the instruction is still stepped over,
        // four bytes here and one for the plain stores.
        if (!edt->regCnt) {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
            return vm + 4;
        }
        compound_assign(edt, out, ts, R, vm[2]);
        return after_assignment(edt, out, ts, vm + 4, R, F);
    case QV_CODE_cstore:
    case QV_CODE_sstore:
    case QV_CODE_istore:
        if (!edt->regCnt) {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
            return vm + 1;
        }
        // The width written comes from the variable's record, not from which of the three store
        // opcodes was met.
        assign(edt, out, ts, R);
        return after_assignment(edt, out, ts, vm + 1, R, F);
    default:
        /* Any other use takes the variable's address: the prepass keeps
         * such variables in memory. */
        translator_fail(edt, ts, QV_LOC_BAD_VM);
        return vm;
    }
}
