/* template_parameters.cpp - template parameter lists and function template
 * parameter lists read into parameter records, and the comparison of two
 * lists of such records when a template is declared again.
 *
 * A parameter record is a 56-byte symbol record without extra data:
 *   kind (both kind bytes)  22 type parameter (template template ones too),
 *                           23 typed by another template parameter (its
 *                              0-based index in the low byte of VAR_LastPos),
 *                           24 kept as text (VAR_STRUCTpos a SRCMEM row;
 *                              VAR_VALUEpos -1 array, -2 function type or
 *                              pointer, the template's name id for a
 *                              template-id, 0 a declarator in `<...>`),
 *                           27 a member of a template parameter (`T::X`),
 *                           else the base kind of the evaluated type;
 *   VAR_STATEpos            the type's reference, volatile, member-pointer
 *                           and calling-convention bits; 0x40 for a pack;
 *   VAR_STRUCTpos           the type's class (or -3 bool, -4 wchar_t);
 *   VAR_DefaultPos          the default's text in arg_defPtr, 0 when none.
 * The records are appended at the table's end one by one, behind the gap the
 * caller reserved; the caller counts them by the bytes the table grew.
 *
 * With no out byte the list is only scanned: no parameter record is made,
 * nothing is reported, position and line stay. The scan evaluates the same
 * types and compiles an enumeration defined in the list, so the records that
 * an evaluation makes (enumerations, array or function types, instances)
 * exist before the gap is reserved, and the real pass finds them.
 *
 * A list that stops on an error keeps the records made so far and is passed
 * over to its closing byte, so the declaration goes on.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"

enum { LOC_TPARAM_LIST = 34201, LOC_TPARAM_NAME = 34202, LOC_TPARAM_PACK = 34203,
       LOC_TPARAM_DEFAULT = 34204, LOC_TPARAM_QUALIFIER = 34205 };

#define TPARAM_STATE_TEMPLATE_ID 0x10000000u
#define TPARAM_NAMES_MAX 255    /* VAR_TypeNumPos is one byte */

/* What one list being read shares between its parameters. */
typedef struct PARAM_LIST {
    QVPP *edt;
    unsigned char *t;
    int end;
    int closing;
    int silent;
    int tparams, tcount;        /* the template's records (function lists) */
    int count;                  /* parameters read */
    int names[TPARAM_NAMES_MAX];
    int records[TPARAM_NAMES_MAX]; /* their records (real pass) */
    int defaults;               /* a parameter had a default */
    int firstPack;              /* record of the first pack (real pass), or -1 in a scan */
    int packFollowed;
    unsigned int variadic;
} PARAM_LIST;

/* One parameter being read. */
typedef struct PARAM_WORK {
    VAR_HEAD h;
    int name;
    int line;
    int start;                  /* first token */
    int textEnd;                /* behind the last token of its text (kind 24) */
} PARAM_WORK;

static int is_dots(const unsigned char *t, int p, int end)
{
    return p + 2 < end && t[p] == '.' && t[p + 1] == '.' && t[p + 2] == '.';
}

/* C2059 naming the token at p; the position behind that one token. */
static int report_token(PARAM_LIST *L, int p, int location)
{
    int r = p;
    report_token_error(2059, L->edt, L->t, &r, L->end, location, QV_LINE_ERR);
    return p + cls_token_size(L->t, p, L->end);
}

static int token_id_at(PARAM_LIST *L, int p, unsigned char c)
{
    return c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(L->edt, L->t, p, L->end) : QV_KEYW_noName;
}

/* 0-based index of the template's parameter named id, -1 when none. */
static int template_param_index(PARAM_LIST *L, int id)
{
    if (!cls_is_plain_name(id))
        return -1;
    for (int i = 0; i < L->tcount; i++)
        if (QV_PARA_NAME(L->edt, L->tparams + i * TEMP_PARAM_RECORD_SIZE) == id)
            return i;
    return -1;
}

/* 0-based index of an earlier parameter of this list named id, -1 when none. */
static int own_param_index(PARAM_LIST *L, int id)
{
    if (!cls_is_plain_name(id))
        return -1;
    for (int i = 0; i < L->count; i++)
        if (L->names[i] == id)
            return i;
    return -1;
}

/* Behind the text of a parameter from p: the position of the `,`, `=` or
 * closing byte at its own level, or end. Brackets and the angle brackets of
 * template-ids nest. */
