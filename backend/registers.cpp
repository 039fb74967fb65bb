/* registers.cpp - register allocation and release, spilling to temporary
 * slots, operand loads into registers, and the register value cache.
 */
#include <string.h>
#include "backend/registers.h"
#include "backend/encoder.h"
#include "backend/loads.h"

// Keeps two records per general register and emits the x86 code that they call for. A use count in
// regsta says how many holders a register has, and a cache in ropt says which memory contents or
// computed values it still equals. Allocation takes a free register first and otherwise spills
// operand-stack entries to ebp-relative slots, which reload_spilled_operand later brings back.
// Loads consult the cache before emitting anything, so code that changes a register or memory has
// to clear or update the matching cache entries. Reserved registers bypass the counts: they are
// neither claimed, released nor spilled.
static const int alloc_order[6] = { REG_eax, REG_edx, REG_ecx, REG_esi, REG_edi, REG_ebx };

// REG_none, REG_noreg and -1 must fail this test before a value is used to index regsta or ropt.
static int is_general(int r) { return r >= 0 && r < REG_max; }

// The x86 calling conventions require a function to preserve ebx, esi and edi, so each way of
// handing out a register records its use here. Other registers leave reg_head unchanged.
static void note_callee_saved(QVPP *edt, int r)
{
    if (r == REG_ebx) edt->reg_head |= USE_ebx;
    else if (r == REG_esi) edt->reg_head |= USE_esi;
    else if (r == REG_edi) edt->reg_head |= USE_edi;
}

/* ------------------------------------------------------------------------
 * Value cache
 */
static int cached_size(int kind)
{
    // The width in bytes that a cached copy covers in memory, used for overlap tests; a kind other
    // than cload and sload counts as a dword.
    switch (kind) {
    case QV_CODE_cload: return 1;
    case QV_CODE_sload: return 2;
    default: return 4;
    }
}

/* A location whose address does not depend on a general register. */
static int is_known_base(int base) { return base == REG_ebp || base == REG_esp || base == REG_none || base == REG_noreg; }

/* The class of a known base: frame (ebp/esp) or absolute. */
static int base_class(int base) { return base == REG_ebp || base == REG_esp ? base : REG_noreg; }

// Later entries move down one place, so a loop that removes entry i must look at i again instead
// of advancing, as drop_aliases does.
static void remove_entry(REGOPT *o, int i)
{
    memmove(o->opa + i, o->opa + i + 1, (size_t)(o->num - i - 1) * sizeof(REG_A_OPT));
    o->num--;
}

/* Whether cached entry i of r is still valid for a register base or index:
 * the register's value must predate the entry. */
static int register_part_valid(QVPP *edt, int reg, int i, const REG_A_OPT *a)
{
    // An esp-based entry is never reused, since pushes and pops move esp without touching any
    // cache.
    if (!is_general(reg) || reg == REG_esp)
        return 0;
    const REGOPT *o = &edt->ropt[reg];
    // Clearing a register's cache sets num to 0, which at once invalidates entries in other
    // registers whose address was built on it. A register with no recorded value therefore fails
    // too, even if it has not changed.
    return o->num > i && o->opa[i].codeptr < a->codeptr;
}

// Compares address parts only; the caller checks the access kind. An ebp or constant base needs no
// age check, while a general base or index must still hold the value it had when entry i was
// recorded.
static int entry_matches(QVPP *edt, int i, const REG_A_OPT *a, int reloc, int base, int disp, int factor,
                         int index)
{
    const MEM_DISP *m = &a->meq;
    if (m->basreg != base || m->disp != disp || m->factor != factor)
        return 0;
    if (base == REG_ebp || base == REG_none) {
        // plain frame or constant address
    } else if (base == REG_noreg) {
        // An absolute address without a base is matched only for globals, so function addresses
        // are not taken from the cache.
        if (reloc != REG_is_global)
            return 0;
    } else if (!register_part_valid(edt, base, i, a)) {
        return 0;
    }
    // With factor 0 there is no index, and whatever the index argument contains is ignored.
    if (factor != 0 && (m->facreg != index || !register_part_valid(edt, index, i, a)))
        return 0;
    return 1;
}

// Returns 1 if r already holds the operand in the form given by kind, such as a dword load or
// REGOPT_VALUE for the address itself. Entries for the same address but another kind do not count.
int regopt_find(QVPP *edt, int r, int reloc, int base, int disp, int factor, int index, int kind)
{
    if (!is_general(r))
        return 0;
    REGOPT *o = &edt->ropt[r];
    for (int i = 0; i < o->num; i++) {
        if (!entry_matches(edt, i, &o->opa[i], reloc, base, disp, factor, index))
            continue;
        // Kind -1 turns the lookup into an invalidation: the first address match, whatever its
        // kind, empties the whole cache of r.
        if (kind == -1) {
            o->num = 0;
            return 1;
        }
        if (o->opa[i].aload == kind)
            return 1;
    }
    return 0;
}

// Needed after any write to r whose new value is not recorded. It also invalidates entries of
// other registers that use r as base or index.
void CLS_A_OPTREG(QVPP *edt, int r)
{
    if (is_general(r))
        edt->ropt[r].num = 0;
}

void clear_scratch_optregs(QVPP *edt)
{
    CLS_A_OPTREG(edt, REG_eax);
    CLS_A_OPTREG(edt, REG_ecx);
    CLS_A_OPTREG(edt, REG_edx);
}

// Call this just before emitting the load of r. A result of 0 means r already holds the value and
// the instruction can be skipped; 1 means it must be emitted, and the cache already describes the
// outcome. Only eax, ecx and edx can give 0.
int qv_gen_set_regopt(QVPP *edt, unsigned char *codepos, int r, int reloc, int base, int disp, int factor,
                      int index, int kind)
{
    if (edt->no_reg_opt || !is_general(r))
        return 1;
    if ((r == REG_eax || r == REG_ecx || r == REG_edx) &&
        regopt_find(edt, r, reloc, base, disp, factor, index, kind))
        return 0;
    REGOPT *o = &edt->ropt[r];
    // A value loaded through r itself no longer matches its address.
    if (base == r || (factor != 0 && index == r)) {
        // For mov eax, [eax+4] the address uses the old eax, so recording it would make a later
        // [eax+4] match wrongly.
        o->num = 0;
        return 1;
    }
    // A load replaces the register's value, so all earlier entries go. Stores, by contrast, add
    // entries in qv_reg_2_mem_regopt.
    o->num = 1;
    REG_A_OPT *a = &o->opa[0];
    a->codeptr = codepos;
    a->meq = make_mem_disp(base, disp, factor, factor ? index : 0, reloc);
    a->aload = (unsigned char)kind;
    return 1;
}

