/* member_definitions.cpp - out-of-class definitions of members of class
 * templates that are kept as text until an instance is made: static data
 * members (`template<class T> int A<T>::n = 0;`), nested classes, and the
 * members of an explicit specialization (`template<> int A<int>::n = 1;`).
 *
 * Each definition becomes one TEMP_STATICV row in the arg_defPtr pool, put
 * at the head of its template's list (headed by VAR_tempDefaultPos of the
 * template's first parameter record). The pool is stored in the state
 * snapshot, so a row holds positions only: its text is a SRCMEM row. In
 * that text the template-id naming the class (`A<T>`) is folded into one
 * name token, the newlines of the span kept.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup.h"

// Turns one out-of-class member definition into a stored row that can be read back later by its
// pool offset. compile_member_definition makes a single forward pass over the tokens: it finds the
// qualifier with a template argument list, resolves it to a template record, reads the member's
// name and finds where the text ends. Only then does it fold the qualifier, check the parameters
// and store the row, because the earlier steps still read the original argument list. The row is
// linked last, so a failure before that leaves the template's list as it was.
// read_member_definition is the way back from an offset to a row.
enum {
    LOC_QUALIFIER = 34131,
    LOC_MEMBER_END = 34132,
    LOC_COUNT = 34133,
    LOC_ORDER = 34134,
    LOC_POOL = 34135
};

static int is_name_token(unsigned char c)
{
    return c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
}

/* Index (0-based) of the definition's parameter named nameId, -1 when none. */
static int parameter_index(QVPP *edt, int nameId, int params, int count)
{
    // The parameter records lie one after another at a fixed stride, so parameter 2 is at params +
    // 2 * TEMP_PARAM_RECORD_SIZE. The result is 0-based, while the tempMac index used further down
    // is 1-based.
    for (int i = 0; i < count; i++)
        if (QV_PARA_NAME(edt, params + i * TEMP_PARAM_RECORD_SIZE) == nameId)
            return i;
    return -1;
}

// The id of the innermost name when id stands for a qualified one; any other id comes back
// unchanged.
static int last_name_component(QVPP *edt, int id)
{
    if (id <= 0 || id >= QV_INNER_BASE || !edt->qv_hashptr || id >= edt->qv_hashptr->used)
        return id;
    int len = QV_hashGetNamelen(edt->qv_hashptr, id);
    const int *w = (const int *)QV_hashGetNamestrA(edt->qv_hashptr, id);
    // A qualified name is stored as ints: a count, then that many component ids. The length has to
    // agree with the count, which tells it from ordinary text: 12 bytes with w[0] = 2 fit 4 * (2 +
    // 1), and w[2] is returned.
    if (w && len >= 8 && len % 4 == 0 && w[0] >= 1 && w[0] < NS_DEEP && 4 * (w[0] + 1) == len)
        return w[w[0]];
    return id;
}

/* Behind the tokens up to a `;` or a body at depth 0, from p; the `{` of a
 * body in *brace (-1 when a `;` came first). */
static int to_body_or_semicolon(QVPP *edt, unsigned char *t, int p, int end, int *brace)
{
    unsigned char c;
    *brace = -1;
    for (int guard = 0; guard < 1000000 && p < end; guard++) {
        p = cls_next(edt, t, p, end, &c);
        if (p >= end)
            return end;
        if (c == ';')
            return p + 1;
        if (c == '{') {
            *brace = p;
            return p;
        }
        // Groups are passed whole, so a `;` or `{` inside parentheses, brackets or an argument
        // list does not end the search.
        if (c == '(' || c == '[' || c == '<')
            p = cls_skip_group(edt, t, p, end);
        else
            p += cls_token_size(t, p, end);
    }
    return end;
}

// The scan starts just inside the `{` at brace; the position it leaves is used by the callers as
// the end of the body.
static int skip_braces(QVPP *edt, unsigned char *t, int brace, int end)
{
    int g = brace + 1;
    scan_template_text(edt, t, &g, end);
    return g;
}

