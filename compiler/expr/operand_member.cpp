/* operand_member.cpp - member access with `.` and `->`: the member name
 * (qualified, destructor and operator names), its lookup in the class, the
 * access test, and the code by member kind; and the named constants that
 * names and members share.
 *
 * The object's address is on the stack when a member is selected (a `->`
 * operand is loaded first). A data member adds its offset to that address;
 * a member function takes it into the object register (popecx) and pushes
 * itself for the call step; an enumerator, a constant or a static member
 * does not need the object at all. Its code is then cut, unless it has
 * effects (a call): such code is hoisted to alloca_Mem with its value
 * dropped, as the left operand of a comma is, so that it still runs once.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/casts.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"
#include "compiler/class/templates.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Access bits of a member and the spelling index of C2248 (rows 40-42 of
 * the keyword table: private, protected, public). */
#define ACCESS_PRIVATE_INDEX    0
#define ACCESS_PROTECTED_INDEX  1

static int record_valid(QVPP *edt, int rec)
{
    return rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

/* ------------------------------------------------------------------------
 * Named constants
 */
int push_named_constant(QVPP *edt, QV_BUFFER *code, int record, QV_VAR_ATTR *attr)
{
    long long v = 0;
    if (!record_valid(edt, record) || !read_constant_value(edt, record, &v))
        return QV_EXPIS_noval;
    const VAR_HEAD *h = QV_var_head(edt, record);
    int kind = h->baseType;
    int stars = h->stars;
    if (stars == 0 && kind > QV_VAR_float)
        return QV_EXPIS_noval;
    memset(attr, 0, sizeof *attr);
    attr->varParapos = record;
    attr->varStructpos = h->structPos;
    attr->varBaseType = (unsigned char)kind;
    attr->varType = (unsigned char)(stars > 0 ? QV_VAR_address : kind);
    attr->varStars = (unsigned char)stars;
    attr->exp_type = QV_EXPIS_const;
    if (stars == 0 && (kind == QV_VAR_int64 || kind == QV_VAR_uint64 || kind == QV_VAR_double)) {
        attr->vInt64 = v;
        attr->varBaseSize = 8;
        emit_lpush(edt, code, v);
        return QV_EXPIS_const;
    }
    int value;
    if (stars > 0) {
        // A constant pointer value: its low 32 bits (pointers are 4 bytes).
        value = (int)v;
        attr->varBaseSize = h->size;
    } else {
        switch (kind) {
        case QV_VAR_char: value = (signed char)v; attr->varBaseSize = 1; break;
        case QV_VAR_uchar: value = (unsigned char)v; attr->varBaseSize = 1; break;
        case QV_VAR_short: value = (short)v; attr->varBaseSize = 2; break;
        case QV_VAR_ushort: value = (unsigned short)v; attr->varBaseSize = 2; break;
        case QV_VAR_float: {
            double d;
            memcpy(&d, &v, 8);
            attr->vFloat = (float)d;
            value = attr->vInt;
            attr->varBaseSize = 4;
            break;
        }
        default: value = (int)v; attr->varBaseSize = 4; break;
        }
    }
    attr->vInt = value;
    attr->vIntHigh = 0;
    emit_op_int(edt, code, QV_CODE_ipush, value);
    return QV_EXPIS_const;
}

/* 1 when push_named_constant can push the record's value. */
int named_constant_available(QVPP *edt, int record)
{
    long long v = 0;
    if (!record_valid(edt, record) || !read_constant_value(edt, record, &v))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, record);
    return h->stars > 0 || h->baseType <= QV_VAR_float;
}

/* ------------------------------------------------------------------------
 * Access
 */
/* throughObject: the member is named through an object of objectClass
 * (`.` or `->`), so a protected member of a base is reachable only through
 * an object of the compiled function's class or of a class derived from
 * it. */
