// The reporter of numbered diagnostics: modes, line format, template and
// declaration notes, counting, the diagnostics buffer and its echo to
// standard output; and the reporters that spell a pre-code token themselves.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "runtime/install_folder.h"

// Turns a message number and its loosely typed arguments into one line of text with optional
// notes, collects it in a growing buffer on the compile context and echoes it to standard output.
// QV_compile_err is the centre: it checks the reporting mode, loads a template, has the arguments
// spelled, appends header, text and notes, then bumps the warning or error counter. The other
// reporters first spell a piece of pre-code or a keyword and then call it. While wr_pmt is above
// zero, appended pieces go only to the buffer; the finished message is echoed afterwards in one
// go.
static int scratch_failures_for_tests;

void diagnostics_fail_scratch_for_tests(int n) { scratch_failures_for_tests = n; }

static char *take_scratch_block(void)
{
    // Each forced failure uses up one count, so after n calls that return NULL the reporter gets
    // real memory again. The caller owns the block and frees it.
    if (scratch_failures_for_tests > 0) {
        scratch_failures_for_tests--;
        return NULL;
    }
    return (char *)malloc(QV_MSG_SCRATCH_SIZE);
}

// The answer decides three things in the reporter: the label, which counter goes up, and whether a
// number without template text is dropped or still reported.
int message_is_warning(int errNo) { return errNo == 4799 || errNo == 2485; }

/* ------------------------------------------------------------------------
 * Diagnostics text
 */
void echo_diagnostic_text(const char *text, int len)
{
    int i = 0;
    while (i < len) {
        int j = i;
        // Finds the next "%%" pair; a lone '%' or one at the very end doesn't match and is written
        // as it stands. For "5%%x" the loop stops at 1, writes "5", then one '%', and goes on at
        // "x".
        while (j < len && !(text[j] == '%' && j + 1 < len && text[j + 1] == '%'))
            j++;
        if (j > i)
            fwrite(text + i, 1, (size_t)(j - i), stdout);
        if (j < len) {
            fputc('%', stdout);
            j += 2;
        }
        i = j;
    }
    // Not flushed here: under Wine every flush is a server round trip of
    // milliseconds, and the standard output keeps the order of what is
    // written to it. The compile's end flushes it.
}

// Appends to the heap buffer that edt owns. qv_Errlen counts the text without its final zero, so
// the next append overwrites that zero and the buffer can be read as a C string in between.
void compile_msg_append(QVPP *edt, const char *text, int len)
{
    if (text == NULL || len <= 0)
        return;
    if (len > QV_MSG_PIECE_MAX)
        len = QV_MSG_PIECE_MAX;
    // A piece outside a composed message is echoed at once. Inside one, wr_pmt holds the echo
    // back, since QV_compile_err prints the whole range itself and the text would otherwise appear
    // twice.
    if (edt == NULL || edt->wr_pmt == 0)
        echo_diagnostic_text(text, len);
    if (edt == NULL)
        return;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid.
    // The text collected so far then survives and only this piece is missing from the buffer. The
    // extra byte is for the final zero.
    char *grown = (char *)realloc(edt->qv_Errptr, (size_t)edt->qv_Errlen + (size_t)len + 1);
    if (grown == NULL)
        return;
    edt->qv_Errptr = grown;
    memcpy(grown + edt->qv_Errlen, text, (size_t)len);
    edt->qv_Errlen += len;
    grown[edt->qv_Errlen] = 0;
}

