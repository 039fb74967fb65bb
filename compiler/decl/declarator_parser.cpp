/* declarator_parser.cpp - the parts of a declarator that build a type out of
 * another: pointer and reference operators, parenthesised declarators
 * (pointers to functions and to arrays, arrays of them, grouping
 * parentheses), array dimensions and trailing return types.
 *
 * A parenthesised declarator is read inside out, as C defines it: the
 * suffix after a group's `)` applies to the base type first, then the
 * group's own `*`s, then what stands inside the group (a nested group, or
 * the name with its own suffix). `int (*fa[10])(int)` is an array of 10
 * pointers to a function (int) returning int.
 *
 * The statement compiler reads a declarator twice. The first reading (here)
 * leaves look-ahead entries in its SKIP_TABLE: when the second reading
 * arrives at a key position (just after the name) it continues at the
 * resume position (after the declarator). Without a table the pre-code is
 * rewritten instead so that a second reading gives the same result:
 * grouping parentheses become blanks, and a constant dimension becomes one
 * integer token followed by blanks and the line breaks it spanned.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"
#include "compiler/expr/pending.h"

#define DIMS_MAX 255
#define PATTERN_DIMS_MAX 9
#define NOTE_MISSING_BRACKET 10
#define NOTE_DIM_NOT_INTEGRAL 1
#define NOTE_DIM_NOT_CONSTANT 2
#define NOTE_DIM_NEGATIVE 55
#define NOTE_DIM_TOO_LARGE 56
#define NOTE_PATTERN_RANGE 11
#define NOTE_KEYWORD_IN_DECLARATOR 110
#define NOTE_TRAILING_RETURN 1927
#define LOC_MEMBER_RESULT_TYPE 5111
#define NOTE_TABLE_FULL 1617
#define GROUP_NEST_MAX 64

static int next_token(QVPP *edt, unsigned char *tokens, int p, int end, unsigned char *uu)
{
    return sget_nextchar_fast(edt, tokens, p, end, uu);
}

static int keyword_at(QVPP *edt, unsigned char *tokens, int q, int end)
{
    if (q + 5 > end || tokens[q] != QV_HEAD_BYTE_VARIABLE)
        return 0;
    int id = lk_token_id(edt, tokens, q);
    return id >= QV_KEYW_BASE ? id : 0;
}

static int add_entry(SKIP_TABLE *t, int key, int resume, int line)
{
    if (t == NULL || t->count < 0 || t->count >= SKIP_TABLE_ENTRIES)
        return 0;
    t->key[t->count] = key;
    t->resume[t->count] = resume;
    t->line[t->count] = line;
    t->count++;
    return 1;
}

static int in_member_list(QVPP *edt, const SKIP_TABLE *t)
{
    if (t)
        return t->mode >= STMT_MODE_STRUCT && t->mode <= STMT_MODE_CLASS;
    return edt->DeepPos != 0;
}

static int decays(const SKIP_TABLE *t) { return t == NULL || t->mode == STMT_MODE_PARAMS; }

/* Turns a derived type record into the attribute that names it. */
static void set_derived(QVPP *edt, QV_VAR_ATTR *a, int base, int rec)
{
    a->varType = QV_VAR_typedef;
    a->varBaseType = (unsigned char)base;
    a->varArypos = rec;
    a->varStars = 0;
    a->varBaseSize = lk_record_ok(edt, rec) ? QV_get_SIZE_pos(edt, rec) : 0;
}

/* One more pointer level on a, which may name a derived type. */
static void add_pointer_levels(QV_VAR_ATTR *a, int n)
{
    if (n <= 0)
        return;
    a->varStars = (unsigned char)(a->varStars + n > 255 ? 255 : a->varStars + n);
    if (a->varType != QV_VAR_typedef)
        a->varType = QV_VAR_address;
}

/* ------------------------------------------------------------------------
 * Dimensions
 */

/* Writes one integer token over a constant dimension's text [start, stop)
 * when it is long enough, keeping its line breaks at the end. */
static void fold_dimension(unsigned char *tokens, int start, int stop, int value)
{
    int lines = 0;
    for (int q = start; q < stop;) {
        int c = tokens[q];
        if (c >= QV_HEAD_BYTE_INCLUDE && c <= QV_HEAD_BYTE_LINE)
            return;
        if (c == QV_HEAD_OA)
            lines++;
        q += precode_token_size(tokens + q);
        if (q > stop)
            return;
    }
    if (stop - start < 5 + lines)
        return;
    if (tokens[start] == QV_HEAD_BYTE_INT && stop - start == 5 && lines == 0)
        return;
    tokens[start] = QV_HEAD_BYTE_INT;
    precode_put_i32(tokens + start + 1, value);
    for (int q = start + 5; q < stop - lines; q++)
        tokens[q] = QV_HEAD_SPACE;
    for (int q = stop - lines; q < stop; q++)
        tokens[q] = QV_HEAD_OA;
}

/* Reads `[..]` groups from *pos (at the first `[`) into dims; 1 with *pos
 * after the last `]`, 0 after a missing `]`. */
