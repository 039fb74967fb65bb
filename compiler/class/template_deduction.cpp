/* template_deduction.cpp - template argument deduction from declaration
 * texts, and the pack look-aheads of the call compiler.
 *
 * A function parameter that mentions a template parameter in any form other
 * than T, T* or T& keeps its declaration text (a kind-24 record). The text
 * is walked token by token against one argument type: a template-id
 * `N<...>` against a class instance of N (or a base of the class that is
 * one), a function type `R (*)(P...)` against a function or function
 * pointer, array bounds `[N]` against array dimensions or a string
 * literal's length, and the parameter itself against the whole type minus
 * the declarator written after it. Bindings are appended to an ARGDATA
 * array of at most QV_TMP_PARA_NUM records: a full array refuses the match.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/lookup.h"
#include "compiler/decl/declarator.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

// Turns the arguments of a call into template parameter bindings, one parameter at a time.
// deduce_from_pair and deduce_from_pattern fill a DEDUCE, a walker suited to the form of the text
// finds the parameter in it, and bind appends the part of the argument type that stands opposite.
// A template-id nested in another is handled by recursion through pair_text, and those inner walks
// write into the same bindings array and counters. compare_argument_type stands apart and judges
// an argument that is already known against a value's type. The two look-aheads at the end only
// scan tokens.
#define DEDUCE_BASE_COST    10
#define DEDUCE_MAX_DEPTH    32

// The forms are zero or negative so that one int can also carry the positive name id of a
// template; walk relies on this when it tests form > 0.
enum { FORM_PLAIN = 0, FORM_ARRAY = -1, FORM_FUNCTION = -2 };

// State of one walk. A nested walk works on a copy with its own text, end and depth, while
// bindings and the three counters are pointers, so what it binds is seen by the outer walk.
typedef struct DEDUCE {
    QVPP *edt;
    const unsigned char *text;
    // Exclusive: offsets into text run from 0 to end - 1.
    int end;
    int templ;
    // Zero-based, while a parsed pattern argument names its parameter by a one-based number (see
    // template_id).
    int paramIndex;
    int param;              /* the template parameter record */
    int name;               /* its name id */
    ARGDATA *bindings;
    // Running total over all calls that fill the same array; bind uses it as the index of the next
    // free record.
    int *count;
    // Bindings made since the counter was last cleared. walk_plain_form reads it without a null
    // test, so both entry points supply a local counter when the caller has none.
    int *deduced;
    // May be null. Grows by one with each binding and once more when a base class had to stand in
    // for the argument.
    int *cost;
    int depth;
} DEDUCE;

static int token_id(QVPP *edt, const unsigned char *t, int p, int end)
{
    return cls_token_id(edt, (unsigned char *)t, p, end);
}

/* The next significant token from p: its position, *c its byte. */
static int next_at(QVPP *edt, const unsigned char *t, int p, int end, unsigned char *c)
{
    return cls_peek(edt, (unsigned char *)t, p, end, c);
}

static int is_name_byte(unsigned char c)
{
    return c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
}

// The record is cleared first so that fields the conversion leaves alone read as zero.
static void attr_of(QVPP *edt, int rec, QV_VAR_ATTR *t)
{
    memset(t, 0, sizeof *t);
    QV_compile_parapos_to_pattr(edt, rec, t);
}

// Finds the index-th parameter record of a template. The records lie one behind the other after
// the template's head and differ in length, so index 2 is reached by stepping over two of them. 0
// means an index out of range or a list that ends early.
static int template_param_record(QVPP *edt, int templ, int index)
{
    int n = QV_VAR_FIELD(edt, templ, VAR_TypeNumPos, unsigned char);
    if (index < 0 || index >= n)
        return 0;
    int p = templ + VAR_HEAD_SIZE;
    int end = p + EXDATlen(edt, templ);
    for (int i = 0; i < index; i++) {
        if (!cls_member_next(edt, p, end))
            return 0;
        p += THIS_ITEM_LEN(edt, p);
    }
    return cls_member_next(edt, p, end) ? p : 0;
}

/* Appends a binding of the parameter; 0 when the array is full. */
static int bind(DEDUCE *d, QV_VAR_ATTR *type)
{
    // Nothing has been written at this point, so a refused binding leaves the array and the
    // counters as they were.
    if (*d->count >= QV_TMP_PARA_NUM)
        return 0;
    ARGDATA *a = &d->bindings[*d->count];
    memset(a, 0, sizeof *a);
    a->atrv = *type;
    // An unsigned constant is an array bound made by array_bound and keeps its value. Everything
    // else is a type argument and is marked as a typedef.
    if (a->atrv.varType != QV_VAR_uint || a->atrv.exp_type != QV_EXPIS_const) {
        a->atrv.varType = QV_VAR_typedef;
        // The function bit is dropped for pointers to functions and set again just for a bare
        // function type, which has no stars.
        a->atrv.varState &= ~QV_VSTATE_function;
        if (a->atrv.varStars == 0 && a->atrv.varBaseType == QV_VAR_func)
            a->atrv.varState |= QV_VSTATE_function;
    }
    // The record carries the parameter's name id, which ties the binding to its parameter.
    a->atrv.varpos = d->name;
    a->atrv.varParapos = 0;
    (*d->count)++;
    if (d->deduced)
        (*d->deduced)++;
    if (d->cost)
        (*d->cost)++;
    return 1;
}

/* A pack bound to no element: one absent argument that opens the pack. */
static int bind_empty_pack(DEDUCE *d)
{
    QV_VAR_ATTR none;
    memset(&none, 0, sizeof none);
    none.varType = none.varBaseType = QV_VAR_none;
    // bind advances the count, so the index of the new record has to be taken before the call.
    int at = *d->count;
    if (!bind(d, &none))
        return 0;
    // bind has just marked the record as a typedef; the absent type must be put back for the pack
    // to read as empty.
    d->bindings[at].atrv.varType = QV_VAR_none;
    d->bindings[at].has_more = 1;
    return 1;
}

