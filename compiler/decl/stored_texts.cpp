/* stored_texts.cpp - pre-code texts kept for later compilation (default
 * arguments, member initialisers, static data members) and the values of
 * named constants.
 *
 * The pool arg_defPtr holds entries {i32 L; L-1 bytes of pre-code; ';'}
 * back to back; a record refers to an entry by the offset of its text, so
 * 0 means none. A named constant's value is an entry too: one 8-byte
 * literal token (an int64 or a double) and ';', referred to by the
 * record's VAR_LastPos word. Keeping the value out of the head leaves the
 * size, parent and namespace words of the record what they say, and the
 * pool travels with the compiler-state snapshot.
 *
 * The trap of stored initialisers: compiling one may name the constant
 * itself (`static const int a = a + 1;`). While a record's text is being
 * compiled its text word is cleared, so a reference to it inside is an
 * ordinary load and the compile cannot recurse without end.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"

#define LOC_TEXT_POOL 14196
#define NOTE_EMPTY_TEXT 102
#define POOL_MIN_GROWTH 65536
#define CONST_ENTRY_LEN 10      /* token kind, 8 value bytes, ';' */

/* Appends an entry of the n bytes at src (pre-code) plus ';'; the offset
 * of its text, 0 after C1111. src may point into the pool's own block. */