static int parameter_text_stop(PARAM_LIST *L, int p)
{
    QVPP *edt = L->edt;
    int angles = 0, afterName = 0;
    unsigned char c;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    while ((p = cls_next(edt, L->t, p, L->end, &c)) < L->end) {
        if (angles == 0 && (c == ',' || c == '=' || c == L->closing))
            break;
        if (c == '(' || c == '[' || c == '{') {
            p = cls_skip_group(edt, L->t, p, L->end);
            afterName = 0;
            continue;
        }
        if (c == '<' && afterName)
            angles++;
        else if (c == '>' && angles > 0)
            angles--;
        else if ((c == ')' || c == ']' || c == '}' || c == ';') && angles == 0)
            break;
        afterName = c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
        p += cls_token_size(L->t, p, L->end);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return p;
}

/* The position behind the last significant token before stop. */
static int text_end_before(PARAM_LIST *L, int start, int stop)
{
    int last = start;
    for (int q = start; q < stop;) {
        int size = cls_token_size(L->t, q, L->end);
        if (L->t[q] > QV_HEAD_SPACE && !(L->t[q] >= QV_HEAD_BYTE_INCLUDE && L->t[q] <= QV_HEAD_BYTE_LINE))
            last = q + size;
        q += size;
    }
    return last;
}

/* Evaluates the type at *p without code. 1 when it is a type (attr filled). */
static int evaluate_type(PARAM_LIST *L, int *p, QV_VAR_ATTR *attr)
{
    QVPP *edt = L->edt;
    memset(attr, 0, sizeof *attr);
    unsigned char effect = edt->has_no_effect;
    int tableEnd = edt->qv_stable_cnt;
    edt->has_no_effect = 1;
    int q = *p;
    QV_compile_get_const_var(edt, L->t, &q, L->end, attr, 1);
    edt->has_no_effect = effect;
    /* Records an evaluation appends would sit among the parameter records;
     * the scan made them before the gap, so here they are only dropped. */
    if (!L->silent && edt->qv_stable_cnt > tableEnd)
        edt->qv_stable_cnt = tableEnd;
    if (attr->varType != QV_VAR_typedef || q <= *p)
        return 0;
    *p = q;
    return 1;
}

/* Fills the record fields of an evaluated type. */
static void take_type(PARAM_WORK *w, const QV_VAR_ATTR *a)
{
    int kind = a->varBaseType;
    w->h.type = w->h.baseType = (unsigned char)kind;
    w->h.state |= a->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar | QV_VSTATE_volatile |
                                 QV_VSTATE_elementptr | QV_VSTATE_stdcall | QV_VSTATE_fastcall |
                                 QV_VSTATE_long | QV_VSTATE_signed);
    w->h.structPos = a->varStructpos;
    w->h.structParent = (a->varState & QV_VSTATE_elementptr) ? a->varParentpos : 0;
    w->h.stars = a->varStars;
    w->h.constStars |= a->varConst;
    if (kind == QV_VAR_func || kind == QV_VAR_array)
        w->h.funcRet = a->varFuncpos;
    if (kind == QV_VAR_func && w->h.stars == 0)
        w->h.stars = 1;     /* a function parameter is its pointer */
}

/* The pointer levels and qualifiers read behind the type: into a record
 * typed by a parameter, or with the evaluated type. */
static void take_declared_type(PARAM_WORK *w, const QV_VAR_ATTR *a)
{
    if (w->h.type == QV_VAR_mac || w->h.type == QV_VAR_none) {
        w->h.stars = a->varStars;
        w->h.constStars |= a->varConst;
        w->h.state |= a->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar | QV_VSTATE_volatile |
                                     QV_VSTATE_elementptr);
        if (a->varState & QV_VSTATE_elementptr)
            w->h.structParent = a->varParentpos;
    } else {
        take_type(w, a);
    }
}

/* The type at q: typed by the parameter idx (kind, the position behind it
 * `behind`) when idx >= 0, else evaluated into attr. The position behind
 * it; *stopped when it is no type. */
static int read_base_type(PARAM_LIST *L, PARAM_WORK *w, int q, int kind, int idx, int behind,
                          QV_VAR_ATTR *attr, int *stopped)
{
    if (idx >= 0) {
        w->h.type = w->h.baseType = (unsigned char)kind;
        w->h.lastPos = idx;
        return behind;
    }
    int p = q;
    if (!evaluate_type(L, &p, attr)) {
        *stopped = 1;
        return q;
    }
    return p;
}

