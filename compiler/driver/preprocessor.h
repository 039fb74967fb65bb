// Interface of the preprocessor: the scanner, literals, macros, include
// search and the constant evaluator of directive expressions.
#pragma once
#include <stdint.h>
#include "qvapi.h"
#include "compiler/driver/precode.h"
#include "compiler/driver/qvpp.h"

struct QV_VAR_ATTR;
typedef struct QV_VAR_ATTR QV_VAR_ATTR;

// A growable output of the scanner. Once a growth failed (C1111 reported)
// `failed` stays set and every writer stops.
typedef struct PP_OUTPUT {
    char *buf;
    int cnt;
    int len;
    int failed;
} PP_OUTPUT;

#define PP_MAX_ARGS 255
#define PP_ARG_TAIL 4
#define PP_COND_STACK 256
#define PP_MAX_COND_DEPTH 254
#define PP_MAX_INCLUDE_DEPTH 100
#define PP_MAX_EXPANSION_STACK 100
#define PP_MAX_EXPANSION_NEST 370
#define PP_MAX_ALIAS_CHAIN 100
#define PP_PATH_MAX 260
#define PP_NO_STRING 0x0EFFFFFF

// Actual arguments of one macro invocation (also the mark of body mode).
typedef struct PP_ARGS {
    int count;              // arguments collected
    int params;             // named parameters (255: object-like)
    int variadic;
    int macro;              // macro number being expanded
    int start[PP_MAX_ARGS]; // offsets in text
    int length[PP_MAX_ARGS];
    PP_OUTPUT text;         // argument texts, each followed by 4 zero bytes
    PP_OUTPUT paste;        // texts joined by "##"
    struct PP_ARGS *outer;  // argument record of the enclosing body
} PP_ARGS;

// State of one preprocessing run, passed through every nested scan.
typedef struct PP_SESSION {
    PP_ARGS *argPool[PP_MAX_EXPANSION_NEST + 8];
    int argDepth;
    PP_OUTPUT body;         // directive body scratch
    PP_OUTPUT literal;      // literal text scratch
    PP_OUTPUT expression;   // tokens of a directive expression
    PP_OUTPUT stringized;   // text of a stringized argument
    PP_OUTPUT wide;         // UTF-16 text of a wide literal
    PP_OUTPUT joined;       // text of two joined string literals
    int *strIndex;          // open hash of preStr offsets (-1 free)
    int strIndexSize;       // slots, a power of two
    int strIndexUsed;
    int strIndexedEnd;      // pool bytes already indexed
    int inPaste;            // scanning text produced by "##"
    int inExpression;       // scanning a directive expression: no directives
    int aborted;            // a limit ended the whole scan
} PP_SESSION;

// Output writers (preprocessor.cpp).
int pp_reserve(QVPP *edt, PP_OUTPUT *out, int n);
static inline void pp_put_byte(QVPP *edt, PP_OUTPUT *out, int b)
{
    if ((long long)out->cnt + 1 + QV_PRECODE_TAIL > out->len && !pp_reserve(edt, out, 1))
        return;
    out->buf[out->cnt++] = (char)b;
}
void pp_put_token(QVPP *edt, PP_OUTPUT *out, int kind, const void *operand, int n);
void pp_put_bytes(QVPP *edt, PP_OUTPUT *out, const void *src, int n);
void pp_terminate(QVPP *edt, PP_OUTPUT *out);
void pp_output_free(PP_OUTPUT *out);

void pp_session_init(PP_SESSION *ses);
void pp_session_release(PP_SESSION *ses);
PP_ARGS *pp_take_args(QVPP *edt, PP_SESSION *ses);
void pp_give_back_args(PP_SESSION *ses);

// Scanner (preprocessor.cpp).
void normalize_control_bytes(unsigned char *text, int length);
int preprocess_text(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int *pos, int end,
                    PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond);
int eval_if_expression(QVPP *edt, const unsigned char *text, int length, PP_ARGS *args,
                       int *result, long long *result64);
int pp_eval_if(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int length, PP_ARGS *args,
               int *result, long long *result64);
int predefined_macro_text(QVPP *edt, int code, char *buf, int size);
int predefined_name_code(const unsigned char *text, int pos, int end, int *nameLen);
int pp_is_ident_start(const unsigned char *text, int pos, int end);
int pp_ident_length(const unsigned char *text, int pos, int end);
int pp_is_defined_name(QVPP *edt, const unsigned char *text, int pos, int len);
int pp_table_search(const char *const *table, int count, const unsigned char *text, int len);
int pp_last_is_string(const PP_OUTPUT *out, int lastStr);
extern "C" QV_API int QV_cppPreCompile(QVPP *edt, char *srcbuf, int glen, char **pPrebuf, int *pDcnt,
                                      int *pXcnt);

// Literals (literals.cpp).
int add_prestr(QVPP *edt, PP_SESSION *ses, const char *text, int length, int base);
int scan_number_literal(QVPP *edt, const unsigned char *text, int *pos, int end, PP_OUTPUT *out,
                        unsigned long long *value);
int scan_string_literal(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int *pos, int end,
                        PP_OUTPUT *out, int wide, int *lastStr, unsigned int *value, int active,
                        int lineFlag);
void pp_write_string(QVPP *edt, PP_SESSION *ses, PP_OUTPUT *out, int *lastStr, const char *text,
                     int length, int wide);
extern "C" QV_API int QV_Precompile_get_str_from_buffer(QVPP *edt, const char *srcbuf, int glen,
                                                       char **pPrebuf);

// Macros (macros.cpp).
void define_macro(QVPP *edt, PP_SESSION *ses, const unsigned char *body, int length, int line);
void undefine_macro(QVPP *edt, const unsigned char *body, int length, int line);
int expand_macro(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int *pos, int end,
                 PP_OUTPUT *out, int macro, int namePos, int *lastStr, PP_ARGS *outerArgs,
                 unsigned char *cond);
