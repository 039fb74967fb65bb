/* registers.h - register allocation, spilling to temporary slots, loading
 * operands into registers, and the register value cache (REGOPT).
 *
 * Every routine takes the context, the code buffer (for fix-up positions)
 * and the output cursor, which it advances by what it emits.
 *
 * Invariants kept by this layer:
 * - A reserved register (a register variable in ebx, esi or edi; ebx as the
 *   frame base of an aligned frame; ecx while using_ecx is ECX_THIS_ALWAYS)
 *   is never allocated, moved, spilled or released. Code that must change
 *   a reserved ecx (a count in cl, a rep movs count, a call) brackets the
 *   change with save_reserved_ecx / restore_reserved_ecx.
 * - A register handed to a caller is not shared with a live operand-stack
 *   entry, so the caller may change it in place.
 * - Value cache: only eax, ecx and edx are consulted. A write to a known
 *   location (ebp- or esp-relative, or an absolute address, no index)
 *   drops the cached copies whose bytes overlap it and every copy read
 *   through a general register; a write through a pointer or an index, and
 *   every block write, drops every cached memory copy.
 */
#pragma once

#include "backend/backend_state.h"

/* Cache kinds: the VM load opcode of a memory copy, or 0 for a register
 * copy or an address. */
#define REGOPT_VALUE    0

/* ------------------------------------------------------------------------
 * Allocation and release
 */
int is_reserved_register(QVPP *edt, int r);
/* r becomes busy (count 1) when it is free and not reserved; REG_none
 * otherwise. */
int claim_register(QVPP *edt, int r);
/* Any free register in the order eax, edx, ecx, esi, edi, ebx, spilling the
 * lowest operand-stack entry when none is free. When nothing can be
 * spilled, C1128 is reported and eax is returned so that the code stays
 * well-formed. */
int alloc_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp);
/* A register with an 8-bit form (eax, ecx, edx, ebx); a reserved ecx is
 * never returned. */
int alloc_byte_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp);
/* Makes r available to the caller, moving its holders to another register
 * (searched from allocation index start) or spilling them. A reserved r is
 * returned as it is. */
int take_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int r, int start);
/* First free of eax, ecx, edx, then ebx; REG_none when all are busy. */
int find_free_byte_register(QVPP *edt);
void release_register(QVPP *edt, int r);
void release_operand_registers(QVPP *edt, CPU_REGISTER *e);
/* Releases the entry's registers eax-ebx and replaces them by REG_max. */
void release_low_operand_registers(QVPP *edt, CPU_REGISTER *e);
void rename_register_in_operands(QVPP *edt, int from, int to);
/* Brackets code that writes a reserved ecx: push ecx when ecx is reserved
 * (returns 1), and the matching pop ecx. */
int save_reserved_ecx(QVPP *edt, unsigned char **cp);
void restore_reserved_ecx(QVPP *edt, unsigned char **cp, int saved);

/* ------------------------------------------------------------------------
 * Spilling
 */
/* Stores r, used by the entry as base or index, into a new temporary slot;
 * the entry no longer holds r (its busy count goes down). 0 when the entry
 * does not use r unspilled or r is reserved. */
int spill_register_of_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
/* Stores r (high -1: 4 bytes; REG_none: r and a zero word above it; a
 * register: r and high as the upper word) into a new slot, releases them
 * and returns the slot offset from ebp. */
int spill_to_temp(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int r, int high);
void reload_spilled_operand(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e);

/* ------------------------------------------------------------------------
 * Loading
 */
int pick_target_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
/* The value at the entry's address into a register (r or REG_none for any):
 * kind 0x10 byte, 0x11 word (low word only), 0x12 dword. */
int load_operand_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r,
                             int kind);
int load_byte_operand_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
/* The entry's address form (base + index * factor + disp, relocated) into a
 * register (r, or -1 / REG_none for any). */
int address_operand_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
int address_operand_to_low_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e);
/* The entry's address into exactly r (r is already the caller's). */
int copy_address_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
/* mov r, value with r taken as take_register takes it (REG_none: any
 * register). An r the caller holds already would be copied to a second
 * register that then stays busy for good. Returns the register. */
int load_immediate_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int value, int size, int r);
int movsx_word_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
int movsx_byte_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
int movzx_word_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
int movzx_byte_to_register(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *e, int r);
/* mov byte [operand], r8 (through a byte register for esi and edi). */
void qv_set_mov_regScaleDispMem_reg8(QVPP *edt, QV_BUFFER *pCmem, int reloc, int base, int disp, int factor,
                                     int index, int r, unsigned char **cp);
/* 0F op with two registers (movsx/movzx); a source without a byte form
 * goes through a byte register. */
void movx_register_register(QVPP *edt, int d, int s, unsigned char **cp, int op);
/* Fetches entry n and loads its pending 32-bit value into a register that
 * becomes the entry's base. */
void pop_operand_value(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, int n);
/* push edi, push esi, destination address into edi and source address
 * into esi, ecx taken for the count; finish: ecx released, pop esi, pop
 * edi. The bracket keeps a reserved ecx intact. */
void prepare_string_move(QVPP *edt, QV_BUFFER *pCmem, unsigned char **cp, CPU_REGISTER *src, CPU_REGISTER *dst);
void finish_string_move(QVPP *edt, unsigned char **cp, CPU_REGISTER *e);

/* Register move mov d, s (8B /r), skipped when d is s. */
void emit_mov_reg_reg(QVPP *edt, unsigned char **cp, int d, int s);

/* ------------------------------------------------------------------------
 * Value cache
 */
/* Before a load into r: 0 when r already holds the operand with that kind
 * (skip the load); else r's cache becomes this one operand and 1. */
int qv_gen_set_regopt(QVPP *edt, unsigned char *codepos, int r, int reloc, int base, int disp, int factor,
                      int index, int kind);
/* Which of eax, ecx, edx holds the operand with that kind; REG_none. */
int qv_gen_get_optreg(QVPP *edt, int reloc, int base, int disp, int factor, int index, int kind);
/* After r was stored to the operand. */
void qv_reg_2_mem_regopt(QVPP *edt, unsigned char *codepos, int r, int reloc, int base, int disp, int factor,
                         int index, int kind);
/* After the operand (size bytes; 8 when unknown) was written otherwise. */
void qv_gen_cls_optreg(QVPP *edt, int reloc, int base, int disp, int factor, int index);
void qv_gen_cls_optreg_sized(QVPP *edt, int reloc, int base, int disp, int factor, int index, int size);
/* After a block write or any write to unknown memory. */
void qv_gen_cls_all_memory(QVPP *edt);
/* r was overwritten: its cache becomes empty. */
void CLS_A_OPTREG(QVPP *edt, int r);
/* Empties the caches of eax, ecx and edx (jump targets, calls). */
void clear_scratch_optregs(QVPP *edt);
/* 1 when r's cache holds the operand with that kind (kind -1: any kind,
 * and the whole cache of r is emptied on a match). */
int regopt_find(QVPP *edt, int r, int reloc, int base, int disp, int factor, int index, int kind);
