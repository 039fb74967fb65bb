/* group_scan.cpp - stepping over bracketed groups of pre-code: the scan
 * that skips a group while defining the class types written in it, and the
 * step to the next list separator.
 *
 * Both walk token by token (operands by their kind's size), count line
 * breaks into lineNo and apply the include, org and line marks they pass,
 * so that a text skipped here and compiled later reports the same lines.
 * A class key followed by an undeclared name inside a parameter list or a
 * template argument list declares that name (`void f(struct S *p);`), as
 * if the declaration stood before the group. A named cast inside the group
 * shows that it is an expression: the scan stops at once and leaves the
 * position where it was. Each parameter's declarator is read once, from
 * its first bracket, so that nested function declarators cost one reading
 * per level. The depth test of a group counts nothing and applies no mark:
 * it guards the recursive readers against lists nested beyond their limit.
 * A parenthesised group that its own `)` does not close (it runs to the end
 * of the text or into a bracket of another kind) declares nothing: the
 * classes written after it would be defined inside the group, and each of
 * them again inside its own open list, once more for every reading.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup_util.h"

#define SCAN_DEPTH_MAX 100000

static void group_bytes(int kind, int *open, int *close)
{
    switch (kind) {
    case GROUP_PARENS: *open = '('; *close = ')'; break;
    case GROUP_ANGLES: *open = '<'; *close = '>'; break;
    case GROUP_BRACKETS: *open = '['; *close = ']'; break;
    case GROUP_TO_SEMICOLON: *open = 0; *close = ';'; break;
    default: *open = '{'; *close = '}'; break;
    }
}

/* Passes one token at p (layout, mark, operand or character). */
static int pass_token(QVPP *edt, unsigned char *tokens, int p, int end)
{
    int c = tokens[p];
    if (c == QV_HEAD_OA) {
        edt->lineNo++;
        return p + 1;
    }
    if (c >= QV_HEAD_BYTE_INCLUDE && c <= QV_HEAD_BYTE_LINE) {
        int q = p;
        apply_stream_marker(edt, tokens, &q, end, c);
        return q > p ? q : p + 1;
    }
    int n = precode_token_size(tokens + p);
    return p + (n > 0 ? n : 1);
}

/* The keyword or name id of the identifier token at p. */
static int id_at(QVPP *edt, unsigned char *tokens, int p, int end)
{
    return p + 5 <= end && tokens[p] == QV_HEAD_BYTE_VARIABLE ? lk_token_id(edt, tokens, p) : 0;
}

/* Declares the name after a class key (pos after the key) when it is not
 * declared yet; returns the position to continue from. */
static int declare_elaborated_name(QVPP *edt, unsigned char *tokens, int pos, int end, int key)
{
    unsigned char uu;
    int q = sget_nextchar_fast(edt, tokens, pos, end, &uu);
    if (key == QV_KEYWORD_enum) {
        int k = id_at(edt, tokens, q, end);
        if (k == QV_KEYWORD_class || k == QV_KEYWORD_struct)
            q = sget_nextchar_fast(edt, tokens, q + 5, end, &uu);
    }
    int name = id_at(edt, tokens, q, end);
    if (name <= 0 || name >= QV_KEYW_BASE)
        return pos;
    int vp = name;
    QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
    if (vp != QV_KEYW_hasName_noDef)
        return q + 5;
    int p = pos;
    int typeWord = 0, size = 0, align = 0, bodyRead = 0;
    int rec = compile_class_specifier(edt, tokens, &p, end, &typeWord, &size, &align, key, 0,
                                      STMT_MODE_STATEMENT, 0, 0, &bodyRead);
    (void)rec;
    return p > pos ? p : q + 5;
}

static int is_named_cast(int id)
{
    return id == QV_KEYWORD_const_cast || id == QV_KEYWORD_dynamic_cast || id == QV_KEYWORD_reinterpret_cast ||
           id == QV_KEYWORD_static_cast;
}

/* Builds the types of the parameter that starts at start when it has
 * dimensions or a parenthesised declarator (at p), so that array
 * parameters get their decayed types; nothing is reported and no state is
 * kept but the type records and the rewritten dimensions. */
