/* template_support.cpp - small services that template work and local
 * classes share: stored token texts, the class qualifiers of a record as
 * pre-code, lookup in the scope that a local class or an instance text is
 * compiled from, and the look-ahead that tells a declarator from an
 * expression after a type name.
 *
 * Stored texts are SRCMEM rows that live until the end of the compilation;
 * a row owns its bytes when it was made from a copy or handed a block
 * (flag 0), or borrows the compilation's pre-code (flag 1, set when the row
 * is made, so that no path can hand pre-code to free).
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"

// Appends token texts as rows to a growing table on the compiler state, writes the `A::B::` prefix
// of a nested class, and probes names and tokens with temporary changes to that same state. The
// three store functions end in one append and hand back a row index, which stays usable when the
// table moves, whereas a row pointer does not. The lookup, the look-ahead and the brace scan save
// the state they change and put it back before returning, so a new early exit must come after the
// restore.
enum { LOC_QUALIFIER_TEXT = 33301 };

// Returns the index of the new row, or -1 with the row count unchanged. With bytes given, they are
// copied and block is ignored; with bytes NULL, the row takes block itself as its text.
int store_token_text(QVPP *edt, void *block, int length, const unsigned char *bytes)
{
    if (length < 0)
        return -1;
    if (edt->template_srccnt + 1 > edt->template_srclen &&
        !QV_growRealloc(&edt->template_srcPointer, edt->template_srccnt, &edt->template_srclen, 128,
                        (int)sizeof(SRCMEM), 128))
        return -1;
    unsigned char *text = (unsigned char *)block;
    if (bytes) {
        text = (unsigned char *)malloc((size_t)length + 1);
        if (!text)
            return -1;
        memcpy(text, bytes, (size_t)length);
        text[length] = 0;
    }
    // Taken only after the growth above, because growing can move the table.
    SRCMEM *row = &edt->template_srcPointer[edt->template_srccnt];
    row->buf = text;
    row->len = length;
    row->flag = 0;
    return edt->template_srccnt++;
}

int store_borrowed_token_text(QVPP *edt, const unsigned char *text, int length)
{
    int row = store_token_text(edt, (void *)text, length, NULL);
    // The append sets flag 0, so the borrowed mark has to follow it; on -1 there is no row to
    // mark.
    if (row >= 0)
        edt->template_srcPointer[row].flag = SRCMEM_BORROWED;
    return row;
}

int store_template_text(QVPP *edt, const unsigned char *text, int length)
{
    if (edt->templateCnt == 0 && !edt->is_compiling_qv_header)
        return store_borrowed_token_text(edt, text, length);
    return store_token_text(edt, NULL, length, text);
}

void write_class_qualifier_tokens(QVPP *edt, unsigned char **text, int *length, int *capacity,
                                  int classRecord)
{
    int chain[64];
    int n = 0;
    // Does nothing for an invalid record, so the text stays as the caller left it.
    if (!cls_record_ok(edt, classRecord))
        return;
    /* Qualifiers end at an enclosing instance, whose name is qualified. */
    int levels = count_enclosing_classes(edt, classRecord);
    // The walk goes from the innermost parent outwards and the loop below writes it backwards: for
    // C inside B inside A, chain holds B, A and the text becomes `A::B::`.
    for (int c = QV_Get_STRUCT_parent(edt, classRecord); cls_record_ok(edt, c) && n < 64 && n < levels;
         c = QV_VAR_FIELD(edt, c, VAR_STRUCTParentpos, int))
        chain[n++] = c;
    while (n-- > 0) {
        int name = QV_GET_PARA_NAME(edt, chain[n]);
        if (name <= 0)
            continue;
        // One qualifier takes 7 bytes: head byte, four-byte name id and two colons. The zeroed
        // tail needs room too but is never counted in *length. Growth doubles, with a floor of
        // length + 64: capacity 20 and length 18 give 82, not 40.
        if (*length + 7 + QV_PRECODE_TAIL > *capacity) {
            int grown = *capacity * 2 > *length + 64 ? *capacity * 2 : *length + 64;
            unsigned char *moved = (unsigned char *)realloc(*text, (size_t)grown);
            if (!moved) {
                // A failed realloc leaves the old block valid, so the caller keeps the qualifiers
                // written so far.
                QV_compile_err(1111, edt, LOC_QUALIFIER_TEXT, 0, 0, 0, QV_LINE_ERR);
                return;
            }
            *text = moved;
            *capacity = grown;
        }
        unsigned char *p = *text + *length;
        p[0] = QV_HEAD_BYTE_VARIABLE;
        precode_put_i32(p + 1, name);
        p[5] = ':';
        p[6] = ':';
        *length += 7;
        memset(*text + *length, 0, QV_PRECODE_TAIL);
    }
}

