/* emit_int64.cpp - 64-bit integer arithmetic: add, sub, and, or and xor
 * inline on register pairs (low dword first, carry through adc/sbb); mul,
 * div, rem and the shifts through the run-time routines; constant operands
 * folded. Also the cached dword loads, stores and pushes that the 64-bit,
 * x87, conversion and in-place emitters share.
 */
#include <string.h>
#include "backend/emit_float.h"
#include "backend/emitters.h"
#include "backend/encoder.h"
#include "backend/loads.h"
#include "backend/registers.h"
#include "backend/runtime_routines.h"

/* ------------------------------------------------------------------------
 * Shared dword helpers
 */
MEM_DISP mem_offset(const MEM_DISP *m, int delta)
{
    MEM_DISP r = *m;
    r.disp += delta;
    return r;
}

/* Operands whose cached copies another register may hold. */
static int is_plain_operand(const MEM_DISP *m)
{
    return m->factor == 0 && (m->basreg == REG_ebp || m->basreg == REG_none ||
                              (m->basreg == REG_noreg && m->reg_type == REG_is_global));
}

static int is_absolute(const MEM_DISP *m)
{
    return (m->basreg == REG_noreg || m->basreg == REG_none) && m->factor == 0;
}

void load_dword_cached(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int r)
{
    int other = is_plain_operand(m)
                    ? qv_gen_get_optreg(edt, m->reg_type, m->basreg, m->disp, 0, 0, QV_CODE_iload)
                    : REG_none;
    if (!qv_gen_set_regopt(edt, *cp, r, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, QV_CODE_iload))
        return;
    if (other != REG_none && other != r) {
        emit_reg_reg(cp, 0x8B, r, other);
    } else if (r == REG_eax && is_absolute(m)) {
        QV_set_Mem_acc(edt, out, cp, 0xA1, m->disp, 0, m->reg_type, m->basreg, BIT_32);
    } else {
        emit_mem_operand(edt, out, cp, m, r, 0x8B);
    }
}

void store_dword(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int r)
{
    qv_reg_2_mem_regopt(edt, *cp, r, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, QV_CODE_iload);
    if (r == REG_eax && is_absolute(m))
        QV_set_Mem_acc(edt, out, cp, 0xA3, m->disp, 0, m->reg_type, m->basreg, BIT_32);
    else
        emit_mem_operand(edt, out, cp, m, r, 0x89);
}

void push_dword_cached(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m)
{
    int t = is_plain_operand(m) ? qv_gen_get_optreg(edt, m->reg_type, m->basreg, m->disp, 0, 0, QV_CODE_iload)
                                : REG_none;
    if (t != REG_none)
        emit_byte(cp, 0x50 + t);
    else
        emit_mem_operand(edt, out, cp, m, 6, 0xFF);
}

/* push imm8 or imm32. */
static void push_immediate(unsigned char **cp, int k)
{
    if (fits_int8(k)) {
        emit_byte(cp, 0x6A);
        emit_byte(cp, k);
    } else {
        emit_byte(cp, 0x68);
        emit_dword(cp, k);
    }
}

/* ------------------------------------------------------------------------
 * Constant folding, with the results of the run-time routines
 */
static int fold_int64(int op, unsigned long long a, unsigned long long b, int count,
                      unsigned long long *result)
{
    long long sa = (long long)a, sb = (long long)b;
    unsigned int c = (unsigned int)count & 0xFF;    /* the routines read cl */
    switch (op) {
    case QV_CODE_ladd: *result = a + b; return 1;
    case QV_CODE_lsub: *result = a - b; return 1;
    case QV_CODE_lmul: *result = a * b; return 1;
    case QV_CODE_land: *result = a & b; return 1;
    case QV_CODE_lor: *result = a | b; return 1;
    case QV_CODE_lxor: *result = a ^ b; return 1;
    case QV_CODE_ldiv:
        if (b == 0)
            return 0;
        *result = sb == -1 ? 0 - a : (unsigned long long)(sa / sb);
        return 1;
    case QV_CODE_lrem:
        if (b == 0)
            return 0;
        *result = sb == -1 ? 0 : (unsigned long long)(sa % sb);
        return 1;
    case QV_CODE_uldiv:
        if (b == 0)
            return 0;
        *result = a / b;
        return 1;
    case QV_CODE_ulrem:
        if (b == 0)
            return 0;
        *result = a % b;
        return 1;
    case QV_CODE_lshl: *result = c >= 64 ? 0 : a << c; return 1;
    case QV_CODE_ulshr: *result = c >= 64 ? 0 : a >> c; return 1;
    case QV_CODE_lshr:
        if (c >= 64)
            c = 63;
        *result = sa < 0 ? ~(~a >> c) : a >> c;
        return 1;
    default:
        return 0;
    }
}

