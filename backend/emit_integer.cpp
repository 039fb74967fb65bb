/* emit_integer.cpp - the thirteen 32-bit integer operations of the VM code:
 * constants folded, constant additions and small scale factors folded into
 * the result's address form, the division family with its fixed registers,
 * shifts and logical operations with their immediate forms.
 */
#include <limits.h>
#include "backend/emitters.h"

// Turns one 32-bit integer operation on the two top operand-stack entries into x86 code, or into
// no code when the result can be written as a constant or an address form. gen_int_ops fetches
// both entries, tries to fold them, and then picks a path by opcode. own_value_register brings the
// left operand into a register that may be changed, emit_op_register_operand applies the right
// one, and finish replaces both entries with the result. Taking a register can spill the other
// operand, so refresh runs before that operand is used. The steps share the operand stack and
// register state in edt and the code cursor.
int power_of_two_exponent(int n)
{
    // Zero means that no shift can replace the multiplication or division. The value 1 also gives
    // 0, so callers that care about a factor of 1 test for it themselves.
    if (n < 2)
        return 0;
    // The exponent stops at 30 because 1 << 31 does not fit a positive int. For example, 8 gives 3
    // and 12 gives 0.
    for (int k = 1; k <= 30; k++)
        if (n == (1 << k))
            return k;
    return 0;
}

// Returns 1 with the value in *result, or 0 with *result untouched when the operation has to be
// emitted as code.
int fold_int_constants(int op, int a, int b, int *result)
{
    // Add, subtract and multiply run on unsigned copies so that overflow wraps as the machine
    // instructions do, where signed overflow would be undefined in C++.
    unsigned int ua = (unsigned int)a, ub = (unsigned int)b;
    switch (op) {
    case QV_CODE_iadd: *result = (int)(ua + ub); return 1;
    case QV_CODE_isub: *result = (int)(ua - ub); return 1;
    case QV_CODE_imul: *result = (int)(ua * ub); return 1;
    case QV_CODE_idiv:
    case QV_CODE_irem:
        /* Left to run time, where it faults like any other division. */
        if (b == 0 || (a == INT_MIN && b == -1))
            return 0;
        *result = op == QV_CODE_idiv ? a / b : a % b;
        return 1;
    case QV_CODE_uidiv:
    case QV_CODE_uirem:
        if (b == 0)
            return 0;
        *result = (int)(op == QV_CODE_uidiv ? ua / ub : ua % ub);
        return 1;
    // The count is masked to five bits as the CPU does for 32-bit shifts, so a folded shift by 33
    // equals the emitted one, a shift by 1.
    case QV_CODE_ishl: *result = (int)(ua << (ub & 31)); return 1;
    case QV_CODE_ishr: *result = a >> (ub & 31); return 1;
    case QV_CODE_uishr: *result = (int)(ua >> (ub & 31)); return 1;
    case QV_CODE_iand: *result = a & b; return 1;
    case QV_CODE_ixor: *result = a ^ b; return 1;
    case QV_CODE_ior: *result = a | b; return 1;
    default: return 0;
    }
}

// Returns a register holding the operand's value that the caller may overwrite. With r == REG_none
// a register is allocated; otherwise the value goes to r. A pending load, a constant and an
// address form each take their own path.
int own_value_register(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *e, int r)
{
    // A pending float load is done as a plain dword load, because integer code needs the 32 bits
    // unchanged in a general register.
    if (e->aload == QV_CODE_cload || e->aload == QV_CODE_sload || e->aload == QV_CODE_iload ||
        e->aload == QV_CODE_fload)
        return load_operand_to_register(edt, out, c, e, r,
                                        e->aload == QV_CODE_fload ? QV_CODE_iload : e->aload);
    if (operand_is_constant(e)) {
        int t = r == REG_none ? alloc_register(edt, out, c) : take_register(edt, out, c, r, 0);
        emit_mov_reg_imm(edt, c, t, e->meq.disp, 1);
        return t;
    }
    return address_operand_to_register(edt, out, c, e, r);
}