/* Keeps the parameter's text as a SRCMEM row (kind 24). */
static void keep_text(PARAM_LIST *L, PARAM_WORK *w, int value)
{
    w->h.type = w->h.baseType = QV_VAR_pos;
    w->h.value = value;
    w->h.structPos = -1;
    if (L->silent || w->textEnd <= w->start)
        return;
    w->h.structPos = store_token_text(L->edt, NULL, w->textEnd - w->start, L->t + w->start);
    if (w->h.structPos < 0)
        QV_compile_err(1111, L->edt, LOC_TPARAM_LIST, 0, 0, 0, QV_LINE_ERR);
}

/* The last plain name directly inside the group opening at open (a
 * declarator's name written in parentheses), else -2. */
static int name_in_group(PARAM_LIST *L, int open)
{
    QVPP *edt = L->edt;
    int close = cls_skip_group(edt, L->t, open, L->end);
    int name = -2;
    unsigned char c;
    int p = open + 1;
    while ((p = cls_next(edt, L->t, p, close, &c)) < close - 1) {
        if (c == '(' || c == '[' || c == '<') {
            p = cls_skip_group(edt, L->t, p, close);
            continue;
        }
        int id = token_id_at(L, p, c);
        if (cls_is_plain_name(id) && !cls_is_scope(L->t, cls_peek(edt, L->t, p + 5, close, &c), close))
            name = id;
        p += cls_token_size(L->t, p, close);
    }
    return name;
}

/* The declarator part behind the type: calling convention, a name, or a
 * parenthesised or array declarator. Returns the position reached (*stopped
 * set when a reserved word stands where the name should). */
static int read_declarator(PARAM_LIST *L, PARAM_WORK *w, int p, int function, int *pack,
                           int *stopped)
{
    QVPP *edt = L->edt;
    unsigned char c;
    for (int guard = 0; guard < 8; guard++) {
        int q = cls_next(edt, L->t, p, L->end, &c);
        int id = token_id_at(L, q, c);
        if (id == QV_KEYWORD_stdcall)
            w->h.state |= QV_VSTATE_stdcall;
        else if (id == QV_KEYWORD_fastcall)
            w->h.state |= QV_VSTATE_fastcall;
        else if (id != QV_KEYWORD_cdecl)
            break;
        p = q + 5;
    }
    int q = cls_next(edt, L->t, p, L->end, &c);
    if (is_dots(L->t, q, L->end)) {
        *pack = 1;
        q = cls_next(edt, L->t, q + 3, L->end, &c);
    }
    if (c == '(') {
        int after = cls_skip_group(edt, L->t, q, L->end);
        unsigned char n;
        cls_peek(edt, L->t, after, L->end, &n);
        int stop = parameter_text_stop(L, q);
        w->textEnd = text_end_before(L, w->start, stop);
        if (n == '[') {
            w->name = name_in_group(L, q);
            keep_text(L, w, -1);
        } else {
            w->name = function ? -2 : name_in_group(L, q);
            keep_text(L, w, function ? -2 : 0);
        }
        return stop;
    }
    if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
        int id = token_id_at(L, q, c);
        if (!cls_is_plain_name(id)) {
            *stopped = 1;
            return q;
        }
        w->name = id;
        p = q + 5;
        q = cls_peek(edt, L->t, p, L->end, &c);
        if (c == '[' || c == '(') {
            int stop = parameter_text_stop(L, q);
            w->textEnd = text_end_before(L, w->start, stop);
            if (c == '(' && function)
                w->name = -2;
            keep_text(L, w, c == '[' ? -1 : function ? -2 : 0);
            return stop;
        }
        return p;
    }
    return q;
}

/* Passes a qualified name chain `A::B<...>::C` from p; the position behind
 * it, *lastName the last name and *templateId 1 when a `<` followed it. */
