/* levels.h - the binary operator levels of the expression compiler and the
 * operand conversions of binary operators.
 *
 * The expression compiler is a recursive descent, one function per level:
 * comma -> assignment -> conditional (with logical OR) -> logical AND ->
 * bit-or -> bit-xor -> bit-and -> equality -> relational -> shift ->
 * additive -> multiplicative -> operand. Each level reads pre-code from *pos
 * (advanced past what it consumed), appends VM code to `code`, describes its
 * result in `attr` and returns a result kind QV_EXPIS_*. The temporary counter
 * `frame` holds the running size of the statement's temporaries, or -1 to take
 * them from gautoLen.
 *
 * The conversion functions work on two operands whose code already stands in
 * the buffer: the left operand's code ends at leftEnd, the right operand's
 * code runs from there to the end of the buffer. They write the result type
 * into the left attribute.
 */
#pragma once

#include "compiler/driver/qvpp.h"
#include "compiler/expr/vmcode.h"

/* ------------------------------------------------------------------------
 * Operation codes. vmcode.h defines QV_OP_ADD (0) to QV_OP_SHR (9), the codes
 * of exstore; the comparisons and the codes that only checks and messages
 * use follow them. Keep in step with the operator spellings of the
 * diagnostics.
 */
enum {
    QV_OP_LT = 10, QV_OP_GT, QV_OP_LE, QV_OP_GE, QV_OP_TWO_EQU, QV_OP_NOT_EQU,
    QV_OP_EQU = 16, QV_OP_RETURN, QV_OP_ASK, QV_OP_DOT_STAR, QV_OP_AND_AND, QV_OP_OR_OR
};
static_assert(QV_OP_SHR == 9 && QV_OP_LT == 10, "operation codes follow the exstore codes");

/* ------------------------------------------------------------------------
 * Operator numbers of the operator-function names. Entry number - 1 of
 * KEYW_buf_operator holds the name's hash position; keep in the order of the
 * name table of the compile driver (compile_driver.cpp).
 */
enum {
    QV_OPERATOR_new = 1, QV_OPERATOR_delete, QV_OPERATOR_array_new, QV_OPERATOR_array_delete,
    QV_OPERATOR_add, QV_OPERATOR_sub, QV_OPERATOR_mul, QV_OPERATOR_div, QV_OPERATOR_mod,
    QV_OPERATOR_shl, QV_OPERATOR_shr, QV_OPERATOR_and, QV_OPERATOR_xor, QV_OPERATOR_or,
    QV_OPERATOR_addequ, QV_OPERATOR_subequ, QV_OPERATOR_mulequ, QV_OPERATOR_divequ,
    QV_OPERATOR_modequ, QV_OPERATOR_shlequ, QV_OPERATOR_shrequ, QV_OPERATOR_andequ,
    QV_OPERATOR_xorequ, QV_OPERATOR_orequ,
    QV_OPERATOR_lt, QV_OPERATOR_gt, QV_OPERATOR_le, QV_OPERATOR_ge,
    QV_OPERATOR_two_and, QV_OPERATOR_two_or, QV_OPERATOR_two_equ, QV_OPERATOR_fei_equ,
    QV_OPERATOR_equ, QV_OPERATOR_after_inc, QV_OPERATOR_after_dec, QV_OPERATOR_array,
    QV_OPERATOR_positive, QV_OPERATOR_negtive, QV_OPERATOR_not, QV_OPERATOR_pot,
    QV_OPERATOR_fei, QV_OPERATOR_inc, QV_OPERATOR_dec, QV_OPERATOR_attr, QV_OPERATOR_star,
    QV_OPERATOR_addr, QV_OPERATOR_force, QV_OPERATOR_func
};
#define OPEN_NUM                QV_OPERATOR_COUNT
static_assert(QV_OPERATOR_func == OPEN_NUM, "48 operator numbers");

/* Hash position of the name of operator number n. */
static inline int QV_operator_name(const QVPP *edt, int n) { return edt->KEYW_buf_operator[n - 1]; }

/* ------------------------------------------------------------------------
 * Levels
 */

/* Comma level: operands joined by ',' (left values hoisted to alloca_Mem);
 * the result kind of the last operand, a constant reported as
 * QV_EXPIS_val. *next receives the first character after the expression;
 * keepLists leaves the first operand's jump lists pending. */
int compile_comma_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                             int *frame, QV_VAR_ATTR *attr, unsigned char *next, int keepLists);
/* Assignment level (right-associative; '=' and the compound operators),
 * the usual entry for one expression; the result kind (QV_EXPIS_addr after a
 * store). *next and keepLists as for the comma level. */