// Emits "R op= operand" in the cheapest form: a register already caching the dword, then the
// memory operand itself, then a plain register, and last a temporary. R must already belong to the
// caller; the registers of e are given up here. prefix0F selects two-byte opcodes such as 0F AF,
// imul.
void emit_op_register_operand(QVPP *edt, QV_BUFFER *out, unsigned char **c, int op, int prefix0F, int R,
                              CPU_REGISTER *e)
{
    if (entry_is_mem32(e)) {
        int t = qv_gen_get_optreg(edt, e->meq.reg_type, e->meq.basreg, e->meq.disp, e->meq.factor,
                                  e->meq.facreg, QV_CODE_iload);
        if (t != REG_none && t < REG_max) {
            if (prefix0F) emit_byte(c, 0x0F);
            emit_reg_reg(c, op, R, t);
        } else {
            MEM_DISP m = entry_address(e);
            if (prefix0F) emit_mem_operand(edt, out, c, &m, R, 0x0F, op);
            else emit_mem_operand(edt, out, c, &m, R, op);
        }
        release_operand_registers(edt, e);
        return;
    }
    int p = entry_plain_register(e);
    int owned = 0;
    if (p == REG_none) {
        p = own_value_register(edt, out, c, e, REG_none);
        owned = 1;
    }
    if (prefix0F) emit_byte(c, 0x0F);
    emit_reg_reg(c, op, R, p);
    // A temporary made here is released directly, while a plain register is released through the
    // entry that holds it.
    if (owned) release_register(edt, p);
    else release_operand_registers(edt, e);
}

/* Reloads spilled registers of an operand that stays on the stack while
 * registers are taken. */
static void refresh(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *e)
{
    if (e->bas_flag || e->fac_flag)
        reload_spilled_operand(edt, out, c, e);
}

/* Sum of two address forms as one form (one base, at most one index, at
 * most one relocated displacement); 0 when it does not fit. */
static int combine_addresses(const CPU_REGISTER *a, const CPU_REGISTER *b, MEM_DISP *out)
{
    const MEM_DISP *x = &a->meq, *y = &b->meq;
    // One displacement can carry one relocation, so two relocated addresses cannot be merged.
    if (x->reg_type && y->reg_type)
        return 0;
    int absolute = x->basreg == REG_noreg || y->basreg == REG_noreg;
    int bases[2], nb = 0, idx = -1, scale = 0, ni = 0;
    /* An absolute address with an unscaled index is that register plus the
     * displacement: the register counts as a base. */
    const MEM_DISP *sides[2] = { x, y };
    for (int s = 0; s < 2; s++) {
        const MEM_DISP *d = sides[s];
        if (d->basreg < REG_max)
            bases[nb++] = d->basreg;
        else if (d->basreg == REG_noreg && d->factor == 1) {
            bases[nb++] = d->facreg;
            continue;
        }
        // A scaled register can only be the index. For (eax+4) + (ecx*4+8) the loop ends with one
        // base, eax, and one index, ecx with scale 4, and the result is eax+ecx*4+12.
        if (d->factor) { idx = d->facreg; scale = d->factor; ni++; }
    }
    if (ni > 1 || nb > 2)
        return 0;
    MEM_DISP m = make_mem_disp(REG_none, x->disp + y->disp, 0, 0, x->reg_type | y->reg_type);
    if (ni == 0) {
        if (nb == 0) return 0;
        // An absolute address plus a single register keeps its REG_noreg base and takes the
        // register as an index with scale 1, the form that the loop above reads back as a base.
        if (absolute && nb == 1) {
            m.basreg = REG_noreg; m.facreg = (unsigned char)bases[0]; m.factor = 1;
        } else if (nb == 1) {
            m.basreg = (unsigned char)bases[0];
        } else {
            // x86 cannot encode esp as an index, so it is swapped into the base slot. If both
            // registers are esp, no form exists.
            if (bases[1] == REG_esp) { int t = bases[0]; bases[0] = bases[1]; bases[1] = t; }
            if (bases[1] == REG_esp) return 0;
            m.basreg = (unsigned char)bases[0]; m.facreg = (unsigned char)bases[1]; m.factor = 1;
        }
    } else {
        if (nb > 1 || (nb == 1 && absolute && bases[0] == REG_esp)) return 0;
        m.basreg = (unsigned char)(nb ? bases[0] : absolute ? REG_noreg : REG_none);
        m.facreg = (unsigned char)idx;
        m.factor = (unsigned char)scale;
    }
    *out = m;
    return 1;
}

