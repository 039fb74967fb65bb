// The web module's interface object and the library's calls into it.
#pragma once
#include "qvapi.h"

// Word 0 is the table of virtual operations (stdcall, object first); the
// member objects follow: page object (word 1), drawing object (word 4),
// script object (word 7).
struct qvwebCLASS {
    void **vtable;
    void *html;
    void *member2;
    void *member3;
    void *draw;
    void *member5;
    void *member6;
    void *jit;
};

// Virtual slots of the web object used by the library.
enum {
    QVWEB_SLOT_run_vm_function = 0,
    QVWEB_SLOT_generate_anykey_code = 1,
    QVWEB_SLOT_MessageBoxA = 2,
    QVWEB_SLOT_read_Webfile = 122,
    QVWEB_SLOT_free_memWeb = 123,
    QVWEB_SLOT_cpp_run = 126
};

// Fetches a local or web file through the module; always stores a buffer
// pointer (possibly NULL) and returns the length in bytes.
int qvweb_read_file(qvwebCLASS *web, const char *name, char **pbuf);
// Hands a buffer from qvweb_read_file back to the module (NULL allowed).
void qvweb_free_mem(qvwebCLASS *web, char *buf);
// The module's message box (slot 2: no page); the library's own box when
// web is NULL, so that a missing module never ends the host.
int qvweb_message_box(qvwebCLASS *web, const char *text, const char *caption, unsigned type);
// The module's cpp_run (slot 126) for script and executable names; -1 when
// web is NULL or the module does not handle the name.
int qvweb_cpp_run(qvwebCLASS *web, const char *name, int len, int argc, char **argv);
// Releases the web module when it was loaded; called by runtime_detach.
void web_module_release(void);
// Names a module that could not be loaded at the end of "y.err" (a missing source, or
// a module that ran without storing its object; a failed compile has
// written its diagnostics there already). loaded: the module ran.
void report_module_failure(const char *name, bool loaded);
