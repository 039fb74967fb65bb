/* emitters.h - the per-function translator's state and the emitters of the
 * VM instruction families it dispatches to (stores, compares, integer and
 * 64-bit arithmetic, x87 floating point, conversions, in-place operations,
 * register variables, call arguments and return values).
 *
 * Every emitter takes the context, the output code buffer (for fix-up
 * positions) and the translator state, whose first field is the output
 * cursor: a TRANSLATOR_STATE pointer may be passed where a cursor address
 * (unsigned char **) is expected.
 */
#pragma once

#include <string.h>
#include "backend/backend_state.h"
#include "backend/encoder.h"
#include "backend/registers.h"
#include "backend/loads.h"

/* ------------------------------------------------------------------------
 * Translator state of one function translation pass
 */
/* Conditionals open at once whose result is passed in eax (nesting depth). */
#define TEMP_JOINS_MAX          8

typedef struct TRANSLATOR_STATE {
    unsigned char *cursor;          /* output cursor; must stay the first field */
    QV_BUFFER *out;                 /* output code buffer */
    int row;                        /* function-table row being translated */
    const unsigned char *vm;        /* first byte of the function's VM code */
    int vmLen;                      /* VM code length without switch tables */
    const unsigned char *vmEnd;     /* vm + vmLen */
    unsigned char *sizeClass;       /* jump size class per VM offset (QV_J_*) */
    unsigned char *targetMark;      /* jumps that land at each VM offset (to 255) */
    int *records;                   /* jump records, JUMP_RECORD_INTS each */
    int recordCnt;
    int recordCap;
    int *asmPos;                    /* x86 position reached at each VM offset, + end */
    int *switchRefs;                /* {disp32 position, VM table offset} pairs */
    int switchRefCnt;
    int switchRefCap;
    int codeStart;                  /* x86 position of the function's first byte */
    int frameless;                  /* no frame this pass: arguments from esp */
    int aligned;                    /* ebx-based aligned frame */
    int argBase;                    /* base register of arguments (ebp, esp or ebx) */
    int calleePop;                  /* bytes removed by ret n */
    int savedRegs;                  /* USE_* bits pushed by the prologue */
    int usedAlloca;                 /* alloca met this pass */
    int askFrame;                   /* a later pass must build a frame */
    int rerun;                      /* another pass is needed */
    int objSlotBase;                /* frame offset of the object-register save slots */
    int objDepth;                   /* object-register save slots in use */
    int objDepthMax;                /* largest depth reached (slots in the frame) */
    int lastOp;                     /* previous VM opcode */
    int joinCnt;                    /* conditionals whose result stays in eax */
    int joinStore[TEMP_JOINS_MAX];  /* VM offset of the last branch's store */
    int joinRead[TEMP_JOINS_MAX];   /* VM offset of the read behind the join */
    int failed;                     /* an internal error was reported */
} TRANSLATOR_STATE;

/* Jump record {code position of the displacement, kind, VM offset the
 * displacement counts from, VM displacement or function reference}. */
#define JUMP_RECORD_INTS        4
/* Record kind of a jump left out (size class QV_J_SHORT): re-checked every
 * pass, code position = where the jump would stand. */
#define QV_J_OMITTED            5
/* Size-class flag: the jump was once omitted and then needed; it is never
 * omitted again (keeps the passes from oscillating). */
#define QV_J_KEEP               0x10
/* Record flag (in the kind word): the jump may not be omitted (64-bit
 * compares jump from two places). */
#define QV_J_NO_OMIT            0x100
/* Record flag: the jump has only the 8-bit form (jecxz). */
#define QV_J_FIXED8             0x200

/* Appends a jump record; 0 when the record table is full (internal error). */
int add_jump_record(QVPP *edt, TRANSLATOR_STATE *ts, int codePos, int kind, int vmOffset, int disp);
/* Reports an internal code-generator error once per function. */
void translator_fail(QVPP *edt, TRANSLATOR_STATE *ts, int location);

