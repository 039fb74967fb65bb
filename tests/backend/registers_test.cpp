// Register layer: allocation order and callee-saved bits, reserved
// registers, spilling, moves of a register's holders, byte stores, and the
// value cache with its invalidation on aliasing writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "backend/registers.h"
#include "backend/encoder.h"
#include "backend/loads.h"
#include "backend/runtime_routines.h"
#include "exec_harness.h"

namespace {

// Drives the register layer directly and checks the bytes it emits together with the bookkeeping
// it leaves behind. The tests share one pattern: get a register busy, push an entry that describes
// what it holds, take a mark, call the routine and compare the bytes since the mark. Three kinds
// of state in edt must agree: the busy counts, the operand entries, and the cache of what
// registers are known to contain. Pushing an entry does not claim its register, so a test does
// that itself beforehand. Two tests also execute the code, to show that values survive spills and
// string moves.
struct Gen {
    QVPP *edt;
    QV_BUFFER code;
    unsigned char *cp;
    Gen()
    {
        edt = test_context_new();
        code.len = 8192;
        code.cnt = 0;
        code.buf = (char *)calloc(1, (size_t)code.len);
        cp = (unsigned char *)code.buf;
    }
    ~Gen()
    {
        free(code.buf);
        test_context_free(edt);
    }
    unsigned char *mark() const { return cp; }
    // The mark must come from the same Gen and be taken before the call under test. The bytes are
    // widened to int so they compare directly with the expected lists.
    std::vector<int> since(unsigned char *m) const { return std::vector<int>(m, cp); }
    // Emits raw instructions behind the back of the register layer: neither the busy counts nor
    // the cache learn what these bytes change.
    void bytes(std::initializer_list<int> b)
    {
        for (int x : b)
            emit_byte(&cp, x);
    }
    // A kind-4 entry: local at ebp + disp with a pending load.
    CPU_REGISTER *local(int disp, int aload = QV_CODE_iload)
    {
        MEM_DISP m = make_mem_disp(REG_ebp, disp, 0, 0, REG_is_none);
        CPU_REGISTER *e = push_operand(edt, OPND_VALUE, &m);
        e->aload = (unsigned char)aload;
        return e;
    }
    // Describes a value already held in r. The caller has to have allocated or claimed r, because
    // a spill finds the value to save through such an entry.
    CPU_REGISTER *reg_value(int r)
    {
        MEM_DISP m = make_mem_disp(r, 0, 0, 0, REG_is_none);
        return push_operand(edt, OPND_VALUE, &m);
    }
};

// Used in failure messages, where hex bytes are easier to read than a list of integers.
std::string hex(const std::vector<int> &v)
{
    std::vector<unsigned char> b(v.begin(), v.end());
    return hex_bytes(b.data(), (int)b.size());
}

}  // namespace

TEST(Registers, AllocationOrderSetsCalleeSavedBitsAndSpillsTheLowestEntry)
{
    Gen g;
    // The registers a function may change freely come first. The other three have to be preserved
    // for the caller, which is why handing them out sets bits in reg_head.
    const int order[6] = { REG_eax, REG_edx, REG_ecx, REG_esi, REG_edi, REG_ebx };
    for (int k = 0; k < 6; k++) {
        int r = alloc_register(g.edt, &g.code, &g.cp);
        EXPECT_EQ(order[k], r);
        // Without an entry the register would be busy but have no holder that a later spill could
        // redirect.
        g.reg_value(r);
    }
    EXPECT_EQ(USE_ebx | USE_esi | USE_edi, g.edt->reg_head);
    EXPECT_EQ(g.mark(), (unsigned char *)g.code.buf);
    // The seventh value spills the register of the lowest entry (eax). Slots
    // are addressed with the temporary area of the pass before, which the
    // translator repeats until it stops growing: here 64 bytes.
    g.edt->reg_autolen = 64;
    unsigned char *m = g.mark();
    int r = alloc_register(g.edt, &g.code, &g.cp);
    EXPECT_EQ(REG_eax, r);
    // These bytes are mov [ebp-64], eax, with 0xC0 as the displacement -64.
    EXPECT_EQ((std::vector<int>{ 0x89, 0x45, 0xC0 }), g.since(m)) << hex(g.since(m));
    // The lowest entry now points at its temporary slot instead of eax, so a later use of it reads
    // memory.
    EXPECT_EQ(2, g.edt->regp[0].bas_flag);
    EXPECT_EQ(-64, g.edt->regp[0].bas_regpos);
    // Four bytes of the area are in use. They fit into the 64 reserved, so the reserved length
    // does not grow.
    EXPECT_EQ(4, g.edt->reg_autopos);
    EXPECT_EQ(64, g.edt->reg_autolen);
    // The count is 1 and not 0 or 2: the old holder gave eax up and the new owner took it.
    EXPECT_EQ(1, g.edt->regsta[REG_eax]);
}

