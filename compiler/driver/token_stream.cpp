// Token-stream services over pre-code: the next significant token and its
// marks, keyword tests, token classes, skipping constructs, span
// replacement, bracketed file names, symbol records, the string-literal
// pool, labels and gotos, loop and switch lists, and global records created
// inside a function body.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"

// Location codes passed to pp_err with message 1111 when a table cannot grow. They tell apart the
// symbol table, the string pool, its index, and the label and goto lists, which would otherwise
// give the same report.
enum {
    LOC_CREATE_VARIABLE = 882,
    LOC_STRING_POOL = 21146,
    LOC_STRING_INDEX = 21147,
    LOC_LABELS = 34235,
    LOC_GOTOS = 34208
};

// ------------------------------------------------------------------------
// Marks

void apply_stream_marker(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int kind)
{
    int p = *pos;
    // A byte outside the mark range returns with *pos unchanged, so a caller looping on *pos must
    // pass a real mark to make progress.
    if (kind < QV_HEAD_BYTE_INCLUDE || kind > QV_HEAD_BYTE_LINE)
        return;
    int size = precode_token_size(srcbuf + p);
    // A line mark close to the end is shortened to what is left, so the cut-mark test below does
    // not fire for it. With p = 100 and glen = 105 the size becomes 5 and the position ends at
    // 105.
    if (kind == QV_HEAD_BYTE_LINE && p + 9 > glen)
        size = glen - p;
    if (p + size > glen) {
        // A mark cut by the end of the range is not applied.
        *pos = glen;
        return;
    }
    // An include mark carries two 4-byte numbers after its kind byte: the file number, then the
    // line number. Setting both here keeps later diagnostics and new records tied to the right
    // source file.
    if (kind == QV_HEAD_BYTE_INCLUDE) {
        edt->qv_headCurrentNo = precode_i32(srcbuf + p + 1);
        edt->lineNo = precode_i32(srcbuf + p + 5);
    } else if (kind == QV_HEAD_BYTE_ORG) {
        int sub = srcbuf[p + 1];
        int value = precode_i32(srcbuf + p + 2);
        switch (sub) {
        case QV_ORG:
            // A second origin while one is in force is reported, yet the new value still replaces
            // the old one. A stored value of 0 counts as no origin, so it raises no report the
            // next time.
            if (edt->orgVal)
                pp_err(edt, 4618, 0, 0, 0, 0, -1);
            edt->org_headCurrentNo = edt->qv_headCurrentNo;
            edt->orgVal = value;
            edt->org_lineNo = edt->lineNo;
            break;
        case QV_LIB:
            edt->libName = value;
            break;
        case QV_PACK_none:
            edt->packVal = value;
            break;
        case QV_PACK_push:
            // Push saves the current packing before any new one takes effect. If the stack cannot
            // grow, the whole push is dropped and packVal keeps its value.
            if (edt->pack_cnt + 1 > edt->pack_len &&
                !QV_growRealloc(&edt->packPtr, edt->pack_cnt, &edt->pack_len, 1, sizeof(int), 0))
                break;
            edt->packPtr[edt->pack_cnt++] = edt->packVal;
            // A push without a value (0) saves the packing and leaves it in force. From packVal 8,
            // a push of 1 stores 8 and sets 1; the matching pop brings back 8, and one more pop on
            // the empty stack gives 0.
            if (value)
                edt->packVal = value;
            break;
        case QV_PACK_pop:
            edt->packVal = edt->pack_cnt > 0 ? edt->packPtr[--edt->pack_cnt] : 0;
            break;
        }
    }
    *pos = p + size;
}

// Returns the position of the next significant byte without consuming it and puts that byte in
// *pUU. On the way it counts newlines and applies marks, so lineNo and the packing state move with
// the scan. A caller that may read the same stretch again has to save and restore lineNo itself,
// as match_keyword_token does.
extern "C" int __stdcall QV_compile_sget_nextchar(QVPP *edt, unsigned char *srcbuf, int ii, int glen,
                                                  unsigned char *pUU)
{
    unsigned char last = 0;
    if (ii >= glen) {
        *pUU = 0;
        return ii;
    }
    while (ii < glen) {
        unsigned char c = srcbuf[ii];
        if (c <= QV_HEAD_SPACE) {
            if (c == QV_HEAD_OA)
                edt->lineNo++;
            last = c;
            ii++;
        } else if (c <= QV_HEAD_BYTE_LINE) {
            apply_stream_marker(edt, srcbuf, &ii, glen, c);
            last = c;
        } else {
            *pUU = c;
            return ii;
        }
    }
    *pUU = last;
    // At the end of the range *pUU holds the last skipped layout or mark byte, not a token.
    // Callers therefore compare the returned position with glen as well as looking at the byte.
    return glen;
}

static int token_id(QVPP *edt, int hp)
{
    // The hash key of a keyword lies in the 1000 values from QV_KEYW_BASE and is returned in place
    // of the hash position, so the result compares directly with QV_KEYWORD constants. For other
    // names the key can hold a record position, so the hash position itself serves as the id.
    int key = QV_hashGetKey(edt->qv_hashptr, hp);
    return key >= QV_KEYW_BASE && key < QV_KEYW_BASE + 1000 ? key : hp;
}

int match_keyword_token(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int id, int peek)
{
    // The line is saved because the look-ahead may cross newlines. A peek or a failed match puts
    // it back together with the unchanged *pos; a consumed match keeps the advanced line, so
    // position and line stay in step.
    int savedLine = edt->lineNo;
    unsigned char uu = 0;
    int p = QV_compile_sget_nextchar(edt, srcbuf, *pos, glen, &uu);
    // An identifier token is one kind byte plus a 4-byte id, so five bytes must fit before the id
    // is read.
    if (p + 5 <= glen && uu == QV_HEAD_BYTE_VARIABLE && token_id(edt, precode_i32(srcbuf + p + 1)) == id) {
        if (!peek) {
            *pos = p + 5;
            return 1;
        }
        edt->lineNo = savedLine;
        return 1;
    }
    edt->lineNo = savedLine;
    return 0;
}

