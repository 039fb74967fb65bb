/* assign_level.cpp - the assignment level: '=' and the compound operators,
 * right-associative; and the explicit call of operator= on *this.
 *
 * The target's code (its address) is compiled first, then saved. Two ways
 * to store:
 *   store in place:  right value, converted to the target's type; the
 *                    target's address code; the store (exstore with the
 *                    operation for += and the like);
 *   load-op-store:   the target's value loaded where it stands, the right
 *                    value, the operation in the usual arithmetic type,
 *                    the result converted to the target's type; the
 *                    target's address code again; a plain store.
 * Store in place serves '=', the additive and bitwise compound operators on
 * targets that are not bit fields, and shifts of char to uint targets. A
 * compound operator whose right operand is floating where the target is
 * not of that precision (int i; i -= 0.5) must compute in the floating
 * type, so it goes load-op-store: the saved target code and its load are
 * put back in front of the right operand.
 *
 * After the store the target's address stays on the stack: the result kind
 * is QV_EXPIS_addr.
 *
 * A name or number that ends the expression is compiled as the operand it
 * is, without the descent through the levels between, none of which would
 * find an operator of its own behind it.
 */
#include <stdlib.h>
#include "compiler/expr/levels.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/initializers.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"

/* Location numbers of the diagnostics. */
#define LOC_MISSING_SEMICOLON   23
#define LOC_MISSING_BRACE       133
#define LOC_MISSING_RIGHT       1299
#define LOC_TYPE_RIGHT          555
#define LOC_FUNCTION_TARGET     5
#define LOC_TARGET_COPY         33629

static int byte_at(const unsigned char *t, int p, int end) { return p >= 0 && p < end ? t[p] : 0; }

static int next_token(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char uu = 0;
    *pos = sget_nextchar_fast(edt, tokens, *pos, end, &uu);
    return *pos;
}

static int record_ok(const QVPP *edt, int pos)
{
    return pos > 0 && edt->qv_sTable != NULL && pos + VAR_HEAD_SIZE <= edt->qv_stable_cnt;
}

/* The assignment operator at p: its operation code, operator number and
 * length; 0 when there is none. */
static int match_assignment(const unsigned char *t, int p, int end, int *op, int *number)
{
    int c0 = byte_at(t, p, end), c1 = byte_at(t, p + 1, end), c2 = byte_at(t, p + 2, end);
    if (c0 == '=' && c1 != '=') {
        *op = QV_OP_EQU;
        *number = QV_OPERATOR_equ;
        return 1;
    }
    if (c1 == '=') {
        static const struct { char c; int op; int number; } ops[] = {
            { '+', QV_OP_ADD, QV_OPERATOR_addequ }, { '-', QV_OP_SUB, QV_OPERATOR_subequ },
            { '*', QV_OP_MUL, QV_OPERATOR_mulequ }, { '/', QV_OP_DIV, QV_OPERATOR_divequ },
            { '%', QV_OP_MOD, QV_OPERATOR_modequ }, { '&', QV_OP_AND, QV_OPERATOR_andequ },
            { '^', QV_OP_XOR, QV_OPERATOR_xorequ }, { '|', QV_OP_OR, QV_OPERATOR_orequ },
        };
        for (size_t i = 0; i < sizeof ops / sizeof ops[0]; i++) {
            if (c0 == ops[i].c) {
                *op = ops[i].op;
                *number = ops[i].number;
                return 2;
            }
        }
        return 0;
    }
    if (c2 == '=' && c0 == '<' && c1 == '<') {
        *op = QV_OP_SHL;
        *number = QV_OPERATOR_shlequ;
        return 3;
    }
    if (c2 == '=' && c0 == '>' && c1 == '>') {
        *op = QV_OP_SHR;
        *number = QV_OPERATOR_shrequ;
        return 3;
    }
    return 0;
}

/* C2059 naming the token at the position. */
static void report_missing_operand(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    int p = pos;
    if (p < end)
        report_token_error(2059, edt, tokens, &p, end, LOC_MISSING_RIGHT, QV_LINE_ERR);
    else
        QV_compile_err(2059, edt, (intptr_t)"", 0, 0, LOC_MISSING_RIGHT, QV_LINE_ERR);
}

