// The runner of the self-contained stub: QV_RunFunction finds the header of
// a native image (at 0 for a bare image, else behind a stub), checks it
// and its body against the buffer, loads it with the library's loader, runs
// its entry routine on a stack of its own and finishes it unless the caller
// keeps it; and the stub's exit-function runners of modules. Script and VM
// images are refused: the stub runs machine code only.
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "launcher/self_stub.h"
#include "runtime/image_format.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"

#define RUN_THUNK_AREA      1024
#define MAX_STACK_SIZE      0x40000000


// Offset of the header: 0 for a buffer that starts with "QV", else behind
// the stub, or behind a launcher stub (a module compiled into a program at
// build time carries the stub its entry kind gets); -1 when no header that
// begins with "QV" and fits the buffer is found there.
static int header_offset(const char *buf, int size, QVEXE *head)
{
    if (!buf || size < 2)
        return -1;
    static const int behind_stub[] = {QXW_EXE_LEN, QVW_EXE_LEN};
    bool bare = buf[0] == 'Q' && buf[1] == 'V';
    for (int i = 0; i < (bare ? 1 : 2); i++) {
        int off = bare ? 0 : behind_stub[i];
        if ((long long)off + QV_EXE_HEADLEN <= size && buf[off] == 'Q' && buf[off + 1] == 'V' &&
            qvexe_read_header(buf, size, off, head))
            return off;
    }
    return -1;
}

extern "C" int QV_RunFunction(char *buf, int size, ptrdiff_t argc, char **argv, char **envp, void *hInstance,
                              void *hPrevInstance, char *lpCmdLine, int nCmdShow, QV_STATE_DATA *pdat)
{
    bool given = pdat != NULL;
    if (pdat == (QV_STATE_DATA *)-1)
        pdat = NULL;
    bool keep = pdat != NULL;
    QV_STATE_DATA local;
    QV_STATE_DATA *st = keep ? pdat : &local;
    memset(st, 0, sizeof *st);

    QVEXE head;
    int off = header_offset(buf, size, &head);
    if (off < 0)
        return QV_RUN_ERR;
    if (head.testflag >= QVEXE_SCRIPT_TEXT || head.vmflag)
        return QV_RUN_ERR;
    int bodylen = 0;
    char *unpacked = NULL;
    unsigned char *body = image_body(buf, off, &head, &bodylen, &unpacked);
    if (!body)
        return QV_RUN_ERR;
    bool valid = head.stacksize > 0 && head.stacksize <= MAX_STACK_SIZE && qvexe_body_valid(&head, body, bodylen);
    unsigned char *stack = valid ? (unsigned char *)malloc((size_t)head.stacksize + RUN_THUNK_AREA) : NULL;
    if (!stack) {
        free(unpacked);
        return QV_RUN_ERR;
    }
    st->runTest.dosprompt = (char)head.doswinpos;
    st->qv_end = head.exitpos;
    st->retsize = head.retsize;
    st->stacksize = head.stacksize;
    bool loaded =
        load_image_body(&head, body, argc, argv, envp, hInstance, hPrevInstance, lpCmdLine, nCmdShow, st);
    free(unpacked);
    if (!loaded) {
        free(stack);
        return QV_RUN_ERR;
    }
    QV_makeMemRun(stack, RUN_THUNK_AREA);
    unsigned char *top = stack + RUN_THUNK_AREA + head.stacksize;
    if (!given && head.testflag == QVEXE_TEST_BANNER)
        show_test_banner();
    unsigned char *L = st->runTest.exeCodeptr;
    int ret = call_on_stack(stack, top, L);
    int *words = (int *)st->runTest.memCodeptr;
    words[0] = head.exitpos;
    words[1] = head.retsize == 4 ? ret : 0;
    if (!keep) {
        if (head.exitpos)
            call_on_stack(stack, top, L + head.exitpos);
        free(st->runTest.memCodeptr);
        st->runTest.memCodeptr = NULL;
        st->runTest.exeCodeptr = NULL;
    }
    QV_exe_exit_prompt(0);
    free(stack);
    return QV_RUN_EXE;
}

extern "C" void __stdcall QV_run_cppLoad_exitFunc(int endFuncpos, int, FUNC_EXEMEM *)
{
    if (endFuncpos != 0)
        ((void (*)(void))(uintptr_t)(unsigned)endFuncpos)();
}

extern "C" void __stdcall QV_run_qv_end(unsigned char *codebuf, int exitFuncpos, int)
{
    if (!codebuf)
        return;
    if (exitFuncpos != 0)
        ((void (*)(void))(void *)(program_load_address(codebuf) + exitFuncpos))();
    free(codebuf);
}
