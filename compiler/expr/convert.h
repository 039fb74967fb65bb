/* convert.h - implicit conversion checks and conversion code.
 *
 * The checks decide whether a value S converts implicitly to a type T and,
 * when not, why: the reason code stays in edt->has_g_err (not for parameter
 * checks) and is printed as the "--%d" tail of C2440/C2106/C2664. The
 * emitters convert the value that the code buffer ends with: a constant just
 * pushed (ipush/lpush) is rewritten in place, everything else gets a
 * QV_CODE_var2var when the kinds really differ.
 *
 * T is always the target attribute, S (or V) the value. A check may change
 * fields of its arguments while it works and restores them; the only lasting
 * change is that a class value's varStructpos is replaced by the class's
 * definition record.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* Operation codes that conversion diagnostics name (the binary operators
 * 0 to 15 are the operator numbers of the operand checks). A code of 10,000
 * or more is a symbol record whose name is printed. */
#define QV_CONV_ASSIGN          16      /* "=": assignment and initialisation */
#define QV_CONV_RETURN          17      /* "return" */
#define QV_CONV_CONDITIONAL     18      /* ":" */
#define QV_CONV_MEMBER_PTR      19      /* ".*" */
#define QV_CONV_LOGICAL_AND     20
#define QV_CONV_LOGICAL_OR      21
#define QV_CONV_TYPE_CAST       6007    /* message-file line "type cast" */

/* parameterNumber of check_parameter_conversion for the silent checks. */
#define QV_PARAM_SILENT         0
#define QV_PARAM_CTOR_SILENT    (-1)
/* The two non-failing results of a parameter probe. */
#define QV_PARAM_DIFFERS        9       /* viable, the types are not equal */
#define QV_PARAM_CONST_ONLY     90      /* viable reference, only const differs */

/* ------------------------------------------------------------------------
 * Implicit conversion checks
 */

/* Assignment/initialisation check of S into T; with a code buffer the store
 * for T is emitted whatever the outcome. Sets has_g_err; reports with
 * context "=" unless nowr_warn is 2. Returns 0, 2440 or 2106. */
int check_implicit_conversion(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *T, QV_VAR_ATTR *S,
                              int targetKind, int sourceKind);
/* Check of a return value S against the return type T; sets has_g_err and
 * reports with context "return". Returns 0 or 2440. */
int check_return_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int sourceKind);
/* Check of argument S against parameter T: 0 converts, 9/90 viable but
 * different (probes only), any other value the failing reason. With a code
 * buffer an arithmetic argument is converted there and a failure reported as
 * C2664 (parameterNumber 1-based; 0 and -1 are silent). */
int check_parameter_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int parameterNumber,
                               QV_BUFFER *code);
/* The plain function type (no lambda mark) that an object of a lambda
 * without captures converts to, given the object's function-type record;
 * 0 for any other record. */
int plain_lambda_pointer_type(QVPP *edt, int typeRecord);
/* A lambda object S (the value on top of code) for a function pointer T of
 * another convention: replaced by the address of its adapter, S then of T's
 * type; 1 when it was (never into a dry run's buffer). */
int take_lambda_adapter(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *S, QV_VAR_ATTR *T);
/* One QV_compile_err call for a conversion-related error number (2036, 2040,
 * 2106, 2110, 2111, 2113, 2296, 2297, 2440, 2659, 2676, 2677); any other
 * number reports nothing. */
void report_conversion_error(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int contextCode,
                             int errNo);
/* Function-pointer and member-pointer target T: sets *reason when S does
 * not convert, leaves it unchanged otherwise. */
void check_function_pointer_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int *reason,
                                       int referenceFlag);
/* Array-based source S: sets *reason when S does not convert to T, leaves
 * it unchanged otherwise. */
void check_array_pointer_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S,
                                    int targetBaseKind, int *reason);
/* 0 when a member pointer of S's class converts to one of T's class, else 1. */
int member_pointer_classes_unrelated(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S);
/* 1 when T may take S's const levels (equal pointer levels), else 0. */
int const_levels_compatible(const QV_VAR_ATTR *T, const QV_VAR_ATTR *S);
/* The array-type record left after n subscripts of arrayRecord (looked up,
 * never made); 0 when n is not below its dimension count or none exists. */
int find_subarray_type(QVPP *edt, int arrayRecord, int n);
/* Makes two initializer_list instances whose element types differ only by
 * const/volatile count as one type (S takes T's class); adds the removed
 * qualifiers to *qualifiers. */
void merge_initializer_list_types(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int *qualifiers);
/* The name of a class record into buf (size bytes, always terminated) with
 * the first "const " and "volatile " cut out; returns the length. */
int type_name_without_cv(QVPP *edt, char *buf, int size, int classRecord, int *qualifiers);

/* Const levels: varConst packs b0 (bit 0), b1 (bits 1-2), b2 (bits 3-4),
 * b3 (bits 5-6) and b4 (bit 7). */
/* Re-packs attr->varConst after one level of indirection at its varStars. */
void drop_const_level(QV_VAR_ATTR *attr);
/* One step of the const counters b[0..4] at a pointer level. */
void advance_const_level(int *b, int level);

/* ------------------------------------------------------------------------
 * Conversion code
 */

/* Appends var2var from -> to when the kinds need an instruction (narrowing
 * among 32-bit-or-smaller integers never does). */
void emit_var2var(QV_BUFFER *code, int fromKind, int toKind);
/* Writes a var2var into the 4 bytes at pos, whose room the caller opened. */
void write_var2var_at(QV_BUFFER *code, int fromKind, int toKind, int pos);
/* Converts V (the value the code ends with) to T: C2440 for what cannot be
 * converted (compilation goes on), constants folded, var2var emitted; V
 * takes T's type. Returns V's result kind afterwards. */
int emit_conversion(QVPP *edt, QV_VAR_ATTR *V, QV_VAR_ATTR *T, QV_BUFFER *code, int *frame,
                    int valueKind, int keepState, int contextCode);
/* Converts the value just pushed to T's kind for a store (constants folded,
 * bool targets normalised, class addresses adjusted); V is not changed. */
void convert_arith_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *T, QV_VAR_ATTR *V, int *frame);
/* V (a shift count, index or condition) becomes an int; a constant is
 * converted in place from its integer value. */
void narrow_constant_to_int(QV_BUFFER *code, QV_VAR_ATTR *V, int valueKind);
/* V becomes a plain int (varType, varBaseType int; varStructpos 0). */
void convert_value_to_int(QV_BUFFER *code, QV_VAR_ATTR *V);
/* Removes one pointer or reference level from V (the pointer loaded first
 * when V is an address); *kind becomes QV_EXPIS_addr. */
void dereference_one_level(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, int *kind);
/* Moves a class pointer or address from V's class to T's class (a null
 * pointer stays null). */
void emit_base_pointer_adjust(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, QV_VAR_ATTR *T,
                              int *frame);
/* The member class of a function's member-pointer result (kept in the
 * function record's return-record word, or for a member-array pointer in
 * the hidden typedef record there), or 0. */
int member_result_class(QVPP *edt, int func);
/* attr describes the result of func: a member pointer of that class, or
 * no member pointer at all. */
void take_member_result(QVPP *edt, QV_VAR_ATTR *attr, int func);
/* Moves a member pointer of V's class to T's class: a data member's offset
 * by the base's offset (null stays null). */
void emit_member_pointer_adjust(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, QV_VAR_ATTR *T,
                                int *frame);