// Finds a scratch register already equal to the operand, or REG_none. The register is not claimed
// and may be in use, so the caller must claim it or copy from it before changing anything.
int qv_gen_get_optreg(QVPP *edt, int reloc, int base, int disp, int factor, int index, int kind)
{
    if (edt->no_reg_opt)
        return REG_none;
    static const int scratch[3] = { REG_eax, REG_ecx, REG_edx };
    for (int k = 0; k < 3; k++)
        if (regopt_find(edt, scratch[k], reloc, base, disp, factor, index, kind))
            return scratch[k];
    return REG_none;
}

/* Drops from r's cache every memory copy that a write of size bytes at the
 * operand may change. */
static void drop_aliases(QVPP *edt, int r, int base, int disp, int factor, int size, int except)
{
    REGOPT *o = &edt->ropt[r];
    int known = is_known_base(base) && factor == 0;
    for (int i = 0; i < o->num;) {
        const REG_A_OPT *a = &o->opa[i];
        int drop;
        // A REGOPT_VALUE entry describes an address or register copy, not memory contents, so a
        // store cannot make it stale.
        if (a->aload == REGOPT_VALUE || i == except) {
            drop = 0;
        } else if (!known || !is_known_base(a->meq.basreg) || a->meq.factor != 0) {
            // If either address depends on a general register or an index, the two cannot be
            // compared, and the entry is dropped to be on the safe side.
            drop = 1;
        } else if (base_class(a->meq.basreg) != base_class(base)) {
            drop = 0;
        } else {
            // Half-open ranges are compared in long long so that additions near the int limits do
            // not wrap. A 4-byte write at ebp-8 covers -8 to -5: a dword cached at ebp-6 is
            // dropped, one at ebp-4 stays because -4 < -4 is false.
            long long lo = a->meq.disp, hi = lo + cached_size(a->aload);
            drop = lo < (long long)disp + size && (long long)disp < hi;
        }
        if (drop)
            remove_entry(o, i);
        else
            i++;
    }
}

// To be called for a store of size bytes. Only the eax, ecx and edx caches are purged, the same
// three that qv_gen_get_optreg searches for values to reuse.
void qv_gen_cls_optreg_sized(QVPP *edt, int reloc, int base, int disp, int factor, int index, int size)
{
    (void)reloc;
    (void)index;
    if (edt->no_reg_opt)
        return;
    // An unknown size is treated as 8 bytes, the width of a register pair.
    if (size <= 0)
        size = 8;
    drop_aliases(edt, REG_eax, base, disp, factor, size, -1);
    drop_aliases(edt, REG_ecx, base, disp, factor, size, -1);
    drop_aliases(edt, REG_edx, base, disp, factor, size, -1);
}

void qv_gen_cls_optreg(QVPP *edt, int reloc, int base, int disp, int factor, int index)
{
    qv_gen_cls_optreg_sized(edt, reloc, base, disp, factor, index, 8);
}

void qv_gen_cls_all_memory(QVPP *edt)
{
    // The eax base is not a known base, so drop_aliases takes its "cannot compare" path and
    // removes every memory copy from the scratch registers, while REGOPT_VALUE entries survive.
    qv_gen_cls_optreg_sized(edt, REG_is_none, REG_eax, 0, 0, 0, 8);
}

// Records that after a store r equals the memory written. Overlapping copies must go first, in r's
// own cache as well, or a stale entry could sit beside the new one. The value of r is unchanged,
// so its other entries stay and one register can stand for several locations.
void qv_reg_2_mem_regopt(QVPP *edt, unsigned char *codepos, int r, int reloc, int base, int disp, int factor,
                         int index, int kind)
{
    if (edt->no_reg_opt)
        return;
    int size = cached_size(kind);
    // Only fixed addresses are recorded, so these entries do not depend on whether a base or index
    // register changes later.
    int recordable = factor == 0 && (r == REG_eax || r == REG_ecx || r == REG_edx) &&
                     (base == REG_ebp || base == REG_none || (base == REG_noreg && reloc == REG_is_global));
    static const int scratch[3] = { REG_eax, REG_ecx, REG_edx };
    for (int k = 0; k < 3; k++)
        drop_aliases(edt, scratch[k], base, disp, factor, size, -1);
    if (!recordable)
        return;
    REGOPT *o = &edt->ropt[r];
    // A full cache gives up its last entry to make room; losing an entry costs a reload, not
    // correctness.
    if (o->num >= OPT_MAX)
        o->num = OPT_MAX - 1;
    REG_A_OPT *a = &o->opa[o->num++];
    a->codeptr = codepos;
    a->meq = make_mem_disp(base, disp, 0, 0, reloc);
    a->aload = (unsigned char)kind;
}

/* ------------------------------------------------------------------------
 * Allocation and release
 */
int is_reserved_register(QVPP *edt, int r)
{
    // Reserved registers hold a value for longer than one operand, or, for ebx with has_align,
    // serve the frame. Their use counts are not maintained, so callers must test this before
    // relying on regsta.
    switch (r) {
    case REG_ebx: return edt->ebx.codetype != 0 || edt->has_align;
    case REG_esi: return edt->esi.codetype != 0;
    case REG_edi: return edt->edi.codetype != 0;
    case REG_ecx: return edt->using_ecx == ECX_THIS_ALWAYS;
    default: return 0;
    }
}

// Succeeds only for a free register and never emits code. The caller then owns one use and gives
// it back through release_register, directly or by way of an operand.
int claim_register(QVPP *edt, int r)
{
    if (!is_general(r) || r == REG_esp || r == REG_ebp || is_reserved_register(edt, r) || edt->regsta[r] != 0)
        return REG_none;
    edt->regsta[r] = 1;
    note_callee_saved(edt, r);
    return r;
}

void release_register(QVPP *edt, int r)
{
    if (!is_general(r) || r == REG_esp || r == REG_ebp || is_reserved_register(edt, r))
        return;
    // Releasing ecx also ends its temporary role as this, so that state must not be relied on
    // after the release.
    if (r == REG_ecx && edt->using_ecx == ECX_THIS_NOW)
        edt->using_ecx = ECX_FREE;
    // The count stops at 0, so releasing a register that is already free has no effect.
    if (edt->regsta[r] > 0)
        edt->regsta[r]--;
}

