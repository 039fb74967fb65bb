/* statement_private.h - what the statement loop, the control-flow handlers
 * and the switch lowering share among themselves (not offered to other
 * parts of the compiler).
 *
 * Reachability: a code position is unreachable when the statement context
 * says that the last statement cannot complete (exit_end equals the code
 * end) and nothing joined since (join_end lies below it). Labels, case
 * labels and the targets of live jumps are join points. A break, continue
 * or goto in unreachable code emits no jump, so that it makes no join.
 *
 * Loop and switch lists: entry 0 of every break and continue list holds the
 * byte count of the local destructor list when the statement opened; the
 * jump operands follow from entry 1. Row 0 of a switch's case rows holds its
 * width (CASE_WIDTH_*); the case rows follow from row 1, three ints each
 * {low word, label position, high word}.
 */
#pragma once

#include "compiler/decl/statements.h"

/* Location numbers of the statement compiler's reports (the "--%d" tail). */
enum {
    LOC_STMT_MISSING = 4101,
    LOC_STMT_SYNTAX = 4102,
    LOC_STMT_MEMORY = 4103,
    LOC_STMT_NESTING = 4104,
    LOC_STMT_UNSUPPORTED = 4105,
    LOC_STMT_LAMBDA_RESULT = 4108
};

/* Deepest nesting of statements and blocks in one function. */
#define STMT_MAX_NESTING        200

#define CASE_ROW_INTS           3
#define CASE_WIDTH_32           0
#define CASE_WIDTH_64           1

/* ------------------------------------------------------------------------
 * Statement loop services (statement_loop.cpp)
 */
/* The kind byte or character of the next significant token at or after pos,
 * without applying marks or counting lines; its position in *at. 0 at the
 * end of the range. */
static inline int peek_token(const unsigned char *tokens, int pos, int end, int *at)
{
    int p = pos;
    while (p < end) {
        unsigned char c = tokens[p];
        if (c <= QV_HEAD_SPACE) {
            p++;
        } else if (c <= QV_HEAD_BYTE_LINE) {
            p += precode_token_size(tokens + p);
        } else {
            if (at)
                *at = p;
            return c;
        }
    }
    if (at)
        *at = end;
    return 0;
}

/* 1 when the two bytes at pos are "::". */
int is_double_colon(const unsigned char *tokens, int pos, int end);
/* Consumes the character c as the next significant token: 1, or 0 when
 * another token stands there (nothing consumed). */
int take_char(QVPP *edt, STATEMENT_STATE *st, int c);
/* Appends a scope separator and raises qv_layer: the separator's position,
 * or -1 after C1111. */
int open_scope_layer(QVPP *edt);
/* Drops the records back to the separator at sep and lowers qv_layer. */
void close_scope_layer(QVPP *edt, int sep);
/* Compiles one sub-statement of kind STMT_KIND_* (frame folded into the
 * largest block frame of st); 0 when nesting is too deep (reported). */
int compile_sub_statement(QVPP *edt, STATEMENT_STATE *st, int kind, int *frame);

/* Reachability of the code end (see the file comment). */
int position_unreachable(const STATEMENT_STATE *st);
void mark_exit(STATEMENT_STATE *st);
void mark_join(STATEMENT_STATE *st);

/* Records a const level at the current star count (declaration_words.cpp). */
void record_const_level(QVPP *edt, STATEMENT_STATE *st);

/* ------------------------------------------------------------------------
 * Control-flow handlers (control_flow.cpp, switch_lowering.cpp); each
 * returns a STMT_* action
 */
int compile_if_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_while_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_do_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_for_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_jump_statement(QVPP *edt, STATEMENT_STATE *st, int keyword);
int compile_goto_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_return_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_asm_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_switch_statement(QVPP *edt, STATEMENT_STATE *st);
int compile_case_label(QVPP *edt, STATEMENT_STATE *st);
int compile_default_label(QVPP *edt, STATEMENT_STATE *st);
/* ------------------------------------------------------------------------
 * Destructors of the objects a goto leaves (scope_jumps.cpp)
 */
struct SCOPE_JUMPS *open_scope_jumps(void);
void close_scope_jumps(struct SCOPE_JUMPS *jumps);
/* Notes the live objects at a label. */
void note_label_scope(QVPP *edt, STATEMENT_CONTEXT *context, int name, QV_BUFFER *code);
/* Before a goto's jump: emits the destructors of the objects left when its
 * label is known. 0 done, 1 a forward goto (note_forward_goto follows its
 * jump), -1 no notes are kept here and objects live. */
int leave_scopes_for_goto(QVPP *edt, STATEMENT_CONTEXT *context, int *frame, QV_BUFFER *code,
                          int name);
void note_forward_goto(QVPP *edt, STATEMENT_CONTEXT *context, int name, int operand);
/* At the end of the body: the trampolines of the forward gotos that leave
 * objects, appended to the code. */
void finish_scope_jumps(QVPP *edt, STATEMENT_CONTEXT *context, int *frame, QV_BUFFER *code);
/* Trims the case-initialisation list of the innermost switch back to (and
 * including) the marker of the block that closes. */
void trim_case_initialization(QVPP *edt);
