/* initializer.cpp - compile_initializer: what follows a declarator once it
 * is a record.
 *
 * In order: the debugger row of a static; class objects (completion, what
 * the member list must know, whether the object needs construction); `=`,
 * `{` or `(` with the value; the checks of a declarator without value; the
 * end of the declarator (`,`, `;`, or the `}` of a function body).
 *
 * A value becomes, in this order of preference: a named constant (const
 * integer scalars), constant bytes in the static data image (statics; the
 * code that computed them is cut off), or code that stores it (locals at
 * the declaration, statics of file scope in the start-up function, static
 * locals behind a one-time guard). Member initialisers are stored as text.
 *
 * Traps kept in mind: the deferred-code mark is taken after the guard, so
 * that hoisted code and postfix increments run inside it; a parenthesised
 * value is compiled up to its `)` without blanking that byte, so a text that
 * is compiled twice reads the same; a local named constant keeps its store,
 * so that its address reads the value.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"
#include "compiler/expr/convert.h"

void adjust_static_base_pointer(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, const QV_VAR_ATTR *T, int *frame)
{
    /* A member pointer of a base at an offset: the member's offset, the
     * moved table offset or a move thunk's address is the constant. */
    if (T->varState & QV_VSTATE_elementptr) {
        QV_VAR_ATTR target = *T;
        emit_member_pointer_adjust(edt, code, V, &target, frame);
        return;
    }
    if (V->varStars != 1 || T->varStars != 1 || V->varStructpos <= 0 || T->varStructpos <= 0 ||
        V->varStructpos == T->varStructpos || V->varBaseType < QV_VAR_struct || V->varBaseType > QV_VAR_class ||
        T->varBaseType < QV_VAR_struct || T->varBaseType > QV_VAR_class)
        return;
    /* The base's address before the address is folded: a named object is
     * a complete one, so even a virtual base lies at a fixed offset. */
    int from = V->varStructpos, to = T->varStructpos;
    int obj = V->varParapos;
    int k = find_virtual_base_index(edt, from, to);
    if (k > 0 && obj > 0 && QV_record_fits(edt, obj) && QV_var_head(edt, obj)->stars == 0 &&
        QV_var_head(edt, obj)->structPos == from) {
        int vbase = virtual_base_at(edt, from, k);
        int offset = virtual_base_offset(edt, from, vbase) +
                     (vbase != to ? get_base_offset(edt, vbase, to, 0, NULL) : 0);
        if (offset)
            emit_add_constant(edt, code, offset);
    } else {
        QV_VAR_ATTR target = *T;
        emit_base_pointer_adjust(edt, code, V, &target, frame);
    }
    V->varStructpos = T->varStructpos;
}

enum { LOC_LAMBDA_ELEMENTS = 13 };
enum {
    LOC_NO_VALUE = 1039,
    LOC_COMMA_SEMICOLON = 699,
    LOC_TYPE_VALUE = 666,
    LOC_NOT_AGGREGATE = 33,
    LOC_REF_LIST = 1911,
    LOC_MEMBER_CONST = 7,
    LOC_REFERENCE_CLASS = 8,
    LOC_ZERO_MEMBER = 11,
    LOC_CONST_OBJECT = 1,
    LOC_ZERO_ARRAY = 1,
    LOC_DLL_NAME = 5211
};

typedef struct INIT_WORK {
    QVPP *edt;
    unsigned char *tokens;
    int end;
    QV_BUFFER *code;
    int *frame;
    INIT_DECL *d;
    STATEMENT_CONTEXT *ctx;
    int memberList;
    int isFunction;             /* a function (with its parameter list) */
    int isFuncType;             /* a typedef of a function type */
    int isTypedef;              /* typedef record or typedef specifier */
    int isExtern;
    int isArray;                /* an array record (no pointer level) */
    int arrayRec;               /* its array-type record */
    int elemKind;               /* the kind of the object or of its elements */
    int elemStars;
    int classRec;               /* class of a class object or class element */
    int varPos;                 /* the record's value word */
    int needsConstruct;
    int classCopied;            /* step 7 copied a value of the same class */
    int compiledValue;          /* step 7 compiled a value */
    int codeBefore;             /* code->cnt at entry */
    int tempMark;               /* localDestructormem.cnt at entry */
    int objectRow;              /* the object's own row was added to it */
} INIT_WORK;

static VAR_HEAD *head(INIT_WORK *w) { return QV_var_head(w->edt, w->d->record); }

static int is_member_mode(int mode)
{
    return mode == STMT_MODE_STRUCT || mode == STMT_MODE_UNION || mode == STMT_MODE_CLASS;
}

static int class_has(QVPP *edt, int cls, unsigned int bit)
{
    return cls > 0 && cls + VAR_BLANK_HEAD <= edt->qv_stable_cnt && IS_PARA_STATE(edt, cls, bit);
}

/* 1 when a data member of cls is a reference (the class has no default
 * constructor then). */
static int has_reference_member(QVPP *edt, int cls)
{
    int first = cls + VAR_HEAD_SIZE, last = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= last; m += THIS_ITEM_LEN(edt, m)) {
        unsigned int ms = GET_PARA_STATE(edt, m);
        if ((ms & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) &&
            !(ms & (QV_VSTATE_static | QV_VSTATE_function)))
            return 1;
    }
    return 0;
}

/* The outermost enclosing class of a record (for C2229); a member of the
 * class still being defined has no parent yet: the class is DeepPos. */
