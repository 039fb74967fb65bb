// The preprocessor core: control-byte normalisation, the one-pass scanner
// loop, directives, conditional sections, pragmas, predefined names and the
// entry point QV_cppPreCompile.
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// Kept in ascending byte order, because pp_table_search halves the table. The row found is
// compared with the QV_DIRECTIVE_ constants, so a new word has to take the same place in both.
static const char *const kDirectives[QV_DIRECTIVE_COUNT] = {
    "define", "elif", "else", "endif", "error", "if", "ifdef",
    "ifndef", "include", "line", "org", "pragma", "undef"};

// Row numbers of kPragmas. The words there are sorted for the binary search, so a constant has to
// be inserted at the alphabetical place of its word and not at the end.
enum {
    PRAGMA_comment, PRAGMA_component, PRAGMA_data_seg, PRAGMA_deprecated, PRAGMA_detect_mismatch,
    PRAGMA_endregion, PRAGMA_function, PRAGMA_intrinsic, PRAGMA_lib, PRAGMA_message, PRAGMA_once,
    PRAGMA_optimize, PRAGMA_option, PRAGMA_org, PRAGMA_pack, PRAGMA_pop_macro, PRAGMA_prefast,
    PRAGMA_push_macro, PRAGMA_region, PRAGMA_runtime_checks, PRAGMA_section, PRAGMA_vtordisp,
    PRAGMA_warning, PRAGMA_COUNT
};
static const char *const kPragmas[PRAGMA_COUNT] = {
    "comment", "component", "data_seg", "deprecated", "detect_mismatch", "endregion",
    "function", "intrinsic", "lib", "message", "once", "optimize", "option", "org", "pack",
    "pop_macro", "prefast", "push_macro", "region", "runtime_checks", "section", "vtordisp",
    "warning"};

// Indexed by the QV_MAC_ codes, which also go into pre-code as operands. The order is that of the
// codes, not of the alphabet, so predefined_name_code walks it from the front.
static const char *const kPredefined[QV_MAC_COUNT] = {
    "__DATE__", "__TIME__", "__FILE__", "__LINE__", "__FUNCTION__", "__FUNCSIG__",
    "__VA_ARGS__", "__is_class", "__is_enum", "__is_empty", "__is_base_of",
    "__is_convertible_to", "__uuidof", "__if_exists", "__if_not_exists"};

// Fixed English names, so the text of __DATE__ does not depend on the locale.
static const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void pp_err(QVPP *edt, int errNo, intptr_t firstp, intptr_t secondp, intptr_t thirdp, int fourp,
            int line)
{
    QV_compile_err(errNo, edt, firstp, secondp, thirdp, fourp, line);
}

// ------------------------------------------------------------------------
// Output writers

#define PP_OUTPUT_ROOM 65536

// Makes room for n bytes plus the zero tail, so pp_terminate normally finds its four bytes free.
// With cnt 100 and n 5 the buffer needs a len of at least 109. The function does not move cnt; the
// writer does that after copying.
int pp_reserve(QVPP *edt, PP_OUTPUT *out, int n)
{
    // A failure sticks: later writes become no-ops and error 1111 is raised once per buffer, so
    // callers may write a series and test failed at the end.
    if (out->failed)
        return 0;
    // Summed in 64 bits, because cnt plus n could pass the int range.
    if ((long long)out->cnt + n + QV_PRECODE_TAIL <= out->len)
        return 1;
    if (!QV_growRealloc(&out->buf, out->cnt, &out->len, n + QV_PRECODE_TAIL, 1, PP_OUTPUT_ROOM)) {
        out->failed = 1;
        pp_err(edt, 1111, PP_LOC_OUTPUT, 0, 0, 0, -1);
        return 0;
    }
    return 1;
}

// src must not point into out->buf, since the reservation may move that buffer before the copy. A
// count of zero or less writes nothing and does not mark a failure.
void pp_put_bytes(QVPP *edt, PP_OUTPUT *out, const void *src, int n)
{
    if (n <= 0 || !pp_reserve(edt, out, n))
        return;
    memcpy(out->buf + out->cnt, src, n);
    out->cnt += n;
}

// Kind and operand are reserved together, so a token is never left half written. n has to be one
// less than what precode_token_size gives for the kind, or readers lose their step.
void pp_put_token(QVPP *edt, PP_OUTPUT *out, int kind, const void *operand, int n)
{
    if (!pp_reserve(edt, out, n + 1))
        return;
    out->buf[out->cnt] = (char)kind;
    memcpy(out->buf + out->cnt + 1, operand, n);
    out->cnt += n + 1;
}

// Four zero bytes behind the count; a buffer always exists afterwards.
void pp_terminate(QVPP *edt, PP_OUTPUT *out)
{
    if (!out->buf || (long long)out->cnt + QV_PRECODE_TAIL > out->len) {
        // pp_reserve refuses while failed is set, so the flag is lifted for this one request and
        // then put back: a failed buffer still gets its tail but stays marked. If the request
        // itself fails there is no tail, which is why pp_eval_if tests failed before it reads.
        int failed = out->failed;
        out->failed = 0;
        if (!pp_reserve(edt, out, 0)) {
            out->failed = 1;
            return;
        }
        out->failed = failed;
    }
    // The tail is not counted in cnt. A reader that looks a few bytes past the last token meets
    // zeros instead of foreign memory.
    memset(out->buf + out->cnt, 0, QV_PRECODE_TAIL);
}

// Leaves the same state as an empty initialiser, so the output can be filled again or freed a
// second time.
void pp_output_free(PP_OUTPUT *out)
{
    free(out->buf);
    out->buf = NULL;
    out->cnt = out->len = 0;
    out->failed = 0;
}

// ------------------------------------------------------------------------
// Session

void pp_session_init(PP_SESSION *ses)
{
    // All zero is the valid empty state: no buffers, no argument records, expansion depth 0, not
    // aborted.
    memset(ses, 0, sizeof(*ses));
}

void pp_session_release(PP_SESSION *ses)
{
    // Walks the whole pool and not just argDepth records, because records that were given back
    // stay allocated for reuse.
    for (int i = 0; i < (int)(sizeof(ses->argPool) / sizeof(ses->argPool[0])); i++) {
        if (ses->argPool[i]) {
            pp_output_free(&ses->argPool[i]->text);
            pp_output_free(&ses->argPool[i]->paste);
            free(ses->argPool[i]);
        }
    }
    pp_output_free(&ses->body);
    pp_output_free(&ses->literal);
    pp_output_free(&ses->expression);
    pp_output_free(&ses->stringized);
    pp_output_free(&ses->wide);
    pp_output_free(&ses->joined);
    free(ses->strIndex);
    memset(ses, 0, sizeof(*ses));
}

// The argument record of the next expansion depth (reused between
// expansions, so an expansion allocates nothing once the pool is warm).
PP_ARGS *pp_take_args(QVPP *edt, PP_SESSION *ses)
{
    int n = (int)(sizeof(ses->argPool) / sizeof(ses->argPool[0]));
    // Nesting deeper than the pool returns NULL without a message, while a failed allocation
    // reports 1111 first. The caller has to handle NULL in both cases.
    if (ses->argDepth >= n)
        return NULL;
    PP_ARGS *a = ses->argPool[ses->argDepth];
    if (!a) {
        a = (PP_ARGS *)calloc(1, sizeof(PP_ARGS));
        if (!a) {
            pp_err(edt, 1111, PP_LOC_ARGS, 0, 0, 0, -1);
            return NULL;
        }
        ses->argPool[ses->argDepth] = a;
    }
    // Raised only once a record exists, so a NULL result must not be paired with
    // pp_give_back_args.
    ses->argDepth++;
    a->count = 0;
    a->params = MACRO_OBJECT_LIKE;
    a->variadic = 0;
    a->macro = 0;
    a->outer = NULL;
    // Only the counts and failure marks are reset; the memory of both buffers is kept from the
    // last expansion at this depth.
    a->text.cnt = 0;
    a->text.failed = 0;
    a->paste.cnt = 0;
    a->paste.failed = 0;
    return a;
}

// Records are handed back in reverse order of taking. The record stays in the pool, and its
// contents are overwritten by the next pp_take_args at that depth.
void pp_give_back_args(PP_SESSION *ses)
{
    if (ses->argDepth > 0)
        ses->argDepth--;
}

// ------------------------------------------------------------------------
// Text helpers

void normalize_control_bytes(unsigned char *text, int length)
{
    // Works in place and keeps the length, so positions in the text stay valid. Afterwards no raw
    // byte from 6 to 24 is left that the scanner could take for the head of a token with an
    // operand.
    for (int i = 0; i < length; i++) {
        unsigned char c = text[i];
        if (c > ' ')
            continue;
        if (c == '\r') {
            // The pair keeps its two bytes, but only the first is a line break, so the line is
            // counted once: "a", CR, LF, "b" becomes 97, 2, 1, 98. A CR without LF turns into a
            // blank and counts no line.
            if (i + 1 < length && text[i + 1] == '\n') {
                text[i] = QV_HEAD_OA;
                text[i + 1] = QV_HEAD_INVALID;
                i++;
            } else {
                text[i] = QV_HEAD_SPACE;
            }
        } else if (c == '\n') {
            text[i] = QV_HEAD_OA;
        } else if (c == '\t') {
            text[i] = QV_HEAD_09;
        } else if ((c >= 6 && c <= 24) || c == 26 || c == ' ') {
            text[i] = QV_HEAD_SPACE;
        }
    }
}

