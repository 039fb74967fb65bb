/* translator.cpp - translates the VM code of one function-table row into
 * x86 code: prepass, register variables, frame, prologue and epilogue,
 * opcode dispatch, jumps, switch tables and the repeated passes.
 *
 * Frame of a function with an ebp frame (top down):
 *   [ebp + esp_vpos + o]   arguments (esp_vpos 8)
 *   [ebp + 4], [ebp]       return address, saved ebp
 *   [ebp - reg_autolen ..) temporary slots
 *   [ebp - var_autolen + o] locals, then the object-register save slots
 *   below                  saved ebx, esi, edi
 * An aligned frame keeps the entry esp in ebx and addresses arguments from
 * it. A function whose locals all live in registers and whose code makes no
 * pushes of its own runs without frame and addresses arguments from esp.
 */
#include <stdlib.h>
#include <string.h>
#include "backend/translator.h"
#include "backend/registers.h"
#include "backend/loads.h"
#include "backend/runtime_routines.h"
#include "backend/link_step.h"
#include "backend/emit_float.h"
#include "compiler/interfaces.h"
#include "compiler/driver/diagnostics.h"
#include "runtime/asm_module.h"
#include "runtime/module_interfaces.h"


/* Most passes a function may need before the translator gives up. */
#define MAX_PASSES              24
/* Room kept free behind the cursor while a function is translated. */
#define CODE_MARGIN             2048

/* ------------------------------------------------------------------------
 * Small shared helpers
 */

/* Inline-assembler blocks. The block's own encoding belongs to the
 * assembler module; the prepass gets the callee-saved registers it writes,
 * which the prologue then saves. */
static int asm_block_prepass(QVPP *edt, unsigned char *at, int n, int vglobal_pos, int entry_len)
{
    // Without the assembler module the prepass gets -1, which it reports under QV_LOC_ASM and
    // which ends the translation of the function.
    if (!qvasm_object)
        return -1;
    qvasm_process_funcode_fn fn = (qvasm_process_funcode_fn)qvasm_object->vtable[QVASM_SLOT_asm_process_funcode];
    // The block's fixed head is stepped over and its size taken off the length. A negative result
    // means failure; any other value is a set of USE_ register bits that the caller ORs into the
    // row's reg_head.
    return fn(qvasm_object, edt, at + QV_VM_ASM_HEAD_SIZE, n - QV_VM_ASM_HEAD_SIZE, vglobal_pos, entry_len);
}

/* A function with an asm block keeps its locals in the frame, where the
 * block addresses them. */
static int function_has_asm(const unsigned char *vm, int len)
{
    for (int p = 0; p < len;) {
        int n = QV_vm_instruction_length(vm, p, len);
        // An unreadable instruction ends the search with 0 and no message. The prepass walks the
        // same code afterwards and reports it there.
        if (n <= 0)
            return 0;
        if (vm[p] == QV_CODE_asm)
            return 1;
        p += n;
    }
    return 0;
}

// Reports the first failure of a function and swallows later ones, so one broken step does not
// produce a chain of errors. With a null ts there is no flag to remember, and the error is
// reported each time. Callers still have to leave by themselves: the pass loop tests ts->failed.
void translator_fail(QVPP *edt, TRANSLATOR_STATE *ts, int location)
{
    if (ts && ts->failed)
        return;
    if (ts)
        ts->failed = 1;
    QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, location, 0, 0, 0, QV_LINE_ERR);
}

// Appends one record of four ints for resolve_jumps: output position of the operand, kind with its
// flags, VM offset the distance counts from, and the distance. The position is an offset into the
// output and not a pointer, so the record stays valid when keep_code_room moves the buffer. A full
// table fails the function and returns 0.
int add_jump_record(QVPP *edt, TRANSLATOR_STATE *ts, int codePos, int kind, int vmOffset, int disp)
{
    if (ts->recordCnt >= ts->recordCap) {
        translator_fail(edt, ts, QV_LOC_JUMP_RECORDS);
        return 0;
    }
    int *r = ts->records + ts->recordCnt++ * JUMP_RECORD_INTS;
    r[0] = codePos;
    r[1] = kind;
    r[2] = vmOffset;
    r[3] = disp;
    return 1;
}

// Emits an add, sub or other immediate operation of the 83/81 group on a register. The digit
// chooses the operation: 0 adds, 5 subtracts. For digit 5, ecx and 4 the bytes are 83 E9 04,
// because 0xC0 + 40 + 1 is 0xE9. A value outside the signed byte range takes four bytes, with the
// shorter opcode without ModRM for eax.
void emit_reg_imm_group1(unsigned char **c, int digit, int r, int k)
{
    if (fits_int8(k)) {
        emit_byte(c, 0x83);
        emit_byte(c, 0xC0 + digit * 8 + r);
        emit_byte(c, k);
    } else if (r == REG_eax) {
        emit_byte(c, 0x05 + digit * 8);
        emit_dword(c, k);
    } else {
        emit_byte(c, 0x81);
        emit_byte(c, 0xC0 + digit * 8 + r);
        emit_dword(c, k);
    }
}

void emit_mov_reg_imm(QVPP *edt, unsigned char **c, int r, int k, int flagsFree)
{
    // The xor form is shorter but changes the flags, so it is used only when the caller says that
    // nobody reads them any more. The mov form leaves them alone.
    if (k == 0 && flagsFree) {
        emit_reg_reg(c, 0x33, r, r);
    } else {
        emit_byte(c, 0xB8 + r);
        emit_dword(c, k);
    }
    CLS_A_OPTREG(edt, r);
}

CPU_REGISTER *push_register_value(QVPP *edt, int r)
{
    MEM_DISP m = make_mem_disp(r, 0, 0, 0, REG_is_none);
    return push_operand(edt, OPND_VALUE, &m);
}

CPU_REGISTER *push_constant(QVPP *edt, int k)
{
    MEM_DISP m = make_mem_disp(REG_none, k, 0, 0, REG_is_none);
    return push_operand(edt, OPND_VALUE, &m);
}

void clear_scratch_caches(QVPP *edt)
{
    CLS_A_OPTREG(edt, REG_eax);
    CLS_A_OPTREG(edt, REG_ecx);
    CLS_A_OPTREG(edt, REG_edx);
}

void clear_all_caches(QVPP *edt)
{
    for (int r = 0; r < 8; r++)
        CLS_A_OPTREG(edt, r);
}

// Sorts by falling weight. Candidates with equal weight come out in an order qsort does not fix,
// so nothing may depend on which of them gets a register. A disqualified slot has weight 0 and
// sinks to the end.
int compare_varnum_desc(const void *a, const void *b)
{
    int ca = ((const VARNUM *)a)->cnt, cb = ((const VARNUM *)b)->cnt;
    return cb - ca;
}

// Tells which callee-saved register holds a slot. The kind is 1 for an argument and 2 for a local;
// the opcodes argpush and autopush are passed here directly and serve as these two kinds. The
// result 0 can mean "none" because just ebx, edi and esi are possible results.
int find_register_variable(QVPP *edt, int kind, int offset)
{
    if (edt->ebx.codetype == kind && edt->ebx.vpos == offset)
        return REG_ebx;
    if (edt->edi.codetype == kind && edt->edi.vpos == offset)
        return REG_edi;
    if (edt->esi.codetype == kind && edt->esi.vpos == offset)
        return REG_esi;
    return 0;
}

static REGVAR *regvar_of(QVPP *edt, int r)
{
    // Any register other than ebx and esi yields the edi record, so callers pass one of the three.
    return r == REG_ebx ? &edt->ebx : r == REG_esi ? &edt->esi : &edt->edi;
}

/* ------------------------------------------------------------------------
 * Prepass
 */

static int loop_weight(int nest)
{
    // Uses count 1 outside loops, 10 in a loop, 100 in a nested one and 1000 from the third level
    // on. The cap keeps deep nesting from inflating the sums further.
    return nest <= 0 ? 1 : nest == 1 ? 10 : nest == 2 ? 100 : 1000;
}

/* Records a use of a candidate slot with a size class. */
static void note_candidate(QVPP *edt, VARNUM **pVarbuf, int codetype, int offset, int vtype,
                           int unsignedFlag)
{
    // An unclassified use has weight 0, and that zero is what disqualifies the slot below.
    int weight = vtype == REGVAR_UNCLASSIFIED ? 0 : loop_weight(edt->forNest);
    for (int i = 0; i < edt->vcnt; i++) {
        VARNUM *v = *pVarbuf + i;
        if (v->x.codetype == codetype && v->x.vpos == offset) {
            v->refs++;
            // Weight 0 sticks: after one unclassified use, or one use of another width, the slot
            // stays in memory however often it is used later. Two dword uses, one outside loops
            // and one in a loop, give 1 + 10 = 11; a following byte load of the same slot sets
            // this to 0 for good. refs goes on counting, since forward_temporary needs the true
            // number of address pushes.
            if (v->cnt == 0 || v->x.vtype != vtype || weight == 0)
                v->cnt = 0;
            else
                v->cnt += weight;
            return;
        }
    }
    if (edt->vcnt >= edt->vlen &&
        !QV_growRealloc(pVarbuf, edt->vcnt, &edt->vlen, 1024, sizeof(VARNUM), 1024)) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_OPERAND_STACK);
        return;
    }
    VARNUM *v = *pVarbuf + edt->vcnt;
    memset(v, 0, sizeof *v);
    v->x.codetype = (unsigned char)codetype;
    v->x.vpos = offset;
    v->x.vtype = (unsigned char)vtype;
    v->x.unsignedFlag = (unsigned char)unsignedFlag;
    // Marks the first slot recorded in the function. toasm_function reads the mark at index 0
    // before it sorts the candidates, to recognise the slot that receives the object pointer at
    // entry.
    v->x.isThis = edt->vcnt == 0;
    v->cnt = weight;
    v->refs = 1;
    edt->vcnt++;
}

/* Size class of a candidate from the instruction that uses its address.
 * A store whose result (the variable's address) is used for anything but a
 * pop or a load leaves the slot in memory: the address would outlive the
 * register copy. */
static int candidate_size(const unsigned char *code, int p, int end, int *unsignedFlag)
{
    *unsignedFlag = 0;
    // The address push was the last instruction, so no use follows that could give it a width.
    if (p >= end)
        return REGVAR_UNCLASSIFIED;
    int op = code[p];
    int len = QV_vm_instruction_length(code, p, end);
    switch (op) {
    case QV_CODE_iload: return REGVAR_DWORD;
    case QV_CODE_sload: return REGVAR_WORD;
    case QV_CODE_cload: return REGVAR_BYTE;
    case QV_CODE_istore: case QV_CODE_sstore: case QV_CODE_cstore: {
        int q = p + len;
        // At the end of the function -1 stands in for the next opcode. It matches neither a pop
        // nor a load, so the store counts as unclassified.
        int next = q < end ? code[q] : -1;
        if (next != QV_CODE_pop && !(next >= QV_CODE_cload && next <= QV_CODE_lload))
            return REGVAR_UNCLASSIFIED;
        return op == QV_CODE_istore ? REGVAR_DWORD : op == QV_CODE_sstore ? REGVAR_WORD : REGVAR_BYTE;
    }
    case QV_CODE_inc: case QV_CODE_dec: {
        int kind = code[p + 1];
        if (kind == QV_VAR_int || kind == QV_VAR_uint) return REGVAR_DWORD;
        if (kind == QV_VAR_short || kind == QV_VAR_ushort) return REGVAR_WORD;
        if (kind == QV_VAR_char || kind == QV_VAR_uchar) return REGVAR_BYTE;
        return REGVAR_UNCLASSIFIED;
    }
    case QV_CODE_ainc: case QV_CODE_adec:
        return REGVAR_DWORD;
    case QV_CODE_exstore: {
        // The operand bytes are the value kind and then the operation. Multiply, divide and
        // remainder, and operations numbered above the shift right, keep the slot in memory; for
        // the others the kind gives the width and the signedness.
        int kind = code[p + 1], operation = code[p + 2];
        if (operation > QV_OP_SHR || operation == QV_OP_MUL || operation == QV_OP_DIV ||
            operation == QV_OP_MOD)
            return REGVAR_UNCLASSIFIED;
        switch (kind) {
        case QV_VAR_uint: *unsignedFlag = 1; return REGVAR_DWORD;
        case QV_VAR_ushort: *unsignedFlag = 1; return REGVAR_WORD;
        case QV_VAR_uchar: *unsignedFlag = 1; return REGVAR_BYTE;
        case QV_VAR_int: return REGVAR_DWORD;
        case QV_VAR_short: return REGVAR_WORD;
        case QV_VAR_char: return REGVAR_BYTE;
        default: return REGVAR_UNCLASSIFIED;
        }
    }
    default:
        return REGVAR_UNCLASSIFIED;
    }
}

/* Follows a jump target through unconditional jumps. */
static int follow_jumps(const unsigned char *code, int start, int end, int target)
{
    // A distance counts from the jump's operand, one byte behind its opcode: a jmp at 10 with
    // distance 5 goes to 16, the next instruction. The opcode is repeated in the last byte of the
    // instruction and both copies must match. The limit of 64 steps ends the walk when jumps form
    // a ring, as in an empty endless loop.
    for (int guard = 0; guard < 64; guard++) {
        if (target < start || target + ICODE_SIZE > end || code[target] != QV_CODE_jmp ||
            code[target + ICODE_SIZE - 1] != QV_CODE_jmp)
            break;
        // A distance of -1 leads back to the jump itself. Such a jump is kept as the final target.
        int d = QV_vm_get_int(code + target + 1);
        if (d == -1)
            break;
        int next = target + 1 + d;
        if (next == target)
            break;
        target = next;
    }
    return target;
}

/* Counts the jumps that land at a VM offset (255 at most). */
static void mark_target(unsigned char *marks, int at)
{
    // The count saturates instead of wrapping. A wrapped 0 would look like an offset no jump lands
    // on, and code there would be merged or dropped; forward_temporary also relies on an exact
    // count of 1.
    if (marks[at] < 255)
        marks[at]++;
}

static int is_below_native(unsigned int ref)
{
    // Picks references with the top bit set that are neither external nor native. They name
    // positions in the VM code, which move by entry_len just as the function positions do.
    return (ref & 0x80000000u) && ref < QV_EXTARN_VAL && (ref & 0x7FFFFFFFu) < QV_INNER_BASE;
}

/* Opcodes whose translation pushes onto the machine stack or needs the
 * frame: a function that contains one keeps its frame. */
static int op_needs_frame(int op)
{
    switch (op) {
    case QV_CODE_argbin: case QV_CODE_stkcall: case QV_CODE_constcall:
    case QV_CODE_structstore: case QV_CODE_structload: case QV_CODE_structcmpeq:
    case QV_CODE_structcmpne: case QV_CODE_autocpy: case QV_CODE_autoclear: case QV_CODE_var2var:
    case QV_CODE_asm: case QV_CODE_this2ecx: case QV_CODE_popecx: case QV_CODE_pushecx:
    case QV_CODE_vfpush: case QV_CODE_GetProcAddress: case QV_CODE_fload: case QV_CODE_dload:
    case QV_CODE_lload: case QV_CODE_fstore: case QV_CODE_dstore: case QV_CODE_lstore:
    case QV_CODE_bitlstore: case QV_CODE_bitlload: case QV_CODE_bitulload: case QV_CODE_lpush:
    case QV_CODE_exstore: case QV_CODE_pushd: case QV_CODE_pushf: case QV_CODE_pushrax:
    case QV_CODE_new: case QV_CODE_bitcstore:
        return 1;
    default:
        // The two ranges hold the 64-bit and floating arithmetic, and the 64-bit and floating
        // compares.
        return (op >= QV_CODE_ladd && op <= QV_CODE_fneg) ||
               (op >= QV_CODE_lcmple && op <= QV_CODE_dcmpne);
    }
}