static int outermost_class(QVPP *edt, int rec)
{
    int cls = QV_Get_STRUCT_parent(edt, rec);
    if (cls <= 0 || cls + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        cls = edt->DeepPos;
    if (cls <= 0 || cls + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    for (int k = 0; k < 64 && cls > 0; k++) {
        int up = QV_Get_STRUCT_parent(edt, cls);
        if (up <= 0 || up == cls)
            break;
        cls = up;
    }
    return cls;
}

static int kind_word_of(int classKind)
{
    int k = classKind - QV_VAR_struct;
    return k < 0 || k > 2 ? 0 : k;
}

static void end_initializer_temporaries(INIT_WORK *w);

/* ------------------------------------------------------------------------
 * Step 1: debugger rows of statics
 */
static void add_static_rows(INIT_WORK *w, int *firstRow)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    *firstRow = -1;
    if (!d->isStatic || w->memberList || w->isTypedef || w->isFunction || w->isFuncType ||
        w->isExtern)
        return;
    *firstRow = edt->gloVariCnt;
    if (d->guarded)
        add_global_var_row(edt, d->staticPos, d->size, d->dbgRecord, d->dbgRecord, d->dbgParent);
    else
        add_global_var_row(edt, d->staticPos, d->size, d->record, d->record,
                           QV_Get_STRUCT_parent(edt, d->record));
    long long objEnd = (long long)d->staticPos + (d->size > 0 ? d->size : 0);
    if (d->importName != -1 && edt->qv_vapstatic > objEnd && d->size > 0)
        add_global_var_row(edt, (int)objEnd, edt->qv_vapstatic - (int)objEnd, d->record, -1, 0);
}

static void fix_static_rows(INIT_WORK *w, int firstRow)
{
    QVPP *edt = w->edt;
    if (firstRow < 0 || !edt->gloVariPtr)
        return;
    for (int k = firstRow; k < edt->gloVariCnt; k++)
        if (edt->gloVariPtr[k].vlen < 1)
            edt->gloVariPtr[k].vlen = w->d->size;
}

/* ------------------------------------------------------------------------
 * Step 3: class objects
 */
static void examine_class_object(INIT_WORK *w, unsigned char next, int valueAt)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    if (w->elemKind < QV_VAR_struct || w->elemKind > QV_VAR_class || w->classRec <= 0)
        return;
    if (d->mode == STMT_MODE_PARAMS || w->isFuncType || w->isFunction || w->isExtern)
        return;
    if (w->elemStars > 0)
        return;
    if (QV_VAR_FIELD(edt, w->classRec, VAR_EDGEpos, unsigned char) == 0) {
        int done = complete_class_type(edt, w->classRec);
        if (done > 0)
            w->classRec = done;
    }
    int cls = w->classRec;
    int hasCtor = class_has(edt, cls, QV_VSTATE_constructor);
    int hasDtor = class_has(edt, cls, QV_VSTATE_destructor);
    int hasVirtual = QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) != 0 ||
                     class_has(edt, cls, QV_VSTATE_class_hasvir);
    if (w->memberList && w->ctx) {
        if (hasCtor)
            w->ctx->member_needs |= STMT_NEEDS_CONSTRUCTOR;
        if (hasDtor)
            w->ctx->member_needs |= STMT_NEEDS_DESTRUCTOR;
    }
    /* An array with a list (`= {...}` or `{...}`): the list constructs its
     * elements. */
    if (w->isArray && (next == '=' || next == '{'))
        return;
    if (hasVirtual)
        w->needsConstruct = 1;
    else if (hasCtor &&
             (!class_has(edt, cls, QV_VSTATE_noself_structor) || next == ';' || next == ','))
        w->needsConstruct = 1;
    else if (hasCtor && (next == '(' || next == '=') && !w->isArray &&
             class_copy_needs_code(edt, cls, 0)) {
        /* a copy into a class whose only constructor is the generated
         * one calls the copy constructors of its parts; a braced list
         * fills it member by member */
        unsigned char v = 0;
        decl_peek_token(edt, w->tokens, valueAt, w->end, &v);
        if (next == '(' || v != '{')
            w->needsConstruct = 1;
    }
}

/* ------------------------------------------------------------------------
 * Step 5: members without value
 */
static void check_member_without_value(INIT_WORK *w)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    int rec = d->record;
    int cls = w->classRec;
    int zeroEnding = cls > 0 && w->elemStars == 0 && w->elemKind >= QV_VAR_struct &&
                     w->elemKind <= QV_VAR_class && class_has(edt, cls, QV_VSTATE_zeroarray);
    /* A reference data member: objects of the class need an initialiser or
     * a constructor. */
    unsigned int st = GET_PARA_STATE(edt, rec);
    if ((st & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) && !(st & QV_VSTATE_static) && !w->isTypedef &&
        !w->isFunction && !w->isFuncType && edt->DeepPos > 0 && edt->DeepPos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
        SET_PARA_STATE(edt, edt->DeepPos, QV_VSTATE_class_has_refvar);
    if (!w->isFunction && d->alignMax && cls > 0 && w->elemStars == 0 &&
        w->elemKind >= QV_VAR_struct && w->elemKind <= QV_VAR_class) {
        int a = QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char);
        if (a > *d->alignMax)
            *d->alignMax = a;
    }
    if (zeroEnding && w->isArray)
        QV_compile_err(2233, edt, rec, kind_word_of(d->mode == STMT_MODE_UNION ? QV_VAR_union :
                                                    d->mode == STMT_MODE_CLASS ? QV_VAR_class :
                                                    QV_VAR_struct),
                       cls, 0, QV_LINE_ERR);
    int zeroSize = zeroEnding;
    if (w->isArray && w->arrayRec > 0 && QV_ARRAY_dim(edt, w->arrayRec) > 0 &&
        QV_ARRAY_ind(edt, w->arrayRec)[0] <= 0)
        zeroSize = 1;
    unsigned int spec = d->specLow;
    if (!d->zeroMember || !d->zeroFlag)
        return;
    int remembered = *d->zeroFlag ? *d->zeroMember : 0;
    if (remembered > 0 && remembered != rec && !w->isFunction && !w->isFuncType &&
        !(spec & QV_SPEC_typedef)) {
        int outer = outermost_class(edt, remembered);
        int word = kind_word_of(outer > 0 ? (int)QV_VAR_FIELD(edt, outer, VAR_BASETYPEpos, unsigned char)
                                          : QV_VAR_struct);
        QV_compile_err(2229, edt, remembered, word, outer > 0 ? QV_GET_PARA_NAME(edt, outer) : 0,
                       LOC_ZERO_MEMBER, QV_get_LINEpos(edt, remembered));
        *d->zeroMember = 0;
        *d->zeroFlag = 0;
    }
    if (zeroSize && !(spec & (QV_SPEC_typedef | QV_SPEC_static)) && d->mode != STMT_MODE_UNION &&
        !w->isFunction && !w->isFuncType) {
        *d->zeroMember = rec;
        *d->zeroFlag = 1;
    }
}

/* ------------------------------------------------------------------------
 * Step 6: objects without value outside member lists
 */
/* An array of a capturing lambda's objects whose initializer leaves
 * elements (bytes from `given` on): they have no default constructor. */
static void report_lambda_elements_left(INIT_WORK *w, int given)
{
    QVPP *edt = w->edt;
    QV_VAR_ATTR elem;
    memset(&elem, 0, sizeof elem);
    make_subarray_type(edt, NULL, w->arrayRec, &elem, QV_ARRAY_dim(edt, w->arrayRec));
    int func = lambda_without_default(edt, &elem);
    if (func && given < QV_get_SIZE_pos(edt, w->arrayRec))
        QV_compile_err(2280, edt, func, LOC_LAMBDA_ELEMENTS, 0, 0, QV_LINE_ERR);
}