/* 1 when a compound += or -= must compute in the floating type of the
 * right operand rather than in the target's type. */
static int needs_floating_operation(const QV_VAR_ATTR *target, const QV_VAR_ATTR *right, int op)
{
    if ((op != QV_OP_ADD && op != QV_OP_SUB) || target->varStars != 0 || right->varStars != 0 ||
        lv_is_function(right))
        return 0;
    int tk = target->varType, rk = right->varType;
    if (tk > QV_VAR_float)
        return 0;
    if (rk == QV_VAR_double)
        return tk != QV_VAR_double;
    if (rk == QV_VAR_float)
        return tk != QV_VAR_double && tk != QV_VAR_float;
    return 0;
}

/* The marker of an operation that the translator turns into a call of a
 * run-time routine (64-bit *, /, %, shifts) or that needs eax and edx (a
 * 32-bit / or %), in front of the code that computes it. */
static void insert_operation_marker(QVPP *edt, QV_BUFFER *code, int start)
{
    int last = code->cnt > start ? (unsigned char)code->buf[code->cnt - 1] : 0;
    unsigned char marker = 0;
    switch (last) {
    case QV_CODE_idiv: case QV_CODE_uidiv: case QV_CODE_irem: case QV_CODE_uirem:
        marker = QV_CODE_divbin;
        break;
    case QV_CODE_lmul: case QV_CODE_ldiv: case QV_CODE_uldiv: case QV_CODE_lrem: case QV_CODE_ulrem:
    case QV_CODE_lshl: case QV_CODE_lshr: case QV_CODE_ulshr:
        marker = QV_CODE_argbin;
        break;
    default:
        return;
    }
    lv_insert(edt, code, start, &marker, 1);
    if (edt->incdec_code_tail > start)
        edt->incdec_code_tail = -1;
}

/* A right side in braces, at the '{'. Returns the right side's result
 * kind; *inPlace is set when the target was initialised from the list
 * (nothing is stored then). */
static int compile_braced_right(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *target, QV_VAR_ATTR *right,
                                const unsigned char *targetCode, int targetLen, int *inPlace)
{
    *inPlace = 0;
    if (target->varStars == 0 && lv_is_class_kind(target->varBaseType) && !lv_is_function(target)) {
        int cls = target->varStructpos > 0 ? complete_class_type(edt, target->varStructpos) : 0;
        int assign = QV_operator_name(edt, QV_OPERATOR_equ);
        int listAssign = record_ok(edt, cls) ? initializer_list_member(edt, cls, assign) : 0;
        if (listAssign) {
            /* operator=(std::initializer_list<E>): the list is its operand. */
            QV_VAR_ATTR param;
            QV_compile_parapos_to_pattr(edt, listAssign + VAR_HEAD_SIZE, &param);
            QV_VAR_ATTR *savedLamb = edt->lambAttr;
            edt->lambAttr = &param;
            int kind = compile_braced_list_operand(edt, code, tokens, pos, end, frame, right);
            edt->lambAttr = savedLamb;
            return kind;
        }
        int holder = cls;
        int userAssign = record_ok(edt, cls) && find_class_member(edt, &holder, assign, 1, 1);
        if (frame && record_ok(edt, cls) && (userAssign || !class_list_fills_members(edt, cls)))
            /* a temporary made from the list (by a constructor, or member
             * by member), assigned */
            return construct_braced_temporary(edt, tokens, pos, end, code, frame, cls, right);
        cls = target->varStructpos;
        int var = target->varParapos;
        int base = record_ok(edt, var) ? GET_PARA_VALUE(edt, var) : 0;
        int runPos = 0, sizeOut = 0, endMax = 0;
        (*pos)++;
        compile_struct_initializer(edt, tokens, pos, end, code, target, base, base, &runPos,
                                   &sizeOut, 0, frame, targetCode, targetLen, &endMax, 0, 0);
        *inPlace = 1;
        return QV_EXPIS_val;
    }
    (*pos)++;
    int p = next_token(edt, tokens, pos, end);
    int kind;
    if (byte_at(tokens, p, end) == '}') {
        emit_zero_constant(edt, code, right, &kind);
    } else {
        unsigned char next = 0;
        kind = compile_assign_expression(edt, code, tokens, pos, end, frame, right, &next, 0);
        p = next_token(edt, tokens, pos, end);
        if (byte_at(tokens, p, end) != '}') {
            if (p < end)
                report_missing_before(edt, tokens, p, end, '}', LOC_MISSING_BRACE);
            else
                QV_compile_err(2143, edt, (intptr_t)"", '}', LOC_MISSING_BRACE, 0, QV_LINE_ERR);
            return kind;
        }
    }
    *pos = p + 1;
    return kind;
}