static int parse_dimensions(QVPP *edt, unsigned char *tokens, int *pos, int end, int *dims, int *count,
                            SKIP_TABLE *table, int nameId)
{
    int p = *pos;
    int n = 0;
    unsigned char uu;
    int q = next_token(edt, tokens, p, end, &uu);
    while (q < end && tokens[q] == '[') {
        int startLine = edt->lineNo;
        int r = next_token(edt, tokens, q + 1, end, &uu);
        int dim = 0;
        if (r < end && tokens[r] == ']') {
            if (n == 0)
                dim = -1;
            else {
                QV_compile_err(2087, edt, nameId, 0, 0, 0, QV_LINE_ERR);
                dim = -1;
            }
            p = r + 1;
        } else {
            int savedClass = edt->func_class_Parapos;
            if (table && lk_record_ok(edt, table->nameRecord) && lk_base(edt, table->nameRecord) == QV_VAR_array)
                edt->func_class_Parapos = QV_Get_STRUCT_parent(edt, table->nameRecord);
            QV_VAR_ATTR v;
            memset(&v, 0, sizeof v);
            int e = r;
            int kind = QV_compile_get_const_var(edt, tokens, &e, end, &v, 0);
            edt->func_class_Parapos = savedClass;
            int s = next_token(edt, tokens, e, end, &uu);
            if (s >= end || tokens[s] != ']') {
                int k = r;
                QV_compile_skip_source_code(edt, tokens, &k, end, 4, NULL);
                report_missing_before(edt, tokens, s, end, ']', NOTE_MISSING_BRACKET);
                *pos = k;
                *count = n;
                return 0;
            }
            if (kind != QV_EXPIS_const) {
                QV_compile_err(2058, edt, NOTE_DIM_NOT_CONSTANT, 0, 0, 0, QV_LINE_ERR);
            } else if (v.varType > QV_VAR_uint64 || v.varStars != 0) {
                QV_compile_err(2058, edt, NOTE_DIM_NOT_INTEGRAL, 0, 0, 0, QV_LINE_ERR);
            } else {
                long long value;
                switch (v.varType) {
                case QV_VAR_uchar: value = (unsigned char)v.vInt; break;
                case QV_VAR_ushort: value = (unsigned short)v.vInt; break;
                case QV_VAR_uint: value = (unsigned int)v.vInt; break;
                case QV_VAR_int64: value = v.vInt64; break;
                case QV_VAR_uint64:
                    value = v.vInt64 < 0 ? 0x7FFFFFFFFFFFFFFFLL : v.vInt64;
                    break;
                case QV_VAR_char: value = (signed char)v.vInt; break;
                case QV_VAR_short: value = (short)v.vInt; break;
                default: value = v.vInt; break;
                }
                if (value < 0) {
                    QV_compile_err(2118, edt, NOTE_DIM_NEGATIVE, 0, 0, 0, startLine);
                    dim = value < -0x7FFFFFFFLL ? -0x7FFFFFFF : (int)value;
                } else if (value > 0x7FFFFFFFLL) {
                    QV_compile_err(2118, edt, NOTE_DIM_TOO_LARGE, 0, 0, 0, startLine);
                    dim = 0;
                } else {
                    dim = (int)value;
                    if (dim == 0 && !in_member_list(edt, table))
                        QV_compile_err(2466, edt, table ? table->nameRecord : 0, 0, 0, 0, QV_LINE_ERR);
                }
                if (table == NULL && dim >= 0)
                    fold_dimension(tokens, r, s, dim);
            }
            p = s + 1;
        }
        if (n >= DIMS_MAX) {
            QV_compile_err(2118, edt, NOTE_DIM_TOO_LARGE, 0, 0, 0, startLine);
        } else {
            dims[n++] = dim;
        }
        q = next_token(edt, tokens, p, end, &uu);
    }
    *pos = p;
    *count = n;
    return n > 0;
}

/* Applies dimensions to a: an array of them, or with decay a pointer to
 * the element (one dimension) or to the array of the others. */
static int apply_dimensions(QVPP *edt, QV_VAR_ATTR *a, const int *dims, int n, int decay)
{
    if (decay) {
        if (n == 1) {
            add_pointer_levels(a, 1);
            return 1;
        }
        int rec = make_array_type(edt, a, dims + 1, n - 1, 0);
        if (!rec)
            return 0;
        set_derived(edt, a, QV_VAR_array, rec);
        a->varStars = 1;
        return 1;
    }
    int rec = make_array_type(edt, a, dims, n, 0);
    if (!rec)
        return 0;
    set_derived(edt, a, QV_VAR_array, rec);
    return 1;
}

/* ------------------------------------------------------------------------
 * Parenthesised declarators
 */
typedef struct GROUP {
    int open;                   /* position of the `(` */
    int close;                  /* position of its `)` */
    int stars;
    unsigned int refs;          /* QV_VSTATE_refvar / QV_VSTATE_2refvar */
    unsigned int conv;          /* QV_VSTATE_stdcall / QV_VSTATE_fastcall */
    int memberClass;
    int namePos;                /* the declared name, -1 without */
    int nameEnd;                /* after it (after its last part when qualified) */
    int nameId;
    int nested;                 /* position of a nested group, -1 without */
    int innerSuffix;            /* `(` or `[` after the name inside the group, -1 */
} GROUP;

/* Passes a balanced group from its opening byte; the position after its
 * closing byte, or -1 when it does not close. */
static int pass_balanced(QVPP *edt, unsigned char *tokens, int p, int end, int open, int close)
{
    int depth = 0;
    while (p < end) {
        unsigned char uu;
        int q = next_token(edt, tokens, p, end, &uu);
        if (q >= end)
            return -1;
        int c = tokens[q];
        if (c < QV_HEAD_BYTE_END) {
            p = q + precode_token_size(tokens + q);
            continue;
        }
        if (c == open)
            depth++;
        else if (c == close && --depth == 0)
            return q + 1;
        p = q + 1;
    }
    return -1;
}

/* `C::*` in a group, with C's record rec and the `*` at s: the group is a
 * pointer to a member of C (one pointer level). 0 when rec names no class
 * or no `*` follows. */
