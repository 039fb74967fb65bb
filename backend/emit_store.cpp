/* emit_store.cpp - the VM stores: 8-, 16- and 32-bit values, x87 values,
 * 64-bit values, block copies and bit-field stores. A store leaves the
 * destination address on the operand stack unless a pop follows, or the
 * stored value itself when a load of it follows (chained assignments).
 */
#include "backend/emitters.h"
#include "backend/emit_float.h"
#include "backend/runtime_routines.h"

/* mov m, r with the width of the load kind (16 byte, 17 word, 18 dword)
 * and the cache noted. */
static void store_register(QVPP *edt, QV_BUFFER *out, unsigned char **c, const MEM_DISP *m, int r, int kind)
{
    // The cache is told of the store before the mov is emitted, so that r can be known as a copy
    // of this memory with the matching load kind.
    int cacheKind = kind == 16 ? QV_CODE_cload : kind == 17 ? QV_CODE_sload : QV_CODE_iload;
    qv_reg_2_mem_regopt(edt, *c, r, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, cacheKind);
    // No base and no index means a direct address, which allows the shorter accumulator form A3
    // when the value is in eax.
    int absolute = (m->basreg == REG_noreg || m->basreg == REG_none) && !m->factor;
    if (kind == 16) {
        qv_set_mov_regScaleDispMem_reg8(edt, out, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, r, c);
    } else if (r == REG_eax && absolute) {
        if (kind == 17) emit_byte(c, 0x66);
        QV_set_Mem_acc(edt, out, c, 0xA3, m->disp, 0, m->reg_type, REG_noreg, BIT_32);
    } else {
        // The operand emitter takes a non-const pointer, so it works on a copy and the caller's
        // address stays as it was.
        MEM_DISP a = *m;
        if (kind == 17) emit_mem_operand(edt, out, c, &a, r, 0x66, 0x89);
        else emit_mem_operand(edt, out, c, &a, r, 0x89);
    }
}

/* mov r, m with a width (8A, 66 8B, 8B); r's cache is cleared. */
static void load_raw(QVPP *edt, QV_BUFFER *out, unsigned char **c, const MEM_DISP *m, int r, int bytes)
{
    // Nothing is extended: after a byte or word load the upper bits of r are whatever they were.
    // Callers must therefore store or use just the low part.
    MEM_DISP a = *m;
    if (bytes == 1) emit_mem_operand(edt, out, c, &a, r, 0x8A);
    else if (bytes == 2) emit_mem_operand(edt, out, c, &a, r, 0x66, 0x8B);
    else emit_mem_operand(edt, out, c, &a, r, 0x8B);
    CLS_A_OPTREG(edt, r);
}

// Forgets cached register copies of the size bytes at m. It is used where memory changes without a
// register being recorded as its new copy.
static void dropped_by_write(QVPP *edt, const MEM_DISP *m, int size)
{
    qv_gen_cls_optreg_sized(edt, m->reg_type, m->basreg, m->disp, m->factor, m->facreg, size);
}

/* mov m, imm with the width in bytes. */
static void store_immediate(QVPP *edt, QV_BUFFER *out, unsigned char **c, const MEM_DISP *m, int k, int bytes)
{
    // The immediate follows the address bytes in the instruction, so it is emitted after the
    // memory operand.
    MEM_DISP a = *m;
    if (bytes == 1) { emit_mem_operand(edt, out, c, &a, 0, 0xC6); emit_byte(c, k); }
    else if (bytes == 2) { emit_mem_operand(edt, out, c, &a, 0, 0x66, 0xC7); emit_word(c, k); }
    else { emit_mem_operand(edt, out, c, &a, 0, 0xC7); emit_dword(c, k); }
    dropped_by_write(edt, m, bytes);
}

// Reloads an entry whose base or index register was spilled. Any allocation can cause a spill, so
// callers refresh after allocating and then compute the address again.
static void refresh(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *e)
{
    if (e->bas_flag || e->fac_flag)
        reload_spilled_operand(edt, out, c, e);
}

