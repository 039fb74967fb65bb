/* emit.h - the VM-code emitters of the expression compiler: loads, stores,
 * addresses, temporaries, constant pushes, zero tests; the deferred
 * side-effect buffers and their flush; the jump lists of conditions; the
 * logical, conditional and unary operator levels; the call instruction and
 * the object register.
 *
 * Every emitter appends to a code buffer and grows it first; a growth that
 * fails reports C1111 and writes nothing, so a failed build never carries a
 * half-written instruction. Code is edited only at its end or by moving its
 * tail: writers look at the last instruction through its closing opcode.
 *
 * Deferred side effects: the increments of ++/--, the discarded left
 * operands of `,` and the code of `?:` collect in pre_plusMem,
 * after_plusMem, alloca_Mem and askMem and move into the code at a flush.
 * A level takes a DEFER_MARK before its operand; a flush moves only what
 * the buffers gained since the mark and lays the code out as: hoisted code,
 * prefix increments, conditional code, the expression's own code, postfix
 * increments.
 *
 * Jump lists: zeroPos (false exits) and onePos (true exits) hold the
 * positions of the displacement fields of pending `je`s. A jump-list mark is
 * the pair (zeroCnt, oneCnt) taken before an operand; the patch operations
 * take (true mark, false mark) in that order.
 */
#pragma once

#include "compiler/driver/qvpp.h"
#include "compiler/expr/vmcode.h"

/* Growth margins of the emitters. */
#define EMIT_MARGIN_LOAD        8
#define EMIT_MARGIN_SMALL       16
#define EMIT_MARGIN             32
#define EMIT_MARGIN_CALL        128
#define EMIT_MARGIN_CONDITION   1024
/* Minimum growth step of a code buffer and of a deferred buffer. A code
 * buffer's first block is small: most buffers hold one branch or argument
 * of an expression and live for a moment. */
#define EMIT_CODE_GROWTH        65536
#define EMIT_CODE_FIRST         1024
#define EMIT_CODE_STEP(code)    ((code)->len ? EMIT_CODE_GROWTH : EMIT_CODE_FIRST)
#define EMIT_DEFER_GROWTH       32768

/* Mark taken before an operand: what the deferred buffers and the code held
 * then. Keep in the order {pre, code, after, alloca, ask}. */
typedef struct DEFER_MARK {
    int preCnt;         /* pre_plusMem.cnt */
    int codePos;        /* code position where hoisted code is inserted */
    int afterCnt;       /* after_plusMem.cnt */
    int allocaCnt;      /* alloca_Mem.cnt */
    int askCnt;         /* askMem.cnt */
} DEFER_MARK;

/* Negation of compare opcode op (le/gt, ge/lt, eq/ne swapped, the struct
 * compares swapped); op itself when it is not a compare. */
int negated_compare(int op);

/* ------------------------------------------------------------------------
 * Code-buffer primitives (grow with the margin first; C1111 on failure)
 */
/* Makes room for n more bytes: 1, or 0 after C1111 (fixed buffers included). */
int reserve_code(QVPP *edt, QV_BUFFER *code, int n);
/* Room for n more bytes in a growable code buffer, without a diagnostic: 1,
 * or 0. A negative len marks a buffer lent by its owner (-len bytes, e.g. on
 * the stack; every write comes here, as len never shows room): past its
 * bytes it is copied to the heap, it is never resized or freed in place (the
 * owner frees buf only once len is no longer negative). */
int grow_code_buffer(QV_BUFFER *code, int n);
/* Appends n raw bytes; 0 after C1111. */
int emit_code_bytes(QVPP *edt, QV_BUFFER *code, const void *bytes, int n);
/* One-byte instruction op. */
void emit_op(QVPP *edt, QV_BUFFER *code, int op);
/* op, int32 v, op (6 bytes); returns the position of the operand field, or
 * -1 after C1111. */
int emit_op_int(QVPP *edt, QV_BUFFER *code, int op, int v);
/* op, byte a, byte b, op (the two-byte form: var2var, exstore, bit loads
 * and stores). */