static int take_member_class(QVPP *edt, GROUP *g, int rec, const unsigned char *tokens, int s, int end)
{
    if (s >= end || tokens[s] != '*' || !lk_record_ok(edt, rec) || lk_kind(edt, rec) != QV_VAR_typedef ||
        lk_base(edt, rec) < QV_VAR_struct || lk_base(edt, rec) > QV_VAR_class)
        return 0;
    int cls = QV_var_head(edt, rec)->structPos;
    g->memberClass = lk_record_ok(edt, cls) ? cls : rec;
    g->stars++;
    return 1;
}

/* Reads the group at g->open. 1 when it is a declarator group, 0 when it
 * is an initialiser or expression, -1 after a reported error. */
/* The declared name from pos to after (a qualified one whole); after. */
static int take_group_name(GROUP *g, int pos, int after, int id)
{
    g->namePos = pos;
    g->nameEnd = after;
    g->nameId = id;
    return after;
}

static int read_group(QVPP *edt, unsigned char *tokens, int end, GROUP *g)
{
    g->stars = 0;
    g->refs = 0;
    g->conv = 0;
    g->memberClass = 0;
    g->namePos = -1;
    g->nameEnd = -1;
    g->nameId = QV_KEYW_noName;
    g->nested = -1;
    g->innerSuffix = -1;
    int p = g->open + 1;
    unsigned char uu;
    for (int guard = 0; guard < 4096; guard++) {
        int q = next_token(edt, tokens, p, end, &uu);
        if (q >= end)
            return 0;
        int c = tokens[q];
        if (c == ')') {
            g->close = q;
            return 1;
        }
        /* An abstract declarator has its dimensions right after the `*`s:
         * `int (*[3])[5]`. */
        int abstractSuffix = c == '[' && g->stars > 0 && g->namePos < 0 && g->nested < 0;
        if (g->namePos >= 0 || g->nested >= 0 || g->innerSuffix >= 0 || abstractSuffix) {
            if ((c == '(' || c == '[') && g->innerSuffix < 0) {
                g->innerSuffix = q;
                int after = pass_balanced(edt, tokens, q, end, c, c == '(' ? ')' : ']');
                if (after < 0)
                    return 0;
                p = after;
                /* More dimensions may follow: `(*a[2][3])`. */
                for (;;) {
                    int r = next_token(edt, tokens, p, end, &uu);
                    if (r >= end || tokens[r] != '[' || c != '[')
                        break;
                    after = pass_balanced(edt, tokens, r, end, '[', ']');
                    if (after < 0)
                        return 0;
                    p = after;
                }
                continue;
            }
            return 0;
        }
        if (c == QV_HEAD_BYTE_parapos && q + 5 <= end) {
            /* A class already resolved to its record: `C::*` */
            int r = next_token(edt, tokens, q + 5, end, &uu);
            int s = r + 1 < end && tokens[r] == ':' && tokens[r + 1] == ':' ? next_token(edt, tokens, r + 2, end, &uu)
                                                                         : end;
            if (!take_member_class(edt, g, precode_i32(tokens + q + 1), tokens, s, end))
                return 0;
            p = s + 1;
            continue;
        }
        if (c == QV_HEAD_BYTE_VARIABLE && q + 5 <= end) {
            int id = lk_token_id(edt, tokens, q);
            if (id >= QV_KEYW_BASE) {
                if (id == QV_KEYWORD_stdcall) g->conv = QV_VSTATE_stdcall;
                else if (id == QV_KEYWORD_fastcall) g->conv = QV_VSTATE_fastcall;
                else if (id == QV_KEYWORD_cdecl) {}
                else if ((id == QV_KEYWORD_const || id == QV_KEYWORD_volatile) && g->stars > 0) {}
                else if (g->stars > 0 || g->refs) {
                    report_missing_before(edt, tokens, q, end, ')', NOTE_KEYWORD_IN_DECLARATOR);
                    return -1;
                } else {
                    return 0;
                }
                p = q + 5;
                continue;
            }
            int r = next_token(edt, tokens, q + 5, end, &uu);
            if (r + 1 < end && tokens[r] == ':' && tokens[r + 1] == ':') {
                int s = next_token(edt, tokens, r + 2, end, &uu);
                int rec = 0;
                if (s < end && tokens[s] == '*') {
                    int vp = id;
                    rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                    if (vp == QV_KEYW_hasName_noDef)
                        rec = 0;
                } else {
                    /* `N::C::*`: the qualified class up to the last `::` */
                    int scope = -1;
                    for (int t = s, guard = 0; guard < 32 && t + 5 <= end &&
                                               (tokens[t] == QV_HEAD_BYTE_VARIABLE || tokens[t] == QV_HEAD_BYTE_parapos);
                         guard++) {
                        int r2 = next_token(edt, tokens, t + 5, end, &uu);
                        if (!(r2 + 1 < end && tokens[r2] == ':' && tokens[r2 + 1] == ':'))
                            break;
                        t = next_token(edt, tokens, r2 + 2, end, &uu);
                        if (t < end && tokens[t] == '*') {
                            scope = r2;
                            s = t;
                            break;
                        }
                    }
                    if (scope < 0) {
                        /* `(*B::pick(int))`: a qualified declarator name,
                         * read again as a whole by the second reading */
                        int last = -1, lastId = 0;
                        for (int t = q, guard = 0; guard < 32 && t + 5 <= end &&
                                                   tokens[t] == QV_HEAD_BYTE_VARIABLE; guard++) {
                            last = t;
                            lastId = lk_token_id(edt, tokens, t);
                            int r2 = next_token(edt, tokens, t + 5, end, &uu);
                            if (!(r2 + 1 < end && tokens[r2] == ':' && tokens[r2 + 1] == ':'))
                                break;
                            t = next_token(edt, tokens, r2 + 2, end, &uu);
                            last = -1;
                        }
                        if (last < 0 || g->stars == 0 || lastId >= QV_KEYW_BASE)
                            return 0;
                        p = take_group_name(g, q, last + 5, lastId);
                        continue;
                    }
                    int w = q;
                    unsigned char after = 0;
                    rec = resolve_qualified_name(edt, tokens, &w, scope, &after, QNAME_PLAIN, 0);
                }
                if (!take_member_class(edt, g, rec, tokens, s, end))
                    return 0;
                p = s + 1;
                continue;
            }
            if (g->stars == 0 && !g->refs && !g->conv) {
                /* A type name first is an abstract function type or a cast,
                 * not a declarator name. */
                int vp = id;
                int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                if (vp != QV_KEYW_hasName_noDef && lk_record_ok(edt, rec) && lk_kind(edt, rec) == QV_VAR_typedef)
                    return 0;
            }
            p = take_group_name(g, q, q + 5, id);
            continue;
        }
        if (c == '*') {
            if (g->refs) {
                QV_compile_err(2528, edt, 0, 0, 0, 0, QV_LINE_ERR);
                return -1;
            }
            g->stars++;
            p = q + 1;
            continue;
        }
        if (c == '&') {
            if (g->refs)
                return 0;
            if (q + 1 < end && tokens[q + 1] == '&') {
                g->refs = QV_VSTATE_2refvar;
                p = q + 2;
            } else {
                g->refs = QV_VSTATE_refvar;
                p = q + 1;
            }
            g->stars++;
            continue;
        }
        if (c == '(') {
            g->nested = q;
            int after = pass_balanced(edt, tokens, q, end, '(', ')');
            if (after < 0)
                return 0;
            p = after;
            continue;
        }
        return 0;
    }
    return 0;
}