static int pass_qualified_name(PARAM_LIST *L, int p, int *lastName, int *templateId)
{
    QVPP *edt = L->edt;
    unsigned char c;
    *templateId = 0;
    for (int guard = 0; guard < 64; guard++) {
        int q = cls_next(edt, L->t, p, L->end, &c);
        if (cls_is_scope(L->t, q, L->end)) {
            p = q + 2;
            continue;
        }
        int id = token_id_at(L, q, c);
        if (id == QV_KEYWORD_template) {
            p = q + 5;
            continue;
        }
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
            break;
        *lastName = id;
        p = q + 5;
        q = cls_peek(edt, L->t, p, L->end, &c);
        *templateId = 0;
        if (c == '<') {
            cls_next(edt, L->t, p, L->end, &c);
            p = cls_skip_group(edt, L->t, q, L->end);
            *templateId = 1;
            q = cls_peek(edt, L->t, p, L->end, &c);
        }
        if (!cls_is_scope(L->t, q, L->end))
            break;
    }
    return p;
}

/* A type parameter `class T`, `typename... T`, `template<...> class T`
 * from behind its keyword. */
static int read_type_parameter(PARAM_LIST *L, PARAM_WORK *w, int p, int *pack, int *stopped)
{
    QVPP *edt = L->edt;
    unsigned char c;
    w->h.type = w->h.baseType = QV_VAR_typename;
    for (int guard = 0; guard < 4096; guard++) {
        int q = cls_next(edt, L->t, p, L->end, &c);
        if (q >= L->end || c == ',' || c == '=' || c == L->closing)
            return q;
        if (is_dots(L->t, q, L->end)) {
            *pack = 1;
            p = q + 3;
            continue;
        }
        if (c == QV_HEAD_BYTE_VARIABLE) {
            int id = token_id_at(L, q, c);
            if (!cls_is_plain_name(id)) {
                *stopped = 1;
                return q;
            }
            w->name = id;
            return q + 5;
        }
        p = report_token(L, q, LOC_TPARAM_NAME);
    }
    return p;
}

/* Behind the body of an enumeration defined at q (its name, then `:` or
 * `{`), or q when none is defined there. */
static int enum_definition_end(PARAM_LIST *L, int q)
{
    unsigned char c;
    int p = cls_peek(L->edt, L->t, q + 5, L->end, &c);
    if (c != ':' && c != '{')
        return q;
    if (c == ':' && cls_is_scope(L->t, p, L->end))
        return q;
    for (int guard = 0; guard < 64 && p < L->end && c != '{'; guard++)
        p = cls_peek(L->edt, L->t, p + cls_token_size(L->t, p, L->end), L->end, &c);
    if (c != '{')
        return q;
    int line = L->edt->lineNo, file = L->edt->qv_headCurrentNo;
    int r = cls_skip_group(L->edt, L->t, p, L->end);
    L->edt->lineNo = line;
    L->edt->qv_headCurrentNo = file;
    return r;
}

/* An enumeration defined in the list: the scan compiles it where the
 * template is declared (outside the parameter records); the real pass finds
 * it by name. Its record, -1 when there is none. */
static int define_list_enum(PARAM_LIST *L, int behindKey, int nameId)
{
    QVPP *edt = L->edt;
    if (L->silent) {
        int p = behindKey, type = 0, size = 0, align = 0, body = 0;
        int rec = compile_class_specifier(edt, L->t, &p, L->end, &type, &size, &align, QV_KEYWORD_enum, 0,
                                          edt->DeepPos ? STMT_MODE_CLASS : STMT_MODE_FILE, 0, 0, &body);
        return rec > 0 ? rec : -1;
    }
    if (!cls_is_plain_name(nameId))
        return -1;
    int varpos = nameId;
    int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL | QV_SEARCH_TYPES);
    if (cls_not_found(varpos) || !cls_record_ok(edt, rec))
        return -1;
    return rec;
}

/* `A::*` at p: a pointer to a member of A into attr; the position behind
 * the `*`, or p when none is there. */
static int read_member_pointer(PARAM_LIST *L, int p, QV_VAR_ATTR *attr)
{
    QVPP *edt = L->edt;
    unsigned char c, next;
    int q = cls_next(edt, L->t, p, L->end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE)
        return p;
    int r = cls_peek(edt, L->t, q + 5, L->end, &c);
    if (!cls_is_scope(L->t, r, L->end))
        return p;
    int star = cls_peek(edt, L->t, r + 2, L->end, &next);
    if (next != '*')
        return p;
    int cls = 0, nid = cls_token_id(edt, L->t, q, L->end);
    if (cls_is_plain_name(nid)) {
        int varpos = nid;
        int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
        if (!cls_not_found(varpos))
            cls = cls_class_of(edt, rec);
    }
    attr->varState |= QV_VSTATE_elementptr;
    attr->varParentpos = cls;
    attr->varStars++;
    return cls_next(edt, L->t, star, L->end, &c) + 1;
}