static int append_entry(QVPP *edt, const unsigned char *src, int n)
{
    int need = 4 + n + 1;
    unsigned char *copy = NULL;
    if (edt->arg_defCnt + need + 4 > edt->arg_defLen) {
        copy = (unsigned char *)malloc((size_t)(n > 0 ? n : 1));
        if (!copy) {
            QV_compile_err(1111, edt, LOC_TEXT_POOL, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        memcpy(copy, src, (size_t)n);
        src = copy;
        if (!QV_growRealloc(&edt->arg_defPtr, edt->arg_defCnt, &edt->arg_defLen, need + 4, 1, POOL_MIN_GROWTH)) {
            free(copy);
            QV_compile_err(1111, edt, LOC_TEXT_POOL, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    unsigned char *e = edt->arg_defPtr + edt->arg_defCnt;
    precode_put_i32(e, n + 1);
    memmove(e + 4, src, (size_t)n);
    e[4 + n] = ';';
    int offset = edt->arg_defCnt + 4;
    edt->arg_defCnt += need;
    free(copy);
    return offset;
}

/* 1 when offset is the text of an entry inside the pool. */
static int entry_ok(const QVPP *edt, int offset)
{
    if (edt->arg_defPtr == NULL || offset < 4 || offset > edt->arg_defCnt)
        return 0;
    int L = precode_i32(edt->arg_defPtr + offset - 4);
    return L >= 1 && (long long)offset + L <= edt->arg_defCnt;
}

int store_default_arg_text(QVPP *edt, unsigned char *tokens, int *pos, int end, int record,
                           unsigned char *next, int closing)
{
    unsigned char uu = 0;
    int startLine = edt->lineNo;
    int start = sget_nextchar_fast(edt, tokens, *pos, end, &uu);
    startLine = edt->lineNo;
    int p = start;
    int stop = skip_to_list_separator(edt, tokens, &p, end, closing);
    /* The text ends after its last token, not after trailing layout. */
    int last = start;
    for (int q = start; q < p;) {
        int size = precode_token_size(tokens + q);
        if (tokens[q] > QV_HEAD_SPACE)
            last = q + size;
        q += size;
    }
    if (last > p)
        last = p;
    *pos = p;
    if (next)
        *next = (unsigned char)stop;
    int n = last - start;
    if (n < 2) {
        QV_compile_err(2059, edt, 0, 0, stop, NOTE_EMPTY_TEXT, QV_LINE_ERR);
        return 0;
    }
    int offset = append_entry(edt, tokens + start, n);
    if (!offset)
        return 0;
    if (lk_record_ok(edt, record)) {
        QV_set_default_pos(edt, record, offset);
        QV_VAR_FIELD(edt, record, VAR_FILEpos, unsigned int) = QV_make_posword(edt->qv_headCurrentNo, startLine);
    }
    return 1;
}

int fetch_stored_text(QVPP *edt, int *offset, unsigned char **text, unsigned char *buffer,
                      int bufferSize)
{
    if (!entry_ok(edt, *offset)) {
        *offset = 0;
        *text = NULL;
        return 0;
    }
    int L = precode_i32(edt->arg_defPtr + *offset - 4);
    unsigned char *dst = buffer;
    if (dst == NULL || bufferSize < L + 1) {
        dst = (unsigned char *)malloc((size_t)L + 1 + QV_PRECODE_TAIL);
        if (!dst) {
            QV_compile_err(1111, edt, LOC_TEXT_POOL, 0, 0, 0, QV_LINE_ERR);
            *offset = 0;
            *text = NULL;
            return 0;
        }
        memset(dst + L + 1, 0, QV_PRECODE_TAIL);
    } else {
        for (int k = L + 1; k < bufferSize && k < L + 1 + QV_PRECODE_TAIL; k++)
            dst[k] = 0;
    }
    memcpy(dst, edt->arg_defPtr + *offset - 1, (size_t)L + 1);
    dst[0] = QV_HEAD_SPACE;
    *text = dst;
    *offset = 1;
    return L + 1;
}

/* ------------------------------------------------------------------------
 * Named constants
 */

/* The value of an integer constant attribute as 64 bits, by its kind. */
static long long integer_value(const QV_VAR_ATTR *v)
{
    switch (v->varType) {
    case QV_VAR_char: return (signed char)v->vInt;
    case QV_VAR_uchar: return (unsigned char)v->vInt;
    case QV_VAR_short: return (short)v->vInt;
    case QV_VAR_ushort: return (unsigned short)v->vInt;
    case QV_VAR_uint: return (unsigned int)v->vInt;
    case QV_VAR_int64: case QV_VAR_uint64: return v->vInt64;
    default: return v->vInt;
    }
}

/* v converted to the integer kind of a record (bool: 0 or 1). */
static long long narrow_to_kind(long long v, int kind, int structPos)
{
    if (kind == QV_VAR_uchar && structPos == QV_VTYPE_bool)
        return v != 0;
    switch (kind) {
    case QV_VAR_char: return (signed char)v;
    case QV_VAR_uchar: return (unsigned char)v;
    case QV_VAR_short: return (short)v;
    case QV_VAR_ushort: return (unsigned short)v;
    case QV_VAR_int: return (int)v;
    case QV_VAR_uint: return (unsigned int)v;
    default: return v;
    }
}

static long long double_to_int64(double d)
{
    if (d != d)
        return 0;
    if (d >= 9223372036854775807.0)
        return (long long)0x7FFFFFFFFFFFFFFFLL;
    if (d <= -9223372036854775808.0)
        return (long long)0x8000000000000000ULL;
    return (long long)d;
}

void store_constant_value(QVPP *edt, int record, int kind, QV_VAR_ATTR *value)
{
    if (!lk_record_ok(edt, record) || value == NULL)
        return;
    unsigned char entry[9];
    int vk = value->varType;
    if (kind == QV_VAR_double || kind == QV_VAR_float) {
        double d;
        if (vk <= QV_VAR_uint)
            d = (double)integer_value(value);
        else if (vk == QV_VAR_int64)
            d = (double)value->vInt64;
        else if (vk == QV_VAR_uint64)
            d = (double)(unsigned long long)value->vInt64;
        else if (vk == QV_VAR_float)
            d = (double)value->vFloat;
        else
            d = value->vDouble;
        if (kind == QV_VAR_float)
            d = (double)(float)d;
        entry[0] = QV_HEAD_BYTE_DOUBLE;
        memcpy(entry + 1, &d, 8);
    } else {
        long long v;
        if (vk == QV_VAR_double)
            v = double_to_int64(value->vDouble);
        else if (vk == QV_VAR_float)
            v = double_to_int64((double)value->vFloat);
        else
            v = integer_value(value);
        v = narrow_to_kind(v, kind, QV_var_head(edt, record)->structPos);
        entry[0] = QV_HEAD_BYTE_INT64;
        memcpy(entry + 1, &v, 8);
    }
    int offset = append_entry(edt, entry, 9);
    if (!offset)
        return;
    QV_VAR_FIELD(edt, record, VAR_CONSTENTRYpos, int) = offset;
    SET_PARA_STATE(edt, record, QV_VSTATE_constvar);
}

int read_constant_value(QVPP *edt, int record, long long *value)
{
    *value = 0;
    if (!lk_record_ok(edt, record))
        return 0;
    if (lk_kind(edt, record) == QV_VAR_enum) {
        memcpy(value, edt->qv_sTable + record + VAR_ENUMVALpos, 8);
        return 1;
    }
    if (!IS_PARA_STATE(edt, record, QV_VSTATE_constvar))
        return 0;
    int offset = QV_VAR_FIELD(edt, record, VAR_CONSTENTRYpos, int);
    if (!entry_ok(edt, offset) || precode_i32(edt->arg_defPtr + offset - 4) != CONST_ENTRY_LEN)
        return 0;
    memcpy(value, edt->arg_defPtr + offset + 1, 8);
    return 1;
}

/* ------------------------------------------------------------------------
 * Stored initialisers compiled as the operand's value
 */
static int takes_stored_value(QVPP *edt, int record)
{
    const VAR_HEAD *h = QV_var_head(edt, record);
    if (h->constStars == 0 || h->stars != 0 || h->arrays != 0 || (h->state & QV_VSTATE_function) ||
        edt->elementptr_flag)
        return 0;
    if (h->type == QV_VAR_array || (h->type >= QV_VAR_struct && h->type <= QV_VAR_class) ||
        h->baseType == QV_VAR_func)
        return 0;
    /* A parameter's default argument is not its value; outside classes the
     * text word is the namespace id. */
    if (QV_is_value_arg((unsigned int)h->value))
        return 0;
    if (h->type != QV_VAR_enum && QV_Get_STRUCT_parent(edt, record) <= 0)
        return 0;
    return entry_ok(edt, h->defaultPos);
}

int compile_named_constant_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int record,
                                 int *frame, int codePos, int *kind)
{
    if (code == NULL || attr == NULL || !lk_record_ok(edt, record) || !takes_stored_value(edt, record))
        return 0;
    int parent = QV_Get_STRUCT_parent(edt, record);
    if (parent < 0)
        return 0;
    unsigned char local[128];
    unsigned char *text = NULL;
    int offset = QV_get_default_pos(edt, record);
    int len = fetch_stored_text(edt, &offset, &text, local, (int)sizeof local);
    if (len <= 0 || text == NULL)
        return 0;

    int savedFile = edt->qv_headCurrentNo, savedLine = edt->lineNo;
    int savedClass = edt->func_class_Parapos, savedName = edt->var_namepos;
    int savedNS = edt->curNS;
    int savedPath[32];
    memcpy(savedPath, edt->NSname, sizeof savedPath);
    int textWord = QV_get_default_pos(edt, record);
    unsigned int posWord = QV_VAR_FIELD(edt, record, VAR_FILEpos, unsigned int);
    edt->qv_headCurrentNo = QV_get_posFILE(posWord);
    edt->lineNo = QV_get_posLINE(posWord);
    edt->func_class_Parapos = parent;
    edt->var_namepos = record;
    if (parent > 0 && lk_record_ok(edt, parent)) {
        int ns = QV_get_nsID_pos(edt, parent);
        if (ns != edt->curNS) {
            edt->curNS = 0;
            if (ns)
                enter_namespace(edt, ns);
        }
    }
    QV_set_default_pos(edt, record, 0);

    if (code->cnt > codePos && codePos >= 0)
        code->cnt = codePos;
    int p = 1;
    unsigned char uu = 0;
    int q = sget_nextchar_fast(edt, text, p, len, &uu);
    QV_VAR_ATTR v;
    memset(&v, 0, sizeof v);
    int k;
    if (q < len && text[q] == '{') {
        p = q + 1;
        k = compile_assign_expression(edt, code, text, &p, len, frame, &v, &uu, 0);
        close_braced_list(edt, text, &p, len, code, &v, &k, &uu);
    } else {
        k = compile_assign_expression(edt, code, text, &p, len, frame, &v, &uu, 0);
    }
    if (k == QV_EXPIS_addr) {
        load_lvalue(edt, &v, code);
        k = QV_EXPIS_val;
    }
    QV_VAR_ATTR target;
    QV_compile_parapos_to_pattr(edt, record, &target);
    target.varConst = 0;
    k = emit_conversion(edt, &v, &target, code, frame, k, 0, QV_CONV_ASSIGN);

    QV_set_default_pos(edt, record, textWord);
    edt->qv_headCurrentNo = savedFile;
    edt->lineNo = savedLine;
    edt->func_class_Parapos = savedClass;
    edt->var_namepos = savedName;
    edt->curNS = savedNS;
    memcpy(edt->NSname, savedPath, sizeof savedPath);
    if (text != local)
        free(text);

    v.varParapos = record;
    if (v.varType <= QV_VAR_ushort) {
        v.varType = QV_VAR_int;
        v.varBaseType = QV_VAR_int;
    }
    *attr = v;
    if (kind)
        *kind = k;
    return 1;
}
