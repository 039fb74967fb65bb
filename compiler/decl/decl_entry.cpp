/* decl_entry.cpp - compile_declaration_path and its default entry: every
 * statement start that is not a statement keyword.
 *
 * The statement loop has read the specifiers (specifier word, stars, const
 * levels, named type) and stands on the next token. The default entry
 * decides what the statement is:
 *   - a declaration: each declarator goes through the declarator parser
 *     (parenthesised declarators), declare_declarator (the record), the
 *     checks on the new record, its place (member offset, frame slot,
 *     argument slot or static data), a bit-field width, and the
 *     initialiser compiler, which also reads the `,` or `;` after it;
 *   - an expression statement, compiled from the statement's start;
 *   - one of the special forms (`...` of a parameter list, __if_exists,
 *     align(n), a namespace-qualified name, friend names).
 * After a `,` the specifiers are restored and the loop reads the pointer
 * prefix of the next declarator before it comes back here.
 *
 * Only the declaration path places objects, so an object is placed once:
 * a redeclaration that continues an earlier record keeps its place.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"
#include "compiler/expr/lookup_util.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/expr/pending.h"

// Decides what a statement start that is no statement keyword stands for, and carries it out.
// STATEMENT_STATE holds what the steps share: the pending specifiers, the cursor *st->pos, the
// running size and the mode. When the default entry meets a type name, it stores the type and
// returns STMT_NEXT, so that a later call finds the type given and reads the next name as a
// declarator. A declarator then passes through declare_named, which finds or makes its record,
// checks it, places it and has the initializer compiled. Placing comes before the initializer
// because that compiler is handed the object's position and size.
enum {
    LOC_EXPRESSION = 5101,
    LOC_FILE_EXPRESSION = 5102,
    LOC_BITFIELD_WIDTH = 5103,
    LOC_BITFIELD_KIND = 1,
    LOC_STORAGE = 5104,
    LOC_NO_DECLARATOR = 5105,
    LOC_DEFAULT_ARG = 5106,
    LOC_FUNCTION_CALL = 5107,
    LOC_TYPEDEF_REDEFINED = 508,
    LOC_NOT_CLASS = 5108,
    LOC_SPECIAL_MEMBER = 5109,
    LOC_MEMBER_RESULT_TYPE = 5110
};

// These three modes are the member lists. In them an object gets an offset inside the class
// instead of a frame slot, and the frame size handed to the declarator and initializer compilers
// is a dummy.
static int is_member_mode(int mode)
{
    return mode == STMT_MODE_STRUCT || mode == STMT_MODE_UNION || mode == STMT_MODE_CLASS;
}

// In these modes an object without `static` gets a frame slot. File, import, parameter, type-id
// and member modes fall outside, so a branch for "not code" has to expect all of those.
static int is_code_mode(int mode)
{
    return mode == STMT_MODE_FOR_INIT || mode == STMT_MODE_PAREN || mode == STMT_MODE_BLOCK ||
           mode == STMT_MODE_FUNCTION || mode == STMT_MODE_STATEMENT;
}

static int record_ok(QVPP *edt, int rec)
{
    return QV_record_fits(edt, rec);
}

/* `typename` is no type yet: the qualified name after it gives the type. */
static int type_pending(const STATEMENT_STATE *st)
{
    return (st->specLow & QV_SPEC_TYPE_BITS) || (st->specHigh & (QV_SPEC2_TYPE_BITS & ~QV_SPEC2_typename)) ||
           st->namedType;
}

/* The same, a pending `typename` aside: it announces the type named next. */
static int type_given(const STATEMENT_STATE *st)
{
    // Once this is nonzero, a type name met next is not taken as a type again. In `T T;` the first
    // T becomes the declaration's type and the second one is left to be the declarator's name.
    return (st->specLow & QV_SPEC_TYPE_BITS) || (st->specHigh & QV_SPEC2_TYPE_BITS & ~QV_SPEC2_typename) ||
           st->namedType;
}

static int anything_pending(const STATEMENT_STATE *st)
{
    // Wider than type_given: a storage word, a star or a const level alone is enough. So `static
    // x;` is handled as a declaration that lacks its type and not as an expression.
    return st->specLow || st->specHigh || st->starCount || st->constCount || st->namedType;
}

/* The class record behind a named type (the typedef's class), or 0. */
static int class_of_named(QVPP *edt, int named)
{
    if (!record_ok(edt, named))
        return 0;
    // structPos can also hold a type mark such as QV_VTYPE_bool instead of a record position, so
    // it is followed only when it is positive and fits the table. Otherwise the named record
    // stands for itself.
    VAR_HEAD *h = QV_var_head(edt, named);
    if (h->structPos > 0 && record_ok(edt, h->structPos))
        return h->structPos;
    return named;
}

/* A record that names a type: a typedef, a class or an enumeration, or a
 * class or alias template (a function template names no type). */
static int is_type_record(QVPP *edt, int rec)
{
    if (!record_ok(edt, rec))
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    return h->type == QV_VAR_typedef ||
           (h->type == QV_VAR_template &&
            QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) != TEMP_IS_FUNC);
}


// There are three results. An instance record or -1 (a list was there but gave no usable instance)
// comes with *pos set behind the argument list. With 0, no list was taken and *pos is left as it
// was, so callers preset it or use their own position.
int decl_template_instance_at(QVPP *edt, STATEMENT_STATE *st, int rec, int p, int *pos)
{
    if (!record_ok(edt, rec) || QV_var_head(edt, rec)->type != QV_VAR_template ||
        QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC)
        return 0;
    unsigned char c = 0;
    int q = decl_peek_token(edt, st->tokens, p, st->end, &c);
    // Operators of two characters lie in the tokens as two bytes, so `X << 1` and `X <= y` show a
    // `<` here as well. Both are turned away before an instance is attempted.
    if (c != '<' || decl_token_is(st->tokens, q, st->end, '<', '<') ||
        decl_token_is(st->tokens, q, st->end, '<', '='))
        return 0;
    // In this state no instance is made and the argument list stays unread. The callers then go on
    // with the template record itself, as they do when no list follows.
    if (template_arguments_state(edt, st->tokens, q, st->end) == TEMPLATE_ARGS_PARAMETER)
        return 0;
    int lt = decl_next_token(edt, st->tokens, p, st->end, &c);
    int ip = lt, value = 0;
    int inst = instantiate_template(edt, st->tokens, &ip, st->end, rec, &value, 0, 0);
    // When instantiation did not move the position, the list is skipped by hand. Without this a
    // caller recovering from -1 would start again at the `<` of the list that just failed.
    if (ip <= lt) {
        ip = lt;
        skip_template_argument_list(edt, st->tokens, &ip, st->end);
    }
    *pos = ip;
    // Two things count as failure: the mark in value, even when inst is a usable record, and an
    // inst that does not fit the table.
    if ((unsigned int)value == (unsigned int)QV_KEYW_hasName_noDef || !record_ok(edt, inst))
        return -1;
    return inst;
}

/* 1 when the class or alias template rec is followed at p by an argument
 * list and `::` (a qualified name through the instance). */
static int template_id_qualifies(QVPP *edt, STATEMENT_STATE *st, int rec, int p)
{
    if (QV_var_head(edt, rec)->type != QV_VAR_template ||
        QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC)
        return 0;
    // This is look-ahead only. The caller reads the same tokens again, so the line and file
    // counters are put back below; otherwise the marks inside the argument list would be counted
    // twice.
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    unsigned char c = 0;
    int q = decl_next_token(edt, st->tokens, p, st->end, &c);
    // Without a `<` the position is set to the end of the range, which makes the test for `::`
    // fail. The same happens when the group runs to the end of the tokens.
    int r = c == '<' ? cls_skip_group(edt, st->tokens, q, st->end) : st->end;
    int s = decl_peek_token(edt, st->tokens, r, st->end, &c);
    int scope = r < st->end && decl_token_is(st->tokens, s, st->end, ':', ':');
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return scope;
}

/* ------------------------------------------------------------------------
 * Expression statements
 */
static int expression_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char *t = st->tokens;
    // In a parameter list or a type-id no code is generated for an expression. The context is told
    // that the tokens are no parameters and the position goes back to the current token, so the
    // caller can read the same text in another way, for instance as an initializer.
    if (st->mode == STMT_MODE_PARAMS || st->mode == STMT_MODE_TYPE_ID) {
        if (st->context)
            st->context->not_parameters = 1;
        *st->pos = st->tokenPos;
        return STMT_END;
    }
    // An expression cannot stand at file scope or in a member list. A name is reported as an
    // unknown one, another token by its character. Bytes below QV_HEAD_BYTE_END are heads of coded
    // tokens and not characters, so `;` is put in the message for them.
    if (st->mode == STMT_MODE_FILE || st->mode == STMT_MODE_IMPORT || is_member_mode(st->mode)) {
        int name = decl_token_name_id(edt, t, st->tokenPos, st->end);
        if (name != QV_KEYW_noName)
            QV_compile_err(2501, edt, QV_KEYW_hasName_noDef, name, LOC_FILE_EXPRESSION, 0, QV_LINE_ERR);
        else
            QV_compile_err(2059, edt, 0, 0, t[st->tokenPos] >= QV_HEAD_BYTE_END ? t[st->tokenPos] : ';',
                           LOC_FILE_EXPRESSION, QV_LINE_ERR);
        // The position must move forward, or the same token would be reported again on the next
        // round. When the skip stays where it is, the length of the current token is added
        // instead.
        int q = decl_skip_to_statement_end(edt, t, st->tokenPos, st->end);
        if (q <= st->tokenPos)
            q = st->tokenPos + decl_token_length(t, st->tokenPos, st->end);
        *st->pos = q;
        return STMT_DONE;
    }
    // The loop may have read tokens before it came here, and they belong to the expression too.
    // Compilation therefore goes back to the start of the statement, and the line number goes back
    // with it so that messages name the right line.
    int p = st->stmtPos;
    edt->lineNo = st->stmtLine;
    QV_BUFFER *code = st->code;
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    unsigned char next = 0;
    unsigned char savedEffect = edt->has_no_effect;
    edt->has_no_effect = 1;
    // Remembers how many destructor entries exist before the expression, so that entries of
    // enclosing code stay untouched. With 3 entries here and 5 afterwards, the entries at index 3
    // and 4 are the ones this statement has to destroy.
    int temporaries = edt->localDestructormem.cnt;
    int kind = compile_comma_expression(edt, code, t, &p, st->end, &st->running, &a, &next, 0);
    edt->has_no_effect = savedEffect;
    if (kind != QV_EXPIS_noval) {
        // `f;` names a function without calling it. The value is then still a function, with no
        // pointer level of either kind, and 4551 is reported. A pointer to a function has a star
        // level or the address kind and passes.
        if ((a.varState & QV_VSTATE_function) && a.varStars == 0 && a.varfStars == 0 &&
            a.varType != QV_VAR_address)
            QV_compile_err(4551, edt, (intptr_t)&a, LOC_FUNCTION_CALL, 0, 0, QV_LINE_ERR);
        discard_expression_value(edt, code, &a, kind);
    }
    // When the value of the whole expression is itself an object with a destructor, it joins the
    // list of temporaries. This has to happen before the list is worked off below, or its
    // destructor would not run at the end of the statement.
    if (a.varState & QV_VSTATE_has_despos)
        add_destructor_call(edt, a.varStructpos, &edt->localDestructormem, a.destroyVpos, 0,
                            DESTRUCT_AT_POSITION, 0);
    flush_deferred_code(edt, code, &mark, 0);
    /* the temporaries of the full expression end here, newest first */
    emit_temporary_destructors(edt, &st->running, code, temporaries);
    // Compares with tokenPos and not with the start of the statement: an expression that ended at
    // or before the token the loop stands on has not got past it. A message is added only if the
    // expression gave no value and a token is left; the position moves on in either case.
    if (p <= st->tokenPos) {
        /* Nothing could be read here: report the token and step over it. */
        unsigned char c = 0;
        int q = decl_next_token(edt, t, st->tokenPos, st->end, &c);
        if (kind == QV_EXPIS_noval && q < st->end)
            QV_compile_err(2059, edt, 0, 0, c >= QV_HEAD_BYTE_END ? c : ';', LOC_EXPRESSION, QV_LINE_ERR);
        int r = decl_skip_to_statement_end(edt, t, q, st->end);
        if (r <= q)
            r = q + decl_token_length(t, q, st->end);
        *st->pos = r;
        return STMT_DONE;
    }
    *st->pos = p;
    // In the head of a `for` and in parentheses the separator belongs to the enclosing construct,
    // so the usual end of a statement is not read here.
    if (st->mode == STMT_MODE_FOR_INIT || st->mode == STMT_MODE_PAREN)
        return STMT_DONE;
    return end_simple_statement(edt, st);
}