TEST(Registers, ReservedRegistersAreNeverHandedOut)
{
    Gen g;
    // A nonzero codetype takes ebx and esi out of the allocation order, and ecx is taken by the
    // setting below. That leaves eax, edx and edi, in this order.
    g.edt->ebx.codetype = 2;
    g.edt->esi.codetype = 1;
    g.edt->using_ecx = ECX_THIS_ALWAYS;
    EXPECT_TRUE(is_reserved_register(g.edt, REG_ebx));
    EXPECT_TRUE(is_reserved_register(g.edt, REG_ecx));
    EXPECT_EQ(REG_none, claim_register(g.edt, REG_ecx));
    int a = alloc_register(g.edt, &g.code, &g.cp);
    int b = alloc_register(g.edt, &g.code, &g.cp);
    int c = alloc_register(g.edt, &g.code, &g.cp);
    EXPECT_EQ(REG_eax, a);
    EXPECT_EQ(REG_edx, b);
    EXPECT_EQ(REG_edi, c);
    g.reg_value(a);
    g.reg_value(b);
    g.reg_value(c);
    // A byte register with eax and edx busy and ecx holding `this`: eax is
    // freed by moving its holder (spilled: no register is left), never ecx.
    g.edt->reg_autolen = 16;
    unsigned char *m = g.mark();
    // edi has no byte form in 32-bit code, and ebx and ecx are reserved, so only eax and edx can
    // serve. The stored displacement 0xF0 is -16, the start of the temporary area set above.
    int r = alloc_byte_register(g.edt, &g.code, &g.cp);
    EXPECT_EQ(REG_eax, r);
    EXPECT_EQ((std::vector<int>{ 0x89, 0x45, 0xF0 }), g.since(m)) << hex(g.since(m));
    EXPECT_EQ(2, g.edt->regp[0].bas_flag);
    // Releasing a reserved register must not end its reservation.
    release_register(g.edt, REG_ecx);
    EXPECT_EQ(ECX_THIS_ALWAYS, g.edt->using_ecx);
    // The aligned frame's ebx is reserved as well.
    Gen h;
    h.edt->has_align = 1;
    EXPECT_TRUE(is_reserved_register(h.edt, REG_ebx));
}

TEST(Registers, TakeRegisterMovesTheHolderAndRenamesIt)
{
    Gen g;
    int r = alloc_register(g.edt, &g.code, &g.cp);
    ASSERT_EQ(REG_eax, r);
    // The entry does not hold a value in eax but uses it as the base of an address, so the base
    // has to be renamed when eax is taken.
    MEM_DISP m = make_mem_disp(REG_eax, 8, 0, 0, REG_is_none);
    CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &m);
    unsigned char *mk = g.mark();
    EXPECT_EQ(REG_eax, take_register(g.edt, &g.code, &g.cp, REG_eax, 0));
    // The bytes are mov edx, eax. Edx is the next free register in the allocation order.
    EXPECT_EQ((std::vector<int>{ 0x8B, 0xD0 }), g.since(mk)) << hex(g.since(mk));
    EXPECT_EQ(REG_edx, e->meq.basreg);
    // eax is now busy for the caller and edx for the moved entry.
    EXPECT_EQ(1, g.edt->regsta[REG_eax]);
    EXPECT_EQ(1, g.edt->regsta[REG_edx]);
}

