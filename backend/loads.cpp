/* loads.cpp - deferred loads and conversions of operand-stack entries,
 * bit-field extraction, 64-bit operands into edx:eax, and memory-plus-
 * immediate instructions.
 */
#include <string.h>
#include "backend/loads.h"
#include "backend/registers.h"
#include "backend/encoder.h"
#include "backend/runtime_routines.h"
#include "backend/emit_float.h"

// Turns operand-stack entries that only describe a value, such as an address with a pending load,
// into machine code that produces it. fetch_operand reloads a spill, follows pointer levels, cuts
// out bit fields and applies recorded conversions, but may leave one last load in aload.
// evaluate_operand calls it and then carries out that load, into a register, the x87 stack or,
// through load_int64_to_edx_eax, edx:eax. They share the entries in edt->regp, the register use
// counts and the cache of register contents, so code that changes a register directly must clear
// its cache entry with CLS_A_OPTREG.
static void set_register_value(CPU_REGISTER *e, int r)
{
    e->type = OPND_VALUE;
    e->meq = make_mem_disp(r, 0, 0, 0, REG_is_none);
    e->aload = 0;
    e->size = 0;
}

// Emits nothing: it records that the low half is in eax and the high half in edx and drops pending
// loads, so the code that puts them there must come first.
static void set_pair_value(CPU_REGISTER *e)
{
    e->type = OPND_PAIR;
    e->meq = make_mem_disp(REG_eax, 0, 0, REG_edx, REG_is_none);
    e->aload = 0;
    e->iload = 0;
    e->size = 0;
}

/* Shift of a register by a constant: D0/D1 for a count of 1, else C0/C1
 * ib; digit 4 shl, 5 shr, 7 sar; prefix 0x66 for 16 bits. */
static void shift_register(QVPP *edt, unsigned char **cp, int r, int digit, int count, int bits)
{
    if (count <= 0)
        return;
    if (bits == 16)
        emit_byte(cp, 0x66);
    int one = bits == 8 ? 0xD0 : 0xD1;
    int imm = bits == 8 ? 0xC0 : 0xC1;
    if (count == 1) {
        emit_reg_reg(cp, one, digit, r);
    } else {
        emit_reg_reg(cp, imm, digit, r);
        emit_byte(cp, count);
    }
    CLS_A_OPTREG(edt, r);
}

/* and r, mask (83 /4 ib, 25 id for eax, 81 /4 id). */
static void and_register(QVPP *edt, unsigned char **cp, int r, unsigned int mask)
{
    int m = (int)mask;
    // The short form sign-extends its byte: mask 7 fits, while 0xFF is 255 as an int, lies outside
    // -128 to 127 and takes a 4-byte immediate.
    if (fits_int8(m)) {
        emit_reg_reg(cp, 0x83, 4, r);
        emit_byte(cp, m);
    } else if (r == REG_eax) {
        emit_byte(cp, 0x25);
        emit_dword(cp, m);
    } else {
        emit_reg_reg(cp, 0x81, 4, r);
        emit_dword(cp, m);
    }
    CLS_A_OPTREG(edt, r);
}

/* mov cl, count and a call of a 64-bit shift routine; a reserved ecx is
 * kept around it. */
static void shift_pair_by_routine(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int kind, int count)
{
    int saved = save_reserved_ecx(edt, cp);
    take_register(edt, pCmem, cp, REG_ecx, 0);
    emit_byte(cp, 0xB1);
    emit_byte(cp, count);
    qv_call_selfFunc(edt, pCmem, cp, kind);
    release_register(edt, REG_ecx);
    restore_reserved_ecx(edt, cp, saved);
}

