/* template_arguments.cpp - template argument lists parsed into ARGDATA rows:
 * `X<int, 3>` in source, the list stored in an instance name, a partial
 * specialization's pattern, and the defaults a list leaves out.
 *
 * The list is scanned twice per argument: first for its end (a `,` or the
 * closer at nesting level 0; `(` and `[` groups and nested template-ids are
 * skipped, and a closer followed by `=` is `>=` inside the argument), then
 * the argument alone is parsed with its end byte overwritten by `;` so the
 * expression compiler stops there; the byte is put back afterwards. Each
 * argument's tokens are kept in the pos_defPtr pool (offset 0 is "none").
 *
 * With parameters in scope (a pattern or a function template's declaration
 * text), a parameter name gives a kind-23 reference and an argument that
 * mentions a parameter any other way is kept as text (kind 24).
 *
 * At most maxCount rows are written (QV_TMP_PARA_NUM everywhere); a longer
 * list is reported once and the rest only scanned.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup.h"

enum {
    LOC_EMPTY_ARGUMENT = 2299,
    LOC_PACK_NOT_EXPANDED = 1617,
    LOC_TOO_MANY_ARGUMENTS = 662,
    LOC_TEXT_POOL = 33401,
    LOC_DEFAULT_TEXT = 33402,
    LOC_PATTERN_TEXT = 33403,
    LOC_MISSING_CLOSER = 33404
};

/* Default texts up to this size are rewritten in a local buffer. */
#define DEFAULT_TEXT_LOCAL 128

/* Appends n bytes of argument text to pos_defPtr; the offset, 0 after
 * C1111. The bytes may lie inside the pool itself. */
static int append_argument_text(QVPP *edt, const unsigned char *bytes, int n)
{
    if (n <= 0)
        return 0;
    if (edt->pos_defCnt < 1)
        edt->pos_defCnt = 1;
    if ((long long)edt->pos_defCnt + n + QV_PRECODE_TAIL > edt->pos_defLen) {
        long inside = -1;
        if (edt->pos_defPtr && bytes >= edt->pos_defPtr && bytes < edt->pos_defPtr + edt->pos_defLen)
            inside = (long)(bytes - edt->pos_defPtr);
        if (!QV_growRealloc(&edt->pos_defPtr, edt->pos_defCnt, &edt->pos_defLen, n + QV_PRECODE_TAIL, 1,
                            65536)) {
            QV_compile_err(1111, edt, LOC_TEXT_POOL, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        if (inside >= 0)
            bytes = edt->pos_defPtr + inside;
    }
    int at = edt->pos_defCnt;
    memmove(edt->pos_defPtr + at, bytes, (size_t)n);
    edt->pos_defCnt += n;
    memset(edt->pos_defPtr + edt->pos_defCnt, 0, QV_PRECODE_TAIL);
    return at;
}

/* 1 when the `<` at q (behind a name) opens a list: not `<=` or `<<`. */
static int opens_list(unsigned char *tokens, int q, int end)
{
    return !(q + 1 < end && (tokens[q + 1] == '=' || tokens[q + 1] == '<'));
}

/* Skips the nested list whose `<` is at p, counting the lists it nests in
 * turn (no recursion, however deep): the position behind its `>`, or the
 * token that ended the scan when it does not close. */
static int skip_nested_list(QVPP *edt, unsigned char *tokens, int p, int end)
{
    unsigned char c;
    long depth = 1;
    p++;
    for (;;) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end)
            return end;
        if (c == ';' || c == '{' || c == '}')
            return p;
        if (c == '(' || c == '[') {
            p = cls_skip_group(edt, tokens, p, end);
            continue;
        }
        if (c == '>' && !(p + 1 < end && tokens[p + 1] == '=')) {
            p++;
            if (--depth == 0)
                return p;
            continue;
        }
        if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
            p += 5;
            unsigned char d;
            int q = cls_peek(edt, tokens, p, end, &d);
            if (d == '<' && opens_list(tokens, q, end)) {
                p = cls_next(edt, tokens, p, end, &d) + 1;
                depth++;
            }
            continue;
        }
        p += cls_token_size(tokens, p, end);
    }
}