/* ------------------------------------------------------------------------
 * __if_exists / __if_not_exists
 */
static int if_exists_block(QVPP *edt, STATEMENT_STATE *st, int wantExists)
{
    unsigned char *t = st->tokens;
    unsigned char c = 0;
    // The token takes two bytes, a head byte and the byte that tells the two keywords apart, hence
    // the + 2.
    int p = decl_next_token(edt, t, st->tokenPos + 2, st->end, &c);
    if (c != '(') {
        QV_compile_err(2059, edt, 0, 0, c >= QV_HEAD_BYTE_END ? c : '(', LOC_EXPRESSION, QV_LINE_ERR);
        *st->pos = decl_skip_to_statement_end(edt, t, p, st->end);
        return STMT_DONE;
    }
    int close = decl_skip_balanced_group(edt, t, p, st->end);
    int exists = 0;
    unsigned char n = 0;
    int q = decl_peek_token(edt, t, p + 1, st->end, &n);
    // A parapos token already carries a record number in the four bytes behind its head, so a
    // positive number is enough. A plain name has to be looked up, and it counts as existing only
    // if the lookup gave a record and did not leave the mark for an undefined name in vp.
    if (n == QV_HEAD_BYTE_VARIABLE || n == QV_HEAD_BYTE_parapos) {
        int vp = decl_token_name_id(edt, t, q, st->end);
        int rec = n == QV_HEAD_BYTE_parapos ? precode_i32(t + q + 1)
                                              : QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
        exists = rec > 0 && (n == QV_HEAD_BYTE_parapos || vp != QV_KEYW_hasName_noDef);
    }
    int b = decl_next_token(edt, t, close, st->end, &c);
    if (c != '{') {
        report_missing_before(edt, t, b, st->end, '{', LOC_EXPRESSION);
        *st->pos = b;
        return STMT_DONE;
    }
    // The block is skipped first to find its end, and this moves the line and file counters. An
    // unwanted block is left with the counters behind it. A wanted one is compiled from its start,
    // so both counters are set back first.
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int after = decl_skip_balanced_group(edt, t, b, st->end);
    if (exists != wantExists) {
        *st->pos = after;
        return STMT_DONE;
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    int inner = b + 1;
    // The closing brace is kept out of the compiled range. A block that runs to the end of the
    // tokens without a `}` is compiled up to that end.
    int stop = after > inner && t[after - 1] == '}' ? after - 1 : after;
    // The code modes all become a plain block, so that full statements are accepted inside. The
    // other modes are passed on unchanged, and declarations in the block land where the
    // surrounding ones do, for instance as members of the class.
    int mode = is_code_mode(st->mode) ? STMT_MODE_BLOCK : st->mode;
    int size = st->running;
    int outWord = 0;
    compile_statements(edt, t, &inner, stop, st->code, &size, is_member_mode(st->mode) ? &outWord : NULL,
                       st->funcRecord, st->className, st->context, mode);
    // Members of a union overlap, so the block raises the largest size and leaves the running
    // offset alone. Elsewhere the running size grows. With 8 before and 20 after the block,
    // running becomes 20; a smaller result changes nothing.
    if (st->mode == STMT_MODE_UNION) {
        if (size > st->unionMax)
            st->unionMax = size;
    } else if (size > st->running) {
        st->running = size;
    }
    // The low 28 bits of outWord are compared with the class alignment, and the top four are
    // masked off. Outside a member list no outWord is passed and it stays 0, so this has no effect
    // there.
    if ((outWord & 0xFFFFFFF) > st->classAlign)
        st->classAlign = outWord & 0xFFFFFFF;
    decl_next_token(edt, t, inner, after, &c);
    *st->pos = after;
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * Declarators
 */
static void fill_decl_spec(QVPP *edt, STATEMENT_STATE *st, DECL_SPEC *spec, int baseKind)
{
    memset(spec, 0, sizeof *spec);
    spec->specLow = st->specLow;
    spec->specHigh = st->specHigh;
    spec->typeSize = st->baseSize;
    spec->baseKind = (unsigned char)baseKind;
    spec->mode = (unsigned char)st->mode;
    spec->className = st->className;
    spec->specialMark = QV_KEYW_CONSTRUCTOR;
    spec->friendPos = st->friendPos;
    spec->friendLine = st->friendLine;
    // The field is one byte, so the count is capped: 300 stars would be stored as 255 and not wrap
    // round to 44.
    spec->stars = (unsigned char)(st->starCount > 255 ? 255 : st->starCount);
    int levels[QV_CONST_LEVELS_MAX];
    for (int k = 0; k < QV_CONST_LEVELS_MAX; k++)
        levels[k] = st->constLevels[k];
    spec->constByte = (unsigned char)encode_const_byte(levels, st->constCount);
    int named = st->namedType;
    if (baseKind == QV_VAR_func || baseKind == QV_VAR_array) {
        spec->typeRecPos = derived_type_record(edt, st->typedefRecord);
        /* A pointer typedef of a function or array type (`typedef int
         * (*FP)(int);`) keeps its pointer levels in the typedef record;
         * the specifier reader does not add them for derived types. */
        if (record_ok(edt, st->typedefRecord)) {
            const VAR_HEAD *td = QV_var_head(edt, st->typedefRecord);
            if (td->type == QV_VAR_typedef && td->stars > 0) {
                // The levels written in the declaration and those of the typedef add up. For `FP
                // *p;` with the typedef above, one star and one star give 2. The sum is capped at
                // 255 like the plain count.
                int stars = spec->stars + td->stars;
                spec->stars = (unsigned char)(stars > 255 ? 255 : stars);
            }
        }
    } else if (named && (baseKind >= QV_VAR_struct && baseKind <= QV_VAR_class)) {
        spec->typePos = class_of_named(edt, named);
        spec->classAlign = QV_VAR_FIELD(edt, spec->typePos, VAR_EDGEpos, unsigned char);
    } else if (named && (st->specLow & QV_SPEC_named) && baseKind <= QV_VAR_uint64) {
        /* An enumeration (or a typedef of one); a typedef of bool or
         * wchar_t passes on the type's mark, as the keyword would. */
        int mark = record_ok(edt, named) ? QV_var_head(edt, named)->structPos : 0;
        int cls = class_of_named(edt, named);
        if (mark == QV_VTYPE_wchar_t || mark == QV_VTYPE_bool)
            spec->typePos = mark;
        else if (record_ok(edt, cls) && QV_var_head(edt, cls)->type == QV_VAR_typedef)
            spec->typePos = cls;
    }
    if ((st->specHigh & QV_SPEC2_member_ptr) && st->memberClass > 0)
        spec->parentPos = st->memberClass;
    // The later assignment wins. `int x;` keeps its base kind, `int *p;` becomes an address, and
    // `typedef int *P;` becomes a typedef although it has a star. The base kind and star count
    // stay in their own fields, so nothing is lost by this.
    spec->kind = (unsigned char)(spec->stars > 0 ? QV_VAR_address : baseKind);
    if (st->specLow & QV_SPEC_typedef)
        spec->kind = QV_VAR_typedef;
}

/* The look-ahead table of a new declarator: emptied, its head set by the
 * first declarator of the declaration (later ones restore from it). */
static void prepare_skip_table(STATEMENT_STATE *st, int baseKind, int nameRecord)
{
    SKIP_TABLE *tb = &st->skip;
    // The head is written while it is still empty, which means for the first declarator. Later
    // declarators of the same declaration find it filled and leave it alone, since restoring the
    // specifiers depends on it.
    if (tb->baseKind == SKIP_TABLE_EMPTY || tb->baseKind == 0) {
        // A base kind equal to the empty mark would make the head look unset and be filled again
        // by the next declarator, so int is stored in its place.
        tb->baseKind = (unsigned char)(baseKind == SKIP_TABLE_EMPTY ? QV_VAR_int : baseKind);
        tb->constCount = (unsigned char)st->constCount;
        // A reference belongs to one declarator and is not part of what is restored: in `int &r,
        // x;` x must not become a reference as well.
        tb->specLow = st->specLow & ~(QV_SPEC_ref | QV_SPEC_rref);
        tb->specHigh = st->specHigh;
    }
    tb->nameRecord = nameRecord;
    tb->mode = st->mode;
    tb->count = 0;
}

/* Looks a declarator name up where a declaration would put it: *varpos
 * and the record, or QV_KEYW_hasName_noDef with *name the (qualified)
 * name to declare. */
static int lookup_declared_name(QVPP *edt, STATEMENT_STATE *st, int *name, int *varpos)
{
    int id = *name;
    *varpos = QV_KEYW_hasName_noDef;
    if (id <= 0 || id >= QV_KEYW_hasName_noDef)
        return 0;
    // With a namespace open at file scope and no class being defined, the name is searched along
    // the namespace path. If that search gives no answer, the ordinary local search below takes
    // over.
    if (st->mode == STMT_MODE_FILE && edt->curNS && edt->qv_layer == 0 && edt->DeepPos == 0) {
        int vp = QV_KEYW_hasName_noDef;
        int r = id;
        if (lookup_in_namespace_path(edt, &vp, &r, 0)) {
            if (vp != QV_KEYW_hasName_noDef && record_ok(edt, r)) {
                *varpos = vp;
                return r;
            }
            // Nothing is declared yet, but the lookup has put the id of the qualified name in r.
            // It is passed back through *name, so that the new record is created under that name.
            if (r > 0 && r < QV_KEYW_hasName_noDef)
                *name = r;
            return 0;
        }
    }
    int vp = id;
    // The search stays in the local scope. An `x` of an enclosing scope is not found, so an inner
    // `int x;` makes a record of its own instead of continuing the outer one.
    int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_LOCAL);
    if (vp == QV_KEYW_hasName_noDef || !record_ok(edt, rec))
        return 0;
    *varpos = vp;
    return rec;
}

/* The same type for a typedef declared again. */
static int same_typedef_type(QVPP *edt, int old, const DECL_SPEC *spec)
{
    VAR_HEAD *h = QV_var_head(edt, old);
    if (h->baseType != spec->baseKind || h->stars != spec->stars)
        return 0;
    // Only the reference and signedness bits of the state have to agree. The other bits are masked
    // off, so they cannot make two declarations of one type look different.
    unsigned int mask = QV_VSTATE_refvar | QV_VSTATE_2refvar | QV_VSTATE_signed;
    unsigned int want = 0;
    if (spec->specLow & QV_SPEC_ref) want |= QV_VSTATE_refvar;
    else if (spec->specLow & QV_SPEC_rref) want |= QV_VSTATE_2refvar;
    if (spec->specLow & QV_SPEC_signed) want |= QV_VSTATE_signed;
    if ((h->state & mask) != want)
        return 0;
    int wantClass = spec->typePos;
    // bool and wchar_t are recorded as marks in structPos. The keyword is turned into the same
    // mark here, so that the last comparison can treat it like a class position.
    if (spec->specLow & QV_SPEC_bool) wantClass = QV_VTYPE_bool;
    else if (spec->specLow & QV_SPEC_wchar_t) wantClass = QV_VTYPE_wchar_t;
    if (spec->baseKind == QV_VAR_func || spec->baseKind == QV_VAR_array) {
        // Function types with the same signature may lie in separate records, so a result of 0
        // from the signature comparison counts as equal too. Array types have to share the very
        // same record.
        if (h->funcRet != spec->typeRecPos &&
            !(spec->baseKind == QV_VAR_func && h->funcRet > 0 && spec->typeRecPos > 0 &&
              match_function_signature(edt, h->funcRet, spec->typeRecPos) == 0))
            return 0;
        return 1;
    }
    int oldClass = h->structPos;
    // Two class records are compared by the structure they refer to, not by their own positions,
    // so different records for one class still match. If either side is 0 or no usable record, the
    // values must be equal as they stand.
    if (oldClass > 0 && wantClass > 0 && record_ok(edt, oldClass) && record_ok(edt, wantClass))
        return QV_VAR_FIELD(edt, oldClass, VAR_STRUCTpos, int) == QV_VAR_FIELD(edt, wantClass, VAR_STRUCTpos, int);
    return oldClass == wantClass;
}

/* Checks of a new record, in a fixed order. */
static void check_new_record(QVPP *edt, STATEMENT_STATE *st, int rec, int nameId, unsigned char next)
{
    // Sorts the record into typedef, function or data, and most tests below apply to one of these.
    // A failed test is reported and the checks go on, so one declarator can cause several messages
    // and is still placed and initialised afterwards.
    VAR_HEAD *h = QV_var_head(edt, rec);
    int typedefRec = h->type == QV_VAR_typedef || (st->specLow & QV_SPEC_typedef);
    int function = h->type != QV_VAR_typedef && (h->state & QV_VSTATE_function);
    int data = !typedefRec && !function;
    if (data && (st->specHigh & QV_SPEC2_inline))
        QV_compile_err(2433, edt, nameId, QV_KEYWORD_inline, 0, 0, QV_LINE_ERR);
    if (function && h->type == QV_VAR_array && h->stars == 0)
        QV_compile_err(2090, edt, rec, 0, 0, 0, QV_LINE_ERR);
    // `void x;` has no size and is reported, while `void *p;` has a star and passes. Parameters
    // are left out because `f(void)` is the way to write an empty list.
    if (data && h->type == QV_VAR_void && h->stars == 0 && h->baseType == QV_VAR_void &&
        st->mode != STMT_MODE_PARAMS)
        QV_compile_err(2182, edt, 0, rec, LOC_STORAGE, 0, QV_LINE_ERR);
    // A calling convention means nothing on plain data, as in `int __stdcall x;`. Pointers and
    // objects of a function type are left out, because there it belongs to the function behind
    // them.
    if (data && h->stars == 0 && (st->specLow & (QV_SPEC_stdcall | QV_SPEC_fastcall)) &&
        h->baseType != QV_VAR_func)
        QV_compile_err(4229, edt, 0, 0, 0, 0, QV_LINE_ERR);
    if (data && is_member_mode(st->mode) && (st->specLow & QV_SPEC_static) && edt->local_class_flag)
        QV_compile_err(2246, edt, rec, 0, 0, 0, QV_LINE_ERR);
    // Three misplaced storage words share one flag, so message 2071 appears once even if several
    // apply: `register` at file scope, `mutable` outside a class, and `extern` or `register` on a
    // member.
    int badStorage = 0;
    if (st->mode == STMT_MODE_FILE && edt->qv_layer == 0 && (st->specLow & QV_SPEC_register))
        badStorage = 1;
    if (!is_member_mode(st->mode) && (st->specLow & QV_SPEC_mutable))
        badStorage = 1;
    if (is_member_mode(st->mode) && (st->specLow & (QV_SPEC_extern | QV_SPEC_register)))
        badStorage = 1;
    if (badStorage)
        QV_compile_err(2071, edt, 0, rec, LOC_STORAGE, 0, QV_LINE_ERR);
    if (data && is_code_mode(st->mode) && (st->specLow & QV_SPEC_extern) && next == '=')
        QV_compile_err(2205, edt, rec, 0, 0, 0, QV_LINE_ERR);
    // The declaration names a class template without its arguments, as in `X v;` for a template X.
    // No instance was made, so the named type is still the template's own record.
    if (st->namedType && record_ok(edt, st->namedType) &&
        QV_var_head(edt, st->namedType)->type == QV_VAR_template &&
        QV_VAR_FIELD(edt, st->namedType, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS)
        QV_compile_err(2955, edt, st->namedType, 0, 0, 0, QV_LINE_ERR);
}

/* An object declared `extern` without storage of its own carries the
 * extern bit: a later definition in the same scope continues with the
 * record instead of redefining it, and the record is no unused local. */
static void mark_extern_object(QVPP *edt, STATEMENT_STATE *st, int rec)
{
    if (!(st->specLow & QV_SPEC_extern) || (st->specLow & QV_SPEC_typedef) || is_member_mode(st->mode) ||
        st->mode == STMT_MODE_PARAMS)
        return;
    VAR_HEAD *h = QV_var_head(edt, rec);
    // A record that already has a place is a real object even when it is declared `extern` once
    // more. It must not get the bit, or a later definition could continue it as if it had no
    // storage yet.
    if (h->type == QV_VAR_typedef || (h->state & QV_VSTATE_function) || h->value != QV_VAR_NOT_DEFINED)
        return;
    h->state |= QV_VSTATE_extern;
}

/* A `mutable` data member stays writable in the object of a const member
 * function (the bit shares the extern position). */
static void mark_mutable_member(QVPP *edt, STATEMENT_STATE *st, int rec)
{
    // This function requires a member mode and mark_extern_object refuses one, so the shared bit
    // has one meaning per record. Keep the two conditions apart when changing either of them.
    if (!(st->specLow & QV_SPEC_mutable) || (st->specLow & (QV_SPEC_typedef | QV_SPEC_static)) ||
        !is_member_mode(st->mode))
        return;
    VAR_HEAD *h = QV_var_head(edt, rec);
    if (h->type == QV_VAR_typedef || (h->state & QV_VSTATE_function))
        return;
    h->state |= QV_VSTATE_mutable;
}

/* Size and natural alignment of the object a record declares. */
static int object_size(QVPP *edt, int rec, int *align)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    QV_compile_parapos_to_pattr(edt, rec, &a);
    int al = 1;
    int size = type_size_align(edt, &a, 0, &al);
    VAR_HEAD *h = QV_var_head(edt, rec);
    // An array whose first dimension is negative was written without a length, as in `int a[] =
    // {1, 2};`. Its size is not known yet, so 0 is returned instead of a number computed from the
    // negative dimension.
    if (h->type == QV_VAR_array && h->stars == 0 && record_ok(edt, h->funcRet) &&
        QV_ARRAY_dim(edt, h->funcRet) > 0 && QV_ARRAY_ind(edt, h->funcRet)[0] < 0)
        size = 0;
    if (size < 0)
        size = 0;
    *align = al > 0 ? al : 1;
    return size;
}

/* Places a new data record; fills the static facts of the initialiser. */
static void place_record(QVPP *edt, STATEMENT_STATE *st, int rec, INIT_DECL *d)
{
    VAR_HEAD *h = QV_var_head(edt, rec);
    int typedefRec = h->type == QV_VAR_typedef || (st->specLow & QV_SPEC_typedef);
    int function = h->type != QV_VAR_typedef && (h->state & QV_VSTATE_function);
    // Noted before anything is placed, so the initializer compiler knows where the static data
    // ended before this object was added.
    d->prevStaticEnd = edt->qv_vapstatic;
    if (typedefRec)
        return;
    if (function) {
        // An imported function gets a slot of 4 bytes in the static data, and the position of the
        // slot becomes its value. A record that already has one keeps it. The head is fetched
        // again after the placing call, since h points into the record table and would be stale if
        // the table moved.
        if (st->mode == STMT_MODE_IMPORT && h->value == QV_VAR_NOT_DEFINED) {
            int pos = decl_place_static_object(edt, 4, 4);
            QV_var_head(edt, rec)->value = pos;
            d->staticPos = pos;
        }
        return;
    }
    // A redeclaration continues a placed record, so no second place is given. If the place is in
    // the static data, its position and size are still filled in, because this declaration may be
    // the one that brings the initializer.
    if (h->value != QV_VAR_NOT_DEFINED) {
        if (QV_is_value_global((unsigned int)h->value) && !is_member_mode(st->mode) &&
            st->mode != STMT_MODE_PARAMS) {
            int al = 1;
            d->isStatic = 1;
            d->staticPos = h->value;
            d->size = object_size(edt, rec, &al);
        }
        return;
    }
    // An `extern` object gets no storage and its value stays undefined. This is also what
    // mark_extern_object tests, and what lets a later definition of the record be placed.
    if ((st->specLow & QV_SPEC_extern) && st->mode != STMT_MODE_PARAMS)
        return;
    int align = 1;
    int size = object_size(edt, rec, &align);
    d->size = size;
    if (is_member_mode(st->mode)) {
        // A static data member takes no room in the object. It returns before an offset is given
        // out, so neither the class size nor its alignment changes.
        if (st->specLow & QV_SPEC_static)
            return;
        int off = place_declared_object(edt, st, size, align);
        QV_var_head(edt, rec)->value = off;
        return;
    }
    if (st->mode == STMT_MODE_PARAMS) {
        // Arguments are placed with an alignment of 4, whatever their type asks for. The offset is
        // then joined with the argument mark, by which later code tells an argument from a local
        // or a static object.
        int off = place_declared_object(edt, st, size, 4);
        QV_var_head(edt, rec)->value = (int)(QV_ISVAR_ARG | (unsigned int)off);
        return;
    }
    if (is_code_mode(st->mode) && !(st->specLow & QV_SPEC_static)) {
        int off = place_declared_object(edt, st, size, align);
        // The offset is kept in the low 29 bits and the bits above stay free for the local mark.
        // An offset of 16 is stored as 0x10 joined with that mark.
        QV_var_head(edt, rec)->value = (int)(QV_ISVAR_LOCAL | ((unsigned int)off & 0x1FFFFFFFu));
        return;
    }
    int pos = decl_place_static_object(edt, size, align);
    QV_var_head(edt, rec)->value = pos;
    d->isStatic = 1;
    d->staticPos = pos;
    // A static object inside a function lives in the static data but is initialised when control
    // first reaches it, so the guard flag is set. At file scope the flag stays 0.
    if (is_code_mode(st->mode)) {
        d->guarded = 1;
        d->dbgRecord = rec;
        d->dbgParent = st->funcRecord;
    }
}

/* `:` width of a bit-field member (rec 0 for an unnamed field); *pos at
 * the `:`, left after the width. 0 when the declaration ended. */
static int compile_bitfield(QVPP *edt, STATEMENT_STATE *st, int rec, int nameId, int *pos)
{
    unsigned char *t = st->tokens;
    int p = *pos + 1;
    QV_VAR_ATTR w;
    memset(&w, 0, sizeof w);
    int kind = QV_compile_get_const_var(edt, t, &p, st->end, &w, 0);
    if (kind != QV_EXPIS_const) {
        QV_compile_err(2057, edt, LOC_BITFIELD_WIDTH, 0, 0, 0, QV_LINE_ERR);
        *pos = decl_skip_to_statement_end(edt, t, p, st->end);
        // The skip may end behind the `;`. The position is set back onto it, because the caller
        // still has to read the end of the declarator from there.
        if (*pos > 0 && t[*pos - 1] == ';')
            (*pos)--;
        return 0;
    }
    long long width = 0;
    // A constant that is no integer, such as 2.5, is reported and leaves the width at 0. Otherwise
    // the value is taken from the 64-bit field for the two 64-bit types and from the int field for
    // the rest.
    if (w.varType > QV_VAR_uint64 && w.varType != QV_VAR_address)
        QV_compile_err(2058, edt, LOC_BITFIELD_KIND, 0, 0, 0, QV_LINE_ERR);
    else
        width = w.varType == QV_VAR_int64 || w.varType == QV_VAR_uint64 ? w.vInt64 : (long long)w.vInt;
    int typeKind = st->baseKind;
    int typeSize = st->baseSize > 0 ? st->baseSize : 4;
    int stars = st->starCount;
    // A named field uses the type of its own record, whose pointer levels can differ from those of
    // the statement. An unnamed one has no record and falls back on the specifiers, with 4 bytes
    // if their size is not known.
    if (rec) {
        VAR_HEAD *h = QV_var_head(edt, rec);
        typeKind = h->baseType;
        stars = h->stars;
        int al = 1;
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        QV_compile_parapos_to_pattr(edt, rec, &a);
        typeSize = type_size_align(edt, &a, 0, &al);
        if (typeSize < 1)
            typeSize = 4;
    }
    // For `int x : 40` the limit is 4 * 8 = 32 bits. 40 is more, so 2034 is reported and the field
    // goes on with 32. The cap also keeps the width within the byte it is stored in.
    if (width > (long long)typeSize * 8) {
        QV_compile_err(2034, edt, rec ? 0 : QV_KEYW_hasName_noDef, rec ? rec : nameId, 0, 0, QV_LINE_ERR);
        width = typeSize * 8;
    }
    if (width < 0)
        width = 0;
    // A width of 0 is allowed for an unnamed field, as in `int : 0;`, where it ends the current
    // unit. A field with a name needs at least one bit.
    if (rec && width < 1)
        QV_compile_err(2149, edt, 0, rec, 0, 0, QV_LINE_ERR);
    if (rec) {
        // A named field has to be of a plain integer kind. A pointer to such a kind gets 2033 and
        // any kind beyond the integers gets 2150. The field is placed in both cases, so that the
        // members after it can still be read.
        if (typeKind <= QV_VAR_uint64 && stars > 0)
            QV_compile_err(2033, edt, nameId, 0, 0, 0, QV_LINE_ERR);
        else if (typeKind > QV_VAR_uint64)
            QV_compile_err(2150, edt, nameId, 0, 0, 0, QV_LINE_ERR);
    }
    int bitPos = 0;
    // The unit is aligned to the size of its type, but to no more than 8: a type of 4 bytes gives
    // 4 and one of 16 bytes gives 8.
    int align = typeSize > 8 ? 8 : typeSize;
    int offset = decl_place_bitfield(edt, st, typeSize, align, (int)width, &bitPos);
    if (rec) {
        VAR_HEAD *h = QV_var_head(edt, rec);
        h->value = offset;
        h->bitPos = (unsigned char)bitPos;
        h->bitLen = (unsigned char)width;
        // Besides describing the record, this bit tells declare_named that the field already has
        // its place. Without it place_record would be called for the field as well.
        h->state |= QV_VSTATE_bit;
        if (h->size <= 0)
            h->size = typeSize;
    }
    *pos = p;
    return 1;
}

/* A parameter's default argument and the check of a missing one. */
static void parameter_default(QVPP *edt, STATEMENT_STATE *st, int rec, int *pos)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, st->tokens, *pos, st->end, &c);
    if (c == '=') {
        unsigned char n = 0;
        // Steps over the `=`. The default is stored for the parameter with `)` as the end of the
        // list, and a parameter that has one needs no check for a missing default, so the function
        // returns at once.
        p++;
        store_default_arg_text(edt, st->tokens, &p, st->end, rec, &n, ')');
        *pos = p;
        return;
    }
    *pos = p;
    /* A parameter without default after one with a default. The record just
     * made is the table's last; the list's earlier records lie between its
     * separator word and it, each ending where the next begins. Only the
     * parameters among them count (a type defined in the list is a record
     * there too); a record found elsewhere is not this list's parameter. */
    if (rec + THIS_ITEM_LEN(edt, rec) != edt->qv_stable_cnt)
        return;
    int count = 0, seen = 0;
    // Walks backwards from the new record, one record at a time, until the four bytes before a
    // record hold the separator word that opens the list.
    for (int at = rec; at > 8;) {
        if (*(int *)(edt->qv_sTable + at - 4) == QV_KEYW_LAY_SEP)
            break;
        int prev = QV_record_before(edt, at);
        // A predecessor is accepted only if its own length fills the gap exactly: for a record at
        // 180 with the one before at 100, that length must be 80. Anything else ends the walk, so
        // damaged or foreign bytes are not read as records.
        if (prev < 4 || prev >= at || at - prev < VAR_BLANK_HEAD || EXDATlen(edt, prev) < 0 ||
            THIS_ITEM_LEN(edt, prev) != at - prev)
            break;
        if (IS_PARA_VAR_ARG(edt, prev)) {
            count++;
            if (QV_get_default_pos(edt, prev) > 0)
                seen = 1;
        }
        at = prev;
    }
    // For `f(int a = 1, int b)` the walk from b meets one parameter, which has a default. So count
    // is 1, seen is 1, and parameter 2 is reported. The message names the function if its record
    // is known, else the parameter.
    if (seen && QV_get_default_pos(edt, rec) <= 0) {
        int fn = edt->compiling_argParapos > 0 ? edt->compiling_argParapos : rec;
        QV_compile_err(2548, edt, fn, count + 1, LOC_DEFAULT_ARG, 0, QV_LINE_ERR);
    }
}

