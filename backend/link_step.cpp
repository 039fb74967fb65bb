/* link_step.cpp - the link step: builds the entry function in VM code,
 * puts it in front of all VM code, has every function translated (or, in
 * VM mode, only walked for fix-ups), lays out code | string pool | static
 * data, relocates every address and merges the fix-up lists into the
 * image's relocation list; binds references to functions used before their
 * definition.
 */
#include <stdlib.h>
#include <string.h>
#include "backend/link_step.h"
#include "backend/translator.h"
#include "backend/encoder.h"
#include "backend/runtime_routines.h"
#include "compiler/interfaces.h"
#include "compiler/driver/diagnostics.h"

// Turns the VM code, string pool and static data held in edt into an image with settled addresses.
// link_program drives it in a fixed order: the entry is prepended, toasm_all swaps the VM buffer
// for machine code, padding settles the code length, and only then are address lists patched and
// merged into switch_addrPtr. QV_compile_function_set_extern resolves a tagged request in
// funcExMem to a value and sends undefined operator new or delete to operator_new_to_inner_call.
// Errors are recorded in edt, and link_program tests lineErr between stages.
#define LOC_LINK_ENTRY          6130
#define LOC_LINK_MERGE          6131
#define LOC_LINK_PAD            6132
#define LOC_LINK_STRINGS        6133
#define LOC_LINK_SLOTS          6134
#define LOC_LINK_SCRATCH        6135
#define LOC_LINK_UNRESOLVED     6136
#define LOC_LINK_REQUEST        6137
#define LOC_LINK_ORDER          6138

/* Native rows of the allocation functions that stand in for an undefined
 * global operator new or delete. */
#define ROW_QVC_MALLOC          4
#define ROW_QVC_FREE            5
#define ROW_MALLOC              6
#define ROW_FREE                7

/* ------------------------------------------------------------------------
 * Binding of external-definition requests
 */

static int record_name(QVPP *edt, int rec)
{
    return QV_PARA_NAME(edt, rec);
}

/* Number of parameter records of a function record (its extra data holds
 * the parameter records back to back). */
static int parameter_count(QVPP *edt, int rec)
{
    int len = QV_VAR_FIELD(edt, rec, VAR_EXDATApos, int);
    int p = rec + VAR_HEAD_SIZE, end = p + len, n = 0;
    while (p < end && n < 64) {
        int l = THIS_ITEM_LEN(edt, p);
        if (l <= 0)
            break;
        p += l;
        n++;
    }
    return n;
}

// Patches the call in place and keeps its length, so no later position in the VM code moves.
// refPos points at the 4-byte function operand, with the opcode one byte before it. The code stays
// untouched if the operand runs past the buffer, the call cannot be read, its size byte is
// QV_RET_CALLBACK or its result is a struct.
void operator_new_to_inner_call(QVPP *edt, int refPos, int newFlag, int strFlag)
{
    unsigned char *code = (unsigned char *)edt->qv_CodeFunc.buf;
    int callAt = refPos - 1;
    if (callAt < 0 || refPos + 4 > edt->qv_CodeFunc.cnt)
        return;
    if (code[callAt] == QV_CODE_funcpush) {
        /* The function's address: the plain allocator's row (the tracked
         * one takes the caller's line and file too). */
        QV_vm_set_int(code + refPos, (int)(0x80000000u + QV_INNER_BASE +
                                           (unsigned int)(newFlag ? ROW_MALLOC : ROW_FREE)));
        return;
    }
    QV_VM_CALL call;
    if (!QV_vm_read_call(code, callAt, edt->qv_CodeFunc.cnt, &call))
        return;
    int row = edt->test_flag ? (newFlag ? ROW_QVC_MALLOC : ROW_QVC_FREE)
                             : (newFlag ? ROW_MALLOC : ROW_FREE);
    int argSize = edt->test_flag ? 12 : 4;
    /* The new tail keeps the length of the old one: the size field in the
     * same form, the result byte, the closing opcode. */
    int p = refPos + 4;
    int sizeByte = code[p];
    if (sizeByte == QV_RET_CALLBACK || (call.resultByte & QV_CALL_MASK) == QV_VAR_struct)
        return;
    code[callAt] = QV_CODE_constcall;
    QV_vm_set_int(code + refPos, (int)(0x80000000u + QV_INNER_BASE + (unsigned int)row));
    // A size up to QV_ARGSIZE_MAX_BYTE is the byte itself; a larger byte is a marker followed by a
    // 4-byte size. Reusing the form found here keeps the result byte and the closing opcode at
    // their places.
    if (sizeByte <= QV_ARGSIZE_MAX_BYTE) {
        code[p++] = (unsigned char)argSize;
    } else {
        p++;
        QV_vm_set_int(code + p, argSize);
        p += 4;
    }
    code[p++] = (unsigned char)(newFlag ? QV_VAR_int : QV_VAR_void);
    code[p] = QV_CODE_constcall;
    int rec = callAt - QV_VM_NEW_RECORD_SIZE;
    if (edt->test_flag && rec >= 0 && code[rec] == QV_CODE_new && code[callAt - 1] == QV_CODE_new) {
        /* ipush line, argvar 0, globalpush file, argvar 0 */
        code[rec] = QV_CODE_ipush;
        code[callAt - 1] = QV_CODE_argvar;
        /* The file name's string position, 9 bytes before the call operand. */
        if (strFlag)
            add_global_addr(edt, rec + 10);
    }
}