/* A non-type parameter of a `<...>` list. Returns the position reached, -1
 * when the list ends there. */
static int read_value_parameter(PARAM_LIST *L, PARAM_WORK *w, int p, int *pack, int *stopped)
{
    QVPP *edt = L->edt;
    unsigned char c;
    int q = cls_next(edt, L->t, p, L->end, &c);
    int id = token_id_at(L, q, c);
    int enumRecord = 0;
    if (id == QV_KEYWORD_enum) {
        int behindKey = q + 5;
        p = behindKey;
        q = cls_next(edt, L->t, p, L->end, &c);
        id = token_id_at(L, q, c);
        if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct)
            p = q + 5;
        q = cls_next(edt, L->t, p, L->end, &c);
        id = token_id_at(L, q, c);
        int r = enum_definition_end(L, q);
        if (r > q) {
            enumRecord = define_list_enum(L, behindKey, id);
            q = r;
        }
    }
    int idx = own_param_index(L, id);
    if (cls_is_scope(L->t, cls_peek(edt, L->t, q + 5, L->end, &c), L->end))
        idx = -1;
    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    if (enumRecord > 0) {
        attr.varType = QV_VAR_typedef;
        attr.varBaseType = (unsigned char)cls_base_kind(edt, enumRecord);
        attr.varStructpos = enumRecord;
        p = q;
    } else if (enumRecord < 0) {
        *stopped = 1;
        return q;
    } else {
        p = read_base_type(L, w, q, QV_VAR_mac, idx, q + 5, &attr, stopped);
        if (*stopped)
            return p;
    }
    unsigned char next;
    p = read_member_pointer(L, p, &attr);
    p = parse_ptr_operators(edt, L->t, p, L->end, &attr, &next, 0, 0);
    take_declared_type(w, &attr);
    return read_declarator(L, w, p, 0, pack, stopped);
}

/* A parameter of a function template's `(...)` list. */
static int read_function_parameter(PARAM_LIST *L, PARAM_WORK *w, int p, int *pack, int *stopped)
{
    QVPP *edt = L->edt;
    unsigned char c;
    int q = p;
    for (int guard = 0; guard < 64; guard++) {
        q = cls_next(edt, L->t, p, L->end, &c);
        int id = token_id_at(L, q, c);
        if (id == QV_KEYWORD_const || id == QV_KEYWORD_volatile) {
            int twice = id == QV_KEYWORD_const ? w->h.constStars != 0 : (w->h.state & QV_VSTATE_volatile) != 0;
            if (twice && edt->templateCnt == 0)
                QV_compile_err(4114, edt, id, LOC_TPARAM_LIST, 0, 0, QV_LINE_ERR);
            if (id == QV_KEYWORD_const)
                w->h.constStars = 1;
            else
                w->h.state |= QV_VSTATE_volatile;
            p = q + 5;
            continue;
        }
        if (id == QV_KEYWORD_typename) {
            p = q + 5;
            continue;
        }
        break;
    }
    if (is_dots(L->t, q, L->end)) {
        /* a C-style variadic tail */
        L->variadic = 0x40;
        w->name = 0;
        return q + 3;
    }
    int id = token_id_at(L, q, c);
    int idx = template_param_index(L, id);
    int qualifiedByParam = 0;
    if (idx >= 0) {
        int r = cls_peek(edt, L->t, q + 5, L->end, &c);
        qualifiedByParam = cls_is_scope(L->t, r, L->end);
    }
    int lastName = 0, templateId = 0;
    int afterName = pass_qualified_name(L, q, &lastName, &templateId);
    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    unsigned char next;
    if (templateId) {
        /* X<...>, also with a template parameter as X: kept as text */
        w->h.state |= TPARAM_STATE_TEMPLATE_ID;
        p = parse_ptr_operators(edt, L->t, afterName, L->end, &attr, &next, L->tparams, L->tcount);
        int stop = parameter_text_stop(L, p);
        int r = cls_peek(edt, L->t, p, L->end, &c);
        if (is_dots(L->t, r, L->end)) {
            *pack = 1;
            r = cls_peek(edt, L->t, r + 3, L->end, &c);
        }
        int nid = token_id_at(L, r, c);
        if (c == '(')
            w->name = -2;
        else if (cls_is_plain_name(nid))
            w->name = nid;
        w->textEnd = text_end_before(L, w->start, stop);
        keep_text(L, w, lastName);
        w->h.state |= TPARAM_STATE_TEMPLATE_ID;
        if (c == '(')
            w->h.value = -2;
        return stop;
    }
    p = read_base_type(L, w, q, qualifiedByParam ? QV_VAR_none : QV_VAR_mac, idx,
                       qualifiedByParam ? afterName : q + 5, &attr, stopped);
    if (*stopped)
        return p;
    p = read_member_pointer(L, p, &attr);
    p = parse_ptr_operators(edt, L->t, p, L->end, &attr, &next, L->tparams, L->tcount);
    take_declared_type(w, &attr);
    int r = read_declarator(L, w, p, 1, pack, stopped);
    if (*stopped)
        return r;
    if (idx >= 0 && w->h.type == QV_VAR_mac) {
        int tp = L->tparams + idx * TEMP_PARAM_RECORD_SIZE;
        int isPack = (GET_PARA_STATE(edt, tp) & QV_VSTATE_moreargs) != 0;
        if (*pack && !isPack)
            QV_compile_err(3543, edt, id, 1, LOC_TPARAM_PACK, 0, QV_LINE_ERR);
        else if (!*pack && isPack)
            QV_compile_err(3520, edt, id, 1, LOC_TPARAM_PACK, 0, QV_LINE_ERR);
    }
    return r;
}

