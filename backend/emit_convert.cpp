/* emit_convert.cpp - conversions of an operand-stack entry between the value
 * kinds char, uchar, short, ushort, int, uint, int64, uint64, double and
 * float (VM var2var). Narrowing between integers is free, widening is one
 * movsx/movzx (fused with the load when the value is in memory), integers
 * reach the x87 stack through fild, floating values leave it through the
 * ftol routine, and unsigned 64-bit values through the ul2d routine.
 * Conversions to float round to float precision.
 */
#include <string.h>
#include "backend/emit_float.h"
#include "backend/emitters.h"
#include "backend/encoder.h"
#include "backend/loads.h"
#include "backend/registers.h"
#include "backend/runtime_routines.h"

static int is_x87(const CPU_REGISTER *e)
{
    return e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87;
}

static void set_register_value(CPU_REGISTER *e, int r)
{
    e->type = OPND_VALUE;
    e->meq = make_mem_disp(r, 0, 0, 0, REG_is_none);
    e->aload = 0;
    e->iload = 0;
}

static void set_pair_value(CPU_REGISTER *e, int lo, int hi)
{
    e->type = OPND_PAIR;
    e->meq = make_mem_disp(lo, 0, 0, hi, REG_is_none);
    e->aload = 0;
    e->iload = 0;
}

static int entry_index(QVPP *edt, const CPU_REGISTER *e)
{
    return (int)(e - edt->regp);
}

/* The value of a small integer kind at e sign- or zero-extended into a
 * register (a pending load fused with the extension). lowRegister asks
 * for one of eax, ecx, edx, ebx; target a particular register or REG_none.
 * Returns the register, which the caller owns. */
static int extend_small(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int from, int target)
{
    static const int fromMemory[4] = { 0xBE, 0xB6, 0xBF, 0xB7 };
    int op = fromMemory[from];
    if (e->aload) {
        switch (op) {
        case 0xBE: return movsx_byte_to_register(edt, out, cp, e, target);
        case 0xB6: return movzx_byte_to_register(edt, out, cp, e, target);
        case 0xBF: return movsx_word_to_register(edt, out, cp, e, target);
        default: return movzx_word_to_register(edt, out, cp, e, target);
        }
    }
    int byteSource = from <= QV_VAR_uchar;
    int r;
    if (target != REG_none)
        r = address_operand_to_register(edt, out, cp, e, target);
    else if (byteSource)
        r = address_operand_to_low_register(edt, out, cp, e);
    else
        r = address_operand_to_register(edt, out, cp, e, REG_none);
    // The entry's registers are consumed: nothing may spill them for it.
    e->meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
    int d = r;
    if (is_reserved_register(edt, r))
        d = alloc_register(edt, out, cp);
    movx_register_register(edt, d, r, cp, op);
    return d;
}

/* Folds the extension of a constant. */
static int extended_constant(int from, int k)
{
    switch (from) {
    case QV_VAR_char: return (signed char)k;
    case QV_VAR_uchar: return (unsigned char)k;
    case QV_VAR_short: return (short)k;
    case QV_VAR_ushort: return (unsigned short)k;
    default: return k;
    }
}

/* The 32-bit value of e in a register the caller owns and may change. */
static int value_to_register(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int target)
{
    int r = e->aload ? load_operand_to_register(edt, out, cp, e, target, QV_CODE_iload)
                     : address_operand_to_register(edt, out, cp, e, target);
    e->meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
    e->aload = 0;
    if (target == REG_none && is_reserved_register(edt, r)) {
        int d = alloc_register(edt, out, cp);
        emit_mov_reg_reg(edt, cp, d, r);
        r = d;
    }
    return r;
}

/* The 32-bit value of e in a register that is only read (stored to a
 * temporary): a register variable serves as it is. */
static int value_register_to_read(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e)
{
    int r = entry_plain_register(e);
    if (r != REG_none && is_reserved_register(edt, r)) {
        e->meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
        return r;
    }
    return value_to_register(edt, out, cp, e, REG_none);
}