/* ------------------------------------------------------------------------
 * Inline operations
 */
typedef struct INT64_OPCODES {
    int lowOp, highOp;          /* register-source opcodes (03 add, 13 adc, ...) */
    int lowDigit, highDigit;    /* group-1 digits of the immediate forms */
} INT64_OPCODES;

static INT64_OPCODES inline_opcodes(int op)
{
    switch (op) {
    case QV_CODE_ladd: return { 0x03, 0x13, 0, 2 };
    case QV_CODE_lsub: return { 0x2B, 0x1B, 5, 3 };
    case QV_CODE_land: return { 0x23, 0x23, 4, 4 };
    case QV_CODE_lor: return { 0x0B, 0x0B, 1, 1 };
    default: return { 0x33, 0x33, 6, 6 };      /* lxor */
    }
}

/* The 64-bit entry at operand-stack index n, fetched again so that a base
 * register spilled meanwhile is reloaded; its address form. */
static MEM_DISP current_address(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int n)
{
    CPU_REGISTER *e = fetch_operand(edt, out, cp, n, 1);
    return entry_address(e);
}

/* Loads half (0 low, 1 high) of operand n into the new register r: a
 * constant with mov (xor for a zero low half only, the carry of the low
 * instruction must survive a high load), memory through the value cache. */
static void load_half(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int n, int half, int r)
{
    CPU_REGISTER *e = edt->regp + n;
    if (e->type == OPND_CONST64) {
        int k = half ? e->meq.factType : e->meq.disp;
        emit_mov_reg_imm(edt, cp, r, k, half == 0);
        return;
    }
    if (e->type == OPND_PAIR) {
        emit_mov_reg_reg(edt, cp, r, half ? e->meq.highreg : e->meq.basreg);
        return;
    }
    MEM_DISP m = current_address(edt, out, cp, n);
    MEM_DISP h = mem_offset(&m, half * 4);
    load_dword_cached(edt, out, cp, &h, r);
}

/* target op= half of source operand n. Returns 0 when nothing was emitted. */
static int combine_half(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int op, int half, int target, int n,
                        int plainHigh)
{
    INT64_OPCODES oc = inline_opcodes(op);
    CPU_REGISTER *s = edt->regp + n;
    int regOp = half ? oc.highOp : oc.lowOp;
    int digit = half ? oc.highDigit : oc.lowDigit;
    if (half && plainHigh) {
        // No low instruction: the high half is a plain add or sub.
        regOp = op == QV_CODE_ladd ? 0x03 : 0x2B;
        digit = op == QV_CODE_ladd ? 0 : 5;
    }
    if (s->type == OPND_CONST64) {
        int k = half ? s->meq.factType : s->meq.disp;
        if (op == QV_CODE_land && k == -1)
            return 0;
        if (op == QV_CODE_land && k == 0) {
            emit_reg_reg(cp, 0x33, target, target);
        } else if (op == QV_CODE_lor && k == 0) {
            return 0;
        } else {
            emit_reg_imm_group1(cp, digit, target, k);
        }
    } else if (s->type == OPND_PAIR) {
        emit_reg_reg(cp, regOp, target, half ? s->meq.highreg : s->meq.basreg);
    } else {
        MEM_DISP m = current_address(edt, out, cp, n);
        MEM_DISP h = mem_offset(&m, half * 4);
        int t = is_plain_operand(&h) ? qv_gen_get_optreg(edt, h.reg_type, h.basreg, h.disp, 0, 0, QV_CODE_iload)
                                     : REG_none;
        if (t != REG_none)
            emit_reg_reg(cp, regOp, target, t);
        else
            emit_mem_operand(edt, out, cp, &h, target, regOp);
    }
    CLS_A_OPTREG(edt, target);
    return 1;
}

/* ladd, lsub, land, lor, lxor on the two top entries (left below, right on
 * top); the result pair replaces them. A left pair, or for a commutative
 * operation a right pair, is changed in place; otherwise a new pair is
 * loaded from the left operand (the right one for a constant + memory). */