TEST(Registers, ByteStoreFromEsiWithEveryByteRegisterBusy)
{
    Gen g;
    // The registers are claimed without entries, so none of them has a holder that could be moved
    // elsewhere. That forces the push and pop form.
    for (int r : { REG_eax, REG_ecx, REG_edx, REG_ebx })
        claim_register(g.edt, r);
    unsigned char *mk = g.mark();
    // esi has no low byte register in 32-bit code, so the value has to pass through one that has.
    qv_set_mov_regScaleDispMem_reg8(g.edt, &g.code, REG_is_none, REG_esp, 8, 0, 0, REG_esi, &g.cp);
    // push ecx; mov ecx, esi; mov [esp+12], cl (the push moved esp); pop ecx
    EXPECT_EQ((std::vector<int>{ 0x51, 0x8B, 0xCE, 0x88, 0x4C, 0x24, 0x0C, 0x59 }), g.since(mk)) << hex(g.since(mk));
    // With a free byte register it is a copy and the store.
    release_register(g.edt, REG_edx);
    mk = g.mark();
    qv_set_mov_regScaleDispMem_reg8(g.edt, &g.code, REG_is_none, REG_ebp, -4, 0, 0, REG_edi, &g.cp);
    // The displacement stays -4 because no push is needed and the base is ebp.
    EXPECT_EQ((std::vector<int>{ 0x8B, 0xD7, 0x88, 0x55, 0xFC }), g.since(mk)) << hex(g.since(mk));
}

TEST(Registers, CacheSkipsRepeatedLoadsAndStoredValues)
{
    Gen g;
    unsigned char *mk = g.mark();
    int r = load_operand_to_register(g.edt, &g.code, &g.cp, g.local(-8), REG_none, QV_CODE_iload);
    EXPECT_EQ(REG_eax, r);
    EXPECT_EQ((std::vector<int>{ 0x8B, 0x45, 0xF8 }), g.since(mk));
    drop_operand(g.edt);
    // Dropping the entry and releasing the register frees eax, but the cache still knows that it
    // holds [ebp-8].
    release_register(g.edt, r);
    mk = g.mark();
    // The request finds the value in the free eax, emits nothing and makes eax busy again.
    EXPECT_EQ(REG_eax, load_operand_to_register(g.edt, &g.code, &g.cp, g.local(-8), REG_none, QV_CODE_iload));
    EXPECT_TRUE(g.since(mk).empty()) << hex(g.since(mk));
    drop_operand(g.edt);
    // The register is busy now: a second user gets a copy, not the same
    // register (it may change its register in place).
    mk = g.mark();
    int r2 = load_operand_to_register(g.edt, &g.code, &g.cp, g.local(-8), REG_none, QV_CODE_iload);
    EXPECT_NE(REG_eax, r2);
    EXPECT_EQ((std::vector<int>{ 0x8B, 0xD0 }), g.since(mk)) << hex(g.since(mk));
    drop_operand(g.edt);
    // A store of ecx to a local makes a later load of it into ecx free.
    qv_reg_2_mem_regopt(g.edt, g.cp, REG_ecx, REG_is_none, REG_ebp, -12, 0, 0, QV_CODE_iload);
    mk = g.mark();
    EXPECT_EQ(REG_ecx, load_operand_to_register(g.edt, &g.code, &g.cp, g.local(-12), REG_ecx, QV_CODE_iload));
    EXPECT_TRUE(g.since(mk).empty()) << hex(g.since(mk));
}

