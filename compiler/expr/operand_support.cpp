/* operand_support.cpp - small services of the operand compiler: reading
 * tokens ahead, the syntax reports, the saved-code scratch and tests on the
 * code an operand has emitted.
 *
 * Pre-code is well formed when it comes from the preprocessor, but a range
 * may end inside a token: every reader here asks op_token_size first and
 * treats a token that does not fit as the end of the range, so no operand
 * byte is read past `end` (the buffers carry only a 4-byte zero tail).
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/vmcode.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/decl/declarator.h"

/* ------------------------------------------------------------------------
 * Tokens
 */
int token_name_id(QVPP *edt, const unsigned char *tokens, int p, int end)
{
    // The size test comes first because it returns 0 for a token that does not fit; only after it
    // may the head byte and the four id bytes at p + 1 be read.
    if (op_token_size(tokens, p, end) == 0 || tokens[p] != QV_HEAD_BYTE_VARIABLE)
        return QV_KEYW_noName;
    int hp = precode_i32(tokens + p + 1);
    // The id is an offset into the hash buffer. Zero, a negative value, a missing table or an
    // entry whose name would start past the used part gives QV_KEYW_noName before the entry is
    // read.
    if (hp <= 0 || edt->qv_hashptr == NULL || hp + HASH_NAME_POS > edt->qv_hashptr->used)
        return QV_KEYW_noName;
    int key = QV_hashGetKey(edt->qv_hashptr, hp);
    // A keyword yields its key and another name its hash offset, so callers can compare the result
    // with QV_KEYW_ constants directly.
    return key >= QV_KEYW_BASE && key < QV_KEYW_CEND ? key : hp;
}

// All three bracket kinds share one counter, so a mismatched pair still closes. For ( a [ 1 ] )
// the depth runs 1, 2, 1, 0 and the result is the position after the last bracket; an unclosed
// group yields end.
int skip_balanced_group(const unsigned char *tokens, int p, int end)
{
    int depth = 0;
    while (p < end) {
        int n = op_token_size(tokens, p, end);
        if (n == 0)
            return end;
        unsigned char b = tokens[p];
        if (b == '(' || b == '[' || b == '{') {
            depth++;
        } else if (b == ')' || b == ']' || b == '}') {
            // A closing bracket met at depth 0 takes the counter to -1, and the scan stops just
            // behind it instead of running on.
            if (--depth <= 0)
                return p + 1;
        }
        p += n;
    }
    return end;
}

/* ------------------------------------------------------------------------
 * Reports
 */
static const char END_OF_INPUT[] = "end of input";

void report_syntax_char(QVPP *edt, int ch, int loc)
{
    QV_compile_err(2059, edt, 0, 0, ch, loc, QV_LINE_ERR);
}

void report_syntax_token(QVPP *edt, unsigned char *tokens, int p, int end, int loc)
{
    unsigned char c;
    int q = peek_token(tokens, p, end, &c);
    if (q >= end) {
        QV_compile_err(2059, edt, (intptr_t)END_OF_INPUT, 0, 0, loc, QV_LINE_ERR);
        return;
    }
    // The reporter gets the address of the local q, so the caller's own position does not move.
    report_token_error(2059, edt, tokens, &q, end, loc, QV_LINE_ERR);
}

void report_missing(QVPP *edt, unsigned char *tokens, int p, int end, int missing, int loc)
{
    unsigned char c;
    int q = peek_token(tokens, p, end, &c);
    if (q >= end) {
        QV_compile_err(2143, edt, (intptr_t)END_OF_INPUT, missing, loc, 0, QV_LINE_ERR);
        return;
    }
    // The line number is put back after the report, so that code compiled afterwards keeps the
    // caller's line.
    int line = edt->lineNo;
    report_missing_before(edt, tokens, p, end, missing, loc);
    edt->lineNo = line;
}

void report_out_of_memory(QVPP *edt, int loc)
{
    QV_compile_err(1111, edt, loc, 0, 0, 0, QV_LINE_ERR);
}

/* ------------------------------------------------------------------------
 * Saved-code scratch
 */
int save_code_tail(QVPP *edt, QV_BUFFER *code, int from, CODE_SAVE *s)
{
    // bytes points into the structure itself while the code is short, so a CODE_SAVE must not be
    // copied by value. Setting it first lets release_code_save run after every outcome, an empty
    // tail included.
    s->bytes = s->local;
    s->len = 0;
    if (from < 0 || from >= code->cnt)
        return 1;
    int n = code->cnt - from;
    if (n > (int)sizeof s->local) {
        s->bytes = (unsigned char *)malloc((size_t)n);
        if (s->bytes == NULL) {
            // On failure the code buffer has not been cut yet and the save is empty, so there is
            // nothing to restore or free.
            s->bytes = s->local;
            report_out_of_memory(edt, 20110);
            return 0;
        }
    }
    memcpy(s->bytes, code->buf + from, (size_t)n);
    s->len = n;
    // With cnt 100 and from 40, 60 bytes are saved and the next emitted byte lands at offset 40.
    code->cnt = from;
    return 1;
}

// The saved bytes go to the present end of the buffer, behind whatever was emitted since the save.
// The save is emptied as well, so a second restore adds nothing.
void restore_code_tail(QVPP *edt, QV_BUFFER *code, CODE_SAVE *s)
{
    if (s->len > 0)
        emit_code_bytes(edt, code, s->bytes, s->len);
    release_code_save(s);
}