/* After a reported error at p: behind the list's closing byte, so that the
 * caller goes on with the declaration; the rest of the list is passed over
 * up to a `;` or brace, which stays for the caller. */
static int pass_rest_of_list(PARAM_LIST *L, int p)
{
    QVPP *edt = L->edt;
    unsigned char c;
    for (int guard = 0; guard < 1 << 20; guard++) {
        p = cls_next(edt, L->t, p, L->end, &c);
        if (p >= L->end || c == ';' || c == '{' || c == '}')
            break;
        if (c == L->closing)
            return p + 1;
        if (c == '(' || c == '[')
            p = cls_skip_group(edt, L->t, p, L->end);
        else
            p += cls_token_size(L->t, p, L->end);
    }
    return p;
}

/* Appends the record of w (real pass); its position. */
static int create_record(PARAM_LIST *L, PARAM_WORK *w)
{
    QVPP *edt = L->edt;
    /* One layer up: a parameter's name never enters the hash table. */
    edt->qv_layer++;
    int rec = QV_compile_create_variable(edt, w->name, w->line, 0, 0);
    edt->qv_layer--;
    if (!rec)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    w->h.exdataLen = 0;
    w->h.filePos = h->filePos;
    *h = w->h;
    return rec;
}

int parse_template_parameter_list(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  unsigned char *outByte, int *hasDefault, unsigned int *stateBits,
                                  int closing, int templateParams, int templateCount)
{
    PARAM_LIST list;
    PARAM_LIST *L = &list;
    memset(L, 0, sizeof *L);
    L->edt = edt;
    L->t = tokens;
    L->end = end;
    L->closing = closing;
    L->silent = outByte == NULL;
    L->tparams = closing == ')' ? templateParams : 0;
    L->tcount = closing == ')' && templateParams > 0 ? templateCount : 0;
    L->firstPack = 0;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int warn = edt->nowr_warn;
    if (L->silent && edt->nowr_warn < 2)
        edt->nowr_warn = 2;

    unsigned char c;
    int p = cls_next(edt, tokens, *pos, end, &c);
    int closed = 0;
    if (closing == ')' && c == QV_HEAD_BYTE_VARIABLE && cls_token_id(edt, tokens, p, end) == QV_KEYWORD_void) {
        unsigned char n;
        int r = cls_peek(edt, tokens, p + 5, end, &n);
        if (n == ')')
            p = r;
    }
    c = p < end ? tokens[p] : 0;
    if (p < end && c == closing) {
        closed = 1;
        p++;
    }
    int pendingPack = 0, recovered = 0;
    for (int guard = 0; !closed && guard < 65536; guard++) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end)
            break;
        if (c == closing && recovered) {
            /* behind a reported separator */
            closed = 1;
            p++;
            break;
        }
        PARAM_WORK w;
        memset(&w, 0, sizeof w);
        w.name = -2;
        w.start = p;
        w.line = edt->lineNo;
        int pack = 0, stopped = 0;
        int id = token_id_at(L, p, c);
        int q;
        if (closing == ')') {
            q = read_function_parameter(L, &w, p, &pack, &stopped);
        } else if (id == QV_KEYWORD_class || id == QV_KEYWORD_typename) {
            q = read_type_parameter(L, &w, p + 5, &pack, &stopped);
        } else if (id == QV_KEYWORD_template) {
            int r = cls_next(edt, tokens, p + 5, end, &c);
            if (c == '<')
                r = cls_skip_group(edt, tokens, r, end);
            r = cls_next(edt, tokens, r, end, &c);
            int key = token_id_at(L, r, c);
            if (key == QV_KEYWORD_class || key == QV_KEYWORD_typename)
                r += 5;
            else if (r < end)
                r = report_token(L, r, LOC_TPARAM_NAME);
            q = read_type_parameter(L, &w, r, &pack, &stopped);
        } else {
            q = read_value_parameter(L, &w, p, &pack, &stopped);
        }
        if (w.name == 0) {
            /* `...` of a variadic function template: nothing more may follow */
            p = cls_next(edt, tokens, q, end, &c);
            if (c == closing) {
                closed = 1;
                p++;
            }
            break;
        }
        if (stopped) {
            p = q;
            break;
        }
        if (pack)
            w.h.state |= QV_VSTATE_moreargs;
        if (pendingPack)
            L->packFollowed = 1;
        int earlier = own_param_index(L, w.name);
        int rec = 0;
        if (!L->silent) {
            rec = create_record(L, &w);
            if (!rec) {
                p = q;
                break;
            }
        }
        if (earlier >= 0 && earlier < TPARAM_NAMES_MAX)
            QV_compile_err(2573, edt, L->records[earlier], 0, earlier + 1, LOC_TPARAM_NAME, w.line);
        if (pack && !pendingPack) {
            pendingPack = 1;
            L->firstPack = rec;
        }
        if (L->count < TPARAM_NAMES_MAX) {
            L->names[L->count] = w.name;
            L->records[L->count] = rec;
        }
        L->count++;
        p = cls_next(edt, tokens, q, end, &c);
        if (c == '=') {
            L->defaults = 1;
            p++;
            if (L->silent) {
                skip_to_list_separator(edt, tokens, &p, end, closing);
            } else {
                unsigned int posWord = QV_var_head(edt, rec)->filePos;
                store_default_arg_text(edt, tokens, &p, end, rec, &c, closing);
                QV_var_head(edt, rec)->filePos = posWord;
            }
            p = cls_next(edt, tokens, p, end, &c);
        } else if (L->defaults && closing == ')') {
            QV_compile_err(2548, edt, rec, L->count, LOC_TPARAM_DEFAULT, 0, w.line);
        }
        if (p >= end)
            break;
        recovered = 0;
        if (c == ',') {
            p++;
            continue;
        }
        if (c == closing) {
            closed = 1;
            p++;
            break;
        }
        /* Reported; a name may start the next parameter, anything else is
         * passed. */
        cls_report_missing(edt, tokens, p, end, ',', LOC_TPARAM_LIST);
        recovered = 1;
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
            p += cls_token_size(tokens, p, end);
    }
    if (!closed) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end) {
            QV_compile_err(2143, edt, (intptr_t)"end of file", closing, LOC_TPARAM_LIST, 0, QV_LINE_ERR);
        } else {
            int id = token_id_at(L, p, c);
            if (c == QV_HEAD_BYTE_VARIABLE && !cls_is_plain_name(id)) {
                QV_compile_err(2115, edt, id, LOC_TPARAM_NAME, 0, 0, QV_LINE_ERR);
            } else {
                report_token(L, p, LOC_TPARAM_LIST);
            }
            p = pass_rest_of_list(L, p);
        }
    }

    edt->nowr_warn = warn;
    if (hasDefault && L->defaults)
        *hasDefault = 1;
    if (stateBits)
        *stateBits |= L->variadic;
    if (L->silent) {
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        return 0;
    }
    p = cls_next(edt, tokens, p, end, &c);
    *pos = p;
    *outByte = c;
    return L->packFollowed ? L->firstPack : 0;
}

