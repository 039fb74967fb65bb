// Native-function tables and their binding by name.
#pragma once
#include <windows.h>
#include "qvapi.h"

// Frees the DLLs bound to native-function rows and releases the extended
// table's module; called by runtime_detach.
void free_all_libraries(void);
// State of the run-time exit prompt; n >= 0 also sets it.
extern "C" int __stdcall QV_exe_exit_prompt(int n);
// Address of native-function position func_pos (bit 31 is ignored), bound by
// name on first use and cached (native row 130); NULL for a row that cannot
// be bound, which is reported once.
extern "C" void *__stdcall QV_get_a_innerfunc(int func_pos);
// What the loader stores for a native reference: the bound address, or for a
// row that cannot be bound the address of a trap that names the row and ends
// the process with QV_EXIT_UNBOUND_CALL when it is called.
void *native_call_target(int func_pos);

// Exit codes of the process after a call through an unbound row, and after
// the extended table's module failed to load.
enum { QV_EXIT_UNBOUND_CALL = 3, QV_EXIT_FUNC_TABLE_FAILED = 1 };

// The built-in tables: native_fun_count (928) function rows and the two DLL
// rows "msvcrt.dll" and "qvapi.dll".
enum { NATIVE_BUILTIN_ROWS = 928, NATIVE_BUILTIN_DLLS = 2 };
extern FUN_DATA native_fun_table[];
extern const int native_fun_count;
extern DLL_DATA native_dll_table[];
// Fills the preset addresses of the built-in rows on first use (the C
// run-time rows need msvcrt.dll's exports); later calls do nothing.
void native_table_fill_presets(void);
// The library's own function of a row bound among its exports, NULL when
// the row names none.
void *native_table_own_export(int row);
// Puts every built-in row and DLL row back to its start state.
void native_table_reset(void);
// The library's own implementation for preset C run-time row, NULL when the
// row has none.
void *crt_fallback_address(int row);

// DLL import blocks of compiled programs (native rows 0, 1 and 8).
extern "C" HMODULE __stdcall QV_LoadLibrary(const char *src_name, const char *dll_name);
extern "C" BOOL __stdcall QV_FreeLibrary(HMODULE module);
extern "C" void *__stdcall QV_GetProcAddress(HMODULE module, const char *name);

// Loads dll_name (bare, then from the install folder) and lists it with
// src_name; unless quiet a failure is reported and prompted.
HMODULE load_library_logged(const char *src_name, const char *dll_name, int quiet);
// Reports that name could not be bound in dll; true when the run is to treat
// the miss as declined (the exit-prompt state was already raised, or the
// answer was not Yes).
bool report_missing_function(const char *name, const char *dll);
// Appends one report line "\r\n(paren)   text        extra" to report_file;
// paren and extra may be NULL.
void write_mem_report(const char *extra, const char *report_file, const char *text, const char *paren);

// Loads the extended table from the module "qvfunc.cpp" unless it is loaded;
// a failure ends the process with QV_EXIT_FUNC_TABLE_FAILED.
void load_func_table_module(void);
// Rows of the extended table (row i is native row 928 + i): their count, -1
// while the table is not loaded, and the name of row i (NULL when none).
int native_extended_count(void);
const char *native_extended_name(int row);

// Entry of the extended table's module: fills the table pointers and counts.
typedef void (*qv_get_function_entry)(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount,
                                      FUN_DATA *builtin, int builtinCount);
// Tests only: a non-NULL entry replaces the module load of load_func_table_module.
void native_binding_set_table_entry_for_tests(qv_get_function_entry entry);
// Tests only: frees everything free_all_libraries frees, forgets the
// extended table and puts the built-in rows back to their start state.
void native_binding_reset_for_tests(void);
