/* emit_call.cpp - both sides of a call on operand-stack entries: argument
 * pushes (with the alloca size), the indirect call through a pointer, the
 * placement of return values and the loads of the object and result
 * registers.
 */
#include "backend/emitters.h"
#include "backend/emit_float.h"

// Pushes one dword. The sign-extended 8-bit form takes 2 bytes and the 32-bit form 5, but both
// lower esp by 4, so callers need not care which was chosen.
static void push_immediate(unsigned char **c, int k)
{
    if (fits_int8(k)) {
        emit_byte(c, 0x6A);
        emit_byte(c, k);
    } else {
        emit_byte(c, 0x68);
        emit_dword(c, k);
    }
}

/* push dword [m], or push r when eax, ecx or edx caches it. */
static void push_memory_dword(QVPP *edt, QV_BUFFER *out, unsigned char **c, const MEM_DISP *m)
{
    // A register number below REG_max means the dword at this address is already in a register, so
    // memory is not read again.
    int t = qv_gen_get_optreg(edt, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, QV_CODE_iload);
    if (t != REG_none && t < REG_max) {
        emit_byte(c, 0x50 + t);
        return;
    }
    // Group opcode 0xFF with /6 is push m32. The encoder gets a local copy, since the caller's
    // operand is const.
    MEM_DISP a = *m;
    emit_mem_operand(edt, out, c, &a, 6, 0xFF);
}

/* The alloca size: rounded up to a multiple of 4 into eax. */
static void alloca_size(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts)
{
    unsigned char **c = &ts->cursor;
    CPU_REGISTER *e = fetch_operand(edt, out, c, edt->regCnt - 1, 1);
    if (operand_is_constant(e)) {
        // Adding 3 and clearing the low two bits rounds up: 5 gives 8, and 8 stays 8. The sum is
        // unsigned, so it wraps instead of overflowing a signed int.
        int k = (int)(((unsigned int)e->meq.disp + 3u) & ~3u);
        drop_operand(edt);
        if (edt->regsta[REG_eax])
            take_register(edt, out, c, REG_eax, 3);
        emit_mov_reg_imm(edt, c, REG_eax, k, 1);
        return;
    }
    // A size known only at run time is rounded by the same formula: the 3 is pushed as an operand
    // and added by the ordinary integer path, which leaves the sum on top of the operand stack.
    push_constant(edt, 3);
    gen_int_ops(edt, out, QV_CODE_iadd, ts, ts->vmEnd);
    e = fetch_operand(edt, out, c, edt->regCnt - 1, 1);
    own_value_register(edt, out, c, e, REG_eax);
    drop_operand(edt);
    // and al, 0xFC. The mask changes nothing above the low byte, so the two-byte form on al rounds
    // the whole of eax.
    emit_byte(c, 0x24);
    emit_byte(c, 0xFC);
    // eax was just altered, so nothing cached for it may be used again. It is then released
    // although it holds the size, because the operand entry is gone.
    CLS_A_OPTREG(edt, REG_eax);
    release_register(edt, REG_eax);
}

