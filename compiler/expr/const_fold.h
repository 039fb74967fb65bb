/* const_fold.h - constants of the binary operator levels and their folding.
 *
 * A constant operand is read out of its attribute into a QV_CONST: integer
 * kinds keep their value extended to 64 bits by their own signedness (so
 * that a char constant 0xC8 is -56 and a uchar one 200), double and float
 * keep their own precision. Folding computes what the compiled instruction
 * would compute at run time, in the kind C gives the result, and refuses
 * the cases where that is not a value: a zero divisor and the one quotient
 * that traps (INT_MIN / -1).
 */
#pragma once

#include "compiler/driver/qvpp.h"

typedef struct QV_CONST {
    int kind;                   /* QV_VAR_char .. QV_VAR_float, or QV_VAR_address */
    unsigned long long bits;    /* integer and address kinds, extended by signedness */
    double d;                   /* QV_VAR_double */
    float f;                    /* QV_VAR_float */
} QV_CONST;

/* Results of fold_constants. */
#define FOLD_DONE               1       /* *out holds the folded constant */
#define FOLD_LEFT_TO_CODE       0       /* not folded: the operation is compiled */
#define FOLD_ZERO_DIVISOR       (-1)    /* '/' or '%' by zero (C2124), not folded */

/* 1 for char, short, int, int64 (the signed integer kinds). */
int const_kind_is_signed(int kind);
/* Size in bytes of a value of an arithmetic or address kind. */
int const_kind_size(int kind);
/* 1 for double and float. */
static inline int const_kind_is_floating(int kind)
{
    return kind == QV_VAR_double || kind == QV_VAR_float;
}

/* The constant an attribute describes (its kind is the attribute's varType,
 * QV_VAR_address for any pointer level). */
void const_from_attr(const QV_VAR_ATTR *a, QV_CONST *c);
/* Writes c into attr as a plain constant of c's kind (no symbol, no class
 * or enum type, result kind QV_EXPIS_const). */
void const_to_attr(const QV_CONST *c, QV_VAR_ATTR *a);
/* The value of c converted to double, to float, or to a 64-bit integer
 * (floating values truncated toward zero; NaN and values out of range give
 * 0 instead of the host's undefined result). */
double const_as_double(const QV_CONST *c);
float const_as_float(const QV_CONST *c);
unsigned long long const_as_bits(const QV_CONST *c);
/* The integer value v brought to kind: truncated to 32 bits and extended
 * again by the kind's signedness for the kinds up to uint. */
unsigned long long const_fit(unsigned long long v, int kind);

/* Folds l op r for the operation codes QV_OP_ADD to QV_OP_NOT_EQU. The
 * comparisons give the int 0 or 1; the arithmetic and bitwise operators
 * give the usual arithmetic kind of the two (a floating operand of an
 * integer-only operator counts as its truncated integer); the shifts give
 * the promoted kind of the left operand. */
int fold_constants(int op, const QV_CONST *l, const QV_CONST *r, QV_CONST *out);