int classify_next_token(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int value[2])
{
    // Works on a local position and steps over layout, marks, macro names and default-argument
    // tokens by size. No mark is applied and no newline counted here, unlike in
    // QV_compile_sget_nextchar, so edt is left as it was.
    int p = *pos;
    for (;;) {
        while (p < glen) {
            unsigned char c = srcbuf[p];
            if (c <= QV_HEAD_SPACE)
                p++;
            else if (c <= QV_HEAD_BYTE_LINE || c == QV_HEAD_BYTE_MACNAME || c == QV_HEAD_BYTE_DEF_ARG)
                p += precode_token_size(srcbuf + p);
            else
                break;
        }
        if (p >= glen) {
            *pos = glen;
            return -1;
        }
        unsigned char c = srcbuf[p];
        int size = precode_token_size(srcbuf + p);
        // A token cut by the end of the range counts as no token: the result is -1, *pos goes to
        // glen and value is not written.
        if (p + size > glen) {
            *pos = glen;
            return -1;
        }
        const unsigned char *op = srcbuf + p + 1;
        long long v = 0;
        int result;
        switch (c) {
        case QV_HEAD_BYTE_VARIABLE: {
            int id = token_id(edt, precode_i32(op));
            // These three keywords do not affect what kind of construct follows, so they are
            // passed over and the loop classifies the token after them. For "extern inline int"
            // the result describes "int".
            if (id == QV_KEYWORD_extern || id == QV_KEYWORD_inline || id == QV_KEYWORD_typename) {
                p += 5;
                continue;
            }
            v = id;
            result = 1;
            break;
        }
        case QV_HEAD_BYTE_parapos: v = precode_i32(op); result = 8; break;
        case QV_HEAD_BYTE_STRING:
        case QV_HEAD_BYTE_WSTRING: v = precode_i32(op); result = 2; break;
        case QV_HEAD_BYTE_CHAR: v = op[0]; result = 3; break;
        // The two bytes are joined low byte first and sign-extended: FF FF gives -1. A character
        // constant above is taken unsigned instead, so FF there gives 255.
        case QV_HEAD_BYTE_USHORT: v = (short)(op[0] | (op[1] << 8)); result = 3; break;
        case QV_HEAD_BYTE_INT:
        case QV_HEAD_BYTE_UINT: v = precode_i32(op); result = 3; break;
        // Floating constants are passed as raw bits, not converted to an integer. Class 7 covers
        // both widths: a float fills just the low 32 bits with its pattern, a double uses all 64.
        case QV_HEAD_BYTE_FLOAT: v = precode_i32(op); result = 7; break;
        case QV_HEAD_BYTE_DOUBLE: memcpy(&v, op, 8); result = 7; break;
        case QV_HEAD_BYTE_INT64:
        case QV_HEAD_BYTE_UINT64: memcpy(&v, op, 8); result = 3; break;
        // Anything else is its own class: the raw byte is returned, so '(' comes back as '('.
        default: v = 0; result = c; break;
        }
        // The 64-bit value is split into low and high halves. An integer constant of -1 therefore
        // gives -1 in both, because it was sign-extended first.
        value[0] = (int)(unsigned int)v;
        value[1] = (int)((unsigned long long)v >> 32);
        *pos = p + size;
        return result;
    }
}

// ------------------------------------------------------------------------
// Skipping constructs

static int is_value_token(unsigned char c)
{
    return (c >= QV_HEAD_BYTE_STRING && c <= QV_HEAD_BYTE_DEF_ARG) || c == QV_HEAD_BYTE_INCLUDE;
}