// Rewrites the function's VM code in place and collects what the passes need: jump-target counts,
// register-variable candidates, has_arg and the registers used by asm blocks. It must run once per
// function, because it adds offsets to operands and to function_pos. A null label_buf prepares a
// VM image: addresses are then recorded for relocation and switch entries stay relative. Returns
// the largest argument size of a call, or -1 after a diagnostic.
int qv_function_set_vpos(QVPP *edt, int row, int vglobal_pos, unsigned char *label_buf,
                         VARNUM **pVarbuf, int entry_len)
{
    TOASM_FUNC_STRUCT *fn = edt->funcpos_ptr + row;
    fn->function_pos += entry_len;
    edt->vcnt = 0;
    edt->forNest = 0;
    unsigned char *code = (unsigned char *)edt->qv_CodeFunc.buf;
    int start = fn->function_pos, len = fn->function_len;
    int end = start + len;
    // The switch tables lie directly behind the function's code, so both parts have to fit inside
    // the VM buffer before anything is read or rewritten.
    if (start < 0 || len < 0 || end > edt->qv_CodeFunc.cnt ||
        end + fn->switchdata_len > edt->qv_CodeFunc.cnt) {
        QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, QV_LOC_BAD_VM, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    // The first len bytes of label_buf belong to the jump size classes; the target counts take the
    // len bytes behind them.
    unsigned char *marks = label_buf ? label_buf + len : NULL;
    int maxArgs = 0;
    for (int p = start; p < end;) {
        int op = code[p];
        int n = QV_vm_instruction_length(code, p, end);
        if (n <= 0) {
            QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, QV_LOC_BAD_VM, 0, 0, 0, QV_LINE_ERR);
            return -1;
        }
        switch (op) {
        case QV_CODE_strpush:
            /* A string literal addresses the string pool: no static-data
             * offset is added. */
            code[p] = code[p + 5] = QV_CODE_globalpush;
            QV_compile_function_set_extern(edt, code + p + 1, !label_buf);
            if (!label_buf)
                add_global_addr(edt, p + 1);
            break;
        case QV_CODE_globalpush: {
            QV_compile_function_set_extern(edt, code + p + 1, !label_buf);
            // Static data lies behind the string pool in the layout, so its offsets grow by
            // vglobal_pos. This is why a string push, rewritten above, must not pass through here.
            QV_vm_set_int(code + p + 1, QV_vm_get_int(code + p + 1) + vglobal_pos);
            if (!label_buf)
                add_global_addr(edt, p + 1);
            break;
        }
        case QV_CODE_funcpush:
        case QV_CODE_constcall: {
            QV_compile_function_set_extern(edt, code + p + 1, !label_buf);
            unsigned int ref = (unsigned int)QV_vm_get_int(code + p + 1);
            // A function address and a direct call share this correction; only the call goes on to
            // the argument-size bookkeeping below.
            if (is_below_native(ref))
                QV_vm_set_int(code + p + 1, (int)(ref + (unsigned int)entry_len));
            if (op == QV_CODE_funcpush)
                break;
        }
            /* fall through */
        case QV_CODE_stkcall: {
            QV_VM_CALL call;
            if (QV_vm_read_call(code, p, end, &call) && call.argSize > maxArgs)
                maxArgs = call.argSize;
            break;
        }
        case QV_CODE_jmp:
        case QV_CODE_je: {
            int d = QV_vm_get_int(code + p + 1);
            if (d == -1)
                break;
            // Jumps to jumps are shortened here, before the target counts are taken, so an
            // intermediate jmp that lost its last user no longer counts as a target and can be
            // dropped by the passes.
            int t = follow_jumps(code, start, end, p + 1 + d);
            QV_vm_set_int(code + p + 1, t - (p + 1));
            // A target equal to the end of the function is legal and means the epilogue. It has no
            // mark, because the marks cover the offsets inside the body.
            if (marks && t >= start && t < end)
                mark_target(marks, t - start);
            break;
        }
        case QV_CODE_switch: {
            // The table position counts from the operand at p + 1, while the table's entries count
            // from p + 5. The range test uses 64-bit arithmetic, so a huge count cannot wrap past
            // it.
            int table = p + 1 + QV_vm_get_int(code + p + 1);
            int count = QV_vm_get_int(code + p + 5);
            if (count < 0 || table < end || table + 4LL * count > end + fn->switchdata_len) {
                QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, QV_LOC_BAD_VM, 0, 0, 0, QV_LINE_ERR);
                return -1;
            }
            for (int k = 0; k < count; k++) {
                unsigned char *e = code + table + 4 * k;
                int t = follow_jumps(code, start, end, p + 5 + QV_vm_get_int(e));
                if (label_buf) {
                    // For x86 translation the entry becomes an offset from the function's start,
                    // because toasm_function uses it to index asmPos. A case whose code starts 40
                    // bytes into the function gets the entry 40.
                    QV_vm_set_int(e, t - start);
                    if (t >= start && t < end)
                        mark_target(marks, t - start);
                } else {
                    QV_vm_set_int(e, t - (p + 5));
                }
            }
            break;
        }
        case QV_CODE_autocpy:
            if (!label_buf)
                add_global_addr(edt, p + 5);
            break;
        case QV_CODE_GetProcAddress:
            // The handle and the result variable are static data and move with vglobal_pos. The
            // name at p + 9 is left without the offset.
            QV_vm_set_int(code + p + 1, QV_vm_get_int(code + p + 1) + vglobal_pos);
            QV_vm_set_int(code + p + 5, QV_vm_get_int(code + p + 5) + vglobal_pos);
            if (!label_buf) {
                add_global_addr(edt, p + 1);
                add_global_addr(edt, p + 5);
                add_global_addr(edt, p + 9);
            }
            break;
        case QV_CODE_asm: {
            // The block may address arguments by itself, so bit 1 of has_arg is set, which rules
            // out a function without a frame.
            if (fn->function_arglen)
                fn->has_arg |= 1;
            if (!label_buf) {
                /* a VM image has no x86 code to run the block's bytes */
                QV_compile_err(2999, edt, (intptr_t)"__asm in a QVVM image", 0, 0, 0, QV_LINE_ERR);
                return -1;
            }
            int regs = asm_block_prepass(edt, code + p, n, vglobal_pos, entry_len);
            if (regs < 0) {
                QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, QV_LOC_ASM, 0, 0, 0, QV_LINE_ERR);
                return -1;
            }
            // Registers the block writes are merged into the row before the passes start. The
            // prologue then saves them, and choose_register_variables does not give them to a
            // variable.
            fn->reg_head |= regs;
            break;
        }
        case QV_CODE_jecxz:
            if (marks) {
                // The distance is a single byte read as unsigned, so this jump can only lead
                // forward.
                int t = p + 1 + code[p + 1];
                if (t >= start && t < end)
                    mark_target(marks, t - start);
            }
            break;
        case QV_CODE_forbegin: edt->forNest++; break;
        // An unmatched loop end must not take the level below zero.
        case QV_CODE_forend: if (edt->forNest > 0) edt->forNest--; break;
        default:
            break;
        }
        // The candidate's width comes from the instruction right behind the address push. Loading
        // the object pointer counts as a dword use of slot 0 of the arguments or of the locals,
        // and storing it as a dword use of local 0.
        if (pVarbuf) {
            int q = p + n;
            int uns = 0;
            if (op == QV_CODE_argpush || op == QV_CODE_autopush) {
                int vt = candidate_size(code, q, end, &uns);
                note_candidate(edt, pVarbuf, op, QV_vm_get_int(code + p + 1), vt, uns);
            } else if (op == QV_CODE_this2ecx) {
                note_candidate(edt, pVarbuf, code[p + 1] ? 1 : 2, 0, REGVAR_DWORD, 0);
            } else if (op == QV_CODE_ecx2this) {
                note_candidate(edt, pVarbuf, 2, 0, REGVAR_DWORD, 0);
            }
        }
        if (op == QV_CODE_argpush) {
            int next = p + n < end ? code[p + n] : -1;
            // Bit 2 marks an argument that is read directly and bit 1 an argument whose address is
            // used in another way. emit_prologue keeps the frame whenever bit 1 is set.
            fn->has_arg |= (next >= QV_CODE_cload && next <= QV_CODE_structload) ? 2 : 1;
        } else if (op == QV_CODE_this2ecx && code[p + 1]) {
            fn->has_arg |= 2;
        }
        p += n;
    }
    return maxArgs;
}

/* ------------------------------------------------------------------------
 * Jumps
 */

void emit_vm_jump(QVPP *edt, TRANSLATOR_STATE *ts, int vmOffset, int disp)
{
    (void)edt;
    int at = vmOffset - 1;  /* the jump's VM position: offset counts from its operand */
    if (at < 0)
        at = 0;
    // The low two bits hold the size class and the rest holds flags such as QV_J_KEEP, so the
    // class has to be masked before it is compared.
    int cls = at < ts->vmLen ? (ts->sizeClass[at] & 3) : QV_J_BYTE;
    // In the sizeClass table QV_J_SHORT means that the jump is left out. The same name as a record
    // kind means a 16-bit distance to patch. An omitted jump still gets a record, with which
    // resolve_jumps checks in each pass that it would land right here.
    if (cls == QV_J_SHORT) {
        add_jump_record(edt, ts, code_position(ts->out, ts->cursor), QV_J_OMITTED, vmOffset, disp);
        return;
    }
    // The operand is written as zero and its position recorded. The distance is unknown until the
    // whole body has been emitted.
    emit_byte(&ts->cursor, cls == QV_J_LONG ? 0xE9 : 0xEB);
    int pos = code_position(ts->out, ts->cursor);
    if (cls == QV_J_LONG)
        emit_dword(&ts->cursor, 0);
    else
        emit_byte(&ts->cursor, 0);
    add_jump_record(edt, ts, pos, cls, vmOffset, disp);
}

/* Jump to the function's epilogue from the VM instruction at p. */
static void emit_jump_to_epilogue(QVPP *edt, TRANSLATOR_STATE *ts, int p)
{
    // Offset and distance are chosen to add up to vmLen. In a body of 100 bytes a return at 40
    // gives offset 41 and distance 59, and asmPos[100] is where the epilogue starts.
    emit_vm_jump(edt, ts, p + 1, ts->vmLen - (p + 1));
}

/* Resolves the pass's jump records; sets ts->rerun when a size class
 * changed. */
static void resolve_jumps(QVPP *edt, TRANSLATOR_STATE *ts)
{
    unsigned char *buf = (unsigned char *)ts->out->buf;
    for (int i = 0; i < ts->recordCnt; i++) {
        int *r = ts->records + i * JUMP_RECORD_INTS;
        int pos = r[0], kind = r[1] & 0xFF, noOmit = r[1] & QV_J_NO_OMIT;
        int at = r[2] - 1;
        // The sum is the VM offset of the target. vmLen itself is accepted, since asmPos has an
        // entry for the epilogue.
        int vt = r[2] + r[3];
        if (vt < 0 || vt > ts->vmLen) {
            translator_fail(edt, ts, QV_LOC_BAD_VM);
            continue;
        }
        int target = ts->asmPos[vt];
        switch (kind) {
        case QV_J_OMITTED:
            // Code has appeared between an omitted jump and its target, so the jump has to come
            // back. QV_J_KEEP bars it from being omitted again; without this flag two passes could
            // undo each other's choice forever.
            if (target != pos && at >= 0 && at < ts->vmLen) {
                ts->sizeClass[at] = QV_J_BYTE | QV_J_KEEP;
                ts->rerun = 1;
            }
            break;
        case QV_J_BYTE: {
            // The processor counts from the end of the operand, one byte behind pos. With the
            // operand at 100 and the target at 110 the stored distance is 9.
            int d = target - pos - 1;
            if (fits_int8(d)) {
                buf[pos] = (unsigned char)d;
                // A forward jump over nothing has no effect and is omitted in the next pass. This
                // does not apply to a jump that had to come back once, nor to compares that may
                // emit two jumps.
                if (d == 0 && !noOmit && at >= 0 && at < ts->vmLen && r[3] > 1 &&
                    !(ts->sizeClass[at] & QV_J_KEEP)) {
                    ts->sizeClass[at] = QV_J_SHORT;
                    ts->rerun = 1;
                }
            } else if (!(r[1] & QV_J_FIXED8) && at >= 0 && at < ts->vmLen) {
                // A byte jump that does not reach becomes a long one in the next pass. A long jump
                // is not shortened again by this function, so growing code settles instead of
                // switching back and forth. Jumps marked QV_J_FIXED8 have no longer form and fail
                // the function.
                ts->sizeClass[at] = QV_J_LONG | (ts->sizeClass[at] & QV_J_KEEP);
                ts->rerun = 1;
            } else {
                translator_fail(edt, ts, QV_LOC_JECXZ);
            }
            break;
        }
        case QV_J_LONG:
            QV_vm_set_int(buf + pos, target - pos - 4);
            break;
        case QV_J_SHORT: {
            short w = (short)(target - pos - 2);
            memcpy(buf + pos, &w, 2);
            break;
        }
        case QV_J_SEG32:
            // This operand takes an absolute position in the output, not a distance.
            // add_switch_addr lists it so that it can be adjusted together with the table
            // addresses.
            QV_vm_set_int(buf + pos, target);
            add_switch_addr(edt, pos);
            break;
        case QV_J_SEG16: {
            short w = (short)target;
            memcpy(buf + pos, &w, 2);
            add_switch_addr(edt, pos);
            break;
        }
        default:
            break;
        }
    }
}

/* ------------------------------------------------------------------------
 * Register variables, frame, prologue and epilogue
 */

typedef struct FRAME_PLAN {
    int F;                  /* frame bytes below the saved ebp */
    int localRegs;          /* locals held in registers */
    int thisDropped;        /* the this slot store is left out */
    int allLocalsInRegisters;   /* no local slot is used in memory */
    int pushes;             /* the body pushes on the machine stack */
} FRAME_PLAN;

static void clear_register_variables(QVPP *edt)
{
    memset(&edt->ebx, 0, sizeof edt->ebx);
    memset(&edt->esi, 0, sizeof edt->esi);
    memset(&edt->edi, 0, sizeof edt->edi);
}

/* Weighted uses a register variable needs: a callee-saved register costs a
 * push and a pop per call, which two or three uses outside loops (a
 * conditional's result slot, an argument read twice) do not pay back. */
#define REGVAR_MIN_USES 4

// The minimum is on the weighted count: three uses outside loops give 3 and do not qualify, one
// use inside a loop gives 10 and does. Slots with uses of mixed width have weight 0 and fail as
// well.
static int qualifies(const VARNUM *v)
{
    return (v->x.codetype == 1 || v->x.codetype == 2) && v->cnt >= REGVAR_MIN_USES &&
           v->x.vtype != REGVAR_UNCLASSIFIED;
}

/* Gives ebx, edi and esi to the best candidates. wantEdiEsi: 1 when edi or
 * esi would have been given but the pass is the first. */