void release_operand_registers(QVPP *edt, CPU_REGISTER *e)
{
    if (e->type == OPND_VALUE) {
        // A set flag means that part lives in a temporary slot. Its register was given up when it
        // was spilled and may belong to someone else by now, so it is not released again.
        if (!e->bas_flag)
            release_register(edt, e->meq.basreg);
        if (e->meq.factor && !e->fac_flag)
            release_register(edt, e->meq.facreg);
    } else if (e->type == OPND_PAIR) {
        if (!e->bas_flag)
            release_register(edt, e->meq.basreg);
        if (!e->fac_flag)
            release_register(edt, e->meq.highreg);
    }
}

// Gives up only registers numbered up to ebx; esi and edi stay held.
void release_low_operand_registers(QVPP *edt, CPU_REGISTER *e)
{
    if (e->type != OPND_VALUE && e->type != OPND_PAIR)
        return;
    if (!e->bas_flag && e->meq.basreg <= REG_ebx) {
        release_register(edt, e->meq.basreg);
        // REG_max is not a general register, so a later release_operand_registers on the same
        // entry skips this part instead of lowering the count twice.
        e->meq.basreg = REG_max;
    }
    int hasIndex = e->type == OPND_PAIR || e->meq.factor;
    if (hasIndex && !e->fac_flag && e->meq.facreg <= REG_ebx) {
        release_register(edt, e->meq.facreg);
        e->meq.facreg = REG_max;
    }
}

// Changes bookkeeping only; the caller must also move the value and the use count. Spilled parts
// are skipped because their register field is out of date.
void rename_register_in_operands(QVPP *edt, int from, int to)
{
    for (int i = 0; i < edt->regCnt; i++) {
        CPU_REGISTER *e = edt->regp + i;
        if (e->type != OPND_VALUE && e->type != OPND_PAIR)
            continue;
        if (!e->bas_flag && e->meq.basreg == from) {
            e->meq.basreg = (unsigned char)to;
            e->meq.reg_type = REG_is_none;
        }
        int hasIndex = e->type == OPND_PAIR || e->meq.factor;
        if (hasIndex && !e->fac_flag && e->meq.facreg == from)
            e->meq.facreg = (unsigned char)to;
    }
}

void emit_mov_reg_reg(QVPP *edt, unsigned char **cp, int d, int s)
{
    (void)edt;
    if (d == s)
        return;
    // In opcode 8B the destination sits in the ModRM reg field and the source in rm, hence prefix
    // bit 4 for a high d and bit 1 for a high s.
    if (d >= REG_max || s >= REG_max)
        emit_byte(cp, REX_INI + (s >= REG_max ? 0x01 : 0) + (d >= REG_max ? 0x04 : 0));
    emit_reg_reg(cp, 0x8B, d, s);
}

/* mov d, s unless d's cache records it as a copy of s; d's cache then
 * records the copy. */
static void copy_register(QVPP *edt, unsigned char **cp, int d, int s)
{
    if (d == s)
        return;
    // The mov is skipped only if s also has a cache entry older than the copy; once s's cache has
    // been cleared the copy is made again.
    if (qv_gen_set_regopt(edt, *cp, d, REG_is_none, s, 0, 0, 0, REGOPT_VALUE))
        emit_mov_reg_reg(edt, cp, d, s);
}

/* Spills r out of every operand-stack entry that holds it. */
static void spill_register_everywhere(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int r)
{
    for (int i = 0; i < edt->regCnt && edt->regsta[r] > 0; i++)
        while (spill_register_of_operand(edt, pCmem, cp, edt->regp + i, r))
            ;
}

// Returns a register with one use owned by the caller. When none is free it spills entries from
// index 0 upward, so any operand on the stack may change and callers must not assume its registers
// stayed where they were.
int alloc_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp)
{
    for (int k = 0; k < 6; k++)
        if (claim_register(edt, alloc_order[k]) != REG_none)
            return alloc_order[k];
    for (int i = 0; i < edt->regCnt; i++) {
        for (int k = 0; k < 6; k++) {
            int r = alloc_order[k];
            if (is_reserved_register(edt, r))
                continue;
            if (!spill_register_of_operand(edt, pCmem, cp, edt->regp + i, r))
                continue;
            spill_register_everywhere(edt, pCmem, cp, r);
            // The claim still fails if some holder outside the operand stack keeps r in use; the
            // search then goes on with the next register.
            if (claim_register(edt, r) != REG_none)
                return r;
        }
    }
    backend_report(edt, QV_ERR_CODEGEN_INTERNAL, QV_LOC_NO_REGISTER);
    // After the error is reported, eax is returned without being claimed, just so that the caller
    // has a usable register number.
    return REG_eax;
}

// Looks only at registers with an 8-bit low form and does not claim the result, so it stays free
// only until the next allocation.
int find_free_byte_register(QVPP *edt)
{
    static const int order[4] = { REG_eax, REG_ecx, REG_edx, REG_ebx };
    for (int k = 0; k < 4; k++) {
        int r = order[k];
        if (edt->regsta[r] == 0 && !is_reserved_register(edt, r)) {
            note_callee_saved(edt, r);
            return r;
        }
    }
    return REG_none;
}

int alloc_byte_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp)
{
    static const int order[4] = { REG_eax, REG_edx, REG_ecx, REG_ebx };
    for (int k = 0; k < 4; k++)
        if (claim_register(edt, order[k]) != REG_none)
            return order[k];
    // A reserved ecx holds `this`: free eax instead.
    int r = is_reserved_register(edt, REG_ecx) ? REG_eax : REG_ecx;
    return take_register(edt, pCmem, cp, r, 0);
}

// Makes the specific register r available to the caller, by moving its current value to a free
// register or, failing that, to temporary slots. Candidates are tried from position start of
// alloc_order. Operands that used r may name another register afterwards, so callers must read
// them again.
int take_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int r, int start)
{
    if (!is_general(r) || r == REG_esp || r == REG_ebp)
        return alloc_register(edt, pCmem, cp);
    // A reserved r is returned as it is, without a claim or a saved value.
    if (is_reserved_register(edt, r) || claim_register(edt, r) != REG_none)
        return r;
    for (int k = start < 0 ? 0 : start; k < 6; k++) {
        int n = alloc_order[k];
        if (n == r || claim_register(edt, n) == REG_none)
            continue;
        rename_register_in_operands(edt, r, n);
        // The whole count moves with the value. If ecx had two uses and edx is free, edx ends with
        // 2, ecx with 1 for the caller, and mov edx, ecx is emitted.
        edt->regsta[n] = edt->regsta[r];
        edt->regsta[r] = 1;
        copy_register(edt, cp, n, r);
        return r;
    }
    spill_register_everywhere(edt, pCmem, cp, r);
    if (edt->regsta[r] > 0)
        backend_report(edt, QV_ERR_CODEGEN_INTERNAL, QV_LOC_NO_REGISTER);
    edt->regsta[r] = 1;
    note_callee_saved(edt, r);
    return r;
}