// Copies through the single register r, in ascending order. Size 7 becomes a dword at 0, a word at
// 4 and a byte at 6. The register must have a low byte for that last step and must not be part of
// either address, since both addresses are computed once and used throughout.
void copy_block_inline(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *src, CPU_REGISTER *dst,
                       int size, int r)
{
    MEM_DISP s = entry_address(src), d = entry_address(dst);
    int i = 0;
    for (; i + 4 <= size; i += 4) {
        MEM_DISP a = s, b = d;
        a.disp += i; b.disp += i;
        load_raw(edt, out, c, &a, r, 4);
        emit_mem_operand(edt, out, c, &b, r, 0x89);
    }
    // After the dword loop zero to three bytes remain. A remainder of three takes both this step
    // and the next.
    if (size - i >= 2) {
        MEM_DISP a = s, b = d;
        a.disp += i; b.disp += i;
        load_raw(edt, out, c, &a, r, 2);
        emit_mem_operand(edt, out, c, &b, r, 0x66, 0x89);
        i += 2;
    }
    if (size - i == 1) {
        MEM_DISP a = s, b = d;
        a.disp += i; b.disp += i;
        load_raw(edt, out, c, &a, r, 1);
        emit_mem_operand(edt, out, c, &b, r, 0x88);
    }
    // The destination is invalidated once for its whole length, after the last write.
    dropped_by_write(edt, &d, size);
    CLS_A_OPTREG(edt, r);
}

/* rep movs copy of size bytes from src's address to dst's address; dst's
 * registers stay as they are. */
/* The address an entry describes into r (mov from its register, else lea). */
static void address_into(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *e, int r)
{
    // A plain register needs a mov, or nothing if it is already r. Other forms are computed with
    // lea, which reads no memory.
    if (entry_plain_register(e) != REG_none) {
        if (e->meq.basreg != r)
            emit_reg_reg(c, 0x8B, r, e->meq.basreg);
        return;
    }
    MEM_DISP m = entry_address(e);
    emit_mem_operand(edt, out, c, &m, r, 0x8D);
}

// The index register counts only with a nonzero factor, because otherwise it takes no part in the
// address.
static int entry_uses(const CPU_REGISTER *e, int r)
{
    return e->meq.basreg == r || (e->meq.factor && e->meq.facreg == r);
}

// Copies larger blocks with string instructions, which fix the registers: esi for the source, edi
// for the destination and ecx for the count. The destination entry keeps its registers, since the
// caller may push that address afterwards. The copy runs upwards and relies on the direction flag
// being clear.
static void copy_block_rep(QVPP *edt, QV_BUFFER *out, unsigned char **c, int nSrc, int nDst, int size)
{
    int object = edt->using_ecx == ECX_THIS_NOW;
    // Ecx is taken before the addresses are read, because this can spill a register they use. An
    // object pointer in ecx is pushed instead.
    if (!object && edt->regsta[REG_ecx])
        take_register(edt, out, c, REG_ecx, 0);
    CPU_REGISTER *src = edt->regp + nSrc, *dst = edt->regp + nDst;
    refresh(edt, out, c, src);
    refresh(edt, out, c, dst);
    src = edt->regp + nSrc;
    dst = edt->regp + nDst;
    /* esi and edi are saved first and loaded straight from the two address
     * forms: no third register is needed, so none is spilled (a spill
     * could take the register that already holds the source). */
    int dstFirst = entry_uses(dst, REG_esi);
    int rs = REG_none, rd = REG_none;
    // Loading one string register can destroy the other address. If the destination uses esi, edi
    // is loaded first. If in addition the source uses edi, as in copying from [edi] to [esi],
    // neither order works and the other branch goes through temporaries.
    if (!dstFirst || !entry_uses(src, REG_edi)) {
        if (object) emit_byte(c, 0x51);
        emit_byte(c, 0x57);
        emit_byte(c, 0x56);
        if (dstFirst) {
            address_into(edt, out, c, dst, REG_edi);
            address_into(edt, out, c, src, REG_esi);
        } else {
            address_into(edt, out, c, src, REG_esi);
            address_into(edt, out, c, dst, REG_edi);
        }
        release_operand_registers(edt, src);
    } else {
        /* Each form uses the other's string register: through two others. */
        rs = address_operand_to_register(edt, out, c, src, REG_none);
        rd = alloc_register(edt, out, c);
        // Allocating rd may have spilled a register of the destination, so its entry is read again
        // and refreshed before use.
        dst = edt->regp + nDst;
        refresh(edt, out, c, dst);
        address_into(edt, out, c, dst, rd);
        load_string_registers(edt, c, object, rs, rd);
    }
    // Size 23 gives q = 5 and rest = 3: a rep movsd of five dwords, then one movsw and one movsb.
    // A single dword needs neither the prefix nor a count in ecx.
    int q = size / 4, rest = size % 4;
    if (q > 1) { emit_byte(c, 0xB9); emit_dword(c, q); emit_byte(c, 0xF3); emit_byte(c, 0xA5); }
    else if (q == 1) emit_byte(c, 0xA5);
    if (rest >= 2) { emit_byte(c, 0x66); emit_byte(c, 0xA5); }
    if (rest & 1) emit_byte(c, 0xA4);
    // The pops mirror the pushes: esi, edi, then ecx if the object was saved. The temporary path
    // shares them, so it depends on load_string_registers having saved the same registers.
    emit_byte(c, 0x5E);
    emit_byte(c, 0x5F);
    if (object) emit_byte(c, 0x59);
    CLS_A_OPTREG(edt, REG_ecx);
    CLS_A_OPTREG(edt, REG_esi);
    CLS_A_OPTREG(edt, REG_edi);
    if (rs != REG_none) {
        CLS_A_OPTREG(edt, rs);
        CLS_A_OPTREG(edt, rd);
    }
    // The written range is not tracked here, so all cached memory contents are dropped.
    qv_gen_cls_all_memory(edt);
}

