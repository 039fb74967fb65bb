/* function_declarator.cpp - what follows a function's name: the parameter
 * list, whether the declaration is a redeclaration, an overload or an
 * error, the trailing words and return type, `= 0`, `= delete`,
 * `= default`, the rules of operator functions, and the body, which is kept
 * in a CLASSFUNCDAT row for later compilation.
 *
 * A new record (the last of the table, made by the declaration compiler) is
 * first turned into a QV_PARAM_GAP-byte nameless record, so that its own
 * name is not visible while its parameters are read; the parameters are
 * parsed behind the table's end (parameter_list.cpp) and then copied into
 * the record as its extra data. An existing function is compared with the
 * new parameters along its overload chain (VAR_LastPos, newest first): a
 * record with the same parameters and the same trailing const/volatile is
 * the declared function (default arguments merged into it); otherwise a new
 * record of the name becomes the newest overload.
 *
 * A body is not compiled here (except in script and HTML builds): its
 * extent is found, its row records the positions of the parameter list and
 * the body, and the position is left on the body's closing `}` with
 * func_end_flag set. Inside an instantiation, a local class or the system
 * header the text from the parameter list to the body's end is copied into
 * the arg_defPtr pool, because the text it stands in does not outlive the
 * declaration. The bodies of `= delete` and `= default` are such copies:
 * the pre-code is never rewritten.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

// Takes one function declaration from its opening parenthesis to its end and settles which record
// it stands for. compile_function_declarator fills a DECLARATOR that the helpers share, has the
// parameters read behind the new record, and looks along the name's chain for a match. A match
// drops the new record, while a miss attaches the parameters to it and links it in. Only then are
// virtual, the return type, the = forms and the body applied to the chosen record. Bodies pass
// through compile_body to record_body, which stores positions or copied text in a row. Records are
// handled as table offsets, because the table can move when it grows.
enum {
    LOC_GAP = 12351,
    LOC_BODY_POOL = 12352,
    LOC_OPERATOR = 12353,
    LOC_RETURN_TYPE = 508,
    LOC_INIT_LIST = 12354,
    LOC_DELETE_BODY = 12355,
    LOC_DEFAULT_BODY = 12356,
    LOC_ASSIGN_SYNTAX = 12357,
    LOC_GENERATED = 12358,
    LOC_BODY_AGAIN = 12359,
    LOC_FRIEND = 12361,
    LOC_OUT_OF_CLASS = 12362,
    LOC_STRUCTOR_LIST = 12363
};

// Built on the stack once per declaration and handed to the helpers. Its positions index tokens
// and mean nothing against another text, which is why record_body converts them to pool offsets
// when it copies.
typedef struct DECLARATOR {
    QVPP *edt;
    unsigned char *tokens;
    // Exclusive bound: a position equal to end is past the last token.
    int end;
    // May be NULL. The mode is then STMT_MODE_FILE, and a new overload takes its attributes from
    // an existing record instead, so every use tests it first.
    DECL_SPEC *spec;
    STATEMENT_CONTEXT *context;
    int nameId;
    int nameKind;           /* QV_KEYW_CONSTRUCTOR, QV_KEYW_DESTRUCTOR or 0 */
    int mode;               /* DECL_SPEC.mode */
    int paren;              /* position of the `(` */
    int parenLine;          /* lineNo there */
    int paramsEnd;          /* position behind the `)` */
    // Compared with the line of the body to give the row its small line distance, so it has to be
    // taken right after the list is read.
    int paramsLine;         /* lineNo there */
    // Set by compile_parameter_list; a negative value marks a list with variable arguments.
    int argSize;
    int trailing;           /* TRAIL_* */
} DECLARATOR;

static int is_member_mode(int mode)
{
    return mode == STMT_MODE_STRUCT || mode == STMT_MODE_UNION || mode == STMT_MODE_CLASS;
}

static int special_id(QVPP *edt, int *slot, const char *text)
{
    if (*slot == 0)
        *slot = find_or_add_name(edt, text, (int)strlen(text), 0);
    return *slot;
}

/* ------------------------------------------------------------------------
 * Records
 */
static int is_last_record(QVPP *edt, int rec)
{
    // Records lie end to end, so only the last one can grow in place or be dropped by lowering
    // qv_stable_cnt. Callers ask this before doing either.
    return cls_record_end(edt, rec) == edt->qv_stable_cnt;
}

/* Turns the new record (last of the table, no extra data) into the gap. */
static int make_gap(QVPP *edt, int rec)
{
    // A 0 from here is no error for the caller: the declaration goes on without a gap, and the
    // later steps test is_last_record for themselves.
    if (!is_last_record(edt, rec) || EXDATlen(edt, rec) != 0)
        return 0;
    if (!cls_reserve_table(edt, 2 * QV_PARAM_GAP + 32, LOC_GAP))
        return 0;
    // Read after the reservation, which may have moved the table; rec is an offset and stays
    // valid.
    unsigned char *t = edt->qv_sTable;
    // A record ends in two words, its length and then its name id. Writing them at the end of the
    // gap, with 0 as the name, makes a walk over the table see one longer record without a name.
    precode_put_i32(t + rec + QV_PARAM_GAP - 8, QV_PARAM_GAP - 4);
    precode_put_i32(t + rec + QV_PARAM_GAP - 4, 0);
    // With the count behind the gap, parameter records are added after it and do not overwrite the
    // head of the function's own record.
    edt->qv_stable_cnt = rec + QV_PARAM_GAP;
    return 1;
}

/* Copies plen bytes of parameter records into the last record rec (no
 * extra data yet) from src (a heap copy) or from the table at srcPos. */
static int attach_params(QVPP *edt, int rec, const unsigned char *src, int srcPos, int plen)
{
    // A record without extra data keeps its name id here. It has to be read now, because the
    // parameters are about to be laid over these bytes; it is written again behind them.
    int name = *(int *)(edt->qv_sTable + rec + VAR_HEAD_SIZE + 4);
    // Summed as long long so that a large table offset plus plen cannot overflow before it is
    // compared with the table's length.
    long long need = (long long)rec + VAR_BLANK_HEAD + plen;
    if (need >= edt->qv_stable_len) {
        int saved = edt->qv_stable_cnt;
        // The count is raised to at least the end of the bare record for the reservation and put
        // back afterwards on success and failure alike, so a failed call leaves the table's extent
        // as the caller had it.
        if (edt->qv_stable_cnt < rec + VAR_BLANK_HEAD)
            edt->qv_stable_cnt = rec + VAR_BLANK_HEAD;
        int ok = cls_reserve_table(edt, plen + 16, LOC_GAP);
        edt->qv_stable_cnt = saved;
        if (!ok)
            return 0;
    }
    unsigned char *t = edt->qv_sTable;
    // With no heap copy the source is further along in the same table and can overlap the
    // destination, so memmove is needed. For the same reason t is fetched only after the table may
    // have grown.
    if (plen > 0)
        memmove(t + rec + VAR_HEAD_SIZE, src ? src : t + srcPos, (size_t)plen);
    // The length word grows with the parameters: 120 bytes of them give 172 here and 120 in
    // VAR_EXDATApos. Both must agree, since one is used to step over the record and the other to
    // find its parameters.
    precode_put_i32(t + rec + VAR_HEAD_SIZE + plen, plen + 52);
    precode_put_i32(t + rec + VAR_HEAD_SIZE + plen + 4, name);
    QV_VAR_FIELD(edt, rec, VAR_EXDATApos, int) = plen;
    // Ends the table right behind the finished record, which also gives up what is left of the gap
    // and the place where the parameters were read.
    edt->qv_stable_cnt = rec + VAR_BLANK_HEAD + plen;
    return 1;
}

/* The class a new function record belongs to. */
static int declaring_class(QVPP *edt, const DECLARATOR *d)
{
    // The order of these tests decides the owner. A function written as a parameter has no class;
    // an out-of-class definition belongs to the class its qualifier named, even if DeepPos is set;
    // a declaration in a class body belongs to DeepPos; the rest takes temp_parent.
    if (d->mode == STMT_MODE_PARAMS)
        return 0;
    if (d->spec && d->spec->memberClassPos > 0 && edt->class_out_def_func_flag)
        return d->spec->memberClassPos;
    if (edt->DeepPos && is_member_mode(d->mode))
        return edt->DeepPos;
    return edt->temp_parent;
}