// Emits push ecx and returns 1 only when ecx permanently holds this. The result must go to
// restore_reserved_ecx, and esp-relative operands lie 4 bytes further in between.
int save_reserved_ecx(QVPP *edt, unsigned char **cp)
{
    if (edt->using_ecx != ECX_THIS_ALWAYS)
        return 0;
    emit_byte(cp, 0x51);
    return 1;
}

void restore_reserved_ecx(QVPP *edt, unsigned char **cp, int saved)
{
    if (!saved)
        return;
    emit_byte(cp, 0x59);
    // The pop brings back an older value, so what the cache noted since the push no longer
    // applies.
    CLS_A_OPTREG(edt, REG_ecx);
}

/* ------------------------------------------------------------------------
 * Spilling
 */

/* mov [ebp + d], r (89 /r) with r's cache noting the slot. */
static void store_to_slot(QVPP *edt, unsigned char **cp, int r, int d)
{
    unsigned char *at = *cp;
    emit_byte(cp, 0x89);
    if (fits_int8(d)) {
        // 45 and 85 are the ModRM bytes for [ebp+disp8] and [ebp+disp32], with r added in bits 3
        // to 5. Storing ecx at ebp-8 gives 89 4D F8.
        emit_byte(cp, ((r & 7) << 3) + 0x45);
        emit_byte(cp, d);
    } else {
        emit_byte(cp, ((r & 7) << 3) + 0x85);
        emit_dword(cp, d);
    }
    // Old copies of the slot must be dropped before r is recorded as its new copy; in the other
    // order the new entry would be removed again.
    qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d, 0, 0, 4);
    qv_gen_set_regopt(edt, at, r, REG_is_none, REG_ebp, d, 0, 0, QV_CODE_iload);
}

static int new_temp_slot(QVPP *edt, int bytes)
{
    // Slots are handed out upward: with reg_autopos 4 and reg_autolen 16 the slot is at ebp-12,
    // and a following 4-byte request gets ebp-8.
    int d = edt->reg_autopos - edt->reg_autolen;
    edt->reg_autopos += bytes;
    if (edt->reg_autopos > edt->reg_autolen)
        edt->reg_autolen = edt->reg_autopos;
    return d;
}

// Spills one role of r in one entry and returns 1, or 0 if the entry does not hold it. The store
// leaves the register's contents intact, so an address copied before the spill can still be read
// through r until something overwrites it.
int spill_register_of_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    (void)pCmem;
    if (is_reserved_register(edt, r) || !is_general(r) || r == REG_esp || r == REG_ebp)
        return 0;
    if (e->type != OPND_VALUE && e->type != OPND_PAIR)
        return 0;
    int useBase = !e->bas_flag && e->meq.basreg == r;
    int hasIndex = e->type == OPND_PAIR || e->meq.factor;
    int useIndex = !useBase && hasIndex && !e->fac_flag && e->meq.facreg == r;
    if (!useBase && !useIndex)
        return 0;
    int d = new_temp_slot(edt, 4);
    if (useBase) {
        // Flag 2 marks an entry that is nothing but the register, which can later be read straight
        // from its slot. With a displacement, an index or a pair, the value has to return to a
        // register first, which flag 1 asks for.
        e->bas_flag = (e->type == OPND_VALUE && !e->meq.factor && e->meq.disp == 0) ? 2 : 1;
        e->bas_regpos = d;
    } else {
        e->fac_flag = 1;
        e->fac_regpos = d;
    }
    store_to_slot(edt, cp, r, d);
    if (edt->regsta[r] > 0)
        edt->regsta[r]--;
    return 1;
}

// Stores r, and with it an optional high half, and returns the slot's ebp offset with the
// registers released. High is -1 for a 4-byte value, REG_none for an 8-byte value whose upper half
// is zero, or the register holding the upper half.
int spill_to_temp(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int r, int high)
{
    (void)pCmem;
    int d = new_temp_slot(edt, high == -1 ? 4 : 8);
    store_to_slot(edt, cp, r, d);
    if (high == REG_none) {
        int d4 = d + 4;
        // C7 with ModRM 45 or 85 stores an immediate, so zeroing the upper dword needs no
        // register.
        emit_byte(cp, 0xC7);
        if (fits_int8(d4)) {
            emit_byte(cp, 0x45);
            emit_byte(cp, d4);
        } else {
            emit_byte(cp, 0x85);
            emit_dword(cp, d4);
        }
        emit_dword(cp, 0);
        qv_gen_cls_optreg_sized(edt, REG_is_none, REG_ebp, d4, 0, 0, 4);
    } else if (high != -1) {
        store_to_slot(edt, cp, high, d + 4);
        release_register(edt, high);
    }
    release_register(edt, r);
    return d;
}

/* A register loaded from [ebp + slot], through the value cache. */
static int reload_slot(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int slot)
{
    int r = alloc_register(edt, pCmem, cp);
    // The lookup follows the allocation because allocating may spill registers and so change the
    // caches. If the new register itself still equals the slot, no code is needed.
    int other = qv_gen_get_optreg(edt, REG_is_none, REG_ebp, slot, 0, 0, QV_CODE_iload);
    if (other == r)
        return r;
    if (other != REG_none) {
        emit_mov_reg_reg(edt, cp, r, other);
        qv_gen_set_regopt(edt, *cp, r, REG_is_none, REG_ebp, slot, 0, 0, QV_CODE_iload);
        return r;
    }
    unsigned char *at = *cp;
    QV_new_set_regScaleDispMem(cp, r, REG_ebp, slot, 0, 0, MOD_DSP0, MOD_DSP8, MOD_DSP32, 0x8B, 0,
                               (unsigned int)-1, BIT_32, 0, REG_is_none, edt, pCmem);
    qv_gen_set_regopt(edt, at, r, REG_is_none, REG_ebp, slot, 0, 0, QV_CODE_iload);
    return r;
}

