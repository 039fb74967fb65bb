/* emit_compare.cpp - integer, 64-bit and block compares, fused with the
 * conditional jump that follows them or producing a 0/1 value.
 */
#include "backend/emitters.h"

/* Family of a compare opcode: first opcode and number of members. */
static int family_base(int op)
{
    // The tests run from the highest group to the lowest, and the first lower bound that op
    // reaches names its group. Reordering them would let a low bound claim the opcodes of every
    // group above it.
    if (op >= QV_CODE_structcmpeq) return QV_CODE_structcmpeq;
    if (op >= QV_CODE_dcmple) return QV_CODE_dcmple;
    if (op >= QV_CODE_fcmple) return QV_CODE_fcmple;
    if (op >= QV_CODE_ulcmple) return QV_CODE_ulcmple;
    if (op >= QV_CODE_lcmple) return QV_CODE_lcmple;
    if (op >= QV_CODE_uicmple) return QV_CODE_uicmple;
    return QV_CODE_icmple;
}

/* Relation of a compare: 0 le, 1 ge, 2 lt, 3 gt, 4 eq, 5 ne. */
static int relation(int op)
{
    // The struct group has just eq and ne, so its offsets do not follow the le to ne order and are
    // mapped by hand.
    if (op == QV_CODE_structcmpeq) return 4;
    if (op == QV_CODE_structcmpne) return 5;
    return op - family_base(op);
}

static int is_unsigned(int op)
{
    // Both ranges end at gt. Equality does not depend on sign, so eq and ne count as signed.
    return (op >= QV_CODE_uicmple && op <= QV_CODE_uicmpgt) || (op >= QV_CODE_ulcmple && op <= QV_CODE_ulcmpgt);
}

/* eq and ne of the unsigned groups are those of the signed groups. */
static int with_relation(int op, int rel)
{
    // A struct compare knows two relations, so any rel other than 4 becomes ne.
    if (op == QV_CODE_structcmpeq || op == QV_CODE_structcmpne)
        return rel == 4 ? QV_CODE_structcmpeq : QV_CODE_structcmpne;
    int base = family_base(op);
    if (rel >= 4 && base == QV_CODE_uicmple) base = QV_CODE_icmple;
    if (rel >= 4 && base == QV_CODE_ulcmple) base = QV_CODE_lcmple;
    return base + rel;
}

// The opcode that gives the same result once the two operands are exchanged: a <= b becomes b >=
// a, a < b becomes b > a, while eq and ne stay.
int compare_swap(int op)
{
    static const int swapped[6] = { 1, 0, 3, 2, 4, 5 };
    return with_relation(op, swapped[relation(op)]);
}

// The opcode of the opposite relation: le and gt trade places, as do ge and lt, and eq and ne.
// This holds for ordered values; with a NaN operand both le and gt are false.
int compare_negate(int op)
{
    static const int negated[6] = { 3, 2, 1, 0, 5, 4 };
    return with_relation(op, negated[relation(op)]);
}

/* Condition code (low nibble of jcc/setcc) of a relation. */
static int condition_code(int rel, int uns)
{
    // Signed relations test the sign and overflow flags (jle, jge, jl, jg), unsigned ones the
    // carry flag (jbe, jae, jb, ja). The eq and ne columns agree, since both test the zero flag.
    static const int sgn[6] = { 0xE, 0xD, 0xC, 0xF, 0x4, 0x5 };
    static const int usg[6] = { 0x6, 0x3, 0x2, 0x7, 0x4, 0x5 };
    return uns ? usg[rel] : sgn[rel];
}

/* jcc with a zero displacement; returns the displacement's position. */
static int emit_jcc(QV_BUFFER *out, unsigned char **c, int cc, int nearFlag)
{
    // The near form is 0F 80+cc with a 32-bit displacement, the short one 70+cc with 8 bits. The
    // position returned is that of the displacement, so whoever patches it must know which width
    // was emitted.
    if (nearFlag) {
        emit_byte(c, 0x0F);
        emit_byte(c, 0x80 + cc);
        int pos = code_position(out, *c);
        emit_dword(c, 0);
        return pos;
    }
    emit_byte(c, 0x70 + cc);
    int pos = code_position(out, *c);
    emit_byte(c, 0);
    return pos;
}