/* Location numbers of the translator's internal-error diagnostics. */
#define QV_LOC_NO_EMITTER       6120    /* opcode family without an emitter */
#define QV_LOC_BAD_VM           6121    /* malformed VM code */
#define QV_LOC_PASSES           6122    /* passes did not settle */
#define QV_LOC_JUMP_RECORDS     6123
#define QV_LOC_UNRESOLVED       6124    /* unresolved fix-up */
#define QV_LOC_OPERANDS         6125    /* operand stack underflow */
#define QV_LOC_ASM              6126    /* inline assembler not available */
#define QV_LOC_JECXZ            6127    /* jecxz out of range */
#define QV_LOC_CODE_SPACE       6128

/* ------------------------------------------------------------------------
 * Small output helpers (the byte emitters and emit_mem_operand are the
 * encoder's)
 */
/* Group-1 operation with an immediate on a register: 83 /d ib, or the
 * accumulator short form (accOp id) for eax, else 81 /d id. */
void emit_reg_imm_group1(unsigned char **c, int digit, int r, int k);
/* mov r, k (xor r, r for 0 when flagsFree). */
void emit_mov_reg_imm(QVPP *edt, unsigned char **c, int r, int k, int flagsFree);

/* A kind-4 entry whose value is the dword at its address. */
static inline int entry_is_mem32(const CPU_REGISTER *e)
{
    return e->type == OPND_VALUE && e->aload == QV_CODE_iload && e->iload == 0;
}
/* The value of a fetched kind-4 entry into a register the caller owns and
 * may change (r, or REG_none for any); the entry's registers are consumed. */
int own_value_register(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *e, int r);
/* op R, operand (two-operand form op /r: 03 add, 2B sub, 23 and, 33 xor,
 * 0B or, 3B cmp; 0F AF imul with prefix0F): a dword memory operand
 * directly or through the register that caches it, a register, or the
 * entry materialized into a register. The entry's registers are consumed. */
void emit_op_register_operand(QVPP *edt, QV_BUFFER *out, unsigned char **c, int op, int prefix0F, int R,
                              CPU_REGISTER *e);

/* Memory operand of a kind-4 entry (its address form). */
static inline MEM_DISP entry_address(const CPU_REGISTER *e)
{
    return make_mem_disp(e->meq.basreg, e->meq.disp, e->meq.factor, e->meq.facreg, e->meq.reg_type);
}
/* A kind-4 entry whose value is register r. */
static inline int entry_is_register(const CPU_REGISTER *e, int r)
{
    return e->type == OPND_VALUE && e->aload == 0 && e->iload == 0 && e->meq.basreg == r &&
           e->meq.disp == 0 && e->meq.factor == 0 && e->meq.reg_type == REG_is_none;
}
/* Any register that is the whole value of a kind-4 entry (no pending load,
 * no displacement, no index); REG_none otherwise. */
static inline int entry_plain_register(const CPU_REGISTER *e)
{
    if (e->type != OPND_VALUE || e->aload || e->iload || e->meq.disp || e->meq.factor ||
        e->meq.reg_type != REG_is_none || e->meq.basreg >= REG_max)
        return REG_none;
    return e->meq.basreg;
}
/* Before a string instruction: saves ecx (when it holds the object), edi and
 * esi, then loads esi from rs and edi from rd through the stack; both
 * registers are released. */
static inline void load_string_registers(QVPP *edt, unsigned char **c, int saveEcx, int rs, int rd)
{
    if (saveEcx) emit_byte(c, 0x51);
    emit_byte(c, 0x57);
    emit_byte(c, 0x56);
    emit_byte(c, 0x50 + rs);
    emit_byte(c, 0x50 + rd);
    emit_byte(c, 0x5F);
    emit_byte(c, 0x5E);
    release_register(edt, rs);
    release_register(edt, rd);
}
/* Pushes a kind-4 entry whose value is register r (the register's busy
 * count passes to the entry). */
CPU_REGISTER *push_register_value(QVPP *edt, int r);
/* Pushes a kind-4 constant. */
CPU_REGISTER *push_constant(QVPP *edt, int k);
/* Empties the value caches of eax, ecx and edx. */
void clear_scratch_caches(QVPP *edt);
/* Empties the value caches of every register (stores through pointers and
 * block writes may alias any cached memory). */
void clear_all_caches(QVPP *edt);