static int member_access(QVPP *edt, int member, int objectClass, int loc, int throughObject)
{
    if (!record_valid(edt, member))
        return 1;
    unsigned int state = GET_PARA_STATE(edt, member);
    int isPrivate = (state & QV_VSTATE_private) != 0;
    int isProtected = (state & QV_VSTATE_protected) != 0;
    int memberClass = QV_Get_STRUCT_parent(edt, member);
    int own = edt->func_class_Parapos;
    if (objectClass && memberClass && objectClass != memberClass && !(state & QV_VSTATE_static) &&
        base_access_blocked(edt, objectClass, memberClass, own) &&
        !is_friend_of_class(edt, 0, objectClass)) {
        QV_compile_err(2247, edt, QV_PARA_NAME(edt, member), objectClass, memberClass, 0, QV_LINE_ERR);
        return 0;
    }
    if (!isPrivate && !isProtected)
        return 1;
    if (own && (own == memberClass || is_inside_class_of(edt, own, member)))
        return 1;
    if (own && is_friend_via_enclosing(edt, own, objectClass ? objectClass : memberClass))
        return 1;
    if (objectClass && is_friend_via_bases(edt, objectClass))
        return 1;
    if (is_friend_of_class(edt, 0, objectClass ? objectClass : memberClass))
        return 1;
    // A protected member is reachable from the member functions of the
    // classes derived from its class (and of the classes nested in those),
    // through an object of that derived class.
    for (int k = own, guard = 0; isProtected && !isPrivate && memberClass && record_valid(edt, k) && guard < 16;
         k = QV_Get_STRUCT_parent(edt, k), guard++) {
        if (!has_base_path(edt, k, memberClass, NULL))
            continue;
        int object = throughObject ? objectClass : 0;
        if (!object || (state & QV_VSTATE_static) || object == k || has_base_path(edt, object, k, NULL))
            return 1;
    }
    if (edt->compiling_funcParapos) {
        if (edt->lamb_flag == 1)
            return 1;
        if (own && memberClass && is_friend_via_enclosing(edt, own, memberClass))
            return 1;
    }
    int access = isPrivate ? ACCESS_PRIVATE_INDEX : ACCESS_PROTECTED_INDEX;
    QV_compile_err(2248, edt, QV_PARA_NAME(edt, member), (access << 16) | (loc & 0xFFFF),
                   memberClass, 0, QV_LINE_ERR);
    return 0;
}

int check_member_access(QVPP *edt, int member, int objectClass, int loc)
{
    return member_access(edt, member, objectClass, loc, 0);
}

/* ------------------------------------------------------------------------
 * Member access
 */
/* Object code whose value is not needed: when it has effects it goes to
 * alloca_Mem followed by a pop, else it is dropped. */
static void hoist_discarded_code(QVPP *edt, const unsigned char *bytes, int n)
{
    if (n <= 0)
        return;
    QV_BUFFER probe;
    probe.buf = (char *)bytes;
    probe.cnt = n;
    probe.len = n;
    if (code_is_pure(&probe, 0))
        return;
    unsigned char pop = QV_CODE_pop;
    if (append_deferred_code(edt, &edt->alloca_Mem, bytes, n, 0))
        append_deferred_code(edt, &edt->alloca_Mem, &pop, 1, 0);
}

/* The object is not needed: its code is cut (and hoisted when it has
 * effects). */
static void discard_object_code(QVPP *edt, QV_BUFFER *code, int mark)
{
    if (mark >= code->cnt)
        return;
    hoist_discarded_code(edt, (const unsigned char *)code->buf + mark, code->cnt - mark);
    code->cnt = mark;
}

/* Adds a constant to the address on top: folded into a trailing ipush. */
static void add_offset(QVPP *edt, QV_BUFFER *code, int mark, int offset)
{
    if (offset == 0)
        return;
    int v = 0;
    if (last_instruction_is(code, mark, QV_CODE_ipush, &v)) {
        QV_vm_set_int((unsigned char *)code->buf + code->cnt - ICODE_SIZE + 1,
                      (int)((unsigned int)v + (unsigned int)offset));
        return;
    }
    emit_add_constant(edt, code, offset);
}

/* The virtual-base entry of objectClass through which the member's class
 * holder is reached (by the qualifier's subobject when one is given), 0
 * when none; *target the class whose place the entry gives, *extra the
 * offset from there (from the object when 0 is returned). */