void reload_spilled_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e)
{
    // The entry becomes [ebp+slot] with one more pending indirection, so no register is used until
    // the value is really needed.
    if (e->bas_flag == 2) {
        e->meq.basreg = REG_ebp;
        e->meq.disp = e->bas_regpos;
        e->meq.reg_type = REG_is_none;
        e->iload++;
        e->bas_flag = 0;
    } else if (e->bas_flag == 1) {
        e->meq.basreg = (unsigned char)reload_slot(edt, pCmem, cp, e->bas_regpos);
        e->meq.reg_type = REG_is_none;
        e->bas_flag = 0;
    }
    if (e->fac_flag == 1) {
        // The base just reloaded must not be spilled again to make room
        // for the index: the entry is out of the spiller's reach meanwhile.
        int type = e->type;
        // The spiller touches only OPND_VALUE and OPND_PAIR entries, so any other type hides this
        // one; the true type must be put back afterwards.
        e->type = OPND_CONST64;
        e->meq.facreg = (unsigned char)reload_slot(edt, pCmem, cp, e->fac_regpos);
        e->type = type;
        e->fac_flag = 0;
    }
}

/* ------------------------------------------------------------------------
 * Loading
 */

/* Whether any live operand-stack entry holds r. */
static int register_in_operands(QVPP *edt, int r)
{
    for (int i = 0; i < edt->regCnt; i++) {
        const CPU_REGISTER *e = edt->regp + i;
        if (e->type != OPND_VALUE && e->type != OPND_PAIR)
            continue;
        if (!e->bas_flag && e->meq.basreg == r)
            return 1;
        if ((e->type == OPND_PAIR || e->meq.factor) && !e->fac_flag && e->meq.facreg == r)
            return 1;
    }
    return 0;
}

// Chooses the register that will receive the operand's value and settles the use counts:
// afterwards the entry's registers are released, except one that becomes the result. A register
// with a second user is not reused, since overwriting it would destroy that user's value.
int pick_target_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    int base = e->meq.basreg, index = e->meq.factor ? e->meq.facreg : -1;
    if (r == REG_none || r == -1) {
        if (index >= 0 && is_general(index) && !is_reserved_register(edt, index) && edt->regsta[index] <= 1) {
            release_register(edt, base);
            return index;
        }
        if (index < 0 && is_general(base) && edt->regsta[base] <= 1 &&
            ((base == REG_ecx && edt->using_ecx != ECX_THIS_ALWAYS) || base == REG_edx))
            return base;
        if (index < 0 && base == REG_eax && (edt->regsta[REG_ecx] == 0 || edt->regsta[REG_edx] == 0) &&
            !is_reserved_register(edt, REG_ecx)) {
            // Allocating before releasing keeps eax taken during the search, so the result goes to
            // another register and eax becomes free.
            int n = alloc_register(edt, pCmem, cp);
            release_operand_registers(edt, e);
            return n;
        }
        // Releasing first lets the new allocation return one of the entry's own registers, which
        // suits a load because it reads the address before writing the target.
        release_operand_registers(edt, e);
        return alloc_register(edt, pCmem, cp);
    }
    if (r == base && edt->regsta[r] <= 1) {
        if (index >= 0)
            release_register(edt, index);
        return r;
    }
    if (r == index && edt->regsta[r] <= 1) {
        release_register(edt, base);
        return r;
    }
    // The release must come after take_register, which may rename the entry's registers and move
    // their counts.
    int t = take_register(edt, pCmem, cp, r, 0);
    release_operand_registers(edt, e);
    return t;
}

/* Registers of the entry's address that may become the loaded register:
 * the address is read before the register is written. */
static int entry_uses_register(const CPU_REGISTER *e, int r)
{
    return e->meq.basreg == r || (e->meq.factor && e->meq.facreg == r);
}

// Emits a load of kind cload, sload or iload and returns the register, or emits nothing if the
// cache shows the value is already there. Byte and word loads leave the upper bits of the register
// undefined, so widening is a separate step.
int load_operand_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r,
                             int kind)
{
    if (r == -1)
        r = REG_none;
    {
        const MEM_DISP *m = &e->meq;
        if (r == REG_none && m->factor == 0 &&
            (m->basreg == REG_ebp || (m->basreg == REG_noreg && m->reg_type == REG_is_global))) {
            int held = qv_gen_get_optreg(edt, m->reg_type, m->basreg, m->disp, 0, 0, kind);
            if (held != REG_none) {
                // Reuse only a free register, so that the caller may change it.
                if (edt->regsta[held] == 0 && !register_in_operands(edt, held) &&
                    claim_register(edt, held) != REG_none)
                    return held;
                MEM_DISP mm = *m;
                int t = alloc_register(edt, pCmem, cp);
                copy_register(edt, cp, t, held);
                // This replaces the register-copy note made by copy_register with the memory
                // location, so later loads from there can find t.
                qv_gen_set_regopt(edt, *cp, t, mm.reg_type, mm.basreg, mm.disp, 0, 0, kind);
                return t;
            }
        }
    }
    // After this the entry's registers are released and t is the caller's.
    int reserved = is_reserved_register(edt, r);
    // A reserved target is written directly without a claim, and the operand's registers are
    // released separately.
    int t = reserved ? r : pick_target_register(edt, pCmem, cp, e, r);
    // Read after the pick, because making room for the target may have renamed the base or index.
    MEM_DISP m = e->meq;
    if (reserved)
        release_operand_registers(edt, e);
    if (kind == QV_CODE_cload && (t == REG_esi || t == REG_edi)) {
        // esi and edi have no byte form: load through a byte register.
        int b = find_free_byte_register(edt);
        int pushed = 0;
        if (b == REG_none) {
            // With no byte register free, ecx is borrowed. The push leaves its value in place, so
            // an address that uses ecx can still be read.
            b = REG_ecx;
            emit_byte(cp, 0x51);
            pushed = 1;
            if (m.basreg == REG_esp)
                m.disp += 4;
        }
        emit_mem_operand(edt, pCmem, cp, &m, b, 0x8A);
        emit_reg_reg(cp, 0x8B, t, b);
        if (pushed)
            emit_byte(cp, 0x59);
        CLS_A_OPTREG(edt, b);
        CLS_A_OPTREG(edt, t);
        return t;
    }
    // The cache is updated before the load is emitted; a 0 means t already holds this value.
    if (!qv_gen_set_regopt(edt, *cp, t, m.reg_type, m.basreg, m.disp, m.factor, m.facreg, kind))
        return t;
    int other = REG_none;
    if (m.factor == 0 && (m.basreg == REG_ebp || m.basreg == REG_none ||
                          (m.basreg == REG_noreg && m.reg_type == REG_is_global)))
        other = qv_gen_get_optreg(edt, m.reg_type, m.basreg, m.disp, 0, 0, kind);
    if (kind == QV_CODE_sload)
        emit_byte(cp, 0x66);
    // The lookup can return t itself, because t was recorded just above although it is not loaded
    // yet. Only a different register is a real source for the mov.
    if (kind == QV_CODE_iload && other != REG_none && other != t) {
        // Opcodes A0 and A1 load al or eax from an absolute address without a ModRM byte, which is
        // shorter than the general form.
        emit_mov_reg_reg(edt, cp, t, other);
    } else if (t == REG_eax && (m.basreg == REG_noreg || m.basreg == REG_none) && m.factor == 0) {
        QV_set_Mem_acc(edt, pCmem, cp, kind == QV_CODE_cload ? 0xA0 : 0xA1, m.disp, 0, m.reg_type, m.basreg,
                       BIT_32);
    } else {
        emit_mem_operand(edt, pCmem, cp, &m, t, kind == QV_CODE_cload ? 0x8A : 0x8B);
    }
    return t;
}

