// The runner: QV_RunFunction finds, checks and loads an image, runs its
// entry routine on a stack of its own through a generated call thunk (or
// hands VM code to the web module, or runs a script image on a worker
// thread), then finishes the program or keeps it loaded. Also the exit-function
// runners of run-time modules.
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/module_interfaces.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"
#include "support/system_hooks.h"

#define RUN_THUNK_AREA      1024
#define SCRIPT_LAUNCHER_POS 512
#define SCRIPT_STACK_SIZE   2048
#define EXIT_VM_STACK_SIZE  1048576
#define QV_END_VM_STACK     0x19999
#define POLL_STEP_MS        10

static void put_byte(unsigned char **p, unsigned char b)
{
    *(*p)++ = b;
}

static void put_int(unsigned char **p, int v)
{
    memcpy(*p, &v, 4);
    *p += 4;
}

// ---------------------------------------------------------------------------
// Calls into the web object

int qvweb_run_vm(qvwebCLASS *web, int vmPos, unsigned char *stackTop, QV_STATE_DATA *state)
{
    if (!web)
        return -1;
    qvweb_run_vm_function_fn run = (qvweb_run_vm_function_fn)web->vtable[QVWEB_SLOT_run_vm_function];
    return run(web, vmPos, stackTop, state);
}

void qvweb_anykey(qvwebCLASS *web)
{
    if (!web)
        return;
    qvweb_generate_anykey_code_fn anykey =
        (qvweb_generate_anykey_code_fn)web->vtable[QVWEB_SLOT_generate_anykey_code];
    anykey(web);
}

bool qvweb_run_script(qvwebCLASS *web, const char *startName, const char *script)
{
    if (!web || !web->html)
        return false;
    qvhtmlCLASS *html = (qvhtmlCLASS *)web->html;
    qvhtml_load_fn load = (qvhtml_load_fn)html->vtable[QVHTML_SLOT_htmlLoad];
    qvhtml_free_fn release = (qvhtml_free_fn)html->vtable[QVHTML_SLOT_htmlFree];
    void *page = load(html, startName, NULL, NULL, NULL, NULL, (void *)script, 0, HTML_EXE, 0, NULL);
    release(html, page);
    return true;
}

// ---------------------------------------------------------------------------
// Script images

struct ScriptRun {
    const char *body;
    const char *script;
};

// A start file named without a drive is taken from the install folder, then
// its "src\" folder, where the launchers' scripts are, and not from the
// current folder; a name found in neither (a web name too) goes on as it is.
static DWORD WINAPI run_script_thread(void *param)
{
    ScriptRun *run = (ScriptRun *)param;
    const char *name = run->body;
    char path[MAX_PATH];
    if (!run->script && QV_getFile(path, sizeof path, name))
        name = path;
    return qvweb_run_script(QV_web(), name, run->script) ? 0 : 1;
}

// Runs the script on one worker thread and polls it every 10 ms. A thread
// that cannot start, or ends with a non-zero code (the still-active code
// included), gives QV_RUN_ERR.
static int __stdcall run_on_thread(const char *body, const char *script, int stacksize)
{
    ScriptRun run = {body, script};
    HANDLE thread = CreateThread(NULL, (SIZE_T)(stacksize > 0 ? stacksize : 0), run_script_thread, &run, 0, NULL);
    if (!thread)
        return QV_RUN_ERR;
    DWORD wait;
    while ((wait = WaitForSingleObject(thread, POLL_STEP_MS)) == WAIT_TIMEOUT) {
    }
    DWORD code = STILL_ACTIVE;
    if (wait != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &code))
        code = STILL_ACTIVE;
    CloseHandle(thread);
    return code == 0 ? QV_RUN_EXE : QV_RUN_ERR;
}

// Writes at stack + 512: push stacksize; push script; push body;
// call run_on_thread; ret.
static void write_script_launcher(unsigned char *at, const char *body, const char *script, int stacksize)
{
    unsigned char *p = at;
    put_byte(&p, 0x68);
    put_int(&p, stacksize);
    put_byte(&p, 0x68);
    put_int(&p, (int)(uintptr_t)script);
    put_byte(&p, 0x68);
    put_int(&p, (int)(uintptr_t)body);
    put_byte(&p, 0xE8);
    put_int(&p, (int)((uintptr_t)&run_on_thread - (uintptr_t)(p + 4)));
    put_byte(&p, 0xC3);
}

// ---------------------------------------------------------------------------

static bool environment_running(void)
{
    HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, EXE_MutexName);
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

