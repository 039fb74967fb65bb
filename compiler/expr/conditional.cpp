/* conditional.cpp - the conditional level: `?:` over the logical-OR level.
 *
 * The condition is compiled in place and leaves a je on false (or its
 * pending exits). Each branch is compiled into a buffer of its own and
 * flushes its own deferred code there, so the increments, hoisted comma
 * operands and nested conditionals of a branch run only when that branch
 * is chosen; loads, conversions and the store of the result are appended
 * to each branch before the pieces are joined:
 *
 *     condition, je -> B | A, store | jmp -> end | B: B, store | end:
 *
 * With a run-time condition the joined code moves to askMem (it runs at the
 * enclosing flush, before the enclosing expression's own code) and only the
 * read of the result temporary stays in place; two lvalues of one type store
 * the chosen address instead, so the result stays an lvalue. A constant
 * condition keeps only the chosen branch, converted to the common type (the
 * other is compiled as an unevaluated operand, decltype_val raised); two
 * int constants under an int condition select without branches; a void
 * branch keeps the code in place.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/emit_internal.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/lookup.h"

#define LOC_MISSING_COLON       1188
#define LOC_BAD_COLON           469
#define LOC_THIRD_OPERAND       1213

/* One branch: its own code buffer, which starts in the branch's own bytes
 * (lent, see grow_code_buffer) and moves to the heap past them. */
#define BRANCH_LOCAL_BYTES      128

typedef struct BRANCH {
    QV_BUFFER code;
    char local[BRANCH_LOCAL_BYTES];
    QV_VAR_ATTR attr;
    int kind;
    int incHead, incTail;       /* value read of its last ++/--, in its buffer */
    int copied;                 /* its object is copy-constructed into the result */
} BRANCH;

static int constant_truth(const QV_VAR_ATTR *attr)
{
    if (attr->varStars > 0 && attr->constStr)
        return 1;
    return is_constant_true(attr);
}

static int is_void_value(const BRANCH *b)
{
    return b->kind != QV_EXPIS_noval && b->attr.varType == QV_VAR_void && b->attr.varStars == 0 &&
           !(b->attr.varState & QV_VSTATE_function);
}

/* Arrays of different bounds are no lvalues of one type: they decay. */
static int same_lvalue_type(const BRANCH *a, const BRANCH *b)
{
    const QV_VAR_ATTR *x = &a->attr, *y = &b->attr;
    return a->kind == QV_EXPIS_addr && b->kind == QV_EXPIS_addr && x->varType == y->varType &&
           x->varBaseType == y->varBaseType && x->varStructpos == y->varStructpos &&
           x->varStars == y->varStars && x->varfStars == y->varfStars &&
           x->varParentpos == y->varParentpos && x->varBaseSize == y->varBaseSize &&
           (x->varType != QV_VAR_array || x->varArypos == y->varArypos) &&
           !((x->varState ^ y->varState) & QV_VSTATE_bit) && !(x->varState & QV_VSTATE_bit);
}

/* An int constant whose branch code is its push alone. */
static int is_int_constant_branch(const BRANCH *b)
{
    return b->kind == QV_EXPIS_const && b->attr.varType == QV_VAR_int && b->attr.varStars == 0 &&
           b->code.cnt == ICODE_SIZE && (unsigned char)b->code.buf[0] == QV_CODE_ipush;
}

static int is_int_zero_constant(const BRANCH *b)
{
    return b->kind == QV_EXPIS_const && b->attr.varType <= QV_VAR_uint && b->attr.varStars == 0 &&
           b->attr.vInt == 0;
}

/* Discards a branch's value at the end of its own code. */
static void discard_branch(QVPP *edt, BRANCH *b)
{
    edt->incdec_code_head = b->incHead;
    edt->incdec_code_tail = b->incTail;
    discard_expression_value(edt, &b->code, &b->attr, b->kind);
    edt->incdec_code_tail = -1;
}

/* The value of a branch converted to the common type (a constant folded). */
static int convert_branch(QVPP *edt, BRANCH *b, QV_VAR_ATTR *common, int *frame)
{
    if (b->kind == QV_EXPIS_addr)
        load_lvalue(edt, &b->attr, &b->code);
    int saved = edt->nowr_warn;
    // A mismatch was reported with the common type already.
    edt->nowr_warn = 2;
    int kind = emit_conversion(edt, &b->attr, common, &b->code, frame,
                               b->kind == QV_EXPIS_addr ? QV_EXPIS_val : b->kind, 0,
                               QV_CONV_CONDITIONAL);
    edt->nowr_warn = saved;
    return kind;
}