typedef struct DECLARATOR_RUN {
    unsigned char *tokens;
    int end;
    SKIP_TABLE *table;
    int start;                  /* position parse_declarator began at */
    int namePos;                /* innermost name, -1 without */
    int nameId;
    int nameEnd;
    int after;                  /* end of the whole declarator */
    int functionNamed;          /* the name is followed by its own parameter list */
    int innerList;              /* that list's `(` */
    int innerListEnd;
    int bodyList;               /* the group's function list when `{` follows it */
    int pointersWritten;
    unsigned int refs;
    int memberClass;
} DECLARATOR_RUN;

/* The function suffix at *pos (its `(`) applied to a: the function type of
 * the list, 1; 0 when the list is not a parameter list. */
static int apply_function_suffix(QVPP *edt, DECLARATOR_RUN *run, QV_VAR_ATTR *a, int *pos, unsigned int conv)
{
    unsigned char *tokens = run->tokens;
    int end = run->end;
    /* A list nested too deep is reported and passed over by the
     * parameter-list compiler; its types are not built first. */
    if (!decays(run->table) && !group_nests_deeper(tokens, *pos, end, PARAM_NESTING_MAX)) {
        int s = *pos + 1;
        scan_group_types(edt, tokens, &s, end, GROUP_PARENS);
    }
    STATEMENT_CONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    int p = *pos, first = 0, len = 0, argSize = 0;
    unsigned char savedUnused = edt->compile_unused;
    edt->compile_unused = 1;
    int ok = compile_parameter_list(edt, tokens, &p, end, 0, &first, &len, &argSize, &ctx);
    edt->compile_unused = savedUnused;
    if (!ok || ctx.not_parameters)
        return 0;
    unsigned char uu;
    int q = next_token(edt, tokens, p, end, &uu);
    int kw = keyword_at(edt, tokens, q, end);
    int special = 0;
    if (uu == QV_HEAD_BYTE_VARIABLE && !kw) {
        int id = lk_token_id(edt, tokens, q);
        special = id == edt->CC_KEYW_override || id == edt->CC_KEYW_final || id == edt->CC_KEYW_sealed;
    }
    if (kw == QV_KEYWORD_const || kw == QV_KEYWORD_volatile || kw == QV_KEYWORD_throw ||
        kw == QV_KEYWORD_mutable || special) {
        int nc = uu;
        parse_trailing_specifiers(edt, tokens, &p, end, &nc, 0);
    }
    if (run->table && (run->table->specLow & DSPEC_AUTO)) {
        QV_VAR_ATTR ret = *a;
        unsigned char nc = 0;
        if (parse_trailing_return_type(edt, tokens, &p, end, &ret, 0, &nc, 0))
            *a = ret;
    }
    /* The type record of a function has no place yet for the class of a
     * member-pointer result (its member bit names a member function). */
    if (a->varState & QV_VSTATE_elementptr)
        report_unsupported(edt, "function type returning a pointer to member", LOC_MEMBER_RESULT_TYPE);
    QV_VAR_ATTR f = *a;
    f.varState |= QV_VSTATE_function | conv;
    int length = len;
    if ((unsigned int)argSize & 0x80000000u)
        length = (len + 1) | (int)0x80000000;
    if (length == 0)
        f.varParapos = 0;       /* no parameters: not the extra data of a record */
    int rec = make_derived_type(edt, &f, first, length);
    if (!rec)
        return 0;
    set_derived(edt, a, QV_VAR_func, rec);
    a->varState |= QV_VSTATE_function | conv;
    *pos = p;
    return 1;
}