static void check_object_without_value(INIT_WORK *w)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    int rec = d->record;
    if (w->isArray && w->arrayRec > 0 && QV_ARRAY_dim(edt, w->arrayRec) > 0) {
        int first = QV_ARRAY_ind(edt, w->arrayRec)[0];
        if (first == 0)
            QV_compile_err(2466, edt, rec, LOC_ZERO_ARRAY, 0, 0, QV_LINE_ERR);
        else if (first < 0 && !w->isTypedef && !w->isExtern && !w->isFunction && !w->isFuncType &&
                 d->mode != STMT_MODE_PARAMS)
            QV_compile_err(2133, edt, rec, 0, 0, 0, QV_LINE_ERR);
    }
    if (w->isArray && w->arrayRec > 0 && !w->isTypedef && !w->isExtern && d->mode != STMT_MODE_PARAMS)
        report_lambda_elements_left(w, 0);
    /* The pointer slot is the record's value: a function declared again
     * keeps the slot of its first declaration. */
    int procSlot = GET_PARA_VALUE(edt, rec);
    if (d->mode == STMT_MODE_IMPORT && (w->isFunction || w->isFuncType) && !w->isTypedef &&
        !w->isExtern && d->importName > 0 && !edt->compile_unused &&
        !IS_PARA_STATE(edt, rec, QV_VSTATE_valued) && procSlot != QV_VAR_NOT_DEFINED &&
        QV_is_value_global((unsigned int)procSlot)) {
        char name[PP_PATH_MAX];
        int len = QV_compile_get_name_varpos(edt, d->importName, name, (int)sizeof name, 0);
        if (len < 0)
            len = 0;
        int strPos = QV_compile_set_string_position(edt, (const unsigned char *)name, len);
        unsigned char ins[14];
        ins[0] = ins[13] = QV_CODE_GetProcAddress;
        QV_vm_set_int(ins + 1, d->libSlot);
        QV_vm_set_int(ins + 5, procSlot);
        QV_vm_set_int(ins + 9, strPos);
        emit_code_bytes(edt, &edt->dllCmem, ins, 14);
        write_function_listing(edt, rec);
    }
    unsigned int st = GET_PARA_STATE(edt, rec);
    if ((st & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) && !w->isExtern && !w->isTypedef &&
        !w->isFunction && !w->isFuncType && rec != edt->forvar_parapos &&
        d->mode != STMT_MODE_PARAMS && edt->DeepPos == 0)
        QV_compile_err(2530, edt, rec, 0, 0, 0, QV_LINE_ERR);
}

/* ------------------------------------------------------------------------
 * Step 7: the value
 */

/* The end of the parenthesised group whose `(` is at pos: the position of
 * its `)` at depth 0, or -1 when it does not close there. */
static int paren_group_end(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int after = decl_skip_balanced_group(edt, tokens, pos, end);
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    if (after <= pos || after > end || tokens[after - 1] != ')')
        return -1;
    return after - 1;
}

/* 1 when the braces whose `{` is at pos hold one value: something, and no
 * comma outside brackets. */
static int single_braced_value(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    (void)edt;
    int depth = 0, tokensSeen = 0;
    for (int q = pos; q < end;) {
        unsigned char b = tokens[q];
        if (b == '(' || b == '[' || b == '{') {
            depth++;
        } else if (b == ')' || b == ']' || b == '}') {
            if (--depth == 0)
                return tokensSeen > 0;
        } else if (b == ',' && depth == 1) {
            return 0;
        }
        if (q > pos && b > QV_HEAD_BYTE_LINE)
            tokensSeen = 1;
        int n = precode_token_size(tokens + q);
        q += n > 0 ? n : 1;
    }
    return 0;
}

static int is_char_kind(int kind) { return kind >= QV_VAR_char && kind <= QV_VAR_ushort; }