int load_byte_operand_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    // Picks a target with a byte form to avoid the detour through a second register that esi and
    // edi need. It prefers a free scratch register, then ebx, then a register used only by this
    // operand, and finally frees ecx or eax by force.
    if (r == REG_none || r == -1) {
        static const int order[3] = { REG_eax, REG_ecx, REG_edx };
        int t = REG_none;
        for (int k = 0; k < 3 && t == REG_none; k++)
            if (edt->regsta[order[k]] == 0 && !is_reserved_register(edt, order[k]))
                t = order[k];
        if (t == REG_none && edt->regsta[REG_ebx] == 0 && !is_reserved_register(edt, REG_ebx))
            t = REG_ebx;
        if (t == REG_none) {
            int base = e->meq.basreg, index = e->meq.factor ? e->meq.facreg : -1;
            if ((base == REG_eax || base == REG_edx || (base == REG_ecx && !is_reserved_register(edt, REG_ecx))) &&
                edt->regsta[base] <= 1)
                t = base;
            else if ((index == REG_eax || index == REG_edx ||
                      (index == REG_ecx && !is_reserved_register(edt, REG_ecx))) && edt->regsta[index] <= 1)
                t = index;
            else
                t = is_reserved_register(edt, REG_ecx) ? REG_eax : REG_ecx;
        }
        r = t;
    }
    return load_operand_to_register(edt, pCmem, cp, e, r, QV_CODE_cload);
}

/* mov r, imm32 with a global-address fix-up. */
static void load_global_address(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int r, int disp)
{
    emit_byte(cp, 0xB8 + (r & 7));
    // The fix-up has to point at the 4-byte immediate, so it is registered after the opcode byte
    // and before the dword.
    add_global_addr(edt, code_position(pCmem, *cp));
    emit_dword(cp, disp);
}

// Produces the operand's address, not its contents, in a register owned by the caller. Function
// and global addresses become immediates, simple register forms become a shift, an add or no code,
// and the rest uses lea.
int address_operand_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    MEM_DISP m = e->meq;
    if (r == -1)
        r = REG_none;
    int indexed = m.factor != 0;
    if (m.basreg == REG_noreg && m.reg_type == REG_is_func && !indexed) {
        int t = r == REG_none ? alloc_register(edt, pCmem, cp) : take_register(edt, pCmem, cp, r, 0);
        emit_byte(cp, 0xB8 + (t & 7));
        int v = QV_gen_set_func_state(edt, m.disp, code_position(pCmem, *cp), 4);
        emit_dword(cp, v);
        CLS_A_OPTREG(edt, t);
        return t;
    }
    if (m.basreg == REG_noreg && m.reg_type == REG_is_global && !indexed) {
        int t = r == REG_none ? alloc_register(edt, pCmem, cp) : take_register(edt, pCmem, cp, r, 0);
        if (qv_gen_set_regopt(edt, *cp, t, REG_is_global, REG_noreg, m.disp, 0, 0, REGOPT_VALUE))
            load_global_address(edt, pCmem, cp, t, m.disp);
        return t;
    }
    // A lone scaled index is computed in place with shl if nobody else uses the register;
    // otherwise it is copied first.
    if (m.disp == 0 && m.reg_type == REG_is_none && indexed && m.basreg == REG_none) {
        int idx = m.facreg;
        int t;
        if (r == REG_none && !is_reserved_register(edt, idx) && edt->regsta[idx] < 2) {
            t = idx;
        } else {
            t = r == REG_none ? alloc_register(edt, pCmem, cp) : take_register(edt, pCmem, cp, r, 0);
            // take_register may have moved the index elsewhere, so it is read again before the
            // copy.
            idx = e->meq.facreg;
            if (idx != t) {
                release_register(edt, idx);
                copy_register(edt, cp, t, idx);
            }
        }
        if (m.factor == 2) {
            emit_reg_reg(cp, 0xD1, 4, t);
        } else if (m.factor == 4 || m.factor == 8) {
            emit_reg_reg(cp, 0xC1, 4, t);
            // Shift counts are the logarithms of the factor: 2 for factor 4 and 3 for factor 8,
            // while factor 2 uses the one-bit form D1.
            emit_byte(cp, m.factor == 4 ? 2 : 3);
        }
        // With factor 1 the register is still a plain copy and its cache entry stays valid.
        if (m.factor != 1)
            CLS_A_OPTREG(edt, t);
        return t;
    }
    // Base plus index without a displacement becomes add t, other when one of the two can be
    // overwritten. If both are shared or reserved, the lea below leaves them intact.
    if (m.disp == 0 && m.reg_type == REG_is_none && indexed && m.factor == 1 && is_general(m.basreg)) {
        int b = m.basreg, x = m.facreg, t = REG_none, other = REG_none;
        if ((r == REG_none || r == b) && !is_reserved_register(edt, b) && edt->regsta[b] <= 1) {
            t = b; other = x;
        } else if ((r == REG_none || r == x) && !is_reserved_register(edt, x) && edt->regsta[x] <= 1) {
            t = x; other = b;
        }
        if (t != REG_none) {
            emit_reg_reg(cp, 0x03, t, other);
            release_register(edt, other);
            CLS_A_OPTREG(edt, t);
            return t;
        }
    }
    if (m.disp == 0 && m.reg_type == REG_is_none && !indexed && is_general(m.basreg)) {
        // The register already is the address, and the operand's use of it passes to the caller,
        // so nothing is released.
        if ((r == REG_none || r == m.basreg) && !is_reserved_register(edt, m.basreg) &&
            edt->regsta[m.basreg] <= 1)
            return m.basreg;
        int t = r == REG_none ? alloc_register(edt, pCmem, cp) : take_register(edt, pCmem, cp, r, 0);
        int base = e->meq.basreg;
        if (base != t) {
            release_register(edt, base);
            copy_register(edt, cp, t, base);
        }
        return t;
    }
    int t;
    if (r == REG_none) {
        release_operand_registers(edt, e);
        t = alloc_register(edt, pCmem, cp);
    } else if ((r == m.basreg || (indexed && r == m.facreg)) && !is_reserved_register(edt, r) &&
               edt->regsta[r] <= 1) {
        // lea r, [r + ...]: the address is read before r is written.
        t = r;
        if (m.basreg != r)
            release_register(edt, m.basreg);
        if (indexed && m.facreg != r)
            release_register(edt, m.facreg);
    } else {
        t = take_register(edt, pCmem, cp, r, 0);
        // Refreshed because take_register may have renamed the base or index; the release below
        // must act on the current registers.
        m = e->meq;
        release_operand_registers(edt, e);
    }
    if (qv_gen_set_regopt(edt, *cp, t, m.reg_type, m.basreg, m.disp, m.factor, m.facreg, REGOPT_VALUE))
        emit_mem_operand(edt, pCmem, cp, &m, t, 0x8D);
    return t;
}