static void extract_bit_field(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e)
{
    int op = e->aload;
    // size packs the field's first bit in its low byte and its width in the next: 0x0203 is 2 bits
    // from bit 3, so g, the bit after the field, is 5.
    int p = e->size & 0xFF, n = (e->size >> 8) & 0xFF, g = p + n;
    e->aload = 0;
    if (op == QV_CODE_bitiload) {
        int r;
        // Sign extension by two shifts: the first brings the field's top bit to the top of the
        // loaded unit, the arithmetic one brings the field down to bit 0. For 2 bits from bit 3
        // that is shl 3 and sar 6 on a byte, which is then widened to 32 bits.
        if (g <= 8) {
            r = load_byte_operand_to_register(edt, pCmem, cp, e, REG_none);
            shift_register(edt, cp, r, 4, 8 - g, 8);
            shift_register(edt, cp, r, 7, 8 - n, 8);
            movx_register_register(edt, r, r, cp, 0xBE);
        } else if (g <= 16) {
            r = load_operand_to_register(edt, pCmem, cp, e, REG_none, QV_CODE_sload);
            shift_register(edt, cp, r, 4, 16 - g, 16);
            shift_register(edt, cp, r, 7, 16 - n, 16);
            movx_register_register(edt, r, r, cp, 0xBF);
        } else {
            r = load_operand_to_register(edt, pCmem, cp, e, REG_none, QV_CODE_iload);
            shift_register(edt, cp, r, 4, 32 - g, 32);
            shift_register(edt, cp, r, 7, 32 - n, 32);
        }
        CLS_A_OPTREG(edt, r);
        set_register_value(e, r);
    } else if (op == QV_CODE_bituiload) {
        int r = load_operand_to_register(edt, pCmem, cp, e, REG_none, QV_CODE_iload);
        shift_register(edt, cp, r, 5, p, 32);
        // Shifting 1u by 32 is undefined, and a full-width field needs no mask. A 3-bit field from
        // bit 4 becomes shr 4 and a mask of 7.
        if (n < 32)
            and_register(edt, cp, r, (1u << n) - 1);
        set_register_value(e, r);
    } else if (op == QV_CODE_bitlload) {
        load_int64_to_edx_eax(edt, pCmem, cp, e);
        // The same two shifts on the pair: 20 bits from bit 10 give a left shift by 34 and a
        // signed right shift by 44.
        if (g < 64)
            shift_pair_by_routine(edt, pCmem, cp, QV_HELPER_ALLSHL, 64 - g);
        if (n < 64)
            shift_pair_by_routine(edt, pCmem, cp, QV_HELPER_ALLSHR, 64 - n);
    } else if (op == QV_CODE_bitulload) {
        load_int64_to_edx_eax(edt, pCmem, cp, e);
        if (p != 0)
            shift_pair_by_routine(edt, pCmem, cp, QV_HELPER_AULLSHR, p);
        unsigned long long mask = n >= 64 ? ~0ULL : (1ULL << n) - 1;
        unsigned int lo = (unsigned int)mask, hi = (unsigned int)(mask >> 32);
        // The halves are masked separately, and a half whose mask is all ones needs no code. A
        // width of 40 leaves eax alone and masks edx with 0xFF; a width of 20 masks eax with
        // 0xFFFFF and clears edx.
        if (lo == 0) {
            emit_reg_reg(cp, 0x33, REG_eax, REG_eax);
            CLS_A_OPTREG(edt, REG_eax);
        } else if (lo != 0xFFFFFFFFu) {
            and_register(edt, cp, REG_eax, lo);
        }
        if (hi == 0) {
            emit_reg_reg(cp, 0x33, REG_edx, REG_edx);
            CLS_A_OPTREG(edt, REG_edx);
        } else if (hi != 0xFFFFFFFFu) {
            and_register(edt, cp, REG_edx, hi);
        }
    }
}

CPU_REGISTER *fetch_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int n, int x87flag)
{
    if (n < 0 || n >= edt->regCnt) {
        backend_report(edt, QV_ERR_CODEGEN_INTERNAL, QV_LOC_OPERAND_STACK);
        return NULL;
    }
    CPU_REGISTER *e = edt->regp + n;
    reload_spilled_operand(edt, pCmem, cp, e);
    e->bas_flag = 0;
    e->fac_flag = 0;
    e->stn_flag = 0;
    if (e->type == OPND_VALUE) {
        // The last pointer level becomes the pending load, which the caller can still choose how
        // to carry out: with iload 2 and no aload, one load is emitted here and one stays open.
        if (e->iload && !e->aload) {
            e->aload = QV_CODE_iload;
            e->iload--;
        }
        while (e->iload > 0) {
            int r = load_operand_to_register(edt, pCmem, cp, e, REG_none, QV_CODE_iload);
            e->meq = make_mem_disp(r, 0, 0, 0, REG_is_none);
            e->iload--;
        }
        if (e->aload >= QV_CODE_bitiload && e->aload <= QV_CODE_bitulload)
            extract_bit_field(edt, pCmem, cp, e);
    }
    if (e->tcnt) {
        // Two bytes describe one conversion. They are copied and tcnt is cleared first, so the
        // entry lists no pending conversion while gen_var2var works on it; the entry's address is
        // taken from regp again for each step.
        int count = e->tcnt;
        unsigned char pairs[OPND_TRANBUF_SIZE];
        memcpy(pairs, e->tranbuf, (size_t)count);
        e->tcnt = 0;
        for (int i = 0; i + 1 < count; i += 2)
            gen_var2var(edt, pCmem, cp, edt->regp + n, pairs[i], pairs[i + 1], x87flag);
        e = edt->regp + n;
    }
    return e;
}

