// Native-function tables and their binding by name.
#pragma once

// Frees the DLLs bound to native-function rows and releases the extended
// table's module; called by runtime_detach.
void free_all_libraries(void);
// State of the run-time exit prompt; n >= 0 also sets it.
extern "C" int __stdcall QV_exe_exit_prompt(int n);
// Address of native-function position func_pos (bit 31 clear), bound by name
// on first use and cached; 0 when it cannot be bound (native row 130).
extern "C" void *__stdcall QV_get_a_innerfunc(int func_pos);
