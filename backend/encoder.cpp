/* encoder.cpp - ModRM/SIB operand encoding with displacement relocations,
 * the moffs forms, calls and jumps to compiled functions, and the binding
 * of function references to code positions, native rows and run-time
 * routines.
 */
#include <string.h>
#include "backend/encoder.h"
#include "runtime/native_binding.h"

// Turns register, scale and displacement choices into instruction bytes written through a caller's
// cursor, which each emitter leaves just past its output. Operand emitters pick the addressing
// form first, then pass the displacement through one helper while the cursor still points at its
// field, because that position is what gets recorded for relocation. A displacement that refers to
// a function goes on to the reference resolver, which either finds the x86 position or records a
// fix-up and returns a placeholder. The fix-up and site lists live in the shared QVPP state.
#define NATIVE_SETJMP_KIND  11
#define NATIVE_LONGJMP_KIND 12

/* SIB scale bits by factor. */
static int scale_bits(int factor)
{
    // The scale sits in the top two bits of the SIB byte; factors 0 and 1 both give 0, an unscaled
    // index.
    switch (factor) {
    case 2: return 0x40;
    case 4: return 0x80;
    case 8: return 0xC0;
    default: return 0x00;
    }
}

/* 16-bit r/m of a base and index pair (either order), or of a single
 * register; -1 when 16-bit addressing cannot express it. */
static int rm16(int base, int index)
{
    if (index < 0) {
        switch (base) {
        case REG_esi: return 4;
        case REG_edi: return 5;
        case REG_ebp: return 6;
        case REG_ebx: return 7;
        default: return -1;
        }
    }
    // Only ebx or ebp can be the base in 16-bit pairs, so a pair given as esi+ebx is turned round
    // before the lookup.
    if (base == REG_esi || base == REG_edi) {
        int t = base;
        base = index;
        index = t;
    }
    if (base == REG_ebx && index == REG_esi) return 0;
    if (base == REG_ebx && index == REG_edi) return 1;
    if (base == REG_ebp && index == REG_esi) return 2;
    if (base == REG_ebp && index == REG_edi) return 3;
    return -1;
}

/* Applies the relocation of mid to the displacement field at *pCodeptr and
 * returns the value to write there. */
static int relocate_displacement(QVPP *edt, QV_BUFFER *pCmem, unsigned char *field, int disp, int mid,
                                 int regbit)
{
    // Without a context or buffer no position can be recorded, so the displacement goes out as
    // given.
    if (!edt || !pCmem || mid == REG_is_none)
        return disp;
    int p = code_position(pCmem, field);
    switch (mid) {
    case REG_is_global:
        add_global_addr(edt, p);
        break;
    case REG_is_code:
        // For a 16-bit field the position is stored as -(p + 1); the extra 1 keeps position 0
        // distinguishable from a 32-bit entry, so p = 0 becomes -1.
        add_code_addr(edt, regbit == BIT_16 ? -(p + 1) : p);
        break;
    case REG_is_func:
        // Here disp is a function reference, not an offset, and the returned value replaces it in
        // the field.
        return QV_gen_set_func_state(edt, disp, p, regbit == BIT_16 ? 2 : 4);
    default:
        break;
    }
    return disp;
}

static void write_displacement(unsigned char **cp, int value, int regbit)
{
    if (regbit == 0)
        return;
    if (regbit == BIT_16)
        emit_word(cp, value);
    else
        emit_dword(cp, value);
}