/* A fresh record of the declared name with the declaration's attributes. */
static int new_overload_record(QVPP *edt, const DECLARATOR *d, int like)
{
    int rec = QV_compile_create_variable(edt, d->nameId, d->parenLine, 0, 0);
    if (!rec)
        return 0;
    if (d->spec) {
        write_record_attributes(edt, d->spec, rec);
        if ((d->spec->specHigh & DSPEC_HI_PARENT) && d->spec->parentPos > 0) {
            /* A member-pointer result: its class goes to the return word,
             * the parent word names the declaring class. */
            keep_member_result(edt, rec, d->spec->parentPos);
        }
    } else if (cls_record_ok(edt, like)) {
        // Both pointers are taken after the record was created, because creating it may move the
        // table and leave an earlier pointer to like dangling.
        VAR_HEAD *h = QV_var_head(edt, rec);
        const VAR_HEAD *o = QV_var_head(edt, like);
        h->type = o->type;
        h->baseType = o->baseType;
        h->structPos = o->structPos;
        h->stars = o->stars;
        h->constStars = o->constStars;
        h->size = o->size;
        h->funcRet = o->funcRet;
        // The type bits are inherited, the marks of a function and of a stored body are not. If
        // QV_VSTATE_valued came along, compile_body would report the new overload's first body as
        // a second one.
        h->state = o->state & ~(QV_VSTATE_valued | QV_VSTATE_function | QV_VSTATE_argtemp);
    }
    return rec;
}

static int next_in_chain(QVPP *edt, int rec)
{
    int next = QV_get_Func_Last_pos(edt, rec);
    // A link has to lead to a lower offset, so each step goes strictly down and a walk must end.
    // From record 5000 a link to 4200 is followed, while a link to 5000 itself or to anything
    // later gives 0.
    return next > 0 && next < rec && cls_record_ok(edt, next) ? next : 0;
}

/* The function of the chain whose parameters and trailing cv equal the new
 * ones (defaults merged into it), or 0. */
static int return_type_differs(QVPP *edt, const DECL_SPEC *s, int rec);

// Walks from the newest record and returns the first match; both compare functions give 0 for
// equal. The trailing const/volatile is compared first, so the parameter comparison, which also
// merges default arguments, does not run on an overload that differs there. For a typedef only the
// newest record counts: the walk stops as soon as that one does not match.
static int find_matching_function(QVPP *edt, DECLARATOR *d, int chain, int first, int plen)
{
    int typedefDecl = d->spec && (d->spec->specLow & DSPEC_TYPEDEF);
    /* Conversion functions share one name: their result types tell them
     * apart. */
    int conversion = d->spec && d->nameId > 0 &&
                     d->nameId == edt->KEYW_buf_operator[QV_OPERATOR_force - 1];
    for (int c = chain, guard = 0; c && guard < 100000; c = next_in_chain(edt, c), guard++) {
        if (cls_kind(edt, c) == QV_VAR_using || !cls_is_function(edt, c)) {
            if (typedefDecl)
                break;
            continue;
        }
        // `operator int()` and `operator char()` have the same name and the same empty list, so
        // without this test the second would be taken for a redeclaration of the first.
        if (conversion && return_type_differs(edt, d->spec, c))
            continue;
        if (!compare_function_cv(edt, c, d->trailing) &&
            !compare_parameter_lists(edt, c, first, plen, 1))
            return c;
        if (typedefDecl)
            break;
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * Operator functions
 */
static int param_count(QVPP *edt, int func, int *firstOut)
{
    // The parameters are whole records stored back to back in the function's extra data, so they
    // are counted by stepping from length to length.
    int first = func + VAR_HEAD_SIZE, end = first + EXDATlen(edt, func);
    int n = 0;
    // Asking for room for a bare record before each step keeps the walk from reading a length
    // outside the extra data.
    for (int p = first; p + VAR_BLANK_HEAD <= end; p += THIS_ITEM_LEN(edt, p))
        n++;
    *firstOut = n ? first : 0;
    return n;
}

static int is_class_or_enum_param(QVPP *edt, int p)
{
    VAR_HEAD *h = QV_var_head(edt, p);
    // A reference is stored as one star plus a reference bit. `A &` therefore has stars 1 and
    // still counts as an object, `A *` has stars 1 without the bit and does not, and `A *&` fails
    // with two stars.
    int objectLike = h->stars == 0 || (h->stars == 1 && (h->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)));
    if (!objectLike)
        return 0;
    if (cls_is_class_kind(h->baseType))
        return 1;
    // An enum has an integer base kind and differs from a plain integer only by structPos naming a
    // valid record.
    return h->baseType <= QV_VAR_uint64 && h->structPos > 0 && cls_record_ok(edt, h->structPos);
}

// Runs once per function, when its record is new, and stops at the first broken rule in most
// cases, so that one bad declaration does not bring a chain of errors. The allocation operators
// are dealt with first because the counting rules below do not apply to them.
static void check_operator_function(QVPP *edt, const DECLARATOR *d, int func)
{
    int op = get_operator_number(edt, d->nameId);
    if (op < 1 || op > QV_OPERATOR_COUNT)
        return;
    int line = QV_get_LINEpos(edt, func);
    int first = 0;
    int n = param_count(edt, func, &first);
    int second = first && n > 1 ? first + THIS_ITEM_LEN(edt, first) : 0;
    int cls = QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int);
    int isStatic = IS_PARA_STATE(edt, func, QV_VSTATE_static);
    if (op == QV_OPERATOR_new || op == QV_OPERATOR_delete || op == QV_OPERATOR_array_new ||
        op == QV_OPERATOR_array_delete) {
        // Allocation functions are static even when the word is not written, since they run when
        // there is no object yet or no longer one; the mark keeps them from taking `this`.
        SET_PARA_STATE(edt, func, QV_VSTATE_static);
        VAR_HEAD *r = QV_var_head(edt, func);
        if (op == QV_OPERATOR_new || op == QV_OPERATOR_array_new) {
            // Only the first parameter and the result are tested: `void *operator new(unsigned
            // int)` passes, and so does a form with further parameters. The else lets at most one
            // of the two errors appear.
            VAR_HEAD *p = first ? QV_var_head(edt, first) : NULL;
            if (!p || p->baseType != QV_VAR_uint || p->stars != 0)
                QV_compile_err(2821, edt, 0, 0, 0, 0, line);
            else if (r->baseType != QV_VAR_void || r->stars != 1)
                QV_compile_err(2824, edt, 0, 0, 0, 0, line);
        } else {
            VAR_HEAD *p = first ? QV_var_head(edt, first) : NULL;
            if (!p || p->baseType != QV_VAR_void || p->stars != 1)
                QV_compile_err(2815, edt, 0, 0, 0, 0, line);
            else if (r->baseType != QV_VAR_void || r->stars != 0)
                QV_compile_err(2817, edt, 0, 0, 0, 0, line);
        }
        return;
    }
    // A static function of a class counts as a non-member here: it has no `this` to supply the
    // left operand, so all operands must be in its list.
    int member = cls > 0 && !isStatic;
    int mustBeMember = op == QV_OPERATOR_equ || op == QV_OPERATOR_array || op == QV_OPERATOR_attr ||
                       op == QV_OPERATOR_force || op == QV_OPERATOR_func;
    if (mustBeMember && !member) {
        QV_compile_err(2801, edt, func, LOC_OPERATOR, 0, 0, line);
        return;
    }
    // A call operator may take any number of parameters, so it leaves before they are counted.
    if (op == QV_OPERATOR_func)
        return;
    // The two ranges rely on the numeric order of the QV_OPERATOR_ values; an operator added
    // inside a range becomes unary by its place alone.
    int unary = (op >= QV_OPERATOR_positive && op <= QV_OPERATOR_not) ||
                (op >= QV_OPERATOR_fei && op <= QV_OPERATOR_dec) || op == QV_OPERATOR_attr ||
                op == QV_OPERATOR_star || op == QV_OPERATOR_addr || op == QV_OPERATOR_force;
    // Counts the operands that must be written, `this` standing for one in a member. A binary
    // operator wants 1 parameter as a member and 2 as a free function; a unary one wants 0 and 1.
    int want = (unary ? 0 : 1) + (member ? 0 : 1);
    if (n < want) {
        QV_compile_err(2805, edt, func, LOC_OPERATOR, 0, 0, line);
        return;
    }
    if (n > want) {
        QV_compile_err(2804, edt, func, LOC_OPERATOR, 0, 0, line);
        return;
    }
    if (!member) {
        int any = 0;
        // One class or enum operand is enough, so the results are joined with |=. Without such an
        // operand the function would redefine an operator on built-in types.
        for (int p = first, i = 0; p && i < n; i++, p = p + THIS_ITEM_LEN(edt, p))
            any |= is_class_or_enum_param(edt, p);
        if (!any) {
            QV_compile_err(2803, edt, func, LOC_OPERATOR, 0, 0, line);
            return;
        }
    }
    if (op == QV_OPERATOR_after_inc || op == QV_OPERATOR_after_dec) {
        // The int that marks the postfix form comes after the operand: it is the first parameter
        // of a member, as in `operator++(int)`, and the second of a free function, as in
        // `operator++(A &, int)`.
        int p = member ? first : second;
        VAR_HEAD *h = p ? QV_var_head(edt, p) : NULL;
        if (!h || h->baseType != QV_VAR_int || h->stars != 0) {
            QV_compile_err(2807, edt, func, LOC_OPERATOR, 0, 0, line);
            return;
        }
    }
    // Reached by a static operator function whose list fits the non-member rules; it is still
    // reported, because an operator of a class has to be called on an object.
    if (cls > 0 && isStatic)
        QV_compile_err(2801, edt, func, LOC_OPERATOR, 0, 0, line);
}

