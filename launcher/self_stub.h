// What the self-contained stub's own files and the library sources it builds
// a second time (with QV_SELF_STUB) share.
#pragma once
#include <windows.h>
#include "qvapi.h"

// "qvapi.dll" from the install folder the image names or the program's
// folder (launcher/library_search.h); NULL when neither holds it.
HMODULE qxw_find_library(void);
// Hands over the compiled-in extended tables (2,772 function rows, 32 DLL
// rows), in the form of the entry of "qvfunc.cpp".
void qxw_extended_tables(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *builtin,
                         int builtinCount);
// Fills the rows of the built-in table that the link step cannot fill: the C
// run-time presets and the rows of the stub's own routines.
void init_inner_func_table(void);
// Runs the image behind the stub's own file, then QV_test of the library.
void stub_main(int argc, char **argv, char **envp, HINSTANCE hInstance, HINSTANCE hPrevInstance, char *lpCmdLine,
               int nCmdShow);
