/* loads.h - bringing pending operands into usable form: deferred loads,
 * extra indirections, bit-field extraction and deferred conversions; 64-bit
 * operands into edx:eax; memory-plus-immediate instructions.
 */
#pragma once

#include "backend/backend_state.h"

/* Makes operand-stack entry n usable: spilled registers reloaded, extra
 * indirections resolved into register loads, a pending bit-field load
 * extracted into a register (kind 4) or edx:eax (kind 3), deferred
 * conversions applied. x87flag is handed to the conversions: 1 leaves a
 * floating result on the x87 stack, 0 lets an integer source stay in
 * memory for an x87 memory operand. */
CPU_REGISTER *fetch_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int n, int x87flag);

/* Forces entry n into a value (its pending load done). With a register r
 * other than REG_none nothing happens unless the entry uses r; an entry
 * without a pending load is then materialized into a register. */
void evaluate_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int n, int r);

/* The entry's 64-bit value (constant, pair, or 8 bytes at its address) into
 * edx:eax; the entry becomes the pair {eax, edx}. */
void load_int64_to_edx_eax(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e);

/* opcode [memory], imm (size 1, 2 with the 66 prefix, or 4) with the ModRM
 * digit (0x00-0x38; above 0x38 nothing is emitted); the cached copies of
 * that memory are dropped. */
void qv_fpu_regScaleDispMem_imm(QVPP *edt, int reloc, int opcode, int digit, QV_BUFFER *pCmem, unsigned char **cp,
                                int base, int disp, int factor, int index, int imm, int size);
