/* template_rewrite.cpp - the text an instance is compiled from: a copy of the
 * template's stored tokens with every parameter replaced by its argument's
 * tokens, the template's own name by the instance name, and every pack
 * expansion by the pack's elements between marker names.
 *
 * The walk copies token by token. It follows the head (until the first
 * `{`), the depth of `(` and `<` in the body (reset by each `}`), the
 * parentheses of a class template's head, a constructor template's
 * initializer list, and the nested `template<...>` heads, whose parameter
 * names are written as `:Name` so that they can clash with no argument.
 * Newlines are copied and counted in lineNo (restored at the end), line
 * blocks are dropped, so diagnostics in an instance point into the
 * template's text.
 *
 * Token layout of an expansion (what the expression and declaration
 * compilers read):
 *
 *     class template   0beg E1 [name] , E2 , ... , 0end En      (one: 0beg 0end E1)
 *     function template, an element used without `...`:  0nar E1 [name] , 0nar E2 ...
 *     function template, `P...`:  E1 [name] , E2 , ...
 *     empty pack       0npk void          (operators and declarator name dropped)
 *     sizeof...(P)     sizeof ( expansion )
 *
 * Each element is followed by the operators written behind P (`*`, `&`,
 * cv words); a reference element and a reference operator collapse to one
 * reference. In a class template the elements after the first carry
 * `const` when those operators hold `&`.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/lookup_util.h"
#include "compiler/decl/declarator.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

// Location codes passed to QV_compile_err. LOC_REWRITE_TEXT goes with error 1111 from text_room;
// the other four go with 3520 from report_pack and tell which pack rule was broken.
enum {
    LOC_REWRITE_TEXT = 5113,
    LOC_SIZEOF_NO_PACK = 1611,
    LOC_EMPTY_PACK = 1612,
    LOC_PACK_UNEXPANDED = 1613,
    LOC_ELEMENT_UNEXPANDED = 1615
};

/* Nested template heads open at once in one text. */
#define REWRITE_NESTED_MAX 32

/* ------------------------------------------------------------------------
 * Output text
 */