static void choose_register_variables(QVPP *edt, TRANSLATOR_STATE *ts, int pass, int regHead,
                                      int *wanted)
{
    clear_register_variables(edt);
    *wanted = 0;
    VARNUM *v = edt->vdat;
    int n = edt->vcnt;
    // The candidates are sorted, so when the first one is too light the others are too.
    if (n == 0 || v[0].cnt < REGVAR_MIN_USES)
        return;
    int used[3] = { -1, -1, -1 };
    int next = 0;
    // ebx is out of reach when the body uses it itself, or when an aligned frame keeps the entry
    // esp in it.
    if (!(regHead & USE_ebx) && !ts->aligned) {
        int pick = -1;
        // Among ebx, esi and edi only ebx has an 8-bit form. With at most three candidates a byte
        // variable may therefore go before heavier ones, provided these still find room: the
        // second candidate needs esi or edi to be available, the third needs both. The search
        // below starts from index 0 in that case and skips the one already placed.
        if (n <= 3 && v[0].x.vtype != REGVAR_BYTE) {
            if (n >= 2 && v[1].x.vtype == REGVAR_BYTE && qualifies(v + 1) &&
                !((regHead & USE_esi) && (regHead & USE_edi)))
                pick = 1;
            else if (n >= 3 && v[2].x.vtype == REGVAR_BYTE && qualifies(v + 2) &&
                     !(regHead & (USE_esi | USE_edi)))
                pick = 2;
        }
        if (pick < 0 && qualifies(v)) {
            pick = 0;
            next = 1;
        }
        if (pick >= 0) {
            edt->ebx = v[pick].x;
            used[0] = pick;
        }
    }
    int regs[2] = { REG_edi, REG_esi };
    int bits[2] = { USE_edi, USE_esi };
    for (int k = 0; k < 2; k++) {
        for (int i = next; i < n; i++) {
            // A byte variable cannot live in edi or esi, since 32-bit code has no name for their
            // low bytes.
            if (i == used[0] || i == used[1] || !qualifies(v + i) || v[i].x.vtype == REGVAR_BYTE)
                continue;
            if (regHead & bits[k])
                break;
            // The first pass only notes the wish and leaves edi and esi to the allocator. Its
            // result shows whether the body needs both of them as working registers, and
            // toasm_function decides from that whether the second pass may give them away.
            if (pass < 2) {
                *wanted = 1;
                break;
            }
            *regvar_of(edt, regs[k]) = v[i].x;
            used[k + 1] = i;
            next = i + 1;
            break;
        }
    }
    // A nonzero busy count keeps the allocator from handing out the register while it carries a
    // variable.
    if (edt->ebx.codetype) edt->regsta[REG_ebx] = 1;
    if (edt->edi.codetype) edt->regsta[REG_edi] = 1;
    if (edt->esi.codetype) edt->regsta[REG_esi] = 1;
}

static void emit_sub_esp(unsigned char **c, int n)
{
    if (fits_int8(n)) {
        emit_byte(c, 0x83);
        emit_byte(c, 0xEC);
        emit_byte(c, n);
    } else {
        emit_byte(c, 0x81);
        emit_byte(c, 0xEC);
        emit_dword(c, n);
    }
}

static void emit_add_esp(unsigned char **c, int n)
{
    if (fits_int8(n)) {
        emit_byte(c, 0x83);
        emit_byte(c, 0xC4);
        emit_byte(c, n);
    } else {
        emit_byte(c, 0x81);
        emit_byte(c, 0xC4);
        emit_dword(c, n);
    }
}

/* mov reg, [argBase + esp_vpos + offset] with the variable's width, or a
 * register copy when eax, ecx or edx caches it. */
static void load_argument_register_variable(QVPP *edt, QV_BUFFER *out, REGVAR *v, int reg,
                                            unsigned char **c, int argBase)
{
    // argBase is ebp, ebx in an aligned frame or esp without a frame, and esp_vpos is the distance
    // from there to the first argument. With an ebp frame the argument at offset 4 is read from
    // [ebp+12].
    MEM_DISP m = make_mem_disp(argBase, v->vpos + edt->esp_vpos, 0, 0, REG_is_none);
    int kind = v->vtype == REGVAR_DWORD ? QV_CODE_iload : v->vtype == REGVAR_WORD ? QV_CODE_sload
                                                                                  : QV_CODE_cload;
    int other = qv_gen_get_optreg(edt, REG_is_none, argBase, m.disp, 0, 0, kind);
    // A cached copy replaces the memory read only for full dwords. The narrower loads write just
    // the low one or two bytes of the register and leave the bits above them as they were.
    if (other != REG_none && other < REG_max && v->vtype == REGVAR_DWORD) {
        emit_reg_reg(c, 0x8B, reg, other);
    } else if (v->vtype == REGVAR_DWORD) {
        emit_mem_operand(edt, out, c, &m, reg, 0x8B);
    } else if (v->vtype == REGVAR_WORD) {
        emit_mem_operand(edt, out, c, &m, reg, 0x66, 0x8B);
    } else {
        emit_mem_operand(edt, out, c, &m, reg, 0x8A);
    }
    CLS_A_OPTREG(edt, reg);
}

/* Builds the frame (or none: ts->frameless). */
static void emit_prologue(QVPP *edt, TRANSLATOR_STATE *ts, TOASM_FUNC_STRUCT *fn, FRAME_PLAN *plan)
{
    unsigned char **c = &ts->cursor;
    int F = plan->F;
    // S is what remains of the frame once register locals and the dropped object-pointer slot are
    // taken off, four bytes for each. Two dword locals, both in registers, give F = 8 and S = 0,
    // and no frame space is reserved. When S is not zero the full F is kept, unused slots
    // included, so that local offsets need no renumbering.
    int S = F - 4 * plan->localRegs - 4 * plan->thisDropped;
    // The subtraction can reach zero although some local is still used in memory. The full size is
    // restored then, because that local needs its slot.
    if (S == 0 && !plan->allLocalsInRegisters)
        S = F;
    ts->frameless = 0;
    ts->argBase = REG_ebp;
    edt->esp_vpos = 8;
    edt->esp_flag = 0;
    if (S == 0)
        F = 0;
    // Without ebp, arguments are found from esp, which must then stand still throughout the body.
    // An argument address used other than by a direct load, a push in the body, or an earlier pass
    // that asked for a frame each rule this out.
    int noFrameOk = S == 0 && !(fn->has_arg & 1) && !plan->pushes &&
                    !ts->askFrame && !ts->aligned && !(edt->loc_val_flag == 100);
    if (noFrameOk) {
        ts->frameless = 1;
        ts->argBase = REG_esp;
        // At entry only the return address lies between esp and the arguments. Each callee-saved
        // push below adds 4: with ebx and esi saved, the first argument is at [esp+12].
        edt->esp_vpos = 4;
        edt->esp_flag = 1;
    } else if (ts->aligned) {
        int a = fn->loc_align;
        // Rounds the frame up to the alignment, for example 20 bytes to 32 for an alignment of 16.
        // The mask -a works for powers of two.
        F = (F + a - 1) & -a;
        // The entry esp goes to ebx before esp is aligned. After the and, adding 4 and pushing ebp
        // cancel out, so ebp ends up aligned. The return address is copied from [ebx+4] to
        // [esp+4], which gives the new frame the usual shape of saved ebp with a return address
        // above it. Arguments start at [ebx+8], so esp_vpos stays 8.
        emit_byte(c, 0x53);                         /* push ebx */
        emit_reg_reg(c, 0x8B, REG_ebx, REG_esp);    /* mov ebx, esp */
        emit_sub_esp(c, 8);
        if (fits_int8(-a)) { emit_byte(c, 0x83); emit_byte(c, 0xE4); emit_byte(c, -a); }
        else { emit_byte(c, 0x81); emit_byte(c, 0xE4); emit_dword(c, -a); }
        emit_add_esp(c, 4);
        emit_byte(c, 0x55);                         /* push ebp */
        emit_byte(c, 0x8B); emit_byte(c, 0x6B); emit_byte(c, 0x04);        /* mov ebp, [ebx+4] */
        emit_byte(c, 0x89); emit_byte(c, 0x6C); emit_byte(c, 0x24); emit_byte(c, 0x04); /* mov [esp+4], ebp */
        emit_reg_reg(c, 0x8B, REG_ebp, REG_esp);    /* mov ebp, esp */
        ts->argBase = REG_ebx;
        edt->regsta[REG_ebx] = 1;
    } else {
        emit_byte(c, 0x55);
        emit_reg_reg(c, 0x8B, REG_ebp, REG_esp);
    }
    if (!ts->frameless && F) {
        // The frame size goes into eax, the register in which the alloca routine takes its byte
        // count. A frame of exactly 4 bytes is made by a one-byte push ecx, whose value does not
        // matter.
        if (F >= 4096) {
            /* Frames of a page or more are probed page by page. */
            emit_byte(c, 0xB8);
            emit_dword(c, F);
            qv_call_selfFunc(edt, ts->out, c, QV_HELPER_ALLOCA);
        } else if (F == 4) {
            emit_byte(c, 0x51);
        } else {
            emit_sub_esp(c, F);
        }
        // Fills the frame with rep stosd. Two registers were pushed first, so lea edi, [esp+8]
        // finds the lowest frame byte. ecx is saved because at entry to a member function it
        // carries the object pointer, which the body has yet to store; edi is saved for the caller
        // of the function. eax is overwritten.
        if (edt->loc_val_flag) {
            emit_byte(c, 0x57);
            emit_byte(c, 0x51);
            emit_byte(c, 0x8D); emit_byte(c, 0x7C); emit_byte(c, 0x24); emit_byte(c, 0x08);
            if (F / 4) { emit_byte(c, 0xB9); emit_dword(c, F / 4); }
            else emit_reg_reg(c, 0x33, REG_ecx, REG_ecx);
            if (edt->loc_val_flag == 1 || edt->loc_val_flag == 100) { emit_byte(c, 0xB8); emit_dword(c, 0x7FA5A5A5); }
            else emit_reg_reg(c, 0x33, REG_eax, REG_eax);
            emit_byte(c, 0xF3); emit_byte(c, 0xAB);
            emit_byte(c, 0x59);
            emit_byte(c, 0x5F);
        }
    }
    edt->var_autolen = ts->frameless ? 0 : F;
    // The set joins the registers found in use by the body with those given to variables. In an
    // aligned frame ebx is already on the stack from the entry sequence and must not be pushed a
    // second time.
    int save = edt->reg_head;
    if (edt->ebx.codetype) save |= USE_ebx;
    if (edt->esi.codetype) save |= USE_esi;
    if (edt->edi.codetype) save |= USE_edi;
    if (ts->aligned)
        save &= ~USE_ebx;
    ts->savedRegs = save;
    if (save & USE_ebx) { emit_byte(c, 0x53); if (ts->frameless) edt->esp_vpos += 4; }
    if (save & USE_esi) { emit_byte(c, 0x56); if (ts->frameless) edt->esp_vpos += 4; }
    if (save & USE_edi) { emit_byte(c, 0x57); if (ts->frameless) edt->esp_vpos += 4; }
    // The value caches start empty: what earlier code left in the registers says nothing about
    // this function.
    clear_all_caches(edt);
}

static void emit_epilogue(QVPP *edt, TRANSLATOR_STATE *ts)
{
    unsigned char **c = &ts->cursor;
    int save = ts->savedRegs;
    int n = !!(save & USE_ebx) + !!(save & USE_esi) + !!(save & USE_edi);
    // alloca has moved esp away from the saved registers, so esp is set back to the last of them
    // before the pops. With var_autolen 16 and three saved registers this is lea esp, [ebp-28].
    // Without saved registers the later mov esp, ebp is enough.
    if (ts->usedAlloca && n && !ts->frameless) {
        int d = -edt->var_autolen - 4 * n;
        if (d == 0) {
            emit_reg_reg(c, 0x8B, REG_esp, REG_ebp);
        } else {
            MEM_DISP m = make_mem_disp(REG_ebp, d, 0, 0, REG_is_none);
            emit_mem_operand(edt, ts->out, c, &m, REG_esp, 0x8D);
        }
    }
    // The pops run in the reverse order of the prologue's pushes: edi, esi, ebx.
    if (save & USE_edi) emit_byte(c, 0x5F);
    if (save & USE_esi) emit_byte(c, 0x5E);
    if (save & USE_ebx) emit_byte(c, 0x5B);
    if (!ts->frameless) {
        emit_reg_reg(c, 0x8B, REG_esp, REG_ebp);
        emit_byte(c, 0x5D);
        // ebx still holds the entry esp, so this drops the aligned area together with the copied
        // return address. The pop then restores the caller's ebx and leaves the real return
        // address on top.
        if (ts->aligned) {
            emit_reg_reg(c, 0x8B, REG_esp, REG_ebx);
            emit_byte(c, 0x5B);
        }
    }
    // A function that removes its own arguments returns with ret n, where n is their size in
    // bytes.
    if (ts->calleePop) {
        emit_byte(c, 0xC2);
        emit_word(c, ts->calleePop);
    } else {
        emit_byte(c, 0xC3);
    }
}

/* ------------------------------------------------------------------------
 * Dispatch helpers
 */

static int vm_op_at(const TRANSLATOR_STATE *ts, int p)
{
    // Behind the end of the function -1 is returned. It equals no opcode, so callers can look
    // ahead without a bounds check of their own.
    return p < ts->vmLen ? ts->vm[p] : -1;
}

static int vm_len_at(const TRANSLATOR_STATE *ts, int p)
{
    return QV_vm_instruction_length(ts->vm, p, ts->vmLen);
}

/* ------------------------------------------------------------------------
 * Temporaries that only carry a value a short way
 */

/* Pushes of the address of local slot off in the whole function; 0 when the
 * prepass did not count them (no register-variable candidates). */
static int local_slot_refs(const QVPP *edt, int off)
{
    // A linear search by slot, because the table has been sorted by weight in the meantime. The
    // result counts address pushes and not weighted uses.
    for (int i = 0; i < edt->vcnt; i++)
        if (edt->vdat[i].x.codetype == 2 && edt->vdat[i].x.vpos == off)
            return edt->vdat[i].refs;
    return 0;
}

/* autopush off, istore, pop at p (8 bytes). */
static int is_temp_store(const TRANSLATOR_STATE *ts, int p, int off)
{
    const unsigned char *v = ts->vm + p;
    // The opcode byte at both ends of autopush is tested, then the one-byte istore and pop: 6 + 1
    // + 1 bytes.
    return p >= 0 && p + 8 <= ts->vmLen && v[0] == QV_CODE_autopush && v[5] == QV_CODE_autopush &&
           QV_vm_get_int(v + 1) == off && v[6] == QV_CODE_istore && v[7] == QV_CODE_pop;
}

/* autopush off, iload at p (7 bytes). */
static int is_temp_read(const TRANSLATOR_STATE *ts, int p, int off)
{
    const unsigned char *v = ts->vm + p;
    return p >= 0 && p + 7 <= ts->vmLen && v[0] == QV_CODE_autopush && v[5] == QV_CODE_autopush &&
           QV_vm_get_int(v + 1) == off && v[6] == QV_CODE_iload;
}

static int lands_between(const TRANSLATOR_STATE *ts, int from, int to)
{
    // The range includes from and excludes to. Callers start one byte behind an instruction whose
    // own label does no harm.
    for (int i = from; i < to; i++)
        if (ts->targetMark[i])
            return 1;
    return 0;
}

/* The top value goes into eax and leaves the operand stack. */
static void value_into_eax(QVPP *edt, TRANSLATOR_STATE *ts)
{
    if (edt->regCnt < 1) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    // The value leaves through the popeax path of gen_return_value, so conversions and pending
    // loads are handled as for an ordinary move to eax.
    gen_return_value(edt, ts->out, QV_CODE_popeax, ts);
}

