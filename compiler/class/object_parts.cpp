/* object_parts.cpp - the parts of an object a constructor builds before its
 * body and a destructor takes down after it, and the copies and assignments
 * of class objects.
 *
 * The direct bases are constructed first, in the order the base clause
 * writes them (not their layout order), then the
 * object takes its own class's table pointers, then the members in
 * declaration order; destruction runs members in reverse order, then the
 * bases in reverse order. Virtual bases are built before the other bases
 * and taken down after them by the constructor and destructor of the
 * complete object only: the virtual-base table pointer, set before the
 * constructor runs and never changed, holds the class's own table exactly
 * in a complete object of the class. The object register is pointed at each part
 * (this2ecx with its offset); an array member is walked by the counted
 * element loop of lifetime.cpp. Initialisers come from the BASE_DAT rows
 * the constructor's member-initializer list left: a base or class member
 * takes them as constructor arguments, any other member is assigned (a
 * reference bound) in its place in the order. Copies and assignments are
 * in object_copies.cpp.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/lifetime.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/levels.h"

enum {
    LOC_CONSTRUCTOR = 34104,
    LOC_NO_CONSTRUCTOR = 5,
    LOC_ORDER_MEMORY = 34121
};

/* Direct bases constructed and destroyed in their written order (a clause
 * holds at most BASE_CLAUSE_MAX). */
#define BASES_IN_ORDER_MAX BASE_CLAUSE_MAX
/* Anonymous structs and unions nested in each other. */
#define ANONYMOUS_DEPTH_MAX 8

int member_object_class(QVPP *edt, int m)
{
    VAR_HEAD *h = QV_var_head(edt, m);
    if (h->type > QV_VAR_classbase || (h->state & (QV_VSTATE_function | QV_VSTATE_static)))
        return 0;
    if (h->type == QV_VAR_array) {
        if (!cls_record_ok(edt, h->funcRet))
            return 0;
        VAR_HEAD *a = QV_var_head(edt, h->funcRet);
        if (a->stars != 0 || !cls_is_class_kind(a->baseType))
            return 0;
        return cls_class_of(edt, a->structPos ? a->structPos : h->structPos);
    }
    if (h->stars != 0 || !cls_is_class_kind(h->baseType))
        return 0;
    return cls_class_of(edt, h->structPos);
}

int call_object_constructor(QVPP *edt, int classRecord, int ctorChain, QV_VAR_ATTR *arg,
                            QV_BUFFER *code, const unsigned char *objCode, int objLen)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls)
        return 0;
    if (arg) {
        /* No caller passes a compiled argument: elements given values are
         * built by construct_element_at. */
        QV_compile_err(1128, edt, LOC_CONSTRUCTOR, 0, 0, 0, QV_LINE_ERR);
        return 1;
    }
    int ctor = find_default_constructor(edt, ctorChain);
    if (!ctor)
        return 0;
    emit_op(edt, code, QV_CODE_argbin);
    emit_code_bytes(edt, code, objCode, objLen);
    emit_op(edt, code, QV_CODE_popecx);
    pass_this_argument(edt, ctor, code);
    emit_call(edt, code, takes_this_on_stack(edt, ctor) ? 4 : 0, -1, 0, 0, NULL, ctor, 0);
    return 1;
}

/* The member-initializer row naming record, or -1. */
static int initializer_row(QVPP *edt, int record, int count)
{
    for (int i = 0; i < count && i < edt->baseCnt; i++)
        if (edt->pbaseBuf[i].base_name == record)
            return i;
    return -1;
}

void member_elements(QVPP *edt, int m, int mc, int *count, int *elemSize)
{
    VAR_HEAD *h = QV_var_head(edt, m);
    *elemSize = QV_get_SIZE_pos(edt, mc);
    *count = 1;
    if (h->type == QV_VAR_array && *elemSize > 0 && h->size > *elemSize)
        *count = h->size / *elemSize;
}

/* Calls ctor on the member at offset (an array: on every element, the
 * arguments compiled again for each). */