// Drops both operands and pushes the result. No registers are released here, so each one must
// already be released or be part of the result.
static void finish(QVPP *edt, const MEM_DISP *result)
{
    edt->regCnt -= 2;
    push_operand(edt, OPND_VALUE, result);
}

static void finish_register(QVPP *edt, int r)
{
    MEM_DISP m = make_mem_disp(r, 0, 0, 0, REG_is_none);
    finish(edt, &m);
}

/* shl/sar/shr by a constant (digit 4, 7 or 5). */
static void shift_by_constant(unsigned char **c, int digit, int r, int n)
{
    // A count whose low byte is zero needs no instruction. Other counts go out as an imm8, which
    // the CPU reduces to five bits.
    if ((n & 0xFF) == 0)
        return;
    if (n == 1) {
        emit_reg_reg(c, 0xD1, digit, r);
    } else {
        emit_reg_reg(c, 0xC1, digit, r);
        emit_byte(c, n);
    }
}

// Multiplies x by K and finishes the operation, which also pops the constant's entry. It tries
// address forms that need no code first, then imul into a fresh register, then a shift or imul in
// place.
static void multiply_by_constant_impl(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *x, int K)
{
    int k = power_of_two_exponent(K);
    int small = K == 1 || K == 2 || K == 4 || K == 8;
    // A relocated displacement cannot be multiplied, since its final address is added in once, and
    // a pending load has no register to scale yet.
    if (!x->aload && x->meq.reg_type == REG_is_none) {
        // The existing scale is multiplied if the product is still encodable: (ecx*2+3)*4 becomes
        // ecx*8+12.
        if (x->meq.basreg == REG_none && x->meq.factor && (K * x->meq.factor == 2 || K * x->meq.factor == 4 ||
                                                           K * x->meq.factor == 8)) {
            MEM_DISP m = make_mem_disp(REG_none, K * x->meq.disp, K * x->meq.factor, x->meq.facreg, REG_is_none);
            finish(edt, &m);
            return;
        }
        // A plain base turns into an index, so (ecx+5)*4 becomes ecx*4+20. This cannot be done
        // with esp, which has no index encoding.
        if (!x->meq.factor && x->meq.basreg < REG_max && x->meq.basreg != REG_esp &&
            x->meq.basreg != REG_ebp && small) {
            MEM_DISP m = K == 1 ? make_mem_disp(x->meq.basreg, x->meq.disp, 0, 0, REG_is_none)
                                : make_mem_disp(REG_none, K * x->meq.disp, K, x->meq.basreg, REG_is_none);
            finish(edt, &m);
            return;
        }
    }
    int src = entry_plain_register(x);
    if (!k && !small && src != REG_none && src != REG_esp && src != REG_ebp && is_reserved_register(edt, src)) {
        /* A register variable stays as it is: imul t, src, K. */
        int t = alloc_register(edt, out, c);
        emit_reg_reg(c, fits_int8(K) ? 0x6B : 0x69, t, src);
        if (fits_int8(K)) emit_byte(c, K);
        else emit_dword(c, K);
        CLS_A_OPTREG(edt, t);
        finish_register(edt, t);
        return;
    }
    int R = own_value_register(edt, out, c, x, REG_none);
    // The value now sits in a register of its own, so the scale goes into the result's address
    // form instead of a shift.
    if (K == 2 || K == 4 || K == 8) {
        MEM_DISP m = make_mem_disp(REG_none, 0, K, R, REG_is_none);
        finish(edt, &m);
        return;
    }
    // Factors 2, 4 and 8 have already returned, so k is at least 4 here: K = 16 gives shl R, 4.
    if (k) {
        emit_reg_reg(c, 0xC1, 4, R);
        emit_byte(c, k);
    } else if (K != 1) {
        if (fits_int8(K)) {
            emit_reg_reg(c, 0x6B, R, R);
            emit_byte(c, K);
        } else {
            emit_reg_reg(c, 0x69, R, R);
            emit_dword(c, K);
        }
    }
    // R no longer equals the memory it may have been loaded from, so it must not be found later as
    // a cached copy of that dword.
    CLS_A_OPTREG(edt, R);
    finish_register(edt, R);
}