void emit_op_bytes(QVPP *edt, QV_BUFFER *code, int op, int a, int b);
/* lpush of 8 bytes. */
void emit_lpush(QVPP *edt, QV_BUFFER *code, long long v);
/* Inserts n bytes at pos, moving the tail up; 0 after C1111. */
int insert_code_bytes(QVPP *edt, QV_BUFFER *code, int pos, const void *bytes, int n);
/* Removes n bytes at pos, moving the tail down. */
void remove_code_bytes(QV_BUFFER *code, int pos, int n);

/* ------------------------------------------------------------------------
 * Loads, stores and addresses
 */
/* Turns the address on top into the value attr describes (nothing for
 * arrays); reports C4700 for an uninitialized local. */
void load_lvalue(QVPP *edt, QV_VAR_ATTR *attr, QV_BUFFER *code);
/* Store for the target's type; op is QV_OP_EQU (16) or a compound code 0-9
 * (exstore in place). */
void emit_typed_store(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *target, int op);
/* Address of a variable by its address class (argpush, autopush, member
 * address, globalpush). */
void emit_var_address(QVPP *edt, QV_BUFFER *code, int varPos);
/* Address of a data member of the current object: this, ipush offset, iadd. */
void emit_member_address(QVPP *edt, QV_BUFFER *code, int memberPos);
/* Address through the object slot (`this`, or the closure of the lambda
 * being compiled: a capture's address), ipush offset, iadd. */
void emit_closure_address(QVPP *edt, QV_BUFFER *code, int itemPos);
/* emit_var_address, istore, pop. */
void emit_store_int_to_var(QVPP *edt, QV_BUFFER *code, int varPos);
/* emit_var_address, iload: the int in the variable pushed. */
void emit_load_int_from_var(QVPP *edt, QV_BUFFER *code, int varPos);
/* Stores the int on top into a new 4-byte temporary; its local address. */
int spill_int_to_temp(QVPP *edt, QV_BUFFER *code, int *frame);
/* A temporary of size bytes at the counter raised to 4 (frame -1 or null:
 * from gautoLen); its local address (offset | 0xC0000000); no code. */
int alloc_local_temp(QVPP *edt, int *frame, int size);
/* structload size. */
void emit_structload(QVPP *edt, QV_BUFFER *code, int size);
/* structstore size, pop. */
void emit_structstore_pop(QVPP *edt, QV_BUFFER *code, int size);
/* Removes the value just pushed: cuts a trailing 6-byte push or
 * pusheax/pushf, else appends pop. */
void drop_last_push(QVPP *edt, QV_BUFFER *code);
/* Discards the value of an expression statement or comma operand of result
 * kind kind (cuts the value read of a trailing ++/--). */
void discard_expression_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int kind);
/* ipush n, iadd. */
void emit_add_constant(QVPP *edt, QV_BUFFER *code, int n);
/* ipush n, imul (nothing when n is 1). */
void emit_scale(QVPP *edt, QV_BUFFER *code, int n);
/* As emit_scale, but (x + b) * n becomes x * n + n*b when the code ends
 * with ipush b, iadd. */
void emit_scale_folded(QVPP *edt, QV_BUFFER *code, int n);
/* ipush 0, icmpne. */
void emit_test_nonzero(QVPP *edt, QV_BUFFER *code);
/* Compares the value on top with zero of its kind (ne, or eq when negate);
 * 1, or 0 when the kind has no zero test (void, struct, ...). */
int emit_test_against_zero(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int negate);
/* Pushes attr's constant (lpush for 8-byte kinds, strpush for a string
 * literal, else ipush); with a symbol record (enumerator, constant
 * variable) attr first becomes a constant of its type and value. */
void emit_constant_push(QVPP *edt, QV_VAR_ATTR *attr, int record, QV_BUFFER *code);
/* Deletes the constant push (6 or 10 bytes by attr's kind) at pos; *end
 * shrinks by the same amount. */
