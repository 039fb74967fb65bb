// Install folder, message file and banner services of the library.
#pragma once
#include <windows.h>
#include "qvapi.h"

// Chooses the install folder from the folder of module and makes the banner;
// called by runtime_attach.
void install_folder_init(HINSTANCE module);
// Frees the message cache and the banner block; called by runtime_detach.
void install_folder_release(void);
// For test programs (linked statically, so no start-up runs): makes folder
// (ending in a backslash) the install folder and drops the message cache, so
// that the next QV_GetMsgLine reads that folder's "qv.cmp". Results of
// earlier QV_path calls stay valid.
void install_folder_set_for_tests(const char *folder);
// Writes install folder + "include\" + name (name may be NULL) into desbuf,
// which holds MAX_PATH bytes; a path that does not fit leaves desbuf empty.
void include_path(char *desbuf, const char *name);
// Writes the 10-character build-date field for a __DATE__ text ("Mmm dd yyyy"):
// year '.' month '.' day without leading zeros, one blank per zero dropped.
void format_date_field(char *field, const char *date);
// Text of message errNo from "qv.cmp" (native row 118, callee-pops).
extern "C" void __stdcall QV_GetMsgLine(int errNo, char *desbuf, int deslen);