TEST(Registers, CacheDropsWhatAWriteMayChange)
{
    // Each row is one write, with the bytes it covers compared to the dword at ebp-16 to ebp-13. A
    // byte at -15 lies inside it, and a qword at -20 reaches up to -13, so both drop it, while the
    // dword at -8 does not touch it. A write through esi or with an index may land anywhere, so
    // neither record can be kept.
    struct Case {
        const char *what;
        int base, disp, factor, size;
        bool keepsDword;        // the dword cached from [ebp-16]
        bool keepsGlobal;       // the dword cached from global 0x40
    } cases[] = {
        { "another local", REG_ebp, -8, 0, 4, true, true },
        { "the same local", REG_ebp, -16, 0, 4, false, true },
        { "one byte inside the dword", REG_ebp, -15, 0, 1, false, true },
        { "a qword overlapping from below", REG_ebp, -20, 0, 8, false, true },
        { "the global", REG_noreg, 0x40, 0, 4, true, false },
        { "through a pointer", REG_esi, 0, 0, 4, false, false },
        { "indexed", REG_ebp, -32, 4, 4, false, false },
    };
    for (const Case &c : cases) {
        Gen g;
        QVPP *edt = g.edt;
        qv_gen_set_regopt(edt, g.cp, REG_eax, REG_is_none, REG_ebp, -16, 0, 0, QV_CODE_iload);
        // The position is advanced without emitting code, so the two cached loads are recorded at
        // different places.
        g.cp += 3;
        qv_gen_set_regopt(edt, g.cp, REG_edx, REG_is_global, REG_noreg, 0x40, 0, 0, QV_CODE_iload);
        g.cp += 5;
        qv_gen_cls_optreg_sized(edt, c.base == REG_noreg ? REG_is_global : REG_is_none, c.base, c.disp, c.factor,
                                REG_ecx, c.size);
        // Comparing two truth values checks both directions: a record that should be kept must
        // still be found, and one that should go must be gone.
        EXPECT_EQ(c.keepsDword, REG_eax == qv_gen_get_optreg(edt, REG_is_none, REG_ebp, -16, 0, 0, QV_CODE_iload))
            << c.what;
        EXPECT_EQ(c.keepsGlobal, REG_edx == qv_gen_get_optreg(edt, REG_is_global, REG_noreg, 0x40, 0, 0, QV_CODE_iload))
            << c.what;
    }
    // Block writes drop everything; a register copy (kind 0) is no memory.
    Gen g;
    qv_gen_set_regopt(g.edt, g.cp, REG_eax, REG_is_none, REG_ebp, -16, 0, 0, QV_CODE_iload);
    // This record says that ecx equals the value of esi. A memory write cannot change that, so it
    // has to outlive the block write.
    qv_gen_set_regopt(g.edt, g.cp, REG_ecx, REG_is_none, REG_esi, 0, 0, 0, REGOPT_VALUE);
    qv_gen_cls_all_memory(g.edt);
    EXPECT_EQ(REG_none, qv_gen_get_optreg(g.edt, REG_is_none, REG_ebp, -16, 0, 0, QV_CODE_iload));
    EXPECT_EQ(1, g.edt->ropt[REG_ecx].num);
}

TEST(Registers, LoadThroughTheSameRegisterIsNotCached)
{
    Gen g;
    claim_register(g.edt, REG_eax);
    MEM_DISP m = make_mem_disp(REG_eax, 4, 0, 0, REG_is_none);
    CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &m);
    // The load overwrites its own base register, so the address it used no longer exists in eax
    // afterwards.
    EXPECT_EQ(REG_eax, load_operand_to_register(g.edt, &g.code, &g.cp, e, REG_eax, QV_CODE_iload));
    // eax now holds [old eax + 4]; a new [eax + 4] is another location.
    EXPECT_EQ(0, regopt_find(g.edt, REG_eax, REG_is_none, REG_eax, 4, 0, 0, QV_CODE_iload));
}