// Like address_operand_to_register, but the result is one of eax, ecx, edx and ebx. A register
// that the operand alone uses is preferred, since the address can then replace it without a move.
int address_operand_to_low_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e)
{
    int base = e->meq.basreg, index = e->meq.factor ? e->meq.facreg : -1;
    int t = REG_none;
    if (base <= REG_ebx && !is_reserved_register(edt, base) && edt->regsta[base] <= 1)
        t = base;
    else if (index >= 0 && index <= REG_ebx && !is_reserved_register(edt, index) && edt->regsta[index] <= 1)
        t = index;
    if (t == REG_none) {
        t = find_free_byte_register(edt);
        if (t == REG_none)
            t = is_reserved_register(edt, REG_ecx) ? REG_eax : REG_ecx;
    }
    return address_operand_to_register(edt, pCmem, cp, e, t);
}

/* mov r, value into a register the caller already holds. */
static void emit_immediate_load(QVPP *edt, unsigned char **cp, int value, int size, int r)
{
    if (size == 1) {
        emit_byte(cp, 0xB0 + (r & 7));
        emit_byte(cp, value);
    } else if (size == 2) {
        emit_byte(cp, 0x66);
        emit_byte(cp, 0xB8 + (r & 7));
        emit_word(cp, value);
    } else if (value == 0) {
        // xor r, r is shorter than a mov but changes the flags, so a 4-byte zero must not be
        // loaded between a comparison and the jump that tests it.
        emit_reg_reg(cp, 0x33, r, r);
    } else {
        if (r >= REG_max)
            emit_byte(cp, REX_DES);
        emit_byte(cp, 0xB8 + (r & 7));
        emit_dword(cp, value);
    }
    // Constants are not recorded in the cache; without this, r would still seem to hold its former
    // value.
    CLS_A_OPTREG(edt, r);
}

// Writes the address into exactly r without claiming, releasing or spilling anything, so the
// caller must know that r may be overwritten. The operand itself is left unchanged.
int copy_address_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    const MEM_DISP *m = &e->meq;
    if (m->disp != 0 || m->factor != 0 || m->reg_type != REG_is_none || !is_general(m->basreg)) {
        if (m->basreg == REG_noreg && m->reg_type == REG_is_global && m->factor == 0) {
            if (qv_gen_set_regopt(edt, *cp, r, REG_is_global, REG_noreg, m->disp, 0, 0, REGOPT_VALUE))
                load_global_address(edt, pCmem, cp, r, m->disp);
        } else if (m->basreg == REG_noreg && m->reg_type == REG_is_func && m->factor == 0) {
            emit_byte(cp, 0xB8 + (r & 7));
            emit_dword(cp, QV_gen_set_func_state(edt, m->disp, code_position(pCmem, *cp), 4));
            CLS_A_OPTREG(edt, r);
        } else if (m->basreg == REG_none && m->factor == 0) {
            // Without base or index the displacement is the whole value, so it is loaded as a
            // constant.
            emit_immediate_load(edt, cp, m->disp, 4, r);
        } else if (qv_gen_set_regopt(edt, *cp, r, m->reg_type, m->basreg, m->disp, m->factor, m->facreg,
                                     REGOPT_VALUE)) {
            emit_mem_operand(edt, pCmem, cp, m, r, 0x8D);
        }
        return r;
    }
    copy_register(edt, cp, r, m->basreg);
    return r;
}

int load_immediate_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int value, int size, int r)
{
    r = take_register(edt, pCmem, cp, r, 0);
    emit_immediate_load(edt, cp, value, size, r);
    return r;
}

// Shared by the four widening loads, which differ only in the second opcode byte.
static int extend_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r, int op)
{
    // Copying the address before the pick works because moves and spills leave the old registers'
    // contents in place until t is written.
    MEM_DISP m = e->meq;
    int t = pick_target_register(edt, pCmem, cp, e, r);
    emit_mem_operand(edt, pCmem, cp, &m, t, 0x0F, op);
    // The register now holds a widened value, which none of the cached load kinds describes.
    CLS_A_OPTREG(edt, t);
    return t;
}

int movsx_word_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    return extend_to_register(edt, pCmem, cp, e, r, 0xBF);
}
int movsx_byte_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    return extend_to_register(edt, pCmem, cp, e, r, 0xBE);
}
int movzx_word_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    return extend_to_register(edt, pCmem, cp, e, r, 0xB7);
}
int movzx_byte_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r)
{
    return extend_to_register(edt, pCmem, cp, e, r, 0xB6);
}

/* A byte register holding a copy of r (esi or edi), and whether ecx had to
 * be pushed for it. */