/* A typedef's record is a typedef record whatever its declarator made of
 * it: an array declarator leaves base kind 13 with its array record, a
 * function declarator becomes base kind 12 with a function-type record. */
static void make_typedef_record(QVPP *edt, int rec)
{
    VAR_HEAD *h = QV_var_head(edt, rec);
    // `typedef int F(int);` first looks like a function F that returns int. Its return type and
    // parameters are moved into a function-type record, and F then refers to that record. A record
    // whose base kind is already a function needs no such step.
    if ((h->state & QV_VSTATE_function) && h->baseType != QV_VAR_func) {
        if (h->state & QV_VSTATE_elementptr)
            report_unsupported(edt, "function type returning a pointer to member", LOC_MEMBER_RESULT_TYPE);
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        QV_compile_parapos_to_pattr(edt, rec, &a);
        a.varState |= QV_VSTATE_function;
        int ftype = make_derived_type(edt, &a, 0, 0);
        // Making the type record adds to the table, so the head is read again. The pointer levels
        // become 0 because those of the result now belong to the function type: in `typedef int
        // *F(int);` the star is part of what F returns.
        h = QV_var_head(edt, rec);
        if (ftype > 0) {
            h->baseType = QV_VAR_func;
            h->funcRet = ftype;
            h->stars = 0;
            h->size = 4;
        }
        // Cleared even if no type record could be made. Otherwise the checks and the placing that
        // follow would still see a function where a typedef is meant.
        h->state &= ~(QV_VSTATE_function | QV_VSTATE_valued);
    }
    h->type = QV_VAR_typedef;
}

