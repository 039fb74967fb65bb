// Run-time routines: emission once per kind in first-use order, patched call
// sites, and the routines run against host-computed results.
#include <gtest/gtest.h>
#include <float.h>
#include <stdlib.h>
#include <string.h>
#include "backend/runtime_routines.h"
#include "backend/encoder.h"
#include "exec_harness.h"

namespace {

// A code buffer of one jump per routine kind (in the order given), the
// routines emitted behind them, loaded into an executable block.
struct RoutineImage {
    // Owned here together with code.buf and block, and released by the destructor. The context
    // holds the recorded sites that emission patches and is also handed to exec_relocate, so it
    // has to live through the whole constructor.
    QVPP *edt;
    QV_BUFFER code;
    EXEC_BLOCK block;
    // Offset of the jump for a kind, counted from the start of the code, or -1 for a kind not
    // given to the constructor. at() adds it unchecked, so a test may ask just for kinds it passed
    // in.
    int entry[QV_HELPER_COUNT];

    explicit RoutineImage(const int *kinds, int n)
    {
        edt = test_context_new();
        memset(&code, 0, sizeof code);
        // The capacity is fixed. The thirteen lengths expected in the first test add up to 891
        // bytes and thirteen five-byte jumps to 65, so 956 of the 4096 bytes are used.
        code.len = 4096;
        code.buf = (char *)calloc(1, (size_t)code.len);
        unsigned char *cp = (unsigned char *)code.buf;
        for (int k = 0; k < QV_HELPER_COUNT; k++)
            entry[k] = -1;
        for (int i = 0; i < n; i++) {
            entry[kinds[i]] = code_position(&code, cp);
            // 0xE9 is jmp with a 32-bit displacement. Unlike a call it pushes nothing, so the
            // routine finds its arguments where thunk_call put them and returns straight to the
            // thunk.
            emit_byte(&cp, 0xE9);
            // The site is the operand behind the opcode, so its position has to be taken before
            // emit_dword moves cp on. The operand carries the kind number until
            // emit_runtime_routines replaces it with the displacement.
            qv_set_self_funpos(edt, code_position(&code, cp));
            emit_dword(&cp, kinds[i]);
        }
        // The routines are appended at cnt, so it must stand behind the last jump before they are
        // emitted.
        code.cnt = code_position(&code, cp);
        EXPECT_EQ(1, emit_runtime_routines(edt, &code));
        // The copy is made after patching. Jumps and routines move together, so the relative
        // displacements stay right at the new address; what depends on the load address is left to
        // exec_relocate.
        block = exec_copy(code.buf, code.cnt);
        exec_relocate(&block, edt, edt->qv_staticDataPtr);
    }
    ~RoutineImage()
    {
        exec_free(&block);
        free(code.buf);
        test_context_free(edt);
    }
    // Gives the address of the jump to the routine, not of the routine itself, so a call through
    // it also tests the patched displacement.
    void *at(int kind) { return block.base + entry[kind]; }
};

// Names thirteen different kinds, so an image built from this list has an entry for each of them.
// The order is that of the jumps and thereby of the emitted routines.
const int all_kinds[QV_HELPER_COUNT] = {
    QV_HELPER_ALLDIV, QV_HELPER_ALLMUL, QV_HELPER_FTOL, QV_HELPER_ALLSHL, QV_HELPER_AULLSHR,
    QV_HELPER_ALLSHR, QV_HELPER_ALLREM, QV_HELPER_AULLREM, QV_HELPER_AULLDIV, QV_HELPER_UL2D,
    QV_HELPER_ALLOCA, QV_HELPER_SETJMP, QV_HELPER_LONGJMP,
};

// A 64-bit result comes back in edx:eax. The high half is widened before the shift, because
// shifting a 32-bit value by 32 is undefined; edx 1 and eax 2 give 0x100000002.
uint64_t pair(const THUNK_CALL &c) { return ((uint64_t)c.outEdx << 32) | c.outEax; }

// Calls a 16-byte-argument routine (left, right) and checks the convention.
uint64_t call_binary(RoutineImage &img, int kind, uint64_t a, uint64_t b)
{
    // Low half first and left operand first, which is how two 64-bit stack arguments lie in memory
    // on a little-endian machine.
    uint32_t args[4] = { (uint32_t)a, (uint32_t)(a >> 32), (uint32_t)b, (uint32_t)(b >> 32) };
    THUNK_CALL c = {};
    c.args = args;
    c.argCount = 4;
    thunk_call(img.at(kind), &c);
    // The routine removes its own four dwords with its return. The checks after it cover the
    // callee-saved registers, the direction flag and an x87 stack that must be left empty.
    EXPECT_EQ(16, c.calleePopped);
    EXPECT_TRUE(c.savedOk);
    EXPECT_TRUE(c.directionClear);
    EXPECT_EQ(0, c.x87Depth);
    return pair(c);
}

// The shift routines take the value in edx:eax and the count in cl, with nothing on the stack,
// hence the zero expected for calleePopped.
uint64_t call_shift(RoutineImage &img, int kind, uint64_t v, int count)
{
    THUNK_CALL c = {};
    c.eax = (uint32_t)v;
    c.edx = (uint32_t)(v >> 32);
    // The upper 24 bits are filled with junk, so a routine that looked at more than cl would see a
    // huge count. A count of 1 arrives as 0xABCDEF01.
    c.ecx = 0xABCDEF00u | (uint32_t)(count & 0xFF);
    thunk_call(img.at(kind), &c);
    EXPECT_EQ(0, c.calleePopped);
    EXPECT_TRUE(c.savedOk);
    return pair(c);
}

}  // namespace