static void call_member_constructor(QVPP *edt, unsigned char *tokens, int argPos, int end,
                                    int *frame, QV_BUFFER *code, int ctor, int offset, int count,
                                    int elemSize)
{
    int pointerSlot = 0, counterSlot = 0, loopStart = 0;
    if (count >= 2) {
        push_current_this(edt, code, 0);
        emit_add_constant(edt, code, offset);
        emit_array_loop_head(edt, frame, code, &pointerSlot, &counterSlot, &loopStart, count);
    }
    int cbCount = -1, cbIndex = 0, cbConv = 0;
    unsigned char next = 0;
    int q = argPos >= 0 ? argPos : 0;
    int argSize = compile_call_arguments(edt, argPos >= 0 ? tokens : NULL, &q,
                                         argPos >= 0 ? end : 0, frame, code, ctor, &next, 0,
                                         &cbCount, &cbIndex, &cbConv, NULL, 0);
    if (count >= 2) {
        emit_var_address(edt, code, pointerSlot);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_popecx);
    } else {
        emit_this2ecx(edt, code, offset);
    }
    pass_this_argument(edt, ctor, code);
    emit_call(edt, code, argSize, -1, 0, 0, NULL, ctor, 0);
    if (count >= 2)
        emit_array_loop_tail(edt, code, pointerSlot, counterSlot, elemSize, loopStart);
    SET_PARA_STATE(edt, ctor, QV_VSTATE_referenced);
}

/* A member that is not a class object, initialised from its `(...)`: the
 * value is converted and stored, a reference is bound to the operand's
 * address. */
static void initialize_plain_member(QVPP *edt, unsigned char *tokens, int argPos, int end,
                                    int *frame, QV_BUFFER *code, int m)
{
    QV_VAR_ATTR target;
    QV_compile_parapos_to_pattr(edt, m, &target);
    int isRef = (target.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    int p = argPos + 1;
    unsigned char c = 0;
    QV_VAR_ATTR value;
    memset(&value, 0, sizeof value);
    int kind;
    int r = sget_nextchar_fast(edt, tokens, p, end, &c);
    int zeroed = r < end && c == ')';
    if (zeroed) {
        /* x(): the member is zeroed */
        if (isRef || cls_is_class_kind(target.varType))
            return;
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        value.varType = value.varBaseType = QV_VAR_int;
        value.varBaseSize = 4;
        kind = QV_EXPIS_val;
    } else {
        /* the member is the target: a lambda takes its convention */
        unsigned char next = 0;
        QV_VAR_ATTR *savedTarget = edt->lambAttr;
        edt->lambAttr = &target;
        kind = compile_assign_expression(edt, code, tokens, &p, end, frame, &value, &next, 0);
        edt->lambAttr = savedTarget;
    }
    /* a derived object or pointer for a base member: its base part */
    int toBase = cls_is_class_kind(value.varBaseType) && cls_is_class_kind(target.varBaseType) &&
                 value.varStructpos > 0 && target.varStructpos > 0 && value.varStructpos != target.varStructpos &&
                 has_base_path(edt, value.varStructpos, target.varStructpos, NULL);
    if (isRef) {
        if (kind != QV_EXPIS_addr)
            QV_compile_err(2440, edt, (intptr_t)&value, (intptr_t)&target, 0, 0, QV_LINE_ERR);
        else if (toBase && value.varStars + 1 == target.varStars)
            emit_base_pointer_adjust(edt, code, &value, &target, frame);
        emit_member_address(edt, code, QV_var_head(edt, m)->value);
        emit_op(edt, code, QV_CODE_istore);
        emit_op(edt, code, QV_CODE_pop);
        return;
    }
    /* A lambda-object member: its function word and closure, from an
     * object of the lambda or from the capturing lambda itself. */
    int objectBytes = kind == QV_EXPIS_addr ? lambda_object_copy_size(edt, &target, &value) : 0;
    int closure = get_lambda_object_closure_size(edt, &target);
    if (!objectBytes && closure > 0 && (value.varState & QV_VSTATE_lamb_func) &&
        get_lambda_closure_size(edt, value.varParapos) == closure &&
        emit_lambda_closure(edt, code, frame, -1, value.varParapos, -3, 0) > 0)
        objectBytes = 4 + closure;
    if (objectBytes > 0) {
        emit_op_int(edt, code, QV_CODE_structload, objectBytes);
        emit_member_address(edt, code, QV_var_head(edt, m)->value);
        emit_structstore_pop(edt, code, objectBytes);
        return;
    }
    /* A scalar member takes what an initialisation of its type takes (a
     * class value may still convert through its own functions). */
    if (!zeroed && !(cls_is_class_kind(target.varType) && target.varStars == 0) &&
        !(cls_is_class_kind(value.varType) && value.varStars == 0) && !toBase)
        check_implicit_conversion(edt, NULL, &target, &value, QV_EXPIS_addr, kind);
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &value, code);
    if (cls_is_class_kind(target.varType) && target.varStars == 0) {
        if (toBase && value.varStars == 0)
            convert_arith_value(edt, code, &target, &value, frame);
        emit_member_address(edt, code, QV_var_head(edt, m)->value);
        emit_structstore_pop(edt, code, target.varBaseSize);
        return;
    }
    if (toBase && value.varStars == 1 && target.varStars == 1) {
        emit_base_pointer_adjust(edt, code, &value, &target, frame);
        value.varStructpos = target.varStructpos;
    }
    emit_conversion(edt, &value, &target, code, frame, QV_EXPIS_val, 0, QV_CONV_ASSIGN);
    emit_member_address(edt, code, QV_var_head(edt, m)->value);
    emit_typed_store(edt, code, &target, QV_OP_EQU);
    emit_op(edt, code, QV_CODE_pop);
}