// nameId is both input and output: it receives the position found, or QV_KEYW_hasName_noDef when
// no template scope is set. A name that is found but is no class record still updates nameId,
// while the result is 0.
int lookup_in_template_scope(QVPP *edt, int *record, int *nameId)
{
    int found = 0;
    if (edt->curent_temp_stable_cnt > 0 && nameId) {
        int savedCnt = edt->qv_stable_cnt, savedLayer = edt->qv_layer;
        // The search reads the symbol count and layer from the shared state, so both are swapped
        // for the call and restored right after it.
        edt->qv_stable_cnt = edt->curent_temp_stable_cnt;
        edt->qv_layer = edt->qv_cur_layer;
        int varpos = *nameId;
        int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
        edt->qv_stable_cnt = savedCnt;
        edt->qv_layer = savedLayer;
        if (!cls_not_found(varpos) && cls_record_ok(edt, rec))
            found = rec;
        *nameId = varpos;
    } else if (nameId) {
        *nameId = QV_KEYW_hasName_noDef;
    }
    if (record)
        *record = found;
    return found;
}

int is_parenthesized_constant(QVPP *edt, unsigned char *tokens, int open, int end)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int warn = edt->nowr_warn, errors = edt->lineErr;
    edt->nowr_warn = 1;
    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    int q = open + 1;
    int kind = QV_compile_get_const_var(edt, tokens, &q, end, &attr, 0);
    unsigned char c;
    cls_next(edt, tokens, q, end, &c);
    // Must be compared before the error count is reset, or a failed trial parse would look
    // successful.
    int clean = edt->lineErr == errors;
    edt->lineErr = errors;
    edt->nowr_warn = warn;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    if (!clean)
        return 0;
    // A type after `(` is enough, as in `(int x)`; a constant must also be followed directly by
    // `)`, as in `(5)`.
    return attr.varType == QV_VAR_typedef || (kind == QV_EXPIS_const && c == ')');
}

// Expects pos behind the type name. For `*A<int>::f(5)` it skips the star, passes `A<int>::`,
// takes f as the name and lets the parenthesis probe decide, giving 1.
int is_declarator_ahead(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    unsigned char c;
    int result = 0;
    int p = cls_next(edt, tokens, pos, end, &c);
    while (c == '*')
        p = cls_next(edt, tokens, p + 1, end, &c);
    if (c == '&')
        p = cls_next(edt, tokens, p + (p + 1 < end && tokens[p + 1] == '&' ? 2 : 1), end, &c);
    int named = 0;
    for (int guard = 0; guard < 64 && p < end; guard++) {
        if (c != QV_HEAD_BYTE_VARIABLE || cls_is_keyword(cls_token_id(edt, tokens, p, end)))
            break;
        named = 1;
        p = cls_next(edt, tokens, p + 5, end, &c);
        if (c == '<') {
            p = cls_next(edt, tokens, cls_skip_group(edt, tokens, p, end), end, &c);
        }
        if (!cls_is_scope(tokens, p, end))
            break;
        p = cls_next(edt, tokens, p + 2, end, &c);
        // A scope operator needs another name behind it, so text ending in `A::` does not count as
        // named.
        named = 0;
    }
    if (named && p < end) {
        if (c == '*')
            result = 1;
        else if (c == '(')
            result = is_parenthesized_constant(edt, tokens, p, end);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return result;
}

// Moves *pos past a `<...>` or `(...)` group; before any other token it stays where it was.
void skip_template_argument_list(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    if (!tokens || !pos)
        return;
    unsigned char c;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    /* An argument list ends by its own rules (`>=` stays inside). */
    if (c == '<') {
        parse_template_args(edt, tokens, pos, end, NULL, 0, 0, 0, 0, 0, NULL);
        return;
    }
    if (c == '(') {
        cls_next(edt, tokens, *pos, end, &c);
        *pos = cls_skip_group(edt, tokens, p, end);
    }
}

void scan_template_text(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char saved = edt->temp_no_create;
    edt->temp_no_create = NO_CREATE_TEMPLATE_TEXT;
    scan_group_types(edt, tokens, pos, end, GROUP_BRACES);
    // Restores the previous mode instead of clearing it, so a scan started inside another keeps
    // the outer one's setting.
    edt->temp_no_create = saved;
}