/* Length-word flag of a request whose function value was written into it. */
#define REQUEST_BOUND 0x80000000u

extern "C" void __stdcall QV_compile_function_set_extern(QVPP *edt, unsigned char *srcptr, int strFlag)
{
    unsigned int ref = (unsigned int)QV_vm_get_int(srcptr);
    // A value below QV_EXTARN_VAL carries no request tag, and all ones is not a request either;
    // both stay as they are.
    if (ref < QV_EXTARN_VAL || ref == 0xFFFFFFFFu)
        return;
    int off = (int)(ref & 0x3FFFFFFFu);
    unsigned char *req = (unsigned char *)edt->funcExMem.buf + off;
    if (off + 12 > edt->funcExMem.cnt)
        return;
    // Request layout as read here: length word with the bound flag at 0, addend at 4, copy flag at
    // 8, file number at 9, line at 11. With copy flag 0 the symbol record is at 15; otherwise a
    // length is at 16 and that many bytes follow from 20.
    int addend = QV_vm_get_int(req + 4);
    if ((unsigned int)QV_vm_get_int(req) & REQUEST_BOUND)
        return;
    int copyFlag = req[8];
    short file;
    memcpy(&file, req + 9, 2);
    int line = QV_vm_get_int(req + 11);
    // The request's own file and line become the current ones, so that an error points at the
    // reference and not at the link step. Each path from here on leaves through done, which puts
    // the old values back.
    int savedFile = edt->qv_headCurrentNo, savedLine = edt->lineNo;
    edt->qv_headCurrentNo = file;
    edt->lineNo = line;
    int sym = 0;
    if (!copyFlag) {
        if (off + 19 > edt->funcExMem.cnt)
            goto done;
        sym = QV_vm_get_int(req + 15);
    } else {
        if (off + 20 > edt->funcExMem.cnt)
            goto done;
        int n = QV_vm_get_int(req + 16);
        if (n < 8 || off + 20 + n > edt->funcExMem.cnt)
            goto done;
        // The name id is the last 4 bytes of the variable part: with n = 12 it lies at req + 28.
        // The search replaces it by a record position, kept in found so that the error can still
        // name nameId.
        int nameId = QV_vm_get_int(req + 20 + n - 4);
        int found = nameId;
        if (!QV_compile_get_variablename(edt, &found, QV_SEARCH_GLOBAL) ||
            found <= 0 || (unsigned int)found >= 0x0EFFFFFEu) {
            QV_compile_err(4901, edt, nameId, LOC_LINK_REQUEST, 0, 0, QV_LINE_ERR);
            goto done;
        }
        sym = found;
    }
    if (sym <= 0 || sym + VAR_HEAD_SIZE > edt->qv_stable_cnt)
        goto done;
    {
        int value = QV_VAR_FIELD(edt, sym, VAR_VALUEpos, int);
        // A value of -1 marks a function without a definition so far. One-parameter operator new
        // or delete is redirected to the native allocator; for others bind_inner_function gets a
        // number stored behind the record's extra data, and the value is read again once it
        // succeeds.
        if (value == -1) {
            int name = record_name(edt, sym);
            int isNew = name == edt->KEYW_buf_operator[0] || name == edt->KEYW_buf_operator[2];
            int isDelete = name == edt->KEYW_buf_operator[1] || name == edt->KEYW_buf_operator[3];
            if ((isNew || isDelete) && parameter_count(edt, sym) == 1) {
                operator_new_to_inner_call(edt, (int)(srcptr - (unsigned char *)edt->qv_CodeFunc.buf),
                                           isNew, strFlag);
                goto done;
            }
            int hashPos = QV_VAR_FIELD(edt, sym, VAR_HEAD_SIZE + QV_VAR_FIELD(edt, sym, VAR_EXDATApos, int) + 4, int);
            if (!bind_inner_function(edt, hashPos, sym)) {
                // With 0 in place of -1, later references to the same function no longer enter
                // this branch, so the error is not repeated for them.
                if (edt->disp_same_extern_func)
                    QV_VAR_FIELD(edt, sym, VAR_VALUEpos, int) = 0;
                QV_compile_err(4901, edt, sym, LOC_LINK_REQUEST, 0, 0, QV_LINE_ERR);
                goto done;
            }
            value = QV_VAR_FIELD(edt, sym, VAR_VALUEpos, int);
        }
        if ((QV_var_head(edt, sym)->state & QV_VSTATE_function) && addend != 0 &&
            (unsigned int)value < 0x80000000u + QV_INNER_BASE) {
            /* The reference keeps the request tag; the function value goes
             * into the request after the addend, and the request is marked
             * bound so that a second binding does not read it again. */
            QV_vm_set_int(req + 8, value);
            QV_vm_set_int(req, (int)((unsigned int)QV_vm_get_int(req) | REQUEST_BOUND));
        } else {
            QV_vm_set_int(srcptr, value + addend);
        }
    }
done:
    edt->qv_headCurrentNo = savedFile;
    edt->lineNo = savedLine;
}

