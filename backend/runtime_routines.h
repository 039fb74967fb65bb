/* runtime_routines.h - the thirteen run-time routines that translated code
 * calls out of line (64-bit multiply, divide, remainder and shifts, x87 to
 * integer truncation, unsigned 64-bit to double, alloca, _setjmp, longjmp),
 * their call sites and their emission behind the last function.
 */
#pragma once

#include "backend/backend_state.h"

/* Routine kinds: the value a call site holds until the routine is emitted. */
enum {
    QV_HELPER_FTOL = 0,     /* st0 -> edx:eax truncated; st0 popped */
    QV_HELPER_ALLSHL,       /* edx:eax <<= cl */
    QV_HELPER_AULLSHR,      /* edx:eax >>= cl, logical */
    QV_HELPER_ALLSHR,       /* edx:eax >>= cl, arithmetic */
    QV_HELPER_ALLREM,       /* signed remainder, 16 bytes of arguments, ret 16 */
    QV_HELPER_AULLREM,
    QV_HELPER_ALLMUL,
    QV_HELPER_ALLDIV,
    QV_HELPER_AULLDIV,
    QV_HELPER_UL2D,         /* unsigned 64-bit argument -> st0, ret 8 */
    QV_HELPER_ALLOCA,       /* eax bytes (multiple of 4) -> block at the new esp */
    QV_HELPER_SETJMP,       /* 24-byte buffer {esp, ebp, esi, edi, ebx, return} */
    QV_HELPER_LONGJMP,
    QV_HELPER_COUNT
};

/* Length in bytes and symbol name of each routine. */
int runtime_routine_length(int kind);
const char *runtime_routine_name(int kind);

/* Emits a call of routine kind (E8 with the kind in its operand and a
 * self_func site). The caches of eax, ecx and edx are emptied; ecx is no
 * longer `this` unless it is reserved for the whole function, in which case
 * the caller keeps it intact (save_reserved_ecx) around routines that
 * change ecx. */
void qv_call_selfFunc(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int kind);

/* Generators: each appends its routine at pCmem->cnt (the buffer has room)
 * and fills row->function_RetParapos with the routine's symbol record. */
void gen_helper_ftol(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_allshl(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_aullshr(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_allshr(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_allrem(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_aullrem(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_allmul(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_alldiv(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_aulldiv(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_ul2d(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_alloca(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_setjmp(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);
void gen_helper_longjmp(QVPP *edt, QV_BUFFER *pCmem, TOASM_FUNC_STRUCT *row);

/* The last step of translating all functions: emits every routine that a
 * self_func site names, once, in the order of first use, behind the code in
 * pCmem, with its own funcasm row, and patches every site (relative E8
 * operands, absolute slots with a switch_addrPtr entry). A site naming no
 * routine kind is C1128. Returns 0 after a diagnostic, else 1. */
int emit_runtime_routines(QVPP *edt, QV_BUFFER *pCmem);