// Skips forward until the stop condition chosen by end_val. Modes 2, 3 and 4 look for the closing
// '>', ')' or ']' and expect *pos just after the opener; they end just past the closer. The other
// stopping modes end on the stopping byte. When pUU is given, the position then moves on to the
// next significant byte, except in mode 11, where pUU is an input.
extern "C" int __stdcall QV_compile_skip_source_code(QVPP *edt, unsigned char *srcbuf, int *pos,
                                                     int glen, int end_val, unsigned char *pUU)
{
    int savedLine = edt->lineNo;
    int start = *pos;
    int i = *pos;
    int depth = 1;
    // In mode 11 pUU points to an int holding the id to look for, not to a byte that receives a
    // result.
    int searchId = end_val == 11 && pUU ? *(int *)(void *)pUU : 0;
    while (i < glen) {
        unsigned char c = srcbuf[i];
        if (c <= QV_HEAD_SPACE) {
            if (c == QV_HEAD_OA) {
                // Mode 9 stops on the newline before counting it, because the position stays on
                // that byte and whoever reads on from there will count it.
                if (end_val == 9)
                    break;
                edt->lineNo++;
            }
            i++;
            continue;
        }
        if (c < QV_HEAD_BYTE_END) {
            int size = precode_token_size(srcbuf + i);
            // A token that would run past the range ends the scan at glen, so no operand is read
            // beyond the end.
            if (i + size > glen) {
                i = glen;
                break;
            }
            if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
                // Finding the name is signalled by 0 in both *pos and the return value. If '(' or
                // the end comes first, the start position and the old line are restored instead.
                if (end_val == 11 && c == QV_HEAD_BYTE_VARIABLE &&
                    token_id(edt, precode_i32(srcbuf + i + 1)) == searchId) {
                    *pos = 0;
                    return 0;
                }
                // Mode 10 asks for the identifier that closes the range. With glen = 40, an
                // identifier at 35 ends exactly at 40, so 35 is returned; when the last token is
                // something else the scan runs on to glen.
                if (end_val == 10 && i + 5 == glen) {
                    *pos = i;
                    return i;
                }
                i += 5;
                continue;
            }
            i += size;
            // After a constant or similar value a '<' can only be a comparison or the start of a
            // shift, not a template list. It is consumed here so mode 2 does not count it as a
            // nested opener, as in "3 < x".
            if (is_value_token(c)) {
                unsigned char uu = 0;
                i = QV_compile_sget_nextchar(edt, srcbuf, i, glen, &uu);
                if (i < glen && srcbuf[i] == '<') {
                    i++;
                    if (i < glen && srcbuf[i] == '<')
                        i++;
                }
            }
            continue;
        }
        int next = i + 1 < glen ? srcbuf[i + 1] : 0;
        int stop = 0;
        switch (end_val) {
        case 1:
        case 11:
            stop = c == '(';
            break;
        case 2:
            // Two-character comparisons are taken whole. Otherwise the '=' of "==" would end the
            // list as an initializer, and the '>' of ">=" would lower the depth.
            if ((c == '!' || c == '<' || c == '=' || c == '>') && next == '=') {
                i += 2;
                continue;
            }
            // These bytes cannot belong to an open template list, so the '<' was not one. The
            // position stays on the byte and 0xFF in *pUU tells the caller that no closer was
            // found.
            if (c == ')' || c == ';' || c == '=') {
                *pos = i;
                if (pUU)
                    *pUU = 0xFF;
                return i;
            }
            if (c == '{') {
                stop = 1;
            } else if (c == '(') {
                // Parentheses inside the list are skipped as a unit by a mode 3 call, so the '>'
                // in "A<(a>b)>" does not close the list.
                int p = i + 1;
                QV_compile_skip_source_code(edt, srcbuf, &p, glen, 3, NULL);
                i = p;
                continue;
            } else if (c == '<') {
                depth++;
            } else if (c == '>') {
                // Started after the first '<' of "A<B<int>>", the depth goes 1, 2, 1, 0, and the
                // scan ends just past the last '>'. Each '>' closes one level, so ">>" needs no
                // special handling.
                if (--depth == 0) {
                    i++;
                    stop = 1;
                }
            }
            break;
        case 3:
            if (c == '(') {
                depth++;
            } else if (c == ')') {
                if (--depth == 0) {
                    i++;
                    stop = 1;
                }
            } else if (c == '/' && (next == '/' || next == '*')) {
                int k = i + 2;
                if (next == '/') {
                    // A line comment ends on its newline, not past it, so the main loop counts
                    // that line.
                    while (k < glen && srcbuf[k] != QV_HEAD_OA)
                        k++;
                } else {
                    // Newlines in a block comment are counted here because the main loop does not
                    // see them. An unclosed comment ends at glen.
                    while (k + 1 < glen && !(srcbuf[k] == '*' && srcbuf[k + 1] == '/')) {
                        if (srcbuf[k] == QV_HEAD_OA)
                            edt->lineNo++;
                        k++;
                    }
                    k = k + 2 <= glen ? k + 2 : glen;
                }
                i = k;
                continue;
            } else if (pp_is_ident_start(srcbuf, i, glen)) {
                i += pp_ident_length(srcbuf, i, glen);
                continue;
            }
            break;
        case 4:
            if (c == '[') {
                depth++;
            } else if (c == ']') {
                if (--depth == 0) {
                    i++;
                    stop = 1;
                }
            }
            break;
        case 5:
            stop = c == ';' || c == '{';
            break;
        case 6:
            if (c == ':') {
                stop = 1;
            } else if (c == '<') {
                // Template arguments are skipped before looking for ':', so the "::" in "A<N::T> :
                // B" is not taken for the separator.
                int p = i + 1;
                QV_compile_skip_source_code(edt, srcbuf, &p, glen, 2, NULL);
                i = p > i ? p : i + 1;
                continue;
            }
            break;
        case 7:
            stop = c == ',' || c == '.' || c == ')';
            break;
        case 8:
            if (c == ',' || c == '[' || c == '}') {
                stop = 1;
            } else if (c == '+') {
                // Mode 8 also stops at a '+' whose next non-layout byte is '['. The position stays
                // on the '+', and a '+' followed by anything else is an ordinary byte.
                int k = i + 1;
                while (k < glen && srcbuf[k] <= 32)
                    k++;
                stop = k < glen && srcbuf[k] == '[';
            }
            break;
        case 9:
            stop = c == '}';
            break;
        case 10:
            break;
        default:
            stop = c == '{';
            break;
        }
        if (stop)
            break;
        // In these modes a parenthesized group is passed over whole, so separators inside it do
        // not stop the scan. In mode 7, "f(a, b), c" stops at the comma before c, not at the one
        // between a and b.
        if (c == '(' && (end_val == 5 || end_val == 7 || end_val < 1 || end_val > 11)) {
            int p = i + 1;
            QV_compile_skip_source_code(edt, srcbuf, &p, glen, 3, NULL);
            i = p;
            continue;
        }
        i++;
    }
    if (i > glen)
        i = glen;
    if (end_val == 11) {
        // Stops at "(" (or the end) without the name: position unchanged.
        edt->lineNo = savedLine;
        *pos = start;
        return start;
    }
    if (pUU)
        i = QV_compile_sget_nextchar(edt, srcbuf, i, glen, pUU);
    *pos = i;
    return i;
}

// Overwrites the span from pos up to end in place with one 5-byte token, spaces, and nlines
// newlines at the end. The buffer length and the line count stay the same, so later positions
// remain valid. With pos 10, end 20 and nlines 2, the token takes 10 to 14, spaces 15 to 17 and
// newlines 18 to 19.
void replace_token_span(QVPP *edt, unsigned char *buf, int pos, int end, int value, int nlines,
                        int isRecord)
{
    (void)edt;
    // The span is left untouched if fewer than five bytes remain beside the newlines, since the
    // token would overwrite them.
    if (end - pos <= nlines || end - pos - nlines < 5)
        return;
    buf[pos] = isRecord ? QV_HEAD_BYTE_parapos : QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(buf + pos + 1, value);
    memset(buf + pos + 5, QV_HEAD_SPACE, end - nlines - pos - 5);
    memset(buf + end - nlines, QV_HEAD_OA, nlines);
}

void read_bracketed_file_name(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, char *buf, int size)
{
    int n = 0;
    unsigned char uu = 0;
    // *pos stands on the '<'. Layout after it is skipped here and trailing spaces are cut at the
    // end, so "< sys/types.h >" yields "sys/types.h".
    int p = QV_compile_sget_nextchar(edt, srcbuf, *pos + 1, glen, &uu);
    int closed = 0;
    while (p < glen) {
        unsigned char c = srcbuf[p];
        if (c == '>') {
            closed = 1;
            p++;
            break;
        }
        if (c <= QV_HEAD_SPACE) {
            if (c == QV_HEAD_OA)
                edt->lineNo++;
            if (n < size - 1)
                buf[n++] = ' ';
            p++;
        } else if (c >= QV_HEAD_BYTE_END) {
            if (n < size - 1)
                buf[n++] = (char)c;
            p++;
        } else {
            int tsize = precode_token_size(srcbuf + p);
            if (p + tsize > glen)
                break;
            // The name was already turned into tokens, so identifiers are spelled back into text
            // from their ids. Other tokens, such as marks or numbers, add nothing to the name.
            if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
                char name[PP_PATH_MAX];
                int id = precode_i32(srcbuf + p + 1);
                int len = c == QV_HEAD_BYTE_VARIABLE
                              ? QV_compile_get_name_varpos(edt, token_id(edt, id), name, sizeof(name), 0)
                              : QV_compile_get_name_parapos(edt, id, name, sizeof(name), 0);
                // A name that does not fit together with the terminating zero is left out whole,
                // and n stays below size.
                if (len > 0 && n + len < size) {
                    memcpy(buf + n, name, len);
                    n += len;
                }
            }
            p += tsize;
        }
    }
    while (n > 0 && buf[n - 1] == ' ')
        n--;
    // With a size of 0 nothing is written. When no '>' was found, the text read so far is still
    // stored, but *pos goes to glen.
    if (size > 0)
        buf[n < size ? n : size - 1] = 0;
    *pos = closed ? p : glen;
}