void compile_msg_printf(QVPP *edt, const char *format, ...)
{
    char piece[QV_MSG_PIECE_MAX + 1];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(piece, sizeof piece, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    // vsnprintf returns the length the full text would have had, not what it stored. Without this
    // cut a longer text would make the append read past the end of piece.
    if (n > QV_MSG_PIECE_MAX)
        n = QV_MSG_PIECE_MAX;
    compile_msg_append(edt, piece, n);
}

// Fills tmpl with typed values and appends the result.
static void append_filled(QVPP *edt, const char *tmpl, const MSG_VALUE *values, int count)
{
    char piece[QV_MSG_PIECE_MAX + 1];
    int n = format_message_template(piece, (int)sizeof piece, tmpl, values, count);
    compile_msg_append(edt, piece, n);
}

/* ------------------------------------------------------------------------
 * Notes
 */
static const char note_indent[] = "\n        ";

// The values must stay in the order file, line, name, because the template's conversions take them
// one after the other. NULL names become empty text.
void note_declaration_at(QVPP *edt, const char *file, int line, const char *name)
{
    char tmpl[1024];
    QV_GetMsgLine(QV_MSG_SEE_DECLARATION, tmpl, (int)sizeof tmpl);
    MSG_VALUE v[3] = { { 1, 0, file ? file : "" }, { 0, line, NULL }, { 1, 0, name ? name : "" } };
    compile_msg_append(edt, note_indent, (int)sizeof note_indent - 1);
    append_filled(edt, tmpl, v, 3);
}

// Tells whether a record's fixed head lies inside the symbol table. Callers ask this before
// reading fields through a position; position 0, a negative one, a NULL context or a missing table
// all give 0.
static int record_known(const QVPP *edt, int pos)
{
    return edt != NULL && edt->qv_sTable != NULL && pos > 0 &&
           (unsigned int)pos + VAR_BLANK_HEAD <= (unsigned int)edt->qv_stable_cnt;
}

void note_record_declaration(QVPP *edt, int vParapos, const char *name)
{
    if (vParapos == 0 || !record_known(edt, vParapos))
        return;
    // The position from this query is a new one, so it needs its own range check before its fields
    // are read.
    int t = QV_compile_get_temp_pos(edt, vParapos);
    if (!record_known(edt, t))
        return;
    // One word packs the declaring file and line, taken apart below by QV_get_posFILE and
    // QV_get_posLINE. The value QV_CLASS_BEING stands in the same field but is no position, so it
    // yields no note.
    unsigned int w = QV_VAR_FIELD(edt, t, VAR_FILEpos, unsigned int);
    if ((int)w == QV_CLASS_BEING)
        return;
    const char *file = QV_get_headfile(edt->qv_headBuf, QV_get_posFILE(w));
    // A header in the same folder as the source is shown by its bare name, others with their full
    // path.
    const char *shown = file ? QV_get_name_from_pathname(edt->cpp_name, file) : NULL;
    note_declaration_at(edt, shown ? shown : "", QV_get_posLINE(w), name);
}

// Spells the type of the record and uses that text as the name in its declaration note. A record
// without a name gets no note.
void note_record_type(QVPP *edt, int vParapos)
{
    if (vParapos == 0 || !record_known(edt, vParapos))
        return;
    int t = QV_compile_get_temp_pos(edt, vParapos);
    if (!record_known(edt, t) || QV_GET_PARA_NAME(edt, t) <= 0)
        return;
    char text[1024];
    QV_compile_typeStr_from_parapos(edt, vParapos, text, (int)sizeof text, QV_CLASS_NAME);
    note_record_declaration(edt, vParapos, text);
}

/* ------------------------------------------------------------------------
 * The reporter
 */
static const char *message_label(QVPP *edt, int warning)
{
    if (warning)
        return "warning";
    return edt->is_pre_compiling ? "preErr" : "error";
}

// Header "%s (%d):%s " with the file name cut before its first '?'.
static void append_header(QVPP *edt, int line, const char *label)
{
    const char *file = get_current_file_name(edt);
    char name[PP_PATH_MAX + 1];
    int n = 0;
    if (file != NULL)
        while (file[n] && file[n] != '?' && n < (int)sizeof name - 1) {
            name[n] = file[n];
            n++;
        }
    name[n] = 0;
    compile_msg_printf(edt, "%s (%d):%s ", name, line, label);
}

// Values of a number without a row: firstp and secondp as the template's
// first two conversions want them.
static int default_values(const char *tmpl, intptr_t firstp, intptr_t secondp, MSG_VALUE *v)
{
    char kinds[8];
    // A template with more than eight conversions returns -1 here, so the loop below doesn't run
    // and no values are handed over.
    int n = template_conversion_kinds(tmpl, kinds, (int)sizeof kinds);
    intptr_t raw[2] = { firstp, secondp };
    int count = 0;
    for (int i = 0; i < 2 && i < n; i++) {
        // The template alone decides how a raw argument is read: for 's' it is taken as a pointer
        // to text, with 0 shown as empty, otherwise it is narrowed to int.
        if (kinds[i] == 's') {
            v[i].isText = 1;
            v[i].text = raw[i] ? (const char *)raw[i] : "";
            v[i].num = 0;
        } else {
            v[i].isText = 0;
            v[i].num = (int)raw[i];
            v[i].text = NULL;
        }
        count = i + 1;
    }
    return count;
}

// Overwrites both area and tmpl, so it may run only after the message text and its declaration
// notes have been appended.
static void append_template_note(QVPP *edt, unsigned int specLine, char *area, char *tmpl)
{
    // With templateParapos set, the note describes that record and uses the template-arguments
    // text; otherwise it describes the function being compiled and uses the instance text. Both
    // choices test the same field and must stay in step.
    int rec = edt->templateParapos ? edt->templateParapos : edt->compiling_funcParapos;
    QV_compile_typeStr_from_parapos(edt, rec, area, QV_MSG_AREA_SIZE, QV_CLASS_NAME);
    compile_msg_append(edt, note_indent, (int)sizeof note_indent - 1);
    QV_GetMsgLine(edt->templateParapos ? QV_MSG_TEMPLATE_ARGUMENTS : QV_MSG_TEMPLATE_INSTANCE, tmpl,
                  QV_MSG_AREA_SIZE);
    const char *file = QV_get_headfile(edt->qv_headBuf, QV_get_posFILE(specLine));
    MSG_VALUE v[3] = {
        { 1, 0, file ? file : "" }, { 0, QV_get_posLINE(specLine), NULL }, { 1, 0, area }
    };
    append_filled(edt, tmpl, v, 3);
}

// Composes and counts one message. The text pointers among the arguments are used during this
// call, which lets callers pass local buffers and free them right after it returns.
extern "C" void __stdcall QV_compile_err(int errNo, QVPP *edt, intptr_t firstp, intptr_t secondp,
                                         intptr_t thirdp, int fourp, int LineNo)
{
    if (edt == NULL)
        return;
    // 1. Mode gate.
    if (edt->nowr_warn >= 2 || edt->nowr_warn == errNo)
        return;
    if (edt->nowr_warn == 1) {
        edt->lineErr++;
        return;
    }
    int warning = message_is_warning(errNo);
    // Only a negative LineNo stands for the current line; 0 is printed as given.
    int line = LineNo < 0 ? edt->lineNo : LineNo;
    // 2. Scratch block. Without it the message is still written in its
    // short form and counted, so that a failed build never reads as clean.
    char *block = take_scratch_block();
    if (block == NULL) {
        // Marks where this message begins in the buffer, so that the echo below prints it alone
        // and not the earlier ones.
        int start = edt->qv_Errlen;
        edt->wr_pmt++;
        append_header(edt, line, message_label(edt, warning));
        compile_msg_printf(edt, "C%d\r\n", errNo);
        if (warning)
            edt->lineWarn++;
        else
            edt->lineErr++;
        edt->wr_pmt--;
        if (edt->qv_Errptr != NULL && edt->qv_Errlen > start)
            echo_diagnostic_text(edt->qv_Errptr + start, edt->qv_Errlen - start);
        return;
    }
    // The block splits into four parts of 8192 bytes: the areas start at 0, 8192 and 16384, the
    // template at 24576. QV_MSG_SCRATCH_SIZE must stay at least four times QV_MSG_AREA_SIZE.
    char *areas[3] = { block, block + QV_MSG_AREA_SIZE, block + 2 * QV_MSG_AREA_SIZE };
    char *tmpl = block + 3 * QV_MSG_AREA_SIZE;
    // 4. Template.
    tmpl[0] = 0;
    // The first byte was cleared beforehand, so an untouched template reads as empty and means
    // that the number has no text.
    QV_GetMsgLine(errNo, tmpl, QV_MSG_AREA_SIZE);
    int haveText = tmpl[0] != 0;
    // A warning without text vanishes uncounted. An error still has to be seen and counted, so its
    // number becomes the text, for example "C2143".
    if (!haveText) {
        if (warning) {
            free(block);
            return;
        }
        snprintf(tmpl, QV_MSG_AREA_SIZE, "C%d", errNo);
    }
    // 5-8.
    for (int i = 0; i < 3; i++)
        memset(areas[i], 0, 16);
    int start = edt->qv_Errlen;
    // From here to the matching decrement, the appends, including those made by the note writers,
    // stay silent. A new early return in between would leave the echo switched off.
    edt->wr_pmt++;
    append_header(edt, line, message_label(edt, warning));
    unsigned int specLine = (unsigned int)edt->template_specLine;
    // 10. The text with its spelled arguments, then the declaration notes.
    MSG_VALUE values[MSG_MAX_VALUES];
    if (haveText) {
        int count = build_message_values(edt, errNo, firstp, secondp, thirdp, fourp, areas,
                                         QV_MSG_AREA_SIZE, values);
        // A negative count marks a number without a row in the arguments table. Its first two raw
        // arguments are then matched to the template's own conversions.
        if (count < 0)
            count = default_values(tmpl, firstp, secondp, values);
        append_filled(edt, tmpl, values, count);
        if (count >= 0)
            write_message_notes(edt, errNo, firstp, secondp, thirdp, fourp, values, count);
    } else {
        append_filled(edt, tmpl, values, 0);
    }
    // 11. Template instance note.
    if (specLine != 0)
        append_template_note(edt, specLine, areas[0], tmpl);
    // 12-14.
    compile_msg_append(edt, "\r\n", 2);
    if (warning)
        edt->lineWarn++;
    else
        edt->lineErr++;
    edt->wr_pmt--;
    // The pointer is read again from edt because the appends may have moved the buffer; the start
    // offset stays valid across such moves.
    if (edt->qv_Errptr != NULL && edt->qv_Errlen > start)
        echo_diagnostic_text(edt->qv_Errptr + start, edt->qv_Errlen - start);
    free(block);
}

/* ------------------------------------------------------------------------
 * Token reporters
 */

// Copies at most max bytes of text into out (size bytes), terminated.
static int put_text(char *out, int size, const char *text, int max)
{
    int n = (int)strnlen(text, (size_t)max);
    if (n > size - 1)
        n = size - 1;
    memcpy(out, text, (size_t)n);
    out[n] = 0;
    return n;
}

// Reports error 2143 for the token found at or after pos and returns the position behind that
// token, so the parser can carry on. If nothing is left before end, it returns without a report.
int report_missing_before(QVPP *edt, const unsigned char *srcbuf, int pos, int end, int missing,
                          int location)
{
    // Taken before the search for the next token and passed on explicitly, so the message keeps
    // this line even if that search changes edt->lineNo.
    int line = edt->lineNo;
    unsigned char uu = 0;
    int p = QV_compile_sget_nextchar(edt, (unsigned char *)srcbuf, pos, end, &uu);
    if (p >= end)
        return p;
    char text[1024 + 16];
    text[0] = 0;
    const unsigned char *t = srcbuf + p;
    int next = p + 1;
    switch (t[0]) {
    case 0: case 1: case 2: case 3: case 4: case 5:
        put_text(text, (int)sizeof text, " ", 1);
        break;
    case QV_HEAD_BYTE_INCLUDE:
        put_text(text, (int)sizeof text, "#include", 8);
        next = p + 9;
        break;
    case QV_HEAD_BYTE_ORG:
        put_text(text, (int)sizeof text, "org", 3);
        next = p + 6;
        break;
    case QV_HEAD_BYTE_LINE:
        put_text(text, (int)sizeof text, "LINE", 4);
        next = p + precode_token_size(t);
        break;
    case QV_HEAD_BYTE_VARIABLE:
        QV_compile_get_name_varpos(edt, precode_i32(t + 1), text, 1024, 0);
        next = p + 5;
        break;
    case QV_HEAD_BYTE_parapos:
        QV_compile_get_name_parapos(edt, precode_i32(t + 1), text, 1024, 0);
        next = p + 5;
        break;
    case QV_HEAD_BYTE_STRING: case QV_HEAD_BYTE_WSTRING: {
        int off = precode_i32(t + 1);
        // The operand is an offset into the string pool, where a length stands before the text. An
        // offset outside the pool leaves the text empty, and the length is cut first to what the
        // pool holds and then to 1023.
        if (edt->preStr_ptr != NULL && off >= 0 && off + PRESTR_HEAD <= edt->preStr_pos) {
            int len = precode_i32(edt->preStr_ptr + off);
            if (len > edt->preStr_pos - off - PRESTR_HEAD)
                len = edt->preStr_pos - off - PRESTR_HEAD;
            if (len > 1023)
                len = 1023;
            if (len > 0)
                put_text(text, (int)sizeof text, (const char *)edt->preStr_ptr + off + PRESTR_HEAD, len);
        }
        next = p + 5;
        break;
    }
    case QV_HEAD_BYTE_CHAR:
        snprintf(text, sizeof text, "%d", (int)t[1]);
        next = p + 2;
        break;
    case QV_HEAD_BYTE_USHORT: {
        short v;
        // Operands follow the code byte directly and may be unaligned, so they are copied out
        // instead of being read through a cast pointer.
        memcpy(&v, t + 1, 2);
        snprintf(text, sizeof text, "%d", (int)v);
        next = p + 3;
        break;
    }
    case QV_HEAD_BYTE_INT: case QV_HEAD_BYTE_UINT:
        snprintf(text, sizeof text, "%d", precode_i32(t + 1));
        next = p + 5;
        break;
    case QV_HEAD_BYTE_FLOAT: {
        float f;
        memcpy(&f, t + 1, 4);
        snprintf(text, sizeof text, "%f", (double)f);
        next = p + 5;
        break;
    }
    case QV_HEAD_BYTE_DOUBLE: {
        double d;
        memcpy(&d, t + 1, 8);
        snprintf(text, sizeof text, "%f", d);
        next = p + 9;
        break;
    }
    case QV_HEAD_BYTE_INT64: case QV_HEAD_BYTE_UINT64: {
        long long v;
        memcpy(&v, t + 1, 8);
        snprintf(text, sizeof text, "%lld", v);
        next = p + 9;
        break;
    }
    case QV_HEAD_BYTE_MACNAME: case QV_HEAD_BYTE_DEF_ARG:
        put_text(text, (int)sizeof text, "MACNAME", 7);
        next = p + 2;
        break;
    case QV_HEAD_BYTE_SHARP:
        put_text(text, (int)sizeof text, "#", 1);
        break;
    case QV_HEAD_BYTE_CONNECT:
        put_text(text, (int)sizeof text, "##", 2);
        break;
    case '(': {
        put_text(text, (int)sizeof text, "(", 1);
        int q = p + 1;
        // A parenthesised group is shown as "(" but skipped as a whole. The skip works on edt and
        // may move its line, so the old value is put back.
        int savedLine = edt->lineNo;
        QV_compile_skip_source_code(edt, (unsigned char *)srcbuf, &q, end, 3, NULL);
        edt->lineNo = savedLine;
        next = q > p ? q : p + 1;
        break;
    }
    default: {
        int n = 0;
        // Bytes from QV_HEAD_BYTE_END upwards are plain source text and form one run: "abc" at
        // position 10 gives next = 13. An empty run still steps one byte, which keeps a caller's
        // loop moving.
        while (p + n < end && srcbuf[p + n] >= QV_HEAD_BYTE_END && n < 1023)
            n++;
        memcpy(text, t, (size_t)n);
        text[n] = 0;
        next = p + (n > 0 ? n : 1);
        break;
    }
    }
    // Token sizes are taken from the code byte alone, so a token cut short by the end of the range
    // could point past it.
    if (next > end)
        next = end;
    QV_compile_err(2143, edt, (intptr_t)text, missing, location, 0, line);
    return next;
}

// Writes a printable form of the token at p to result and returns how many source bytes the token
// takes. That count doesn't depend on how much text fitted, so a shortened name is still skipped
// completely.
int spell_token(QVPP *edt, const unsigned char *p, int n, char *result, int size)
{
    if (result == NULL || size <= 0)
        return n > 0 ? 1 : 0;
    result[0] = 0;
    if (p == NULL || n <= 0)
        return 0;
    char text[64];
    int tlen = 0, length = 0;
    // Bytes beyond n count as 0, so an operator is not matched across the end of the range.
    int c = p[0], c1 = n > 1 ? p[1] : 0, c2 = n > 2 ? p[2] : 0;
    const char *body = NULL;
    // strchr also finds the terminating zero, hence the test for c != 0. The order of the branches
    // matters: "<<=" must be tried before "<<", or its '=' would be left behind as a token of its
    // own.
    if (c != 0 && strchr("!+-*/%^|&", c) && c1 == '=') {
        text[0] = (char)c; text[1] = '='; tlen = 2; length = 2;
    } else if ((c == '<' || c == '>') && c1 == c && c2 == '=') {
        text[0] = text[1] = (char)c; text[2] = '='; tlen = 3; length = 3;
    } else if (c != 0 && strchr("<>&|=", c) && c1 == c) {
        text[0] = text[1] = (char)c; tlen = 2; length = 2;
    } else if ((c == '<' || c == '>') && c1 == '=') {
        text[0] = (char)c; text[1] = '='; tlen = 2; length = 2;
    } else if (c == '<' || c == '>') {
        text[0] = (char)c; tlen = 1; length = 1;
    }
    // A spelled text may hold '%': every one is doubled, so that the text is
    // inert as a format and shows one '%' on the console.
    char *spelled = (char *)malloc((size_t)size);
    // Without memory the result stays empty, but the returned length is still positive so that the
    // caller can move on.
    if (spelled == NULL)
        return length ? length : 1;
    spelled[0] = 0;
    int slen = 0;
    if (length) {
        memcpy(spelled, text, (size_t)tlen);
        slen = tlen < size - 1 ? tlen : size - 1;
    } else {
        int run = 0;
        while (run < n && p[run] >= QV_HEAD_BYTE_END)
            run++;
        if (run > 0) {
            slen = run < size - 1 ? run : size - 1;
            memcpy(spelled, p, (size_t)slen);
            length = run;
        } else if (c >= QV_HEAD_BYTE_VARIABLE && c <= QV_HEAD_BYTE_CONNECT && n >= 5 && size >= 17) {
            char cst[64];
            QV_GetMsgLine(QV_MSG_CONSTANT, cst, (int)sizeof cst);
            double d = 0;
            int isConst = 1;
            length = precode_token_size(p);
            switch (c) {
            case QV_HEAD_BYTE_VARIABLE:
                slen = QV_compile_get_name_varpos(edt, precode_i32(p + 1), spelled, size, 0);
                isConst = 0;
                break;
            case QV_HEAD_BYTE_parapos:
                slen = QV_compile_get_name_parapos(edt, precode_i32(p + 1), spelled, size, 0);
                isConst = 0;
                break;
            case QV_HEAD_BYTE_STRING: case QV_HEAD_BYTE_WSTRING: {
                int off = precode_i32(p + 1);
                body = "";
                if (edt != NULL && edt->preStr_ptr != NULL && off >= 0 && off + PRESTR_HEAD <= edt->preStr_pos)
                    body = (const char *)edt->preStr_ptr + off + PRESTR_HEAD;
                int lim = edt != NULL ? edt->preStr_pos - off - PRESTR_HEAD : 0;
                slen = snprintf(spelled, (size_t)size, "string %s: %.*s", cst, lim > 0 ? lim : 0, body);
                isConst = 0;
                break;
            }
            // Numeric constants all pass through one double and share the "%f" form below, so an
            // integer 5 is shown as 5.000000 after the constant text.
            case QV_HEAD_BYTE_CHAR: d = p[1]; break;
            case QV_HEAD_BYTE_USHORT: { short v; memcpy(&v, p + 1, 2); d = v; break; }
            case QV_HEAD_BYTE_INT: case QV_HEAD_BYTE_UINT: d = precode_i32(p + 1); break;
            case QV_HEAD_BYTE_FLOAT: { float f; memcpy(&f, p + 1, 4); d = f; break; }
            case QV_HEAD_BYTE_DOUBLE: memcpy(&d, p + 1, 8); break;
            case QV_HEAD_BYTE_INT64: { long long v; memcpy(&v, p + 1, 8); d = (double)v; break; }
            case QV_HEAD_BYTE_UINT64: { unsigned long long v; memcpy(&v, p + 1, 8); d = (double)v; break; }
            default:
                // Marks that only occur inside macro bodies.
                slen = snprintf(spelled, (size_t)size, "%s", c == QV_HEAD_BYTE_SHARP ? "#"
                                : c == QV_HEAD_BYTE_CONNECT ? "##" : "MACNAME");
                isConst = 0;
                break;
            }
            if (isConst)
                slen = snprintf(spelled, (size_t)size, "%s: %f", cst, d);
            // snprintf reports the untruncated length, so slen is brought back inside the buffer
            // before it is used as an index.
            if (slen >= size)
                slen = size - 1;
            if (slen < 0)
                slen = 0;
        } else {
            // A byte of 0x80 or more is shown in hexadecimal, such as 0xA5, since it may not be a
            // printable character by itself.
            slen = c >= 0x80 ? snprintf(spelled, (size_t)size, "0x%02X", c)
                             : snprintf(spelled, (size_t)size, "%c", c);
            if (slen >= size)
                slen = size - 1;
            length = 1;
        }
    }
    spelled[slen] = 0;
    int o = 0;
    for (int i = 0; i < slen && o < size - 1; i++) {
        if (spelled[i] == '%') {
            // A doubled '%' is written whole or not at all, because half a pair would act as a
            // live conversion. With size 4, "a%b" becomes "a%%" and the 'b' no longer fits.
            if (o + 2 > size - 1)
                break;
            result[o++] = '%';
        }
        result[o++] = spelled[i];
    }
    result[o] = 0;
    free(spelled);
    return length;
}

// Spells the token at *pos, moves *pos behind it and then reports errNo with that text as first
// argument. The text buffer lives only until the report returns.
void report_token_error(int errNo, QVPP *edt, const unsigned char *srcbuf, int *pos, int end,
                        int fourp, int LineNo)
{
    char *text = (char *)malloc(QV_MSG_AREA_SIZE);
    if (text == NULL) {
        QV_compile_err(errNo, edt, (intptr_t)"", 0, 0, fourp, LineNo);
        return;
    }
    // An empty range returns 0; the step below is then one byte, so the position still advances.
    int n = spell_token(edt, srcbuf + *pos, end - *pos, text, QV_MSG_AREA_SIZE - 1);
    *pos += n > 0 ? n : 1;
    QV_compile_err(errNo, edt, (intptr_t)text, 0, 0, fourp, LineNo);
    free(text);
}

/* ------------------------------------------------------------------------
 * Specifier conflicts
 */
int specifier_keyword(QVPP *edt, int constCount, unsigned int low, unsigned int high)
{
    (void)edt;
    // The order of the rows is the priority, as the first matching bit wins: low = 0x6 holds both
    // 0x2 and 0x4 and yields unsigned, not int. A const count beats the whole table, and the high
    // word is looked at last.
    static const struct { unsigned int bit; int keyword; } low_bits[] = {
        { 0x2, QV_KEYWORD_unsigned }, { 0x200000, QV_KEYWORD_signed }, { 0x80000000u, QV_KEYWORD_void },
        { 0x4, QV_KEYWORD_int }, { 0x8, QV_KEYWORD_char }, { 0x10, QV_KEYWORD_short },
        { 0x80, QV_KEYWORD_int64 }, { 0x20, QV_KEYWORD_double }, { 0x40, QV_KEYWORD_float },
        { 0x1000000, QV_KEYWORD_long }, { 0x10000000, QV_KEYWORD_asm }, { 0x4000, QV_KEYWORD_volatile },
        { 0x10000, QV_KEYWORD_stdcall }, { 0x20000, QV_KEYWORD_fastcall }, { 0x8000, QV_KEYWORD_cdecl },
        { 0x8000000, QV_KEYWORD_typedef }, { 0x100000, QV_KEYWORD_extern }, { 0x1, QV_KEYWORD_static },
        { 0x400000, QV_KEYWORD_mutable }, { 0x40000, QV_KEYWORD_register },
        { 0x20000000, QV_KEYWORD_explicit },
    };
    if (constCount != 0)
        return QV_KEYWORD_const;
    for (size_t i = 0; i < sizeof low_bits / sizeof low_bits[0]; i++)
        if (low & low_bits[i].bit)
            return low_bits[i].keyword;
    if (high & 0x1)
        return QV_KEYWORD_friend;
    if (high & 0x2)
        return QV_KEYWORD_inline;
    return 0;
}

void report_specifier_conflict(QVPP *edt, int constCount, unsigned int low, unsigned int high,
                               int width1, int width2, intptr_t secondp, int location, int errNo)
{
    int kw = specifier_keyword(edt, constCount, low, high);
    // This bit overrides both the keyword found above and the number the caller asked for.
    if (low & 0x4000000) {
        kw = QV_KEYWORD_auto;
        errNo = 3530;
    }
    char text[256];
    int n = 0;
    if (kw != 0)
        n = put_text(text, (int)sizeof text, QV_get_cname_byval(kw - QV_KEYW_BASE), 255);
    // Pads the keyword with '*' up to the larger width, capped to fit the buffer: a three-letter
    // keyword with widths 5 and 4 gets two stars. With no keyword and no width the text stays
    // empty and nothing is reported.
    int width = width1 > width2 ? width1 : width2;
    if (width > 255)
        width = 255;
    while (n < width)
        text[n++] = '*';
    text[n] = 0;
    if (n == 0)
        return;
    QV_compile_err(errNo, edt, (intptr_t)text, secondp, 0, location, QV_LINE_ERR);
}

/* ------------------------------------------------------------------------
 * File names and records
 */
static int folder_length(const char *name)
{
    const char *b = strrchr(name, '\\');
    if (b == NULL)
        b = strrchr(name, '/');
    return b ? (int)(b - name) + 1 : 0;
}

extern "C" const char *__stdcall QV_get_name_from_pathname(const char *cppname, const char *newname)
{
    if (newname == NULL)
        return NULL;
    if (cppname == NULL)
        return newname;
    // Equal lengths are needed before the prefixes can match, so names in different folders
    // usually leave here without a comparison.
    int a = folder_length(cppname), b = folder_length(newname);
    if (a != b)
        return newname;
    for (int i = 0; i < a; i++) {
        // Both slash forms compare as equal, while letters must match exactly. "C:\src\a.cpp" and
        // "C:/src/b.h" share 7 characters, so the result is "b.h", a pointer into newname that
        // must not be freed separately.
        char x = cppname[i], y = newname[i];
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x != y)
            return newname;
    }
    return newname + b;
}

int is_argument_record(QVPP *edt, int vParapos)
{
    if (!record_known(edt, vParapos))
        return 0;
    unsigned int v = (unsigned int)GET_PARA_VALUE(edt, vParapos);
    // The unsigned addition wraps, so one comparison checks both ends of the range 0xE0000000 up
    // to but not including 0xE8000000. 0xE0000010 becomes 0x10 and passes; 0 becomes 0x20000000
    // and fails.
    return v + 0x20000000u < 0x08000000u;
}