int compile_assign_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR *attr, unsigned char *next, int keepLists);
/* Bitwise OR level ('|'); the result kind. */
int compile_bitor_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                             int *frame, QV_VAR_ATTR *attr);
/* Bitwise XOR level ('^'); the result kind. */
int compile_bitwise_xor(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr);
/* Bitwise AND level ('&'); the result kind. */
int compile_bitwise_and(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr);
/* Equality level ('==', '!='); the result kind, a compared value typed bool. */
int compile_equality(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                     int *frame, QV_VAR_ATTR *attr);
/* Relational level ('<', '>', '<=', '>='); the result kind, a compared value
 * typed bool. */
int compile_relational(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr);
/* Shift level ('<<', '>>'); the result kind. */
int compile_shift(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                  int *frame, QV_VAR_ATTR *attr);
/* Additive level ('+', '-', with pointer arithmetic); the result kind. */
int compile_additive(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                     int *frame, QV_VAR_ATTR *attr);
/* Multiplicative level ('*', '/', '%', and '.*', '->*' before them); the
 * result kind. */
int compile_multiplicative(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr);
/* One operand with a member pointer applied to it by .* or ->*, the first
 * step of the multiplicative level; the result kind. */
int compile_member_pointer_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr);

/* ------------------------------------------------------------------------
 * Services of the levels
 */

/* Operand checks of a binary operator with operation code op: C2513 for a
 * type operand, C2440 for a void operand (not for QV_OP_ASK), C2296/C2297 for
 * a floating operand of an integer-only operation (QV_OP_MOD to QV_OP_SHR). */
void check_binary_operands(QVPP *edt, QV_VAR_ATTR *left, QV_VAR_ATTR *right, int op);
/* Converts the class object described by attr (its code from mark to the
 * end) to bool (toBool 1) or int through its conversion function; *kind is
 * the result kind in and out. The result of resolve_overloaded_operator
 * (1 when converted, 0 when the class has no fitting conversion). */
int convert_object_to_bool_or_int(QVPP *edt, int *frame, QV_BUFFER *code, int mark,
                                  QV_VAR_ATTR *attr, int *kind, int toBool);
/* An explicit call `operator=(args)` inside a member function, at the '(':
 * compiled as the assignment to *this; the result kind, or 0 when not
 * applicable (the class has no name). */
int compile_assign_to_this(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr);
/* '++'/'--' of a bit field whose address code runs from mark to the end:
 * the read-modify-write goes into `deferred` (at its front when toFront is
 * set) and the address code stays in place. kind is the operand's result
 * kind; form 0 prefix / 1 postfix; direction 0 increment / 1 decrement. */
void compile_bitfield_incdec(QVPP *edt, QV_BUFFER *code, int mark, int *frame, QV_VAR_ATTR *attr,
                             int kind, int form, int direction, QV_BUFFER *deferred, int toFront);

/* ------------------------------------------------------------------------
 * Operand conversions of binary operators
 */

/* Converts both operands to their common kind and appends the instruction of
 * operation op (every binary operator but '+' and '-'); code 0 checks only.
 * The result type goes into L (a comparison gives a plain int). Returns 0,
 * 2440, 2296 or 2676 (a class operand, L then a plain int) and sets
 * has_g_err to the reason. */
int usual_arithmetic_conversion(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                                QV_VAR_ATTR *R, int leftKind, int rightKind, int op);
/* The same for '+' (op 0) and '-' (op 1) with pointer arithmetic: scaling of
 * the integer operand, pointer difference in elements. Returns 0, 2440,
 * 2040, 2036, 2110, 2111, 2113, 2676 or 2677. */
int check_additive_operands(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int op);
/* The type of `?:` with the results L and R into L; with leftEnd >= 0 both
 * results are converted to it (*adjust moves with bytes inserted before
 * it). Returns 0 or 2440. */
int conditional_result_type(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int *adjust);
/* Checks the right side R of the compound assignment with operation op to
 * the target L and prepares it (narrowing, pointer scaling). */
void check_compound_additive_operands(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *L, QV_VAR_ATTR *R,
                                      int leftKind, int op);
/* Converts both operands to targetKind (int, uint, int64, uint64, double or
 * float): constants are rewritten in their push, other left operands get a
 * var2var inserted at leftEnd (*adjust, when given, grows with it). */
void emit_scalar_conversion(QVPP *edt, QV_BUFFER *code, int leftEnd, int *adjust, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int targetKind);
/* Appends the instruction of operation op for the kind of `result` (integer
 * chains of constant additions are folded). */
void emit_binary_opcode(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *result, QV_VAR_ATTR *R, int op);

/* QV_compile_get_const_var, the native row that compiles an expression into
 * a scratch buffer for its attribute only, is declared in
 * compiler/driver/preprocessor.h and defined with these levels. */
