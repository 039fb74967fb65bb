/* object_copies.cpp - copy construction and assignment of class objects.
 *
 * A copy works on two addresses kept in hidden 4-byte frame slots (source
 * and destination), so the operand codes run once. A class with a copy
 * constructor is copied by calling it; any other class part by part: bases
 * and class members whose copy needs a call are copied recursively at their
 * offsets, the bytes between them by block copies; the elements of a longer
 * array of such parts in a loop over two element pointers. Assignment goes
 * the same way with the operator= of the parts. A copy into an object of a class with
 * virtual functions gives that object its own table pointers; an
 * assignment leaves them as they are. A copy into a class with virtual
 * bases takes each virtual base from where the source's table says it is.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/lifetime.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/levels.h"

enum {
    LOC_COPY = 34106,
    LOC_ASSIGN = 34107,
    LOC_SAVED_CODE = 16370,
    COPY_MAX_DEPTH = 32,
    COPY_UNROLLED_ELEMENTS = 4
};

/* The member function of cls named name whose first parameter is cls
 * itself by value or by reference: the first one, or with preferConst the
 * first taking it by value or by const reference (else the first); 0 when
 * none. */
static int taking_own_class(QVPP *edt, int cls, int name, int preferConst)
{
    int first = 0;
    int holder = cls;
    int f = find_class_member(edt, &holder, name, 0, 1);
    for (int c = f, guard = 0; cls_record_ok(edt, c) && guard < 10000; guard++) {
        if (EXDATlen(edt, c) >= VAR_BLANK_HEAD) {
            VAR_HEAD *p = QV_var_head(edt, c + VAR_HEAD_SIZE);
            int byRef = p->stars == 1 && (p->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
            if (cls_is_class_kind(p->baseType) && (byRef || p->stars == 0) && p->arrays == 0 &&
                cls_class_of(edt, p->structPos) == cls) {
                QV_VAR_ATTR a;
                if (preferConst)
                    QV_compile_parapos_to_pattr(edt, c + VAR_HEAD_SIZE, &a);
                if (!preferConst || !byRef || (a.varConst & 1))
                    return c;
                if (!first)
                    first = c;
            }
        }
        int next = QV_get_Func_Last_pos(edt, c);
        if (next <= 0 || next >= c)
            break;
        c = next;
    }
    return first;
}

int find_copy_constructor(QVPP *edt, int classRecord)
{
    int cls = cls_class_of(edt, classRecord);
    return cls ? taking_own_class(edt, cls, QV_KEYW_CONSTRUCTOR, 0) : 0;
}

static int is_base_entry(QVPP *edt, int m)
{
    return QV_PARA_NAME(edt, m) == QV_KEYW_CLASSBASE && cls_kind(edt, m) == QV_VAR_classbase;
}

/* The class a part of cls holds (a base or a class member), with its offset,
 * element count and element size; 0 for any other member. */
static int part_class(QVPP *edt, int m, int *offset, int *count, int *elemSize)
{
    *count = 1;
    if (is_base_entry(edt, m)) {
        int b = cls_class_of(edt, cls_struct(edt, m));
        if (!b)
            return 0;
        *offset = QV_var_head(edt, m)->value;
        *elemSize = IS_PARA_STATE(edt, b, QV_VSTATE_class_zeroSize) ? 0 : QV_get_SIZE_pos(edt, b);
        return b;
    }
    int mc = member_object_class(edt, m);
    if (!mc)
        return 0;
    *offset = QV_var_head(edt, m)->value & 0x3FFFFFFF;
    member_elements(edt, m, mc, count, elemSize);
    return mc;
}

static int has_tables(QVPP *edt, int cls)
{
    return QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) != 0 ||
           IS_PARA_STATE(edt, cls, QV_VSTATE_class_hasvir);
}

/* A part of an object: a base or a class member, at offset at. */
typedef struct PART {
    int isBase;
    int at, count, elemSize;
    int cls;
} PART;

/* The next part of an object of cls below size, *m walking its records up
 * to end (virtual base entries skipped when nonvirtual); 0 at the end. */
