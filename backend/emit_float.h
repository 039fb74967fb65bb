/* emit_float.h - services of the x87 floating-point layer and of the
 * conversions that the other layers of the back end call: the x87 depth
 * count with its spill rule, loads of memory operands onto the x87 stack,
 * the spill of live x87 values before a call, and the conversion of an
 * operand-stack entry between value kinds.
 *
 * The order of the float and double entries (kinds 0 and 2) on the operand
 * stack is always the order of the x87 stack: the topmost such entry is
 * st(0). A conversion that puts a value on the x87 stack for an entry with
 * x87 entries above it rotates the value into its place.
 */
#pragma once

#include "backend/backend_state.h"

/* Before a value is pushed on the x87 stack: counts it, and with eight in
 * use first stores the topmost x87 entry into a temporary slot (it becomes
 * a pending fload or dload there). Returns 0. */
int reserve_x87_slot(QVPP *edt, QV_BUFFER *out, unsigned char **cp);

/* Loads a pending iload (fild dword), fload (fld dword) or dload (fld
 * qword) onto the x87 stack and makes the entry kind 0 (float) or 2
 * (double, also for an int), moved below the x87 entries above it; any other
 * entry is left as it is. Every load that makes an entry an x87 entry
 * while x87 entries lie above it (evaluate_operand) must go through here. */
void x87_load_operand(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e);

/* Stores every float and double entry that lives on the x87 stack into a
 * temporary slot (st(0) first), so that a call starts with an empty x87
 * stack; each becomes a pending fload or dload. */
void spill_x87_operands(QVPP *edt, QV_BUFFER *out, unsigned char **cp);

/* Number of x87 entries (kinds 0 and 2) above operand-stack entry n: its
 * x87 register is st(that number). */
int x87_entries_above(QVPP *edt, int n);

/* Converts entry e in place from kind fromKind to toKind (QV_VAR_* numbers
 * 0-9); x87Flag 1 leaves a float or double result on the x87 stack, 0 lets
 * it stay a memory operand where it is one. */
void gen_var2var(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e, int fromKind,
                 int toKind, int x87Flag);

/* ------------------------------------------------------------------------
 * Helpers shared by the 64-bit, x87, conversion and in-place emitters
 */
/* Location number of an x87 depth count that does not match the operand
 * stack. */
#define QV_LOC_X87_DEPTH        6130

/* A new temporary slot of the frame; its offset from ebp. */
int new_frame_slot(QVPP *edt, int bytes);
/* op with the operand [ebp + d] and the ModRM digit (disp8 or disp32). */
void emit_frame_operand(unsigned char **cp, int op, int digit, int d);
MEM_DISP frame_slot_operand(int d);
/* The absolute operand of a pool constant (data fix-up). */
MEM_DISP pool_operand(int pos);
/* The entry becomes the memory operand m with the pending load aload. */
void make_memory_operand(CPU_REGISTER *e, const MEM_DISP *m, int aload);
/* Loads e's pending iload, fload, dload or lload to st0 (the entry becomes
 * kind 0 or 2 there, not moved into its stack place); 0 when e is no such
 * memory operand. */
int x87_push_memory(QVPP *edt, QV_BUFFER *out, unsigned char **cp, CPU_REGISTER *e);
/* Moves the value just pushed for entry e from st0 down to its place
 * below the x87 entries above e (fxch st(d) .. st(1)). */
void x87_settle_new_value(QVPP *edt, unsigned char **cp, CPU_REGISTER *e);
/* fxch st(d) when d > 0. */
void x87_bring_to_top(unsigned char **cp, int d);
/* After fxch st(d) and a pop of st0: the old st0 back to the top. */
void x87_restore_after_pop(unsigned char **cp, int d);

/* The dword at m into r through the value cache (a register move when
 * another of eax, ecx, edx holds it; nothing when r does). */
void load_dword_cached(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int r);
/* mov m, r with r's cache noting m. */
void store_dword(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m, int r);
/* push dword m (FF /6), or push t when register t caches it. */
void push_dword_cached(QVPP *edt, QV_BUFFER *out, unsigned char **cp, const MEM_DISP *m);
/* m moved by delta bytes. */
MEM_DISP mem_offset(const MEM_DISP *m, int delta);