/* At p, autopush of the local slot off held in memory. Two forms of 4-byte
 * temporary need not touch memory:
 *   autopush T, istore, pop, autopush T, iload, argvar
 * (a value spilled and read back at once to be pushed as an argument: it is
 * pushed from where it is), and the result of a conditional,
 *   autopush T, istore, pop, jmp E, ..., autopush T, istore, pop,
 *   E: autopush T, iload
 * (each branch leaves its value in eax, the read at the join takes it from
 * there). The slot's address is pushed nowhere else, and nothing but the
 * jmp lands at E. Returns the VM offset to go on at, or -1 for the usual
 * translation. */
static int forward_temporary(QVPP *edt, TRANSLATOR_STATE *ts, int p, int off)
{
    for (int i = 0; i < ts->joinCnt; i++) {
        // This is the second branch of a conditional recognised earlier. Its store is replaced by
        // a move to eax and the code falls through into the join.
        if (ts->joinStore[i] == p) {
            value_into_eax(edt, ts);
            return p + 8;
        }
        if (ts->joinRead[i] == p) {
            // At the join both branches have left the result in eax. It becomes an ordinary
            // register entry, and the finished join is removed by moving the last one into its
            // place.
            take_register(edt, ts->out, &ts->cursor, REG_eax, 3);
            push_register_value(edt, REG_eax);
            ts->joinCnt--;
            ts->joinStore[i] = ts->joinStore[ts->joinCnt];
            ts->joinRead[i] = ts->joinRead[ts->joinCnt];
            return p + 7;
        }
    }
    if (!is_temp_store(ts, p, off) || edt->regCnt < 1 || operand_top(edt)->type != OPND_VALUE)
        return -1;
    int refs = local_slot_refs(edt, off);
    // Two address pushes mean one store and one read, so nobody else can see the slot. The store
    // takes 8 bytes and the read 7, which puts the argvar at p + 15. The value stays on the
    // operand stack and translation continues at that argvar.
    if (refs == 2 && is_temp_read(ts, p + 8, off) && vm_op_at(ts, p + 15) == QV_CODE_argvar &&
        !lands_between(ts, p + 1, p + 15))
        return p + 15;
    // Three address pushes are the two stores and the read. The operand stack may hold nothing but
    // this value: another live entry would have to survive both branches while eax is fixed for
    // the result.
    if (refs != 3 || edt->regCnt != 1 || vm_op_at(ts, p + 8) != QV_CODE_jmp ||
        ts->joinCnt >= TEMP_JOINS_MAX || lands_between(ts, p + 1, p + 8 + ICODE_SIZE))
        return -1;
    // The operand of the jmp at p + 8 lies at p + 9, and the distance counts from there. The join
    // has to lie far enough behind the jmp for the 8-byte store of the second branch. A count of
    // exactly 1 at the join shows that no other jump could arrive there with something else in
    // eax.
    int join = p + 9 + QV_vm_get_int(ts->vm + p + 9);
    if (join < p + 8 + ICODE_SIZE + 8 || !is_temp_read(ts, join, off) ||
        !is_temp_store(ts, join - 8, off) || ts->targetMark[join] != 1 ||
        lands_between(ts, join - 7, join) || lands_between(ts, join + 1, join + 7))
        return -1;
    ts->joinStore[ts->joinCnt] = join - 8;
    ts->joinRead[ts->joinCnt] = join;
    ts->joinCnt++;
    value_into_eax(edt, ts);
    return p + 8;
}

/* Frame address of an argument or local slot. */
static MEM_DISP slot_address(QVPP *edt, TRANSLATOR_STATE *ts, int codetype, int offset)
{
    // Arguments count upwards from argBase, locals from the low end of the frame. With var_autolen
    // 16 the local at offset 0 is [ebp-16]. Without a frame var_autolen is 0.
    if (codetype == 1)
        return make_mem_disp(ts->argBase, offset + edt->esp_vpos, 0, 0, REG_is_none);
    int base = ts->frameless ? REG_esp : REG_ebp;
    return make_mem_disp(base, offset - edt->var_autolen, 0, 0, REG_is_none);
}

/* Object-register save slot k. */
static MEM_DISP object_slot(QVPP *edt, TRANSLATOR_STATE *ts, int k)
{
    // The save slots follow the function's own locals at four bytes each. They are addressed from
    // ebp, which holds because popecx and this2ecx are among the opcodes that force a frame.
    return make_mem_disp(REG_ebp, ts->objSlotBase + 4 * k - edt->var_autolen, 0, 0, REG_is_none);
}

/* Whether the VM code between p (behind a popecx or this2ecx) and the call
 * the object register is meant for may change ecx. The call is found by
 * counting the argument blocks opened and closed on the way. Returns the
 * call's VM offset in *callAt (-1 when none). */
static int object_register_at_risk(const TRANSLATOR_STATE *ts, int p, int *callAt)
{
    // When the object's own argument block opens right here, starting at -1 makes that argbin
    // bring the depth to 0. For argbin, ipush, argvar, constcall the call is thus found at depth
    // 0. A nested argbin raises the depth to 1; its call lowers it again and counts as a risk,
    // since a call may change ecx.
    int depth = 0;
    int q = p;
    while (q < ts->vmLen && (ts->vm[q] == QV_CODE_nop || ts->vm[q] == QV_CODE_double))
        q++;
    if (q < ts->vmLen && ts->vm[q] == QV_CODE_argbin)
        depth = -1;
    int risk = 0;
    *callAt = -1;
    for (q = p; q < ts->vmLen;) {
        int op = ts->vm[q];
        int n = vm_len_at(ts, q);
        if (n <= 0)
            return 1;
        if (op == QV_CODE_argbin) {
            depth++;
        } else if (op == QV_CODE_constcall || op == QV_CODE_stkcall) {
            if (depth <= 0) {
                *callAt = q;
                return risk;
            }
            depth--;
            // A branch before the call makes the walk in text order unreliable. It stops with
            // *callAt still -1, and hold_object_register then saves nothing.
            risk = 1;
        } else if (op == QV_CODE_jmp || op == QV_CODE_je || op == QV_CODE_switch ||
                   op == QV_CODE_ret0 || op == QV_CODE_jecxz) {
            return 1;
        } else if (op_needs_frame(op) || op == QV_CODE_ishl || op == QV_CODE_ishr ||
                   op == QV_CODE_uishr || op == QV_CODE_inc || op == QV_CODE_dec ||
                   op == QV_CODE_addecx || op == QV_CODE_bitistore || op == QV_CODE_bitsstore) {
            // These two only read ecx, although they are in the list of opcodes that need a frame.
            if (op != QV_CODE_pushecx && op != QV_CODE_vfpush)
                risk = 1;
        }
        q += n;
    }
    return 1;
}

#define MAX_OBJECT_SLOTS 16
// A stack of the calls for which ecx has been saved, the innermost one last. Entry k belongs to
// frame slot k, so nested object calls do not overwrite each other's pointer.
typedef struct OBJECT_SAVE {
    int callAt[MAX_OBJECT_SLOTS];
    int count;
} OBJECT_SAVE;

/* Makes ecx the object register: busy, not allocatable, and saved to a
 * frame slot when the code before its call may change ecx. */
static void hold_object_register(QVPP *edt, TRANSLATOR_STATE *ts, OBJECT_SAVE *os, int p)
{
    edt->regsta[REG_ecx] = 1;
    edt->using_ecx = ECX_THIS_NOW;
    int callAt;
    int risk = object_register_at_risk(ts, p, &callAt);
    if (callAt >= 0 && os->count > 0 && os->callAt[os->count - 1] == callAt) {
        // A newer object for the same call (ecx moved to a subobject):
        // the slot reloaded before the call takes it.
        MEM_DISP m = object_slot(edt, ts, os->count - 1);
        emit_mem_operand(edt, ts->out, &ts->cursor, &m, REG_ecx, 0x89);
        return;
    }
    // With nothing in between that changes ecx, the pointer simply stays in the register until the
    // call.
    if (!risk || callAt < 0)
        return;
    if (os->count >= MAX_OBJECT_SLOTS) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    int k = os->count;
    os->callAt[os->count++] = callAt;
    // The frame of the current pass has no room for this slot yet. The new maximum is kept across
    // passes, and the next pass includes it in the frame size.
    if (os->count > ts->objDepthMax) {
        ts->objDepthMax = os->count;
        ts->rerun = 1;
    }
    MEM_DISP m = object_slot(edt, ts, k);
    emit_mem_operand(edt, ts->out, &ts->cursor, &m, REG_ecx, 0x89);
}

/* Before a call: reloads ecx from its save slot when it was saved for this
 * call. */
static void restore_object_register(QVPP *edt, TRANSLATOR_STATE *ts, OBJECT_SAVE *os, int p)
{
    // Only the top entry can belong to this call, because inner calls come first and have removed
    // theirs. Comparing the VM position leaves a call without a saved object alone.
    if (os->count > 0 && os->callAt[os->count - 1] == p) {
        os->count--;
        MEM_DISP m = object_slot(edt, ts, os->count);
        emit_mem_operand(edt, ts->out, &ts->cursor, &m, REG_ecx, 0x8B);
    }
}

static void release_object_register(QVPP *edt)
{
    // Just the temporary hold is lifted. An ecx reserved for the whole function stays reserved.
    if (edt->using_ecx == ECX_THIS_NOW) {
        edt->using_ecx = ECX_FREE;
        edt->regsta[REG_ecx] = 0;
    }
}

/* Loads ecx = this + off. */
static void emit_this_to_ecx(QVPP *edt, TRANSLATOR_STATE *ts, int fromArg, int off)
{
    unsigned char **c = &ts->cursor;
    int codetype = fromArg ? 1 : 2;
    int rv = find_register_variable(edt, codetype, 0);
    // A value of another operand in ecx has to move away first. When ecx already holds an object
    // pointer, that pointer is simply replaced.
    if (edt->regsta[REG_ecx] && edt->using_ecx != ECX_THIS_NOW)
        take_register(edt, ts->out, c, REG_ecx, 3);
    if (rv) {
        // With a register variable the offset is added by a single lea, which leaves the variable
        // itself unchanged.
        if (off) {
            MEM_DISP m = make_mem_disp(rv, off, 0, 0, REG_is_none);
            emit_mem_operand(edt, ts->out, c, &m, REG_ecx, 0x8D);
        } else {
            emit_reg_reg(c, 0x8B, REG_ecx, rv);
        }
        CLS_A_OPTREG(edt, REG_ecx);
        return;
    }
    MEM_DISP m = slot_address(edt, ts, codetype, 0);
    if (qv_gen_set_regopt(edt, *c, REG_ecx, REG_is_none, m.basreg, m.disp, 0, 0, QV_CODE_iload)) {
        // The call above has already entered the slot in ecx's cache, so this search can find ecx
        // itself although nothing has been loaded yet. Such a hit must not count as a copy; a hit
        // in eax or edx can be copied.
        int other = qv_gen_get_optreg(edt, REG_is_none, m.basreg, m.disp, 0, 0, QV_CODE_iload);
        if (other != REG_none && other != REG_ecx && other < REG_max)
            emit_reg_reg(c, 0x8B, REG_ecx, other);
        else
            emit_mem_operand(edt, ts->out, c, &m, REG_ecx, 0x8B);
    }
    // After the addition ecx no longer equals the slot, so the cache entry made above has to go.
    if (off) {
        emit_reg_imm_group1(c, 0, REG_ecx, off);
        CLS_A_OPTREG(edt, REG_ecx);
    }
}

/* Reads the call at p and emits it. Returns the VM position behind it. */
static int translate_call(QVPP *edt, TRANSLATOR_STATE *ts, OBJECT_SAVE *os, int p)
{
    unsigned char **c = &ts->cursor;
    QV_VM_CALL call;
    if (!QV_vm_read_call(ts->vm, p, ts->vmLen, &call)) {
        translator_fail(edt, ts, QV_LOC_BAD_VM);
        return ts->vmLen;
    }
    int q = p + call.length;
    int A = call.argSize;
    // stdcall and fastcall functions remove their own arguments; for the others the caller does it
    // below.
    int pops = (call.resultByte & (QV_CALL_STDCALL | QV_CALL_FASTCALL)) != 0;
    int cleanup = !pops;
    /* A call starts with an empty x87 stack. */
    spill_x87_operands(edt, ts->out, c);
    if (ts->vm[p] == QV_CODE_stkcall) {
        // The saved object pointer is reloaded just before the call is emitted, after the
        // arguments have been evaluated.
        restore_object_register(edt, ts, os, p);
        gen_return_value(edt, ts->out, QV_CODE_stkcall, ts);
    } else {
        unsigned int f = (unsigned int)call.func;
        restore_object_register(edt, ts, os, p);
        // A function value with the top bit set is a symbolic reference to be bound later. Without
        // it the value is a plain address, called through eax.
        if (f & 0x80000000u) {
            unsigned int v = f & 0x7FFFFFFFu;
            if (v == QV_ALLOCA) {
                qv_call_selfFunc(edt, ts->out, c, QV_HELPER_ALLOCA);
                ts->usedAlloca = 1;
                release_object_register(edt);
                clear_scratch_caches(edt);
                // The new block starts at esp. When the result is wanted, an operand with esp as
                // its base stands for it and the pusheax is consumed; otherwise esp is copied to
                // eax for later use. The size was passed in eax and not on the stack, so this path
                // returns before the argument cleanup.
                if (vm_op_at(ts, q) == QV_CODE_pusheax) {
                    MEM_DISP m = make_mem_disp(REG_esp, 0, 0, 0, REG_is_none);
                    push_operand(edt, OPND_VALUE, &m);
                    q += 1;
                } else {
                    take_register(edt, ts->out, c, REG_eax, 3);
                    emit_reg_reg(c, 0x8B, REG_eax, REG_esp);
                    release_register(edt, REG_eax);
                }
                return q;
            }
            if (f >= QV_EXTARN_VAL || v < QV_INNER_BASE) {
                int fval = (int)f, addend = 0;
                if (f >= QV_EXTARN_VAL) {
                    // The low 30 bits of an external reference are an offset into funcExMem. The
                    // addend is read 4 bytes into the record and the function position 8 bytes in,
                    // hence the test that 12 bytes are present. The position is moved by the entry
                    // code's length, as in the prepass.
                    int off = (int)(f & 0x3FFFFFFFu);
                    if (off + 12 > edt->funcExMem.cnt) {
                        translator_fail(edt, ts, QV_LOC_UNRESOLVED);
                        return q;
                    }
                    addend = QV_vm_get_int((unsigned char *)edt->funcExMem.buf + off + 4);
                    fval = QV_vm_get_int((unsigned char *)edt->funcExMem.buf + off + 8) + edt->entryLen;
                }
                QV_gen_set_call_funcpos(edt, ts->out, c, fval, addend, 1);
            } else {
                const char *name = native_row_name((int)(v - QV_INNER_BASE));
                if (name && !strcmp(name, "_setjmp")) {
                    qv_call_selfFunc(edt, ts->out, c, QV_HELPER_SETJMP);
                    // pop ecx removes the single buffer argument right here, so the general
                    // cleanup is switched off.
                    emit_byte(c, 0x59);
                    cleanup = 0;
                } else if (name && !strcmp(name, "longjmp")) {
                    qv_call_selfFunc(edt, ts->out, c, QV_HELPER_LONGJMP);
                } else {
                    // The operand holds the symbolic reference for now. Its position is recorded
                    // so that the real distance can be filled in once the native function is
                    // bound.
                    emit_byte(c, 0xE8);
                    QV_gen_set_innerFunc_pos(edt, code_position(ts->out, *c));
                    emit_dword(c, (int)f);
                }
            }
        } else {
            if (edt->regsta[REG_eax])
                take_register(edt, ts->out, c, REG_eax, 3);
            emit_mov_reg_imm(edt, c, REG_eax, (int)f, 1);
            emit_byte(c, 0xFF);
            emit_byte(c, 0xD0);
        }
    }
    clear_scratch_caches(edt);
    release_object_register(edt);
    if (cleanup) {
        // A double result that is passed on at once as an argument reuses eight bytes of the
        // arguments just consumed. With 12 argument bytes one pop ecx leaves 8, and fstp stores
        // the result there, in place of removing 12 bytes and reserving 8 again. pushd takes one
        // VM byte and argvar three, which explains the advance by 4.
        if (vm_op_at(ts, q) == QV_CODE_pushd && vm_op_at(ts, q + 1) == QV_CODE_argvar && A >= 8) {
            if (A == 12) emit_byte(c, 0x59);
            else if (A > 12) emit_add_esp(c, A - 8);
            reserve_x87_slot(edt, ts->out, c);
            emit_byte(c, 0xDD); emit_byte(c, 0x1C); emit_byte(c, 0x24);    /* fstp qword [esp] */
            edt->fpu_alloc_map--;
            q += 1 + 3;
        } else if (A == 4) {
            // A single dword is dropped with a one-byte pop. ecx is free for it: the call has
            // changed it anyway, and the object hold was lifted above.
            emit_byte(c, 0x59);
        } else if (A > 4) {
            emit_add_esp(c, A);
        }
        CLS_A_OPTREG(edt, REG_esp);
    }
    return q;
}