static int next_part(QVPP *edt, int cls, int *m, int end, int size, int nonvirtual, int depth,
                     PART *p)
{
    for (; *m + VAR_BLANK_HEAD <= end && depth < COPY_MAX_DEPTH; *m += THIS_ITEM_LEN(edt, *m)) {
        int r = *m;
        p->isBase = is_base_entry(edt, r);
        if (nonvirtual && p->isBase && IS_PARA_STATE(edt, r, QV_VSTATE_virtual))
            continue;
        p->at = 0;
        p->count = 1;
        p->elemSize = 0;
        p->cls = part_class(edt, r, &p->at, &p->count, &p->elemSize);
        if (!p->cls || p->cls == cls || p->at >= size)
            continue;
        *m += THIS_ITEM_LEN(edt, r);
        return 1;
    }
    return 0;
}

/* 1 when copying an object of cls needs a constructor call (its own copy
 * constructor, or one of a base or member). */
static int copy_needs_call(QVPP *edt, int cls, int depth)
{
    if (!cls || depth > COPY_MAX_DEPTH)
        return 0;
    if (find_copy_constructor(edt, cls))
        return 1;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= end; m += THIS_ITEM_LEN(edt, m)) {
        int offset = 0, count = 1, size = 0;
        int pc = part_class(edt, m, &offset, &count, &size);
        if (pc && pc != cls && copy_needs_call(edt, pc, depth + 1))
            return 1;
    }
    return 0;
}

/* The operator= of cls taking its own class by value or by reference, the
 * one taking a const reference first (the generated assignment passes a
 * const source); 0 when cls declares none: operator= functions of other
 * types, or of a base (which cls's own generated one hides), leave cls
 * with its generated assignment. */
static int find_copy_assignment(QVPP *edt, int cls)
{
    int name = QV_operator_name(edt, QV_OPERATOR_equ);
    return name > 0 ? taking_own_class(edt, cls, name, 1) : 0;
}

/* 1 when assigning objects of cls needs an operator= call of a base or a
 * member. */
static int assignment_needs_call(QVPP *edt, int cls, int depth)
{
    if (!cls || depth > COPY_MAX_DEPTH)
        return 0;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= end; m += THIS_ITEM_LEN(edt, m)) {
        int offset = 0, count = 1, size = 0;
        int pc = part_class(edt, m, &offset, &count, &size);
        if (!pc || pc == cls)
            continue;
        if (find_copy_assignment(edt, pc) || assignment_needs_call(edt, pc, depth + 1))
            return 1;
    }
    return 0;
}

/* The member of cls (bases included) the generated assignment cannot
 * write: a const or reference data member; 0 when none. */
static int unassignable_member(QVPP *edt, int cls, int depth)
{
    if (!cls || depth > COPY_MAX_DEPTH)
        return 0;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= end; m += THIS_ITEM_LEN(edt, m)) {
        VAR_HEAD *h = QV_var_head(edt, m);
        if (is_base_entry(edt, m)) {
            int b = cls_class_of(edt, h->structPos);
            if (b && b != cls && !find_copy_assignment(edt, b)) {
                int r = unassignable_member(edt, b, depth + 1);
                if (r)
                    return r;
            }
            continue;
        }
        if (h->type > QV_VAR_classbase || (h->state & (QV_VSTATE_function | QV_VSTATE_static)) ||
            QV_PARA_NAME(edt, m) <= QV_KEYW_NO_NAME)
            continue;
        if (h->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar))
            return m;
        QV_VAR_ATTR a;
        QV_compile_parapos_to_pattr(edt, m, &a);
        if (a.varConst != 0 && count_const_pointer_levels(a.varConst) == a.varStars)
            return m;
        int mc = member_object_class(edt, m);
        if (mc && mc != cls && !find_copy_assignment(edt, mc)) {
            int r = unassignable_member(edt, mc, depth + 1);
            if (r)
                return r;
        }
    }
    return 0;
}