TEST(Registers, NoCacheWithQvnr)
{
    Gen g;
    g.edt->no_reg_opt = 1;
    // With the cache switched off, the repeated identical call also returns 1, and the lookup that
    // follows finds nothing.
    EXPECT_EQ(1, qv_gen_set_regopt(g.edt, g.cp, REG_eax, REG_is_none, REG_ebp, -4, 0, 0, QV_CODE_iload));
    EXPECT_EQ(1, qv_gen_set_regopt(g.edt, g.cp, REG_eax, REG_is_none, REG_ebp, -4, 0, 0, QV_CODE_iload));
    EXPECT_EQ(REG_none, qv_gen_get_optreg(g.edt, REG_is_none, REG_ebp, -4, 0, 0, QV_CODE_iload));
}

TEST(Registers, EightSimultaneousValuesSpillAndReloadCorrectly)
{
    // push ebp; mov ebp, esp; sub esp, 64; push ebx; push esi; push edi;
    // eight values 10^k in registers (spilling as needed), summed;
    // pop edi; pop esi; pop ebx; mov esp, ebp; pop ebp; ret
    Gen g;
    // The area has to match the 64 bytes that the prologue below subtracts from esp, or the spill
    // slots would overlap the saved registers.
    g.edt->reg_autolen = 64;
    g.bytes({ 0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x40, 0x53, 0x56, 0x57 });
    // Powers of ten give each value its own decimal digit, so a value lost or added twice shows as
    // a wrong digit in 11111111.
    int value = 1;
    for (int k = 0; k < 8; k++, value *= 10) {
        int r = alloc_register(g.edt, &g.code, &g.cp);
        // The opcode 0xB8 plus the register number is a mov with a 32-bit immediate.
        emit_byte(&g.cp, 0xB8 + r);
        emit_dword(&g.cp, value);
        // The raw mov bypassed the cache, which may still link r to an earlier content, such as
        // the slot it was just spilled to.
        CLS_A_OPTREG(g.edt, r);
        g.reg_value(r);
    }
    // Eight values cannot fit into six registers, so some of them must have gone to temporary
    // slots.
    EXPECT_GT(g.edt->reg_autopos, 0);
    EXPECT_EQ(64, g.edt->reg_autolen);
    int acc = -1;
    // n is the top entry on each pass, as one entry is dropped every time.
    for (int n = g.edt->regCnt - 1; n >= 0; n--) {
        CPU_REGISTER *e = fetch_operand(g.edt, &g.code, &g.cp, n, 1);
        // A spilled value comes back as an entry with a pending load and has to be read from its
        // slot; a value still in a register is used where it is.
        int r = e->aload ? load_operand_to_register(g.edt, &g.code, &g.cp, e, REG_none, e->aload)
                         : address_operand_to_register(g.edt, &g.code, &g.cp, e, REG_none);
        drop_operand(g.edt);
        if (acc < 0) {
            acc = r;
        } else {
            emit_reg_reg(&g.cp, 0x03, acc, r);
            // The addition changes acc, so the cache must forget that it equals, for example, the
            // slot it was reloaded from.
            CLS_A_OPTREG(g.edt, acc);
            // Giving r back leaves a free register for reloading the next spilled value.
            release_register(g.edt, r);
        }
    }
    emit_mov_reg_reg(g.edt, &g.cp, REG_eax, acc);
    // The pops mirror the pushes of the prologue and need esp where those left it, so they come
    // before esp is reset from ebp.
    g.bytes({ 0x5F, 0x5E, 0x5B, 0x8B, 0xE5, 0x5D, 0xC3 });
    EXEC_BLOCK blk = exec_copy(g.code.buf, (int)(g.cp - (unsigned char *)g.code.buf));
    THUNK_CALL c = {};
    thunk_call(blk.base, &c);
    EXPECT_EQ(11111111u, c.outEax);
    EXPECT_TRUE(c.savedOk);
    exec_free(&blk);
}

