/* partial_patterns.cpp - choosing the record a class template is
 * instantiated from, and the checks made when a partial specialization is
 * declared.
 *
 * The records of a class template name are chained newest first through
 * VAR_LastPos, the primary template last. A partial specialization keeps
 * its argument pattern in its stored text (VAR_VALUEpos is the offset of
 * the `<`); the pattern is parsed again with the specialization's own
 * parameter records in scope, so that a bare parameter reads as a
 * parameter reference (kind 23, tempMac = index + 1), a form built around
 * a parameter (`B<T>`, `R (*)(P)`, `T (*)[N]`) stays text (kind 24) and
 * anything else is a concrete type or value. The const byte of a pointer
 * holds its pointee's const and its levels': `const T` takes no `const
 * char *` but takes `char *const` (T = char *), which `T*` does not.
 * A data member pointer `int K::*` matches `T C::*`, never `T*`.
 *
 * Each pattern is matched against the actual arguments in order. A match
 * binds the specialization's parameters (ARGDATA named after them) and
 * scores the fit, lower being more specialized:
 *
 *   pointer levels the pattern leaves to a parameter    + the difference
 *   a const argument under a non-const pattern          + 1
 *   an array bound taken by a value parameter           + 1 each
 *   a concrete pattern argument equal to the argument   - 1
 *   a parameter bound inside a function-type pattern    + 1 each
 *   a template-id of the pattern naming the argument's  - 1
 *   an argument taken by a pack                         + 1 each
 *   a parameter written again, agreeing with its binding - 1
 *   a parameter bound to a whole function type          + its parameters + 2
 *
 * The last three rank `B<B<T>>` above `B<T>`, `Tup<T, Ts...>` above
 * `Tup<Ts...>` and `P<A*, A*>` above `P<A*, B*>`, which would tie
 * otherwise.
 *
 * The lowest score wins; two at the lowest are ambiguous (C2752) and the
 * primary template is used. So is a winner that another match crosses:
 * each forms an argument the other leaves to a parameter written alone
 * (`P<T, B*>` and `P<B, T>`), so neither is more specialized. A text
 * pattern that cannot be decided before the other parameters are bound is
 * substituted and compared afterwards.
 *
 * Bindings never hold more than QV_TMP_PARA_NUM records: a pattern that
 * would bind more is no match. Argument texts live in pos_defPtr, which
 * grows while lists are parsed, so they are reached by offset and copied
 * before a parse; the argument arrays of the parses are heap blocks, since
 * the selection runs inside nested instantiations.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

enum {
    LOC_COUNT_MISMATCH = 222,   /* C2976, C2977 */
    LOC_DUPLICATE_PATTERN = 11, /* C2953 */
    LOC_PATTERN_MEMORY = 34115  /* C1111 */
};

/* State bits of argument attributes. */
#define ARG_CONSUMED_WHOLE      0x20u           /* a type whose text the type parser consumed */
#define ARG_REFERENCE_BITS      (QV_VSTATE_refvar | QV_VSTATE_2refvar)
#define ARG_CALL_BITS           (QV_VSTATE_stdcall | QV_VSTATE_fastcall)
/* Bits two types must share to be equal: long, signed, the two references
 * and function. */
#define EXACT_STATE_BITS        0x1200302u
/* Bits a bound parameter and a function parameter type must share. */
#define PARAM_AGREE_BITS        0x1281300u

#define PATTERN_NEST_MAX        32      /* template-ids nested inside a text pattern */
#define CHAIN_WALK_MAX          4096    /* records walked along a chain */
#define TEXT_PAD                8       /* zero bytes behind a copied text */

/* The bindings of one candidate: 11,272 bytes. */
typedef struct PATTERN_BINDINGS {
    ARGDATA bind[QV_TMP_PARA_NUM];
    int count;
    int score;
} PATTERN_BINDINGS;
static_assert(sizeof(PATTERN_BINDINGS) == 11272, "one candidate's bindings are 11,272 bytes");

/* A text copied out of a pool, with room for a `;` and zero padding. */
typedef struct TEXT_COPY {
    unsigned char *bytes;
    int length;
} TEXT_COPY;

static int copy_text(TEXT_COPY *t, const unsigned char *from, int length)
{
    t->bytes = NULL;
    t->length = 0;
    if (length < 0 || !from)
        return 0;
    t->bytes = (unsigned char *)malloc((size_t)length + 1 + TEXT_PAD);
    if (!t->bytes)
        return 0;
    memcpy(t->bytes, from, (size_t)length);
    memset(t->bytes + length, 0, 1 + TEXT_PAD);
    t->length = length;
    return 1;
}

/* The token text of an argument, copied; 0 when it has none. */
static int copy_argument_text(QVPP *edt, const ARGDATA *arg, TEXT_COPY *t)
{
    t->bytes = NULL;
    t->length = 0;
    if (arg->len <= 0 || arg->srpos <= 0 || !edt->pos_defPtr ||
        arg->srpos + arg->len > edt->pos_defCnt)
        return 0;
    return copy_text(t, edt->pos_defPtr + arg->srpos, arg->len);
}

static void free_text(TEXT_COPY *t)
{
    free(t->bytes);
    t->bytes = NULL;
    t->length = 0;
}

/* The i-th parameter record of a run. */
static int param_record(int params, int i) { return params + i * TEMP_PARAM_RECORD_SIZE; }

static int param_name(QVPP *edt, int params, int i)
{
    return QV_PARA_NAME(edt, param_record(params, i));
}

static int template_param_count(QVPP *edt, int rec)
{
    int n = QV_VAR_FIELD(edt, rec, VAR_TypeNumPos, unsigned char);
    if (n * TEMP_PARAM_RECORD_SIZE > EXDATlen(edt, rec))
        n = EXDATlen(edt, rec) / TEMP_PARAM_RECORD_SIZE;
    return n;
}

static int is_template_record(QVPP *edt, int rec)
{
    return cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_template;
}

/* The primary template along the chain from rec (rec itself when it is no
 * partial specialization); 0 when the chain ends first. */
static int primary_of(QVPP *edt, int rec)
{
    for (int guard = 0; is_template_record(edt, rec) && guard < 4096; guard++) {
        if (QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) != TEMP_IS_CLASS ||
            GET_PARA_VALUE(edt, rec) == 0)
            return rec;
        rec = QV_get_Func_Last_pos(edt, rec);
    }
    return 0;
}

/* 1 for a partial specialization: a class template with a pattern. */
static int has_pattern(QVPP *edt, int rec)
{
    return is_template_record(edt, rec) &&
           QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS &&
           GET_PARA_VALUE(edt, rec) != 0;
}

/* Parses the pattern of specialization spec into pattern (128 records);
 * the count, -1 when its text cannot be read. Diagnostics were given when
 * the specialization was declared: the parse is a silent trial. */
static int parse_pattern(QVPP *edt, int spec, int primary, ARGDATA *pattern)
{
    int row = QV_VAR_FIELD(edt, spec, VAR_SRCpos, int);
    int offset = GET_PARA_VALUE(edt, spec);
    if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer)
        return -1;
    SRCMEM *m = &edt->template_srcPointer[row];
    if (!m->buf || offset <= 0 || offset >= m->len)
        return -1;
    unsigned char *text = m->buf;
    int end = m->len;
    int pos = offset;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int warn = edt->nowr_warn, errors = edt->lineErr;
    if (edt->nowr_warn < 1)
        edt->nowr_warn = 1;
    memset(pattern, 0, sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    int n = parse_template_args(edt, text, &pos, end, pattern, QV_TMP_PARA_NUM, primary,
                                spec + VAR_HEAD_SIZE, template_param_count(edt, spec), primary, NULL);
    edt->lineErr = errors;
    edt->nowr_warn = warn;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    if (n < 0)
        return -1;
    return n > QV_TMP_PARA_NUM ? QV_TMP_PARA_NUM : n;
}

/* ------------------------------------------------------------------------
 * Comparisons
 */

/* The array record of an array type: a type named through a typedef
 * carries the typedef, the array record is behind it. */
static int array_record(QVPP *edt, const QV_VAR_ATTR *a)
{
    int rec = a->varArypos;
    if (cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_typedef &&
        cls_record_ok(edt, QV_get_FunctionPos(edt, rec)))
        rec = QV_get_FunctionPos(edt, rec);
    return rec;
}

/* The array bounds of an attribute: a pattern's own list (parameter
 * references keep them in arrtemp), else the bounds of its array record. */
