// The image loader, the runner and the module loads of compiled programs:
// the run-time functions reached through the native-function table (all
// callee-pops) and the helpers the library shares between them.
#pragma once
#include <stddef.h>
#include "qvapi.h"
#include "runtime/image_format.h"

// Named mutex created by the integrated environment's editor module.
#define EXE_MutexName "qv compiler execute"

// Row 78: builds the memory image of a program in a new executable block:
// copy, relocate, bind native references, hang load-list records on their
// module variables, store the entry arguments. ld_cnt -1 means loadptr holds
// serialised records ended by a 0 word, else ld_cnt LDCPP_DATA rows (a
// DLL-import row, word 0xC0000000, hangs nothing). Returns
// m_funcLen, or 0 when a position lies outside the image or the block
// cannot be allocated (nothing is then bound or written).
extern "C" int __stdcall QV_run_set_code_ptr(int m_codelen, int m_funcLen, unsigned char *m_funcptr,
                                             BINPOS *pCodeb, int segnum, unsigned char *static_vbuf,
                                             int *repos, int addrnum, int *innerpos, int innernum,
                                             char *loadptr, int ld_cnt, int *main_arg_pos, ptrdiff_t argc,
                                             char **argv, char **envp, void *hInstance, void *hPrevInstance,
                                             char *lpszCmdLine, int nCmdShow, QV_STATE_DATA *pdat);
// Row 77: makes [memBuf, memBuf + memSize) readable, writable and executable.
extern "C" void __stdcall QV_makeMemRun(void *memBuf, int memSize);
// Row 115: writes at codeptr a thunk that calls exeCodePos with the given
// arguments, on the stack stackPtr (rounded down to 32) unless that is 0.
extern "C" void __stdcall QV_gen_html_func_code(unsigned char *exeCodePos, unsigned char *codeptr,
                                                ptrdiff_t *arg_buf, int arg_len, unsigned char *stackPtr);
// Row 116: runs a module's exit function (an absolute address, or a VM
// position with the program given by pTtst).
extern "C" void __stdcall QV_run_cppLoad_exitFunc(int endFuncpos, int vm_flag, FUNC_EXEMEM *pTtst);
// Row 117: runs the exit function of a program block (unless a prompt was
// declined) and frees the block.
extern "C" void __stdcall QV_run_qv_end(unsigned char *codebuf, int exitFuncpos, int vm_flag);
// Rows 2 and 3: module loads of compiled programs on their 12-byte module
// variables {object, handle, blob}.
extern "C" void __stdcall QV_ExpLoad(void **pBlob, void **pHandle, void **pObj);
extern "C" void __stdcall QV_ExpFree(void **pBlob, void **pHandle);

// The body of the image whose header head was read at off of buf: its bytes
// in buf, or inflated into *unpacked (heap, the caller frees it); NULL when it
// does not inflate. *bodylen gets its length.
unsigned char *image_body(const char *buf, int off, const QVEXE *head, int *bodylen, char **unpacked);
// Loads a checked machine-code or VM body with the header's lists into st
// (QV_run_set_code_ptr); false when a native reference holds no native
// position or the block cannot be allocated.
bool load_image_body(const QVEXE *head, unsigned char *body, ptrdiff_t argc, char **argv, char **envp,
                     void *hInstance, void *hPrevInstance, char *lpCmdLine, int nCmdShow, QV_STATE_DATA *st);
// Writes a thunk to target at the start of the run stack and calls it on
// the stack that ends at top; the target's result. Every register the C
// convention asks a callee to keep is kept here, whatever the target does.
int call_on_stack(unsigned char *stack, unsigned char *top, unsigned char *target);
// Draws the test build's banner on the screen for 500 ms.
void show_test_banner(void);
// Load address of a program block: block + 135 rounded down to 128.
unsigned char *program_load_address(unsigned char *block);
// Calls the clean-up function of a program block, runs its exit function
// unless a prompt was declined, and frees it (NULL does nothing).
void release_program(unsigned char *block);
