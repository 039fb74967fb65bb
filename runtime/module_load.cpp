// Module loads of compiled programs (QV_ExpLoad, QV_ExpFree on a 12-byte
// module variable {object, handle, blob}) and the release of a program kept
// loaded (QV_cppFree).
//
// The self-contained stub builds this file with QV_SELF_STUB: it runs only
// images compiled at build time (a source-module record is only freed) and
// runs a module's exit function also after a declined prompt.
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/message_box.h"
#include "runtime/module_interfaces.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"

#define LOAD_ERROR_CAPTION "error in this file"
// Exit code of a process ended by a failed load whose record asks for it.
#define LOAD_FAILURE_EXIT_CODE 1

// A module's entry returns 0 or its clean-up function, but an ordinary
// program kept loaded leaves main's result in that word: only an address of
// executable memory is called.
static bool is_code_address(const void *p)
{
    MEMORY_BASIC_INFORMATION info;
    if (!p || VirtualQuery(p, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT)
        return false;
    DWORD exec = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (info.Protect & exec) != 0;
}

void release_program(unsigned char *block)
{
    if (!block)
        return;
    int exitPos;
    qv_module_cleanup_fn cleanup;
    memcpy(&exitPos, block, 4);
    memcpy(&cleanup, block + 4, 4);
    if (cleanup && is_code_address((const void *)cleanup))
        cleanup();
#ifdef QV_SELF_STUB
    if (exitPos != 0)
#else
    if (exitPos != 0 && QV_exe_exit_prompt(-1) == 0)
#endif
        ((void (*)(void))(void *)(program_load_address(block) + exitPos))();
    free(block);
}

extern "C" void QV_cppFree(void *handle)
{
    release_program((unsigned char *)handle);
}

extern "C" void __stdcall QV_ExpLoad(void **pBlob, void **pHandle, void **pObj)
{
    if (!pBlob || !pHandle || *pHandle || !*pBlob)
        return;
    unsigned char *blob = (unsigned char *)*pBlob;
    unsigned word;
    memcpy(&word, blob, 4);
    unsigned len = word & QV_CPPLD_LENMASK;
    if ((word & QV_CPPLD_c0000000) == 0) {
        // An image compiled at build time: run it kept loaded; its entry
        // routine receives pObj first (a WinMain entry: second).
        QV_STATE_DATA st;
        QV_RunFunction((char *)blob + 4, (int)len, (ptrdiff_t)pObj, NULL, NULL, NULL, pObj, NULL, 1, &st);
        *pHandle = st.runTest.memCodeptr;
    } else {
#ifndef QV_SELF_STUB
        const char *name = (const char *)blob + 4;
        bool named = len > 0 && memchr(name, 0, len) != NULL;
        *pHandle = named ? QV_cppLoad(name, 0, pObj, 0) : NULL;
        if (!*pHandle && (word & QV_CPPLD_40000000)) {
            qv_message_box(GetActiveWindow(), named ? name : "", LOAD_ERROR_CAPTION, MB_OK | MB_ICONERROR);
            if (word & QV_CPPLD_80000000) {
                // The program cannot go on without the module; end with a
                // failure code.
                fflush(NULL);
                ExitProcess(LOAD_FAILURE_EXIT_CODE);
            }
        }
#endif
    }
    free(blob);
    *pBlob = NULL;
}

extern "C" void __stdcall QV_ExpFree(void **pBlob, void **pHandle)
{
    if (pBlob && *pBlob) {
        free(*pBlob);
        *pBlob = NULL;
    }
    if (pHandle && *pHandle) {
        void *handle = *pHandle;
        *pHandle = NULL;
        release_program((unsigned char *)handle);
    }
}