static int array_bounds(QVPP *edt, const QV_VAR_ATTR *a, int *dims, int max)
{
    if (a->varType == QV_VAR_mac) {
        int n = a->arr_num;
        if (n > 9)
            n = 9;
        if (n > max)
            n = max;
        for (int k = 0; k < n; k++)
            dims[k] = a->arrtemp[k];
        return n;
    }
    if (a->varBaseType != QV_VAR_array || !cls_record_ok(edt, a->varArypos))
        return 0;
    int rec = array_record(edt, a);
    int n = QV_ARRAY_dim(edt, rec);
    if (n > max)
        n = max;
    if (EXDATlen(edt, rec) < 4 * n)
        n = EXDATlen(edt, rec) / 4;
    const int *ind = QV_ARRAY_ind(edt, rec);
    for (int k = 0; k < n; k++)
        dims[k] = ind[k];
    return n;
}

static int same_array_dims(QVPP *edt, const QV_VAR_ATTR *a, const QV_VAR_ATTR *b)
{
    int da[64], db[64];
    int na = array_bounds(edt, a, da, 64), nb = array_bounds(edt, b, db, 64);
    if (na != nb)
        return 0;
    for (int k = 0; k < na; k++)
        if (da[k] != db[k])
            return 0;
    return 1;
}

/* The class a class field stands for (a typedef of a class counts as it). */
static int class_identity(QVPP *edt, int rec)
{
    if (rec <= 0 || !cls_record_ok(edt, rec))
        return rec;
    int c = cls_class_of(edt, rec);
    return c ? c : rec;
}

static int same_class_field(QVPP *edt, int a, int b)
{
    return a == b || (a > 0 && b > 0 && class_identity(edt, a) == class_identity(edt, b));
}

static long long value_of(const QV_VAR_ATTR *a)
{
    switch (a->varType) {
    case QV_VAR_int64:
    case QV_VAR_uint64:
        return a->vInt64;
    case QV_VAR_uint:
        return (long long)(unsigned int)a->vInt;
    default:
        return (long long)a->vInt;
    }
}

static double float_of(const QV_VAR_ATTR *a)
{
    return a->varType == QV_VAR_float ? (double)a->vFloat : a->vDouble;
}

static int is_type_argument(const QV_VAR_ATTR *a) { return a->varType == QV_VAR_typedef; }

/* 1 when two concrete types are the same type. */
static int same_concrete_type(QVPP *edt, const QV_VAR_ATTR *p, const QV_VAR_ATTR *a)
{
    if (p->varType != a->varType || p->varBaseType != a->varBaseType ||
        p->varConst != a->varConst || p->varStars != a->varStars ||
        ((p->varState ^ a->varState) & EXACT_STATE_BITS))
        return 0;
    if (!same_array_dims(edt, p, a))
        return 0;
    if (p->varBaseType == QV_VAR_func || p->varBaseType == QV_VAR_array)
        return p->varArypos == a->varArypos;
    return same_class_field(edt, p->varStructpos, a->varStructpos);
}

static int match_exact_argument(QVPP *edt, const ARGDATA *pattern, const ARGDATA *actual, int *score)
{
    const QV_VAR_ATTR *p = &pattern->atrv, *a = &actual->atrv;
    int equal = 0;
    if (is_type_argument(p) || p->varType == QV_VAR_template) {
        if (p->varType == QV_VAR_template)
            equal = a->varType == QV_VAR_template && p->varParapos == a->varParapos;
        else
            equal = same_concrete_type(edt, p, a);
    } else if (p->varType <= QV_VAR_uint64 && a->varType <= QV_VAR_uint64) {
        equal = value_of(p) == value_of(a);
    } else if ((p->varType == QV_VAR_double || p->varType == QV_VAR_float) &&
               (a->varType == QV_VAR_double || a->varType == QV_VAR_float)) {
        equal = float_of(p) == float_of(a);
    }
    if (equal)
        (*score)--;
    return equal;
}

/* The binding named name among the first count, or null. */
static ARGDATA *find_binding(ARGDATA *bindings, int count, int name)
{
    for (int k = 0; k < count; k++)
        if (bindings[k].atrv.varpos == name)
            return &bindings[k];
    return NULL;
}

/* ------------------------------------------------------------------------
 * Binding one pattern argument
 */

/* A binding of a value parameter to an array bound (an int). */
static int bind_array_bound(ARGDATA *bindings, int *count, int name, int bound)
{
    ARGDATA *earlier = find_binding(bindings, *count, name);
    if (earlier)
        return value_of(&earlier->atrv) == bound;
    if (*count >= QV_TMP_PARA_NUM)
        return 0;
    ARGDATA *b = &bindings[(*count)++];
    memset(b, 0, sizeof *b);
    b->atrv.varType = b->atrv.varBaseType = QV_VAR_int;
    b->atrv.exp_type = QV_EXPIS_const;
    b->atrv.vInt = bound;
    b->atrv.varpos = name;
    return 1;
}

/* A parameter bound to a whole function type costs what a function-type
 * pattern binding each of its parts would, plus one: `R (*)(A)` ranks
 * above `T*` for `int (*)(char)`. */
static int function_binding_cost(QVPP *edt, const QV_VAR_ATTR *a)
{
    if (!is_type_argument(a) || a->varBaseType != QV_VAR_func || !cls_record_ok(edt, a->varArypos))
        return 0;
    int first = 0, last = 0, n = 0;
    if (cls_member_range(edt, a->varArypos, &first, &last))
        for (int fp = first; fp < last && cls_member_next(edt, fp, last) && n < 256;
             fp += THIS_ITEM_LEN(edt, fp))
            n++;
    return n + 2;
}

/* 1 for a pointer that is const itself (`char *const`): its const byte
 * counts a const on the outermost level. */
static int is_const_pointer(const QV_VAR_ATTR *a)
{
    return a->varStars > 0 && a->varConst != 0 && !(a->varState & ARG_REFERENCE_BITS) &&
           count_const_pointer_levels(a->varConst) == a->varStars;
}

/* The const byte of a const pointer with its outermost const taken off. */
static int without_outer_const(int constByte)
{
    int levels[5];
    int used = decode_const_byte(levels, constByte);
    return used > 1 ? encode_const_byte(levels, used - 1) : 0;
}

static int bind_pattern_argument(QVPP *edt, const ARGDATA *pattern, const ARGDATA *actual,
                                 ARGDATA *bindings, int *count, int params, int paramCount,
                                 int *score)
{
    const QV_VAR_ATTR *p = &pattern->atrv, *a = &actual->atrv;
    int index = p->tempMac - 1;
    if (index < 0 || index >= paramCount)
        return 0;
    int name = param_name(edt, params, index);
    if (*count >= QV_TMP_PARA_NUM)
        return 0;
    ARGDATA *earlier = find_binding(bindings, *count, name);
    if (earlier) {
        /* A parameter written twice: the argument must agree with the
         * first binding under this pattern. */
        const QV_VAR_ATTR *e = &earlier->atrv;
        int wantConst = p->varConst || e->varConst;
        if ((a->varConst != 0) != (wantConst != 0) || a->varStars != p->varStars + e->varStars ||
            !same_array_dims(edt, a, e) || a->varType != e->varType ||
            a->varBaseType != e->varBaseType ||
            ((a->varState ^ e->varState) & QV_VSTATE_volatile) ||
            !same_class_field(edt, a->varStructpos, e->varStructpos))
            return 0;
        /* The second use constrains like a concrete argument. */
        (*score)--;
        bindings[*count] = *earlier;
        return 1;
    }
    if (!is_type_argument(a) && (a->varState & QV_VSTATE_npack))
        return 0;
    ARGDATA b = *actual;
    b.atrv.varpos = name;
    b.initpos = 0;
    int arrayPattern = p->varType == QV_VAR_mac && p->arr_num > 0;
    /* Under `T *[N]` the levels are the element's, checked below. */
    int stars = a->varStars;
    if (!arrayPattern && stars < p->varStars)
        return 0;
    /* A pointer to a member is no pointer: `T*` takes no `int K::*`. */
    if (p->varStars > 0 && (a->varState & QV_VSTATE_elementptr))
        return 0;
    if (p->varConst && !a->varConst)
        return 0;
    /* The const byte of a pointer holds its pointee's const and that of
     * each level: `const T` takes `char *const` (T = char *) but no
     * `const char *`, which is no const type (T* takes it, with T = const
     * char); T* takes no const pointer. */
    int constPointer = is_const_pointer(a);
    if (p->varConst && p->varStars == 0 && a->varStars > 0 && !constPointer)
        return 0;
    if (constPointer && p->varStars > 0)
        return 0;
    if (a->varConst && !p->varConst)
        (*score)++;
    if ((p->varState & QV_VSTATE_volatile) && !(a->varState & QV_VSTATE_volatile))
        return 0;
    /* The qualifiers the pattern writes are not the parameter's: `const T`
     * with `const int` binds T = int (with the const kept, `kind<T>` inside
     * `kind<const T>` named itself). */
    if (p->varConst) {
        b.atrv.varConst = constPointer ? without_outer_const(a->varConst) : 0;
        b.len = 0;
        b.srpos = 0;
    }
    if (p->varState & QV_VSTATE_volatile) {
        b.atrv.varState &= ~QV_VSTATE_volatile;
        b.len = 0;
        b.srpos = 0;
    }
    int saved = *count;
    if (arrayPattern) {
        int pd[9], ad[64];
        int pn = array_bounds(edt, p, pd, 9), an = array_bounds(edt, a, ad, 64);
        /* An array argument with pointer levels is a pointer to an array. */
        if (a->varBaseType != QV_VAR_array || a->varStars > 0 || an < pn)
            return 0;
        for (int k = 0; k < pn; k++) {
            if (pd[k] <= -2) {
                int vi = -pd[k] - 2;
                if (vi >= paramCount ||
                    !bind_array_bound(bindings, count, param_name(edt, params, vi), ad[k])) {
                    *count = saved;
                    return 0;
                }
                (*score)++;
            } else if (pd[k] != ad[k]) {
                *count = saved;
                return 0;
            }
        }
        if (*count >= QV_TMP_PARA_NUM) {
            *count = saved;
            return 0;
        }
        QV_VAR_ATTR element;
        make_subarray_type(edt, &b.atrv, array_record(edt, a), &element, pn);
        element.varType = QV_VAR_typedef;
        element.varpos = name;
        b.atrv = element;
        b.len = 0;
        b.srpos = 0;
        stars = element.varStars;
        if (stars < p->varStars) {
            *count = saved;
            return 0;
        }
    } else if (a->varBaseType == QV_VAR_array && a->varStars == 0 && is_type_argument(a)) {
        return 0;
    }
    int levels = stars - p->varStars;
    if (p->varStars > 0) {
        if ((a->varState & ARG_REFERENCE_BITS) != (p->varState & ARG_REFERENCE_BITS)) {
            *count = saved;
            return 0;
        }
        b.atrv.varState &= ~ARG_REFERENCE_BITS;
        /* The argument's text spells the levels the pattern took. */
        b.len = 0;
        b.srpos = 0;
    }
    b.atrv.varStars = (unsigned char)levels;
    *score += levels + function_binding_cost(edt, a);
    bindings[*count] = b;
    return 1;
}