// Fills in an 8-bit jump displacement. The CPU counts from the byte after it, hence the extra 1:
// with pos 10 and target 18 the byte is 7. The distance must fit in a signed byte, as the value is
// simply truncated.
static void patch_short(QV_BUFFER *out, int pos, int target)
{
    ((unsigned char *)out->buf)[pos] = (unsigned char)(target - pos - 1);
}

// Brings an entry's base or index back into registers if it was spilled. It is called after steps
// that may have spilled it, before the entry's registers are used.
static void refresh(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *e)
{
    if (e->bas_flag || e->fac_flag)
        reload_spilled_operand(edt, out, c, e);
}

/* cmp with a constant on a register or a dword in memory (or the register
 * caching it). */
static void compare_with_constant(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *x, int k)
{
    /* A sign-extended char or short against 0: the flags of the narrow
     * compare in memory are those of the widened value, signed or not. */
    if (k == 0 && x->type == OPND_VALUE && (x->aload == QV_CODE_cload || x->aload == QV_CODE_sload) &&
        x->iload == 0 && x->tcnt == 0) {
        // cmp byte [m], 0 (80 /7) or cmp word [m], 0 (66 83 /7), each ending in the one immediate
        // byte emitted below.
        MEM_DISP m = entry_address(x);
        if (x->aload == QV_CODE_cload) emit_mem_operand(edt, out, c, &m, 7, 0x80);
        else emit_mem_operand(edt, out, c, &m, 7, 0x66, 0x83);
        emit_byte(c, 0);
        release_operand_registers(edt, x);
        return;
    }
    if (entry_is_mem32(x)) {
        int t = qv_gen_get_optreg(edt, x->meq.reg_type, x->meq.basreg, x->meq.disp, x->meq.factor,
                                  x->meq.facreg, QV_CODE_iload);
        // The dword is already in register t, so the compare uses that and skips the memory
        // access.
        if (t != REG_none && t < REG_max) {
            emit_reg_imm_group1(c, 7, t, k);
        } else {
            MEM_DISP m = entry_address(x);
            // 83 /7 sign-extends an 8-bit immediate, and 81 /7 carries all 32 bits. The choice
            // here must match the size of the immediate emitted next.
            emit_mem_operand(edt, out, c, &m, 7, fits_int8(k) ? 0x83 : 0x81);
            if (fits_int8(k)) emit_byte(c, k);
            else emit_dword(c, k);
        }
        release_operand_registers(edt, x);
        return;
    }
    int p = entry_plain_register(x);
    int owned = 0;
    if (p == REG_none) {
        p = own_value_register(edt, out, c, x, REG_none);
        owned = 1;
    }
    // test p, p leaves the same zero, sign, carry and overflow flags as cmp p, 0 and is shorter.
    if (k == 0) emit_reg_reg(c, 0x85, p, p);
    else emit_reg_imm_group1(c, 7, p, k);
    // A register obtained here is released by number. Otherwise the register still belongs to the
    // entry and goes back through it.
    if (owned) release_register(edt, p);
    else release_operand_registers(edt, x);
}