static int member_virtual_base(QVPP *edt, int objectClass, int qualifier, int holder, int member,
                               int *target, int *extra)
{
    *target = holder;
    *extra = 0;
    if (holder == objectClass)
        return 0;
    if (!qualifier)
        check_ambiguous_base(edt, objectClass, holder, 0, member);
    int k = 0;
    locate_base_subobject(edt, objectClass, qualifier, holder, &k, extra);
    if (k > 0)
        *target = virtual_base_at(edt, objectClass, k);
    return k;
}

/* The class a qualifier names, seen from the object's class; 0 when none. */
static int qualifier_class(QVPP *edt, int objectClass, int nameId)
{
    if (nameId <= 0 || nameId >= QV_KEYW_hasName_noDef || !record_valid(edt, objectClass))
        return 0;
    if (QV_GET_PARA_NAME(edt, objectClass) == nameId)
        return objectClass;
    int holder = objectClass;
    int rec = find_class_member(edt, &holder, nameId, 1, 1);
    if (!rec) {
        int v = nameId;
        rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_ALL);
        if (v >= QV_KEYW_hasName_noDef)
            rec = 0;
    }
    if (!record_valid(edt, rec) || QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) != QV_VAR_typedef)
        return 0;
    int base = QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char);
    if (base < QV_VAR_struct || base > QV_VAR_class)
        return 0;
    int cls = QV_VAR_FIELD(edt, rec, VAR_STRUCTpos, int);
    if (cls != rec && record_valid(edt, cls))
        cls = QV_VAR_FIELD(edt, cls, VAR_STRUCTpos, int) > 0 ? QV_VAR_FIELD(edt, cls, VAR_STRUCTpos, int) : cls;
    return record_valid(edt, cls) ? cls : 0;
}

/* Reads the member name at *pos. Returns its name id (QV_KEYW_DESTRUCTOR
 * for ~T), or 0 after C2059; *qualifier receives the last class qualifier. */
static int read_member_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int objectClass,
                            int *qualifier)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    int nameId = 0;
    *qualifier = 0;
    for (;;) {
        int destructor = 0;
        if (c == '~') {
            destructor = 1;
            p = next_token(edt, tokens, p + 1, end, &c);
        }
        if (c == QV_HEAD_BYTE_VARIABLE) {
            nameId = token_name_id(edt, tokens, p, end);
            if (nameId == QV_KEYWORD_template) {
                p = next_token(edt, tokens, p + 5, end, &c);
                continue;
            }
            if (nameId == QV_KEYWORD_operator) {
                unsigned char next = 0;
                int q = p + 5;
                nameId = parse_operator_name(edt, tokens, &q, end, 0, &next, OPNAME_TOKEN_ONLY);
                p = q;
                if (nameId == 0) {
                    report_syntax_token(edt, tokens, p, end, 291);
                    *pos = p;
                    return 0;
                }
            } else {
                p += 5;
            }
        } else if (c == QV_HEAD_BYTE_parapos && record_valid(edt, precode_i32(tokens + p + 1))) {
            nameId = QV_GET_PARA_NAME(edt, precode_i32(tokens + p + 1));
            p += 5;
        } else {
            report_syntax_token(edt, tokens, p, end, 291);
            int n = op_token_size(tokens, p, end);
            *pos = p + (n > 0 ? n : 0);
            return 0;
        }
        if (destructor) {
            *pos = p;
            return QV_KEYW_DESTRUCTOR;
        }
        int q = peek_token(tokens, p, end, &c);
        if (!chars_at(tokens, q, end, ':', ':'))
            break;
        // x.A::m: A must be the object's class or one of its bases.
        int cls = qualifier_class(edt, objectClass, nameId);
        if (!cls || (cls != objectClass && !has_base_path(edt, objectClass, cls, NULL)))
            QV_compile_err(2039, edt, nameId, objectClass, 1717, 0, QV_LINE_ERR);
        else
            *qualifier = cls;
        p = next_token(edt, tokens, q + 2, end, &c);
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos && c != '~')
            break;
    }
    *pos = p;
    return nameId;
}

/* An operand that cannot be used further (its error is reported): later
 * postfix steps pass over it silently. */
static int unusable_operand(QV_VAR_ATTR *attr)
{
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_none;
    return QV_EXPIS_val;
}

