// A compiler context without a compile, for tests of services that need only
// a name table, a symbol table and a head-file list: the message file is the
// source tree's, the symbol table a 64 KiB block whose first word is kept
// free (position 0 means no record), the head-file list holds "main.cpp".
#pragma once
#include "compiler/front.h"

// A zeroed context with those tables; close it with bare_context_close.
QVPP *bare_context_open();
// Frees the tables, the buffers the services may have grown and the context.
void bare_context_close(QVPP *edt);
// Hash position of a name, entered on first use.
int bare_context_name(QVPP *edt, const char *text);
// Appends a symbol record (value -1, extra data given, then the length word
// and the name); returns its position. The table must have room.
int bare_context_record(QVPP *edt, int nameId, int kind, int baseKind, unsigned int state, int size,
                        unsigned int filePos, const void *exdata, int exlen);
// Appends a head-file entry; returns its index.
int bare_context_headfile(QVPP *edt, const char *file);
