/* operand_prefix.cpp - the prefix operators that the operand compiler
 * builds itself: ++ and -- (with the increment step that the postfix forms
 * share), address-of & and indirection *.
 *
 * An increment does not change the operand in place: the operand's address
 * code stays where it is (the expression reads the value there) and an
 * increment entry, a copy of that address code followed by inc/dec or
 * ainc/adec, goes to pre_plusMem (prefix, run before the expression) or to
 * the front of after_plusMem (postfix, run after it). Copying the address
 * code is only sound when running it twice has no effect, so an address
 * computed by code with calls or stores (f()->n++, a[g()]++) is first
 * stored into a temporary and the entry reads the temporary; a prefix
 * increment of such an operand is then done in place, since the entry could
 * not run before the code that fills the temporary.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/class/class.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Kind byte of an inc/dec entry: unsigned kinds count as the signed kind of
 * their width. */
static int increment_kind(int kind)
{
    switch (kind) {
    case QV_VAR_uchar: return QV_VAR_char;
    case QV_VAR_ushort: return QV_VAR_short;
    case QV_VAR_uint: return QV_VAR_int;
    case QV_VAR_uint64: return QV_VAR_int64;
    default: return kind;
    }
}

/* The operation bytes of an increment entry; their count. */
static int increment_operation(QVPP *edt, const QV_VAR_ATTR *attr, int dec, unsigned char *out)
{
    if (attr->varType == QV_VAR_address) {
        int step;
        if (attr->varStars >= 2 || attr->varBaseType == QV_VAR_func ||
            ((attr->varState & QV_VSTATE_elementptr) && !(attr->varState & QV_VSTATE_function)))
            step = 4;
        else if (attr->varBaseType == QV_VAR_array && attr->varArypos > 0 &&
                 attr->varArypos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
            step = QV_get_SIZE_pos(edt, attr->varArypos);
        else
            step = attr->varBaseSize;
        if (step != 1) {
            out[0] = out[5] = (unsigned char)(dec ? QV_CODE_adec : QV_CODE_ainc);
            QV_vm_set_int(out + 1, step);
            return 6;
        }
        out[0] = out[2] = (unsigned char)(dec ? QV_CODE_dec : QV_CODE_inc);
        out[1] = QV_VAR_int;
        return 3;
    }
    out[0] = out[2] = (unsigned char)(dec ? QV_CODE_dec : QV_CODE_inc);
    out[1] = (unsigned char)increment_kind(attr->varType);
    return 3;
}

/* Reports of step 4: const member functions, uninitialised locals, class
 * objects, functions and void pointers. They do not stop the step. */
static void check_increment_operand(QVPP *edt, QV_VAR_ATTR *attr, int opChar)
{
    if ((attr->exState & QV_exSTA_const_object) && !(attr->varState & QV_VSTATE_mutable))
        QV_compile_err(3490, edt, (intptr_t)attr, 0, 0, 0, QV_LINE_ERR);
    int rec = attr->varParapos;
    int valid = rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
    int classObject = attr->varType >= QV_VAR_struct && attr->varType <= QV_VAR_class;
    if (!valid || !IS_PARA_VAR_LOCAL(edt, rec) || IS_PARA_STATE(edt, rec, QV_VSTATE_valued) ||
        classObject) {
        if (classObject || (attr->varState & QV_VSTATE_function))
            QV_compile_err(2171, edt, (intptr_t)attr, opChar, opChar, 173, QV_LINE_ERR);
        else if (attr->varBaseType == QV_VAR_void && attr->varStars == 1)
            QV_compile_err(2036, edt, (intptr_t)attr, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    // An unvalued local: reported once, as a load would be (not inside loops
    // or unevaluated operands, where a load does not report either).
    if (!edt->for_cnt && !edt->decltype_val)
        QV_compile_err(4700, edt, rec, 3, 0, 0, QV_LINE_ERR);
    if (edt->nowr_warn == 0)
        SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
}

/* Class and enumeration operands: the operator function, or C2676. */
static int increment_through_operator(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *attr,
                                      int kind, int mark, int postfix, int dec)
{
    if (postfix) {
        int name = QV_operator_name(edt, dec ? QV_OPERATOR_after_dec : QV_OPERATOR_after_inc);
        int rightStart = code->cnt;
        QV_VAR_ATTR zero;
        int zeroKind = 0;
        memset(&zero, 0, sizeof zero);
        emit_zero_constant(edt, code, &zero, &zeroKind);
        int k = kind;
        if (name && resolve_overloaded_operator(edt, frame, code, name, mark, rightStart, attr, &k,
                                                &zero, zeroKind, 0, NULL, 0))
            return k;
        code->cnt = rightStart;
    }
    int name = QV_operator_name(edt, dec ? QV_OPERATOR_dec : QV_OPERATOR_inc);
    int k = kind;
    if (name && resolve_overloaded_operator(edt, frame, code, name, mark, code->cnt, attr, &k, NULL,
                                            0, 0, NULL, 0))
        return k;
    int ch = dec ? '-' : '+';
    if (name)
        QV_compile_err(2676, edt, (intptr_t)attr, name, 0, 1999, QV_LINE_ERR);
    else
        QV_compile_err(2676, edt, (intptr_t)attr, ch, ch, 0, QV_LINE_ERR);
    return kind;
}

int apply_increment_step(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *attr, int kind,
                         int mark, int postfix, int dec, int next)
{
    int opChar = dec ? '-' : '+';
    if (attr->varType == QV_VAR_none)
        return kind;
    if (!edt->forceflag && is_overloadable_operand(attr))
        return increment_through_operator(edt, code, frame, attr, kind, mark, postfix, dec);
    if (kind != QV_EXPIS_addr) {
        if (kind == QV_EXPIS_noval) {
            if (next != 0 || edt->lineErr == 0)
                report_syntax_char(edt, next, 123);
        }
        else
            QV_compile_err(2105, edt, opChar, opChar, 0, 0, QV_LINE_ERR);
        return kind;
    }
    if ((attr->varConst != 0 && count_const_pointer_levels(attr->varConst) == attr->varStars) ||
        (attr->varType == QV_VAR_array && attr->varStars == 0)) {
        QV_compile_err(2105, edt, opChar, opChar, 0, 0, QV_LINE_ERR);
        return kind;
    }
    check_increment_operand(edt, attr, opChar);

    // An address whose code has effects is computed once, into a temporary.
    int addrStart = mark;
    int inPlace = 0;
    if (!code_is_pure(code, mark)) {
        int temp = spill_int_to_temp(edt, code, frame);
        addrStart = code->cnt;
        emit_var_address(edt, code, temp);
        emit_op(edt, code, QV_CODE_iload);
        inPlace = !postfix;
    }
    QV_BUFFER *target = postfix ? &edt->after_plusMem : &edt->pre_plusMem;

    if (attr->varState & QV_VSTATE_bit) {
        // The value read stays: a discarded result pops it.
        edt->incdec_code_tail = -1;
        if (!inPlace) {
            compile_bitfield_incdec(edt, code, addrStart, frame, attr, kind, postfix, dec, target,
                                    postfix);
            return kind;
        }
        QV_BUFFER scratch;
        memset(&scratch, 0, sizeof scratch);
        compile_bitfield_incdec(edt, code, addrStart, frame, attr, kind, 0, dec, &scratch, 0);
        if (scratch.cnt > 0)
            insert_code_bytes(edt, code, addrStart, scratch.buf, scratch.cnt);
        free(scratch.buf);
        return kind;
    }

    // The entry: the address code, then the operation.
    int n = code->cnt - addrStart;
    unsigned char local[128];
    unsigned char *entry = n + 6 <= (int)sizeof local ? local : (unsigned char *)malloc((size_t)n + 6);
    if (entry == NULL) {
        report_out_of_memory(edt, 20111);
        return kind;
    }
    memcpy(entry, code->buf + addrStart, (size_t)n);
    int len = n + increment_operation(edt, attr, dec, entry + n);
    if (inPlace) {
        // Increment now, then read the operand again.
        emit_code_bytes(edt, code, entry, len);
        addrStart = code->cnt;
        emit_code_bytes(edt, code, entry, n);
    } else {
        append_deferred_code(edt, target, entry, len, postfix);
    }
    if (entry != local)
        free(entry);
    edt->incdec_code_head = addrStart;
    edt->incdec_code_tail = code->cnt;
    return kind;
}

int compile_prefix_incdec(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int dec)
{
    (void)st;
    int p = *pos + 2;
    int mark = code->cnt;
    int errors = edt->lineErr;
    int kind = compile_operand(edt, code, tokens, &p, end, frame, attr);
    unsigned char c;
    peek_token(tokens, p, end, &c);
    // An operand that failed has been reported: no l-value complaint about
    // it follows (a run of -- over it gives one diagnostic).
    if (kind == QV_EXPIS_addr || edt->lineErr == errors)
        kind = apply_increment_step(edt, code, frame, attr, kind, mark, 0, dec, c);
    *pos = p;
    return kind;
}

/* ------------------------------------------------------------------------
 * Address-of
 */
/* A name written with a class qualifier: [::] name :: ... */
static int qualified_name_ahead(const unsigned char *tokens, int p, int end)
{
    unsigned char c;
    p = peek_token(tokens, p, end, &c);
    if (chars_at(tokens, p, end, ':', ':'))
        p = peek_token(tokens, p + 2, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
        return 0;
    p = peek_token(tokens, p + 5, end, &c);
    return chars_at(tokens, p, end, ':', ':');
}

/* The value of `&C::f` for a virtual f: no code address (those lie at
 * 0x10000 and above) but the slot's place, (offset of the table-holding
 * base in C) << 8 | (slot + 1), which a call through it looks up in the
 * object's table. 0 when it does not fit or the table lies in a virtual
 * base (the value is then a thunk's address, see vcall_thunks.cpp). */
static int virtual_member_code(QVPP *edt, int cls, int func)
{
    int slot = -1;
    int intro = find_vtable_slot(edt, cls, func, &slot);
    if (intro <= 0 || slot < 0 || slot > 254)
        return 0;
    int offset = 0;
    if (intro != cls) {
        if (find_virtual_base_index(edt, cls, intro) > 0)
            return 0;
        offset = get_base_offset(edt, cls, intro, 0, NULL);
    }
    if (offset < 0 || offset > 255)
        return 0;
    return offset << 8 | (slot + 1);
}

/* &K::m: a pointer to member. Returns the result kind, or -1 when the name
 * is no non-static member (the operand is then compiled as usual). */
static int compile_member_pointer(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                  int end, QV_VAR_ATTR *attr)
{
    int line = edt->lineNo;
    int q = *pos;
    unsigned char next = 0;
    int rec = resolve_qualified_name(edt, tokens, &q, end, &next, QNAME_PLAIN, 0);
    unsigned char c;
    int after = peek_token(tokens, q, end, &c);
    if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt || c == '(') {
        edt->lineNo = line;
        return -1;
    }
    int cls = QV_Get_STRUCT_parent(edt, rec);
    int kind = QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char);
    if (cls <= 0 || IS_PARA_STATE(edt, rec, QV_VSTATE_static) || kind == QV_VAR_typedef) {
        edt->lineNo = line;
        return -1;
    }
    (void)after;
    /* A member function template is instantiated for the wanted type. */
    int functionTemplate = kind == QV_VAR_template &&
                           QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC;
    if (edt->reload_func_pos && (IS_PARA_STATE(edt, rec, QV_VSTATE_function) || functionTemplate) &&
        select_overload_for_function_type(edt, &rec, tokens, &q, end))
        kind = QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char);
    QV_compile_parapos_to_pattr(edt, rec, attr);
    *pos = q;
    if (IS_PARA_STATE(edt, rec, QV_VSTATE_function)) {
        attr->varfStars = 2;
        if (IS_PARA_STATE(edt, rec, QV_VSTATE_virtual)) {
            int v = virtual_member_code(edt, cls, rec);
            if (v != 0) {
                emit_op_int(edt, code, QV_CODE_ipush, v);
                attr->vInt = v;
                return QV_EXPIS_val;
            }
            /* A place the small value cannot hold: the address of a thunk
             * that makes the call through the object's table (x86 code,
             * which a VM build cannot enter). */
            int thunk = edt->vm_flag ? -1 : vcall_thunk(edt, cls, rec);
            if (thunk < 0) {
                report_unsupported(edt, "pointer to virtual member function", 50);
                emit_op_int(edt, code, QV_CODE_ipush, 0);
            } else {
                emit_op_int(edt, code, QV_CODE_globalpush, thunk);
            }
            attr->vInt = 0;
            return QV_EXPIS_val;
        }
        emit_op_int(edt, code, QV_CODE_funcpush, QV_compile_get_defpos(edt, rec));
        return QV_EXPIS_val;
    }
    if (kind == QV_VAR_template) {
        attr->varState |= QV_VSTATE_elementptr;
        return QV_EXPIS_val;
    }
    /* The member's offset plus 1, so that no member is the null member
     * pointer 0; `C::*` is one pointer level above the member. */
    attr->vInt = (int)(GET_PARA_VALUE(edt, rec) & ~QV_ISVAR_CLASS) + 1;
    attr->vIntHigh = 0;
    attr->varParentpos = cls;
    attr->varState = (attr->varState & ~(QV_VSTATE_refvar | QV_VSTATE_2refvar)) | QV_VSTATE_elementptr;
    attr->varStars++;
    attr->varType = QV_VAR_address;
    attr->varParapos = 0;
    attr->exp_type = QV_EXPIS_const;
    emit_op_int(edt, code, QV_CODE_ipush, attr->vInt);
    return QV_EXPIS_const;
}

int compile_address_of(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st)
{
    (void)st;
    unsigned char c;
    int p = next_token(edt, tokens, *pos + 1, end, &c);
    if (qualified_name_ahead(tokens, p, end)) {
        int q = p;
        int r = compile_member_pointer(edt, code, tokens, &q, end, attr);
        if (r >= 0) {
            *pos = q;
            return r;
        }
    }
    int mark = code->cnt;
    if (edt->elementptr_flag < 255)
        edt->elementptr_flag++;
    int kind = compile_operand(edt, code, tokens, &p, end, frame, attr);
    if (edt->elementptr_flag > 0)
        edt->elementptr_flag--;
    *pos = p;
    if (attr->varType == QV_VAR_none)
        return kind;
    if (kind == QV_EXPIS_noval && code->cnt == mark) {
        // Nothing to take the address of; at the end of an input that
        // already failed the report would only repeat it.
        if (p < end || edt->lineErr == 0)
            QV_compile_err(2102, edt, 0, 2, 0, 0, QV_LINE_ERR);
        return kind;
    }
    if (is_overloadable_operand(attr)) {
        int name = QV_operator_name(edt, QV_OPERATOR_addr);
        int k = kind;
        if (name && resolve_overloaded_operator(edt, frame, code, name, mark, code->cnt, attr, &k,
                                                NULL, 0, 0, NULL, 0))
            return k;
    }
    if (attr->varType == QV_VAR_typedef) {
        QV_compile_err(2275, edt, (intptr_t)attr, 0, 3, 0, QV_LINE_ERR);
        return kind;
    }
    if (attr->varState & QV_VSTATE_function) {
        attr->varfStars = 1;
        kind = QV_EXPIS_val;
    } else {
        int rec = attr->varParapos;
        int functionKind = attr->varBaseType == QV_VAR_func;
        if (rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
            mark_record_valued(edt, rec);
            if ((IS_PARA_VAR_LOCAL(edt, rec) || IS_PARA_VAR_ARG(edt, rec)) &&
                QV_VAR_FIELD(edt, rec, VAR_STARpos, unsigned char) == attr->varStars)
                attr->exState |= QV_exSTA_is_local_addr;
        }
        if (kind != QV_EXPIS_addr && !functionKind)
            QV_compile_err(2102, edt, rec, 2, 0, 0, QV_LINE_ERR);
        if (!(functionKind && (attr->exState & QV_exSTA_ret_fr_func))) {
            if (attr->varStars < 255)
                attr->varStars++;
            attr->varType = QV_VAR_address;
            attr->exp_type = 2;
            kind = QV_EXPIS_val;
        }
    }
    // The address of a member of a constant pointer is a constant:
    // &((S *)0)->m is the offset of m.
    int value = 0;
    if (code->cnt - mark == ICODE_SIZE && last_instruction_is(code, mark, QV_CODE_ipush, &value)) {
        attr->vInt = value;
        attr->vIntHigh = 0;
        attr->exp_type = QV_EXPIS_const;
        kind = QV_EXPIS_const;
    }
    return kind;
}

/* ------------------------------------------------------------------------
 * Indirection
 */
int compile_indirection(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st)
{
    (void)st;
    unsigned char c = '*';
    int p = *pos;
    int n = 0;
    while (c == '*' && !chars_at(tokens, p, end, '*', '=')) {
        n++;
        p = next_token(edt, tokens, p + 1, end, &c);
    }
    int mark = code->cnt;
    int kind = compile_operand(edt, code, tokens, &p, end, frame, attr);
    *pos = p;
    if (attr->varType == QV_VAR_none)
        return kind;
    if (kind == QV_EXPIS_noval && code->cnt == mark) {
        if (p < end || edt->lineErr == 0)
            report_syntax_token(edt, tokens, p, end, 30);
        return QV_EXPIS_noval;
    }
    unsigned int refs = QV_VSTATE_refvar | QV_VSTATE_2refvar;
    if ((attr->varState & refs) && !(attr->varState & QV_VSTATE_function) && attr->varStars > 0) {
        attr->varStars--;
        attr->varState &= ~refs;
        if (attr->varStars == 0)
            attr->varType = attr->varBaseType;
        kind = QV_EXPIS_addr;
    }
    if (attr->varType == QV_VAR_typedef) {
        QV_compile_err(2275, edt, (intptr_t)attr, 0, 5, 0, QV_LINE_ERR);
        return kind;
    }
    if (attr->varState & QV_VSTATE_function)
        return kind;
    if (attr->varBaseType == QV_VAR_func) {
        int limit = (attr->varState & QV_VSTATE_elementptr) ? attr->varStars : attr->varStars - 1;
        if (n > limit)
            n = limit > 0 ? limit : 0;
    }
    for (int i = 0; i < n; i++) {
        if (is_overloadable_operand(attr)) {
            int star = QV_operator_name(edt, QV_OPERATOR_star);
            int k = kind;
            if (star && resolve_overloaded_operator(edt, frame, code, star, mark, code->cnt, attr, &k,
                                                    NULL, 0, 0, NULL, 0)) {
                kind = k;
                continue;
            }
            int force = QV_operator_name(edt, QV_OPERATOR_force);
            if (force)
                resolve_overloaded_operator(edt, frame, code, force, mark, code->cnt, attr, &kind,
                                            NULL, 0, 0, NULL, 0);
        }
        if (attr->varConst != 0)
            drop_const_level(attr);
        if (attr->varStars > 0) {
            if (attr->varState & refs) {
                QV_compile_err(2100, edt, attr->varParapos, 11, 0, 0, QV_LINE_ERR);
                attr->varState &= ~refs;
            }
            if (kind == QV_EXPIS_addr)
                load_lvalue(edt, attr, code);
            attr->exState &= ~QV_exSTA_const_object;
            attr->varStars--;
            if (attr->varStars == 0) {
                attr->varConst = 0;
                attr->varType = attr->varBaseType;
            } else {
                attr->varType = QV_VAR_address;
            }
            kind = QV_EXPIS_addr;
            if (attr->varType != QV_VAR_void)
                continue;
        } else if (attr->varType == QV_VAR_array) {
            step_into_array(edt, attr);
            kind = QV_EXPIS_addr;
            continue;
        }
        if (kind == QV_EXPIS_noval && code->cnt == mark)
            report_syntax_token(edt, tokens, p, end, 30);
        else
            QV_compile_err(2100, edt, attr->varParapos, 22, 0, 0, QV_LINE_ERR);
        kind = QV_EXPIS_addr;
        break;
    }
    return kind;
}