/* ------------------------------------------------------------------------
 * Text patterns
 */

/* Counts the `*` at *pos and a following `&` (0x100) or `&&` (0x200);
 * *byte the token behind them. */
static void count_ptr_operators(QVPP *edt, unsigned char *text, int *pos, int end,
                                unsigned char *byte, int *levels, int *reference)
{
    unsigned char c;
    int p = cls_next(edt, text, *pos, end, &c);
    *levels = 0;
    *reference = 0;
    while (p < end && c == '*') {
        (*levels)++;
        p = cls_next(edt, text, p + 1, end, &c);
    }
    if (p < end && c == '&') {
        if (p + 1 < end && text[p + 1] == '&') {
            *reference = 0x200;
            p += 2;
        } else {
            *reference = 0x100;
            p += 1;
        }
        p = cls_next(edt, text, p, end, &c);
    }
    *pos = p;
    *byte = c;
}

/* The index of the parameter named id among the run, -1 when none. */
static int parameter_index(QVPP *edt, int params, int count, int id)
{
    if (!cls_is_plain_name(id))
        return -1;
    for (int i = 0; i < count; i++)
        if (param_name(edt, params, i) == id)
            return i;
    return -1;
}

static int is_type_parameter(QVPP *edt, int params, int index)
{
    return cls_kind(edt, param_record(params, index)) == QV_VAR_typename;
}

/* Passes `const`, `volatile` and `typename` words; the position of the
 * next other token. */
static int skip_cv_words(QVPP *edt, unsigned char *text, int pos, int end, unsigned char *c)
{
    int p = cls_next(edt, text, pos, end, c);
    while (p < end && *c == QV_HEAD_BYTE_VARIABLE) {
        int id = cls_token_id(edt, text, p, end);
        if (id != QV_KEYWORD_const && id != QV_KEYWORD_volatile && id != QV_KEYWORD_typename)
            break;
        p = cls_next(edt, text, p + 5, end, c);
    }
    return p;
}

/* The record the type name at the start of a text names (a template when
 * `<` follows it); *nameEnd the position behind the name, *next the byte
 * there. The text may be replaced by a normalized one (then owned). */
static int resolve_leading_name(QVPP *edt, TEXT_COPY *t, int *nameEnd, unsigned char *next)
{
    unsigned char *text = t->bytes;
    int length = t->length;
    int out = 0, owned = 0;
    unsigned char scratch[64];
    unsigned char byte = 0;
    int rec = resolve_type_text(edt, &text, &out, &length, &byte, &owned, scratch);
    if (text != t->bytes) {
        TEXT_COPY n;
        if (copy_text(&n, text, length)) {
            free_text(t);
            *t = n;
        }
        if (owned)
            free(text);
    }
    /* The name's end: the first token behind a name or qualified name. */
    unsigned char c;
    int p = skip_cv_words(edt, t->bytes, 0, t->length, &c);
    for (int guard = 0; guard < 64 && p < t->length; guard++) {
        if (cls_is_scope(t->bytes, p, t->length)) {
            p = cls_next(edt, t->bytes, p + 2, t->length, &c);
            continue;
        }
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
            break;
        p = cls_next(edt, t->bytes, p + 5, t->length, &c);
        if (!cls_is_scope(t->bytes, p, t->length))
            break;
    }
    *nameEnd = p;
    *next = c;
    return rec;
}

/* Evaluates the text from start to stop as a silent trial: a type (with
 * its pointer operators) when wantType is set, else an integer constant; 1
 * with *attr set when it is one without diagnostics. */
static int evaluate_text(QVPP *edt, const unsigned char *text, int start, int stop,
                         QV_VAR_ATTR *attr, int wantType)
{
    TEXT_COPY t;
    if (stop <= start || !copy_text(&t, text + start, stop - start))
        return 0;
    t.bytes[t.length] = ';';
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int warn = edt->nowr_warn, errors = edt->lineErr;
    edt->nowr_warn = 1;
    memset(attr, 0, sizeof *attr);
    int p = 0;
    int kind = QV_compile_get_const_var(edt, t.bytes, &p, t.length + 1, attr, 0);
    unsigned char c;
    if (wantType)
        parse_ptr_operators(edt, t.bytes, p, t.length + 1, attr, &c, PTROPS_NO_LIST, 0);
    else
        cls_next(edt, t.bytes, p, t.length + 1, &c);
    int clean = edt->lineErr == errors && c == ';' &&
                (wantType ? attr->varType == QV_VAR_typedef
                          : kind == QV_EXPIS_const && attr->varType <= QV_VAR_uint64);
    edt->lineErr = errors;
    edt->nowr_warn = warn;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    free_text(&t);
    return clean;
}

static int evaluate_type_text(QVPP *edt, const unsigned char *text, int start, int stop,
                              QV_VAR_ATTR *attr)
{
    return evaluate_text(edt, text, start, stop, attr, 1);
}

/* The type of a function parameter record, or of a function-type record's
 * return, as a type argument. */
static void type_of_record(QVPP *edt, int rec, ARGDATA *out, int isReturn)
{
    memset(out, 0, sizeof *out);
    QV_compile_parapos_to_pattr(edt, rec, &out->atrv);
    out->atrv.varType = QV_VAR_typedef;
    out->atrv.varParapos = 0;
    out->atrv.exp_type = 0;
    if (isReturn)
        out->atrv.varState &= ~(QV_VSTATE_function | ARG_CALL_BITS | QV_VSTATE_moreargs |
                                QV_VSTATE_elementptr);
    out->atrv.varState &= ~(QV_VSTATE_valued | QV_VSTATE_referenced);
}

/* A parameter reference to parameter index with the given levels. */
static void parameter_reference(ARGDATA *out, int index, int levels, int reference,
                                int constByte)
{
    memset(out, 0, sizeof *out);
    out->atrv.varType = out->atrv.varBaseType = QV_VAR_mac;
    out->atrv.tempMac = (char)(index + 1);
    out->atrv.varStars = (unsigned char)levels;
    out->atrv.varState = (unsigned int)reference;
    out->atrv.varConst = (unsigned char)constByte;
}

/* 1 when a bound type and a function parameter's type agree. */
static int attrs_agree(QVPP *edt, const QV_VAR_ATTR *a, const QV_VAR_ATTR *b)
{
    return a->varStars == b->varStars && (a->varConst != 0) == (b->varConst != 0) &&
           !((a->varState ^ b->varState) & PARAM_AGREE_BITS) && a->varBaseType == b->varBaseType &&
           same_class_field(edt, a->varStructpos, b->varStructpos) &&
           ((a->varBaseType != QV_VAR_func && a->varBaseType != QV_VAR_array) ||
            a->varArypos == b->varArypos);
}

