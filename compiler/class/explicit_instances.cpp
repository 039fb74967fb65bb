/* explicit_instances.cpp - explicit specializations (`template<>`) and
 * explicit instantiations (`template` + declaration) of class and function
 * templates.
 *
 * Neither makes a template of its own: the work goes back to the statement
 * compiler. For a class the position is left behind the class key, and the
 * class specifier, told the template, defines or instantiates the class
 * under the instance name (read_specialization_head). For a function the
 * declaration's name (with its explicit argument list) is overwritten in
 * the pre-code by one name token of the instance, and class_func_parapos /
 * class_func_name tell the function declarator which template's instance
 * the declaration completes.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"

// LOC_SPECIALIZED marks the error for a name that is no class template or lacks its argument list.
// LOC_MEMORY is shared by the three functions here that allocate argument arrays.
enum {
    LOC_SPECIALIZED = 34121,
    LOC_MEMORY = 34122
};

/* Parameter types an explicit function form can name. */
#define EXPLICIT_PARAM_MAX  64

// A name may stand in the pre-code as a name id or as a reference to a record. Both tokens take
// five bytes, which the steps of 5 below rely on.
static int is_name_token(unsigned char c)
{
    return c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
}

static int is_template(QVPP *edt, int rec)
{
    // The kind is read only after the record has been accepted, so callers can pass a lookup
    // result without checking it first.
    return cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_template;
}

/* ------------------------------------------------------------------------
 * Classes
 */
static int explicit_class(QVPP *edt, unsigned char *tokens, int *pos, int end, int kind,
                          int keyword, int *nameOut, int *kindOut, int *templateOut)
{
    unsigned char c;
    // start is the class key. It is kept because a member of an instance has to be compiled again
    // from there, while an accepted class resumes right behind the key.
    int start = *pos;
    int p = cls_next(edt, tokens, start + 5, end, &c);
    int behindKey = start + 5;
    int nameId = is_name_token(c) ? template_token_name(edt, tokens, p, end) : QV_KEYW_noName;
    // A missing, reserved or non-positive name ends the attempt. The whole declaration is skipped
    // so that its body is not read as statements.
    if (!is_name_token(c) || cls_is_keyword(nameId) || nameId >= QV_INNER_BASE || nameId <= 0) {
        QV_compile_err(2332, edt, nameId, 0, 0, 0, QV_LINE_ERR);
        *pos = cls_skip_declaration(edt, tokens, p, end);
        return 0;
    }
    int rec = 0;
    int q = cls_peek(edt, tokens, p + 5, end, &c);
    // For `N::Vec<int>` the qualified name is resolved as a whole and the token behind it is
    // peeked at again, so that c holds the `<` tested below. An unresolved name leaves rec at 0
    // and ends in the 2913 error.
    if (cls_is_scope(tokens, q, end)) {
        int s = p;
        unsigned char nc = 0;
        int r = resolve_qualified_name(edt, tokens, &s, end, &nc, QNAME_NO_INSTANCE, 0);
        if (r > 0) {
            rec = r;
            q = cls_peek(edt, tokens, s, end, &c);
        }
    } else {
        rec = template_lookup(edt, nameId, QV_SEARCH_ALL, 0);
    }
    int count = 0;
    // The lookup may give a specialization, so the work continues with the primary template of its
    // chain.
    int primary = is_template(edt, rec) ? find_primary_template(edt, rec, &count) : 0;
    if (!primary || c != '<') {
        QV_compile_err(2913, edt, QV_KEYW_hasName_noDef, nameId, LOC_SPECIALIZED, 0, QV_LINE_ERR);
        *pos = cls_skip_declaration(edt, tokens, q, end);
        return 0;
    }
    // A `::` behind the argument list, as in `A<int>::B`, means a member of the instance and not
    // the class itself. compile_member_definition then takes over from the class key, and its
    // position and result are passed on.
    int g = cls_skip_group(edt, tokens, q, end);
    int r = cls_peek(edt, tokens, g, end, &c);
    if (cls_is_scope(tokens, r, end)) {
        int mp = start;
        int ok = compile_member_definition(edt, tokens, &mp, end, start, 0, 0, kind, 0);
        *pos = mp;
        return ok;
    }
    ARGDATA *args = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
    if (!args) {
        QV_compile_err(1111, edt, LOC_MEMORY, 0, 0, 0, QV_LINE_ERR);
        *pos = cls_skip_declaration(edt, tokens, q, end);
        return 0;
    }
    // The arguments are parsed here only to check the head. The class specifier reads them again
    // through read_specialization_head, so the array is freed, the line restored and the position
    // set back behind the class key.
    int line = edt->lineNo;
    int ap = q;
    int n = parse_template_args(edt, tokens, &ap, end, args, QV_TMP_PARA_NUM, primary, 0, 0, primary,
                                NULL);
    // A negative n means the list could not be parsed, and the head check is then not reached.
    int ok = n >= 0 && check_partial_specialization_head(edt, tokens, rec, primary, args, n, 0, 0);
    free(args);
    edt->lineNo = line;
    if (!ok) {
        *pos = cls_skip_declaration(edt, tokens, ap, end);
        return 0;
    }
    *pos = behindKey;
    // These three outputs are written only on success: the class key, -1 as the kind and the
    // primary template the class specifier is to work with. A caller may pass null for those it
    // does not need.
    if (nameOut) *nameOut = keyword;
    if (kindOut) *kindOut = -1;
    if (templateOut) *templateOut = primary;
    return 1;
}

