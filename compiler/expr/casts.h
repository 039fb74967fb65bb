/* casts.h - the parenthesised cast (T)x, cast conversions and type-ids.
 *
 * A type-id is read by the statement compiler in its type-id mode; the
 * deferred-code buffers, reference lists and string pool are put back
 * afterwards, so reading a type leaves no side effect. A cast
 * converts exactly one operand: (T)a.b converts a.b, (T)a + b converts a.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* Tried by the operand compiler right after '(' (*pos past it): when the
 * parentheses hold a type-id followed by ')', the next operand is converted
 * to it and its result kind returned; otherwise 0 with code, position and
 * line as they were (the parentheses hold an expression). */
int compile_parenthesized_cast(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                               int end, int *frame, QV_VAR_ATTR *attr);
/* Compiles one operand (with next given: a comma expression) into attr and
 * converts it to target. Returns QV_EXPIS_const for a constant result,
 * QV_EXPIS_val otherwise, 0 when nothing was compiled. */
int compile_cast_conversion(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                            int *frame, QV_VAR_ATTR *attr, QV_VAR_ATTR *target,
                            unsigned char *next);
/* Reads a type-id at *pos into type (silently); *found is 1 when a type was
 * read and ended at ')', '[', ';', '>' or ','. Returns *found. */
int parse_type_id(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                  int *found, QV_VAR_ATTR *type);
/* A type operand at *pos (pointer operators included, no functional cast)
 * into t, its code dropped: 1 when it names a type (t->varType typedef). */
int read_type_operand(QVPP *edt, unsigned char *tokens, int *pos, int end, int *frame,
                      QV_VAR_ATTR *t);
/* From the '(' at pos: an abstract pointer declarator group such as (*),
 * (__stdcall *const) or (&)? Returns the position after its ')' (the
 * character there in *next when next is given), else 0. */
int match_pointer_declarator_group(QVPP *edt, unsigned char *tokens, int pos, int end,
                                   unsigned char *next);