/* After a declarator that made no record: reads its end. */
static int end_without_record(QVPP *edt, STATEMENT_STATE *st, int p)
{
    unsigned char c = 0;
    int q = decl_next_token(edt, st->tokens, p, st->end, &c);
    if (st->mode == STMT_MODE_PARAMS) {
        // A parameter that gave no record leaves the position on its `,` or `)`, because the
        // reader of the list needs to see the separator.
        if (c != ',' && c != ')' && q < st->end)
            q = decl_skip_to_statement_end(edt, st->tokens, q, st->end);
        *st->pos = q;
        return STMT_END;
    }
    // With the flag set, this `}` closes a function body that belongs to the declarator, so it is
    // consumed. The flag is cleared at once, or the brace of the enclosing block would be consumed
    // the same way.
    if (c == '}' && edt->func_end_flag) {
        edt->func_end_flag = 0;
        *st->pos = q + 1;
        return STMT_DONE;
    }
    if (c == ',') {
        *st->pos = q + 1;
        restore_statement_specifiers(st);
        return STMT_NEXT;
    }
    if (c == ';') {
        *st->pos = q + 1;
        return st->mode == STMT_MODE_FOR_INIT ? STMT_END : STMT_DONE;
    }
    int r = decl_skip_to_statement_end(edt, st->tokens, q, st->end);
    // Steps over at least one token so that the loop cannot stand still. A `}` is left in place
    // because it closes the enclosing block or class.
    if (r <= q && q < st->end && st->tokens[q] != '}')
        r = q + decl_token_length(st->tokens, q, st->end);
    *st->pos = r;
    return STMT_DONE;
}