/* The address in slot plus offset. */
static void push_slot_address(QVPP *edt, QV_BUFFER *code, int slot, int offset)
{
    emit_var_address(edt, code, slot);
    emit_op(edt, code, QV_CODE_iload);
    if (offset)
        emit_add_constant(edt, code, offset);
}

static void emit_block_copy(QVPP *edt, QV_BUFFER *code, int src, int dst, int offset, int size)
{
    if (size <= 0)
        return;
    push_slot_address(edt, code, src, offset);
    emit_structload(edt, code, size);
    push_slot_address(edt, code, dst, offset);
    emit_structstore_pop(edt, code, size);
}

/* Table pointers an assignment leaves alone: the target keeps the tables
 * of the object it is part of. */
typedef struct KEEP_WORDS {
    int count;
    int offset[64];
} KEEP_WORDS;

/* emit_block_copy of [from, to) around the kept words. */
static void emit_block_copy_keeping(QVPP *edt, QV_BUFFER *code, int src, int dst, int from, int to,
                                    const KEEP_WORDS *keep)
{
    while (from < to) {
        int next = to;
        for (int i = 0; keep && i < keep->count; i++) {
            int k = keep->offset[i];
            if (k <= from && from < k + 4) {
                from = k + 4;
                next = -1;
                break;
            }
            if (k > from && k < next)
                next = k;
        }
        if (next < 0)
            continue;
        emit_block_copy(edt, code, src, dst, from, (next < to ? next : to) - from);
        from = next;
    }
}

/* The end of a call's first argument (argvar 0). */
static const unsigned char ARGUMENT_END[3] = { QV_CODE_argvar, 0x00, QV_CODE_argvar };

/* A member function of one class-reference parameter called on dst+offset
 * with src+offset: copy constructors and operator=. */
static void call_with_object(QVPP *edt, QV_BUFFER *code, int func, int src, int dst, int offset)
{
    emit_op(edt, code, QV_CODE_argbin);
    push_slot_address(edt, code, src, offset);
    emit_code_bytes(edt, code, ARGUMENT_END, 3);
    push_slot_address(edt, code, dst, offset);
    emit_op(edt, code, QV_CODE_popecx);
    pass_this_argument(edt, func, code);
    emit_call(edt, code, 4 + (takes_this_on_stack(edt, func) ? 4 : 0), -1, 0, 0, NULL, func, 0);
    SET_PARA_STATE(edt, func, QV_VSTATE_referenced);
}

static int copy_parts(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src, int dst,
                      int offset, int depth, int nonvirtual);
static void copy_with_virtual_bases(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src, int dst,
                                    int image);

/* A loop over the elements of an array part: element pointers into source
 * and destination in slots of their own, and a counter. */
typedef struct ELEMENT_LOOP {
    int src, dst, counter, start;
} ELEMENT_LOOP;

static void element_loop_begin(QVPP *edt, QV_BUFFER *code, int *frame, int src, int dst,
                               int offset, int count, ELEMENT_LOOP *loop)
{
    push_slot_address(edt, code, src, offset);
    loop->src = spill_int_to_temp(edt, code, frame);
    push_slot_address(edt, code, dst, offset);
    loop->dst = spill_int_to_temp(edt, code, frame);
    emit_op_int(edt, code, QV_CODE_ipush, count);
    loop->counter = spill_int_to_temp(edt, code, frame);
    loop->start = code->cnt;
}

static void element_loop_end(QVPP *edt, QV_BUFFER *code, const ELEMENT_LOOP *loop, int elemSize)
{
    const int slots[2] = { loop->src, loop->dst };
    for (int i = 0; i < 2; i++) {
        push_slot_address(edt, code, slots[i], elemSize);
        emit_store_int_to_var(edt, code, slots[i]);
    }
    emit_var_address(edt, code, loop->counter);
    unsigned char dec[3] = { QV_CODE_dec, QV_VAR_int, QV_CODE_dec };
    emit_code_bytes(edt, code, dec, 3);
    push_slot_address(edt, code, loop->counter, 0);
    emit_test_nonzero(edt, code);
    int disp = emit_op_int(edt, code, QV_CODE_je, 0);
    if (disp > 0)
        patch_jump(code, disp, loop->start);
}