static void build_parameter_type(QVPP *edt, unsigned char *tokens, int start, int p, int end)
{
    int savedLine = edt->lineNo, savedWarn = edt->nowr_warn, savedErr = edt->lineErr;
    unsigned char savedPos = edt->temp_posFlag;
    edt->nowr_warn = 2;
    edt->temp_posFlag = 1;
    QV_VAR_ATTR type;
    memset(&type, 0, sizeof type);
    int q = start;
    int kind = QV_compile_get_const_var(edt, tokens, &q, end, &type, 1);
    if (kind != QV_EXPIS_noval && type.varType == QV_VAR_typedef && q <= p) {
        unsigned char uu;
        q = parse_ptr_operators(edt, tokens, q, end, &type, &uu, PTROPS_NO_LIST, 0);
        int r = sget_nextchar_fast(edt, tokens, q, end, &uu);
        if (uu == QV_HEAD_BYTE_VARIABLE)
            r = sget_nextchar_fast(edt, tokens, r + 5, end, &uu);
        if (r == p && (tokens[r] == '[' || tokens[r] == '(')) {
            int d = r;
            parse_declarator(edt, tokens, &d, end, &type, NULL);
        }
    }
    edt->temp_posFlag = savedPos;
    edt->nowr_warn = savedWarn;
    edt->lineErr = savedErr;
    edt->lineNo = savedLine;
}

/* A typedef name of an array type used as a parameter type: its
 * one-subscript type is made now. */
static void ensure_subarray(QVPP *edt, int id)
{
    int rec = lk_binding(edt, id);
    int vp = id;
    if (!rec)
        rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
    if (!lk_record_ok(edt, rec) || lk_kind(edt, rec) != QV_VAR_typedef || lk_base(edt, rec) != QV_VAR_array ||
        QV_var_head(edt, rec)->stars != 0)
        return;
    QV_VAR_ATTR tmp;
    memset(&tmp, 0, sizeof tmp);
    make_subarray_type(edt, NULL, QV_get_ArrayPos(edt, rec), &tmp, 1);
}

int template_arguments_state(QVPP *edt, unsigned char *tokens, int p, int end)
{
    int depth = 0, state = TEMPLATE_ARGS_CONCRETE;
    for (int q = p; q < end;) {
        unsigned char c = tokens[q];
        int n = precode_token_size(tokens + q);
        if (n <= 0 || q + n > end)
            return TEMPLATE_ARGS_UNDECLARED;
        if (c == '<' || c == '(' || c == '[') {
            depth++;
        } else if (c == '>' || c == ')' || c == ']') {
            if (--depth <= 0)
                return state;
        } else if (c == ';' || c == '{' || c == '}') {
            return TEMPLATE_ARGS_UNDECLARED;
        } else if (c == QV_HEAD_BYTE_VARIABLE) {
            int id = id_at(edt, tokens, q, end);
            if (id > 0 && id < QV_KEYW_BASE) {
                int vp = id;
                int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                int k = vp != QV_KEYW_hasName_noDef && vp != QV_KEYW_noName && lk_record_ok(edt, rec)
                            ? lk_kind(edt, rec) : -1;
                if (k == QV_VAR_typename || k == QV_VAR_mac || k == QV_VAR_pos)
                    return TEMPLATE_ARGS_PARAMETER;
                if (k < 0)
                    state = TEMPLATE_ARGS_UNDECLARED;
            }
        }
        q += n;
    }
    return TEMPLATE_ARGS_UNDECLARED;
}

/* Walks a group from p at the given depth of brackets of any kind: the
 * closing byte that ends it, 0 at the end of the text, -1 when it nests
 * deeper than limit. Counts nothing and applies no mark. */
static int group_closer(const unsigned char *tokens, int p, int end, int depth, int limit)
{
    while (p < end) {
        int c = tokens[p];
        if (c < QV_HEAD_BYTE_END) {
            int n = precode_token_size(tokens + p);
            p += n > 0 ? n : 1;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            if (++depth > limit)
                return -1;
        } else if ((c == ')' || c == ']' || c == '}') && --depth <= 0) {
            return c;
        }
        p++;
    }
    return 0;
}

/* The record id names where the scan stands (a namespace's own template
 * before a global one of the same name), 0 when none. */
static int scoped_binding(QVPP *edt, int id)
{
    int vp = id;
    int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
    if (vp == QV_KEYW_hasName_noDef || vp == QV_KEYW_noName || !lk_record_ok(edt, rec))
        return 0;
    return rec;
}

/* The end of the `::name` steps at p (p when there are none). */
static int qualified_tail(QVPP *edt, unsigned char *tokens, int p, int end)
{
    unsigned char uu = 0;
    for (int guard = 0; guard < 32; guard++) {
        int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
        if (!(q + 1 < end && tokens[q] == ':' && tokens[q + 1] == ':'))
            break;
        int r = sget_nextchar_fast(edt, tokens, q + 2, end, &uu);
        if (r + 5 > end || (tokens[r] != QV_HEAD_BYTE_VARIABLE && tokens[r] != QV_HEAD_BYTE_parapos))
            break;
        p = r + 5;
    }
    return p;
}

