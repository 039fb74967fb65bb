// The built-in native-function table and its two DLL rows, generated from
// runtime/native_table.inc, and the preset addresses of its rows.
#include <windows.h>
#include "qvapi.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"
#include "backend/encoder.h"
#include "backend/link_step.h"
#include "runtime/exe_maker.h"
#include "runtime/install_folder.h"
#include "runtime/lifecycle.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"
#include "support/system_hooks.h"

// Start address of a row, by kind: only the library's own functions are
// known at compile time; C run-time presets are filled in at run time.
#define QV_START_LIB(addr) ((void *)&addr)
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

// For LIB_EXPORT rows the library's own function, where the row names one.
#define QV_OWN_LIB(addr) NULL
#define QV_OWN_LIB_PENDING(addr) NULL
#define QV_OWN_LIB_EXPORT(addr) ((void *)(addr))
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

static volatile LONG presets_filled;

void native_table_fill_presets(void)
{
    if (presets_filled)
        return;
    // The library's own rows bind through its own module handle; it never
    // loads itself by name.
    native_dll_table[1].hdll = (void *)runtime_module();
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

void native_table_reset(void)
{
    for (int row = 0; row < NATIVE_BUILTIN_ROWS; row++)
        native_fun_table[row].func = start_address[row];
    native_dll_table[0].hdll = 0;
    native_dll_table[1].hdll = 0;
    InterlockedExchange(&presets_filled, 0);
}