static void gen_int64_inline(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int op)
{
    int n = edt->regCnt;
    int li = n - 2, ri = n - 1;
    CPU_REGISTER *L = edt->regp + li;
    CPU_REGISTER *R = edt->regp + ri;
    int target = -1, src = ri;
    if (L->type == OPND_PAIR) {
        target = li;
    } else if (op != QV_CODE_lsub && R->type == OPND_PAIR) {
        target = ri;
        src = li;
    } else if (op == QV_CODE_ladd && L->type == OPND_CONST64 && R->type != OPND_CONST64) {
        src = li;
    }
    CPU_REGISTER *s = edt->regp + src;
    int lowZero = (op == QV_CODE_ladd || op == QV_CODE_lsub) && s->type == OPND_CONST64 && s->meq.disp == 0;
    int lo, hi;
    if (target >= 0) {
        lo = edt->regp[target].meq.basreg;
        hi = edt->regp[target].meq.highreg;
        if (!lowZero)
            combine_half(edt, out, cp, op, 0, lo, src, 0);
        combine_half(edt, out, cp, op, 1, hi, src, lowZero);
    } else {
        int from = src == ri ? li : ri;
        lo = alloc_register(edt, out, cp);
        load_half(edt, out, cp, from, 0, lo);
        if (!lowZero)
            combine_half(edt, out, cp, op, 0, lo, src, 0);
        s = edt->regp + src;
        if (s->type == OPND_PAIR) {
            // The consumed low register of a right pair may take the high half.
            release_register(edt, s->meq.basreg);
            s->meq.basreg = REG_max;
        }
        hi = alloc_register(edt, out, cp);
        load_half(edt, out, cp, from, 1, hi);
        combine_half(edt, out, cp, op, 1, hi, src, lowZero);
        release_operand_registers(edt, edt->regp + from);
    }
    release_operand_registers(edt, edt->regp + src);
    edt->regCnt -= 2;
    MEM_DISP m = make_mem_disp(lo, 0, 0, hi, REG_is_none);
    push_operand(edt, OPND_PAIR, &m);
}

/* ------------------------------------------------------------------------
 * Run-time routine operations
 */

/* Pushes the 64-bit operand n, high dword first. pushed counts the bytes
 * pushed so far, which move esp-relative operands. */
static void push_int64_operand(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int n, int *pushed)
{
    CPU_REGISTER *e = edt->regp + n;
    if (e->type == OPND_CONST64) {
        push_immediate(cp, e->meq.factType);
        push_immediate(cp, e->meq.disp);
    } else if (e->type == OPND_PAIR) {
        emit_byte(cp, 0x50 + e->meq.highreg);
        emit_byte(cp, 0x50 + e->meq.basreg);
    } else {
        MEM_DISP m = current_address(edt, out, cp, n);
        int esp = m.basreg == REG_esp ? 1 : 0;
        MEM_DISP h = mem_offset(&m, 4 + esp * *pushed);
        push_dword_cached(edt, out, cp, &h);
        MEM_DISP l = mem_offset(&m, esp * (*pushed + 4));
        push_dword_cached(edt, out, cp, &l);
    }
    *pushed += 8;
    release_operand_registers(edt, edt->regp + n);
}

static int routine_of(int op)
{
    switch (op) {
    case QV_CODE_lmul: return QV_HELPER_ALLMUL;
    case QV_CODE_ldiv: return QV_HELPER_ALLDIV;
    case QV_CODE_uldiv: return QV_HELPER_AULLDIV;
    case QV_CODE_lrem: return QV_HELPER_ALLREM;
    case QV_CODE_ulrem: return QV_HELPER_AULLREM;
    case QV_CODE_lshl: return QV_HELPER_ALLSHL;
    case QV_CODE_lshr: return QV_HELPER_ALLSHR;
    default: return QV_HELPER_AULLSHR;
    }
}

/* The routines change eax, ecx and edx: their holders move elsewhere. */
static void take_scratch_registers(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int withEcx)
{
    take_register(edt, out, cp, REG_eax, 3);
    take_register(edt, out, cp, REG_edx, 3);
    if (withEcx && !is_reserved_register(edt, REG_ecx))
        take_register(edt, out, cp, REG_ecx, 3);
}