// Removes pointer levels and stops at zero, so three levels taken from one star leave none.
// Callers that must refuse a type with too few stars compare varStars before calling.
static void strip_levels(QV_VAR_ATTR *t, int levels)
{
    while (levels-- > 0 && t->varStars > 0)
        t->varStars--;
    // A reference is counted as one of the stars, so with no star left the reference bits and the
    // address type would describe a level that is gone.
    if (t->varStars == 0) {
        t->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (t->varType == QV_VAR_address)
            t->varType = t->varBaseType;
    }
}

/* The class an argument type names (a class, a reference to one, or an
 * array of them), 0 for others. */
static int argument_class(QVPP *edt, QV_VAR_ATTR *a)
{
    QV_VAR_ATTR element;
    // All dimensions are removed at once, so an array of arrays of a class also leads to the
    // class.
    if (a->varType == QV_VAR_array && cls_record_ok(edt, a->varArypos)) {
        make_subarray_type(edt, a, a->varArypos, &element, QV_ARRAY_dim(edt, a->varArypos));
        a = &element;
    }
    if (!cls_is_class_kind(a->varBaseType))
        return 0;
    // A reference accounts for one star. A reference to a class has one star and passes, while a
    // pointer to a class has one star and no reference bit and is refused.
    int refs = (a->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) ? 1 : 0;
    if (a->varStars > refs)
        return 0;
    int cls = cls_class_of(edt, a->varStructpos);
    return cls ? cls : (cls_record_ok(edt, a->varStructpos) ? a->varStructpos : 0);
}

/* The template a class instance was made from, 0 for other classes. */
static int instance_template(QVPP *edt, int cls)
{
    // The flag is tested before the template field is read, since the field is used only for
    // classes made from a template.
    if (!cls_record_ok(edt, cls) || !IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp))
        return 0;
    int t = QV_VAR_FIELD(edt, cls, VAR_tempClasspos, int);
    return cls_record_ok(edt, t) ? t : 0;
}

/* The template's name as written (last element of a namespace vector). */
static int template_name(QVPP *edt, int templ)
{
    return templ ? QV_PARA_NAME(edt, templ) : 0;
}

/* The function-type record of a function, function pointer or member
 * function pointer, 0 when the type is none of them. */
static int function_type_of(QVPP *edt, QV_VAR_ATTR *a)
{
    // A function itself is found through varParapos, a function pointer type through varFuncpos.
    // The first is tried before the second.
    if ((a->varState & QV_VSTATE_function) && cls_record_ok(edt, a->varParapos) &&
        cls_is_function(edt, a->varParapos))
        return a->varParapos;
    if (a->varBaseType == QV_VAR_func && cls_record_ok(edt, a->varFuncpos))
        return a->varFuncpos;
    return 0;
}

// Collects the positions of the parameter records of f, at most max of them; further parameters
// are left out of the list and of the count.
static int function_params(QVPP *edt, int f, int *list, int max)
{
    int n = 0, first, end;
    if (!cls_member_range(edt, f, &first, &end))
        return 0;
    for (int p = first; cls_member_next(edt, p, end) && n < max; p += THIS_ITEM_LEN(edt, p))
        list[n++] = p;
    return n;
}

/* The written `*` after position p (the declarator of the parameter). */
static int stars_after(QVPP *edt, const unsigned char *t, int p, int end, int *after)
{
    int n = 0;
    unsigned char c = 0;
    for (;;) {
        int q = next_at(edt, t, p, end, &c);
        if (q >= end || c != '*')
            break;
        n++;
        p = q + 1;
    }
    // This is the position directly behind the last star, or p unchanged when there is none. For
    // `**x` the result is 2 and *after points behind the second star.
    if (after)
        *after = p;
    return n;
}

/* ------------------------------------------------------------------------
 * bind_declared_parameter
 */
static int bind_declared_parameter(DEDUCE *d, int *pos, QV_VAR_ATTR *arg)
{
    QVPP *edt = d->edt;
    QV_VAR_ATTR t = *arg;
    unsigned char c = 0;
    int p = next_at(edt, d->text, *pos, d->end, &c);
    // A function argument with stars and no parenthesis after the parameter is rewritten as a
    // function pointer type, so the parameter takes the pointer as a whole.
    if ((arg->varState & QV_VSTATE_function) && c != '(' && arg->varStars > 0) {
        QV_VAR_ATTR f = *arg;
        make_function_pointer_attr(edt, &f, &t);
    } else if ((arg->varState & QV_VSTATE_elementptr) && !(arg->varState & QV_VSTATE_function)) {
        /* K::* name: the member's type without the member-pointer bit. */
        int q = p;
        // The text behind the parameter must read as a class name, an optional `<...>`, `::` and
        // `*`. Anything else is no match for a pointer to member.
        if (!is_name_byte(c))
            return 0;
        q = next_at(edt, d->text, q + cls_token_size((unsigned char *)d->text, q, d->end), d->end,
                    &c);
        if (c == '<') {
            q = cls_skip_group(edt, (unsigned char *)d->text, q, d->end);
            q = next_at(edt, d->text, q, d->end, &c);
        }
        if (!cls_is_scope((unsigned char *)d->text, q, d->end))
            return 0;
        q = next_at(edt, d->text, q + 2, d->end, &c);
        if (c != '*')
            return 0;
        // The member pointer itself counts as one star, which goes together with its bit and its
        // class; what remains is the type of the member.
        t.varState &= ~QV_VSTATE_elementptr;
        if (t.varStars > 0)
            t.varStars--;
        t.varParentpos = 0;
        *pos = q + 1;
        return bind(d, &t);
    }
    int after = p;
    int levels = stars_after(edt, d->text, *pos, d->end, &after);
    // `T*` against int** has one written star and binds T to int*. A shortage of stars is not
    // refused here, unlike in bind_whole.
    strip_levels(&t, levels);
    *pos = after;
    return bind(d, &t);
}

/* ------------------------------------------------------------------------
 * Instance arguments
 */
