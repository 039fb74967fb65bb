// Native-function tables and their binding by name.
#pragma once

// Frees the DLLs bound to native-function rows and releases the extended
// table's module; called by runtime_detach.
void free_all_libraries(void);
// State of the run-time exit prompt; n >= 0 also sets it.
extern "C" int __stdcall QV_exe_exit_prompt(int n);