/* ------------------------------------------------------------------------
 * Emitters of this back end's integer paths
 */

/* Stores 0x04-0x0E; vm points behind the store opcode; returns the VM
 * cursor behind everything consumed. */
const unsigned char *gen_store_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts,
                                   const unsigned char *vm);
/* Inline copy of a block of up to 12 bytes through register r. */
void copy_block_inline(QVPP *edt, QV_BUFFER *out, unsigned char **c, CPU_REGISTER *src,
                       CPU_REGISTER *dst, int size, int r);

/* Integer arithmetic 0x1B-0x1F, 0x2A-0x31; next points at the next VM
 * instruction. */
void gen_int_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, const unsigned char *next);
/* x * K for entry x, one of the two top entries (they are replaced by the
 * product): folded into an address form where the scale allows. */
void multiply_by_constant(QVPP *edt, QV_BUFFER *out, CPU_REGISTER *x, int K, unsigned char **c);
/* k when n = 2^k with 1 <= k <= 30, else 0. */
int power_of_two_exponent(int n);
/* Folds two constants the way the processor computes them; 0 when the
 * operation would fault (division by 0, INT_MIN / -1), then nothing is
 * folded. */
int fold_int_constants(int op, int a, int b, int *result);

/* Compares. Fused: returns the position of the conditional jump's
 * displacement; value: pushes the 0/1 entry and returns 0. The two top
 * entries are the operands (left below, right on top) and are removed. */
int gen_compare_int(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int nearFlag, int fused);
int gen_compare_int64(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int *secondPos,
                      int nearFlag, int fused);
int gen_compare_struct(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int nearFlag,
                       int fused);
/* The compare with the operands exchanged (le<->ge, lt<->gt). */
int compare_swap(int op);
/* The compare with the negated condition. */
int compare_negate(int op);

/* The VM instruction after the push of a register variable, done on
 * register R with home slot [ebp + F]; vm points behind the push. Returns
 * the VM cursor behind what was consumed. */
const unsigned char *gen_register_variable_op(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts,
                                              const unsigned char *vm, int R, int F);

/* argvar: pops the top entry and pushes it as a call argument; next is the
 * VM instruction after the argvar. */
void gen_push_argument(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, const unsigned char *next);
/* stkcall (call through the top entry), ret4/ret8/retd/retf, popecx, popeax. */
void gen_return_value(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts);

/* ------------------------------------------------------------------------
 * Emitters of the 64-bit, floating-point, conversion and in-place families
 */

/* 64-bit arithmetic 0x34-0x40. */
void gen_int64_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts);
/* x87 arithmetic 0x43-0x46, 0x48-0x4B. */
void gen_float_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts);
/* ineg, inot, lneg, lnot, dneg, fneg; vm points behind the opcode; returns
 * the VM cursor behind what was consumed. */
const unsigned char *gen_unary_ops(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts,
                                   const unsigned char *vm);
/* Float and double compares 0x63-0x6E (fused or value, as gen_compare_int). */
int gen_compare_float(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int nearFlag,
                      int fused);
/* Immediate conversion of an x87 entry (top of the operand stack) to an
 * integer kind. */
void gen_var2var_x87(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts, int fromKind,
                     int toKind);
/* inc/dec of the kind at the address on top. */
void gen_incdec(QVPP *edt, QV_BUFFER *out, int op, TRANSLATOR_STATE *ts, int kind);
/* exstore: compound assignment; vm points behind the opcode (at the kind
 * byte); returns the VM cursor behind what was consumed. */
const unsigned char *gen_exstore(QVPP *edt, QV_BUFFER *out, TRANSLATOR_STATE *ts,
                                 const unsigned char *vm, int kind, int operation);
/* 64-bit and float/double stores (dstore, lstore, fstore of x87 values,
 * bitlstore) are part of gen_store_ops. */
/* Directly before a call instruction (constcall, stkcall, native calls):
 * stores every float or double still on the x87 stack into a temporary
 * slot, so that the callee starts with an empty x87 stack (emit_float.h). */
void spill_x87_operands(QVPP *edt, QV_BUFFER *out, unsigned char **cp);