int get_instance_arguments(QVPP *edt, int templ, ARGDATA *out, int *count, int classRecord,
                           int templateName, int *found)
{
    *count = 0;
    if (found)
        *found = 0;
    int cls = classRecord;
    // The result is 0 on success and 2 when no arguments can be had, in which case *count stays 0.
    int it = instance_template(edt, cls);
    if (!it)
        return 2;
    // The class comes from another template than the one asked for, so a base made from that
    // template takes its place and is reported through found. With templateName 0 the class is
    // used as it is.
    if (templateName && template_name(edt, it) != templateName) {
        int base = cls, rec = 0;
        if (!find_base_instance_of_template(edt, &base, templateName, &rec))
            return 2;
        cls = cls_class_of(edt, rec) ? cls_class_of(edt, rec) : rec;
        it = instance_template(edt, cls);
        if (!it)
            return 2;
        if (found)
            *found = cls;
    }
    // The arguments are read back from the name of the instance, with its template telling how to
    // parse them.
    int name = QV_PARA_NAME(edt, cls);
    int n = parse_instance_arguments(edt, name, it, out);
    if (n < 0)
        return 2;
    (void)templ;
    *count = n > QV_TMP_PARA_NUM ? QV_TMP_PARA_NUM : n;
    return 0;
}

/* ------------------------------------------------------------------------
 * deduce_from_template_id
 */
static int pair_text(DEDUCE *d, const unsigned char *text, int length, QV_VAR_ATTR *arg);

/* 1 bound, 0 not applicable, 2 mismatch. `<` at *pos. */
static int template_id(DEDUCE *d, int *pos, ARGDATA *inst, int instCount)
{
    QVPP *edt = d->edt;
    ARGDATA *pattern = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    if (!pattern)
        return 2;
    int n = QV_VAR_FIELD(edt, d->templ, VAR_TypeNumPos, unsigned char);
    int params = d->templ + VAR_HEAD_SIZE;
    int p = *pos;
    int savedNowr = edt->nowr_warn, savedErr = edt->lineErr, savedLine = edt->lineNo;
    // The pattern is parsed just to learn its structure. The warning mode, error line and current
    // line are put back right after, so the trial parse does not show in the caller's state.
    edt->nowr_warn = 2;
    int pc = parse_template_args(edt, (unsigned char *)d->text, &p, d->end, pattern,
                                 QV_TMP_PARA_NUM, 0, params, n, 0, NULL);
    edt->lineErr = savedErr;
    edt->nowr_warn = savedNowr;
    edt->lineNo = savedLine;
    *pos = p;
    int result = 0;
    // No argument could be parsed, which is not a mismatch: the caller accepts the text without a
    // binding.
    if (pc <= 0) {
        free(pattern);
        return 0;
    }
    // Pattern argument k stands opposite instance argument k. The loop ends with the first one
    // that binds the parameter or fails.
    for (int k = 0; k < pc && result == 0; k++) {
        ARGDATA *pa = &pattern[k];
        if (pa->atrv.varType == QV_VAR_pos) {
            if (k >= instCount) {
                result = 2;
                break;
            }
            int before = *d->count;
            // A pattern argument that is itself a compound form was kept as text. Its range is
            // checked against the stored length before the text is walked against the instance
            // argument.
            if (pa->srpos > 0 && pa->len > 0 && pa->srpos + pa->len <= edt->pos_defCnt) {
                if (!pair_text(d, edt->pos_defPtr + pa->srpos, pa->len, &inst[k].atrv)) {
                    result = 2;
                    break;
                }
            }
            // A nested text that matches but does not mention the parameter adds no binding, so
            // the search goes on with the next pattern argument.
            if (*d->count > before)
                result = 1;
            continue;
        }
        // tempMac is one-based: a value of 1 names parameter 0. Arguments that name another
        // parameter are passed over.
        if (pa->atrv.varType != QV_VAR_mac || pa->atrv.tempMac - 1 != d->paramIndex)
            continue;
        // `N<T*>` needs a star to take away. An instance argument with too few stars is skipped
        // rather than reported as a mismatch.
        if (pa->atrv.varStars > 0 && (k >= instCount || inst[k].atrv.varStars < pa->atrv.varStars))
            continue;
        int start = *d->count;
        // A pack takes the remaining instance arguments. With `N<A, B...>` against four arguments,
        // B stands at k = 1 and binds arguments 1 to 3; a single parameter binds just argument k.
        int last = (pa->atrv.varState & QV_VSTATE_moreargs) ? instCount : k + 1;
        if (k >= instCount) {
            // The instance has no argument at this place. A pack is bound as empty, while an
            // ordinary parameter stays unbound without failing the match.
            if (pa->atrv.varState & QV_VSTATE_moreargs) {
                if (!bind_empty_pack(d)) {
                    result = 2;
                    break;
                }
            }
            result = 1;
            break;
        }
        for (int j = k; j < last; j++) {
            QV_VAR_ATTR t = inst[j].atrv;
            // A const written in the pattern is used up by the const of the argument: `N<const T>`
            // against `N<const int>` gives T as int.
            if (t.varConst && pa->atrv.varConst)
                t.varConst = 0;
            strip_levels(&t, pa->atrv.varStars);
            if (!bind(d, &t)) {
                result = 2;
                break;
            }
        }
        if (result == 2)
            break;
        if (pa->atrv.varState & QV_VSTATE_moreargs) {
            // has_more marks the first element and tail_flag each element that has a successor.
            // Three elements get has_more 1, 0, 0 and tail_flag 1, 1, 0.
            for (int j = start; j < *d->count; j++) {
                d->bindings[j].has_more = j == start;
                d->bindings[j].tail_flag = j + 1 < *d->count;
            }
        }
        result = 1;
    }
    free(pattern);
    return result;
}

/* ------------------------------------------------------------------------
 * The walk of one text
 */
/* The form of a kept text: the name id of a template-id's template, or
 * FORM_ARRAY / FORM_FUNCTION / FORM_PLAIN. */