// Moves the top operand entry to the machine stack as a call argument and drops it. next points at
// the VM code after the push and is read solely to spot an alloca call, whose size goes to eax
// instead. Each case leaves the low dword at the lowest address and gives up the registers or x87
// slot that the entry held.
void gen_push_argument(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, const unsigned char *next)
{
    unsigned char **c = &ts->cursor;
    // Look past nop and double opcodes, which may stand between the argument and its call.
    while (next < ts->vmEnd && (*next == QV_CODE_nop || *next == QV_CODE_double))
        next++;
    // A constcall is one opcode byte and a 4-byte number, so 5 bytes must remain before the number
    // may be read. The call counts as alloca when the low 31 bits equal QV_ALLOCA and the top bit
    // is set.
    if (next + 5 <= ts->vmEnd && *next == QV_CODE_constcall &&
        ((unsigned int)QV_vm_get_int(next + 1) & 0x7FFFFFFFu) == QV_ALLOCA &&
        ((unsigned int)QV_vm_get_int(next + 1) & 0x80000000u)) {
        alloca_size(edt, out, ts);
        return;
    }
    CPU_REGISTER *e = fetch_operand(edt, out, c, edt->regCnt - 1, 1);
    switch (e->type) {
    case OPND_FLOAT_X87:
        // push ecx is a one-byte way to lower esp by 4; the value pushed is overwritten at once by
        // fstp dword [esp]. The fstp pops the x87 stack, hence the lower depth.
        emit_byte(c, 0x51);
        emit_byte(c, 0xD9); emit_byte(c, 0x1C); emit_byte(c, 0x24);
        edt->fpu_alloc_map--;
        break;
    case OPND_DOUBLE_X87:
        // sub esp, 8, then fstp qword [esp], which also pops the x87 stack.
        emit_byte(c, 0x83); emit_byte(c, 0xEC); emit_byte(c, 0x08);
        emit_byte(c, 0xDD); emit_byte(c, 0x1C); emit_byte(c, 0x24);
        edt->fpu_alloc_map--;
        break;
    case OPND_CONST64:
        // The high half goes first: the stack grows downward, so the low half pushed second ends
        // up at the lower address, as a 64-bit value is laid out in memory. The register pair
        // below keeps the same order.
        push_immediate(c, e->meq.factType);
        push_immediate(c, e->meq.disp);
        break;
    case OPND_PAIR:
        emit_byte(c, 0x50 + (e->meq.highreg & 7));
        emit_byte(c, 0x50 + (e->meq.basreg & 7));
        release_operand_registers(edt, e);
        break;
    default: {
        MEM_DISP m = entry_address(e);
        // With no load pending, the entry is itself the value: a constant, the address of data or
        // of a function, a register, or an address still to be computed.
        if (!e->aload) {
            if (operand_is_constant(e)) {
                push_immediate(c, e->meq.disp);
            } else if (m.basreg == REG_noreg && !m.factor && m.reg_type == REG_is_global) {
                emit_byte(c, 0x68);
                // The position is taken after the opcode byte and before the dword, so the list
                // entry points at the 32-bit operand itself.
                add_global_addr(edt, code_position(out, *c));
                emit_dword(c, m.disp);
            } else if (m.basreg == REG_noreg && !m.factor && m.reg_type == REG_is_func) {
                emit_byte(c, 0x68);
                // The function reference is registered for its 4-byte operand, and the value this
                // returns is what goes into the code.
                int v = QV_gen_set_func_state(edt, m.disp, code_position(out, *c), 4);
                emit_dword(c, v);
            } else {
                int r = entry_plain_register(e);
                if (r != REG_none) {
                    emit_byte(c, 0x50 + r);
                    release_operand_registers(edt, e);
                } else {
                    // A base with displacement or index has no push form for the address itself,
                    // so it is first worked out in a register.
                    r = address_operand_to_register(edt, out, c, e, REG_none);
                    emit_byte(c, 0x50 + r);
                    release_register(edt, r);
                }
            }
            break;
        }
        int a = e->aload;
        if (a == QV_CODE_cload || a == QV_CODE_sload) {
            /* Only the value's own bytes are read. */
            int r = alloc_register(edt, out, c);
            // Allocating a register can disturb operand entries, so the entry and its address are
            // fetched again before use.
            e = edt->regp + edt->regCnt - 1;
            m = entry_address(e);
            // movzx from byte (0F B6) or word (0F B7): the upper bits of the pushed dword are
            // zero.
            emit_mem_operand(edt, out, c, &m, r, 0x0F, a == QV_CODE_cload ? 0xB6 : 0xB7);
            CLS_A_OPTREG(edt, r);
            emit_byte(c, 0x50 + r);
            release_register(edt, r);
            release_operand_registers(edt, e);
        } else if (a == QV_CODE_iload || a == QV_CODE_fload) {
            push_memory_dword(edt, out, c, &m);
            release_operand_registers(edt, e);
        } else if (a == QV_CODE_dload || a == QV_CODE_lload) {
            // High dword first. That push lowers esp by 4, so an esp-based low half needs 4 more:
            // for a value at [esp+8] the high half is read from [esp+12], and the low half is by
            // then at [esp+12] as well.
            MEM_DISP hi = m;
            hi.disp += 4;
            push_memory_dword(edt, out, c, &hi);
            if (m.basreg == REG_esp) m.disp += 4;
            push_memory_dword(edt, out, c, &m);
            release_operand_registers(edt, e);
        } else if (a == QV_CODE_structload) {
            int s = e->size;
            int n = (s + 3) & ~3;
            // Up to six dwords are pushed one by one, from the last to the first. A size that is
            // not a multiple of 4 takes the copy below, because a dword push would read past the
            // end of the struct.
            if (n <= 24 && s % 4 == 0) {
                for (int off = n - 4; off >= 0; off -= 4) {
                    MEM_DISP d = m;
                    // For an esp base, n - 4 - off is what the earlier pushes have taken. With n =
                    // 12 and a source at [esp], the offsets 8, 4 and 0 get 0, 4 and 8 added, so
                    // all three pushes read [esp+8].
                    d.disp += off + (m.basreg == REG_esp ? (n - 4 - off) : 0);
                    push_memory_dword(edt, out, c, &d);
                }
                release_operand_registers(edt, e);
            } else {
                /* Room, then a copy of exactly s bytes. */
                if (fits_int8(n)) { emit_byte(c, 0x83); emit_byte(c, 0xEC); emit_byte(c, n); }
                else { emit_byte(c, 0x81); emit_byte(c, 0xEC); emit_dword(c, n); }
                CLS_A_OPTREG(edt, REG_esp);
                // From here on, each change of esp is added to an esp-based source address, so
                // that it keeps naming the same bytes.
                if (e->meq.basreg == REG_esp) e->meq.disp += n;
                // ecx is needed as the copy counter. If it holds the object pointer, it is saved
                // on the stack and popped at the end.
                int savedObject = edt->using_ecx == ECX_THIS_NOW;
                if (savedObject) {
                    emit_byte(c, 0x51);
                    if (e->meq.basreg == REG_esp) e->meq.disp += 4;
                }
                emit_byte(c, 0x57);
                emit_byte(c, 0x56);
                if (e->meq.basreg == REG_esp) e->meq.disp += 8;
                if (e->meq.basreg == REG_esi || e->meq.basreg == REG_edi ||
                    (e->meq.factor && (e->meq.facreg == REG_esi || e->meq.facreg == REG_edi))) {
                    /* esi and edi are about to change: the source goes
                     * through eax first. */
                    int r = address_operand_to_register(edt, out, c, e, REG_none);
                    // mov esi, r. The whole address was formed in r while the old esi and edi were
                    // still intact.
                    emit_reg_reg(c, 0x8B, REG_esi, r);
                    release_register(edt, r);
                } else {
                    copy_address_to_register(edt, out, c, e, REG_esi);
                    release_operand_registers(edt, e);
                }
                // lea edi, [esp+dispEdi]. The destination is the reserved room, which lies above
                // the saved esi and edi (8 bytes) and, if pushed, ecx (4 more).
                int dispEdi = 8 + (savedObject ? 4 : 0);
                emit_byte(c, 0x8D); emit_byte(c, 0x7C); emit_byte(c, 0x24); emit_byte(c, dispEdi);
                // Another operand lives in ecx, so it has to be moved out before the counter is
                // loaded.
                if (edt->regsta[REG_ecx] && !savedObject)
                    take_register(edt, out, c, REG_ecx, 3);
                // rep movsd copies s / 4 dwords, then movsw and movsb take the rest. For s = 7
                // that is one dword, one word and one byte, into a room of n = 8.
                emit_byte(c, 0xB9);
                emit_dword(c, s / 4);
                emit_byte(c, 0xF3); emit_byte(c, 0xA5);
                if (s % 4 >= 2) { emit_byte(c, 0x66); emit_byte(c, 0xA5); }
                if (s % 2) emit_byte(c, 0xA4);
                // Popped in the reverse order of the pushes: esi, edi, then the object pointer if
                // it was saved. esp is then back at the start of the copied struct.
                emit_byte(c, 0x5E);
                emit_byte(c, 0x5F);
                if (savedObject) emit_byte(c, 0x59);
                CLS_A_OPTREG(edt, REG_esi);
                CLS_A_OPTREG(edt, REG_edi);
                CLS_A_OPTREG(edt, REG_ecx);
            }
        } else {
            // The remaining pending loads are carried out into a register, which is pushed and
            // released.
            int r = own_value_register(edt, out, c, e, REG_none);
            emit_byte(c, 0x50 + r);
            release_register(edt, r);
        }
        break;
    }
    }
    drop_operand(edt);
}