/* Applies the group at g (already read) to the type in a: the suffix after
 * its `)`, its pointer operators, then its inside. 1, 0 (not a declarator)
 * or -1 (error reported). */
static int apply_group(QVPP *edt, DECLARATOR_RUN *run, GROUP *g, QV_VAR_ATTR *a, int *after, int depth)
{
    unsigned char *tokens = run->tokens;
    int end = run->end;
    if (depth > GROUP_NEST_MAX)
        return -1;
    unsigned char uu;
    int p = g->close + 1;
    int q = next_token(edt, tokens, p, end, &uu);
    if (q < end && tokens[q] == '(') {
        int fp = q;
        if (!apply_function_suffix(edt, run, a, &fp, g->conv))
            return 0;
        if (depth == 0 && g->stars == 0 && g->nested < 0 && g->innerSuffix < 0) {
            int r = next_token(edt, tokens, fp, end, &uu);
            if (r < end && tokens[r] == '{')
                run->bodyList = q;
        }
        p = fp;
    } else if (q < end && tokens[q] == '[') {
        int dims[DIMS_MAX], n = 0;
        int dp = q;
        if (!parse_dimensions(edt, tokens, &dp, end, dims, &n, run->table, g->nameId))
            return -1;
        int decay = g->stars == 0 && g->nested < 0 && decays(run->table);
        if (!apply_dimensions(edt, a, dims, n, decay))
            return -1;
        p = dp;
    }
    *after = p;
    add_pointer_levels(a, g->stars);
    run->pointersWritten += g->stars;
    if (g->refs) {
        a->varState |= g->refs;
        run->refs = g->refs;
    }
    if (g->memberClass) {
        a->varState |= QV_VSTATE_elementptr;
        a->varParentpos = g->memberClass;
        run->memberClass = g->memberClass;
    }
    if (g->nested >= 0) {
        GROUP inner;
        memset(&inner, 0, sizeof inner);
        inner.open = g->nested;
        int r = read_group(edt, tokens, end, &inner);
        if (r <= 0)
            return r;
        int innerAfter;
        return apply_group(edt, run, &inner, a, &innerAfter, depth + 1);
    }
    run->namePos = g->namePos;
    run->nameId = g->nameId;
    run->nameEnd = g->namePos >= 0 ? g->nameEnd : -1;
    if (g->innerSuffix >= 0) {
        int s = g->innerSuffix;
        if (tokens[s] == '[') {
            int dims[DIMS_MAX], n = 0;
            int dp = s;
            if (!parse_dimensions(edt, tokens, &dp, end, dims, &n, run->table, g->nameId))
                return -1;
            if (!apply_dimensions(edt, a, dims, n, decays(run->table)))
                return -1;
        } else {
            run->functionNamed = 1;
            run->innerList = s;
            run->innerListEnd = pass_balanced(edt, tokens, s, end, '(', ')');
        }
    }
    return 1;
}

/* The group at open holds only a name (or only a nested such group):
 * the position of that name, else -1; *close receives the outermost `)`. */
static int grouped_name(QVPP *edt, unsigned char *tokens, int open, int end, int *close)
{
    GROUP g;
    memset(&g, 0, sizeof g);
    g.open = open;
    int outerClose = -1;
    for (int depth = 0; depth < GROUP_NEST_MAX; depth++) {
        if (read_group(edt, tokens, end, &g) != 1 || g.stars || g.refs || g.conv || g.memberClass ||
            g.innerSuffix >= 0)
            return -1;
        if (outerClose < 0)
            outerClose = g.close;
        if (g.nested >= 0) {
            /* The nested group must end right before this one's `)`. */
            int after = pass_balanced(edt, tokens, g.nested, end, '(', ')');
            unsigned char uu;
            if (after < 0 || next_token(edt, tokens, after, end, &uu) != g.close)
                return -1;
            g.open = g.nested;
            continue;
        }
        if (g.namePos < 0)
            return -1;
        *close = outerClose;
        return g.namePos;
    }
    return -1;
}

/* Lines of pre-code from a token boundary up to pos (line breaks outside
 * operands). */
static int newlines_between(const unsigned char *tokens, int from, int to)
{
    int n = 0;
    for (int p = from; p < to;) {
        if (tokens[p] == QV_HEAD_OA)
            n++;
        int size = precode_token_size(tokens + p);
        p += size > 0 ? size : 1;
    }
    return n;
}

static int parse_declarator_at(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr,
                               struct SKIP_TABLE *table);

/* The parse reads ahead and back again; the lines it leaves (in lineNo and
 * in the look-ahead entries it made) are counted from the text itself, so
 * that a group read twice is never counted twice. */
int parse_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr,
                     struct SKIP_TABLE *table)
{
    int start = *pos, startLine = edt->lineNo, startFile = edt->qv_headCurrentNo;
    int before = table ? table->count : 0;
    int r = parse_declarator_at(edt, tokens, pos, end, attr, table);
    if (edt->qv_headCurrentNo != startFile)
        return r;
    for (int k = before; table && k < table->count && k < SKIP_TABLE_ENTRIES; k++)
        if (table->resume[k] >= start)
            table->line[k] = startLine + newlines_between(tokens, start, table->resume[k]);
    if (*pos >= start)
        edt->lineNo = startLine + newlines_between(tokens, start, *pos);
    return r;
}