static void gen_int64_call(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int op)
{
    int n = edt->regCnt;
    int saved = save_reserved_ecx(edt, cp);
    int pushed = saved ? 4 : 0;
    push_int64_operand(edt, out, cp, n - 1, &pushed);
    push_int64_operand(edt, out, cp, n - 2, &pushed);
    edt->regCnt -= 2;
    take_scratch_registers(edt, out, cp, 1);
    qv_call_selfFunc(edt, out, cp, routine_of(op));
    if (!is_reserved_register(edt, REG_ecx))
        release_register(edt, REG_ecx);
    restore_reserved_ecx(edt, cp, saved);
    MEM_DISP m = make_mem_disp(REG_eax, 0, 0, REG_edx, REG_is_none);
    push_operand(edt, OPND_PAIR, &m);
}

/* The count goes to cl after the value is in edx:eax: the value's address
 * may use ecx, and a value moved out of eax or edx never lands in ecx while
 * the count is there. */
static void gen_int64_shift(QVPP *edt, QV_BUFFER *out, unsigned char **cp, int op)
{
    int n = edt->regCnt;
    CPU_REGISTER *V = edt->regp + n - 2;
    load_int64_to_edx_eax(edt, out, cp, V);
    CPU_REGISTER *C = edt->regp + n - 1;
    int saved = save_reserved_ecx(edt, cp);
    if (saved && C->type == OPND_VALUE && C->meq.basreg == REG_esp)
        C->meq.disp += 4;
    if (operand_is_constant(C)) {
        if (!saved)
            take_register(edt, out, cp, REG_ecx, 3);
        emit_byte(cp, 0xB1);
        emit_byte(cp, C->meq.disp);     /* mov cl, N */
        CLS_A_OPTREG(edt, REG_ecx);
    } else if (C->aload) {
        int kind = C->aload == QV_CODE_cload || C->aload == QV_CODE_sload ? C->aload : QV_CODE_iload;
        if (kind == QV_CODE_cload)
            movzx_byte_to_register(edt, out, cp, C, REG_ecx);
        else if (kind == QV_CODE_sload)
            movzx_word_to_register(edt, out, cp, C, REG_ecx);
        else
            load_operand_to_register(edt, out, cp, C, REG_ecx, QV_CODE_iload);
    } else {
        int r = address_operand_to_register(edt, out, cp, C, REG_ecx);
        if (r != REG_ecx) {
            emit_mov_reg_reg(edt, cp, REG_ecx, r);
            release_register(edt, r);
        }
    }
    qv_call_selfFunc(edt, out, cp, routine_of(op));
    if (!saved)
        release_register(edt, REG_ecx);
    restore_reserved_ecx(edt, cp, saved);
    edt->regCnt -= 2;
    MEM_DISP m = make_mem_disp(REG_eax, 0, 0, REG_edx, REG_is_none);
    push_operand(edt, OPND_PAIR, &m);
}

void gen_int64_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts)
{
    unsigned char **cp = &ts->cursor;
    if (edt->regCnt < 2) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    int n = edt->regCnt;
    fetch_operand(edt, out, cp, n - 2, 1);
    fetch_operand(edt, out, cp, n - 1, 1);
    CPU_REGISTER *L = edt->regp + n - 2;
    CPU_REGISTER *R = edt->regp + n - 1;
    int isShift = op == QV_CODE_lshl || op == QV_CODE_lshr || op == QV_CODE_ulshr;
    if (L->type == OPND_CONST64 && (isShift ? operand_is_constant(R) : R->type == OPND_CONST64)) {
        unsigned long long a = (unsigned long long)operand_const64(L);
        unsigned long long b = isShift ? 0 : (unsigned long long)operand_const64(R);
        unsigned long long v;
        if (fold_int64(op, a, b, isShift ? R->meq.disp : 0, &v)) {
            edt->regCnt -= 2;
            CPU_REGISTER *e = push_operand(edt, OPND_CONST64, NULL);
            if (e)
                operand_set_const64(e, (long long)v);
            return;
        }
    }
    switch (op) {
    case QV_CODE_ladd: case QV_CODE_lsub: case QV_CODE_land: case QV_CODE_lor: case QV_CODE_lxor:
        gen_int64_inline(edt, out, cp, op);
        break;
    case QV_CODE_lshl: case QV_CODE_lshr: case QV_CODE_ulshr:
        gen_int64_shift(edt, out, cp, op);
        break;
    default:
        gen_int64_call(edt, out, cp, op);
        break;
    }
}