// Compares the two top entries and removes them. When fused, it emits the conditional jump and
// returns the position of its displacement for later patching. Otherwise it pushes a register
// holding 0 or 1 and returns 0. Operands may be exchanged on the way, and op is then swapped with
// them.
int gen_compare_int(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int nearFlag, int fused)
{
    unsigned char **c = &ts->cursor;
    int nL = edt->regCnt - 2, nR = edt->regCnt - 1;
    CPU_REGISTER *L = edt->regp + nL, *R = edt->regp + nR;
    // cmp takes an immediate as its second operand only, so a lone constant moves to the right: 5
    // < x becomes x > 5.
    if (operand_is_constant(L) && !operand_is_constant(R)) {
        CPU_REGISTER t = *L;
        *L = *R;
        *R = t;
        op = compare_swap(op);
    }
    int rel = relation(op), uns = is_unsigned(op);
    // An unfused unsigned result is read from the carry flag, which cmp a, b sets when a < b. For
    // le and gt the wanted fact is b < a, so carry asks for the operands to be compared in
    // reverse.
    int carry = !fused && uns && (rel == 0 || rel == 3);
    int g = REG_none;
    if (!fused) {
        // The signed path ends in setcc, which writes a byte register, so g must have a low byte.
        // The unsigned path works on the full register and takes any.
        g = uns ? alloc_register(edt, out, c) : alloc_byte_register(edt, out, c);
        // Getting g can spill registers that the operands use, so both entries are looked up and
        // reloaded.
        L = edt->regp + nL;
        R = edt->regp + nR;
        refresh(edt, out, c, L);
        refresh(edt, out, c, R);
    }
    if (operand_is_constant(R)) {
        int k = R->meq.disp;
        // The reversed compare needs the constant as first operand, which cmp cannot encode, so it
        // is loaded into a register.
        if (carry) {
            int r = alloc_register(edt, out, c);
            L = edt->regp + nL;
            refresh(edt, out, c, L);
            emit_mov_reg_imm(edt, c, r, k, 1);
            emit_op_register_operand(edt, out, c, 0x3B, 0, r, L);
            release_register(edt, r);
        } else {
            compare_with_constant(edt, out, c, L, k);
        }
    } else if (!L->aload && !R->aload) {
        int a = entry_plain_register(L), ownA = 0;
        if (a == REG_none) { a = own_value_register(edt, out, c, L, REG_none); ownA = 1; }
        // Loading the left value may have spilled the right one, so R is refreshed before its
        // register is read.
        R = edt->regp + nR;
        refresh(edt, out, c, R);
        int b = entry_plain_register(R), ownB = 0;
        if (b == REG_none) { b = own_value_register(edt, out, c, R, REG_none); ownB = 1; }
        if (carry) emit_reg_reg(c, 0x3B, b, a);
        else emit_reg_reg(c, 0x3B, a, b);
        if (ownA) release_register(edt, a); else release_operand_registers(edt, edt->regp + nL);
        if (ownB) release_register(edt, b); else release_operand_registers(edt, edt->regp + nR);
    } else {
        // Put the side without a pending load on the left, so that the other can stay a memory
        // operand of cmp. The relation changes with it, so carry is worked out again: unsigned le
        // turns into ge and no longer needs the reversal.
        if (L->aload && !R->aload) {
            CPU_REGISTER t = *L;
            *L = *R;
            *R = t;
            op = compare_swap(op);
            rel = relation(op);
            carry = !fused && uns && (rel == 0 || rel == 3);
        }
        /* L now has no pending load, or both have one. */
        int p = entry_plain_register(L), own = 0;
        // If both sides are pending loads, the left one is loaded, since cmp takes at most one
        // memory operand.
        if (p == REG_none || L->aload) { p = own_value_register(edt, out, c, L, REG_none); own = 1; }
        R = edt->regp + nR;
        refresh(edt, out, c, R);
        if (entry_is_mem32(R)) {
            int t = qv_gen_get_optreg(edt, R->meq.reg_type, R->meq.basreg, R->meq.disp, R->meq.factor,
                                      R->meq.facreg, QV_CODE_iload);
            MEM_DISP m = entry_address(R);
            if (t != REG_none && t < REG_max) {
                if (carry) emit_reg_reg(c, 0x3B, t, p);
                else emit_reg_reg(c, 0x3B, p, t);
            } else {
                // Opcode 0x3B compares register with memory and 0x39 memory with register, so the
                // reversal costs no extra instruction.
                emit_mem_operand(edt, out, c, &m, p, carry ? 0x39 : 0x3B);
            }
            release_operand_registers(edt, R);
        } else {
            int b = own_value_register(edt, out, c, R, REG_none);
            if (carry) emit_reg_reg(c, 0x3B, b, p);
            else emit_reg_reg(c, 0x3B, p, b);
            release_register(edt, b);
        }
        if (own) release_register(edt, p);
        else release_operand_registers(edt, edt->regp + nL);
    }
    edt->regCnt -= 2;
    // The jump tests the flags of the cmp just emitted, so no flag-changing instruction may come
    // in between.
    if (fused)
        return emit_jcc(out, c, condition_code(rel, uns), nearFlag);
    if (!uns || rel >= 4) {
        // g is cleared with mov and not with the shorter xor, which would overwrite the flags that
        // setcc reads next. setcc writes the low byte alone, so the rest must already be zero.
        emit_byte(c, 0xB8 + g);
        emit_dword(c, 0);
        emit_byte(c, 0x0F);
        emit_byte(c, 0x90 + condition_code(rel, 0));
        emit_byte(c, 0xC0 + g);
    } else {
        // sbb g, g yields -1 if carry is set, else 0. For ge and the reversed le, inc turns this
        // into 0 or 1; for lt and the reversed gt, neg turns it into 1 or 0. Example: 3 < 5 sets
        // carry, g is -1, and neg gives 1.
        emit_reg_reg(c, 0x1B, g, g);
        if (rel == 0 || rel == 1) emit_byte(c, 0x40 + g);
        else { emit_byte(c, 0xF7); emit_byte(c, 0xD8 + g); }
    }
    CLS_A_OPTREG(edt, g);
    push_register_value(edt, g);
    return 0;
}