/* Bytes of one element of the outermost dimension of an array type. */
static int top_element_size(QVPP *edt, int arrayRec)
{
    if (arrayRec <= 0 || arrayRec + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 1;
    VAR_HEAD *a = QV_var_head(edt, arrayRec);
    long long size = a->stars > 0 ? 4 : a->value;
    if (a->stars == 1 && a->baseType == QV_VAR_func) {
        /* a capturing lambda's objects hold their closures */
        QV_VAR_ATTR e;
        memset(&e, 0, sizeof e);
        e.varBaseType = QV_VAR_func;
        e.varStars = 1;
        e.varArypos = a->funcRet;
        if (lambda_object_size(edt, &e))
            size = lambda_object_size(edt, &e);
    }
    int n = QV_ARRAY_dim(edt, arrayRec);
    const int *dims = QV_ARRAY_ind(edt, arrayRec);
    for (int k = 1; k < n && size < 0x7FFFFFFF; k++)
        size *= dims[k] > 0 ? dims[k] : 1;
    return size < 1 ? 1 : size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size;
}

/* Fills an array or class object from a braced list (p after the `{`) or,
 * for a character array, from a plain string literal (string set). */
static void compile_aggregate_value(INIT_WORK *w, int *p, QV_VAR_ATTR *T, int braced)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    int base = w->varPos;
    int run = d->prevStaticEnd;
    int endMax = 0;
    int sizeOut = d->size;
    int oldSize = d->size > 0 ? d->size : 0;
    int open = w->isArray && w->arrayRec > 0 && QV_ARRAY_dim(edt, w->arrayRec) > 0 &&
               QV_ARRAY_ind(edt, w->arrayRec)[0] < 0;
    int localTemp = 0;
    int *frame = w->frame;
    int atFrame = w->frame ? *w->frame : 0;
    if (open && !d->isStatic && w->frame && *w->frame >= 0) {
        /* Temporaries of the elements go behind the room the list can take
         * at most, so that they never overlap the array. */
        int elem = top_element_size(edt, w->arrayRec);
        int items = braced ? decl_count_list_items(edt, w->tokens, *p - 1, w->end)
                           : decl_string_token_bytes(edt, w->tokens, *p, w->end);
        if (items < 1)
            items = 1;
        long long bound = (long long)atFrame + (long long)items * (elem > 0 ? elem : 1);
        localTemp = bound > 0x0FFFFFFF ? 0x0FFFFFFF : (int)((bound + 3) & ~3LL);
        frame = &localTemp;
    }
    int reservedEnd = -1, staticEnd = edt->qv_vapstatic;
    if (open && d->isStatic && braced && d->staticPos >= 0) {
        /* Static data written while the list is compiled (a class's tables,
         * a member pointer's thunk) goes behind the room the list can take
         * at most, so that it never overlaps the array. */
        int elem = top_element_size(edt, w->arrayRec);
        int items = decl_count_list_items(edt, w->tokens, *p - 1, w->end);
        long long bound = (long long)d->staticPos + (long long)(items < 1 ? 1 : items) * (elem > 0 ? elem : 1);
        if (bound > edt->qv_vapstatic && bound <= 0x7FFFFFFF) {
            reservedEnd = (int)bound;
            edt->qv_vapstatic = reservedEnd;
        }
    }
    if (w->isArray && braced && !open && w->arrayRec > 0 && QV_ARRAY_dim(edt, w->arrayRec) == 1) {
        /* (a list of lists for more dimensions is not counted here) */
        int items = decl_count_list_items(edt, w->tokens, *p - 1, w->end);
        report_lambda_elements_left(w, items * top_element_size(edt, w->arrayRec));
    }
    if (w->isArray) {
        int elemIsChar = w->elemStars == 0 && is_char_kind(w->elemKind);
        int stringInBraces = 0;
        if (braced && elemIsChar && w->arrayRec > 0 && QV_ARRAY_dim(edt, w->arrayRec) == 1) {
            unsigned char c = 0;
            int q = decl_peek_token(edt, w->tokens, *p, w->end, &c);
            stringInBraces = c == QV_HEAD_BYTE_STRING || c == QV_HEAD_BYTE_WSTRING;
            if (stringInBraces)
                *p = q;
        }
        int mode = braced && !stringInBraces ? INIT_LIST_BRACED : INIT_LIST_ELIDED;
        compile_array_initializer(edt, w->tokens, p, w->end, w->code, T, base, base, &run, 1,
                                  &sizeOut, d->isStatic, frame, NULL, 0, &endMax, mode, NULL, 0);
        if (stringInBraces) {
            unsigned char c = 0;
            int q = decl_next_token(edt, w->tokens, *p, w->end, &c);
            if (c == ',')
                q = decl_next_token(edt, w->tokens, q + 1, w->end, &c);
            if (c == '}')
                q++;
            else
                report_missing_before(edt, w->tokens, q, w->end, '}', 130);
            *p = q;
        }
    } else {
        compile_struct_initializer(edt, w->tokens, p, w->end, w->code, T, base, base, &run,
                                   &sizeOut, d->isStatic, frame, NULL, 0, &endMax, 0, 0);
    }
    if (open && sizeOut > oldSize) {
        int grow = sizeOut - oldSize;
        d->size = sizeOut;
        if (d->isStatic) {
            long long e = (long long)d->staticPos + sizeOut;
            if (e > edt->qv_vapstatic)
                edt->qv_vapstatic = e > 0x7FFFFFFF ? 0x7FFFFFFF : (int)e;
        } else if (w->frame) {
            long long e = (long long)atFrame + grow;
            int grown = e > 0x7FFFFFFF ? 0x7FFFFFFF : (int)e;
            *w->frame = grown;
        }
    }
    // Nothing else was written behind the array: the room it did not take
    // is given back.
    if (reservedEnd >= 0 && edt->qv_vapstatic == reservedEnd) {
        long long e = (long long)d->staticPos + (sizeOut > 0 ? sizeOut : 0);
        edt->qv_vapstatic = e > staticEnd ? (int)e : staticEnd;
    }
    if (frame == &localTemp && w->frame && localTemp > *w->frame)
        *w->frame = localTemp;
}

/* The value after `=` (or inside parentheses up to valueEnd) for a scalar
 * or an object that needs no construction. */