/* Binds type parameter index, written with levels and ref inside a
 * function-type pattern, to type (cost 1); 0 when it does not bind. */
static int bind_in_function(QVPP *edt, int index, int levels, int ref, const ARGDATA *type,
                            ARGDATA *bindings, int *count, int *score, int params, int paramCount)
{
    ARGDATA pattern;
    parameter_reference(&pattern, index, levels, ref, 0);
    if (*count >= QV_TMP_PARA_NUM ||
        !bind_pattern_argument(edt, &pattern, type, bindings, count, params, paramCount, score))
        return 0;
    (*count)++;
    (*score)++;
    return 1;
}

/* A concrete type written from start to stop against a type: 1 the same,
 * -1 different, 0 not readable yet. */
static int concrete_type_agrees(QVPP *edt, const unsigned char *text, int start, int stop,
                                const QV_VAR_ATTR *type)
{
    QV_VAR_ATTR t;
    if (!evaluate_type_text(edt, text, start, stop, &t))
        return 0;
    return attrs_agree(edt, &t, type) ? 1 : -1;
}

static int match_text_pattern(QVPP *edt, const ARGDATA *pattern, const ARGDATA *actual,
                              ARGDATA *bindings, int *count, int *score, int params,
                              int paramCount, int depth);

/* Matches the element lists of two template-ids of one template. */
static int match_element_lists(QVPP *edt, ARGDATA *pe, int pn, ARGDATA *ae, int an,
                               ARGDATA *bindings, int *count, int *score, int params,
                               int paramCount, int depth)
{
    int k = 0;
    for (; k < pn; k++) {
        ARGDATA *p = &pe[k];
        if (p->atrv.varType == QV_VAR_mac && (p->atrv.varState & QV_VSTATE_moreargs)) {
            int index = p->atrv.tempMac - 1;
            if (index < 0 || index >= paramCount)
                return -1;
            int name = param_name(edt, params, index);
            if (k >= an) {
                if (*count >= QV_TMP_PARA_NUM)
                    return -1;
                ARGDATA *b = &bindings[(*count)++];
                memset(b, 0, sizeof *b);
                b->atrv.varType = b->atrv.varBaseType = QV_VAR_none;
                b->atrv.varpos = name;
                b->has_more = 1;
                return 1;
            }
            for (int j = k; j < an; j++) {
                if (*count >= QV_TMP_PARA_NUM)
                    return -1;
                ARGDATA *b = &bindings[(*count)++];
                *b = ae[j];
                b->atrv.varpos = name;
                b->initpos = 0;
                b->has_more = (unsigned char)(j == k);
                (*score)++;
            }
            return 1;
        }
        if (k >= an)
            return -1;
        if (p->atrv.varType == QV_VAR_mac) {
            if (bind_pattern_argument(edt, p, &ae[k], bindings, count, params, paramCount, score))
                (*count)++;
            else if (!match_exact_argument(edt, p, &ae[k], score))
                return -1;
        } else if (p->atrv.varType == QV_VAR_pos) {
            int r = match_text_pattern(edt, p, &ae[k], bindings, count, score, params, paramCount,
                                       depth + 1);
            if (r < 1)
                return r;
        } else if (!match_exact_argument(edt, p, &ae[k], score)) {
            return -1;
        }
    }
    return k == an ? 1 : -1;
}

/* The type a declarator pattern begins with: `const`/`volatile` passed, a
 * name and its pointer operators, from start to stop. */
typedef struct LEADING_TYPE {
    int start, stop;
    int name;
    int levels, reference;
} LEADING_TYPE;

/* Reads it at the start of text; the position behind it (*c the byte
 * there), -1 when no name begins the text. */
static int read_leading_type(QVPP *edt, unsigned char *text, int end, LEADING_TYPE *t,
                             unsigned char *c)
{
    int p = skip_cv_words(edt, text, 0, end, c);
    if (*c != QV_HEAD_BYTE_VARIABLE)
        return -1;
    t->start = p;
    t->name = cls_token_id(edt, text, p, end);
    p += 5;
    count_ptr_operators(edt, text, &p, end, c, &t->levels, &t->reference);
    t->stop = p;
    return p;
}

/* The class K of a member pointer pattern (`K::*`) against the argument's
 * class: a type parameter is bound to it (cost 1), a class name must name
 * it. 0 when neither. */
static int match_member_class(QVPP *edt, int kName, const QV_VAR_ATTR *a, ARGDATA *bindings,
                              int *count, int *score, int params, int paramCount)
{
    int kIndex = parameter_index(edt, params, paramCount, kName);
    if (kIndex >= 0 && is_type_parameter(edt, params, kIndex)) {
        ARGDATA cls;
        memset(&cls, 0, sizeof cls);
        cls.atrv.varType = QV_VAR_typedef;
        cls.atrv.varBaseType = cls_record_ok(edt, a->varParentpos)
                                   ? (unsigned char)cls_base_kind(edt, a->varParentpos)
                                   : (unsigned char)QV_VAR_class;
        cls.atrv.varStructpos = class_identity(edt, a->varParentpos);
        return bind_in_function(edt, kIndex, 0, 0, &cls, bindings, count, score, params,
                                paramCount);
    }
    int rec = 0;
    if (cls_is_plain_name(kName)) {
        int varpos = kName;
        rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
        if (cls_not_found(varpos))
            rec = 0;
    }
    return rec && class_identity(edt, rec) == class_identity(edt, a->varParentpos);
}

/* A function type against a pattern such as `R (*)(P)`, `R (&)(P)`,
 * `R (K::*)(P)` or `R (P)`. */
