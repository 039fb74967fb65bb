/* member_pointers.cpp - the member-pointer operators .* and ->*, the
 * first step of the multiplicative level, and the member class of a
 * function's member-pointer result.
 *
 * A pointer to a data member holds the member's offset in its class plus
 * 1 (0 is the null member pointer); one to a member function holds the
 * function's address, or for a virtual function the place of its slot
 * (below 0x10000, where no code lies). Both count their `C::*` as one
 * pointer level, which the operator takes off. The object's address (the
 * left operand, loaded for ->*) is moved to the member pointer's class
 * first when that is one of its bases; then a data member is the object's
 * address plus the offset, and a member function gets the object as its
 * object register and the address as the value that the call that follows
 * calls (a slot is looked up in the object's table first).
 */
#include <string.h>
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"
#include "compiler/decl/declarator.h"
#include "compiler/driver/preprocessor.h"

enum { LOC_LOOKUP_OUTSIDE = 51 };

static int byte_at(const unsigned char *t, int p, int end) { return p >= 0 && p < end ? t[p] : 0; }

/* 1 for a member pointer to a function, also the address `&C::f` itself. */
static int is_function_member(const QV_VAR_ATTR *a)
{
    return lv_is_function(a) || a->varfStars == 2 || a->varBaseType == QV_VAR_func;
}

/* `&C::f` written as the right operand: the member-function pointer of
 * its type. */
static void take_function_address(QVPP *edt, QV_VAR_ATTR *member)
{
    QV_VAR_ATTR f = *member;
    int parent = member->varParentpos;
    if (parent <= 0 && member->varParapos > 0)
        parent = QV_Get_STRUCT_parent(edt, member->varParapos);
    int type = make_derived_type(edt, &f, 0, 0);
    memset(member, 0, sizeof *member);
    member->varType = QV_VAR_address;
    member->varBaseType = QV_VAR_func;
    member->varStars = 1;
    member->varArypos = type;
    member->varParentpos = parent;
    member->varState = QV_VSTATE_elementptr | (f.varState & (QV_VSTATE_stdcall | QV_VSTATE_fastcall));
}

/* The member's own type after .*: one level less, its full size. */
static void drop_member_level(QVPP *edt, QV_VAR_ATTR *a)
{
    if (a->varStars > 0)
        a->varStars--;
    a->varType = a->varStars > 0 ? (unsigned char)QV_VAR_address : a->varBaseType;
    if (a->varBaseType != QV_VAR_func && a->varBaseType != QV_VAR_array) {
        QV_VAR_ATTR b = *a;
        b.varState &= ~QV_VSTATE_elementptr;
        b.varStars = 0;
        b.varType = b.varBaseType;
        int align = 0;
        int size = type_size_align(edt, &b, 0, &align);
        if (size > 0)
            a->varBaseSize = size;
    }
}

/* 1 when objects of cls carry a virtual-function table. */
static int class_has_table(QVPP *edt, int cls)
{
    return cls > 0 && cls + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
           QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) != 0;
}

/* A member-function pointer (temporary `value`) that holds a virtual
 * function's slot, (base offset) << 8 | (slot + 1), below 0x10000, where no
 * code lies: the object (temporary `object`) moves to the base that holds
 * the table, the function is read from its slot and the object moves on to
 * the overrider's subobject by the adjustment kept beside the slot, as a
 * virtual call does. A code address or null is left as it is. */
