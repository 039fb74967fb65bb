// exec_harness.cpp - executable blocks, the checking call thunk, and the
// test context of the back-end tests.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "exec_harness.h"

extern "C" {
// Machine code goes from plain bytes to a checked call here: exec_copy places it in executable
// memory, exec_relocate turns the listed offsets into absolute addresses, and thunk_call runs it.
// Relocation adds the base in place, so it belongs once, between the copy and the call. thunk_call
// passes its inputs to the assembly through these globals and reads the results back from them, so
// one thunk call must finish before another begins.
uint32_t qv_tc_eax, qv_tc_ecx, qv_tc_edx, qv_tc_code, qv_tc_esp, qv_tc_esp_args, qv_tc_esp_after;
uint32_t qv_tc_out_eax, qv_tc_out_edx, qv_tc_out_ecx, qv_tc_saved_ok, qv_tc_flags, qv_tc_fsw;
uint32_t qv_tc_argc, qv_tc_args, qv_tc_fld;
double qv_tc_st_in, qv_tc_st_out;
void qv_tc_call(void);
}

// The thunk keeps its state in the globals above: the tests are single
// threaded, and the code under test may change every register.
asm(R"(
    .intel_syntax noprefix
    .text
    .globl _qv_tc_call
_qv_tc_call:
    push ebp
    push ebx
    push esi
    push edi
    mov [_qv_tc_esp], esp
    mov ecx, [_qv_tc_argc]
    mov edx, [_qv_tc_args]
1:  test ecx, ecx
    jz 2f
    dec ecx
    push dword ptr [edx + ecx*4]
    jmp 1b
2:  mov [_qv_tc_esp_args], esp
    cmp dword ptr [_qv_tc_fld], 0
    je 3f
    fld qword ptr [_qv_tc_st_in]
3:  mov ebx, 0x11111111
    mov esi, 0x22222222
    mov edi, 0x33333333
    mov ebp, 0x44444444
    mov eax, [_qv_tc_eax]
    mov ecx, [_qv_tc_ecx]
    mov edx, [_qv_tc_edx]
    call dword ptr [_qv_tc_code]
    mov [_qv_tc_esp_after], esp
    mov [_qv_tc_out_eax], eax
    mov [_qv_tc_out_edx], edx
    mov [_qv_tc_out_ecx], ecx
    pushfd
    pop eax
    mov [_qv_tc_flags], eax
    xor eax, eax
    cmp ebx, 0x11111111
    jne 4f
    cmp esi, 0x22222222
    jne 4f
    cmp edi, 0x33333333
    jne 4f
    cmp ebp, 0x44444444
    jne 4f
    inc eax
4:  mov [_qv_tc_saved_ok], eax
    cld
    fnstsw ax
    mov [_qv_tc_fsw], eax
    shr eax, 11
    and eax, 7
    jz 5f
    fstp qword ptr [_qv_tc_st_out]
5:  mov esp, [_qv_tc_esp]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax
)");

void thunk_call(void *code, THUNK_CALL *c)
{
    qv_tc_code = (uint32_t)(uintptr_t)code;
    qv_tc_eax = c->eax;
    qv_tc_ecx = c->ecx;
    qv_tc_edx = c->edx;
    qv_tc_argc = (uint32_t)c->argCount;
    qv_tc_args = (uint32_t)(uintptr_t)c->args;
    qv_tc_fld = (uint32_t)c->loadSt0;
    qv_tc_st_in = c->st0In;
    // The thunk stores here only when the x87 top is nonzero, so this makes st0Out 0 after a
    // callee that leaves the x87 stack empty.
    qv_tc_st_out = 0;
    qv_tc_call();
    c->outEax = qv_tc_out_eax;
    c->outEdx = qv_tc_out_edx;
    c->outEcx = qv_tc_out_ecx;
    // The first esp is taken right after the return, the second after the arguments are pushed. A
    // plain ret gives 0, a ret 8 gives 8; the thunk restores its own esp afterwards, so both are
    // fine for the caller.
    c->calleePopped = (int)(qv_tc_esp_after - qv_tc_esp_args);
    c->savedOk = (int)qv_tc_saved_ok;
    // Bit 10 of EFLAGS is the direction flag. The thunk saves the flags before its own cld, so
    // this is the state the callee left.
    c->directionClear = (qv_tc_flags & 0x400) == 0;
    int top = (int)((qv_tc_fsw >> 11) & 7);
    // The top starts at 0 and moves down with each load: one value left gives top 7, so depth 8 -
    // 7 = 1.
    c->x87Depth = top ? 8 - top : 0;
    c->st0Out = qv_tc_st_out;
    // Values beyond st0 would upset the next test.
    asm volatile("fninit");
}