/* Size of the result temporary. */
static int temporary_size(const QV_VAR_ATTR *t, int lvalue)
{
    if (lvalue || t->varStars > 0 || (t->varState & QV_VSTATE_function) || t->varType == QV_VAR_func)
        return 4;
    if (t->varType >= QV_VAR_struct && t->varType <= QV_VAR_class)
        return (t->varBaseSize + 3) & ~3;
    if (t->varType == QV_VAR_int64 || t->varType == QV_VAR_uint64 || t->varType == QV_VAR_double)
        return 8;
    return 4;
}

/* A class operand against a value of another type: the other operand is
 * converted in its own branch by a converting constructor of the class
 * into a temporary. Without one the mismatch is reported with the common
 * type. Returns 1 when the class has a destructor: the whole is then a
 * new object (a copy of the class operand's bytes, or the temporary's),
 * destroyed as the value of a call is, and the temporary is not destroyed
 * itself. With a copy constructor (or a copy that needs code) a named
 * class operand is copied by it; a temporary one moves into the result. */
static int check_class_operands(QVPP *edt, BRANCH *a, BRANCH *b, int *frame)
{
    int ca = is_class_operand(&a->attr), cb = is_class_operand(&b->attr);
    if (ca == cb && (!ca || a->attr.varStructpos == b->attr.varStructpos))
        return 0;
    BRANCH *cls = ca ? a : b, *other = ca ? b : a;
    int c = cls->attr.varStructpos;
    if (c <= 0 || !find_converting_constructor(edt, c, &other->attr))
        return 0;
    int k = c;
    int destructor = find_class_member(edt, &k, QV_KEYW_DESTRUCTOR, 1, 1) > 0;
    if (destructor && (find_copy_constructor(edt, c) > 0 || class_copy_needs_code(edt, c, c))) {
        /* A named object is copied by its copy constructor, and so are
         * the bytes of a value. A temporary whose destructor is not
         * registered moves into the result, destroyed once as it. */
        if (cls->kind == QV_EXPIS_val) {
            /* the bytes of a cast (a slice): copied as a named object */
            int size = QV_get_SIZE_pos(edt, c);
            int temp = alloc_local_temp(edt, frame, size > 0 ? size : 4);
            emit_var_address(edt, &cls->code, temp);
            emit_structstore_pop(edt, &cls->code, size);
            emit_var_address(edt, &cls->code, temp);
            cls->kind = QV_EXPIS_addr;
            cls->copied = 1;
        } else if (cls->kind != QV_EXPIS_addr || (cls->attr.varState & QV_VSTATE_has_despos)) {
            cls->attr.varState &= ~QV_VSTATE_has_despos;
        } else {
            cls->copied = 1;
        }
    }
    if (!construct_class_temporary(edt, frame, &other->code, 0, c, &other->attr, &other->kind, 0))
        return 0;
    if (!destructor) {
        other->attr.varState &= ~QV_VSTATE_has_despos;
        return 0;
    }
    return 1;
}

/* A class temporary whose destructor is not registered yet (the value of
 * a call or a construction). */
static int is_class_temporary(const BRANCH *x)
{
    return is_class_operand(&x->attr) && x->kind == QV_EXPIS_addr && x->attr.varParapos == 0 &&
           (x->attr.varState & QV_VSTATE_has_despos) && x->attr.destroyVpos != 0;
}

/* A class temporary against an operand that becomes an object of its class
 * (another temporary of it, a named object of it, or a value a converting
 * constructor takes), for a class with a destructor or a copy that needs
 * code: the whole is a new object in the temporary's own slot, as the
 * temporary itself (no copy of it). The other operand is moved into the
 * slot (a temporary), copy-constructed (a named object) or constructed
 * from its value, in its own branch. Returns the slot, 0 when the case
 * is not this one (nothing changed). */