static void free_program(QV_STATE_DATA *st)
{
    free(st->runTest.memCodeptr);
    st->runTest.memCodeptr = NULL;
    st->runTest.exeCodeptr = NULL;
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
    bool ide = !keep && environment_running();

    int off = QV_check_exehead(buf, size, &st->ver);
    if (off < 0)
        return QV_RUN_ERR;
    // The version decides before anything is unpacked, allocated or bound.
    if (st->ver != QV_EXE_VERSION)
        return QV_RUN_VERERR;
    QVEXE head;
    if (!qvexe_read_header(buf, size, off, &head))
        return QV_RUN_ERR;
    int bodylen = 0;
    char *unpacked = NULL;
    unsigned char *body = image_body(buf, off, &head, &bodylen, &unpacked);
    if (!body)
        return QV_RUN_ERR;
    st->runTest.dosprompt = (char)head.doswinpos;
    st->qv_end = head.exitpos;
    st->retsize = head.retsize;
    st->stacksize = head.stacksize;

    bool script = head.testflag >= QVEXE_SCRIPT_TEXT;
    bool valid = script ? qvexe_script_valid(&head, body, bodylen)
                        : head.stacksize > 0 && head.stacksize <= 0x40000000 &&
                              qvexe_body_valid(&head, body, bodylen);
    int stackSize = script ? SCRIPT_STACK_SIZE : head.stacksize;
    // The run stack comes before the load, so that a failure to get it
    // leaves nothing bound, reported or allocated.
    unsigned char *stack = valid ? (unsigned char *)malloc((size_t)stackSize + RUN_THUNK_AREA) : NULL;
    if (!stack) {
        free(unpacked);
        return QV_RUN_ERR;
    }
    if (!script) {
        bool loaded =
            load_image_body(&head, body, argc, argv, envp, hInstance, hPrevInstance, lpCmdLine, nCmdShow, st);
        free(unpacked);
        unpacked = NULL;
        if (!loaded) {
            free(stack);
            return QV_RUN_ERR;
        }
    }
    QV_makeMemRun(stack, RUN_THUNK_AREA);
    unsigned char *top = stack + RUN_THUNK_AREA + stackSize;
    QV_system(QVSYS_qvexe_state, 0, 1);

    int result = QV_RUN_EXE;
    if (script) {
        // The page object takes the embedded text without a length: it
        // gets a copy that ends with a zero.
        char *text = NULL;
        if (head.testflag == QVEXE_SCRIPT_TEXT) {
            text = (char *)malloc((size_t)head.codelen + 1);
            if (text) {
                memcpy(text, body + head.funpos, (size_t)head.codelen);
                text[head.codelen] = 0;
            }
        }
        if (head.testflag == QVEXE_SCRIPT_TEXT && !text) {
            result = QV_RUN_ERR;
        } else {
            write_script_launcher(stack + SCRIPT_LAUNCHER_POS, (const char *)body, text, head.stacksize);
            result = call_on_stack(stack, top, stack + SCRIPT_LAUNCHER_POS);
        }
        free(text);
        free(unpacked);
        if (ide)
            qvweb_anykey(QV_web());
    } else {
        if (!given && head.testflag == QVEXE_TEST_BANNER)
            show_test_banner();
        unsigned char *L = st->runTest.exeCodeptr;
        if (head.vmflag) {
            qvwebCLASS *web = QV_web();
            // A run the VM runner could not finish is no success.
            if (!web || qvweb_run_vm(web, 0, top, st) < 0)
                result = QV_RUN_ERR;
        } else {
            int ret = call_on_stack(stack, top, L);
            int *words = (int *)st->runTest.memCodeptr;
            words[0] = head.exitpos;
            words[1] = head.retsize == 4 ? ret : 0;
        }
        if (!keep || result != QV_RUN_EXE) {
            if (st->qv_end && result == QV_RUN_EXE) {
                if (head.vmflag)
                    qvweb_run_vm(QV_web(), st->qv_end & 0x7FFFFFFF, top, st);
                else
                    call_on_stack(stack, top, L + st->qv_end);
            }
            free_program(st);
            if (ide && !given) {
                st->press_anykey_flag = 1;
                qvweb_anykey(QV_web());
            }
        }
    }
    QV_exe_exit_prompt(0);
    free(stack);
    return result;
}

// ---------------------------------------------------------------------------
// Exit-function runners for run-time modules

extern "C" void __stdcall QV_run_cppLoad_exitFunc(int endFuncpos, int vm_flag, FUNC_EXEMEM *pTtst)
{
    if (endFuncpos == 0)
        return;
    if (!vm_flag) {
        ((void (*)(void))(uintptr_t)(unsigned)endFuncpos)();
        return;
    }
    QV_STATE_DATA st;
    memset(&st, 0, sizeof st);
    if (pTtst)
        st.runTest = *pTtst;
    unsigned char *stack = (unsigned char *)malloc(EXIT_VM_STACK_SIZE);
    if (!stack)
        return;
    qvweb_run_vm(QV_web(), endFuncpos & 0x7FFFFFFF, stack + EXIT_VM_STACK_SIZE, &st);
    free(stack);
}

extern "C" void __stdcall QV_run_qv_end(unsigned char *codebuf, int exitFuncpos, int vm_flag)
{
    if (!codebuf)
        return;
    unsigned char *L = program_load_address(codebuf);
    if (exitFuncpos != 0 && QV_exe_exit_prompt(-1) == 0) {
        if (!vm_flag) {
            ((void (*)(void))(void *)(L + exitFuncpos))();
        } else {
            QV_STATE_DATA st;
            memset(&st, 0, sizeof st);
            st.runTest.memCodeptr = codebuf;
            st.runTest.exeCodeptr = L;
            unsigned char *stack = (unsigned char *)malloc(QV_END_VM_STACK);
            if (stack) {
                unsigned char *top = (unsigned char *)((uintptr_t)(stack + QV_END_VM_STACK) & ~(uintptr_t)31);
                qvweb_run_vm(QV_web(), exitFuncpos & 0x7FFFFFFF, top, &st);
                free(stack);
            }
        }
    }
    free(codebuf);
}
