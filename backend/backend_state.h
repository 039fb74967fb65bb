/* backend_state.h - the state of the x86 back end: register numbers,
 * operand-stack entries, register-variable candidates, jump records,
 * fix-up lists and constant pools, with the routines that append to them.
 *
 * All state lives in the compiler context QVPP and in function-table rows
 * (TOASM_FUNC_STRUCT, compiler/interfaces.h); the back end has no globals.
 */
#pragma once

#include "qvapi.h"
#include "compiler/driver/qvpp.h"
#include "compiler/interfaces.h"
#include "compiler/expr/vmcode.h"

/* ------------------------------------------------------------------------
 * Registers, in x86 encoding order
 */
enum {
    REG_eax = 0, REG_ecx = 1, REG_edx = 2, REG_ebx = 3,
    REG_esp = 4, REG_ebp = 5, REG_esi = 6, REG_edi = 7,
    REG_max = 8
};
#define REG_none        0x80    /* no base register: a constant or index-only address */
#define REG_noreg       0x81    /* absolute address */

/* REX prefixes of the 64-bit operand forms (registers 8-15). */
#define REX_INI         0x40
#define REX_WIDE        0x48
#define REX_SRC         0x44
#define REX_INDEX       0x42
#define REX_DES         0x41

/* Address size given to the encoder. */
#define BIT_16          2
#define BIT_32          4
#define BIT_64          8

/* Relocation kind of a displacement (MEM_DISP.reg_type, encoder mid). */
#define REG_is_none     0
#define REG_is_global   1       /* data address (static data or string pool) */
#define REG_is_func     2       /* function reference */
#define REG_is_code     3       /* code address (VM offset until the function ends) */

/* Callee-saved registers taken by a function (reg_head bits). */
#define USE_ebx         1
#define USE_esi         2
#define USE_edi         4

/* using_ecx */
#define ECX_FREE        0       /* ecx free for allocation */
#define ECX_THIS_NOW    1       /* ecx holds this for now */
#define ECX_THIS_ALWAYS 2       /* ecx holds this for the whole function (reserved) */

/* ------------------------------------------------------------------------
 * Operand-stack entries
 */
enum {
    OPND_FLOAT_X87 = 0,         /* float on the x87 stack */
    OPND_CONST64 = 1,           /* 64-bit constant: low half meq.disp, high half meq.factType */
    OPND_DOUBLE_X87 = 2,        /* double on the x87 stack */
    OPND_PAIR = 3,              /* 64-bit value in meq.basreg (low) and meq.facreg (high) */
    OPND_VALUE = 4              /* 32-bit value or address form */
};

#define OPND_TRANBUF_SIZE 256

typedef struct CPU_REGISTER {
    unsigned char type;         /* OPND_* */
    unsigned char iload;        /* further indirections pending before aload */
    unsigned char aload;        /* pending load: 0, or the VM load opcode 0x10-0x1A */
    unsigned char tcnt;         /* bytes used in tranbuf */
    unsigned char tranbuf[OPND_TRANBUF_SIZE];   /* deferred conversions (from, to) */
    MEM_DISP meq;
    unsigned char bas_flag;     /* 1 base spilled; 2 spilled bare register */
    unsigned char fac_flag;     /* 1 index spilled */
    unsigned char stn_flag;
    int bas_regpos;             /* temporary-slot offsets (from ebp) of spilled registers */
    int fac_regpos;
    int size;                   /* struct size; bit load: position | length << 8 */
} CPU_REGISTER;

/* The high register of a pair shares the index field. */
#define highreg facreg

static inline CPU_REGISTER *operand_at(QVPP *edt, int n) { return edt->regp + n; }
static inline CPU_REGISTER *operand_top(QVPP *edt) { return edt->regp + edt->regCnt - 1; }

/* A 64-bit constant's halves. */
static inline long long operand_const64(const CPU_REGISTER *e)
{
    return (long long)(((unsigned long long)(unsigned int)e->meq.factType << 32) |
                       (unsigned int)e->meq.disp);
}
static inline void operand_set_const64(CPU_REGISTER *e, long long v)
{
    e->meq.disp = (int)(unsigned int)v;
    e->meq.factType = (int)(unsigned int)((unsigned long long)v >> 32);
}

/* A kind-4 constant: no base, no index, no pending load. */
static inline int operand_is_constant(const CPU_REGISTER *e)
{
    return e->type == OPND_VALUE && e->meq.basreg == REG_none && e->meq.factor == 0 &&
           e->aload == 0 && e->iload == 0;
}

/* A MEM_DISP with the given fields. */
static inline MEM_DISP make_mem_disp(int basreg, int disp, int factor, int facreg, int reg_type)
{
    MEM_DISP m;
    memset(&m, 0, sizeof m);
    m.disp = disp;
    m.basreg = (unsigned char)basreg;
    m.facreg = (unsigned char)facreg;
    m.factor = (unsigned char)factor;
    m.reg_type = (unsigned char)reg_type;
    return m;
}