extern "C" void __stdcall QV_new_set_regScaleDispMem(unsigned char **pCodeptr, int desreg, int mreg, int disp,
                                                     int factor, int facreg, int dsp0, int dsp8, int dsp32,
                                                     unsigned char code0, unsigned char code1, unsigned int code2,
                                                     int regbit, int offbit, int mid, QVPP *edt,
                                                     QV_BUFFER *pCmem)
{
    unsigned char **cp = pCodeptr;
    // Unrecognized widths fall back to 32-bit; 0 must survive because it suppresses the full
    // displacement.
    if (regbit != BIT_16 && regbit != BIT_64 && regbit != 0)
        regbit = BIT_32;
    emit_byte(cp, code0);
    if (code1)
        emit_byte(cp, code1);
    // The default of -1 arrives as a huge unsigned value and means no third byte, whereas 0 is a
    // real opcode byte and is written.
    if (code2 <= 255)
        emit_byte(cp, (int)code2);
    int d = (desreg & 7) << 3;
    int f = facreg & 7;

    // No base register: these forms always carry a full displacement. REG_none with factor 2 is
    // left out because it has a shorter encoding further down.
    if (mreg == REG_noreg || (mreg == REG_none && factor != 2)) {
        if (factor == 0) {
            if (regbit == BIT_16) {
                emit_byte(cp, d + 6 + dsp0);
            } else if (regbit == BIT_64) {
                emit_byte(cp, d + 4 + dsp0);
                // In 64-bit mode r/m 5 with mod 00 is relative to rip, so a true absolute address
                // needs SIB 0x25, which has neither base nor index.
                emit_byte(cp, 0x25);
            } else {
                emit_byte(cp, d + 5 + dsp0);
            }
        } else if (factor == 1) {
            // The index is the base, with a full displacement.
            int rm = regbit == BIT_16 ? rm16(facreg, -1) : f;
            emit_byte(cp, d + dsp32 + (rm < 0 ? 0 : rm));
            if (regbit != BIT_16 && f == REG_esp)
                emit_byte(cp, 0x24);
        } else {
            emit_byte(cp, d + 4 + dsp0);
            // SIB base 5 under mod 00 means no base and a 32-bit displacement. Index 1 with factor
            // 4 gives 8 + 5 + 0x80 = 0x8D.
            emit_byte(cp, (f << 3) + 5 + scale_bits(factor));
        }
        int value = relocate_displacement(edt, pCmem, *cp, disp, mid, regbit);
        write_displacement(cp, value, regbit);
        return;
    }

    // The register in the SIB base field decides whether mod 00 needs a
    // displacement: [index*2] is encoded as [index + index*1], so an ebp
    // index is a base there too.
    int sibBase = mreg == REG_none ? f : (mreg & 7);
    int mod, size;
    if (mid != REG_is_none) {
        // A relocated displacement gets the full-size field even when its present value is small,
        // since the final value may need all of it.
        mod = dsp32; size = 4;
    } else if (disp == 0 && sibBase != REG_ebp) {
        // Base ebp with mod 00 would be read as the absolute form, so [ebp] falls through to a
        // zero displacement that is written out.
        mod = dsp0; size = 0;
    } else if (disp >= -128 && disp <= 127 && !offbit) {
        // A nonzero offbit rules out the one-byte form, leaving a full-width field for a
        // displacement that would otherwise fit in 8 bits.
        mod = dsp8; size = 1;
    } else {
        mod = dsp32; size = 4;
    }

    if (mreg == REG_none) {
        emit_byte(cp, d + 4 + mod);
        // Using the index as its own base avoids the mandatory 32-bit displacement. For desreg 0,
        // index 1 and displacement 8 the bytes are 44 09 08.
        emit_byte(cp, (f << 3) + f);
    } else if (factor != 0) {
        if (regbit == BIT_16) {
            int rm = rm16(mreg, facreg);
            emit_byte(cp, d + (rm < 0 ? 0 : rm) + mod);
        } else {
            emit_byte(cp, d + 4 + mod);
            emit_byte(cp, (f << 3) + scale_bits(factor) + (mreg & 7));
        }
    } else if (regbit == BIT_16) {
        int rm = rm16(mreg, -1);
        emit_byte(cp, d + (rm < 0 ? 0 : rm) + mod);
    } else {
        emit_byte(cp, d + (mreg & 7) + mod);
        // r/m 4 announces a SIB byte, so esp as a plain base needs SIB 0x24: base esp, no index.
        if ((mreg & 7) == REG_esp)
            emit_byte(cp, 0x24);
    }

    if (size == 1) {
        emit_byte(cp, disp);
    } else if (size == 4) {
        // The relocation must be taken before writing, while the cursor still marks the start of
        // the field.
        int value = relocate_displacement(edt, pCmem, *cp, disp, mid, regbit);
        write_displacement(cp, value, regbit);
    }
}

