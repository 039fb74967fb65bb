/* call_emit.cpp - the call instruction and the object register.
 *
 * A call is written behind its argument block as
 *     stkcall | constcall target, size field, result byte [, struct size], op
 * and followed by the push of its result. The size field is one byte up to
 * 253, else 254 and an int32, or for a compiled callback handed to native
 * code 255, count, position and an int32. The result byte carries the kind
 * (4 for every 4-byte value, 6 for 64-bit integers, 8, 9, 11, 14) and the
 * convention: 0x80 when the callee removes its arguments (__stdcall and
 * member functions), 0x40 for __fastcall.
 *
 * Member functions receive `this` in the object register, except those
 * that take it as their first stack argument (non-static __stdcall,
 * __fastcall or variadic members with a name); the running function reaches
 * its own `this` through argument 0 or the local slot 0 by the same rule.
 */
#include <string.h>
#include "compiler/expr/emit_internal.h"
#include "compiler/expr/pending.h"

#define LOC_VIRTUAL_BASES       4553
#define LOC_VIRTUAL_BASE_ADJUST 4554

/* Result kinds of the result byte. */
#define CALL_KIND_INT           4
#define CALL_KIND_INT64         6
#define CALL_KIND_DOUBLE        8
#define CALL_KIND_FLOAT         9
#define CALL_KIND_VOID          11
#define CALL_KIND_STRUCT        14

/* State bits a call's value keeps from the callee's attribute. */
#define CALL_KEPT_STATE         0x08201300u

static int record_ok(const QVPP *edt, int record)
{
    return record > 0 && record + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

/* A function record (not a pointer to one). A function's own pointer
 * level is that of its result. */
static int is_function_record(const QVPP *edt, int record)
{
    if (!record_ok(edt, record))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, record);
    if ((h->state & QV_VSTATE_function) && h->type != QV_VAR_typedef)
        return 1;
    return h->stars == 0 && (h->baseType == QV_VAR_func || h->type == QV_VAR_func);
}

int takes_this_on_stack(QVPP *edt, int funcRecord)
{
    if (funcRecord == 0)
        funcRecord = edt->compiling_funcParapos;
    if (!is_function_record(edt, funcRecord))
        return 0;
    unsigned int state = GET_PARA_STATE(edt, funcRecord);
    if (QV_Get_STRUCT_parent(edt, funcRecord) == 0 || (state & QV_VSTATE_static))
        return 0;
    if (!(state & (QV_VSTATE_stdcall | QV_VSTATE_fastcall | QV_VSTATE_moreargs)))
        return 0;
    return QV_PARA_NAME(edt, funcRecord) > 0;
}

/* Convention bits of the result byte for the function the attribute names. */
static int convention_bits(QVPP *edt, const QV_VAR_ATTR *result)
{
    int bits = 0;
    int rec = result->varParapos;
    if (is_function_record(edt, rec)) {
        unsigned int state = GET_PARA_STATE(edt, rec);
        int member = QV_Get_STRUCT_parent(edt, rec) != 0;
        if (member && !(state & (QV_VSTATE_static | QV_VSTATE_moreargs)))
            bits = (state & QV_VSTATE_fastcall) ? QV_CALL_FASTCALL : QV_CALL_STDCALL;
        else if (state & QV_VSTATE_stdcall)
            bits = QV_CALL_STDCALL;
        else if (state & QV_VSTATE_fastcall)
            bits = QV_CALL_FASTCALL;
    }
    if (result->varState & QV_VSTATE_stdcall)
        bits |= QV_CALL_STDCALL;
    return bits;
}