void remove_constant_push(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int pos, int *end);
/* Inserts attr's constant push at pos; *end grows by 6 or 10; 0 after C1111. */
int insert_constant_push(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int pos, int *end);
/* ipush 0; attr becomes the int constant 0 and *kind QV_EXPIS_const. */
void emit_zero_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int *kind);
/* Inserts the byte argbin at pos. */
void insert_argbin(QVPP *edt, QV_BUFFER *code, int pos);
/* autoclear start, end - start (the object's address is on top). */
void emit_autoclear(QVPP *edt, QV_BUFFER *code, int start, int end);
/* Zeroes bytes start to end of an object: its address from the code piece
 * (piece, pieceLen) or from objectPos; nothing when start >= end, or without
 * a piece for a global or with skip set. */
void emit_object_zero_fill(QVPP *edt, QV_BUFFER *code, int start, int end, int objectPos,
                           const unsigned char *piece, int pieceLen, int skip);
/* For a struct, union or class type: new_var_struct = its class record,
 * new_var_pos = pos + 1. */
void set_new_var_target(QVPP *edt, int pos, QV_VAR_ATTR *attr);
/* Folds the code of a static initializer from start into a constant address
 * in value->vInt (*kind becomes QV_EXPIS_const): 0 not constant, 1 code
 * address, 2 data address. */
int fold_constant_address(QVPP *edt, QV_VAR_ATTR *value, QV_VAR_ATTR *target, int flag,
                          QV_BUFFER *code, int start, int *kind);

/* ------------------------------------------------------------------------
 * Deferred side effects
 */
/* Takes a mark of the deferred buffers and of code's end. */
void take_defer_mark(QVPP *edt, QV_BUFFER *code, DEFER_MARK *mark);
/* Moves what the deferred buffers gained since mark into code (alloca_Mem
 * stays when keepAlloca is set). */
void flush_deferred_code(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark, int keepAlloca);
/* The same, leaving a trailing compare the last instruction (so that a je
 * may follow it). */
void flush_deferred_code_keep_compare(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark);
/* Appends n bytes to a deferred buffer (growth by at least 32,768); 0 after
 * C1111 (the growth is given back). toFront inserts them at its front. */
int append_deferred_code(QVPP *edt, QV_BUFFER *buffer, const void *bytes, int n, int toFront);

/* ------------------------------------------------------------------------
 * Jump lists and conditional jumps
 */
/* Appends a je (with a zero test first when the code does not end with a
 * compare, and an int test behind an ordered float compare; the compare
 * negated unless onTrue) and returns the position of its displacement
 * field, -1 after C1111; C4551 for a function designator, C2451 for a
 * condition without zero test. The caller enters the position in a list
 * (add_false_exit / add_true_exit) or patches it itself. */
int emit_conditional_jump(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int onTrue);
/* Appends jmp with an open displacement; the position of its displacement
 * field, or -1 after C1111. */
int emit_open_jump(QVPP *edt, QV_BUFFER *code);
/* Sets the displacement at dispPos so that the jump reaches target. */
void patch_jump(QV_BUFFER *code, int dispPos, int target);
/* patch_jump to the end of the code; nothing for a dispPos below 0. */
void patch_jump_here(QV_BUFFER *code, int dispPos);
/* A je taken when the int variable compares to v by the compare op: the
 * position of its displacement. */
int emit_variable_test_jump(QVPP *edt, QV_BUFFER *code, int varPos, int v, int op);
/* Negates the trailing compare in place; 0 when the code does not end with
 * one that negates in place (an ordered float or double compare is not the
 * opposite relation once a NaN is involved: append a negated zero test). */
int negate_last_compare(QV_BUFFER *code);
/* Negates the compare in front of a trailing je, else a trailing compare;
 * 0 when there is none that negates in place. */
int negate_compare_before_je(QV_BUFFER *code);
/* Make room for at least needed entries of the false (true) exit list
 * (capacity needed + 8); 0 after C1111. */
int grow_false_exits(QVPP *edt, int needed);
int grow_true_exits(QVPP *edt, int needed);
/* Enter the displacement position of a je as a false (true) exit; when the
 * list cannot grow: C1111, the je is taken back off the code if it is the
 * last instruction, and 0. */