/* The constructor of class c for the initialiser's arguments at argPos
 * (-1: the default constructor); C2512 and 0 when none fits. A base's
 * protected constructor is open to the derived class. */
static int choose_constructor(QVPP *edt, unsigned char *tokens, int end, int c, int argPos,
                              int isBase)
{
    int holder = c;
    int chain = find_class_member(edt, &holder, QV_KEYW_CONSTRUCTOR, 0, 1);
    int ctor = 0;
    if (argPos >= 0) {
        int cost = 0;
        ctor = chain ? resolve_overload(edt, tokens, (void *)(intptr_t)argPos, end, chain, '(',
                                        OVL_MODE_SILENT, &cost, NULL, NULL, NULL, 0)
                     : 0;
    } else {
        ctor = find_default_constructor(edt, chain);
    }
    if (ctor <= 0) {
        QV_compile_err(2512, edt, c, chain, LOC_NO_CONSTRUCTOR, 0, QV_LINE_ERR);
        return 0;
    }
    if (!isBase || IS_PARA_STATE(edt, ctor, QV_VSTATE_private))
        check_constructor_access(edt, ctor, c);
    return ctor;
}

/* The member-initializer row naming the base class b (a class name or a
 * typedef of it), or -1. */
static int base_initializer_row(QVPP *edt, int b, int count)
{
    for (int i = 0; i < count && i < edt->baseCnt; i++) {
        int r = edt->pbaseBuf[i].base_name;
        if (cls_record_ok(edt, r) && QV_var_head(edt, r)->type == QV_VAR_typedef &&
            cls_class_of(edt, r) == b)
            return i;
    }
    return -1;
}

/* 1 for an initialiser without arguments, `()`. */
static int empty_arguments(QVPP *edt, unsigned char *tokens, int argPos, int end)
{
    unsigned char c = 0;
    return argPos >= 0 && argPos < end && tokens[argPos] == '(' &&
           sget_nextchar_fast(edt, tokens, argPos + 1, end, &c) < end && c == ')';
}

/* `part()` of class c at offset, size bytes: a class without a
 * constructor of its own is value-initialised, zeroed before it is
 * constructed (one with virtual bases keeps its hidden pointers). */
static void zero_if_value_initialised(QVPP *edt, QV_BUFFER *code, int c, int offset, int size)
{
    if (size <= 0 || IS_PARA_STATE(edt, c, QV_VSTATE_virclass) ||
        (IS_PARA_STATE(edt, c, QV_VSTATE_constructor) && !IS_PARA_STATE(edt, c, QV_VSTATE_noself_structor)))
        return;
    push_current_this(edt, code, 0);
    emit_autoclear(edt, code, offset, offset + size);
}

/* The base b of cls at offset by its initialiser's arguments or its
 * default constructor; a base without constructors is left as it is (but
 * zeroed by `B()`). 0 when the base had no usable constructor. */