/* ------------------------------------------------------------------------
 * Comparing two lists
 */

static int is_bool_param(VAR_HEAD *h) { return h->structPos == QV_VTYPE_bool && h->baseType == QV_VAR_uchar; }
static int is_wchar_param(VAR_HEAD *h) { return h->structPos == QV_VTYPE_wchar_t && h->baseType == QV_VAR_ushort; }
static int is_enum_param(VAR_HEAD *h) { return h->baseType <= QV_VAR_uint64 && h->structPos > 0 && h->type < QV_VAR_template; }

/* 1 when the two records describe the same parameter (names aside). */
static int same_parameter(QVPP *edt, int o, int n)
{
    VAR_HEAD *a = QV_var_head(edt, o), *b = QV_var_head(edt, n);
    int ka = a->type, kb = b->type;
    if (ka != kb && !(cls_is_class_kind(ka) && cls_is_class_kind(kb)))
        return 0;
    if (a->stars != b->stars)
        return 0;
    if (a->stars && (a->constStars != b->constStars ||
                     (a->state & 0x80300u) != (b->state & 0x80300u)))
        return 0;
    if (ka == QV_VAR_mac && (a->lastPos & 0xFF) != (b->lastPos & 0xFF))
        return 0;
    if ((a->state & 0x1200040u) != (b->state & 0x1200040u))
        return 0;
    if (is_bool_param(a) != is_bool_param(b) || is_wchar_param(a) != is_wchar_param(b) ||
        is_enum_param(a) != is_enum_param(b))
        return 0;
    if (ka == QV_VAR_pos || a->structPos == b->structPos)
        return 1;
    if (a->structPos > 0 && b->structPos > 0 && cls_record_ok(edt, a->structPos) && cls_record_ok(edt, b->structPos))
        return cls_struct(edt, a->structPos) == cls_struct(edt, b->structPos);
    return 0;
}