static int parse_declarator_at(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr,
                               struct SKIP_TABLE *table)
{
    QV_VAR_ATTR dummy;
    if (attr == NULL) {
        memset(&dummy, 0, sizeof dummy);
        attr = &dummy;
    }
    int savedLine = edt->lineNo;
    unsigned char uu;
    int q = next_token(edt, tokens, *pos, end, &uu);
    if (q >= end)
        return DECLARATOR_NONE;
    if (tokens[q] == '[') {
        int dims[DIMS_MAX], n = 0;
        int p = q;
        int nameRec = table ? table->nameRecord : 0;
        if (!parse_dimensions(edt, tokens, &p, end, dims, &n, table,
                              lk_record_ok(edt, nameRec) ? QV_PARA_NAME(edt, nameRec) : QV_KEYW_noName))
            return DECLARATOR_NONE;
        if (!apply_dimensions(edt, attr, dims, n, decays(table)))
            return DECLARATOR_NONE;
        if (table && add_entry(table, q, p, edt->lineNo)) {
            *pos = q;
            edt->lineNo = savedLine;
        } else {
            *pos = p;
        }
        return DECLARATOR_DERIVED;
    }
    if (tokens[q] != '(')
        return DECLARATOR_NONE;

    /* Parentheses that only group a name. */
    int close = -1;
    int namePos = grouped_name(edt, tokens, q, end, &close);
    int typeId = table && table->mode == STMT_MODE_TYPE_ID;
    if (namePos >= 0 && typeId) {
        /* A type-id declares no name: these parentheses are no declarator. */
        edt->lineNo = savedLine;
        return DECLARATOR_NONE;
    }
    if (namePos >= 0) {
        int r = next_token(edt, tokens, close + 1, end, &uu);
        int c = r < end ? tokens[r] : 0;
        if (c == ')') {
            edt->lineNo = savedLine;
            return DECLARATOR_CLOSE;
        }
        if (c == ',' || c == ';' || c == '{' || c == '=' || r >= end) {
            if (table) {
                if (!add_entry(table, namePos + 5, close + 1, edt->lineNo)) {
                    QV_compile_err(2059, edt, 0, 0, '(', NOTE_TABLE_FULL, QV_LINE_ERR);
                    return DECLARATOR_NONE;
                }
            } else {
                /* Every `(` before the name and `)` after it becomes a blank. */
                for (int k = q; k < namePos; k++)
                    if (tokens[k] == '(')
                        tokens[k] = QV_HEAD_SPACE;
                for (int k = namePos + 5; k <= close; k++)
                    if (tokens[k] == ')')
                        tokens[k] = QV_HEAD_SPACE;
            }
            edt->lineNo = savedLine;
            *pos = namePos;
            return DECLARATOR_GROUPED;
        }
    }

    GROUP g;
    memset(&g, 0, sizeof g);
    g.open = q;
    int r = read_group(edt, tokens, end, &g);
    if (r <= 0) {
        edt->lineNo = savedLine;
        return DECLARATOR_NONE;
    }
    DECLARATOR_RUN run;
    memset(&run, 0, sizeof run);
    run.tokens = tokens;
    run.end = end;
    run.table = table;
    run.start = q;
    run.namePos = -1;
    run.bodyList = -1;
    QV_VAR_ATTR a = *attr;
    int after = 0;
    r = apply_group(edt, &run, &g, &a, &after, 0);
    if (r <= 0 || (typeId && run.namePos >= 0)) {
        edt->lineNo = savedLine;
        return DECLARATOR_NONE;
    }
    run.after = after;
    int c = next_token(edt, tokens, after, end, &uu);
    if (c < end && tokens[c] == ')' && a.varType != QV_VAR_typedef) {
        *attr = a;
        *pos = after;
        return DECLARATOR_CLOSE;
    }
    if (a.varType != QV_VAR_typedef) {
        /* Pointer operators alone, `int (*p);`: the levels on the base type. */
        *attr = a;
        if (table) {
            int key = run.namePos >= 0 ? run.nameEnd : q;
            if (!add_entry(table, key, after, edt->lineNo)) {
                QV_compile_err(2059, edt, 0, 0, '(', NOTE_TABLE_FULL, QV_LINE_ERR);
                return DECLARATOR_NONE;
            }
            edt->lineNo = savedLine;
            *pos = run.namePos >= 0 ? run.namePos : q;
        } else {
            *pos = after;
        }
        return DECLARATOR_DERIVED;
    }
    int key = run.namePos >= 0 ? run.nameEnd : q;
    int resume = after;
    if (run.bodyList >= 0 && run.pointersWritten == 0)
        resume = run.bodyList;
    if (table) {
        int entries = run.functionNamed ? 2 : 1;
        if (table->count + entries > SKIP_TABLE_ENTRIES) {
            QV_compile_err(2059, edt, 0, 0, '(', NOTE_TABLE_FULL, QV_LINE_ERR);
            return DECLARATOR_NONE;
        }
        if (run.functionNamed) {
            /* The name's own list is read as its parameters; behind it the
             * reading jumps over the rest of the declarator. */
            add_entry(table, key, run.innerList, savedLine);
            add_entry(table, run.innerListEnd, after, edt->lineNo);
        } else {
            add_entry(table, key, resume, edt->lineNo);
        }
        edt->lineNo = savedLine;
        *pos = run.namePos >= 0 ? run.namePos : q;
    } else {
        *pos = after;
    }
    *attr = a;
    return DECLARATOR_DERIVED;
}

int parse_abstract_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr)
{
    SKIP_TABLE t;
    memset(&t, 0, sizeof t);
    t.baseKind = SKIP_TABLE_EMPTY;
    t.mode = STMT_MODE_TYPE_ID;
    int r = parse_declarator(edt, tokens, pos, end, attr, &t);
    if (t.count > 0) {
        edt->lineNo = t.line[0];
        *pos = t.resume[0];
    }
    return r;
}

