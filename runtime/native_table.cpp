// The built-in native-function table and its two DLL rows, generated from
// runtime/native_table.inc, and the preset addresses of its rows.
//
// The self-contained stub builds this file with QV_SELF_STUB: the rows of
// the library's own functions start without address (bound by name from
// "qvapi.dll") except the 18 that the stub carries itself, which the preset
// step binds to the stub's routines.
#include <windows.h>
#include "qvapi.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"
#ifndef QV_SELF_STUB
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"
#include "backend/encoder.h"
#include "backend/link_step.h"
#include "runtime/exe_maker.h"
#include "runtime/install_folder.h"
#include "runtime/lifecycle.h"
#include "support/system_hooks.h"
#endif

// Start address of a row, by kind: only the library's own functions are
// known at compile time; C run-time presets are filled in at run time.
#ifdef QV_SELF_STUB
#define QV_START_LIB(addr) 0
#else
#define QV_START_LIB(addr) ((void *)&addr)
#endif
#define QV_START_LIB_PENDING(addr) 0
#define QV_START_LIB_EXPORT(addr) 0
#define QV_START_CRT(addr) 0
#define QV_START_CRT_OWN(addr) 0
#define QV_START_CRT_ALIAS(addr) 0
#define QV_START_CRT_BYNAME(addr) 0

FUN_DATA native_fun_table[] = {
#define QV_ROW(row, name, dll, kind, addr) { (char *)name, dll, QV_START_##kind(addr) },
#include "runtime/native_table.inc"
};

const int native_fun_count = sizeof native_fun_table / sizeof native_fun_table[0];
static_assert(sizeof native_fun_table / sizeof native_fun_table[0] == NATIVE_BUILTIN_ROWS,
              "the built-in native table has 928 rows");

DLL_DATA native_dll_table[NATIVE_BUILTIN_DLLS] = {
    { (char *)"msvcrt.dll", 0 },
    { (char *)"qvapi.dll", 0 },
};

// Every line of the list states its own row number; they must count up from 0.
static constexpr int listed_rows[] = {
#define QV_ROW(row, name, dll, kind, addr) row,
#include "runtime/native_table.inc"
};

static constexpr bool rows_in_order(void)
{
    for (int i = 0; i < (int)(sizeof listed_rows / sizeof listed_rows[0]); i++)
        if (listed_rows[i] != i)
            return false;
    return true;
}
static_assert(rows_in_order(), "native_table.inc: row numbers must run 0, 1, 2, ...");

// What the preset step does with a row.
enum PresetKind { PRESET_NONE, PRESET_CRT };

#define QV_PRESET_LIB PRESET_NONE
#define QV_PRESET_LIB_PENDING PRESET_NONE
#define QV_PRESET_LIB_EXPORT PRESET_NONE
#define QV_PRESET_CRT PRESET_CRT
#define QV_PRESET_CRT_OWN PRESET_CRT
#define QV_PRESET_CRT_ALIAS PRESET_CRT
#define QV_PRESET_CRT_BYNAME PRESET_NONE

static const unsigned char preset_kind[] = {
#define QV_ROW(row, name, dll, kind, addr) QV_PRESET_##kind,
#include "runtime/native_table.inc"
};

// For CRT_ALIAS rows the other msvcrt.dll name of the same function.
#define QV_ALIAS_LIB(addr) NULL
#define QV_ALIAS_LIB_PENDING(addr) NULL
#define QV_ALIAS_LIB_EXPORT(addr) NULL
#define QV_ALIAS_CRT(addr) NULL
#define QV_ALIAS_CRT_OWN(addr) NULL
#define QV_ALIAS_CRT_ALIAS(addr) #addr
#define QV_ALIAS_CRT_BYNAME(addr) NULL

static const char *const alias_name[] = {
#define QV_ROW(row, name, dll, kind, addr) QV_ALIAS_##kind(addr),
#include "runtime/native_table.inc"
};