static int match_function_pattern(QVPP *edt, TEXT_COPY *pt, const ARGDATA *actual,
                                  ARGDATA *bindings, int *count, int *score, int params,
                                  int paramCount)
{
    const QV_VAR_ATTR *a = &actual->atrv;
    int ftype = a->varArypos;
    if (!cls_record_ok(edt, ftype))
        return 0;
    unsigned char *text = pt->bytes;
    int end = pt->length;
    unsigned char c;
    LEADING_TYPE rt;
    int p = read_leading_type(edt, text, end, &rt, &c);
    if (p < 0)
        return 0;
    int retIndex = parameter_index(edt, params, paramCount, rt.name);
    unsigned int call = 0;
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int id = cls_token_id(edt, text, p, end);
        if (id == QV_KEYWORD_stdcall)
            call = QV_VSTATE_stdcall;
        else if (id == QV_KEYWORD_fastcall)
            call = QV_VSTATE_fastcall;
        else if (id != QV_KEYWORD_cdecl)
            return 0;
        p = cls_next(edt, text, p + 5, end, &c);
    }
    if (c != '(')
        return 0;
    ARGDATA ret;
    type_of_record(edt, ftype, &ret, 1);
    if (retIndex >= 0 && is_type_parameter(edt, params, retIndex)) {
        if (!bind_in_function(edt, retIndex, rt.levels, rt.reference, &ret, bindings, count, score,
                              params, paramCount))
            return -1;
    } else {
        /* A concrete return type must be the function's return type. */
        int r = concrete_type_agrees(edt, text, rt.start, rt.stop, &ret.atrv);
        if (r < 1)
            return r;
    }
    /* The declarator in parentheses, when one comes before the list; p
     * stays on the list's `(` for `R (P)`. */
    int q = cls_next(edt, text, p + 1, end, &c);
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int id = cls_token_id(edt, text, q, end);
        if (id == QV_KEYWORD_stdcall || id == QV_KEYWORD_fastcall || id == QV_KEYWORD_cdecl) {
            call = id == QV_KEYWORD_stdcall ? QV_VSTATE_stdcall
                   : id == QV_KEYWORD_fastcall ? QV_VSTATE_fastcall : 0;
            q = cls_next(edt, text, q + 5, end, &c);
        }
    }
    unsigned int actualCall = (a->varState | GET_PARA_STATE(edt, ftype)) & ARG_CALL_BITS;
    if (call != actualCall)
        return -1;
    int memberPointer = (a->varState & QV_VSTATE_elementptr) != 0;
    unsigned char afterName = 0;
    int scopeAt = c == QV_HEAD_BYTE_VARIABLE ? cls_peek(edt, text, q + 5, end, &afterName) : end;
    if (c == '*' || c == '&') {
        int levels, ref;
        count_ptr_operators(edt, text, &q, end, &c, &levels, &ref);
        if (c != ')' || memberPointer || (int)(a->varState & ARG_REFERENCE_BITS) != ref ||
            levels + (ref ? 1 : 0) != a->varStars)
            return -1;
        p = cls_next(edt, text, q + 1, end, &c);
    } else if (c == QV_HEAD_BYTE_VARIABLE && cls_is_scope(text, scopeAt, end)) {
        int kName = cls_token_id(edt, text, q, end);
        int r = scopeAt + 2;
        int levels, ref;
        count_ptr_operators(edt, text, &r, end, &c, &levels, &ref);
        if (c != ')' || !memberPointer || levels < 1 || levels != a->varStars)
            return -1;
        if (!match_member_class(edt, kName, a, bindings, count, score, params, paramCount))
            return -1;
        p = cls_next(edt, text, r + 1, end, &c);
    } else {
        /* `R (P)`: the function type itself. */
        if (a->varStars != 0 || memberPointer)
            return -1;
        c = '(';
    }
    if (c != '(')
        return -1;
    /* The parameter list, against the function type's parameter records. */
    int first = 0, last = 0;
    int haveParams = cls_member_range(edt, ftype, &first, &last);
    int fp = haveParams ? first : 0;
    p = cls_next(edt, text, p + 1, end, &c);
    for (int guard = 0; guard < 256; guard++) {
        int fnext = fp && fp < last && cls_member_next(edt, fp, last) ? fp : 0;
        if (c == ')') {
            if (fnext)
                return 0;
            return 1;
        }
        if (c == '.') {
            p = cls_next(edt, text, p + 3, end, &c);
            return c == ')' ? 1 : -1;
        }
        /* One pattern parameter: up to `,` or `)` at this level. */
        int start = p, stop = p, depthNow = 0;
        unsigned char d = c;
        while (stop < end) {
            if (d == '(' || d == '<' || d == '[')
                depthNow++;
            else if ((d == ')' || d == '>' || d == ']') && depthNow > 0)
                depthNow--;
            else if ((d == ',' || d == ')') && depthNow == 0)
                break;
            stop = cls_next(edt, text, stop + cls_token_size(text, stop, end), end, &d);
        }
        if (stop >= end)
            return -1;
        unsigned char e;
        int w = skip_cv_words(edt, text, start, stop, &e);
        int constWord = 0;
        for (int s = start; s < w; s = cls_next(edt, text, s + 5, end, &e))
            if (text[s] == QV_HEAD_BYTE_VARIABLE && cls_token_id(edt, text, s, end) == QV_KEYWORD_const)
                constWord = 1;
        cls_next(edt, text, w, stop, &e);
        int id = e == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, text, w, end) : QV_KEYW_noName;
        if (id == QV_KEYWORD_void) {
            unsigned char f;
            cls_next(edt, text, w + 5, end, &f);
            if (f == ')' && start == w && !fnext)
                return 1;
        }
        if (!fnext)
            return -1;
        ARGDATA fparam;
        type_of_record(edt, fnext, &fparam, 0);
        int index = parameter_index(edt, params, paramCount, id);
        if (index >= 0 && is_type_parameter(edt, params, index)) {
            int r = w + 5, levels, ref;
            unsigned char f;
            count_ptr_operators(edt, text, &r, stop, &f, &levels, &ref);
            int name = param_name(edt, params, index);
            ARGDATA *earlier = find_binding(bindings, *count, name);
            if (earlier) {
                QV_VAR_ATTR want = earlier->atrv;
                want.varStars = (unsigned char)(want.varStars + levels + (ref ? 1 : 0));
                want.varState = (want.varState & ~ARG_REFERENCE_BITS) | (unsigned int)ref;
                if (constWord)
                    want.varConst |= 1;
                if (!attrs_agree(edt, &want, &fparam.atrv))
                    return -1;
            } else {
                int all = levels + (ref ? 1 : 0);
                if (fparam.atrv.varStars < all || *count >= QV_TMP_PARA_NUM)
                    return -1;
                if (ref && (int)(fparam.atrv.varState & ARG_REFERENCE_BITS) != ref)
                    return -1;
                ARGDATA *b = &bindings[(*count)++];
                *b = fparam;
                b->atrv.varStars = (unsigned char)(fparam.atrv.varStars - all);
                if (ref)
                    b->atrv.varState &= ~ARG_REFERENCE_BITS;
                if (constWord)
                    b->atrv.varConst = 0;
                b->atrv.varpos = name;
                (*score)++;
            }
        } else {
            int r = concrete_type_agrees(edt, text, start, stop, &fparam.atrv);
            if (r < 1)
                return r;
        }
        fp = fnext + THIS_ITEM_LEN(edt, fnext);
        p = stop;
        c = text[p];
        if (c == ',')
            p = cls_next(edt, text, p + 1, end, &c);
    }
    return -1;
}

/* The integer constant written from start to stop; 1 with *value. */
static int evaluate_constant_text(QVPP *edt, const unsigned char *text, int start, int stop,
                                  long long *value)
{
    QV_VAR_ATTR a;
    int ok = evaluate_text(edt, text, start, stop, &a, 0);
    *value = value_of(&a);
    return ok;
}

/* A pointer to an array against a pattern such as `T (*)[N]`: the element
 * and the bounds are bound or compared. */
static int match_array_pointer_pattern(QVPP *edt, TEXT_COPY *pt, const ARGDATA *actual,
                                       ARGDATA *bindings, int *count, int *score, int params,
                                       int paramCount)
{
    const QV_VAR_ATTR *a = &actual->atrv;
    unsigned char *text = pt->bytes;
    int end = pt->length;
    unsigned char c;
    LEADING_TYPE et;
    int p = read_leading_type(edt, text, end, &et, &c);
    if (p < 0)
        return 0;
    if (c != '(' || et.reference)
        return -1;
    int levels, ref;
    p++;
    count_ptr_operators(edt, text, &p, end, &c, &levels, &ref);
    if (c != ')' || ref || levels != a->varStars)
        return -1;
    p = cls_next(edt, text, p + 1, end, &c);
    int dims[64];
    int n = array_bounds(edt, a, dims, 64);
    int k = 0;
    for (; c == '[' && k < n; k++) {
        int q = cls_next(edt, text, p + 1, end, &c);
        int close = q;
        unsigned char d = c;
        while (close < end && d != ']')
            close = cls_next(edt, text, close + cls_token_size(text, close, end), end, &d);
        if (close >= end)
            return -1;
        int id = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, text, q, end) : 0;
        int index = parameter_index(edt, params, paramCount, id);
        unsigned char after;
        cls_peek(edt, text, q + 5, end, &after);
        if (q == close) {
            if (dims[k] != -1)
                return -1;
        } else if (index >= 0 && after == ']' && !is_type_parameter(edt, params, index)) {
            if (!bind_array_bound(bindings, count, param_name(edt, params, index), dims[k]))
                return -1;
            (*score)++;
        } else {
            long long v;
            if (!evaluate_constant_text(edt, text, q, close, &v))
                return 0;
            if (v != dims[k])
                return -1;
        }
        p = cls_next(edt, text, close + 1, end, &c);
    }
    if (k != n || p < end)
        return -1;
    ARGDATA elem = *actual;
    make_subarray_type(edt, &elem.atrv, array_record(edt, a), &elem.atrv, n);
    elem.atrv.varType = QV_VAR_typedef;
    elem.len = 0;
    elem.srpos = 0;
    int index = parameter_index(edt, params, paramCount, et.name);
    if (index >= 0 && is_type_parameter(edt, params, index)) {
        ARGDATA ref2;
        parameter_reference(&ref2, index, et.levels, 0, 0);
        if (*count >= QV_TMP_PARA_NUM ||
            !bind_pattern_argument(edt, &ref2, &elem, bindings, count, params, paramCount, score))
            return -1;
        (*count)++;
        return 1;
    }
    return concrete_type_agrees(edt, text, et.start, et.stop, &elem.atrv);
}

/* A pointer to a data member against a pattern such as `T C::*`: the
 * member's type and the class are bound (cost 1 each, as inside function
 * types) or compared. */
static int match_member_pointer_pattern(QVPP *edt, TEXT_COPY *pt, const ARGDATA *actual,
                                        ARGDATA *bindings, int *count, int *score, int params,
                                        int paramCount)
{
    const QV_VAR_ATTR *a = &actual->atrv;
    unsigned char *text = pt->bytes;
    int end = pt->length;
    unsigned char c;
    LEADING_TYPE et;
    int p = read_leading_type(edt, text, end, &et, &c);
    if (p < 0)
        return 0;
    if (c != QV_HEAD_BYTE_VARIABLE || et.reference || a->varStars < 1)
        return -1;
    unsigned char after;
    int scopeAt = cls_peek(edt, text, p + 5, end, &after);
    if (!cls_is_scope(text, scopeAt, end))
        return -1;
    int kName = cls_token_id(edt, text, p, end);
    int r = cls_next(edt, text, scopeAt + 2, end, &c);
    if (c != '*')
        return -1;
    if (cls_next(edt, text, r + 1, end, &c) < end)
        return -1;
    if (!match_member_class(edt, kName, a, bindings, count, score, params, paramCount))
        return -1;
    ARGDATA member = *actual;
    member.atrv.varStars--;
    member.atrv.varState &= ~QV_VSTATE_elementptr;
    member.atrv.varParentpos = 0;
    member.len = 0;
    member.srpos = 0;
    int index = parameter_index(edt, params, paramCount, et.name);
    if (index >= 0 && is_type_parameter(edt, params, index))
        return bind_in_function(edt, index, et.levels, 0, &member, bindings, count, score, params,
                                paramCount)
                   ? 1
                   : -1;
    return concrete_type_agrees(edt, text, et.start, et.stop, &member.atrv);
}