/* One 64-bit operand as halves: constant, register pair or memory. */
typedef struct HALVES {
    // Decides which fields count: lo and hi for kinds 0 and 1, m for kind 2.
    int kind;               /* 0 constant, 1 pair, 2 memory */
    int lo, hi;             /* constant halves or registers */
    MEM_DISP m;
} HALVES;

// Takes a snapshot of the entry's registers or address. It goes stale if a later allocation spills
// them, so it is taken after the last one.
static void describe(CPU_REGISTER *e, HALVES *h)
{
    if (e->type == OPND_CONST64) {
        h->kind = 0; h->lo = e->meq.disp; h->hi = e->meq.factType;
    } else if (e->type == OPND_PAIR) {
        h->kind = 1; h->lo = e->meq.basreg; h->hi = e->meq.highreg;
    } else {
        h->kind = 2; h->m = entry_address(e);
    }
}

/* cmp a.half, b.half (a is not a constant). */
static void compare_half(QVPP *edt, QV_BUFFER *out, unsigned char **c, HALVES *a, HALVES *b, int high,
                         int scratch)
{
    // The high half lies 4 bytes above the low one in memory.
    int off = high ? 4 : 0;
    if (a->kind == 1) {
        int ra = high ? a->hi : a->lo;
        if (b->kind == 0) emit_reg_imm_group1(c, 7, ra, high ? b->hi : b->lo);
        else if (b->kind == 1) emit_reg_reg(c, 0x3B, ra, high ? b->hi : b->lo);
        else { MEM_DISP m = b->m; m.disp += off; emit_mem_operand(edt, out, c, &m, ra, 0x3B); }
        return;
    }
    MEM_DISP am = a->m;
    am.disp += off;
    if (b->kind == 0) {
        int k = high ? b->hi : b->lo;
        emit_mem_operand(edt, out, c, &am, 7, fits_int8(k) ? 0x83 : 0x81);
        if (fits_int8(k)) emit_byte(c, k); else emit_dword(c, k);
    } else if (b->kind == 1) {
        // cmp [m], reg keeps a as the first operand, so the flags have the same meaning as in the
        // other forms.
        emit_mem_operand(edt, out, c, &am, high ? b->hi : b->lo, 0x39);
    } else {
        MEM_DISP bm = b->m;
        bm.disp += off;
        // Two memory halves cannot meet in one cmp, so a's half passes through scratch, whose old
        // contents are lost.
        emit_mem_operand(edt, out, c, &am, scratch, 0x8B);
        emit_mem_operand(edt, out, c, &bm, scratch, 0x3B);
        CLS_A_OPTREG(edt, scratch);
    }
}