/* operator= of the part of class cls at dst+offset with src+offset: by
 * reference, or with a copy of the source as its by-value argument (the
 * callee destroys it). */
static void call_assignment(QVPP *edt, QV_BUFFER *code, int *frame, int op, int cls, int src,
                            int dst, int offset)
{
    VAR_HEAD *p = QV_var_head(edt, op + VAR_HEAD_SIZE);
    if (p->stars != 0) {
        call_with_object(edt, code, op, src, dst, offset);
        return;
    }
    int size = QV_get_SIZE_pos(edt, cls);
    int temp = alloc_local_temp(edt, frame, size > 0 ? size : 4);
    emit_var_address(edt, code, temp);
    push_slot_address(edt, code, src, offset);
    emit_copy_to_address(edt, code, frame, cls, cls);
    emit_op(edt, code, QV_CODE_argbin);
    emit_var_address(edt, code, temp);
    emit_structload(edt, code, size);
    emit_code_bytes(edt, code, ARGUMENT_END, 3);
    push_slot_address(edt, code, dst, offset);
    emit_op(edt, code, QV_CODE_popecx);
    pass_this_argument(edt, op, code);
    emit_call(edt, code, ((size + 3) & ~3) + (takes_this_on_stack(edt, op) ? 4 : 0), -1, 0, 0, NULL,
              op, 0);
    SET_PARA_STATE(edt, op, QV_VSTATE_referenced);
}

/* The generated copy or assignment of owner may not call a part's deleted
 * function (C2280) nor one owner cannot reach (C2248); the call is still
 * emitted after C2248. */
