/* link_step.h - the link step: the program's entry function, translation
 * of every function-table row, the layout code | string pool | static data,
 * relocation of every address the code and static data hold, and the
 * binding of references to functions used before their definition.
 */
#pragma once

#include "backend/backend_state.h"

/* link_program (declared in compiler/interfaces.h) is the compile
 * driver's entry point. */

/* Translates every function-table row into pOut, emits the run-time
 * routines and resolves pending cross-function fix-ups. Returns 0 after a
 * diagnostic. */
int toasm_all(QVPP *edt, QV_BUFFER *pOut, int *main_arg_pos, int *pExit_pos);

/* Native row 96: binds the 4-byte function or variable reference at srcptr
 * when it names an external-definition request. */
extern "C" void __stdcall QV_compile_function_set_extern(QVPP *edt, unsigned char *srcptr, int strFlag);

/* Rewrites the call whose function operand lies at refPos (in qv_CodeFunc)
 * into a call of the native allocation (newFlag 1) or release function. */
void operator_new_to_inner_call(QVPP *edt, int refPos, int newFlag, int strFlag);