/* The position of the byte that ends the argument starting at p: a `,`,
 * the closer (not followed by `=`), or a `;`, `{` or `}` that no argument
 * list may contain (end when nothing ends it). Lines are counted. */
static int find_argument_end(QVPP *edt, unsigned char *tokens, int p, int end, unsigned char closer)
{
    unsigned char c;
    for (;;) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end)
            return end;
        if (c == ',' || c == ';' || c == '{' || c == '}')
            return p;
        if (c == closer && !(p + 1 < end && tokens[p + 1] == '='))
            return p;
        if (c == '(' || c == '[') {
            p = cls_skip_group(edt, tokens, p, end);
            continue;
        }
        if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
            p += 5;
            unsigned char d;
            int q = cls_peek(edt, tokens, p, end, &d);
            /* An unclosed inner list ends the outer argument too. */
            if (d == '<' && opens_list(tokens, q, end))
                p = skip_nested_list(edt, tokens, cls_next(edt, tokens, p, end, &d), end);
            continue;
        }
        p += cls_token_size(tokens, p, end);
    }
}

/* 1 when a name token in [p, end) names one of the parameters in scope. */
static int mentions_parameter(QVPP *edt, unsigned char *tokens, int p, int end, int params, int count)
{
    int index;
    while (p < end) {
        if (tokens[p] == QV_HEAD_BYTE_VARIABLE) {
            int id = cls_token_id(edt, tokens, p, end);
            if (!cls_is_keyword(id) && find_template_parameter(edt, id, params, count, &index))
                return 1;
        }
        p += cls_token_size(tokens, p, end);
    }
    return 0;
}

/* 1 when the argument at p is a leading type (type words, or one name,
 * possibly qualified) followed by `(`: a function type. */