/* ------------------------------------------------------------------------
 * Translation of all functions
 */

static int find_row_by_vm(QVPP *edt, int v)
{
    int n = edt->funcasm_cnt < edt->funcpos_cnt ? edt->funcasm_cnt : edt->funcpos_cnt;
    return function_row_at(edt, v & 0x7FFFFFFF, n);
}

int toasm_all(QVPP *edt, QV_BUFFER *pOut, int *main_arg_pos, int *pExit_pos)
{
    if (edt->funcpos_cnt <= 0)
        return 1;
    /* Rows after the entry take their bodies' code in turn, so VM
     * positions ascend with the row; the searches of translated rows
     * bisect on that. */
    for (int i = 2; i < edt->funcpos_cnt; i++) {
        if (edt->funcpos_ptr[i].function_pos < edt->funcpos_ptr[i - 1].function_pos) {
            backend_report(edt, QV_ERR_CODEGEN_INTERNAL, LOC_LINK_ORDER);
            return 0;
        }
    }
    int maxLen = edt->func_max_length;
    for (int i = 0; i < edt->funcpos_cnt; i++)
        if (edt->funcpos_ptr[i].function_len > maxLen)
            maxLen = edt->funcpos_ptr[i].function_len;
    // Room for 22 bytes per VM byte of the longest function, plus the switch data: a longest
    // function of 100 bytes with 40 bytes of switch data gives 2200 + 4 + 40 + 8 = 2252. One
    // buffer serves all rows in turn.
    size_t scratchSize = (size_t)maxLen * 22 + 4 + (size_t)edt->switchdata_len + 8;
    unsigned char *scratch = (unsigned char *)malloc(scratchSize);
    if (!scratch) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_SCRATCH);
        return 0;
    }
    int ok = 1;
    int exitVm = pExit_pos ? *pExit_pos : 0;
    for (int j = 0; j < edt->funcpos_cnt; j++) {
        // Row 0 stands at -entryLen, so this sum is 0 for the entry and the shifted VM position
        // for the others: with an entry of 20 bytes, a function at 100 becomes 120.
        int vmPos = edt->funcpos_ptr[j].function_pos + edt->entryLen;
        int before = edt->funcasm_cnt;
        if (!toasm_function(edt, pOut, j, j == 0 ? main_arg_pos : NULL, scratch, NULL)) {
            ok = 0;
            break;
        }
        // exitVm keeps the VM position, since *pExit_pos is overwritten with the machine-code
        // position once its function has been translated. A row that added nothing to the funcasm
        // table has no position to take.
        if (pExit_pos && exitVm && vmPos == exitVm && edt->funcasm_cnt > before)
            *pExit_pos = edt->funcasm_ptr[j].function_pos;
    }
    free(scratch);
    if (ok && !emit_runtime_routines(edt, pOut))
        ok = 0;
    if (ok) {
        unsigned char *buf = (unsigned char *)pOut->buf;
        // These fix-ups wait until all functions are in pOut, as a target may be translated after
        // the code that refers to it. An entry gives the place u, an offset o, the target's VM
        // position v and the form t.
        for (int i = 0; i + ZMEM_INTS <= edt->zmem.cnt; i += ZMEM_INTS) {
            int u = edt->zmem.ptr[i], o = edt->zmem.ptr[i + 1], v = edt->zmem.ptr[i + 2];
            int t = edt->zmem.ptr[i + 3];
            int row = find_row_by_vm(edt, v);
            if (row < 0 || u < 0 || u + 4 > pOut->cnt) {
                QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, LOC_LINK_UNRESOLVED, 0, 0, 0, QV_LINE_ERR);
                ok = 0;
                break;
            }
            int s = edt->funcasm_ptr[row].function_pos;
            if (t >= 0) {
                // A relative operand counts from the byte after its own 4 bytes: for a place at
                // 100 and a function at 500 with offset 0 it becomes 500 + 0 - 100 - 4 = 396.
                QV_vm_set_int(buf + u, s + o - u - 4);
            } else if (t == -4) {
                QV_vm_set_int(buf + u, o + s);
            } else if (t == -2) {
                short w = (short)(o + s);
                memcpy(buf + u, &w, 2);
            } else {
                buf[u] = (unsigned char)(o + s);
            }
        }
    }
    free_translation_state(edt);
    return ok;
}