static int elide_class_temporary(QVPP *edt, BRANCH *a, BRANCH *b, int *frame)
{
    BRANCH *host = is_class_temporary(a) ? a : is_class_temporary(b) ? b : NULL;
    if (!host)
        return 0;
    BRANCH *other = host == a ? b : a;
    int cls = host->attr.varStructpos;
    int k = cls;
    if (cls <= 0 || (find_class_member(edt, &k, QV_KEYW_DESTRUCTOR, 1, 1) <= 0 &&
                     !class_copy_needs_code(edt, cls, cls)))
        return 0;
    int sameClass = is_class_operand(&other->attr) && other->attr.varStructpos == cls;
    if (is_class_operand(&other->attr) && !sameClass)
        return 0;
    if (!sameClass && !find_converting_constructor(edt, cls, &other->attr))
        return 0;
    int slot = host->attr.destroyVpos;
    QV_BUFFER *code = &other->code;
    if (sameClass && is_class_temporary(other)) {
        /* Its bytes move into the slot; it is not destroyed itself. */
        load_lvalue(edt, &other->attr, code);
        emit_var_address(edt, code, slot);
        emit_typed_store(edt, code, &host->attr, QV_OP_EQU);
        emit_op(edt, code, QV_CODE_pop);
    } else if (sameClass) {
        if (other->kind != QV_EXPIS_addr)
            return 0;
        int source = spill_int_to_temp(edt, code, frame);
        emit_var_address(edt, code, slot);
        emit_var_address(edt, code, source);
        emit_op(edt, code, QV_CODE_iload);
        emit_copy_to_address(edt, code, frame, cls, cls);
    } else {
        if (!construct_class_temporary_in(edt, frame, code, 0, cls, &other->attr, &other->kind, 0, slot))
            return 0;
        emit_op(edt, code, QV_CODE_pop);
    }
    host->attr.varState &= ~QV_VSTATE_has_despos;
    emit_op(edt, &host->code, QV_CODE_pop);
    return slot;
}

/* The value of a function is its address: a common type that is a
 * function becomes the pointer to its function type (a member function
 * keeps its own form). */
static void decay_function_type(QVPP *edt, QV_VAR_ATTR *a)
{
    if (!(a->varState & QV_VSTATE_function) || a->varfStars == 2)
        return;
    QV_VAR_ATTR f = *a;
    int type = make_derived_type(edt, &f, 0, 0);
    if (type <= 0)
        return;
    memset(a, 0, sizeof *a);
    a->varType = QV_VAR_address;
    a->varBaseType = QV_VAR_func;
    a->varStars = 1;
    a->varArypos = type;
    a->varBaseSize = QV_get_SIZE_pos(edt, type);
}

static void free_branch(BRANCH *b)
{
    if (b->code.len >= 0)
        free(b->code.buf);
    b->code.buf = NULL;
    b->code.len = 0;
}

/* Compiles one branch into its own buffer; comma selects the second
 * operand's level. A branch that a constant condition discards (unchosen)
 * is compiled as an unevaluated operand. */
static void compile_branch(QVPP *edt, BRANCH *b, unsigned char *tokens, int *pos, int end,
                           int *frame, int comma, int unchosen)
{
    memset(b, 0, offsetof(BRANCH, local));
    memset(&b->attr, 0, sizeof *b - offsetof(BRANCH, attr));
    b->code.buf = b->local;
    b->code.len = -BRANCH_LOCAL_BYTES;
    unsigned char unevaluated = edt->decltype_val;
    if (unchosen && edt->decltype_val < 255)
        edt->decltype_val++;
    DEFER_MARK mark;
    take_defer_mark(edt, &b->code, &mark);
    edt->incdec_code_tail = -1;
    unsigned char next = 0;
    b->kind = comma ? compile_comma_expression(edt, &b->code, tokens, pos, end, frame, &b->attr,
                                               &next, 0)
                    : compile_assign_expression(edt, &b->code, tokens, pos, end, frame, &b->attr,
                                                &next, 0);
    // A postfix increment runs at the end of its branch: the value is read
    // before it (the branch is then a value, no longer an lvalue).
    if (b->kind == QV_EXPIS_addr && edt->after_plusMem.cnt > mark.afterCnt) {
        load_lvalue(edt, &b->attr, &b->code);
        b->kind = QV_EXPIS_val;
        edt->incdec_code_tail = -1;
    }
    flush_deferred_code_keep_compare(edt, &b->code, &mark);
    b->incHead = edt->incdec_code_head;
    b->incTail = edt->incdec_code_tail;
    edt->incdec_code_tail = -1;
    edt->decltype_val = unevaluated;
}