int pp_body_token(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int *pos, int end,
                  PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond);
int pp_try_paste(QVPP *edt, PP_SESSION *ses, const unsigned char *text, int *pos, int end,
                 PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond);
int pp_drop_vaargs_comma(QVPP *edt, const unsigned char *text, int pos, int end, PP_ARGS *args);
int pp_raw_literal_end(const unsigned char *text, int pos, int end);
int pp_raw_number_end(const unsigned char *text, int pos, int end);

// Include files (include_search.cpp).
void include_file(QVPP *edt, PP_SESSION *ses, const unsigned char *body, int length, PP_OUTPUT *out,
                  int *lastStr, PP_ARGS *args, unsigned char *cond);
int find_include_file(QVPP *edt, char *result, int size, const char *name);
void resolve_relative_path(const char *name, char *result, int size, const char *base, int terminator);
const char *get_current_file_name(QVPP *edt);
/* The current file's name without its folder ("" when there is none). */
const char *get_current_file_base_name(QVPP *edt);
int pp_named_file_size(QVPP *edt, const char *name, int length);

// Reports a diagnostic of the preprocessor (line < 0: the current line).
void pp_err(QVPP *edt, int errNo, intptr_t firstp, intptr_t secondp, intptr_t thirdp, int fourp,
            int line);

// Locations of out-of-memory reports.
enum {
    PP_LOC_OUTPUT = 1101,
    PP_LOC_BODY = 1102,
    PP_LOC_LITERAL = 1103,
    PP_LOC_ARGS = 1104,
    PP_LOC_MACRO = 1339,
    PP_LOC_PRESTR = 476,
    PP_LOC_PUSH_MACRO = 3148,
    PP_LOC_EXPANSION = 1105,
    PP_LOC_INCLUDE = 1106
};

static inline int pp_is_layout(int c) { return c <= QV_HEAD_SPACE; }
static inline int pp_is_dbcs(const unsigned char *t, int i, int end)
{
    return t[i] >= 0x81 && t[i] <= 0xFE && i + 1 < end && t[i + 1] >= 0x40 && t[i + 1] <= 0xFE &&
           t[i + 1] != 0x7F;
}
static inline int pp_is_ident_char(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// ------------------------------------------------------------------------
// Token-stream services over pre-code (token_stream.cpp). Rows of the
// native-function table are callee-pops.
#ifndef QV_TOKEN_SERVICES_DECLARED
#define QV_TOKEN_SERVICES_DECLARED
extern "C" int __stdcall QV_compile_sget_nextchar(QVPP *edt, unsigned char *srcbuf, int ii, int glen,
                                                  unsigned char *pUU);
extern "C" int __stdcall QV_compile_skip_source_code(QVPP *edt, unsigned char *srcbuf, int *pos,
                                                     int glen, int end_val, unsigned char *pUU = 0);
extern "C" int __stdcall QV_compile_get_const_var(QVPP *edt, unsigned char *srcbuf, int *pos, int glen,
                                                  QV_VAR_ATTR *pvarAttr, int oneFlag = 0);
#endif

// QV_compile_sget_nextchar without the call when the position is already at
// a significant token (the usual case when a token is peeked again), or one
// blank or line break before it (the pre-code keeps the source's spacing).
static inline int sget_nextchar_fast(QVPP *edt, unsigned char *srcbuf, int ii, int glen,
                                     unsigned char *pUU)
{
    if (ii < glen) {
        unsigned char c = srcbuf[ii];
        if (c > QV_HEAD_BYTE_LINE) {
            *pUU = c;
            return ii;
        }
        if ((c == QV_HEAD_SPACE || c == QV_HEAD_OA) && ii + 1 < glen &&
            srcbuf[ii + 1] > QV_HEAD_BYTE_LINE) {
            if (c == QV_HEAD_OA)
                edt->lineNo++;
            *pUU = srcbuf[ii + 1];
            return ii + 1;
        }
    }
    return QV_compile_sget_nextchar(edt, srcbuf, ii, glen, pUU);
}
void apply_stream_marker(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int kind);
int match_keyword_token(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int id, int peek);
int classify_next_token(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int value[2]);
void replace_token_span(QVPP *edt, unsigned char *buf, int pos, int end, int value, int nlines,
                        int isRecord);
void read_bracketed_file_name(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, char *buf,
                              int size);
void mark_requested_symbol(QVPP *edt, int vParapos);
extern "C" int __stdcall QV_compile_set_string_position(QVPP *edt, const unsigned char *str_buf,
                                                        int str_len);
extern "C" void __stdcall QV_compile_set_label(QVPP *edt, int varpos, QV_BUFFER *pCmem, int old_line);
extern "C" void __stdcall QV_compile_set_gotopos(QVPP *edt, int varpos, int cmemPos, int m_lineNo);
// Data position of a record, or an external-definition request for it.
extern "C" int __stdcall QV_compile_get_defpos(QVPP *edt, int vParapos);
// Resolves a "::"-chain to a record position, 0 when it names nothing.
extern "C" int __stdcall QV_compile_get_namespace_element(QVPP *edt, unsigned char *srcbuf, int *pos,
                                                          int glen, int varpos, unsigned char *pUU,
                                                          int errFlag = 0);
FOR_STRUCT *grow_break_lists(QVPP *edt);
FOR_STRUCT *grow_continue_lists(QVPP *edt);
CASE_STRUCT *grow_case_lists(QVPP *edt);
int switch_to_global_records(QVPP *edt, RECORD_SWITCH *block);
void switch_back_to_function_records(QVPP *edt, RECORD_SWITCH *block);
