// Numbered diagnostics, the spelling of their arguments, and the compiler
// queries that turn symbol records and pre-code back into source text.
#pragma once
#include <stdint.h>
#include "qvapi.h"
#include "compiler/driver/qvpp.h"

// LineNo of QV_compile_err: the current line.
#define QV_LINE_ERR (-1)

// wr_class_name of the type renderers.
#ifndef QV_CLASS_NAME
#define QV_CLASS_NAME 0
#define QV_NO_CLASS_NAME 1
#endif

// Scratch block of one message: three work areas for spelled arguments and
// one for the template.
#define QV_MSG_SCRATCH_SIZE 32768
#define QV_MSG_AREA_SIZE 8192
// A formatted piece of diagnostics text is cut to this many characters.
#define QV_MSG_PIECE_MAX 4095

// Auxiliary texts of the message file.
#define QV_MSG_SEE_DECLARATION 6000
#define QV_MSG_TEMPLATE_INSTANCE 6001
#define QV_MSG_TEMPLATE_ARGUMENTS 6002
#define QV_MSG_ALIGNMENT_MEMBER 6003
#define QV_MSG_BAD_SUFFIX 6004
#define QV_MSG_TYPE_CAST 6007
#define QV_MSG_CONSTANT 6008
#define QV_MSG_FUNCTION 6009

/* ------------------------------------------------------------------------
 * Reporter and diagnostics text (diagnostics.cpp)
 */

// Reports message errNo; the meaning of the four arguments depends on the
// number. LineNo below 0 means the current line. Callee-pops; native row 108.
extern "C" void __stdcall QV_compile_err(int errNo, QVPP *edt, intptr_t firstp, intptr_t secondp,
                                         intptr_t thirdp, int fourp, int LineNo);

// 1 for the two warning numbers (2485, 4799), else 0.
int message_is_warning(int errNo);

// Formats and appends to the diagnostics buffer (printf-style; the text is
// cut to 4,095 characters). A NULL context only prints.
void compile_msg_printf(QVPP *edt, const char *format, ...);
// Appends len bytes of text as they are (echoed unless a message is being
// composed); the same cut applies.
void compile_msg_append(QVPP *edt, const char *text, int len);
// Writes text to standard output with every "%%" shown as one '%'.
void echo_diagnostic_text(const char *text, int len);

// Note lines ("\n" and eight blanks, then the C6000 text).
void note_declaration_at(QVPP *edt, const char *file, int line, const char *name);
void note_record_declaration(QVPP *edt, int vParapos, const char *name);
void note_record_type(QVPP *edt, int vParapos);

// Parser-facing reporters that spell the token at a pre-code position.
int report_missing_before(QVPP *edt, const unsigned char *srcbuf, int pos, int end, int missing,
                          int location);
void report_token_error(int errNo, QVPP *edt, const unsigned char *srcbuf, int *pos, int end,
                        int fourp, int LineNo);
int spell_token(QVPP *edt, const unsigned char *p, int n, char *result, int size);

// Declaration-specifier conflicts (specifier word low and high halves).
void report_specifier_conflict(QVPP *edt, int constCount, unsigned int low, unsigned int high,
                               int width1, int width2, intptr_t secondp, int location, int errNo);
int specifier_keyword(QVPP *edt, int constCount, unsigned int low, unsigned int high);

// newname relative to the folder of cppname (a pointer into newname).
// Callee-pops; native row 124.
extern "C" const char *__stdcall QV_get_name_from_pathname(const char *cppname, const char *newname);

// 1 when the record's value lies in the argument area.
int is_argument_record(QVPP *edt, int vParapos);

// Test hook: the next n scratch-block allocations of the reporter fail.
void diagnostics_fail_scratch_for_tests(int n);

/* ------------------------------------------------------------------------
 * Message argument texts (message_args.cpp)
 */

// One value handed to a message template.
typedef struct MSG_VALUE {
    int isText;         // 1: text, 0: number
    int num;
    const char *text;
} MSG_VALUE;

#define MSG_MAX_VALUES 5