/* `x.operator T()` (or `p->operator T()`) at *pos (the `operator`): the
 * conversion function of x's class to T, called on x. -1 when no type
 * follows `operator` (an operator symbol: the member name reader takes
 * it), else the result kind. */
static int explicit_conversion_call(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                                    int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int kind, int arrow,
                                    int objectClass)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE || token_name_id(edt, tokens, p, end) != QV_KEYWORD_operator)
        return -1;
    int q = next_token(edt, tokens, p + 5, end, &c);
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int id = token_name_id(edt, tokens, q, end);
        if (id == QV_KEYWORD_new || id == QV_KEYWORD_delete)
            return -1;
    } else if (q >= end || (c < 0x80 && strchr("+-*/%^&|~!=<>,()[]", c))) {
        return -1;
    }
    /* The type ends at the call's `()` (read up to there, `int *()`
     * would be a function type). */
    int line = edt->lineNo;
    int open = -1, close = -1;
    for (int r = q, guard = 0; r < end && guard < 4096; guard++) {
        r = next_token(edt, tokens, r, end, &c);
        if (r >= end || c == ';' || c == '{' || c == '}')
            break;
        if (c == '(') {
            int after = next_token(edt, tokens, r + 1, end, &c);
            if (after < end && c == ')') {
                open = r;
                close = after;
                break;
            }
            r = skip_balanced_group(tokens, r, end);
            continue;
        }
        int n = op_token_size(tokens, r, end);
        r += n > 0 ? n : 1;
    }
    edt->lineNo = line;
    if (open < 0)
        return -1;
    QV_BUFFER scratch;
    memset(&scratch, 0, sizeof scratch);
    QV_VAR_ATTR t;
    int found = 0, tp = p + 5;
    parse_type_id(edt, &scratch, tokens, &tp, open, &found, &t);
    free(scratch.buf);
    /* read up to the `(` given as its end, the type is not marked found:
     * all of the tokens make it */
    (void)found;
    if (tp <= q || t.varBaseType == QV_VAR_none || next_token(edt, tokens, tp, open, &c) < open) {
        edt->lineNo = line;
        return -1;
    }
    *pos = close + 1;
    t.varType = t.varStars > 0 ? QV_VAR_address : t.varBaseType;
    if (arrow && attr->varStars == 1) {
        /* the pointer's value is the object's address */
        attr->varStars = 0;
        attr->varType = attr->varBaseType;
        kind = QV_EXPIS_addr;
    }
    int k = kind;
    unsigned char savedExplicit = edt->explicit_flag;
    edt->explicit_flag = 0;     /* an explicit conversion function is named too */
    /* the function named is the one whose result is T itself */
    QV_VAR_ATTR source = *attr, result;
    memset(&result, 0, sizeof result);
    int nowr = edt->nowr_warn;
    edt->nowr_warn = 2;
    int f = select_conversion_function(edt, 0, &t, &result, &source);
    edt->nowr_warn = nowr;
    int same = f && result.varStars == t.varStars && result.varBaseType == t.varBaseType &&
               ((result.varState ^ t.varState) & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) == 0 &&
               (t.varStructpos == 0 || result.varStructpos == t.varStructpos);
    int called = same && resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                             st->mark, code->cnt, attr, &k, &t, QV_EXPIS_val, 0, NULL, 0);
    edt->explicit_flag = savedExplicit;
    if (!called) {
        QV_compile_err(2039, edt, QV_operator_name(edt, QV_OPERATOR_force), objectClass, 1717, 0, QV_LINE_ERR);
        return unusable_operand(attr);
    }
    if (k == QV_EXPIS_addr && !(attr->varStars == 0 && attr->varBaseType >= QV_VAR_struct &&
                                attr->varBaseType <= QV_VAR_class)) {
        load_lvalue(edt, attr, code);
        k = QV_EXPIS_val;
    }
    return k;
}