static int finish_declarator(QVPP *edt, STATEMENT_STATE *st, int result)
{
    // Turns the result of the initializer compiler into what the statement loop understands. After
    // a `,` the specifiers are restored and alignVal is kept, so an alignment holds for the whole
    // declaration; it is cleared when the declaration ends.
    st->classBodyClosed = 0;
    switch (result) {
    case INIT_NEXT_DECLARATOR:
        restore_statement_specifiers(st);
        return STMT_NEXT;
    case INIT_FOR_INIT_END:
        edt->alignVal = 0;
        return STMT_END;
    default:
        edt->alignVal = 0;
        return STMT_DONE;
    }
}

/* The rest of a member declarator from p (behind its bit-field width):
 * its initializer, then the end of the declarator. */
static int finish_member_declarator(QVPP *edt, STATEMENT_STATE *st, int p)
{
    // The description is zeroed except for the mode, so record stays 0. The initializer compiler
    // is called here to read the end of the declarator, and the size goes into a dummy since a
    // member list has no frame.
    INIT_DECL d;
    memset(&d, 0, sizeof d);
    d.mode = st->mode;
    int dummy = 0;
    int r = compile_initializer(edt, st->tokens, &p, st->end, st->code, &dummy, &d, st->context);
    *st->pos = p;
    return finish_declarator(edt, st, r);
}

/* One declarator starting at namePos (the name token, or the token where an
 * abstract declarator stands); nameId its name (QV_KEYW_noName: none),
 * afterName the position behind the name. */
/* A record declared in a member list belongs to the class being defined
 * and takes the access of its section. */
static void stamp_member_record(QVPP *edt, STATEMENT_STATE *st, int rec)
{
    VAR_HEAD *h = QV_var_head(edt, rec);
    // A pointer to member uses structParent for the class it points into, so that field must not
    // be overwritten with the class being defined. The access bits below are added in either case.
    if (h->structParent == 0 && !(h->state & QV_VSTATE_elementptr) && record_ok(edt, edt->DeepPos))
        h->structParent = edt->DeepPos;
    h->state |= (unsigned int)st->access;
}

static int declare_named(QVPP *edt, STATEMENT_STATE *st, int baseKind, int nameId, int afterName,
                         int specialMark, int specialName, QV_VAR_ATTR *derived, int knownRecord,
                         int tableReady)
{
    unsigned char *t = st->tokens;
    DECL_SPEC spec;
    fill_decl_spec(edt, st, &spec, baseKind);
    // A parenthesised declarator such as `int (*p)[3]` has already worked out its type. That type
    // replaces the base kind, type record and stars taken from the specifiers, while storage words
    // and the like stay as written.
    if (derived) {
        spec.baseKind = derived->varBaseType;
        spec.typeRecPos = derived->varArypos;
        spec.stars = derived->varStars;
        spec.kind = (unsigned char)(spec.stars > 0 ? (int)QV_VAR_address : spec.baseKind);
        if (st->specLow & QV_SPEC_typedef)
            spec.kind = QV_VAR_typedef;
        if (derived->varBaseSize > 0)
            spec.typeSize = derived->varBaseSize;
        if (derived->varState & QV_VSTATE_elementptr) {
            spec.specHigh |= DSPEC_HI_PARENT;
            spec.parentPos = derived->varParentpos;
        }
        spec.specLow |= derived->varState & QV_VSTATE_refvar ? QV_SPEC_ref : 0;
        spec.specLow |= derived->varState & QV_VSTATE_2refvar ? QV_SPEC_rref : 0;
    }
    spec.specialMark = specialMark;
    if (specialName) {
        spec.specialName = specialName;
        spec.specHigh |= DSPEC_HI_SPECIAL_ID;
    }
    int name = nameId;
    int varpos = QV_KEYW_noName;
    int found = 0;
    // found is the existing record or 0, and varpos tells the declarator compiler what kind of
    // name it gets. A record resolved by the caller, as for `int N::x = 1;`, is used directly.
    // Looking its name up again in the current scope could miss it or find another one.
    if (knownRecord > 0) {
        found = knownRecord;
        name = knownRecord;
        varpos = QV_var_head(edt, knownRecord)->value;
    } else if (nameId == QV_KEYW_DESTRUCTOR || nameId == QV_KEYW_CONSTRUCTOR) {
        varpos = QV_KEYW_hasName_noDef;
    } else if (nameId > 0 && nameId < QV_KEYW_hasName_noDef) {
        found = lookup_declared_name(edt, st, &name, &varpos);
        int qualifier = afterName + 1 < st->end && t[afterName] == ':' && t[afterName + 1] == ':';
        if (found && !qualifier && !(st->specLow & QV_SPEC_typedef) && is_class_name_record(edt, found)) {
            /* `struct stat stat;`: an object may take the name of a class;
             * it hides the class name and is no redeclaration of it (a
             * name followed by `::` qualifies the declared one). */
            found = 0;
            varpos = QV_KEYW_hasName_noDef;
        }
        if (found)
            name = found;
    } else if (nameId >= QV_KEYW_BASE) {
        varpos = nameId;
    }
    // When parse_declarator has run, it has already filled the table. Preparing it again would set
    // the count to 0 and lose what was read, so only the record of the name is added.
    if (tableReady)
        st->skip.nameRecord = found;
    else
        prepare_skip_table(st, baseKind, found);
    unsigned char c = 0;
    decl_peek_token(edt, t, afterName, st->end, &c);
    /* A typedef declared again. */
    if ((st->specLow & QV_SPEC_typedef) && found && edt->DeepPos == 0) {
        VAR_HEAD *h = QV_var_head(edt, found);
        if (h->type == QV_VAR_typedef) {
            if (!same_typedef_type(edt, found, &spec))
                QV_compile_err(2371, edt, found, LOC_TYPEDEF_REDEFINED, 0, 0, QV_LINE_ERR);
        } else {
            QV_compile_err(2377, edt, found, found, 0, 0, QV_LINE_ERR);
        }
        // The old record is kept, even if the types differed and an error was reported, and only
        // the end of the declarator is read. With `(` or `[` the type is not complete yet, so the
        // full declarator path below has to read the rest.
        if (c != '(' && c != '[') {
            INIT_DECL d;
            memset(&d, 0, sizeof d);
            d.mode = st->mode;
            int p = afterName;
            int dummy = 0;
            int r = compile_initializer(edt, t, &p, st->end, st->code, &dummy, &d, st->context);
            *st->pos = p;
            return finish_declarator(edt, st, r);
        }
    }
    int p = afterName;
    unsigned char next = 0;
    int frameDummy = 0;
    int *codeSize = is_member_mode(st->mode) ? &frameDummy : &st->running;
    int line = edt->lineNo;
    // Records from this position on are new. A declarator that continues an older record gets a
    // lower position, and the member stamp below leaves it with the class and access it already
    // has.
    int tableBefore = edt->qv_stable_cnt;
    int rec = declare_declarator(edt, t, &p, st->end, varpos, &name, &next, &spec, st->context, codeSize, 0,
                                 &st->skip);
    if (rec <= 0 || !record_ok(edt, rec))
        return end_without_record(edt, st, p);
    if (is_member_mode(st->mode) && rec >= tableBefore)
        stamp_member_record(edt, st, rec);
    // Has to come before the checks and the placing, since both look at the record's kind to tell
    // a typedef from a function or an object.
    if (st->specLow & QV_SPEC_typedef)
        make_typedef_record(edt, rec);
    decl_peek_token(edt, t, p, st->end, &next);
    check_new_record(edt, st, rec, nameId, next);
    mark_extern_object(edt, st, rec);
    mark_mutable_member(edt, st, rec);

    // One call handles one parameter. It is placed first and its default is read afterwards, and
    // the position stays on the `,` or `)`. Neither the initializer compiler nor the restoring of
    // specifiers is used in a parameter list.
    if (st->mode == STMT_MODE_PARAMS) {
        INIT_DECL d;
        memset(&d, 0, sizeof d);
        place_record(edt, st, rec, &d);
        parameter_default(edt, st, rec, &p);
        *st->pos = p;
        st->classBodyClosed = 0;
        return STMT_END;
    }
    // In `for (int x : list)` a single `:` follows the declarator, and `::` is ruled out by
    // looking at the next character. x is placed without an initializer, and the position is left
    // behind the colon, where the range begins.
    if (st->mode == STMT_MODE_FOR_INIT && next == ':' &&
        !decl_token_is(t, decl_peek_token(edt, t, p, st->end, &c), st->end, ':', ':')) {
        /* The variable of a range for: the loop reads the range. */
        INIT_DECL d;
        memset(&d, 0, sizeof d);
        place_record(edt, st, rec, &d);
        *st->pos = decl_next_token(edt, t, p, st->end, &c) + 1;
        st->classBodyClosed = 0;
        return STMT_END;
    }
    if (is_member_mode(st->mode) && next == ':') {
        int q = decl_next_token(edt, t, p, st->end, &c);
        if (!decl_token_is(t, q, st->end, ':', ':')) {
            p = q;
            // A result of 0 means the width was unusable and already reported. The member is then
            // finished without being placed. After a good width the common path below goes on, so
            // that an initializer or the next declarator is read.
            if (!compile_bitfield(edt, st, rec, nameId, &p))
                return finish_member_declarator(edt, st, p);
        }
    } else if (is_member_mode(st->mode) || is_code_mode(st->mode) || st->mode == STMT_MODE_FILE ||
               st->mode == STMT_MODE_IMPORT) {
        /* `{` after a declaration that is not a function, at file scope. */
        VAR_HEAD *h = QV_var_head(edt, rec);
        int function = h->type != QV_VAR_typedef && (h->state & QV_VSTATE_function);
        // A `{` behind something like `int x` at file scope starts no function body. Arrays and
        // classes are let through because braces can initialise them. For the rest the whole group
        // is skipped, so its contents are not read as declarations.
        if (next == '{' && st->mode == STMT_MODE_FILE && !function && !edt->func_end_flag &&
            !(h->type == QV_VAR_array || (h->type >= QV_VAR_struct && h->type <= QV_VAR_class))) {
            QV_compile_err(2447, edt, 0, 0, 0, 0, QV_LINE_ERR);
            int q = decl_next_token(edt, t, p, st->end, &c);
            *st->pos = decl_skip_balanced_group(edt, t, q, st->end);
            edt->alignVal = 0;
            return STMT_DONE;
        }
    }

    INIT_DECL d;
    memset(&d, 0, sizeof d);
    d.record = rec;
    d.specLow = spec.specLow;
    d.specHigh = spec.specHigh;
    d.mode = st->mode;
    d.constFlag = 1;
    d.line = line;
    d.constCount = st->constCount;
    for (int k = 0; k < QV_CONST_LEVELS_MAX; k++)
        d.constLevels[k] = st->constLevels[k];
    d.libSlot = edt->dll_libpos;
    d.importName = st->mode == STMT_MODE_IMPORT ? (nameId > 0 && nameId < QV_KEYW_hasName_noDef ? nameId : 0) : 0;
    // A bit-field got its offset when its width was compiled, so it is not placed again. The head
    // is fetched anew afterwards, because placing may have changed the record.
    if (!(QV_var_head(edt, rec)->state & QV_VSTATE_bit))
        place_record(edt, st, rec, &d);
    VAR_HEAD *h = QV_var_head(edt, rec);
    d.kind = h->type;
    d.stars = h->stars;
    // place_record returns early for some objects, such as those declared `extern` or static data
    // members, and leaves the size at 0. The initializer compiler needs it for them too. An array
    // without a length stays at 0.
    if (d.size == 0 && !(h->type == QV_VAR_typedef)) {
        int al = 1;
        d.size = object_size(edt, rec, &al);
    }
    if (h->type >= QV_VAR_struct && h->type <= QV_VAR_class && h->stars == 0)
        d.classRecord = h->structPos;
    if (is_member_mode(st->mode)) {
        d.alignMax = &st->classAlign;
        d.zeroMember = &st->zeroSizeMember;
        d.zeroFlag = &st->zeroSizeMet;
    }
    unsigned char n = 0;
    decl_peek_token(edt, t, p, st->end, &n);
    // Has to be found out now, because the initializer compiler moves the position past these
    // tokens.
    int initialised = n == '=' || n == '{' || n == '(';
    /* an object of a class with a constructor or destructor is always
     * initialised: a case label may not skip it either */
    int objectClass = is_code_mode(st->mode) ? member_object_class(edt, rec) : 0;
    if (objectClass && (IS_PARA_STATE(edt, objectClass, QV_VSTATE_constructor) ||
                        IS_PARA_STATE(edt, objectClass, QV_VSTATE_destructor)))
        initialised = 1;
    int dummy = 0;
    int *frame = is_member_mode(st->mode) ? &dummy : &st->running;
    int result = compile_initializer(edt, t, &p, st->end, st->code, frame, &d, st->context);
    // In `case 1: int x = 3; case 2:` a jump to the second label would skip the initialisation of
    // x, so the record is noted while a switch is open. Static objects and names without a frame
    // slot do not matter here. If the note cannot be made, compilation stops.
    if (initialised && is_code_mode(st->mode) && !d.isStatic && edt->case_cnt >= 0 &&
        IS_PARA_VAR_LOCAL(edt, rec) && !note_case_initialization(edt, rec))
        return STMT_ABORT;
    *st->pos = p;
    return finish_declarator(edt, st, result);
}