/* ------------------------------------------------------------------------
 * Integer results
 */
static void convert_extend(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int from)
{
    if (operand_is_constant(e)) {
        e->meq.disp = extended_constant(from, e->meq.disp);
        return;
    }
    int r = extend_small(edt, out, cp, e, from, REG_none);
    set_register_value(e, r);
}

/* int64 or uint64 to a narrower integer: the low dword. */
static void convert_low(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e)
{
    if (e->type == OPND_CONST64) {
        int k = e->meq.disp;
        e->type = OPND_VALUE;
        e->meq = make_mem_disp(REG_none, k, 0, 0, REG_is_none);
    } else if (e->type == OPND_PAIR) {
        int lo = e->meq.basreg, hi = e->meq.highreg;
        release_register(edt, hi);
        set_register_value(e, lo);
    } else if (e->type == OPND_VALUE && e->aload) {
        int r = load_operand_to_register(edt, out, cp, e, REG_none, QV_CODE_iload);
        set_register_value(e, r);
    }
}

/* A 64-bit constant into an 8-byte temporary; the entry becomes a pending
 * lload there. */
static void constant_to_slot(QVPP *edt, unsigned char **cp, CPU_REGISTER *e)
{
    int d = new_frame_slot(edt, 8);
    emit_frame_operand(cp, 0xC7, 0, d);
    emit_dword(cp, e->meq.disp);
    emit_frame_operand(cp, 0xC7, 0, d + 4);
    emit_dword(cp, e->meq.factType);
    qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d, 0, 0, 8);
    MEM_DISP m = frame_slot_operand(d);
    make_memory_operand(e, &m, QV_CODE_lload);
}

/* Floating value to a truncated integer through ftol: the 32-bit result in
 * eax, or the 64-bit one in edx:eax. */
static void convert_float_to_int(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int from,
                                 int wide)
{
    int n = entry_index(edt, e);
    int depth = 0;
    if (is_x87(e)) {
        depth = x87_entries_above(edt, n);
        x87_bring_to_top(cp, depth);
    } else {
        if (e->type == OPND_CONST64 || e->type == OPND_PAIR || (e->type == OPND_VALUE && !e->aload)) {
            // Bits in registers or a constant go to a temporary first.
            if (e->type == OPND_CONST64) {
                constant_to_slot(edt, cp, e);
            } else {
                int d = e->type == OPND_PAIR ? spill_to_temp(edt, out, cp, e->meq.basreg, e->meq.highreg)
                                             : spill_to_temp(edt, out, cp, value_to_register(edt, out, cp, e,
                                                                                             REG_none), -1);
                MEM_DISP m = frame_slot_operand(d);
                make_memory_operand(e, &m, 0);
            }
            e->aload = from == QV_VAR_float ? QV_CODE_fload : QV_CODE_dload;
        }
        x87_push_memory(edt, out, cp, e);
        e = edt->regp + n;
    }
    take_register(edt, out, cp, REG_eax, 3);
    take_register(edt, out, cp, REG_edx, 3);
    qv_call_selfFunc(edt, out, cp, QV_HELPER_FTOL);
    edt->fpu_alloc_map--;
    x87_restore_after_pop(cp, depth);
    e = edt->regp + n;
    if (wide) {
        set_pair_value(e, REG_eax, REG_edx);
    } else {
        release_register(edt, REG_edx);
        set_register_value(e, REG_eax);
    }
}

/* Signed small integer or int to int64: eax extended, cdq. */
static void convert_signed_to_int64(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int from)
{
    if (operand_is_constant(e)) {
        long long v = extended_constant(from, e->meq.disp);
        e->type = OPND_CONST64;
        e->meq = make_mem_disp(0, 0, 0, 0, REG_is_none);
        operand_set_const64(e, v);
        return;
    }
    int n = entry_index(edt, e);
    if (from == QV_VAR_int)
        value_to_register(edt, out, cp, e, REG_eax);
    else
        extend_small(edt, out, cp, e, from, REG_eax);
    e = edt->regp + n;
    take_register(edt, out, cp, REG_edx, 3);
    emit_byte(cp, 0x99);        /* cdq */
    CLS_A_OPTREG(edt, REG_edx);
    set_pair_value(e, REG_eax, REG_edx);
}

