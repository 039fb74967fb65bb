/* emit_float.cpp - floating point on the x87 stack: the depth count and its
 * spill rule, loads of memory operands, the spill of live values before a
 * call, the float and double arithmetic and the float and double compares.
 *
 * Kind-0 and kind-2 entries of the operand stack are the x87 registers in
 * stack order (the topmost such entry is st(0)); every emitter here keeps
 * that order. A constant operand is read from the double or float pool as
 * an absolute memory operand with a data fix-up.
 */
#include <string.h>
#include "backend/emit_float.h"
#include "backend/emitters.h"
#include "backend/encoder.h"
#include "backend/loads.h"
#include "backend/registers.h"

/* ------------------------------------------------------------------------
 * Shared helpers
 */
int new_frame_slot(QVPP *edt, int bytes)
{
    int d = edt->reg_autopos - edt->reg_autolen;
    edt->reg_autopos += bytes;
    if (edt->reg_autopos > edt->reg_autolen)
        edt->reg_autolen = edt->reg_autopos;
    return d;
}

void emit_frame_operand(unsigned char **cp, int op, int digit, int d)
{
    emit_byte(cp, op);
    if (fits_int8(d)) {
        emit_byte(cp, 0x45 + (digit << 3));
        emit_byte(cp, d);
    } else {
        emit_byte(cp, 0x85 + (digit << 3));
        emit_dword(cp, d);
    }
}

MEM_DISP frame_slot_operand(int d)
{
    return make_mem_disp(REG_ebp, d, 0, 0, REG_is_none);
}

MEM_DISP pool_operand(int pos)
{
    return make_mem_disp(REG_noreg, pos, 0, 0, REG_is_global);
}

void make_memory_operand(CPU_REGISTER *e, const MEM_DISP *m, int aload)
{
    e->type = OPND_VALUE;
    e->meq = *m;
    e->aload = (unsigned char)aload;
    e->iload = 0;
    e->bas_flag = e->fac_flag = 0;
}

int x87_entries_above(QVPP *edt, int n)
{
    int d = 0;
    for (int i = n + 1; i < edt->regCnt; i++)
        if (edt->regp[i].type == OPND_FLOAT_X87 || edt->regp[i].type == OPND_DOUBLE_X87)
            d++;
    return d;
}

static void emit_fxch(unsigned char **cp, int i)
{
    emit_byte(cp, 0xD9);
    emit_byte(cp, 0xC8 + i);
}

void x87_settle_new_value(QVPP *edt, unsigned char **cp, CPU_REGISTER *e)
{
    int d = x87_entries_above(edt, (int)(e - edt->regp));
    // st0 moves down to st(d), the d values above it move up by one.
    for (int i = d; i >= 1; i--)
        emit_fxch(cp, i);
}

void x87_bring_to_top(unsigned char **cp, int d)
{
    if (d > 0)
        emit_fxch(cp, d);
}

void x87_restore_after_pop(unsigned char **cp, int d)
{
    // After fxch st(d) and a pop, the old st0 lies at st(d-1): move it back
    // up, keeping the others in order.
    for (int i = 1; i <= d - 1; i++)
        emit_fxch(cp, i);
}

/* ------------------------------------------------------------------------
 * Depth and loads
 */

/* Stores st0 (the topmost x87 entry e) into a new slot; e becomes the
 * pending fload or dload there. The depth count goes down by one. */
static void store_top_to_slot(QVPP *edt, unsigned char **cp, CPU_REGISTER *e)
{
    int isDouble = e->type == OPND_DOUBLE_X87;
    int d = new_frame_slot(edt, isDouble ? 8 : 4);
    emit_frame_operand(cp, isDouble ? 0xDD : 0xD9, 3, d);
    qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d, 0, 0, isDouble ? 8 : 4);
    MEM_DISP m = frame_slot_operand(d);
    make_memory_operand(e, &m, isDouble ? QV_CODE_dload : QV_CODE_fload);
    edt->fpu_alloc_map--;
}

int reserve_x87_slot(QVPP *edt, QV_BUFFER *out, unsigned char **cp)
{
    (void)out;
    if (edt->fpu_alloc_map >= 8) {
        for (int i = edt->regCnt - 1; i >= 0; i--) {
            CPU_REGISTER *e = edt->regp + i;
            if (e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87) {
                store_top_to_slot(edt, cp, e);
                break;
            }
        }
        if (edt->fpu_alloc_map >= 8) {
            // No x87 entry to give up its register: the count is wrong.
            backend_report(edt, QV_ERR_CODEGEN_INTERNAL, QV_LOC_X87_DEPTH);
            edt->fpu_alloc_map = 7;
        }
    }
    edt->fpu_alloc_map++;
    return 0;
}