static int text_form(QVPP *edt, const unsigned char *t, int end)
{
    unsigned char c = 0;
    int form = FORM_PLAIN;
    for (int p = next_at(edt, t, 0, end, &c); p < end && c; p = next_at(edt, t, p, end, &c)) {
        // A parenthesis decides at once, even after a bracket. A template-id met earlier has
        // already returned its name.
        if (c == '(')
            return FORM_FUNCTION;
        // Only remembered, because a parenthesis further on would still make this a function form.
        if (c == '[')
            form = FORM_ARRAY;
        if (is_name_byte(c)) {
            int id = token_id(edt, t, p, end);
            int q = p + cls_token_size((unsigned char *)t, p, end);
            unsigned char c2 = 0;
            next_at(edt, t, q, end, &c2);
            // Keywords are excluded because a `<` behind one does not open the arguments of a
            // class template.
            if (c2 == '<' && form == FORM_PLAIN && !cls_is_keyword(id))
                return id;
            p = q;
            continue;
        }
        p += cls_token_size((unsigned char *)t, p, end);
    }
    return form;
}

static int string_literal_length(QVPP *edt, QV_VAR_ATTR *a)
{
    // The literal is identified by its position, which the argument carries in vInt. The length is
    // counted in elements, so it is divided by the element size when that is above one; -1 means
    // no such literal.
    for (int k = 0; k < edt->qv_string_num; k++) {
        STR_PARA_STRUCT *row = edt->qv_string_ind + k;
        if (row->pos == a->vInt)
            return (row->len - row->zero) / (a->varBaseSize > 1 ? a->varBaseSize : 1);
    }
    return -1;
}

/* The array bound written at `[` (p) against the argument: N bound when it
 * is the parameter; the position behind `]`. */
static int array_bound(DEDUCE *d, int p, QV_VAR_ATTR *arg, int dim, int *failed)
{
    QVPP *edt = d->edt;
    int close = cls_skip_group(edt, (unsigned char *)d->text, p, d->end);
    unsigned char c = 0;
    int q = next_at(edt, d->text, p + 1, d->end, &c);
    // A bound that is a number or an expression such as `N + 1` yields no value for the parameter.
    // The bracket group is skipped without failing the match.
    if (!is_name_byte(c) || token_id(edt, d->text, q, d->end) != d->name)
        return close;
    int r = next_at(edt, d->text, q + cls_token_size((unsigned char *)d->text, q, d->end), d->end, &c);
    if (c != ']')
        return close;
    (void)r;
    int value = -1;
    if (arg->varType == QV_VAR_array && cls_record_ok(edt, arg->varArypos)) {
        int arr = arg->varArypos;
        // With fewer dimensions than the text writes, value stays -1 and nothing is bound.
        if (QV_ARRAY_dim(edt, arr) > dim)
            value = QV_ARRAY_ind(edt, arr)[dim];
    } else if (dim == 0 && arg->varStars == 1 && arg->constStr &&
               !(arg->exState & QV_exSTA_has_force)) {
        int n = string_literal_length(edt, arg);
        // The array of a literal includes its terminator, so a length of 3, as in "abc", binds N
        // to 4.
        if (n >= 0)
            value = n + 1;
    }
    if (value < 0)
        return close;
    QV_VAR_ATTR v;
    // An unsigned constant is the one kind that bind does not turn into a typedef, so the value
    // survives as a non-type argument.
    memset(&v, 0, sizeof v);
    v.varType = v.varBaseType = QV_VAR_uint;
    v.exp_type = QV_EXPIS_const;
    v.varBaseSize = 4;
    v.vInt = value;
    // A full bindings array is the one failure reported here; an unusable argument just leaves the
    // parameter unbound.
    if (!bind(d, &v))
        *failed = 1;
    return close;
}

/* The parameter met as a name: the whole type minus what is written after
 * it. */
static int bind_whole(DEDUCE *d, int p, QV_VAR_ATTR *arg, int form)
{
    QVPP *edt = d->edt;
    // Works on a copy, as the caller's argument is matched against other parameters too. The
    // result is 1 when bound, 0 for a mismatch and -1 when the bindings array is full.
    QV_VAR_ATTR t = *arg;
    unsigned char c = 0;
    int levels = 0, dims = 0;
    int q = next_at(edt, d->text, p, d->end, &c);
    // Counts the stars and brackets written behind the parameter; parentheses and references are
    // stepped over and add nothing.
    while (q < d->end && c) {
        if (c == '*') {
            levels++;
            q++;
        } else if (c == '&' || c == ')' || c == '(') {
            q++;
        } else if (c == '[') {
            dims++;
            q = cls_skip_group(edt, (unsigned char *)d->text, q, d->end);
        } else if (is_name_byte(c)) {
            int id = token_id(edt, d->text, q, d->end);
            // Qualifiers and the function parameter's own name may stand between the declarator
            // parts. Any other keyword ends the declarator.
            if (id == QV_KEYWORD_const || id == QV_KEYWORD_volatile || !cls_is_keyword(id))
                q += cls_token_size((unsigned char *)d->text, q, d->end);
            else
                break;
        } else {
            break;
        }
        q = next_at(edt, d->text, q, d->end, &c);
    }
    if (form == FORM_ARRAY && dims > 0) {
        if (t.varType == QV_VAR_array && cls_record_ok(edt, t.varArypos) &&
            QV_ARRAY_dim(edt, t.varArypos) >= dims) {
            // The source is copied because t receives the result. `T (&)[N]` against int[3][4] has
            // one written dimension, so T becomes int[4].
            QV_VAR_ATTR array = t;
            make_subarray_type(edt, &array, array.varArypos, &t, dims);
        } else if (t.varType != QV_VAR_array && t.varStars >= dims) {
            // A pointer can stand for an array, one star for each written dimension.
            t.varStars = (unsigned char)(t.varStars - dims);
        } else {
            return 0;
        }
        t.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (t.varStars > 0 && t.varStars >= (unsigned)levels)
            t.varStars = (unsigned char)(t.varStars - levels);
    } else {
        // `T**` against int*** leaves int*, while `T**` against int* has a star too few and is
        // refused.
        if (t.varStars < levels)
            return 0;
        strip_levels(&t, levels);
    }
    // Once all levels of a string literal are gone, the literal mark has nothing to apply to. It
    // becomes a plain const, so `T*` against a literal gives a const character type.
    if (t.constStr && t.varStars == 0) {
        t.constStr = 0;
        t.varConst = 1;
    }
    if (t.varStars == 0 && t.varType == QV_VAR_address)
        t.varType = t.varBaseType;
    return bind(d, &t) ? 1 : -1;
}

