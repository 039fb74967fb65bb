/* dynamic_cast_check.cpp - the run-time check of a dynamic_cast down or
 * across a class hierarchy.
 *
 * The object is found through one of its virtual-function table pointers:
 * the words before the table's slot 0 give the distance from that pointer
 * to the start of the complete object (table[-2]) and the complete class's
 * descriptor (table[-1]: n, then n pairs {class record, offset}). The check
 * looks the operand's class up in the descriptor (a base that is not public
 * gives the null pointer), then the target class (missing, ambiguous or not
 * public: the null pointer). A cast to void * gives the complete object. A
 * null operand stays null. Values that cross the jumps are kept in local
 * temporaries.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/pending.h"

enum { LOC_NOT_POLYMORPHIC = 33130, LOC_CAST_TARGET = 33131 };
#define MSG_TYPE_CAST 6007     /* "type cast", the subject of C2440 */

/* count = the offset the descriptor of the table in `table` gives for the
 * class record id: -1 ambiguous, -2 not public, -3 not listed. */
static void emit_descriptor_lookup(QVPP *edt, QV_BUFFER *code, int table, int entry, int count, int id)
{
    emit_load_int_from_var(edt, code, table);
    emit_add_constant(edt, code, -4);
    emit_op(edt, code, QV_CODE_iload);
    emit_store_int_to_var(edt, code, entry);
    emit_load_int_from_var(edt, code, entry);
    emit_op(edt, code, QV_CODE_iload);
    emit_store_int_to_var(edt, code, count);
    int loop = code->cnt;
    int none = emit_variable_test_jump(edt, code, count, 0, QV_CODE_icmple);
    emit_load_int_from_var(edt, code, count);
    emit_add_constant(edt, code, -1);
    emit_store_int_to_var(edt, code, count);
    emit_load_int_from_var(edt, code, entry);
    emit_add_constant(edt, code, 4);
    emit_store_int_to_var(edt, code, entry);
    emit_load_int_from_var(edt, code, entry);
    emit_op(edt, code, QV_CODE_iload);
    emit_op_int(edt, code, QV_CODE_ipush, id);
    emit_op(edt, code, QV_CODE_icmpeq);
    int hit = emit_op_int(edt, code, QV_CODE_je, 0);
    emit_load_int_from_var(edt, code, entry);
    emit_add_constant(edt, code, 4);
    emit_store_int_to_var(edt, code, entry);
    int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
    if (back >= 0)
        patch_jump(code, back, loop);
    patch_jump_here(code, none);
    emit_op_int(edt, code, QV_CODE_ipush, -3);
    emit_store_int_to_var(edt, code, count);
    int done = emit_op_int(edt, code, QV_CODE_jmp, 0);
    patch_jump_here(code, hit);
    emit_load_int_from_var(edt, code, entry);
    emit_add_constant(edt, code, 4);
    emit_op(edt, code, QV_CODE_iload);
    emit_store_int_to_var(edt, code, count);
    patch_jump_here(code, done);
}

void emit_dynamic_cast_check(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *value,
                             QV_VAR_ATTR *target)
{
    int from = value->varStructpos > 0 ? cls_class_of(edt, value->varStructpos) : 0;
    int to = target->varStructpos > 0 ? cls_class_of(edt, target->varStructpos) : 0;
    int toVoid = !to && target->varBaseType == QV_VAR_void && target->varStars == 1;
    if (!from || (!to && !toVoid) || frame == NULL) {
        QV_compile_err(2440, edt, (intptr_t)value, (intptr_t)target, MSG_TYPE_CAST, LOC_CAST_TARGET, QV_LINE_ERR);
        return;
    }
    int container = 0;
    int at = find_table_pointer(edt, from, &container);
    if (at < 0) {
        /* Only an object with a virtual-function table knows its class. */
        QV_compile_err(2440, edt, (intptr_t)value, (intptr_t)target, MSG_TYPE_CAST, LOC_NOT_POLYMORPHIC,
                       QV_LINE_ERR);
        return;
    }
    int object = alloc_local_temp(edt, frame, 4);
    int result = alloc_local_temp(edt, frame, 4);
    int table = alloc_local_temp(edt, frame, 4);
    int entry = alloc_local_temp(edt, frame, 4);
    int count = alloc_local_temp(edt, frame, 4);
    emit_store_int_to_var(edt, code, object);
    emit_op_int(edt, code, QV_CODE_ipush, 0);
    emit_store_int_to_var(edt, code, result);
    int isNull = emit_variable_test_jump(edt, code, object, 0, QV_CODE_icmpeq);
    if (container) {
        emit_load_int_from_var(edt, code, object);
        emit_virtual_base_adjust(edt, from, code, find_virtual_base_index(edt, from, container), container,
                                 frame);
        emit_store_int_to_var(edt, code, object);
    }
    // object = address of the table pointer; table = its value
    emit_load_int_from_var(edt, code, object);
    if (at)
        emit_add_constant(edt, code, at);
    emit_store_int_to_var(edt, code, object);
    emit_load_int_from_var(edt, code, object);
    emit_op(edt, code, QV_CODE_iload);
    emit_store_int_to_var(edt, code, table);
    // object = start of the complete object
    emit_load_int_from_var(edt, code, object);
    emit_load_int_from_var(edt, code, table);
    emit_add_constant(edt, code, -8);
    emit_op(edt, code, QV_CODE_iload);
    emit_op(edt, code, QV_CODE_iadd);
    emit_store_int_to_var(edt, code, object);
    if (toVoid) {
        emit_load_int_from_var(edt, code, object);
        emit_store_int_to_var(edt, code, result);
        patch_jump_here(code, isNull);
        emit_load_int_from_var(edt, code, result);
        return;
    }
    // The operand must be a public base of the object, then the target
    // one subobject of it (public, not ambiguous).
    emit_descriptor_lookup(edt, code, table, entry, count, from);
    int blocked = emit_variable_test_jump(edt, code, count, -2, QV_CODE_icmpeq);
    emit_descriptor_lookup(edt, code, table, entry, count, to);
    int negative = emit_variable_test_jump(edt, code, count, 0, QV_CODE_icmplt);
    emit_load_int_from_var(edt, code, object);
    emit_load_int_from_var(edt, code, count);
    emit_op(edt, code, QV_CODE_iadd);
    emit_store_int_to_var(edt, code, result);
    patch_jump_here(code, blocked);
    patch_jump_here(code, negative);
    patch_jump_here(code, isNull);
    emit_load_int_from_var(edt, code, result);
}
