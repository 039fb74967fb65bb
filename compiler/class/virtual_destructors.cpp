/* virtual_destructors.cpp - destructors called through the table of the
 * object.
 *
 * A virtual destructor returns the address of the complete object (its
 * `this`) in eax: the final overrider is always the destructor of the
 * object's own class, so `delete` through a pointer to any base frees the
 * block from its start.
 *
 * One destructor serves every table of its class. Called through the table
 * of a base at a nonzero offset it gets that base's address; its prologue
 * compares the table pointer there with the class's own tables and moves
 * `this` back to the object. A direct call passes the object itself, whose
 * first table pointer is never one of those tables.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/lifetime.h"
#include "compiler/expr/emit.h"

/* Table pointers of one object whose tables hold the same destructor. */
#define DESTRUCTOR_TABLES_MAX 32

void emit_destructor_this(QVPP *edt, QV_BUFFER *code, int destructor, int thisVar)
{
    if (!cls_record_ok(edt, destructor) || !IS_PARA_STATE(edt, destructor, QV_VSTATE_virtual))
        return;
    int offsets[DESTRUCTOR_TABLES_MAX], tables[DESTRUCTOR_TABLES_MAX];
    int n = find_function_tables(edt, QV_Get_STRUCT_parent(edt, destructor), destructor, offsets,
                                 tables, DESTRUCTOR_TABLES_MAX);
    for (int i = 0; i < n; i++) {
        /* if (*(void **)this == table i) this -= offset i */
        emit_var_address(edt, code, thisVar);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_iload);
        emit_op_int(edt, code, QV_CODE_globalpush, tables[i]);
        emit_op(edt, code, QV_CODE_icmpne);
        int skip = emit_op_int(edt, code, QV_CODE_je, 0);
        emit_var_address(edt, code, thisVar);
        emit_op(edt, code, QV_CODE_iload);
        emit_add_constant(edt, code, -offsets[i]);
        emit_store_int_to_var(edt, code, thisVar);
        if (skip >= 0)
            patch_jump(code, skip, code->cnt);
    }
}

int find_virtual_destructor(QVPP *edt, int classRecord)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls || !IS_PARA_STATE(edt, cls, QV_VSTATE_destructor) ||
        QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) == 0)
        return 0;
    int holder = cls;
    int dtor = find_class_member(edt, &holder, QV_KEYW_DESTRUCTOR, 0, 1);
    if (!cls_record_ok(edt, dtor) || !IS_PARA_STATE(edt, dtor, QV_VSTATE_virtual))
        return 0;
    int slot = -1;
    return find_vtable_slot(edt, cls, dtor, &slot) > 0 && slot >= 0 ? dtor : 0;
}

void emit_virtual_destructor_call(QVPP *edt, QV_BUFFER *code, int classRecord, int destructor)
{
    int cls = cls_class_of(edt, classRecord);
    SET_PARA_STATE(edt, destructor, QV_VSTATE_referenced);
    emit_virtual_call(edt, code, destructor, cls, cls);
    QV_VAR_ATTR result;
    memset(&result, 0, sizeof result);
    result.varType = result.varBaseType = QV_VAR_int;
    result.varBaseSize = 4;
    result.varParapos = destructor;
    emit_call(edt, code, takes_this_on_stack(edt, destructor) ? 4 : 0, -1, 0, 0, &result, 0, 0);
}

void emit_destructor_return(QVPP *edt, QV_BUFFER *code, int destructor)
{
    if (!cls_record_ok(edt, destructor) || !IS_PARA_STATE(edt, destructor, QV_VSTATE_virtual))
        return;
    push_current_this(edt, code, 0);
    emit_op(edt, code, QV_CODE_ret4);
}