/* jmp [r*4 + table]. */
static void translate_switch(QVPP *edt, TRANSLATOR_STATE *ts, int p)
{
    unsigned char **c = &ts->cursor;
    int n = edt->regCnt - 1;
    if (n < 0) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return;
    }
    CPU_REGISTER *e = fetch_operand(edt, ts->out, c, n, 1);
    int r = e->aload ? load_operand_to_register(edt, ts->out, c, e, REG_none, QV_CODE_iload)
                     : address_operand_to_register(edt, ts->out, c, e, REG_none);
    drop_operand(edt);
    // FF 24 with a SIB byte encodes jmp [r*4 + disp32]. 0x85 means scale 4, no base and index eax;
    // adding 8 * r selects the index, so ecx gives 0x8D.
    emit_byte(c, 0xFF);
    emit_byte(c, 0x24);
    emit_byte(c, 0x85 + (r & 7) * 8);
    int pos = code_position(ts->out, *c);
    emit_dword(c, 0);
    release_register(edt, r);
    // The table's final address depends on the length of the whole function. The operand position
    // and the table's VM offset are noted here and patched after the last pass.
    int table = p + 1 + QV_vm_get_int(ts->vm + p + 1);
    if (ts->switchRefCnt >= ts->switchRefCap) {
        translator_fail(edt, ts, QV_LOC_JUMP_RECORDS);
        return;
    }
    ts->switchRefs[2 * ts->switchRefCnt] = pos;
    ts->switchRefs[2 * ts->switchRefCnt + 1] = table;
    ts->switchRefCnt++;
}

/* Destination address of autocpy and autoclear into edi. */
static void address_into_edi(QVPP *edt, TRANSLATOR_STATE *ts, CPU_REGISTER *e)
{
    unsigned char **c = &ts->cursor;
    // Takes the shortest form that fits: a register copy, an immediate static address listed for
    // relocation, or lea. edi may carry a register variable, so callers push it before they call
    // this.
    if (entry_plain_register(e) != REG_none) {
        emit_reg_reg(c, 0x8B, REG_edi, e->meq.basreg);
    } else if (e->meq.basreg == REG_noreg && e->meq.reg_type == REG_is_global && !e->meq.factor) {
        emit_byte(c, 0xBF);
        add_global_addr(edt, code_position(ts->out, *c));
        emit_dword(c, e->meq.disp);
    } else {
        MEM_DISP m = entry_address(e);
        emit_mem_operand(edt, ts->out, c, &m, REG_edi, 0x8D);
    }
    release_operand_registers(edt, e);
    CLS_A_OPTREG(edt, REG_edi);
}

/* Frees ecx for a rep count: moves its holder away, or saves it when it is
 * the object register. Returns 1 when ecx was pushed. */
static int claim_ecx_for_count(QVPP *edt, TRANSLATOR_STATE *ts)
{
    // The object pointer stays in ecx after the copy, so it is parked on the machine stack. A
    // result of 1 obliges the caller to emit pop ecx after its other pops.
    if (edt->using_ecx == ECX_THIS_NOW) {
        emit_byte(&ts->cursor, 0x51);
        return 1;
    }
    if (edt->regsta[REG_ecx])
        take_register(edt, ts->out, &ts->cursor, REG_ecx, 3);
    return 0;
}

/* Finishes a string move or fill on the 1 to 3 bytes left after the dwords:
 * the word form (0x66 + dwordOp) for two of them, then byteOp for an odd one. */
static void emit_string_remainder(unsigned char **c, int rest, unsigned char dwordOp,
                                  unsigned char byteOp)
{
    // The 0x66 prefix turns the dword instruction into its word form. Three bytes left over become
    // one word step and one byte step, with edi, and esi for a move, already advanced by the rep
    // before.
    if (rest == 2 || rest == 3) {
        emit_byte(c, 0x66);
        emit_byte(c, dwordOp);
    }
    if (rest == 1 || rest == 3)
        emit_byte(c, byteOp);
}

static void translate_autocpy(QVPP *edt, TRANSLATOR_STATE *ts, int p)
{
    unsigned char **c = &ts->cursor;
    int off = QV_vm_get_int(ts->vm + p + 1);
    int src = QV_vm_get_int(ts->vm + p + 5);
    int n = QV_vm_get_int(ts->vm + p + 9);
    pop_operand_value(edt, ts->out, c, edt->regCnt - 1);
    CPU_REGISTER *e = operand_top(edt);
    // The offset is folded into the operand's address, so edi gets the final destination with one
    // instruction.
    e->meq.disp += off;
    int savedEcx = claim_ecx_for_count(edt, ts);
    // esi and edi may hold register variables or operands, so both are saved around the move and
    // restored in reverse order.
    emit_byte(c, 0x56);
    emit_byte(c, 0x57);
    address_into_edi(edt, ts, e);
    drop_operand(edt);
    emit_byte(c, 0xBE);
    add_global_addr(edt, code_position(ts->out, *c));
    emit_dword(c, src);
    // Eleven bytes become mov ecx, 2 with rep movsd, then a word and a byte move. A single dword
    // needs no count and uses a plain movsd.
    if (n / 4 >= 2) {
        emit_byte(c, 0xB9);
        emit_dword(c, n / 4);
        emit_byte(c, 0xF3);
        emit_byte(c, 0xA5);
    } else if (n / 4 == 1) {
        emit_byte(c, 0xA5);
    }
    emit_string_remainder(c, n % 4, 0xA5, 0xA4);
    emit_byte(c, 0x5F);
    emit_byte(c, 0x5E);
    if (savedEcx) emit_byte(c, 0x59);
    // The block write may have touched any cached location, and the scratch registers have changed
    // as well.
    clear_all_caches(edt);
}

/* An asm block through the assembler's slot 1. Its code addresses
 * arguments and locals from ebp, so an aligned frame (arguments from ebx)
 * is refused; the registers it may change hold nothing afterwards. */
static void translate_asm_block(QVPP *edt, TRANSLATOR_STATE *ts, TOASM_FUNC_STRUCT *fn, int p)
{
    int n = vm_len_at(ts, p);
    // The block is also refused when the assembler module is absent, when its head is cut short,
    // or when there is no output row to hand to the assembler.
    if (!qvasm_object || ts->aligned || n < QV_VM_ASM_HEAD_SIZE || edt->funcasm_cnt <= 0) {
        translator_fail(edt, ts, QV_LOC_ASM);
        return;
    }
    fn->alignVal = QV_vm_get_int(ts->vm + p + 1);
    int blockLen = n - QV_VM_ASM_HEAD_SIZE;
    // The assembler appends jump records to the table directly and does not pass through
    // add_jump_record. Room for one record per 12 block bytes, plus one, is therefore demanded
    // beforehand.
    if (ts->recordCnt + blockLen / 12 + 1 > ts->recordCap) {
        translator_fail(edt, ts, QV_LOC_JUMP_RECORDS);
        return;
    }
    qvasm_process_asmcode_fn asmcode =
        (qvasm_process_asmcode_fn)qvasm_object->vtable[QVASM_SLOT_asm_process_asmcode];
    unsigned char *block = (unsigned char *)ts->vm + p + QV_VM_ASM_HEAD_SIZE;
    // The assembler shares this pass's state: it advances the cursor and the record count, and it
    // sees the VM-to-x86 positions and size classes. Jumps between the block and the surrounding
    // code can thus be resolved together with the others.
    if (!asmcode(qvasm_object, edt, ts->out, block, p, blockLen, &ts->cursor, (unsigned char *)ts->vm,
                 ts->asmPos, ts->sizeClass, ts->records, &ts->recordCnt, edt->funcasm_ptr + edt->funcasm_cnt - 1)) {
        translator_fail(edt, ts, QV_LOC_ASM);
        return;
    }
    clear_all_caches(edt);
}

static void translate_autoclear(QVPP *edt, TRANSLATOR_STATE *ts, int p)
{
    unsigned char **c = &ts->cursor;
    int off = QV_vm_get_int(ts->vm + p + 1);
    int n = QV_vm_get_int(ts->vm + p + 5);
    pop_operand_value(edt, ts->out, c, edt->regCnt - 1);
    CPU_REGISTER *e = operand_top(edt);
    e->meq.disp += off;
    MEM_DISP m = entry_address(e);
    // Small areas are cleared with single stores. From 8 bytes on a zeroed register supplies the
    // value, since repeating a four-byte immediate in each store would be longer. Eleven bytes
    // become dwords at 0 and 4, a word at 8 and a byte at 10.
    if (n <= 12 || n == 16) {
        int i = 0;
        if (n >= 8) {
            int r = alloc_register(edt, ts->out, c);
            emit_reg_reg(c, 0x33, r, r);
            CLS_A_OPTREG(edt, r);
            for (; i + 4 <= n; i += 4) {
                MEM_DISP d = m; d.disp += i;
                emit_mem_operand(edt, ts->out, c, &d, r, 0x89);
            }
            if (n - i >= 2) { MEM_DISP d = m; d.disp += i; emit_mem_operand(edt, ts->out, c, &d, r, 0x66, 0x89); i += 2; }
            if (n - i == 1) { MEM_DISP d = m; d.disp += i; qv_set_mov_regScaleDispMem_reg8(edt, ts->out, d.reg_type, d.basreg, d.disp, d.factor, d.facreg, r, c); i++; }
            release_register(edt, r);
        } else {
            // Below 8 bytes immediate stores avoid taking a register. Seven bytes become a dword
            // at 0, a word at 4 and a byte at 6.
            if (n >= 4) {
                MEM_DISP d = m;
                emit_mem_operand(edt, ts->out, c, &d, 0, 0xC7);
                emit_dword(c, 0);
                i = 4;
            }
            if (n - i >= 2) {
                MEM_DISP d = m; d.disp += i;
                emit_mem_operand(edt, ts->out, c, &d, 0, 0x66, 0xC7);
                emit_word(c, 0);
                i += 2;
            }
            if (n - i == 1) {
                MEM_DISP d = m; d.disp += i;
                emit_mem_operand(edt, ts->out, c, &d, 0, 0xC6);
                emit_byte(c, 0);
            }
        }
        release_operand_registers(edt, e);
        drop_operand(edt);
    } else {
        // Sizes of 13 to 15 and above 16 go through rep stosd with eax zero. For 30 bytes the
        // count is 7, which clears 28, and one word store does the rest.
        int savedEcx = claim_ecx_for_count(edt, ts);
        if (edt->regsta[REG_eax])
            take_register(edt, ts->out, c, REG_eax, 3);
        emit_byte(c, 0x57);
        address_into_edi(edt, ts, e);
        drop_operand(edt);
        emit_reg_reg(c, 0x33, REG_eax, REG_eax);
        emit_byte(c, 0xB9);
        emit_dword(c, n / 4);
        emit_byte(c, 0xF3);
        emit_byte(c, 0xAB);
        emit_string_remainder(c, n % 4, 0xAB, 0xAA);
        emit_byte(c, 0x5F);
        if (savedEcx) emit_byte(c, 0x59);
    }
    clear_all_caches(edt);
}

static void translate_getprocaddress(QVPP *edt, TRANSLATOR_STATE *ts, int p)
{
    unsigned char **c = &ts->cursor;
    int handle = QV_vm_get_int(ts->vm + p + 1);
    int result = QV_vm_get_int(ts->vm + p + 5);
    int name = QV_vm_get_int(ts->vm + p + 9);
    // The arguments are pushed from right to left: the name's address as an immediate, then the
    // contents of the handle variable (FF /6 is push from memory).
    emit_byte(c, 0x68);
    add_global_addr(edt, code_position(ts->out, *c));
    emit_dword(c, name);
    MEM_DISP h = make_mem_disp(REG_noreg, handle, 0, 0, REG_is_global);
    emit_mem_operand(edt, ts->out, c, &h, 6, 0xFF);
    int hashPos = find_or_add_name(edt, "QV_GetProcAddress", 17, 0);
    // The name table stores row numbers increased by one, so a missing entry gives 0 and ends up
    // as -1 here.
    int row = hashPos ? (int)QV_hashGetFunc(edt->qv_hashptr, hashPos) - 1 : -1;
    if (row < 0) {
        translator_fail(edt, ts, QV_LOC_UNRESOLVED);
        return;
    }
    emit_byte(c, 0xE8);
    QV_gen_set_innerFunc_pos(edt, code_position(ts->out, *c));
    emit_dword(c, (int)(0x80000000u + QV_INNER_BASE + (unsigned int)row));
    clear_all_caches(edt);
    // Opcode A3 stores eax, the returned address, into the static result variable.
    QV_set_Mem_acc(edt, ts->out, c, 0xA3, result, 0, REG_is_global, REG_noreg, BIT_32);
}

/* Emits the compare at p, fused with a je behind it when there is one.
 * Returns the VM position to continue at. */
/* A char or short widened to int and compared with 0 is compared where it
 * lies (compare_with_constant): its widening is dropped. A sign-extended
 * value keeps the zero test and the sign; a zero-extended one only the
 * zero test, so it is narrowed for eq and ne alone. Unsigned relations are
 * not narrowed: their 0/1 form compares the whole register with the
 * constant by a subtraction. */
static void narrow_compare_with_zero(QVPP *edt, int op)
{
    if (op >= QV_CODE_uicmple && op <= QV_CODE_uicmpgt)
        return;
    CPU_REGISTER *L = operand_at(edt, edt->regCnt - 2), *R = operand_top(edt);
    // The widening may be dropped only when it is the single recorded conversion (tcnt 2 is one
    // from/to pair) and the value is still an unread memory operand. The right side must be a
    // plain constant 0.
    if (R->tcnt || !operand_is_constant(R) || R->meq.disp != 0 || L->type != OPND_VALUE || L->iload ||
        L->bas_flag || L->fac_flag || L->tcnt != 2 || (L->tranbuf[1] != QV_VAR_int && L->tranbuf[1] != QV_VAR_uint))
        return;
    int from = L->tranbuf[0];
    int eqne = op == QV_CODE_icmpeq || op == QV_CODE_icmpne;
    int narrow = L->aload == QV_CODE_cload ? from == QV_VAR_char || (eqne && from == QV_VAR_uchar)
               : L->aload == QV_CODE_sload ? from == QV_VAR_short || (eqne && from == QV_VAR_ushort)
               : 0;
    // With the conversion gone, a signed char is compared as a byte in memory, without being
    // extended into a register first.
    if (narrow)
        L->tcnt = 0;
}