// ------------------------------------------------------------------------
// Symbol records

extern "C" int __stdcall QV_compile_create_variable(QVPP *edt, int varpos, int line_no, int expos,
                                                    int exSize)
{
    // Appends one record: the head, n bytes of extra data, a length field, and the name id. A
    // negative exSize counts as 0. The result is the record's offset in qv_sTable; offsets are
    // used because growing the table can move it.
    int n = exSize > 0 ? exSize : 0;
    int need = n + VAR_BLANK_HEAD;
    // The first four bytes are kept out of use, so no record has position 0 and 0 can stand for
    // failure or "no record".
    if (edt->qv_stable_cnt < 4)
        edt->qv_stable_cnt = 4;
    if (!edt->qv_sTable || (long long)edt->qv_stable_cnt + need >= edt->qv_stable_len) {
        if (!QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, need, 1, 65536)) {
            pp_err(edt, 1111, LOC_CREATE_VARIABLE, 0, 0, 0, -1);
            return 0;
        }
    }
    int pos = edt->qv_stable_cnt;
    unsigned char *r = edt->qv_sTable + pos;
    memset(r, 0, VAR_HEAD_SIZE);
    VAR_HEAD *h = (VAR_HEAD *)r;
    h->value = QV_VAR_NOT_DEFINED;
    h->exdataLen = n;
    h->filePos = QV_make_posword(edt->qv_headCurrentNo, line_no);
    // The extra data comes from inside the same table, given as an offset, so it remains reachable
    // after the growth above. With expos 0 the n bytes are reserved but not filled.
    if (expos && n)
        memmove(r + VAR_HEAD_SIZE, edt->qv_sTable + expos, n);
    precode_put_i32(r + VAR_HEAD_SIZE + n, n + 52);
    precode_put_i32(r + VAR_HEAD_SIZE + n + 4, varpos);
    edt->qv_stable_cnt += need;
    // At layer 0 the hash key of a plain name is pointed at the new record, which is how
    // entry_record finds it later. A second record of the same name takes over the key, so lookups
    // see the newest one.
    if (edt->qv_layer == 0 && varpos > 0 && varpos < QV_INNER_BASE && edt->qv_hashptr &&
        varpos < edt->qv_hashptr->used)
        QV_hashSetKey(edt->qv_hashptr, varpos, pos);
    return pos;
}

void mark_requested_symbol(QVPP *edt, int vParapos)
{
    if (IS_PARA_STATE(edt, vParapos, QV_VSTATE_referenced) || !edt->funcExMem.buf)
        return;
    int name = QV_PARA_NAME(edt, vParapos);
    const unsigned char *b = (const unsigned char *)edt->funcExMem.buf;
    int cnt = edt->funcExMem.cnt;
    int off = 0;
    // Walks the requests written by QV_compile_get_defpos. An entry is 19 bytes when it holds a
    // position and 20 + n when it holds n copied bytes: a position entry at 0 and a copy of 60
    // bytes at 19 put the next entry at 99. A zero length ends the walk.
    while (off + 19 <= cnt && precode_i32(b + off) != 0) {
        if (b[off + 8]) {
            int n = precode_i32(b + off + 16);
            // A copy too short for a name id, or longer than the filled part, ends the search,
            // because the next entry could not be located.
            if (n < 4 || off + 20 + n > cnt)
                return;
            // A record ends with its name id, so the last four copied bytes are compared with the
            // name. The first match marks the symbol as referenced.
            if (precode_i32(b + off + 20 + n - 4) == name) {
                SET_PARA_STATE(edt, vParapos, QV_VSTATE_referenced);
                return;
            }
            off += 20 + n;
        } else {
            off += 19;
        }
    }
}

// ------------------------------------------------------------------------
// String-literal pool

extern "C" int __stdcall QV_compile_set_string_position(QVPP *edt, const unsigned char *str_buf,
                                                        int str_len)
{
    if (str_len < 0)
        str_len = 0;
    for (int k = 0; k < edt->qv_string_num; k++) {
        // Equal texts share one pool entry. len includes the zero padding, so len minus zero is
        // the text length, and memcmp lets a text contain zero bytes.
        STR_PARA_STRUCT *row = edt->qv_string_ind + k;
        if (row->len - row->zero == str_len &&
            (str_len == 0 || memcmp(edt->qv_StringVar_ptr + row->pos, str_buf, str_len) == 0))
            return row->pos;
    }
    // Rounds up to a multiple of 4 with at least one zero byte after the text: length 3 takes 4
    // bytes, length 4 takes 8, and the empty text takes 4. The padding is thus 1 to 4 bytes.
    int b = (str_len + 4) & ~3;
    if (!edt->qv_StringVar_ptr || (long long)edt->qv_StringVar_pos + b + 4096 >= edt->qv_StringVar_len) {
        if (!QV_growRealloc(&edt->qv_StringVar_ptr, edt->qv_StringVar_pos, &edt->qv_StringVar_len, b + 4096, 1, 0)) {
            pp_err(edt, 1111, LOC_STRING_POOL, 0, 0, 0, -1);
            return 0;
        }
    }
    // Room for the index row is secured before any text is copied, so a failure here leaves no
    // pool text without a row.
    if (edt->qv_string_num + 1 > edt->qv_string_Len &&
        !QV_growRealloc(&edt->qv_string_ind, edt->qv_string_num, &edt->qv_string_Len, 4096,
                        sizeof(STR_PARA_STRUCT), 0)) {
        // 0 is also the offset of the first text: the failure is reported.
        pp_err(edt, 1111, LOC_STRING_INDEX, 0, 0, 0, -1);
        return 0;
    }
    int at = edt->qv_StringVar_pos;
    memcpy(edt->qv_StringVar_ptr + at, str_buf, str_len);
    memset(edt->qv_StringVar_ptr + at + str_len, 0, b - str_len);
    STR_PARA_STRUCT *row = edt->qv_string_ind + edt->qv_string_num++;
    memset(row, 0, sizeof(*row));
    row->pos = at;
    row->len = b;
    row->file_pos = edt->qv_headCurrentNo;
    row->line_pos = edt->lineNo;
    row->zero = (unsigned char)(b - str_len);
    edt->qv_StringVar_pos += b;
    return at;
}

// ------------------------------------------------------------------------
// Labels and gotos

