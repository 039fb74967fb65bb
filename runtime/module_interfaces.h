// Interfaces of the run-time source modules as the library uses them.
//
// Start-up contract: a module loaded with QV_cppLoad (or run kept loaded with
// QV_RunFunction) gets the address of one word as its entry routine's first
// argument (a WinMain entry: as its second); it stores its interface there
// (an object whose virtual operations are stdcall with the object first, or
// a function pointer) and returns 0 or a clean-up function, which every
// release calls before the module's exit function.
#pragma once
#include "qvapi.h"
#include "runtime/asm_module.h"
#include "runtime/web_module.h"

// Clean-up function returned by a module's entry routine.
typedef void (*qv_module_cleanup_fn)(void);

// qvfunc.cpp stores qv_get_function (C convention; qv_get_function_entry in
// runtime/native_binding.h): it receives the addresses of the extended
// function table and its count, of the extended DLL table and its count, and
// the built-in table with its 928 rows.

// Web object operations (qvwebCLASS, slots in runtime/web_module.h).
typedef int(__stdcall *qvweb_run_vm_function_fn)(qvwebCLASS *web, int vmPos, unsigned char *stackTop,
                                                 QV_STATE_DATA *state);
typedef void(__stdcall *qvweb_generate_anykey_code_fn)(qvwebCLASS *web);
typedef int(__stdcall *qvweb_message_box_fn)(qvwebCLASS *web, void *page, const char *text,
                                             const char *caption, unsigned type, int textLen);
typedef int(__stdcall *qvweb_cpp_run_fn)(qvwebCLASS *web, const char *name, int len, int argc, void *argv);

// The page object (qvwebCLASS member html).
struct qvhtmlCLASS {
    void **vtable;
};
enum { QVHTML_SLOT_htmlLoad = 0, QVHTML_SLOT_htmlFree = 1 };
typedef void *(__stdcall *qvhtml_load_fn)(qvhtmlCLASS *html, const char *file, const char *post, void *hwnd,
                                          void *hookPage, void *hookData, void *object, int state,
                                          int pageType, int debug, void *para);
typedef int(__stdcall *qvhtml_free_fn)(qvhtmlCLASS *html, void *page);

// The image object (qvwebCLASS member draw, and the object of qvdraw.cpp).
struct qvdrawCLASS {
    void **vtable;
};
enum {
    QVDRAW_SLOT_ImageCreate = 0,
    QVDRAW_SLOT_ImageFree = 1,
    QVDRAW_SLOT_ImageLoad = 2,
    QVDRAW_SLOT_set_icon_buffer = 24
};
typedef int(__stdcall *qvdraw_set_icon_buffer_fn)(qvdrawCLASS *draw, unsigned char *iconArea, const char *icon48,
                                                  const char *icon32, const char *icon16);

// The script object (qvwebCLASS member jit).
struct qvjitCLASS {
    void **vtable;
};
enum { QVJIT_SLOT_jsRun = 0 };

// Inline-assembler object operations (qvasmCLASS, slots in
// runtime/asm_module.h); the compiler types stay opaque here.
typedef int(__stdcall *qvasm_compile_asm_process_fn)(qvasmCLASS *as, void *pp, unsigned char *tokens,
                                                     int *pPos, int end, void *codeBuf);
typedef const char *(__stdcall *qvasm_get_nameStr_varpos_fn)(qvasmCLASS *as, int nameId);
// Slot 1: the block (the bytes behind the asm instruction's head) into the
// x86 buffer at *pCursor; vmPos is the instruction's offset in the
// function's VM code vmFunc. C-label jumps become jump records. 1 when done.
typedef int(__stdcall *qvasm_process_asmcode_fn)(qvasmCLASS *as, void *pp, void *pCmem, unsigned char *block,
                                                 int vmPos, int blockLen, unsigned char **pCursor,
                                                 unsigned char *vmFunc, int *posbuf, unsigned char *sizeTable,
                                                 int *records, int *recordCnt, void *row);
// Slot 3: the prepass over one block: relocates its static data once;
// the callee-saved registers it writes (USE_* bits), -1 for a bad block.
typedef int(__stdcall *qvasm_process_funcode_fn)(qvasmCLASS *as, void *pp, unsigned char *block, int blockLen,
                                                 int vglobal_pos, int entry_len);

// Calls into the web object; every one does nothing (or fails) for NULL.
int qvweb_run_vm(qvwebCLASS *web, int vmPos, unsigned char *stackTop, QV_STATE_DATA *state);
void qvweb_anykey(qvwebCLASS *web);
// Runs a script image through the page object (page type HTML_EXE) and
// frees the page; false when there is no web or page object.
bool qvweb_run_script(qvwebCLASS *web, const char *startName, const char *script);