void release_code_save(CODE_SAVE *s)
{
    if (s->bytes != s->local)
        free(s->bytes);
    s->bytes = s->local;
    s->len = 0;
}

/* ------------------------------------------------------------------------
 * Code tests
 */
int code_is_pure(const QV_BUFFER *code, int from)
{
    const unsigned char *b = (const unsigned char *)code->buf;
    int p = from < 0 ? 0 : from;
    while (p < code->cnt) {
        // The walk goes by whole instructions because an operand byte may equal an opcode. A
        // length of zero or less means the code cannot be followed, and it counts as impure.
        int n = QV_vm_instruction_length(b, p, code->cnt);
        if (n <= 0)
            return 0;
        int op = b[p];
        // This is a list of what is allowed: an unlisted opcode makes the code impure. The two
        // ranges rely on the numeric order of the opcodes, so one inserted inside them would count
        // as pure.
        int pure = op == QV_CODE_argpush || op == QV_CODE_autopush || op == QV_CODE_globalpush ||
                   (op >= QV_CODE_cload && op <= QV_CODE_uidiv) || op == QV_CODE_ipush ||
                   op == QV_CODE_funcpush || op == QV_CODE_lpush ||
                   (op >= QV_CODE_irem && op <= QV_CODE_fneg) || op == QV_CODE_var2var ||
                   op == QV_CODE_strpush || op == QV_CODE_nop || op == QV_CODE_double;
        if (!pure)
            return 0;
        p += n;
    }
    return 1;
}

int last_instruction_is(const QV_BUFFER *code, int from, int op, int *value)
{
    const unsigned char *b = (const unsigned char *)code->buf;
    int n = code->cnt;
    // The opcode is expected at both ends of the ICODE_SIZE bytes, which lets the code be tested
    // backwards from its end. The length tests stand first to keep the reads inside the buffer and
    // behind from.
    if (n - from < ICODE_SIZE || n < ICODE_SIZE || b[n - 1] != op || b[n - ICODE_SIZE] != op)
        return 0;
    if (value)
        *value = QV_vm_get_int(b + n - ICODE_SIZE + 1);
    return 1;
}

int attr_class_record(QVPP *edt, const QV_VAR_ATTR *attr)
{
    if (attr->varBaseType < QV_VAR_struct || attr->varBaseType > QV_VAR_class)
        return 0;
    int cls = attr->varStructpos;
    // Offset 0 means no record, and the record's head must lie wholly inside the symbol table.
    if (cls <= 0 || cls + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    return cls;
}

int is_overloadable_operand(const QV_VAR_ATTR *attr)
{
    int classKind = attr->varBaseType >= QV_VAR_struct && attr->varBaseType <= QV_VAR_class;
    // An enumeration has an integer base type and is told from a plain integer by its record
    // offset.
    int enumKind = attr->varBaseType <= QV_VAR_uint64 && attr->varStructpos > 0 &&
                   attr->varType <= QV_VAR_typedef;
    if (!classKind && !enumKind)
        return 0;
    // A reference accounts for one star: one star with a reference bit is still an object, while
    // one star without it, or two with it, is a pointer.
    int refs = (attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    if (attr->varStars > (refs ? 1 : 0))
        return 0;
    return !(attr->varState & QV_VSTATE_function) && attr->varBaseType != QV_VAR_func;
}

void step_into_array(QVPP *edt, QV_VAR_ATTR *attr)
{
    QV_VAR_ATTR sub = *attr;
    make_subarray_type(edt, attr, attr->varArypos, &sub, 1);
    // These three fields describe the expression rather than the element type, so they are carried
    // over from the array whatever make_subarray_type left in them.
    sub.varParapos = attr->varParapos;
    sub.exState = attr->exState;
    sub.exp_type = attr->exp_type;
    *attr = sub;
}

void mark_record_valued(QVPP *edt, int record)
{
    if (record > 0 && record + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
        SET_PARA_STATE(edt, record, QV_VSTATE_valued);
}

int current_object_is_const(QVPP *edt)
{
    if (!edt->func_class_Parapos)
        return 0;
    int f = edt->compiling_funcParapos;
    /* A lambda's record names the function it was written in. */
    for (int depth = 0; depth < 64; depth++) {
        if (f <= 0 || f + VAR_BLANK_HEAD > edt->qv_stable_cnt)
            return 0;
        unsigned int state = GET_PARA_STATE(edt, f);
        // The first function that is not a lambda decides; a static one has no object whose
        // constness could matter.
        if (!(state & QV_VSTATE_lamb_func))
            return (state & QV_VSTATE_func_const) && !(state & QV_VSTATE_static);
        f = QV_var_head(edt, f)->lastPos;
    }
    // The bound of 64 records ends the walk even if the links form a loop.
    return 0;
}

void mark_const_object_member(QVPP *edt, QV_VAR_ATTR *attr, int member)
{
    // Constness of the object does not reach mutable or static members, functions, or what a
    // reference member refers to. The bit is only added here; one already set stays.
    if (member > 0 && member + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
        !(GET_PARA_STATE(edt, member) & (QV_VSTATE_mutable | QV_VSTATE_static | QV_VSTATE_function |
                                         QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        attr->exState |= QV_exSTA_const_object;
}