/* ------------------------------------------------------------------------
 * link_program
 */

static int grow_buffer(QV_BUFFER *b, int need, int step)
{
    // Makes room for need more bytes without changing cnt. The buffer may move, so pointers into
    // b->buf must be taken again afterwards; if realloc fails, the old buffer and its length stay
    // valid.
    if (b->cnt + need <= b->len)
        return 1;
    int want = b->len + (need > step ? need : step);
    if (want < b->cnt + need)
        want = b->cnt + need;
    void *grown = realloc(b->buf, (size_t)want);
    if (!grown)
        return 0;
    b->buf = (char *)grown;
    b->len = want;
    return 1;
}

// Adds n entries to the relocation list, asking for room for at least 1024 more when it is full.
// src must lie outside switch_addrPtr, since growing can move that array before the copy.
static int append_list(QVPP *edt, const int *src, int n)
{
    if (n <= 0)
        return 1;
    if (edt->switch_addrCnt + n > edt->switch_addrLen &&
        !QV_growRealloc(&edt->switch_addrPtr, edt->switch_addrCnt, &edt->switch_addrLen,
                        n > 1024 ? n : 1024, sizeof(int), n > 1024 ? n : 1024)) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_MERGE);
        return 0;
    }
    memcpy(edt->switch_addrPtr + edt->switch_addrCnt, src, sizeof(int) * (size_t)n);
    edt->switch_addrCnt += n;
    return 1;
}