static void compile_scalar_value(INIT_WORK *w, int *p, int valueEnd, QV_VAR_ATTR *T, int braced)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    QV_BUFFER *code = w->code;
    int rec = d->record;
    int valueStart = code->cnt;
    QV_VAR_ATTR V;
    memset(&V, 0, sizeof V);
    unsigned char next = 0;
    int savedReload = edt->reload_func_pos;
    QV_VAR_ATTR *savedLamb = edt->lambAttr;
    if (T->varBaseType == QV_VAR_func && T->varStars <= 1 && !w->isFunction)
        edt->reload_func_pos = T->varArypos;
    if (decl_is_class_value(T))
        set_new_var_target(edt, w->varPos, T);
    edt->lambAttr = T;
    int kind = compile_assign_expression(edt, code, w->tokens, p, valueEnd, w->frame, &V, &next, 0);
    edt->reload_func_pos = savedReload;
    edt->lambAttr = savedLamb;
    edt->new_var_struct = 0;
    edt->new_var_pos = 0;
    if (braced) {
        close_braced_list(edt, w->tokens, p, valueEnd, code, &V, &kind, &next);
    }
    if (kind != QV_EXPIS_noval && decl_token_is(w->tokens, *p, valueEnd, '<', 0) &&
        (V.varState & QV_VSTATE_function)) {
        /* The address of a function template instance: name<args>. */
        unsigned char n2 = 0;
        code->cnt = valueStart;
        compile_template_function_address(edt, w->tokens, p, valueEnd, code, T, &V, QV_EXPIS_addr,
                                          &n2);
        kind = code->cnt > valueStart ? QV_EXPIS_val : QV_EXPIS_noval;
        if (kind == QV_EXPIS_noval)
            return;
    }
    if (kind == QV_EXPIS_noval) {
        code->cnt = valueStart;
        unsigned char c = 0;
        int q = decl_peek_token(edt, w->tokens, *p, valueEnd, &c);
        if (q < valueEnd && c >= QV_HEAD_BYTE_END)
            QV_compile_err(2059, edt, 0, 0, c, LOC_NO_VALUE, QV_LINE_ERR);
        else
            QV_compile_err(2059, edt, (intptr_t)";", 0, 0, LOC_NO_VALUE, QV_LINE_ERR);
        return;
    }
    w->compiledValue = 1;
    if (V.varType > QV_VAR_enum && V.varType != QV_VAR_Ldouble) {
        QV_compile_err(2062, edt, 0, (intptr_t)&V, LOC_TYPE_VALUE, 0, QV_LINE_ERR);
        code->cnt = valueStart;
        return;
    }
    if (T->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
        /* A reference is bound: its slot receives the address. A class
         * value bound to a reference of another type goes through its
         * conversion function first (one returning a reference binds to
         * what it returns). */
        QV_VAR_ATTR referred = *T;
        referred.varStars--;
        referred.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (referred.varStars == 0)
            referred.varType = referred.varBaseType;
        int classValue = V.varStars == 0 && V.varBaseType >= QV_VAR_struct &&
                         V.varBaseType <= QV_VAR_class && !(V.varState & QV_VSTATE_function);
        int related = referred.varStars == 0 && referred.varBaseType >= QV_VAR_struct &&
                      referred.varBaseType <= QV_VAR_class &&
                      (referred.varStructpos == V.varStructpos ||
                       has_base_path(edt, V.varStructpos, referred.varStructpos, NULL));
        if (classValue && !related)
            resolve_overloaded_operator(edt, w->frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                        valueStart, code->cnt, &V, &kind, &referred, QV_EXPIS_val, 0,
                                        NULL, 0);
        if (bind_lambda_reference(edt, code, w->frame, &referred, &V, d->isStatic)) {
            emit_var_address(edt, code, w->varPos);
            emit_op(edt, code, QV_CODE_istore);
            drop_last_push(edt, code);
            SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
            return;
        }
        int argClass = V.varStructpos;
        /* a class temporary (`= T(8)`, a call's result) lives as long as a
         * local reference bound to it: its row is the declaration's own */
        int boundTemp = classValue && related && (V.varState & QV_VSTATE_has_despos) &&
                        V.destroyVpos != 0 && w->frame && !d->isStatic && !d->guarded &&
                        d->importName != -1 && !w->objectRow && !w->memberList;
        int tempClass = V.varStructpos, tempPos = V.destroyVpos;
        bind_reference_argument(edt, w->frame, T, &V, code, &kind, d->isStatic);
        /* a derived object bound to a base reference: the base subobject */
        if (argClass > 0 && T->varStructpos > 0 && argClass != T->varStructpos &&
            V.varStars == T->varStars && has_base_path(edt, argClass, T->varStructpos, NULL)) {
            /* (a virtual base where the object's table puts it: the object
             * may be part of a larger one) */
            int k = w->frame && IS_PARA_STATE(edt, argClass, QV_VSTATE_virclass)
                  ? find_virtual_base_index(edt, argClass, T->varStructpos) : 0;
            if (k > 0)
                emit_virtual_base_adjust(edt, argClass, code, k, T->varStructpos, w->frame);
            else
                emit_add_constant(edt, code, get_base_offset(edt, argClass, T->varStructpos, 0, NULL));
        }
        int fixup = d->isStatic ? fold_constant_address(edt, &V, T, 1, code, valueStart, &kind) : 0;
        if (fixup) {
            /* A static reference to a static object or function: its
             * address goes into the data image. */
            QV_VAR_ATTR slot = V;
            slot.varType = QV_VAR_address;
            slot.varStars = 1;
            code->cnt = valueStart;
            write_static_data(edt, QV_VAR_address, &slot, &V, d->staticPos, 4, d->prevStaticEnd, NULL,
                              0, fixup == 1 ? QV_FIXUP_CODE : QV_FIXUP_DATA);
        } else {
            if (kind == QV_EXPIS_const && code->cnt == valueStart)
                emit_constant_push(edt, &V, 0, code);
            emit_var_address(edt, code, w->varPos);
            emit_op(edt, code, QV_CODE_istore);
            drop_last_push(edt, code);
            if (boundTemp && add_destructor_call(edt, tempClass, &edt->localDestructormem, tempPos, 0,
                                                 DESTRUCT_AT_POSITION, 0))
                w->objectRow = 1;
        }
        if (!IS_PARA_STATE(edt, rec, QV_VSTATE_pack))
            SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
        return;
    }
    int lambdaBytes = kind == QV_EXPIS_addr ? lambda_object_copy_size(edt, T, &V) : 0;
    if (lambdaBytes) {
        emit_structload(edt, code, lambdaBytes);
        emit_var_address(edt, code, w->varPos);
        emit_structstore_pop(edt, code, lambdaBytes);
        SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
        return;
    }
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &V, code), kind = QV_EXPIS_val;
    if (w->needsConstruct && !decl_is_class_value(&V))
        return;
    if (decl_is_class_value(&V) && decl_is_class_value(T) && V.varStructpos == T->varStructpos)
        w->classCopied = 1;
    int fixup = 0;
    if (d->isStatic)
        adjust_static_base_pointer(edt, code, &V, T, w->frame);
    if (d->isStatic)
        fixup = fold_constant_address(edt, &V, T, 1, code, valueStart, &kind);
    int isConst = kind == QV_EXPIS_const;
    /* A named constant. */
    int named = 0;
    if (isConst && T->varConst != 0 && T->varStars == 0 && QV_Get_STRUCT_parent(edt, rec) <= 0 &&
        !IS_PARA_STATE(edt, rec, QV_VSTATE_constvar) && T->varType < QV_VAR_double && !V.constStr) {
        store_constant_value(edt, rec, T->varType, &V);
        named = 1;
    }
    /* A lambda object's data image holds its function word; the closure
     * behind it is built by code. */
    int valueSize = T->varBaseType == QV_VAR_func && T->varStars == 1 &&
                    get_lambda_object_closure_size(edt, T) > 0 ? 4 : d->size;
    if (d->isStatic && isConst && decl_constant_fits_static(&V, valueSize) && !(named && w->memberList)) {
        code->cnt = valueStart;
        if (!decl_constant_is_zero(&V) || fixup || V.constStr) {
            write_static_data(edt, T->varType, T, &V, d->staticPos, valueSize, d->prevStaticEnd, NULL, 0,
                              fixup == 1 ? QV_FIXUP_CODE : fixup == 2 ? QV_FIXUP_DATA : QV_FIXUP_NONE);
        }
    } else if (named && w->memberList) {
        code->cnt = valueStart;
    } else {
        if (isConst && code->cnt == valueStart)
            emit_constant_push(edt, &V, 0, code);
        convert_arith_value(edt, code, T, &V, w->frame);
        int addrPos = code->cnt;
        emit_var_address(edt, code, w->varPos);
        int storePos = code->cnt;
        decl_store_initial_value(edt, code, w->frame, T, &V, kind, addrPos, storePos, valueStart,
                                 w->varPos);
        drop_last_push(edt, code);
    }
    if (T->varBaseType == QV_VAR_func && T->varStars <= 1 && (V.varState & QV_VSTATE_lamb_func) &&
        V.varFuncpos != edt->compiling_funcParapos && get_lambda_closure_size(edt, V.varFuncpos) > 0)
        emit_lambda_closure(edt, code, w->frame, valueStart, V.varFuncpos, w->varPos, 0);
    else if (!(V.varState & QV_VSTATE_function) && get_lambda_object_closure_size(edt, T) > 0)
        assign_lambda_closure(edt, code, w->frame, w->varPos, T, &V);
    if (!IS_PARA_STATE(edt, rec, QV_VSTATE_pack))
        SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
    if (w->memberList && !named)
        QV_compile_err(2057, edt, LOC_MEMBER_CONST, 0, 0, 0, QV_LINE_ERR);
}

/* Step 7 for `=`, `{` or a parenthesised value (p after the `=` or at the
 * `{`, or after the `(` with valueEnd at its `)`). */