/* The function-type form against a function, function pointer or member
 * function pointer. */
static int walk_function_form(DEDUCE *d, QV_VAR_ATTR *arg)
{
    QVPP *edt = d->edt;
    int f = function_type_of(edt, arg);
    int isMemberPtr = (arg->varState & QV_VSTATE_elementptr) != 0;
    // A pointer to a data member has no function record but can still match `T K::*`, so it is let
    // through with a parameter count of 0.
    if (!f && !isMemberPtr)
        return 0;
    int fparams[QV_TMP_PARA_NUM];
    int fcount = f ? function_params(edt, f, fparams, QV_TMP_PARA_NUM) : 0;
    unsigned char c = 0;
    // groups counts the opening parentheses met so far, so 0 means the walk is still in front of
    // the first one, where the return type is written. index is the place in the parameter list.
    int depth = 0, index = 0, inList = 0, groups = 0;
    int p = next_at(edt, d->text, 0, d->end, &c);
    int listDepth = 0;
    while (p < d->end && c) {
        if (c == '(') {
            depth++;
            int q = next_at(edt, d->text, p + 1, d->end, &c);
            // The first parenthesis may open a declarator such as `(*)`, `(&)` or `(K::*)` instead
            // of the parameter list, so the tokens behind it are inspected before deciding.
            int declGroup = c == '*' || c == '&';
            if (is_name_byte(c)) {
                int r = q + cls_token_size((unsigned char *)d->text, q, d->end);
                unsigned char c2 = 0;
                r = next_at(edt, d->text, r, d->end, &c2);
                if (c2 == '<') {
                    r = cls_skip_group(edt, (unsigned char *)d->text, r, d->end);
                    r = next_at(edt, d->text, r, d->end, &c2);
                }
                declGroup = cls_is_scope((unsigned char *)d->text, r, d->end);
            }
            // In `R (*)(A, B)` the first group is a declarator and is closed again, so the second
            // one also starts at depth 1 and opens the list.
            if (depth == 1 && !declGroup && !inList) {
                inList = 1;
                listDepth = depth;
                index = 0;
            }
            groups++;
            p = p + 1;
            // The walk goes into the group instead of skipping it, as the parameter may be written
            // inside.
            p = next_at(edt, d->text, p, d->end, &c);
            continue;
        }
        if (c == ')') {
            if (inList && depth == listDepth)
                inList = 0;
            depth--;
            p = next_at(edt, d->text, p + 1, d->end, &c);
            continue;
        }
        // Commas inside a deeper parenthesis belong to a nested declaration and must not move the
        // index.
        if (c == ',' && inList && depth == listDepth) {
            index++;
            p = next_at(edt, d->text, p + 1, d->end, &c);
            continue;
        }
        if (is_name_byte(c)) {
            int id = token_id(edt, d->text, p, d->end);
            int q = p + cls_token_size((unsigned char *)d->text, p, d->end);
            if (id == d->name) {
                if (cls_is_scope((unsigned char *)d->text, next_at(edt, d->text, q, d->end, &c),
                                 d->end) && !inList) {
                    /* P::* : the class of the member. */
                    int cls = arg->varParentpos;
                    // The argument may not carry its class directly; for a member function it is
                    // then taken from the function record.
                    if (!cls && f)
                        cls = QV_Get_STRUCT_parent(edt, f);
                    if (!cls_record_ok(edt, cls))
                        return 0;
                    QV_VAR_ATTR t;
                    attr_of(edt, cls, &t);
                    t.varStars = 0;
                    t.varState &= ~(QV_VSTATE_function | QV_VSTATE_refvar | QV_VSTATE_2refvar);
                    return bind(d, &t) ? 1 : 0;
                }
                if (inList) {
                    int levels = stars_after(edt, d->text, q, d->end, NULL);
                    // A pack binds the function's parameters from its own place on. `R (*)(A,
                    // P...)` against three parameters reaches P at index 1 and binds parameters 1
                    // and 2.
                    if (IS_PARA_STATE(edt, d->param, QV_VSTATE_moreargs)) {
                        int start = *d->count;
                        for (int k = index; k < fcount; k++) {
                            QV_VAR_ATTR t;
                            attr_of(edt, fparams[k], &t);
                            strip_levels(&t, levels);
                            if (!bind(d, &t))
                                return 0;
                        }
                        for (int k = start; k < *d->count; k++) {
                            d->bindings[k].has_more = k == start;
                            d->bindings[k].tail_flag = k + 1 < *d->count;
                        }
                        // No parameters are left for the pack, so it is recorded as empty instead
                        // of staying unbound.
                        if (*d->count == start && !bind_empty_pack(d))
                            return 0;
                        return 1;
                    }
                    // The function has fewer parameters than the text writes. The parameter stays
                    // unbound and the match is not refused here.
                    if (index >= fcount)
                        return 1;
                    QV_VAR_ATTR t;
                    attr_of(edt, fparams[index], &t);
                    if (t.varStars < levels)
                        return 0;
                    strip_levels(&t, levels);
                    return bind(d, &t) ? 1 : 0;
                }
                // The type in front of a pointer to a data member: bind_declared_parameter checks
                // the `K::*` behind it and removes that level.
                if (groups == 0 && !f) {
                    int at = q;
                    return bind_declared_parameter(d, &at, arg) ? 1 : 0;
                }
                if (groups == 0 && f) {
                    /* The return type. */
                    QV_VAR_ATTR t;
                    // The function's record also describes its return type. The bits that belong
                    // to the function have to go first, or the binding would be taken for a
                    // function.
                    attr_of(edt, f, &t);
                    t.varState &= ~(QV_VSTATE_function | QV_VSTATE_elementptr |
                                    QV_VSTATE_func_const | QV_VSTATE_moreargs);
                    t.varArypos = 0;
                    int levels = stars_after(edt, d->text, q, d->end, NULL);
                    if (t.varStars < levels)
                        return 0;
                    strip_levels(&t, levels);
                    return bind(d, &t) ? 1 : 0;
                }
            }
            p = next_at(edt, d->text, q, d->end, &c);
            continue;
        }
        p = next_at(edt, d->text, p + cls_token_size((unsigned char *)d->text, p, d->end), d->end, &c);
    }
    // The text does not mention the parameter where it can be bound. That counts as a match, and
    // the deduced counter tells the caller that nothing was bound.
    return 1;
}