// The start addresses again, for native_table_reset.
static void *const start_address[] = {
#define QV_ROW(row, name, dll, kind, addr) QV_START_##kind(addr),
#include "runtime/native_table.inc"
};

// For LIB_EXPORT rows the library's own function, where the row names one
// (none in the stub: it binds them among the exports of "qvapi.dll").
#define QV_OWN_LIB(addr) NULL
#define QV_OWN_LIB_PENDING(addr) NULL
#ifdef QV_SELF_STUB
#define QV_OWN_LIB_EXPORT(addr) NULL
#else
#define QV_OWN_LIB_EXPORT(addr) ((void *)(addr))
#endif
#define QV_OWN_CRT(addr) NULL
#define QV_OWN_CRT_OWN(addr) NULL
#define QV_OWN_CRT_ALIAS(addr) NULL
#define QV_OWN_CRT_BYNAME(addr) NULL

static void *const own_export[] = {
#define QV_ROW(row, name, dll, kind, addr) QV_OWN_##kind(addr),
#include "runtime/native_table.inc"
};

void *native_table_own_export(int row)
{
    return row >= 0 && row < NATIVE_BUILTIN_ROWS ? own_export[row] : NULL;
}

#ifdef QV_SELF_STUB
// The library rows the stub binds to its own routines.
struct OwnRow {
    int row;
    void *addr;
};
static const OwnRow own_rows[] = {
    { 0, (void *)&QV_LoadLibrary },         { 1, (void *)&QV_FreeLibrary },
    { 2, (void *)&QV_ExpLoad },             { 3, (void *)&QV_ExpFree },
    { 8, (void *)&QV_GetProcAddress },      { 9, (void *)&QV_stdin },
    { 10, (void *)&QV_stdout },             { 11, (void *)&QV_stderr },
    { 12, (void *)&QV_compress },           { 13, (void *)&QV_uncompress },
    { 77, (void *)&QV_makeMemRun },         { 78, (void *)&QV_run_set_code_ptr },
    { 87, (void *)&QV_name_of_innerfunc },  { 91, (void *)&QV_exe_exit_prompt },
    { 115, (void *)&QV_gen_html_func_code }, { 116, (void *)&QV_run_cppLoad_exitFunc },
    { 117, (void *)&QV_run_qv_end },        { 130, (void *)&QV_get_a_innerfunc },
};
#endif

static volatile LONG presets_filled;

void native_table_fill_presets(void)
{
    if (presets_filled)
        return;
#ifdef QV_SELF_STUB
    for (size_t i = 0; i < sizeof own_rows / sizeof own_rows[0]; i++)
        native_fun_table[own_rows[i].row].func = own_rows[i].addr;
#else
    // The library's own rows bind through its own module handle; it never
    // loads itself by name.
    native_dll_table[1].hdll = (void *)runtime_module();
#endif
    // The C run time the library itself uses, so that compiled programs
    // share its heap, streams and errno. The module is already loaded.
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    for (int row = 0; row < NATIVE_BUILTIN_ROWS; row++) {
        if (preset_kind[row] != PRESET_CRT || native_fun_table[row].func)
            continue;
        void *addr = crt ? (void *)GetProcAddress(crt, native_fun_table[row].str) : NULL;
        if (!addr && crt && alias_name[row])
            addr = (void *)GetProcAddress(crt, alias_name[row]);
        if (!addr)
            addr = crt_fallback_address(row);
        native_fun_table[row].func = addr;
    }
    InterlockedExchange(&presets_filled, 1);
}

#ifndef QV_SELF_STUB
void native_table_reset(void)
{
    for (int row = 0; row < NATIVE_BUILTIN_ROWS; row++)
        native_fun_table[row].func = start_address[row];
    native_dll_table[0].hdll = 0;
    native_dll_table[1].hdll = 0;
    InterlockedExchange(&presets_filled, 0);
}
#endif