static int match_text_pattern(QVPP *edt, const ARGDATA *pattern, const ARGDATA *actual,
                              ARGDATA *bindings, int *count, int *score, int params,
                              int paramCount, int depth)
{
    if (depth > PATTERN_NEST_MAX)
        return -1;
    TEXT_COPY pt;
    if (!copy_argument_text(edt, pattern, &pt))
        return 0;
    int result;
    if (is_type_argument(&actual->atrv) && actual->atrv.varBaseType == QV_VAR_func) {
        result = match_function_pattern(edt, &pt, actual, bindings, count, score, params,
                                        paramCount);
        free_text(&pt);
        return result;
    }
    if (is_type_argument(&actual->atrv) && (actual->atrv.varState & QV_VSTATE_elementptr)) {
        result = match_member_pointer_pattern(edt, &pt, actual, bindings, count, score, params,
                                              paramCount);
        free_text(&pt);
        return result;
    }
    if (is_type_argument(&actual->atrv) && actual->atrv.varBaseType == QV_VAR_array &&
        actual->atrv.varStars > 0) {
        result = match_array_pointer_pattern(edt, &pt, actual, bindings, count, score, params,
                                             paramCount);
        free_text(&pt);
        return result;
    }
    TEXT_COPY at;
    if (!copy_argument_text(edt, actual, &at)) {
        free_text(&pt);
        return 0;
    }
    result = 0;
    ARGDATA *lists = NULL;
    int aEnd, pEnd;
    unsigned char aNext, pNext;
    int aRec = resolve_leading_name(edt, &at, &aEnd, &aNext);
    int aTemplate = aNext == '<' && is_template_record(edt, aRec) ? aRec : 0;
    int pRec = 0;
    /* A template template parameter written `TT<...>`. */
    unsigned char c;
    int p0 = skip_cv_words(edt, pt.bytes, 0, pt.length, &c);
    int id = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, pt.bytes, p0, pt.length) : 0;
    int ttIndex = parameter_index(edt, params, paramCount, id);
    unsigned char afterName = 0;
    if (ttIndex >= 0)
        cls_peek(edt, pt.bytes, p0 + 5, pt.length, &afterName);
    if (ttIndex >= 0 && afterName == '<' && is_type_parameter(edt, params, ttIndex)) {
        if (!aTemplate) {
            result = aRec ? -1 : 0;
            goto done;
        }
        ARGDATA ref, tmpl;
        parameter_reference(&ref, ttIndex, 0, 0, 0);
        memset(&tmpl, 0, sizeof tmpl);
        tmpl.atrv.varType = tmpl.atrv.varBaseType = QV_VAR_template;
        tmpl.atrv.varParapos = primary_of(edt, aTemplate);
        if (!tmpl.atrv.varParapos)
            tmpl.atrv.varParapos = aTemplate;
        tmpl.atrv.varStructpos = tmpl.atrv.varParapos;
        int before = *count;
        if (*count >= QV_TMP_PARA_NUM ||
            !bind_pattern_argument(edt, &ref, &tmpl, bindings, count, params, paramCount, score)) {
            result = -1;
            goto done;
        }
        (*count)++;
        if (before < *count && bindings[before].atrv.varType == QV_VAR_template &&
            bindings[before].atrv.varParapos != tmpl.atrv.varParapos) {
            result = -1;
            goto done;
        }
        pRec = aTemplate;
        pEnd = p0 + 5;
        pNext = '<';
    } else {
        pRec = resolve_leading_name(edt, &pt, &pEnd, &pNext);
    }
    if (aTemplate && pNext == '<' && is_template_record(edt, pRec) &&
        primary_of(edt, pRec) == primary_of(edt, aTemplate)) {
        lists = (ARGDATA *)calloc(2 * QV_TMP_PARA_NUM, sizeof(ARGDATA));
        if (!lists) {
            QV_compile_err(1111, edt, LOC_PATTERN_MEMORY, 0, 0, 0, QV_LINE_ERR);
            result = -1;
            goto done;
        }
        ARGDATA *ae = lists, *pe = lists + QV_TMP_PARA_NUM;
        int primaryOfA = primary_of(edt, aTemplate);
        int line = edt->lineNo, file = edt->qv_headCurrentNo;
        int warn = edt->nowr_warn, errors = edt->lineErr;
        edt->nowr_warn = 1;
        int ap = cls_next(edt, at.bytes, aEnd, at.length, &c);
        int an = parse_template_args(edt, at.bytes, &ap, at.length, ae, QV_TMP_PARA_NUM,
                                     primaryOfA ? primaryOfA : aTemplate, 0, 0, 0, NULL);
        int pp = cls_next(edt, pt.bytes, pEnd, pt.length, &c);
        int pn = parse_template_args(edt, pt.bytes, &pp, pt.length, pe, QV_TMP_PARA_NUM, 0, params,
                                     paramCount, 0, NULL);
        edt->lineErr = errors;
        edt->nowr_warn = warn;
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        if (an < 0 || pn < 0 || an > QV_TMP_PARA_NUM || pn > QV_TMP_PARA_NUM) {
            result = -1;
            goto done;
        }
        /* The pattern's missing trailing elements are the argument's own
         * defaults. */
        int lastIsPack = pn > 0 && pe[pn - 1].atrv.varType == QV_VAR_mac &&
                         (pe[pn - 1].atrv.varState & QV_VSTATE_moreargs);
        if (!lastIsPack)
            while (pn < an)
                pe[pn] = ae[pn], pn++;
        if (!(pn == an || (lastIsPack && pn <= an + 1))) {
            result = -1;
            goto done;
        }
        int pl, pr, al, ar;
        unsigned char pb, ab;
        count_ptr_operators(edt, pt.bytes, &pp, pt.length, &pb, &pl, &pr);
        count_ptr_operators(edt, at.bytes, &ap, at.length, &ab, &al, &ar);
        if (pp < pt.length || ap < at.length || pl != al || pr != ar) {
            result = -1;
            goto done;
        }
        result = match_element_lists(edt, pe, pn, ae, an, bindings, count, score, params,
                                     paramCount, depth);
        if (result == 1)
            (*score)--;
        goto done;
    }
    result = aRec && pRec ? -1 : 0;
done:
    free(lists);
    free_text(&pt);
    free_text(&at);
    return result;
}

/* ------------------------------------------------------------------------
 * Selection
 */

/* Matches one candidate's pattern against the arguments; 1 with its
 * bindings and score in b. */