/* 1 when the loaded right operand is an object of a class derived from
 * the target's, which has virtual bases and no tables of virtual
 * functions (those go through a sliced temporary). */
static int derived_into_virtual_bases(QVPP *edt, const QV_BUFFER *code, const QV_VAR_ATTR *target,
                                      const QV_VAR_ATTR *right)
{
    if (target->varStars != 0 || right->varStars != 0 || !lv_is_class_kind(target->varType) ||
        !lv_is_class_kind(right->varType) || code->cnt < ICODE_SIZE ||
        (unsigned char)code->buf[code->cnt - ICODE_SIZE] != QV_CODE_structload)
        return 0;
    int t = canonical_class(edt, target->varStructpos), r = canonical_class(edt, right->varStructpos);
    return t > 0 && r > 0 && t != r && record_ok(edt, t) && IS_PARA_STATE(edt, t, QV_VSTATE_virclass) &&
           QV_VAR_FIELD(edt, t, VAR_HASVIRTUALpos, unsigned char) == 0 &&
           has_base_path(edt, r, t, NULL);
}

/* The loaded derived object becomes its target-class part, loaded. */
static void emit_base_part_load(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *target, QV_VAR_ATTR *value,
                                int *frame)
{
    code->cnt -= ICODE_SIZE;
    emit_base_pointer_adjust(edt, code, value, target, frame);
    emit_structload(edt, code, target->varBaseSize);
}

/* The assignment after its operator (position behind it); kind is the
 * target's result kind, its code starts at start. */