extern "C" void __stdcall QV_compile_set_label(QVPP *edt, int varpos, QV_BUFFER *pCmem, int old_line)
{
    // With label_flag clear, the label is neither recorded nor checked for duplicates.
    if (!edt->label_flag)
        return;
    QV_LABELGOTO *lg = &edt->labelgoto;
    for (int k = 0; k < lg->lcnt; k++) {
        if (lg->labelptr[k].varpos == varpos) {
            // A repeated label is reported at old_line, and the first definition stays in the
            // list.
            pp_err(edt, 2045, varpos, 0, 0, 0, old_line);
            return;
        }
    }
    if (lg->lcnt + 1 > lg->lLen && !QV_growRealloc(&lg->labelptr, lg->lcnt, &lg->lLen, 64, sizeof(gotoDATA), 0)) {
        pp_err(edt, 1111, LOC_LABELS, 0, 0, 0, -1);
        return;
    }
    gotoDATA *row = lg->labelptr + lg->lcnt++;
    row->varpos = varpos;
    // The label's place is the current fill count of the output buffer, or 0 when no buffer is
    // passed.
    row->cmemPos = pCmem ? pCmem->cnt : 0;
    row->lineNo = edt->lineNo;
}

extern "C" void __stdcall QV_compile_set_gotopos(QVPP *edt, int varpos, int cmemPos, int m_lineNo)
{
    QV_LABELGOTO *lg = &edt->labelgoto;
    // No duplicate check is made here, since several gotos may name the same label. Position and
    // line come from the caller instead of the current state.
    if (lg->gcnt + 1 > lg->gLen && !QV_growRealloc(&lg->gotoptr, lg->gcnt, &lg->gLen, 64, sizeof(gotoDATA), 0)) {
        pp_err(edt, 1111, LOC_GOTOS, 0, 0, 0, -1);
        return;
    }
    gotoDATA *row = lg->gotoptr + lg->gcnt++;
    row->varpos = varpos;
    row->cmemPos = cmemPos;
    row->lineNo = m_lineNo;
}

// ------------------------------------------------------------------------
// Loop and switch lists

FOR_STRUCT *grow_break_lists(QVPP *edt)
{
    // Secures room without adding an entry: break_cnt is unchanged, and the caller gets NULL if
    // growth fails. The list may move, so pointers into it must be taken again afterwards. The two
    // functions below do the same for their lists.
    return (FOR_STRUCT *)QV_growRealloc(&edt->pbreak, edt->break_cnt, &edt->break_tal, 16, sizeof(FOR_STRUCT), 0);
}

FOR_STRUCT *grow_continue_lists(QVPP *edt)
{
    return (FOR_STRUCT *)QV_growRealloc(&edt->pcontinue, edt->continue_cnt, &edt->continue_tal, 16,
                                        sizeof(FOR_STRUCT), 0);
}

CASE_STRUCT *grow_case_lists(QVPP *edt)
{
    return (CASE_STRUCT *)QV_growRealloc(&edt->pcase, edt->case_cnt, &edt->case_tal, 16, sizeof(CASE_STRUCT), 0);
}

// ------------------------------------------------------------------------
// Global records inside a function body

int switch_to_global_records(QVPP *edt, RECORD_SWITCH *block)
{
    // Lets records be added to the global part of the table while a function's records are in use.
    // A func_TblPos of 0 means the global part is already current, so success is returned with
    // nothing to undo.
    block->funcTblPos = (int)edt->func_TblPos;
    if (block->funcTblPos == 0)
        return 1;
    // The int 8 bytes below func_TblPos holds the number of free bytes between the global records
    // and the function's records.
    int freeLen = *(int *)(edt->qv_sTable + edt->func_TblPos - 8);
    // With less than 5600 bytes free the switch is refused. The zero in block makes
    // switch_back_to_function_records do nothing, so calling it after a refusal is harmless.
    if (freeLen < 5600) {
        block->funcTblPos = 0;
        return 0;
    }
    block->stableCnt = edt->qv_stable_cnt;
    block->layer = edt->qv_layer;
    edt->curent_temp_stable_cnt = edt->qv_stable_cnt;
    edt->qv_cur_layer = (unsigned char)edt->qv_layer;
    // New global records start at the low end of the gap. With func_TblPos 20000 and 8000 bytes
    // free, that is 11996.
    int globalEnd = (int)edt->func_TblPos - freeLen - 4;
    // Clearing func_TblPos and the layer makes QV_compile_create_variable treat new records as
    // global and enter them in the hash table.
    edt->func_TblPos = 0;
    edt->qv_layer = 0;
    edt->qv_stable_cnt = globalEnd;
    block->globalEnd = globalEnd;
    return 1;
}

void switch_back_to_function_records(QVPP *edt, RECORD_SWITCH *block)
{
    if (block->funcTblPos == 0)
        return;
    // The gap shrinks by what was added. Continuing the example, 100 new bytes leave 7900 free,
    // and the next switch starts at 20000 - 7900 - 4 = 12096, directly after them. The same block
    // must be passed to both calls.
    int *freeLen = (int *)(edt->qv_sTable + block->funcTblPos - 8);
    *freeLen -= edt->qv_stable_cnt - block->globalEnd;
    edt->func_TblPos = (unsigned int)block->funcTblPos;
    edt->qv_layer = block->layer;
    edt->qv_stable_cnt = block->stableCnt;
    edt->curent_temp_stable_cnt = 0;
}

// ------------------------------------------------------------------------
// Qualified names ("::"-chains)

#define CHAIN_MAX_NAMES 31

// A qualified name as a count followed by its ids. The count and used ids lie side by side without
// padding, because that block of bytes is itself the hash key.
typedef struct NAME_VECTOR {
    int count;
    int ids[CHAIN_MAX_NAMES + 1];
} NAME_VECTOR;

// Hash entry of a name vector: a single name is its own entry.
static int vector_entry(QVPP *edt, const NAME_VECTOR *v)
{
    if (v->count <= 0)
        return 0;
    if (v->count == 1)
        return v->ids[0];
    // The key covers the count and the used ids only, so leftovers in later slots do not matter.
    // A::B has count 2 and a 12-byte key.
    return QV_hashFindA(edt->qv_hashptr, (const char *)v, 4 * (v->count + 1));
}

static int entry_record(QVPP *edt, int entry)
{
    if (entry <= 0 || entry >= QV_INNER_BASE || !edt->qv_hashptr || entry >= edt->qv_hashptr->used)
        return 0;
    // A key is accepted only if it falls inside the filled part of the record table; otherwise 0
    // means that the entry has no record.
    int rec = QV_hashGetKey(edt->qv_hashptr, entry);
    if (rec <= 0 || rec >= edt->qv_stable_cnt)
        return 0;
    return rec;
}

