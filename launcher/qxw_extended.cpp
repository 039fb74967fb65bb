// The extended native-function table of the self-contained stub, compiled in
// from runtime/extended_rows.txt (the list "src\qvfunc.cpp" is written from):
// the build turns the list into extended_rows.inc, one QV_EXT_DLL or
// QV_EXT_FUN line per row. Function row n is native position
// QV_INNER_BASE + 928 + n; the binding fills the address and handle fields.
#include "launcher/self_stub.h"

static DLL_DATA ext_dll_rows[] = {
#define QV_EXT_DLL(name) { (char *)name, 0 },
#define QV_EXT_FUN(name, dll)
#include "extended_rows.inc"
#undef QV_EXT_DLL
#undef QV_EXT_FUN
};

static FUN_DATA ext_fun_rows[] = {
#define QV_EXT_DLL(name)
#define QV_EXT_FUN(name, dll) { (char *)name, dll, 0 },
#include "extended_rows.inc"
#undef QV_EXT_DLL
#undef QV_EXT_FUN
};

static_assert(sizeof ext_fun_rows / sizeof ext_fun_rows[0] == 2772, "the extended table has 2,772 rows");
static_assert(sizeof ext_dll_rows / sizeof ext_dll_rows[0] == 32, "the extended table has 32 DLL rows");

void qxw_extended_tables(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *, int)
{
    *pFun = ext_fun_rows;
    *pFunCount = (int)(sizeof ext_fun_rows / sizeof ext_fun_rows[0]);
    *pDll = ext_dll_rows;
    *pDllCount = (int)(sizeof ext_dll_rows / sizeof ext_dll_rows[0]);
}