static int compile_assignment(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR *attr, int kind, int op, int number,
                              int start)
{
    if (kind == QV_EXPIS_noval) {
        report_missing_before(edt, tokens, *pos, end, ';', LOC_MISSING_SEMICOLON);
        unsigned char next = 0;
        return compile_assign_expression(edt, code, tokens, pos, end, frame, attr, &next, 0);
    }
    if (lv_is_reference(attr))
        dereference_one_level(edt, code, attr, &kind);
    QV_VAR_ATTR target = *attr;
    int isBit = (target.varState & QV_VSTATE_bit) != 0;
    int inPlace = op == QV_OP_EQU ||
                  ((op == QV_OP_ADD || op == QV_OP_SUB || op == QV_OP_AND || op == QV_OP_XOR ||
                    op == QV_OP_OR) && !isBit) ||
                  ((op == QV_OP_SHL || op == QV_OP_SHR) && target.varStars == 0 &&
                   target.varType <= QV_VAR_uint && !isBit);
    /* A class object keeps its address for the operator function. */
    if (target.varStars == 0 && lv_is_class_kind(target.varType) && kind == QV_EXPIS_addr)
        inPlace = 1;

    /* The target's code, kept for the store. */
    int leftLen = code->cnt - start;
    unsigned char local[64];
    unsigned char *saved = local;
    if (leftLen > (int)sizeof local) {
        saved = (unsigned char *)malloc((size_t)leftLen);
        if (saved == NULL) {
            QV_compile_err(1111, edt, LOC_TARGET_COPY, 0, 0, 0, QV_LINE_ERR);
            return kind;
        }
    }
    memcpy(saved, code->buf + start, (size_t)leftLen);
    QV_VAR_ATTR lval = target;
    int leftEnd;
    if (inPlace) {
        code->cnt = start;
        leftEnd = start;
    } else {
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, &lval, code);
        leftEnd = code->cnt;
    }
    int result = kind;

    /* The right side. */
    QV_VAR_ATTR right;
    memset(&right, 0, sizeof right);
    int rkind;
    int initialised = 0;
    int rightStart = code->cnt;
    if (byte_at(tokens, *pos, end) == '{') {
        rkind = compile_braced_right(edt, code, tokens, pos, end, frame, &target, &right, saved,
                                     leftLen, &initialised);
    } else {
        if (target.varBaseType == QV_VAR_func)
            edt->reload_func_pos = target.varFuncpos;
        QV_VAR_ATTR *savedLamb = edt->lambAttr;
        if (op == QV_OP_EQU)
            edt->lambAttr = &target;
        unsigned char next = 0;
        rkind = compile_assign_expression(edt, code, tokens, pos, end, frame, &right, &next, 0);
        edt->lambAttr = savedLamb;
        if (target.varBaseType == QV_VAR_func)
            edt->reload_func_pos = 0;
        int p = next_token(edt, tokens, pos, end);
        if (rkind != QV_EXPIS_noval && byte_at(tokens, p, end) == '<' &&
            (right.varState & QV_VSTATE_function)) {
            /* The address of a function template instance: name<args>. */
            code->cnt = rightStart;
            compile_template_function_address(edt, tokens, pos, end, code, &target, &right,
                                              QV_EXPIS_val, &next);
            rkind = code->cnt > rightStart ? QV_EXPIS_val : QV_EXPIS_noval;
        }
    }
    if (initialised) {
        /* The target was initialised from the list: the expression is void. */
        attr->varType = attr->varBaseType = QV_VAR_void;
        attr->varStars = 0;
        result = QV_EXPIS_val;
        goto done;
    }
    if (rkind == QV_EXPIS_noval) {
        report_missing_operand(edt, tokens, *pos, end);
        goto restore;
    }
    if (right.varType >= QV_VAR_typedef) {
        QV_compile_err(2062, edt, 0, (intptr_t)&right, LOC_TYPE_RIGHT, 0, QV_LINE_ERR);
        code->cnt = rightStart;
        goto restore;
    }

    /* Operator functions. */
    if (lv_is_overloadable(&target) || lv_is_overloadable(&right) || edt->class_init_flag == 1) {
        int rs = leftEnd;
        if (inPlace) {
            lv_insert(edt, code, start, saved, leftLen);
            rs = start + leftLen;
        }
        QV_VAR_ATTR *L = inPlace ? &target : &lval;
        int lk = inPlace ? kind : QV_EXPIS_val, rk = rkind;
        if (overload_binary_operator(edt, frame, code, 0, QV_operator_name(edt, number), start, rs,
                                     L, &lk, &right, &rk, -2, edt->oneCnt)) {
            *attr = *L;
            result = lk;
            if (target.destroyVpos != 0 && attr->destroyVpos == target.destroyVpos &&
                target.varStars == 0 && lv_is_class_kind(target.varType)) {
                /* `S(3) = t` through operator=: the result is the object
                 * referred to, not a temporary to be taken over */
                if (attr->varState & QV_VSTATE_has_despos)
                    add_destructor_call(edt, attr->varStructpos, &edt->localDestructormem,
                                        attr->destroyVpos, attr->varParapos,
                                        attr->varParapos ? 0 : DESTRUCT_AT_POSITION, 0);
                attr->varState &= ~QV_VSTATE_has_despos;
                attr->destroyVpos = 0;
            }
            goto done;
        }
        rkind = rk;     /* the right operand may have been converted */
        if (inPlace)
            lv_remove(code, start, leftLen);
    }
    if (right.varState & QV_VSTATE_has_despos) {
        /* At the front, where the statement's own rows are taken from. */
        add_destructor_call(edt, right.varStructpos, &edt->localDestructormem, right.destroyVpos,
                            right.varParapos, right.varParapos ? 0 : DESTRUCT_AT_POSITION, 0);
        right.varState &= ~QV_VSTATE_has_despos;
    }
    if (target.destroyVpos != 0 && target.varStars == 0 && lv_is_class_kind(target.varType)) {
        /* A temporary assigned to: the result is the object, an lvalue;
         * the temporary still ends with the full expression (a silent
         * probe has no destructor pending, but its result is no
         * temporary either). */
        if (target.varState & QV_VSTATE_has_despos)
            add_destructor_call(edt, target.varStructpos, &edt->localDestructormem, target.destroyVpos,
                                target.varParapos, target.varParapos ? 0 : DESTRUCT_AT_POSITION, 0);
        target.varState &= ~QV_VSTATE_has_despos;
        attr->varState &= ~QV_VSTATE_has_despos;
        target.destroyVpos = attr->destroyVpos = 0;
    }

    {
        /* The built-in assignment. */
        int constMember = kind == QV_EXPIS_addr && (target.exState & QV_exSTA_const_object) &&
                          !(target.varState & QV_VSTATE_mutable);
        if (constMember)
            QV_compile_err(3490, edt, (intptr_t)&target, 0, 0, 0, QV_LINE_ERR);
        QV_VAR_ATTR right0 = right;
        int rkind0 = rkind;
        int storeOp = op;
        if (rkind == QV_EXPIS_addr) {
            load_lvalue(edt, &right, code);
            rkind = QV_EXPIS_val;
        }
        int rightGrown = code->cnt - rightStart;
        if (op == QV_OP_EQU) {
            if (record_ok(edt, target.varParapos))
                SET_PARA_STATE(edt, target.varParapos, QV_VSTATE_valued);
            QV_VAR_ATTR value = right;
            if (inPlace && derived_into_virtual_bases(edt, code, &target, &right))
                /* the base part's address: the class assignment finds the
                 * virtual bases through its table */
                emit_base_part_load(edt, code, &target, &value, frame);
            else
                convert_arith_value(edt, code, &target, &value, frame);
            if (target.varBaseType == QV_VAR_func) {
                /* A lambda object for a function pointer of another
                 * convention: its adapter's address is stored. */
                if (take_lambda_adapter(edt, code, &right, &target))
                    right0.varFuncpos = right0.varArypos = right.varFuncpos;
                assign_lambda_closure(edt, code, frame, -1, &target, &right);
            }
        } else if (inPlace && needs_floating_operation(&target, &right, op)) {
            /* Put the target's value in front of the right operand. */
            QV_BUFFER load = { NULL, 0, 0 };
            lval = target;
            if (lv_append(edt, &load, saved, leftLen)) {
                if (kind == QV_EXPIS_addr)
                    load_lvalue(edt, &lval, &load);
                lv_insert(edt, code, start, load.buf, load.cnt);
                leftEnd = start + load.cnt;
            }
            free(load.buf);
            inPlace = 0;
        } else if (inPlace) {
            check_compound_additive_operands(edt, code, &target, &right, kind, op);
            if (target.varStars == 0) {
                QV_VAR_ATTR value = right;
                convert_arith_value(edt, code, &target, &value, frame);
            }
        }
        if (!inPlace) {
            if (op == QV_OP_ADD || op == QV_OP_SUB)
                check_additive_operands(edt, code, leftEnd, &lval, &right, QV_EXPIS_val, rkind, op);
            else
                usual_arithmetic_conversion(edt, code, leftEnd, &lval, &right, QV_EXPIS_val, rkind,
                                            op);
            insert_operation_marker(edt, code, start);
            convert_arith_value(edt, code, &target, &lval, frame);
            storeOp = QV_OP_EQU;
            result = QV_EXPIS_addr;
        }
        int rightLen = code->cnt - rightStart;
        lv_append(edt, code, saved, leftLen);
        emit_typed_store(edt, code, &target, storeOp);
        /* A derived right operand assigns its base part the same way. */
        if (op == QV_OP_EQU && inPlace && target.varStars == 0 && right.varStars == 0 &&
            lv_is_class_kind(target.varType) && lv_is_class_kind(right.varType) &&
            (canonical_class(edt, target.varStructpos) == canonical_class(edt, right.varStructpos)
                 ? rightLen == rightGrown
                 : has_base_path(edt, right.varStructpos, target.varStructpos, NULL)))
            emit_class_assignment(edt, frame, code, start, rightLen, saved, leftLen, &target);

        /* The operands once more, for the diagnostics, without code. */
        QV_VAR_ATTR t = target, r = right0;
        if (op == QV_OP_EQU)
            check_implicit_conversion(edt, NULL, &t, &r, kind, rkind0);
        else if (inPlace && (op == QV_OP_ADD || op == QV_OP_SUB))
            check_additive_operands(edt, NULL, -1, &t, &r, kind, rkind0, op);
        else if (inPlace)
            usual_arithmetic_conversion(edt, NULL, -1, &t, &r, kind, rkind0, op);

        /* A constant or function target. */
        if (kind == QV_EXPIS_addr && !constMember && record_ok(edt, target.varParapos) &&
            target.varConst != 0 && edt->class_init_flag != 1 &&
            count_const_pointer_levels(target.varConst) == target.varStars)
            QV_compile_err(2166, edt, target.varParapos, 0, 0, 0, QV_LINE_ERR);
        else if (lv_is_function(&target))
            QV_compile_err(2064, edt, (intptr_t)&target, LOC_FUNCTION_TARGET, 0, 0, QV_LINE_ERR);
        *attr = target;
        attr->exp_type = 0;
    }
    goto done;