// Reads the argument list at *pos and returns the name of the instance it selects. On failure the
// result is 0 and *pos has not moved; *found, when wanted, is then 0 as well.
int read_specialization_head(QVPP *edt, unsigned char *tokens, int *pos, int end,
                             int templateRecord, int *found)
{
    // Cleared first, so that each early return below leaves a defined value.
    if (found)
        *found = 0;
    int primary = find_primary_template(edt, templateRecord, NULL);
    if (!primary)
        return 0;
    ARGDATA *args = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
    if (!args) {
        QV_compile_err(1111, edt, LOC_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int p = *pos;
    int n = parse_template_args(edt, tokens, &p, end, args, QV_TMP_PARA_NUM, primary, 0, 0, primary,
                                NULL);
    int name = 0;
    if (n >= 0) {
        int shortName = 0;
        // The name is built from the primary's own name, the arguments and the enclosing record,
        // not from the specialization found, so a definition and later uses with the same
        // arguments meet under one name.
        name = make_instance_name(edt, QV_PARA_NAME(edt, primary), args, n,
                                  QV_VAR_FIELD(edt, primary, VAR_STRUCTParentpos, int), &shortName, 0,
                                  NULL, 0);
    }
    free(args);
    if (name <= 0)
        return 0;
    *pos = p;
    // Lets the caller see whether a record under the instance name exists already.
    if (found) {
        int rec = template_lookup(edt, name, QV_SEARCH_ALL, 0);
        *found = rec;
    }
    return name;
}

/* ------------------------------------------------------------------------
 * Functions
 */
/* The attribute of a type at *p, evaluated silently, with its pointer
 * operators; 0 when what stands there is no type. */
static int read_type(QVPP *edt, unsigned char *tokens, int *p, int end, QV_VAR_ATTR *attr)
{
    memset(attr, 0, sizeof *attr);
    // The reading is a trial, so messages are held down by raising nowr_warn to at least 2. Both
    // saved values are put back afterwards, or a failed trial would count as an error on the line.
    int warn = edt->nowr_warn, errors = edt->lineErr;
    if (edt->nowr_warn < 2)
        edt->nowr_warn = 2;
    int q = *p;
    QV_compile_get_const_var(edt, tokens, &q, end, attr, 0);
    edt->nowr_warn = warn;
    edt->lineErr = errors;
    // A value expression, or no progress at all, is no type. *p is then left alone and the caller
    // can decide what else stands there.
    if (attr->varType != QV_VAR_typedef || q <= *p)
        return 0;
    unsigned char nc = 0;
    // The pointer operators are read separately, so for `int **` attr gets its two levels here.
    // Only after them does *p move.
    q = parse_ptr_operators(edt, tokens, q, end, attr, &nc, PTROPS_NO_LIST, 0);
    *p = q;
    return 1;
}

/* A parameter attribute as the overload resolution wants it. */
static void as_parameter(QV_VAR_ATTR *attr)
{
    // A type is turned into the description of a value of that type: `int` becomes kind int, and
    // `int *` becomes QV_VAR_address with its levels kept.
    if (attr->varType == QV_VAR_typedef)
        attr->varType = attr->varStars ? QV_VAR_address : attr->varBaseType;
}

/* Position of the `,` or `)` that ends the parameter at p. */
static int parameter_end(QVPP *edt, unsigned char *t, int p, int end)
{
    unsigned char c;
    for (int guard = 0; guard < 100000 && p < end; guard++) {
        p = cls_next(edt, t, p, end, &c);
        if (p >= end || c == ',' || c == ')')
            return p;
        // Nested groups are skipped as one, so the comma in `Pair<int, char>` or in a default
        // value `f(1, 2)` does not end the parameter.
        if (c == '(' || c == '[' || c == '<' || c == '{')
            p = cls_skip_group(edt, t, p, end);
        else
            p += cls_token_size(t, p, end);
    }
    // Reached when no terminator was found. The caller takes end as an unfinished list.
    return end;
}

/* The function template of a chain with count function parameters; the
 * first function template when none has that many. */
static int chain_template(QVPP *edt, int rec, int count)
{
    int first = 0;
    for (int r = rec, guard = 0; cls_record_ok(edt, r) && guard < 100000; guard++) {
        if (cls_kind(edt, r) == QV_VAR_template &&
            QV_VAR_FIELD(edt, r, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC) {
            // A template's extra data holds its template parameters first and the function
            // parameters behind them, in records of one size. `template<class T, class U> void
            // f(T, U, int)` has five records, of which two are its own, so fn is 3.
            int own = QV_VAR_FIELD(edt, r, VAR_TypeNumPos, unsigned char) * TEMP_PARAM_RECORD_SIZE;
            int fn = (EXDATlen(edt, r) - own) / TEMP_PARAM_RECORD_SIZE;
            // With a count of -1 nothing matches, so the caller simply gets the first function
            // template of the chain.
            if (fn == count)
                return r;
            if (!first)
                first = r;
        }
        int n = QV_VAR_FIELD(edt, r, VAR_LastPos, int);
        // The last record of a chain may link to itself. The guard bounds the walk should the
        // links form a longer loop.
        if (n == r)
            break;
        r = n;
    }
    return first;
}

/* 1 when each function parameter written as a template parameter with
 * pointer levels (`T*`) has, with its binding, the pointer levels of the
 * declared type. */
static int bindings_fit(QVPP *edt, int tmpl, ARGDATA *bindings, int count, QV_VAR_ATTR *declared,
                        int declaredCount)
{
    int own = QV_VAR_FIELD(edt, tmpl, VAR_TypeNumPos, unsigned char);
    // The function parameters start behind the record head and the template's own parameters. m
    // counts them from there, in step with declared.
    int first = tmpl + VAR_HEAD_SIZE + own * TEMP_PARAM_RECORD_SIZE;
    int fn = (EXDATlen(edt, tmpl) - own * TEMP_PARAM_RECORD_SIZE) / TEMP_PARAM_RECORD_SIZE;
    for (int m = 0; m < fn && m < declaredCount; m++) {
        int fp = first + m * TEMP_PARAM_RECORD_SIZE;
        // Only parameters that name a template parameter depend on a binding; the others are not
        // compared here.
        if (cls_kind(edt, fp) != QV_VAR_mac)
            continue;
        int index = QV_VAR_FIELD(edt, fp, VAR_LastPos, unsigned char);
        // The parameter refers to a template parameter that got no binding, so this template can't
        // produce the declaration.
        if (index >= count)
            return 0;
        // The written levels and those of the bound type add up. For `T*` with T bound to `int`
        // that is 1 + 0, which fits a declared `int *`. With T bound to `int *` it would be 2 and
        // the template is passed over.
        int stars = cls_stars(edt, fp) + bindings[index].atrv.varStars;
        if (stars != declared[m].varStars)
            return 0;
    }
    return 1;
}

// Finds the instance that a declaration stands for and prepares the tokens for the function
// declarator. Except for a member of a class template instance it returns 1 with *pos at the
// start, even when no instance was found; class_func_name and class_func_parapos are then not set
// here.
static int explicit_function(QVPP *edt, unsigned char *tokens, int *pos, int end, int kind)
{
    unsigned char c;
    int start = *pos;
    // Scanning ahead moves the line and the file number. Both are restored on the way out, because
    // the declarator reads the same tokens again.
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    // Slot 0 takes the return type and the parameters follow from slot 1, hence the extra element.
    // Deduction gets the whole array, overload resolution only the part from slot 1.
    QV_VAR_ATTR *attrs = (QV_VAR_ATTR *)calloc(EXPLICIT_PARAM_MAX + 1, sizeof(QV_VAR_ATTR));
    ARGDATA *bindings = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
    ARGDATA *explicitArgs = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
    if (!attrs || !bindings || !explicitArgs) {
        QV_compile_err(1111, edt, LOC_MEMORY, 0, 0, 0, QV_LINE_ERR);
        goto done;
    }
    {
        int p = start;
        /* Leading words that are not part of the type. */
        for (int guard = 0; guard < 16; guard++) {
            int q = cls_next(edt, tokens, p, end, &c);
            int id = cls_token_id(edt, tokens, q, end);
            if (id == QV_KEYWORD_inline || id == QV_KEYWORD_static || id == QV_KEYWORD_extern)
                p = q + 5;
            else
                break;
        }
        if (!read_type(edt, tokens, &p, end, &attrs[0]))
            goto done;
        /* The (qualified) name. */
        int q = cls_next(edt, tokens, p, end, &c);
        // A first name with an argument list is ambiguous: `Vec<int>::size` is a member of a class
        // instance, while `max<int>(` is a function template. Only a class template followed by
        // `::` takes this branch.
        if (is_name_token(c)) {
            /* `Name<args>::member` of a class template: a member of the
             * instance, kept as a member-definition row. */
            int r = cls_peek(edt, tokens, q + 5, end, &c);
            int tmpl = c == '<' ? template_lookup(edt, template_token_name(edt, tokens, q, end), QV_SEARCH_ALL, 0) : 0;
            if (is_template(edt, tmpl) &&
                QV_VAR_FIELD(edt, tmpl, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS) {
                int g = cls_skip_group(edt, tokens, r, end);
                int s = cls_peek(edt, tokens, g, end, &c);
                if (cls_is_scope(tokens, s, end)) {
                    // This exit does not pass through done, so the arrays are freed and the line
                    // and file restored here, before the declaration is compiled from its start.
                    free(attrs);
                    free(bindings);
                    free(explicitArgs);
                    edt->lineNo = line;
                    edt->qv_headCurrentNo = file;
                    int mp = start;
                    int ok = compile_member_definition(edt, tokens, &mp, end, start, 0, 0, kind, 1);
                    *pos = mp;
                    return ok;
                }
            }
            // The peeks above have overwritten c, which the loop below expects to describe the
            // first name token.
            q = cls_next(edt, tokens, p, end, &c);
        }
        // nameStart stays at the first component and namePos ends at the last one. They differ
        // exactly when the name is qualified, which the later steps test.
        int nameStart = q, namePos = -1, nameId = 0;
        for (int guard = 0; guard < 64; guard++) {
            if (!is_name_token(c))
                break;
            int id = cls_token_id(edt, tokens, q, end);
            // An operator name covers several tokens, so parse_operator_name finds its end and q
            // continues behind it.
            if (id == QV_KEYWORD_operator) {
                namePos = q;
                int r = q + 5;
                nameId = parse_operator_name(edt, tokens, &r, end, 1, &c, OPNAME_SKIP_TEMPLATE);
                q = r;
                break;
            }
            int r = cls_next(edt, tokens, q + 5, end, &c);
            // Each `::` takes two bytes. For `A::B::f` the loop passes A and B and stops at f, the
            // first component without a scope behind it.
            if (cls_is_scope(tokens, r, end)) {
                q = cls_next(edt, tokens, r + 2, end, &c);
                continue;
            }
            namePos = q;
            nameId = template_token_name(edt, tokens, q, end);
            q = r;
            break;
        }
        if (namePos < 0 || nameId <= 0)
            goto done;
        int rec;
        if (namePos != nameStart) {
            int s = nameStart;
            unsigned char nc = 0;
            rec = resolve_qualified_name(edt, tokens, &s, end, &nc, QNAME_NO_INSTANCE, 0);
            if (rec < 0)
                rec = 0;
        } else {
            rec = template_lookup(edt, nameId, QV_SEARCH_ALL, 0);
        }
        int spanEnd = q;
        int ne = 0;
        cls_peek(edt, tokens, q, end, &c);
        if (c == '<') {
            int ap = cls_next(edt, tokens, q, end, &c);
            // The parameters have not been counted yet, so any function template of the chain
            // serves to read the explicit arguments against.
            int tmpl = chain_template(edt, rec, -1);
            ne = parse_template_args(edt, tokens, &ap, end, explicitArgs, QV_TMP_PARA_NUM, 0, 0, 0,
                                     tmpl, NULL);
            // The span to be replaced has to include the argument list, since the instance name
            // already stands for it.
            spanEnd = ap;
            q = ap;
        }
        int open = cls_next(edt, tokens, q, end, &c);
        if (c != '(' || !cls_record_ok(edt, rec))
            goto done;
        /* The parameter types. */
        int count = 0;
        int r = open + 1;
        int stopped = 0;
        int v = cls_next(edt, tokens, r, end, &c);
        if (c == ')') {
            // Both `()` and `(void)` mean no parameters. A `void` followed by anything else, such
            // as `void *`, goes through the loop as a normal type.
            stopped = 1;
        } else if (cls_token_id(edt, tokens, v, end) == QV_KEYWORD_void &&
                   (cls_peek(edt, tokens, v + 5, end, &c), c == ')')) {
            stopped = 1;
        } else {
            // At most 64 types are read. With more of them, or with something that is no type,
            // stopped remains 0 and the declaration is left as it is.
            for (int guard = 0; guard < EXPLICIT_PARAM_MAX; guard++) {
                int s = r;
                if (!read_type(edt, tokens, &s, end, &attrs[1 + count]))
                    break;
                as_parameter(&attrs[1 + count]);
                count++;
                // Reading the type stops before the parameter's name and default value, which are
                // skipped here because only the types select the template.
                int e = parameter_end(edt, tokens, s, end);
                if (e >= end)
                    break;
                if (tokens[e] == ')') {
                    stopped = 1;
                    break;
                }
                r = e + 1;
            }
        }
        if (!stopped)
            goto done;
        // Falls back to the first function template if none has this many parameters; 0 means the
        // chain holds no function template at all.
        int tmpl = chain_template(edt, rec, count);
        if (!tmpl)
            goto done;
        if (kind == 2) {
            /* An instantiation: the chain's best function for these types
             * (an existing instance, or one made now). */
            int cost = 0;
            int found = resolve_overload(edt, NULL, attrs + 1, count, tmpl, 0, OVL_MODE_SILENT, &cost,
                                         NULL, NULL, NULL, 0);
            // Only a function made from a template counts. It is marked, and its own template
            // replaces the one chosen by count, because several templates in the chain may have
            // the same number of parameters.
            if (cls_record_ok(edt, found) && IS_PARA_STATE(edt, found, QV_VSTATE_func_from_temp)) {
                SET_PARA_STATE(edt, found, QV_VSTATE_temp_func);
                int from = QV_VAR_FIELD(edt, found, VAR_tempFuncpos, int);
                if (is_template(edt, from))
                    tmpl = from;
            }
        }
        int nb = -1;
        if (kind == 1) {
            /* Of the chain's templates with as many function parameters,
             * the first whose parameters all follow from the declared
             * types. */
            for (int r = rec, guard = 0; cls_record_ok(edt, r) && guard < 100000; guard++) {
                if (is_template(edt, r) &&
                    QV_VAR_FIELD(edt, r, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC) {
                    int own = QV_VAR_FIELD(edt, r, VAR_TypeNumPos, unsigned char);
                    int fn = (EXDATlen(edt, r) - own * TEMP_PARAM_RECORD_SIZE) / TEMP_PARAM_RECORD_SIZE;
                    if (fn == count) {
                        memset(bindings, 0, sizeof(ARGDATA) * QV_TMP_PARA_NUM);
                        // The return type takes part in the deduction, hence count + 1. The
                        // bindings are cleared before each try so that nothing remains from a
                        // template that did not fit.
                        int got = fill_template_arguments(edt, r, attrs, count + 1, bindings);
                        // Every template parameter needs a binding, and the pointer levels have to
                        // agree as well, before the search stops at this template.
                        if (got >= own && got > 0 && bindings_fit(edt, r, bindings, got, attrs + 1, count)) {
                            tmpl = r;
                            nb = got;
                            break;
                        }
                    }
                }
                int n = QV_VAR_FIELD(edt, r, VAR_LastPos, int);
                if (n == r)
                    break;
                r = n;
            }
        }
        // Reached for an instantiation, or when no template passed the test above. The template
        // already chosen by count or overload resolution is then used.
        if (nb < 0) {
            memset(bindings, 0, sizeof(ARGDATA) * QV_TMP_PARA_NUM);
            nb = fill_template_arguments(edt, tmpl, attrs, count + 1, bindings);
        }
        ARGDATA *use = bindings;
        // Explicit arguments are used only if deduction gives nothing. In `template<> void
        // f<int>()` no parameter or return type mentions T, so the `int` from the list forms the
        // instance with nb 1.
        if (nb <= 0 && ne > 0) {
            use = explicitArgs;
            nb = ne;
        }
        if (nb <= 0)
            goto done;
        int shortName = 0;
        int instance = make_instance_name(edt, QV_PARA_NAME(edt, tmpl), use, nb,
                                          QV_VAR_FIELD(edt, tmpl, VAR_STRUCTParentpos, int), &shortName,
                                          0, NULL, 1);
        if (instance <= 0)
            goto done;
        edt->class_func_name = instance;
        // The sign carries the form: negative for an instantiation, positive for a specialization.
        edt->class_func_parapos = kind == 2 ? -tmpl : tmpl;
        // The rewrite comes last, after the checks that can still give up. The line breaks inside
        // the span are handed over as well, so that lines behind it keep their numbers.
        replace_token_span(edt, tokens, namePos, spanEnd, instance,
                           template_newlines(tokens, namePos, spanEnd), 0);
        // This applies only to a template that is no class member and lies in a namespace. A class
        // qualifier stays in the tokens.
        if (namePos != nameStart && QV_VAR_FIELD(edt, tmpl, VAR_STRUCTParentpos, int) == 0 &&
            QV_get_nsID_pos(edt, tmpl) != 0) {
            /* A namespace qualifier: the instance name names the template's
             * namespace already, and the instance is declared under it. */
            template_blank_tokens(tokens, nameStart, namePos);
        }
    }
// Success and failure both end here. calloc may have failed for some of the arrays, which is no
// problem because free accepts null.
done:
    free(attrs);
    free(bindings);
    free(explicitArgs);
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    *pos = start;
    return 1;
}

// Picks the path by the first word. The class path answers through the three output pointers, the
// function path through class_func_name and class_func_parapos in edt, so a function leaves the
// outputs unwritten.
int compile_explicit_template(QVPP *edt, unsigned char *tokens, int *pos, int end, int kind,
                              int *nameOut, int *kindOut, int *templateOut)
{
    unsigned char c;
    int p = cls_next(edt, tokens, *pos, end, &c);
    *pos = p;
    int id = cls_token_id(edt, tokens, p, end);
    if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct || id == QV_KEYWORD_union)
        return explicit_class(edt, tokens, pos, end, kind, id, nameOut, kindOut, templateOut);
    return explicit_function(edt, tokens, pos, end, kind);
}