static int construct_base(QVPP *edt, unsigned char *tokens, int end, int *frame, int initCount,
                          QV_BUFFER *code, int b, int offset)
{
    int line = edt->lineNo;
    int row = base_initializer_row(edt, b, initCount);
    int argPos = row >= 0 ? edt->pbaseBuf[row].base_bin : -1;
    if (row >= 0 && argPos < 0)
        return 1;
    if (row >= 0)
        edt->lineNo = edt->pbaseBuf[row].base_line;
    if (empty_arguments(edt, tokens, argPos, end))
        zero_if_value_initialised(edt, code, b, offset,
                                  IS_PARA_STATE(edt, b, QV_VSTATE_class_zeroSize) ? 0 : base_nonvirtual_size(edt, b));
    if (!IS_PARA_STATE(edt, b, QV_VSTATE_constructor)) {
        /* Base(args) on a class without constructors */
        unsigned char c = 0;
        if (argPos >= 0 && sget_nextchar_fast(edt, tokens, argPos + 1, end, &c) < end && c != ')' &&
            !copy_construct_from_list(edt, tokens, argPos, end, code, frame,
                                      (int)(QV_ISVAR_CLASS | (unsigned int)offset), b))
            QV_compile_err(2512, edt, b, 0, LOC_NO_CONSTRUCTOR, 0, QV_LINE_ERR);
        edt->lineNo = line;
        return 1;
    }
    if (argPos >= 0 &&
        copy_construct_from_list(edt, tokens, argPos, end, code, frame,
                                 (int)(QV_ISVAR_CLASS | (unsigned int)offset), b)) {
        edt->lineNo = line;
        return 1;
    }
    int ctor = choose_constructor(edt, tokens, end, b, argPos, 1);
    if (ctor > 0)
        call_member_constructor(edt, tokens, argPos, end, frame, code, ctor, offset, 1, 0);
    edt->lineNo = line;
    return ctor > 0;
}

/* 1 for a classbase entry written `virtual`. */
static int is_virtual_entry(QVPP *edt, int m)
{
    return (QV_var_head(edt, m)->state & QV_VSTATE_virtual) != 0;
}

int emit_skip_unless_complete(QVPP *edt, QV_BUFFER *code, int cls)
{
    int table = virtual_base_at(edt, cls, 1) ? own_base_table(edt, cls) : -1;
    if (table < 0 || edt->compile_unused)
        return -1;
    push_current_this(edt, code, 0);
    emit_add_constant(edt, code, vbptr_offset(edt, cls));
    emit_op(edt, code, QV_CODE_iload);
    emit_op_int(edt, code, QV_CODE_globalpush, table);
    emit_op(edt, code, QV_CODE_icmpne);
    return emit_op_int(edt, code, QV_CODE_je, 0);
}

/* The virtual bases of cls in construction order (depth first along the
 * bases as written, a base's own virtual bases before it), each once;
 * their count. */