static int part_function_usable(QVPP *edt, int func, int part, int owner, int loc)
{
    if (!func)
        return 1;
    if (IS_PARA_STATE(edt, func, QV_VSTATE_delete)) {
        QV_compile_err(2280, edt, func, loc, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int saved = edt->func_class_Parapos;
    edt->func_class_Parapos = owner;
    check_constructor_access(edt, func, part);
    edt->func_class_Parapos = saved;
    return 1;
}

/* Copy construction of the object of cls at dst+offset from src+offset. */
static void copy_object(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src, int dst,
                        int offset, int depth)
{
    int ctor = find_copy_constructor(edt, cls);
    if (ctor) {
        if (has_tables(edt, cls))
            init_table_pointers_in_frame(edt, cls, code, offset, dst, frame);
        call_with_object(edt, code, ctor, src, dst, offset);
        return;
    }
    if (frame && virtual_base_at(edt, cls, 1)) {
        /* a complete object (a member) with virtual bases */
        int slots[2] = { src, dst };
        for (int i = 0; offset && i < 2; i++) {
            push_slot_address(edt, code, slots[i], offset);
            slots[i] = spill_int_to_temp(edt, code, frame);
        }
        copy_with_virtual_bases(edt, code, frame, cls, slots[0], slots[1], 0);
        return;
    }
    copy_parts(edt, code, frame, cls, src, dst, offset, depth, 0);
}

/* Assignment part by part; returns the number of operator= calls. With
 * nonvirtual set only the non-virtual part is assigned (the object may be
 * part of a larger one, whose virtual bases lie elsewhere): virtual base
 * entries are skipped and a base with virtual bases of its own, without
 * operator=, goes by its own non-virtual part. */
static int assign_parts(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src, int dst,
                        int offset, int depth, const KEEP_WORDS *keep, int nonvirtual)
{
    int size = nonvirtual ? base_nonvirtual_size(edt, cls) : QV_get_SIZE_pos(edt, cls);
    int done = 0, calls = 0;
    int m = cls + VAR_HEAD_SIZE, end = m + EXDATlen(edt, cls);
    PART part;
    while (next_part(edt, cls, &m, end, size, nonvirtual, depth, &part)) {
        int base = part.isBase, at = part.at, count = part.count, elemSize = part.elemSize;
        int pc = part.cls;
        if (nonvirtual && base && virtual_base_at(edt, pc, 1) && !find_copy_assignment(edt, pc)) {
            emit_block_copy_keeping(edt, code, src, dst, offset + done, offset + at, keep);
            calls += assign_parts(edt, code, frame, pc, src, dst, offset + at, depth + 1, keep, 1);
            if (at + base_nonvirtual_size(edt, pc) > done)
                done = at + base_nonvirtual_size(edt, pc);
            continue;
        }
        int op = find_copy_assignment(edt, pc);
        if (!op && !assignment_needs_call(edt, pc, depth + 1))
            continue;
        if (!part_function_usable(edt, op, pc, cls, LOC_ASSIGN))
            return calls;
        emit_block_copy_keeping(edt, code, src, dst, offset + done, offset + at, keep);
        if (count > COPY_UNROLLED_ELEMENTS) {
            /* the kept words are the object's own, outside its members */
            ELEMENT_LOOP loop;
            element_loop_begin(edt, code, frame, src, dst, offset + at, count, &loop);
            if (op)
                call_assignment(edt, code, frame, op, pc, loop.src, loop.dst, 0);
            else
                assign_parts(edt, code, frame, pc, loop.src, loop.dst, 0, depth + 1, NULL, 0);
            element_loop_end(edt, code, &loop, elemSize);
            calls++;
        }
        for (int i = 0; count <= COPY_UNROLLED_ELEMENTS && i < count; i++) {
            if (op) {
                call_assignment(edt, code, frame, op, pc, src, dst, offset + at + i * elemSize);
                calls++;
            } else {
                calls += assign_parts(edt, code, frame, pc, src, dst,
                                      offset + at + i * elemSize, depth + 1, keep, 0);
            }
        }
        if (at + count * elemSize > done)
            done = at + count * elemSize;
    }
    emit_block_copy_keeping(edt, code, src, dst, offset + done, offset + size, keep);
    return calls;
}

/* The address on top, of an object of class from, moved to its cls part
 * (a virtual base through the object's virtual-base table). */
static void point_at_base(QVPP *edt, QV_BUFFER *code, int *frame, int from, int cls)
{
    if (!from || from == cls || !has_base_path(edt, from, cls, NULL))
        return;
    int k = find_virtual_base_index(edt, from, cls);
    if (k > 0) {
        if (!frame) {
            cls_unsupported(edt, "copy of a virtual base", LOC_COPY);
            return;
        }
        emit_virtual_base_adjust(edt, from, code, k, cls, frame);
        return;
    }
    int offset = get_base_offset(edt, from, cls, 0, NULL);
    if (offset)
        emit_add_constant(edt, code, offset);
}

/* 1 when a copy into cls goes by copy_with_virtual_bases: cls has
 * virtual bases and no copy constructor of its own. */
static int copies_virtual_bases(QVPP *edt, int cls, int *frame)
{
    return frame && virtual_base_at(edt, cls, 1) && !find_copy_constructor(edt, cls);
}

/* Copy construction part by part (a class without copy constructor) of
 * the object of cls at dst+offset from src+offset: bases and class members
 * whose copy needs a call by their copies, the bytes between by block
 * copies. With nonvirtual set only the non-virtual part (the virtual bases
 * are the complete object's business): virtual base entries are skipped
 * and bases with virtual bases go by their own non-virtual parts. 0 after
 * an error. */
static int copy_parts(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src, int dst,
                      int offset, int depth, int nonvirtual)
{
    int size = nonvirtual ? base_nonvirtual_size(edt, cls) : QV_get_SIZE_pos(edt, cls), done = 0;
    int m = cls + VAR_HEAD_SIZE, end = m + EXDATlen(edt, cls);
    PART part;
    while (next_part(edt, cls, &m, end, size, nonvirtual, depth, &part)) {
        int base = part.isBase, at = part.at, count = part.count, elemSize = part.elemSize;
        int pc = part.cls;
        if (!copy_needs_call(edt, pc, depth + 1))
            continue;
        if (!part_function_usable(edt, find_copy_constructor(edt, pc), pc, cls, LOC_COPY))
            return 0;
        emit_block_copy(edt, code, src, dst, offset + done, at - done);
        int partEnd = at + count * elemSize;
        if (nonvirtual && base && virtual_base_at(edt, pc, 1)) {
            /* a base with virtual bases of its own: its non-virtual part
             * (its constructor sees the complete object's tables and
             * leaves the virtual bases alone) */
            int ctor = find_copy_constructor(edt, pc);
            if (ctor)
                call_with_object(edt, code, ctor, src, dst, offset + at);
            else if (!copy_parts(edt, code, frame, pc, src, dst, offset + at, depth + 1, 1))
                return 0;
            partEnd = at + base_nonvirtual_size(edt, pc);
        } else if (count > COPY_UNROLLED_ELEMENTS) {
            ELEMENT_LOOP loop;
            element_loop_begin(edt, code, frame, src, dst, offset + at, count, &loop);
            copy_object(edt, code, frame, pc, loop.src, loop.dst, 0, depth + 1);
            element_loop_end(edt, code, &loop, elemSize);
        } else {
            for (int i = 0; i < count; i++)
                copy_object(edt, code, frame, pc, src, dst, offset + at + i * elemSize, depth + 1);
        }
        if (partEnd > done)
            done = partEnd;
    }
    emit_block_copy(edt, code, src, dst, offset + done, size - done);
    return 1;
}

/* A copy into a complete object of cls, which has virtual bases, from the
 * cls part at src (which may lie in a larger object): the target's table
 * pointers first (its parts' constructors find their virtual bases through
 * them), each virtual base in construction order from where the source's
 * table puts it, the non-virtual part, then the table pointers again (over
 * the parts' own). With image set only the bytes are copied, no copy
 * constructors (the sliced image of a derived operand, as g++ passes it). */
static void copy_with_virtual_bases(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src, int dst,
                                    int image)
{
    init_table_pointers_in_frame(edt, cls, code, 0, dst, frame);
    int order[64];
    int n = virtual_bases_in_order(edt, cls, order, 64);
    for (int i = 0; i < n; i++) {
        int v = cls_class_of(edt, order[i]);
        int k = find_virtual_base_index(edt, cls, order[i]);
        int size = v ? base_nonvirtual_size(edt, v) : 0;
        if (k <= 0 || size <= 0 || IS_PARA_STATE(edt, v, QV_VSTATE_class_zeroSize))
            continue;
        push_slot_address(edt, code, src, 0);
        emit_virtual_base_adjust(edt, cls, code, k, v, frame);
        int vsrc = spill_int_to_temp(edt, code, frame);
        push_slot_address(edt, code, dst, virtual_base_offset(edt, cls, v));
        int vdst = spill_int_to_temp(edt, code, frame);
        int ctor = image ? 0 : find_copy_constructor(edt, v);
        if (image) {
            emit_block_copy(edt, code, vsrc, vdst, 0, size);
        } else if (ctor) {
            if (!part_function_usable(edt, ctor, v, cls, LOC_COPY))
                return;
            if (virtual_base_at(edt, v, 1))
                call_with_object(edt, code, ctor, vsrc, vdst, 0);
            else
                copy_object(edt, code, frame, v, vsrc, vdst, 0, 1);
        } else if (!copy_parts(edt, code, frame, v, vsrc, vdst, 0, 1, 1)) {
            return;
        }
    }
    if (image)
        emit_block_copy(edt, code, src, dst, 0, base_nonvirtual_size(edt, cls));
    else if (!copy_parts(edt, code, frame, cls, src, dst, 0, 0, 1))
        return;
    init_table_pointers_in_frame(edt, cls, code, 0, dst, frame);
}

int emit_copy_to_address(QVPP *edt, QV_BUFFER *code, int *frame, int classRecord, int sourceClass)
{
    int cls = cls_class_of(edt, classRecord);
    int from = cls_class_of(edt, sourceClass);
    if (!cls)
        return 0;
    point_at_base(edt, code, frame, from, cls);
    int src = spill_int_to_temp(edt, code, frame);
    int dst = spill_int_to_temp(edt, code, frame);
    if (copies_virtual_bases(edt, cls, frame)) {
        copy_with_virtual_bases(edt, code, frame, cls, src, dst, 0);
        return dst;
    }
    copy_object(edt, code, frame, cls, src, dst, 0, 0);
    if (!find_copy_constructor(edt, cls) && has_tables(edt, cls))
        init_table_pointers_in_frame(edt, cls, code, 0, dst, frame);
    return dst;
}

void emit_sliced_copy(QVPP *edt, QV_BUFFER *code, int *frame, int classRecord, int sourceClass)
{
    int cls = cls_class_of(edt, classRecord);
    int from = cls_class_of(edt, sourceClass);
    if (!cls)
        return;
    point_at_base(edt, code, frame, from, cls);
    int size = QV_get_SIZE_pos(edt, cls);
    int src = spill_int_to_temp(edt, code, frame);
    int temp = alloc_local_temp(edt, frame, size > 0 ? size : 4);
    emit_var_address(edt, code, temp);
    int dst = spill_int_to_temp(edt, code, frame);
    if (virtual_base_at(edt, cls, 1)) {
        copy_with_virtual_bases(edt, code, frame, cls, src, dst, 1);
    } else {
        emit_block_copy(edt, code, src, dst, 0, size);
        init_table_pointers_in_frame(edt, cls, code, 0, dst, frame);
    }
    emit_var_address(edt, code, temp);
}

int class_copy_needs_code(QVPP *edt, int classRecord, int sourceClass)
{
    int cls = cls_class_of(edt, classRecord);
    int from = cls_class_of(edt, sourceClass);
    if (!cls)
        return 0;
    /* the source may be part of a larger object, whose tables it holds */
    (void)from;
    return copy_needs_call(edt, cls, 0) || has_tables(edt, cls);
}

void emit_class_copy(QVPP *edt, QV_BUFFER *code, int *frame, const unsigned char *valueCode,
                     int valueLen, int classRecord, int classSize, QV_VAR_ATTR *source, int target,
                     int zero, int *emitted)
{
    (void)classSize; (void)zero;
    if (emitted)
        *emitted = 0;
    int from = source ? source->varStructpos : 0;
    if (!class_copy_needs_code(edt, classRecord, from))
        return;
    /* The value's code loads the object: without its structload it gives
     * the object's address. */
    int addrLen = valueLen - ICODE_SIZE;
    if (target == 0 || addrLen <= 0 || valueCode[addrLen] != QV_CODE_structload) {
        cls_unsupported(edt, "copy constructor", LOC_COPY);
        return;
    }
    emit_var_address(edt, code, target);
    if (QV_is_value_arg((unsigned int)target))
        emit_op(edt, code, QV_CODE_iload);
    emit_code_bytes(edt, code, valueCode, addrLen);
    emit_copy_to_address(edt, code, frame, classRecord, from);
    if (emitted)
        *emitted = 1;
}

/* The words an assignment into the non-virtual part of an object of cls
 * leaves alone: its table pointers and virtual-base table pointers there
 * (they belong to the object it is part of). */
static void kept_words(QVPP *edt, int cls, KEEP_WORDS *keep)
{
    int max = (int)(sizeof keep->offset / sizeof keep->offset[0]);
    keep->count = has_tables(edt, cls) ? table_pointer_offsets(edt, cls, keep->offset, max) : 0;
    keep->count += base_table_pointer_offsets(edt, cls, keep->offset + keep->count, max - keep->count);
}

/* How often the generated assignment of cls assigns its virtual base v:
 * once per path of direct bases without an operator= of their own that
 * leads to it (each generated assignment assigns its direct bases). */
static int assignment_paths(QVPP *edt, int cls, int v, int depth)
{
    int n = 0;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= end && depth < COPY_MAX_DEPTH && is_base_entry(edt, m);
         m += THIS_ITEM_LEN(edt, m)) {
        int b = cls_class_of(edt, cls_struct(edt, m));
        if (b == v)
            n++;
        else if (b && virtual_base_at(edt, b, 1) && !find_copy_assignment(edt, b))
            n += assignment_paths(edt, b, v, depth + 1);
    }
    return n;
}

/* Assignment between objects of cls, which has virtual bases: each
 * virtual base found through the tables of both objects (as often as the
 * generated assignments of the bases assign it), then the non-virtual
 * part, the table pointers of the target kept. */
static void assign_with_virtual_bases(QVPP *edt, QV_BUFFER *code, int *frame, int cls, int src,
                                      int dst)
{
    for (int k = 1; virtual_base_at(edt, cls, k); k++) {
        int v = cls_class_of(edt, virtual_base_at(edt, cls, k));
        if (!v || base_nonvirtual_size(edt, v) <= 0 || IS_PARA_STATE(edt, v, QV_VSTATE_class_zeroSize))
            continue;
        int slots[2] = { src, dst };
        for (int i = 0; i < 2; i++) {
            push_slot_address(edt, code, slots[i], 0);
            emit_virtual_base_adjust(edt, cls, code, k, v, frame);
            slots[i] = spill_int_to_temp(edt, code, frame);
        }
        int op = find_copy_assignment(edt, v);
        if (op && !part_function_usable(edt, op, v, cls, LOC_ASSIGN))
            continue;
        KEEP_WORDS keep;
        kept_words(edt, v, &keep);
        for (int n = assignment_paths(edt, cls, v, 0); n > 0; n--) {
            if (op)
                call_assignment(edt, code, frame, op, v, slots[0], slots[1], 0);
            else
                assign_parts(edt, code, frame, v, slots[0], slots[1], 0, 1, &keep, 1);
        }
    }
    KEEP_WORDS keep;
    kept_words(edt, cls, &keep);
    assign_parts(edt, code, frame, cls, src, dst, 0, 0, &keep, 1);
}

int emit_class_assignment(QVPP *edt, int *frame, QV_BUFFER *code, int start, int rightLen,
                          const unsigned char *targetCode, int targetLen, QV_VAR_ATTR *target)
{
    int cls = target ? cls_class_of(edt, target->varStructpos) : 0;
    if (!cls)
        return 0;
    int bad = unassignable_member(edt, cls, 0);
    if (bad) {
        QV_compile_err(2166, edt, bad, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    KEEP_WORDS keep;
    keep.count = has_tables(edt, cls) ? table_pointer_offsets(edt, cls, keep.offset, 64) : 0;
    int virtualBases = virtual_base_at(edt, cls, 1) != 0;
    if (!assignment_needs_call(edt, cls, 0) && keep.count == 0 && !virtualBases)
        return 0;
    int addrLen = rightLen - ICODE_SIZE;
    unsigned char *p = (unsigned char *)code->buf;
    if (start < 0 || addrLen <= 0 || start + rightLen > code->cnt ||
        p[start + addrLen] != QV_CODE_structload) {
        cls_unsupported(edt, "operator=", LOC_ASSIGN);
        return 0;
    }
    /* The right operand's address code is kept; the rest is rewritten. */
    unsigned char local[256];
    unsigned char *right = addrLen <= (int)sizeof local ? local : (unsigned char *)malloc((size_t)addrLen);
    if (right == NULL) {
        QV_compile_err(1111, edt, LOC_SAVED_CODE, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    memcpy(right, p + start, (size_t)addrLen);
    code->cnt = start;
    emit_code_bytes(edt, code, targetCode, targetLen);
    emit_code_bytes(edt, code, right, addrLen);
    if (right != local)
        free(right);
    int src = spill_int_to_temp(edt, code, frame);
    int dst = spill_int_to_temp(edt, code, frame);
    if (virtualBases)
        assign_with_virtual_bases(edt, code, frame, cls, src, dst);
    else
        assign_parts(edt, code, frame, cls, src, dst, 0, 0, &keep, 0);
    push_slot_address(edt, code, dst, 0);
    return 1;
}