void parse_type_stars_and_dims(QVPP *edt, unsigned char *tokens, int *pos, int end,
                               QV_VAR_ATTR *attr, unsigned char *next)
{
    unsigned char uu = 0;
    int p = *pos;
    for (;;) {
        int q = next_token(edt, tokens, p, end, &uu);
        if (q >= end || tokens[q] != '*')
            break;
        add_pointer_levels(attr, 1);
        p = q + 1;
    }
    int q = next_token(edt, tokens, p, end, &uu);
    if (q < end && tokens[q] == '[') {
        SKIP_TABLE t;
        memset(&t, 0, sizeof t);
        t.baseKind = SKIP_TABLE_EMPTY;
        t.mode = STMT_MODE_FILE;
        int d = q;
        if (parse_declarator(edt, tokens, &d, end, attr, &t) == DECLARATOR_DERIVED && t.count > 0) {
            edt->lineNo = t.line[0];
            p = t.resume[0];
        } else if (d > q) {
            p = d;
        }
        q = next_token(edt, tokens, p, end, &uu);
    }
    *pos = p;
    if (next)
        *next = q < end ? tokens[q] : 0;
}

int parse_trailing_return_type(QVPP *edt, unsigned char *tokens, int *pos, int end,
                               QV_VAR_ATTR *attr, int decltypeFlag, unsigned char *next,
                               int funcRecord)
{
    unsigned char uu;
    int q = next_token(edt, tokens, *pos, end, &uu);
    if (q + 1 >= end || tokens[q] != '-' || tokens[q + 1] != '>')
        return 0;
    int p = q + 2;
    unsigned char savedUnused = edt->compile_unused, savedDecl = edt->decltype_flag;
    unsigned char savedArgPos = edt->temp_arg_pos, savedMore = edt->is_arg_morefunc;
    int savedFunc = edt->compiling_funcParapos;
    edt->compile_unused = 1;
    edt->decltype_flag = (unsigned char)(decltypeFlag != 0);
    edt->temp_arg_pos = 0;
    edt->is_arg_morefunc = 0;
    if (lk_record_ok(edt, funcRecord)) {
        edt->compiling_funcParapos = funcRecord;
        if (IS_PARA_STATE(edt, funcRecord, QV_VSTATE_func_from_temp))
            edt->is_arg_morefunc = 1;
    }
    QV_VAR_ATTR t;
    memset(&t, 0, sizeof t);
    int start = next_token(edt, tokens, p, end, &uu);
    /* The type ends before a body's `{`: `-> T {` is no braced temporary. */
    int typeEnd = p;
    for (int depth = 0; typeEnd < end;) {
        unsigned char b = tokens[typeEnd];
        if (b == '(' || b == '[')
            depth++;
        else if ((b == ')' || b == ']') && --depth < 0)
            break;
        else if (b == '{' && depth == 0)
            break;
        int n = precode_token_size(tokens + typeEnd);
        typeEnd += n > 0 ? n : 1;
    }
    QV_compile_get_const_var(edt, tokens, &p, typeEnd, &t, 1);
    edt->compile_unused = savedUnused;
    edt->decltype_flag = savedDecl;
    edt->temp_arg_pos = savedArgPos;
    edt->is_arg_morefunc = savedMore;
    edt->compiling_funcParapos = savedFunc;
    if (t.varType != QV_VAR_typedef && t.varType != QV_VAR_none) {
        int s = start;
        report_token_error(2059, edt, tokens, &s, end, NOTE_TRAILING_RETURN, QV_LINE_ERR);
        *pos = p;
        if (next)
            sget_nextchar_fast(edt, tokens, p, end, next);
        return 1;
    }
    p = parse_ptr_operators(edt, tokens, p, end, &t, &uu, PTROPS_NO_LIST, 0);
    *attr = t;
    *pos = p;
    if (next)
        *next = uu;
    return 1;
}

/* ------------------------------------------------------------------------
 * Pointer and reference operators
 */

/* The template parameter named id among the paramCount 56-byte records at
 * list: its index, -1 when none. */
static int template_parameter_index(QVPP *edt, int list, int paramCount, int id)
{
    for (int i = 0; i < paramCount && i < 256; i++) {
        int rec = list + i * VAR_BLANK_HEAD;
        if (!lk_record_ok(edt, rec))
            return -1;
        if (lk_defining_name(edt, rec) == id)
            return i;
    }
    return -1;
}