static int translate_compare(QVPP *edt, TRANSLATOR_STATE *ts, int p)
{
    int op = ts->vm[p];
    int n = vm_len_at(ts, p);
    int q = p + n;
    if (edt->regCnt < 2) {
        translator_fail(edt, ts, QV_LOC_OPERANDS);
        return q;
    }
    int isFloat = op >= QV_CODE_fcmple && op <= QV_CODE_dcmpne;
    int isLong = op >= QV_CODE_lcmple && op <= QV_CODE_ulcmpgt;
    int isStruct = op == QV_CODE_structcmpeq || op == QV_CODE_structcmpne;
    if (!isFloat && !isLong && !isStruct)
        narrow_compare_with_zero(edt, op);
    fetch_operand(edt, ts->out, &ts->cursor, edt->regCnt - 2, isFloat ? 0 : 1);
    fetch_operand(edt, ts->out, &ts->cursor, edt->regCnt - 1, isFloat ? 0 : 1);
    // Without a je behind it the compare is used as a value, and the generators leave its result
    // on the operand stack.
    if (vm_op_at(ts, q) != QV_CODE_je) {
        if (isStruct) gen_compare_struct(edt, ts->out, op, ts, 0, 0);
        else if (isLong) gen_compare_int64(edt, ts->out, op, ts, NULL, 0, 0);
        else if (isFloat) gen_compare_float(edt, ts->out, op, ts, 0, 0);
        else gen_compare_int(edt, ts->out, op, ts, 0, 0);
        return q;
    }
    int je = q;
    // The distance counts from the je's operand. 5 reaches the next instruction, 6 steps over a
    // one-byte ret0, 11 steps over a jmp, and 12 over a jmp followed by a forend.
    int disp = QV_vm_get_int(ts->vm + je + 1);
    int after = je + ICODE_SIZE;
    int vmOffset = je + 1;
    int cond = op;
    int sizeAt = je;
    /* The je over a ret0 or a jmp becomes one negated jump to where those
     * go. A negated float compare is not the opposite relation once a NaN
     * is involved: float compares keep their own condition. */
    int toNext = disp == 5;
    // The ret0 will not be emitted on its own, so no other jump may land on it. The size class is
    // then taken from the ret0's VM position, because the merged jump replaces that one.
    if (!toNext && !isFloat && disp == 6 && vm_op_at(ts, after) == QV_CODE_ret0 && !ts->targetMark[after]) {
        cond = compare_negate(op);
        sizeAt = after;
        vmOffset = after + 1;
        disp = ts->vmLen - vmOffset;
        after += 1;
    } else if (!toNext && !isFloat && vm_op_at(ts, after) == QV_CODE_jmp &&
               (disp == 11 || (disp == 12 && vm_op_at(ts, after + ICODE_SIZE) == QV_CODE_forend)) &&
               !ts->targetMark[after]) {
        cond = compare_negate(op);
        sizeAt = after;
        vmOffset = after + 1;
        disp = QV_vm_get_int(ts->vm + after + 1);
        after += ICODE_SIZE;
        // When the absorbed jmp also leads to the instruction where the je was going, both
        // outcomes meet there and no jump is needed.
        toNext = disp == 5;
    }
    /* Both ways lead to the next instruction, or an earlier pass found the
     * jump landing where the code goes on: the compare is dropped, and a
     * jump left out is checked again every pass. */
    int cls = ts->sizeClass[sizeAt] & 3;
    if (toNext || cls == QV_J_SHORT) {
        // Both operands still have to be discarded although no code compares them. An x87 value is
        // popped with fstp st0 so that the hardware stack keeps matching fpu_alloc_map; for the
        // others the registers are released.
        for (int k = 0; k < 2; k++) {
            CPU_REGISTER *e = operand_top(edt);
            if (e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87) {
                emit_byte(&ts->cursor, 0xDD);
                emit_byte(&ts->cursor, 0xD8);
                edt->fpu_alloc_map--;
            } else {
                release_operand_registers(edt, e);
            }
            drop_operand(edt);
        }
        if (!toNext)
            add_jump_record(edt, ts, code_position(ts->out, ts->cursor), QV_J_OMITTED, vmOffset, disp);
        return after;
    }
    int nearFlag = cls == QV_J_LONG;
    int pos, second = 0;
    if (isStruct) pos = gen_compare_struct(edt, ts->out, cond, ts, nearFlag, 1);
    else if (isLong) pos = gen_compare_int64(edt, ts->out, cond, ts, &second, nearFlag, 1);
    else if (isFloat) pos = gen_compare_float(edt, ts->out, cond, ts, nearFlag, 1);
    else pos = gen_compare_int(edt, ts->out, cond, ts, nearFlag, 1);
    // 64-bit and float compares may emit two jumps that share one size class. Leaving one of them
    // out would change the outcome, so omission is barred for both.
    int kind = cls | (isLong || isFloat ? QV_J_NO_OMIT : 0);
    if (pos > 0)
        add_jump_record(edt, ts, pos, kind, vmOffset, disp);
    if (second > 0)
        add_jump_record(edt, ts, second, kind, vmOffset, disp);
    return after;
}

/* Makes sure CODE_MARGIN bytes are free behind the cursor. */
static int keep_code_room(QVPP *edt, TRANSLATOR_STATE *ts)
{
    QV_BUFFER *out = ts->out;
    int pos = code_position(out, ts->cursor);
    // This is tested before each VM instruction, so what a single instruction emits has to fit
    // into CODE_MARGIN bytes.
    if (pos + CODE_MARGIN <= out->len)
        return 1;
    int want = out->len * 2 > pos + CODE_MARGIN * 2 ? out->len * 2 : pos + CODE_MARGIN * 2;
    void *grown = realloc(out->buf, (size_t)want);
    if (!grown) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_CODE_SPACE);
        // Set directly and not through translator_fail, because the memory error has just been
        // reported.
        ts->failed = 1;
        return 0;
    }
    out->buf = (char *)grown;
    out->len = want;
    // The cursor is the pointer into the old block that has to be rebuilt here. Jump records and
    // asmPos hold offsets and stay valid.
    ts->cursor = (unsigned char *)out->buf + pos;
    /* Cache entries keep code pointers into the old block. */
    clear_all_caches(edt);
    return 1;
}

/* ------------------------------------------------------------------------
 * One pass over the body
 */