// x must be one of the two top entries, since both are popped and replaced by the product.
void multiply_by_constant(QVPP *edt, QV_BUFFER *out, CPU_REGISTER *x, int K, unsigned char **c)
{
    multiply_by_constant_impl(edt, out, c, x, K);
}


/* The division family; L and R are the two top entries. */
static void divide(QVPP *edt, QV_BUFFER *out, int op, unsigned char **c, CPU_REGISTER *L, CPU_REGISTER *D)
{
    int isSigned = op == QV_CODE_idiv || op == QV_CODE_irem;
    int quotient = op == QV_CODE_idiv || op == QV_CODE_uidiv;
    int Dconst = operand_is_constant(D);
    int k = Dconst ? power_of_two_exponent(D->meq.disp) : 0;
    // An unsigned division by 2^k is a logical shift, so dividing by 8 becomes shr 3. A divisor of
    // 1 has k = 0 and takes the general path.
    if (op == QV_CODE_uidiv && k) {
        int R = own_value_register(edt, out, c, L, REG_none);
        shift_by_constant(c, 5, R, k);
        CLS_A_OPTREG(edt, R);
        finish_register(edt, R);
        return;
    }
    // The div instructions take the dividend in edx:eax, so the left value goes to eax and edx is
    // emptied. Either step may spill a register of the divisor, hence a refresh after each.
    own_value_register(edt, out, c, L, REG_eax);
    refresh(edt, out, c, D);
    take_register(edt, out, c, REG_edx, 0);
    refresh(edt, out, c, D);
    if (op == QV_CODE_idiv && k) {
        // sar rounds down but idiv rounds toward zero, so negative dividends first get 2^k - 1
        // added. cdq makes edx -1 for them and 0 otherwise. With k = 2 and -7, edx becomes 3, the
        // sum is -4 and sar 2 gives -1. With k = 1, subtracting edx adds the 1 directly.
        emit_byte(c, 0x99);
        if (k == 1) {
            emit_reg_reg(c, 0x2B, REG_eax, REG_edx);
            emit_reg_reg(c, 0xD1, 7, REG_eax);
        } else {
            emit_reg_imm_group1(c, 4, REG_edx, (1 << k) - 1);
            emit_reg_reg(c, 0x03, REG_eax, REG_edx);
            emit_reg_reg(c, 0xC1, 7, REG_eax);
            emit_byte(c, k);
        }
    } else {
        int digit = isSigned ? 7 : 6;
        int divisor = REG_none;
        // div and idiv have no immediate form, so a constant divisor needs a register. A zero
        // divisor also comes this way and faults when the generated code runs.
        if (Dconst && !quotient) {
            divisor = alloc_register(edt, out, c);
            emit_mov_reg_imm(edt, c, divisor, D->meq.disp, 1);
        }
        // The high half of the dividend is the sign of eax for idiv and zero for div.
        if (isSigned) emit_byte(c, 0x99);
        else emit_reg_reg(c, 0x33, REG_edx, REG_edx);
        if (Dconst && quotient) {
            divisor = alloc_register(edt, out, c);
            emit_mov_reg_imm(edt, c, divisor, D->meq.disp, 0);
        }
        if (divisor != REG_none) {
            emit_reg_reg(c, 0xF7, digit, divisor);
            release_register(edt, divisor);
        } else if (entry_is_mem32(D)) {
            MEM_DISP m = entry_address(D);
            emit_mem_operand(edt, out, c, &m, digit, 0xF7);
            release_operand_registers(edt, D);
        } else {
            /* The divisor comes into a register before cdq, so that its
             * address computation cannot change edx afterwards. */
            int p = entry_plain_register(D);
            int owned = 0;
            if (p == REG_none || p == REG_eax || p == REG_edx) {
                /* cdq / xor edx were emitted: materializing now keeps edx,
                 * the register layer only moves or loads other registers. */
                p = own_value_register(edt, out, c, D, REG_none);
                owned = 1;
            }
            emit_reg_reg(c, 0xF7, digit, p);
            if (owned) release_register(edt, p);
            else release_operand_registers(edt, D);
        }
    }
    CLS_A_OPTREG(edt, REG_eax);
    CLS_A_OPTREG(edt, REG_edx);
    // The quotient is left in eax and the remainder in edx; the unused one is freed before the
    // result is pushed.
    if (quotient) {
        release_register(edt, REG_edx);
        finish_register(edt, REG_eax);
    } else {
        release_register(edt, REG_eax);
        finish_register(edt, REG_edx);
    }
}