/* Base kind of a constructor or destructor: the specifiers written (an
 * error already reported), else void - it returns nothing. */
static int special_member_kind(QVPP *edt, STATEMENT_STATE *st)
{
    /* `explicit` alone is no implicit int for a constructor. */
    unsigned int low = st->specLow;
    // The bit is removed just for the question about the base kind and put back afterwards, since
    // the declarator still needs to know that `explicit` was written.
    st->specLow &= ~QV_SPEC_explicit;
    int bk = statement_base_kind(edt, st);
    st->specLow = low;
    if (bk == QV_VAR_none) {
        bk = QV_VAR_void;
        st->baseSize = 0;
    }
    return bk;
}

/* Declares the declarator at st->tokenPos. */
static int declarator(QVPP *edt, STATEMENT_STATE *st, int baseKind, int specialName)
{
    unsigned char *t = st->tokens;
    int tp = st->tokenPos;
    unsigned char kind = tp < st->end ? t[tp] : 0;
    int specialMark = QV_KEYW_CONSTRUCTOR;

    if (kind == '(' && !specialName) {
        // The declarator starts with `(`, so its type cannot be read from the specifiers alone.
        // The specifiers are turned into a type description, which the declarator parser then
        // extends from the inside out.
        QV_VAR_ATTR attr;
        memset(&attr, 0, sizeof attr);
        fill_statement_type_attr(edt, st, &attr);
        int q = tp;
        if (st->mode == STMT_MODE_TYPE_ID) {
            /* An abstract declarator finishes the type of a type-id. */
            int r = parse_abstract_declarator(edt, t, &q, st->end, &attr);
            if (r == DECLARATOR_NONE)
                return expression_statement(edt, st);
            // A type-id declares nothing. The finished type is copied to the caller's variable, if
            // there is one, and typeIdDone tells that it is there.
            if (st->out)
                *(QV_VAR_ATTR *)st->out = attr;
            st->typeIdDone = 1;
            unsigned char c = 0;
            decl_peek_token(edt, t, q, st->end, &c);
            st->typeIdFlag = c == ')' || c == '[' || c == ';' || c == '>' || c == ',';
            *st->pos = q;
            /* A type-id as in a punctuation end: what follows it decides. */
            unsigned char n = 0;
            decl_peek_token(edt, t, q, st->end, &n);
            st->typeIdFlag = (n == ')' || n == '[' || n == ';' || n == '>' || n == ',') &&
                             !(st->specHigh & QV_SPEC2_sizeof);
            return STMT_END;
        }
        // Prepared before the parser runs, since the parser writes into the table. That is why
        // declare_named is told below that the table is ready.
        prepare_skip_table(st, baseKind, 0);
        int r = parse_declarator(edt, t, &q, st->end, &attr, &st->skip);
        if (r == DECLARATOR_NONE) {
            /* In a would-be parameter list, `T(6)` is an expression: the
             * list is an initialiser (`Wrap w(T(6))`). */
            if ((!anything_pending(st) && baseKind == QV_VAR_none) || st->mode == STMT_MODE_PARAMS)
                return expression_statement(edt, st);
            report_missing_before(edt, t, tp, st->end, ';', LOC_NO_DECLARATOR);
            *st->pos = decl_skip_to_statement_end(edt, t, tp, st->end);
            return STMT_DONE;
        }
        unsigned char c = 0;
        int at = decl_next_token(edt, t, q, st->end, &c);
        int nameId = (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos)
                         ? decl_token_name_id(edt, t, at, st->end)
                         : QV_KEYW_noName;
        // A name token is one head byte and a four-byte id, so a name at position 20 ends at 25.
        // Without a name the position stays where an abstract declarator would go on.
        int afterName = nameId != QV_KEYW_noName ? at + 5 : at;
        // A merely grouped name such as `int (x)` adds nothing to the type, so NULL is passed and
        // the specifiers count as written.
        return declare_named(edt, st, baseKind, nameId, afterName, specialMark, 0,
                             r == DECLARATOR_GROUPED ? NULL : &attr, 0, 1);
    }
    // The special name was read by the caller, so the declarator goes on at *st->pos. st->tokenPos
    // would still lie at or before that name.
    if (specialName)
        return declare_named(edt, st, baseKind, QV_KEYW_noName, *st->pos, specialMark, specialName, NULL,
                             0, 0);
    if (kind == QV_HEAD_BYTE_VARIABLE || kind == QV_HEAD_BYTE_parapos) {
        // An id already set in the state goes before the one in the token, as it does in the
        // default entry, so both see the same name.
        int nameId = st->id != QV_KEYW_noName ? st->id : decl_token_name_id(edt, t, tp, st->end);
        return declare_named(edt, st, baseKind, nameId, tp + 5, specialMark, 0, NULL, 0, 0);
    }
    /* An abstract declarator (a parameter without name) or nothing. */
    return declare_named(edt, st, baseKind, QV_KEYW_noName, tp, specialMark, 0, NULL, 0, 0);
}

/* ------------------------------------------------------------------------
 * Typedefs made from a type-id (using T = type)
 */
