/* translator.h - the per-function translator: the prepass over a
 * function's VM code, the choice of register variables, frame, prologue
 * and epilogue, the opcode dispatch, jumps, switch tables and the passes
 * repeated until code size, frame and register use agree.
 */
#pragma once

#include "backend/emitters.h"

/* Translates row `row` of funcpos_ptr to the end of pCmem and appends its
 * translated row to funcasm_ptr. main_arg_pos is given for row 0 only.
 * scratch holds func_max_length * 22 + 4 bytes. Returns 1, or 0 when the
 * function could not be translated (a diagnostic was reported). */
int toasm_function(QVPP *edt, QV_BUFFER *pCmem, int row, int *main_arg_pos, unsigned char *scratch,
                   unsigned char *switch_scratch);

/* The prepass over row `row`: binds references, rewrites strpush, follows
 * jump chains, marks jump targets (label_buf: L size classes, then L marks)
 * and collects register-variable candidates (pVarbuf). Returns the largest
 * argument size of any call, or -1 for malformed VM code (C1128). */
int qv_function_set_vpos(QVPP *edt, int row, int vglobal_pos, unsigned char *label_buf,
                         VARNUM **pVarbuf, int entry_len);

/* ebx 3, edi 7 or esi 6 when that register holds the variable of the kind
 * (1 argument, 2 local) at the offset, else 0. */
int find_register_variable(QVPP *edt, int kind, int offset);

/* Jump E9/EB with a zero displacement (nothing for size class 2) and its
 * record. */
void emit_vm_jump(QVPP *edt, TRANSLATOR_STATE *ts, int vmOffset, int disp);

/* qsort order of register-variable candidates: larger count first. */
int compare_varnum_desc(const void *a, const void *b);