TEST(RuntimeRoutines, EmittedOnceInFirstUseOrderWithExactLengths)
{
    // Indexed by the numeric value of the kind, which is not the order of all_kinds.
    static const int expected[QV_HELPER_COUNT] = { 39, 31, 31, 33, 178, 117, 52, 170, 104, 28, 47, 27, 34 };
    for (int k = 0; k < QV_HELPER_COUNT; k++)
        EXPECT_EQ(expected[k], runtime_routine_length(k)) << runtime_routine_name(k);

    // alldiv used first, then allmul, alldiv again: two routines, in that order.
    QVPP *edt = test_context_new();
    QV_BUFFER code = { (char *)calloc(1, 2048), 0, 2048 };
    unsigned char *cp = (unsigned char *)code.buf;
    int kinds[4] = { QV_HELPER_ALLDIV, QV_HELPER_ALLMUL, QV_HELPER_ALLDIV, QV_HELPER_ALLDIV };
    int sites[4];
    for (int i = 0; i < 4; i++) {
        qv_call_selfFunc(edt, &code, &cp, kinds[i]);
        // The operand is the last thing the call emits, so it starts four bytes before the current
        // position.
        sites[i] = code_position(&code, cp) - 4;
    }
    // An absolute slot naming longjmp (the address of the routine taken).
    int slot = code_position(&code, cp);
    // The sign tells the two sorts of site apart: a positive position is a relative operand, a
    // negated one an absolute slot. The slot lies behind the calls, so its position is not 0 and
    // the sign is not lost.
    qv_set_self_funpos(edt, -slot);
    emit_dword(&cp, QV_HELPER_LONGJMP);
    code.cnt = code_position(&code, cp);
    int end = code.cnt;
    ASSERT_EQ(1, emit_runtime_routines(edt, &code));
    // Five sites name three kinds, so three records are expected: alldiv, allmul, then longjmp.
    ASSERT_EQ(3, edt->funcasm_cnt);
    EXPECT_EQ(end, edt->funcasm_ptr[0].function_pos);
    EXPECT_EQ(170, edt->funcasm_ptr[0].function_len);
    EXPECT_EQ(end + 170, edt->funcasm_ptr[1].function_pos);
    EXPECT_EQ(52, edt->funcasm_ptr[1].function_len);
    EXPECT_EQ(end + 170 + 52, edt->funcasm_ptr[2].function_pos);
    EXPECT_EQ(end + 170 + 52 + 34, code.cnt);
    EXPECT_GT(edt->funcasm_ptr[0].function_RetParapos, 0);
    for (int i = 0; i < 4; i++) {
        // A displacement counts from the end of its operand. With five-byte calls the first site
        // is 1 and end is 24, so the first call holds 24 - 5 = 19 and the second, at site 6, holds
        // 194 - 10 = 184.
        int target = kinds[i] == QV_HELPER_ALLDIV ? end : end + 170;
        EXPECT_EQ(0xE8, (unsigned char)code.buf[sites[i] - 1]);
        EXPECT_EQ(target - (sites[i] + 4), QV_vm_get_int((unsigned char *)code.buf + sites[i])) << i;
    }
    // The slot holds an offset from the start of the code, 170 + 52 behind end, and no
    // displacement. It still needs the load address added, which is why its position must also
    // turn up in switch_addrPtr.
    EXPECT_EQ(end + 222, QV_vm_get_int((unsigned char *)code.buf + slot));
    ASSERT_EQ(1, edt->switch_addrCnt);
    EXPECT_EQ(slot, edt->switch_addrPtr[0]);
    free(code.buf);
    test_context_free(edt);
}