// Builds a mask of n bits starting at bit p, clipped to the width. For p = 5, n = 3 and width 8 it
// is 7 << 5 = 0xE0. The tests against 64 are needed because shifting a 64-bit value by 64 is
// undefined in C++.
static unsigned long long field_mask(int p, int n, int width)
{
    unsigned long long m = n >= 64 ? ~0ULL : ((1ULL << n) - 1);
    m = p >= 64 ? 0 : m << p;
    if (width < 64)
        m &= (1ULL << width) - 1;
    return m;
}

/* Bit-field store into a byte, word or dword. */
static void store_bit_field(QVPP *edt, QV_BUFFER *out, unsigned char **c, int nV, int nD, int bytes, int p,
                            int n)
{
    // The field is merged by read, modify and write: load the unit into d, clear the field's bits,
    // or in the new ones and write d back.
    unsigned int M = (unsigned int)field_mask(p, n, bytes * 8);
    unsigned int full = bytes == 1 ? 0xFFu : bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    // A byte unit needs a register with a low byte. It is allocated before the entries are
    // refreshed, because the allocation may spill them.
    int d = bytes == 1 ? alloc_byte_register(edt, out, c) : alloc_register(edt, out, c);
    CPU_REGISTER *V = edt->regp + nV, *D = edt->regp + nD;
    refresh(edt, out, c, D);
    refresh(edt, out, c, V);
    MEM_DISP m = entry_address(D);
    load_raw(edt, out, c, &m, d, bytes);
    // A field that fills the unit keeps none of the old bits, so d is simply zeroed.
    if (M == full) emit_reg_reg(c, 0x33, d, d);
    else if (M) emit_reg_imm_group1(c, 4, d, (int)~M);
    if (operand_is_constant(V)) {
        // The constant is positioned and cut at translation time. With p = 2 and n = 3, M is 0x1C,
        // so 9 becomes 0x24 & 0x1C = 4, the low three bits of 9 in place.
        unsigned int K = ((unsigned int)V->meq.disp << p) & M;
        if (K) emit_reg_imm_group1(c, 1, d, (int)K);
    } else {
        // The value is shifted and masked in a register of its own, so that a variable it came
        // from is not altered. Masking after the shift keeps excess bits out of the neighbouring
        // fields.
        int s = own_value_register(edt, out, c, V, REG_none);
        if (p) { emit_reg_reg(c, 0xC1, 4, s); emit_byte(c, p); }
        if (M != 0xFFFFFFFFu) emit_reg_imm_group1(c, 4, s, (int)M);
        emit_reg_reg(c, 0x0B, d, s);
        CLS_A_OPTREG(edt, s);
        release_register(edt, s);
    }
    // Getting a register for the value may have spilled the address, so it is refreshed and
    // computed again for the write.
    D = edt->regp + nD;
    refresh(edt, out, c, D);
    m = entry_address(D);
    MEM_DISP a = m;
    if (bytes == 1) qv_set_mov_regScaleDispMem_reg8(edt, out, a.reg_type, a.basreg, a.disp, a.factor, a.facreg, d, c);
    else if (bytes == 2) emit_mem_operand(edt, out, c, &a, d, 0x66, 0x89);
    else emit_mem_operand(edt, out, c, &a, d, 0x89);
    dropped_by_write(edt, &m, bytes);
    CLS_A_OPTREG(edt, d);
    release_register(edt, d);
}