void evaluate_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int n, int r)
{
    if (n < 0 || n >= edt->regCnt)
        return;
    CPU_REGISTER *e = edt->regp + n;
    // With REG_none the entry is evaluated in any case; otherwise only if its base or index is r,
    // so entries that do not depend on r stay deferred.
    if (r != REG_none) {
        int usesBase = e->type != OPND_FLOAT_X87 && e->type != OPND_DOUBLE_X87 && e->type != OPND_CONST64 &&
                       !e->bas_flag && e->meq.basreg == r;
        int usesIndex = e->type == OPND_VALUE && e->meq.factor && !e->fac_flag && e->meq.facreg == r;
        if (!usesBase && !usesIndex)
            return;
    }
    e = fetch_operand(edt, pCmem, cp, n, 1);
    if (!e || e->type != OPND_VALUE)
        return;
    switch (e->aload) {
    case QV_CODE_cload: {
        int t = load_byte_operand_to_register(edt, pCmem, cp, e, REG_none);
        set_register_value(e, t);
        break;
    }
    case QV_CODE_sload:
    case QV_CODE_iload: {
        int t = load_operand_to_register(edt, pCmem, cp, e, REG_none, e->aload);
        set_register_value(e, t);
        break;
    }
    case QV_CODE_fload:
    case QV_CODE_dload:
        // fld onto st0, then rotated below the x87 entries above entry n so
        // that the operand stack keeps the order of the x87 stack.
        x87_load_operand(edt, pCmem, cp, e);
        e = edt->regp + n;
        break;
    case QV_CODE_lload:
        load_int64_to_edx_eax(edt, pCmem, cp, e);
        break;
    case 0:
        if (r != REG_none) {
            int t = address_operand_to_register(edt, pCmem, cp, e, REG_none);
            set_register_value(e, t);
        }
        break;
    default:
        break;
    }
    e->iload = 0;
    e->aload = 0;
    e->tcnt = 0;
    e->bas_flag = e->fac_flag = 0;
}

/* ------------------------------------------------------------------------
 * 64-bit operands into edx:eax
 */

/* Loads the dword at m into t through the value cache. */
static void load_dword(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, const MEM_DISP *m, int t)
{
    // Only addresses without an index that rest on ebp, no base or a global are looked up in other
    // registers, where a register copy can replace the memory read.
    int plain = m->factor == 0 &&
                (m->basreg == REG_ebp || m->basreg == REG_none || (m->basreg == REG_noreg && m->reg_type == REG_is_global));
    if (!qv_gen_set_regopt(edt, *cp, t, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, QV_CODE_iload))
        return;
    int other = plain ? qv_gen_get_optreg(edt, m->reg_type, m->basreg, m->disp, 0, 0, QV_CODE_iload) : REG_none;
    if (other != REG_none && other != t)
        emit_mov_reg_reg(edt, cp, t, other);
    else if (t == REG_eax && (m->basreg == REG_noreg || m->basreg == REG_none) && m->factor == 0)
        QV_set_Mem_acc(edt, pCmem, cp, 0xA1, m->disp, 0, m->reg_type, m->basreg, BIT_32);
    else
        emit_mem_operand(edt, pCmem, cp, m, t, 0x8B);
}

static int entry_holds(const CPU_REGISTER *e, int r)
{
    // The index register counts only when factor is not 0; otherwise facreg has no part in the
    // address.
    return e->meq.basreg == r || (e->meq.factor && e->meq.facreg == r);
}

static void pair_to_edx_eax(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e)
{
    // The moves are ordered so that no half is overwritten before it is copied. With the low half
    // in edx and the high one in ebx, eax is set from edx, then edx from ebx, and ebx is released.
    // Halves are read from the entry again after take_register, which may have moved them.
    int L = e->meq.basreg, H = e->meq.highreg;
    if (L == REG_eax && H == REG_edx)
        return;
    if (L == REG_edx && H == REG_eax) {
        emit_byte(cp, 0x92);
    } else if (L == REG_eax) {
        take_register(edt, pCmem, cp, REG_edx, 0);
        H = e->meq.highreg;
        emit_mov_reg_reg(edt, cp, REG_edx, H);
        release_register(edt, H);
    } else if (H == REG_edx) {
        take_register(edt, pCmem, cp, REG_eax, 0);
        L = e->meq.basreg;
        emit_mov_reg_reg(edt, cp, REG_eax, L);
        release_register(edt, L);
    } else if (L == REG_edx) {
        take_register(edt, pCmem, cp, REG_eax, 0);
        H = e->meq.highreg;
        emit_reg_reg(cp, 0x8B, REG_eax, REG_edx);
        emit_mov_reg_reg(edt, cp, REG_edx, H);
        release_register(edt, H);
    } else if (H == REG_eax) {
        take_register(edt, pCmem, cp, REG_edx, 0);
        L = e->meq.basreg;
        emit_reg_reg(cp, 0x8B, REG_edx, REG_eax);
        emit_mov_reg_reg(edt, cp, REG_eax, L);
        release_register(edt, L);
    } else {
        take_register(edt, pCmem, cp, REG_eax, 0);
        take_register(edt, pCmem, cp, REG_edx, 0);
        L = e->meq.basreg;
        H = e->meq.highreg;
        emit_mov_reg_reg(edt, cp, REG_eax, L);
        emit_mov_reg_reg(edt, cp, REG_edx, H);
        release_register(edt, L);
        release_register(edt, H);
    }
    CLS_A_OPTREG(edt, REG_eax);
    CLS_A_OPTREG(edt, REG_edx);
}