static int byte_copy_of(QVPP *edt, unsigned char **cp, int r, int *pushed)
{
    int g = find_free_byte_register(edt);
    *pushed = 0;
    if (g == REG_none) {
        g = REG_ecx;
        emit_byte(cp, 0x51);
        *pushed = 1;
    }
    // A borrowed ecx is not noted in the cache, as the pop will soon undo it. For a free register
    // the mov is skipped if it already equals r.
    if (*pushed || qv_gen_set_regopt(edt, *cp, g, REG_is_none, r, 0, 0, 0, REGOPT_VALUE))
        emit_mov_reg_reg(edt, cp, g, r);
    return g;
}

void qv_set_mov_regScaleDispMem_reg8(QVPP *edt, QV_BUFFER *pCmem, int reloc, int base, int disp, int factor,
                                     int index, int r, unsigned char **cp)
{
    int pushed = 0;
    int src = r;
    // Register numbers 4 to 7 mean ah, ch, dh and bh in a byte instruction, so the low byte of
    // these four registers must be stored from a copy.
    if (r == REG_esi || r == REG_edi || r == REG_esp || r == REG_ebp)
        src = byte_copy_of(edt, cp, r, &pushed);
    // While ecx is pushed, esp-relative operands lie 4 bytes further.
    int d = pushed && base == REG_esp ? disp + 4 : disp;
    if (src == REG_eax && (base == REG_noreg || base == REG_none) && factor == 0) {
        QV_set_Mem_acc(edt, pCmem, cp, 0xA2, d, 0, reloc, base, BIT_32);
    } else {
        QV_new_set_regScaleDispMem(cp, src, base, d, factor, index, MOD_DSP0, MOD_DSP8, MOD_DSP32, 0x88, 0,
                                   (unsigned int)-1, BIT_32, 0, reloc, edt, pCmem);
    }
    if (pushed) {
        emit_byte(cp, 0x59);
        CLS_A_OPTREG(edt, REG_ecx);
    }
    // Uses disp and not d, since after the pop esp is back where the caller measured the address
    // from.
    qv_gen_cls_optreg_sized(edt, reloc, base, disp, factor, index, 1);
}

void movx_register_register(QVPP *edt, int d, int s, unsigned char **cp, int op)
{
    int pushed = 0;
    int src = s;
    if (s == REG_esi || s == REG_edi)
        src = byte_copy_of(edt, cp, s, &pushed);
    emit_byte(cp, 0x0F);
    emit_reg_reg(cp, op, d, src);
    if (pushed) {
        if (d == REG_ecx) {
            // The result is in ecx, which the pop would overwrite.
            emit_byte(cp, 0x87);
            emit_byte(cp, 0x0C);
            emit_byte(cp, 0x24);
            emit_byte(cp, 0x59);
        } else {
            emit_byte(cp, 0x59);
        }
        CLS_A_OPTREG(edt, REG_ecx);
    }
    CLS_A_OPTREG(edt, d);
}

// Turns a pending load into a plain register value; constants, pairs and entries without a pending
// load are left as fetch_operand delivers them.
void pop_operand_value(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int n)
{
    CPU_REGISTER *e = fetch_operand(edt, pCmem, cp, n, 1);
    if (!e || e->type != OPND_VALUE || !e->aload)
        return;
    int kind = e->aload;
    e->aload = 0;
    int r = load_operand_to_register(edt, pCmem, cp, e, REG_none, kind);
    // The entry now names r with no displacement or index and takes over the use claimed by the
    // load.
    e->meq = make_mem_disp(r, 0, 0, 0, REG_is_none);
}

// Saves edi and esi, then puts the source address in esi and the destination in edi, and makes ecx
// available for the count. The caller emits the move itself and then calls finish_string_move,
// which undoes the pushes.
void prepare_string_move(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *src, CPU_REGISTER *dst)
{
    emit_byte(cp, 0x57);
    emit_byte(cp, 0x56);
    // esp-relative addresses moved by the two pushes.
    if (src->meq.basreg == REG_esp)
        src->meq.disp += 8;
    if (dst->meq.basreg == REG_esp)
        dst->meq.disp += 8;
    int dstUsesEsi = entry_uses_register(dst, REG_esi);
    int srcUsesEdi = entry_uses_register(src, REG_edi);
    if (dstUsesEsi && srcUsesEdi) {
        // Each address needs the register meant for the other, so both are built in the wrong one
        // and then swapped; 87 FE is xchg between esi and edi.
        copy_address_to_register(edt, pCmem, cp, dst, REG_esi);
        copy_address_to_register(edt, pCmem, cp, src, REG_edi);
        emit_byte(cp, 0x87);
        emit_byte(cp, 0xFE);
        CLS_A_OPTREG(edt, REG_esi);
        CLS_A_OPTREG(edt, REG_edi);
    } else if (dstUsesEsi) {
        // The destination must be read before esi is overwritten. Writing edi first is harmless
        // because the source does not use it here.
        copy_address_to_register(edt, pCmem, cp, dst, REG_edi);
        copy_address_to_register(edt, pCmem, cp, src, REG_esi);
    } else {
        // The destination does not use esi here, so esi can be written first, while a source based
        // on edi is still read intact.
        copy_address_to_register(edt, pCmem, cp, src, REG_esi);
        copy_address_to_register(edt, pCmem, cp, dst, REG_edi);
    }
    // Both addresses are now in esi and edi, so the operands' low registers can go; this may free
    // ecx before it is requested below.
    release_low_operand_registers(edt, src);
    release_low_operand_registers(edt, dst);
    // A reserved ecx (`this`) is kept on the stack for the count.
    save_reserved_ecx(edt, cp);
    take_register(edt, pCmem, cp, REG_ecx, 0);
}

// Undoes prepare_string_move in reverse order: ecx if it was saved, then esi, then edi. Whether
// ecx was saved is derived again from using_ecx, so its permanent reservation must not change
// between the two calls.
void finish_string_move(QVPP *edt, unsigned char **cp, CPU_REGISTER *e)
{
    release_register(edt, REG_ecx);
    if (edt->using_ecx == ECX_THIS_NOW)
        edt->using_ecx = ECX_FREE;
    if (e)
        release_operand_registers(edt, e);
    restore_reserved_ecx(edt, cp, edt->using_ecx == ECX_THIS_ALWAYS);
    emit_byte(cp, 0x5E);
    emit_byte(cp, 0x5F);
    // The pops restored older values, so anything recorded for esi and edi during the move no
    // longer holds.
    CLS_A_OPTREG(edt, REG_esi);
    CLS_A_OPTREG(edt, REG_edi);
    // The move wrote a range that is not known here, so no cached memory copy can be kept.
    qv_gen_cls_all_memory(edt);
}
