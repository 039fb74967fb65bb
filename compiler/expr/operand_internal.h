/* operand_internal.h - what the files of the operand compiler share: the
 * per-operand state, the token helpers, the saved-code scratch and the steps
 * that one file hands to another.
 *
 * One operand is compiled by one call of compile_operand (operand.cpp). Its
 * code runs from the operand mark (the code count at entry) to the end of
 * the buffer; every step edits only that tail. Token helpers come in two
 * kinds: peek_token reads ahead without side effects (no line counting, no
 * marks applied), next_token consumes layout and marks the way the token
 * stream does. A token whose operand would run past the end of the range
 * counts as the end.
 */
#pragma once

#include "compiler/driver/qvpp.h"
#include "compiler/driver/preprocessor.h"

/* State of one operand, kept by compile_operand and passed to its steps. */
typedef struct OPERAND_STATE {
    int mark;               /* code count when the operand started */
    int searchKind;         /* QV_SEARCH_ALL, or QV_SEARCH_GLOBAL after a leading `::` */
    int thisClass;          /* a member function named without object inside a member
                             * function: the class whose `this` the call passes */
    int qualified;          /* the function was named with a class qualifier */
    int thisVia;            /* the class qualifier of such a function (0: none), which
                             * selects the subobject of a base reached twice */
    int typeStart;          /* start of a type operand (position, line) for the functional
                             * cast's fallback to a type-id; typeKnown when set */
    int typeLine;
    int typeKnown;
    int typeHasOperators;   /* pointer operators were read after the type */
} OPERAND_STATE;

/* ------------------------------------------------------------------------
 * Tokens
 */
/* Inline: they run for every token the operand compiler looks at. */
/* Size of the token at p, or 0 when it does not fit before end. */
static inline int op_token_size(const unsigned char *tokens, int p, int end)
{
    if (p < 0 || p >= end)
        return 0;
    if (tokens[p] == QV_HEAD_BYTE_LINE && p + 9 > end)
        return 0;
    int n = precode_token_size(tokens + p);
    return n > 0 && n <= end - p ? n : 0;
}

/* Position of the next significant token at or after p, without side
 * effects; *c its kind byte or character, 0 at the end (the end returned). */
static inline int peek_token(const unsigned char *tokens, int p, int end, unsigned char *c)
{
    while (p < end) {
        unsigned char b = tokens[p];
        if (b <= QV_HEAD_SPACE) {
            p++;
        } else if (b <= QV_HEAD_BYTE_LINE) {
            int n = op_token_size(tokens, p, end);
            if (n == 0)
                break;
            p += n;
        } else {
            if (op_token_size(tokens, p, end) == 0)
                break;
            *c = b;
            return p;
        }
    }
    *c = 0;
    return end;
}

/* The same, consuming layout and marks (line breaks counted). */
static inline int next_token(QVPP *edt, unsigned char *tokens, int p, int end, unsigned char *c)
{
    if (p >= end) {
        *c = 0;
        return end > p ? end : p;
    }
    int q = sget_nextchar_fast(edt, tokens, p, end, c);
    if (q >= end || op_token_size(tokens, q, end) == 0) {
        *c = 0;
        return end;
    }
    return q;
}

/* 1 when the characters a and b stand at p and p + 1 (b 0: only a). */
static inline int chars_at(const unsigned char *tokens, int p, int end, int a, int b)
{
    if (p < 0 || p >= end || tokens[p] != a)
        return 0;
    return b == 0 || (p + 1 < end && tokens[p + 1] == b);
}
/* Name id of the name token at p: its keyword id, or the hash position;
 * QV_KEYW_noName when p holds no valid name token. */
int token_name_id(QVPP *edt, const unsigned char *tokens, int p, int end);
/* The state bit of a pack marker name (0beg, 0end, 0nar, 0npk), else 0. */
int pack_marker_state(QVPP *edt, int id);
/* The marker name at *pos (its state bit given): the element behind it as
 * an operand with the bit added, or for 0npk a void value. */
int compile_pack_marker_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr, int state);
/* 1 with *count the elements of the expanded pack that begins at p (a
 * marker name first) up to the closing bracket; 0 when no marker stands
 * there. */
int count_pack_elements(QVPP *edt, const unsigned char *tokens, int p, int end, int *count);
/* Passes the balanced group that opens at p (its opening character) and
 * returns the position after its closing character (the end when it does
 * not close). */
int skip_balanced_group(const unsigned char *tokens, int p, int end);

/* ------------------------------------------------------------------------
 * Reports
 */