/* The kept text of a kind-24 record, 0 when it has none. */
static const SRCMEM *kept_text(QVPP *edt, int rec)
{
    int row = cls_struct(edt, rec);
    if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer[row].buf)
        return NULL;
    return &edt->template_srcPointer[row];
}

int compare_template_parameters(QVPP *edt, int templateRecord, int byteLength,
                                unsigned char *tokens, int newParams, int mode)
{
    (void)tokens;
    if (!cls_record_ok(edt, templateRecord) || byteLength <= 0)
        return byteLength == 0;
    int old = templateRecord + VAR_HEAD_SIZE;
    int count = byteLength / TEMP_PARAM_RECORD_SIZE;
    if (byteLength > EXDATlen(edt, templateRecord))
        count = EXDATlen(edt, templateRecord) / TEMP_PARAM_RECORD_SIZE;
    int all = 1;
    for (int i = 0; i < count; i++) {
        int o = old + i * TEMP_PARAM_RECORD_SIZE;
        int n = newParams + i * TEMP_PARAM_RECORD_SIZE;
        int same = same_parameter(edt, o, n);
        if (same && mode == -1 && cls_kind(edt, o) == QV_VAR_pos) {
            const SRCMEM *ta = kept_text(edt, n), *tb = kept_text(edt, o);
            if (!ta || !tb)
                same = ta == tb;
            else
                same = !compare_token_texts(edt, ta->buf, ta->len, tb->buf, tb->len, templateRecord, newParams);
        }
        if (!same) {
            all = 0;
            if (mode == -1)
                return 0;
            QV_compile_err(3855, edt, templateRecord, o, 0, 0, QV_LINE_ERR);
        }
        if (mode == -1)
            continue;
        int oldDefault = QV_get_default_pos(edt, o), newDefault = QV_get_default_pos(edt, n);
        if (oldDefault && newDefault)
            QV_compile_err(2573, edt, n, 0, i + 1, LOC_TPARAM_DEFAULT,
                           QV_get_posLINE(QV_var_head(edt, n)->filePos));
        if (mode == 1) {
            /* The old first record's VAR_tempDefaultPos heads the template's
             * member-definition rows: it stays. */
            int rows = QV_VAR_FIELD(edt, o, VAR_tempDefaultPos, int);
            memmove(edt->qv_sTable + o, edt->qv_sTable + n, TEMP_PARAM_RECORD_SIZE);
            QV_VAR_FIELD(edt, o, VAR_tempDefaultPos, int) = rows;
            if (!newDefault)
                QV_set_default_pos(edt, o, oldDefault);
        } else if (!oldDefault && newDefault) {
            QV_set_default_pos(edt, o, newDefault);
        }
    }
    return all;
}