/* One half of a 64-bit bit-field store with a constant. */
static void merge_constant_half(QVPP *edt, QV_BUFFER *out, unsigned char **c, const MEM_DISP *m,
                                unsigned int M, unsigned int K)
{
    // A half without field bits is neither read nor written.
    if (!M)
        return;
    int d = alloc_register(edt, out, c);
    load_raw(edt, out, c, m, d, 4);
    if (M == 0xFFFFFFFFu) emit_reg_reg(c, 0x33, d, d);
    else emit_reg_imm_group1(c, 4, d, (int)~M);
    if (K) emit_reg_imm_group1(c, 1, d, (int)K);
    MEM_DISP a = *m;
    emit_mem_operand(edt, out, c, &a, d, 0x89);
    dropped_by_write(edt, m, 4);
    CLS_A_OPTREG(edt, d);
    release_register(edt, d);
}

// Stores a bit field in a 64-bit unit. A constant is merged one dword at a time, while other
// values are shifted in edx:eax and merged through ecx.
static void store_bit_field64(QVPP *edt, QV_BUFFER *out, unsigned char **c, int nV, int nD, int p, int n)
{
    unsigned long long M = field_mask(p, n, 64);
    CPU_REGISTER *V = edt->regp + nV;
    if (V->type == OPND_CONST64 || operand_is_constant(V)) {
        // A 32-bit constant is sign-extended, so -1 also fills a field wider than 32 bits.
        unsigned long long k = V->type == OPND_CONST64 ? (unsigned long long)operand_const64(V)
                                                       : (unsigned long long)(long long)V->meq.disp;
        // With p = 28 and n = 8, 0xAB becomes 0xAB0000000: the low half receives 0xB0000000 under
        // mask 0xF0000000, the high half 0xA under mask 0xF.
        unsigned long long K = (p >= 64 ? 0 : k << p) & M;
        MEM_DISP m = entry_address(edt->regp + nD);
        MEM_DISP hi = m;
        hi.disp += 4;
        merge_constant_half(edt, out, c, &m, (unsigned int)M, (unsigned int)K);
        // The first half allocated a register, so the address is taken from the entry again.
        m = entry_address(edt->regp + nD);
        hi = m;
        hi.disp += 4;
        merge_constant_half(edt, out, c, &hi, (unsigned int)(M >> 32), (unsigned int)(K >> 32));
        return;
    }
    /* The value into edx:eax, shifted into place by the allshl routine. */
    int object = edt->using_ecx == ECX_THIS_NOW;
    // The shift count goes in cl, so an object pointer in ecx is saved on the machine stack first
    // and popped at the end.
    if (object) { emit_byte(c, 0x51); edt->regsta[REG_ecx] = 0; edt->using_ecx = ECX_FREE; }
    load_int64_to_edx_eax(edt, out, c, edt->regp + nV);
    take_register(edt, out, c, REG_ecx, 0);
    // A field at bit 0 is already in place and needs no call.
    if (p) {
        emit_byte(c, 0xB1);
        emit_byte(c, p);
        qv_call_selfFunc(edt, out, c, QV_HELPER_ALLSHL);
    }
    unsigned int Ml = (unsigned int)M, Mh = (unsigned int)(M >> 32);
    // Value bits outside the field are removed from each half, and a half with no field bits is
    // zeroed.
    if (Ml != 0xFFFFFFFFu) { if (!Ml) emit_reg_reg(c, 0x33, REG_eax, REG_eax); else emit_reg_imm_group1(c, 4, REG_eax, (int)Ml); }
    if (Mh != 0xFFFFFFFFu) { if (!Mh) emit_reg_reg(c, 0x33, REG_edx, REG_edx); else emit_reg_imm_group1(c, 4, REG_edx, (int)Mh); }
    CPU_REGISTER *D = edt->regp + nD;
    refresh(edt, out, c, D);
    MEM_DISP m = entry_address(D);
    // The count is no longer needed, so ecx serves as scratch: old dword in, field bits cleared,
    // value half or-ed in, result written back.
    for (int half = 0; half < 2; half++) {
        unsigned int Mx = half ? Mh : Ml;
        int src = half ? REG_edx : REG_eax;
        MEM_DISP a = m;
        a.disp += 4 * half;
        if (!Mx)
            continue;
        load_raw(edt, out, c, &a, REG_ecx, 4);
        if (Mx == 0xFFFFFFFFu) emit_reg_reg(c, 0x33, REG_ecx, REG_ecx);
        else emit_reg_imm_group1(c, 4, REG_ecx, (int)~Mx);
        emit_reg_reg(c, 0x0B, REG_ecx, src);
        MEM_DISP b = a;
        emit_mem_operand(edt, out, c, &b, REG_ecx, 0x89);
        dropped_by_write(edt, &a, 4);
    }
    CLS_A_OPTREG(edt, REG_eax);
    CLS_A_OPTREG(edt, REG_ecx);
    CLS_A_OPTREG(edt, REG_edx);
    release_register(edt, REG_ecx);
    release_operand_registers(edt, edt->regp + nV);
    // The registers have been released, so the entry is blanked and no longer names them.
    edt->regp[nV].type = OPND_VALUE;
    edt->regp[nV].meq = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
    if (object) { emit_byte(c, 0x59); edt->regsta[REG_ecx] = 1; edt->using_ecx = ECX_THIS_NOW; }
}