/* C2059 naming the character ch (location loc). */
void report_syntax_char(QVPP *edt, int ch, int loc);
/* C2059 naming the token at p (or the end of the input). */
void report_syntax_token(QVPP *edt, unsigned char *tokens, int p, int end, int loc);
/* C2143: `missing` is missing before the token at p (or the end of the input). */
void report_missing(QVPP *edt, unsigned char *tokens, int p, int end, int missing, int loc);
/* C1111 with location loc. */
void report_out_of_memory(QVPP *edt, int loc);

/* ------------------------------------------------------------------------
 * Saved-code scratch: code moved out of the buffer and put back later
 */
typedef struct CODE_SAVE {
    unsigned char local[64];
    unsigned char *bytes;   /* local, or a heap block for more than 64 bytes */
    int len;
} CODE_SAVE;
/* Moves code[from, cnt) into s and cuts the buffer back to from; 0 after
 * C1111 (nothing moved). */
int save_code_tail(QVPP *edt, QV_BUFFER *code, int from, CODE_SAVE *s);
/* Appends the saved bytes again and releases the scratch. */
void restore_code_tail(QVPP *edt, QV_BUFFER *code, CODE_SAVE *s);
/* Releases the scratch without putting the bytes back. */
void release_code_save(CODE_SAVE *s);

/* ------------------------------------------------------------------------
 * Code helpers
 */
/* 1 when code[from, cnt) holds only pushes, loads and arithmetic: code that
 * may run twice without a visible effect. */
int code_is_pure(const QV_BUFFER *code, int from);
/* The operand of a trailing 6-byte instruction op ending at cnt, in *value;
 * 1 when there is one after from. */
int last_instruction_is(const QV_BUFFER *code, int from, int op, int *value);
/* Class record of an attribute's class kind (the definition record), or 0. */
int attr_class_record(QVPP *edt, const QV_VAR_ATTR *attr);
/* 1 for a class value or an enumeration value without pointer level (a
 * one-level reference counts as none) that is neither a function nor of
 * function kind: the operands that go to operator functions. */
int is_overloadable_operand(const QV_VAR_ATTR *attr);
/* An array value (no pointer level) becomes its first subarray or element:
 * the type after one subscript; the attribute keeps its record. */
void step_into_array(QVPP *edt, QV_VAR_ATTR *attr);
/* Marks a record valued (0 is ignored). */
void mark_record_valued(QVPP *edt, int record);
/* 1 when the object of the function being compiled is const: a const member
 * function, or a lambda that captured `this` inside one. */
int current_object_is_const(QVPP *edt);
/* Marks attr (a data member just reached) as part of a const object unless
 * the member is mutable, static or a reference. */
void mark_const_object_member(QVPP *edt, QV_VAR_ATTR *attr, int member);
/* 1 when so little of the thread's stack is left that no further operand
 * may nest (operand_stack.cpp). */
int operand_stack_is_low(void);

/* ------------------------------------------------------------------------
 * Steps of the operand compiler
 */
/* Prefix part: the names and keyword operands (operand_names.cpp,
 * operand_keywords.cpp). */
int compile_name_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st);
int compile_keyword_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                            int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int id);
/* A type operand whose attribute is filled (varType typedef) at *pos, just
 * behind the type: const/volatile, pointer operators and the functional
 * cast T(x). Returns the result kind. */
int compile_type_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st);
/* Prefix operators (operand_prefix.cpp), each with *pos at its operator. */
int compile_prefix_incdec(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int dec);
int compile_address_of(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st);
int compile_indirection(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st);
/* The increment step shared by prefix and postfix ++/--: the operand's code
 * runs from mark to the end; next is the character after the operator (for
 * C2059). Returns the result kind. */
int apply_increment_step(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *attr, int kind,
                         int mark, int postfix, int dec, int next);
/* The postfix loop (operand_postfix.cpp) on the prefix part's result. */
int compile_postfix_operators(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                              int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st,
                              int kind);
/* Member access at `.` or `->` (operand_member.cpp); *pos at the operator,
 * arrow 1 for `->`. Returns the result kind; *stop is set when the operand
 * ends here (a pack expansion `...`, or nothing chosen). */
int compile_member_access(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int kind, int arrow,
                          int *stop);
/* The access test of a private or protected member; C2248 with location
 * loc when it fails. Returns 1 when accessible. */
int check_member_access(QVPP *edt, int member, int objectClass, int loc);
/* 1 when push_named_constant can push the record's value. */
int named_constant_available(QVPP *edt, int record);
/* Pushes the constant value of an enumerator or named constant record;
 * returns QV_EXPIS_const, or 0 when the record holds no value (the caller
 * then loads it as a variable). */
int push_named_constant(QVPP *edt, QV_BUFFER *code, int record, QV_VAR_ATTR *attr);
/* The '(' of a call behind the parentheses that close at q, as in
 * `(f)(1, 2)` or `(s.f)(1)`; 0 when none follows. */
int call_behind_parens(unsigned char *tokens, int q, int end);
