/* encoder.h - the operand encoder (ModRM, SIB, displacements and their
 * relocations) and the function-reference services of the back end.
 *
 * These functions are also native-function rows for the run-time modules
 * (rows 72, 97, 99-104), so their argument lists are fixed; all of them are
 * callee-pops.
 */
#pragma once

#include "backend/backend_state.h"

/* ModRM mod values with no /digit folded in. */
#define MOD_DSP0    0x00
#define MOD_DSP8    0x40
#define MOD_DSP32   0x80
#define MOD_REG     0xC0

/* Row 103: writes one instruction with a memory or absolute operand at
 * *pCodeptr and advances it: code0, code1 when not 0, code2 when at most
 * 255, then ModRM, SIB and displacement. dsp0/dsp8/dsp32 are the mod values
 * (a /digit may be folded in). mid is the relocation kind of disp
 * (REG_is_*); positions are recorded relative to pCmem->buf. regbit: BIT_16,
 * BIT_64, 0 (no displacement written), anything else 32-bit addressing. */
extern "C" void __stdcall QV_new_set_regScaleDispMem(
    unsigned char **pCodeptr, int desreg, int mreg, int disp, int factor, int facreg,
    int dsp0, int dsp8, int dsp32, unsigned char code0, unsigned char code1 = 0,
    unsigned int code2 = (unsigned int)-1, int regbit = 32, int offbit = 0, int mid = 0,
    QVPP *edt = 0, QV_BUFFER *pCmem = 0);

/* Row 104: the older 32-bit form without relocations: code0, then code1 and
 * code2 each when not 0; REG_none (or REG_noreg) is the absolute form. */
extern "C" void __stdcall QV_set_regScaleDispMem(
    unsigned char **pCodeptr, int desreg, int mreg, int disp, int factor, int facreg,
    int dsp0, int dsp8, int dsp32, int code0, int code1 = 0, int code2 = 0);

/* Row 102: an opcode followed by an absolute address (the moffs forms
 * A0-A3), relocated by mid; 16, 32 or 64 bits (disp, then disph) by regbit.
 * mreg is not used. */
extern "C" void __stdcall QV_set_Mem_acc(QVPP *edt, QV_BUFFER *pCmem, unsigned char **pCodeptr,
                                                int code, int disp, int disph, int mid, int mreg,
                                                int regbit);

/* Row 100: a call (E8) or jump (E9, EB when short) to the compiled function
 * whose VM position is func_val, plus offval; a function not translated yet
 * gets a relative zmem fix-up and its VM position as placeholder. Calls and
 * jumps between functions always take a 32-bit displacement. */
extern "C" void __stdcall QV_gen_set_call_funcpos(QVPP *edt, QV_BUFFER *pCmem, unsigned char **pCodeptr,
                                                         int func_val, int offval, int is_call);

/* Row 97: the value to write for a function reference that is stored as an
 * absolute m_byte-byte value at code position addr_codepos, with the fix-up
 * recorded: a non-negative value is returned unchanged; a native row gets an
 * innerFuncPtr site (its inner-function value is returned), "_setjmp" and
 * "longjmp" a self_func site (routine kind 11 or 12); a translated function
 * its x86 position plus the addend and a switch_addrPtr entry; any other
 * function an absolute zmem fix-up, a switch_addrPtr entry and its VM
 * position as placeholder. */
extern "C" int __stdcall QV_gen_set_func_state(QVPP *edt, int func_val, int addr_codepos, int m_byte);

/* Row 99: appends a native-reference site to innerFuncPtr (C1111 and
 * nothing added when the list cannot grow). */
extern "C" void __stdcall QV_gen_set_innerFunc_pos(QVPP *edt, int addr_codepos);

/* Row 101: the translated row of the function whose VM code starts at
 * func_val (bit 31 ignored); NULL when it is not translated yet. */
extern "C" TOASM_FUNC_STRUCT *__stdcall QV_search_asmpos_fr_vmpos(QVPP *edt, int func_val);

/* Row 72: the x86 code position of the function whose VM position is
 * func_pos (bit 31 ignored); -1 when none is translated. In VM mode
 * func_pos unchanged. */
extern "C" int __stdcall QV_compile_get_asmcode_pos_frvmcode(QVPP *edt, int func_pos);

/* Name of native-function row (built-in or extended), NULL when unknown. */
const char *native_row_name(int row);

/* ------------------------------------------------------------------------
 * Small emitters shared by the back end's layers
 */
static inline void emit_byte(unsigned char **cp, int b) { *(*cp)++ = (unsigned char)b; }
static inline void emit_word(unsigned char **cp, int w)
{
    emit_byte(cp, w);
    emit_byte(cp, w >> 8);
}
static inline void emit_dword(unsigned char **cp, int d)
{
    QV_vm_set_int(*cp, d);
    *cp += 4;
}
static inline int fits_int8(int v) { return v >= -128 && v <= 127; }
/* Code position of the cursor in the code buffer. */
static inline int code_position(const QV_BUFFER *pCmem, const unsigned char *cp)
{
    return (int)(cp - (const unsigned char *)pCmem->buf);
}

/* Instruction with a register operand in the r/m field: op, ModRM 0xC0 +
 * reg*8 + rm. */
static inline void emit_reg_reg(unsigned char **cp, int op, int reg, int rm)
{
    emit_byte(cp, op);
    emit_byte(cp, MOD_REG + ((reg & 7) << 3) + (rm & 7));
}

/* A 32-bit memory operand of an operand-stack entry (relocated by its
 * reg_type): op [, op2] with ModRM reg field desreg. */
void emit_mem_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, const MEM_DISP *m, int desreg,
                      int code0, int code1 = 0, int code2 = -1);