/* Unsigned small integer or uint to int64: zero-extended, high dword 0. */
static void convert_unsigned_to_int64(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e,
                                      int from)
{
    if (operand_is_constant(e)) {
        long long v = (unsigned int)extended_constant(from, e->meq.disp);
        e->type = OPND_CONST64;
        e->meq = make_mem_disp(0, 0, 0, 0, REG_is_none);
        operand_set_const64(e, v);
        return;
    }
    int n = entry_index(edt, e);
    int r;
    if (from == QV_VAR_uint)
        r = value_to_register(edt, out, cp, e, REG_none);
    else
        r = extend_small(edt, out, cp, e, from, e->aload ? REG_eax : REG_none);
    int h = alloc_register(edt, out, cp);
    emit_reg_reg(cp, 0x33, h, h);   /* xor h, h */
    CLS_A_OPTREG(edt, h);
    set_pair_value(edt->regp + n, r, h);
}

/* ------------------------------------------------------------------------
 * Floating results
 */

/* st0 rounded to float precision through a 4-byte temporary. */
static void round_top_to_float(QVPP *edt, unsigned char **cp)
{
    int d = new_frame_slot(edt, 4);
    emit_frame_operand(cp, 0xD9, 3, d);     /* fstp dword [t] */
    emit_frame_operand(cp, 0xD9, 0, d);     /* fld dword [t] */
    qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d, 0, 0, 4);
}

/* The entry, now a value on st0, becomes kind 2 or 0 in its stack place.
 * An integer of more than 24 bits made a float is rounded first. */
static void finish_on_x87(QVPP *edt, unsigned char **cp, CPU_REGISTER *e, int to, int wideInteger)
{
    if (to == QV_VAR_float && wideInteger)
        round_top_to_float(edt, cp);
    e->type = to == QV_VAR_float ? OPND_FLOAT_X87 : OPND_DOUBLE_X87;
    x87_settle_new_value(edt, cp, e);
}

/* char, uchar, short, ushort, int to double or float: the integer in memory
 * (a 4-byte temporary when it is not there yet) for fild. */
static void convert_int_to_float(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int from,
                                 int to, int x87Flag)
{
    int n = entry_index(edt, e);
    if (!(from == QV_VAR_int && e->type == OPND_VALUE && e->aload == QV_CODE_iload)) {
        int r;
        if (operand_is_constant(e)) {
            r = alloc_register(edt, out, cp);
            emit_mov_reg_imm(edt, cp, r, extended_constant(from, e->meq.disp), 1);
        } else if (from == QV_VAR_int) {
            r = value_register_to_read(edt, out, cp, e);
        } else {
            r = extend_small(edt, out, cp, e, from, REG_none);
        }
        int d = spill_to_temp(edt, out, cp, r, -1);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(edt->regp + n, &m, QV_CODE_iload);
    }
    if (to == QV_VAR_float && from == QV_VAR_int) {
        // An int may have more bits than a float: the float rounded into a
        // 4-byte temporary is the operand.
        x87_push_memory(edt, out, cp, edt->regp + n);
        int d = new_frame_slot(edt, 4);
        emit_frame_operand(cp, 0xD9, 3, d);     /* fstp dword [t] */
        qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d, 0, 0, 4);
        edt->fpu_alloc_map--;
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(edt->regp + n, &m, QV_CODE_fload);
    }
    if (x87Flag) {
        x87_push_memory(edt, out, cp, edt->regp + n);
        finish_on_x87(edt, cp, edt->regp + n, to, 0);
    }
}

