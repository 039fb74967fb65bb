// Loads: bit-field extraction run against host extraction, pointer chains,
// 64-bit operands into edx:eax, and forced evaluation.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "backend/loads.h"
#include "backend/registers.h"
#include "backend/encoder.h"
#include "backend/runtime_routines.h"
#include "exec_harness.h"

namespace {

// Emits load sequences into a buffer, then either compares the bytes or runs the code and compares
// edx:eax with values worked out in C++. A test pushes an operand entry, calls the load routine
// under test, which advances cp as it emits, and calls finish last, because that closes the code
// and makes the executable copy. Operands often name static objects by absolute address, so the
// generated code reads real memory. The context in edt carries the operand stack and the register
// busy counts between calls, which is why each case uses a fresh Gen.
struct Gen {
    QVPP *edt;
    QV_BUFFER code;
    unsigned char *cp;
    EXEC_BLOCK block;
    Gen()
    {
        edt = test_context_new();
        code.len = 8192;
        code.cnt = 0;
        code.buf = (char *)calloc(1, (size_t)code.len);
        cp = (unsigned char *)code.buf;
        // Some tests never call finish, so the destructor would otherwise pass an uninitialised
        // pointer to exec_free.
        block.base = NULL;
    }
    ~Gen()
    {
        exec_free(&block);
        free(code.buf);
        test_context_free(edt);
    }
    // The address goes into the displacement with no base register, which works because pointers
    // fit in an int here. With aload 0 the entry stands for the address itself; otherwise it is a
    // load still to be done.
    CPU_REGISTER *absolute(const void *p, int aload)
    {
        MEM_DISP m = make_mem_disp(REG_noreg, (int)(uintptr_t)p, 0, 0, REG_is_none);
        CPU_REGISTER *e = push_operand(edt, OPND_VALUE, &m);
        e->aload = (unsigned char)aload;
        return e;
    }
    // ret, the run-time routines behind it, loaded.
    void *finish()
    {
        // This ret has to come before the routines are appended, or the tested code would run on
        // into them.
        emit_byte(&cp, 0xC3);
        // The length is stored first because emit_runtime_routines receives the buffer but not cp.
        code.cnt = code_position(&code, cp);
        EXPECT_EQ(1, emit_runtime_routines(edt, &code));
        block = exec_copy(code.buf, code.cnt);
        // Relocation works on the copy, whose final address is known only after exec_copy.
        exec_relocate(&block, edt, edt->qv_staticDataPtr);
        return block.base;
    }
};

// Returns both halves, and callers that expect 32 bits cast the upper one away, since edx need not
// mean anything for them. A nonzero x87 depth would mean the code left a value on the
// floating-point stack.
uint64_t run(void *code)
{
    THUNK_CALL c = {};
    thunk_call(code, &c);
    EXPECT_TRUE(c.savedOk);
    EXPECT_EQ(0, c.x87Depth);
    return ((uint64_t)c.outEdx << 32) | c.outEax;
}

// A bit-field load of the word at p, its value in eax (or edx:eax).
uint64_t extract(const void *p, int op, int pos, int len, std::vector<int> *bytes = NULL)
{
    Gen g;
    CPU_REGISTER *e = g.absolute(p, op);
    // Position and length share one field: position 3 with length 4 is stored as 3 | 4 << 8 =
    // 0x403.
    e->size = pos | (len << 8);
    e = fetch_operand(g.edt, &g.code, &g.cp, 0, 1);
    // A 32-bit field may end in any register and is moved to eax, where run reads it. A 64-bit
    // field has to be in edx:eax already.
    if (e->type == OPND_VALUE)
        emit_mov_reg_reg(g.edt, &g.cp, REG_eax, e->meq.basreg);
    else
        EXPECT_TRUE(e->meq.basreg == REG_eax && e->meq.highreg == REG_edx);
    // The bytes are taken before finish, so the ret and the routines are not part of the
    // comparison.
    if (bytes)
        bytes->assign((unsigned char *)g.code.buf, g.cp);
    return run(g.finish());
}

}  // namespace