restore:
    /* No right value: the target's code stays as it was compiled. */
    if (inPlace)
        lv_insert(edt, code, start, saved, leftLen);
    *attr = target;
done:
    if (saved != local)
        free(saved);
    return result;
}

/* 1 when the token at p is a name (no keyword) or a number that `;` `)`
 * `,` `]` or `}` follows at once: the operand is that token alone, and no
 * level from the conditional one down takes the token after it, so each
 * of them would only return what the operand left. */
static int lone_operand_at(const QVPP *edt, const unsigned char *t, int p, int end)
{
    if (p < 0 || p >= end)
        return 0;
    int n;
    switch (t[p]) {
    case QV_HEAD_BYTE_VARIABLE: {
        const HASH_TABLE *names = edt->qv_hashptr;
        if (p + 5 >= end || names == NULL)
            return 0;
        int hp = precode_i32(t + p + 1);
        if (hp <= 0 || hp + HASH_NAME_POS > names->used || hp == edt->CC_KEYW_align ||
            QV_hashGetKey(names, hp) >= QV_KEYW_BASE)
            return 0;
        n = 5;
        break;
    }
    case QV_HEAD_BYTE_CHAR: case QV_HEAD_BYTE_USHORT: case QV_HEAD_BYTE_INT:
    case QV_HEAD_BYTE_UINT: case QV_HEAD_BYTE_FLOAT: case QV_HEAD_BYTE_DOUBLE:
    case QV_HEAD_BYTE_INT64: case QV_HEAD_BYTE_UINT64:
        n = precode_token_size(t + p);
        break;
    default:
        return 0;
    }
    if (n <= 0 || p + n >= end)
        return 0;
    switch (t[p + n]) {
    case ';': case ')': case ',': case ']': case '}':
        return 1;
    default:
        return 0;
    }
}