static int walk_template_id_text(DEDUCE *d, int form, ARGDATA *inst, int instCount);

/* The template-id form: `N<...>` against a class (or a base) instance. */
static int walk_template_id_form(DEDUCE *d, int form, QV_VAR_ATTR *arg)
{
    QVPP *edt = d->edt;
    ARGDATA *inst = NULL;
    int instCount = 0;
    if (arg->varType == QV_VAR_block) {
        /* A braced list for initializer_list<...>: its one element type
         * stands for the instance's argument. */
        QV_VAR_ATTR elem;
        // The form is taken from the text again, because a braced list needs the template's name
        // id.
        form = text_form(edt, d->text, d->end);
        if (form <= 0 || !braced_list_element_type(edt, form, arg, &elem))
            return 0;
        inst = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
        if (!inst)
            return 0;
        // One record is enough to clear, since instCount tells the walk to look at no other.
        memset(inst, 0, sizeof(ARGDATA));
        inst[0].atrv = elem;
        instCount = 1;
        // Ownership of inst passes to the called function, which frees it on its single way out.
        return walk_template_id_text(d, form, inst, instCount);
    }
    int cls = argument_class(edt, arg);
    if (!cls)
        return 0;
    int it = instance_template(edt, cls);
    // A constructor template has no class template name to compare, so the argument's class is
    // taken without the name check and without a search among its bases.
    int constructorTemplate = QV_PARA_NAME(edt, d->templ) == QV_KEYW_CONSTRUCTOR;
    if (!constructorTemplate && (!it || template_name(edt, it) != form)) {
        // The name before `<` is the parameter itself, so the template is bound rather than one of
        // its arguments.
        if (form == d->name) {
            /* A template template parameter P<...>: P is A's template. */
            if (!it)
                return 0;
            QV_VAR_ATTR t;
            memset(&t, 0, sizeof t);
            t.varType = t.varBaseType = QV_VAR_template;
            t.varStructpos = it;
            return bind(d, &t) ? 1 : 0;
        }
        // A class derived from `N<int>` matches `N<T>` through that base. From here on the base
        // stands for the argument.
        int base = cls, rec = 0;
        if (!find_base_instance_of_template(edt, &base, form, &rec))
            return 0;
        cls = cls_class_of(edt, rec) ? cls_class_of(edt, rec) : rec;
        if (!instance_template(edt, cls))
            return 0;
        // Comes to 1, so a match through a base ranks just behind a direct one with the same
        // bindings.
        if (d->cost)
            *d->cost += DEDUCE_BASE_COST - 9;
    }
    inst = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    if (!inst)
        return 0;
    // The template name is passed as 0 because the right class has already been chosen above.
    if (get_instance_arguments(edt, d->templ, inst, &instCount, cls, 0, NULL) != 0) {
        free(inst);
        return 0;
    }
    return walk_template_id_text(d, form, inst, instCount);
}

/* The text's `N<...>` against the instance arguments; frees inst. */
static int walk_template_id_text(DEDUCE *d, int form, ARGDATA *inst, int instCount)
{
    QVPP *edt = d->edt;
    unsigned char c = 0;
    int result = 1;
    int p = next_at(edt, d->text, 0, d->end, &c);
    while (p < d->end && c) {
        if (is_name_byte(c)) {
            int id = token_id(edt, d->text, p, d->end);
            int q = p + cls_token_size((unsigned char *)d->text, p, d->end);
            int r = next_at(edt, d->text, q, d->end, &c);
            // Names in front of the template-id, such as qualifiers or a namespace, are passed
            // over until the expected template is met with its `<`.
            if (c == '<' && id == form) {
                int pos = r;
                int tr = template_id(d, &pos, inst, instCount);
                // Result 0 means the parameter was not found among the arguments, which still
                // counts as a match; just a real mismatch fails.
                if (tr == 2)
                    result = 0;
                break;
            }
            p = r;
            continue;
        }
        p = next_at(edt, d->text, p + cls_token_size((unsigned char *)d->text, p, d->end), d->end, &c);
    }
    free(inst);
    return result;
}

/* The plain and array forms. */
static int walk_plain_form(DEDUCE *d, int form, QV_VAR_ATTR *arg)
{
    QVPP *edt = d->edt;
    unsigned char c = 0;
    int p = next_at(edt, d->text, 0, d->end, &c);
    int dim = 0;
    int failed = 0;
    while (p < d->end && c && !failed) {
        if (c == '[') {
            // Each bracket stands for the next dimension: in `[N][M]`, N is tried against
            // dimension 0 and M against dimension 1.
            p = array_bound(d, p, arg, dim++, &failed);
            // The parameter was the bound, so the rest of the text has nothing to add.
            if (*d->deduced)
                return failed ? 0 : 1;
            p = next_at(edt, d->text, p, d->end, &c);
            continue;
        }
        if (is_name_byte(c)) {
            int id = token_id(edt, d->text, p, d->end);
            int q = p + cls_token_size((unsigned char *)d->text, p, d->end);
            if (id == d->name) {
                // Stars and brackets alone cannot describe functions and member pointers, so these
                // go to the routine that knows their declarators.
                if (arg->varState & (QV_VSTATE_elementptr | QV_VSTATE_function)) {
                    int pos = q;
                    return bind_declared_parameter(d, &pos, arg) ? 1 : 0;
                }
                int r = bind_whole(d, q, arg, form);
                return r > 0 ? 1 : 0;
            }
            p = next_at(edt, d->text, q, d->end, &c);
            continue;
        }
        p = next_at(edt, d->text, p + cls_token_size((unsigned char *)d->text, p, d->end), d->end, &c);
    }
    return failed ? 0 : 1;
}