/* uint to double or float: the value and a zero high dword in an 8-byte
 * temporary, fild qword. */
static void convert_uint_to_float(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int to)
{
    int n = entry_index(edt, e);
    int r = value_register_to_read(edt, out, cp, e);
    int d = spill_to_temp(edt, out, cp, r, REG_none);
    MEM_DISP m = frame_slot_operand(d);
    make_memory_operand(edt->regp + n, &m, QV_CODE_lload);
    x87_push_memory(edt, out, cp, edt->regp + n);
    finish_on_x87(edt, cp, edt->regp + n, to, 1);
}

/* int64 to double or float: fild qword from memory. */
static void convert_int64_to_float(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int to)
{
    int n = entry_index(edt, e);
    if (e->type == OPND_CONST64) {
        constant_to_slot(edt, cp, e);
    } else if (e->type == OPND_PAIR) {
        int d = spill_to_temp(edt, out, cp, e->meq.basreg, e->meq.highreg);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(e, &m, QV_CODE_lload);
    }
    x87_push_memory(edt, out, cp, edt->regp + n);
    finish_on_x87(edt, cp, edt->regp + n, to, 1);
    edt->regp[n].stn_flag = to == QV_VAR_double;
}

/* uint64 to double or float: pushed high dword first, then the ul2d
 * routine (which removes the 8 bytes). */
static void convert_uint64_to_float(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int to)
{
    int n = entry_index(edt, e);
    if (e->type == OPND_CONST64) {
        constant_to_slot(edt, cp, e);
        e = edt->regp + n;
    }
    if (e->type == OPND_PAIR) {
        emit_byte(cp, 0x50 + e->meq.highreg);
        emit_byte(cp, 0x50 + e->meq.basreg);
    } else {
        MEM_DISP m = entry_address(e);
        MEM_DISP h = mem_offset(&m, 4);
        push_dword_cached(edt, out, cp, &h);
        // The first push moved esp-relative operands by 4.
        MEM_DISP l = mem_offset(&m, m.basreg == REG_esp ? 4 : 0);
        push_dword_cached(edt, out, cp, &l);
    }
    release_operand_registers(edt, e);
    reserve_x87_slot(edt, out, cp);
    qv_call_selfFunc(edt, out, cp, QV_HELPER_UL2D);
    e = edt->regp + n;
    e->meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
    e->aload = 0;
    finish_on_x87(edt, cp, e, to, 1);
    e->stn_flag = to == QV_VAR_double;
}

/* float to double: the float in memory stays there for an x87 memory
 * operand, or is loaded. */
static void convert_float_to_double(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e,
                                    int x87Flag)
{
    int n = entry_index(edt, e);
    if (e->type == OPND_FLOAT_X87) {
        e->type = OPND_DOUBLE_X87;
        return;
    }
    if (e->type == OPND_VALUE && !e->aload) {
        int r = address_operand_to_register(edt, out, cp, e, REG_none);
        int d = spill_to_temp(edt, out, cp, r, -1);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(edt->regp + n, &m, QV_CODE_fload);
    }
    if (x87Flag && x87_push_memory(edt, out, cp, edt->regp + n))
        finish_on_x87(edt, cp, edt->regp + n, QV_VAR_double, 0);
}

/* double to float, rounded to float precision: through a 4-byte temporary
 * (fstp dword), which the entry keeps as its memory operand or which is
 * loaded again. */
