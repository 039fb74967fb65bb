// Internal interface of the compile driver: keyword tables, option block,
// head-file list and compiler-state snapshot. The services that other
// subsystems call are declared in compiler/interfaces.h.
#pragma once
#include "compiler/driver/qvpp.h"
#include "compiler/interfaces.h"

// The operator-function names the driver enters when a source is compiled:
// operator number n at entry n - 1 (compile_driver.cpp).
extern const char *const operator_names[QV_OPERATOR_COUNT];

// Keywords (keywords.cpp).
const char *keyword_name(int row, int *len);
void enter_keywords(QVPP *edt);

// Option block at the head of a source (options.cpp): sets the option
// members, icon_file, pre_pos and lineNo.
void read_option_block(QVPP *edt, char *srcbuf, int glen);

// Head-file list (headfile_list.cpp).
unsigned int headfile_name_hash(const char *name, int len);
// Number of entries of a head-file list of len bytes, -1 when damaged.
int headfile_count(const char *list, int len);

// Snapshot (snapshot.cpp).
const unsigned char *read_name_tree(QVPP *edt, NAME_TREE *node, const unsigned char *data,
                                    const unsigned char *end, int depth);
void free_name_tree(NAME_TREE *node);
// Writes the snapshot of edt's tables; returns a malloc block of *len bytes,
// NULL when memory runs out.
unsigned char *write_header_snapshot(const QVPP *edt, int *len);
// Wraps a snapshot into a "qv.ah" image: offset word, seven empty members,
// the snapshot. NULL when memory runs out.
unsigned char *make_support_file(const unsigned char *snapshot, int snapLen, int *len);

// QV_compile_begin for the default header (compile_driver.cpp): no snapshot
// restored, no extended names, is_compiling_qv_header set and the built-in
// native names entered under row + 1, as the snapshot must hold them.
void begin_header_compile(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, const char *file);

// Default header state and support file (header_state.cpp).
// Compiles folder (ending in a backslash) + "include\qva.h" and writes the
// snapshot into *snap (malloc, *snapLen bytes). Returns 1 on success; the
// compile's messages and the maker's own are in *messages (malloc or NULL).
int make_header_snapshot(const char *folder, unsigned char **snap, int *snapLen, char **messages,
                         int *msgLen);
struct SUPPORT_RECORD {
    const void *bytes;
    int len;
};
// "qv.ah": offset word, each record packed into one gzip member behind its
// length word, then the snapshot. NULL when memory runs out.
unsigned char *assemble_support_file(const SUPPORT_RECORD *records, int count,
                                     const unsigned char *snap, int snapLen, int *len);