/* Destructor rows of the temporaries of each branch: rows from..to (byte
 * counts of the list, newest at its front). A branch's temporaries exist
 * only when it ran, so they end in its own code or are dropped with it. */
static void emit_branch_rows(QVPP *edt, int *frame, QV_BUFFER *code, int from, int to)
{
    QV_BUFFER *list = &edt->localDestructormem;
    if (to <= from || to > list->cnt)
        return;
    QV_BUFFER view;
    view.buf = list->buf + (list->cnt - to);
    view.cnt = to - from;
    view.len = view.cnt;
    emit_destructor_list(edt, frame, code, &view, 0);
}

static void drop_branch_rows(QVPP *edt, int from, int to)
{
    QV_BUFFER *list = &edt->localDestructormem;
    if (to <= from || to > list->cnt)
        return;
    int at = list->cnt - to, n = to - from;
    memmove(list->buf + at, list->buf + at + n, (size_t)from);
    list->cnt -= n;
}

int compile_conditional_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr)
{
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int falseMark = edt->zeroCnt, trueMark = edt->oneCnt;
    int start = code->cnt;
    int kind = compile_logical_or(edt, code, tokens, pos, end, frame, attr);
    if (peek_token(edt, tokens, pos, end) != '?')
        return kind;
    // Without a condition the `?` is left to the caller's diagnostic.
    if (edt->argproc_flag || kind == QV_EXPIS_noval)
        return kind;
    (*pos)++;
    edt->has_no_effect = 0;
    edt->has_alloca_flag = 0;

    // 1. The condition.
    if (attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar))
        dereference_one_level(edt, code, attr, &kind);
    int condition = -1;         // -1 at run time, else the constant's truth
    int condJump = -1;          // the je on false when the condition left no exits
    int intLike = 0;
    int constPush = code_last_op(code) == QV_CODE_lpush ? LCODE_SIZE : ICODE_SIZE;
    if (kind == QV_EXPIS_const && code->cnt - start == constPush &&
        (unsigned char)code->buf[start] == code_last_op(code) &&
        edt->zeroCnt == falseMark && edt->oneCnt == trueMark) {
        condition = constant_truth(attr);
        code->cnt = start;
        flush_deferred_code(edt, code, &mark, 0);
    } else {
        if (is_class_operand(attr))
            convert_object_to_bool_or_int(edt, frame, code, start, attr, &kind, 1);
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, attr, code);
        flush_deferred_code_keep_compare(edt, code, &mark);
        if (edt->zeroCnt == falseMark && edt->oneCnt == trueMark) {
            intLike = attr->varStars > 0 || attr->varType <= QV_VAR_uint ||
                      attr->varType == QV_VAR_address;
            condJump = emit_conditional_jump(edt, code, attr, 0);
        } else {
            patch_true_exits_here(edt, code, trueMark, falseMark);
        }
    }

    // 2. and 3. The branches, each in its own buffer.
    int savedNewVar = edt->new_var_pos;
    edt->new_var_pos = 0;
    BRANCH a, b;
    int rows0 = edt->localDestructormem.cnt;
    compile_branch(edt, &a, tokens, pos, end, frame, 1, condition == 0);
    int rowsA = edt->localDestructormem.cnt;
    int c = peek_token(edt, tokens, pos, end);
    int haveThird = 1;
    if (c == ':' && !token_pair_at(tokens, *pos, end, ':', ':')) {
        if (a.kind == QV_EXPIS_noval) {
            int at = *pos;
            report_token_error(2059, edt, tokens, &at, end, LOC_BAD_COLON, QV_LINE_ERR);
        }
        (*pos)++;
    } else {
        if (*pos >= end) {
            QV_compile_err(2143, edt, (intptr_t)"", ':', LOC_MISSING_COLON, 0, QV_LINE_ERR);
        } else if (tokens[*pos] < QV_HEAD_BYTE_END) {
            report_missing_before(edt, tokens, *pos, end, ':', LOC_MISSING_COLON);
        } else {
            int at = *pos;
            report_token_error(2059, edt, tokens, &at, end, LOC_BAD_COLON, QV_LINE_ERR);
        }
        haveThird = 0;
    }
    if (a.kind == QV_EXPIS_noval)
        emit_zero_constant(edt, &a.code, &a.attr, &a.kind);
    if (haveThird) {
        compile_branch(edt, &b, tokens, pos, end, frame, 0, condition == 1);
        if (b.kind == QV_EXPIS_noval) {
            int at = peek_token(edt, tokens, pos, end) ? *pos : end;
            if (at < end)
                report_token_error(2059, edt, tokens, &at, end, LOC_THIRD_OPERAND, QV_LINE_ERR);
            else
                QV_compile_err(2059, edt, (intptr_t)":", 0, 0, LOC_THIRD_OPERAND, QV_LINE_ERR);
        }
    } else {
        memset(&b, 0, sizeof b);
        b.incTail = -1;
    }
    if (b.kind == QV_EXPIS_noval)
        emit_zero_constant(edt, &b.code, &b.attr, &b.kind);
    edt->new_var_pos = savedNewVar;
    int rowsB = edt->localDestructormem.cnt;

    // 4. The type of the whole.
    BRANCH *both[2] = { &a, &b };
    for (int i = 0; i < 2; i++)
        if (both[i]->attr.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar))
            dereference_one_level(edt, &both[i]->code, &both[i]->attr, &both[i]->kind);
    int isVoid = is_void_value(&a) || is_void_value(&b);
    QV_VAR_ATTR common = is_class_temporary(&b) && !is_class_temporary(&a) ? b.attr : a.attr;
    int elided = isVoid ? 0 : elide_class_temporary(edt, &a, &b, frame);
    int newObject = elided ? 0 : check_class_operands(edt, &a, &b, frame);
    int lvalue = !elided && !newObject && same_lvalue_type(&a, &b);
    if (elided) {
        common.varState &= ~QV_VSTATE_has_despos;
        common.destroyVpos = elided;
    } else if (!isVoid) {
        common = a.attr;
        QV_VAR_ATTR right = b.attr;
        conditional_result_type(edt, code, -1, &common, &right, a.kind, b.kind, NULL);
        // A constant 0 against a pointer is a null pointer of its type.
        if (is_int_zero_constant(&a) && (b.attr.varStars > 0 || (b.attr.varState & QV_VSTATE_function)))
            common = b.attr;
        else if (is_int_zero_constant(&b) && (a.attr.varStars > 0 || (a.attr.varState & QV_VSTATE_function)))
            common = a.attr;
    }
    decay_function_type(edt, &common);
    common.varParapos = 0;
    edt->incdec_code_tail = -1;

    // 5. Constant condition: the chosen branch alone.
    if (condition >= 0) {
        BRANCH *chosen = condition ? &a : &b;
        if (condition)
            drop_branch_rows(edt, rowsA, rowsB);
        else
            drop_branch_rows(edt, rows0, rowsA);
        int resultKind = chosen->kind;
        if (elided) {
            /* The object is in the slot; the branch's code leaves nothing. */
            emit_code_bytes(edt, code, chosen->code.buf, chosen->code.cnt);
            emit_var_address(edt, code, elided);
            *attr = common;
            if (!edt->nowr_warn)
                attr->varState |= QV_VSTATE_has_despos;
            attr->exp_type = QV_EXPIS_addr;
            free_branch(&a);
            free_branch(&b);
            return QV_EXPIS_addr;
        }
        if (isVoid) {
            discard_branch(edt, chosen);
            chosen->attr = is_void_value(&a) ? a.attr : b.attr;
            resultKind = QV_EXPIS_val;
        } else if (!lvalue) {
            resultKind = convert_branch(edt, chosen, &common, frame);
        }
        emit_code_bytes(edt, code, chosen->code.buf, chosen->code.cnt);
        *attr = chosen->attr;
        attr->exp_type = (unsigned char)resultKind;
        free_branch(&a);
        free_branch(&b);
        return resultKind;
    }

    // 6. Two int constants under an int condition: select without branches.
    if (condJump >= 0 && intLike && is_int_constant_branch(&a) && is_int_constant_branch(&b) &&
        condJump == code->cnt - 5 && code_ends_with_je(code)) {
        int k1 = a.attr.vInt, k2 = b.attr.vInt;
        code->cnt -= ICODE_SIZE;        // the negated compare stays: 0 when the condition holds
        emit_add_constant(edt, code, -1);
        if ((unsigned int)k2 != (unsigned int)k1 + 1) {
            emit_op_int(edt, code, QV_CODE_ipush, (int)((unsigned int)k1 - (unsigned int)k2));
            emit_op(edt, code, QV_CODE_iand);
        }
        if (k2 != 0)
            emit_add_constant(edt, code, k2);
        make_plain_int(attr);
        /* Two enumerators of one enumeration select a value of it. */
        if (a.attr.varStructpos > 0 && a.attr.varStructpos == b.attr.varStructpos)
            attr->varStructpos = a.attr.varStructpos;
        attr->exp_type = QV_EXPIS_val;
        free_branch(&a);
        free_branch(&b);
        return QV_EXPIS_val;
    }

    // 7. and 8. Each branch ends with its result: discarded when void,
    // else stored into the result temporary.
    int temp = 0;
    if (isVoid) {
        discard_branch(edt, &a);
        discard_branch(edt, &b);
    } else if (elided) {
        temp = elided;
    } else {
        temp = alloc_local_temp(edt, frame, temporary_size(&common, lvalue));
        for (int i = 0; i < 2; i++) {
            BRANCH *x = both[i];
            if (lvalue) {
                emit_store_int_to_var(edt, &x->code, temp);
                continue;
            }
            if (newObject && x->copied) {
                int source = spill_int_to_temp(edt, &x->code, frame);
                emit_var_address(edt, &x->code, temp);
                emit_var_address(edt, &x->code, source);
                emit_op(edt, &x->code, QV_CODE_iload);
                emit_copy_to_address(edt, &x->code, frame, x->attr.varStructpos, x->attr.varStructpos);
                continue;
            }
            if (x->kind == QV_EXPIS_addr)
                load_lvalue(edt, &x->attr, &x->code);
            convert_arith_value(edt, &x->code, &common, &x->attr, frame);
            emit_var_address(edt, &x->code, temp);
            emit_typed_store(edt, &x->code, &common, QV_OP_EQU);
            emit_op(edt, &x->code, QV_CODE_pop);
        }
    }
    if (rowsB > rows0) {
        emit_branch_rows(edt, frame, &a.code, rows0, rowsA);
        emit_branch_rows(edt, frame, &b.code, rowsA, rowsB);
        drop_branch_rows(edt, rows0, rowsB);
    }
    emit_code_bytes(edt, code, a.code.buf, a.code.cnt);
    int over = emit_open_jump(edt, code);
    int third = code->cnt;
    emit_code_bytes(edt, code, b.code.buf, b.code.cnt);
    if (condJump >= 0)
        patch_jump(code, condJump, third);
    else
        patch_false_exits(edt, code, trueMark, falseMark, third);
    patch_jump(code, over, code->cnt);
    free_branch(&a);
    free_branch(&b);

    if (isVoid) {
        *attr = is_void_value(&a) ? a.attr : b.attr;
        attr->varParapos = 0;
        attr->exp_type = QV_EXPIS_val;
        return QV_EXPIS_val;
    }

    // The joined code runs at the enclosing flush; the temporary is read here.
    if (code->cnt > start) {
        append_deferred_code(edt, &edt->askMem, code->buf + start, code->cnt - start, 0);
        code->cnt = start;
    }
    emit_var_address(edt, code, temp);
    if (elided) {
        *attr = common;
        if (!edt->nowr_warn)
            attr->varState |= QV_VSTATE_has_despos;
    } else if (lvalue) {
        emit_op(edt, code, QV_CODE_iload);
        *attr = a.attr;
        attr->varParapos = 0;
    } else {
        *attr = common;
        attr->varState &= ~QV_VSTATE_has_despos;
        if (newObject) {
            /* The whole is a new object, destroyed as a call's value is. */
            attr->destroyVpos = temp;
            if (!edt->nowr_warn)
                attr->varState |= QV_VSTATE_has_despos;
        }
    }
    attr->exp_type = QV_EXPIS_addr;
    kind = QV_EXPIS_addr;
    if (attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar))
        dereference_one_level(edt, code, attr, &kind);
    if (edt->has_alloca_flag)
        edt->the_alloca_vpos = start;
    return kind;
}