// The vector a name id stands for: a stored vector of at most 31 names, or
// the id alone.
static void vector_of_id(QVPP *edt, int id, NAME_VECTOR *v)
{
    v->count = 1;
    v->ids[0] = id;
    if (id <= 0 || id >= QV_INNER_BASE || !edt->qv_hashptr || id >= edt->qv_hashptr->used)
        return;
    int len = QV_hashGetNamelen(edt->qv_hashptr, id);
    const int *w = (const int *)QV_hashGetNamestrA(edt->qv_hashptr, id);
    // A stored vector is recognised by its form: its first int must agree with the byte length,
    // for example 2 with 12 bytes. Ordinary text fails, since four characters read as an int are
    // far above 31. The length is tested first so that w[0] is read only when present.
    if (len >= 8 && len % 4 == 0 && w[0] >= 1 && w[0] <= CHAIN_MAX_NAMES && 4 * (w[0] + 1) == len) {
        v->count = w[0];
        memcpy(v->ids, w + 1, 4 * w[0]);
    }
}

// Path of namespace names from the root to node (node included).
static int namespace_path(QVPP *edt, const NAME_TREE *node, NAME_VECTOR *v)
{
    int ids[CHAIN_MAX_NAMES + 1];
    int n = 0;
    // Climbing gives the names innermost first, so they are reversed afterwards: node C in A::B
    // yields C, B, A and is stored as A, B, C. The root is left out, so its path has count 0.
    while (node && node != &edt->treeNamePtr && n < CHAIN_MAX_NAMES) {
        ids[n++] = node->varpos;
        node = node->parentPos ? namespace_node_by_id(edt, node->parentPos) : NULL;
    }
    v->count = n;
    for (int k = 0; k < n; k++)
        v->ids[k] = ids[n - 1 - k];
    return n;
}

// Falls back to the root when no namespace is open or its id is unknown, so callers can use the
// result without a null test.
static const NAME_TREE *current_namespace_node(QVPP *edt)
{
    const NAME_TREE *node = edt->curNS ? namespace_node_by_id(edt, edt->curNS) : NULL;
    return node ? node : &edt->treeNamePtr;
}

static const NAME_TREE *child_namespace(const NAME_TREE *node, int name)
{
    for (int k = 0; node && node->treePtr && k < node->treeCnt; k++)
        if (node->treePtr[k].varpos == name)
            return &node->treePtr[k];
    return NULL;
}

static int is_unscoped_enum_type(QVPP *edt, int rec)
{
    // A type record with an integer base type and a structPos link, where the linked record lacks
    // the enum class state. The range test on structPos comes before that state is read.
    VAR_HEAD *h = QV_var_head(edt, rec);
    return h->baseType <= QV_VAR_uint64 && h->structPos > 0 && h->type <= QV_VAR_typedef &&
           h->structPos < edt->qv_stable_cnt && !IS_PARA_STATE(edt, h->structPos, QV_VSTATE_enumclass);
}

// "::" at p (after layout and marks); the position of its first ':' or -1.
static int double_colon_at(QVPP *edt, unsigned char *b, int p, int glen)
{
    unsigned char uu;
    int q = QV_compile_sget_nextchar(edt, b, p, glen, &uu);
    return q + 1 < glen && b[q] == ':' && b[q + 1] == ':' ? q : -1;
}

static int chain_failure(QVPP *edt, unsigned char *b, int *pos, int glen, unsigned char *pUU, int errFlag,
                         const NAME_VECTOR *v, int p)
{
    // Without errFlag the failure is silent and *pos moves to the end of what was read, so the
    // caller can try another meaning.
    if (!errFlag) {
        *pos = p;
        return 0;
    }
    const NAME_TREE *node = current_namespace_node(edt);
    int matched = 0;
    // Follows all names but the last through the namespace tree, to choose the message. With an
    // open namespace or at least one match, the last name is reported as missing from its
    // qualifier; otherwise the first name is reported as unknown.
    for (int k = 1; k < v->count && node; k++) {
        node = child_namespace(node, v->ids[k - 1]);
        if (!node)
            break;
        matched++;
    }
    if (edt->curNS || matched)
        pp_err(edt, 2038, v->count > 1 ? v->ids[v->count - 2] : 0, v->ids[v->count - 1], 0, 0, -1);
    else
        pp_err(edt, 2653, QV_KEYW_hasName_noDef, v->ids[0], 1, 0, -1);
    // After an error a following "::" is skipped too, so parsing resumes at the next token and
    // does not trip over the same chain again.
    int c = double_colon_at(edt, b, p, glen);
    if (c >= 0)
        p = c + 2;
    unsigned char uu = 0;
    p = QV_compile_sget_nextchar(edt, b, p, glen, &uu);
    if (pUU)
        *pUU = uu;
    *pos = p;
    return 0;
}