static int virtual_base_order(QVPP *edt, int cls, int *out, int n, int max, int depth)
{
    if (depth > 32)
        return n;
    int *entries = (int *)malloc(sizeof(int) * BASES_IN_ORDER_MAX);
    if (!entries) {
        QV_compile_err(1111, edt, LOC_ORDER_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return n;
    }
    int count = base_entries_written_order(edt, cls, entries, BASES_IN_ORDER_MAX);
    for (int k = 0; k < count; k++) {
        int m = entries[k];
        int b = cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
        if (!b)
            continue;
        int isVirtual = is_virtual_entry(edt, m);
        n = virtual_base_order(edt, b, out, n, max, depth + 1);
        int seen = 0;
        for (int i = 0; i < n && !seen; i++)
            seen = out[i] == b;
        if (isVirtual && !seen && n < max)
            out[n++] = b;
    }
    free(entries);
    return n;
}

int virtual_bases_in_order(QVPP *edt, int cls, int *out, int max)
{
    return virtual_base_order(edt, cls, out, 0, max, 0);
}

static void patch_skip(QV_BUFFER *code, int disp)
{
    if (disp >= 0)
        patch_jump(code, disp, code->cnt);
}

/* The bases of cls: in a complete object its virtual bases first, once,
 * at their offsets there (a class further down the hierarchy is not the
 * complete object and leaves them to the one that is); then the direct
 * non-virtual bases as the clause writes them. 0 once a base had no usable
 * constructor (the rest are skipped). */
static int construct_direct_bases(QVPP *edt, unsigned char *tokens, int end, int *frame,
                                  int initCount, QV_BUFFER *code, int cls)
{
    int skip = emit_skip_unless_complete(edt, code, cls);
    if (skip >= 0 || edt->compile_unused) {
        int order[64];
        int n = virtual_base_order(edt, cls, order, 0, 64, 0);
        for (int k = 0; k < n; k++) {
            int v = order[k];
            if (virtual_base_offset(edt, cls, v) >= 0 &&
                !construct_base(edt, tokens, end, frame, initCount, code, v,
                                     virtual_base_offset(edt, cls, v))) {
                patch_skip(code, skip);
                return 0;
            }
        }
    }
    patch_skip(code, skip);
    int entries[BASES_IN_ORDER_MAX];
    int count = base_entries_written_order(edt, cls, entries, BASES_IN_ORDER_MAX);
    for (int k = 0; k < count; k++) {
        int m = entries[k];
        if (is_virtual_entry(edt, m))
            continue;
        int b = cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
        if (b && !construct_base(edt, tokens, end, frame, initCount, code, b,
                                 get_base_offset(edt, cls, b, 0, NULL)))
            return 0;
    }
    return 1;
}

/* The kept-body row of a constructor, or NULL. */
static CLASSFUNCDAT *constructor_row(QVPP *edt, int ctor)
{
    int row = cls_record_ok(edt, ctor) ? find_class_function_row(edt, ctor) : -1;
    return row >= 0 && row < edt->classfunc_No ? &edt->classfunc_ptr[row] : NULL;
}

/* 1 when a constructor delegating to target would delegate to itself:
 * target is the constructor, or its body (compiled already) delegates on
 * to it. */
static int delegates_back(QVPP *edt, int target, int ctor)
{
    for (int step = 0; target > 0 && step < 256; step++) {
        if (target == ctor)
            return 1;
        CLASSFUNCDAT *row = constructor_row(edt, target);
        target = row ? row->dll_funcpos : 0;
    }
    return 0;
}

static void note_delegation(QVPP *edt, int ctor, int target)
{
    CLASSFUNCDAT *row = constructor_row(edt, ctor);
    if (row)
        row->dll_funcpos = target;
}

/* The braced initializer written with a member's declaration, compiled by
 * a constructor that does not name the member: a copy of the stored text
 * (the `{` at 1), read at the member's line. The lambdas it declares are
 * not kept for reuse: the copy's address serves the next text. */
typedef struct MEMBER_TEXT {
    unsigned char *text;
    int length;
    int lambs, fileLambs, file, line;
} MEMBER_TEXT;

static int take_member_text(QVPP *edt, int m, MEMBER_TEXT *t)
{
    int offset = QV_get_default_pos(edt, m);
    if (offset <= 0)
        return 0;
    unsigned char *text = NULL;
    int length = fetch_stored_text(edt, &offset, &text, NULL, 0);
    if (length <= 2 || text == NULL || text[1] != '{') {
        free(text);
        return 0;
    }
    /* the text runs to the `;` */
    length = cls_skip_group(edt, text, 1, length);
    /* `m{args}` gives the same arguments as `m(args)` (read_member_initializers),
     * unless the list is an array's or an initializer_list constructor's
     * (`{}` is that only without a default constructor). */
    int mc = member_object_class(edt, m);
    int listCtor = mc && initializer_list_member(edt, mc, QV_KEYW_CONSTRUCTOR);
    if (listCtor) {
        unsigned char c = 0;
        int line = edt->lineNo, holder = mc;
        sget_nextchar_fast(edt, text, 2, length, &c);
        edt->lineNo = line;
        listCtor = c != '}' ||
                   !find_default_constructor(edt, find_class_member(edt, &holder, QV_KEYW_CONSTRUCTOR, 0, 1));
    }
    if (QV_var_head(edt, m)->type != QV_VAR_array && text[length - 1] == '}' && !listCtor) {
        text[1] = '(';
        text[length - 1] = ')';
    }
    t->text = text;
    t->length = length;
    t->lambs = edt->lambCnt;
    t->fileLambs = edt->lamb_gCnt;
    t->file = edt->qv_headCurrentNo;
    t->line = edt->lineNo;
    unsigned int word = QV_VAR_FIELD(edt, m, VAR_FILEpos, unsigned int);
    edt->qv_headCurrentNo = QV_get_posFILE(word);
    edt->lineNo = QV_get_posLINE(word);
    return 1;
}

static void drop_member_text(QVPP *edt, MEMBER_TEXT *t)
{
    if (!t->text)
        return;
    free(t->text);
    t->text = NULL;
    if (edt->lambCnt > t->lambs)
        edt->lambCnt = t->lambs;
    if (edt->lamb_gCnt > t->fileLambs)
        edt->lamb_gCnt = t->fileLambs;
    edt->qv_headCurrentNo = t->file;
    edt->lineNo = t->line;
}

int construct_bases(QVPP *edt, unsigned char *tokens, int end, int *frame, int initCount,
                    QV_BUFFER *code, int constructor)
{
    int cls = cls_record_ok(edt, constructor) ? QV_VAR_FIELD(edt, constructor, VAR_STRUCTParentpos, int)
                                              : edt->func_class_Parapos;
    cls = cls_class_of(edt, cls);
    if (!cls)
        return 0;
    int line = edt->lineNo;
    int self = initializer_row(edt, cls, initCount);
    if (self >= 0) {
        /* delegation: the chosen constructor builds the whole object */
        BASE_DAT *b = &edt->pbaseBuf[self];
        int chain = 0, holder = cls;
        chain = find_class_member(edt, &holder, QV_KEYW_CONSTRUCTOR, 0, 1);
        edt->lineNo = b->base_line;
        int cost = 0;
        int ctor = chain ? resolve_overload(edt, tokens, (void *)(intptr_t)b->base_bin, end, chain,
                                            '(', OVL_MODE_SILENT, &cost, NULL, NULL, NULL, 0) : 0;
        if (ctor > 0 && delegates_back(edt, ctor, constructor))
            QV_compile_err(2338, edt, (intptr_t)"constructor delegates to itself", 0, 0, 0, QV_LINE_ERR);
        else if (ctor > 0)
            call_member_constructor(edt, tokens, b->base_bin, end, frame, code, ctor, 0, 1, 0);
        else
            QV_compile_err(2512, edt, cls, chain, LOC_NO_CONSTRUCTOR, 0, QV_LINE_ERR);
        note_delegation(edt, constructor, ctor > 0 ? ctor : 0);
        edt->lineNo = line;
        return 1;
    }
    construct_direct_bases(edt, tokens, end, frame, initCount, code, cls);
    /* The object is of this class from here on: its own tables serve the
     * virtual calls of the member constructors and the body. */
    if (QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char)) {
        /* With virtual bases the own tables fit a complete object only. */
        int skip = emit_skip_unless_complete(edt, code, cls);
        init_table_pointers_in_frame(edt, cls, code, (int)QV_ISVAR_CLASS, 0, frame);
        if (skip >= 0) {
            /* a part of a larger object: the tables made for that part */
            int over = emit_op_int(edt, code, QV_CODE_jmp, 0);
            patch_skip(code, skip);
            emit_construction_tables(edt, cls, code);
            patch_skip(code, over);
        }
    }
    int first, stop;
    if (!cls_member_range(edt, cls, &first, &stop))
        return 0;
    MEMBER_TEXT own;
    memset(&own, 0, sizeof own);
    unsigned char *bodyTokens = tokens;
    int bodyEnd = end;
    /* The members of an anonymous struct or union are the class's own
     * (their offsets are the class's, fix_anonymous_member_offsets): they
     * are walked in place of the nameless member. */
    int resumeAt[ANONYMOUS_DEPTH_MAX], resumeStop[ANONYMOUS_DEPTH_MAX], depth = 0;
    /* an anonymous union with a member named by a row: its own initializer
     * is not run */
    int rowInUnion[ANONYMOUS_DEPTH_MAX + 1];
    rowInUnion[0] = 0;
    for (int m = first, next = 0;; m = next) {
        while (!cls_member_next(edt, m, stop) && depth > 0) {
            depth--;
            m = resumeAt[depth];
            stop = resumeStop[depth];
        }
        if (!cls_member_next(edt, m, stop))
            break;
        next = m + THIS_ITEM_LEN(edt, m);
        drop_member_text(edt, &own);
        tokens = bodyTokens;
        end = bodyEnd;
        VAR_HEAD *h = QV_var_head(edt, m);
        if (h->state & (QV_VSTATE_function | QV_VSTATE_static) || h->type >= QV_VAR_classbase)
            continue;
        int inner, innerStop, anon = QV_GET_PARA_NAME(edt, m) <= QV_KEYW_NO_NAME ? member_object_class(edt, m) : 0;
        if (anon && depth < ANONYMOUS_DEPTH_MAX && cls_member_range(edt, anon, &inner, &innerStop)) {
            resumeAt[depth] = next;
            resumeStop[depth] = stop;
            depth++;
            rowInUnion[depth] = 0;
            if (cls_base_kind(edt, anon) == QV_VAR_union)
                for (int u = inner; cls_member_next(edt, u, innerStop); u += THIS_ITEM_LEN(edt, u))
                    if (initializer_row(edt, u, initCount) >= 0)
                        rowInUnion[depth] = 1;
            next = inner;
            stop = innerStop;
            continue;
        }
        int row = initializer_row(edt, m, initCount);
        int argPos = row >= 0 ? edt->pbaseBuf[row].base_bin : -1;
        if (row >= 0)
            edt->lineNo = edt->pbaseBuf[row].base_line;
        else if (!rowInUnion[depth] && take_member_text(edt, m, &own)) {
            tokens = own.text;
            end = own.length;
            argPos = 1;
            h = QV_var_head(edt, m);
        }
        int mc = member_object_class(edt, m);
        int arrayList = argPos >= 0 && argPos < end && tokens[argPos] == '{' && h->type == QV_VAR_array;
        if (mc && empty_arguments(edt, tokens, argPos, end)) {
            /* m(): value-initialised; a class without constructors gets its
             * table pointers back */
            int offset = QV_var_head(edt, m)->value & 0x3FFFFFFF;
            zero_if_value_initialised(edt, code, mc, offset, QV_var_head(edt, m)->size);
            if (!IS_PARA_STATE(edt, mc, QV_VSTATE_constructor) &&
                (QV_VAR_FIELD(edt, mc, VAR_HASVIRTUALpos, unsigned char) ||
                 IS_PARA_STATE(edt, mc, QV_VSTATE_class_hasvir))) {
                int count = 1, elemSize = 0;
                member_elements(edt, m, mc, &count, &elemSize);
                for (int i = 0; i < count; i++)
                    init_vtable_pointers(edt, mc, code, (int)(QV_ISVAR_CLASS | (unsigned int)(offset + i * elemSize)), 0);
            }
            h = QV_var_head(edt, m);
        }
        if (mc && cls_base_kind(edt, mc) != QV_VAR_union && !arrayList &&
            IS_PARA_STATE(edt, mc, QV_VSTATE_constructor) && (row < 0 || argPos >= 0)) {
            /* m{a, b} for a class with an initializer_list constructor:
             * the list is that constructor's one argument. */
            int listLen = 0;
            unsigned char *listText = h->type != QV_VAR_array && argPos >= 0
                                          ? wrap_initializer_list_argument(edt, tokens, argPos, end, mc, &listLen)
                                          : NULL;
            unsigned char *argText = listText ? listText : tokens;
            int argAt = listText ? 0 : argPos, argEnd = listText ? listLen : end;
            if (!listText && argPos >= 0 && h->type != QV_VAR_array &&
                copy_construct_from_list(edt, tokens, argPos, end, code, frame,
                                         (int)(QV_ISVAR_CLASS | (unsigned int)(h->value & 0x3FFFFFFF)), mc)) {
                edt->lineNo = line;
                continue;
            }
            int ctor = choose_constructor(edt, argText, argEnd, mc, argAt, 0);
            if (ctor <= 0) {
                free(listText);
                drop_member_text(edt, &own);
                edt->lineNo = line;
                return 0;
            }
            int count = 1, elemSize = 0;
            member_elements(edt, m, mc, &count, &elemSize);
            /* the table may have moved while the constructor was chosen */
            int offset = QV_var_head(edt, m)->value;
            init_element_table_pointers(edt, mc, code, (int)(QV_ISVAR_CLASS | (unsigned int)offset),
                                        elemSize, count, frame);
            call_member_constructor(edt, argText, argAt, argEnd, frame, code, ctor, offset & 0x3FFFFFFF,
                                    count, elemSize);
            free(listText);
        } else if (argPos >= 0 && QV_var_head(edt, m)->type != QV_VAR_array) {
            initialize_plain_member(edt, tokens, argPos, end, frame, code, m);
        } else if (arrayList) {
            /* a{...}: the list fills the array, the rest is zeroed (class
             * elements: each constructed from its value, the rest by the
             * default constructor) */
            QV_VAR_ATTR array;
            QV_compile_parapos_to_pattr(edt, m, &array);
            int at = (int)(QV_ISVAR_CLASS | (unsigned int)(QV_var_head(edt, m)->value & 0x3FFFFFFF));
            int p = argPos + 1, run = 0, size = 0, endMax = 0;
            compile_array_initializer(edt, tokens, &p, end, code, &array, at, at, &run, 1, &size, 0, frame,
                                      NULL, 0, &endMax, INIT_LIST_BRACED, NULL, 0);
        }
        edt->lineNo = line;
    }
    drop_member_text(edt, &own);
    return 0;
}