// Binary search for a text that has a length and no closing zero. Searching "if" among the
// directives visits "ifdef" (too high), "else" and "error" (too low), then row 5. A word missing
// from the table gives -1.
int pp_table_search(const char *const *table, int count, const unsigned char *text, int len)
{
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const unsigned char *s = (const unsigned char *)table[mid];
        int i = 0, d = 0;
        while (i < len && s[i] && s[i] == text[i])
            i++;
        // The text ran out first: equal if the table word ends here too, otherwise the table word
        // is longer and sorts behind. This is what keeps "if" from matching "ifdef".
        if (i == len)
            d = s[i] ? 1 : 0;           // the text is a proper prefix: it sorts first
        else
            d = (int)s[i] - (int)text[i];
        if (d == 0)
            return mid;
        if (d < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Reads text[pos] without comparing pos with end. Callers either test that first or rely on a
// readable byte behind the range, such as the zero that collect_body puts behind a directive body.
int pp_is_ident_start(const unsigned char *text, int pos, int end)
{
    int c = text[pos];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           pp_is_dbcs(text, pos, end);
}

// Measures from pos without asking whether a name may begin there; callers that care use
// pp_is_ident_start first. A double-byte character counts as two bytes, so the result is a byte
// length.
int pp_ident_length(const unsigned char *text, int pos, int end)
{
    int i = pos;
    while (i < end) {
        if (pp_is_ident_char(text[i]))
            i++;
        else if (pp_is_dbcs(text, i, end))
            i += 2;
        else
            break;
    }
    return i - pos;
}

// Code of the predefined name at pos (and its length), -1 when none.
int predefined_name_code(const unsigned char *text, int pos, int end, int *nameLen)
{
    int n = pp_ident_length(text, pos, end);
    // Eight is the length of the shortest names in the table, such as __DATE__ and __uuidof, so
    // most identifiers are turned away before any comparison.
    if (n < 8 || text[pos] != '_' || text[pos + 1] != '_')
        return -1;
    for (int k = 0; k < QV_MAC_COUNT; k++) {
        if ((int)strlen(kPredefined[k]) == n && memcmp(kPredefined[k], text + pos, n) == 0) {
            if (nameLen)
                *nameLen = n;
            return k;
        }
    }
    return -1;
}

// Returns the hash position of the name, or zero on failure, which callers report as 1111. The
// table pointer is passed by address, unlike in the plain lookups with QV_hashFindA.
static int hash_name(QVPP *edt, const unsigned char *text, int len)
{
    return QV_hashAddA(&edt->qv_hashptr, (const char *)text, len);
}

int pp_is_defined_name(QVPP *edt, const unsigned char *text, int pos, int len)
{
    // Predefined names have no macro record, so they are answered before the hash table is asked.
    if (predefined_name_code(text, pos, pos + len, NULL) >= 0)
        return 1;
    // A lookup without adding: a name that is merely tested is not entered. A macro value above
    // zero is the position of a live definition.
    int hp = QV_hashFindA(edt->qv_hashptr, (const char *)text + pos, len);
    return hp && QV_hashGetMacro(edt->qv_hashptr, hp) > 0;
}

// Returns the text length, 0 for codes other than date, time and file. size must be at least 1,
// and longer text is cut to fit. The clock is read anew on each call, so two uses of __TIME__ in
// one run can differ.
int predefined_macro_text(QVPP *edt, int code, char *buf, int size)
{
    buf[0] = 0;
    if (code == QV_MAC_DATE || code == QV_MAC_TIME) {
        time_t now = time(NULL);
        struct tm *t = localtime(&now);
        if (!t)
            return 0;
        // The day is padded to two places with a blank, so the fifth of March 2024 gives "Mar  5
        // 2024" and the text stays 11 characters long.
        if (code == QV_MAC_DATE)
            snprintf(buf, size, "%s %2d %d", kMonths[t->tm_mon % 12], t->tm_mday, t->tm_year + 1900);
        else
            snprintf(buf, size, "%02d:%02d:%02d", t->tm_hour, t->tm_min, t->tm_sec);
    } else if (code == QV_MAC_FILE) {
        snprintf(buf, size, "%s", get_current_file_base_name(edt));
    }
    return (int)strlen(buf);
}

// Skips a comment at pos ("//" or "/*"); counts its line breaks and, when
// lineOut is given, writes them there. Returns the position behind it.
static int skip_comment(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int pos, int end,
                        PP_OUTPUT *lineOut)
{
    // The line break itself is not consumed, so the caller's layout handling counts and writes it.
    if (text[pos + 1] == '/') {
        int i = pos + 2;
        while (i < end && text[i] != QV_HEAD_OA)
            i++;
        return i;
    }
    int i = pos + 2;
    while (i < end) {
        if (text[i] == '*' && i + 1 < end && text[i + 1] == '/')
            return i + 2;
        // Each line break inside the comment is counted and repeated in the output, which keeps
        // the lines of the pre-code in step with the source.
        if (text[i] == QV_HEAD_OA) {
            edt->lineNo++;
            if (lineOut)
                pp_put_byte(edt, lineOut, QV_HEAD_OA);
        }
        i++;
    }
    // The comment was never closed. The error is held back while a paste is running, and returning
    // end stops the caller's scan.
    if (!ses || !ses->inPaste)
        pp_err(edt, 1071, 0, 0, 0, 0, -1);
    return end;
}

static int is_comment_start(const unsigned char *text, int i, int end)
{
    return text[i] == '/' && i + 1 < end && (text[i + 1] == '/' || text[i + 1] == '*');
}

// Position of the end of the line (the line break or the end).
static int line_end(const unsigned char *text, int i, int end)
{
    while (i < end && text[i] != QV_HEAD_OA)
        i++;
    return i;
}

// Tells whether the string token at lastStr is still the last thing written, apart from layout and
// include or line tokens, so that another literal could join it. With a string at 10, a blank at
// 15 and cnt 16 the answer is 1; a "+" at 15 gives 0.
int pp_last_is_string(const PP_OUTPUT *out, int lastStr)
{
    // The token takes five bytes, kind and offset. The comparison with cnt also rejects a
    // remembered position that lies behind the end of an output that has since been cut back.
    if (lastStr < 0 || lastStr == PP_NO_STRING || lastStr + 5 > out->cnt)
        return 0;
    const unsigned char *b = (const unsigned char *)out->buf;
    if (b[lastStr] != QV_HEAD_BYTE_STRING && b[lastStr] != QV_HEAD_BYTE_WSTRING)
        return 0;
    int i = lastStr + 5;
    while (i < out->cnt) {
        int c = b[i];
        if (c <= QV_HEAD_SPACE)
            i++;
        else if (c == QV_HEAD_BYTE_INCLUDE || c == QV_HEAD_BYTE_LINE)
            i += precode_token_size(b + i);
        else
            return 0;
    }
    return i == out->cnt;
}

// ------------------------------------------------------------------------
// Directive expressions

int pp_eval_if(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int length, PP_ARGS *args,
               int *result, long long *result64)
{
    (void)args;
    // The session's expression buffer is reused; a nested use gets its own.
    PP_OUTPUT own = {};
    // Evaluation can start again while an outer one is still filling the session's buffer, so the
    // inner one must not share it. Only the local buffer is freed at the end; the session's keeps
    // its memory.
    PP_OUTPUT *tmpp = ses->inExpression ? &own : &ses->expression;
    PP_OUTPUT &tmp = *tmpp;
    tmp.cnt = 0;
    tmp.failed = 0;
    // A fresh condition stack of one live level: the text is scanned as active whatever sections
    // surround the directive.
    unsigned char cond[PP_COND_STACK] = {1, 1};
    unsigned char savedIf = edt->ifFlag;
    // Results: 1 is an integer constant; 0 a constant of another type; 2 an empty text or one that
    // is not constant, and also the value left after an output failure; 3 a constant with more
    // text behind it, as in "1 2".
    int lastStr = PP_NO_STRING, pos = 0, r = 2;
    // ifFlag lets do_identifier answer "defined", and inExpression keeps "#" from being read as a
    // directive. Both are restored right after the scan, because the constant is evaluated from
    // the finished pre-code.
    edt->ifFlag = 1;
    ses->inExpression++;
    preprocess_text(edt, ses, text, &pos, length, &tmp, &lastStr, NULL, cond);
    ses->inExpression--;
    edt->ifFlag = savedIf;
    pp_terminate(edt, &tmp);
    if (!tmp.failed && tmp.cnt > 0) {
        QV_VAR_ATTR attr;
        memset(&attr, 0, sizeof(attr));
        int p = 0;
        unsigned char uu = 0;
        // Looks for a first token, since an output made of layout alone has a count above zero but
        // nothing to evaluate.
        int first = QV_compile_sget_nextchar(edt, (unsigned char *)tmp.buf, 0, tmp.cnt, &uu);
        if (first < tmp.cnt) {
            int rk = QV_compile_get_const_var(edt, (unsigned char *)tmp.buf, &p, tmp.cnt, &attr, 0);
            if (rk != QV_EXPIS_const) {
                r = 2;
            } else {
                int rest = QV_compile_sget_nextchar(edt, (unsigned char *)tmp.buf, p, tmp.cnt, &uu);
                int kind = attr.varType;
                if (rest < tmp.cnt) {
                    r = 3;
                } else if (kind == QV_VAR_int || kind == QV_VAR_uint) {
                    if (result)
                        *result = attr.vInt;
                    // An unsigned value is widened without its sign: 0xFFFFFFFF arrives as
                    // 4294967295 and not as -1.
                    if (result64)
                        *result64 = kind == QV_VAR_int ? (long long)attr.vInt
                                                       : (long long)(unsigned int)attr.vInt;
                    r = 1;
                } else if (result64 && (kind == QV_VAR_int64 || kind == QV_VAR_uint64)) {
                    *result64 = attr.vInt64;
                    // The 32-bit result is cut: 0x100000000 gives 0 here but stays non-zero in
                    // result64, so truth has to be tested on the 64-bit value. Callers that pass
                    // no result64 do not reach this branch and get 0 for a 64-bit constant.
                    if (result)
                        *result = (int)attr.vInt64;
                    r = 1;
                } else {
                    r = 0;
                }
            }
        }
    }
    pp_output_free(&own);
    return r;
}

int eval_if_expression(QVPP *edt, const unsigned char *text, int length, PP_ARGS *args,
                       int *result, long long *result64)
{
    // For callers that hold no session: a temporary one costs the buffer allocations that
    // pp_eval_if otherwise saves by reuse.
    PP_SESSION ses;
    pp_session_init(&ses);
    int r = pp_eval_if(edt, &ses, text, length, args, result, result64);
    pp_session_release(&ses);
    return r;
}

// ------------------------------------------------------------------------
// The scanner

typedef struct PP_CTX {
    // Arguments of one preprocess_text call, bundled for the helpers. The record lives on that
    // call's stack and owns nothing it points to.
    QVPP *edt;
    PP_SESSION *ses;
    const unsigned char *text;
    int end;
    PP_OUTPUT *out;
    // Position in out of the last string token, or PP_NO_STRING. The pointer itself may be null,
    // which write_predefined tests.
    int *lastStr;
    // Arguments of the macro whose body is being scanned; null for source text.
    PP_ARGS *args;
    // Element 0 is the current depth and elements from 1 up are the on/off flags of the levels.
    // Level 1 is the text outside any section.
    unsigned char *cond;
} PP_CTX;

// A section is live only if each level around it is on too, so an inner #if that holds inside a
// skipped section stays dead.
static int cond_live(const unsigned char *cond, int depth)
{
    for (int k = 1; k <= depth; k++)
        if (!cond[k])
            return 0;
    return 1;
}

// Collects the body of a directive into the session's body buffer, from i
// to the end of its line. Continuations write a line break to out.
static int collect_body(PP_CTX *c, int i, int evalChars, int live, int *bodyLen)
{
    QVPP *edt = c->edt;
    PP_OUTPUT *b = &c->ses->body;
    const unsigned char *t = c->text;
    // There is one body buffer per session, so the result is good only until the next directive is
    // read. do_directive therefore copies the condition before it scans the sections.
    b->cnt = 0;
    b->failed = 0;
    int tokenEnd = 0;   // trailing layout is cut down to here, never into a token
    while (i < c->end && pp_is_layout(t[i]) && t[i] != QV_HEAD_OA)
        i++;
    while (i < c->end && t[i] != QV_HEAD_OA && !b->failed) {
        unsigned char ch = t[i];
        // A continuation may have blanks, one-line block comments or a "//" comment between the
        // backslash and the line break. If no line break follows them, the backslash falls through
        // and is stored as an ordinary character.
        if (ch == '\\') {
            int j = i + 1;
            while (j < c->end && (pp_is_layout(t[j]) && t[j] != QV_HEAD_OA))
                j++;
            while (j < c->end && t[j] == '/' && j + 1 < c->end && t[j + 1] == '*') {
                int k = j + 2;
                while (k + 1 < c->end && !(t[k] == '*' && t[k + 1] == '/') && t[k] != QV_HEAD_OA)
                    k++;
                if (k + 1 >= c->end || t[k] != '*')
                    break;
                j = k + 2;
                while (j < c->end && (pp_is_layout(t[j]) && t[j] != QV_HEAD_OA))
                    j++;
            }
            if (j < c->end && t[j] == '/' && j + 1 < c->end && t[j + 1] == '/')
                j = line_end(t, j, c->end);
            if (j < c->end && t[j] == QV_HEAD_OA) {
                i = j + 1;
                if (i < c->end && t[i] == QV_HEAD_INVALID)
                    i++;
                // The joined line is still counted and its break goes to the main output at once,
                // while the body only receives a QV_HEAD_RETURN to mark the seam.
                edt->lineNo++;
                pp_put_byte(edt, c->out, QV_HEAD_OA);
                if (pp_reserve(edt, b, 1))
                    b->buf[b->cnt++] = QV_HEAD_RETURN;
                continue;
            }
        }
        if (is_comment_start(t, i, c->end)) {
            if (t[i + 1] == '/')
                break;
            int before = edt->lineNo;
            i = skip_comment(edt, c->ses, t, i, c->end, c->out);
            if (pp_reserve(edt, b, 1))
                b->buf[b->cnt++] = edt->lineNo != before ? QV_HEAD_RETURN : QV_HEAD_SPACE;
            continue;
        }
        if (ch == '"' || ch == '\'' || ch == '`') {
            // Character constants of a live #if or #elif become number tokens here. In a skipped
            // section they are copied as raw text, so nothing is evaluated for them.
            if (evalChars && ch == '\'' && live) {
                unsigned int value = 0;
                int p = i;
                scan_string_literal(edt, c->ses, t, &p, c->end, NULL, 0, NULL, &value, 1, 0);
                unsigned char tok[5];
                tok[0] = QV_HEAD_BYTE_UINT;
                precode_put_i32(tok + 1, (int32_t)value);
                if (pp_reserve(edt, b, 5)) {
                    memcpy(b->buf + b->cnt, tok, 5);
                    b->cnt += 5;
                    // The operand bytes can look like layout: a value of 65 is stored as 16, 65,
                    // 0, 0, 0, and without this mark the trimming below would eat the three zeros.
                    tokenEnd = b->cnt;
                }
                i = p;
                continue;
            }
            // A string has no value in a condition, so it is reported. It is still copied, which
            // keeps the scan in step with the source.
            if (evalChars && ch != '\'' && live)
                pp_err(edt, 1017, 0, 0, 0, 0, -1);
            int e = pp_raw_literal_end(t, i, c->end);
            if (pp_reserve(edt, b, e - i)) {
                memcpy(b->buf + b->cnt, t + i, e - i);
                b->cnt += e - i;
            }
            i = e;
            continue;
        }
        if (pp_reserve(edt, b, 1))
            b->buf[b->cnt++] = (char)ch;
        i++;
    }
    if (b->failed) {
        // Passing the failure on to the main output is what stops the scanner loop, which watches
        // only out and the session.
        c->out->failed = 1;
        *bodyLen = 0;
        return c->end;
    }
    while (b->cnt > tokenEnd && pp_is_layout((unsigned char)b->buf[b->cnt - 1]))
        b->cnt--;
    // The closing zero is not part of the length. It lets later code look at the byte behind the
    // body.
    if (pp_reserve(edt, b, 1))
        b->buf[b->cnt] = 0;
    else
        c->out->failed = 1;
    *bodyLen = b->cnt;
    return i;
}

// Skips layout (and block comments) in a directive body.
static int body_skip(const unsigned char *b, int i, int n)
{
    // A result of n means that nothing but layout is left, the test callers use for "no more
    // text". Comments need no care here, as collect_body has already replaced them.
    while (i < n && pp_is_layout(b[i]))
        i++;
    return i;
}

static void report_if_failure(QVPP *edt, int r, int directive)
{
    // Result 3 means extra text behind a complete expression and is reported with the directive's
    // name. The other failures share error 1017.
    if (r == 3) {
        int hp = QV_hashAddA(&edt->qv_hashptr, kDirectives[directive],
                             (int)strlen(kDirectives[directive]));
        pp_err(edt, 4067, hp, 0, 0, 0, -1);
    } else {
        pp_err(edt, 1017, 0, 0, 0, 0, -1);
    }
}

// #if, #ifdef, #ifndef with their sections, from i (end of the directive).
static int do_conditional(PP_CTX *c, int row, const unsigned char *body, int blen, int *pi,
                          int ifLine, int afterLine)
{
    QVPP *edt = c->edt;
    unsigned char *cond = c->cond;
    // Runs a whole section group: each preprocess_text call scans one section and returns at its
    // #elif, #else or #endif, and the loop below sets the flag for the next. Nested groups recurse
    // through do_directive and use the next level of cond.
    int d = cond[0];
    int live = cond_live(cond, d);
    int holds = 0;
    // Tested before a new level is written, since cond has a fixed size. Nesting this deep ends
    // the whole run: aborted stops the outer scans as well.
    if (d >= PP_MAX_COND_DEPTH) {
        pp_err(edt, 4182, 0, d, row, 0, ifLine);
        edt->lineNo = afterLine;
        c->ses->aborted = 1;
        *pi = c->end;
        return 0;
    }
    // Inside a dead section the condition is not looked at, so it raises no errors. The level is
    // still opened, because its #endif has to be paired.
    if (live) {
        if (row == QV_DIRECTIVE_if) {
            int v = 0;
            long long v64 = 0;
            int r = pp_eval_if(edt, c->ses, body, blen, c->args, &v, &v64);
            if (r == 1)
                holds = v64 != 0;
            else
                report_if_failure(edt, r, row);
        } else {
            int p = body_skip(body, 0, blen);
            if (p >= blen || !pp_is_ident_start(body, p, blen)) {
                pp_err(edt, 1016, 0, 0, 0, 0, -1);
            } else {
                int n = pp_ident_length(body, p, blen);
                holds = pp_is_defined_name(edt, body, p, n);
                if (row == QV_DIRECTIVE_ifndef)
                    holds = !holds;
                // Text behind the name is reported, but the outcome of the test still stands.
                if (body_skip(body, p + n, blen) < blen)
                    report_if_failure(edt, 3, row);
            }
        }
    }
    // The condition was evaluated with the line where the directive starts; from here on counting
    // resumes behind its continuation lines.
    edt->lineNo = afterLine;
    int level = d + 1;
    cond[0] = (unsigned char)level;
    cond[level] = (unsigned char)(live && holds);
    // Remembers whether a section of this group was already on, so at most one is scanned as live.
    // For "#if 0", "#elif 1", "#else" it goes from 0 to 1 at the #elif, and the #else stays off.
    int taken = cond[level];
    int i = *pi;
    for (;;) {
        int r = preprocess_text(edt, c->ses, c->text, &i, c->end, c->out, c->lastStr, c->args, cond);
        if (c->out->failed || c->ses->aborted)
            break;
        if (r == 1) {
            cond[level] = (unsigned char)(live && !taken);
            if (cond[level])
                taken = 1;
        } else if ((r & 0xFFFF) == 2) {
            // The low half says #elif and the high half carries its truth: 65538 gives 2 and 1,
            // while 2 means the condition did not hold.
            int v = r >> 16;
            cond[level] = (unsigned char)(!taken && v && live);
            if (cond[level])
                taken = 1;
        } else if (r == 3) {
            break;
        } else {
            // The scan returned without a closing directive, so the group is still open. The #if
            // line is passed along with the current one.
            pp_err(edt, 1070, edt->lineNo, 0, 0, 0, ifLine);
            break;
        }
    }
    // The depth is put back on each way out of the loop, so the enclosing scan continues at its
    // own level.
    cond[0] = (unsigned char)d;
    *pi = i;
    return 0;
}

static void do_line(PP_CTX *c, const unsigned char *body, int blen)
{
    QVPP *edt = c->edt;
    int p = body_skip(body, 0, blen);
    if (p >= blen || body[p] < '0' || body[p] > '9') {
        pp_err(edt, 2005, (intptr_t)(body + p), 0, 0, 0, -1);
        return;
    }
    long long line = 0;
    while (p < blen && body[p] >= '0' && body[p] <= '9') {
        line = line * 10 + (body[p] - '0');
        // Capped after each digit, so a number of any length stays at the largest int and cannot
        // overflow the 64-bit sum.
        if (line > 0x7FFFFFFF)
            line = 0x7FFFFFFF;
        p++;
    }
    p = body_skip(body, p, blen);
    // A number with no file name is accepted, and no line block is written for it.
    if (p >= blen)
        return;
    if (body[p] != '"' && body[p] != '`') {
        pp_err(edt, 2130, 0, 0, 0, 0, -1);
        return;
    }
    unsigned char q = body[p];
    int s = ++p;
    // Searches for the same quote that opened the name. Backslashes are plain characters here, so
    // a path needs no doubling; without a closing quote the name runs to the end of the body.
    while (p < blen && body[p] != q)
        p++;
    int nameLen = p - s;
    if (p < blen)
        p++;
    if (body_skip(body, p, blen) < blen) {
        pp_err(edt, 2130, 0, 0, 0, 0, -1);
        return;
    }
    if (edt->pre_lineflag) {
        unsigned char head[9];
        head[0] = QV_HEAD_BYTE_LINE;
        precode_put_i32(head + 1, (int32_t)line);
        precode_put_i32(head + 5, nameLen + 1);
        // The whole block is reserved first, so the three writes cannot leave a partial token.
        if (pp_reserve(edt, c->out, 9 + nameLen + 1)) {
            pp_put_bytes(edt, c->out, head, 9);
            pp_put_bytes(edt, c->out, body + s, nameLen);
            pp_put_byte(edt, c->out, 0);
        }
    }
}

// The three kinds of mark (origin, library, packing) share one shape of six bytes: kind, sub-code
// and a 32-bit value.
static void put_org_mark(QVPP *edt, PP_OUTPUT *out, int sub, int value)
{
    unsigned char op[5];
    op[0] = (unsigned char)sub;
    precode_put_i32(op + 1, value);
    pp_put_token(edt, out, QV_HEAD_BYTE_ORG, op, 5);
}

static void text_append(QVPP *edt, PP_OUTPUT *t, const void *src, int n)
{
    if (n > 0 && pp_reserve(edt, t, n)) {
        memcpy(t->buf + t->cnt, src, n);
        t->cnt += n;
    }
}

// The text of #pragma lib and message: joined strings, predefined names and
// macros that expand to one string.
static void pragma_text(PP_CTX *c, const unsigned char *a, int n, PP_OUTPUT *t)
{
    QVPP *edt = c->edt;
    int i = 0;
    while (i < n && !t->failed) {
        unsigned char ch = a[i];
        if (ch == '"' || ch == '`') {
            i++;
            // No escapes are interpreted. A line break becomes "\n" and the second half of a CR LF
            // pair is dropped, so the pair yields one character; other layout becomes a blank.
            while (i < n && a[i] != ch) {
                char x = (char)a[i];
                if (a[i] == QV_HEAD_OA)
                    x = '\n';
                else if (a[i] == QV_HEAD_INVALID) {
                    i++;
                    continue;
                } else if (pp_is_layout(a[i]))
                    x = ' ';
                text_append(edt, t, &x, 1);
                i++;
            }
            if (i < n)
                i++;
        } else if (pp_is_ident_start(a, i, n)) {
            int len = pp_ident_length(a, i, n);
            int code = predefined_name_code(a, i, i + len, NULL);
            // Relies on date, time and file being the first three codes in a row. Other predefined
            // names add nothing to the text.
            if (code >= QV_MAC_DATE && code <= QV_MAC_FILE) {
                char buf[PP_PATH_MAX + 64];
                int k = predefined_macro_text(edt, code, buf, sizeof(buf));
                text_append(edt, t, buf, k);
            } else if (code < 0) {
                int hp = QV_hashFindA(edt->qv_hashptr, (const char *)a + i, len);
                int mac = hp ? QV_hashGetMacro(edt->qv_hashptr, hp) : 0;
                if (mac > 0) {
                    // The macro is expanded into a buffer of its own with a fresh condition stack,
                    // so nothing of it reaches the main output; only the string found in it is
                    // used.
                    PP_OUTPUT tmp = {};
                    unsigned char cond[PP_COND_STACK] = {1, 1};
                    int ls = PP_NO_STRING, p = i + len;
                    expand_macro(edt, c->ses, a, &p, n, &tmp, mac, hp, &ls, NULL, cond);
                    unsigned char uu = 0;
                    int s = tmp.cnt > 0 ? QV_compile_sget_nextchar(edt, (unsigned char *)tmp.buf, 0,
                                                                   tmp.cnt, &uu)
                                        : 0;
                    // Only a single narrow string counts. The second look starts five bytes on,
                    // behind the string token, and has to find nothing more; a wide string, a
                    // number or two tokens are ignored.
                    if (s < tmp.cnt && uu == QV_HEAD_BYTE_STRING) {
                        int e = QV_compile_sget_nextchar(edt, (unsigned char *)tmp.buf, s + 5,
                                                         tmp.cnt, &uu);
                        if (e >= tmp.cnt) {
                            int off = precode_i32((unsigned char *)tmp.buf + s + 1);
                            // The token holds just a pool offset. The length stands at that offset
                            // and the bytes begin PRESTR_HEAD further on.
                            text_append(edt, t, edt->preStr_ptr + off + PRESTR_HEAD,
                                        precode_i32(edt->preStr_ptr + off));
                        }
                    }
                    pp_output_free(&tmp);
                }
            }
            i += len;
        } else {
            i++;
        }
    }
    char z = 0;
    text_append(edt, t, &z, 1);
    // The zero is stored and then taken off the count, so the text can be printed as a C string
    // while cnt stays its true length.
    if (t->cnt > 0)
        t->cnt--;
}

// Inner text of "( ... )" of a pragma; 0 after C4081.
static int pragma_parens(QVPP *edt, const unsigned char *a, int n, int *s, int *e)
{
    int p = body_skip(a, 0, n);
    if (p >= n || a[p] != '(') {
        pp_err(edt, 4081, '(', 0, 0, 0, -1);
        return 0;
    }
    int q = n - 1;
    // Looks for the closing bracket from the back, so brackets inside are kept: for "(f(1))" the
    // range is 1 to 5, the text "f(1)". What follows the last bracket is not examined.
    while (q > p && a[q] != ')')
        q--;
    if (q <= p) {
        pp_err(edt, 4081, ')', 0, 0, 0, -1);
        return 0;
    }
    *s = p + 1;
    *e = q;
    return 1;
}

// Name of push_macro / pop_macro: a quoted text that is one identifier.
static int pragma_macro_name(QVPP *edt, const unsigned char *a, int s, int e, int *ns, int *nl)
{
    int p = body_skip(a, s, e);
    if (p >= e || (a[p] != '"' && a[p] != '`')) {
        pp_err(edt, 4081, '(', 0, 0, 0, -1);
        return 0;
    }
    unsigned char q = a[p++];
    int start = p;
    while (p < e && a[p] != q)
        p++;
    int len = p - start;
    if (len <= 0 || !pp_is_ident_start(a, start, start + len) ||
        pp_ident_length(a, start, start + len) != len)
        return 0;
    *ns = start;
    *nl = len;
    return 1;
}

// The origin of #pragma org and #org: a value above 0 writes the mark.
static void do_org(PP_CTX *c, const unsigned char *text, int len)
{
    QVPP *edt = c->edt;
    int v = 0;
    int r = pp_eval_if(edt, c->ses, text, len, c->args, &v, NULL);
    // An origin of zero or below is a valid constant but no valid origin. It is passed on as
    // failure 0, so it ends in error 1017 like a bad expression.
    if (r == 1 && v > 0) {
        put_org_mark(edt, c->out, QV_ORG, v);
        edt->html_flag = 1;
    } else {
        report_if_failure(edt, r == 1 ? 0 : r, QV_DIRECTIVE_pragma);
    }
}

static void do_pragma(PP_CTX *c, const unsigned char *body, int blen)
{
    QVPP *edt = c->edt;
    int p = body_skip(body, 0, blen);
    int n = pp_is_ident_start(body, p, blen) ? pp_ident_length(body, p, blen) : 0;
    // A word that is missing or not in the table gives -1 and shares the "not supported" case at
    // the end; known words without a case of their own are accepted silently.
    int row = n ? pp_table_search(kPragmas, PRAGMA_COUNT, body + p, n) : -1;
    const unsigned char *a = body + p + n;
    int an = blen - p - n;
    int s = 0, e = 0;
    switch (row) {
    case PRAGMA_lib:
    case PRAGMA_message: {
        if (!pragma_parens(edt, a, an, &s, &e))
            return;
        PP_OUTPUT t = {};
        pragma_text(c, a + s, e - s, &t);
        if (!t.failed) {
            if (row == PRAGMA_lib) {
                // Library names are folded to lower case, ASCII letters only, so different
                // spellings of one library give the same text.
                for (int k = 0; k < t.cnt; k++)
                    if (t.buf[k] >= 'A' && t.buf[k] <= 'Z')
                        t.buf[k] = (char)(t.buf[k] + 32);
                // Position 0 means "no library pending": the pool's first
                // entry is never a library name.
                if (edt->preStr_pos == 0)
                    add_prestr(edt, c->ses, "", 0, -1);
                int off = add_prestr(edt, c->ses, t.cnt ? t.buf : "", t.cnt, -1);
                if (off >= 0)
                    put_org_mark(edt, c->out, QV_LIB, off);
            } else {
                compile_msg_printf(edt, "%s\n", t.buf ? t.buf : "");
            }
        }
        pp_output_free(&t);
        return;
    }
    case PRAGMA_once:
        // Takes effect only when nothing stands behind the word.
        if (body_skip(a, 0, an) >= an)
            edt->pre_once_flag = 1;
        return;
    case PRAGMA_org:
        if (pragma_parens(edt, a, an, &s, &e))
            do_org(c, a + s, e - s);
        return;
    case PRAGMA_pack: {
        if (!pragma_parens(edt, a, an, &s, &e))
            return;
        // Handles the forms (8), (push), (push, 8), (push, name, 8) and (pop). If the first word
        // is neither push nor pop, q stays in front of it, so a macro that stands for the value is
        // evaluated like a number.
        int sub = QV_PACK_none;
        int q = body_skip(a, s, e);
        if (pp_is_ident_start(a, q, e)) {
            int k = pp_ident_length(a, q, e);
            if (k == 4 && memcmp(a + q, "push", 4) == 0)
                sub = QV_PACK_push;
            else if (k == 3 && memcmp(a + q, "pop", 3) == 0)
                sub = QV_PACK_pop;
            if (sub != QV_PACK_none) {
                q = body_skip(a, q + k, e);
                if (q < e && a[q] == ',') {
                    q = body_skip(a, q + 1, e);
                    // An optional label behind push or pop is stepped over and not stored. The
                    // comma behind it is passed too, so that q ends in front of the value.
                    if (pp_is_ident_start(a, q, e)) {
                        q = body_skip(a, q + pp_ident_length(a, q, e), e);
                        if (q < e && a[q] == ',')
                            q++;
                    }
                }
            }
        }
        // Zero stays when no value is written, as in (push) or (). A written value has to be one
        // of the five powers of two below, so a mark with 0 means that none was given.
        int v = 0;
        if (body_skip(a, q, e) < e) {
            int r = pp_eval_if(edt, c->ses, a + q, e - q, c->args, &v, NULL);
            if (r != 1) {
                report_if_failure(edt, r, QV_DIRECTIVE_pragma);
                return;
            }
            if (v != 1 && v != 2 && v != 4 && v != 8 && v != 16) {
                pp_err(edt, 4086, 0, 0, 0, 0, -1);
                return;
            }
        }
        put_org_mark(edt, c->out, sub, v);
        return;
    }
    case PRAGMA_push_macro:
    case PRAGMA_pop_macro: {
        int ns = 0, nl = 0;
        if (!pragma_parens(edt, a, an, &s, &e))
            return;
        if (!pragma_macro_name(edt, a, s, e, &ns, &nl))
            return;
        int hp = hash_name(edt, a + ns, nl);
        if (!hp) {
            pp_err(edt, 1111, PP_LOC_PUSH_MACRO, 0, 0, 0, -1);
            return;
        }
        if (row == PRAGMA_push_macro) {
            if (edt->marco_cnt + 1 > edt->marco_len &&
                !QV_growRealloc(&edt->marco_ptr, edt->marco_cnt, &edt->marco_len, 4,
                                sizeof(QV_MACRO_DATA), 0)) {
                pp_err(edt, 1111, PP_LOC_PUSH_MACRO, 0, 0, 0, -1);
                return;
            }
            edt->marco_ptr[edt->marco_cnt].varpos = hp;
            // The current state is saved even when the name has no macro, so the matching pop can
            // bring back "not defined" as well.
            edt->marco_ptr[edt->marco_cnt].content_pos = QV_hashGetMacro(edt->qv_hashptr, hp);
            edt->marco_cnt++;
            return;
        }
        // Searched from the newest entry down, so nested pushes of one name come back in reverse
        // order while entries of other names stay where they are.
        for (int k = edt->marco_cnt - 1; k >= 0; k--) {
            if (edt->marco_ptr[k].varpos != hp)
                continue;
            int saved = edt->marco_ptr[k].content_pos;
            // Undefining stores the complement of the body length. A record with length 5 then
            // holds -6, and ~(-6) gives 5 again, which revives the saved definition. The range
            // test keeps the access inside the definition pool.
            if (saved > 0 && saved + MACRO_REC_BODY <= edt->qv_Define_cnt) {
                int *len = (int *)(edt->qv_Defineptr + saved);
                if (*len < 0)
                    *len = ~*len;
            }
            QV_hashSetMacro(edt->qv_hashptr, hp, saved);
            memmove(edt->marco_ptr + k, edt->marco_ptr + k + 1,
                    (edt->marco_cnt - k - 1) * sizeof(QV_MACRO_DATA));
            edt->marco_cnt--;
            return;
        }
        pp_err(edt, 3602, (intptr_t)(a + ns), nl, 0, 0, -1);
        return;
    }
    case PRAGMA_component:
    case PRAGMA_function:
    case PRAGMA_option:
    case -1:
        pp_err(edt, 2485, (intptr_t)body, blen, 0, 0, -1);
        return;
    default:
        return;
    }
}

// A "#" at a line start: reads the directive and carries it out. Returns a
// result that ends the scan (1, 2 + 65,536 v, 3) or 0.
static int do_directive(PP_CTX *c, int *pi, int active)
{
    QVPP *edt = c->edt;
    const unsigned char *t = c->text;
    int i = *pi + 1;
    // Blanks and block comments may stand between "#" and the word, but a comment that runs over a
    // line break ends the search.
    while (i < c->end) {
        if (pp_is_layout(t[i]) && t[i] != QV_HEAD_OA)
            i++;
        else if (t[i] == '/' && i + 1 < c->end && t[i + 1] == '*') {
            int k = i + 2;
            while (k + 1 < c->end && !(t[k] == '*' && t[k + 1] == '/') && t[k] != QV_HEAD_OA)
                k++;
            if (k + 1 >= c->end || t[k] != '*')
                break;
            i = k + 2;
        } else
            break;
    }
    int n = 0;
    if (i < c->end && ((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z') || t[i] == '_' ||
                       t[i] == '$')) {
        while (i + n < c->end && pp_is_ident_char(t[i + n]))
            n++;
    }
    int row = n ? pp_table_search(kDirectives, QV_DIRECTIVE_COUNT, t + i, n) : -1;
    int nameAt = i;
    i += n;
    int conditional = row == QV_DIRECTIVE_if || row == QV_DIRECTIVE_ifdef ||
                      row == QV_DIRECTIVE_ifndef || row == QV_DIRECTIVE_elif ||
                      row == QV_DIRECTIVE_else || row == QV_DIRECTIVE_endif;
    int startLine = edt->lineNo;
    int blen = 0;
    int evalChars = row == QV_DIRECTIVE_if || row == QV_DIRECTIVE_elif;
    // The body is collected even in a dead section: its continuation lines have to be consumed and
    // counted, or the next line would be read as text.
    i = collect_body(c, i, evalChars, active, &blen);
    *pi = i;
    if (c->out->failed)
        return 0;
    // In a dead section only the conditional directives go further, because the pairing of #if and
    // #endif must be followed there too.
    if (!active && !conditional)
        return 0;
    const unsigned char *body = (const unsigned char *)c->ses->body.buf;
    int afterLine = edt->lineNo;
    // While the directive is carried out, the line is the one it starts on, so messages and
    // definitions refer to that and not to the last continuation line. It is set forward again at
    // the end.
    edt->lineNo = startLine;
    int d = c->cond[0];
    int result = 0;
    switch (row) {
    case QV_DIRECTIVE_define:
        define_macro(edt, c->ses, body, blen, startLine);
        break;
    case QV_DIRECTIVE_undef:
        undefine_macro(edt, body, blen, startLine);
        break;
    case QV_DIRECTIVE_elif: {
        if (d <= 1) {
            pp_err(edt, 1018, 0, 0, 0, 0, -1);
            result = 2;
            break;
        }
        int v = 0;
        // Asks about the enclosing levels only. The level of this group is left out, since it is
        // normally off when an #elif is to be tried.
        if (cond_live(c->cond, d - 1)) {
            int x = 0;
            long long x64 = 0;
            int r = pp_eval_if(edt, c->ses, body, blen, c->args, &x, &x64);
            if (r == 1)
                v = x64 != 0;
            else if (!c->cond[d])
                report_if_failure(edt, r, QV_DIRECTIVE_elif);
        }
        // The truth sits in the upper half so that both facts fit one int: 65538 when the
        // condition holds, 2 when it does not.
        result = 2 + 65536 * v;
        break;
    }
    case QV_DIRECTIVE_else:
        if (d <= 1)
            pp_err(edt, 1019, 0, 0, 0, 0, -1);
        result = 1;
        break;
    case QV_DIRECTIVE_endif:
        if (d <= 1)
            pp_err(edt, 1020, 0, 0, 0, 0, -1);
        result = 3;
        break;
    case QV_DIRECTIVE_error:
        if (blen > 0) {
            unsigned char *w = (unsigned char *)c->ses->body.buf;
            // Layout codes are internal byte values; they are turned into blanks so that the
            // message shows as normal text.
            for (int k = 0; k < blen; k++)
                if (pp_is_layout(w[k]))
                    w[k] = ' ';
            pp_err(edt, 1189, (intptr_t)w, 0, 0, 0, -1);
        }
        break;
    case QV_DIRECTIVE_if:
    case QV_DIRECTIVE_ifdef:
    case QV_DIRECTIVE_ifndef: {
        // The body is copied: the sections below reuse the body buffer.
        unsigned char local[512];
        // Up to 511 bytes fit the local array with their closing zero, and longer bodies go to the
        // heap. Since the sections are scanned recursively, this array is on the stack once per
        // open #if.
        unsigned char *copy = blen < (int)sizeof(local) ? local : (unsigned char *)malloc(blen + 1);
        if (!copy) {
            pp_err(edt, 1111, PP_LOC_BODY, 0, 0, 0, -1);
            c->out->failed = 1;
            break;
        }
        memcpy(copy, body, blen);
        copy[blen] = 0;
        int j = i;
        do_conditional(c, row, copy, blen, &j, startLine, afterLine);
        *pi = j;
        if (copy != local)
            free(copy);
        // Returns past the line reset below, because the scan of the sections has moved lineNo on
        // to the #endif.
        return 0;
    }
    case QV_DIRECTIVE_include:
        edt->lineNo = afterLine;
        include_file(edt, c->ses, body, blen, c->out, c->lastStr, c->args, c->cond);
        return 0;
    case QV_DIRECTIVE_line:
        do_line(c, body, blen);
        break;
    case QV_DIRECTIVE_org:
        do_org(c, body, blen);
        break;
    case QV_DIRECTIVE_pragma:
        do_pragma(c, body, blen);
        break;
    default:
        // A "#" with nothing behind it is allowed and does nothing. An unknown word is reported,
        // cut to 63 bytes.
        if (n > 0) {
            char name[64];
            int k = n < 63 ? n : 63;
            memcpy(name, t + nameAt, k);
            name[k] = 0;
            pp_err(edt, 1021, (intptr_t)name, 0, 0, 0, -1);
        }
        break;
    }
    edt->lineNo = afterLine;
    return result;
}

// ------------------------------------------------------------------------
// Identifiers

static void write_predefined(PP_CTX *c, int code)
{
    QVPP *edt = c->edt;
    // Date, time and file become string tokens at once, if the caller tracks strings. The other
    // names, and these without lastStr, stay as a code for a later stage.
    if (c->lastStr && code >= QV_MAC_DATE && code <= QV_MAC_FILE) {
        char buf[PP_PATH_MAX + 64];
        int n = predefined_macro_text(edt, code, buf, sizeof(buf));
        int wide = 0;
        // An output that holds nothing but "L" is taken as the prefix of a wide string: the letter
        // is removed and the text is written wide.
        if (c->out->cnt == 1 && c->out->buf[0] == 'L') {
            c->out->cnt = 0;
            wide = 1;
        }
        pp_write_string(edt, c->ses, c->out, c->lastStr, buf, n, wide);
        return;
    }
    unsigned char op = (unsigned char)code;
    pp_put_token(edt, c->out, QV_HEAD_BYTE_MACNAME, &op, 1);
}

static void put_int_token(QVPP *edt, PP_OUTPUT *out, int v)
{
    unsigned char op[4];
    precode_put_i32(op, v);
    pp_put_token(edt, out, QV_HEAD_BYTE_INT, op, 4);
}

// "defined" inside an #if expression; i is behind the word.
static int do_defined(PP_CTX *c, int i)
{
    QVPP *edt = c->edt;
    const unsigned char *t = c->text;
    int j = i;
    while (j < c->end && pp_is_layout(t[j]) && t[j] != QV_HEAD_OA)
        j++;
    int paren = 0;
    if (j < c->end && t[j] == '(') {
        paren = 1;
        j++;
        while (j < c->end && pp_is_layout(t[j]) && t[j] != QV_HEAD_OA)
            j++;
    }
    // No name follows, so the word is written as an ordinary name. Returning i and not j leaves
    // the skipped text to the normal scan.
    if (j >= c->end || !pp_is_ident_start(t, j, c->end)) {
        int hp = hash_name(edt, (const unsigned char *)"defined", 7);
        if (hp)
            pp_put_token(edt, c->out, QV_HEAD_BYTE_VARIABLE, &hp, 4);
        return i;
    }
    int n = pp_ident_length(t, j, c->end);
    // The operand is read straight from the text and never expanded. Otherwise a defined macro
    // would be replaced by its value before the question is asked.
    put_int_token(edt, c->out, pp_is_defined_name(edt, t, j, n));
    j += n;
    if (paren) {
        while (j < c->end && pp_is_layout(t[j]) && t[j] != QV_HEAD_OA)
            j++;
        if (j < c->end && t[j] == ')')
            j++;
        else
            pp_err(edt, 2060, 0, 0, ')', '(', -1);
    }
    return j;
}

// "sizeof <file>": the file's size as an int token; -1 when there is no
// bracketed name (the word is then an ordinary name).
static int do_sizeof_file(PP_CTX *c, int i)
{
    const unsigned char *t = c->text;
    int j = i;
    while (j < c->end && pp_is_layout(t[j]) && t[j] != QV_HEAD_OA)
        j++;
    if (j >= c->end || t[j] != '<')
        return -1;
    int s = j + 1;
    int e = s;
    // The closing bracket has to be on the same line. Nothing is written until it is found, so a
    // return of -1 leaves the output as it was and the "<" is read as an operator.
    while (e < c->end && t[e] != '>' && t[e] != QV_HEAD_OA)
        e++;
    if (e >= c->end || t[e] != '>')
        return -1;
    put_int_token(c->edt, c->out, pp_named_file_size(c->edt, (const char *)t + s, e - s));
    return e + 1;
}

// Does the text at i hold a declaration followed by "{" (an assembler
// function)? Names, a parenthesised list, template brackets and ":".
static int asm_declaration_follows(const unsigned char *t, int i, int end)
{
    // A look ahead only: it writes nothing and counts no lines, so the text is scanned again
    // afterwards. items counts names, opening brackets and punctuation outside parentheses.
    int items = 0, brokeLine = 0, firstLineItems = 0, depth = 0;
    while (i < end) {
        unsigned char ch = t[i];
        if (pp_is_layout(ch)) {
            if (ch == QV_HEAD_OA && depth == 0) {
                if (!brokeLine)
                    firstLineItems = items;
                brokeLine = 1;
            }
            i++;
        } else if (depth == 0 && ch == '{') {
            if (items == 0)
                return 0;
            // One lone word on the first line and the brace on a later one is an instruction
            // followed by a separate block, not a function head. "int f(int a)" with the brace on
            // the next line has three items and passes.
            if (brokeLine && firstLineItems == 1)
                return 0;
            return 1;
        } else if (ch == '(') {
            depth++;
            items++;
            i++;
        } else if (ch == ')') {
            if (--depth < 0)
                return 0;
            i++;
        } else if (depth > 0) {
            i++;
        } else if (pp_is_ident_start(t, i, end)) {
            items++;
            i += pp_ident_length(t, i, end);
        } else if (ch == '<' || ch == '>' || ch == ':' || ch == ',' || ch == '*' || ch == '&') {
            items++;
            i++;
        } else {
            // Digits, semicolons and other characters do not occur in such a head outside its
            // parentheses, so "mov eax, 5" is turned down at the 5.
            return 0;
        }
    }
    return 0;
}

// Assembler text after the keyword asm; i is behind the word.
static int do_asm(PP_CTX *c, int i)
{
    QVPP *edt = c->edt;
    const unsigned char *t = c->text;
    while (i < c->end && pp_is_layout(t[i])) {
        if (t[i] == QV_HEAD_OA) {
            edt->lineNo++;
            pp_put_byte(edt, c->out, QV_HEAD_OA);
        }
        i++;
    }
    if (i >= c->end)
        return i;
    // Another part comes before the code block. The flag makes preprocess_text treat the next "{"
    // as the start of assembler text, unless a ";" clears it first.
    if (t[i] == '#' || t[i] == '[') {
        edt->asm_func_flag = 1;
        return i;
    }
    // While asmCnt is above zero, "}" ends a scan and short numbers skip their fast path. It is
    // lowered again on the way out, so the two have to stay paired.
    edt->asmCnt++;
    if (t[i] == '{') {
        pp_put_byte(edt, c->out, '{');
        i++;
        preprocess_text(edt, c->ses, t, &i, c->end, c->out, c->lastStr, c->args, c->cond);
    } else if (asm_declaration_follows(t, i, c->end)) {
        // Only the flag is set; the head is scanned as normal code, and its "{" raises asmCnt
        // again.
        edt->asm_func_flag = 1;
    } else {
        /* the one-line form is given the braces of a block */
        int e = i;
        // The instruction ends at the line end, at a QV_HEAD_RETURN left by a continued macro
        // body, or at "}". That brace belongs to the surrounding block, so it is not consumed
        // here.
        while (e < c->end && t[e] != QV_HEAD_OA && t[e] != '}' && t[e] != QV_HEAD_RETURN)
            e++;
        pp_put_byte(edt, c->out, '{');
        preprocess_text(edt, c->ses, t, &i, e, c->out, c->lastStr, c->args, c->cond);
        pp_put_byte(edt, c->out, '}');
    }
    edt->asmCnt--;
    return i;
}

static int do_identifier(PP_CTX *c, int i)
{
    QVPP *edt = c->edt;
    const unsigned char *t = c->text;
    int n = pp_ident_length(t, i, c->end);
    // The order of tests matters: predefined names, then the asm spellings, then macros, and only
    // after those "defined", the sizeof form and plain names.
    if (n >= 8 && t[i] == '_' && t[i + 1] == '_') {
        int code = predefined_name_code(t, i, c->end, NULL);
        if (code >= 0) {
            write_predefined(c, code);
            return i + n;
        }
    }
    int hp = hash_name(edt, t + i, n);
    if (!hp) {
        pp_err(edt, 1111, PP_LOC_OUTPUT, 0, 0, 0, -1);
        c->out->failed = 1;
        return c->end;
    }
    int j = i + n;
    /* __asm and _asm are asm here, not through their macros: the one-line
     * form ends at the line end of the source */
    if ((n == 5 && memcmp(t + i, "__asm", 5) == 0) || (n == 4 && memcmp(t + i, "_asm", 4) == 0)) {
        // Written under the name "asm", so later stages meet one spelling.
        int kw = hash_name(edt, (const unsigned char *)"asm", 3);
        if (kw) {
            pp_put_token(edt, c->out, QV_HEAD_BYTE_VARIABLE, &kw, 4);
            return do_asm(c, j);
        }
    }
    int mac = QV_hashGetMacro(edt->qv_hashptr, hp);
    // With pCmem set, macro names are passed through unexpanded. Otherwise expand_macro moves j
    // behind whatever arguments it reads.
    if (mac > 0 && !edt->pCmem) {
        expand_macro(edt, c->ses, t, &j, c->end, c->out, mac, hp, c->lastStr, c->args, c->cond);
        return j;
    }
    if (edt->ifFlag && n == 7 && memcmp(t + i, "defined", 7) == 0)
        return do_defined(c, j);
    if (n == 6 && memcmp(t + i, "sizeof", 6) == 0) {
        int k = do_sizeof_file(c, j);
        if (k >= 0)
            return k;
    }
    pp_put_token(edt, c->out, QV_HEAD_BYTE_VARIABLE, &hp, 4);
    // The name token is already written here. The keyword number also catches other names that the
    // hash table marks as asm.
    if ((n == 3 && memcmp(t + i, "asm", 3) == 0) ||
        QV_hashGetKey(edt->qv_hashptr, hp) == QV_KEYWORD_asm)
        return do_asm(c, j);
    return j;
}

// ------------------------------------------------------------------------
// Main loop

// Characters written as they are, with no other meaning to the scanner.
static inline int is_plain_char(int c)
{
    // These skip the tests further down the loop. The comma, semicolon, dot and braces are left
    // out, because each has a meaning there.
    switch (c) {
    case '(': case ')': case '[': case ']': case '<': case '>': case '=': case '+': case '-':
    case '*': case '%': case '&': case '|': case '^': case '!': case '~': case '?': case ':':
        return 1;
    default:
        return 0;
    }
}

int preprocess_text(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int *pos, int end,
                    PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond)
{
    PP_CTX c = {edt, ses, text, end, out, lastStr, args, cond};
    // Worked out once per call. A change in cond takes effect only with a new call, which is why
    // #elif, #else and #endif end the scan and do_conditional starts it again.
    int active = cond_live(cond, cond[0]);
    int lineStart = 1;
    int i = *pos;
    // 0 means the text ended or a "}" closed an assembler block; other values are the section
    // results of do_directive. In both cases pos is left behind what was read.
    int result = 0;
    while (i < end && !out->failed && !ses->aborted) {
        unsigned char ch = text[i];
        if (ch <= QV_HEAD_SPACE) {
            int first = 1;
            while (i < end) {
                unsigned char b = text[i];
                if (b <= QV_HEAD_SPACE) {
                    if (b == QV_HEAD_OA) {
                        edt->lineNo++;
                        lineStart = 1;
                    }
                    if (!active) {
                        if (b == QV_HEAD_OA)
                            pp_put_byte(edt, out, b);
                    } else if (first) {
                        // A run of layout shrinks to its first byte plus its line breaks, so "a",
                        // three blanks, "b" keeps one blank. Blanks at the very start of an empty
                        // output are dropped.
                        if (out->cnt > 0 || b == QV_HEAD_OA || b == QV_HEAD_RETURN)
                            pp_put_byte(edt, out, b);
                        first = 0;
                    } else if (b == QV_HEAD_OA || b == QV_HEAD_RETURN) {
                        pp_put_byte(edt, out, b);
                    }
                    i++;
                } else if (is_comment_start(text, i, end)) {
                    i = skip_comment(edt, ses, text, i, end, out);
                } else {
                    break;
                }
            }
            continue;
        }
        if (is_comment_start(text, i, end)) {
            i = skip_comment(edt, ses, text, i, end, out);
            continue;
        }
        if (ch == '#' && !ses->inExpression) {
            // A block comment in front of "#" does not clear lineStart, so the directive is still
            // recognised behind it.
            if (lineStart) {
                result = do_directive(&c, &i, active);
                if (result)
                    break;
                lineStart = 0;
                continue;
            }
            // A "#" in the middle of a line is reported in live text only, and the rest of the
            // line is dropped.
            if (active)
                pp_err(edt, 2014, 0, 0, 0, 0, -1);
            i = line_end(text, i, end);
            continue;
        }
        lineStart = 0;
        if (active && is_plain_char(ch)) {
            // Punctuation that needs no further look.
            pp_put_byte(edt, out, ch);
            i++;
            continue;
        }
        if (active && ch >= '1' && ch <= '9' && !edt->asmCnt && !edt->connect_flag && !args) {
            // A short decimal number without suffix: an int token at once.
            int k = i, v = 0;
            // At most nine digits are taken, so v stays at or below 999,999,999 and fits an int. A
            // leading 0 is excluded above, since it can open an octal or hexadecimal number.
            while (k < end && k - i < 9 && text[k] >= '0' && text[k] <= '9')
                v = v * 10 + (text[k++] - '0');
            if (k >= end || (!pp_is_ident_char(text[k]) && text[k] != '.' && text[k] < 0x80)) {
                unsigned char op[4];
                precode_put_i32(op, v);
                pp_put_token(edt, out, QV_HEAD_BYTE_INT, op, 4);
                i = k;
                continue;
            }
        }
        if (!active) {
            // Dead text is passed by whole literals and tokens. Otherwise a quote, a "#" or an
            // operand byte equal to a line break would be taken for something of its own.
            if (ch == '"' || ch == '\'' || ch == '`') {
                i = pp_raw_literal_end(text, i, end);
            } else if (ch >= QV_HEAD_BYTE_INCLUDE && ch < QV_HEAD_BYTE_END) {
                i += precode_token_size(text + i);
            } else {
                i++;
            }
            continue;
        }
        // Inside a macro body the comma in front of the variadic arguments may have to disappear;
        // pp_drop_vaargs_comma decides that from what follows.
        if (ch == ',' && args && pp_drop_vaargs_comma(edt, text, i + 1, end, args)) {
            i++;
            continue;
        }
        if (args && pp_try_paste(edt, ses, text, &i, end, out, lastStr, args, cond))
            continue;
        // Has to come before the identifier test, or the L of a wide literal would be read as a
        // name.
        if (ch == '"' || ch == '\'' || ch == '`' ||
            (ch == 'L' && i + 1 < end && (text[i + 1] == '"' || text[i + 1] == '\'' || text[i + 1] == '`'))) {
            int wide = ch == 'L';
            if (wide)
                i++;
            scan_string_literal(edt, ses, text, &i, end, out, wide, lastStr, NULL, 1, 1);
            continue;
        }
        if (((ch >= '0' && ch <= '9') || (ch == '.' && i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '9')) &&
            !edt->connect_flag) {
            int s = i;
            int r = scan_number_literal(edt, text, &i, end, out, NULL);
            if (r <= 0) {
                // The message names the first character behind the digits and dots. The position
                // moves on by at least one byte, so a number that cannot be read does not hold up
                // the loop.
                int e = pp_raw_number_end(text, s, end);
                int k = s;
                while (k < e && ((text[k] >= '0' && text[k] <= '9') || text[k] == '.'))
                    k++;
                pp_err(edt, 2059, 0, -1, k < e ? text[k] : text[s], 0, -1);
                i = e > s ? e : s + 1;
            }
            continue;
        }
        if (ch == '\\') {
            int j = i + 1;
            while (j < end && pp_is_layout(text[j]) && text[j] != QV_HEAD_OA)
                j++;
            if (j < end && is_comment_start(text, j, end) && text[j + 1] == '/')
                j = line_end(text, j, end);
            // Joins two source lines in normal text. The line is counted and its break written,
            // but lineStart stays 0, so a "#" at the start of the joined line is no directive.
            if (j < end && text[j] == QV_HEAD_OA) {
                i = j + 1;
                if (i < end && text[i] == QV_HEAD_INVALID)
                    i++;
                edt->lineNo++;
                pp_put_byte(edt, out, QV_HEAD_OA);
                continue;
            }
            pp_put_byte(edt, out, ch);
            i++;
            continue;
        }
        if (pp_is_ident_start(text, i, end)) {
            i = do_identifier(&c, i);
            continue;
        }
        // The body of an assembler function: the inner scan runs to its "}". A result from a
        // conditional directive inside is handed on to whoever opened the section.
        if (ch == '{' && edt->asm_func_flag) {
            edt->asm_func_flag = 0;
            pp_put_byte(edt, out, '{');
            i++;
            edt->asmCnt++;
            int r = preprocess_text(edt, ses, text, &i, end, out, lastStr, args, cond);
            edt->asmCnt--;
            if (r) {
                result = r;
                break;
            }
            continue;
        }
        // Written and consumed here, so the caller that opened the block continues behind it.
        if (ch == '}' && edt->asmCnt) {
            pp_put_byte(edt, out, ch);
            i++;
            break;
        }
        if (ch >= QV_HEAD_BYTE_INCLUDE && ch < QV_HEAD_BYTE_END) {
            pp_body_token(edt, ses, text, &i, end, out, lastStr, args, cond);
            continue;
        }
        // The declaration ended without a body, so a later "{" is ordinary code again.
        if (ch == ';')
            edt->asm_func_flag = 0;
        pp_put_byte(edt, out, ch);
        i++;
    }
    *pos = i;
    return result;
}

// ------------------------------------------------------------------------
// Entry point

QV_API int QV_cppPreCompile(QVPP *edt, char *srcbuf, int glen, char **pPrebuf, int *pDcnt,
                            int *pXcnt)
{
    int entryLine = edt->lineNo;
    PP_SESSION ses;
    PP_OUTPUT out = {};
    unsigned char cond[PP_COND_STACK] = {1, 1};
    const unsigned char *text = (const unsigned char *)srcbuf;
    int lastStr = PP_NO_STRING, pos = 0;
    // A missing text or a negative length is treated as empty; the caller still gets a terminated
    // buffer.
    if (glen < 0 || !srcbuf)
        glen = 0;
    edt->is_pre_compiling = 1;
    pp_session_init(&ses);
    // Changes the caller's text in place, and has to come first, because the scanner understands
    // only the internal layout codes.
    normalize_control_bytes((unsigned char *)srcbuf, glen);
    // Pre-code is seldom more than twice the text: a block of that size
    // spares the copies of a doubling buffer, and its untouched pages cost
    // no memory. Without it the buffer grows as usual.
    if (glen > 0 && glen < 0x20000000) {
        out.buf = (char *)malloc((size_t)glen * 2 + PP_OUTPUT_ROOM);
        if (out.buf)
            out.len = glen * 2 + PP_OUTPUT_ROOM;
    }
    int result = 0;
    if (!edt->is_compiling_qv_header && !edt->noh_flag && edt->code_org_pos >= QV_NO_ORIGIN) {
        // Defines QVAPI_H with no body and includes nothing; in the other case the header is
        // pulled in below.
        if (edt->code_org_pos == QV_NO_ORIGIN + 1) {
            define_macro(edt, &ses, (const unsigned char *)"QVAPI_H", 7, edt->lineNo);
        } else {
            // Clamped to the text. The part before pre_pos is scanned first, then the implicit
            // include, then the rest, so settings in that first part are in force when the header
            // is read.
            int optEnd = edt->pre_pos < 0 ? 0 : (edt->pre_pos > glen ? glen : edt->pre_pos);
            result = preprocess_text(edt, &ses, text, &pos, optEnd, &out, &lastStr, NULL, cond);
            if (pos < optEnd)
                pos = optEnd;
            if (edt->test_flag == 1)
                define_macro(edt, &ses, (const unsigned char *)"QVTEST", 6, edt->lineNo);
            // Already in normalised form, as it does not pass through normalize_control_bytes:
            // \x05 is the blank code. The length of 18 is 8 for "#include", 1 for the blank and 9
            // for the name.
            static const unsigned char implicitInclude[] = "#include\x05<qvapi.h>";
            int line = edt->lineNo, p = 0;
            preprocess_text(edt, &ses, implicitInclude, &p, 18, &out, &lastStr, NULL, cond);
            // The inserted directive is not part of the source, so it must not shift the line
            // count.
            edt->lineNo = line;
        }
    }
    // A result from the first part means that a stray #elif, #else or #endif ended it, and the
    // remaining text is then not scanned.
    if (!result)
        preprocess_text(edt, &ses, text, &pos, glen, &out, &lastStr, NULL, cond);
    pp_session_release(&ses);
    // What was written before a failure is handed back.
    out.failed = 0;
    pp_terminate(edt, &out);
    int capacity = out.len;
    if (out.buf && out.len > out.cnt + QV_PRECODE_TAIL)
        QV_realloc(&out.buf, out.cnt + QV_PRECODE_TAIL);
    // Ownership passes to the caller, who has to free the buffer. If nobody asks for it, it is
    // freed here.
    if (pPrebuf)
        *pPrebuf = out.buf;
    else
        free(out.buf);
    // The count leaves out the zero bytes behind the last token.
    if (pDcnt)
        *pDcnt = out.cnt;
    if (pXcnt)
        *pXcnt = capacity;
    // Pushed macros do not outlive the run; entries without a matching pop are simply dropped.
    free(edt->marco_ptr);
    edt->marco_ptr = NULL;
    edt->marco_cnt = edt->marco_len = 0;
    edt->is_pre_compiling = 0;
    // The line is put back to its value at entry, which is also the return value, so it says
    // nothing about success.
    edt->lineNo = entryLine;
    return entryLine;
}