static void compile_value(INIT_WORK *w, int *p, int valueEnd)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    QV_BUFFER *code = w->code;
    edt->initvar_class_Parapos = QV_Get_STRUCT_parent(edt, d->record);
    QV_VAR_ATTR T;
    memset(&T, 0, sizeof T);
    QV_compile_parapos_to_pattr(edt, d->record, &T);
    int guardStart = -1, guardEnd = -1, operand = -1;
    if (d->guarded) {
        guardStart = code->cnt;
        guardEnd = emit_once_guard(edt, &operand, code);
        if (operand < 0)
            guardStart = -1;
    }
    if (edt->auto_file) {
        free(edt->auto_file);
        edt->auto_file = NULL;
    }
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    unsigned char c = 0;
    int q = decl_next_token(edt, w->tokens, *p, valueEnd, &c);
    *p = q;
    int stringValue = (c == QV_HEAD_BYTE_STRING || c == QV_HEAD_BYTE_WSTRING) && w->isArray &&
                      w->elemStars == 0 && is_char_kind(w->elemKind);
    int reference = (T.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    int scalar = !w->isArray && !decl_is_class_value(&T) && T.varType <= QV_VAR_address;
    QV_VAR_ATTR referred = T;
    if (reference) {
        referred.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (referred.varStars > 0)
            referred.varStars--;
        referred.varType = referred.varStars > 0 ? QV_VAR_address : referred.varBaseType;
    }
    if (c == '{' && reference && referred.varStars == 0 && referred.varBaseType >= QV_VAR_struct &&
        referred.varBaseType <= QV_VAR_class && !w->memberList) {
        /* `const T &r = {...}`: bound to a temporary made as by T{...}.
         * A local reference's temporary is destroyed with it: its row is
         * kept as the object's own row of the declaration. */
        QV_VAR_ATTR V;
        memset(&V, 0, sizeof V);
        if (compile_braced_value(edt, code, w->tokens, p, valueEnd, w->frame, &referred, &V) ==
            QV_EXPIS_addr) {
            emit_var_address(edt, code, w->varPos);
            emit_op(edt, code, QV_CODE_istore);
            emit_op(edt, code, QV_CODE_pop);
            if ((V.varState & QV_VSTATE_has_despos) && w->frame && !d->isStatic && !d->guarded &&
                d->importName != -1 && !w->objectRow &&
                add_destructor_call(edt, V.varStructpos, &edt->localDestructormem, V.destroyVpos, 0,
                                    DESTRUCT_AT_POSITION, 0))
                w->objectRow = 1;
        }
        w->compiledValue = 1;
    } else if (c == '{' && reference && decl_is_class_value(&T)) {
        /* A braced list bound to a reference: a temporary receives it. */
        if (T.varStars > 1) {
            QV_compile_err(2440, edt, 0, (intptr_t)&T, 0, LOC_REF_LIST, QV_LINE_ERR);
        } else {
            QV_VAR_ATTR obj = T;
            obj.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
            obj.varStars = 0;
            obj.varType = obj.varBaseType;
            if (allocate_object_storage(edt, w->frame, &obj, code, d->isStatic)) {
                emit_var_address(edt, code, w->varPos);
                emit_op(edt, code, QV_CODE_istore);
                emit_op(edt, code, QV_CODE_pop);
            }
        }
        *p = decl_skip_balanced_group(edt, w->tokens, q, valueEnd);
        w->compiledValue = 1;
    } else if (c == '{' && (w->isArray || (decl_is_class_value(&T) && !w->needsConstruct))) {
        *p = q + 1;
        if (w->memberList) {
            scan_group_types(edt, w->tokens, p, valueEnd, GROUP_BRACES);
        } else {
            compile_aggregate_value(w, p, &T, 1);
            w->compiledValue = 1;
            w->classCopied = !w->isArray;
        }
    } else if (c == '{' && w->needsConstruct) {
        /* The braced list is the constructor's: construct_class_object
         * reads it. */
    } else if (c == '{' && !scalar) {
        QV_compile_err(2075, edt, (intptr_t)&T, T.varType, LOC_NOT_AGGREGATE, 0, QV_LINE_ERR);
        *p = q + 1;
        int run = d->prevStaticEnd;
        compile_scalar_braces(edt, w->tokens, p, valueEnd, code, &T, w->varPos, &run, d->isStatic,
                              w->frame);
        w->compiledValue = 1;
    } else if (stringValue) {
        compile_aggregate_value(w, p, &T, 0);
        w->compiledValue = 1;
    } else if (c == '<' && (T.varStars > 0 || T.varBaseType == QV_VAR_func) &&
               (T.varBaseType == QV_VAR_void || T.varBaseType == QV_VAR_func ||
                (T.varBaseType >= QV_VAR_struct && T.varBaseType <= QV_VAR_class))) {
        int start = code->cnt;
        compile_module_load(edt, w->tokens, p, valueEnd, code);
        if (code->cnt > start) {
            emit_var_address(edt, code, w->varPos);
            emit_op(edt, code, QV_CODE_istore);
            emit_op(edt, code, QV_CODE_pop);
        }
        w->compiledValue = 1;
    } else if (c == '{') {
        *p = q + 1;
        compile_scalar_value(w, p, valueEnd, &T, 1);
    } else {
        compile_scalar_value(w, p, valueEnd, &T, 0);
    }
    flush_deferred_code_keep_compare(edt, code, &mark);
    if (guardStart >= 0) {
        /* a static's temporaries end inside its once guard */
        end_initializer_temporaries(w);
        decl_finish_once_guard(edt, code, guardStart, guardEnd, d->dbgRecord, d->dbgParent);
    }
    if (!IS_PARA_STATE(edt, d->record, QV_VSTATE_pack) && w->compiledValue)
        SET_PARA_STATE(edt, d->record, QV_VSTATE_valued);
    edt->initvar_class_Parapos = 0;
}

/* The temporaries of an initialiser end with it (a static's inside its
 * once guard, a file-scope object's in the start-up code); a local's own
 * row (the newest) stays. */
static void end_initializer_temporaries(INIT_WORK *w)
{
    QVPP *edt = w->edt;
    QV_BUFFER *list = &edt->localDestructormem;
    int own = w->objectRow ? (int)sizeof(DESTRUCTOR_ROW) : 0;
    if (w->memberList || !w->frame || list->cnt <= w->tempMark + own)
        return;
    DESTRUCTOR_ROW row;
    if (own) {
        memcpy(&row, list->buf, sizeof row);
        memmove(list->buf, list->buf + own, (size_t)(list->cnt - own));
        list->cnt -= own;
    }
    emit_temporary_destructors(edt, w->frame, w->code, w->tempMark);
    if (own) {
        list = &edt->localDestructormem;
        memmove(list->buf + own, list->buf, (size_t)list->cnt);
        memcpy(list->buf, &row, sizeof row);
        list->cnt += own;
    }
}