int compile_assign_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR *attr, unsigned char *next, int keepLists)
{
    int start = code->cnt;
    int zeroMark = edt->zeroCnt, oneMark = edt->oneCnt;
    int kind = lone_operand_at(edt, tokens, *pos, end)
                   ? compile_operand(edt, code, tokens, pos, end, frame, attr)
                   : compile_conditional_expression(edt, code, tokens, pos, end, frame, attr);
    int p = next_token(edt, tokens, pos, end);
    int op = 0, number = 0;
    int length = 0;
    if (!(kind != QV_EXPIS_noval && attr->varType == QV_VAR_typedef))
        length = match_assignment(tokens, p, end, &op, &number);
    if (length == 0) {
        if (!keepLists && kind != QV_EXPIS_noval && attr->varType != QV_VAR_typedef)
            materialize_condition(edt, code, zeroMark, oneMark, frame, attr);
        if (next)
            *next = (unsigned char)byte_at(tokens, p, end);
        return kind;
    }
    if (kind != QV_EXPIS_noval)
        materialize_condition(edt, code, zeroMark, oneMark, frame, attr);
    *pos = p + length;
    next_token(edt, tokens, pos, end);
    unsigned char savedExplicit = edt->explicit_flag;
    unsigned char savedNoEffect = edt->has_no_effect;
    edt->explicit_flag = 1;
    edt->has_no_effect = 0;
    kind = compile_assignment(edt, code, tokens, pos, end, frame, attr, kind, op, number, start);
    edt->explicit_flag = savedExplicit;
    edt->has_no_effect = savedNoEffect;
    p = next_token(edt, tokens, pos, end);
    if (next)
        *next = (unsigned char)byte_at(tokens, p, end);
    return kind;
}