// Copies the row at offset out of the pool; 0 when there is none. Offset 0 means "no row" and also
// ends a list. The caller gets its own copy, which does not depend on where the pool lies
// afterwards.
int read_member_definition(QVPP *edt, int offset, TEMP_STATICV *row)
{
    // The sum is made in long long so that a large offset cannot wrap around and pass the bounds
    // check.
    if (offset <= 0 || !edt->arg_defPtr || (long long)offset + (long long)sizeof *row > edt->arg_defCnt)
        return 0;
    memcpy(row, edt->arg_defPtr + offset, sizeof *row);
    return 1;
}

// Every return moves *pos past the definition, so the caller can go on behind it. The result is 1
// when a row was stored, and also when a parameter mismatch was reported and no row was made; it
// is 0 when the qualifier, the end of the text or the storage failed.
int compile_member_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int textStart,
                              int params, int paramCount, int defFlag, int tempType)
{
    unsigned char c;
    // Line and file are taken on entry, since the row records where the definition began and
    // edt->lineNo may move during the scan.
    int line = edt->lineNo;
    int file = edt->qv_headCurrentNo;
    int p = textStart;
    int classKey = 0;
    int qualStart = -1, lt = -1, qualEnd = -1, rec = 0;
    /* The definition's own parameters lie behind the gap: names are looked
     * up in front of it. */
    int gapBase = params > TEMP_PARAM_GAP_BYTES ? params - TEMP_PARAM_GAP_BYTES : 0;

    /* The qualified name, past the declaration's type words. */
    for (int guard = 0; guard < 4096; guard++) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end || c == 0)
            break;
        if (cls_is_scope(tokens, p, end)) {
            p += 2;
            continue;
        }
        if (c == '*' || c == '&') {
            p++;
            continue;
        }
        if (!is_name_token(c))
            break;
        int id = cls_token_id(edt, tokens, p, end);
        if (id == QV_KEYWORD_template) {
            /* The inner list of a member template. */
            int q = cls_next(edt, tokens, p + 5, end, &c);
            p = c == '<' ? cls_skip_group(edt, tokens, q, end) : q;
            continue;
        }
        if (cls_is_keyword(id)) {
            if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct || id == QV_KEYWORD_union)
                classKey = 1;
            // An operator name met before any `A<...>::` leaves qualStart at -1, which is reported
            // below as a syntax error.
            if (id == QV_KEYWORD_operator)
                break;
            p += 5;
            continue;
        }
        int nm = template_token_name(edt, tokens, p, end);
        int q = cls_next(edt, tokens, p + 5, end, &c);
        // A name such as T in `T::type` is one of the definition's own parameters. It is not
        // looked up, because lookup starts in front of the gap and these records lie behind it.
        int isParam = parameter_index(edt, nm, params, paramCount) >= 0;
        if (c == '<') {
            int r0 = isParam ? 0 : template_lookup(edt, nm, QV_SEARCH_ALL, gapBase);
            int g = cls_skip_group(edt, tokens, q, end);
            if (!isParam && !(cls_record_ok(edt, r0) && cls_kind(edt, r0) == QV_VAR_template)) {
                QV_compile_err(2988, edt, nm, LOC_QUALIFIER, 0, 0, QV_LINE_ERR);
                *pos = cls_skip_declaration(edt, tokens, g, end);
                return 0;
            }
            int r = cls_peek(edt, tokens, g, end, &c);
            // Only an argument list followed by `::` names the class. In `B<T> A<T>::n`, B<T> is
            // passed as part of the type and A<T> becomes the qualifier. The span ends before the
            // `::`.
            if (!isParam && cls_is_scope(tokens, r, end)) {
                qualStart = p;
                lt = q;
                qualEnd = g;
                rec = r0;
                p = r + 2;
                break;
            }
            p = g;
            continue;
        }
        if (cls_is_scope(tokens, q, end)) {
            if (!isParam) {
                int r0 = template_lookup(edt, nm, QV_SEARCH_ALL, gapBase);
                if (!r0) {
                    QV_compile_err(2653, edt, QV_KEYW_hasName_noDef, nm, LOC_QUALIFIER, 0, QV_LINE_ERR);
                    *pos = cls_skip_declaration(edt, tokens, q, end);
                    return 0;
                }
                // A plain name before `::` has to be a class or a namespace; it is passed, and the
                // search for the template qualifier goes on.
                int isClass = cls_kind(edt, r0) == QV_VAR_typedef && cls_class_of(edt, r0);
                if (!isClass && cls_kind(edt, r0) != QV_VAR_namespace) {
                    QV_compile_err(2825, edt, r0, LOC_QUALIFIER, 0, 0, QV_LINE_ERR);
                    *pos = cls_skip_declaration(edt, tokens, q, end);
                    return 0;
                }
            }
            p = q + 2;
            continue;
        }
        p = q;
    }
    if (qualStart < 0) {
        int r = cls_peek(edt, tokens, p, end, &c);
        // A byte of 31 or less is no printable character, so the message names `;` in its place.
        QV_compile_err(2059, edt, 0, 0, c > 31 ? c : ';', LOC_MEMBER_END, QV_LINE_ERR);
        *pos = cls_skip_declaration(edt, tokens, r, end);
        return 0;
    }

    /* The template and the record the definition belongs to. */
    int chainCount = 0;
    int primary = find_primary_template(edt, rec, &chainCount);
    if (!primary) {
        QV_compile_err(2988, edt, template_token_name(edt, tokens, qualStart, end), LOC_QUALIFIER, 0, 0,
                       QV_LINE_ERR);
        *pos = cls_skip_declaration(edt, tokens, qualEnd, end);
        return 0;
    }
    // One block holds two arrays: the arguments as written, and from `chosen` on a working copy
    // for the specialization search. Freeing args releases both.
    ARGDATA *args = (ARGDATA *)calloc(2 * QV_TMP_PARA_NUM, sizeof(ARGDATA));
    if (!args) {
        QV_compile_err(1111, edt, LOC_POOL, 0, 0, 0, QV_LINE_ERR);
        *pos = cls_skip_declaration(edt, tokens, qualEnd, end);
        return 0;
    }
    ARGDATA *chosen = args + QV_TMP_PARA_NUM;
    int ap = lt;
    int savedLine = edt->lineNo;
    int errorsBefore = edt->lineErr;
    int n = parse_template_args(edt, tokens, &ap, end, args, QV_TMP_PARA_NUM, primary, params,
                                paramCount, primary, NULL);
    // The argument list has been walked once already by the scan above, so the line is put back
    // after this second reading.
    edt->lineNo = savedLine;
    // A negative count would turn into a huge size in the memcpy below.
    if (n < 0)
        n = 0;
    int selected = primary;
    int instance = 0;
    // An explicit specialization belongs to one instance, named from its arguments, and no partial
    // specialization is searched for it.
    if (defFlag == 1) {
        int shortName = 0;
        instance = make_instance_name(edt, QV_PARA_NAME(edt, primary), args, n,
                                      QV_VAR_FIELD(edt, primary, VAR_STRUCTParentpos, int), &shortName,
                                      0, NULL, 0);
    } else if (chainCount > 1) {
        // The search gets copies of the arguments and their count, so args and n stay as written
        // for the order check below.
        memcpy(chosen, args, sizeof(ARGDATA) * (size_t)n);
        int cn = n;
        int s = select_partial_specialization(edt, tokens, primary, chainCount, rec, chosen, &cn,
                                              params);
        // Without a valid match the definition stays with the primary template.
        if (cls_record_ok(edt, s))
            selected = s;
    }

    /* `::` and the member's name (nested qualifiers passed). */
    int memberPos = -1, memberId = 0;
    // Each round overwrites memberPos and memberId, so the last name wins: for `A<T>::B::n` the
    // first round records B, the second n.
    for (int guard = 0; guard < 64; guard++) {
        int q = cls_next(edt, tokens, p, end, &c);
        if (c == '~') {
            int r = cls_next(edt, tokens, q + 1, end, &c);
            if (!is_name_token(c))
                break;
            memberPos = q;
            // All destructors get the same fixed id, whatever name follows the `~`; memberPos
            // points at the `~` itself.
            memberId = QV_KEYW_DESTRUCTOR;
            p = r + 5;
            break;
        }
        if (!is_name_token(c))
            break;
        int id = cls_token_id(edt, tokens, q, end);
        if (id == QV_KEYWORD_operator) {
            memberPos = q;
            int r = q + 5;
            int op = parse_operator_name(edt, tokens, &r, end, 0, &c, OPNAME_TOKEN_ONLY);
            memberId = op > 0 ? op : QV_KEYW_noName;
            p = r;
            break;
        }
        memberPos = q;
        memberId = template_token_name(edt, tokens, q, end);
        int r = cls_next(edt, tokens, q + 5, end, &c);
        if (c == '<') {
            int g = cls_skip_group(edt, tokens, r, end);
            int s = cls_peek(edt, tokens, g, end, &c);
            if (cls_is_scope(tokens, s, end)) {
                p = s + 2;
                continue;
            }
            p = g;
            break;
        }
        if (cls_is_scope(tokens, r, end)) {
            p = r + 2;
            continue;
        }
        p = q + 5;
        break;
    }

    /* The end of the definition. */
    int q = cls_next(edt, tokens, p, end, &c);
    int textEnd = -1;
    if (classKey) {
        int brace = -1;
        int r = to_body_or_semicolon(edt, tokens, q, end, &brace);
        if (brace < 0) {
            QV_compile_err(2059, edt, 0, 0, ';', LOC_MEMBER_END, QV_LINE_ERR);
            free(args);
            *pos = r;
            return 0;
        }
        textEnd = skip_braces(edt, tokens, brace, end);
        int s = cls_peek(edt, tokens, textEnd, end, &c);
        // The `;` behind the class body is taken into the text when present.
        if (c == ';')
            textEnd = s + 1;
    } else if (c == '{') {
        textEnd = skip_braces(edt, tokens, q, end);
    } else if (c == ';') {
        textEnd = q + 1;
    } else if (c == '=') {
        int r = cls_next(edt, tokens, q + 1, end, &c);
        // `= { 1, 2 };` is ended by its closing brace and an optional `;`, any other initializer
        // by the end of the declaration.
        if (c == '{') {
            r = skip_braces(edt, tokens, r, end);
            r = cls_next(edt, tokens, r, end, &c);
            textEnd = c == ';' ? r + 1 : r;
        } else {
            textEnd = cls_skip_declaration(edt, tokens, q + 1, end);
        }
    } else if (c == '(') {
        int brace = -1;
        // The first group may be an initializer, `n(0);`, or a parameter list, `f(int) {...}`.
        // What comes first behind it, `;` or `{`, decides where the text ends.
        int r = to_body_or_semicolon(edt, tokens, cls_skip_group(edt, tokens, q, end), end, &brace);
        textEnd = brace >= 0 ? skip_braces(edt, tokens, brace, end) : r;
    } else {
        QV_compile_err(2059, edt, 0, 0, c > 31 ? c : ';', LOC_MEMBER_END, QV_LINE_ERR);
        free(args);
        *pos = cls_skip_declaration(edt, tokens, q, end);
        return 0;
    }
    *pos = textEnd;

    /* The template-id naming the class becomes one name token. */
    int className = defFlag == 1 && instance > 0 ? instance : QV_PARA_NAME(edt, primary);
    // The fold has to wait until parse_template_args has read the list at lt. It is done in place
    // and must keep the span's length, because memberPos and textEnd are used unchanged below.
    replace_token_span(edt, tokens, qualStart, qualEnd, className,
                       template_newlines(tokens, qualStart, qualEnd), 0);

    /* The parameters against the template's. */
    int templateCount = QV_VAR_FIELD(edt, selected, VAR_TypeNumPos, unsigned char);
    if (paramCount > TEMP_STATICV_NAMES) {
        /* A row keeps the names of 128 parameters; the argument list may
         * have said so already. */
        if (edt->lineErr == errorsBefore)
            QV_compile_err(2977, edt, selected, paramCount, TEMP_STATICV_NAMES, LOC_COUNT, QV_LINE_ERR);
        free(args);
        return 1;
    }
    // An empty `template<>` list is not compared. Otherwise two parameters for a one-parameter
    // template give C2977, and one for a two-parameter template gives C2976.
    if (paramCount > 0 && paramCount != templateCount) {
        QV_compile_err(paramCount > templateCount ? 2977 : 2976, edt, selected, paramCount,
                       templateCount, LOC_COUNT, QV_LINE_ERR);
        free(args);
        return 1;
    }
    int ordinal = 0;
    // Only the primary template needs its parameters in declared order; a partial specialization
    // may use them in another order or inside larger types such as `T*`.
    if (selected == primary) {
        for (int i = 0; i < n && i < templateCount; i++) {
            if (args[i].atrv.varType != QV_VAR_mac)
                continue;
            int index = (unsigned char)args[i].atrv.tempMac;
            int own = params + ordinal * TEMP_PARAM_RECORD_SIZE;
            int theirs = primary + VAR_HEAD_SIZE + i * TEMP_PARAM_RECORD_SIZE;
            // ordinal counts the parameters matched so far. With `template<class T, class U> int
            // A<U, T>::n`, the first argument has index 2 where 0 + 1 is expected, so C3860 is
            // reported.
            if (index != ordinal + 1) {
                // The index is checked before it selects a record; outside 1..paramCount the
                // message gets 0 as the name.
                int written = index >= 1 && index <= paramCount
                            ? QV_PARA_NAME(edt, params + (index - 1) * TEMP_PARAM_RECORD_SIZE) : 0;
                QV_compile_err(3860, edt, selected, written, QV_PARA_NAME(edt, own), LOC_ORDER,
                               QV_LINE_ERR);
                free(args);
                return 1;
            }
            int ownType = cls_kind(edt, own) == QV_VAR_typename;
            int theirType = cls_kind(edt, theirs) == QV_VAR_typename;
            // A type parameter cannot stand where the template declares a value parameter, or the
            // other way round.
            if (ownType != theirType) {
                QV_compile_err(2923, edt, selected, QV_PARA_NAME(edt, own),
                               QV_PARA_NAME(edt, theirs), LOC_ORDER, QV_LINE_ERR);
                free(args);
                return 1;
            }
            ordinal++;
        }
    }
    free(args);

    /* The row. */
    TEMP_STATICV *row = (TEMP_STATICV *)calloc(1, sizeof(TEMP_STATICV));
    if (!row) {
        QV_compile_err(1111, edt, LOC_POOL, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int first = selected + VAR_HEAD_SIZE;
    // The list head is kept in the first parameter record. A selected record too short to hold one
    // has no list, and the row is then stored without being linked.
    int hasList = EXDATlen(edt, selected) >= TEMP_PARAM_RECORD_SIZE;
    // The old head becomes this row's successor, so the newest definition comes first in the list.
    row->lastpos = hasList ? QV_VAR_FIELD(edt, first, VAR_tempDefaultPos, int) : 0;
    // The text is stored after the fold and so contains the single class name token. Positions in
    // the row count from its start: with textStart 100, a member at 140 is kept as 40.
    row->srcdat = store_template_text(edt, tokens + textStart, textEnd - textStart);
    row->ipos = memberPos >= 0 ? memberPos - textStart : 0;
    row->len = textEnd - textStart;
    row->eleName = defFlag == 1 && instance > 0 ? instance
                 : last_name_component(edt, QV_PARA_NAME(edt, primary));
    row->eleParapos = selected;
    row->tabnum = defFlag == 1 ? 0 : paramCount;
    row->tempType = tempType;
    row->last_using_nsPos = edt->last_using_nsPos;
    row->lineNo = line;
    row->fileNo = file;
    int renamed = 0;
    for (int i = 0; i < paramCount && i < templateCount; i++) {
        row->varbuf[i] = QV_PARA_NAME(edt, params + i * TEMP_PARAM_RECORD_SIZE);
        row->oribuf[i] = QV_PARA_NAME(edt, first + i * TEMP_PARAM_RECORD_SIZE);
        // For `template<class U> int A<U>::n` on a template declared with T, varbuf holds U and
        // oribuf T, so the row is marked as renamed.
        if (row->varbuf[i] != row->oribuf[i])
            renamed = 1;
    }
    // A count of 0 says that no names differ, even though both name arrays are filled.
    row->varCnt = renamed ? row->tabnum : 0;
    row->varpos = memberId;
    row->namepos = qualStart - textStart;
    row->temp_defFlag = defFlag;
    int at = cls_pool_append(edt, (const unsigned char *)row, (int)sizeof *row, NULL, 0, LOC_POOL);
    free(row);
    if (at <= 0)
        return 0;
    // The head is changed only once the row is in the pool; after a failed append the list still
    // starts at its old row.
    if (hasList)
        QV_VAR_FIELD(edt, selected + VAR_HEAD_SIZE, VAR_tempDefaultPos, int) = at;
    return 1;
}