/* ------------------------------------------------------------------------
 * Step 8: class objects that need work
 */
static void construct_class_object(INIT_WORK *w, int *p, int valueStart, int hadValue)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    int cls = w->classRec;
    if (cls <= 0 || w->elemStars > 0 || w->elemKind < QV_VAR_struct || w->elemKind > QV_VAR_class ||
        w->isFunction || w->isFuncType || w->isTypedef || w->isExtern || d->mode == STMT_MODE_PARAMS)
        return;
    int *list = NULL, count = 0;
    check_pure_virtuals(edt, cls, d->record, &list, &count);
    free(list);
    if (!w->memberList && w->needsConstruct && !w->classCopied) {
        unsigned char next = 0;
        int guardStart = -1, guardEnd = -1, operand = -1;
        if (d->guarded) {
            guardStart = w->code->cnt;
            guardEnd = emit_once_guard(edt, &operand, w->code);
        }
        if (!hadValue) {
            int at = *p;
            unsigned char c = 0;
            int open = decl_peek_token(edt, w->tokens, at, w->end, &c);
            construct_object(edt, w->tokens, p, w->end, &next, w->code, w->varPos, d->record, w->frame,
                             0, 0);
            if (*p == at && c == '(')
                *p = decl_skip_balanced_group(edt, w->tokens, open, w->end);
        } else
            initialize_object_from_expression(edt, w->tokens, p, w->end, w->code, w->frame, &next,
                                              w->varPos, d->record, NULL);
        if (guardStart >= 0 && operand >= 0) {
            end_initializer_temporaries(w);
            decl_finish_once_guard(edt, w->code, guardStart, guardEnd, d->dbgRecord, d->dbgParent);
        }
    } else if (!w->memberList && !w->needsConstruct &&
               (class_has(edt, cls, QV_VSTATE_class_has_refvar) || has_reference_member(edt, cls)) &&
               !edt->explicit_flag && !hadValue && !w->isArray) {
        QV_compile_err(2512, edt, cls, 0, LOC_REFERENCE_CLASS, 0, QV_LINE_ERR);
    }
    if (class_has(edt, cls, QV_VSTATE_destructor) && !w->memberList) {
        QV_BUFFER *list2 = d->isStatic || d->importName == -1 || d->guarded ? &edt->globalDestructormem
                                                                          : &edt->localDestructormem;
        if (add_destructor_call(edt, cls, list2, w->varPos, d->record, -1, 0) &&
            list2 == &edt->localDestructormem)
            w->objectRow = 1;
    }
    if (w->memberList && w->ctx &&
        (QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) != 0 ||
         class_has(edt, cls, QV_VSTATE_class_hasvir)))
        w->ctx->member_needs |= STMT_NEEDS_VIRTUAL;
    (void)valueStart;
}

/* ------------------------------------------------------------------------
 * Step 9: the end of the declarator
 */
static int end_declarator(INIT_WORK *w, int *pos)
{
    QVPP *edt = w->edt;
    INIT_DECL *d = w->d;
    int rec = d->record;
    unsigned char c = 0;
    int p = decl_next_token(edt, w->tokens, *pos, w->end, &c);
    if (c == '}' && edt->func_end_flag) {
        edt->func_end_flag = 0;
        *pos = p + 1;
        return INIT_DECLARATION_END;
    }
    if (c == ',' || c == ';') {
        if (rec > 0 && d->constCount > 0 && d->constFlag && !w->memberList &&
            !IS_PARA_STATE(edt, rec, QV_VSTATE_valued) && !w->isTypedef && !w->isArray &&
            !(d->specLow & (QV_SPEC_typedef | QV_SPEC_extern | QV_SPEC_static)) && !w->isFunction &&
            !w->isFuncType && (w->elemKind < QV_VAR_struct || w->elemKind > QV_VAR_class)) {
            int constByte = QV_VAR_FIELD(edt, rec, VAR_CONSTSTARpos, unsigned char);
            int stars = QV_VAR_FIELD(edt, rec, VAR_STARpos, unsigned char);
            if (count_const_pointer_levels(constByte) == stars)
                QV_compile_err(2734, edt, rec, LOC_CONST_OBJECT, 0, 0, QV_LINE_ERR);
        }
        p++;
        if (c == ';') {
            *pos = p;
            edt->func_end_flag = 0;
            return d->mode == STMT_MODE_FOR_INIT ? INIT_FOR_INIT_END : INIT_DECLARATION_END;
        }
        unsigned char n = 0;
        int q = decl_peek_token(edt, w->tokens, p, w->end, &n);
        if (n == ';') {
            QV_compile_err(2059, edt, 0, 0, ',', LOC_COMMA_SEMICOLON, QV_LINE_ERR);
            *pos = q + 1;
            return d->mode == STMT_MODE_FOR_INIT ? INIT_FOR_INIT_END : INIT_DECLARATION_END;
        }
        *pos = p;
        return INIT_NEXT_DECLARATOR;
    }
    if (c == '}') {
        if (d->mode != STMT_MODE_FOR_INIT && d->mode != STMT_MODE_PAREN)
            report_missing_before(edt, w->tokens, p, w->end, ';', DLOC_MISSING_SEMICOLON);
        /* The `}` belongs to the enclosing block. */
        *pos = p;
        return INIT_DECLARATION_END;
    }
    if (p >= w->end || (c == ')' && d->mode == STMT_MODE_PAREN)) {
        /* a condition's declaration ends at its `)`, which the statement
         * loop reads */
        *pos = p;
        return INIT_DECLARATION_END;
    }
    if (d->mode != STMT_MODE_FOR_INIT && d->mode != STMT_MODE_PAREN) {
        report_missing_before(edt, w->tokens, p, w->end, ';', DLOC_MISSING_SEMICOLON);
        /* Only a punctuation byte is passed over: a name, keyword or
         * constant starts the next statement (`int a = 1` before `return a;`). */
        *pos = c >= QV_HEAD_BYTE_END ? p + 1 : p;
        return INIT_DECLARATION_END;
    }
    int q = decl_skip_to_statement_end(edt, w->tokens, p, w->end);
    if (q == p && q < w->end && w->tokens[q] != '}')
        q += decl_token_length(w->tokens, q, w->end);
    *pos = q;
    return INIT_DECLARATION_END;
}

/* ------------------------------------------------------------------------
 * The entry
 */