static void emit_virtual_lookup(QVPP *edt, QV_BUFFER *code, int object, int value)
{
    int plain = emit_variable_test_jump(edt, code, value, 0xFFFF, QV_CODE_uicmpgt);
    int null = emit_variable_test_jump(edt, code, value, 0, QV_CODE_icmpeq);
    emit_load_int_from_var(edt, code, object);
    emit_load_int_from_var(edt, code, value);
    emit_op_int(edt, code, QV_CODE_ipush, 8);
    emit_op(edt, code, QV_CODE_uishr);
    emit_op(edt, code, QV_CODE_iadd);
    emit_store_int_to_var(edt, code, object);
    /* value becomes the slot's byte offset */
    emit_load_int_from_var(edt, code, value);
    emit_op_int(edt, code, QV_CODE_ipush, 0xFF);
    emit_op(edt, code, QV_CODE_iand);
    emit_add_constant(edt, code, -1);
    emit_op_int(edt, code, QV_CODE_ipush, 4);
    emit_op(edt, code, QV_CODE_imul);
    emit_store_int_to_var(edt, code, value);
    /* object -= table[-12 - slot bytes], then value = table[slot] */
    emit_load_int_from_var(edt, code, object);
    emit_load_int_from_var(edt, code, object);
    emit_op(edt, code, QV_CODE_iload);
    emit_add_constant(edt, code, -12);
    emit_load_int_from_var(edt, code, value);
    emit_op(edt, code, QV_CODE_isub);
    emit_op(edt, code, QV_CODE_iload);
    emit_op(edt, code, QV_CODE_isub);
    emit_load_int_from_var(edt, code, object);
    emit_op(edt, code, QV_CODE_iload);
    emit_load_int_from_var(edt, code, value);
    emit_op(edt, code, QV_CODE_iadd);
    emit_op(edt, code, QV_CODE_iload);
    emit_store_int_to_var(edt, code, value);
    emit_store_int_to_var(edt, code, object);
    patch_jump_here(code, plain);
    patch_jump_here(code, null);
}

/* `o->*pm` on a class object o: its conversion function to a pointer to
 * pm's class, when the right operand is a member pointer. 1 when made
 * (attr is then that pointer). */
static int convert_object_to_pointer(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int pos,
                                     int end, int *frame, int mark, QV_VAR_ATTR *attr, int *kind)
{
    QV_VAR_ATTR probe;
    memset(&probe, 0, sizeof probe);
    int line = edt->lineNo;
    int q = pos;
    QV_compile_get_const_var(edt, tokens, &q, end, &probe, 1);
    edt->lineNo = line;
    if (!(lv_is_member_pointer(&probe) || (lv_is_function(&probe) && probe.varfStars == 2)) ||
        probe.varParentpos <= 0)
        return 0;
    int cls = canonical_class(edt, probe.varParentpos);
    QV_VAR_ATTR target;
    memset(&target, 0, sizeof target);
    target.varType = QV_VAR_address;
    target.varBaseType = QV_var_head(edt, cls)->baseType;
    target.varStars = 1;
    target.varStructpos = cls;
    target.varBaseSize = QV_get_SIZE_pos(edt, cls);
    return resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force), mark,
                                       code->cnt, attr, kind, &target, QV_EXPIS_val, 0, NULL, -1);
}