/* ------------------------------------------------------------------------
 * Register-variable candidates (vdat)
 */
typedef struct VARNUM {
    REGVAR x;
    int cnt;                    /* weighted use count */
    int refs;                   /* every push of the slot's address */
} VARNUM;

/* Size classes of REGVAR.vtype. */
#define REGVAR_BYTE     0
#define REGVAR_WORD     2
#define REGVAR_DWORD    4
#define REGVAR_UNCLASSIFIED 27

/* ------------------------------------------------------------------------
 * Jump size classes and jump-record kinds (also written by the inline
 * assembler)
 */
#define QV_J_BYTE       0       /* 8-bit displacement */
#define QV_J_LONG       1       /* 32-bit displacement */
#define QV_J_SHORT      2       /* size class: jump omitted; record kind: rel16 */
#define QV_J_SEG32      3       /* absolute 32-bit address */
#define QV_J_SEG16      4       /* absolute 16-bit address */

/* Pending cross-function fix-up {operand position, addend, VM position of
 * the target, size}: size 4 or 2 relative, -4, -2 or -1 absolute. */
#define ZMEM_INTS       4

/* Location numbers of the back end's diagnostics. */
#define QV_LOC_FUNCASM          6101
#define QV_LOC_SWITCH_ADDR      6102
#define QV_LOC_ZMEM             6103
#define QV_LOC_SELF_FUNC        6104
#define QV_LOC_OPERAND_STACK    6105
#define QV_LOC_GLOBAL_ADDR      6106
#define QV_LOC_CODE_ADDR        6107
#define QV_LOC_INNER_FUNC       6108
#define QV_LOC_CONST_POOL       6109
#define QV_LOC_NO_REGISTER      6110
#define QV_LOC_ROUTINE_ROW      6111

/* Diagnostics of the back end. */
#define QV_ERR_OUT_OF_MEMORY    1111
#define QV_ERR_CODEGEN_INTERNAL 1128

/* Reports C1111 or C1128 with a location number. */
void backend_report(QVPP *edt, int errNo, int location);

/* ------------------------------------------------------------------------
 * Operand stack and lists
 */

/* Makes room for one more operand-stack entry; 0 after C1111. */
int grow_operand_stack(QVPP *edt);
/* Appends an operand-stack entry of the kind, its operand copied from meq
 * (zero when NULL); NULL after C1111. Inline: nearly every VM instruction
 * pushes one. tranbuf is read only below tcnt, so the entry is cleared
 * around it. */
static inline CPU_REGISTER *push_operand(QVPP *edt, int kind, const MEM_DISP *meq)
{
    if (edt->regCnt >= edt->regNum && !grow_operand_stack(edt))
        return NULL;
    CPU_REGISTER *e = edt->regp + edt->regCnt++;
    memset(e, 0, offsetof(CPU_REGISTER, tranbuf));
    memset(&e->meq, 0, sizeof *e - offsetof(CPU_REGISTER, meq));
    e->type = (unsigned char)kind;
    if (meq)
        e->meq = *meq;
    return e;
}
/* Removes the top entry (registers are not released here). */
void drop_operand(QVPP *edt);

/* Appends a row to funcasm_ptr; NULL after C1111. */
TOASM_FUNC_STRUCT *add_funcasm_row(QVPP *edt);
/* The first of the first `rows` function-table rows whose VM position is
 * vmPos; -1 when none. Row 0, the entry, is compared on its own; the others
 * are bisected, being in code order (toasm_all checks it). */
int function_row_at(QVPP *edt, int vmPos, int rows);
/* Appends to switch_addrPtr (absolute code addresses); 0 after C1111. */
int add_switch_addr(QVPP *edt, int position);
/* Appends to global_addrPtr and code_addrPtr; 0 after C1111. */
int add_global_addr(QVPP *edt, int position);
int add_code_addr(QVPP *edt, int entry);
/* Appends a pending cross-function fix-up; the size is stored negated for
 * an absolute reference. 0 after C1111. */
int add_zmem_fixup(QVPP *edt, int position, int addend, int vmFuncPos, int size, int absolute);
/* Appends a run-time-routine site to self_func; 0 after C1111. */
int qv_set_self_funpos(QVPP *edt, int value);

/* Static-data address of a double or float constant read by translated
 * code; one slot per bit pattern for the whole compilation. 0 after C1111. */
int find_double_constant(QVPP *edt, double value);
int find_float_constant(QVPP *edt, float value);

/* Resets the per-function state (operand stack, busy counts, value caches,
 * temporaries, x87 depth) before a translation pass. */
void reset_function_state(QVPP *edt);
/* Frees what lives only while functions are translated: the operand stack,
 * zmem, self_func and both constant pools. */
void free_translation_state(QVPP *edt);