TEST(RuntimeRoutines, NoSitesEmitsNothing)
{
    QVPP *edt = test_context_new();
    // The count starts at 10 rather than 0, so both an append and a reset would show.
    QV_BUFFER code = { (char *)calloc(1, 64), 10, 64 };
    EXPECT_EQ(1, emit_runtime_routines(edt, &code));
    EXPECT_EQ(10, code.cnt);
    EXPECT_EQ(0, edt->funcasm_cnt);
    free(code.buf);
    test_context_free(edt);
}

TEST(RuntimeRoutines, SiteWithBadKindIsAnInternalError)
{
    QVPP *edt = test_context_new();
    QV_BUFFER code = { (char *)calloc(1, 64), 8, 64 };
    // The kind is read back from the operand itself, so a number outside the range of kinds is
    // planted there. Position 1 leaves byte 0 for an opcode.
    QV_vm_set_int((unsigned char *)code.buf + 1, 77);
    qv_set_self_funpos(edt, 1);
    EXPECT_EQ(0, emit_runtime_routines(edt, &code));
    EXPECT_GT(edt->lineErr, 0);
    free(code.buf);
    test_context_free(edt);
}

TEST(RuntimeRoutines, MultiplyDivideRemainderMatchHost)
{
    RoutineImage img(all_kinds, QV_HELPER_COUNT);
    // INT64_MIN is left out because INT64_MIN / -1 overflows on the host; it is divided by 1
    // further down. Values on both sides of 2^32 give operands with an empty and a filled high
    // half.
    const int64_t values[] = {
        0, 1, -1, 2, -2, 7, -7, 3, 1000000007LL, -1000000007LL, 0x100000000LL, 0xFFFFFFFFLL,
        0x123456789ABCDEFLL, -0x123456789ABCDEFLL, INT64_MAX, INT64_MIN + 1, 0x7FFFFFFF00000001LL,
        0x80000000LL, 0x1FFFFFFFFLL,
    };
    for (int64_t a : values) {
        for (int64_t b : values) {
            uint64_t ua = (uint64_t)a, ub = (uint64_t)b;
            // The low 64 bits of a product are the same for signed and unsigned operands.
            // Multiplying unsigned lets the host wrap where signed overflow would be undefined.
            EXPECT_EQ(ua * ub, call_binary(img, QV_HELPER_ALLMUL, ua, ub)) << a << " * " << b;
            // Zero takes part as a factor, but dividing by it would trap on the host as well.
            if (b == 0)
                continue;
            EXPECT_EQ((uint64_t)(a / b), call_binary(img, QV_HELPER_ALLDIV, ua, ub)) << a << " / " << b;
            EXPECT_EQ((uint64_t)(a % b), call_binary(img, QV_HELPER_ALLREM, ua, ub)) << a << " % " << b;
            EXPECT_EQ(ua / ub, call_binary(img, QV_HELPER_AULLDIV, ua, ub)) << ua << " /u " << ub;
            EXPECT_EQ(ua % ub, call_binary(img, QV_HELPER_AULLREM, ua, ub)) << ua << " %u " << ub;
        }
    }
    // The edge cases listed with the routines.
    EXPECT_EQ((uint64_t)-3, call_binary(img, QV_HELPER_ALLDIV, (uint64_t)-7, 2));
    // Division truncates toward zero and the remainder takes the sign of the dividend: -3 * 2 + -1
    // gives -7 back.
    EXPECT_EQ((uint64_t)-1, call_binary(img, QV_HELPER_ALLREM, (uint64_t)-7, 2));
    EXPECT_EQ(3u, call_binary(img, QV_HELPER_ALLDIV, (uint64_t)-7, (uint64_t)-2));
    EXPECT_EQ((uint64_t)INT64_MIN, call_binary(img, QV_HELPER_ALLDIV, (uint64_t)INT64_MIN, 1));
}