int compile_member_pointer_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr)
{
    int leftStart = code->cnt;
    int kind = compile_operand(edt, code, tokens, pos, end, frame, attr);
    unsigned char uu = 0;
    *pos = sget_nextchar_fast(edt, tokens, *pos, end, &uu);
    int p = *pos;
    int arrow;
    if (byte_at(tokens, p, end) == '.' && byte_at(tokens, p + 1, end) == '*')
        arrow = 0;
    else if (byte_at(tokens, p, end) == '-' && byte_at(tokens, p + 1, end) == '>' &&
             byte_at(tokens, p + 2, end) == '*')
        arrow = 1;
    else
        return kind;
    *pos = p + (arrow ? 3 : 2);
    const char *text = arrow ? "->*" : ".*";
    if (kind == QV_EXPIS_noval) {
        QV_compile_err(2059, edt, (intptr_t)text, 0, 0, 1183, QV_LINE_ERR);
        return compile_operand(edt, code, tokens, pos, end, frame, attr);
    }
    if (lv_is_reference(attr))
        dereference_one_level(edt, code, attr, &kind);
    if (arrow && attr->varStars == 0 && lv_is_class_kind(attr->varBaseType) && !lv_is_function(attr) &&
        convert_object_to_pointer(edt, code, tokens, *pos, end, frame, leftStart, attr, &kind) &&
        lv_is_reference(attr))
        dereference_one_level(edt, code, attr, &kind);
    if (arrow && kind == QV_EXPIS_addr) {
        load_lvalue(edt, attr, code);
        kind = QV_EXPIS_val;
    }
    int objectEnd = code->cnt;
    int bad = lv_is_function(attr) || !lv_is_class_kind(attr->varBaseType) ||
              (arrow ? attr->varStars != 1 : attr->varStars != 0);
    QV_VAR_ATTR member;
    memset(&member, 0, sizeof member);
    if (bad) {
        if (arrow)
            QV_compile_err(2296, edt, (intptr_t)attr, '-', '>', '*', QV_LINE_ERR);
        else
            QV_compile_err(2296, edt, (intptr_t)attr, QV_OP_DOT_STAR, 0, 0, QV_LINE_ERR);
        int mkind = compile_operand(edt, code, tokens, pos, end, frame, &member);
        if (lv_is_member_pointer(&member) && !is_function_member(&member)) {
            drop_member_level(edt, &member);
            member.varState &= ~QV_VSTATE_elementptr;
            mkind = QV_EXPIS_addr;
        }
        member.varState &= ~QV_VSTATE_elementptr;
        *attr = member;
        return mkind;
    }
    int mkind = compile_operand(edt, code, tokens, pos, end, frame, &member);
    if (mkind == QV_EXPIS_addr) {
        load_lvalue(edt, &member, code);
        mkind = QV_EXPIS_val;
    }
    if (mkind == QV_EXPIS_noval) {
        QV_compile_err(2059, edt, (intptr_t)text, 0, 0, 1183, QV_LINE_ERR);
        return kind;
    }
    if (!lv_is_member_pointer(&member) && lv_is_function(&member) && member.varfStars == 2)
        take_function_address(edt, &member);
    if (!lv_is_member_pointer(&member)) {
        QV_compile_err(2297, edt, (intptr_t)&member, QV_OP_DOT_STAR, 0, 0, QV_LINE_ERR);
        *attr = member;
        return mkind;
    }
    int objectClass = canonical_class(edt, attr->varStructpos);
    int memberClass = canonical_class(edt, member.varParentpos);
    if (objectClass != memberClass && !has_base_path(edt, objectClass, memberClass, NULL)) {
        QV_compile_err(2440, edt, (intptr_t)&member, (intptr_t)attr, QV_OP_DOT_STAR, 526,
                       QV_LINE_ERR);
        memberClass = objectClass;
    }
    member.varConst = 0;
    int isFunction = is_function_member(&member);
    /* The convention of a member-function pointer variable lies in its
     * function type: `this` goes on the stack for stdcall and fastcall. */
    if (isFunction && member.varBaseType == QV_VAR_func && member.varArypos > 0 &&
        member.varArypos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
        member.varState |= QV_var_head(edt, member.varArypos)->state & (QV_VSTATE_stdcall | QV_VSTATE_fastcall);

    /* The object moves to the member's class, then (for a member
     * function) becomes the object register. */
    CODE_SAVE saved;
    if (!save_code_tail(edt, code, objectEnd, &saved))
        return kind;
    if (objectClass != memberClass) {
        QV_VAR_ATTR from = *attr, to = *attr;
        from.varStars = to.varStars = 1;
        from.varType = to.varType = QV_VAR_address;
        from.varState = to.varState = 0;
        to.varStructpos = memberClass;
        emit_base_pointer_adjust(edt, code, &from, &to, frame);
    }
    int lookup = isFunction && class_has_table(edt, memberClass);
    int viaTemps = isFunction && frame != NULL;
    int object = 0, value = 0;
    if (lookup && frame == NULL) {
        report_unsupported(edt, "member function pointer call outside a function", LOC_LOOKUP_OUTSIDE);
        release_code_save(&saved);
        return kind;
    }
    if (viaTemps) {
        /* The object and the pointer go through temporaries: the pointer's
         * code may call a function, which leaves ecx undefined, and a
         * virtual function's slot is looked up in the object's table. */
        object = alloc_local_temp(edt, frame, 4);
        value = alloc_local_temp(edt, frame, 4);
        emit_store_int_to_var(edt, code, object);
        restore_code_tail(edt, code, &saved);
        emit_store_int_to_var(edt, code, value);
        if (lookup)
            emit_virtual_lookup(edt, code, object, value);
        emit_load_int_from_var(edt, code, object);
    }
    if (isFunction) {
        emit_op(edt, code, QV_CODE_popecx);
        if (member.varState & (QV_VSTATE_stdcall | QV_VSTATE_fastcall)) {
            unsigned char arg[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
            emit_op_int(edt, code, QV_CODE_pushecx, 0);
            lv_insert(edt, code, code->cnt, arg, 3);
        }
    }
    if (viaTemps)
        emit_load_int_from_var(edt, code, value);
    else
        restore_code_tail(edt, code, &saved);
    drop_member_level(edt, &member);
    if (!isFunction) {
        /* A data member: the object's address plus the member's offset
         * (the member pointer holds the offset plus 1). */
        member.varState &= ~QV_VSTATE_elementptr;
        lv_op(edt, code, QV_CODE_iadd);
        emit_add_constant(edt, code, -1);
        member.varParapos = 0;
        member.exp_type = QV_EXPIS_addr;
        *attr = member;
        return QV_EXPIS_addr;
    }
    *attr = member;
    return QV_EXPIS_val;
}

int member_result_class(QVPP *edt, int func)
{
    if (func <= 0 || func + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, func);
    int r = h->funcRet;
    if (!(h->state & QV_VSTATE_function) || !(h->state & QV_VSTATE_elementptr) ||
        r <= 0 || r + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    if (h->baseType == QV_VAR_array) {
        /* a member-array pointer result: its hidden typedef record */
        const VAR_HEAD *t = QV_var_head(edt, r);
        return (t->state & QV_VSTATE_elementptr) && !(t->state & QV_VSTATE_function) &&
               t->type == QV_VAR_typedef ? t->structParent : 0;
    }
    if (h->baseType != QV_VAR_func)
        return r;
    /* a member-function pointer result: the function type marked as one
     * of the class's members */
    const VAR_HEAD *t = QV_var_head(edt, r);
    return (t->state & QV_VSTATE_elementptr) ? t->structParent : 0;
}

void take_member_result(QVPP *edt, QV_VAR_ATTR *attr, int func)
{
    int cls = member_result_class(edt, func);
    if (cls == 0) {
        attr->varState &= ~QV_VSTATE_elementptr;
        return;
    }
    attr->varState |= QV_VSTATE_elementptr;
    attr->varParentpos = cls;
    if (attr->varBaseType == QV_VAR_array) {
        /* the array type behind the hidden typedef record */
        int kept = QV_var_head(edt, func)->funcRet;
        attr->varArypos = QV_var_head(edt, kept)->funcRet;
        return;
    }
    if (attr->varBaseType != QV_VAR_func) {
        attr->varArypos = 0;
        return;
    }
    /* the plain function type, as member-function pointers carry it */
    int marked = QV_var_head(edt, func)->funcRet;
    QV_VAR_ATTR a;
    QV_compile_parapos_to_pattr(edt, marked, &a);
    a.varState &= ~(QV_VSTATE_function | QV_VSTATE_elementptr);
    a.varParentpos = 0;
    int plain = find_cached_derived_type(edt, &a, marked + VAR_HEAD_SIZE, QV_var_head(edt, marked)->exdataLen);
    if (plain > 0)
        attr->varArypos = plain;
}