EXEC_BLOCK exec_copy(const void *bytes, int size)
{
    EXEC_BLOCK b;
    b.size = size;
    // VirtualAlloc fails for a size of 0, so an empty block still asks for one byte. On failure
    // base is NULL while size keeps the requested value.
    b.base = (unsigned char *)VirtualAlloc(NULL, (SIZE_T)(size ? size : 1), MEM_COMMIT | MEM_RESERVE,
                                           PAGE_EXECUTE_READWRITE);
    if (b.base && size)
        memcpy(b.base, bytes, (size_t)size);
    return b;
}

void exec_free(EXEC_BLOCK *b)
{
    if (b->base)
        VirtualFree(b->base, 0, MEM_RELEASE);
    // With base cleared, a second exec_free does nothing.
    b->base = NULL;
}

static void add_base(unsigned char *p, uint32_t base)
{
    uint32_t v;
    // An address inside code can have any alignment, hence the memcpy in both directions.
    memcpy(&v, p, 4);
    v += base;
    memcpy(p, &v, 4);
}

void exec_relocate(EXEC_BLOCK *b, const QVPP *edt, const unsigned char *dataBase)
{
    for (int i = 0; i < edt->switch_addrCnt; i++) {
        int pos = edt->switch_addrPtr[i];
        // A negative entry -n opens a table of n consecutive 4-byte addresses, and the entry after
        // it is the offset of the first. So -3, 40 adjusts offsets 40, 44 and 48.
        if (pos < 0) {
            int n = -pos, first = edt->switch_addrPtr[++i];
            for (int k = 0; k < n; k++)
                add_base(b->base + first + 4 * k, (uint32_t)(uintptr_t)b->base);
        } else {
            add_base(b->base + pos, (uint32_t)(uintptr_t)b->base);
        }
    }
    for (int i = 0; i < edt->global_addrCnt; i++)
        add_base(b->base + edt->global_addrPtr[i], (uint32_t)(uintptr_t)dataBase);
}

QVPP *test_context_new(void)
{
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    edt->qv_hashptr = QV_hashInit(QV_HASHPTR_PRIME);
    edt->codeBit = 4;
    return edt;
}

void test_context_free(QVPP *edt)
{
    // test_context_new zeroes the whole context and free accepts NULL, so tables that were never
    // allocated need no check.
    free(edt->qv_hashptr);
    free(edt->qv_sTable);
    free(edt->global_addrPtr);
    free(edt->code_addrPtr);
    free(edt->switch_addrPtr);
    free(edt->innerFuncPtr);
    free(edt->funcasm_ptr);
    free(edt->funcpos_ptr);
    free(edt->qv_staticDataPtr);
    free(edt->pDataPos);
    free(edt->qv_addrPtr);
    free(edt->gloVariPtr);
    free(edt->qv_Errptr);
    free(edt->regp);
    free(edt->zmem.ptr);
    free(edt->self_func);
    free(edt->pdouble);
    free(edt->pfloat);
    free(edt);
}

std::string hex_bytes(const unsigned char *bytes, int size)
{
    std::string s;
    char t[4];
    for (int i = 0; i < size; i++) {
        snprintf(t, sizeof t, "%02X", bytes[i]);
        if (i)
            s += ' ';
        s += t;
    }
    return s;
}