TEST(Loads, BitFieldsMatchHostExtraction)
{
    static uint32_t words32[3] = { 0x89ABCDEFu, 0x76543210u, 0xFFFFFFFFu };
    static uint64_t words64[2] = { 0x89ABCDEF01234567ULL, 0x0123456789ABCDEFULL };
    const int fields32[][2] = { { 3, 4 }, { 0, 8 }, { 8, 8 }, { 0, 32 }, { 4, 12 }, { 12, 4 }, { 0, 1 },
                                { 31, 1 }, { 5, 20 }, { 16, 16 }, { 20, 12 }, { 7, 9 } };
    // The fields lie in the low half, in the high half, or across the border such as bits 10 to
    // 59, and two of them hold a single bit.
    const int fields64[][2] = { { 0, 64 }, { 40, 20 }, { 3, 4 }, { 32, 32 }, { 0, 1 }, { 63, 1 }, { 10, 50 } };
    for (uint32_t &w : words32) {
        for (auto &f : fields32) {
            int p = f[0], n = f[1], g = p + n;
            // A full-width field needs its own case because shifting a 32-bit 1 by 32 is
            // undefined.
            uint32_t mask = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
            // The left shift brings the top bit of the field to bit 31 and the arithmetic right
            // shift spreads it. For 0x89ABCDEF at position 3, length 4, the field is 1101: 13
            // unsigned and -3 signed.
            int32_t s = (int32_t)(w << (32 - g)) >> (32 - n);
            EXPECT_EQ((uint32_t)s, (uint32_t)extract(&w, QV_CODE_bitiload, p, n)) << std::hex << w << " " << p << "/" << n;
            EXPECT_EQ((w >> p) & mask, (uint32_t)extract(&w, QV_CODE_bituiload, p, n)) << std::hex << w << " " << p << "/" << n;
        }
    }
    for (uint64_t &w : words64) {
        for (auto &f : fields64) {
            int p = f[0], n = f[1], g = p + n;
            uint64_t mask = n == 64 ? ~0ULL : (1ULL << n) - 1;
            int64_t s = (int64_t)(w << (64 - g)) >> (64 - n);
            EXPECT_EQ((uint64_t)s, extract(&w, QV_CODE_bitlload, p, n)) << std::hex << w << " " << p << "/" << n;
            EXPECT_EQ((w >> p) & mask, extract(&w, QV_CODE_bitulload, p, n)) << std::hex << w << " " << p << "/" << n;
        }
    }
}

TEST(Loads, BitFieldsUseTheNarrowestLoad)
{
    static uint32_t w = 0x12345678u;
    uint32_t a = (uint32_t)(uintptr_t)&w;
    std::vector<int> b;
    // pos 3 len 4: mov al, [w]; shl al, 1; sar al, 4; movsx eax, al
    extract(&w, QV_CODE_bitiload, 3, 4, &b);
    // The left shift is 8 - (3 + 4) = 1 and the right shift 8 - 4 = 4. The low byte 0x78 becomes
    // 0xF0 and then 0xFF, so the field is -1.
    std::vector<int> expect = { 0xA0, (int)(a & 0xFF), (int)((a >> 8) & 0xFF), (int)((a >> 16) & 0xFF), (int)(a >> 24),
                                0xD0, 0xE0, 0xC0, 0xF8, 0x04, 0x0F, 0xBE, 0xC0 };
    EXPECT_EQ(expect, b);
    // pos 8 len 8: a 16-bit load, 66 sar ax, 8, movsx eax, ax
    extract(&w, QV_CODE_bitiload, 8, 8, &b);
    // Six bytes are the load with its prefix and 32-bit address. The field already ends at bit 15,
    // so the remaining seven need no left shift.
    ASSERT_EQ(13u, b.size());
    EXPECT_EQ((std::vector<int>{ 0x66, 0xC1, 0xF8, 0x08, 0x0F, 0xBF, 0xC0 }), std::vector<int>(b.begin() + 6, b.end()));
    // pos 0 len 32 unsigned: only the load
    extract(&w, QV_CODE_bituiload, 0, 32, &b);
    EXPECT_EQ(5u, b.size());
    // pos 0 len 64 unsigned: only the two loads
    static uint64_t q = 5;
    extract(&q, QV_CODE_bitulload, 0, 64, &b);
    // Loading eax from an absolute address takes 5 bytes and loading edx takes 6.
    EXPECT_EQ(11u, b.size());
}

TEST(Loads, PointerToPointerBecomesOneLoadAndAPendingOne)
{
    static int target = 4242;
    static int *p1 = &target;
    static int **p2 = &p1;
    Gen g;
    CPU_REGISTER *e = g.absolute(&p2, 0);
    // The three loads yield p2, then p1, then 4242. After the fetch the count is 0 and the last
    // load is left pending in aload, to be done by load_operand_to_register.
    e->iload = 3;       // ***(&p2)
    e = fetch_operand(g.edt, &g.code, &g.cp, 0, 1);
    EXPECT_EQ(QV_CODE_iload, e->aload);
    EXPECT_EQ(0, e->iload);
    int r = load_operand_to_register(g.edt, &g.code, &g.cp, e, REG_none, QV_CODE_iload);
    emit_mov_reg_reg(g.edt, &g.cp, REG_eax, r);
    EXPECT_EQ(4242u, (uint32_t)run(g.finish()));
}