int compile_member_access(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int kind, int arrow,
                          int *stop)
{
    int p = *pos;
    *stop = 0;
    if (!arrow && chars_at(tokens, p, end, '.', '.')) {
        // `...`: a pack expansion ends the operand before it.
        *stop = 1;
        return kind;
    }
    p += arrow ? 2 : 1;
    if (attr->varType == QV_VAR_none) {
        int qualifier;
        read_member_name(edt, tokens, &p, end, 0, &qualifier);
        *pos = p;
        return kind;
    }
    int classObject = attr->varType >= QV_VAR_struct && attr->varType <= QV_VAR_class && attr->varStars == 0;
    /* In a const member function the members of `*this`, and the members
     * of its members, are parts of a const object. */
    int constObject = arrow ? 0 : (attr->varStars == 0 && (attr->exState & QV_exSTA_const_object));
    if (record_valid(edt, attr->varParapos) && QV_PARA_NAME(edt, attr->varParapos) == edt->CC_KEYW_this &&
        attr->varStars == (arrow ? 1 : 0) && current_object_is_const(edt))
        constObject = 1;
    if (classObject && (attr->varState & QV_VSTATE_has_despos)) {
        // A temporary returned by a call: its destructor runs at the end of
        // the full expression.
        add_destructor_call(edt, attr_class_record(edt, attr), &edt->localDestructormem,
                            attr->destroyVpos, 0, DESTRUCT_AT_POSITION, 0);
        attr->varState &= ~QV_VSTATE_has_despos;
    }
    if (arrow) {
        while (attr->varStars == 0 && attr->varBaseType >= QV_VAR_struct &&
               attr->varBaseType <= QV_VAR_class && !(attr->varState & QV_VSTATE_function)) {
            int name = QV_operator_name(edt, QV_OPERATOR_attr);
            int k = kind;
            if (!name || !resolve_overloaded_operator(edt, frame, code, name, st->mark, code->cnt,
                                                      attr, &k, NULL, 0, 0, NULL, 0)) {
                QV_compile_err(2819, edt, attr_class_record(edt, attr), 0, 0, 0, QV_LINE_ERR);
                break;
            }
            kind = k;
        }
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, attr, code);
        kind = QV_EXPIS_val;
    } else {
        mark_record_valued(edt, attr->varParapos);
    }
    if (attr->varType == QV_VAR_array && attr->varStars == 0) {
        step_into_array(edt, attr);
        attr->varStars++;
        attr->varType = QV_VAR_address;
    }
    int isClass = attr->varBaseType >= QV_VAR_struct && attr->varBaseType <= QV_VAR_class &&
                  !(attr->varState & QV_VSTATE_function);
    int objectClass = isClass ? attr_class_record(edt, attr) : 0;
    if (isClass && attr->varStars == (arrow ? 1 : 0)) {
        int converted = explicit_conversion_call(edt, code, tokens, &p, end, frame, attr, st, kind, arrow,
                                                 objectClass);
        if (converted >= 0) {
            *pos = p;
            return converted;
        }
    }
    int qualifier = 0;
    int nameId = read_member_name(edt, tokens, &p, end, objectClass, &qualifier);
    *pos = p;
    if (nameId == 0)
        return kind;
    unsigned char c;
    if (nameId == QV_KEYW_DESTRUCTOR && !isClass && attr->varStars == (arrow ? 1 : 0) &&
        attr->varBaseType <= QV_VAR_address) {
        // x.~I() of a scalar (a typedef name): the pseudo-destructor does
        // nothing.
        int q = next_token(edt, tokens, p, end, &c);
        if (c == '(') {
            int q2 = next_token(edt, tokens, q + 1, end, &c);
            q = c == ')' ? q2 + 1 : skip_balanced_group(tokens, q, end);
        }
        *pos = q;
        discard_object_code(edt, code, st->mark);
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_void;
        return QV_EXPIS_val;
    }
    if (!isClass || attr->varStars != (arrow ? 1 : 0)) {
        QV_compile_err(arrow ? 2227 : 2228, edt, nameId == QV_KEYW_DESTRUCTOR ? 0 : nameId, 0, 0, 0,
                       QV_LINE_ERR);
        if (!objectClass)
            return unusable_operand(attr);
    }
    objectClass = complete_class_type(edt, objectClass);
    int holder = qualifier ? qualifier : objectClass;
    int member = find_class_member(edt, &holder, nameId, 1, 0);
    if (nameId == QV_KEYW_DESTRUCTOR && !member) {
        // x.~T() of a class without destructor: nothing to call.
        int q = next_token(edt, tokens, p, end, &c);
        if (c == '(') {
            int q2 = next_token(edt, tokens, q + 1, end, &c);
            if (c == ')') {
                q = q2 + 1;
            } else {
                QV_compile_err(2660, edt, objectClass, 1, 0, 55, QV_LINE_ERR);
                q = skip_balanced_group(tokens, q, end);
            }
        }
        *pos = q;
        discard_object_code(edt, code, st->mark);
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_void;
        return QV_EXPIS_val;
    }
    if (!member) {
        QV_compile_err(2039, edt, nameId, objectClass, 1718, 0, QV_LINE_ERR);
        return unusable_operand(attr);
    }
    if (!record_valid(edt, holder))
        holder = objectClass;
    if (holder != (qualifier ? qualifier : objectClass))
        report_ambiguous_member(edt, qualifier ? qualifier : objectClass, nameId, member);
    unsigned int mstate = GET_PARA_STATE(edt, member);
    int mkind = QV_VAR_FIELD(edt, member, VAR_TYPEpos, unsigned char);
    int q = peek_token(tokens, p, end, &c);
    /* A member function template: an overload set like an overloaded
     * function; `<` opens its explicit arguments (not `<<`, `<=`). */
    int functionTemplate = mkind == QV_VAR_template &&
                           QV_VAR_FIELD(edt, member, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC;
    if (c == '<' && q + 1 < end && (tokens[q + 1] == '<' || tokens[q + 1] == '='))
        c = 0;
    /* `(s.f)(args)`: the call behind the parentheses chooses among the
     * overloads or deduces the template's arguments. */
    int callAt = c == ')' && ((mstate & QV_VSTATE_function) || functionTemplate) &&
                         (QV_get_Func_Last_pos(edt, member) != 0 || functionTemplate)
                     ? call_behind_parens(tokens, q, end)
                     : 0;
    if (((mstate & QV_VSTATE_function) || functionTemplate) && (c == '(' || c == '<' || callAt) &&
        (QV_get_Func_Last_pos(edt, member) != 0 || c == '<' || functionTemplate)) {
        int errs = edt->lineErr;
        if (c == '<' || functionTemplate)
            instantiate_member_definitions(edt, objectClass, 0);
        int chosen = resolve_overload(edt, tokens, (void *)(intptr_t)(callAt ? callAt : q), end, member,
                                      callAt ? '(' : c, OVL_MODE_CALL, NULL, attr, NULL, NULL, 0);
        if (c == '<') {
            // The call step reads the arguments behind the list.
            int r = p;
            skip_template_argument_list(edt, tokens, &r, end);
            p = r;
            q = peek_token(tokens, p, end, &c);
        }
        if (!chosen) {
            if (edt->lineErr == errs && !edt->nowr_warn)
                QV_compile_err(2244, edt, member, 44, 0, 0, QV_LINE_ERR);
            if (c == '(') {
                // The argument list of the call that was refused.
                int r = q + 1;
                QV_compile_skip_source_code(edt, tokens, &r, end, 3, NULL);
                *pos = r;
                // The call's value is an int 0, so that nothing more is
                // reported for it.
                discard_object_code(edt, code, st->mark);
                memset(attr, 0, sizeof *attr);
                int kind = QV_EXPIS_const;
                emit_zero_constant(edt, code, attr, &kind);
                *stop = 1;
                return kind;
            }
            memset(attr, 0, sizeof *attr);
            *stop = 1;
            return QV_EXPIS_noval;
        }
        member = chosen;
        mstate = GET_PARA_STATE(edt, member);
    } else if (functionTemplate) {
        /* A member template named without a call: nothing says which
         * instance (`int x = s.f;`). The int 0 stands for it. */
        QV_compile_err(2244, edt, member, 44, 0, 0, QV_LINE_ERR);
        *pos = p;
        discard_object_code(edt, code, st->mark);
        memset(attr, 0, sizeof *attr);
        int kind = QV_EXPIS_const;
        emit_zero_constant(edt, code, attr, &kind);
        *stop = 1;
        return kind;
    }
    member_access(edt, member, objectClass, 1103, 1);

    int result;
    if ((mkind == QV_VAR_enum || (mstate & QV_VSTATE_constvar)) && !(mstate & QV_VSTATE_function) &&
        named_constant_available(edt, member)) {
        discard_object_code(edt, code, st->mark);
        *pos = p;
        return push_named_constant(edt, code, member, attr);
    }
    if (!(mstate & QV_VSTATE_function)) {
        // A const scalar with a stored initialiser is that value; the object
        // is not needed.
        CODE_SAVE object;
        if (save_code_tail(edt, code, st->mark, &object)) {
            QV_VAR_ATTR value = *attr;
            int k = 0;
            if (compile_named_constant_value(edt, code, &value, member, frame, st->mark, &k)) {
                hoist_discarded_code(edt, object.bytes, object.len);
                release_code_save(&object);
                *attr = value;
                *pos = p;
                return k;
            }
            restore_code_tail(edt, code, &object);
        }
    }
    if ((mstate & QV_VSTATE_static) && !(mstate & QV_VSTATE_function)) {
        discard_object_code(edt, code, st->mark);
        int value = GET_PARA_VALUE(edt, member);
        if (value == QV_VAR_NOT_DEFINED)
            emit_op_int(edt, code, QV_CODE_globalpush, QV_compile_get_defpos(edt, member));
        else
            emit_var_address(edt, code, value);
        result = QV_EXPIS_addr;
    } else if (mstate & QV_VSTATE_function) {
        if ((mstate & QV_VSTATE_static) && !(mstate & QV_VSTATE_virtual)) {
            discard_object_code(edt, code, st->mark);
        } else if ((mstate & QV_VSTATE_virtual) && !qualifier) {
            emit_op(edt, code, QV_CODE_popecx);
            emit_virtual_call(edt, code, member, objectClass, objectClass);
        } else {
            int target = holder, extra = 0;
            int vbase = member_virtual_base(edt, objectClass, qualifier, holder, member, &target, &extra);
            if (vbase)
                emit_virtual_base_adjust(edt, objectClass, code, vbase, target, frame);
            add_offset(edt, code, st->mark, extra);
            emit_op(edt, code, QV_CODE_popecx);
            emit_overrider_this(edt, code, member);
            pass_this_argument(edt, member, code);
        }
        if (!((mstate & QV_VSTATE_virtual) && !qualifier))
            emit_op_int(edt, code, QV_CODE_funcpush, QV_compile_get_defpos(edt, member));
        SET_PARA_STATE(edt, member, QV_VSTATE_referenced);
        result = QV_EXPIS_val;
    } else {
        int target = holder, extra = 0;
        int vbase = member_virtual_base(edt, objectClass, qualifier, holder, member, &target, &extra);
        if (vbase)
            emit_virtual_base_adjust(edt, objectClass, code, vbase, target, frame);
        add_offset(edt, code, st->mark, extra + GET_PARA_VALUE(edt, member));
        result = QV_EXPIS_addr;
    }
    QV_compile_parapos_to_pattr(edt, member, attr);
    if (constObject && result == QV_EXPIS_addr)
        mark_const_object_member(edt, attr, member);
    if (attr->varBaseType >= QV_VAR_struct && attr->varBaseType <= QV_VAR_class &&
        record_valid(edt, attr->varStructpos))
        attr->varStructpos = complete_class_type(edt, attr->varStructpos);
    st->thisClass = 0;
    st->qualified = qualifier != 0;
    // A module load stored into a pointer member.
    q = peek_token(tokens, p, end, &c);
    if (c == '=' && !chars_at(tokens, q, end, '=', '=')) {
        unsigned char c2;
        peek_token(tokens, q + 1, end, &c2);
        if (c2 == '<' && attr->varStars > 0 &&
            (attr->varBaseType == QV_VAR_void || attr->varBaseType == QV_VAR_func ||
             (attr->varBaseType >= QV_VAR_struct && attr->varBaseType <= QV_VAR_class))) {
            int lp = next_token(edt, tokens, q + 1, end, &c2);
            compile_module_load(edt, tokens, &lp, end, code);
            p = lp;
        }
    }
    *pos = p;
    return result;
}