extern "C" int __stdcall QV_compile_get_namespace_element(QVPP *edt, unsigned char *srcbuf, int *pos,
                                                          int glen, int varpos, unsigned char *pUU,
                                                          int errFlag)
{
    int p = *pos;
    // Each round resolves one chain. A namespace as result starts another round from that
    // namespace; the limit of 64 ends cycles among such records. A varpos below 0 is a namespace
    // id with its sign changed, 0 means the text begins with "::", and a positive value is a name
    // already read.
    for (int restart = 0; restart < 64; restart++) {
        NAME_VECTOR v = {};
        int global = 0, candidate = 0;
        int lastColon = -1, lastColonLine = 0;
        unsigned char uu = 0;
        // 1. Where the chain starts.
        if (varpos < 0) {
            const NAME_TREE *node = namespace_node_by_id(edt, -varpos);
            if (!node || node == &edt->treeNamePtr)
                return 0;
            // The name id of the namespace's record may stand for a whole stored path, which
            // vector_of_id unpacks. Later names are then appended to the full path.
            vector_of_id(edt, node->varParapos > 0 && node->varParapos < edt->qv_stable_cnt
                                  ? QV_PARA_NAME(edt, node->varParapos)
                                  : node->varpos,
                         &v);
        } else if (varpos == 0) {
            int c = double_colon_at(edt, srcbuf, p, glen);
            if (c < 0)
                return 0;
            int q = QV_compile_sget_nextchar(edt, srcbuf, c + 2, glen, &uu);
            if (q + 5 > glen || uu != QV_HEAD_BYTE_VARIABLE)
                return 0;
            v.count = 1;
            v.ids[0] = token_id(edt, precode_i32(srcbuf + q + 1));
            p = q + 5;
            // A leading "::" restricts the search to the path as written; using-directives are not
            // tried in step 3.
            global = 1;
        } else {
            v.count = 1;
            v.ids[0] = varpos;
            // An unqualified name is first looked up in the open namespace. NSname holds a count
            // and then the ids, so inside A::B the name x is tried as A, B, x.
            if (edt->curNS && !edt->tempvar_flag) {
                NAME_VECTOR path = {};
                int n = edt->NSname[0];
                if (n >= 0 && n < CHAIN_MAX_NAMES) {
                    path.count = n + 1;
                    memcpy(path.ids, edt->NSname + 1, 4 * n);
                    path.ids[n] = varpos;
                    int entry = vector_entry(edt, &path);
                    if (entry) {
                        int vp = entry;
                        int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                        if (rec > 0 && vp < QV_KEYW_hasName_noDef)
                            candidate = rec;
                    }
                }
                // Next the enclosing namespaces are searched outwards for a child namespace of
                // that name. Inside A::B, the name C with A::C present turns the vector into A, C.
                // If none has it, the vector stays the bare name.
                for (const NAME_TREE *node = current_namespace_node(edt); !candidate && node;) {
                    if (child_namespace(node, varpos)) {
                        namespace_path(edt, node, &v);
                        if (v.count < CHAIN_MAX_NAMES)
                            v.ids[v.count++] = varpos;
                        break;
                    }
                    if (node == &edt->treeNamePtr)
                        break;
                    node = node->parentPos ? namespace_node_by_id(edt, node->parentPos) : &edt->treeNamePtr;
                }
            }
        }
        // 2. The chain.
        while (!candidate) {
            int entry = vector_entry(edt, &v);
            if (!entry && v.count == 1) {
                // A single name without an entry may be inherited. If a base of the current class
                // declares it, find_base_class_path supplies the path, with its count in the first
                // slot.
                int cls = edt->DeepPos ? edt->DeepPos : edt->func_class_Parapos;
                int path[CHAIN_MAX_NAMES + 2] = {0};
                if (cls && find_base_class_path(edt, v.ids[0], path, cls) && path[0] >= 1 &&
                    path[0] <= CHAIN_MAX_NAMES) {
                    NAME_VECTOR b = {};
                    b.count = path[0];
                    memcpy(b.ids, path + 1, 4 * path[0]);
                    entry = vector_entry(edt, &b);
                }
            }
            int rec = entry_record(edt, entry);
            // The chain ends at the first record that is not a namespace, even when more "::"
            // follow. For a class, the rest of the chain is left in the text for the caller.
            if (rec && QV_var_head(edt, rec)->type != QV_VAR_defspace) {
                candidate = rec;
                break;
            }
            int c = double_colon_at(edt, srcbuf, p, glen);
            if (c < 0)
                break;
            int savedLine = edt->lineNo;
            int q = QV_compile_sget_nextchar(edt, srcbuf, c + 2, glen, &uu);
            // The '~' is passed over and not stored, so a destructor name adds the plain class
            // name to the vector.
            if (q < glen && srcbuf[q] == '~')
                q = QV_compile_sget_nextchar(edt, srcbuf, q + 1, glen, &uu);
            // If no name follows, as in "A::*", the position goes back to the "::" and the line is
            // restored, so the caller sees the separator again.
            if (q + 5 > glen || uu != QV_HEAD_BYTE_VARIABLE) {
                edt->lineNo = savedLine;
                p = c;
                break;
            }
            int id = token_id(edt, precode_i32(srcbuf + q + 1));
            q += 5;
            if (id == QV_KEYWORD_operator) {
                // The operator's spelling is turned into a single id that joins the chain like a
                // name. nowr_warn is 2 during the call and is put back even when the call fails.
                int savedMode = edt->nowr_warn;
                edt->nowr_warn = 2;
                unsigned char next = 0;
                id = parse_operator_name(edt, srcbuf, &q, glen, 0, &next, 0);
                edt->nowr_warn = savedMode;
                if (!id)
                    return 0;
            }
            if (v.count >= CHAIN_MAX_NAMES) {
                // A chain longer than the name vector names nothing.
                p = q;
                return chain_failure(edt, srcbuf, pos, glen, pUU, errFlag, &v, p);
            }
            v.ids[v.count++] = id;
            // The place and line of the last "::" are kept so that step 3 can give back the last
            // name.
            lastColon = c;
            lastColonLine = savedLine;
            p = q;
        }
        // 3. Through the using-directives.
        if (!candidate) {
            if (global)
                return chain_failure(edt, srcbuf, pos, glen, pUU, errFlag, &v, p);
            int rec = lookup_via_using_directives(edt, v.ids, v.count, 0);
            // If the full chain is not found, it is tried without its last name. For N::T::m this
            // can find N::T and leave "::m" unread, with the line set back to match.
            if (!rec && lastColon >= 0) {
                edt->lineNo = lastColonLine;
                p = lastColon;
                rec = lookup_via_using_directives(edt, v.ids, v.count - 1, 0);
            }
            if (!rec)
                return chain_failure(edt, srcbuf, pos, glen, pUU, errFlag, &v, p);
            candidate = rec;
        }
        // 4. The token after the chain; enumerators of an unscoped enum.
        int next = QV_compile_sget_nextchar(edt, srcbuf, p, glen, &uu);
        if (is_unscoped_enum_type(edt, candidate)) {
            int c = double_colon_at(edt, srcbuf, p, glen);
            if (c >= 0) {
                unsigned char u2 = 0;
                int q = QV_compile_sget_nextchar(edt, srcbuf, c + 2, glen, &u2);
                if (q + 5 <= glen && u2 == QV_HEAD_BYTE_VARIABLE) {
                    // Enumerators of an unscoped enum belong to the scope around it, so the enum's
                    // name is replaced instead of extended: A::Color::Red is looked up as A::Red.
                    // If that has no record, the enum type remains the result and the position
                    // stays before the "::".
                    NAME_VECTOR e = v;
                    e.ids[e.count - 1] = token_id(edt, precode_i32(srcbuf + q + 1));
                    int rec = entry_record(edt, vector_entry(edt, &e));
                    if (rec) {
                        candidate = rec;
                        p = q + 5;
                        next = QV_compile_sget_nextchar(edt, srcbuf, p, glen, &uu);
                    }
                }
            }
        }
        // 5. Using-declarations; a namespace continues the chain.
        for (int k = 0; k < 64 && QV_var_head(edt, candidate)->type == QV_VAR_using; k++) {
            // The value of a using record is the position of its target. Chains of them are
            // followed for at most 64 steps, so a cycle cannot hang the compiler.
            int target = QV_var_head(edt, candidate)->value;
            if (target <= 0 || target >= edt->qv_stable_cnt)
                break;
            candidate = target;
        }
        int kind = QV_var_head(edt, candidate)->type;
        if (kind != QV_VAR_namespace && kind != QV_VAR_defspace) {
            if (pUU)
                *pUU = uu;
            *pos = next;
            return candidate;
        }
        // The record's value is the namespace id, and its negative selects the first case at the
        // top: value 7 restarts with -7. A value that is zero or negative names no namespace, and
        // the search ends with 0.
        varpos = -QV_var_head(edt, candidate)->value;
        if (varpos >= 0)
            return 0;
    }
    return 0;
}