int decl_declare_typedef_from_attr(QVPP *edt, STATEMENT_STATE *st, int nameId, QV_VAR_ATTR *attr)
{
    DECL_SPEC spec;
    memset(&spec, 0, sizeof spec);
    spec.specLow = QV_SPEC_typedef;
    // Works backwards from a finished type: its state bits are turned into the specifier bits that
    // would have produced it. The record can then be written and compared by the same functions
    // that serve a written `typedef`.
    if (attr->varState & QV_VSTATE_refvar) spec.specLow |= QV_SPEC_ref;
    if (attr->varState & QV_VSTATE_2refvar) spec.specLow |= QV_SPEC_rref;
    if (attr->varState & QV_VSTATE_signed) spec.specLow |= QV_SPEC_signed;
    if (attr->varState & QV_VSTATE_long) spec.specLow |= QV_SPEC_long;
    if (attr->varState & QV_VSTATE_volatile) spec.specLow |= QV_SPEC_volatile;
    if (attr->varStructpos == QV_VTYPE_bool) spec.specLow |= QV_SPEC_bool;
    else if (attr->varStructpos == QV_VTYPE_wchar_t) spec.specLow |= QV_SPEC_wchar_t;
    int baseKind = attr->varType == QV_VAR_typedef ? attr->varBaseType : attr->varBaseType;
    spec.baseKind = (unsigned char)baseKind;
    spec.kind = QV_VAR_typedef;
    spec.stars = attr->varStars;
    spec.constByte = attr->varConst;
    spec.typeSize = attr->varBaseSize;
    spec.mode = (unsigned char)st->mode;
    spec.className = st->className;
    spec.specialMark = QV_KEYW_CONSTRUCTOR;
    // Function and array types are described by a type record, classes by a class record, and each
    // has its own field. bool and wchar_t were passed on as specifier bits above.
    if (baseKind == QV_VAR_func || baseKind == QV_VAR_array)
        spec.typeRecPos = attr->varArypos;
    else if (attr->varStructpos > 0)
        spec.typePos = attr->varStructpos;
    int member = (attr->varState & QV_VSTATE_elementptr) && attr->varParentpos > 0 && attr->varStars > 0;
    if (member) {
        spec.specHigh |= DSPEC_HI_PARENT;
        spec.parentPos = attr->varParentpos;
    }
    int name = nameId;
    int varpos = QV_KEYW_hasName_noDef;
    int found = lookup_declared_name(edt, st, &name, &varpos);
    // An existing record is returned even when a conflict was reported, so the caller still has a
    // type to go on with. 0 is returned only when no record could be created.
    if (found) {
        if (QV_var_head(edt, found)->type != QV_VAR_typedef)
            QV_compile_err(2377, edt, found, found, 0, 0, QV_LINE_ERR);
        else if (!same_typedef_type(edt, found, &spec))
            QV_compile_err(2371, edt, found, LOC_TYPEDEF_REDEFINED, 0, 0, QV_LINE_ERR);
        return found;
    }
    int rec = QV_compile_create_variable(edt, name, edt->lineNo, 0, 0);
    if (!rec)
        return 0;
    write_record_attributes(edt, &spec, rec);
    if (member)
        SET_PARA_STATE(edt, rec, QV_VSTATE_elementptr);
    return rec;
}

/* C::C(...) or C::~C(...) at p (after the `::`): the special-member mark
 * of the constructor or destructor declared out of its class, or 0 when the
 * name is something else. */
static int out_of_class_special_member(QVPP *edt, STATEMENT_STATE *st, int p, int classId)
{
    unsigned char *t = st->tokens;
    unsigned char c = 0;
    // Nothing is consumed here. For `C::~C(` the caller passes the position behind `::`; the `~`
    // is noted, the name must have the id of the class, and a `(` must follow it. If one of these
    // fails, the result is 0 and the caller tries other readings.
    int q = decl_peek_token(edt, t, p, st->end, &c);
    int destructor = c == '~';
    if (destructor)
        q = decl_peek_token(edt, t, q + 1, st->end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE || decl_token_name_id(edt, t, q, st->end) != classId)
        return 0;
    decl_peek_token(edt, t, q + 5, st->end, &c);
    if (c != '(')
        return 0;
    return destructor ? QV_KEYW_DESTRUCTOR : QV_KEYW_CONSTRUCTOR;
}

/* The position after `operator` when the tokens at p are `operator` and a
 * type (a conversion function's name), else 0. */
static int out_of_class_conversion(QVPP *edt, STATEMENT_STATE *st, int p)
{
    unsigned char *t = st->tokens;
    unsigned char c = 0;
    int q = decl_peek_token(edt, t, p, st->end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE || decl_token_name_id(edt, t, q, st->end) != QV_KEYWORD_operator)
        return 0;
    int after = q + 5;
    int r = after;
    unsigned char next = 0;
    int line = edt->lineNo;
    // Tries to read an operator symbol. `operator+` gives one and the result is 0, while `operator
    // int` gives none, so the position of the type is returned. The line is restored because the
    // tokens are read again.
    int op = parse_operator_name(edt, t, &r, st->end, 0, &next, OPNAME_TOKEN_ONLY);
    edt->lineNo = line;
    return op ? 0 : after;
}

/* ------------------------------------------------------------------------
 * The default entry
 */
int decl_expression_statement(QVPP *edt, STATEMENT_STATE *st)
{
    return expression_statement(edt, st);
}