static void memory_to_edx_eax(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e)
{
    // With [eax+edx*8] either load would destroy a part the other needs. If ecx is the new
    // register, eax is loaded from [ecx+edx*8] and then edx from [ecx+edx*8+4].
    if (entry_holds(e, REG_eax) && entry_holds(e, REG_edx)) {
        // The eax part of the address moves to a register of its own.
        int n = alloc_register(edt, pCmem, cp);
        emit_mov_reg_reg(edt, cp, n, REG_eax);
        CLS_A_OPTREG(edt, n);
        if (e->meq.basreg == REG_eax)
            e->meq.basreg = (unsigned char)n;
        if (e->meq.factor && e->meq.facreg == REG_eax)
            e->meq.facreg = (unsigned char)n;
        release_register(edt, REG_eax);
    }
    // A register that is not in the address is loaded first, so the address survives it: [eax+8]
    // gives edx from [eax+12], then eax from [eax+8].
    int first = entry_holds(e, REG_eax) ? REG_edx : REG_eax;
    int second = first == REG_eax ? REG_edx : REG_eax;
    take_register(edt, pCmem, cp, first, 0);
    MEM_DISP m = e->meq;
    if (first == REG_edx)
        m.disp += 4;
    load_dword(edt, pCmem, cp, &m, first);
    // The second register may be part of the address: the entry's own
    // count then becomes the result's.
    int ownSecond = entry_holds(e, second) && edt->regsta[second] <= 1;
    if (!ownSecond)
        take_register(edt, pCmem, cp, second, 0);
    m = e->meq;
    if (second == REG_edx)
        m.disp += 4;
    load_dword(edt, pCmem, cp, &m, second);
    // The address registers are given back, apart from one that has become half of the result.
    int base = e->meq.basreg, index = e->meq.factor ? e->meq.facreg : -1;
    if (!(ownSecond && base == second))
        release_register(edt, base);
    if (index >= 0 && !(ownSecond && index == second))
        release_register(edt, index);
}

void load_int64_to_edx_eax(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e)
{
    reload_spilled_operand(edt, pCmem, cp, e);
    if (e->type == OPND_CONST64) {
        long long v = operand_const64(e);
        load_immediate_to_register(edt, pCmem, cp, (int)(unsigned int)v, 4, REG_eax);
        load_immediate_to_register(edt, pCmem, cp, (int)(unsigned int)((unsigned long long)v >> 32), 4, REG_edx);
    } else if (e->type == OPND_PAIR) {
        pair_to_edx_eax(edt, pCmem, cp, e);
    } else if (e->type == OPND_VALUE) {
        memory_to_edx_eax(edt, pCmem, cp, e);
    } else {
        backend_report(edt, QV_ERR_CODEGEN_INTERNAL, QV_LOC_OPERAND_STACK);
        return;
    }
    set_pair_value(e);
}

void qv_fpu_regScaleDispMem_imm(QVPP *edt, int reloc, int opcode, int digit, QV_BUFFER *pCmem, unsigned char **cp,
                                int base, int disp, int factor, int index, int imm, int size)
{
    // digit is the opcode extension already shifted into bits 3 to 5 of the ModRM byte, so 7
    // arrives as 0x38, the largest value allowed.
    if (digit > 0x38)
        return;
    if (size == 2)
        emit_byte(cp, 0x66);
    QV_new_set_regScaleDispMem(cp, 0, base, disp, factor, index, digit, MOD_DSP8 + digit, MOD_DSP32 + digit,
                               (unsigned char)opcode, 0, (unsigned int)-1, BIT_32, 0, reloc, edt, pCmem);
    if (size == 1)
        emit_byte(cp, imm);
    else if (size == 2)
        emit_word(cp, imm);
    else
        emit_dword(cp, imm);
    // The instruction may have changed size bytes in memory, so the value cache is told which
    // place they lie at.
    qv_gen_cls_optreg_sized(edt, reloc, base, disp, factor, index, size);
}