int emit_call(QVPP *edt, QV_BUFFER *code, int argSize, int cbCount, int cbIndex, int cbConvention,
              QV_VAR_ATTR *result, int callee, int structSize)
{
    edt->using_ecx++;
    if (!reserve_code(edt, code, EMIT_MARGIN_CALL))
        return result ? QV_EXPIS_val : QV_EXPIS_noval;
    unsigned char *p = (unsigned char *)code->buf;
    int op;
    if (callee == -1 && !(code->cnt >= ICODE_SIZE && p[code->cnt - 1] == QV_CODE_funcpush &&
                          p[code->cnt - ICODE_SIZE] == QV_CODE_funcpush))
        callee = 0;     // no funcpush to take over: the address on top is the target
    if (callee == 0) {
        op = QV_CODE_stkcall;
        p[code->cnt++] = (unsigned char)op;
    } else if (callee == -1) {
        // The funcpush just written becomes the call: its operand stays.
        op = QV_CODE_constcall;
        p[code->cnt - ICODE_SIZE] = (unsigned char)op;
        code->cnt -= 1;
    } else {
        op = QV_CODE_constcall;
        int target = callee > 0 ? QV_compile_get_defpos(edt, callee) : 0;
        p = (unsigned char *)code->buf;
        p[code->cnt] = (unsigned char)op;
        QV_vm_set_int(p + code->cnt + 1, target);
        code->cnt += 5;
    }
    p = (unsigned char *)code->buf + code->cnt;
    if (cbCount >= 0) {
        *p++ = QV_RET_CALLBACK;
        *p++ = (unsigned char)((cbCount & 0x7F) | (cbConvention ? QV_CALL_FLAG : 0));
        *p++ = (unsigned char)cbIndex;
        QV_vm_set_int(p, argSize);
        p += 4;
    } else if (argSize >= 0 && argSize <= QV_ARGSIZE_MAX_BYTE) {
        *p++ = (unsigned char)argSize;
    } else {
        *p++ = QV_RET_STRUCT;
        QV_vm_set_int(p, argSize);
        p += 4;
    }
    if (!result) {
        /* Constructors and the like pop their own arguments, but not
         * one taking `...`: its caller does. */
        int variadic = callee > 0 && is_function_record(edt, callee) &&
                       (GET_PARA_STATE(edt, callee) & QV_VSTATE_moreargs);
        *p++ = variadic ? (unsigned char)CALL_KIND_VOID : QV_CALL_VOID_STDCALL;
        *p++ = (unsigned char)op;
        code->cnt = (int)(p - (unsigned char *)code->buf);
        return QV_EXPIS_noval;
    }
    int type;
    int kind = QV_EXPIS_val;
    if (structSize > 0) {
        type = CALL_KIND_STRUCT;
        kind = QV_EXPIS_addr;
    } else if (result->varStars > 0) {
        type = CALL_KIND_INT;
    } else {
        switch (result->varType) {
        case QV_VAR_int64: case QV_VAR_uint64: type = CALL_KIND_INT64; break;
        case QV_VAR_double: type = CALL_KIND_DOUBLE; break;
        case QV_VAR_float: type = CALL_KIND_FLOAT; break;
        case QV_VAR_void: type = CALL_KIND_VOID; break;
        default: type = CALL_KIND_INT; break;
        }
    }
    *p++ = (unsigned char)(convention_bits(edt, result) | type);
    if (type == CALL_KIND_STRUCT) {
        QV_vm_set_int(p, structSize);
        p += 4;
    }
    *p++ = (unsigned char)op;
    switch (type) {
    case CALL_KIND_INT64: *p++ = QV_CODE_pushrax; break;
    case CALL_KIND_DOUBLE: *p++ = QV_CODE_pushd; break;
    case CALL_KIND_FLOAT: *p++ = QV_CODE_pushf; break;
    case CALL_KIND_VOID: break;
    default: *p++ = QV_CODE_pusheax; break;
    }
    code->cnt = (int)(p - (unsigned char *)code->buf);
    result->varState &= CALL_KEPT_STATE;
    result->exState |= QV_exSTA_ret_fr_func;
    return kind;
}

/* ------------------------------------------------------------------------
 * Object register
 */
void emit_addecx(QVPP *edt, QV_BUFFER *code, int n)
{
    if (n == 0)
        return;
    unsigned char *p = (unsigned char *)code->buf;
    int c = code->cnt;
    int op = code_last_op(code);
    if (op == QV_CODE_this2ecx && c >= 7 && p[c - 7] == op) {
        QV_vm_set_int(p + c - 5, QV_vm_get_int(p + c - 5) + n);
        return;
    }
    if (op == QV_CODE_addecx && c >= ICODE_SIZE && p[c - ICODE_SIZE] == op) {
        QV_vm_set_int(p + c - 5, QV_vm_get_int(p + c - 5) + n);
        return;
    }
    if (op == QV_CODE_popecx) {
        if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
            return;
        code->cnt -= 1;
        emit_add_constant(edt, code, n);
        emit_op(edt, code, QV_CODE_popecx);
        return;
    }
    emit_op_int(edt, code, QV_CODE_addecx, n);
}

void emit_pushecx(QVPP *edt, QV_BUFFER *code, int offset)
{
    emit_op_int(edt, code, QV_CODE_pushecx, offset);
}