extern "C" void __stdcall QV_set_regScaleDispMem(unsigned char **pCodeptr, int desreg, int mreg, int disp,
                                                 int factor, int facreg, int dsp0, int dsp8, int dsp32,
                                                 int code0, int code1, int code2)
{
    unsigned char **cp = pCodeptr;
    emit_byte(cp, code0);
    if (code1)
        emit_byte(cp, code1);
    // Unlike the relocating form, a 0 here means the byte is absent, so a 0 opcode byte cannot be
    // passed as code2.
    if (code2)
        emit_byte(cp, code2);
    int d = (desreg & 7) << 3;
    int f = facreg & 7;
    if (mreg == REG_none || mreg == REG_noreg) {
        if (factor == 0) {
            emit_byte(cp, d + 5 + dsp0);
        } else if (factor == 1) {
            emit_byte(cp, d + dsp32 + f);
            if (f == REG_esp)
                emit_byte(cp, 0x24);
        } else {
            // A factor of 2 without a base also lands here and always costs four displacement
            // bytes; this form does not rewrite it as index plus index.
            emit_byte(cp, d + 4 + dsp0);
            emit_byte(cp, (f << 3) + 5 + scale_bits(factor));
        }
        emit_dword(cp, disp);
        return;
    }
    int base = mreg & 7;
    int mod, size;
    if (disp == 0 && base != REG_ebp) {
        mod = dsp0; size = 0;
    } else if (disp >= -128 && disp <= 127) {
        mod = dsp8; size = 1;
    } else {
        mod = dsp32; size = 4;
    }
    if (factor != 0) {
        emit_byte(cp, d + 4 + mod);
        emit_byte(cp, (f << 3) + scale_bits(factor) + base);
    } else {
        emit_byte(cp, d + base + mod);
        if (base == REG_esp)
            emit_byte(cp, 0x24);
    }
    if (size == 1)
        emit_byte(cp, disp);
    else if (size == 4)
        emit_dword(cp, disp);
}

extern "C" void __stdcall QV_set_Mem_acc(QVPP *edt, QV_BUFFER *pCmem, unsigned char **pCodeptr, int code,
                                         int disp, int disph, int mid, int mreg, int regbit)
{
    (void)mreg;
    unsigned char **cp = pCodeptr;
    emit_byte(cp, code);
    int value = relocate_displacement(edt, pCmem, *cp, disp, mid, regbit);
    // The width test is exact: any regbit other than BIT_16 or BIT_32 writes eight address bytes.
    // Only the low dword passes through the relocation.
    if (regbit == BIT_16) {
        emit_word(cp, value);
    } else if (regbit == BIT_32) {
        emit_dword(cp, value);
    } else {
        emit_dword(cp, value);
        emit_dword(cp, disph);
    }
}

void emit_mem_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, const MEM_DISP *m, int desreg,
                      int code0, int code1, int code2)
{
    QV_new_set_regScaleDispMem(cp, desreg, m->basreg, m->disp, m->factor, m->facreg, MOD_DSP0, MOD_DSP8,
                               MOD_DSP32, (unsigned char)code0, (unsigned char)code1, (unsigned int)code2,
                               BIT_32, 0, m->reg_type, edt, pCmem);
}

/* ------------------------------------------------------------------------
 * Function references
 */
const char *native_row_name(int row)
{
    if (row < 0)
        return NULL;
    if (row < native_fun_count)
        return native_fun_table[row].str;
    // Rows past the built-in table index the extended list from 0.
    return native_extended_name(row - native_fun_count);
}

extern "C" TOASM_FUNC_STRUCT *__stdcall QV_search_asmpos_fr_vmpos(QVPP *edt, int func_val)
{
    int pos = (int)((unsigned int)func_val & 0x7FFFFFFFu);
    // A row is usable only when both tables have reached it, so the smaller count bounds the
    // search and a function without an x86 row yet yields NULL.
    int n = edt->funcasm_cnt < edt->funcpos_cnt ? edt->funcasm_cnt : edt->funcpos_cnt;
    int row = function_row_at(edt, pos, n);
    return row >= 0 ? edt->funcasm_ptr + row : NULL;
}

extern "C" int __stdcall QV_compile_get_asmcode_pos_frvmcode(QVPP *edt, int func_pos)
{
    if (edt->vm_flag)
        return func_pos;
    TOASM_FUNC_STRUCT *row = QV_search_asmpos_fr_vmpos(edt, func_pos);
    return row ? row->function_pos : -1;
}

