// Every message box of the library goes through qv_message_box, so that tests
// can answer it. With no display MessageBoxA returns -1; any answer but IDYES
// counts as No for Yes/No questions.
#pragma once
#include <windows.h>

int qv_message_box(HWND owner, const char *text, const char *caption, UINT type);

// Tests install an answerer; NULL restores MessageBoxA. The answerer sees the
// box's text, caption and type and returns the button id.
typedef int (*qv_message_box_answerer)(const char *text, const char *caption, UINT type);
void qv_set_message_box_answerer(qv_message_box_answerer answerer);
