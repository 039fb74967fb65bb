// exec_harness.h - runs machine code in-process for the back-end tests: an
// executable block, a call thunk that checks the callee-saved registers, the
// direction flag and the x87 depth, and a compiler context for the back end.
#pragma once
#include <stdint.h>
#include <string>
#include "compiler/driver/qvpp.h"

// One call through the thunk. In: eax, ecx, edx, stack arguments (args[0]
// nearest the return address), an optional value loaded into st0.
typedef struct THUNK_CALL {
    uint32_t eax, ecx, edx;
    const uint32_t *args;
    int argCount;
    int loadSt0;
    double st0In;
    // Out.
    uint32_t outEax, outEdx, outEcx;
    int calleePopped;       // bytes the callee removed from the stack
    int savedOk;            // ebx, esi, edi, ebp preserved
    int directionClear;     // DF clear on return
    int x87Depth;           // values left on the x87 stack (st0Out is the top one)
    double st0Out;          // st0 when one value was left
} THUNK_CALL;

// Calls code with the registers and stack arguments of c.
void thunk_call(void *code, THUNK_CALL *c);

// A block of executable memory holding a copy of bytes.
typedef struct EXEC_BLOCK {
    unsigned char *base;
    int size;
} EXEC_BLOCK;
EXEC_BLOCK exec_copy(const void *bytes, int size);
void exec_free(EXEC_BLOCK *b);
// Adds the block's base to every absolute code address listed in
// switch_addrPtr (runs of -n included) and every data address listed in
// global_addrPtr, whose data lives at dataBase.
void exec_relocate(EXEC_BLOCK *b, const QVPP *edt, const unsigned char *dataBase);

// A zeroed compiler context with the hash tables the back end uses.
QVPP *test_context_new(void);
void test_context_free(QVPP *edt);

// Hex text of bytes.
std::string hex_bytes(const unsigned char *bytes, int size);
