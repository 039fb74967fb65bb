/* function_def.h - function definitions and the function table: a body
 * compiled into VM code and a function-table row, the local record area of
 * a body, the reference lists behind demand compilation, the binding of
 * declared functions to native-function rows, the symbols of the back end's
 * run-time routines, and the debugger rows of locals.
 *
 * Local record area: while a body is compiled the symbol table holds, from
 * the old end, a gap of LOCAL_RECORD_AREA_SIZE bytes for global records made
 * meanwhile (template instances, string and class records), ended by a
 * record trailer {free length, name 0} at func_TblPos - 8; the function's
 * own records (separator, parameters, this, locals) follow func_TblPos.
 */
#pragma once

#include "compiler/driver/qvpp.h"

struct TOASM_FUNC_STRUCT;

#define LOCAL_RECORD_AREA_SIZE  0x300000
#define LOCAL_RECORD_AREA_FREE  0x2FFFFC        /* free length of a fresh area */
#define LOCAL_RECORD_AREA_MIN   5600            /* room global records need in the area */

/* Growth steps of the lists kept here. */
#define FUNCTION_TABLE_STEP     64              /* function-table rows */
#define FUNCTION_REFERENCE_STEP 128             /* reference-list entries */
#define LOCAL_VAR_ROW_STEP      100             /* ints of the local-variable rows */
#define LOCAL_VAR_ROW_INTS      5               /* {position, name id, size, file, line} */
#define LOCAL_ROW_STATIC        0x40000000u     /* position: a static's offset */

/* Extra records placed ahead of the parameters of a body (the capture
 * records of a lambda); copied back into the block after a capture pass. */
typedef struct RECORD_BLOCK {
    unsigned char *ptr;
    int len;                    /* bytes of records */
} RECORD_BLOCK;

/* Compiles the body at *pos (its `{`, or the `:` of a constructor's
 * initializer list) of funcRecord, with paramLen bytes of parameter records
 * copied from qv_sTable + paramPos and argSize bytes of arguments; extra may
 * be null. Makes the function-table row; *pos is left after the body. */
void compile_function_definition(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                 int paramPos, int paramLen, int argSize, int funcRecord,
                                 RECORD_BLOCK *extra);

/* Appends a function-table row (argSize -1: writes row 0 with argument size
 * 0); takes over the reference list and the context's local-variable rows.
 * The row, or null when none was made (compile_unused, system header, after
 * errors, or C1111). */
struct TOASM_FUNC_STRUCT *add_function_row(QVPP *edt, int codeStart, int codeLen, int switchLen,
                                           int funcRecord, int frameSize, int argSize, int line,
                                           int *exindPtr, int exindCnt, int locAlign);

/* Notes a function that the running body (or file scope) refers to: a
 * record position, or minus a record position to note its name id. C1111
 * when the list cannot grow. */
void note_function_reference(QVPP *edt, int record);

/* Binds a declared function to the native-function row of its name (hash
 * position): the row + 1, or 0 when the name has none. */
int bind_inner_function(QVPP *edt, int hashPos, int funcRecord);

/* Symbol record for a name made by the back end (run-time routines): both
 * type bytes = kind, state QV_VSTATE_function; its position, 0 after C1111. */
int create_helper_symbol(QVPP *edt, const char *name, int len, int kind);

/* Appends a local-variable debugger row {position (| 0x80000000 for a
 * parameter), name id, size, head file, line}; nothing while compile_unused
 * is set. */
void add_local_var_row(QVPP *edt, int isParam, int size, int nameId, int varPos);

/* Adds the debugger rows of the locals recorded from tablePos (a layer's
 * separator) to the table end; used when a block or a for loop closes. */
void add_layer_var_rows(QVPP *edt, int tablePos);

/* Keeps a copy of the records from tablePos + 4 to the table end for the
 * debugger, in the stored-text row of the function's deferred-body row. */
void save_local_records(QVPP *edt, int funcRecord, int tablePos);