/* ------------------------------------------------------------------------
 * operator=(args) inside a member function: compiled as *(K *)this = (args);
 */
typedef struct TOKEN_TEXT {
    unsigned char *buf;
    int length;
    int capacity;
} TOKEN_TEXT;

static int text_put(QVPP *edt, TOKEN_TEXT *t, const void *bytes, int n)
{
    if (t->length + n + QV_PRECODE_TAIL > t->capacity) {
        int cap = t->capacity ? t->capacity : 8192;
        while (t->length + n + QV_PRECODE_TAIL > cap)
            cap *= 2;
        unsigned char *grown = (unsigned char *)realloc(t->buf, (size_t)cap);
        if (grown == NULL) {
            QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        t->buf = grown;
        t->capacity = cap;
    }
    memcpy(t->buf + t->length, bytes, (size_t)n);
    t->length += n;
    return 1;
}

static int text_name(QVPP *edt, TOKEN_TEXT *t, int nameId)
{
    unsigned char b[5];
    b[0] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(b + 1, nameId);
    return text_put(edt, t, b, 5);
}

int compile_assign_to_this(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr)
{
    int cls = edt->func_class_Parapos;
    if (!record_ok(edt, cls))
        return 0;
    int nameId = QV_GET_PARA_NAME(edt, cls);
    if (nameId <= 0 || nameId >= QV_KEYW_hasName_noDef)
        return 0;
    int p = next_token(edt, tokens, pos, end);
    if (byte_at(tokens, p, end) != '(')
        return 0;
    int argStart = p;
    int argEnd = p + 1;
    int line = edt->lineNo;
    QV_compile_skip_source_code(edt, tokens, &argEnd, end, 3);
    edt->lineNo = line;

    TOKEN_TEXT t = { NULL, 0, 0 };
    int ok = text_put(edt, &t, "*(", 2);
    if (ok) {
        unsigned char *q = t.buf;
        int length = t.length, capacity = t.capacity;
        write_class_qualifier_tokens(edt, &q, &length, &capacity, cls);
        t.buf = q;
        t.length = length;
        t.capacity = capacity;
        ok = t.buf != NULL && t.length <= t.capacity;
    }
    ok = ok && text_name(edt, &t, nameId) && text_put(edt, &t, "*)", 2) &&
         text_name(edt, &t, edt->CC_KEYW_this) && text_put(edt, &t, "=", 1) &&
         text_put(edt, &t, tokens + argStart, argEnd - argStart) && text_put(edt, &t, ";", 1);
    int kind = 0;
    if (ok) {
        memset(t.buf + t.length, 0, QV_PRECODE_TAIL);
        int tp = 0;
        unsigned char next = 0;
        kind = compile_assign_expression(edt, code, t.buf, &tp, t.length, frame, attr, &next, 0);
        edt->lineNo = line;
    }
    free(t.buf);
    /* The source position moves past the argument list (lines counted). */
    *pos = argStart + 1;
    QV_compile_skip_source_code(edt, tokens, pos, end, 3);
    return ok ? kind : 0;
}