/* Room for n more bytes and the zero tail; C1111 and 0 when it cannot grow. */
static int text_room(QVPP *edt, TEMPLATE_TEXT *out, int n)
{
    // The tail is reserved on each check but not added to length, so rewrite_template_text can
    // zero QV_PRECODE_TAIL bytes behind the finished text without growing the buffer again.
    if (out->length + n + QV_PRECODE_TAIL <= out->capacity)
        return 1;
    if (!QV_growRealloc(&out->bytes, out->length, &out->capacity, n + QV_PRECODE_TAIL, 1, 65536)) {
        QV_compile_err(1111, edt, LOC_REWRITE_TEXT, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

// The writers of this file end here, so growth is handled in one place. When the buffer cannot
// grow, nothing is written and length stays as it was; a length of zero or less counts as success.
// Most callers ignore the result because the main walk tests the room itself and stops.
static int text_bytes(QVPP *edt, TEMPLATE_TEXT *out, const void *b, int n)
{
    if (n <= 0)
        return 1;
    if (!text_room(edt, out, n))
        return 0;
    memcpy(out->bytes + out->length, b, (size_t)n);
    out->length += n;
    return 1;
}

static int text_byte(QVPP *edt, TEMPLATE_TEXT *out, unsigned char c) { return text_bytes(edt, out, &c, 1); }

// A token of this form takes five bytes, the kind and a 32-bit value, which is why the walk steps
// over a name with p + 5.
static int text_token(QVPP *edt, TEMPLATE_TEXT *out, unsigned char kind, int v)
{
    unsigned char t[5];
    t[0] = kind;
    precode_put_i32(t + 1, v);
    return text_bytes(edt, out, t, 5);
}

static int text_word(QVPP *edt, TEMPLATE_TEXT *out, int word)
{
    return text_token(edt, out, QV_HEAD_BYTE_VARIABLE, word);
}

static int text_record(QVPP *edt, TEMPLATE_TEXT *out, int rec)
{
    return text_token(edt, out, QV_HEAD_BYTE_parapos, rec);
}

/* ------------------------------------------------------------------------
 * Small readers
 */
static int token_size(const unsigned char *t, int p, int end)
{
    if (t[p] == QV_HEAD_BYTE_LINE && p + 9 > end)
        return end - p;
    int n = precode_token_size(t + p);
    if (n < 1)
        n = 1;
    return p + n > end ? end - p : n;
}

// Newlines and a line block count as blank too. Code that must keep the line number right
// therefore has to look for QV_HEAD_OA itself or go through skip_blank_tokens.
static int is_blank(unsigned char b) { return b <= QV_HEAD_SPACE || b == QV_HEAD_BYTE_LINE; }

/* The next significant position from p (no output, no line count). */
static int peek_significant(const unsigned char *t, int p, int end)
{
    while (p < end && is_blank(t[p]))
        p += token_size(t, p, end);
    return p;
}

// Gives 0 for a name token with fewer than five bytes left as well as for other tokens. Keywords
// are stored as name tokens too, so a caller that wants a plain name also has to ask keyword_at.
static int name_at(const unsigned char *t, int p, int end)
{
    return p + 5 <= end && t[p] == QV_HEAD_BYTE_VARIABLE ? precode_i32(t + p + 1) : 0;
}

static int keyword_at(QVPP *edt, const unsigned char *t, int p, int end)
{
    int id = cls_token_id(edt, (unsigned char *)t, p, end);
    return cls_is_keyword(id) ? id : 0;
}

static int is_dots(const unsigned char *t, int p, int end)
{
    return p + 2 < end && t[p] == '.' && t[p + 1] == '.' && t[p + 2] == '.';
}

// The counting partner of peek_significant: each newline passed advances edt->lineNo and goes to
// out when there is one, while other blanks are dropped. Look ahead with peek_significant and pass
// each stretch through here once, or its newlines are counted twice or lost. byte receives the
// byte at the stop, 0 at the end of the text.
int skip_blank_tokens(QVPP *edt, const unsigned char *text, int position, int end,
                      unsigned char *byte, TEMPLATE_TEXT *out)
{
    int p = position;
    while (p < end && is_blank(text[p])) {
        if (text[p] == QV_HEAD_OA) {
            edt->lineNo++;
            if (out)
                text_byte(edt, out, QV_HEAD_OA);
        }
        p += token_size(text, p, end);
    }
    if (byte)
        *byte = p < end ? text[p] : 0;
    return p;
}

/* Position behind the group opened at p (`<`, `(`, `[` or `{`), counting
 * every bracket kind; the newlines inside are written to out. */
static int skip_group_keeping_lines(QVPP *edt, const unsigned char *t, int p, int end,
                                    TEMPLATE_TEXT *out)
{
    // One counter serves all bracket kinds. For `<int, A<3>>` it runs 1, 2, 1, 0 and the position
    // behind the second `>` is returned; a group that is not closed runs to end.
    int depth = 0;
    while (p < end) {
        unsigned char b = t[p];
        if (b == QV_HEAD_OA) {
            edt->lineNo++;
            if (out)
                text_byte(edt, out, QV_HEAD_OA);
        } else if (b == '<' || b == '(' || b == '[' || b == '{') {
            depth++;
        } else if (b == '>' || b == ')' || b == ']' || b == '}') {
            if (--depth <= 0)
                return p + 1;
        }
        p += token_size(t, p, end);
    }
    return end;
}

/* ------------------------------------------------------------------------
 * Writers of one argument
 */
static int words_of_kind(QVPP *edt, TEMPLATE_TEXT *out, ARGDATA *arg)
{
    QV_VAR_ATTR *a = &arg->atrv;
    unsigned int st = a->varState;
    int cls = a->varStructpos;
    switch (a->varBaseType) {
    case QV_VAR_char:
        // signed char and plain char are distinct types in C++, so the word must survive or the
        // instance would be compiled for the other type.
        if (st & QV_VSTATE_signed)
            text_word(edt, out, edt->KEYW_signed);
        return text_word(edt, out, edt->KEYW_char);
    case QV_VAR_uchar:
        if (cls == QV_VTYPE_bool)
            return text_word(edt, out, edt->KEYW_bool);
        text_word(edt, out, edt->KEYW_unsigned);
        return text_word(edt, out, edt->KEYW_char);
    case QV_VAR_short: return text_word(edt, out, edt->KEYW_short);
    case QV_VAR_ushort:
        if (cls == QV_VTYPE_wchar_t)
            return text_word(edt, out, edt->KEYW_wchar_t);
        text_word(edt, out, edt->KEYW_unsigned);
        return text_word(edt, out, edt->KEYW_short);
    case QV_VAR_int:
        // The type of nullptr has no keyword of its own, so it is spelled decltype(nullptr).
        if (cls == QV_VTYPE_NULLptr) {
            text_word(edt, out, edt->KEYW_decltype);
            text_byte(edt, out, '(');
            text_word(edt, out, edt->KEYW_nullptr);
            return text_byte(edt, out, ')');
        }
        return text_word(edt, out, (st & QV_VSTATE_long) ? edt->KEYW_long : edt->KEYW_int);
    case QV_VAR_uint:
        text_word(edt, out, edt->KEYW_unsigned);
        return text_word(edt, out, (st & QV_VSTATE_long) ? edt->KEYW_long : edt->KEYW_int);
    case QV_VAR_int64: return text_word(edt, out, edt->KEYW_int64);
    case QV_VAR_uint64:
        text_word(edt, out, edt->KEYW_unsigned);
        return text_word(edt, out, edt->KEYW_int64);
    case QV_VAR_double: return text_word(edt, out, edt->KEYW_double);
    case QV_VAR_float: return text_word(edt, out, edt->KEYW_float);
    case QV_VAR_void: return text_word(edt, out, edt->KEYW_void);
    default: return 1;
    }
}

// An integer kind whose varStructpos is a valid record. Callers write that record instead of the
// integer's words, so the instance sees the enumeration and not its underlying type.
static int is_enum_type(QVPP *edt, QV_VAR_ATTR *a)
{
    return a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && cls_record_ok(edt, a->varStructpos);
}

// Writes the part of a type that stands left of its pointer operators: const, volatile, then a
// record token or keywords. Stars and references are left to the caller, which uses
// write_ptr_suffix or a loop of its own.
void write_type_tokens(QVPP *edt, TEMPLATE_TEXT *out, ARGDATA *arg)
{
    QV_VAR_ATTR *a = &arg->atrv;
    // Room for the whole prefix is taken first, so it is written complete or not at all. The
    // longest keyword form, const volatile decltype(nullptr), takes 22 bytes.
    if (!text_room(edt, out, 32))
        return;
    /* The pointee's const; a pointer level's is spelled behind its `*`. */
    if (const_byte_has_level(a->varConst, 0) || (a->varConst && a->varStars == 0))
        text_word(edt, out, edt->KEYW_const);
    if (a->varState & QV_VSTATE_volatile)
        text_word(edt, out, edt->KEYW_volatile);
    if (is_enum_type(edt, a) || cls_is_class_kind(a->varBaseType))
        text_record(edt, out, spelled_type_record(edt, a->varStructpos));
    else
        words_of_kind(edt, out, arg);
}

/* The next significant bytes of the text from position are "&&" (2), "&"
 * (1), or neither (0). */
static int reference_ahead(const unsigned char *text, int position, int end)
{
    if (!text)
        return 0;
    int p = peek_significant(text, position, end);
    if (p < end && text[p] == '&')
        return p + 1 < end && text[p + 1] == '&' ? 2 : 1;
    return 0;
}

// A reference counts as one level of varStars, so the loop writes the levels below the last and
// the branches behind it write the last as `&`, `&&` or `*`. With varStars 2, a plain pointer
// gives `* *` and an lvalue reference gives `* &`. The const of a level follows its star.
void write_ptr_suffix(QVPP *edt, TEMPLATE_TEXT *out, ARGDATA *arg, const unsigned char *text,
                      int position, int end)
{
    QV_VAR_ATTR *a = &arg->atrv;
    int n = a->varStars;
    if (!text_room(edt, out, n + 2))
        return;
    for (int i = 1; i < n; i++) {
        text_byte(edt, out, '*');
        if (const_byte_has_level(a->varConst, i))
            text_word(edt, out, edt->KEYW_const);
    }
    int ahead = reference_ahead(text, position, end);
    if (a->varState & QV_VSTATE_refvar) {
        if (ahead != 2)
            text_byte(edt, out, '&');
    } else if (a->varState & QV_VSTATE_2refvar) {
        // Under reference collapsing `&&` joined with `&` gives `&`, and with `&&` gives `&&`. In
        // both cases the operator already in the text spells the result, so the argument's own
        // `&&` is written just when no reference follows.
        if (ahead == 0)
            text_bytes(edt, out, "&&", 2);
    } else if (n >= 1) {
        text_byte(edt, out, '*');
        if (const_byte_has_level(a->varConst, n))
            text_word(edt, out, edt->KEYW_const);
    }
}

/* The first parameter name of an argument's stored text (kind 23), 0 when
 * none. */
static int referenced_parameter_name(QVPP *edt, ARGDATA *arg)
{
    // The stored text is a range of pos_defPtr, so both its ends are checked against pos_defCnt
    // before a byte is read.
    if (arg->srpos <= 0 || arg->len <= 0 || arg->srpos + arg->len > edt->pos_defCnt || !edt->pos_defPtr)
        return 0;
    const unsigned char *t = edt->pos_defPtr + arg->srpos;
    for (int p = 0; p < arg->len; p += token_size(t, p, arg->len)) {
        int name = name_at(t, p, arg->len);
        if (!name)
            continue;
        // const, volatile and typename may stand before the name and are passed over; another
        // keyword ends the search with 0. `const T *` therefore gives T.
        int k = keyword_at(edt, t, p, arg->len);
        if (k == QV_KEYWORD_const || k == QV_KEYWORD_volatile || k == QV_KEYWORD_typename)
            continue;
        return k ? 0 : name;
    }
    return 0;
}

// Writes a constant argument as a literal token. An enumeration value or a member pointer first
// gets a cast, since the literal alone carries no more than a number: value 2 of an enumeration
// becomes `(`, its record, `)`, 2.
static void write_value(QVPP *edt, TEMPLATE_TEXT *out, ARGDATA *arg)
{
    QV_VAR_ATTR *a = &arg->atrv;
    if (a->varState & QV_VSTATE_npack) {
        text_word(edt, out, edt->CC_KEYW_npack);
        return;
    }
    int member = (a->varState & QV_VSTATE_elementptr) != 0;
    if (is_enum_type(edt, a) && a->varType < QV_VAR_template && !member) {
        text_byte(edt, out, '(');
        text_record(edt, out, a->varStructpos);
        text_byte(edt, out, ')');
    } else if (member) {
        unsigned char spelled[300];
        // The type of a member pointer is spelled into a local buffer first and copied when its
        // length is known to be positive.
        int n = spell_type_tokens(edt, spelled, 0, (int)sizeof spelled, a);
        text_byte(edt, out, '(');
        if (n > 0)
            text_bytes(edt, out, spelled, n);
        text_byte(edt, out, ')');
    }
    unsigned char t[9];
    if (a->varType == QV_VAR_double && !member) {
        t[0] = QV_HEAD_BYTE_DOUBLE;
        memcpy(t + 1, &a->vDouble, 8);
        text_bytes(edt, out, t, 9);
    } else if (a->varType == QV_VAR_float && !member) {
        t[0] = QV_HEAD_BYTE_FLOAT;
        memcpy(t + 1, &a->vFloat, 4);
        text_bytes(edt, out, t, 5);
    } else if (a->varType >= QV_VAR_int64 && a->varType != QV_VAR_address && !member) {
        // Kinds from QV_VAR_int64 upward, apart from QV_VAR_address, keep all eight bytes. What is
        // left, member pointers included, is written as a 32-bit integer from vInt.
        t[0] = QV_HEAD_BYTE_INT64;
        memcpy(t + 1, &a->vInt64, 8);
        text_bytes(edt, out, t, 9);
    } else
        text_token(edt, out, QV_HEAD_BYTE_INT, a->vInt);
}

// Writes one argument according to its varType. position stands behind the parameter in text and
// moves on when tokens there are used up as part of the argument, such as a `&` that collapses or
// a dropped `<...>` list. trailingWord is the keyword the walk met just before the parameter:
// const is written behind the type, sizeof asks for parentheses.
void write_argument_tokens(QVPP *edt, const unsigned char *text, int *position, int end,
                           TEMPLATE_TEXT *out, const unsigned char *source, ARGDATA *arg,
                           int templateRecord, ARGDATA *args, int count, int kind, int trailingWord)
{
    (void)source; (void)templateRecord; (void)args; (void)count; (void)kind;
    QV_VAR_ATTR *a = &arg->atrv;
    if (!text_room(edt, out, 2048))
        return;
    unsigned int st = a->varState;
    int member = (st & QV_VSTATE_elementptr) != 0;
    switch (a->varType) {
    case QV_VAR_typedef:
        if (a->varBaseType != QV_VAR_func && a->varBaseType != QV_VAR_array) {
            // `sizeof T` is legal while T is a name, but a spelled pointer type needs parentheses:
            // with T = char * the result is `sizeof (char *)`. A type without stars gets none
            // here.
            int paren = trailingWord == QV_KEYWORD_sizeof && (a->varStars > 0 || member);
            if (paren)
                text_byte(edt, out, '(');
            write_type_tokens(edt, out, arg);
            if (member && a->varParentpos > 0) {
                // One of the varStars levels is the member pointer itself and is spelled by `::*`,
                // so the loop starts at 1.
                for (int i = 1; i < a->varStars; i++)
                    text_byte(edt, out, '*');
                text_record(edt, out, a->varParentpos);
                text_bytes(edt, out, "::*", 3);
            } else if ((st & QV_VSTATE_refvar) && reference_ahead(text, *position, end)) {
                /* An lvalue reference and a reference behind P collapse
                 * to an lvalue reference: that one is taken here. */
                for (int i = 1; i < a->varStars; i++)
                    text_byte(edt, out, '*');
                text_byte(edt, out, '&');
                // Newlines before the operator are copied and counted, then the one or two bytes
                // of the reference are passed. `T&&` with T = int & writes `int &` and moves
                // position behind both ampersands, so the walk does not copy them again.
                int r = skip_blank_tokens(edt, text, *position, end, NULL, out);
                *position = r + reference_ahead(text, r, end);
            } else {
                write_ptr_suffix(edt, out, arg, text, *position, end);
            }
            // `const T` makes the argument itself constant, so the word has to stand behind its
            // pointer operators. With T = char * this gives `char * const`; a const in front would
            // make the characters constant instead.
            if (trailingWord == QV_KEYWORD_const)
                text_word(edt, out, edt->KEYW_const);
            if (text && *position < end) {
                int p = peek_significant(text, *position, end);
                int cls = a->varStructpos;
                int isInstance = cls_is_class_kind(a->varBaseType) && cls_record_ok(edt, cls) &&
                                 IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp);
                // A list behind the parameter is dropped when the argument is no class or is
                // already an instance, because neither can take another list. The newlines inside
                // the list are kept. A class that is not an instance keeps the list for the
                // compiler to read.
                if (p < end && text[p] == '<' && (!cls_is_class_kind(a->varBaseType) || isInstance)) {
                    skip_blank_tokens(edt, text, *position, p, NULL, out);
                    *position = skip_group_keeping_lines(edt, text, p, end, out);
                }
            }
            if (paren)
                text_byte(edt, out, ')');
        } else {
            int paren = trailingWord == QV_KEYWORD_sizeof;
            // For function and array types a record may stand for the complete type. One token
            // then spells it, and the piecewise spelling below is used when there is none.
            int named = derived_type_name(edt, a);
            if (named) {
                /* Read back as a typedef name is: `const` behind it makes
                 * the whole type constant. */
                if (paren)
                    text_byte(edt, out, '(');
                text_record(edt, out, named);
                if (trailingWord == QV_KEYWORD_const)
                    text_word(edt, out, edt->KEYW_const);
                if (paren)
                    text_byte(edt, out, ')');
                return;
            }
            int n = a->varStars;
            int ref = (st & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
            if (paren)
                text_byte(edt, out, '(');
            else {
                // Inside sizeof the cv words are left out, as they do not change the size of a
                // type.
                if (a->varConst)
                    text_word(edt, out, edt->KEYW_const);
                if (st & QV_VSTATE_volatile)
                    text_word(edt, out, edt->KEYW_volatile);
            }
            if (trailingWord == QV_KEYWORD_const)
                text_word(edt, out, edt->KEYW_const);
            if (a->varArypos > 0)
                text_record(edt, out, a->varArypos);
            if (member && a->varParentpos > 0) {
                text_record(edt, out, a->varParentpos);
                text_bytes(edt, out, "::*", 3);
            }
            // A reference uses up one level of varStars, so with varStars 2 a reference gets one
            // star and then `&` or `&&`, and a plain pointer gets two stars.
            for (int i = ref ? 1 : 0; i < n; i++)
                text_byte(edt, out, '*');
            if (st & QV_VSTATE_2refvar)
                text_bytes(edt, out, "&&", 2);
            else if (st & QV_VSTATE_refvar)
                text_byte(edt, out, '&');
            if (paren)
                text_byte(edt, out, ')');
        }
        return;
    case QV_VAR_mac: {
        // This argument's stored text names a parameter, so that name is written in place of a
        // type, followed by the pointer operators held in the argument.
        int name = referenced_parameter_name(edt, arg);
        if (name)
            text_word(edt, out, name);
        write_ptr_suffix(edt, out, arg, text, *position, end);
        if (trailingWord == QV_KEYWORD_const)
            text_word(edt, out, edt->KEYW_const);
        return;
    }
    case QV_VAR_pos:
        // The argument is a stretch of stored tokens and is copied as it stands, provided its
        // range lies inside pos_defPtr.
        if (arg->srpos > 0 && arg->len > 0 && edt->pos_defPtr && arg->srpos + arg->len <= edt->pos_defCnt)
            text_bytes(edt, out, edt->pos_defPtr + arg->srpos, arg->len);
        return;
    // substitute_parameter and rewrite_name_token test for QV_VAR_none themselves and choose what
    // to write for it, so nothing is added here.
    case QV_VAR_none:
        return;
    case QV_VAR_template:
        text_record(edt, out, a->varParapos);
        return;
    default:
        break;
    }
    // A function or array is written as the record it is stored under, with `&` in front when
    // varfStars is 2.
    if ((st & QV_VSTATE_function) || a->varType == QV_VAR_func || a->varType == QV_VAR_array) {
        if (a->varfStars == 2)
            text_byte(edt, out, '&');
        text_record(edt, out, a->varParapos);
        return;
    }
    write_value(edt, out, arg);
}

/* ------------------------------------------------------------------------
 * The walk
 */
typedef struct NESTED_HEAD {
    int base;                   /* fun_acnt before its names */
    int braces;                 /* brace depth at its `template` */
} NESTED_HEAD;

// State of one pass over one text, held on the stack of rewrite_template_text. The text, the
// arguments and the output are borrowed. The pass also changes edt->lineNo and edt->fun_acnt,
// which belong to the running compiler and are put back at the end.
typedef struct REWRITE {
    QVPP *edt;
    const unsigned char *text;
    int end;
    TEMPLATE_TEXT *out;
    const unsigned char *source;
    // shortName is the template's own name and instanceName what replaces it. namePosition is
    // where a `<...>` list right behind that name is expected; the list found there is replaced
    // together with the name.
    int shortName, instanceName, namePosition, templateRecord, kind;
    // The elements of one pack lie next to each other and share the same varpos; write_expansion
    // finds the last element by that.
    ARGDATA *args;
    int count;
    int constructor;            /* a constructor template */
    int head;                   /* before the first `{` */
    int depth;                  /* `(` and `<` in the body */
    int headParens;             /* `(` in a class template's head */
    int initList;               /* a constructor template's initializer list */
    int braces;
    int funBase;                /* fun_acnt on entry: names below it are not ours */
    NESTED_HEAD nested[REWRITE_NESTED_MAX];
    int nestedCount;
    int nestedHeadEnd;          /* behind the `>` of the nested head being copied */
    int trailing;               /* keyword handed to the next substitution */
    int declStart;              /* the next token can start a declaration */
    int argumentList;           /* the innermost open bracket is a template argument list `<` */
    unsigned char brackets[64]; /* open `(`, `[` and `<` of the current statement */
    int bracketCount;
} REWRITE;

// Everything that is not TEMP_IS_FUNC is treated like a class here, which is a wider test than
// kind == TEMP_IS_CLASS used for the head's parentheses.
static int class_like(const REWRITE *w) { return w->kind != TEMP_IS_FUNC; }

static void emit_token(REWRITE *w, int p, int n)
{
    text_bytes(w->edt, w->out, w->text + p, n);
}

/* Copies blanks from p up to q, newlines counted. */
static void copy_blanks(REWRITE *w, int p, int q)
{
    skip_blank_tokens(w->edt, w->text, p, q, NULL, w->out);
}

/* The index of the argument that stands for parameter name, -1 when none. */
static int argument_of(const REWRITE *w, int name)
{
    if (name <= 0)
        return -1;
    // The elements of a pack share a name, so the first match is the pack's first element, the
    // index write_expansion has to start from.
    for (int i = 0; i < w->count; i++)
        if (w->args[i].atrv.varpos == name)
            return i;
    return -1;
}

/* 1 when the template's parameter named name is a pack. */
static int parameter_is_pack(const REWRITE *w, int name)
{
    QVPP *edt = w->edt;
    int t = w->templateRecord;
    if (!cls_record_ok(edt, t) || cls_kind(edt, t) != QV_VAR_template)
        return 0;
    // The parameter records lie one behind the other after the template's head, so their count is
    // the length of the data divided by the size of one record, and record i starts at
    // VAR_HEAD_SIZE + i * TEMP_PARAM_RECORD_SIZE.
    int n = EXDATlen(edt, t) / TEMP_PARAM_RECORD_SIZE;
    for (int i = 0; i < n; i++) {
        int r = t + VAR_HEAD_SIZE + i * TEMP_PARAM_RECORD_SIZE;
        if (QV_PARA_NAME(edt, r) == name)
            return IS_PARA_STATE(edt, r, QV_VSTATE_moreargs);
    }
    return 0;
}

static int nested_name_index(const REWRITE *w, int name)
{
    QVPP *edt = w->edt;
    if (w->nestedCount == 0 || !edt->fun_abuf)
        return -1;
    // Names of nested heads are kept in fun_abuf from funBase up; entries below that were there
    // before this text and must not match. The search runs backwards, so the innermost head is
    // found first.
    for (int i = edt->fun_acnt - 1; i >= w->funBase; i--)
        if (edt->fun_abuf[i] == name)
            return i;
    return -1;
}

/* The name `:Name` for a nested parameter name. */
static int renamed_parameter(QVPP *edt, int name)
{
    int len = QV_hashGetNamelen(edt->qv_hashptr, name);
    // The colon and at most 250 characters fit the 256-byte buffer. A name that is empty or longer
    // keeps its spelling, as does one that cannot be added to the hash.
    if (len <= 0 || len > 250)
        return name;
    char spelled[256];
    spelled[0] = ':';
    memcpy(spelled + 1, QV_hashGetNamestrA(edt->qv_hashptr, name), (size_t)len);
    int id = QV_hashAddA(&edt->qv_hashptr, spelled, len + 1);
    return id > 0 ? id : name;
}

/* Position behind the `<...>` group at open (no lines counted). */
static int group_end(const unsigned char *t, int open, int end)
{
    // Parentheses count along with angle brackets, so `<int (*)(int), T>` runs 1, 2, 1, 2, 1, 0
    // and ends at its own `>`.
    int depth = 0;
    for (int p = open; p < end; p += token_size(t, p, end)) {
        if (t[p] == '<' || t[p] == '(')
            depth++;
        else if ((t[p] == '>' || t[p] == ')') && --depth <= 0)
            return p + 1;
    }
    return end;
}

static void drop_nested_heads(REWRITE *w, int braces, int atSemicolon)
{
    while (w->nestedCount > 0) {
        NESTED_HEAD *h = &w->nested[w->nestedCount - 1];
        // A `;` ends a head opened at the same brace depth, which is a declaration without a body.
        // A `}`, already subtracted from braces, ends the heads opened at the depth now reached or
        // deeper. For a member template at depth 1, a `;` in its body has depth 2 and keeps the
        // head, and the closing brace returns to 1 and drops it.
        if (atSemicolon ? braces != h->braces : braces > h->braces)
            break;
        w->edt->fun_acnt = h->base;
        w->nestedCount--;
    }
}

// With always set, nowr_warn is 0 while the error is reported; the caller's setting is put back in
// either case.
static void report_pack(REWRITE *w, int name, int location, int always)
{
    QVPP *edt = w->edt;
    int warn = edt->nowr_warn;
    if (always)
        edt->nowr_warn = 0;
    QV_compile_err(3520, edt, name, 1, location, 0, QV_LINE_ERR);
    edt->nowr_warn = warn;
}

/* Position behind the pointer operators (`*`, `&`, `&&`, cv words) at p. */
static int measure_ptr_ops(REWRITE *w, int p)
{
    QVPP *edt = w->edt;
    // The operators are parsed just to learn where they end, so the warning setting and the line
    // number are put back. Their newlines are counted later, when the stretch is really copied or
    // skipped.
    int warn = edt->nowr_warn, line = edt->lineNo;
    edt->nowr_warn = 2;
    unsigned char next = 0;
    int q = parse_ptr_operators(edt, (unsigned char *)w->text, p, w->end, NULL, &next, PTROPS_NO_LIST, 0);
    edt->nowr_warn = warn;
    edt->lineNo = line;
    // The result is held between p and the end of the text, as callers use it as the limit of
    // later loops.
    return q < p ? p : q > w->end ? w->end : q;
}

/* Copies the operators between p and q behind an element, without their
 * blanks; drop removes that many leading `&`. */
static void copy_ptr_ops(REWRITE *w, int p, int q, int dropReference)
{
    for (; p < q; p += token_size(w->text, p, q)) {
        unsigned char b = w->text[p];
        if (is_blank(b))
            continue;
        // `&&` is one operator, so both bytes go together. After the first reference has been
        // dropped, a later one is copied.
        if (b == '&' && dropReference) {
            dropReference = 0;
            if (p + 1 < q && w->text[p + 1] == '&')
                p++;
            continue;
        }
        emit_token(w, p, token_size(w->text, p, q));
    }
}

static int ops_hold_reference(const REWRITE *w, int p, int q)
{
    p = peek_significant(w->text, p, q);
    return p < q && w->text[p] == '&';
}

// Looks at all operators, while ops_hold_reference looks at the first one. For `* &` this gives 1
// and the other 0: a reference to a pointer holds an ampersand but does not collapse with the
// element's own reference.
static int ops_have_amp(const REWRITE *w, int p, int q)
{
    for (; p < q; p += token_size(w->text, p, q))
        if (w->text[p] == '&')
            return 1;
    return 0;
}

/* Writes the elements of the pack whose first argument is first: after
 * (behind P), opsEnd (behind its operators), resume (where the walk goes
 * on). Returns the resume position, behind a declarator name copied after
 * the first element. */
static int write_expansion(REWRITE *w, int first, int after, int opsEnd, int resume, int marked)
{
    QVPP *edt = w->edt;
    int name = w->args[first].atrv.varpos;
    int last = first;
    while (last + 1 < w->count && w->args[last + 1].atrv.varpos == name)
        last++;
    int amp = ops_have_amp(w, after, opsEnd);
    int refOps = ops_hold_reference(w, after, opsEnd);
    int declarator = 0;
    int q = peek_significant(w->text, resume, w->end);
    int id = name_at(w->text, q, w->end);
    // A name behind the expansion that is neither a keyword nor a parameter is the declarator. It
    // moves behind the first element, so `P... rest` with int and char in a function template
    // becomes `int rest , char`.
    if (id && !keyword_at(edt, w->text, q, w->end) && argument_of(w, id) < 0)
        declarator = id;
    for (int e = first; e <= last; e++) {
        ARGDATA *el = &w->args[e];
        if (e > first)
            text_byte(edt, w->out, ',');
        if (class_like(w)) {
            if (e == first)
                text_word(edt, w->out, edt->CC_KEYW_pack);
            if (e == last)
                text_word(edt, w->out, edt->CC_KEYW_endpack);
            if (e > first && amp)
                text_word(edt, w->out, edt->KEYW_const);
        } else if (marked) {
            text_word(edt, w->out, edt->CC_KEYW_noarg);
        }
        // Each element starts again from the same place behind P, and the line number is put back
        // after each, so the newlines there are not counted once per element.
        int pos = after;
        int line = edt->lineNo;
        write_argument_tokens(edt, w->text, &pos, w->end, w->out, w->source, el, w->templateRecord,
                              w->args, w->count, w->kind, 0);
        edt->lineNo = line;
        // For an lvalue reference element followed by a reference, write_argument_tokens has
        // already written the single `&`. Copying the operator too would turn `int &` into `int &
        // &`.
        int lvalue = el->atrv.varType == QV_VAR_typedef && (el->atrv.varState & QV_VSTATE_refvar);
        copy_ptr_ops(w, after, opsEnd, lvalue && refOps);
        if (e == first && declarator)
            text_word(edt, w->out, declarator);
    }
    /* The newlines between P and the resume position. */
    skip_blank_tokens(edt, w->text, after, opsEnd, NULL, w->out);
    // The declarator was written behind the first element, so its token in the source is passed
    // and just the newlines before it are copied.
    if (declarator) {
        copy_blanks(w, resume, q);
        return q + 5;
    }
    return resume;
}

// Declared ahead because continue_declaration calls it and is itself reached from it through
// substitute_parameter.
static int rewrite_name_token(REWRITE *w, int p, int fromDeclaration);

/* The rest of a declaration that a type argument starts at depth 0 of a
 * body: each further declarator gets the argument again (`T a, b;` with T
 * a pointer type declares two pointers). Stops before `(`, `:`, `;`, `<`,
 * `=` or `{`. */
static int continue_declaration(REWRITE *w, int p, int index, int trailing)
{
    QVPP *edt = w->edt;
    const unsigned char *t = w->text;
    while (p < w->end) {
        unsigned char b = t[p];
        if (is_blank(b)) {
            if (b == QV_HEAD_OA) {
                edt->lineNo++;
                text_byte(edt, w->out, b);
            } else if (b != QV_HEAD_BYTE_LINE) {
                text_byte(edt, w->out, b);
            }
            p += token_size(t, p, w->end);
            continue;
        }
        // These go back to the main walk, whose depth, bracket and brace counters have to see
        // them.
        if (b == '(' || b == ':' || b == ';' || b == '<' || b == '=' || b == '{')
            break;
        // The comma becomes `;` and the type is written again, because a star binds to one
        // declarator: `T a, b;` with T = int * turns into `int * a; int * b;`. For an argument
        // that is no concrete type the comma is copied.
        if (b == ',' && index >= 0 && w->args[index].atrv.varType == QV_VAR_typedef) {
            text_byte(edt, w->out, ';');
            int pos = p + 1;
            write_argument_tokens(edt, t, &pos, w->end, w->out, w->source, &w->args[index],
                                  w->templateRecord, w->args, w->count, w->kind, trailing);
            p = pos;
            continue;
        }
        if (b == QV_HEAD_BYTE_VARIABLE) {
            p = rewrite_name_token(w, p, 1);
            continue;
        }
        int n = token_size(t, p, w->end);
        if (b != QV_HEAD_BYTE_LINE)
            emit_token(w, p, n);
        p += n;
    }
    return p;
}

/* Substitutes the parameter token at p whose argument is args[index]. */
static int substitute_parameter(REWRITE *w, int p, int index)
{
    QVPP *edt = w->edt;
    ARGDATA *a = &w->args[index];
    int name = a->atrv.varpos;
    int after = p + 5;
    // The keyword holds for one substitution, so it is taken and cleared before anything else can
    // use it.
    int trailing = w->trailing;
    w->trailing = 0;
    // For `P * ... x` the marks are: after behind P, opsEnd behind the star, r at the dots. The
    // expansion then resumes at r + 3. Whether dots follow decides between a full expansion and
    // the single-element rules below.
    int opsEnd = measure_ptr_ops(w, after);
    int r = peek_significant(w->text, opsEnd, w->end);
    int dots = is_dots(w->text, r, w->end);
    int element = a->has_more != 0;

    if (a->atrv.varType == QV_VAR_none) {
        // An empty pack leaves 0npk void. Its operators, dots and declarator are passed over just
        // as write_expansion would take them, so a filled and an empty pack use up the same source
        // tokens.
        if (element) {
            if (!dots)
                report_pack(w, name, LOC_EMPTY_PACK, 0);
            text_word(edt, w->out, edt->CC_KEYW_npack);
            text_word(edt, w->out, edt->KEYW_void);
            skip_blank_tokens(edt, w->text, after, opsEnd, NULL, w->out);
            int q = dots ? r + 3 : opsEnd;
            int s = peek_significant(w->text, q, w->end);
            int id = name_at(w->text, s, w->end);
            if (id && !keyword_at(edt, w->text, s, w->end) && argument_of(w, id) < 0) {
                copy_blanks(w, q, s);
                q = s + 5;
            }
            return q;
        }
        // A parameter with no argument that is not a pack element keeps its name and operators;
        // just the dots are removed, so `P *...` becomes `P *`.
        emit_token(w, p, 5);
        if (dots) {
            copy_blanks(w, after, opsEnd);
            copy_ptr_ops(w, after, opsEnd, 0);
            copy_blanks(w, opsEnd, r);
            return r + 3;
        }
        return after;
    }

    int q;
    if (!element) {
        // has_more is 0 here, yet the template may declare the parameter as a pack. With dots the
        // argument is expanded; without them it is reported, except in an initializer list, and
        // then written like an ordinary argument.
        int pack = parameter_is_pack(w, name);
        if (pack && dots) {
            q = write_expansion(w, index, after, opsEnd, r + 3, 0);
        } else {
            if (pack && !w->initList)
                report_pack(w, name, LOC_PACK_UNEXPANDED, 1);
            q = after;
            // A further declarator can follow just in a declaration at the start of a body
            // statement, outside parentheses and lists. In `f(T a, T b)` the comma separates
            // parameters and must stay.
            int declares = w->declStart && !w->head && w->depth == 0 &&
                           (a->atrv.varType == QV_VAR_typedef || a->atrv.varType == QV_VAR_mac);
            write_argument_tokens(edt, w->text, &q, w->end, w->out, w->source, a, w->templateRecord,
                                  w->args, w->count, w->kind, trailing);
            if (declares)
                q = continue_declaration(w, q, index, trailing);
            return q;
        }
    } else if (dots) {
        q = write_expansion(w, index, after, opsEnd, r + 3, 0);
    } else if (class_like(w) && !w->initList) {
        // In a class template an element without dots is accepted silently when `>` follows it, as
        // the last item of a list. Elsewhere it is reported, and the elements are written out all
        // the same.
        if (r >= w->end || w->text[r] != '>')
            report_pack(w, name, LOC_ELEMENT_UNEXPANDED, 1);
        q = write_expansion(w, index, after, opsEnd, opsEnd, 0);
    } else {
        q = write_expansion(w, index, after, opsEnd, opsEnd, 1);
    }
    return q;
}

/* 1 for the words that may stand before the type of a declaration. */
static int is_specifier_word(int k)
{
    switch (k) {
    case QV_KEYWORD_const: case QV_KEYWORD_volatile: case QV_KEYWORD_static: case QV_KEYWORD_extern:
    case QV_KEYWORD_mutable: case QV_KEYWORD_typename: case QV_KEYWORD_inline: case QV_KEYWORD_virtual:
    case QV_KEYWORD_register: case QV_KEYWORD_typedef: case QV_KEYWORD_friend: case QV_KEYWORD_explicit:
        return 1;
    default:
        return 0;
    }
}

/* 1 when the `<` at p opens a list (not `<<` or `<=`). */
static int opens_list(const unsigned char *t, int p, int end)
{
    return p < end && t[p] == '<' && !(p + 1 < end && (t[p + 1] == '<' || t[p + 1] == '='));
}

static int rewrite_keyword(REWRITE *w, int p, int keyword)
{
    QVPP *edt = w->edt;
    const unsigned char *t = w->text;
    int r = peek_significant(t, p + 5, w->end);
    switch (keyword) {
    case QV_KEYWORD_operator:
        /* A conversion template keeps `operator type`: the declaration
         * compiler names it by the instance on the stack. */
        if (w->shortName && w->shortName == edt->KEYW_operator && w->head &&
            !(w->templateRecord > 0 && w->templateRecord + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
              QV_PARA_NAME(edt, w->templateRecord) == edt->KEYW_buf_operator[QV_OPERATOR_COUNT - 2])) {
            // In the head, the word operator is the template's own name: the instance name
            // replaces it and the QV_HEAD_operator byte is written behind.
            text_word(edt, w->out, w->instanceName);
            text_byte(edt, w->out, QV_HEAD_operator);
            return p + 5;
        }
        break;
    case QV_KEYWORD_template:
        // A `template` inside a head already being copied, as for a template template parameter,
        // opens no declaration of its own; nestedHeadEnd marks how far such words are ignored.
        // base is read before the names are collected, so that dropping the head can cut back to
        // it.
        if (r < w->end && t[r] == '<' && p >= w->nestedHeadEnd) {
            int base = edt->fun_acnt;
            if (w->nestedCount < REWRITE_NESTED_MAX) {
                w->nested[w->nestedCount].base = base;
                w->nested[w->nestedCount].braces = w->braces;
                w->nestedCount++;
            }
            /* A head nested deeper than the stack keeps its names until the
             * innermost recorded head ends. */
            unsigned char lastByte;
            int lastName;
            collect_template_parameter_names(edt, (unsigned char *)t, r, w->end, &lastByte, &lastName);
            w->nestedHeadEnd = group_end(t, r, w->end);
        }
        break;
    case QV_KEYWORD_sizeof:
        if (is_dots(t, r, w->end)) {
            // o, n and c are the opening parenthesis, the name and the closing parenthesis. Each
            // falls back to the end of the text when the one before it is missing, so the single
            // test below rejects an incomplete form.
            int o = peek_significant(t, r + 3, w->end);
            int n = o < w->end && t[o] == '(' ? peek_significant(t, o + 1, w->end) : w->end;
            int c = n < w->end ? peek_significant(t, n + 5, w->end) : w->end;
            int name = name_at(t, n, w->end);
            int index = name ? argument_of(w, name) : -1;
            if (index >= 0 && c < w->end && t[c] == ')' &&
                (w->args[index].has_more || parameter_is_pack(w, name))) {
                emit_token(w, p, 5);
                text_byte(edt, w->out, '(');
                skip_blank_tokens(edt, t, r, n, NULL, w->out);
                if (w->args[index].atrv.varType == QV_VAR_none) {
                    text_word(edt, w->out, edt->CC_KEYW_npack);
                    text_word(edt, w->out, edt->KEYW_void);
                } else {
                    // No operators can follow the name inside these parentheses, so after, opsEnd
                    // and resume are the same position. In a function template the elements carry
                    // the 0nar marker.
                    write_expansion(w, index, n + 5, n + 5, n + 5, !class_like(w));
                }
                skip_blank_tokens(edt, t, n + 5, c, NULL, w->out);
                text_byte(edt, w->out, ')');
                return c + 1;
            }
            report_pack(w, precode_i32(t + p + 1), LOC_SIZEOF_NO_PACK, 0);
        } else if (name_at(t, r, w->end)) {
            // The word itself is copied now. If the name proves to be a parameter, the pending
            // keyword makes write_argument_tokens add parentheses where the type needs them; an
            // ordinary name clears it.
            emit_token(w, p, 5);
            w->trailing = QV_KEYWORD_sizeof;
            return p + 5;
        }
        break;
    case QV_KEYWORD_const: {
        int name = name_at(t, r, w->end);
        int index = name && !keyword_at(edt, t, r, w->end) && nested_name_index(w, name) < 0
                        ? argument_of(w, name) : -1;
        if (index >= 0) {
            ARGDATA *a = &w->args[index];
            int type = a->atrv.varType == QV_VAR_typedef || a->atrv.varType == QV_VAR_mac;
            // const is held back here and written behind the type by write_argument_tokens. Packs
            // are excluded because write_expansion passes no trailing word on, so the const would
            // be lost; for them it is copied where it stands.
            if (type && !a->has_more && !parameter_is_pack(w, name)) {
                w->trailing = QV_KEYWORD_const;
                return p + 5;
            }
        }
        break;
    }
    case QV_KEYWORD_typename: {
        /* Before a parameter replaced by a concrete type nothing is
         * dependent any more: the word goes (the argument parser would take
         * `typename` before the class's token as a type of its own). */
        int name = name_at(t, r, w->end);
        int index = name && !keyword_at(edt, t, r, w->end) && nested_name_index(w, name) < 0
                        ? argument_of(w, name) : -1;
        if (index >= 0 && w->args[index].atrv.varType == QV_VAR_typedef && w->argumentList)
            return p + 5;
        break;
    }
    case QV_KEYWORD_friend: {
        int k = keyword_at(edt, t, r, w->end);
        if (k == QV_KEYWORD_class || k == QV_KEYWORD_struct) {
            // `friend class ...` is copied unchanged up to its `;`, so neither the template's name
            // nor a parameter in it is replaced. The `;` is left to the main walk, which needs it
            // to end nested heads.
            int q = p;
            while (q < w->end && t[q] != ';') {
                int n = token_size(t, q, w->end);
                if (t[q] == QV_HEAD_OA)
                    edt->lineNo++;
                if (t[q] != QV_HEAD_BYTE_LINE)
                    emit_token(w, q, n);
                q += n;
            }
            return q;
        }
        break;
    }
    default:
        break;
    }
    emit_token(w, p, 5);
    return p + 5;
}

/* A name token at p. fromDeclaration: inside the rest of a declaration,
 * where a parameter is written without the pack rules. */
static int rewrite_name_token(REWRITE *w, int p, int fromDeclaration)
{
    QVPP *edt = w->edt;
    const unsigned char *t = w->text;
    if (p + 5 > w->end) {
        /* A token cut by the end of the text. */
        emit_token(w, p, w->end - p);
        return w->end;
    }
    int name = name_at(t, p, w->end);
    int keyword = keyword_at(edt, t, p, w->end);
    // In the rest of a declaration keywords are copied as they are, without the rewriting done by
    // rewrite_keyword.
    if (keyword)
        return fromDeclaration ? (emit_token(w, p, 5), p + 5) : rewrite_keyword(w, p, keyword);
    // Tested before the arguments because a nested head's parameter hides one of the same name
    // outside: with `template<class T>` inside a template over T, the inner T must not become the
    // outer argument.
    if (nested_name_index(w, name) >= 0) {
        text_word(edt, w->out, renamed_parameter(edt, name));
        return p + 5;
    }
    int r = peek_significant(t, p + 5, w->end);
    if (w->shortName && name == w->shortName) {
        int scope = cls_is_scope((unsigned char *)t, r, w->end);
        // In a function template's body the name alone is a call or another use that the compiler
        // resolves by its arguments, so it is replaced there just in front of `::`. In the head
        // and in class templates it stands for the instance.
        if (class_like(w) || w->head || scope) {
            // The list at namePosition belongs to the name being declared, so `Name<...>` as a
            // whole becomes the instance name; the newlines of the list are kept.
            if (w->namePosition > 0 && r == w->namePosition && t[r] == '<') {
                copy_blanks(w, p + 5, r);
                int q = skip_group_keeping_lines(edt, t, r, w->end, w->out);
                text_word(edt, w->out, w->instanceName);
                return q;
            }
            // `Name<...>` elsewhere may mean another instance and keeps its name so that its own
            // list decides. Names in a constructor template's initializer list are kept too.
            if (opens_list(t, r, w->end) || w->initList)
                emit_token(w, p, 5);
            else
                text_word(edt, w->out, w->instanceName);
            return p + 5;
        }
    }
    int index = argument_of(w, name);
    if (index >= 0) {
        ARGDATA *a = &w->args[index];
        if (fromDeclaration) {
            // With no argument to write, the parameter's name stays in the text.
            if (a->atrv.varType == QV_VAR_none) {
                emit_token(w, p, 5);
                return p + 5;
            }
            int q = p + 5;
            write_argument_tokens(edt, t, &q, w->end, w->out, w->source, a, w->templateRecord, w->args,
                                  w->count, w->kind, 0);
            return q;
        }
        // Inside the parentheses of a class template's head, a parameter whose varType is at most
        // QV_VAR_class keeps its name and is copied below like an ordinary one.
        if (!(w->head && w->kind == TEMP_IS_CLASS && w->headParens > 0 && a->atrv.varType <= QV_VAR_class))
            return substitute_parameter(w, p, index);
    }
    // A keyword still pending from `sizeof x` must not reach a parameter further on.
    w->trailing = 0;
    emit_token(w, p, 5);
    return p + 5;
}

/* Follows the brackets of the statement being copied, so that the walk
 * knows when it stands inside a template argument list. A stack deeper than
 * its room keeps counting without entries. */
static void note_bracket(REWRITE *w, const unsigned char *t, int p)
{
    unsigned char c = t[p];
    // A statement ends here, so brackets left open by a `<` that was a comparison do not carry
    // over into the next one.
    if (c == '{' || c == '}' || c == ';') {
        w->bracketCount = 0;
    } else if (c == '(' || c == '[' || (c == '<' && opens_list(t, p, w->end) && !(p > 0 && t[p - 1] == '<'))) {
        if (w->bracketCount < (int)sizeof w->brackets)
            w->brackets[w->bracketCount] = c;
        w->bracketCount++;
    } else if ((c == ')' || c == ']' || (c == '>' && !(p + 1 < w->end && t[p + 1] == '='))) &&
               w->bracketCount > 0) {
        w->bracketCount--;
    }
    // In `A<(T)>` the top entry is `(` while T is read, so this is 0 there and becomes 1 again
    // behind `)`. Beyond the 64 stored entries it is 0. rewrite_keyword uses it to decide whether
    // typename can go.
    w->argumentList = w->bracketCount > 0 && w->bracketCount <= (int)sizeof w->brackets &&
                      w->brackets[w->bracketCount - 1] == '<';
}

/* Punctuation at p. */
static int rewrite_punctuation(REWRITE *w, int p)
{
    QVPP *edt = w->edt;
    const unsigned char *t = w->text;
    unsigned char c = t[p];
    w->trailing = 0;
    // A name behind `::` belongs to the scope before it, so it is copied without being compared
    // with the parameters or the template's own name. The T of `Base::T` stays T, and a `~` in
    // between is copied along.
    if (cls_is_scope((unsigned char *)t, p, w->end)) {
        text_bytes(edt, w->out, "::", 2);
        unsigned char b;
        int q = skip_blank_tokens(edt, t, p + 2, w->end, &b, w->out);
        if (b == '~') {
            text_byte(edt, w->out, '~');
            q = skip_blank_tokens(edt, t, q + 1, w->end, &b, w->out);
        }
        if (b == QV_HEAD_BYTE_VARIABLE && q + 5 <= w->end) {
            emit_token(w, q, 5);
            q += 5;
        }
        return q;
    }
    int op = 0;
    // A dot belonging to `...` is no member access. is_dots recognises the first of the three, and
    // the byte before gives away the other two.
    if (c == '.' && !is_dots(t, p, w->end) && !(p > 0 && t[p - 1] == '.'))
        op = 1;
    else if (c == '-' && p + 1 < w->end && t[p + 1] == '>')
        op = 2;
    if (op) {
        /* A member of another object keeps its name. */
        int r = peek_significant(t, p + op, w->end);
        emit_token(w, p, op);
        if (w->shortName && name_at(t, r, w->end) == w->shortName) {
            copy_blanks(w, p + op, r);
            emit_token(w, r, 5);
            return r + 5;
        }
        return p + op;
    }
    note_bracket(w, t, p);
    switch (c) {
    case '{':
        w->head = 0;
        w->initList = 0;
        w->braces++;
        break;
    case '}':
        w->braces--;
        // `a < b` raises depth like an open list does. The reset keeps such a count from reaching
        // the code behind the block, where it would stop declarations from being recognised.
        w->depth = 0;
        drop_nested_heads(w, w->braces, 0);
        break;
    case ';':
        drop_nested_heads(w, w->braces, 1);
        break;
    case ':':
        // `::` was handled above, so this is a single colon. In the head of a constructor template
        // it starts the initializer list, which lasts until the `{`.
        if (w->head && w->constructor)
            w->initList = 1;
        break;
    case '(':
        // These parentheses are counted apart from depth because rewrite_name_token uses them to
        // decide whether a parameter in the head is replaced.
        if (w->head && w->kind == TEMP_IS_CLASS)
            w->headParens++;
        else if (!w->head)
            w->depth++;
        break;
    case ')':
        if (w->head && w->kind == TEMP_IS_CLASS) {
            if (w->headParens > 0)
                w->headParens--;
        } else if (!w->head && w->depth > 0) {
            w->depth--;
        }
        break;
    case '<':
        if (!w->head && opens_list(t, p, w->end) && !(p > 0 && t[p - 1] == '<'))
            w->depth++;
        break;
    case '>':
        // `->` was taken as a unit above, so its `>` cannot close a list. `>>` arrives as two
        // closings: `A<B<T>>` runs 1, 2, 1, 0.
        if (!w->head && w->depth > 0 && !(p + 1 < w->end && t[p + 1] == '='))
            w->depth--;
        break;
    default:
        break;
    }
    emit_token(w, p, 1);
    return p + 1;
}

// Entry point: sets up the state, sends each token to the handler for its kind and restores what
// the compiler shares. The result is appended at out->length, which is not reset here. With no
// text, or a length of zero or less, out is left untouched.
void rewrite_template_text(QVPP *edt, const unsigned char *text, int length, TEMPLATE_TEXT *out,
                           int shortName, int instanceName, int namePosition, int templateRecord,
                           const unsigned char *source, ARGDATA *args, int count, int kind)
{
    if (!edt || !out || !text || length <= 0)
        return;
    REWRITE w;
    memset(&w, 0, sizeof w);
    w.edt = edt;
    w.text = text;
    w.end = length;
    w.out = out;
    w.source = source;
    w.shortName = shortName;
    w.instanceName = instanceName;
    w.namePosition = namePosition;
    w.templateRecord = templateRecord;
    w.kind = kind;
    w.args = args;
    // Without an argument array the count is forced to 0, so the searches find nothing and
    // parameter names are copied as they are.
    w.count = args ? count : 0;
    w.head = 1;
    w.declStart = 1;
    w.funBase = edt->fun_acnt;
    w.constructor = cls_record_ok(edt, templateRecord) &&
                    QV_GET_PARA_NAME(edt, templateRecord) == QV_KEYW_CONSTRUCTOR;
    int savedLine = edt->lineNo;
    int savedFun = edt->fun_acnt;
    // A constructor is declared without a return type, so void is put in front of the instance's
    // text.
    if (w.constructor)
        text_word(edt, out, edt->KEYW_void);

    int p = 0;
    while (p < length) {
        unsigned char b = text[p];
        /* A text that cannot grow keeps what was written. */
        if (!text_room(edt, out, 2048))
            break;
        // Blanks leave trailing and declStart alone, so `const` and its parameter may stand on
        // different lines.
        if (b <= QV_HEAD_SPACE) {
            if (b == QV_HEAD_OA)
                edt->lineNo++;
            text_byte(edt, out, b);
            p++;
        } else if (b == QV_HEAD_BYTE_LINE) {
            p += token_size(text, p, length);
        } else if (b == QV_HEAD_BYTE_VARIABLE) {
            int k = keyword_at(edt, text, p, length);
            // Computed before the token is rewritten, as substitute_parameter still needs the
            // current declStart. In `static T a, b;` the word static keeps it set, and T uses it
            // and then clears it.
            int keepsStart = w.declStart && is_specifier_word(k);
            p = rewrite_name_token(&w, p, 0);
            w.declStart = keepsStart;
        } else if (b >= QV_HEAD_BYTE_INCLUDE && b < QV_HEAD_BYTE_SHARP) {
            int n = token_size(text, p, length);
            emit_token(&w, p, n);
            w.trailing = 0;
            w.declStart = 0;
            p += n;
        } else {
            int scope = cls_is_scope((unsigned char *)text, p, length);
            // A single colon can precede a declaration, as behind `public:`, but the first colon
            // of `::` must not count as one.
            w.declStart = !scope && (b == ';' || b == '{' || b == '}' || b == ':');
            p = rewrite_punctuation(&w, p);
        }
    }
    // Forgets names that nested heads still open at the end of the text have left in fun_abuf.
    edt->fun_acnt = savedFun;
    edt->lineNo = savedLine;
    // The zero tail is not part of length. The test matters after a failed growth, when there may
    // be no buffer or no room for the tail.
    if (out->bytes && out->length + QV_PRECODE_TAIL <= out->capacity)
        memset(out->bytes + out->length, 0, QV_PRECODE_TAIL);
}

/* ------------------------------------------------------------------------
 * Services of the class compiler and the declaration compiler
 */
void rename_identifier_tokens(QVPP *edt, unsigned char *text, int end, int oldName, int newName)
{
    (void)edt;
    int braces = 0;
    for (int p = 0; p < end; p += token_size(text, p, end)) {
        unsigned char b = text[p];
        if (b == '{') {
            braces++;
        } else if (b == '}') {
            if (--braces <= 0)
                return;
        } else if (b == QV_HEAD_BYTE_VARIABLE && p + 5 <= end && precode_i32(text + p + 1) == oldName) {
            // A name with a list behind it refers to the template and keeps its old name; a bare
            // one takes the new name.
            if (!opens_list(text, peek_significant(text, p + 5, end), end))
                precode_put_i32(text + p + 1, newName);
        }
    }
}

/* Appends the characters of name id to a spelled qualified name. */
static int spell_append(QVPP *edt, char *spelled, int len, int cap, int id, int scope)
{
    int n = lk_hash_ok(edt, lk_last_component(edt, id)) ? QV_hashGetNamelen(edt->qv_hashptr, lk_last_component(edt, id)) : 0;
    // A failure stays a failure: a negative len is passed on as -1, so a chain of calls needs one
    // test at its end. The two colons are part of the size check; appending B with a scope to A
    // takes len from 1 to 4.
    if (len < 0 || n <= 0 || len + n + (scope ? 2 : 0) > cap)
        return -1;
    if (scope) {
        spelled[len++] = ':';
        spelled[len++] = ':';
    }
    memcpy(spelled + len, QV_hashGetNamestrA(edt->qv_hashptr, lk_last_component(edt, id)), (size_t)n);
    return len + n;
}

// Resolves a possibly qualified name at position to a record and moves position behind the part
// that could be resolved. A qualified name can also be replaced in the text by a single token. The
// result pointers other than position are optional. If no name stands there, position is unchanged
// and byte receives what was found.
void fold_qualified_template_name(QVPP *edt, unsigned char *text, int *position, int end,
                                  int *record, int *name, int *templateRecord, unsigned char *byte,
                                  int foldPosition)
{
    if (record)
        *record = 0;
    if (name)
        *name = 0;
    if (templateRecord)
        *templateRecord = 0;
    unsigned char c;
    int start = cls_next(edt, text, *position, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE) {
        if (byte)
            *byte = c;
        return;
    }
    int first = cls_token_id(edt, text, start, end);
    char spelled[1024];
    int len = spell_append(edt, spelled, 0, (int)sizeof spelled, first, 0);
    int p = start + 5;
    int q = cls_peek(edt, text, p, end, &c);
    int rec = 0, last = first;
    if (cls_is_scope(text, q, end)) {
        /* Namespaces (and what their vector names reach) first, then the
         * members of the classes named so far. */
        int r = cls_next(edt, text, p, end, &c);
        int line = edt->lineNo;
        rec = QV_compile_get_namespace_element(edt, text, &r, end, first, &c, 0);
        if (cls_record_ok(edt, rec)) {
            // The lookup may pass several names at once, so the tokens between p and r are read
            // again to append each name to the spelling.
            for (int k = p; k < r; k += token_size(text, k, end))
                if (text[k] == QV_HEAD_BYTE_VARIABLE && k + 5 <= r) {
                    last = cls_token_id(edt, text, k, end);
                    len = spell_append(edt, spelled, len, (int)sizeof spelled, last, 1);
                }
            p = r;
        } else {
            // Nothing was found behind the first name: the line number returns to its value before
            // the lookup, and p stays in front of the `::`.
            edt->lineNo = line;
            rec = 0;
        }
        // Each round takes one `::name`. p moves after the member is found, so position ends
        // before the first part that does not resolve. The loop also stops when the record so far
        // is no class, and after 64 rounds at the latest.
        for (int guard = 0; rec && guard < 64; guard++) {
            q = cls_peek(edt, text, p, end, &c);
            int cls = cls_class_of(edt, rec);
            if (!cls_is_scope(text, q, end) || !cls)
                break;
            int n = cls_next(edt, text, q + 2, end, &c);
            int id = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, text, n, end) : 0;
            int m = cls_is_plain_name(id) ? find_class_member(edt, &cls, id, 1, 1) : 0;
            if (!cls_record_ok(edt, m))
                break;
            cls_next(edt, text, p, end, &c);
            rec = m;
            last = id;
            len = spell_append(edt, spelled, len, (int)sizeof spelled, id, 1);
            p = n + 5;
        }
    } else {
        int varpos = first;
        int r = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
        rec = cls_not_found(varpos) ? 0 : r;
    }
    // An unqualified name keeps its own id. A qualified one is entered in the hash as one spelling
    // such as `A::B`; if it did not fit the buffer this is 0, the text stays as it is and the
    // first name is reported.
    int folded = last == first ? first : len > 0 ? QV_hashAddA(&edt->qv_hashptr, spelled, len) : 0;
    // The new token must lie wholly inside the old name. `A::B` at 10 takes 5 + 2 + 5 bytes and
    // ends at 22, so fold positions 10 to 17 are accepted. A negative one leaves the text alone.
    // The length does not change, so positions behind the name stay valid.
    if (folded > 0 && last != first && foldPosition >= 0 && foldPosition >= start && foldPosition + 5 <= p) {
        /* Blanks over the qualified name, its newlines kept, one name token
         * at the fold position. */
        for (int k = start; k < p;) {
            // The size is read before the token is overwritten, since blanks no longer tell how
            // long it was.
            int n = token_size(text, k, end);
            if (text[k] != QV_HEAD_OA)
                memset(text + k, QV_HEAD_SPACE, (size_t)n);
            k += n;
        }
        text[foldPosition] = QV_HEAD_BYTE_VARIABLE;
        precode_put_i32(text + foldPosition + 1, folded);
    }
    *position = p;
    cls_peek(edt, text, p, end, &c);
    if (byte)
        *byte = c;
    if (name)
        *name = folded > 0 ? folded : first;
    if (record)
        *record = rec;
    // Set for a record that is itself a template; for other results the caller finds the 0 stored
    // at the start.
    if (templateRecord && cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_template)
        *templateRecord = rec;
}