// Sends the text to the walker for its form. All walkers answer 1 for a match, with or without a
// binding, and 0 for a refusal.
static int walk(DEDUCE *d, int form, QV_VAR_ATTR *arg)
{
    // Nested template-ids come back here through pair_text, which hands the raised depth on, so
    // the recursion ends even for deeply nested patterns.
    if (d->depth > DEDUCE_MAX_DEPTH)
        return 0;
    d->depth++;
    int r;
    if (form > 0)
        r = walk_template_id_form(d, form, arg);
    else if (form == FORM_FUNCTION)
        r = walk_function_form(d, arg);
    else
        r = walk_plain_form(d, form, arg);
    d->depth--;
    return r;
}

// Walks a nested text against one instance argument. The copy keeps the outer text and position
// intact, while the shared counters let template_id see whether something was bound.
static int pair_text(DEDUCE *d, const unsigned char *text, int length, QV_VAR_ATTR *arg)
{
    DEDUCE inner = *d;
    inner.text = text;
    inner.end = length;
    int savedLine = d->edt->lineNo;
    int r = walk(&inner, text_form(d->edt, text, length), arg);
    d->edt->lineNo = savedLine;
    return r;
}

// Deduces one parameter from one argument. A result of 1 means the pair does not contradict, and
// *deduced tells how many bindings came of it. With text null, position is a record whose
// declaration text was kept; otherwise it is an offset into text.
int deduce_from_pair(QVPP *edt, const unsigned char *text, int paramIndex, int templateRecord,
                     int position, int end, QV_VAR_ATTR *arg, ARGDATA *bindings, int *bindingCount,
                     int *deduced, int *cost)
{
    if (!arg || !bindings || !bindingCount || !cls_record_ok(edt, templateRecord))
        return 0;
    int local = 0;
    // The walkers need a counter even when the caller does not ask for one.
    if (!deduced)
        deduced = &local;
    *deduced = 0;
    DEDUCE d;
    memset(&d, 0, sizeof d);
    d.edt = edt;
    d.templ = templateRecord;
    d.paramIndex = paramIndex;
    d.param = template_param_record(edt, templateRecord, paramIndex);
    if (!d.param)
        return 0;
    d.name = QV_PARA_NAME(edt, d.param);
    d.bindings = bindings;
    d.count = bindingCount;
    d.deduced = deduced;
    d.cost = cost;
    int form;
    if (!text) {
        if (!cls_record_ok(edt, position))
            return 0;
        int row = cls_struct(edt, position);
        // Without a kept text there is nothing to compare, so the pair is accepted unbound.
        if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer[row].buf)
            return 1;
        d.text = edt->template_srcPointer[row].buf;
        d.end = edt->template_srcPointer[row].len;
        // The record holds the form found earlier. A positive value without the flag is not relied
        // on and is worked out again from the text.
        form = GET_PARA_VALUE(edt, position);
        if (form > 0 && !IS_PARA_STATE(edt, position, 0x10000000u))
            form = text_form(edt, d.text, d.end);
    } else {
        // The text is shifted so that the walk starts at offset 0, and the length shrinks by the
        // same amount: position 10 and end 30 give a length of 20. A negative position counts as
        // 0.
        d.text = text + (position > 0 ? position : 0);
        d.end = end - (position > 0 ? position : 0);
        form = text_form(edt, d.text, d.end);
    }
    // Reading kept text can move the current line and file, which must still point at the call
    // when the caller goes on.
    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    int r = walk(&d, form, arg);
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    return r;
}

/* ------------------------------------------------------------------------
 * compare_argument_type
 */
