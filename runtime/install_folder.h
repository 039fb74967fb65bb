// Install folder, message file and banner services of the library.
#pragma once
#include <windows.h>
#include "qvapi.h"

// Chooses the install folder and makes the banner; called by runtime_attach.
void install_folder_init(HINSTANCE module);
// Frees the message cache and the banner block; called by runtime_detach.
void install_folder_release(void);
// Writes install folder + "include\" + name (name may be NULL).
void include_path(char *desbuf, const char *name);
// Text of message errNo from "qv.cmp" (native row 118, callee-pops).
extern "C" void __stdcall QV_GetMsgLine(int errNo, char *desbuf, int deslen);