// Kinds of the values that message errNo receives, one letter per value in
// order ('s' text, 'd' number); NULL for a number without a row.
const char *message_value_kinds(int errNo);
// Row i (0 up) of the kinds table: its number and kinds; 0 past the end.
int message_kinds_row(int i, int *errNo, const char **kinds);

// Spells the arguments of message errNo into the three work areas and
// fills values; returns how many values the template receives, or -1 for a
// number without a row (firstp and secondp are then used as they are).
int build_message_values(QVPP *edt, int errNo, intptr_t firstp, intptr_t secondp, intptr_t thirdp,
                         int fourp, char *areas[3], int areaSize, MSG_VALUE *values);
// Writes the declaration notes of message errNo.
void write_message_notes(QVPP *edt, int errNo, intptr_t firstp, intptr_t secondp, intptr_t thirdp,
                         int fourp, const MSG_VALUE *values, int count);

// Fills a printf-style template from typed values into out (size bytes, always
// terminated). Each conversion takes the next value; a value of the other kind
// is written in its own form, a missing one leaves the conversion text as it
// is, so a template can never read what it was not given. Returns the length.
int format_message_template(char *out, int size, const char *tmpl, const MSG_VALUE *values,
                            int count);
// Conversions of a template as kind letters ('s', 'd'; '?' for any other);
// returns their number, -1 when more than max.
int template_conversion_kinds(const char *tmpl, char *kinds, int max);

void spell_operator(int number, char *area, int size);
const char *spell_subject(QVPP *edt, int id, int second, int errNo, char *area, int size);
int spell_kind_name(QVPP *edt, int kind, char *area, int size, int vParapos, const QV_VAR_ATTR *attr);

/* ------------------------------------------------------------------------
 * Compiler queries and rendering (queries.cpp)
 */
extern "C" {
QV_API void QV_compile_parapos_to_pattr(QVPP *edt, int vParapos, QV_VAR_ATTR *pvarAttr);
QV_API int QV_compile_get_name_parapos(QVPP *edt, int vParapos, char *desbuf, int dlen, int ii = 0);
QV_API int QV_compile_get_name_varpos(QVPP *edt, int varpos, char *desbuf, int dlen, int ii);
QV_API int QV_compile_get_classename_from_para(QVPP *edt, int struct_pos, char *desbuf, int dlen,
                                               int kk, int vParapos, int wrFlag);
QV_API int QV_compile_get_temp_pos(QVPP *edt, int vParapos);
QV_API int QV_compile_typeStr_from_parapos(QVPP *edt, int vParapos, char *desbuf, int dlen,
                                           int wr_class_name = QV_CLASS_NAME);
QV_API int QV_compile_typeStr_from_pattr(QVPP *edt, QV_VAR_ATTR *pnew, char *desbuf, int dlen,
                                         int wr_class_name);
QV_API int QV_compile_pre_code(QVPP *edt, char *desbuf, int dlen, const unsigned char *srcbuf,
                               int glen, int linFlag = 0);
QV_API int QV_compile_pre_get_item(QVPP *edt, char *desbuf, int dlen, const unsigned char *srcbuf,
                                   int *ii, int *last_ch, int linFlag);
QV_API const char *QV_get_cname_byval(int varpos);
}

// Reached through the native-function table (callee-pops): rows 119, 113.
extern "C" void __stdcall QV_compile_get_default_value(QVPP *edt, int vParapos, QV_VAR_ATTR *pnew);
extern "C" int __stdcall QV_get_struct_element(QVPP *edt, int *pStructPos, int varpos, int vNamepos,
                                               int *pVarbas);

int spell_vector_name(QVPP *edt, int hashPos, char *buf, int offset, int size);
int spell_anonymous_name(int id, char *buf, int offset, int size);
int append_array_dimensions(QVPP *edt, int vParapos, char *buf, int end, int size);
const char *spell_namespace_path(QVPP *edt, const NAME_TREE *node, char *area, int size, int *length);
// 1 when p is a name position of the identifier table.
int is_hash_name_position(QVPP *edt, int p);
// The namespace-tree node of namespace id nsId, or NULL.
const NAME_TREE *namespace_node_by_id(QVPP *edt, int nsId);