/* A class template-id in a scanned group, the template's record rec, the
 * name's token at p (name its id) and the `<` at open. The instance is
 * declared (made only when it already exists). The scan also passes
 * templates' own texts, whose arguments name their parameters: those
 * template-ids are left to the instances. A complete instance replaces the
 * span; the position behind it is returned then, else p. */
static int scan_template_id(QVPP *edt, unsigned char *tokens, int p, int open, int end, int rec,
                            int name)
{
    if (edt->temp_no_create == NO_CREATE_TEMPLATE_TEXT)
        return p;
    if (!rec || lk_kind(edt, rec) != QV_VAR_template ||
        QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) != TEMP_IS_CLASS)
        return p;
    unsigned char savedNoCreate = edt->temp_no_create;
    int savedLine = edt->lineNo;
    edt->temp_no_create = 1;
    int ip = open;
    int errors = edt->lineErr;
    int tried = template_arguments_state(edt, tokens, open, end) == TEMPLATE_ARGS_CONCRETE;
    int inst = tried ? instantiate_template(edt, tokens, &ip, end, rec, &name, 0, 0) : 0;
    edt->temp_no_create = savedNoCreate;
    edt->lineNo = savedLine;
    int passed = tried && ip > open && ip <= end;
    int failed = passed && !lk_record_ok(edt, inst);
    /* A list that reported a diagnostic is not read again: neither the
     * template-ids nested in it (each would be tried once more, one token
     * further) nor, when an instance came of it, the declaration itself. */
    int reported = passed && edt->lineErr != errors && ip > p + 5;
    if (!failed && !reported &&
        (!lk_record_ok(edt, inst) || QV_VAR_FIELD(edt, inst, VAR_EDGEpos, unsigned char) == 0 ||
         ip <= p + 5 || ip > end))
        return p;
    /* Newline tokens only: operand bytes may hold the value 2. */
    int lines = 0;
    for (int k = p; k < ip;) {
        int n = precode_token_size(tokens + k);
        lines += tokens[k] == QV_HEAD_OA;
        k += n > 0 ? n : 1;
    }
    if (failed) {
        /* The refused list is passed whole: the template-ids nested in it
         * would each be refused again, once per level. A refusal already
         * reported stands as `int`, so that the statement does not report
         * it a second time; with `::` names behind it, the qualified name
         * stands as `int` where a name or a `(` follows (a declaration, a
         * functional cast) and as the value 0 elsewhere. */
        int stop = reported ? qualified_tail(edt, tokens, ip, end) : ip;
        for (int k = ip; k < stop;) {
            int n = precode_token_size(tokens + k);
            lines += tokens[k] == QV_HEAD_OA;
            k += n > 0 ? n : 1;
        }
        unsigned char uu = 0;
        int after = sget_nextchar_fast(edt, tokens, stop, end, &uu);
        unsigned char b = after < end ? tokens[after] : 0;
        int asType = stop == ip || b == QV_HEAD_BYTE_VARIABLE || b == QV_HEAD_BYTE_parapos || b == '(' ||
                     b == '*' || b == '&';
        int word = reported ? QV_hashFindA(edt->qv_hashptr, "int", 3) : 0;
        if (word > 0 && stop - p - lines >= 5) {
            replace_token_span(edt, tokens, p, stop, word, lines, 0);
            if (!asType) {
                tokens[p] = QV_HEAD_BYTE_INT;
                precode_put_i32(tokens + p + 1, 0);
            }
        }
        edt->lineNo += lines;
        return stop;
    }
    if (ip - p - lines >= 5)
        replace_token_span(edt, tokens, p, ip, inst, lines, 1);
    edt->lineNo += lines;
    return ip;
}

/* `N::M::X<args>` whose first name id (at p) is a namespace: the class
 * template-id at its end as in scan_template_id, the span from p. */