// Takes the top operand entry and places it where op wants it: eax for ret4 and popeax, ecx for
// popecx, edx:eax for ret8, st(0) for retd and retf. stkcall instead calls through the entry. The
// entry is dropped in every case, also after translator_fail.
void gen_return_value(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts)
{
    unsigned char **c = &ts->cursor;
    int n = edt->regCnt - 1;
    int x87 = op == QV_CODE_retd || op == QV_CODE_retf;
    CPU_REGISTER *e = fetch_operand(edt, out, c, n, x87 ? 0 : 1);
    switch (op) {
    case QV_CODE_stkcall:
        // A pointer still in memory is called directly with FF /2, without loading it first.
        if (e->aload == QV_CODE_iload) {
            MEM_DISP m = entry_address(e);
            emit_mem_operand(edt, out, c, &m, 2, 0xFF);
            release_operand_registers(edt, e);
        } else if (operand_is_constant(e)) {
            if (edt->regsta[REG_eax]) take_register(edt, out, c, REG_eax, 3);
            emit_mov_reg_imm(edt, c, REG_eax, e->meq.disp, 1);
            // FF D0 is call eax. A near call with an immediate would need a relative distance, so
            // the absolute constant goes through eax.
            emit_byte(c, 0xFF); emit_byte(c, 0xD0);
        } else {
            int r = own_value_register(edt, out, c, e, REG_none);
            emit_byte(c, 0xFF); emit_byte(c, 0xD0 + r);
            release_register(edt, r);
        }
        // The callee may overwrite the scratch registers, so values cached in them are forgotten.
        clear_scratch_optregs(edt);
        break;
    case QV_CODE_ret4:
    case QV_CODE_popeax:
    case QV_CODE_popecx: {
        int target = op == QV_CODE_popecx ? REG_ecx : REG_eax;
        if (e->type != OPND_VALUE) {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
            break;
        }
        // ecx is vacated unless the entry's own value is what occupies it.
        if (op == QV_CODE_popecx && edt->regsta[REG_ecx] && entry_plain_register(e) != REG_ecx)
            take_register(edt, out, c, REG_ecx, 3);
        // The target is a preference: the value may come back in another register r, and is then
        // moved over and r released.
        int r = own_value_register(edt, out, c, e, target);
        if (r != target) {
            emit_reg_reg(c, 0x8B, target, r);
            release_register(edt, r);
            CLS_A_OPTREG(edt, target);
        }
        // The target still holds the value, but no operand entry refers to it now, so it must not
        // stay marked as busy.
        release_register(edt, target);
        break;
    }
    case QV_CODE_ret8:
        if (e->type == OPND_CONST64) {
            if (edt->regsta[REG_eax]) take_register(edt, out, c, REG_eax, 3);
            if (edt->regsta[REG_edx]) take_register(edt, out, c, REG_edx, 3);
            emit_mov_reg_imm(edt, c, REG_eax, e->meq.disp, 1);
            // A zero high half is made with xor edx, edx, 2 bytes instead of the 5 of mov edx,
            // imm32.
            if (e->meq.factType) { emit_byte(c, 0xBA); emit_dword(c, e->meq.factType); }
            else emit_reg_reg(c, 0x33, REG_edx, REG_edx);
            CLS_A_OPTREG(edt, REG_edx);
        } else {
            load_int64_to_edx_eax(edt, out, c, e);
            // The entry is read again by index, as the helper may have changed the operand stack
            // while loading.
            e = edt->regp + n;
            release_operand_registers(edt, e);
        }
        release_register(edt, REG_eax);
        release_register(edt, REG_edx);
        break;
    case QV_CODE_retd:
    case QV_CODE_retf: {
        int dbl = op == QV_CODE_retd;
        if (e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87) {
            /* already st(0) */
        } else if (e->type == OPND_CONST64 || operand_is_constant(e)) {
            // The x87 unit has no load with an immediate operand, so the constant is placed in
            // static data and loaded from there.
            reserve_x87_slot(edt, out, c);
            int pos;
            if (dbl) {
                double d;
                long long bits = e->type == OPND_CONST64 ? operand_const64(e) : 0;
                // The bits are copied, not converted, so that the pool lookup, which compares bit
                // patterns, sees exactly this constant.
                memcpy(&d, &bits, 8);
                pos = find_double_constant(edt, d);
            } else {
                float f;
                int bits = e->meq.disp;
                memcpy(&f, &bits, 4);
                pos = find_float_constant(edt, f);
            }
            MEM_DISP m = make_mem_disp(REG_noreg, pos, 0, 0, REG_is_global);
            emit_mem_operand(edt, out, c, &m, 0, dbl ? 0xDD : 0xD9);
        } else if (e->aload) {
            reserve_x87_slot(edt, out, c);
            e = edt->regp + n;
            MEM_DISP m = entry_address(e);
            // A pending iload means an integer in memory: fild dword (DB /0) loads and converts it
            // in one step. Otherwise fld reads a qword (DD) or a dword (D9).
            int isInt = e->aload == QV_CODE_iload;
            emit_mem_operand(edt, out, c, &m, 0, isInt ? 0xDB : (e->aload == QV_CODE_dload ? 0xDD : 0xD9));
            release_operand_registers(edt, e);
        } else {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
            break;
        }
        // The value stays in st(0) for the caller, but no entry stands for it any more, so the
        // tracked depth goes down by one.
        edt->fpu_alloc_map--;
        break;
    }
    default:
        break;
    }
    drop_operand(edt);
}