int add_false_exit(QVPP *edt, QV_BUFFER *code, int dispPos);
int add_true_exit(QVPP *edt, QV_BUFFER *code, int dispPos);
/* Sends the true exits since trueMark to the current end. */
void patch_true_exits_here(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark);
/* Sends the false exits since falseMark to target; both counts return to
 * the marks. */
void patch_false_exits(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target);
/* Loop back edge: sends the true exits since trueMark to target. */
void patch_true_exits_to(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target);
/* Loop exit: sends the false exits since falseMark to target; both counts
 * return to the marks. */
void patch_false_exits_to(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target);
/* Turns the exits pending since the marks into an int 0 or 1 on the stack
 * (through a temporary); attr becomes int. Nothing when none are pending. */
void materialize_condition(QVPP *edt, QV_BUFFER *code, int falseMark, int trueMark, int *frame,
                           QV_VAR_ATTR *attr);

/* ------------------------------------------------------------------------
 * Logical, conditional and unary operator levels
 */
/* `&&` level over the bitwise-OR level; the condition may be left as jump
 * lists (false exits). Result kind. */
int compile_logical_and(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr);
/* `?:` level with the `||` level as its first part; the level that the
 * assignment level calls. Result kind. */
int compile_conditional_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr);
/* Prefix `-`, `+`, `!`, `~` (op is the character); position after the
 * operator, operandMark the code position where the operand starts; the
 * result kind goes to *kind. */
void compile_unary_operator(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                            int *frame, QV_VAR_ATTR *attr, int operandMark, int *kind, int op);

/* ------------------------------------------------------------------------
 * Call instruction and object register
 */
/* 1 when the function takes `this` as its first stack argument (a
 * non-static member function that is __stdcall, __fastcall or variadic);
 * with funcRecord 0 the function being compiled. */
int takes_this_on_stack(QVPP *edt, int funcRecord);
/* Writes the call: callee 0 stkcall, -1 the funcpush just written becomes
 * the constcall, else constcall of the callee's data position; argSize the
 * argument bytes; cbCount -1 or the callback data (parameter count, index,
 * callee-pops flag); result the call's value attribute or null; structSize
 * of a returned object or 0. Pushes the result: 2 value, 3 address of a
 * returned object, 0 no result attribute. */
int emit_call(QVPP *edt, QV_BUFFER *code, int argSize, int cbCount, int cbIndex, int cbConvention,
              QV_VAR_ATTR *result, int callee, int structSize);
/* Adds n to the object register (folded into a trailing this2ecx or
 * addecx; nothing for 0). */
void emit_addecx(QVPP *edt, QV_BUFFER *code, int n);
/* pushecx offset. */
void emit_pushecx(QVPP *edt, QV_BUFFER *code, int offset);
/* The hidden `this` argument (pushecx 0, argvar 0) of a callee that takes
 * it on the stack; nothing otherwise or for record 0. */
void pass_this_argument(QVPP *edt, int funcRecord, QV_BUFFER *code);
/* Pushes the running function's `this` (or with varPos the value of that
 * variable). */
void push_current_this(QVPP *edt, QV_BUFFER *code, int varPos);
/* Loads the running function's `this` plus offset into the object register. */
void emit_this2ecx(QVPP *edt, QV_BUFFER *code, int offset);
/* Pushes the address of virtual function funcRecord from the table of the
 * object in the object register (objectClass 0: the function's class;
 * decidingClass: the class whose bases decide the table); the caller
 * follows with stkcall. */
void emit_virtual_call(QVPP *edt, QV_BUFFER *code, int funcRecord, int objectClass,
                       int decidingClass);
/* Address of virtual base baseRecord (index in classRecord's virtual-base
 * table) of the object the code leaves (frame given) or of `this` (frame
 * null); the code position of the final iadd. */
/* Moves the object register from the class of an overrider to the
 * subobject its table slot lies at, where the function expects it (a call
 * that does not go through the table). */
void emit_overrider_this(QVPP *edt, QV_BUFFER *code, int funcRecord);
int emit_virtual_base_adjust(QVPP *edt, int classRecord, QV_BUFFER *code, int index,
                             int baseRecord, int *frame);