int compare_argument_type(QVPP *edt, ARGDATA *templateArg, QV_VAR_ATTR *value, int *cost)
{
    // The result is 0 when the value fits the template argument and 1 when it does not. The cost
    // grows just for inexact fits, so an exact one leaves it unchanged.
    QV_VAR_ATTR *T = &templateArg->atrv;
    QV_VAR_ATTR *V = value;
    int tClass = cls_is_class_kind(T->varBaseType), vClass = cls_is_class_kind(V->varBaseType);
    int tLevels = T->varStars, vLevels = V->varStars;
    unsigned int refs = QV_VSTATE_refvar | QV_VSTATE_2refvar;
    // Two class kinds may differ here, since the classes themselves are compared further down.
    if (T->varBaseType != V->varBaseType && !(tClass && vClass)) {
        /* A logical value stands for a pointer. */
        if (tLevels > 0 && V->varStructpos == QV_VTYPE_bool) {
            if (cost)
                *cost += DEDUCE_BASE_COST;
            return 0;
        }
        return 1;
    }
    if ((T->varState & 0x30000u) != (V->varState & 0x30000u))
        return 1;
    if (T->varBaseType == QV_VAR_func && (T->varState & QV_VSTATE_function)) {
        // Function types are equal when they share one function-type record.
        if (T->varFuncpos != V->varFuncpos)
            return 1;
    }
    if (tLevels != vLevels) {
        // Levels may differ by one when exactly one side is a reference and that side has the
        // extra level. int& with 1 level fits int with 0, while int* against int is refused.
        int tr = (T->varState & refs) != 0, vr = (V->varState & refs) != 0;
        if (!(tr != vr && (tLevels - vLevels == 1 || vLevels - tLevels == 1) &&
              ((tr && tLevels == vLevels + 1) || (vr && vLevels == tLevels + 1))))
            return 1;
    }
    if (tClass) {
        int tc = cls_class_of(edt, T->varStructpos), vc = cls_class_of(edt, V->varStructpos);
        // A position that does not resolve to a class is compared as it stands.
        if (!tc)
            tc = T->varStructpos;
        if (!vc)
            vc = V->varStructpos;
        if (tc != vc) {
            if (!cls_record_ok(edt, tc) || !cls_record_ok(edt, vc))
                return 1;
            // The class is completed before the base search, which then runs from the value's
            // class up to it: a derived value fits a base argument, not the other way round.
            tc = complete_class_type(edt, tc);
            if (!has_base_path(edt, vc, tc, NULL))
                return 1;
            if (cost)
                *cost += DEDUCE_BASE_COST;
        }
        return 0;
    }
    if (T->varStructpos > 0 || V->varStructpos > 0) {
        /* Enumerations: the same one. */
        if (T->varStructpos != V->varStructpos && T->varBaseType <= QV_VAR_uint64)
            return 1;
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * deduce_from_pattern
 */
void deduce_from_pattern(QVPP *edt, const unsigned char *text, int *pos, int end, QV_VAR_ATTR *type,
                         int templateRecord, ARGDATA *bindings, int *bindingCount, int paramName,
                         int *deduced)
{
    if (!text || !pos || !type || !bindings || !bindingCount)
        return;
    int savedLine = edt->lineNo;
    int n = QV_VAR_FIELD(edt, templateRecord, VAR_TypeNumPos, unsigned char);
    int index = -1;
    // The caller knows the parameter by name, while the walkers also need its index.
    for (int i = 0; i < n; i++) {
        int pr = template_param_record(edt, templateRecord, i);
        if (pr && QV_PARA_NAME(edt, pr) == paramName)
            index = i;
    }
    if (index < 0)
        return;
    DEDUCE d;
    memset(&d, 0, sizeof d);
    d.edt = edt;
    d.templ = templateRecord;
    d.paramIndex = index;
    d.param = template_param_record(edt, templateRecord, index);
    d.name = paramName;
    d.bindings = bindings;
    d.count = bindingCount;
    int localDeduced = 0;
    d.deduced = deduced ? deduced : &localDeduced;
    d.text = text;
    d.end = end;
    // A copy, because qualifiers matched by the pattern are taken off below.
    QV_VAR_ATTR t = *type;
    unsigned char c = 0;
    int p = next_at(edt, text, *pos, end, &c);
    int last = -1;
    // Reads the leading names of the pattern: qualifiers, the parameter or a template-id. The
    // first token that is none of these ends the loop, and *pos is left on it.
    while (p < end && is_name_byte(c)) {
        int id = token_id(edt, text, p, end);
        int q = p + cls_token_size((unsigned char *)text, p, end);
        unsigned char c2 = 0;
        int r = next_at(edt, text, q, end, &c2);
        if (c2 == '<' && !cls_is_keyword(id) && argument_class(edt, &t)) {
            /* A template-id return type against a class instance. */
            d.text = text + p;
            // text now starts at the template-id, so the end has to be made relative to the same
            // point.
            d.end = end - p;
            d.depth = 0;
            int r2 = r - p;
            (void)r2;
            walk_template_id_form(&d, id, &t);
            break;
        }
        if (id == QV_KEYWORD_inline) {
        } else if (id == QV_KEYWORD_const) {
            // A const in the pattern absorbs the const of the type, so `const T` against const int
            // binds T to int.
            t.varConst = 0;
        } else if (id == QV_KEYWORD_volatile) {
            t.varState &= ~QV_VSTATE_volatile;
        } else if (id == paramName) {
            // The binding waits until the loop is over, so that a qualifier behind the name, as in
            // `T const`, is taken off as well.
            last = q;
        } else {
            break;
        }
        p = r;
        c = c2;
    }
    // A caller's counter is not cleared in this function, unlike in deduce_from_pair. A nonzero
    // value on entry keeps the plain binding from being made.
    if (last >= 0 && *d.deduced == 0) {
        d.text = text;
        d.end = end;
        bind_declared_parameter(&d, &last, &t);
    }
    *pos = p;
    edt->lineNo = savedLine;
}

/* ------------------------------------------------------------------------
 * Pack look-aheads of the call compiler
 */
int match_pack_expansion(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar)
{
    // Looks for `...` at the end of the current argument. On success *pos moves behind the dots;
    // without a match *pos is unchanged, so the line number is put back as well.
    int line = edt->lineNo;
    unsigned char c = 0;
    int p = *pos;
    for (;;) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end || c == 0)
            break;
        // Whole groups are skipped, so the comma in `f(a, b)...` does not end the search.
        if (c == '(' || c == '[' || c == '{') {
            p = cls_skip_group(edt, tokens, p, end);
            continue;
        }
        if (c == ',' || c == ')' || c == ';')
            break;
        if (c == '.') {
            // The bound is tested before the two following bytes are read. A dot that does not
            // begin `...` ends the scan without a match.
            if (p + 2 < end && tokens[p + 1] == '.' && tokens[p + 2] == '.') {
                *pos = p + 3;
                if (nextChar) {
                    // The byte behind the dots is just peeked at, and stays 0 when nothing
                    // follows.
                    unsigned char n = 0;
                    cls_peek(edt, tokens, *pos, end, &n);
                    *nextChar = n;
                }
                return 1;
            }
            break;
        }
        p += cls_token_size(tokens, p, end);
    }
    edt->lineNo = line;
    return 0;
}

// Tells whether the tokens at *pos read `<...>(...)...`, as behind the name in `f<T>(x)...`.
// Neither *pos nor the line number is changed, so the caller can go on to parse the call from the
// same place.
int is_pack_call_ahead(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    int line = edt->lineNo;
    unsigned char c = 0;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    int r = 0;
    if (c == '<') {
        p = cls_skip_group(edt, tokens, p, end);
        p = cls_peek(edt, tokens, p, end, &c);
        if (c == '(') {
            p = cls_skip_group(edt, tokens, p, end);
            p = cls_peek(edt, tokens, p, end, &c);
            // r becomes 1 just here, after both groups were found, with the length tested before
            // the last two dots are read.
            r = c == '.' && p + 2 < end && tokens[p + 1] == '.' && tokens[p + 2] == '.';
        }
    }
    edt->lineNo = line;
    return r;
}