static void translate_body(QVPP *edt, TRANSLATOR_STATE *ts, TOASM_FUNC_STRUCT *fn, FRAME_PLAN *plan,
                           int *main_arg_pos, int *argSlotsOut)
{
    (void)fn;
    unsigned char **c = &ts->cursor;
    OBJECT_SAVE os;
    os.count = 0;
    int lastOp = -1;
    for (int p = 0; p < ts->vmLen && !ts->failed;) {
        if (!keep_code_room(edt, ts))
            return;
        // With no live operands no temporary slot is in use, so the slots can be handed out again
        // from the start.
        if (edt->regCnt == 0)
            edt->reg_autopos = 0;
        ts->asmPos[p] = code_position(ts->out, *c);
        // At a jump target control may arrive from elsewhere with other register contents, so what
        // was cached on the way down no longer holds.
        if (ts->targetMark[p])
            clear_scratch_caches(edt);
        int op = ts->vm[p];
        int n = vm_len_at(ts, p);
        if (n <= 0) {
            translator_fail(edt, ts, QV_LOC_BAD_VM);
            return;
        }
        int q = p + n;
        int curOp = op;
        switch (op) {
        case QV_CODE_substk:
            if (vm_op_at(ts, q) == QV_CODE_ecx2this) {
                // At entry ecx carries the object pointer. The constant k is subtracted before it
                // is kept, either by lea into its register variable or by changing ecx and storing
                // it in the slot. Nothing is emitted when the slot was found unused.
                int k = QV_vm_get_int(ts->vm + q + 1);
                int rv = find_register_variable(edt, 2, 0);
                if (rv) {
                    if (k) {
                        MEM_DISP m = make_mem_disp(REG_ecx, -k, 0, 0, REG_is_none);
                        emit_mem_operand(edt, ts->out, c, &m, rv, 0x8D);
                    } else {
                        emit_reg_reg(c, 0x8B, rv, REG_ecx);
                    }
                } else if (!plan->thisDropped) {
                    if (k) {
                        emit_reg_imm_group1(c, 5, REG_ecx, k);
                        CLS_A_OPTREG(edt, REG_ecx);
                    }
                    MEM_DISP m = slot_address(edt, ts, 2, 0);
                    emit_mem_operand(edt, ts->out, c, &m, REG_ecx, 0x89);
                    qv_reg_2_mem_regopt(edt, *c, REG_ecx, REG_is_none, m.basreg, m.disp, 0, 0, QV_CODE_iload);
                }
            }
            {
                // Arguments chosen as register variables are loaded here, after the prologue has
                // fixed argBase and esp_vpos.
                REGVAR *vars[3] = { &edt->ebx, &edt->esi, &edt->edi };
                int regs[3] = { REG_ebx, REG_esi, REG_edi };
                for (int i = 0; i < 3; i++)
                    if (vars[i]->codetype == 1)
                        load_argument_register_variable(edt, ts->out, vars[i], regs[i], c, ts->argBase);
            }
            break;
        case QV_CODE_argpush:
        case QV_CODE_autopush: {
            int off = QV_vm_get_int(ts->vm + p + 1);
            int rv = find_register_variable(edt, op, off);
            if (rv) {
                // The following instructions act on the register directly. The generator consumes
                // them and returns the VM position to go on at; the slot's frame displacement is
                // passed along for it.
                MEM_DISP home = slot_address(edt, ts, op, off);
                const unsigned char *next = gen_register_variable_op(edt, ts->out, ts, ts->vm + q, rv, home.disp);
                q = (int)(next - ts->vm);
                break;
            }
            if (op == QV_CODE_autopush) {
                int next = forward_temporary(edt, ts, p, off);
                if (next >= 0) {
                    q = next;
                    break;
                }
            }
            MEM_DISP m = slot_address(edt, ts, op, off);
            push_operand(edt, OPND_VALUE, &m);
            break;
        }
        case QV_CODE_globalpush: {
            MEM_DISP m = make_mem_disp(REG_noreg, QV_vm_get_int(ts->vm + p + 1), 0, 0, REG_is_global);
            push_operand(edt, OPND_VALUE, &m);
            break;
        }
        case QV_CODE_funcpush: {
            MEM_DISP m = make_mem_disp(REG_noreg, QV_vm_get_int(ts->vm + p + 1), 0, 0, REG_is_func);
            push_operand(edt, OPND_VALUE, &m);
            break;
        }
        case QV_CODE_ipush: {
            int k = QV_vm_get_int(ts->vm + p + 1);
            // In the entry function constants are pushed with the full four-byte form, so that the
            // operand can be patched later. argSlotsOut keeps the VM offsets to compare with,
            // while main_arg_pos receives the x86 positions; being separate, they allow the match
            // to work again in a repeated pass.
            if (main_arg_pos) {
                emit_byte(c, 0x68);
                int pos = code_position(ts->out, *c);
                emit_dword(c, k);
                for (int i = 3; i >= 0; i--) {
                    if (argSlotsOut[i] == p + 1) {
                        main_arg_pos[i] = pos;
                        break;
                    }
                }
                break;
            }
            push_constant(edt, k);
            break;
        }
        case QV_CODE_lpush: {
            CPU_REGISTER *e = push_operand(edt, OPND_CONST64, NULL);
            if (e)
                operand_set_const64(e, QV_vm_get_int64(ts->vm + p + 1));
            break;
        }
        // These emit nothing by themselves. An ecx2this is handled together with the substk before
        // it, and a je is taken up by the compare in front of it.
        case QV_CODE_strpush: case QV_CODE_ecx2this: case QV_CODE_forbegin:
        case QV_CODE_forend: case QV_CODE_je: case QV_CODE_new:
            break;
        // A load is only noted on the entry and carried out when the value is needed, so that it
        // can become a memory operand of a later instruction.
        case QV_CODE_cload: case QV_CODE_sload: case QV_CODE_fload: case QV_CODE_dload:
        case QV_CODE_lload:
            if (edt->regCnt) operand_top(edt)->aload = (unsigned char)op;
            else translator_fail(edt, ts, QV_LOC_OPERANDS);
            break;
        case QV_CODE_iload:
            // Counted and not just flagged, because a pointer to a pointer is read by two loads in
            // a row.
            if (edt->regCnt) operand_top(edt)->iload++;
            else translator_fail(edt, ts, QV_LOC_OPERANDS);
            break;
        case QV_CODE_structload:
            if (edt->regCnt) {
                CPU_REGISTER *e = operand_top(edt);
                // The entry has one aload field. A load already pending is carried out first,
                // which leaves the address it produced as the entry's base.
                if (e->iload || e->aload) { pop_operand_value(edt, ts->out, c, edt->regCnt - 1); e = operand_top(edt); }
                e->aload = QV_CODE_structload;
                e->size = QV_vm_get_int(ts->vm + p + 1);
            } else {
                translator_fail(edt, ts, QV_LOC_OPERANDS);
            }
            break;
        case QV_CODE_bitiload: case QV_CODE_bituiload: case QV_CODE_bitlload: case QV_CODE_bitulload:
            if (edt->regCnt) {
                CPU_REGISTER *e = operand_top(edt);
                if (e->iload || e->aload) { pop_operand_value(edt, ts->out, c, edt->regCnt - 1); e = operand_top(edt); }
                e->aload = (unsigned char)op;
                e->size = ts->vm[p + 1] | (ts->vm[p + 2] << 8);
            } else {
                translator_fail(edt, ts, QV_LOC_OPERANDS);
            }
            break;
        case QV_CODE_cstore: case QV_CODE_sstore: case QV_CODE_istore: case QV_CODE_fstore:
        case QV_CODE_dstore: case QV_CODE_lstore: case QV_CODE_bitcstore: case QV_CODE_bitsstore:
        case QV_CODE_bitistore: case QV_CODE_bitlstore:
        case QV_CODE_structstore:
            if (edt->regCnt < 2) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            if (op == QV_CODE_structstore)
                edt->regp[edt->regCnt - 2].size = QV_vm_get_int(ts->vm + p + 1);
            // The generator may also take in instructions behind the store. The returned position
            // says where to go on, and for bit stores it is moved behind the operand bytes if it
            // still lies inside them.
            q = (int)(gen_store_ops(edt, ts->out, op, ts, ts->vm + p + (op == QV_CODE_structstore ? ICODE_SIZE : 1)) - ts->vm);
            if (op >= QV_CODE_bitcstore && op <= QV_CODE_bitlstore && q < p + n)
                q = p + n;
            break;
        case QV_CODE_exstore:
            q = (int)(gen_exstore(edt, ts->out, ts, ts->vm + p + 1, ts->vm[p + 1], ts->vm[p + 2]) - ts->vm);
            if (q < p + n) q = p + n;
            break;
        case QV_CODE_iadd: case QV_CODE_isub: case QV_CODE_imul: case QV_CODE_idiv:
        case QV_CODE_uidiv: case QV_CODE_irem: case QV_CODE_uirem: case QV_CODE_ishl:
        case QV_CODE_ishr: case QV_CODE_uishr: case QV_CODE_iand: case QV_CODE_ixor: case QV_CODE_ior:
            if (edt->regCnt < 2) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            gen_int_ops(edt, ts->out, op, ts, ts->vm + q);
            break;
        case QV_CODE_ldiv: case QV_CODE_ladd: case QV_CODE_lsub: case QV_CODE_lmul: case QV_CODE_uldiv:
        case QV_CODE_lrem: case QV_CODE_ulrem: case QV_CODE_lshl: case QV_CODE_lshr: case QV_CODE_ulshr:
        case QV_CODE_land: case QV_CODE_lxor: case QV_CODE_lor:
            gen_int64_ops(edt, ts->out, op, ts);
            break;
        case QV_CODE_dadd: case QV_CODE_dsub: case QV_CODE_dmul: case QV_CODE_ddiv:
        case QV_CODE_fadd: case QV_CODE_fsub: case QV_CODE_fmul: case QV_CODE_fdiv:
            gen_float_ops(edt, ts->out, op, ts);
            break;
        case QV_CODE_ineg: case QV_CODE_inot: case QV_CODE_lneg: case QV_CODE_lnot:
        case QV_CODE_dneg: case QV_CODE_fneg:
            q = (int)(gen_unary_ops(edt, ts->out, op, ts, ts->vm + q) - ts->vm);
            break;
        case QV_CODE_var2var: {
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            CPU_REGISTER *e = operand_top(edt);
            int from = ts->vm[p + 1], to = ts->vm[p + 2];
            // An x87 value converted to an integer type leaves the x87 stack now. Other
            // conversions are queued as from/to pairs and applied when the value is fetched; too
            // long a queue fails the function.
            if ((e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87) && to != QV_VAR_double &&
                to != QV_VAR_float) {
                    gen_var2var_x87(edt, ts->out, ts, from, to);
            } else if (e->tcnt + 2 <= OPND_TRANBUF_SIZE - 1) {
                e->tranbuf[e->tcnt++] = (unsigned char)from;
                e->tranbuf[e->tcnt++] = (unsigned char)to;
            } else {
                translator_fail(edt, ts, QV_LOC_OPERANDS);
            }
            break;
        }
        case QV_CODE_jmp: {
            int d = QV_vm_get_int(ts->vm + p + 1);
            // A jump to the next instruction is dropped, and so is one right behind a jmp or
            // switch that no jump lands on, since control cannot get there.
            if (d == 5 || ((lastOp == QV_CODE_jmp || lastOp == QV_CODE_switch ||
                            lastOp == QV_CODE_forend) && !ts->targetMark[p]))
                break;
            emit_vm_jump(edt, ts, p + 1, d);
            break;
        }
        case QV_CODE_ret0:
            // The last instruction needs no jump, because the epilogue follows directly. A jmp
            // behind a return that is not a target is unreachable and is skipped along with it.
            if (q < ts->vmLen) {
                emit_jump_to_epilogue(edt, ts, p);
                if (vm_op_at(ts, q) == QV_CODE_jmp && !ts->targetMark[q]) {
                    ts->asmPos[q] = code_position(ts->out, *c);
                    q += ICODE_SIZE;
                }
            }
            break;
        case QV_CODE_ret8: case QV_CODE_ret4: case QV_CODE_retd: case QV_CODE_retf:
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            gen_return_value(edt, ts->out, op, ts);
            if (q < ts->vmLen) {
                emit_jump_to_epilogue(edt, ts, p);
                if (vm_op_at(ts, q) == QV_CODE_jmp && !ts->targetMark[q]) {
                    ts->asmPos[q] = code_position(ts->out, *c);
                    q += ICODE_SIZE;
                }
            }
            break;
        case QV_CODE_stkcall:
        case QV_CODE_constcall:
            q = translate_call(edt, ts, &os, p);
            break;
        case QV_CODE_argvar:
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            gen_push_argument(edt, ts->out, ts, ts->vm + q);
            break;
        case QV_CODE_argbin:
            // The arguments that follow are pushed and move esp. The frameless attempt is given
            // up, and another pass builds a frame.
            if (ts->frameless)
                ts->askFrame = 1;
            // Taking and releasing at once moves live values out of the registers a call may
            // change, yet leaves the registers free for evaluating the arguments. An ecx holding
            // the object pointer is left out, as it has its own save slot.
            take_register(edt, ts->out, c, REG_eax, 3);
            take_register(edt, ts->out, c, REG_edx, 3);
            release_register(edt, REG_eax);
            release_register(edt, REG_edx);
            if (edt->using_ecx != ECX_THIS_NOW) {
                take_register(edt, ts->out, c, REG_ecx, 3);
                release_register(edt, REG_ecx);
            }
            break;
        case QV_CODE_divbin:
            // A 32-bit division works on edx:eax, so both are emptied before its operands are
            // evaluated.
            take_register(edt, ts->out, c, REG_eax, 3);
            take_register(edt, ts->out, c, REG_edx, 3);
            release_register(edt, REG_eax);
            release_register(edt, REG_edx);
            break;
        case QV_CODE_inc: case QV_CODE_dec:
            // The operands below may still be unread references to the variable about to change.
            // They are evaluated first, or they would see the new value.
            if (edt->regCnt >= 2) evaluate_operand(edt, ts->out, c, edt->regCnt - 2, REG_none);
            if (edt->regCnt >= 3) evaluate_operand(edt, ts->out, c, edt->regCnt - 3, REG_none);
            gen_incdec(edt, ts->out, op, ts, ts->vm[p + 1]);
            break;
        case QV_CODE_ainc: case QV_CODE_adec: {
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            int k = QV_vm_get_int(ts->vm + p + 1);
            if (edt->regCnt >= 2) evaluate_operand(edt, ts->out, c, edt->regCnt - 2, REG_none);
            if (edt->regCnt >= 3) evaluate_operand(edt, ts->out, c, edt->regCnt - 3, REG_none);
            pop_operand_value(edt, ts->out, c, edt->regCnt - 1);
    CPU_REGISTER *e = operand_top(edt);
            // The digit is already shifted into its ModRM place: 0x00 is add and 0x28 is 5 * 8,
            // sub.
            int digit = op == QV_CODE_ainc ? 0x00 : 0x28;
            int opc = fits_int8(k) ? 0x83 : 0x81;
            qv_fpu_regScaleDispMem_imm(edt, e->meq.reg_type, opc, digit, ts->out, c, e->meq.basreg,
                                       e->meq.disp, e->meq.factor, e->meq.facreg, k, fits_int8(k) ? 1 : 4);
            // A write through a pointer register can reach any variable, so no cached copy
            // survives it.
            if (e->meq.basreg != REG_ebp && e->meq.basreg != REG_noreg && e->meq.basreg != REG_none)
                clear_all_caches(edt);
            release_operand_registers(edt, e);
            drop_operand(edt);
            break;
        }
        case QV_CODE_switch:
            translate_switch(edt, ts, p);
            break;
        case QV_CODE_autocpy:
            translate_autocpy(edt, ts, p);
            break;
        case QV_CODE_autoclear:
            translate_autoclear(edt, ts, p);
            break;
        case QV_CODE_asm:
            translate_asm_block(edt, ts, fn, p);
            break;
        case QV_CODE_vfpush: {
            int slot = QV_vm_get_int(ts->vm + p + 1);
            int r = alloc_register(edt, ts->out, c);
            MEM_DISP m = make_mem_disp(REG_ecx, 0, 0, 0, REG_is_none);
            // The first dword of the object is the function table, and a cached copy of it saves
            // the read. Slot 3 then becomes the operand [r+12] with one load still pending.
            if (qv_gen_set_regopt(edt, *c, r, REG_is_none, REG_ecx, 0, 0, 0, QV_CODE_iload))
                emit_mem_operand(edt, ts->out, c, &m, r, 0x8B);
            MEM_DISP v = make_mem_disp(r, slot * 4, 0, 0, REG_is_none);
            CPU_REGISTER *e = push_operand(edt, OPND_VALUE, &v);
            if (e) e->iload = 1;
            break;
        }
        case QV_CODE_this2ecx: {
            int fromArg = ts->vm[p + 1];
            int off = QV_vm_get_int(ts->vm + p + 2);
            // The object pointer was stored from ecx by the instruction just before and without an
            // adjustment, so ecx still holds it and the reload is left out.
            if (!(off == 0 && (lastOp == QV_CODE_ecx2this) && edt->using_ecx == ECX_FREE &&
                  !plan->thisDropped && p >= ICODE_SIZE && ts->vm[p - ICODE_SIZE] == QV_CODE_ecx2this &&
                  QV_vm_get_int(ts->vm + p - ICODE_SIZE + 1) == 0 && fromArg == 0))
                emit_this_to_ecx(edt, ts, fromArg, off);
            hold_object_register(edt, ts, &os, q);
            break;
        }
        case QV_CODE_pushecx: {
            int k = QV_vm_get_int(ts->vm + p + 1);
            // The pointer is copied to a register of its own. The new operand can then be changed
            // or moved without disturbing ecx.
            int r = alloc_register(edt, ts->out, c);
            if (k) {
                MEM_DISP m = make_mem_disp(REG_ecx, k, 0, 0, REG_is_none);
                emit_mem_operand(edt, ts->out, c, &m, r, 0x8D);
            } else {
                emit_reg_reg(c, 0x8B, r, REG_ecx);
            }
            CLS_A_OPTREG(edt, r);
            push_register_value(edt, r);
            break;
        }
        case QV_CODE_popecx:
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            // The earlier hold is lifted first, since the new object pointer has to be loaded into
            // ecx. The hold is then set again for the call that follows.
            release_object_register(edt);
            gen_return_value(edt, ts->out, op, ts);
            hold_object_register(edt, ts, &os, q);
            break;
        case QV_CODE_popeax:
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            gen_return_value(edt, ts->out, op, ts);
            break;
        case QV_CODE_addecx: {
            int k = QV_vm_get_int(ts->vm + p + 1);
            // Steps of 1 and -1 use the one-byte inc ecx and dec ecx; 0 emits no change.
            if (k == 1) emit_byte(c, 0x41);
            else if (k == -1) emit_byte(c, 0x49);
            else if (k) emit_reg_imm_group1(c, 0, REG_ecx, k);
            CLS_A_OPTREG(edt, REG_ecx);
            break;
        }
        case QV_CODE_jecxz: {
            // The instruction exists with an eight-bit distance only, hence QV_J_FIXED8: a target
            // out of reach fails the function and does not lead to a longer form.
            emit_byte(c, 0xE3);
            int pos = code_position(ts->out, *c);
            emit_byte(c, 0);
            add_jump_record(edt, ts, pos, QV_J_BYTE | QV_J_NO_OMIT | QV_J_FIXED8, p + 1, ts->vm[p + 1]);
            break;
        }
        case QV_CODE_pusheax:
            take_register(edt, ts->out, c, REG_eax, 3);
            push_register_value(edt, REG_eax);
            break;
        case QV_CODE_pushrax: {
            take_register(edt, ts->out, c, REG_eax, 3);
            take_register(edt, ts->out, c, REG_edx, 3);
            // A 64-bit result comes back in edx:eax, so the pair entry names eax as the low half
            // and edx as the high one.
            MEM_DISP m = make_mem_disp(REG_eax, 0, 0, REG_edx, REG_is_none);
            push_operand(edt, OPND_PAIR, &m);
            break;
        }
        case QV_CODE_pop: {
            if (!edt->regCnt) { translator_fail(edt, ts, QV_LOC_OPERANDS); break; }
            CPU_REGISTER *e = operand_top(edt);
            if (e->type == OPND_FLOAT_X87 || e->type == OPND_DOUBLE_X87) {
                // DD D8 is fstp st0. The map is reduced with it, so that it keeps agreeing with
                // the hardware stack.
                emit_byte(c, 0xDD);
                emit_byte(c, 0xD8);
                edt->fpu_alloc_map--;
            } else {
                release_operand_registers(edt, e);
            }
            drop_operand(edt);
            break;
        }
        case QV_CODE_pushd:
        case QV_CODE_pushf:
            // The call has left its result in st0. The slot is reserved before the entry is
            // pushed, so the allocator counts the register it occupies.
            reserve_x87_slot(edt, ts->out, c);
            push_operand(edt, op == QV_CODE_pushd ? OPND_DOUBLE_X87 : OPND_FLOAT_X87, NULL);
            break;
        case QV_CODE_GetProcAddress:
            translate_getprocaddress(edt, ts, p);
            break;
        default:
            if (QV_vm_is_compare(op)) {
                q = translate_compare(edt, ts, p);
                curOp = op;
            }
            break;
        }
        {
            // Operand bytes and instructions merged into this one get the position of the group's
            // start. asmPos is not cleared between functions, so a gap here would leave an old
            // value to be read.
            int *asmPos = ts->asmPos, at = asmPos[p];
            int fillEnd = q < ts->vmLen ? q : ts->vmLen;
            for (int k = p + 1; k < fillEnd; k++)
                asmPos[k] = at;
        }
        lastOp = curOp;
        p = q;
    }
}

/* ------------------------------------------------------------------------
 * toasm_function
 */

static int callee_pops(QVPP *edt, TOASM_FUNC_STRUCT *fn)
{
    // Yields the number of bytes the function removes on return, the operand of ret n in the
    // epilogue. A row without a valid symbol record counts as caller-cleaned. Virtual and member
    // functions clean up themselves unless they are static or take a variable argument list.
    int rec = fn->function_RetParapos;
    if (rec <= 0 || rec + VAR_HEAD_SIZE > edt->qv_stable_cnt)
        return 0;
    unsigned int state = QV_var_head(edt, rec)->state;
    if (state & (QV_VSTATE_stdcall | QV_VSTATE_fastcall))
        return fn->function_arglen;
    /* A lambda written in a member function is compiled in that class but
     * is no member: its convention bits alone decide. */
    int member = (fn->func_class_Parapos && !(state & QV_VSTATE_lamb_func)) ||
                 (state & QV_VSTATE_virtual);
    if (member && !(state & QV_VSTATE_static) && !(state & QV_VSTATE_moreargs))
        return fn->function_arglen;
    return 0;
}

/* Pads the output to the function's org or alignment. Returns 0 after a
 * failed growth. */
static int place_function(QVPP *edt, QV_BUFFER *out, TOASM_FUNC_STRUCT *fn, int naked_entry_next)
{
    int pos = out->cnt;
    int pad = 0;
    if (fn->orgVal) {
        // Code has already passed the requested origin, so no padding can help. The error is
        // reported at the place of the origin directive, with the current file number swapped for
        // the duration of the call. Translation goes on without padding.
        if (fn->orgVal < pos) {
            int file = edt->qv_headCurrentNo;
            edt->qv_headCurrentNo = fn->org_headCurrentNo;
            QV_compile_err(4617, edt, pos, pos, 0, 0, fn->org_lineNo);
            edt->qv_headCurrentNo = file;
        } else {
            pad = fn->orgVal - pos;
        }
    } else if (fn->alignVal > 1) {
        // At position 50 with alignment 16 this gives 14, which leads to 64. At a multiple of 16
        // it gives 0.
        pad = (fn->alignVal - pos % fn->alignVal) % fn->alignVal;
    }
    if (pad && naked_entry_next) {
        /* The entry falls through into this function: the padding is
         * jumped over. */
        if (pad < 2) pad += fn->alignVal > 1 ? fn->alignVal : 2;
    }
    if (pad == 0)
        return 1;
    if (pos + pad > out->len) {
        int want = out->len + (pad > 65536 ? pad : 65536);
        if (want < 2 * out->cnt) want = 2 * out->cnt;
        void *grown = realloc(out->buf, (size_t)want);
        if (!grown) {
            backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_CODE_SPACE);
            return 0;
        }
        out->buf = (char *)grown;
        out->len = want;
    }
    memset(out->buf + pos, 0, (size_t)pad);
    if (naked_entry_next) {
        unsigned char *c = (unsigned char *)out->buf + pos;
        // The distance counts from behind the jump itself: 2 bytes for the short form, 5 for the
        // long one. A gap of 130 exceeds the short reach, since 128 is over 127, and gets E9 with
        // 125.
        if (pad - 2 <= 127) {
            c[0] = 0xEB;
            c[1] = (unsigned char)(pad - 2);
        } else {
            c[0] = 0xE9;
            QV_vm_set_int(c + 1, pad - 5);
        }
    }
    out->cnt += pad;
    return 1;
}