extern "C" void __stdcall QV_gen_set_innerFunc_pos(QVPP *edt, int addr_codepos)
{
    // The list grows before the append, and a failed growth leaves it unchanged. The value is
    // stored with its sign, which callers use.
    if (edt->innerFuncCnt >= edt->innerFuncLen &&
        !QV_growRealloc(&edt->innerFuncPtr, edt->innerFuncCnt, &edt->innerFuncLen, 8192, sizeof(int), 8192)) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_INNER_FUNC);
        return;
    }
    edt->innerFuncPtr[edt->innerFuncCnt++] = addr_codepos;
}

extern "C" void __stdcall QV_gen_set_call_funcpos(QVPP *edt, QV_BUFFER *pCmem, unsigned char **pCodeptr,
                                                  int func_val, int offval, int is_call)
{
    unsigned char **cp = pCodeptr;
    TOASM_FUNC_STRUCT *row = QV_search_asmpos_fr_vmpos(edt, func_val);
    unsigned char *opcode = *cp;
    emit_byte(cp, is_call ? 0xE8 : 0xE9);
    if (row) {
        // g is the distance from the byte after the opcode to the target, while the processor
        // counts from the end of the displacement: hence g - 1 for a short jump and g - 4 for a
        // near one. With the opcode at 100 and the target at 50, g is -51; the short form stores
        // -52, and 102 - 52 = 50.
        int g = offval + row->function_pos - code_position(pCmem, *cp);
        // Calls have no 8-bit form, so only a jump may have its opcode byte rewritten to EB.
        if (!is_call && fits_int8(g - 1)) {
            *opcode = 0xEB;
            emit_byte(cp, g - 1);
        } else {
            emit_dword(cp, g - 4);
        }
        return;
    }
    add_zmem_fixup(edt, code_position(pCmem, *cp), offval, (int)((unsigned int)func_val & 0x7FFFFFFFu), 4, 0);
    emit_dword(cp, func_val);
}

extern "C" int __stdcall QV_gen_set_func_state(QVPP *edt, int func_val, int addr_codepos, int m_byte)
{
    if (func_val >= 0)
        return func_val;
    int addend = 0;
    unsigned int v = (unsigned int)func_val;
    // Such a value is an offset into funcExMem, not a position. The record there holds the addend
    // at +4 and the real function reference at +8, and all 12 bytes must lie inside the buffer.
    if (v >= QV_EXTARN_VAL) {
        int off = (int)(v & 0x3FFFFFFFu);
        if (!edt->funcExMem.buf || off < 0 || off + 12 > edt->funcExMem.cnt) {
            backend_report(edt, QV_ERR_CODEGEN_INTERNAL, QV_LOC_INNER_FUNC);
            return 0;
        }
        addend = QV_vm_get_int((unsigned char *)edt->funcExMem.buf + off + 4);
        v = (unsigned int)QV_vm_get_int((unsigned char *)edt->funcExMem.buf + off + 8);
    }
    unsigned int pos = v & 0x7FFFFFFFu;
    if (pos >= (unsigned int)QV_INNER_BASE) {
        const char *name = native_row_name((int)(pos - QV_INNER_BASE));
        // These two names are caught before the general native case because they go to a different
        // site list and return a routine kind instead of a row value.
        if (name && strcmp(name, "_setjmp") == 0) {
            qv_set_self_funpos(edt, -addr_codepos);
            return NATIVE_SETJMP_KIND;
        }
        if (name && strcmp(name, "longjmp") == 0) {
            qv_set_self_funpos(edt, -addr_codepos);
            return NATIVE_LONGJMP_KIND;
        }
        QV_gen_set_innerFunc_pos(edt, -addr_codepos);
        return (int)(pos | QV_INNER_ISNOTDLL);
    }
    TOASM_FUNC_STRUCT *row = QV_search_asmpos_fr_vmpos(edt, (int)pos);
    // Recorded whether or not the target is translated, because the field holds an absolute code
    // address in both cases. A function at 0x200 with addend 8 yields 0x208 at once; otherwise the
    // addend travels with the fix-up.
    add_switch_addr(edt, addr_codepos);
    if (row)
        return row->function_pos + addend;
    add_zmem_fixup(edt, addr_codepos, addend, (int)pos, m_byte, 1);
    return (int)pos;
}