void pass_this_argument(QVPP *edt, int funcRecord, QV_BUFFER *code)
{
    if (funcRecord == 0 || !takes_this_on_stack(edt, funcRecord))
        return;
    if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
        return;
    emit_pushecx(edt, code, 0);
    unsigned char argvar[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
    emit_code_bytes(edt, code, argvar, 3);
}

void push_current_this(QVPP *edt, QV_BUFFER *code, int varPos)
{
    if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
        return;
    if (!varPos && push_captured_this(edt, code))
        return;
    if (varPos)
        emit_var_address(edt, code, varPos);
    else
        emit_op_int(edt, code, takes_this_on_stack(edt, 0) ? QV_CODE_argpush : QV_CODE_autopush, 0);
    emit_op(edt, code, QV_CODE_iload);
}

void emit_this2ecx(QVPP *edt, QV_BUFFER *code, int offset)
{
    if (push_captured_this(edt, code)) {
        if (offset)
            emit_add_constant(edt, code, offset);
        emit_op(edt, code, QV_CODE_popecx);
        return;
    }
    if (!reserve_code(edt, code, 7))
        return;
    unsigned char *p = (unsigned char *)code->buf + code->cnt;
    p[0] = QV_CODE_this2ecx;
    p[1] = (unsigned char)(takes_this_on_stack(edt, 0) ? 1 : 0);
    QV_vm_set_int(p + 2, offset);
    p[6] = QV_CODE_this2ecx;
    code->cnt += 7;
}

/* ------------------------------------------------------------------------
 * Virtual calls
 */
/* Moves the object register from an object of cls to its base subobject:
 * through the virtual-base table when the base lies behind a virtual base
 * (pending is the constant not yet added to the register; 0 is returned),
 * else the constant offset is returned. */
static int move_ecx_to_base(QVPP *edt, QV_BUFFER *code, int cls, int base, int pending)
{
    int k = record_ok(edt, cls) && IS_PARA_STATE(edt, cls, QV_VSTATE_virclass)
          ? find_virtual_base_index(edt, cls, base) : 0;
    if (k <= 0)
        return get_base_offset(edt, cls, base, 0, NULL);
    if (pending)
        emit_addecx(edt, code, pending);
    emit_pushecx(edt, code, 0);
    emit_virtual_base_adjust(edt, cls, code, k, base, NULL);
    emit_op(edt, code, QV_CODE_popecx);
    return -pending;
}

static int class_has_bases(const QVPP *edt, int classRecord)
{
    return record_ok(edt, classRecord) && IS_PARA_STATE(edt, classRecord, QV_VSTATE_class_has_base);
}

void emit_virtual_call(QVPP *edt, QV_BUFFER *code, int funcRecord, int objectClass,
                       int decidingClass)
{
    if (!record_ok(edt, funcRecord))
        return;
    if (objectClass == 0)
        objectClass = QV_Get_STRUCT_parent(edt, funcRecord);
    if (objectClass == 0)
        return;
    (void)decidingClass;
    // The slot is the one of the function's own class: the table pointer of
    // the group that holds it lies at the introducing class's subobject,
    // and every class derived from it keeps that slot at that place.
    int owner = QV_Get_STRUCT_parent(edt, funcRecord);
    int slot = QV_VAR_FIELD(edt, funcRecord, VAR_VFUNC_pack, unsigned short);
    int adjust = 0;
    int intro = owner;
    if (class_has_bases(edt, owner) || class_has_bases(edt, objectClass) || owner != objectClass) {
        int found = -1;
        intro = record_ok(edt, owner) ? find_vtable_slot(edt, owner, funcRecord, &found) : 0;
        if (intro <= 0 || found < 0) {
            report_unsupported(edt, "virtual function of a base class", LOC_VIRTUAL_BASES);
            return;
        }
        slot = found;
        if (owner != objectClass)
            adjust += move_ecx_to_base(edt, code, objectClass, owner, adjust);
        if (intro != owner)
            adjust += move_ecx_to_base(edt, code, owner, intro, adjust);
    }
    if (adjust)
        emit_addecx(edt, code, adjust);
    if (QV_GET_PARA_NAME(edt, funcRecord) == QV_KEYW_DESTRUCTOR) {
        pass_this_argument(edt, funcRecord, code);
        emit_op_int(edt, code, QV_CODE_vfpush, slot);
        return;
    }
    // The overrider takes its own subobject: the object minus
    // table[-3 - slot], the adjustment the table keeps beside each slot;
    // the slot itself is read through the object as it is.
    int onStack = takes_this_on_stack(edt, funcRecord);
    if (record_ok(edt, intro) && QV_get_GUIDpos(edt, intro) != 0) {
        // A slot of a COM interface (a class with a uuid) is called as the
        // system calls it: the object may be another program's, whose table
        // has no adjustments in front, so the subobject goes as it is (a
        // table of this program holds an adjustor in such a slot when the
        // overrider takes another subobject, see virtual_tables.cpp).
        if (onStack) {
            emit_pushecx(edt, code, 0);
            unsigned char argvar[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
            emit_code_bytes(edt, code, argvar, 3);
        }
        emit_op_int(edt, code, QV_CODE_vfpush, slot);
        return;
    }
    if (!onStack)
        emit_op_int(edt, code, QV_CODE_vfpush, slot);
    emit_pushecx(edt, code, 0);
    emit_pushecx(edt, code, 0);
    emit_op(edt, code, QV_CODE_iload);
    emit_add_constant(edt, code, -12 - 4 * slot);
    emit_op(edt, code, QV_CODE_iload);
    emit_op(edt, code, QV_CODE_isub);
    if (onStack) {
        unsigned char argvar[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
        emit_code_bytes(edt, code, argvar, 3);
        emit_op_int(edt, code, QV_CODE_vfpush, slot);
    } else {
        emit_op(edt, code, QV_CODE_popecx);
    }
}

void emit_overrider_this(QVPP *edt, QV_BUFFER *code, int funcRecord)
{
    // Virtual calls hand an overrider its own subobject, so a direct call
    // passes the object as it is; only a destructor is entered through the
    // subobject of its slot.
    if (!record_ok(edt, funcRecord) || !IS_PARA_STATE(edt, funcRecord, QV_VSTATE_virtual) ||
        QV_GET_PARA_NAME(edt, funcRecord) != QV_KEYW_DESTRUCTOR)
        return;
    int cls = QV_Get_STRUCT_parent(edt, funcRecord);
    if (!class_has_bases(edt, cls))
        return;
    int slot = -1;
    int intro = find_vtable_slot(edt, cls, funcRecord, &slot);
    if (intro <= 0 || intro == cls || slot < 0)
        return;
    int off = move_ecx_to_base(edt, code, cls, intro, 0);
    if (off)
        emit_addecx(edt, code, off);
}

/* 1 when the last instruction is `pushecx 0`. */
static int tail_is_pushecx(const QV_BUFFER *code)
{
    const unsigned char *p = (const unsigned char *)code->buf + code->cnt - 6;
    return code->cnt >= 6 && p[0] == QV_CODE_pushecx && p[5] == QV_CODE_pushecx &&
           p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0;
}

int emit_virtual_base_adjust(QVPP *edt, int classRecord, QV_BUFFER *code, int index,
                             int baseRecord, int *frame)
{
    // The table pointer at d holds, at entry index, the virtual base's
    // offset minus d; a base inside that virtual base adds its own offset.
    int d = vbptr_offset(edt, classRecord);
    int vbase = virtual_base_at(edt, classRecord, index);
    if (d < 0 || !vbase) {
        report_unsupported(edt, "virtual base class", LOC_VIRTUAL_BASE_ADJUST);
        return code->cnt;
    }
    int inner = baseRecord > 0 && baseRecord != vbase ? get_base_offset(edt, vbase, baseRecord, 0, NULL) : 0;
    int ecxCopies = frame == NULL && tail_is_pushecx(code);
    int temp = 0, result = 0, skip = -1;
    if (frame != NULL) {
        // Object address on the stack: a null pointer stays null.
        temp = alloc_local_temp(edt, frame, 4);
        result = alloc_local_temp(edt, frame, 4);
        emit_store_int_to_var(edt, code, temp);
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_store_int_to_var(edt, code, result);
        emit_var_address(edt, code, temp);
        emit_op(edt, code, QV_CODE_iload);
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_op(edt, code, QV_CODE_icmpeq);
        skip = emit_op_int(edt, code, QV_CODE_je, 0);
    }
    for (int copy = 0; copy < 2; copy++) {
        if (frame != NULL) {
            emit_var_address(edt, code, temp);
            emit_op(edt, code, QV_CODE_iload);
        } else if (ecxCopies) {
            if (copy)
                emit_pushecx(edt, code, 0);
        } else {
            push_current_this(edt, code, 0);
        }
        if (d)
            emit_add_constant(edt, code, d);
        if (copy == 0) {
            emit_op(edt, code, QV_CODE_iload);
            emit_add_constant(edt, code, index * 4);
            emit_op(edt, code, QV_CODE_iload);
        }
    }
    int at = code->cnt;
    emit_op(edt, code, QV_CODE_iadd);
    if (inner)
        emit_add_constant(edt, code, inner);
    if (frame != NULL) {
        emit_store_int_to_var(edt, code, result);
        if (skip >= 0)
            patch_jump(code, skip, code->cnt);
        emit_var_address(edt, code, result);
        emit_op(edt, code, QV_CODE_iload);
    }
    return at;
}