static int is_function_type_form(QVPP *edt, unsigned char *t, int p, int stop)
{
    static const int words[] = { QV_KEYWORD_const, QV_KEYWORD_volatile, QV_KEYWORD_unsigned,
                                 QV_KEYWORD_signed, QV_KEYWORD_int, QV_KEYWORD_char, QV_KEYWORD_short,
                                 QV_KEYWORD_long, QV_KEYWORD_void, QV_KEYWORD_float, QV_KEYWORD_double,
                                 QV_KEYWORD_bool, QV_KEYWORD_wchar_t, QV_KEYWORD_int64 };
    unsigned char c;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int q = cls_next(edt, t, p, stop, &c);
    int typed = 0, named = 0;
    while (q < stop && c == QV_HEAD_BYTE_VARIABLE) {
        int id = cls_token_id(edt, t, q, stop);
        int word = 0;
        for (size_t k = 0; k < sizeof words / sizeof words[0]; k++)
            word |= id == words[k];
        if (word) {
            typed = 1;
        } else if (cls_is_plain_name(id) && !named) {
            named = 1;
            typed = 1;
        } else {
            break;
        }
        q = cls_next(edt, t, q + 5, stop, &c);
        while (q < stop && cls_is_scope(t, q, stop) && named)
            q = cls_next(edt, t, cls_next(edt, t, q + 2, stop, &c) + 5, stop, &c);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return typed && q < stop && c == '(';
}

/* The list's state while its arguments are parsed. */
typedef struct ARG_LIST {
    unsigned char *tokens;
    int end;
    int templateRecord;
    int params;
    int paramCount;
    int number;                 /* 1-based number of the argument being parsed */
    int lastArgument;           /* the argument ends at the closer */
    int packIndex;              /* first argument written P... at the end, -1 none */
    int packName;
} ARG_LIST;

static void make_text_pattern(ARGDATA *a)
{
    a->atrv.varType = QV_VAR_pos;
    a->atrv.varBaseType = QV_VAR_pos;
}

/* An argument that starts with a parameter in scope (leading cv words and
 * `typename` passed): kind 23 with its pointer operators and a closing
 * `...`. Returns the position reached; *handled 0 when the first name is no
 * parameter. */
static int parse_parameter_reference(QVPP *edt, ARG_LIST *L, int p, int stop, ARGDATA *a, int index,
                                     int *handled)
{
    unsigned char *t = L->tokens;
    unsigned char c;
    *handled = 0;
    int q = cls_next(edt, t, p, stop, &c);
    int leading = q;
    for (;;) {
        if (c != QV_HEAD_BYTE_VARIABLE)
            return p;
        int id = cls_token_id(edt, t, q, stop);
        if (id == QV_KEYWORD_const || id == QV_KEYWORD_volatile || id == QV_KEYWORD_typename) {
            q = cls_next(edt, t, q + 5, stop, &c);
            continue;
        }
        int pi = 0;
        int rec = cls_is_keyword(id) ? 0 : find_template_parameter(edt, id, L->params, L->paramCount, &pi);
        if (!rec)
            return p;
        /* The cv words written before the name apply to the argument. */
        for (int r = leading; r < q;) {
            unsigned char w;
            r = cls_peek(edt, t, r, q, &w);
            if (r >= q)
                break;
            int kw = cls_token_id(edt, t, r, q);
            if (kw == QV_KEYWORD_const || kw == QV_KEYWORD_volatile)
                apply_cv_qualifier(edt, kw, a);
            r += 5;
        }
        *handled = 1;
        a->atrv.varParapos = rec;
        unsigned char next;
        q = parse_ptr_operators(edt, t, q + 5, stop, &a->atrv, &next, L->params, L->paramCount);
        a->atrv.varType = QV_VAR_mac;
        a->atrv.varBaseType = QV_VAR_mac;
        a->atrv.tempMac = (char)(pi + 1);
        int isPack = IS_PARA_STATE(edt, rec, QV_VSTATE_moreargs);
        q = cls_next(edt, t, q, stop, &c);
        if (c == '.' && q + 2 < stop && t[q + 1] == '.' && t[q + 2] == '.') {
            q = cls_next(edt, t, q + 3, stop, &c);
            if (q >= stop && L->lastArgument) {
                if (!isPack)
                    QV_compile_err(3543, edt, id, 1, 0, 0, QV_LINE_ERR);
                a->atrv.varState |= QV_VSTATE_moreargs;
                if (L->packIndex < 0) {
                    L->packIndex = index;
                    L->packName = id;
                }
            }
        } else if (isPack) {
            QV_compile_err(3520, edt, id, 1, LOC_PACK_NOT_EXPANDED, 0, QV_LINE_ERR);
        }
        if (c == QV_HEAD_BYTE_VARIABLE) {
            int cc = cls_token_id(edt, t, q, stop);
            if (cc == QV_KEYWORD_cdecl || cc == QV_KEYWORD_stdcall || cc == QV_KEYWORD_fastcall) {
                q = parse_type_suffix(edt, t, q, stop, &a->atrv, &next);
                q = cls_next(edt, t, q, stop, &c);
            }
        }
        if (c == '(')
            make_text_pattern(a);
        return q;
    }
}

/* 1 when [p, stop) is `name` or `&name` for a function with overloads. */
static int names_overload_set(QVPP *edt, unsigned char *t, int p, int stop)
{
    unsigned char c;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int q = cls_next(edt, t, p, stop, &c);
    if (c == '&' && !(q + 1 < stop && t[q + 1] == '&'))
        q = cls_next(edt, t, q + 1, stop, &c);
    int found = 0;
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int id = cls_token_id(edt, t, q, stop);
        unsigned char d;
        int r = cls_next(edt, t, q + 5, stop, &d);
        if (cls_is_plain_name(id) && r >= stop) {
            int varpos = id;
            int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
            found = !cls_not_found(varpos) && cls_record_ok(edt, rec) && cls_is_function(edt, rec) &&
                    QV_get_Func_Last_pos(edt, rec) != 0;
        }
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return found;
}

/* `K::*` at q behind a type (K a name, or a class record token as instance
 * keys spell it): a pointer to a data member of class K (one
 * pointer level, the class in varParentpos), then the operators behind it.
 * The position reached; q when no class and `::*` are there. */
static int parse_member_pointer(QVPP *edt, unsigned char *t, int q, int end, QV_VAR_ATTR *a,
                                unsigned char *c)
{
    unsigned char d = 0;
    int s = cls_peek(edt, t, q + 5, end, &d);
    if (!cls_is_scope(t, s, end))
        return q;
    int r = cls_next(edt, t, s + 2, end, &d);
    if (d != '*')
        return q;
    int varpos = cls_token_id(edt, t, q, end);
    if (varpos < 0) {
        /* An instance key names the class by its record. */
        if (!cls_record_ok(edt, -varpos))
            return q;
        a->varParentpos = -varpos;
    } else {
        if (!cls_is_plain_name(varpos))
            return q;
        int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
        if (cls_not_found(varpos) || !cls_record_ok(edt, rec) || cls_kind(edt, rec) != QV_VAR_typedef ||
            !cls_is_class_kind(cls_base_kind(edt, rec)))
            return q;
        int cls = cls_struct(edt, rec);
        a->varParentpos = cls_record_ok(edt, cls) ? cls : rec;
    }
    a->varState |= QV_VSTATE_elementptr;
    a->varStars = (unsigned char)(a->varStars < 255 ? a->varStars + 1 : 255);
    r = parse_ptr_operators(edt, t, r + 1, end, a, c, PTROPS_NO_LIST, 0);
    return cls_next(edt, t, r, end, c);
}

/* The `*` and `&` written in [p, end) outside groups and nested lists:
 * the levels a type argument spells itself. */
static int written_levels(QVPP *edt, unsigned char *t, int p, int end)
{
    int n = 0, depth = 0;
    unsigned char c;
    for (p = cls_next(edt, t, p, end, &c); p < end; p = cls_next(edt, t, p, end, &c)) {
        if (c == '(' || c == '[' || c == '<')
            depth++;
        else if ((c == ')' || c == ']' || c == '>') && depth > 0)
            depth--;
        else if (depth == 0 && c == '*')
            n++;
        else if (depth == 0 && c == '&') {
            n++;
            if (p + 1 < end && t[p + 1] == '&')
                p++;
        }
        p += cls_token_size(t, p, end);
    }
    return n;
}

/* The general parse: a type or a constant expression at [p, stop); the
 * position reached. A reported diagnostic makes the argument kind 27. */
static int parse_argument_value(QVPP *edt, ARG_LIST *L, int p, int stop, ARGDATA *a)
{
    unsigned char *t = L->tokens;
    int savedReload = edt->reload_func_pos;
    edt->reload_func_pos = 0;
    /* Leading cv words are read here, so that a repeated one is seen. */
    ARGDATA cv;
    memset(&cv, 0, sizeof cv);
    unsigned char c = 0;
    int q = cls_next(edt, t, p, stop, &c);
    for (int id; c == QV_HEAD_BYTE_VARIABLE &&
                 ((id = cls_token_id(edt, t, q, stop)) == QV_KEYWORD_const || id == QV_KEYWORD_volatile);) {
        apply_cv_qualifier(edt, id, &cv);
        q = cls_next(edt, t, q + 5, stop, &c);
    }
    /* A repeated qualifier is reported, yet the type still parses. */
    int errors = edt->lineErr;
    /* An overloaded function named alone stays the whole overload set: the
     * parameter's type picks the overload when the arguments are checked. */
    int savedWarn = edt->nowr_warn;
    if (names_overload_set(edt, t, q, stop) && edt->nowr_warn < 2)
        edt->nowr_warn = 2;
    int q0 = q;
    int kind = QV_compile_get_const_var(edt, t, &q, stop + 1, &a->atrv, 0);
    edt->nowr_warn = savedWarn;
    edt->reload_func_pos = savedReload;
    if (!a->atrv.exp_type)
        a->atrv.exp_type = (unsigned char)kind;
    int typeStart = q0;
    a->atrv.varState |= cv.atrv.varState;
    if (a->atrv.varType == QV_VAR_typedef) {
        q = parse_ptr_operators(edt, t, q, stop + 1, &a->atrv, &c, PTROPS_NO_LIST, 0);
        q = cls_next(edt, t, q, stop + 1, &c);
        if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos)
            q = parse_member_pointer(edt, t, q, stop + 1, &a->atrv, &c);
        if (c == '*' || c == '[')
            parse_type_stars_and_dims(edt, t, &q, stop + 1, &a->atrv, &c);
        q = cls_next(edt, t, q, stop + 1, &c);
        if (c == '(' && L->params)
            make_text_pattern(a);
        else if (L->params && c == QV_HEAD_BYTE_VARIABLE && !cls_is_keyword(cls_token_id(edt, t, q, stop)))
            q = cls_next(edt, t, q + 5, stop + 1, &c);
        /* A concrete type of a pattern that its parse consumed whole. */
        if (L->params && q >= stop && a->atrv.varType == QV_VAR_typedef)
            a->atrv.varState |= QV_VSTATE_class_from_temp;
    }
    /* A leading const of a pointer typedef (`const P`) is the pointer's
     * own; before written levels it is the pointee's. */
    int named = a->atrv.varType == QV_VAR_typedef && cv.atrv.varConst
                    ? a->atrv.varStars - written_levels(edt, t, typeStart, q)
                    : 0;
    if (named > 0 && !(a->atrv.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        a->atrv.varConst = (unsigned char)const_byte_mark_level(a->atrv.varConst, named);
    else if (named <= 0)
        a->atrv.varConst |= cv.atrv.varConst;
    /* The error count stays raised: a silent trial sees that the argument
     * failed, and the checker does not report it again. */
    if (edt->lineErr != errors) {
        a->atrv.varType = QV_VAR_none;
        return stop;
    }
    return q;
}

/* Parses the argument [start, stop) into a (zeroed); 0 when it is empty. */
static int parse_one_argument(QVPP *edt, ARG_LIST *L, int start, int stop, ARGDATA *a, int index)
{
    unsigned char *t = L->tokens;
    unsigned char c;
    int first = cls_next(edt, t, start, stop, &c);
    if (first >= stop)
        return 0;
    memset(a, 0, sizeof *a);
    unsigned char saved = t[stop];
    t[stop] = ';';
    int q = first;
    int done = 0;
    if (L->params && L->paramCount > 0) {
        int handled = 0;
        q = parse_parameter_reference(edt, L, first, stop, a, index, &handled);
        if (handled) {
            if (cls_next(edt, t, q, stop, &c) < stop)
                make_text_pattern(a);
            done = 1;
        } else if (mentions_parameter(edt, t, first, stop, L->params, L->paramCount) ||
                   is_function_type_form(edt, t, first, stop)) {
            make_text_pattern(a);
            done = 1;
        }
    }
    int reported = 0;
    if (!done) {
        int errors = edt->lineErr;
        q = parse_argument_value(edt, L, first, stop, a);
        reported = a->atrv.varType == QV_VAR_none && edt->lineErr != errors;
        if (a->atrv.varType != QV_VAR_none && a->atrv.varType != QV_VAR_pos &&
            cls_next(edt, t, q, stop, &c) < stop)
            QV_compile_err(2663, edt, L->templateRecord, L->number, 0, 0, QV_LINE_ERR);
    }
    t[stop] = saved;
    /* An argument that failed keeps no text: around a refused list every
     * enclosing argument fails too, and each level would store the whole
     * rest of the nest once more. */
    if (reported) {
        a->len = 0;
        a->srpos = 0;
        return 1;
    }
    /* The text of the argument, from its first token to its last. */
    int last = first;
    for (int r = first; r < stop; r += cls_token_size(t, r, stop))
        if (t[r] > QV_HEAD_SPACE)
            last = r + cls_token_size(t, r, stop);
    a->len = last - first;
    a->srpos = append_argument_text(edt, t + first, a->len);
    if (!a->srpos)
        a->len = 0;
    return 1;
}

int template_parameter_records(QVPP *edt, int templateRecord, int *first)
{
    *first = 0;
    if (!cls_record_ok(edt, templateRecord) || cls_kind(edt, templateRecord) != QV_VAR_template)
        return 0;
    int n = QV_VAR_FIELD(edt, templateRecord, VAR_TypeNumPos, unsigned char);
    if (n > 0 && EXDATlen(edt, templateRecord) >= n * TEMP_PARAM_RECORD_SIZE)
        *first = templateRecord + VAR_HEAD_SIZE;
    return *first ? n : 0;
}

/* Names args[0..count) after the template's parameters (into names) and
 * fills the missing ones from defaults. */
static void complete_from_defaults(QVPP *edt, unsigned char *tokens, int templateRecord, int nsTemplate,
                                   ARGDATA *args, ARGDATA *names, int *count, int maxCount)
{
    int first;
    int n = template_parameter_records(edt, templateRecord, &first);
    if (*count >= n)
        return;
    int p = first;
    for (int i = 0; i < *count; i++, p += THIS_ITEM_LEN(edt, p)) {
        if (names != args)
            names[i] = args[i];
        names[i].atrv.varpos = QV_GET_PARA_NAME(edt, p);
        names[i].initpos = 0;
    }
    int savedNS = edt->curNS;
    int savedPath[32];
    memcpy(savedPath, edt->NSname, sizeof savedPath);
    int entered = 0;
    if (cls_record_ok(edt, nsTemplate)) {
        int ns = QV_get_nsID_pos(edt, nsTemplate);
        if (ns != edt->curNS) {
            entered = 1;
            if (!ns || !enter_namespace(edt, ns)) {
                edt->curNS = 0;
                edt->NSname[0] = 1;
            }
        }
    }
    int limit = n < maxCount ? n : maxCount;
    int paramsEnd = first + n * TEMP_PARAM_RECORD_SIZE;
    if (limit < n)
        paramsEnd = first + limit * TEMP_PARAM_RECORD_SIZE;
    fill_default_template_arguments(edt, p, paramsEnd, templateRecord, tokens, names, args, count);
    if (entered) {
        edt->curNS = savedNS;
        memcpy(edt->NSname, savedPath, sizeof savedPath);
    }
}

int parse_template_args(QVPP *edt, unsigned char *tokens, int *pos, int end, ARGDATA *args,
                        int maxCount, int templateRecord, int paramsInScope, int paramCount,
                        int nsTemplate, ARGDATA *defaults)
{
    if (!edt || !tokens || !pos)
        return 0;
    unsigned char c;
    int open = cls_next(edt, tokens, *pos, end, &c);
    if (c != '<' && c != '(')
        return 0;
    unsigned char closer = c == '(' ? ')' : '>';
    int store = args != NULL && maxCount > 0;
    if (maxCount > QV_TMP_PARA_NUM)
        maxCount = QV_TMP_PARA_NUM;
    unsigned char savedNoCreate = edt->temp_no_create, savedPosFlag = edt->temp_posFlag;
    unsigned char savedNoEffect = edt->has_no_effect;
    edt->temp_no_create = 1;
    edt->temp_posFlag = 1;
    edt->has_no_effect = 0;

    ARG_LIST L;
    memset(&L, 0, sizeof L);
    L.tokens = tokens;
    L.end = end;
    L.templateRecord = templateRecord;
    L.params = paramsInScope > 0 && paramCount > 0 ? paramsInScope : 0;
    L.paramCount = L.params ? paramCount : 0;
    L.packIndex = -1;

    int count = 0, written = 0, noargSeen = 0, reportedMany = 0;
    int p = open + 1;
    int closed = 0;
    for (;;) {
        int line = edt->lineNo, file = edt->qv_headCurrentNo;
        int stop = find_argument_end(edt, tokens, p, end, closer);
        if (stop >= end || tokens[stop] == ';' || tokens[stop] == '{' || tokens[stop] == '}') {
            if (store)
                cls_report_missing(edt, tokens, stop, end, closer, LOC_MISSING_CLOSER);
            *pos = stop;
            break;
        }
        int stopLine = edt->lineNo, stopFile = edt->qv_headCurrentNo;
        int atCloser = tokens[stop] == closer;
        unsigned char d;
        int empty = cls_peek(edt, tokens, p, stop, &d) >= stop;
        if (!empty && !store) {
            count++;
        } else if (!empty && written >= maxCount) {
            if (!reportedMany) {
                reportedMany = 1;
                QV_compile_err(2977, edt, templateRecord, written + 1, maxCount, LOC_TOO_MANY_ARGUMENTS,
                               QV_LINE_ERR);
            }
        } else if (!empty) {
            /* The argument is read again from its start. */
            edt->lineNo = line;
            edt->qv_headCurrentNo = file;
            L.number = written + 1;
            L.lastArgument = atCloser;
            ARGDATA *a = &args[written];
            parse_one_argument(edt, &L, p, stop, a, written);
            edt->lineNo = stopLine;
            edt->qv_headCurrentNo = stopFile;
            int counts = 1;
            if (a->atrv.varState & QV_VSTATE_noarg)
                counts = noargSeen++ == edt->temp_arg_pos;
            if (counts)
                written++;
            count = written;
        } else if (store && !(atCloser && p == open + 1)) {
            /* `<>` is an empty list, not an empty argument. */
            QV_compile_err(2059, edt, 0, 0, tokens[stop], LOC_EMPTY_ARGUMENT, QV_LINE_ERR);
        }
        p = stop + 1;
        if (atCloser) {
            *pos = p;
            closed = 1;
            break;
        }
    }
    if (store && closed && templateRecord) {
        int before = count;
        complete_from_defaults(edt, tokens, templateRecord, nsTemplate, args, defaults ? defaults : args, &count,
                               maxCount);
        if (L.packIndex >= 0 && count > before)
            QV_compile_err(3515, edt, L.packName, 1, 0, 0, QV_LINE_ERR);
    }
    edt->temp_no_create = savedNoCreate;
    edt->temp_posFlag = savedPosFlag;
    edt->has_no_effect = savedNoEffect;
    return count;
}

/* Parses text (a `<` ... `>` list of one argument) into out with the
 * template's parameters in scope, silently. */
static void parse_single_argument(QVPP *edt, unsigned char *text, int length, ARGDATA *out, int params,
                                  int paramCount)
{
    int p = 0;
    ARGDATA row;
    memset(&row, 0, sizeof row);
    int n = parse_template_args(edt, text, &p, length, &row, 1, 0, params, paramCount, 0, NULL);
    if (n < 1) {
        memset(&row, 0, sizeof row);
        row.atrv.varType = QV_VAR_none;
        row.atrv.varBaseType = QV_VAR_none;
    }
    *out = row;
}

/* Appends bytes to a rewriting output; 0 after C1111. */
static int text_append(QVPP *edt, TEMPLATE_TEXT *out, const unsigned char *bytes, int n, int location)
{
    if (out->length + n + QV_PRECODE_TAIL > out->capacity &&
        !QV_growRealloc(&out->bytes, out->length, &out->capacity, n + QV_PRECODE_TAIL, 1, 256)) {
        QV_compile_err(1111, edt, location, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    memcpy(out->bytes + out->length, bytes, (size_t)n);
    out->length += n;
    memset(out->bytes + out->length, 0, QV_PRECODE_TAIL);
    return 1;
}

/* text (length bytes, ending in `;`) rewritten with the bindings behind a
 * `<`, its `;` made the closing `>`; NULL after C1111. */
static unsigned char *substitute_into_list(QVPP *edt, const unsigned char *text, int length,
                                           unsigned char *tokens, ARGDATA *bindings, int bindingCount,
                                           int templateRecord, int *outLength, int location)
{
    TEMPLATE_TEXT out = { NULL, 0, 0 };
    static const unsigned char open[1] = { '<' };
    if (!text_append(edt, &out, open, 1, location))
        return NULL;
    int line = edt->lineNo;
    rewrite_template_text(edt, text, length, &out, 0, 0, 0, templateRecord, tokens, bindings, bindingCount, 0);
    edt->lineNo = line;
    int last = out.length - 1;
    while (last > 0 && out.bytes[last] <= QV_HEAD_SPACE)
        last--;
    if (last <= 0 || out.bytes[last] != ';') {
        static const unsigned char close[1] = { '>' };
        if (!text_append(edt, &out, close, 1, location)) {
            free(out.bytes);
            return NULL;
        }
    } else {
        out.bytes[last] = '>';
    }
    *outLength = out.length;
    return out.bytes;
}

void fill_default_template_arguments(QVPP *edt, int firstMissing, int paramsEnd, int templateRecord,
                                     unsigned char *tokens, ARGDATA *names, ARGDATA *args, int *count)
{
    if (!edt || !args || !count || !names)
        return;
    int first;
    int paramCount = template_parameter_records(edt, templateRecord, &first);
    for (int p = firstMissing; p + TEMP_PARAM_RECORD_SIZE <= paramsEnd && *count < QV_TMP_PARA_NUM;
         p += TEMP_PARAM_RECORD_SIZE) {
        int offset = QV_VAR_FIELD(edt, p, VAR_DefaultPos, int);
        if (offset <= 0)
            break;
        unsigned char local[DEFAULT_TEXT_LOCAL];
        unsigned char *text = NULL;
        int length = fetch_stored_text(edt, &offset, &text, local, (int)sizeof local);
        if (length <= 0 || !text)
            break;
        int listLength = 0;
        unsigned char *list = substitute_into_list(edt, text, length, tokens, names, *count, templateRecord,
                                                   &listLength, LOC_DEFAULT_TEXT);
        if (text != local)
            free(text);
        if (!list)
            break;
        unsigned char savedBase = edt->base_flag;
        int savedWarn = edt->nowr_warn;
        edt->base_flag = 1;
        edt->nowr_warn = 3;
        ARGDATA *a = &args[*count];
        parse_single_argument(edt, list, listLength, a, first, paramCount);
        edt->nowr_warn = savedWarn;
        /* A default that does not parse is reported once, as the caller
         * reports diagnostics, and the checks then refuse the argument. */
        if (a->atrv.varType == QV_VAR_none)
            parse_single_argument(edt, list, listLength, a, first, paramCount);
        edt->base_flag = savedBase;
        free(list);
        a->atrv.varpos = QV_GET_PARA_NAME(edt, p);
        a->initpos = 0;
        if (names != args)
            names[*count] = *a;
        (*count)++;
    }
}

void parse_substituted_pattern(QVPP *edt, const unsigned char *pattern, int length, ARGDATA *out,
                               unsigned char *tokens, ARGDATA *bindings, int bindingCount,
                               int templateRecord, int paramsInScope, int paramCount)
{
    if (!edt || !out)
        return;
    if (!pattern || length <= 0) {
        memset(out, 0, sizeof *out);
        out->atrv.varType = QV_VAR_none;
        return;
    }
    /* The pattern ends without `;`: one is added so the list closes. */
    unsigned char *copy = (unsigned char *)malloc((size_t)length + 2 + QV_PRECODE_TAIL);
    if (!copy) {
        QV_compile_err(1111, edt, LOC_PATTERN_TEXT, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    copy[0] = QV_HEAD_SPACE;
    memcpy(copy + 1, pattern, (size_t)length);
    copy[length + 1] = ';';
    memset(copy + length + 2, 0, QV_PRECODE_TAIL);
    int listLength = 0;
    unsigned char *list = substitute_into_list(edt, copy, length + 2, tokens, bindings, bindingCount,
                                               templateRecord, &listLength, LOC_PATTERN_TEXT);
    free(copy);
    if (!list)
        return;
    parse_single_argument(edt, list, listLength, out, paramsInScope, paramCount);
    free(list);
}