static int scan_qualified_template_id(QVPP *edt, unsigned char *tokens, int p, int end, int id)
{
    int ns = lk_binding(edt, id);
    if (!ns || (lk_kind(edt, ns) != QV_VAR_namespace && lk_kind(edt, ns) != QV_VAR_defspace))
        return p;
    /* Only the form `name (:: name)* <` is looked up. */
    unsigned char uu;
    int q = p + 5, names = 1;
    for (;;) {
        q = sget_nextchar_fast(edt, tokens, q, end, &uu);
        if (q + 1 < end && tokens[q] == ':' && tokens[q + 1] == ':') {
            q = sget_nextchar_fast(edt, tokens, q + 2, end, &uu);
            if (uu != QV_HEAD_BYTE_VARIABLE || id_at(edt, tokens, q, end) >= QV_KEYW_BASE ||
                id_at(edt, tokens, q, end) == 0 || ++names > 32)
                return p;
            q += 5;
            continue;
        }
        break;
    }
    if (names < 2 || q >= end || tokens[q] != '<')
        return p;
    int savedLine = edt->lineNo, savedWarn = edt->nowr_warn;
    edt->nowr_warn = 2;
    int r = p;
    unsigned char next = 0;
    int rec = resolve_qualified_name(edt, tokens, &r, end, &next, QNAME_NO_INSTANCE, 0);
    edt->nowr_warn = savedWarn;
    edt->lineNo = savedLine;
    if (rec <= 0 || !lk_record_ok(edt, rec))
        return p;
    int open = sget_nextchar_fast(edt, tokens, r, end, &uu);
    if (open != q)
        return p;
    return scan_template_id(edt, tokens, p, open, end, rec, lk_defining_name(edt, rec));
}

void scan_group_types(QVPP *edt, unsigned char *tokens, int *pos, int end, int groupKind)
{
    int open, close;
    group_bytes(groupKind, &open, &close);
    int startLine = edt->lineNo;
    int p = *pos;
    int depth = 1;
    int inner = 0;              /* other brackets inside a GROUP_TO_SEMICOLON scan */
    int declares = groupKind == GROUP_ANGLES ||
                   (groupKind == GROUP_PARENS && group_closer(tokens, p, end, 1, 0x7FFFFFFF) == ')');
    int paramStart = p;
    int tokensInParam = 0;
    int paramBuilt = 0;         /* the parameter's declarator was read once */
    for (int guard = 0; p < end && guard < SCAN_DEPTH_MAX * 64; guard++) {
        int c = tokens[p];
        if (c < QV_HEAD_BYTE_VARIABLE) {
            p = pass_token(edt, tokens, p, end);
            continue;
        }
        if (c == QV_HEAD_BYTE_VARIABLE) {
            int id = id_at(edt, tokens, p, end);
            if (id == 0) {
                p = end;
                break;
            }
            if (is_named_cast(id))
                return;
            if (declares && (id == QV_KEYWORD_class || id == QV_KEYWORD_struct || id == QV_KEYWORD_union ||
                             id == QV_KEYWORD_enum)) {
                p = declare_elaborated_name(edt, tokens, p + 5, end, id);
                tokensInParam++;
                continue;
            }
            if (id == QV_KEYWORD_decltype) {
                unsigned char uu;
                int q = sget_nextchar_fast(edt, tokens, p + 5, end, &uu);
                if (q < end && tokens[q] == '(') {
                    q++;
                    QV_compile_skip_source_code(edt, tokens, &q, end, 3, NULL);
                    p = q;
                } else {
                    p += 5;
                }
                tokensInParam++;
                continue;
            }
            unsigned char uu;
            int q = sget_nextchar_fast(edt, tokens, p + 5, end, &uu);
            if (id < QV_KEYW_BASE && groupKind == GROUP_PARENS && declares && depth == 1) {
                if (q < end && tokens[q] == '=') {
                    /* A default value: its tokens are not declarations. */
                    int r = q + 1;
                    skip_to_list_separator(edt, tokens, &r, end, ')');
                    p = r;
                    continue;
                }
                if (q < end && (tokens[q] == ')' || tokens[q] == ',' || uu == QV_HEAD_BYTE_VARIABLE))
                    ensure_subarray(edt, id);
            }
            if (id < QV_KEYW_BASE && q + 1 < end && tokens[q] == ':' && tokens[q + 1] == ':') {
                int rec = lk_binding(edt, id);
                if (rec && lk_kind(edt, rec) == QV_VAR_typedef && lk_base(edt, rec) >= QV_VAR_struct &&
                    lk_base(edt, rec) <= QV_VAR_class && QV_VAR_FIELD(edt, rec, VAR_EDGEpos, unsigned char) == 0)
                    complete_class_type(edt, rec);
            }
            if (id < QV_KEYW_BASE && q < end && tokens[q] == '<') {
                int r = scan_template_id(edt, tokens, p, q, end, scoped_binding(edt, id), id);
                if (r > p) {
                    p = r;
                    tokensInParam++;
                    continue;
                }
            }
            if (id < QV_KEYW_BASE && q + 1 < end && tokens[q] == ':' && tokens[q + 1] == ':') {
                /* `N::X<args>`: the instance is declared before the list
                 * is read, as for an unqualified template-id. */
                int r = scan_qualified_template_id(edt, tokens, p, end, id);
                if (r > p) {
                    p = r;
                    tokensInParam++;
                    continue;
                }
            }
            p += 5;
            tokensInParam++;
            continue;
        }
        if (c <= QV_HEAD_BYTE_CONNECT) {
            p = pass_token(edt, tokens, p, end);
            tokensInParam++;
            continue;
        }
        if (groupKind == GROUP_TO_SEMICOLON) {
            if (c == '(' || c == '[' || c == '{')
                inner++;
            else if ((c == ')' || c == ']' || c == '}') && inner > 0)
                inner--;
            else if (c == ';' && inner == 0) {
                *pos = p + 1;
                return;
            }
            p++;
            continue;
        }
        if (groupKind == GROUP_PARENS && declares && depth == 1 && tokensInParam > 0 && !paramBuilt &&
            (c == '[' || c == '(')) {
            /* Its first bracket: the whole declarator is read from there. */
            build_parameter_type(edt, tokens, paramStart, p, end);
            paramBuilt = 1;
        }
        if (c == open) {
            depth++;
        } else if (c == close) {
            if (--depth == 0) {
                *pos = p + 1;
                return;
            }
        } else if (groupKind == GROUP_PARENS && depth == 1 && c == ',') {
            paramStart = p + 1;
            tokensInParam = 0;
            paramBuilt = 0;
            p++;
            continue;
        }
        tokensInParam++;
        p++;
    }
    QV_compile_err(1075, edt, startLine, 0, 0, 0, startLine);
    *pos = end;
}