static int ensure_room(QVPP *edt, QV_BUFFER *out, int need)
{
    if (out->cnt + need <= out->len)
        return 1;
    int want = out->cnt + need;
    // Growth at least doubles the buffer, so many small functions do not each cause a copy. The
    // block may move, so pointers into it have to be taken after this call.
    if (want < 2 * out->len) want = 2 * out->len;
    void *grown = realloc(out->buf, (size_t)want);
    if (!grown) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_CODE_SPACE);
        return 0;
    }
    out->buf = (char *)grown;
    out->len = want;
    return 1;
}

// Translates one row and appends its x86 code and switch tables to pCmem. Returns 1, or 0 after a
// failure. With L the function's VM length, scratch is divided into L size classes, L target
// counts, 16 * L bytes of jump records and then L + 1 ints of asmPos. The VM code is rewritten on
// the way, so a row can be translated once.
int toasm_function(QVPP *edt, QV_BUFFER *pCmem, int row, int *main_arg_pos, unsigned char *scratch,
                   unsigned char *switch_scratch)
{
    (void)switch_scratch;
    TOASM_FUNC_STRUCT *fn = edt->funcpos_ptr + row;
    int L = fn->function_len;
    int errors = edt->lineErr;
    /* Only the size classes and jump-target marks start cleared: the jump
     * records are read below their count, and every VM position's x86
     * position is written before it is read. */
    memset(scratch, 0, (size_t)2 * L);
    // Register variables are considered only when nothing has switched optimisation off, no
    // register is claimed beforehand and no asm block needs the locals in memory. entryLen is
    // added here because the prepass has not yet moved function_pos.
    int wantCandidates = !edt->optimize_val && !fn->no_optimize && !fn->reg_head &&
                         !function_has_asm((unsigned char *)edt->qv_CodeFunc.buf + fn->function_pos + edt->entryLen, L);
    /* Main argument slots hold VM operand offsets relative to the entry
     * function's start. */
    int argSlots[4] = { -1, -1, -1, -1 };
    if (main_arg_pos)
        for (int i = 0; i < 4; i++)
            argSlots[i] = main_arg_pos[i] > 0 ? main_arg_pos[i] : -1;
    /* Every code width keeps the string pool in the layout (QVBIT 16 builds
     * the same 32-bit code). */
    int G = edt->qv_StringVar_pos;
    if (qv_function_set_vpos(edt, row, G, scratch, wantCandidates ? &edt->vdat : NULL, edt->entryLen) < 0 ||
        edt->lineErr != errors)
        return 0;
    if (!wantCandidates)
        edt->vcnt = 0;
    FRAME_PLAN plan;
    memset(&plan, 0, sizeof plan);
    edt->using_ecx = ECX_FREE;
    const unsigned char *vmStart = (unsigned char *)edt->qv_CodeFunc.buf + fn->function_pos;
    int member = L >= 2 * ICODE_SIZE && vmStart[0] == QV_CODE_substk && vmStart[ICODE_SIZE] == QV_CODE_ecx2this;
    // A weight of 1 is the store at entry itself: the object pointer is never read back, so the
    // store and its slot can go. The test has to come before the sort, while the first recorded
    // slot is still at index 0.
    if (member && edt->vcnt && edt->vdat[0].x.isThis && edt->vdat[0].x.codetype == 2 &&
        edt->vdat[0].x.vpos == 0 && edt->vdat[0].cnt == 1) {
        edt->vdat[0].cnt = 0;
        plan.thisDropped = 1;
    }
    // From here on the heaviest candidates come first, which choose_register_variables relies on.
    if (edt->vcnt > 1)
        qsort(edt->vdat, (size_t)edt->vcnt, sizeof(VARNUM), compare_varnum_desc);
    /* Arguments addressed from esp would move under the body's own pushes:
     * such a body keeps its frame. */
    for (int p = 0; p < L;) {
        int n = QV_vm_instruction_length(vmStart, p, L);
        if (n <= 0)
            break;
        if (op_needs_frame(vmStart[p])) {
            plan.pushes = 1;
            break;
        }
        p += n;
    }

    TOASM_FUNC_STRUCT *tr = add_funcasm_row(edt);
    if (!tr)
        return 0;
    *tr = *fn;
    // Row 0 is a naked entry function that runs straight on into row 1, so padding between them
    // would be executed.
    int nakedEntryNext = row == 1 && edt->funcpos_cnt > 1 && edt->funcpos_ptr[0].func_is_naked;
    if (!place_function(edt, pCmem, fn, nakedEntryNext))
        return 0;
    int start = pCmem->cnt;
    // A starting estimate of 16 output bytes for each VM byte, plus a reserve. A body that needs
    // more is helped by keep_code_room.
    if (!ensure_room(edt, pCmem, 16 * (L + 256) + fn->switchdata_len + CODE_MARGIN))
        return 0;
    /* The row holds the x86 start from here on: a call of the function
     * from its own body is bound through it. */
    tr->function_pos = start;

    TRANSLATOR_STATE ts;
    memset(&ts, 0, sizeof ts);
    ts.out = pCmem;
    ts.row = row;
    // Read after the prepass, which moved function_pos behind the entry code.
    ts.vm = (unsigned char *)edt->qv_CodeFunc.buf + fn->function_pos;
    ts.vmLen = L;
    ts.vmEnd = ts.vm + L;
    ts.sizeClass = scratch;
    ts.targetMark = scratch + L;
    ts.records = (int *)(scratch + 2 * L);
    ts.recordCap = L;
    ts.asmPos = (int *)(scratch + 18 * L);
    ts.switchRefCap = fn->switchdata_len / 4 + 1;
    ts.switchRefs = (int *)malloc(sizeof(int) * 2 * (size_t)ts.switchRefCap);
    if (!ts.switchRefs) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_CODE_SPACE);
        edt->funcasm_cnt--;
        return 0;
    }
    ts.aligned = fn->loc_align >= 8;
    edt->has_align = (unsigned char)ts.aligned;
    ts.calleePop = callee_pops(edt, fn);
    // Reset once for the function and not for each pass. Temporary slots found necessary in one
    // pass are thus part of the frame in the next.
    edt->reg_autolen = 0;

    // Each pass emits the body again from the start and appends its fix-ups again. Going back to
    // these counts discards those of the pass before, which would point at bytes since
    // overwritten.
    int cnt_inner = edt->innerFuncCnt, cnt_self = edt->self_cnt, cnt_global = edt->global_addrCnt;
    int cnt_switch = edt->switch_addrCnt, cnt_zmem = edt->zmem.cnt, cnt_code = edt->code_addrCnt;
    int regHead = fn->reg_head;
    int ok = 1;
    // Repeats the translation until a pass confirms the assumptions it started with: jump sizes,
    // frame shape, number of temporary slots and saved registers. The limit turns a function that
    // does not settle into a diagnostic.
    for (int pass = 1;; pass++) {
        if (pass > MAX_PASSES) {
            translator_fail(edt, &ts, QV_LOC_PASSES);
            ok = 0;
            break;
        }
        reset_function_state(edt);
        edt->regCnt = 0;
        edt->using_ecx = ECX_FREE;
        edt->reg_head = regHead;
        ts.recordCnt = 0;
        ts.switchRefCnt = 0;
        ts.usedAlloca = 0;
        ts.rerun = 0;
        ts.objDepth = 0;
        ts.joinCnt = 0;
        ts.cursor = (unsigned char *)pCmem->buf + start;
        ts.codeStart = start;
        edt->innerFuncCnt = cnt_inner;
        edt->self_cnt = cnt_self;
        edt->global_addrCnt = cnt_global;
        edt->switch_addrCnt = cnt_switch;
        edt->zmem.cnt = cnt_zmem;
        edt->code_addrCnt = cnt_code;
        int wanted = 0;
        choose_register_variables(edt, &ts, pass, regHead, &wanted);
        plan.localRegs = (edt->ebx.codetype == 2) + (edt->esi.codetype == 2) + (edt->edi.codetype == 2);
        plan.allLocalsInRegisters = 1;
        // Looks for a local still used in memory, leaving out the dropped object-pointer slot. One
        // is enough to keep the frame.
        for (int i = 0; i < edt->vcnt; i++) {
            const REGVAR *v = &edt->vdat[i].x;
            if (v->codetype != 2 || find_register_variable(edt, 2, v->vpos))
                continue;
            if (!(plan.thisDropped && v->vpos == 0))
                plan.allLocalsInRegisters = 0;
        }
        if (!wantCandidates)
            plan.allLocalsInRegisters = 0;
        ts.objSlotBase = fn->function_autolen;
        // The frame is made up of the locals, the object save slots and the temporary slots, with
        // the last two as large as the earlier passes found necessary.
        plan.F = fn->function_autolen + 4 * ts.objDepthMax + edt->reg_autolen;
        int reg_autolen_before = edt->reg_autolen;
        if (!fn->func_is_naked) {
            emit_prologue(edt, &ts, fn, &plan);
        } else {
            // A naked function gets no prologue and saves no registers, but its slots are still
            // addressed as though the usual ebp frame existed.
            ts.frameless = 0;
            ts.argBase = REG_ebp;
            edt->esp_vpos = 8;
            edt->var_autolen = plan.F;
            ts.savedRegs = 0;
        }
        tr->var_autolen = edt->var_autolen;
        int savedHead = ts.savedRegs;
        translate_body(edt, &ts, fn, &plan, main_arg_pos, argSlots);
        if (ts.failed) {
            ok = 0;
            break;
        }
        // Jumps with the target vmLen, the returns among them, resolve to this position, where the
        // epilogue is emitted after the last pass.
        ts.asmPos[L] = code_position(pCmem, ts.cursor);
        /* Code addresses recorded this pass hold VM offsets. */
        for (int i = cnt_code; i < edt->code_addrCnt; i++) {
            int e = edt->code_addrPtr[i];
            // A negative entry marks a 16-bit operand and encodes its position as -(pos + 1), so
            // that position 0 can be marked too. Position 20 is stored as -21. After patching the
            // plain position is left in the list.
            int pos = e < 0 ? -(e + 1) : e;
            unsigned char *at = (unsigned char *)pCmem->buf + pos;
            int vmOff = e < 0 ? (unsigned short)(at[0] | at[1] << 8) : QV_vm_get_int(at);
            if (vmOff < 0 || vmOff > L) {
                translator_fail(edt, &ts, QV_LOC_UNRESOLVED);
                ok = 0;
                break;
            }
            if (e < 0) {
                short w = (short)ts.asmPos[vmOff];
                memcpy(at, &w, 2);
            } else {
                QV_vm_set_int(at, ts.asmPos[vmOff]);
            }
            edt->code_addrPtr[i] = pos;
        }
        if (!ok)
            break;
        resolve_jumps(edt, &ts);
        if (ts.failed) {
            ok = 0;
            break;
        }
        clear_scratch_caches(edt);
        int again = ts.rerun;
        // The prologue of this pass built no frame, but the body turned out to need one.
        if (ts.askFrame && ts.frameless)
            again = 1;
        // The body spilled more than the frame had room for. The next pass starts with the larger
        // size.
        if (edt->reg_autolen > reg_autolen_before)
            again = 1;
        int headNow = edt->reg_head;
        if (edt->ebx.codetype) headNow |= USE_ebx;
        if (edt->esi.codetype) headNow |= USE_esi;
        if (edt->edi.codetype) headNow |= USE_edi;
        if (ts.aligned) headNow &= ~USE_ebx;
        // The body came to use a callee-saved register that the prologue had not pushed. The bits
        // are added to regHead, so the next prologue saves it.
        if (!fn->func_is_naked && headNow != savedHead) {
            regHead |= edt->reg_head & (USE_ebx | USE_esi | USE_edi);
            again = 1;
        }
        // Candidates were waiting for edi and esi, and the body used at most one of them. Both are
        // withdrawn from the saved set, so that the second pass can give them to variables
        // instead.
        if (pass == 1 && wanted) {
            int usedEdi = edt->reg_head & USE_edi, usedEsi = edt->reg_head & USE_esi;
            if (!usedEdi || !usedEsi) {
                regHead &= ~(USE_edi | USE_esi);
                again = 1;
            }
        }
        if (!again) {
            if (edt->toasm_flag) {
                tr->ebx_pos = edt->ebx.codetype == 1 ? edt->ebx.vpos + edt->esp_vpos : edt->ebx.vpos - edt->var_autolen;
                tr->edi_pos = edt->edi.codetype == 1 ? edt->edi.vpos + edt->esp_vpos : edt->edi.vpos - edt->var_autolen;
                tr->esi_pos = edt->esi.codetype == 1 ? edt->esi.vpos + edt->esp_vpos : edt->esi.vpos - edt->var_autolen;
            }
            // The epilogue is emitted only behind the accepted pass. It adds nothing before
            // asmPos[L], so the resolved jumps stay right.
            if (!fn->func_is_naked)
                emit_epilogue(edt, &ts);
            break;
        }
        // Register variables make the code shorter, so jump sizes learned from the first pass
        // would be needlessly long. The classes start over.
        if (pass == 1 && wanted)
            memset(ts.sizeClass, 0, (size_t)L);
    }
    // Takes back the output and the row, so the caller sees neither a half-translated function nor
    // an entry for it.
    if (!ok) {
        free(ts.switchRefs);
        pCmem->cnt = start;
        edt->funcasm_cnt--;
        clear_register_variables(edt);
        return 0;
    }
    int end = code_position(pCmem, ts.cursor);
    pCmem->cnt = end;
    tr->function_pos = start;
    tr->reg_head = edt->reg_head;
    /* Switch tables behind the code: entries become x86 positions. */
    int nEntries = fn->switchdata_len / 4;
    if (nEntries > 0) {
        const unsigned char *tables = ts.vm + L;
        unsigned char *dst = (unsigned char *)pCmem->buf + end;
        for (int k = 0; k < nEntries; k++) {
            int t = QV_vm_get_int(tables + 4 * k);
            // An entry outside the function falls back to the function's start instead of reading
            // beyond asmPos.
            QV_vm_set_int(dst + 4 * k, t >= 0 && t <= L ? ts.asmPos[t] : start);
        }
        for (int i = 0; i < ts.switchRefCnt; i++) {
            int pos = ts.switchRefs[2 * i];
            // The tables keep their order and spacing behind the new code. With L = 200 a table at
            // VM offset 208 comes to lie at end + 8.
            int tableOff = ts.switchRefs[2 * i + 1] - L;
            QV_vm_set_int((unsigned char *)pCmem->buf + pos, end + tableOff);
            add_switch_addr(edt, pos);
        }
        // The pair of a negative count and a position stands for a run of absolute addresses, so
        // the entries need not be listed one by one.
        add_switch_addr(edt, -nEntries);
        add_switch_addr(edt, end);
        pCmem->cnt = end + 4 * nEntries;
    }
    // The length includes the tables, which belong to the function's part of the output.
    tr->function_len = pCmem->cnt - start;
    free(ts.switchRefs);
    clear_register_variables(edt);
    // The next function must not find registers still marked busy by the variables of this one.
    memset(edt->regsta, 0, sizeof edt->regsta);
    return 1;
}