void gen_int_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, const unsigned char *next)
{
    unsigned char **c = &ts->cursor;
    int nL = edt->regCnt - 2, nR = edt->regCnt - 1;
    fetch_operand(edt, out, c, nL, 1);
    fetch_operand(edt, out, c, nR, 1);
    CPU_REGISTER *L = edt->regp + nL, *R = edt->regp + nR;
    if (L->type != OPND_VALUE || R->type != OPND_VALUE) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    int lc = operand_is_constant(L), rc = operand_is_constant(R);
    int folded;
    // When folding is refused, as for a constant division by zero, both constants go on to the
    // normal paths below.
    if (lc && rc && fold_int_constants(op, L->meq.disp, R->meq.disp, &folded)) {
        MEM_DISP m = make_mem_disp(REG_none, folded, 0, 0, REG_is_none);
        finish(edt, &m);
        return;
    }
    /* Commutative operations take the constant on the right. */
    if (lc && !rc && (op == QV_CODE_iadd || op == QV_CODE_imul || op == QV_CODE_iand ||
                      op == QV_CODE_ior || op == QV_CODE_ixor)) {
        // Only the entries are exchanged, so no code is emitted. Subtraction, division and shifts
        // are left out because their operand order matters.
        CPU_REGISTER t = *L;
        *L = *R;
        *R = t;
        lc = 0;
        rc = 1;
    }
    switch (op) {
    case QV_CODE_iadd:
    case QV_CODE_isub:
        if (rc) {
            // Subtracting a constant is treated as adding its negative, so both operations end up
            // as a change of displacement.
            int K = op == QV_CODE_iadd ? R->meq.disp : -R->meq.disp;
            // Adding zero just before QV_CODE_argvar pops the constant and leaves L exactly as it
            // was, with a pending load still pending. The path below would load it into a
            // register.
            if (R->meq.disp == 0 && next < ts->vmEnd && *next == QV_CODE_argvar) {
                edt->regCnt--;
                return;
            }
            // The constant belongs to the loaded value, not to the address it is read from, so the
            // load must come first. The result is then r+K, with no add emitted.
            if (L->aload) {
                int r = own_value_register(edt, out, c, L, REG_none);
                MEM_DISP m = make_mem_disp(r, K, 0, 0, REG_is_none);
                finish(edt, &m);
            } else {
                MEM_DISP m = entry_address(L);
                m.disp += K;
                finish(edt, &m);
            }
            return;
        }
        if (op == QV_CODE_iadd) {
            MEM_DISP m;
            // If both sides fit one address form, their registers pass to the result and no code
            // is emitted.
            if (!L->aload && !R->aload && combine_addresses(L, R, &m)) {
                finish(edt, &m);
                return;
            }
            int r = own_value_register(edt, out, c, L, REG_none);
            refresh(edt, out, c, R);
            emit_op_register_operand(edt, out, c, 0x03, 0, r, R);
            CLS_A_OPTREG(edt, r);
            finish_register(edt, r);
            return;
        } else {
            int r = own_value_register(edt, out, c, L, REG_none);
            // Getting a register for L may have spilled a register that R needs for its address.
            refresh(edt, out, c, R);
            emit_op_register_operand(edt, out, c, 0x2B, 0, r, R);
            CLS_A_OPTREG(edt, r);
            finish_register(edt, r);
            return;
        }
    case QV_CODE_imul:
        if (rc) {
            multiply_by_constant_impl(edt, out, c, L, R->meq.disp);
            return;
        } else {
            int r = own_value_register(edt, out, c, L, REG_none);
            refresh(edt, out, c, R);
            emit_op_register_operand(edt, out, c, 0xAF, 1, r, R);
            CLS_A_OPTREG(edt, r);
            finish_register(edt, r);
            return;
        }
    case QV_CODE_idiv: case QV_CODE_uidiv: case QV_CODE_irem: case QV_CODE_uirem:
        divide(edt, out, op, c, L, R);
        return;
    case QV_CODE_ishl: case QV_CODE_ishr: case QV_CODE_uishr: {
        int digit = op == QV_CODE_ishl ? 4 : op == QV_CODE_ishr ? 7 : 5;
        if (rc) {
            /* x << 1..3 is an index scale, folded like x * 2..8. */
            int n = R->meq.disp & 31;
            // The masked count picks the path, so a shift by 33 is handled as a shift by 1, which
            // is K = 2.
            if (op == QV_CODE_ishl && n >= 1 && n <= 3) {
                multiply_by_constant_impl(edt, out, c, L, 1 << n);
                return;
            }
            int r = own_value_register(edt, out, c, L, REG_none);
            shift_by_constant(c, digit, r, R->meq.disp);
            CLS_A_OPTREG(edt, r);
            finish_register(edt, r);
            return;
        }
        /* The count goes into ecx; an object register held there is kept
         * on the stack meanwhile. */
        int savedObject = edt->using_ecx == ECX_THIS_NOW;
        // The push frees ecx for the count. The register state has to say so too, or take_register
        // would still see the object there.
        if (savedObject) {
            emit_byte(c, 0x51);
            edt->regsta[REG_ecx] = 0;
            edt->using_ecx = ECX_FREE;
        }
        take_register(edt, out, c, REG_ecx, 0);
        refresh(edt, out, c, L);
        refresh(edt, out, c, R);
        // Clears the mark left by take_register, so that ecx can be claimed again for the count.
        edt->regsta[REG_ecx] = 0;
        own_value_register(edt, out, c, R, REG_ecx);
        // The count is loaded before L, so L's value goes to a register other than ecx. Loading
        // the count may itself have spilled L's registers.
        refresh(edt, out, c, L);
        int r = own_value_register(edt, out, c, L, REG_none);
        emit_reg_reg(c, 0xD3, digit, r);
        CLS_A_OPTREG(edt, r);
        release_register(edt, REG_ecx);
        // The object pointer returns to ecx after the shift has used cl, and its register state is
        // put back with it.
        if (savedObject) {
            emit_byte(c, 0x59);
            edt->regsta[REG_ecx] = 1;
            edt->using_ecx = ECX_THIS_NOW;
        }
        CLS_A_OPTREG(edt, REG_ecx);
        finish_register(edt, r);
        return;
    }
    case QV_CODE_iand: case QV_CODE_ixor: case QV_CODE_ior: {
        int digit = op == QV_CODE_iand ? 4 : op == QV_CODE_ior ? 1 : 6;
        if (rc) {
            int K = R->meq.disp;
            int r = own_value_register(edt, out, c, L, REG_none);
            // x & 0 is zero whatever x holds, so xor r, r replaces the and. x | 0 needs no
            // instruction, but the value is still loaded so that the result has its own register.
            if (op == QV_CODE_iand && K == 0)
                emit_reg_reg(c, 0x33, r, r);
            else if (!(op == QV_CODE_ior && K == 0))
                emit_reg_imm_group1(c, digit, r, K);
            CLS_A_OPTREG(edt, r);
            finish_register(edt, r);
            return;
        }
        int opc = op == QV_CODE_iand ? 0x23 : op == QV_CODE_ior ? 0x0B : 0x33;
        int r = own_value_register(edt, out, c, L, REG_none);
        refresh(edt, out, c, R);
        emit_op_register_operand(edt, out, c, opc, 0, r, R);
        CLS_A_OPTREG(edt, r);
        finish_register(edt, r);
        return;
    }
    default:
        translator_fail(edt, ts, QV_LOC_NO_EMITTER);
        return;
    }
}
