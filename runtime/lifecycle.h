// Library start-up and shut-down.
#pragma once
#include <windows.h>

// Process attach: tracking lock, code-page tables, module handle, install folder.
void runtime_attach(HINSTANCE module);
// Process detach: module exit work, bound DLLs, memory report, lock.
void runtime_detach(void);
// The library's own module handle (the test programs' when linked statically).
HINSTANCE runtime_module(void);