int compile_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                        int *frame, INIT_DECL *d, STATEMENT_CONTEXT *context)
{
    INIT_WORK work;
    INIT_WORK *w = &work;
    memset(w, 0, sizeof work);
    w->edt = edt;
    w->tokens = tokens;
    w->end = end;
    w->code = code;
    w->frame = frame;
    w->d = d;
    w->ctx = context;
    w->codeBefore = code ? code->cnt : 0;
    w->tempMark = edt->localDestructormem.cnt;
    w->memberList = is_member_mode(d->mode);
    int rec = d->record;
    if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt || !code)
        return end_declarator(w, pos);

    VAR_HEAD *h = head(w);
    unsigned int state = h->state;
    w->isTypedef = h->type == QV_VAR_typedef || (d->specLow & QV_SPEC_typedef);
    w->isFuncType = h->type == QV_VAR_typedef && h->baseType == QV_VAR_func;
    w->isFunction = h->type != QV_VAR_typedef && (state & QV_VSTATE_function) != 0;
    w->isExtern = (d->specLow & QV_SPEC_extern) != 0;
    w->varPos = h->value;
    w->elemKind = h->type;
    w->elemStars = h->stars;
    w->classRec = d->classRecord;
    if (h->type == QV_VAR_array && h->stars == 0) {
        w->isArray = 1;
        w->arrayRec = h->funcRet;
        if (w->arrayRec > 0 && w->arrayRec + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
            VAR_HEAD *a = QV_var_head(edt, w->arrayRec);
            w->elemKind = a->stars > 0 ? (int)QV_VAR_address : a->baseType;
            w->elemStars = a->stars;
            if (!w->classRec && a->baseType >= QV_VAR_struct && a->baseType <= QV_VAR_class)
                w->classRec = a->structPos;
        } else {
            w->arrayRec = 0;
        }
    } else if (!w->classRec && h->type >= QV_VAR_struct && h->type <= QV_VAR_class) {
        w->classRec = h->structPos;
    }

    int firstRow = -1;
    add_static_rows(w, &firstRow);

    unsigned char c = '=';
    int p = *pos;
    int atValue = d->importName == -1;
    if (!atValue)
        p = decl_next_token(edt, tokens, p, end, &c);
    examine_class_object(w, c, atValue ? p : p + 1);

    int explicitRaised = 0;
    int savedExplicit = edt->explicit_flag;
    int hadValue = 0;
    int valueStart = code->cnt;
    if (c == '=' || c == '{') {
        if (!w->memberList || w->isFunction) {
            if (c == '=') {
                if (!atValue)
                    p++;
                edt->explicit_flag++;
                explicitRaised = 1;
            }
            if (w->isTypedef && !w->isFunction) {
                QV_compile_err(2071, edt, 0, rec, 0, 0, QV_LINE_ERR);
                p = decl_skip_to_statement_end(edt, tokens, p, end);
                if (p > 0 && tokens[p - 1] == ';')
                    p--;
            } else if (c == '=' && w->needsConstruct && !w->isArray && w->elemStars == 0) {
                /* copy initialisation: construct_class_object compiles it */
                hadValue = 1;
            } else {
                compile_value(w, &p, end);
                hadValue = w->compiledValue;
            }
        } else if (c == '=' || (GET_PARA_STATE(edt, rec) & QV_VSTATE_static) || (d->specLow & QV_SPEC_static)) {
            /* `m = x`, and a static member's `m{x}` read as `m = x` (a
             * longer or empty list as `m = {...}`) */
            unsigned char n = 0;
            int braced = c == '{' && !atValue && single_braced_value(edt, tokens, p, end);
            if (!atValue && (c == '=' || braced))
                p++;
            store_default_arg_text(edt, tokens, &p, end, rec, &n, braced ? '}' : ';');
            if (braced)
                p = decl_next_token(edt, tokens, p, end, &n) + 1;
            unsigned int st = GET_PARA_STATE(edt, rec);
            int isConst = QV_VAR_FIELD(edt, rec, VAR_CONSTSTARpos, unsigned char) & 1;
            for (int cls = QV_Get_STRUCT_parent(edt, rec), k = 0; cls > 0 && k < 64; k++) {
                SET_PARA_STATE(edt, cls, QV_VSTATE_class_has_static);
                int up = QV_Get_STRUCT_parent(edt, cls);
                if (up == cls)
                    break;
                cls = up;
            }
            if (!(st & QV_VSTATE_static) && !(d->specLow & QV_SPEC_static) && !isConst)
                QV_compile_err(2252, edt, rec, 0, 0, 0, d->line);
        } else {
            /* A non-static data member's braced initializer: its text is
             * kept for the constructors that do not initialise it
             * (construct_bases), which the class then needs. */
            if (!(GET_PARA_STATE(edt, rec) & QV_VSTATE_static) && !(d->specLow & QV_SPEC_static) &&
                !w->isTypedef && !w->isFuncType) {
                int q = p;
                unsigned char n = 0;
                if (store_default_arg_text(edt, tokens, &q, end, rec, &n, ';') && w->ctx)
                    w->ctx->member_needs |= STMT_NEEDS_CONSTRUCTOR;
            }
            p++;
            scan_group_types(edt, tokens, &p, end, GROUP_BRACES);
        }
    } else {
        if (w->memberList && (c == ',' || c == ';' || c == '('))
            check_member_without_value(w);
        if (!w->memberList) {
            if (c == '(' && w->needsConstruct && !w->isArray && w->elemStars == 0) {
                /* constructor arguments: construct_class_object reads them */
            } else if (c == '(') {
                int close = paren_group_end(edt, tokens, p, end);
                if (close > p) {
                    p++;
                    compile_value(w, &p, close);
                    hadValue = 1;
                    p = close + 1;
                }
            } else {
                check_object_without_value(w);
            }
        }
    }

    if (!w->memberList)
        construct_class_object(w, &p, valueStart, hadValue);
    else if (w->classRec > 0 && w->ctx &&
             (QV_VAR_FIELD(edt, w->classRec, VAR_HASVIRTUALpos, unsigned char) != 0 ||
              class_has(edt, w->classRec, QV_VSTATE_class_hasvir)) && w->elemStars == 0)
        w->ctx->member_needs |= STMT_NEEDS_VIRTUAL;
    fix_static_rows(w, firstRow);
    end_initializer_temporaries(w);

    int result = end_declarator(w, &p);
    *pos = p;

    if ((d->specLow & QV_SPEC_virtual) && (!w->memberList || !w->isFunction))
        QV_compile_err(2575, edt, rec, 0, 0, 0, QV_LINE_ERR);
    if (explicitRaised)
        edt->explicit_flag = savedExplicit;
    if (d->isStatic && !w->memberList && edt->code_org_pos < QV_NO_ORIGIN && !edt->create_exp &&
        code->cnt > valueStart)
        QV_compile_err(4145, edt, rec, 0, 0, 0, QV_LINE_ERR);
    return result;
}
