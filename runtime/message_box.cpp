// The one place where the library shows a message box; tests replace the box
// with an answerer of their own.
#include "runtime/message_box.h"

static qv_message_box_answerer box_answerer;

int qv_message_box(HWND owner, const char *text, const char *caption, UINT type)
{
    qv_message_box_answerer answerer = box_answerer;
    if (answerer)
        return answerer(text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

void qv_set_message_box_answerer(qv_message_box_answerer answerer)
{
    box_answerer = answerer;
}