int parse_ptr_operators(QVPP *edt, unsigned char *tokens, int pos, int end, QV_VAR_ATTR *attr,
                        unsigned char *next, int tempParams, int paramCount)
{
    int savedLine = edt->lineNo;
    int p = pos;
    int added = 0, refSeen = 0, dimsSeen = 0, dimCount = 0;
    unsigned int state = 0;
    int listGiven = tempParams > 0;
    unsigned char uu = 0;
    for (int guard = 0; guard < 4096; guard++) {
        int q = next_token(edt, tokens, p, end, &uu);
        if (q >= end)
            break;
        int c = tokens[q];
        if (c == '*') {
            if (refSeen) {
                QV_compile_err(2528, edt, 0, 0, 0, 0, QV_LINE_ERR);
                break;
            }
            if (attr)
                add_pointer_levels(attr, 1);
            added++;
            p = q + 1;
            continue;
        }
        if (c == '&') {
            if (refSeen || dimsSeen)
                break;
            refSeen = 1;
            if (q + 1 < end && tokens[q + 1] == '&') {
                state |= QV_VSTATE_2refvar;
                p = q + 2;
            } else {
                state |= QV_VSTATE_refvar;
                p = q + 1;
            }
            if (attr)
                add_pointer_levels(attr, 1);
            added++;
            continue;
        }
        if (c == QV_HEAD_BYTE_VARIABLE) {
            int id = keyword_at(edt, tokens, q, end);
            if (id == QV_KEYWORD_const) {
                /* Behind a `*` (or a pointer typedef) the const is the
                 * pointer's own; a pattern's const is one flag. */
                if (attr && !listGiven && attr->varStars > 0 && !refSeen &&
                    !((attr->varState | state) & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
                    attr->varConst = (unsigned char)const_byte_mark_level(attr->varConst, attr->varStars);
                else if (attr && (added == 0 || listGiven))
                    attr->varConst |= 1;
                p = q + 5;
                continue;
            }
            if (id == QV_KEYWORD_volatile) {
                if (added == 0 || listGiven)
                    state |= QV_VSTATE_volatile;
                p = q + 5;
                continue;
            }
            break;
        }
        if (c == '[' && attr && tempParams != 0 && tempParams != -1) {
            int r = next_token(edt, tokens, q + 1, end, &uu);
            int value = 0;
            int s;
            if (r < end && tokens[r] == ']') {
                value = -1;
                s = r;
            } else {
                int id = r + 5 <= end && tokens[r] == QV_HEAD_BYTE_VARIABLE ? lk_token_id(edt, tokens, r) : 0;
                int idx = listGiven && id > 0 && id < QV_KEYW_BASE
                              ? template_parameter_index(edt, tempParams, paramCount, id)
                              : -1;
                s = next_token(edt, tokens, idx >= 0 ? r + 5 : r, end, &uu);
                if (idx >= 0 && s < end && tokens[s] == ']') {
                    int prec = tempParams + idx * VAR_BLANK_HEAD;
                    if (lk_base(edt, prec) > QV_VAR_uint64)
                        QV_compile_err(2973, edt, prec, id, idx + 1, 0, QV_LINE_ERR);
                    value = -(idx + 2);
                } else {
                    QV_VAR_ATTR v;
                    memset(&v, 0, sizeof v);
                    int e = r;
                    QV_compile_get_const_var(edt, tokens, &e, end, &v, 0);
                    s = next_token(edt, tokens, e, end, &uu);
                    long long x = v.varType == QV_VAR_int64 || v.varType == QV_VAR_uint64 ? v.vInt64
                                  : v.varType == QV_VAR_uint ? (long long)(unsigned int)v.vInt
                                                             : (long long)v.vInt;
                    if (x < 0 || x > 0xFFFFFFFFLL)
                        QV_compile_err(2118, edt, NOTE_PATTERN_RANGE, 0, 0, 0, QV_LINE_ERR);
                    value = (int)x;
                }
            }
            if (s >= end || tokens[s] != ']')
                break;
            if (dimCount < PATTERN_DIMS_MAX)
                attr->arrtemp[dimCount++] = value;
            dimsSeen = 1;
            p = s + 1;
            continue;
        }
        break;
    }
    if (attr) {
        attr->varState |= state;
        if (dimsSeen)
            attr->arr_num = (unsigned char)dimCount;
    }
    if (tempParams == PTROPS_NO_LIST_DIMS)
        edt->lineNo = savedLine;
    int q = next_token(edt, tokens, p, end, &uu);
    if (next)
        *next = q < end ? tokens[q] : 0;
    return p;
}

/* ------------------------------------------------------------------------
 * A declarator name in parentheses
 */
int unwrap_parenthesised_name(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              struct SKIP_TABLE *table)
{
    unsigned char uu;
    int p = *pos;
    int opens[GROUP_NEST_MAX];
    int n = 0;
    int q = next_token(edt, tokens, p, end, &uu);
    while (q < end && tokens[q] == '(' && n < GROUP_NEST_MAX) {
        opens[n++] = q;
        q = next_token(edt, tokens, q + 1, end, &uu);
    }
    if (n == 0 || uu != QV_HEAD_BYTE_VARIABLE || q + 5 > end)
        return table ? end : 0;
    int name = q;
    int r = q + 5;
    /* A qualified name: `(A::B::f)`. */
    for (;;) {
        int s = next_token(edt, tokens, r, end, &uu);
        if (s + 1 < end && tokens[s] == ':' && tokens[s + 1] == ':') {
            int t = next_token(edt, tokens, s + 2, end, &uu);
            if (t < end && tokens[t] == '~')
                t = next_token(edt, tokens, t + 1, end, &uu);
            if (uu != QV_HEAD_BYTE_VARIABLE || t + 5 > end)
                return table ? end : 0;
            r = t + 5;
            continue;
        }
        break;
    }
    int nameEnd = r;
    int closes[GROUP_NEST_MAX];
    for (int k = 0; k < n; k++) {
        int s = next_token(edt, tokens, r, end, &uu);
        if (s >= end || tokens[s] != ')')
            return table ? end : 0;
        closes[k] = s;
        r = s + 1;
    }
    if (table) {
        if (!add_entry(table, nameEnd, r, edt->lineNo))
            return end;
        *pos = name;
        return 0;
    }
    int s = next_token(edt, tokens, r, end, &uu);
    if (s >= end || tokens[s] != '(')
        return 0;
    for (int k = 0; k < n; k++) {
        tokens[opens[k]] = QV_HEAD_SPACE;
        tokens[closes[k]] = QV_HEAD_SPACE;
    }
    *pos = nameEnd;
    return nameEnd;
}