/* The destructor of class c; 0 without one, and with C2512 for one that
 * takes parameters. */
static int usable_destructor(QVPP *edt, int c)
{
    int holder = c;
    int dtor = find_class_member(edt, &holder, QV_KEYW_DESTRUCTOR, 0, 1);
    if (!cls_record_ok(edt, dtor))
        return 0;
    if (EXDATlen(edt, dtor) >= VAR_BLANK_HEAD &&
        !(QV_var_head(edt, dtor + VAR_HEAD_SIZE)->type == QV_VAR_void &&
          QV_var_head(edt, dtor + VAR_HEAD_SIZE)->stars == 0)) {
        QV_compile_err(2512, edt, c, dtor, LOC_NO_CONSTRUCTOR, 0, QV_LINE_ERR);
        return 0;
    }
    return dtor;
}

void destroy_members_and_bases(QVPP *edt, int *frame, QV_BUFFER *code, int destructor)
{
    int cls = cls_record_ok(edt, destructor) ? QV_VAR_FIELD(edt, destructor, VAR_STRUCTParentpos, int)
                                             : edt->func_class_Parapos;
    cls = cls_class_of(edt, cls);
    if (!cls)
        return;
    /* reverse declaration order: the members are collected first */
    int members[256], n = 0;
    int first, stop;
    if (!cls_member_range(edt, cls, &first, &stop))
        return;
    for (int m = first; cls_member_next(edt, m, stop) && n < 256; m += THIS_ITEM_LEN(edt, m)) {
        int mc = member_object_class(edt, m);
        if (mc && IS_PARA_STATE(edt, mc, QV_VSTATE_destructor))
            members[n++] = m;
    }
    for (int i = n - 1; i >= 0; i--) {
        int m = members[i];
        int mc = member_object_class(edt, m);
        int dtor = usable_destructor(edt, mc);
        if (!dtor)
            continue;
        int count = 1, elemSize = 0;
        member_elements(edt, m, mc, &count, &elemSize);
        int offset = QV_var_head(edt, m)->value & 0x3FFFFFFF;
        if (count < 2) {
            emit_op(edt, code, QV_CODE_argbin);
            emit_this2ecx(edt, code, offset);
            emit_destructor_call(edt, code, dtor);
            continue;
        }
        push_current_this(edt, code, 0);
        emit_add_constant(edt, code, offset + (count - 1) * elemSize);
        int pointerSlot = 0, counterSlot = 0, loopStart = 0;
        emit_array_loop_head(edt, frame, code, &pointerSlot, &counterSlot, &loopStart, count);
        emit_op(edt, code, QV_CODE_argbin);
        emit_destructor_call(edt, code, dtor);
        emit_array_loop_tail(edt, code, pointerSlot, counterSlot, -elemSize, loopStart);
    }
    /* then the direct bases, last written first */
    int bases[BASES_IN_ORDER_MAX], nb = 0;
    int entries[BASES_IN_ORDER_MAX];
    int written = base_entries_written_order(edt, cls, entries, BASES_IN_ORDER_MAX);
    for (int k = 0; k < written; k++) {
        int m = entries[k];
        if (is_virtual_entry(edt, m))
            continue;
        int b = cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
        if (b && IS_PARA_STATE(edt, b, QV_VSTATE_destructor))
            bases[nb++] = b;
    }
    for (int i = nb - 1; i >= 0; i--) {
        int dtor = usable_destructor(edt, bases[i]);
        if (!dtor)
            continue;
        emit_op(edt, code, QV_CODE_argbin);
        emit_this2ecx(edt, code, get_base_offset(edt, cls, bases[i], 0, NULL));
        emit_destructor_call(edt, code, dtor);
    }
    /* last the virtual bases, in a complete object only */
    int order[64];
    int count = virtual_base_order(edt, cls, order, 0, 64, 0);
    int skip = count ? emit_skip_unless_complete(edt, code, cls) : -1;
    for (int k = count - 1; k >= 0 && (skip >= 0 || edt->compile_unused); k--) {
        int v = order[k];
        if (virtual_base_offset(edt, cls, v) < 0)
            continue;
        int dtor = v && IS_PARA_STATE(edt, v, QV_VSTATE_destructor) ? usable_destructor(edt, v) : 0;
        if (!dtor)
            continue;
        emit_op(edt, code, QV_CODE_argbin);
        emit_this2ecx(edt, code, virtual_base_offset(edt, cls, v));
        emit_destructor_call(edt, code, dtor);
    }
    patch_skip(code, skip);
}
