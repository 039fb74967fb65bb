// The call thunk that runs compiled code on a stack of its own with its
// arguments pushed, and the exit-prompt state (the count of declined
// missing-function prompts). The library and the self-contained stub build
// this file alike.
#include <stdint.h>
#include <string.h>
#include "runtime/runner.h"

static int exit_prompt_state;

extern "C" int __stdcall QV_exe_exit_prompt(int ss)
{
    int old = exit_prompt_state;
    if (ss >= 0)
        exit_prompt_state = ss;
    return old;
}

static void put_byte(unsigned char **p, unsigned char b)
{
    *(*p)++ = b;
}

static void put_int(unsigned char **p, int v)
{
    memcpy(*p, &v, 4);
    *p += 4;
}

extern "C" void __stdcall QV_gen_html_func_code(unsigned char *exeCodePos, unsigned char *codeptr,
                                                ptrdiff_t *arg_buf, int arg_len, unsigned char *stackPtr)
{
    unsigned char *p = codeptr;
    put_byte(&p, 0x55);                 // push ebp
    put_byte(&p, 0x8B);                 // mov ebp, esp
    put_byte(&p, 0xEC);
    uintptr_t top = (uintptr_t)stackPtr & ~(uintptr_t)31;
    if (top) {
        put_byte(&p, 0xBC);             // mov esp, imm32
        put_int(&p, (int)top);
    }
    for (int i = arg_len - 1; arg_buf && i >= 0; i--) {
        ptrdiff_t v = arg_buf[i];
        if (v >= -128 && v < 128) {
            put_byte(&p, 0x6A);         // push imm8
            put_byte(&p, (unsigned char)v);
        } else {
            put_byte(&p, 0x68);         // push imm32
            put_int(&p, (int)v);
        }
    }
    put_byte(&p, 0xB8);                 // mov eax, imm32
    put_int(&p, (int)(uintptr_t)exeCodePos);
    put_byte(&p, 0xFF);                 // call eax
    put_byte(&p, 0xD0);
    put_byte(&p, 0x8B);                 // mov esp, ebp
    put_byte(&p, 0xE5);
    put_byte(&p, 0x5D);                 // pop ebp
    put_byte(&p, 0xC3);                 // ret
}

int call_on_stack(unsigned char *stack, unsigned char *top, unsigned char *target)
{
    QV_gen_html_func_code(target, stack, NULL, 0, top);
    // Compiled code does not always keep ebx, esi and edi for its caller:
    // they are saved around the call rather than trusted.
    int result;
    __asm__ volatile("call *%1" : "=a"(result) : "a"(stack) : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
    return result;
}