TEST(RuntimeRoutines, ShiftsMatchTheRoutineRules)
{
    RoutineImage img(all_kinds, QV_HELPER_COUNT);
    const uint64_t values[] = { 0, 1, 0x8000000000000000ULL, 0xFFFFFFFFFFFFFFF8ULL, 0x0123456789ABCDEFULL };
    const int counts[] = { 0, 1, 31, 32, 33, 63, 64, 70, 255 };
    for (uint64_t v : values) {
        for (int n : counts) {
            // C++ leaves shifts by 64 or more undefined, so those results are spelled out: zero
            // for the logical shifts, copies of the sign bit for the arithmetic one. A count of 70
            // must not act like 70 & 63 = 6.
            uint64_t shl = n >= 64 ? 0 : v << n;
            uint64_t shr = n >= 64 ? 0 : v >> n;
            uint64_t sar = n >= 64 ? (uint64_t)((int64_t)v >> 63) : (uint64_t)((int64_t)v >> n);
            EXPECT_EQ(shl, call_shift(img, QV_HELPER_ALLSHL, v, n)) << std::hex << v << " << " << std::dec << n;
            EXPECT_EQ(shr, call_shift(img, QV_HELPER_AULLSHR, v, n)) << std::hex << v << " >>u " << std::dec << n;
            EXPECT_EQ(sar, call_shift(img, QV_HELPER_ALLSHR, v, n)) << std::hex << v << " >> " << std::dec << n;
        }
    }
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFULL, call_shift(img, QV_HELPER_ALLSHR, (uint64_t)-8, 70));
    EXPECT_EQ(0u, call_shift(img, QV_HELPER_AULLSHR, (uint64_t)-8, 70));
}

TEST(RuntimeRoutines, FtolTruncatesAndKeepsTheControlWord)
{
    RoutineImage img(all_kinds, QV_HELPER_COUNT);
    // 2.7 tells truncation (2) from the default rounding (3). 1e10 and 4294967295.0 do not fit a
    // signed 32-bit result, and 9.2e18 lies just below 2^63.
    const double values[] = { 0.0, -2.7, 2.7, 2.5, -2.5, 1e10, -1e10, 4294967295.0, 9.2e18, -9.2e18, 0.999 };
    for (double d : values) {
        unsigned short before, after;
        // Truncating with the x87 unit may need another rounding mode. A mode left behind would
        // change later floating-point code, so the control word is compared around the call.
        asm volatile("fnstcw %0" : "=m"(before));
        THUNK_CALL c = {};
        c.loadSt0 = 1;
        c.st0In = d;
        thunk_call(img.at(QV_HELPER_FTOL), &c);
        asm volatile("fnstcw %0" : "=m"(after));
        EXPECT_EQ((uint64_t)(int64_t)d, pair(c)) << d;
        EXPECT_EQ(0, c.x87Depth) << d;
        EXPECT_TRUE(c.savedOk);
        EXPECT_EQ(before, after);
    }
    // ecx is kept.
    THUNK_CALL c = {};
    c.loadSt0 = 1;
    c.st0In = 5.0;
    c.ecx = 0x5A5A5A5Au;
    thunk_call(img.at(QV_HELPER_FTOL), &c);
    EXPECT_EQ(0x5A5A5A5Au, c.outEcx);
}

TEST(RuntimeRoutines, Ul2dConvertsUnsignedValues)
{
    RoutineImage img(all_kinds, QV_HELPER_COUNT);
    // From 2^63 up a signed 64-bit load sees a negative number, which has to be corrected by 2^64.
    // Doubles there are 2048 apart, so 0x8000000000000801 must round to 2^63 + 2048.
    const uint64_t values[] = { 0, 1, 0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL,
                                0x8000000000000801ULL, 12345678901234567ULL };
    for (uint64_t v : values) {
        uint32_t args[2] = { (uint32_t)v, (uint32_t)(v >> 32) };
        THUNK_CALL c = {};
        c.args = args;
        c.argCount = 2;
        thunk_call(img.at(QV_HELPER_UL2D), &c);
        EXPECT_EQ(8, c.calleePopped);
        // The result is handed back in st0, so one x87 register stays in use after the call.
        EXPECT_EQ(1, c.x87Depth);
        EXPECT_EQ((double)v, c.st0Out) << v;
        EXPECT_TRUE(c.savedOk);
    }
}