int decl_compile_default_entry(QVPP *edt, STATEMENT_STATE *st, int specialName)
{
    // The order of the tests matters. Special forms come first, then names that may be a type, a
    // constructor or a friend, then destructors and unnamed bit-fields. What is left is an
    // expression or an ordinary declarator, depending on whether specifiers are pending.
    unsigned char *t = st->tokens;
    int tp = st->tokenPos;
    unsigned char kind = tp < st->end ? t[tp] : 0;
    if (tp >= st->end)
        return STMT_END;
    if (st->mode == STMT_MODE_PARAMS && kind == '.' && decl_token_is(t, tp, st->end, '.', '.') &&
        tp + 2 < st->end && t[tp + 2] == '.') {
        // The top bit of the running argument size marks a list that ends in `...`, and the lower
        // 31 bits keep the size. A size of 8 becomes 0x80000008.
        st->running = (int)((unsigned int)st->running | 0x80000000u);
        *st->pos = tp + 3;
        return STMT_END;
    }
    if (kind == QV_HEAD_BYTE_MACNAME && tp + 1 < st->end &&
        (t[tp + 1] == QV_MAC_if_exists || t[tp + 1] == QV_MAC_if_not_exists))
        return if_exists_block(edt, st, t[tp + 1] == QV_MAC_if_exists);

    int isName = kind == QV_HEAD_BYTE_VARIABLE || kind == QV_HEAD_BYTE_parapos;
    int id = isName ? (st->id != QV_KEYW_noName ? st->id : decl_token_name_id(edt, t, tp, st->end))
                    : QV_KEYW_noName;
    unsigned char next = 0;
    /* a literal's operand bytes are no tokens: a value 6 to 8 would be read
     * as a stream mark */
    int nextPos = decl_peek_token(edt, t, tp + decl_token_length(t, tp, st->end), st->end, &next);
    int doubleColon = next == ':' && decl_token_is(t, nextPos, st->end, ':', ':');
    int member = is_member_mode(st->mode);
    int specialMark = QV_KEYW_CONSTRUCTOR;

    if (isName && id < QV_KEYW_BASE && !specialName) {
        int rec = 0;
        if (kind == QV_HEAD_BYTE_parapos) {
            rec = precode_i32(t + tp + 1);
        } else {
            int vp = id;
            rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
            if (vp == QV_KEYW_hasName_noDef)
                rec = 0;
        }
        // A name brought in by `using` has a record whose value is the position of the real one.
        // Following it here lets the tests below see the kind of the real record.
        if (record_ok(edt, rec) && QV_var_head(edt, rec)->type == QV_VAR_using &&
            record_ok(edt, QV_var_head(edt, rec)->value))
            rec = QV_var_head(edt, rec)->value;
        // Inside class C, `C(` begins a constructor while `C x;` uses C as a type. This has to be
        // known before the type tests below, or the class name would be taken as the type of the
        // declaration.
        int constructorName = member && is_member_class_name(edt, st->className, id) && next == '(';
        if (doubleColon && (st->specHigh & QV_SPEC2_friend) && member && edt->DeepPos &&
            friend_name_at(edt, t, tp, st->end)) {
            /* A friend named through its class or namespace. */
            int q = tp, after = 0;
            parse_friend_name(edt, t, &q, st->end, &after);
            *st->pos = q;
            return STMT_DONE;
        }
        if (record_ok(edt, rec) && doubleColon &&
            (QV_var_head(edt, rec)->type == QV_VAR_namespace || QV_var_head(edt, rec)->type == QV_VAR_defspace)) {
            /* N::name: a member of a namespace. */
            int q = tp + 5;
            unsigned char uu = 0;
            int target = QV_compile_get_namespace_element(edt, t, &q, st->end, -QV_var_head(edt, rec)->value,
                                                          &uu, 1);
            if (!record_ok(edt, target)) {
                // If the lookup did not get past the namespace name, the rest of the statement is
                // skipped. Otherwise reading goes on where the lookup stopped.
                if (q <= tp + 5)
                    q = decl_skip_to_statement_end(edt, t, tp, st->end);
                *st->pos = q;
                return STMT_DONE;
            }
            if (is_type_record(edt, target) && !type_given(st)) {
                unsigned char after = 0;
                int r = decl_peek_token(edt, t, q, st->end, &after);
                // `N::C::C(` and `N::C::~C(` must be tested before C is accepted as a type,
                // because C names the type in both readings. Only the last part of the qualified
                // name is compared, as that is what is written behind the `::`.
                int special = after == ':' && decl_token_is(t, r, st->end, ':', ':')
                                  ? out_of_class_special_member(edt, st, r + 2,
                                                                lk_last_component(edt, QV_PARA_NAME(edt, target)))
                                  : 0;
                if (special)
                    return declare_named(edt, st, special_member_kind(edt, st), QV_PARA_NAME(edt, target), q,
                                         special, 0, NULL, target, 0);
                /* N::C::operator T(): a conversion function defined outside
                 * its class and namespace. */
                int conversion = after == ':' && decl_token_is(t, r, st->end, ':', ':')
                                     ? out_of_class_conversion(edt, st, r + 2) : 0;
                int notType = 0;
                if (conversion > 0 && decl_read_conversion_type(edt, st, conversion, &notType) > 0)
                    return declare_named(edt, st, statement_base_kind(edt, st), QV_PARA_NAME(edt, target), q,
                                         specialMark, 0, NULL, target, 0);
                if (after == ':' && decl_token_is(t, r, st->end, ':', ':')) {
                    /* N::C::name: the whole name is read again. */
                    int w = tp;
                    int line = edt->lineNo;
                    // Reads ahead with a position of its own. If the longer name is a type too,
                    // target and q move on to it. If not, they keep the shorter name and only the
                    // line counter has to be put back.
                    int inner = resolve_qualified_name(edt, t, &w, st->end, &after, QNAME_PLAIN, 0);
                    if (inner > 0 && record_ok(edt, inner) && is_type_record(edt, inner)) {
                        target = inner;
                        q = w;
                    } else {
                        edt->lineNo = line;
                    }
                }
                int behind = q;
                int inst = decl_template_instance_at(edt, st, target, q, &behind);
                if (inst < 0) {
                    *st->pos = decl_skip_to_statement_end(edt, t, behind, st->end);
                    return STMT_DONE;
                }
                apply_named_type_specifier(edt, st, inst ? inst : target);
                *st->pos = inst ? behind : q;
                return STMT_NEXT;
            }
            // With nothing in front, `N::f(1);` is an expression. With specifiers, as in `int N::x
            // = 1;`, it defines the member, and the record already found is handed on so the name
            // is not searched again.
            if (!anything_pending(st))
                return expression_statement(edt, st);
            int bk = statement_base_kind(edt, st);
            return declare_named(edt, st, bk, QV_PARA_NAME(edt, target), q, specialMark, 0, NULL, target, 0);
        }
        int special = record_ok(edt, rec) && doubleColon && is_type_record(edt, rec) && !type_given(st)
                          ? out_of_class_special_member(edt, st, nextPos + 2, id) : 0;
        if (special)
            return declare_named(edt, st, special_member_kind(edt, st), id, tp + 5, special, 0, NULL, 0, 0);
        if (record_ok(edt, rec) && doubleColon && is_type_record(edt, rec) && !type_given(st)) {
            /* C::operator T(): a conversion function defined outside its
             * class; T is the declaration's type. */
            int at = out_of_class_conversion(edt, st, nextPos + 2);
            int notType = 0;
            if (at > 0 && decl_read_conversion_type(edt, st, at, &notType) > 0)
                return declarator(edt, st, statement_base_kind(edt, st), 0);
        }
        if (record_ok(edt, rec) && doubleColon && is_type_record(edt, rec) && !type_given(st)) {
            /* C::name: a type nested in a class is the declaration's type;
             * any other member starts an expression. */
            int q = tp;
            unsigned char uu = 0;
            int line = edt->lineNo;
            int target = resolve_qualified_name(edt, t, &q, st->end, &uu, QNAME_PLAIN, 0);
            if (target > 0 && record_ok(edt, target) && is_type_record(edt, target)) {
                apply_named_type_specifier(edt, st, target);
                *st->pos = q;
                return STMT_NEXT;
            }
            edt->lineNo = line;
        }
        if (!constructorName && is_type_record(edt, rec) && !type_given(st) && !doubleColon &&
            next == '<' && template_id_qualifies(edt, st, rec, tp + 5)) {
            /* X<args>::name: a member type of the instance is the type. */
            int q = tp, line = edt->lineNo;
            unsigned char uu = 0;
            int target = resolve_qualified_name(edt, t, &q, st->end, &uu, QNAME_PLAIN, 0);
            // Only a typedef record is accepted as a member type of the instance. In other cases
            // the line is put back, and the next test takes the instance itself as the type.
            if (target > 0 && record_ok(edt, target) && is_type_record(edt, target) &&
                QV_var_head(edt, target)->type == QV_VAR_typedef) {
                apply_named_type_specifier(edt, st, target);
                *st->pos = q;
                return STMT_NEXT;
            }
            edt->lineNo = line;
        }
        if (!constructorName && is_type_record(edt, rec) && !type_given(st) && !doubleColon) {
            int after = tp + 5;
            int inst = decl_template_instance_at(edt, st, rec, tp + 5, &after);
            if (inst < 0) {
                /* The instance could not be made (reported there). */
                *st->pos = decl_skip_to_statement_end(edt, t, after, st->end);
                return STMT_DONE;
            }
            // The type is either the instance or the named record. For `X<int> v;` the position
            // goes behind the `>`, for `T v;` behind the name. STMT_NEXT brings the loop back with
            // the type given, so v is then read as a declarator.
            apply_named_type_specifier(edt, st, inst ? inst : rec);
            *st->pos = inst ? after : tp + 5;
            return STMT_NEXT;
        }
        if (edt->CC_KEYW_align && id == edt->CC_KEYW_align && next == '(') {
            int q = tp;
            parse_align_value(edt, t, &q, st->end, -1, 0);
            *st->pos = q > tp ? q : tp + 5;
            return STMT_NEXT;
        }
        // This is `friend X;` and nothing more. Both specifier words are compared as a whole, so
        // that `friend int f();` or a friend with a named type goes through the declarator path
        // instead.
        if (st->specHigh == QV_SPEC2_friend && st->specLow == 0 && !st->namedType && edt->DeepPos) {
            int q = tp + 5;
            if (next == '<') {
                q = tp;
                add_template_friend(edt, t, &q, st->end, id, rec);
            } else {
                add_friend_record(edt, id, rec, edt->lineNo);
            }
            *st->pos = decl_skip_to_statement_end(edt, t, q, st->end);
            return STMT_DONE;
        }
        if (constructorName) {
            // A constructor has no return type, and these storage words do not fit it. The error
            // does not stop the declaration, so the class still gets its constructor and later
            // uses of it do not fail as well.
            if (st->specLow & (QV_SPEC_TYPE_BITS | QV_SPEC_static | QV_SPEC_extern | QV_SPEC_register |
                               QV_SPEC_typedef | QV_SPEC_mutable))
                QV_compile_err(2633, edt, id, 0, 0, 0, QV_LINE_ERR);
            int bk = special_member_kind(edt, st);
            return declare_named(edt, st, bk, QV_KEYW_CONSTRUCTOR, tp + 5, QV_KEYW_CONSTRUCTOR, 0, NULL, 0, 0);
        }
    }
    if (member && kind == '~') {
        unsigned char n = 0;
        int q = decl_next_token(edt, t, tp + 1, st->end, &n);
        int dname = decl_token_name_id(edt, t, q, st->end);
        // In class C, `~C` is a destructor only if the name behind the `~` is that of the class.
        // Another name falls through to the general path below.
        if (n == QV_HEAD_BYTE_VARIABLE && is_member_class_name(edt, st->className, dname)) {
            if (st->specLow & (QV_SPEC_TYPE_BITS | QV_SPEC_static | QV_SPEC_extern | QV_SPEC_register |
                               QV_SPEC_typedef | QV_SPEC_mutable))
                QV_compile_err(2631, edt, dname, 0, 0, 0, QV_LINE_ERR);
            int bk = special_member_kind(edt, st);
            return declare_named(edt, st, bk, QV_KEYW_DESTRUCTOR, q + 5, QV_KEYW_DESTRUCTOR, 0, NULL, 0, 0);
        }
    }

    int bk = statement_base_kind(edt, st);
    int pending = anything_pending(st);
    // `int : 3;` has specifiers but no name. Something has to be pending, and `::` is ruled out
    // since it begins a qualified name. Record 0 tells compile_bitfield to take type and size from
    // the statement.
    if (member && kind == ':' && !decl_token_is(t, tp, st->end, ':', ':') && pending) {
        /* An unnamed bit-field. */
        int p = tp;
        if (!compile_bitfield(edt, st, 0, QV_KEYW_noName, &p)) {
            *st->pos = p;
            return STMT_DONE;
        }
        return finish_member_declarator(edt, st, p);
    }
    if (id == QV_KEYWORD_static_assert && !pending) {
        int savedMode = st->mode;
        // The assertion is compiled as an expression, which expression_statement refuses at file
        // scope and in member lists. The mode is therefore changed to a block for this call and
        // restored right after it.
        if (!is_code_mode(st->mode))
            st->mode = STMT_MODE_BLOCK;
        int r = expression_statement(edt, st);
        st->mode = savedMode;
        return r;
    }
    if (bk == QV_VAR_none && !pending && !specialName && id != QV_KEYWORD_operator) {
        if (st->mode == STMT_MODE_PARAMS && isName && id < QV_KEYW_BASE &&
            (next == QV_HEAD_BYTE_VARIABLE || next == '*' || next == '&')) {
            /* A declared name that is no type begins an expression: the
             * list is an initialiser (`T w(v * 10)`). */
            int vp = id;
            int named = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
            if (next != QV_HEAD_BYTE_VARIABLE && vp != QV_KEYW_hasName_noDef && record_ok(edt, named) &&
                !is_type_record(edt, named))
                return expression_statement(edt, st);
            /* An undeclared type name in a parameter list. */
            QV_compile_err(2065, edt, QV_KEYW_hasName_noDef, id, LOC_EXPRESSION, 0, QV_LINE_ERR);
            int q = tp;
            skip_to_list_separator(edt, t, &q, st->end, ')');
            *st->pos = q;
            return STMT_END;
        }
        if (member) {
            if (isName)
                QV_compile_err(2501, edt, QV_KEYW_hasName_noDef, id, LOC_FILE_EXPRESSION, 0, QV_LINE_ERR);
            else
                QV_compile_err(2059, edt, 0, 0, kind >= QV_HEAD_BYTE_END ? kind : ';', LOC_FILE_EXPRESSION,
                               QV_LINE_ERR);
            int q = decl_skip_to_statement_end(edt, t, tp, st->end);
            // The position must move on, except at a `}`: that one closes the class and is left
            // for the reader of the member list.
            if (q <= tp && tp < st->end && t[tp] != '}')
                q = tp + decl_token_length(t, tp, st->end);
            *st->pos = q;
            return STMT_DONE;
        }
        return expression_statement(edt, st);
    }
    if (bk == QV_VAR_none && (isName || kind == '(') && !(st->specLow & QV_SPEC_no_return_type)) {
        /* Specifiers without a type: report and read the declarator as an int. */
        if (isName && id < QV_KEYW_BASE && !specialName && id != QV_KEYWORD_operator)
            QV_compile_err(2501, edt, QV_KEYW_hasName_noDef, id, LOC_STORAGE, 0, QV_LINE_ERR);
        // `static x;` goes on as if `int` had been written, with a size of 4. The state is changed
        // along with the local value, so that further declarators after a `,` and the placing of
        // bit-fields see the same type.
        bk = QV_VAR_int;
        st->baseKind = QV_VAR_int;
        st->baseSize = 4;
    }
    (void)specialMark;
    return declarator(edt, st, bk, specialName);
}

/* ------------------------------------------------------------------------
 * The entry of the declaration path
 */
int compile_declaration_path(QVPP *edt, STATEMENT_STATE *st, int keyword)
{
    // Two groups of keywords and `decltype` have handlers of their own. Any other value means the
    // token is no declaration keyword, and the default entry looks at the token itself, with no
    // special name read yet.
    switch (keyword) {
    case QV_KEYWORD_namespace:
    case QV_KEYWORD_using:
    case QV_KEYWORD_extern:
        return decl_compile_namespace_keyword(edt, st, keyword);
    case QV_KEYWORD_template:
    case QV_KEYWORD_class:
    case QV_KEYWORD_struct:
    case QV_KEYWORD_union:
    case QV_KEYWORD_enum:
    case QV_KEYWORD_declspec:
    case QV_KEYWORD_operator:
        return decl_compile_head_keyword(edt, st, keyword);
    case QV_KEYWORD_decltype:
        return decl_compile_decltype_specifier(edt, st);
    default:
        return decl_compile_default_entry(edt, st, 0);
    }
}