TEST(Loads, Int64IntoEdxEax)
{
    // A pair held in (edx, eax) is one xchg.
    {
        Gen g;
        claim_register(g.edt, REG_eax);
        claim_register(g.edt, REG_edx);
        // The low half is in edx and the high half in eax, the reverse of what is wanted. A plain
        // move would overwrite one half, so the halves have to be exchanged.
        MEM_DISP m = make_mem_disp(REG_edx, 0, 0, REG_eax, REG_is_none);
        CPU_REGISTER *e = push_operand(g.edt, OPND_PAIR, &m);
        load_int64_to_edx_eax(g.edt, &g.code, &g.cp, e);
        EXPECT_EQ(1, (int)(g.cp - (unsigned char *)g.code.buf));
        EXPECT_EQ(0x92, (unsigned char)g.code.buf[0]);
        EXPECT_EQ(OPND_PAIR, e->type);
        EXPECT_EQ(1, g.edt->regsta[REG_eax]);
        EXPECT_EQ(1, g.edt->regsta[REG_edx]);
    }
    // Constants, and memory addressed through eax and edx (base eax with
    // index edx): both halves are right.
    {
        Gen g;
        MEM_DISP m = make_mem_disp(REG_none, 0, 0, 0, REG_is_none);
        CPU_REGISTER *e = push_operand(g.edt, OPND_CONST64, &m);
        // The halves differ, 0 below and 1 above, so a swapped result would be noticed.
        operand_set_const64(e, 0x0000000100000000LL);
        load_int64_to_edx_eax(g.edt, &g.code, &g.cp, e);
        EXPECT_EQ(0x0000000100000000ULL, run(g.finish()));
    }
    static int64_t table[4] = { 0, 0x1122334455667788LL, 0, 0 };
    {
        Gen g;
        // eax = table, edx = 1: [eax + edx*8]
        int a = load_immediate_to_register(g.edt, &g.code, &g.cp, (int)(uintptr_t)table, 4, REG_eax);
        int d = load_immediate_to_register(g.edt, &g.code, &g.cp, 1, 4, REG_edx);
        MEM_DISP m = make_mem_disp(a, 0, 8, d, REG_is_none);
        CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &m);
        // Both target registers form the address, so the first load must not destroy what the
        // second one needs. Scale 8 with index 1 selects table[1], and afterwards each register
        // must be busy exactly once.
        load_int64_to_edx_eax(g.edt, &g.code, &g.cp, e);
        EXPECT_EQ(1, g.edt->regsta[REG_eax]);
        EXPECT_EQ(1, g.edt->regsta[REG_edx]);
        EXPECT_EQ(0x1122334455667788ULL, run(g.finish()));
    }
    {
        Gen g;
        // base edx, index eax
        int d = load_immediate_to_register(g.edt, &g.code, &g.cp, (int)(uintptr_t)table, 4, REG_edx);
        int a = load_immediate_to_register(g.edt, &g.code, &g.cp, 1, 4, REG_eax);
        MEM_DISP m = make_mem_disp(d, 0, 8, a, REG_is_none);
        CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &m);
        load_int64_to_edx_eax(g.edt, &g.code, &g.cp, e);
        EXPECT_EQ(0x1122334455667788ULL, run(g.finish()));
    }
    {
        Gen g;
        // base eax only: edx is loaded first
        int a = load_immediate_to_register(g.edt, &g.code, &g.cp, (int)(uintptr_t)(table + 1), 4, REG_eax);
        MEM_DISP m = make_mem_disp(a, 0, 0, 0, REG_is_none);
        CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &m);
        // The high half at offset 4 is read while eax still holds the address; the load into eax
        // can then overwrite it.
        load_int64_to_edx_eax(g.edt, &g.code, &g.cp, e);
        EXPECT_EQ(1, g.edt->regsta[REG_eax]);
        EXPECT_EQ(0x1122334455667788ULL, run(g.finish()));
    }
}

TEST(Loads, EvaluateOnlyWhenTheEntryUsesTheRegister)
{
    Gen g;
    MEM_DISP m = make_mem_disp(REG_ebp, -8, 0, 0, REG_is_none);
    CPU_REGISTER *e = push_operand(g.edt, OPND_VALUE, &m);
    e->aload = QV_CODE_iload;
    // The entry is addressed through ebp, so asking about ebx emits nothing and leaves the load
    // pending.
    evaluate_operand(g.edt, &g.code, &g.cp, 0, REG_ebx);
    EXPECT_EQ((unsigned char *)g.code.buf, g.cp);
    EXPECT_EQ(QV_CODE_iload, e->aload);
    // Now the register in question is the base, so the load is done: three bytes bring the value
    // into eax and aload is cleared.
    evaluate_operand(g.edt, &g.code, &g.cp, 0, REG_ebp);
    EXPECT_EQ(0, e->aload);
    EXPECT_EQ(REG_eax, e->meq.basreg);
    EXPECT_EQ(3, (int)(g.cp - (unsigned char *)g.code.buf));
}