static int match_candidate(QVPP *edt, unsigned char *tokens, int spec, ARGDATA *pattern, int pn,
                           ARGDATA *args, int count, PATTERN_BINDINGS *b)
{
    int params = spec + VAR_HEAD_SIZE;
    int paramCount = template_param_count(edt, spec);
    unsigned char undecided[QV_TMP_PARA_NUM];
    int anyUndecided = 0;
    memset(undecided, 0, sizeof undecided);
    b->count = 0;
    b->score = 0;
    int k = 0, consumed = 0;
    for (; k < pn; k++) {
        ARGDATA *p = &pattern[k];
        if (p->atrv.varType == QV_VAR_mac && (p->atrv.varState & QV_VSTATE_moreargs)) {
            int index = p->atrv.tempMac - 1;
            if (index < 0 || index >= paramCount)
                return 0;
            int name = param_name(edt, params, index);
            if (k >= count) {
                if (b->count >= QV_TMP_PARA_NUM)
                    return 0;
                ARGDATA *x = &b->bind[b->count++];
                memset(x, 0, sizeof *x);
                x->atrv.varType = x->atrv.varBaseType = QV_VAR_none;
                x->atrv.varpos = name;
                x->has_more = 1;
            }
            for (int j = k; j < count; j++) {
                if (b->count >= QV_TMP_PARA_NUM)
                    return 0;
                ARGDATA *x = &b->bind[b->count++];
                *x = args[j];
                x->atrv.varpos = name;
                x->initpos = 0;
                x->has_more = (unsigned char)(j == k);
                b->score++;
            }
            consumed = count;
            k = pn;
            break;
        }
        if (k >= count)
            return 0;
        ARGDATA *a = &args[k];
        if (p->atrv.varType == QV_VAR_mac) {
            if (bind_pattern_argument(edt, p, a, b->bind, &b->count, params, paramCount, &b->score))
                b->count++;
            else if (!match_exact_argument(edt, p, a, &b->score))
                return 0;
        } else if (p->atrv.varType == QV_VAR_pos) {
            int r = match_text_pattern(edt, p, a, b->bind, &b->count, &b->score, params,
                                       paramCount, 0);
            if (r < 0)
                return 0;
            if (r == 0) {
                undecided[k] = 1;
                anyUndecided = 1;
            }
        } else {
            if ((p->atrv.varState & ARG_CONSUMED_WHOLE) && is_type_argument(&p->atrv) &&
                p->atrv.tempMac > 0 && p->atrv.varBaseType == a->atrv.varBaseType &&
                p->atrv.varStars == a->atrv.varStars &&
                same_class_field(edt, p->atrv.varStructpos, a->atrv.varStructpos) &&
                bind_pattern_argument(edt, p, a, b->bind, &b->count, params, paramCount, &b->score))
                b->count++;
            if (!match_exact_argument(edt, p, a, &b->score))
                return 0;
            if (b->count >= QV_TMP_PARA_NUM)
                return 0;
            ARGDATA *x = &b->bind[b->count++];
            *x = *a;
            x->atrv.varpos = 0;
            x->initpos = 0;
        }
        consumed = k + 1;
    }
    if (consumed != count)
        return 0;
    if (anyUndecided) {
        for (int j = 0; j < pn && j < count; j++) {
            if (!undecided[j])
                continue;
            TEXT_COPY t;
            if (!copy_argument_text(edt, &pattern[j], &t))
                return 0;
            ARGDATA out;
            memset(&out, 0, sizeof out);
            parse_substituted_pattern(edt, t.bytes, t.length, &out, tokens, b->bind, b->count,
                                      spec, params, paramCount);
            free_text(&t);
            if (!match_exact_argument(edt, &out, &args[j], &b->score))
                return 0;
            if (b->count >= QV_TMP_PARA_NUM)
                return 0;
            ARGDATA *x = &b->bind[b->count++];
            *x = args[j];
            x->atrv.varpos = 0;
            x->initpos = 0;
        }
    }
    return 1;
}

/* Names the arguments after the primary template's parameters, a pack
 * taking the rest; the new count, -1 when the counts disagree (reported). */
static int name_primary_arguments(QVPP *edt, int primary, ARGDATA *args, int count)
{
    int params = primary + VAR_HEAD_SIZE;
    int paramCount = template_param_count(edt, primary);
    int named = 0, n = count, missing = 0;
    for (int i = 0; i < paramCount; i++) {
        int name = param_name(edt, params, i);
        int prec = param_record(params, i);
        if (!IS_PARA_STATE(edt, prec, QV_VSTATE_moreargs)) {
            if (named < n) {
                args[named].atrv.varpos = name;
                args[named].initpos = 0;
                named++;
            } else if (QV_get_default_pos(edt, prec) == 0) {
                missing = 1;
            }
            continue;
        }
        if (named >= n) {
            if (n >= QV_TMP_PARA_NUM)
                break;
            ARGDATA *x = &args[n++];
            memset(x, 0, sizeof *x);
            x->atrv.varType = x->atrv.varBaseType = QV_VAR_none;
            x->atrv.varpos = name;
            x->has_more = 1;
            named = n;
            break;
        }
        int from = named, to = n;
        for (int j = named; j < n; j++) {
            unsigned int s = args[j].atrv.varState;
            if (s & QV_VSTATE_pack) {
                from = j;
                to = n;
                for (int e = j; e < n; e++)
                    if (args[e].atrv.varState & QV_VSTATE_endpack) {
                        to = e + 1;
                        break;
                    }
                break;
            }
            if ((s & QV_VSTATE_npack) && !is_type_argument(&args[j].atrv)) {
                args[j].atrv.varType = args[j].atrv.varBaseType = QV_VAR_none;
                from = j;
                to = j + 1;
                break;
            }
        }
        if (from != named) {
            /* Arguments before a marked pack stay unnamed by the pack. */
            named = from;
        }
        for (int j = from; j < to; j++) {
            args[j].atrv.varpos = name;
            args[j].initpos = 0;
            args[j].has_more = (unsigned char)(j == from);
        }
        named = to;
        break;
    }
    if (named != n || missing) {
        QV_compile_err(named < n ? 2977 : 2976, edt, primary, n, paramCount, LOC_COUNT_MISMATCH,
                       QV_LINE_ERR);
        return -1;
    }
    return n;
}

static int same_pattern_argument(QVPP *edt, const ARGDATA *x, const ARGDATA *y);

static int is_defined(QVPP *edt, int rec) { return QV_VAR_FIELD(edt, rec, VAR_BITpos, unsigned char) != 0; }

/* 1 when specializations a and b were declared with the same pattern (a
 * declaration and the later definition of one specialization). */
