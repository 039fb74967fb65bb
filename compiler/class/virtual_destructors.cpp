/* virtual_destructors.cpp - destructors called through the table of the
 * object, and the `this` adjustment of functions whose slot lies in the
 * table of a base subobject at a nonzero offset.
 *
 * A virtual destructor returns the address of the complete object (its
 * `this`) in eax: the final overrider is always the destructor of the
 * object's own class, so `delete` through a pointer to any base frees the
 * block from its start.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/lifetime.h"
#include "compiler/expr/emit.h"

int virtual_this_adjust(QVPP *edt, int funcRecord)
{
    if (!cls_record_ok(edt, funcRecord) || !IS_PARA_STATE(edt, funcRecord, QV_VSTATE_virtual))
        return 0;
    int cls = cls_class_of(edt, QV_Get_STRUCT_parent(edt, funcRecord));
    if (!cls || !IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_base))
        return 0;
    int slot = 0;
    int holder = find_vtable_slot(edt, cls, funcRecord, &slot);
    return holder > 0 && holder != cls ? get_base_offset(edt, cls, holder, 0, NULL) : 0;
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