/* Load opcode and ModRM digit of a pending memory load onto the x87 stack;
 * 0 when the load kind is not one. */
static int x87_load_form(int aload, int *digit)
{
    switch (aload) {
    case QV_CODE_iload: *digit = 0; return 0xDB;    /* fild dword */
    case QV_CODE_fload: *digit = 0; return 0xD9;    /* fld dword */
    case QV_CODE_dload: *digit = 0; return 0xDD;    /* fld qword */
    case QV_CODE_lload: *digit = 5; return 0xDF;    /* fild qword */
    default: return 0;
    }
}

/* Loads the entry's pending memory value to st0 without moving it into its
 * stack place; 0 when the entry is not such a memory operand. */
int x87_push_memory(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e)
{
    int digit = 0;
    if (e->type != OPND_VALUE)
        return 0;
    int op = x87_load_form(e->aload, &digit);
    if (!op)
        return 0;
    int n = (int)(e - edt->regp);
    reserve_x87_slot(edt, out, cp);
    e = edt->regp + n;
    MEM_DISP m = entry_address(e);
    emit_mem_operand(edt, out, cp, &m, digit, op);
    release_operand_registers(edt, e);
    e->type = e->aload == QV_CODE_fload ? OPND_FLOAT_X87 : OPND_DOUBLE_X87;
    e->aload = 0;
    e->meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
    return 1;
}

void x87_load_operand(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e)
{
    int n = (int)(e - edt->regp);
    if (x87_push_memory(edt, out, cp, e))
        x87_settle_new_value(edt, cp, edt->regp + n);
}

void spill_x87_operands(QVPP *edt, QV_BUFFER *out, unsigned char **cp)
{
    (void)out;
    for (int i = edt->regCnt - 1; i >= 0; i--) {
        CPU_REGISTER *e = edt->regp + i;
        if (e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87)
            store_top_to_slot(edt, cp, e);
    }
}

/* ------------------------------------------------------------------------
 * Operands of the arithmetic and the compares
 */
enum { FOP_X87, FOP_MEM };

/* Makes a fetched operand either an x87 entry or a memory operand that the
 * x87 can read (an int, float or double in memory, or a pool constant);
 * bits held in registers go to a temporary slot. Returns FOP_*, and in
 * *isConst whether it is a pool constant. */
static int float_operand(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int isDouble,
                         int *isConst)
{
    *isConst = 0;
    if (e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87)
        return FOP_X87;
    if (e->type == OPND_CONST64) {
        long long bits = operand_const64(e);
        double v;
        memcpy(&v, &bits, 8);
        MEM_DISP m = pool_operand(find_double_constant(edt, v));
        make_memory_operand(e, &m, QV_CODE_dload);
        *isConst = 1;
        return FOP_MEM;
    }
    if (e->type == OPND_PAIR) {
        int d = spill_to_temp(edt, out, cp, e->meq.basreg, e->meq.highreg);
        MEM_DISP m = frame_slot_operand(d);
        make_memory_operand(e, &m, QV_CODE_dload);
        return FOP_MEM;
    }
    if (operand_is_constant(e) && !isDouble) {
        float v;
        memcpy(&v, &e->meq.disp, 4);
        MEM_DISP m = pool_operand(find_float_constant(edt, v));
        make_memory_operand(e, &m, QV_CODE_fload);
        *isConst = 1;
        return FOP_MEM;
    }
    if (e->aload == QV_CODE_lload) {
        // No x87 operation reads a 64-bit integer from memory: loaded first.
        x87_load_operand(edt, out, cp, e);
        return FOP_X87;
    }
    int digit;
    if (e->aload && x87_load_form(e->aload, &digit))
        return FOP_MEM;
    // Float bits held in a register (or any other 32-bit value form).
    int r = e->aload ? load_operand_to_register(edt, out, cp, e, REG_none, QV_CODE_iload)
                     : address_operand_to_register(edt, out, cp, e, REG_none);
    int d = spill_to_temp(edt, out, cp, r, -1);
    MEM_DISP m = frame_slot_operand(d);
    make_memory_operand(e, &m, QV_CODE_fload);
    return FOP_MEM;
}

/* Memory opcode of an x87 operation with the operand's kind: DA for an int,
 * D8 for a float, DC for a double. */
static int x87_memory_opcode(const CPU_REGISTER *e)
{
    if (e->aload == QV_CODE_iload)
        return 0xDA;
    return e->aload == QV_CODE_fload ? 0xD8 : 0xDC;
}