static int same_declared_pattern(QVPP *edt, int a, int b, int primary)
{
    ARGDATA *pa = (ARGDATA *)malloc(2 * sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    if (!pa)
        return 0;
    ARGDATA *pb = pa + QV_TMP_PARA_NUM;
    int na = parse_pattern(edt, a, primary, pa);
    int nb = parse_pattern(edt, b, primary, pb);
    int same = na >= 0 && na == nb;
    for (int k = 0; same && k < na; k++)
        same = same_pattern_argument(edt, &pa[k], &pb[k]);
    free(pa);
    return same;
}

/* C2752 naming the first tied specialization with the arguments, types
 * spelled as the types they are rather than as typedefs. */
static void report_ambiguity(QVPP *edt, int first, int second, const ARGDATA *args, int count)
{
    ARGDATA *shown = (ARGDATA *)malloc(sizeof(ARGDATA) * (size_t)(count > 0 ? count : 1));
    if (shown) {
        memcpy(shown, args, sizeof(ARGDATA) * (size_t)count);
        for (int k = 0; k < count; k++)
            if (is_type_argument(&shown[k].atrv)) {
                shown[k].atrv.varType = (unsigned char)(shown[k].atrv.varStars > 0
                                                            ? QV_VAR_address
                                                            : shown[k].atrv.varBaseType);
                shown[k].atrv.varParapos = 0;
                shown[k].atrv.varpos = 0;
            }
    }
    QV_compile_err(2752, edt, first, shown ? count : 0, (intptr_t)shown, second, QV_LINE_ERR);
    free(shown);
}

/* What a pattern argument leaves open, for the crossing test below. */
enum { SHAPE_OPEN = 1, SHAPE_FORMED = 2, SHAPE_UNKNOWN = 3 };

/* The shapes of the pattern's arguments: a parameter written alone and
 * once is open; a pack or a pattern shorter than the list makes the
 * pattern unknown (0 returned). */
static int pattern_shapes(const ARGDATA *pattern, int pn, int count, unsigned char *shape)
{
    if (pn != count)
        return 0;
    for (int k = 0; k < pn; k++) {
        const QV_VAR_ATTR *p = &pattern[k].atrv;
        if (p->varType == QV_VAR_mac && (p->varState & QV_VSTATE_moreargs))
            return 0;
        int open = p->varType == QV_VAR_mac && p->varStars == 0 && !p->varConst && p->arr_num == 0 &&
                   !(p->varState & (QV_VSTATE_volatile | ARG_REFERENCE_BITS));
        for (int j = 0; open && j < pn; j++)
            if (j != k && pattern[j].atrv.varType == QV_VAR_mac && pattern[j].atrv.tempMac == p->tempMac)
                open = 0;
        shape[k] = (unsigned char)(open ? SHAPE_OPEN : SHAPE_FORMED);
    }
    return 1;
}

/* 1 when each of two patterns is more specialized in some argument: one
 * forms the argument the other leaves open, and the other way round
 * elsewhere (`P<T, B*>` and `P<B, T>`). Deduced against each other,
 * neither pattern takes the other's arguments, so no choice is more
 * specialized, whatever the scores say. */
static int patterns_cross(const unsigned char *a, const unsigned char *b, int count)
{
    int aMore = 0, bMore = 0;
    for (int k = 0; k < count; k++) {
        if (a[k] == SHAPE_FORMED && b[k] == SHAPE_OPEN)
            aMore = 1;
        else if (a[k] == SHAPE_OPEN && b[k] == SHAPE_FORMED)
            bMore = 1;
    }
    return aMore && bMore;
}

static int chain_start(QVPP *edt, int templateRecord)
{
    int start = cls_struct(edt, templateRecord);
    return is_template_record(edt, start) ? start : templateRecord;
}

int select_partial_specialization(QVPP *edt, unsigned char *tokens, int primary, int chainCount,
                                  int templateRecord, ARGDATA *args, int *count, int paramsInScope)
{
    if (!is_template_record(edt, primary) || !args || !count || *count < 0 ||
        *count > QV_TMP_PARA_NUM)
        return 0;
    if (!check_template_arguments(edt, primary, args, *count, paramsInScope))
        return 0;
    if (!is_template_record(edt, templateRecord))
        templateRecord = primary;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int start = chain_start(edt, templateRecord);
    int candidates = 0;
    for (int r = start, guard = 0; is_template_record(edt, r) && guard < CHAIN_WALK_MAX;
         r = QV_get_Func_Last_pos(edt, r), guard++)
        if (has_pattern(edt, r))
            candidates++;
    (void)chainCount;   /* the walk counts the candidates itself */
    if (candidates == 0) {
        int n = name_primary_arguments(edt, primary, args, *count);
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        if (n < 0)
            return 0;
        *count = n;
        return primary;
    }
    PATTERN_BINDINGS *block = (PATTERN_BINDINGS *)malloc(sizeof(PATTERN_BINDINGS) * (size_t)candidates);
    ARGDATA *pattern = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    /* Per candidate: its record (0 no match), its shapes, 1 when known. */
    int *matched = (int *)calloc((size_t)candidates, sizeof(int));
    unsigned char *shapes = (unsigned char *)calloc((size_t)candidates, QV_TMP_PARA_NUM + 1);
    if (!block || !pattern || !matched || !shapes) {
        free(block);
        free(pattern);
        free(matched);
        free(shapes);
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        return primary;
    }
    int best = -1, bestScore = 0x7FFFFFFF, tie = -1;
    int bestRec = 0, tieRec = 0;
    int c = 0;
    for (int r = start, guard = 0; is_template_record(edt, r) && guard < CHAIN_WALK_MAX && c < candidates;
         r = QV_get_Func_Last_pos(edt, r), guard++) {
        if (!has_pattern(edt, r))
            continue;
        PATTERN_BINDINGS *b = &block[c++];
        int pn = parse_pattern(edt, r, primary, pattern);
        if (pn < 0)
            continue;
        if (!match_candidate(edt, tokens, r, pattern, pn, args, *count, b))
            continue;
        matched[c - 1] = r;
        unsigned char *sh = shapes + (size_t)(c - 1) * (QV_TMP_PARA_NUM + 1);
        sh[QV_TMP_PARA_NUM] = (unsigned char)pattern_shapes(pattern, pn, *count, sh);
        if (b->score < bestScore) {
            bestScore = b->score;
            best = c - 1;
            bestRec = r;
            tie = -1;
            tieRec = 0;
        } else if (b->score == bestScore) {
            if (same_declared_pattern(edt, bestRec, r, primary)) {
                /* The declaration of a specialization defined later (or
                 * earlier): the defined record is the one. */
                if (!is_defined(edt, bestRec) && is_defined(edt, r)) {
                    best = c - 1;
                    bestRec = r;
                }
            } else if (tie < 0) {
                tie = c - 1;
                tieRec = r;
            }
        }
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    int n = name_primary_arguments(edt, primary, args, *count);
    int result = primary;
    if (n < 0) {
        result = 0;
        best = -1;
    } else {
        *count = n;
    }
    if (best >= 0 && tie < 0) {
        /* The best must be more specialized than every other match. */
        const unsigned char *bs = shapes + (size_t)best * (QV_TMP_PARA_NUM + 1);
        for (int k = 0; k < candidates && bs[QV_TMP_PARA_NUM] && tie < 0; k++) {
            const unsigned char *ks = shapes + (size_t)k * (QV_TMP_PARA_NUM + 1);
            if (k != best && matched[k] && ks[QV_TMP_PARA_NUM] && patterns_cross(bs, ks, *count)) {
                /* Named in chain order, as a tie is. */
                tie = k;
                tieRec = matched[k];
                if (k < best) {
                    tieRec = bestRec;
                    bestRec = matched[k];
                }
            }
        }
    }
    if (best >= 0 && tie >= 0) {
        report_ambiguity(edt, bestRec, tieRec, args, *count);
    } else if (best >= 0) {
        PATTERN_BINDINGS *b = &block[best];
        memcpy(args, b->bind, sizeof(ARGDATA) * (size_t)b->count);
        *count = b->count;
        result = bestRec;
    }
    free(pattern);
    free(block);
    free(matched);
    free(shapes);
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return result;
}

/* ------------------------------------------------------------------------
 * Declaring a partial specialization
 */

static int text_mentions_name(QVPP *edt, const ARGDATA *arg, int name)
{
    if (arg->len <= 0 || arg->srpos <= 0 || !edt->pos_defPtr || arg->srpos + arg->len > edt->pos_defCnt)
        return 0;
    unsigned char *t = edt->pos_defPtr + arg->srpos;
    int end = arg->len;
    for (int p = 0; p < end; p += cls_token_size(t, p, end))
        if ((t[p] == QV_HEAD_BYTE_VARIABLE) && cls_token_id(edt, t, p, end) == name)
            return 1;
    return 0;
}

static int pattern_uses_parameter(QVPP *edt, int params, int paramCount, ARGDATA *pattern,
                                  int patternCount, int index)
{
    if (index < 0 || index >= paramCount)
        return 0;
    int name = param_name(edt, params, index);
    for (int k = 0; k < patternCount; k++) {
        const QV_VAR_ATTR *a = &pattern[k].atrv;
        if (a->varType == QV_VAR_mac) {
            if (a->tempMac == index + 1)
                return 1;
            int n = a->arr_num > 9 ? 9 : a->arr_num;
            for (int d = 0; d < n; d++)
                if (a->arrtemp[d] == -(index + 2))
                    return 1;
        } else if (a->varType == QV_VAR_pos) {
            if (text_mentions_name(edt, &pattern[k], name))
                return 1;
        }
    }
    return 0;
}

/* 1 when two pattern arguments are the same. */
static int same_pattern_argument(QVPP *edt, const ARGDATA *x, const ARGDATA *y)
{
    const QV_VAR_ATTR *a = &x->atrv, *b = &y->atrv;
    if (a->varType == QV_VAR_pos || b->varType == QV_VAR_pos || a->varType != b->varType)
        return 0;
    if (a->varType == QV_VAR_mac)
        return a->tempMac == b->tempMac && a->varStars == b->varStars &&
               a->varConst == b->varConst && a->varState == b->varState &&
               same_array_dims(edt, a, b);
    if (is_type_argument(a))
        return a->varBaseType == b->varBaseType && a->varConst == b->varConst &&
               same_array_dims(edt, a, b) && a->varStars == b->varStars &&
               same_class_field(edt, a->varStructpos, b->varStructpos) &&
               a->varState == b->varState &&
               ((a->varBaseType != QV_VAR_func && a->varBaseType != QV_VAR_array) ||
                a->varArypos == b->varArypos);
    if (a->varType == QV_VAR_template)
        return a->varParapos == b->varParapos;
    if (a->varType <= QV_VAR_uint64)
        return value_of(a) == value_of(b);
    if (a->varType == QV_VAR_double || a->varType == QV_VAR_float)
        return float_of(a) == float_of(b);
    return 0;
}

int check_partial_specialization_head(QVPP *edt, const unsigned char *text, int chainHead,
                                      int primary, ARGDATA *pattern, int patternCount, int params,
                                      int paramCount)
{
    (void)text;
    if (!is_template_record(edt, primary) || !pattern || patternCount < 0)
        return 1;
    if (patternCount > QV_TMP_PARA_NUM)
        patternCount = QV_TMP_PARA_NUM;
    if (!check_template_arguments(edt, primary, pattern, patternCount, params) || paramCount <= 0)
        return 1;
    for (int i = 0; i < paramCount; i++) {
        if (!pattern_uses_parameter(edt, params, paramCount, pattern, patternCount, i)) {
            QV_compile_err(2764, edt, param_name(edt, params, i), primary, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    if (patternCount == 0) {
        QV_compile_err(2953, edt, primary, LOC_DUPLICATE_PATTERN, 0, LOC_DUPLICATE_PATTERN,
                       QV_LINE_ERR);
        return 0;
    }
    int start = is_template_record(edt, chainHead) ? chainHead : primary;
    ARGDATA *earlier = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    if (!earlier)
        return 1;
    int result = 1;
    for (int r = start, guard = 0; is_template_record(edt, r) && guard < CHAIN_WALK_MAX;
         r = QV_get_Func_Last_pos(edt, r), guard++) {
        if (!has_pattern(edt, r))
            continue;
        int n = parse_pattern(edt, r, primary, earlier);
        if (n != patternCount)
            continue;
        int k = 0;
        while (k < n && same_pattern_argument(edt, &earlier[k], &pattern[k]))
            k++;
        /* A specialization declared before and defined now is no
         * duplicate. */
        if (k == n && is_defined(edt, r)) {
            QV_compile_err(2953, edt, r, LOC_DUPLICATE_PATTERN, 0, LOC_DUPLICATE_PATTERN,
                           QV_LINE_ERR);
            result = 0;
            break;
        }
        if (r == primary)
            break;
    }
    free(earlier);
    return result;
}