TEST(Registers, AddressFormsIntoRegisters)
{
    // The routine under test computes an address and does not read memory at it. The table runs
    // from forms that need no instruction, through shl and add in place, to lea into a new
    // register.
    struct Case {
        const char *what;
        MEM_DISP m;
        std::vector<int> bytes;
        int globalFixups;
    } cases[] = {
        { "global address: mov imm32 with a fix-up", make_mem_disp(REG_noreg, 0x40, 0, 0, REG_is_global),
          { 0xB8, 0x40, 0x00, 0x00, 0x00 }, 1 },
        { "index times 4: shl", make_mem_disp(REG_none, 0, 4, REG_edx, REG_is_none), { 0xC1, 0xE2, 0x02 }, 0 },
        { "index times 2: shl by 1", make_mem_disp(REG_none, 0, 2, REG_edx, REG_is_none), { 0xD1, 0xE2 }, 0 },
        { "base plus index: add", make_mem_disp(REG_edx, 0, 1, REG_ecx, REG_is_none), { 0x03, 0xD1 }, 0 },
        { "bare register: nothing", make_mem_disp(REG_edx, 0, 0, 0, REG_is_none), {}, 0 },
        { "local address: lea", make_mem_disp(REG_ebp, -8, 0, 0, REG_is_none), { 0x8D, 0x45, 0xF8 }, 0 },
        { "indexed global: lea with a fix-up", make_mem_disp(REG_noreg, 0x40, 4, REG_edx, REG_is_global),
          { 0x8D, 0x04, 0x95, 0x40, 0x00, 0x00, 0x00 }, 1 },
    };
    for (const Case &c : cases) {
        Gen g;
        // The special values for a missing base are not register numbers and must not be claimed.
        // A factor of 0 likewise means that the index register field is unused.
        if (c.m.basreg < REG_max)
            claim_register(g.edt, c.m.basreg);
        if (c.m.factor)
            claim_register(g.edt, c.m.facreg);
        CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &c.m);
        unsigned char *mk = g.mark();
        int r = address_operand_to_register(g.edt, &g.code, &g.cp, e, REG_none);
        EXPECT_EQ(c.bytes, g.since(mk)) << c.what << ": " << hex(g.since(mk));
        // A global address is known only after linking, so its displacement must be recorded for a
        // fix-up; a local one needs none.
        EXPECT_EQ(c.globalFixups, g.edt->global_addrCnt) << c.what;
        EXPECT_EQ(1, g.edt->regsta[r]) << c.what;
        int busy = 0;
        for (int k = 0; k < REG_max; k++)
            busy += g.edt->regsta[k];
        // Adding ecx to edx leaves the result in edx, so ecx has to be released; otherwise it
        // would stay busy with no entry to free it.
        EXPECT_EQ(1, busy) << c.what << ": only the result stays busy";
    }
}

TEST(Registers, StringMoveKeepsEsiEdiAndAReservedEcx)
{
    static uint32_t src[3] = { 1, 2, 3 };
    static uint32_t dst[4] = { 9, 9, 9, 9 };
    Gen g;
    g.edt->using_ecx = ECX_THIS_ALWAYS;
    MEM_DISP ms = make_mem_disp(REG_noreg, (int)(uintptr_t)src, 0, 0, REG_is_none);
    MEM_DISP md = make_mem_disp(REG_noreg, (int)(uintptr_t)dst, 0, 0, REG_is_none);
    CPU_REGISTER *s = push_operand(g.edt, OPND_VALUE, &ms);
    CPU_REGISTER *d = push_operand(g.edt, OPND_VALUE, &md);
    prepare_string_move(g.edt, &g.code, &g.cp, s, d);
    // The count 3 is loaded into ecx and rep movsd copies three dwords, leaving ecx at 0. These
    // bytes have to stand between the two calls, after esi and edi are set up and before the old
    // registers are restored.
    g.bytes({ 0xB9, 3, 0, 0, 0, 0xF3, 0xA5 });
    finish_string_move(g.edt, &g.cp, NULL);
    // Copying ecx to eax makes the restored value visible to the test.
    g.bytes({ 0x8B, 0xC1, 0xC3 });   // mov eax, ecx; ret
    EXEC_BLOCK blk = exec_copy(g.code.buf, (int)(g.cp - (unsigned char *)g.code.buf));
    THUNK_CALL c = {};
    c.ecx = 0x7E7E7E7Eu;
    thunk_call(blk.base, &c);
    EXPECT_TRUE(c.savedOk);
    EXPECT_EQ(0x7E7E7E7Eu, c.outEax) << "ecx kept";
    EXPECT_EQ(0u, (unsigned)memcmp(src, dst, 12));
    // The fourth dword is a guard: a copy that ran one element too far would overwrite the 9.
    EXPECT_EQ(9u, dst[3]);
    exec_free(&blk);
}