/* ------------------------------------------------------------------------
 * Redeclarations
 */
static int spec_class_field(const DECL_SPEC *s)
{
    // The specifier holds bool and wchar_t as flags, the record holds them as codes in structPos.
    // This gives the specifier's type in the record's form so that the two can be compared.
    int cls = s->typePos;
    if ((s->specLow & DSPEC_BOOL) && !(s->specLow & DSPEC_SIGNED))
        cls = QV_VTYPE_bool;
    else if ((s->specLow & DSPEC_WCHAR_T) && !(s->specLow & (DSPEC_SIGNED | DSPEC_BOOL)))
        cls = QV_VTYPE_wchar_t;
    return cls;
}

static int class_identity(QVPP *edt, int cls)
{
    if (!cls_record_ok(edt, cls))
        return cls;
    // A class and a typedef of it are different records but lead to the same struct here, so
    // comparing these results instead of positions lets `A f()` match a redeclaration through an
    // alias. A value that is no valid record is returned unchanged and compares as itself.
    int id = cls_struct(edt, cls);
    return id > 0 ? id : cls;
}

/* 1 when the declared return type of spec differs from the record's. */
static int return_type_differs(QVPP *edt, const DECL_SPEC *s, int rec)
{
    const VAR_HEAD *h = QV_var_head(edt, rec);
    // struct, union and class are folded into one kind on both sides, so a type reached through
    // different class kinds does not differ yet. Which class it is gets compared further down.
    int ka = cls_is_class_kind(s->kind) ? QV_VAR_struct : s->kind;
    int kb = cls_is_class_kind(h->type) ? QV_VAR_struct : h->type;
    int ba = cls_is_class_kind(s->baseKind) ? QV_VAR_struct : s->baseKind;
    int bb = cls_is_class_kind(h->baseType) ? QV_VAR_struct : h->baseType;
    if (ka != kb || ba != bb || s->constByte != h->constStars || s->stars != h->stars)
        return 1;
    int cls = spec_class_field(s);
    // `E f()` and `int f()` can agree in base kind and stars; only the enum's position tells them
    // apart. One side being an enum is enough to differ, and two enums go on to the identity test.
    int enumA = s->baseKind <= QV_VAR_uint64 && cls > 0;
    int enumB = h->baseType <= QV_VAR_uint64 && h->structPos > 0;
    if (enumA != enumB)
        return 1;
    if ((cls_is_class_kind(s->baseKind) || enumA) &&
        class_identity(edt, cls) != class_identity(edt, h->structPos))
        return 1;
    // Negative values have to be equal exactly, as they are not compared through a class. This
    // keeps built-in types apart that share a base kind but carry a different code.
    if (!enumA && !cls_is_class_kind(s->baseKind) && (cls < 0 || h->structPos < 0) &&
        cls != h->structPos)
        return 1;
    // Two results with the same kinds may still differ in the long flag alone, so it is compared
    // separately.
    if (((s->specLow & DSPEC_LONG) != 0) != ((h->state & QV_VSTATE_long) != 0))
        return 1;
    /* `operator int M::*()` beside `operator int *()` */
    int memberA = s->resultMemberClass ? s->resultMemberClass
                : (s->specHigh & DSPEC_HI_PARENT) ? s->parentPos : 0;
    // A value of -1 says that the result is a member pointer whose class is not available from
    // this field. It then takes part in the test for presence, but not in the comparison of
    // classes, which wants both sides positive.
    int memberB = (h->state & QV_VSTATE_elementptr) ? (h->baseType == QV_VAR_func ? -1 : h->funcRet) : 0;
    if (memberB > 0 && h->baseType == QV_VAR_array && cls_record_ok(edt, memberB))
        memberB = QV_var_head(edt, memberB)->structParent;   /* the hidden typedef record's class */
    if ((memberA != 0) != (memberB != 0))
        return 1;
    if (memberA > 0 && memberB > 0 && class_identity(edt, memberA) != class_identity(edt, memberB))
        return 1;
    unsigned int refs = 0;
    if (s->specLow & DSPEC_REF) refs = QV_VSTATE_refvar;
    else if (s->specLow & DSPEC_RVREF) refs = QV_VSTATE_2refvar;
    if (refs != (h->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        return 1;
    // The calling convention is compared only for functions outside a class; on a member a
    // difference here is not treated as another type.
    if (h->structParent == 0) {
        unsigned int conv = 0;
        if (s->specLow & DSPEC_FASTCALL) conv = QV_VSTATE_fastcall;
        else if (s->specLow & DSPEC_STDCALL) conv = QV_VSTATE_stdcall;
        if (conv != (h->state & (QV_VSTATE_stdcall | QV_VSTATE_fastcall)))
            return 1;
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * Bodies
 */
int cls_pool_append(QVPP *edt, const unsigned char *a, int alen, const unsigned char *b, int blen, int loc)
{
    // The first append also pays for four zero bytes at the front, so no text starts at offset 0
    // and 0 can mean failure. With 10 and 2 bytes on an empty pool, need is 16, the text starts at
    // 4 and the count becomes 16.
    int need = alen + blen + (edt->arg_defCnt == 0 ? 4 : 0);
    if ((long long)edt->arg_defCnt + need > edt->arg_defLen &&
        !QV_growRealloc(&edt->arg_defPtr, edt->arg_defCnt, &edt->arg_defLen, need, 1, 65536)) {
        QV_compile_err(1111, edt, loc, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    if (edt->arg_defCnt == 0) {
        memset(edt->arg_defPtr, 0, 4);
        edt->arg_defCnt = 4;
    }
    int at = edt->arg_defCnt;
    if (alen > 0)
        memcpy(edt->arg_defPtr + at, a, (size_t)alen);
    if (blen > 0)
        memcpy(edt->arg_defPtr + at + alen, b, (size_t)blen);
    edt->arg_defCnt += alen + blen;
    // An offset is returned, not a pointer, because a later append may move the pool.
    return at;
}

/* The row of a body at [bodyStart, bodyEnd) of the declared function. copy:
 * 1 copies the text into the pool; synthetic: the body is "{}" placed after
 * the copied parameter list. */
static void record_body(QVPP *edt, DECLARATOR *d, int func, int bodyStart, int bodyEnd, int bodyLine,
                        int copy, int synthetic)
{
    CLASSFUNCDAT *r = add_class_function_row(edt, func, d->parenLine, 0);
    if (!r)
        return;
    // The row is filled in a local copy and stored by its index, so no pointer into the row table
    // has to stay valid through the steps between.
    int rowIndex = (int)(r - edt->classfunc_ptr);
    CLASSFUNCDAT row = *r;
    row.yParapos = func;
    row.lineNo = d->parenLine;
    row.fileNo = (short)edt->qv_headCurrentNo;
    int lines = bodyLine - d->paramsLine;
    row.blineNo = (unsigned char)(lines < 0 ? 0 : lines > 255 ? 255 : lines);
    row.class_init_flag = d->nameKind == QV_KEYW_CONSTRUCTOR ? CFD_KIND_CONSTRUCTOR
                        : d->nameKind == QV_KEYW_DESTRUCTOR ? CFD_KIND_DESTRUCTOR : CFD_KIND_FUNCTION;
    // While deferred friends are compiled, func_class_Parapos holds the befriending class, which
    // the body needs for its names; the function's own parent would be the wrong class or none.
    row.func_class_Parapos = edt->friend_outFlag ? edt->func_class_Parapos
                                                 : QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int);
    /* A friend defined in a class is no member: its body sees the class's
     * names but takes no `this`, also when an earlier declaration of the
     * function is the record defined. */
    if (edt->friend_outFlag && edt->fri_operator)
        SET_PARA_STATE(edt, func, QV_VSTATE_static);
    // These values describe the surroundings of the declaration. The body is compiled later, when
    // edt has moved on, so they have to be saved with the row now.
    row.last_using_nsPos = edt->last_using_nsPos;
    row.nsID = edt->curNS;
    row.func_stable_cnt = edt->qv_stable_cnt;
    row.template_specLine = edt->template_specLine;
    row.lamb_no_retFlag = edt->lamb_no_retFlag;
    if (copy || synthetic) {
        static const unsigned char empty[2] = { '{', '}' };
        int paramsLen = d->paramsEnd - d->paren;
        // A synthetic body is joined directly to the copied parameter list, so the pool holds
        // something like `(const A &){}` as one piece and the row can be read like that of a
        // written body.
        int at = synthetic ? cls_pool_append(edt, d->tokens + d->paren, paramsLen, empty, 2, LOC_BODY_POOL)
                           : cls_pool_append(edt, d->tokens + d->paren, bodyEnd - d->paren, NULL, 0,
                                             LOC_BODY_POOL);
        if (!at) {
            // The row has already been added and cannot just be left out, so it is stored as done
            // and no body is expected from it.
            edt->classfunc_ptr[rowIndex] = row;
            edt->classfunc_ptr[rowIndex].class_init_flag = CFD_KIND_DONE;
            return;
        }
        row.apos = at;
        // ylen holds the end position of the body, not its length. With the parenthesis at 500,
        // the body from 520 to 560 and the copy at 100, the row gets apos 100, ypos 120 and ylen
        // 160. A synthetic body after a list of 12 bytes gets 100, 112 and 114.
        row.ypos = synthetic ? at + paramsLen : at + (bodyStart - d->paren);
        row.ylen = synthetic ? at + paramsLen + 2 : at + (bodyEnd - d->paren);
        row.srcFlag = edt->templateCnt ? CFD_SRC_INSTANCE : CFD_SRC_COPY;
        // Friend and synthetic bodies count as defined at once, so a second body is refused by
        // compile_body. Other copied bodies get QV_VSTATE_argtemp instead; either bit stops the
        // declarator from binding the name to a native function.
        if (synthetic || edt->fri_operator)
            SET_PARA_STATE(edt, func, QV_VSTATE_valued);
        else
            SET_PARA_STATE(edt, func, QV_VSTATE_argtemp);
    } else {
        // The pre-code stays in place until the bodies are compiled, so positions in it are enough
        // and nothing is copied.
        row.apos = d->paren;
        row.ypos = bodyStart;
        row.ylen = bodyEnd;
        row.srcFlag = CFD_SRC_PRECODE;
        SET_PARA_STATE(edt, func, QV_VSTATE_valued);
    }
    edt->classfunc_ptr[rowIndex] = row;
}

/* A function bound to a native row by an earlier declaration takes the
 * definition's body instead. */
static void unbind_native(QVPP *edt, int func)
{
    // A native binding is a value with the top bit set whose lower 31 bits lie from QV_INNER_BASE
    // up to, but not including, QV_KEYW_BASE. Other values, such as a real code position, are left
    // alone.
    unsigned int v = (unsigned int)GET_PARA_VALUE(edt, func);
    if ((v & 0x80000000u) && (v & 0x7FFFFFFFu) >= QV_INNER_BASE && (v & 0x7FFFFFFFu) < QV_KEYW_BASE) {
        QV_VAR_FIELD(edt, func, VAR_VALUEpos, int) = QV_VAR_NOT_DEFINED;
        CLS_PARA_STATE(edt, func, QV_VSTATE_valued);
    }
}

/* The body at p (its `{`, or the `:` of a constructor's initializer list). */
static int compile_body(QVPP *edt, DECLARATOR *d, int func, int p, int isRedeclaration)
{
    unsigned char c;
    int bodyLine = edt->lineNo;
    // Two positions are kept: p is where the stored text begins, including a constructor's
    // initializer list, and open is the `{` used to find the end. For a plain function they are
    // the same.
    int open = p;
    if (d->tokens[p] == ':') {
        int q = cls_next(edt, d->tokens, p + 1, d->end, &c);
        // `: {` is reported as an empty list, but the brace is still taken as the body so that
        // parsing goes on in the right place.
        if (c == '{') {
            QV_compile_err(2059, edt, 0, 0, '{', LOC_INIT_LIST, QV_LINE_ERR);
            open = q;
        } else {
            /* A `{` right after an initialiser's name is its braced
             * argument list (`m{3}`); the body's `{` follows a list. */
            int afterName = 0;
            // In `: a(1), b{2} {` the name b sets afterName, so its brace is skipped as a group,
            // which clears the flag again; the next brace follows no name and ends the loop as the
            // body. `>` sets the flag too, for a base written as `Base<int>{}`.
            while ((q = cls_next(edt, d->tokens, q, d->end, &c)) < d->end && c != ';' && c != '}' &&
                   (c != '{' || afterName)) {
                if (c == '(' || c == '[' || c == '{') {
                    q = cls_skip_group(edt, d->tokens, q, d->end);
                    afterName = 0;
                } else {
                    afterName = c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos || c == '>';
                    q += cls_token_size(d->tokens, q, d->end);
                }
            }
            // No body was found, so this returns where the search stopped, without setting
            // func_end_flag and without adding a row.
            if (c != '{') {
                cls_report_missing(edt, d->tokens, q, d->end, '{', LOC_INIT_LIST);
                return q;
            }
            open = q;
        }
    }
    int bodyEnd;
    if (d->mode == STMT_MODE_PARAMS) {
        /* A parameter's record lives only while its list is read: it takes
         * no body to compile later. The list goes on behind the body. */
        QV_compile_err(2239, edt, func, 0, 0, 0, QV_LINE_ERR);
        return cls_skip_group(edt, d->tokens, open, d->end);
    }
    // Set only when still 0, so a function declared earlier keeps the namespace of that first
    // declaration.
    if (QV_get_nsID_pos(edt, func) == 0)
        QV_set_nsID_pos(edt, func, edt->curNS);
    /* The generated mark is also the referenced mark: a declared
     * constructor used before its definition carries it too. Only a class
     * without a constructor of its own has a generated one. */
    int ownerClass = QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int);
    if (IS_PARA_STATE(edt, func, QV_VSTATE_created_structor) && d->nameKind == QV_KEYW_CONSTRUCTOR &&
        cls_record_ok(edt, ownerClass) && IS_PARA_STATE(edt, ownerClass, QV_VSTATE_noself_structor)) {
        QV_compile_err(2600, edt, func, LOC_GENERATED, 0, 0, QV_LINE_ERR);
        bodyEnd = cls_skip_group(edt, d->tokens, open, d->end);
        goto done;
    }
    // Has to come before the test for an existing body: a native binding can carry
    // QV_VSTATE_valued, and the user's definition would otherwise be refused as a duplicate.
    unbind_native(edt, func);
    if (IS_PARA_STATE(edt, func, QV_VSTATE_valued) &&
        !(cls_is_function(edt, func) && edt->is_compiling_qv_header)) {
        // While a template is being instantiated, a member of the current class that already has
        // its body may come by again. The text is skipped without an error and the first body
        // stays.
        if (edt->templateCnt && !IS_PARA_STATE(edt, func, QV_VSTATE_func_from_temp) &&
            QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int) == edt->func_class_Parapos) {
            bodyEnd = cls_skip_group(edt, d->tokens, open, d->end);
            goto done;
        }
        if (IS_PARA_STATE(edt, func, QV_VSTATE_virtual) && !cls_is_function(edt, func))
            QV_compile_err(2085, edt, func, 0, 0, 0, QV_LINE_ERR);
        else
            QV_compile_err(2084, edt, func, LOC_BODY_AGAIN, 0, 0, QV_LINE_ERR);
        bodyEnd = cls_skip_group(edt, d->tokens, open, d->end);
        goto done;
    }
    if (!cls_is_function(edt, func)) {
        QV_compile_err(2239, edt, func, 0, 0, 0, QV_LINE_ERR);
        bodyEnd = cls_skip_group(edt, d->tokens, open, d->end);
        goto done;
    }
    if (d->mode == STMT_MODE_IMPORT) {
        QV_compile_err(2207, edt, func, 0, 0, 0, QV_LINE_ERR);
        bodyEnd = cls_skip_group(edt, d->tokens, open, d->end);
        goto done;
    }
    // A function cannot be defined inside another one. Instantiations are exempt because they can
    // be set off in the middle of a body, and lambdas because that is where they are written.
    if (edt->compiling_funcParapos && !edt->templateCnt && d->mode != DECL_MODE_LAMBDA) {
        QV_compile_err(2206, edt, func, 0, 0, 0, QV_LINE_ERR);
        bodyEnd = cls_skip_group(edt, d->tokens, open, d->end);
        goto done;
    }
    {
        int cls = QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int);
        if (edt->html_flag && cls == 0 && !IS_PARA_STATE(edt, func, QV_VSTATE_func_from_temp)) {
            int bp = p;
            compile_function_definition(edt, d->tokens, &bp, d->end, func + VAR_HEAD_SIZE,
                                        EXDATlen(edt, func), d->argSize, func, NULL);
            // If the compiler did not move the position, the body is skipped as a group, so the
            // caller cannot meet the same brace again.
            bodyEnd = bp > p ? bp : cls_skip_group(edt, d->tokens, open, d->end);
            SET_PARA_STATE(edt, func, QV_VSTATE_valued);
            goto done;
        }
        // Only a function without a class can be the entry point, so a member called main does not
        // change main_parapos.
        if (cls == 0 && (d->nameId == edt->CC_KEYW_main || d->nameId == edt->CC_KEYW_WinMain) &&
            cls_is_plain_name(d->nameId))
            edt->main_parapos = func;
        bodyEnd = cls_skip_body(edt, d->tokens, open, d->end);
        (void)isRedeclaration;
        /* a body read from a text other than the pre-code (a lambda in a
         * stored default argument) is kept as a copy */
        int copy = edt->templateCnt || edt->local_class_flag || edt->is_compiling_qv_header ||
                   d->tokens != edt->preSrc;
        // p is passed, not open, so that a constructor's initializer list is stored with its body.
        // A set templateCnt forces a copy, which also covers deferred friends, as they are
        // compiled with it set to 1 from text that is freed afterwards.
        record_body(edt, d, func, p, bodyEnd, bodyLine, copy, 0);
    }
done:
    // Set on the error paths as well, because there too a body was consumed and no `;` is to be
    // expected after it.
    edt->func_end_flag = 1;
    if (d->mode == DECL_MODE_LAMBDA)
        return bodyEnd;
    // bodyEnd is behind the `}`, so a body ending at 560 leaves the position at 559. A lambda gets
    // 560, since the expression around it continues there. The comparison keeps the position from
    // moving back when nothing was skipped.
    return bodyEnd > open ? bodyEnd - 1 : bodyEnd;
}

/* ------------------------------------------------------------------------
 * The declarator
 */
int compile_function_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                unsigned char *next, int *record, DECL_SPEC *spec, int nameId,
                                int nameKind, STATEMENT_CONTEXT *context, int *codeSize,
                                int chainStart, SKIP_TABLE *skip)
{
    (void)codeSize;
    unsigned char dummyNext;
    if (!next)
        next = &dummyNext;
    int rec = record ? *record : 0;
    *next = 0;
    DECLARATOR d;
    memset(&d, 0, sizeof d);
    d.edt = edt;
    d.tokens = tokens;
    d.end = end;
    d.spec = spec;
    d.context = context;
    d.nameId = nameId;
    // A caller may pass the kind or leave it 0; in that case a name that is itself the constructor
    // or destructor id supplies it.
    d.nameKind = nameKind ? nameKind
               : nameId == QV_KEYW_CONSTRUCTOR || nameId == QV_KEYW_DESTRUCTOR ? nameId : 0;
    d.mode = spec ? spec->mode : STMT_MODE_FILE;
    unsigned int specLow = spec ? spec->specLow : 0, specHigh = spec ? spec->specHigh : 0;
    unsigned char c;
    d.paren = cls_next(edt, tokens, *pos, end, &c);
    d.parenLine = edt->lineNo;
    // Not a parameter list: the record is handed back unchanged and *pos is not moved, so the
    // caller can go on with the character in *next.
    if (c != '(' || !cls_record_ok(edt, rec)) {
        *next = c;
        return rec;
    }
    if (d.mode != STMT_MODE_PARAMS && nameId <= QV_KEYW_NO_NAME)
        QV_compile_err(4909, edt, nameId, 0, 0, 0, QV_LINE_ERR);

    /* Debugger rows of locals stay with the function being handed on. */
    int savedLocCnt = edt->locvar_cnt;
    int *savedLocBuf = edt->locvar_buf;
    // From here on every way out goes through finish, which puts the two fields back. A plain
    // return below would lose the outer function's rows.
    if (edt->toasm_flag) {
        edt->locvar_cnt = 0;
        edt->locvar_buf = NULL;
    }
    int result = rec;

    if (specHigh & DSPEC_HI_FRIEND) {
        /* A friend function declaration: the record becomes the class's
         * friend record of the name (and of the function declared before
         * under it); the function itself is declared at namespace scope. */
        QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) = QV_VAR_friend;
        QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char) = QV_VAR_friend;
        QV_VAR_FIELD(edt, rec, VAR_FRIENDpos, int) = nameId;
        /* Not a data member: it takes no room in the object. */
        SET_PARA_STATE(edt, rec, QV_VSTATE_function | QV_VSTATE_static);
        // The record being declared is excluded so that the friend record cannot name itself as
        // the earlier declaration.
        int earlier = cls_record_ok(edt, chainStart) && cls_is_function(edt, chainStart) &&
                      chainStart != rec ? chainStart : 0;
        QV_VAR_FIELD(edt, rec, VAR_FRIENDparaPos, int) = earlier;
        int p = cls_skip_group(edt, tokens, d.paren, end);
        int trail;
        parse_trailing_specifiers(edt, tokens, &p, end, &trail, 0);
        if (skip) {
            /* `friend int (*pick(const A &))(int);`: past the group */
            skip_recorded_region(edt, tokens, &p, end, skip, &c);
        }
        int q = cls_peek(edt, tokens, p, end, &c);
        if (c == '-' && q + 1 < end && tokens[q + 1] == '>' && spec && (specLow & DSPEC_AUTO)) {
            /* `-> type`: read with the definition at namespace scope;
             * here it is passed up to the body or the `;`. */
            q += 2;
            int line = edt->lineNo, file = edt->qv_headCurrentNo;
            for (int guard = 0; guard < 4096; guard++) {
                q = cls_peek(edt, tokens, q, end, &c);
                if (q >= end || c == '{' || c == ';' || c == '}' || c == '=')
                    break;
                q = c == '(' || c == '[' || c == '<' ? cls_skip_group(edt, tokens, q, end)
                                                     : q + cls_token_size(tokens, q, end);
            }
            edt->lineNo = line;
            edt->qv_headCurrentNo = file;
            // Only a plain declaration moves p over the return type. Before a body q alone holds
            // the position of the `{`, and the text kept for later still contains the arrow and
            // the type.
            if (c == ';')
                p = q;
        }
        if (c == '{' && edt->local_class_flag) {
            /* A local class's friend would be a function defined inside
             * the enclosing function's body. */
            QV_compile_err(2206, edt, rec, 0, 0, 0, QV_LINE_ERR);
        }
        if (QV_PARA_NAME(edt, rec) != QV_KEYW_ClassFriend) {
            /* The name stays bound to its declarations outside the class. */
            int word = QV_KEYW_ClassFriend;
            memcpy(edt->qv_sTable + rec + VAR_HEAD_SIZE + EXDATlen(edt, rec) + 4, &word, 4);
            // The hash slot is changed only if it points at this record; a slot that names
            // something else is not this declaration's to reset. With no earlier function it
            // becomes 0.
            if (cls_is_plain_name(nameId) && edt->qv_hashptr && nameId < edt->qv_hashptr->used &&
                QV_hashGetKey(edt->qv_hashptr, nameId) == rec)
                QV_hashSetKey(edt->qv_hashptr, nameId, earlier);
        }
        if (c == '{') {
            /* The definition is compiled at namespace scope once the
             * outermost class is complete. */
            int start = spec && spec->friendPos > 0 && spec->friendPos < d.paren ? spec->friendPos : -1;
            // Without a usable position of the word `friend` in front of the parenthesis there is
            // no text to keep, so the body is skipped. For a local class the error has been given
            // above and only the skipping is left to do.
            if (start < 0 || edt->local_class_flag) {
                if (!edt->local_class_flag)
                    cls_unsupported(edt, "friend function definition", LOC_FRIEND);
                p = cls_skip_group(edt, tokens, cls_next(edt, tokens, q, end, &c), end);
            } else {
                p = q;
                // The kept text starts at `friend`, not at the brace, so the later run reads the
                // return type, the name and the parameters again and declares the function by the
                // normal route.
                defer_friend_definition(edt, tokens, &p, end, start, spec->friendLine);
            }
            edt->func_end_flag = 1;
            // Leaves the position on the closing `}`, as compile_body does, so that callers treat
            // both kinds of body alike.
            p--;
        }
        *pos = p;
        *next = p < end ? tokens[p] : 0;
        goto finish;
    }
    if (cls_too_deep(edt, rec)) {
        *pos = cls_skip_group(edt, tokens, d.paren, end);
        cls_peek(edt, tokens, *pos, end, next);
        goto finish;
    }
    if (cls_kind(edt, rec) == QV_VAR_template) {
        /* A function declared under a function template's name: the
         * function of the name's chain (through templates and using
         * records), or a new overload beside the templates. */
        int head = rec, found = 0;
        for (int r = rec, guard = 0; cls_record_ok(edt, r) && guard < 100000; guard++) {
            if (cls_is_function(edt, r)) {
                found = r;
                break;
            }
            int k = cls_kind(edt, r);
            int nx = QV_get_Func_Last_pos(edt, r);
            if ((k != QV_VAR_template && k != QV_VAR_using) || nx == r)
                break;
            r = nx;
        }
        rec = found ? found : new_overload_record(edt, &d, 0);
        if (!rec) {
            *pos = cls_skip_group(edt, tokens, d.paren, end);
            cls_peek(edt, tokens, *pos, end, next);
            result = 0;
            goto finish;
        }
        result = rec;
        // The old head, often a template, becomes the chain of the new function, so linking the
        // function in front keeps the templates reachable behind it.
        if (chainStart <= 0)
            chainStart = head;
    }

    {
        int isFunction = cls_is_function(edt, rec);
        int outOfClass = edt->class_out_def_func_flag != 0;
        // Non-zero only when the record was made for this declaration and may be reshaped or
        // dropped. An existing function, or a using record met by an out-of-class definition, is
        // left intact, and an overload then gets a record of its own.
        int newRec = !isFunction && !(outOfClass && cls_kind(edt, rec) == QV_VAR_using) ? rec : 0;
        int chain = isFunction ? (chainStart > 0 ? chainStart : rec) : chainStart;
        if (newRec && outOfClass && !isFunction && cls_base_kind(edt, rec) != QV_VAR_func) {
            QV_compile_err(2063, edt, rec, LOC_OUT_OF_CLASS, 0, 0, QV_LINE_ERR);
            *pos = cls_skip_group(edt, tokens, d.paren, end);
            cls_peek(edt, tokens, *pos, end, next);
            result = 0;
            goto finish;
        }
        int gap = 0;
        if (newRec) {
            QV_VAR_FIELD(edt, newRec, VAR_STRUCTParentpos, int) = declaring_class(edt, &d);
            if (edt->class_func_name && nameId == edt->class_func_name && edt->class_func_parapos) {
                /* The declaration completes a pending explicit specialization
                 * (or instantiation) of a function template. */
                int tmpl = edt->class_func_parapos < 0 ? -edt->class_func_parapos : edt->class_func_parapos;
                QV_VAR_FIELD(edt, newRec, VAR_tempFuncpos, int) = tmpl;
                SET_PARA_STATE(edt, newRec, QV_VSTATE_func_from_temp);
                // The sign of class_func_parapos carries a second fact beside the template's
                // position: a negative value also asks for QV_VSTATE_temp_func.
                if (edt->class_func_parapos < 0)
                    SET_PARA_STATE(edt, newRec, QV_VSTATE_temp_func);
                if (cls_record_ok(edt, tmpl) && QV_VAR_FIELD(edt, tmpl, VAR_STRUCTParentpos, int))
                    QV_VAR_FIELD(edt, newRec, VAR_STRUCTParentpos, int) =
                        QV_VAR_FIELD(edt, tmpl, VAR_STRUCTParentpos, int);
                // Cleared as soon as it is used, or the next function of the same name would be
                // tied to this template as well.
                edt->class_func_name = 0;
                edt->class_func_parapos = 0;
            }
            if (d.mode != STMT_MODE_PARAMS && !outOfClass)
                gap = make_gap(edt, newRec);
        }
        int first = 0, plen = 0;
        int p = d.paren;
        int ok = compile_parameter_list(edt, tokens, &p, end, newRec ? newRec : rec, &first, &plen,
                                        &d.argSize, context);
        if (!ok) {
            // Takes back the gap: with the count at the end of the bare record, the declaration is
            // again what it was before the attempt, a record without extra data.
            if (gap)
                edt->qv_stable_cnt = newRec + VAR_BLANK_HEAD;
            if (context && context->not_parameters &&
                (d.nameKind == QV_KEYW_CONSTRUCTOR || d.nameKind == QV_KEYW_DESTRUCTOR)) {
                /* T(1 + 2): a constructor takes parameters, never an
                 * initialiser */
                int q = cls_next(edt, tokens, d.paren + 1, end, &c);
                report_token_error(2059, edt, tokens, &q, end, LOC_STRUCTOR_LIST, QV_LINE_ERR);
                *pos = cls_skip_group(edt, tokens, d.paren, end);
                cls_peek(edt, tokens, *pos, end, next);
                result = 0;
                goto finish;
            }
            *pos = d.paren;
            *next = '(';
            // The text was no parameter list, as in `int x(5);`. Position and character are set
            // back to the parenthesis so that the caller can read it as an initialiser.
            goto finish;
        }
        d.paramsEnd = p;
        d.paramsLine = edt->lineNo;
        if (d.nameKind == QV_KEYW_DESTRUCTOR && plen > 0)
            QV_compile_err(2524, edt, edt->DeepPos ? QV_GET_PARA_NAME(edt, edt->DeepPos) : 0, 0, 0, 0,
                           QV_LINE_ERR);
        int q = cls_peek(edt, tokens, p, end, &c);
        if (c == QV_HEAD_BYTE_VARIABLE) {
            int trailNext;
            d.trailing = parse_trailing_specifiers(edt, tokens, &p, end, &trailNext, 0);
        }
        (void)q;

        // Comes after the trailing words, because `f() const` and `f()` are different functions
        // and d.trailing is part of the comparison.
        int found = chain ? find_matching_function(edt, &d, chain, first, plen) : 0;
        int declared = found;
        int isNew = 0;
        if (found) {
            if (newRec && (gap || is_last_record(edt, newRec))) {
                // Dropping the new record also drops the parameters read behind it. The hash slot
                // must then be set to the function found, because the dropped offset will be used
                // by the next record.
                edt->qv_stable_cnt = newRec;
                if (edt->qv_layer == 0 && cls_is_plain_name(nameId) && edt->qv_hashptr &&
                    nameId < edt->qv_hashptr->used)
                    QV_hashSetKey(edt->qv_hashptr, nameId, found);
            }
        } else if (outOfClass) {
            // A definition outside the class may only complete something declared inside. With no
            // match no overload is added; the body is skipped up to its `}` and the caller gets 0.
            QV_compile_err(2511, edt, rec, LOC_OUT_OF_CLASS, 0, 0, QV_LINE_ERR);
            if (gap)
                edt->qv_stable_cnt = newRec + VAR_BLANK_HEAD;
            int r = cls_peek(edt, tokens, p, end, &c);
            if (c == '{')
                p = cls_skip_group(edt, tokens, cls_next(edt, tokens, r, end, &c), end) - 1;
            *pos = p;
            *next = tokens[p < end ? p : end - 1];
            result = 0;
            goto finish;
        } else {
            int target = newRec;
            int attached;
            if (target && (gap || is_last_record(edt, target))) {
                attached = attach_params(edt, target, NULL, first, plen);
            } else {
                /* A new overload: the parameters are moved out of the way of
                 * the record that is made for it. */
                unsigned char *copy = plen > 0 ? (unsigned char *)malloc((size_t)plen) : NULL;
                if (plen > 0 && !copy) {
                    QV_compile_err(1111, edt, LOC_GAP, 0, 0, 0, QV_LINE_ERR);
                    result = 0;
                    *pos = p;
                    goto finish;
                }
                // The parameters lie where the table is about to grow, so creating the record
                // could overwrite them; they wait on the heap until it exists.
                if (copy)
                    memcpy(copy, edt->qv_sTable + first, (size_t)plen);
                target = new_overload_record(edt, &d, rec);
                if (target)
                    QV_VAR_FIELD(edt, target, VAR_STRUCTParentpos, int) = declaring_class(edt, &d);
                attached = target && attach_params(edt, target, copy, 0, plen);
                free(copy);
            }
            if (!target || !attached) {
                result = 0;
                *pos = p;
                goto finish;
            }
            declared = target;
            isNew = 1;
            SET_PARA_STATE(edt, declared, QV_VSTATE_function);
            // The new function goes in front and points to the former head. A chain that starts
            // with this same record gives 0, so that it does not link to itself.
            int link = chain && chain != declared ? chain : 0;
            QV_set_Func_Last_pos(edt, declared, link);
            int tmpl = edt->temp_funcPos;
            if (edt->templateCnt && cls_record_ok(edt, tmpl) && cls_kind(edt, tmpl) == QV_VAR_template &&
                QV_VAR_FIELD(edt, tmpl, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC &&
                !IS_PARA_STATE(edt, declared, QV_VSTATE_func_from_temp)) {
                /* The function an instance text declares: made from the
                 * template being instantiated. */
                QV_VAR_FIELD(edt, declared, VAR_tempFuncpos, int) = tmpl;
                SET_PARA_STATE(edt, declared, QV_VSTATE_func_from_temp);
                if (IS_PARA_STATE(edt, tmpl, QV_VSTATE_static))
                    SET_PARA_STATE(edt, declared, QV_VSTATE_static);
            }
            // Sends lookups at the outermost layer to the newest overload, from which the older
            // ones are reached through their links.
            if (edt->qv_layer == 0 && cls_is_plain_name(nameId) && edt->qv_hashptr &&
                nameId < edt->qv_hashptr->used)
                QV_hashSetKey(edt->qv_hashptr, nameId, declared);
        }

        // A redeclaration was checked when its record was made; checking it again would repeat the
        // same errors.
        if (isNew)
            check_operator_function(edt, &d, declared);

        if (!context || !context->not_parameters) {
            // `override` counts as virtual even when the word itself is missing, so such a
            // function is included in virtual_Cnt.
            int isVirtual = (specLow & DSPEC_VIRTUAL) || (d.trailing & TRAIL_OVERRIDE);
            if (isVirtual && is_member_mode(d.mode)) {
                if (d.mode == STMT_MODE_UNION) {
                    QV_compile_err(2571, edt, edt->DeepPos, nameId, 0, 0, QV_LINE_ERR);
                } else {
                    SET_PARA_STATE(edt, declared, QV_VSTATE_virtual);
                    edt->virtual_Cnt++;
                }
            }
        }
        if (d.nameKind == QV_KEYW_CONSTRUCTOR || d.nameKind == QV_KEYW_DESTRUCTOR) {
            if (context)
                context->member_needs |= d.nameKind == QV_KEYW_CONSTRUCTOR ? CLASS_HAS_CONSTRUCTOR
                                                                           : CLASS_HAS_DESTRUCTOR;
            if (edt->DeepPos)
                QV_VAR_FIELD(edt, declared, VAR_STRUCTpos, int) = edt->DeepPos;
        }

        if (spec && (specLow & DSPEC_AUTO)) {
            QV_VAR_ATTR attr;
            memset(&attr, 0, sizeof attr);
            unsigned char rn = 0;
            // The type after `->` is written back into spec as well as into the record, because
            // the comparison of return types further down reads spec and would otherwise see auto.
            if (parse_trailing_return_type(edt, tokens, &p, end, &attr, 0, &rn, declared)) {
                spec->stars = attr.varStars;
                /* The type operand names its type as a typedef kind. */
                spec->kind = attr.varStars ? QV_VAR_address
                           : attr.varType == QV_VAR_typedef ? attr.varBaseType : attr.varType;
                spec->baseKind = attr.varBaseType;
                spec->typePos = attr.varStructpos;
                spec->typeRecPos = attr.varFuncpos;
                spec->constByte = attr.varConst;
                // The old bits are cleared before the new ones are set, or a reference or long
                // written with auto would be mixed with the type that replaces it.
                spec->specLow &= ~(DSPEC_AUTO | DSPEC_REF | DSPEC_RVREF | DSPEC_LONG);
                if (attr.varState & QV_VSTATE_refvar) spec->specLow |= DSPEC_REF;
                if (attr.varState & QV_VSTATE_2refvar) spec->specLow |= DSPEC_RVREF;
                if (attr.varState & QV_VSTATE_long) spec->specLow |= DSPEC_LONG;
                write_record_attributes(edt, spec, declared);
                VAR_HEAD *h = QV_var_head(edt, declared);
                h->type = spec->kind;
                h->baseType = spec->baseKind;
                h->structPos = attr.varStructpos;
                h->stars = spec->stars;
                h->constStars = spec->constByte;
            } else if (d.mode == DECL_MODE_LAMBDA) {
                // A lambda may leave its return type out; the flag is passed on in the body's row
                // by record_body.
                edt->lamb_no_retFlag = 1;
            } else {
                QV_compile_err(3551, edt, declared, 0, 0, 0, QV_LINE_ERR);
            }
        }

        // In a class body a second declaration of the same function is an error by itself.
        // Elsewhere it is allowed if the return type agrees; constructors and destructors have
        // none to compare.
        if (found && !isNew) {
            if (edt->DeepPos && is_member_mode(d.mode) && !edt->class_out_def_func_flag)
                QV_compile_err(2535, edt, found, 0, 0, 0, QV_LINE_ERR);
            else if (spec && !(spec->baseKind == QV_VAR_func && spec->kind != QV_VAR_typedef) &&
                     d.nameKind == 0 && return_type_differs(edt, spec, found))
                QV_compile_err(2371, edt, found, LOC_RETURN_TYPE, 0, 0, QV_LINE_ERR);
        }
        if (d.argSize < 0) {
            SET_PARA_STATE(edt, declared, QV_VSTATE_moreargs);
            // With variable arguments only the caller knows how much it pushed, so the callee
            // cannot clean the stack as stdcall requires.
            CLS_PARA_STATE(edt, declared, QV_VSTATE_stdcall);
        }
        if (spec && (spec->specLow & DSPEC_EXPLICIT) &&
            (d.nameKind == QV_KEYW_CONSTRUCTOR ||
             nameId == edt->KEYW_buf_operator[QV_OPERATOR_force - 1]))
            SET_PARA_STATE(edt, declared, QV_VSTATE_explicit);
        if (d.trailing & TRAIL_CONST)
            SET_PARA_STATE(edt, declared, QV_VSTATE_func_const);
        if (d.trailing & TRAIL_VOLATILE)
            SET_PARA_STATE(edt, declared, QV_VSTATE_func_volatile);
        if (d.trailing & TRAIL_OVERRIDE)
            SET_PARA_STATE(edt, declared, QV_VSTATE_func_override | QV_VSTATE_virtual);
        if ((d.trailing & TRAIL_MUTABLE) && d.mode == DECL_MODE_LAMBDA)
            SET_PARA_STATE(edt, declared, QV_VSTATE_mutable);
        result = declared;

        int r = cls_peek(edt, tokens, p, end, &c);
        int inClass = edt->DeepPos && is_member_mode(d.mode);
        if (c == ':' && d.nameKind == QV_KEYW_CONSTRUCTOR && !cls_is_scope(tokens, r, end)) {
            // Its results are dropped: it is called for its effect on edt, since compile_body
            // takes lineNo on entry as the line of the body.
            cls_next(edt, tokens, p, end, &c);
            p = compile_body(edt, &d, declared, r, !isNew);
            *pos = p;
            *next = tokens[p < end ? p : end - 1];
            goto finish;
        }
        if (c == '=') {
            int e = cls_next(edt, tokens, p, end, &c);
            int w = cls_next(edt, tokens, e + 1, end, &c);
            int word = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, tokens, w, end) : QV_KEYW_noName;
            if (word == QV_KEYWORD_delete) {
                // A word token takes five bytes, its head byte and a four-byte id, so a `delete`
                // at 200 is followed by what stands at 205.
                int s = cls_next(edt, tokens, w + 5, end, &c);
                if (c == '{') {
                    QV_compile_err(2280, edt, declared, LOC_DELETE_BODY, 0, 0, QV_LINE_ERR);
                    p = cls_skip_group(edt, tokens, s, end) - 1;
                    edt->func_end_flag = 1;
                } else {
                    if (QV_get_nsID_pos(edt, declared) == 0)
                        QV_set_nsID_pos(edt, declared, edt->curNS);
                    SET_PARA_STATE(edt, declared, QV_VSTATE_delete);
                    // A deleted function still gets a row with an empty body, so it counts as
                    // defined and a later body is refused. If it already has a body, only the mark
                    // is added.
                    if (cls_is_function(edt, declared) && !IS_PARA_STATE(edt, declared, QV_VSTATE_valued))
                        record_body(edt, &d, declared, 0, 0, d.paramsLine, 0, 1);
                    if (c != ';' && c != ',')
                        cls_report_missing(edt, tokens, s, end, ';', LOC_DELETE_BODY);
                    p = s;
                }
            } else if (word == QV_KEYWORD_default && inClass &&
                       (d.nameKind == QV_KEYW_CONSTRUCTOR || d.nameKind == QV_KEYW_DESTRUCTOR)) {
                if (QV_get_nsID_pos(edt, declared) == 0)
                    QV_set_nsID_pos(edt, declared, edt->curNS);
                if (IS_PARA_STATE(edt, declared, QV_VSTATE_valued))
                    QV_compile_err(2084, edt, declared, LOC_DEFAULT_BODY, 0, 0, QV_LINE_ERR);
                else
                    record_body(edt, &d, declared, 0, 0, d.paramsLine, 0, 1);
                p = w + 5;
            } else if (inClass) {
                long long zero = 1;
                // Accepts integer and character constants but no floating ones, then joins all
                // bytes behind the head byte. `= 0` gives 0 whatever the constant's width, while
                // `= 1` leaves a bit set and is reported.
                int isZero = c >= QV_HEAD_BYTE_CHAR && c <= QV_HEAD_BYTE_UINT64 && c != QV_HEAD_BYTE_FLOAT &&
                             c != QV_HEAD_BYTE_DOUBLE;
                if (isZero) {
                    zero = 0;
                    int size = precode_token_size(tokens + w);
                    for (int i = 1; i < size && w + i < end; i++)
                        zero |= tokens[w + i];
                }
                if (!isZero || zero != 0) {
                    QV_compile_err(2258, edt, declared, 0, 0, 0, QV_LINE_ERR);
                    p = cls_skip_declaration(edt, tokens, e + 1, end);
                    if (p > 0 && p <= end && tokens[p - 1] == ';')
                        p--;
                } else {
                    // Only a virtual function can be pure. The mark was set further up from
                    // `virtual` or `override`, so that step has to stay ahead of this one.
                    if (!IS_PARA_STATE(edt, declared, QV_VSTATE_virtual))
                        QV_compile_err(2253, edt, declared, 0, 0, 0, QV_LINE_ERR);
                    else
                        SET_PARA_STATE(edt, declared, QV_VSTATE_purevirtual);
                    p = w + precode_token_size(tokens + w);
                }
            } else {
                cls_peek(edt, tokens, e + 1, end, &c);
                if (c == ';')
                    QV_compile_err(2059, edt, 0, 0, ';', LOC_ASSIGN_SYNTAX, QV_LINE_ERR);
                // Outside a class the position is left on the `=`, so the caller decides what the
                // rest means; only `= ;` is reported here.
                p = e;
            }
            *pos = p;
            cls_peek(edt, tokens, p, end, next);
            goto finish;
        }
        // In `int (*pick(int))(int) { }` the rest of the return type stands between the parameters
        // and the body, so it has to be passed before the `{` can be seen.
        if (skip)
            skip_recorded_region(edt, tokens, &p, end, skip, &c);
        r = cls_peek(edt, tokens, p, end, &c);
        if (c == '{') {
            cls_next(edt, tokens, p, end, &c);
            p = compile_body(edt, &d, declared, r, !isNew);
            *pos = p;
            *next = tokens[p < end ? p : end - 1];
            goto finish;
        }
        /* A declaration without a body. */
        if (edt->compiling_funcParapos && d.mode != STMT_MODE_PARAMS && !inClass) {
            // A prototype inside a function body is marked as local and gets no namespace here.
            SET_PARA_STATE(edt, declared, QV_VSTATE_localextern);
        } else {
            if (QV_get_nsID_pos(edt, declared) == 0)
                QV_set_nsID_pos(edt, declared, edt->curNS);
            if (edt->class_out_def_func_flag && d.mode != STMT_MODE_PARAMS &&
                QV_VAR_FIELD(edt, declared, VAR_STRUCTParentpos, int) == 0 &&
                !IS_PARA_STATE(edt, declared, QV_VSTATE_func_from_temp))
                QV_compile_err(2761, edt, declared, rec, LOC_OUT_OF_CLASS, 0, QV_LINE_ERR);
        }
        // Offers a plain file-level prototype to the native functions, provided it has neither a
        // value nor a body. If a body follows later, unbind_native takes the binding back.
        if (edt->qv_layer == 0 && edt->DeepPos == 0 && d.mode != STMT_MODE_PARAMS &&
            GET_PARA_VALUE(edt, declared) == QV_VAR_NOT_DEFINED &&
            !IS_PARA_STATE(edt, declared, QV_VSTATE_valued | QV_VSTATE_argtemp) &&
            !(specLow & DSPEC_TYPEDEF) && cls_is_plain_name(nameId) &&
            edt->code_org_pos >= QV_NO_ORIGIN)
            bind_inner_function(edt, nameId, declared);
        *pos = p;
        *next = c;
    }

finish:
    if (edt->toasm_flag) {
        // locvar_buf was set to NULL at the start, so a pointer other than the saved one belongs
        // to this declaration and is freed before the outer buffer returns.
        if (edt->locvar_buf != savedLocBuf)
            free(edt->locvar_buf);
        edt->locvar_cnt = savedLocCnt;
        edt->locvar_buf = savedLocBuf;
    }
    // The caller's record is replaced as well, since the function may be an earlier declaration or
    // a new overload; 0 says that no function came of it.
    if (record)
        *record = result;
    return result;
}
