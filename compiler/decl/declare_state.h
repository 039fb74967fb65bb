/* declare_state.h - the working state of one declare_declarator call,
 * shared by its files (the main flow, `auto` deduction, qualified names).
 */
#pragma once

#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"

typedef struct DECLARE {
    unsigned char *tokens;
    int end;
    int p;                      /* reading position */
    int c;                      /* byte of the next significant token (0 at the end) */
    int q;                      /* its position */
    int varpos;                 /* the lookup's variable word */
    int record;                 /* the record found for the name, 0 when none */
    int nameId;                 /* the name declared (id, keyword id or mark) */
    DECL_SPEC *spec;
    STATEMENT_CONTEXT *context;
    int *frame;
    int reportRecord;
    SKIP_TABLE *table;
    int autoPending;            /* deduction from `=` or `(` waits for the record */
    int autoByte;               /* the byte the deduction was read after */
    int autoKind;               /* result kind of the initialiser */
    QV_VAR_ATTR autoValue;
    int templateRecord;         /* template of `name<...>`, 0 */
    int overloadLink;           /* earlier record of the name in the innermost block */
    int outClass;               /* class of an out-of-class definition, 0 */
    int specialKind;            /* QV_KEYW_CONSTRUCTOR / QV_KEYW_DESTRUCTOR, or 0 */
} DECLARE;

/* Looks at the next significant token from d->p (d->q, d->c) without
 * consuming the layout before it: lineNo stays as it is. */
static inline void dd_peek(QVPP *edt, DECLARE *d)
{
    unsigned char uu = 0;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    d->q = sget_nextchar_fast(edt, d->tokens, d->p, d->end, &uu);
    d->c = d->q < d->end ? d->tokens[d->q] : 0;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
}

/* Consumes the layout up to the next significant token (lines counted):
 * d->p = d->q at that token. */
static inline void dd_advance(QVPP *edt, DECLARE *d)
{
    unsigned char uu = 0;
    d->p = sget_nextchar_fast(edt, d->tokens, d->p, d->end, &uu);
    d->q = d->p;
    d->c = d->q < d->end ? d->tokens[d->q] : 0;
}

static inline int dd_scope_next(const DECLARE *d)
{
    return d->q + 1 < d->end && d->tokens[d->q] == ':' && d->tokens[d->q + 1] == ':';
}

/* An attribute of the type the declaration record describes. */
static inline void dd_spec_attr(const DECL_SPEC *s, QV_VAR_ATTR *a)
{
    memset(a, 0, sizeof *a);
    a->varType = s->kind;
    a->varBaseType = s->baseKind;
    a->varStructpos = s->typePos;
    /* The bool and wchar_t marks, as the record writer sets them: an
     * array or pointer derived from the attribute keeps its element's mark. */
    if ((s->specLow & DSPEC_BOOL) && !(s->specLow & DSPEC_SIGNED))
        a->varStructpos = QV_VTYPE_bool;
    else if ((s->specLow & DSPEC_WCHAR_T) && !(s->specLow & (DSPEC_SIGNED | DSPEC_BOOL)))
        a->varStructpos = QV_VTYPE_wchar_t;
    a->varStars = s->stars;
    a->varConst = s->constByte;
    a->varBaseSize = s->typeSize;
    a->varArypos = s->baseKind == QV_VAR_func || s->baseKind == QV_VAR_array ? s->typeRecPos : 0;
    if (s->specLow & DSPEC_REF) a->varState |= QV_VSTATE_refvar;
    if (s->specLow & DSPEC_RVREF) a->varState |= QV_VSTATE_2refvar;
    if (s->specLow & DSPEC_SIGNED) a->varState |= QV_VSTATE_signed;
    if (s->specLow & DSPEC_LONG) a->varState |= QV_VSTATE_long;
    if (s->specLow & DSPEC_VOLATILE) a->varState |= QV_VSTATE_volatile;
    if (s->specHigh & DSPEC_HI_PARENT) {
        a->varState |= QV_VSTATE_elementptr;
        a->varParentpos = s->memberClassPos;
    }
}

/* Writes an attribute's type back into the declaration record. */
static inline void dd_attr_spec(const QV_VAR_ATTR *a, DECL_SPEC *s)
{
    s->kind = a->varType == QV_VAR_typedef ? (a->varStars > 0 ? QV_VAR_address : a->varBaseType)
                                           : (a->varStars > 0 ? QV_VAR_address : a->varType);
    s->baseKind = a->varBaseType;
    s->typePos = a->varStructpos;
    s->stars = a->varStars;
    s->constByte = a->varConst;
    s->typeSize = a->varBaseSize;
    s->typeRecPos = a->varBaseType == QV_VAR_func || a->varBaseType == QV_VAR_array ? a->varArypos : 0;
}

/* Skips to the `;` of the declaration and scans a brace group behind it. */
void dd_skip_declaration(QVPP *edt, DECLARE *d);
/* Step 1: `auto` deduction at the name. */
void dd_deduce_auto_at_name(QVPP *edt, DECLARE *d);
/* Step 10: the deduction that waited for the record. */
void dd_complete_auto(QVPP *edt, DECLARE *d);
/* Steps 7 and 8: a qualified declarator name; 1 when it decided the result
 * (*result set), 0 when the declaration goes on with d->record. */
int dd_qualified_name(QVPP *edt, DECLARE *d, int *result);
/* Steps 9 to 12 for a new record; the record, or 0. */
int dd_new_record(QVPP *edt, DECLARE *d, int name);
