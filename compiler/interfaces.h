/* interfaces.h - where the compile driver meets the rest of the system:
 * the function-table row handed to the back end, the link step, the
 * services of the image builder and module loaders, and what the driver
 * offers to the front end and the run time. The front end's own services
 * are declared in compiler/front.h.
 */
#pragma once

#include "qvapi.h"
#include "compiler/driver/qvpp.h"

/* ------------------------------------------------------------------------
 * Function-table row (x86 back end), 104 bytes
 */
typedef struct TOASM_FUNC_STRUCT {
    int function_pos;           /* VM code position (x86 position once translated) */
    int function_len;
    int function_autolen;       /* frame size, a multiple of 4 */
    int function_arglen;        /* argument bytes; 0 in row 0 */
    int function_RetParapos;    /* the function's record */
    int switchdata_len;
    int *db_buf;
    int db_cnt;
    int reg_head;               /* USE_ebx 1, USE_esi 2, USE_edi 4 */
    int line_pos;               /* position word of the definition */
    int orgVal;
    int org_lineNo;
    int org_headCurrentNo;
    int locvar_cnt;
    int *locvar_buf;            /* local-variable debugger rows, 5 ints each */
    int ebx_pos;
    int edi_pos;
    int esi_pos;
    unsigned char func_is_naked;
    unsigned char no_optimize;
    unsigned char has_arg;
    int alignVal;
    int func_class_Parapos;
    int file_pos;
    int *exindPtr;              /* functions referenced by the body */
    int exindCnt;
    int loc_align;
    int var_autolen;
} TOASM_FUNC_STRUCT;
static_assert(sizeof(TOASM_FUNC_STRUCT) == 104, "TOASM_FUNC_STRUCT is 104 bytes");
/* The inline assembler reads the frame size of the translated row here. */
static_assert(__builtin_offsetof(TOASM_FUNC_STRUCT, var_autolen) == 100, "var_autolen at 100");

/* ------------------------------------------------------------------------
 * x86 back end
 */
int link_program(QVPP *edt, int beginPos, int entryRecord, int entryKind, int *main_arg_pos,
                 int entryValue, int *pExit_pos, int *pRet_size);

/* ------------------------------------------------------------------------
 * Images, loading and running. The install-folder services,
 * the message file, the native tables and the module interface objects are
 * declared in qvapi.h and runtime/ (install_folder.h, native_binding.h,
 * asm_module.h, web_module.h, runner.h).
 */
/* Appends a load-list row, uninitialised, for the caller to fill; NULL when
 * the list cannot grow (the count is unchanged). */
LDCPP_DATA *add_load_record(QVPP *edt);
/* Hands the asm block at *pos to the inline assembler, or skips it when the
 * assembler module is not available (returns 1 then, no code, no report);
 * naked is 1 for the whole body of a naked function. */
int compile_asm_block(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                      int naked);
/* Compiles the declarations of an `extern "C"` block after `#pragma lib`
 * (*pos just after its `{`) with the DLL's load in the start-up code; *pos
 * is left after the block. */
void compile_dll_import_block(QVPP *edt, unsigned char *tokens, int *pos, int end, int libName);
/* Appends the releases of the load list's modules, then its DLLs, each in
 * reverse order, to the exit function's code. */
void emit_module_unloads(QVPP *edt, QV_BUFFER *code);
/* A module file loaded through the module cache (runtime/module_cache.cpp):
 * an image file as it is, a source from its current cache file or compiled;
 * a QV_RUN_* code (0, 2 not found, 3 compile errors, 6). */
int load_script_image(const char *path, char **image, int *length);
/* Loads the extended native-function table from "qvfunc.cpp"; ends the
 * process when the module cannot be loaded. */
void load_func_table_module(void);
/* The extended native-function table once loaded: its row count (-1 while
 * not loaded) and the name at the head of row i. */
int native_extended_count(void);
const char *native_extended_name(int row);
extern "C" int __stdcall QV_exe_exit_prompt(int n);

/* ------------------------------------------------------------------------
 * Offered by the compile driver to the front end and the run time. The token-stream
 * services and the preprocessor are declared in compiler/driver/precode.h
 * and preprocessor.h, the diagnostics and compiler queries in
 * compiler/driver/diagnostics.h.
 */
extern "C" QV_API void QV_compile_begin(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                                        const char *cppfile, int toasmFlag, int tsFlag,
                                        long long cpp_time, int create_exp);
extern "C" QV_API int QV_compile_source(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                                        int line_Bin, int *pRetType, int *main_arg_pos,
                                        int *pExit_pos, int *pRet_size);
extern "C" QV_API void QV_compile_end(QVPP *edt, int stayFlag);
extern "C" QV_API char *QV_get_headfile(const char *nptr, int fpos);
extern "C" void __stdcall QV_compile_close_err(QVPP *edt);
extern "C" int __stdcall QV_set_headfile(char *head_file, char **hdBuf, int *hdLen,
                                         long long cpp_time, QVPP *edt, int *pHeadpos);
extern "C" int __stdcall QV_cpp_keyword(const char *text, int len);
extern "C" int __stdcall QV_pre_keyword(char *text, int len);
extern "C" void __stdcall QV_changefilename(char *desptr, int deslen, const char *dirptr,
                                            const char *srcptr, const char *extptr);
int load_module_by_name(const char *name, char **image, int *length);
/* Appends a symbol record (token-stream services); 0 when the table cannot grow. */
extern "C" int __stdcall QV_compile_create_variable(QVPP *edt, int varpos, int line_no, int expos,
                                                    int exSize);
void report_unreferenced(QVPP *edt);
void check_undefined_virtuals(QVPP *edt);
void write_function_listing(QVPP *edt, int vParapos);
/* Finds (add 0) or adds (add 1) a name in qv_hashptr; its hash position, 0
 * when absent or when the table cannot grow. */
int find_or_add_name(QVPP *edt, const char *name, int len, int add);
/* Restores the compiler-state snapshot of "qv.ah" (whole file of size
 * ahLen); 0 and a diagnostic when the snapshot is damaged. */
int load_header_snapshot(QVPP *edt, const unsigned char *ah_data, int ahLen);

#include "compiler/front.h"