int group_nests_deeper(const unsigned char *tokens, int open, int end, int limit)
{
    return group_closer(tokens, open, end, 0, limit) < 0;
}

/* ------------------------------------------------------------------------
 * The next list separator
 */

/* Passes the bracketed group whose opening byte is at *p. */
static void pass_group(QVPP *edt, unsigned char *tokens, int *p, int end, int open, int close)
{
    int depth = 0;
    int q = *p;
    while (q < end) {
        int c = tokens[q];
        if (c < QV_HEAD_BYTE_END) {
            q = pass_token(edt, tokens, q, end);
            continue;
        }
        if (c == '{' && open != '{') {
            q++;
            scan_group_types(edt, tokens, &q, end, GROUP_BRACES);
            continue;
        }
        if (c == open)
            depth++;
        else if (c == close && --depth == 0) {
            *p = q + 1;
            return;
        }
        q++;
    }
    *p = end;
}

int skip_to_list_separator(QVPP *edt, unsigned char *tokens, int *pos, int end, int closing)
{
    int p = *pos;
    int afterName = 0;
    while (p < end) {
        int c = tokens[p];
        if (c < QV_HEAD_BYTE_END) {
            int name = c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
            if (c > QV_HEAD_SPACE && !(c >= QV_HEAD_BYTE_INCLUDE && c <= QV_HEAD_BYTE_LINE))
                afterName = name;
            p = pass_token(edt, tokens, p, end);
            continue;
        }
        if (c == ',' || c == closing) {
            *pos = p;
            return c;
        }
        if (c == '(') {
            pass_group(edt, tokens, &p, end, '(', ')');
        } else if (c == '[') {
            pass_group(edt, tokens, &p, end, '[', ']');
        } else if (c == '{') {
            p++;
            scan_group_types(edt, tokens, &p, end, GROUP_BRACES);
        } else if (c == '<' && afterName && !(p + 1 < end && (tokens[p + 1] == '<' || tokens[p + 1] == '='))) {
            int savedLine = edt->lineNo;
            int r = p + 1;
            unsigned char stop = 0;
            QV_compile_skip_source_code(edt, tokens, &r, end, 2, &stop);
            int k = r;
            while (k > p + 1 && tokens[k - 1] <= QV_HEAD_SPACE)
                k--;
            if (stop != 0xFF && r <= end && k > p + 1 && tokens[k - 1] == '>') {
                p = r;
            } else {
                edt->lineNo = savedLine;
                p++;
            }
        } else {
            p++;
        }
        afterName = 0;
    }
    *pos = end;
    return 0;
}