/* Segment index and image offset of an address slot. addrPos (without its
 * tag) counts the segments' bytes back to back, as they are stored; the
 * segment's data position places it in the image. -1 when no segment
 * holds it. */
static int slot_image_offset(QVPP *edt, int addrPos, int base, int *segment)
{
    // With segments of 100 and 50 bytes placed at 0 and 104, slot 110 falls into the second one,
    // 10 bytes in, and gives base + 114.
    int start = 0;
    for (int s = 0; s < edt->DataNum; s++) {
        BINPOS *b = edt->pDataPos + s;
        if (start <= addrPos && addrPos < start + b->len) {
            *segment = s;
            return base + b->pos + (addrPos - start);
        }
        start += b->len;
    }
    *segment = -1;
    return -1;
}

/* Argument bytes and result kind of the entry's call of main. */
static int entry_call_kind(QVPP *edt, int rec, int kind, int *argBytes, int *structSize,
                           int *retSize)
{
    *argBytes = 0;
    *structSize = 0;
    for (int i = 0; i < edt->funcpos_cnt; i++)
        if (edt->funcpos_ptr[i].function_RetParapos == rec) {
            *argBytes = edt->funcpos_ptr[i].function_arglen;
            break;
        }
    VAR_HEAD *h = QV_var_head(edt, rec);
    int conv = (h->state & QV_VSTATE_stdcall ? QV_CALL_STDCALL : 0) |
               (h->state & QV_VSTATE_fastcall ? QV_CALL_FASTCALL : 0);
    if (kind == 2 && !edt->htmlFlag) {
        *retSize = 4;
        return QV_VAR_int | conv;
    }
    // Only results handled as a plain int set *retSize; for the others it keeps the caller's 0,
    // and link_program then leaves *pRet_size untouched.
    int t = h->type;
    if (h->stars) t = QV_VAR_int;
    if (t == QV_VAR_void) return QV_VAR_void | conv;
    if (t == QV_VAR_int64 || t == QV_VAR_uint64) return QV_VAR_int64 | conv;
    if (t == QV_VAR_double || t == QV_VAR_float) return QV_VAR_double | conv;
    if (t == QV_VAR_struct || t == QV_VAR_union || t == QV_VAR_class) {
        *structSize = h->size;
        return QV_VAR_struct | conv;
    }
    *retSize = 4;
    return QV_VAR_int | conv;
}

static void put_int(unsigned char *b, int *n, int v)
{
    QV_vm_set_int(b + *n, v);
    *n += 4;
}