// ------------------------------------------------------------------------
// Data positions and external-definition requests

enum {
    // Byte offsets within a request. Both forms share the first 15 bytes. A position request then
    // holds the 4-byte position, 19 bytes in all; a copy holds the two-record flag at 15, the byte
    // count at 16 and the data from 20. The fields are unaligned, so they are written bytewise.
    REQ_LENGTH = 0,
    REQ_ADDEND = 4,
    REQ_COPY = 8,
    REQ_FILE = 9,
    REQ_LINE = 11,
    REQ_TWO = 15,
    REQ_POSITION = 15,
    REQ_BYTES = 16,
    REQ_DATA = 20,
    REQ_POSITION_SIZE = 19
};

static int funcexmem_room(QVPP *edt, int need, int step)
{
    QV_BUFFER *m = &edt->funcExMem;
    // Guarantees need free bytes after cnt, growing by the larger of step and need. Growth may
    // move the buffer, so a pointer into it is valid only if taken after this call.
    if (m->buf && (long long)m->len - m->cnt >= need)
        return 1;
    if (!QV_growRealloc(&m->buf, m->cnt, &m->len, step > need ? step : need, 1, 0)) {
        pp_err(edt, 1111, 0, 0, 0, 0, -1);
        return 0;
    }
    return 1;
}

// Queues the members of the template instance that declares the record.
static void queue_template_instance(QVPP *edt, int vParapos)
{
    int cls = QV_Get_STRUCT_parent(edt, vParapos);
    for (int depth = 0; cls > 0 && cls < edt->qv_stable_cnt && depth < 256; depth++) {
        // The nearest enclosing class made from a template decides the outcome, and the search
        // goes no further out. It is queued once, and not at all while its bitPos is 0.
        if (IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp)) {
            if (QV_var_head(edt, cls)->bitPos == 0)
                return;
            for (int k = 0; k < edt->temp_funcCnt; k++)
                if (edt->temp_funcBuf[k] == cls)
                    return;
            if (edt->temp_funcCnt + 1 > edt->temp_funcLen &&
                !QV_growRealloc(&edt->temp_funcBuf, edt->temp_funcCnt, &edt->temp_funcLen, 1024, sizeof(int), 0))
                return;
            edt->temp_funcBuf[edt->temp_funcCnt++] = cls;
            return;
        }
        cls = QV_Get_STRUCT_parent(edt, cls);
    }
}

// Returns the symbol's value if it is defined. Otherwise a request is appended to funcExMem, and
// the result is its offset combined with QV_EXTARN_VAL, so the use can be linked to the definition
// later.
extern "C" int __stdcall QV_compile_get_defpos(QVPP *edt, int vParapos)
{
    int value = GET_PARA_VALUE(edt, vParapos);
    if (value != QV_VAR_NOT_DEFINED || edt->decltype_val || edt->temp_posFlag)
        return value;
    /* a position left behind by a failed class body names no whole record */
    int ex = EXDATlen(edt, vParapos);
    if (ex < 0 || ex > edt->qv_stable_cnt - vParapos - VAR_BLANK_HEAD)
        return value;
    queue_template_instance(edt, vParapos);
    int name = QV_PARA_NAME(edt, vParapos);
    unsigned int state = GET_PARA_STATE(edt, vParapos);
    if (state & QV_VSTATE_purevirtual)
        note_pure_function_use(edt, vParapos);
    // A record in the function's own part of the table, or a local extern without a parent, is
    // copied into the request, so the request does not depend on that position.
    int copy = (QV_Get_STRUCT_parent(edt, vParapos) == 0 && (state & QV_VSTATE_localextern)) ||
               (edt->func_TblPos && (unsigned int)vParapos > edt->func_TblPos && name > 0);
    int rec = vParapos;
    if (copy && !(state & QV_VSTATE_function)) {
        // For a variable, a record reachable through the hash table is preferred: its position is
        // stored and no copy is made. Functions keep the copy.
        int newest = entry_record(edt, name);
        if (newest) {
            rec = newest;
            copy = 0;
        }
    }
    if (!funcexmem_room(edt, 128, 32768))
        return (int)QV_EXTARN_VAL;      // nothing written; the compile has failed
    QV_BUFFER *m = &edt->funcExMem;
    int off = m->cnt;
    int n = 0, two = 0;
    if (copy) {
        n = THIS_ITEM_LEN(edt, rec);
        int type = QV_get_FunctionPos(edt, rec);
        // If the function's type record directly follows it, both are copied as one block and the
        // flag tells a reader that there are two.
        if (QV_var_head(edt, rec)->type == QV_VAR_func && type == rec + n && type < edt->qv_stable_cnt) {
            two = 1;
            n += THIS_ITEM_LEN(edt, type);
        }
        if (!funcexmem_room(edt, REQ_DATA + n + 32, n + 32 > 32768 ? n + 32 : 32768))
            return (int)QV_EXTARN_VAL;
    }
    // The address is computed from the offset after the last growth, because both room checks may
    // have moved the buffer.
    unsigned char *r = (unsigned char *)m->buf + off;
    int total = copy ? REQ_DATA + n : REQ_POSITION_SIZE;
    precode_put_i32(r + REQ_LENGTH, total);
    precode_put_i32(r + REQ_ADDEND, 0);
    r[REQ_COPY] = (unsigned char)copy;
    unsigned short file = (unsigned short)edt->qv_headCurrentNo;
    memcpy(r + REQ_FILE, &file, 2);
    precode_put_i32(r + REQ_LINE, edt->lineNo);
    if (copy) {
        r[REQ_TWO] = (unsigned char)two;
        precode_put_i32(r + REQ_BYTES, n);
        memcpy(r + REQ_DATA, edt->qv_sTable + rec, n);
    } else {
        precode_put_i32(r + REQ_POSITION, rec);
    }
    m->cnt += total;
    // Four zero bytes after the last request act as a zero length that ends the list. They are not
    // counted in cnt, so the next request overwrites them.
    memset(m->buf + m->cnt, 0, 4);
    // The sign tells the two cases apart: a copied function is noted with a negative position, a
    // position request with a positive one. A copied variable is not noted.
    if (copy && (state & QV_VSTATE_function))
        note_function_reference(edt, -rec);
    else if (!copy)
        note_function_reference(edt, rec);
    return (int)((unsigned int)off | QV_EXTARN_VAL);
}