// Compares the high halves first and the low halves only if those are equal. When fused, up to two
// jumps lead to the true target: the return value is the position of the one after the high
// compare, 0 if the relation has none, and secondPos receives that of the last jump. Otherwise a 0
// or 1 register is pushed and 0 is returned.
int gen_compare_int64(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int *secondPos, int nearFlag,
                      int fused)
{
    unsigned char **c = &ts->cursor;
    int nL = edt->regCnt - 2, nR = edt->regCnt - 1;
    CPU_REGISTER *L = edt->regp + nL, *R = edt->regp + nR;
    if (L->type == OPND_CONST64 && R->type != OPND_CONST64) {
        CPU_REGISTER t = *L;
        *L = *R;
        *R = t;
        op = compare_swap(op);
    }
    int rel = relation(op), uns = is_unsigned(op);
    int scratch = alloc_register(edt, out, c);
    // Unlike the 32-bit compare, the result is built with xor and mov, so any register will do.
    int g = fused ? REG_none : alloc_register(edt, out, c);
    L = edt->regp + nL;
    R = edt->regp + nR;
    refresh(edt, out, c, L);
    refresh(edt, out, c, R);
    if (L->type == OPND_CONST64) {
        /* Both constants: the left one goes into a register pair. */
        HALVES b;
        describe(R, &b);
        int lo = L->meq.disp, hi = L->meq.factType;
        int r2 = alloc_register(edt, out, c);
        emit_mov_reg_imm(edt, c, scratch, lo, 0);
        emit_mov_reg_imm(edt, c, r2, hi, 0);
        L = edt->regp + nL;
        // The left entry becomes a pair that owns both registers, so the common release at the end
        // frees them. scratch now holds its low half, so a new one is allocated.
        L->type = OPND_PAIR;
        L->meq = make_mem_disp(scratch, 0, 0, r2, REG_is_none);
        scratch = alloc_register(edt, out, c);
    }
    HALVES a, b;
    describe(edt->regp + nL, &a);
    describe(edt->regp + nR, &b);
    compare_half(edt, out, c, &a, &b, 1, scratch);
    int truePos = 0, falsePos = 0;
    int trueCc = -1, falseCc = -1;
    switch (rel) {
    // Strict conditions on both sides: a smaller high half settles le and lt as true, a greater
    // one as false, and equal halves fall through to the low compare. ge and gt mirror this. For
    // eq and ne, unequal high halves alone give the answer.
    case 0: case 2: trueCc = uns ? 0x2 : 0xC; falseCc = uns ? 0x7 : 0xF; break;
    case 1: case 3: trueCc = uns ? 0x7 : 0xF; falseCc = uns ? 0x2 : 0xC; break;
    case 4: falseCc = 0x5; break;
    case 5: trueCc = 0x5; break;
    }
    // Both jumps test the flags of the one high compare, since a jcc leaves them unchanged. The
    // false jump is short because it lands just behind the last jump.
    if (trueCc >= 0) truePos = emit_jcc(out, c, trueCc, fused && nearFlag);
    if (falseCc >= 0) falsePos = emit_jcc(out, c, falseCc, 0);
    compare_half(edt, out, c, &a, &b, 0, scratch);
    // The low halves carry no sign, so their condition is unsigned even for a signed compare: with
    // equal high halves, low half 0x80000000 is greater than 1.
    int finalPos = emit_jcc(out, c, condition_code(rel, 1), fused && nearFlag);
    release_register(edt, scratch);
    release_operand_registers(edt, edt->regp + nL);
    release_operand_registers(edt, edt->regp + nR);
    edt->regCnt -= 2;
    if (fused) {
        // False means falling through, so this jump is patched to the code right after the last
        // one.
        if (falsePos) patch_short(out, falsePos, code_position(out, *c));
        if (secondPos) *secondPos = finalPos;
        return truePos;
    }
    /* xor g, g; jmp end; set: mov g, 1; end: */
    int clr = code_position(out, *c);
    emit_reg_reg(c, 0x33, g, g);
    // The jump skips exactly the 5 bytes of mov g, imm32. If the last jump is not taken, control
    // runs into the xor, so false needs no jump of its own there.
    emit_byte(c, 0xEB);
    emit_byte(c, 5);
    int set = code_position(out, *c);
    emit_byte(c, 0xB8 + g);
    emit_dword(c, 1);
    patch_short(out, finalPos, set);
    if (truePos) patch_short(out, truePos, set);
    if (falsePos) patch_short(out, falsePos, clr);
    CLS_A_OPTREG(edt, g);
    push_register_value(edt, g);
    return 0;
}