int link_program(QVPP *edt, int beginPos, int entryRecord, int entryKind, int *main_arg_pos,
                 int entryValue, int *pExit_pos, int *pRet_size)
{
    int savedFile = edt->qv_headCurrentNo, savedLine = edt->lineNo;
    int argBytes = 0, structSize = 0, retSize = 0, resultByte = 0;
    if (entryRecord > 0 && entryKind)
        resultByte = entry_call_kind(edt, entryRecord, entryKind, &argBytes, &structSize, &retSize);
    // An argument word takes 6 bytes of entry code, an opcode, 4 operand bytes and a closing
    // opcode, so 1.5 bytes per argument byte; twice argBytes plus 128 also covers the fixed
    // instructions.
    int cap = 2 * argBytes + 128 > 32768 ? 2 * argBytes + 128 : 32768;
    unsigned char *e = (unsigned char *)malloc((size_t)cap);
    if (!e) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_ENTRY);
        return 0;
    }
    int n = 0;
    e[n++] = QV_CODE_substk; put_int(e, &n, 0); e[n++] = QV_CODE_substk;
    if (beginPos >= 0) {
        e[n++] = QV_CODE_constcall;
        put_int(e, &n, (int)(0x80000000u | (unsigned int)beginPos));
        e[n++] = 0;
        e[n++] = QV_VAR_void;
        e[n++] = QV_CODE_constcall;
    }
    int naked = 0;
    int result = 0;
    // Row 1 lies directly behind the entry. If it is the entry function itself, is named main or
    // WinMain, takes no arguments and has no orgVal, native code can run straight into it, so
    // neither a call nor a ret0 is written.
    if (edt->funcpos_cnt > 1 && !edt->htmlFlag && !edt->vm_flag) {
        TOASM_FUNC_STRUCT *r1 = edt->funcpos_ptr + 1;
        int rec = r1->function_RetParapos;
        if (rec > 0 && rec == entryRecord && r1->function_arglen == 0 &&
            (QV_PARA_NAME(edt, rec) == edt->CC_KEYW_main || QV_PARA_NAME(edt, rec) == edt->CC_KEYW_WinMain) &&
            !r1->orgVal)
            naked = 1;
    }
    if (main_arg_pos)
        for (int i = 0; i < 4; i++)
            main_arg_pos[i] = 0;
    if (!naked) {
        if (entryKind && entryRecord > 0) {
            int words = argBytes / 4;
            // Arguments go from the last word to the first, each with a 0 operand. main_arg_pos
            // notes where the operands of words 0 to 3 lie: with 12 argument bytes and no call of
            // beginPos, words 2, 1 and 0 are at 7, 13 and 19.
            for (int w = words - 1; w >= 0; w--) {
                e[n++] = QV_CODE_ipush;
                if (w < 4 && main_arg_pos)
                    main_arg_pos[w] = n;
                put_int(e, &n, 0);
                e[n++] = QV_CODE_ipush;
            }
            e[n++] = QV_CODE_constcall;
            put_int(e, &n, entryValue);
            if (argBytes <= QV_ARGSIZE_MAX_BYTE) {
                e[n++] = (unsigned char)argBytes;
            } else {
                e[n++] = QV_RET_STRUCT;
                put_int(e, &n, argBytes);
            }
            int kind = resultByte & QV_CALL_MASK;
            e[n++] = (unsigned char)(kind == QV_VAR_double ? (resultByte & ~QV_CALL_MASK) | QV_VAR_double
                                                           : resultByte);
            if (kind == QV_VAR_struct)
                put_int(e, &n, structSize);
            e[n++] = QV_CODE_constcall;
            if (kind == QV_VAR_double) {
                /* A floating result is taken off the x87 stack: the entry
                 * returns with an empty x87 stack. */
                e[n++] = QV_CODE_pushd;
                e[n++] = QV_CODE_pop;
                result = QV_VAR_void;
            } else {
                result = kind;
            }
            if (pRet_size && retSize)
                *pRet_size = retSize;
        }
        e[n++] = QV_CODE_ret0;
    } else if (pRet_size && retSize) {
        /* The entry falls into main: its int result is the program's. */
        *pRet_size = retSize;
    }
    edt->entryLen = n;
    int entryRec = create_helper_symbol(edt, "entry", 5, QV_VAR_void);
    if (entryRec > 0 && naked)
        QV_var_head(edt, entryRec)->state |= QV_VSTATE_naked;
    // The entry's row starts at -n, so that the other rows keep positions counted from the old
    // start of the code and one shift by entryLen serves them all.
    add_function_row(edt, -n, n, 0, entryRec, 0, -1, 0, NULL, 0, 0);
    if (edt->funcpos_cnt > 0) {
        edt->funcpos_ptr[0].func_is_naked = (unsigned char)naked;
        edt->funcpos_ptr[0].function_pos = -n;
        edt->funcpos_ptr[0].function_len = n;
        edt->funcpos_ptr[0].function_arglen = 0;
    }
    QV_BUFFER *vm = &edt->qv_CodeFunc;
    if (!grow_buffer(vm, n, 32768)) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_ENTRY);
    } else {
        memmove(vm->buf + n, vm->buf, (size_t)vm->cnt);
        memcpy(vm->buf, e, (size_t)n);
        vm->cnt += n;
    }
    free(e);
    if (edt->lineErr || edt->qv_headCurrentNo < 0)
        goto restore;
    // An exit position of 0 means there is none; any other follows the code that has just moved up
    // by n.
    if (pExit_pos && *pExit_pos)
        *pExit_pos += n;
    {
        int G = edt->qv_StringVar_pos;
        if (G && edt->qv_align < 4)
            edt->qv_align = 4;
        /* Static data starts on an 8-byte boundary, so that its doubles and
         * 64-bit integers (placed at multiples of 8 within it) are aligned. */
        if (edt->qv_GlobalVar_pos > 0 && edt->qv_align < 8)
            edt->qv_align = 8;
        if (edt->vm_flag) {
            for (int i = 0; i < edt->funcpos_cnt; i++)
                qv_function_set_vpos(edt, i, G, NULL, NULL, n);
        } else {
            // The VM code must stay until toasm_all has finished reading it, so the machine code
            // is built in a buffer of its own and takes its place only on success.
            QV_BUFFER out;
            memset(&out, 0, sizeof out);
            int want = vm->cnt * 8 + 65536;
            out.buf = (char *)malloc((size_t)want);
            if (!out.buf) {
                backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_ENTRY);
                goto restore;
            }
            out.len = want;
            if (!toasm_all(edt, &out, main_arg_pos, pExit_pos)) {
                free(out.buf);
                goto restore;
            }
            free(vm->buf);
            *vm = out;
        }
        if (edt->lineErr)
            goto restore;
        int align = edt->qv_align > 1 ? edt->qv_align : 1;
        // The padding goes before the string pool so that the static data behind the pool is
        // aligned: 1001 bytes of code and a 30-byte pool with align 8 need 1 byte, which puts the
        // data at 1032.
        int pad = (align - (vm->cnt + G) % align) % align;
        if (pad) {
            if (!grow_buffer(vm, pad, 32768)) {
                backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_PAD);
                goto restore;
            }
            memset(vm->buf + vm->cnt, 0, (size_t)pad);
            vm->cnt += pad;
        }
        // From here on the code length is final: the pool starts at L and static data at L + G,
        // and the additions below rest on both. Without an origin O is 0 and addresses stay
        // relative to the image start.
        int L = vm->cnt;
        unsigned int O = edt->code_org_pos < QV_NO_ORIGIN ? edt->code_org_pos : 0;
        unsigned char *data = edt->qv_staticDataPtr;
        for (int i = 0; i < edt->qv_addrCnt; i++) {
            AddrDATA *a = edt->qv_addrPtr + i;
            // The top two bits of addrPos tell the kind of target, the low 30 the slot in static
            // data: 0x80000010 is a function reference at offset 16.
            unsigned int tag = (unsigned int)a->addrPos >> 30;
            int at = a->addrPos & 0x3FFFFFFF;
            if (!data || at < 0 || at + a->varlen > edt->qv_staticDataCnt)
                continue;
            if (tag == 0) {
                QV_vm_set_int(data + at, QV_vm_get_int(data + at) + (int)O + L);
                continue;
            }
            int ref = a->varval;
            QV_compile_function_set_extern(edt, (unsigned char *)&ref, 0);
            int value;
            if (tag == 2) {
                int v = n + (ref & 0x7FFFFFFF);
                if (edt->vm_flag) {
                    /* The function operand form, as funcpush leaves it: the
                     * VM runner tells VM functions from machine addresses
                     * by bit 31. */
                    value = (int)(0x80000000u | (unsigned int)v);
                } else {
                    value = QV_compile_get_asmcode_pos_frvmcode(edt, v);
                    if (value < 0) {
                        QV_compile_err(QV_ERR_CODEGEN_INTERNAL, edt, LOC_LINK_UNRESOLVED, 0, 0, 0, QV_LINE_ERR);
                        continue;
                    }
                }
            } else {
                value = L + G + ref;
            }
            value += (int)O;
            if (a->varlen == 4) QV_vm_set_int(data + at, value);
            else if (a->varlen == 2) { short w = (short)value; memcpy(data + at, &w, 2); }
            else if (a->varlen == 1) data[at] = (unsigned char)value;
        }
        unsigned char *code = (unsigned char *)vm->buf;
        // These operands count from the end of the code, so L is added even when there is no
        // origin; the two lists below already count from the image start and need nothing but O.
        for (int i = 0; i < edt->global_addrCnt; i++) {
            int p = edt->global_addrPtr[i];
            if (p >= 0 && p + 4 <= L)
                QV_vm_set_int(code + p, QV_vm_get_int(code + p) + (int)O + L);
        }
        if (O) {
            for (int i = 0; i < edt->code_addrCnt; i++) {
                int p = edt->code_addrPtr[i];
                if (p >= 0 && p + 4 <= L)
                    QV_vm_set_int(code + p, QV_vm_get_int(code + p) + (int)O);
            }
            // A negative entry starts a pair: -5 followed by 200 stands for the five addresses at
            // 200, 204, up to 216. This must run before the other lists are appended to
            // switch_addrPtr, or their places would get O twice.
            for (int i = 0; i < edt->switch_addrCnt; i++) {
                int p = edt->switch_addrPtr[i];
                int count = 1;
                if (p < 0 && i + 1 < edt->switch_addrCnt) {
                    count = -p;
                    p = edt->switch_addrPtr[++i];
                }
                for (int k = 0; k < count; k++)
                    if (p + 4 * k >= 0 && p + 4 * k + 4 <= L)
                        QV_vm_set_int(code + p + 4 * k, QV_vm_get_int(code + p + 4 * k) + (int)O);
            }
        }
        for (int i = 0; i < edt->loadcpp_cnt; i++)
            edt->loadcpp_buf[i].varpos += (unsigned int)(L + G);
        if (!append_list(edt, edt->global_addrPtr, edt->global_addrCnt) ||
            !append_list(edt, edt->code_addrPtr, edt->code_addrCnt))
            goto restore;
        /* Static-data address slots, runs of three or more 4 bytes apart in
         * one segment as -n, first. */
        for (int i = 0; i < edt->qv_addrCnt;) {
            AddrDATA *a = edt->qv_addrPtr + i;
            unsigned int tag = (unsigned int)a->addrPos >> 30;
            // In VM mode a function slot holds an operand with bit 31 set, not a machine address,
            // so it stays out of the relocation list.
            if (edt->vm_flag && tag == 2) { i++; continue; }
            int seg;
            int off = slot_image_offset(edt, a->addrPos & 0x3FFFFFFF, L + G, &seg);
            if (off < 0) { i++; continue; }
            int run = 1;
            while (i + run < edt->qv_addrCnt) {
                AddrDATA *b = edt->qv_addrPtr + i + run;
                int seg2;
                if (edt->vm_flag && ((unsigned int)b->addrPos >> 30) == 2) break;
                int off2 = slot_image_offset(edt, b->addrPos & 0x3FFFFFFF, L + G, &seg2);
                if (seg2 != seg || off2 != off + 4 * run) break;
                run++;
            }
            // Slots at 400, 404 and 408 become -3, 400, two entries in place of three; a run of
            // two would save nothing. Just neighbours in the table are joined, so the order of
            // qv_addrPtr decides how many runs are found.
            if (run >= 3) {
                int pair[2] = { -run, off };
                if (!append_list(edt, pair, 2)) goto restore;
                i += run;
            } else {
                if (!append_list(edt, &off, 1)) goto restore;
                i++;
            }
        }
        // The pool is copied behind the code, yet vm->cnt stays at L, the length of the code
        // alone. Growing may move the buffer, so the pointer in code must not be used after this.
        if (G) {
            if (!grow_buffer(vm, G, 32768)) {
                backend_report(edt, QV_ERR_OUT_OF_MEMORY, LOC_LINK_STRINGS);
                goto restore;
            }
            memcpy(vm->buf + vm->cnt, edt->qv_StringVar_ptr, (size_t)G);
        }
    }
restore:
    edt->qv_headCurrentNo = savedFile;
    edt->lineNo = savedLine;
    return result;
}