static void convert_double_to_float(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e,
                                    int x87Flag)
{
    int n = entry_index(edt, e);
    if (e->type == OPND_CONST64) {
        long long bits = operand_const64(e);
        double v;
        memcpy(&v, &bits, 8);
        float f = (float)v;
        int k;
        memcpy(&k, &f, 4);
        e->type = OPND_VALUE;
        e->meq = make_mem_disp(REG_none, k, 0, 0, REG_is_none);
        if (x87Flag) {
            MEM_DISP m = pool_operand(find_float_constant(edt, f));
            make_memory_operand(e, &m, QV_CODE_fload);
            x87_push_memory(edt, out, cp, e);
            finish_on_x87(edt, cp, edt->regp + n, QV_VAR_float, 0);
        }
        return;
    }
    if (e->type == OPND_PAIR) {
        int d = spill_to_temp(edt, out, cp, e->meq.basreg, e->meq.highreg);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(e, &m, QV_CODE_dload);
    }
    e = edt->regp + n;
    int d = new_frame_slot(edt, 4);
    if (is_x87(e)) {
        // Rounded in its place on the x87 stack.
        int depth = x87_entries_above(edt, n);
        x87_bring_to_top(cp, depth);
        emit_frame_operand(cp, 0xD9, 3, d);                 /* fstp dword [t] */
        emit_frame_operand(cp, 0xD9, 0, d);                 /* fld dword [t] */
        x87_bring_to_top(cp, depth);
        e->type = OPND_FLOAT_X87;
    } else {
        if (!x87_push_memory(edt, out, cp, e))
            return;
        e = edt->regp + n;
        emit_frame_operand(cp, 0xD9, 3, d);                 /* fstp dword [t] */
        edt->fpu_alloc_map--;
        MEM_DISP slot = frame_slot_operand(d);
        make_memory_operand(e, &slot, QV_CODE_fload);
        if (x87Flag) {
            x87_push_memory(edt, out, cp, e);
            finish_on_x87(edt, cp, edt->regp + n, QV_VAR_float, 0);
        }
    }
    qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d, 0, 0, 4);
}

/* ------------------------------------------------------------------------
 * The conversion matrix
 */
void gen_var2var(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int from, int to, int x87Flag)
{
    if (from < QV_VAR_char || from > QV_VAR_float || from == to)
        return;
    int isFloatSource = from == QV_VAR_double || from == QV_VAR_float;
    int is64Source = from == QV_VAR_int64 || from == QV_VAR_uint64;
    switch (to) {
    case QV_VAR_char:
    case QV_VAR_short:
    case QV_VAR_int:
        if (isFloatSource)
            convert_float_to_int(edt, out, cp, e, from, 0);
        else if (is64Source)
            convert_low(edt, out, cp, e);
        else if (from <= QV_VAR_ushort && (to == QV_VAR_int || (to == QV_VAR_short && from <= QV_VAR_uchar)))
            convert_extend(edt, out, cp, e, from);
        break;
    case QV_VAR_int64:
        if (isFloatSource)
            convert_float_to_int(edt, out, cp, e, from, 1);
        else if (from == QV_VAR_char || from == QV_VAR_short || from == QV_VAR_int)
            convert_signed_to_int64(edt, out, cp, e, from);
        else if (from == QV_VAR_uchar || from == QV_VAR_ushort || from == QV_VAR_uint)
            convert_unsigned_to_int64(edt, out, cp, e, from);
        break;
    case QV_VAR_double:
    case QV_VAR_float:
        if (from <= QV_VAR_int)
            convert_int_to_float(edt, out, cp, e, from, to, x87Flag);
        else if (from == QV_VAR_uint)
            convert_uint_to_float(edt, out, cp, e, to);
        else if (from == QV_VAR_int64)
            convert_int64_to_float(edt, out, cp, e, to);
        else if (from == QV_VAR_uint64)
            convert_uint64_to_float(edt, out, cp, e, to);
        else if (to == QV_VAR_double)
            convert_float_to_double(edt, out, cp, e, x87Flag);
        else
            convert_double_to_float(edt, out, cp, e, x87Flag);
        break;
    default:
        break;
    }
}

void gen_var2var_x87(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, int fromKind, int toKind)
{
    if (edt->regCnt < 1) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    // Conversions still pending on the entry come first.
    CPU_REGISTER *e = fetch_operand(edt, out, &ts->cursor, edt->regCnt - 1, 1);
    gen_var2var(edt, out, &ts->cursor, e, fromKind, toKind, 0);
}