TEST(Registers, ImmediatesAndTemporarySlots)
{
    // Zero is made by xor of the register with itself, which is shorter than a mov; the other rows
    // use the mov that fits the operand size.
    struct Case {
        int value, size, r;
        std::vector<int> bytes;
    } imm[] = {
        { 0, 4, REG_ecx, { 0x33, 0xC9 } },
        { 5, 4, REG_edx, { 0xBA, 0x05, 0x00, 0x00, 0x00 } },
        { 0x7F, 1, REG_ebx, { 0xB3, 0x7F } },
        { 0x1234, 2, REG_eax, { 0x66, 0xB8, 0x34, 0x12 } },
    };
    for (const Case &c : imm) {
        Gen g;
        unsigned char *mk = g.mark();
        EXPECT_EQ(c.r, load_immediate_to_register(g.edt, &g.code, &g.cp, c.value, c.size, c.r));
        EXPECT_EQ(c.bytes, g.since(mk)) << hex(g.since(mk));
        EXPECT_EQ(1, g.edt->regsta[c.r]);
    }
    // A register and a zero high word; a pair; both released.
    Gen g;
    // At 200 bytes the offsets no longer fit a signed byte, so the expected stores carry 32-bit
    // displacements.
    g.edt->reg_autolen = 200;
    claim_register(g.edt, REG_eax);
    claim_register(g.edt, REG_edx);
    unsigned char *mk = g.mark();
    // With no high register the upper half is stored as constant 0 at -196, so the slot can be
    // read back as a full 64-bit value.
    EXPECT_EQ(-200, spill_to_temp(g.edt, &g.code, &g.cp, REG_eax, REG_none));
    EXPECT_EQ((std::vector<int>{ 0x89, 0x85, 0x38, 0xFF, 0xFF, 0xFF, 0xC7, 0x85, 0x3C, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }),
              g.since(mk)) << hex(g.since(mk));
    EXPECT_EQ(0, g.edt->regsta[REG_eax]);
    // The spill released eax, so it has to be claimed again before it can be spilled as part of a
    // pair.
    claim_register(g.edt, REG_eax);
    mk = g.mark();
    // The first slot took 8 bytes, so this one starts at -200 + 8 = -192 and the high half goes to
    // -188.
    EXPECT_EQ(-192, spill_to_temp(g.edt, &g.code, &g.cp, REG_eax, REG_edx));
    EXPECT_EQ((std::vector<int>{ 0x89, 0x85, 0x40, 0xFF, 0xFF, 0xFF, 0x89, 0x95, 0x44, 0xFF, 0xFF, 0xFF }), g.since(mk))
        << hex(g.since(mk));
    EXPECT_EQ(0, g.edt->regsta[REG_eax]);
    EXPECT_EQ(0, g.edt->regsta[REG_edx]);
    EXPECT_EQ(16, g.edt->reg_autopos);
    // The spilled slot is cached: reloading it into eax needs no load.
    EXPECT_EQ(REG_eax, qv_gen_get_optreg(g.edt, REG_is_none, REG_ebp, -192, 0, 0, QV_CODE_iload));
}