// Machine code of the tests below; the call sites name routines and are
// patched by emit_runtime_routines.
namespace {

// Builds one hand-written function. bytes() and qv_call_selfFunc append at cp, then finish() adds
// the routines, patches the calls and loads the result. Code starts at offset 0, so block.base is
// the address to call, valid after finish().
struct CodeImage {
    QVPP *edt;
    QV_BUFFER code;
    unsigned char *cp;
    EXEC_BLOCK block;
    CodeImage()
    {
        edt = test_context_new();
        code.len = 4096;
        code.cnt = 0;
        code.buf = (char *)calloc(1, (size_t)code.len);
        cp = (unsigned char *)code.buf;
        block.base = NULL;
    }
    ~CodeImage()
    {
        exec_free(&block);
        free(code.buf);
        test_context_free(edt);
    }
    void bytes(std::initializer_list<int> b)
    {
        for (int x : b)
            emit_byte(&cp, x);
    }
    void finish()
    {
        code.cnt = code_position(&code, cp);
        EXPECT_EQ(1, emit_runtime_routines(edt, &code));
        block = exec_copy(code.buf, code.cnt);
        exec_relocate(&block, edt, edt->qv_staticDataPtr);
    }
};

}  // namespace

TEST(RuntimeRoutines, AllocaLowersEspByTheCount)
{
    // push ebp; mov ebp, esp; mov eax, [ebp+8]; call alloca;
    // mov dword [esp], eax (the block is writable); mov eax, ebp; sub eax, esp;
    // mov esp, ebp; pop ebp; ret
    CodeImage img;
    img.bytes({ 0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08 });
    qv_call_selfFunc(img.edt, &img.code, &img.cp, QV_HELPER_ALLOCA);
    // Just before the alloca call esp equals ebp, so ebp - esp afterwards is exactly the amount
    // reserved. mov esp, ebp drops the block again before ebp is popped.
    img.bytes({ 0x89, 0x04, 0x24, 0x8B, 0xC5, 0x2B, 0xC4, 0x8B, 0xE5, 0x5D, 0xC3 });
    img.finish();
    // Multiples of 4 keep esp aligned. Sizes beyond 4096 span several pages, and Windows grows a
    // stack one guard page at a time, so the routine has to touch the pages in order.
    const uint32_t counts[] = { 4, 12, 4096, 8192, 10000, 65536 };
    for (uint32_t n : counts) {
        uint32_t args[1] = { n };
        THUNK_CALL c = {};
        c.args = args;
        c.argCount = 1;
        c.ecx = 0x77777777u;
        thunk_call(img.block.base, &c);
        EXPECT_EQ(n, c.outEax);
        EXPECT_EQ(0x77777777u, c.outEcx) << "alloca keeps ecx";
        EXPECT_TRUE(c.savedOk);
        EXPECT_EQ(0, c.calleePopped);
    }
}

TEST(RuntimeRoutines, SetjmpAndLongjmpRoundTrip)
{
    // f(buf, value): push ebx; mov ebx, [esp+8]; push ebx; call _setjmp; pop ecx;
    // test eax, eax; jne done; push dword [esp+12]; push ebx; call longjmp;
    // done: pop ebx; ret
    CodeImage img;
    img.bytes({ 0x53, 0x8B, 0x5C, 0x24, 0x08, 0x53 });
    qv_call_selfFunc(img.edt, &img.code, &img.cp, QV_HELPER_SETJMP);
    // The jne distance 0x0A covers the push of the value (4 bytes), the push of ebx (1) and the
    // longjmp call (5). After the jump esp is again that of the setjmp return, so the same pop ecx
    // removes the argument a second time.
    img.bytes({ 0x59, 0x85, 0xC0, 0x75, 0x0A, 0xFF, 0x74, 0x24, 0x0C, 0x53 });
    qv_call_selfFunc(img.edt, &img.code, &img.cp, QV_HELPER_LONGJMP);
    img.bytes({ 0x5B, 0xC3 });
    img.finish();
    const uint32_t values[] = { 0, 1, 7, 0xFFFFFFFFu };
    for (uint32_t v : values) {
        uint32_t buffer[6] = {};
        uint32_t args[2] = { (uint32_t)(uintptr_t)buffer, v };
        THUNK_CALL c = {};
        c.args = args;
        c.argCount = 2;
        thunk_call(img.block.base, &c);
        // A value of 0 must arrive as 1. Coming back as 0 it would take the longjmp path again,
        // without end.
        EXPECT_EQ(v == 0 ? 1u : v, c.outEax);
        EXPECT_TRUE(c.savedOk);
        EXPECT_EQ(0, c.calleePopped);
        // These patterns are what the registers hold on entry to the code. ebx has no such check
        // because it carries the buffer address by the time setjmp runs.
        EXPECT_EQ(0x44444444u, buffer[1]) << "ebp saved";
        EXPECT_EQ(0x22222222u, buffer[2]) << "esi saved";
        EXPECT_EQ(0x33333333u, buffer[3]) << "edi saved";
    }
}