/* op [operand] with the ModRM digit; the operand's registers released. */
static void x87_memory_op(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int digit)
{
    MEM_DISP m = entry_address(e);
    emit_mem_operand(edt, out, cp, &m, digit, x87_memory_opcode(e));
    release_operand_registers(edt, e);
}

static int is_constant_two(const CPU_REGISTER *e, int isDouble)
{
    if (isDouble)
        return e->type == OPND_CONST64 && operand_const64(e) == 0x4000000000000000LL;
    return operand_is_constant(e) && (unsigned int)e->meq.disp == 0x40000000u;
}

/* ------------------------------------------------------------------------
 * Arithmetic
 */
enum { X87_ADD = 0, X87_MUL = 1, X87_SUB = 4, X87_SUBR = 5, X87_DIV = 6, X87_DIVR = 7 };

static int reversed_digit(int digit)
{
    if (digit == X87_SUB || digit == X87_DIV)
        return digit + 1;
    if (digit == X87_SUBR || digit == X87_DIVR)
        return digit - 1;
    return digit;
}

void gen_float_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts)
{
    unsigned char **cp = &ts->cursor;
    if (edt->regCnt < 2) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    int isDouble = op >= QV_CODE_dadd && op <= QV_CODE_ddiv;
    static const int digits[4] = { X87_ADD, X87_SUB, X87_MUL, X87_DIV };
    int digit = digits[(isDouble ? op - QV_CODE_dadd : op - QV_CODE_fadd) & 3];
    int n = edt->regCnt;
    fetch_operand(edt, out, cp, n - 2, 0);
    fetch_operand(edt, out, cp, n - 1, 0);
    CPU_REGISTER *L = edt->regp + n - 2;
    CPU_REGISTER *R = edt->regp + n - 1;
    int lConst, rConst;
    // A multiplication by 2.0 is st0 + st0.
    if (digit == X87_MUL && (is_constant_two(R, isDouble) || is_constant_two(L, isDouble))) {
        CPU_REGISTER *other = is_constant_two(R, isDouble) ? L : R;
        CPU_REGISTER *two = other == L ? R : L;
        if (float_operand(edt, out, cp, other, isDouble, &lConst) == FOP_MEM)
            x87_push_memory(edt, out, cp, other);
        release_operand_registers(edt, two);
        emit_byte(cp, 0xDC);
        emit_byte(cp, 0xC0);
    } else {
        int lk = float_operand(edt, out, cp, L, isDouble, &lConst);
        int rk = float_operand(edt, out, cp, R, isDouble, &rConst);
        if (lk == FOP_X87 && rk == FOP_X87) {
            // st(1) op st(0), popped: DE C1 faddp, C9 fmulp, E9 fsubp, F9 fdivp.
            static const int popForm[8] = { 0xC1, 0xC9, 0, 0, 0xE9, 0, 0xF9, 0 };
            emit_byte(cp, 0xDE);
            emit_byte(cp, popForm[digit]);
            edt->fpu_alloc_map--;
        } else if (lk == FOP_X87) {
            x87_memory_op(edt, out, cp, R, digit);
        } else if (rk == FOP_X87) {
            x87_memory_op(edt, out, cp, L, reversed_digit(digit));
        } else if (lConst && !rConst) {
            x87_push_memory(edt, out, cp, R);
            x87_memory_op(edt, out, cp, L, reversed_digit(digit));
        } else {
            x87_push_memory(edt, out, cp, L);
            x87_memory_op(edt, out, cp, R, digit);
        }
    }
    edt->regCnt -= 2;
    push_operand(edt, isDouble ? OPND_DOUBLE_X87 : OPND_FLOAT_X87, NULL);
}

/* ------------------------------------------------------------------------
 * Compares
 */
enum { FCMP_LE, FCMP_GE, FCMP_LT, FCMP_GT, FCMP_EQ, FCMP_NE };


static int mirrored_condition(int c)
{
    switch (c) {
    case FCMP_LE: return FCMP_GE;
    case FCMP_GE: return FCMP_LE;
    case FCMP_LT: return FCMP_GT;
    case FCMP_GT: return FCMP_LT;
    default: return c;
    }
}

/* After fcomp with st0 = right and the other operand = left, the status
 * word's C0 (0x01), C2 (0x04) and C3 (0x40) are 0x00 for left < right,
 * 0x01 for left > right, 0x40 for equal and 0x45 unordered (a NaN). Emits
 * the test of the condition and returns the conditional jump taken when it
 * holds, as its short opcode (72 jb, 74 je, 75 jne); a NaN makes every
 * condition false except ne. */