// Compares two blocks with a repeated string compare, taking the size from the right entry. It
// ends like the integer compare: a jump position when fused, else a pushed 0 or 1.
int gen_compare_struct(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int nearFlag, int fused)
{
    unsigned char **c = &ts->cursor;
    int nL = edt->regCnt - 2, nR = edt->regCnt - 1;
    int size = edt->regp[nR].size;
    int object = edt->using_ecx == ECX_THIS_NOW;
    int g = REG_none;
    if (!fused)
        g = alloc_byte_register(edt, out, c);
    // ecx becomes the counter, so another value in it is moved away. If it holds the object
    // pointer, it is kept through the stack and popped after the compare.
    if (!object && edt->regsta[REG_ecx])
        take_register(edt, out, c, REG_ecx, 0);
    CPU_REGISTER *L = edt->regp + nL;
    refresh(edt, out, c, L);
    int ra = address_operand_to_register(edt, out, c, L, REG_none);
    CPU_REGISTER *R = edt->regp + nR;
    refresh(edt, out, c, R);
    int rb = address_operand_to_register(edt, out, c, R, REG_none);
    load_string_registers(edt, c, object, ra, rb);
    if (g != REG_none)
        emit_reg_reg(c, 0x33, g, g);
    // The largest unit that divides the size: 12 bytes are 3 dwords, 6 are 3 words, 7 are 7 single
    // bytes. The unit cannot affect the outcome, since just equality is asked for.
    int unit = size % 4 == 0 ? 4 : size % 2 == 0 ? 2 : 1;
    int count = size / unit;
    // With a count of 0 the repeated compare does nothing and leaves the flags alone. The xor sets
    // the zero flag beforehand, so empty blocks compare as equal; a mov would leave it
    // undetermined.
    if (count) { emit_byte(c, 0xB9); emit_dword(c, count); }
    else emit_reg_reg(c, 0x33, REG_ecx, REG_ecx);
    // repe cmps stops at the first unequal unit, leaving the zero flag clear, or at the end with
    // it set.
    emit_byte(c, 0xF3);
    if (unit == 2) emit_byte(c, 0x66);
    emit_byte(c, unit == 1 ? 0xA6 : 0xA7);
    // pop does not touch the flags, so the registers can be restored before the result is read.
    emit_byte(c, 0x5E);
    emit_byte(c, 0x5F);
    if (object) emit_byte(c, 0x59);
    CLS_A_OPTREG(edt, REG_ecx);
    CLS_A_OPTREG(edt, REG_esi);
    CLS_A_OPTREG(edt, REG_edi);
    edt->regCnt -= 2;
    int cc = op == QV_CODE_structcmpeq ? 0x4 : 0x5;
    if (fused)
        return emit_jcc(out, c, cc, nearFlag);
    // g was cleared before the string compare, because an xor here would destroy the zero flag
    // that setcc reads.
    emit_byte(c, 0x0F);
    emit_byte(c, 0x90 + cc);
    emit_byte(c, 0xC0 + g);
    CLS_A_OPTREG(edt, g);
    push_register_value(edt, g);
    return 0;
}