// Expects the destination on top of the operand stack and the value below it. It emits the store,
// removes both entries, then pushes the stored value, the destination address or nothing,
// depending on the next VM instruction. The result is the position after everything consumed,
// including a swallowed load or pop.
const unsigned char *gen_store_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts,
                                   const unsigned char *vm)
{
    unsigned char **c = &ts->cursor;
    const unsigned char *p = vm;
    int bitPos = 0, bitLen = 0;
    // Bit-field stores carry three more bytes, of which the first two are the bit position and
    // length.
    if (op >= QV_CODE_bitcstore && op <= QV_CODE_bitlstore) {
        bitPos = p[0];
        bitLen = p[1];
        p += 3;
    }
    int nV = edt->regCnt - 2, nD = edt->regCnt - 1;
    fetch_operand(edt, out, c, nV, 1);
    pop_operand_value(edt, out, c, nD);
    CPU_REGISTER *V = edt->regp + nV;
    // Evaluating the destination may have spilled registers of the value, so it is refreshed.
    refresh(edt, out, c, V);
    int next = p < ts->vmEnd ? *p : -1;
    // A load right after the store can be answered from the register that held the value.
    // Bit-field stores are excluded because their registers hold a shifted and masked value, not
    // the plain one.
    int reuse = next >= QV_CODE_cload && next <= QV_CODE_dload && op != QV_CODE_structstore &&
                !(op >= QV_CODE_bitcstore && op <= QV_CODE_bitlstore);
    // A float or double about to be returned is not kept in general registers, since the 32-bit
    // calling conventions return it on the x87 stack.
    int retFollows = reuse && p + 1 < ts->vmEnd && (p[1] == QV_CODE_retd || p[1] == QV_CODE_retf);
    int resultKind = 0;     /* 0 the destination, 4 a register, 3 a pair */
    int r1 = REG_none, r2 = REG_none;
    V = edt->regp + nV;
    CPU_REGISTER *D = edt->regp + nD;
    MEM_DISP m = entry_address(D);

    if (V->type == OPND_FLOAT_X87 || V->type == OPND_DOUBLE_X87) {
        // The store instruction fstp pops the x87 stack, so the value is gone, a following load
        // must read memory, and the count of used x87 registers drops by one.
        reuse = 0;
        if (op == QV_CODE_fstore || op == QV_CODE_dstore) {
            emit_mem_operand(edt, out, c, &m, 3, op == QV_CODE_fstore ? 0xD9 : 0xDD);
            edt->fpu_alloc_map--;
            dropped_by_write(edt, &m, op == QV_CODE_fstore ? 4 : 8);
        } else {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
        }
    } else if (op == QV_CODE_dstore || op == QV_CODE_lstore) {
        if (V->type == OPND_CONST64) {
            // A 64-bit constant keeps its low dword in disp and its high dword in factType.
            int lo = V->meq.disp, hi = V->meq.factType;
            MEM_DISP mh = m;
            mh.disp += 4;
            // Without reuse two immediate stores suffice and no register is taken. Otherwise both
            // halves are put in registers that become the resulting pair.
            if (!reuse || retFollows) {
                store_immediate(edt, out, c, &m, lo, 4);
                store_immediate(edt, out, c, &mh, hi, 4);
                reuse = 0;
            } else {
                r1 = load_immediate_to_register(edt, out, c, lo, 4, REG_none);
                r2 = load_immediate_to_register(edt, out, c, hi, 4, REG_none);
                D = edt->regp + nD;
                refresh(edt, out, c, D);
                m = entry_address(D);
                mh = m;
                mh.disp += 4;
                store_register(edt, out, c, &m, r1, 18);
                store_register(edt, out, c, &mh, r2, 18);
                resultKind = 3;
            }
        } else if (V->type == OPND_PAIR) {
            MEM_DISP mh = m;
            mh.disp += 4;
            r1 = V->meq.basreg;
            r2 = V->meq.highreg;
            store_register(edt, out, c, &m, r1, 18);
            store_register(edt, out, c, &mh, r2, 18);
            // The pair stays on as the result if a load follows, except for a double that is
            // returned at once.
            if (reuse && !(op == QV_CODE_dstore && retFollows)) {
                resultKind = 3;
            } else {
                release_register(edt, r1);
                release_register(edt, r2);
                reuse = 0;
            }
        } else if (V->type == OPND_VALUE && (V->aload == QV_CODE_dload || V->aload == QV_CODE_lload)) {
            int keep = reuse && !(op == QV_CODE_dstore && retFollows);
            r1 = alloc_register(edt, out, c);
            // When the value is kept, each half gets its own register. Otherwise r1 carries the
            // low half and then the high half.
            r2 = keep ? alloc_register(edt, out, c) : r1;
            V = edt->regp + nV;
            D = edt->regp + nD;
            refresh(edt, out, c, V);
            refresh(edt, out, c, D);
            MEM_DISP s = entry_address(V), sh = s;
            sh.disp += 4;
            m = entry_address(D);
            MEM_DISP mh = m;
            mh.disp += 4;
            load_raw(edt, out, c, &s, r1, 4);
            if (keep) {
                load_raw(edt, out, c, &sh, r2, 4);
                store_register(edt, out, c, &m, r1, 18);
                store_register(edt, out, c, &mh, r2, 18);
                resultKind = 3;
            } else {
                emit_mem_operand(edt, out, c, &m, r1, 0x89);
                load_raw(edt, out, c, &sh, r1, 4);
                emit_mem_operand(edt, out, c, &mh, r1, 0x89);
                dropped_by_write(edt, &m, 8);
                release_register(edt, r1);
                reuse = 0;
            }
            release_operand_registers(edt, edt->regp + nV);
        } else {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
        }
    } else if (op == QV_CODE_bitlstore) {
        // The field must have at least one bit and end within the 64-bit unit.
        if (bitLen < 1 || bitPos + bitLen > 64)
            translator_fail(edt, ts, QV_LOC_BAD_VM);
        else
            store_bit_field64(edt, out, c, nV, nD, bitPos, bitLen);
    } else if (V->type != OPND_VALUE) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
    } else if (op == QV_CODE_structstore) {
        int size = V->size;
        if (V->aload != QV_CODE_structload) {
            translator_fail(edt, ts, QV_LOC_OPERANDS);
        } else if (size > 12 || find_free_byte_register(edt) == REG_none) {
            copy_block_rep(edt, out, c, nV, nD, size);
        } else {
            // Blocks of up to 12 bytes are copied inline if a byte register is free. Being free it
            // is in neither address, and claiming it prevents it from being handed out during the
            // copy.
            int r = find_free_byte_register(edt);
            claim_register(edt, r);
            copy_block_inline(edt, out, c, edt->regp + nV, edt->regp + nD, size, r);
            release_register(edt, r);
            release_operand_registers(edt, edt->regp + nV);
        }
    } else if (op >= QV_CODE_bitcstore && op <= QV_CODE_bitistore) {
        int bytes = op == QV_CODE_bitcstore ? 1 : op == QV_CODE_bitsstore ? 2 : 4;
        // The field may not cross the end of its unit: in a byte, position 6 with length 3 ends at
        // 9 and fails.
        if (bitLen < 1 || bitPos + bitLen > bytes * 8)
            translator_fail(edt, ts, QV_LOC_BAD_VM);
        else
            store_bit_field(edt, out, c, nV, nD, bytes, bitPos, bitLen);
    } else {
        // Float stores come here too and move their four bytes as a plain dword.
        int bytes = op == QV_CODE_cstore ? 1 : op == QV_CODE_sstore ? 2 : 4;
        int kind = bytes == 1 ? 16 : bytes == 2 ? 17 : 18;
        if (op == QV_CODE_fstore && retFollows)
            reuse = 0;
        if (operand_is_constant(V)) {
            int k = V->meq.disp;
            if (!reuse) {
                store_immediate(edt, out, c, &m, k, bytes);
            } else {
                if (bytes == 4) {
                    r1 = load_immediate_to_register(edt, out, c, k, 4, REG_none);
                } else {
                    // Loading a byte or word immediate leaves the upper register bits unchanged,
                    // so anything cached for r1 is dropped.
                    r1 = bytes == 1 ? alloc_byte_register(edt, out, c) : alloc_register(edt, out, c);
                    if (bytes == 1) { emit_byte(c, 0xB0 + r1); emit_byte(c, k); }
                    else { emit_byte(c, 0x66); emit_byte(c, 0xB8 + r1); emit_word(c, k); }
                    CLS_A_OPTREG(edt, r1);
                }
                D = edt->regp + nD;
                refresh(edt, out, c, D);
                m = entry_address(D);
                store_register(edt, out, c, &m, r1, kind);
                resultKind = 4;
            }
        } else if (bytes == 4 && !V->aload && V->meq.basreg == REG_noreg && !V->meq.factor &&
                   (V->meq.reg_type == REG_is_global || V->meq.reg_type == REG_is_func)) {
            reuse = 0;
            emit_mem_operand(edt, out, c, &m, 0, 0xC7);
            // The position is taken after the opcode and address bytes, where the four-byte
            // immediate starts. The value never enters a register here, so reuse is off and a
            // following load is translated normally.
            int pos = code_position(out, *c);
            if (V->meq.reg_type == REG_is_global) {
                add_global_addr(edt, pos);
                emit_dword(c, V->meq.disp);
            } else {
                emit_dword(c, QV_gen_set_func_state(edt, V->meq.disp, pos, 4));
            }
            dropped_by_write(edt, &m, 4);
        } else if (bytes != 1 && !reuse && entry_plain_register(V) != REG_none &&
                   entry_plain_register(V) != REG_esp && entry_plain_register(V) != REG_ebp &&
                   is_reserved_register(edt, entry_plain_register(V))) {
            /* A register variable is stored as it is, not through a copy. */
            store_register(edt, out, c, &m, entry_plain_register(V), kind);
        } else {
            if (bytes == 1) {
                r1 = V->aload ? load_byte_operand_to_register(edt, out, c, V, REG_none)
                              : address_operand_to_low_register(edt, out, c, V);
            } else if (bytes == 2 && V->aload) {
                r1 = load_operand_to_register(edt, out, c, V, REG_none, QV_CODE_sload);
            } else {
                // The value gets a register of its own, because with reuse that register is pushed
                // as the result.
                r1 = own_value_register(edt, out, c, V, REG_none);
            }
            D = edt->regp + nD;
            refresh(edt, out, c, D);
            m = entry_address(D);
            store_register(edt, out, c, &m, r1, kind);
            if (reuse) resultKind = 4;
            else release_register(edt, r1);
        }
    }

    // The destination entry is copied before the count drops, because its slot then lies above the
    // top of the stack.
    CPU_REGISTER dst = edt->regp[nD];
    edt->regCnt -= 2;
    if (reuse && resultKind) {
        release_operand_registers(edt, &dst);
        if (resultKind == 4) {
            push_register_value(edt, r1);
        } else {
            MEM_DISP pm = make_mem_disp(r1, 0, 0, r2, REG_is_none);
            push_operand(edt, OPND_PAIR, &pm);
        }
        // The load that follows has been satisfied by the pushed register or pair, so it is
        // skipped.
        return p + 1;
    }
    if (next == QV_CODE_pop) {
        release_operand_registers(edt, &dst);
        return p + 1;
    }
    // The address stays available to the next instruction, which has not been consumed, so p is
    // returned without a step.
    MEM_DISP dm = entry_address(&dst);
    push_operand(edt, OPND_VALUE, &dm);
    return p;
}
