// Library start-up and shut-down.
#pragma once
#include <windows.h>

// Process attach: tracking lock, code-page tables, module handle, install
// folder and banner.
void runtime_attach(HINSTANCE module);
// Process detach. When the library is freed (process_ending false) the
// modules it loaded are released (running their exit work) and the bound
// DLLs freed; at process termination, with other threads gone and the loader
// lock held, that is skipped. Then the memory report, the lock, the message
// cache and the banner.
void runtime_detach(bool process_ending);
// The library's own module handle (the test programs' when linked statically).
HINSTANCE runtime_module(void);