static int emit_status_test(unsigned char **cp, int c)
{
    switch (c) {
    case FCMP_LE:   // left <= right: C0 clear (set when unordered)
        emit_byte(cp, 0xF6); emit_byte(cp, 0xC4); emit_byte(cp, 0x01);  /* test ah, 0x01 */
        return 0x74;
    case FCMP_LT:   // left < right: C0 and C3 clear
        emit_byte(cp, 0xF6); emit_byte(cp, 0xC4); emit_byte(cp, 0x41);  /* test ah, 0x41 */
        return 0x74;
    default:
        break;
    }
    emit_byte(cp, 0x80); emit_byte(cp, 0xE4); emit_byte(cp, 0x45);     /* and ah, 0x45 */
    switch (c) {
    case FCMP_GE:   // 0x01 or 0x40: (ah - 1) below 0x40
        emit_byte(cp, 0xFE); emit_byte(cp, 0xCC);                       /* dec ah */
        emit_byte(cp, 0x80); emit_byte(cp, 0xFC); emit_byte(cp, 0x40);  /* cmp ah, 0x40 */
        return 0x72;
    case FCMP_GT:
        emit_byte(cp, 0x80); emit_byte(cp, 0xFC); emit_byte(cp, 0x01);
        return 0x74;
    case FCMP_EQ:
        emit_byte(cp, 0x80); emit_byte(cp, 0xFC); emit_byte(cp, 0x40);
        return 0x74;
    default:        // ne
        emit_byte(cp, 0x80); emit_byte(cp, 0xFC); emit_byte(cp, 0x40);
        return 0x75;
    }
}

int gen_compare_float(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int nearFlag, int fused)
{
    unsigned char **cp = &ts->cursor;
    if (edt->regCnt < 2) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return 0;
    }
    int isDouble = op >= QV_CODE_dcmple;
    int c = op - (isDouble ? QV_CODE_dcmple : QV_CODE_fcmple);
    int n = edt->regCnt;
    fetch_operand(edt, out, cp, n - 2, 0);
    fetch_operand(edt, out, cp, n - 1, 0);
    CPU_REGISTER *L = edt->regp + n - 2;
    CPU_REGISTER *R = edt->regp + n - 1;
    int lConst, rConst;
    int lk = float_operand(edt, out, cp, L, isDouble, &lConst);
    int rk = float_operand(edt, out, cp, R, isDouble, &rConst);
    if (lk == FOP_X87 && rk == FOP_X87) {
        emit_byte(cp, 0xDE);
        emit_byte(cp, 0xD9);    /* fcompp: st0 = right against st1 = left */
        edt->fpu_alloc_map--;
    } else if (lk == FOP_X87) {
        x87_memory_op(edt, out, cp, R, 3);
        c = mirrored_condition(c);
    } else if (rk == FOP_X87) {
        x87_memory_op(edt, out, cp, L, 3);
    } else if (lConst && !rConst) {
        x87_push_memory(edt, out, cp, L);
        x87_memory_op(edt, out, cp, R, 3);
        c = mirrored_condition(c);
    } else {
        x87_push_memory(edt, out, cp, R);
        x87_memory_op(edt, out, cp, L, 3);
    }
    edt->fpu_alloc_map--;
    edt->regCnt -= 2;
    take_register(edt, out, cp, REG_eax, 0);
    emit_byte(cp, 0xDF);
    emit_byte(cp, 0xE0);        /* fnstsw ax */
    CLS_A_OPTREG(edt, REG_eax);
    int jcc = emit_status_test(cp, c);
    if (fused) {
        int pos;
        if (nearFlag) {
            emit_byte(cp, 0x0F);
            emit_byte(cp, jcc + 0x10);
            pos = code_position(out, *cp);
            emit_dword(cp, 0);
        } else {
            emit_byte(cp, jcc);
            pos = code_position(out, *cp);
            emit_byte(cp, 0);
        }
        release_register(edt, REG_eax);
        return pos;
    }
    // eax = 1 when the condition holds, else 0.
    emit_byte(cp, jcc);
    emit_byte(cp, 4);
    emit_byte(cp, 0x33); emit_byte(cp, 0xC0);           /* xor eax, eax */
    emit_byte(cp, 0xEB); emit_byte(cp, 0x05);           /* jmp +5 */
    emit_byte(cp, 0xB8); emit_dword(cp, 1);             /* mov eax, 1 */
    push_register_value(edt, REG_eax);
    return 0;
}
