/* templates.h - the services templates share among themselves: template
 * records and their stored texts, parameter lists, argument lists, instance
 * names, text rewriting, instantiation, partial specialization, deduction
 * and function template calls. The entry points the expression and
 * statement compilers call are declared in class.h.
 *
 * Parameter records are 56-byte symbol records; "parameter records" below
 * is the position of the first of a run of them (in qv_sTable, or in the
 * extra data of a template record) and a count.
 */
#ifndef QV_COMPILER_CLASS_TEMPLATES_H
#define QV_COMPILER_CLASS_TEMPLATES_H

#include "compiler/class/class.h"

/* ------------------------------------------------------------------------
 * Limits
 */
#define TEMP_PARAM_RECORD_SIZE  56
#define TEMP_PARAM_GAP_BYTES    143440  /* parameter scope gap of a template parameter list */
#define TEMP_ARG_DEEP_MAX       12      /* existNest: C1202 */
#define TEMP_NEST_MAX           135     /* templateCnt: C1203 */
#define TEMP_NAME_PATH_MAX      31      /* elements of an instance's namespace path */

/* SRCMEM flag values. */
#define SRCMEM_OWNED            0       /* the row owns its copy */
#define SRCMEM_BORROWED         1       /* points into the compilation's pre-code */

/* ------------------------------------------------------------------------
 * Member-definition row: one out-of-class definition of a member of a class
 * template, kept as text in the arg_defPtr pool (which the snapshot stores:
 * the row holds positions only).
 */
#define TEMP_STATICV_NAMES      128
typedef struct TEMP_STATICV {
    int lastpos;                /* pool offset of the previous row of the template, 0 ends */
    int srcdat;                 /* SRCMEM row of the definition's text (from its first token) */
    int ipos;                   /* offset in the text of the member's name token */
    int len;                    /* bytes of the text */
    int eleName;                /* the class template's name, or the instance's under template<> */
    int eleParapos;             /* the template record named in the definition */
    int tabnum;                 /* template parameters of the definition (0 under template<>) */
    int tempType;               /* 1 read by parse_function_template_head, 0 through a class key */
    int last_using_nsPos;
    int lineNo;
    int fileNo;
    int varCnt;                 /* tabnum when a parameter is named unlike the template's, else 0 */
    int varbuf[TEMP_STATICV_NAMES]; /* the definition's parameter names */
    int oribuf[TEMP_STATICV_NAMES]; /* the template's parameter names at the same places */
    int varpos;                 /* name id of the member */
    int namepos;                /* offset in the text of the qualified name's first token */
    int temp_defFlag;           /* 1 template<>, 2 explicit instantiation, 0 otherwise */
} TEMP_STATICV;
static_assert(sizeof(TEMP_STATICV) == 1084, "TEMP_STATICV is 1,084 bytes");

/* Pending-instance queue row, drained by the class compiler at the end of a
 * class body. */
typedef struct TEMPWAIT {
    int type_name;              /* instance name id */
    int innerParapos;           /* the instance's record once it exists */
    int baseType;               /* 14 struct, 15 union, 16 class */
    int classPos;               /* template record, or the forward-declared record */
    int parentPos;              /* class that declares the template, 0 at namespace scope */
    int type_cnt;
    int kParapos;
    int temp_oldName;
} TEMPWAIT;

/* The group scan over a template's braced body after its `{`: types are
 * declared as in any body, template-ids are left to the instances. */
void scan_template_text(QVPP *edt, unsigned char *tokens, int *pos, int end);

/* Skips the `<...>` or `(...)` that opens at *pos, when one does. */
void skip_template_argument_list(QVPP *edt, unsigned char *tokens, int *pos, int end);

/* ------------------------------------------------------------------------
 * Template declarations (template_declarations.cpp, explicit_instances.cpp,
 * member_definitions.cpp)
 */
/* Appends a SRCMEM row that points into the compilation's pre-code (flag
 * SRCMEM_BORROWED from the start: it is never freed); -1 when the rows
 * cannot grow. */
int store_borrowed_token_text(QVPP *edt, const unsigned char *text, int length);
/* The row of a declaration's text: borrowed from the pre-code at file
 * scope of the source, copied inside an instance text and while the system
 * headers are compiled for the snapshot. -1 when it cannot be stored. */
int store_template_text(QVPP *edt, const unsigned char *text, int length);
/* `template<>` (kind 1) or `template` + declaration (kind 2) at *pos (the
 * token after `<>`, or the name after `template`): a class head handed back
 * (*kindOut -1) or a function declaration renamed to the instance. */
int compile_explicit_template(QVPP *edt, unsigned char *tokens, int *pos, int end, int kind,
                              int *nameOut, int *kindOut, int *templateOut);
/* Under type word -1: the class head `Name<args>` at *pos (the `<`) of an
 * explicit specialization or instantiation of templateRecord; the instance
 * name id, its record in *found (0 when none yet). 0 when the list fails. */
int read_specialization_head(QVPP *edt, unsigned char *tokens, int *pos, int end,
                             int templateRecord, int *found);
/* An out-of-class member definition kept as a TEMP_STATICV row: the text
 * starts at textStart, *pos behind the definition on success (1); params
 * and paramCount the definition's own parameter records, defFlag 0, 1
 * (template<>) or 2 (explicit instantiation), tempType 1 when the head was
 * read as a function-template head, 0 through a class key. */
int compile_member_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int textStart,
                              int params, int paramCount, int defFlag, int tempType);
/* The row at a pool offset of arg_defPtr, copied out (0 when out of range). */
int read_member_definition(QVPP *edt, int offset, TEMP_STATICV *row);
/* Name id of the identifier token at p; a record token gives its record's
 * name. */
int template_token_name(QVPP *edt, unsigned char *tokens, int p, int end);
/* The record nameId names (using records followed), 0 when none; with a
 * limit the table is cut back to it for the lookup (parameter records
 * behind the gap stay out of sight). */
int template_lookup(QVPP *edt, int nameId, int search, int limit);
/* Line breaks among the tokens [from, to). */
int template_newlines(const unsigned char *tokens, int from, int to);
/* Blanks the tokens [from, to), line breaks kept: a qualifier that
 * instances do not need (they are compiled in the template's namespace or
 * as members of its class). */
void template_blank_tokens(unsigned char *tokens, int from, int to);
/* The first record along VAR_LastPos from record that is a function or alias
 * template or a primary class template; *count the templates passed. */
int find_primary_template(QVPP *edt, int record, int *count);
/* 1 when the declarator of a function was found (name followed by `(`), 2
 * otherwise. */
int parse_function_template_head(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameId,
                                 int *classRecord, unsigned char *kindByte, unsigned int *stateBits,
                                 int params, int paramCount, int *namePos, int *nameLine,
                                 int *tableCount);
/* The stored type of conversion template tmpl, `operator type (`: its text,
 * *start the token behind `operator`, *length up to the `(`; 0 when tmpl
 * has no such text. */
int conversion_template_type(QVPP *edt, int tmpl, unsigned char **text, int *start, int *length);

/* ------------------------------------------------------------------------
 * Parameter lists (template_parameters.cpp)
 */
/* Parses a `<...>` (closing '>') or a function template's `(...)` (closing
 * ')') list into parameter records; the first pack followed by further
 * parameters, else 0. outByte null: a silent scan that creates nothing. */
int parse_template_parameter_list(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  unsigned char *outByte, int *hasDefault, unsigned int *stateBits,
                                  int closing, int templateParams, int templateCount);
/* Mode -1 compare only; 0 redeclaration, 1 definition (C3855, defaults
 * merged). 1 when all parameters matched. */
int compare_template_parameters(QVPP *edt, int templateRecord, int byteLength,
                                unsigned char *tokens, int newParams, int mode);
/* 0 when the texts are equal up to the renaming of template parameters. */
int compare_token_texts(QVPP *edt, const unsigned char *a, int lenA, const unsigned char *b,
                        int lenB, int templateB, int paramsA);
/* Appends the parameter names of the `<...>` at pos to fun_abuf; the kind of
 * the last token met in *lastByte, the last name in *lastName. */
int collect_template_parameter_names(QVPP *edt, unsigned char *tokens, int pos, int end,
                                     unsigned char *lastByte, int *lastName);
/* The class or template record a type text names, 0 when none; the text may
 * be replaced by a normalized one (*owned then set). */
int resolve_type_text(QVPP *edt, unsigned char **text, int *out, int *length,
                      unsigned char *nextByte, int *owned, unsigned char *scratch);

/* ------------------------------------------------------------------------
 * Argument lists (template_arguments.cpp, template_argument_checks.cpp)
 */
/* The count of a template record's parameter records, *first the first
 * (0 and 0 for anything that is no template with records). */
int template_parameter_records(QVPP *edt, int templateRecord, int *first);
void fill_default_template_arguments(QVPP *edt, int firstMissing, int paramsEnd, int templateRecord,
                                     unsigned char *tokens, ARGDATA *names, ARGDATA *args,
                                     int *count);
void parse_substituted_pattern(QVPP *edt, const unsigned char *pattern, int length, ARGDATA *out,
                               unsigned char *tokens, ARGDATA *bindings, int bindingCount,
                               int templateRecord, int paramsInScope, int paramCount);
int check_template_arguments(QVPP *edt, int templateRecord, ARGDATA *args, int count,
                             int paramsInScope);
/* 0 when the argument fits the parameter, 1 when not. */
int match_template_parameter(QVPP *edt, int templateRecord, int paramRecord, ARGDATA *arg,
                             ARGDATA *args, int index, int report);
void apply_cv_qualifier(QVPP *edt, int keywordId, ARGDATA *arg);
/* The parameter record named nameId among count records at params, *index
 * its 0-based place; 0 when none. */
int find_template_parameter(QVPP *edt, int nameId, int params, int count, int *index);
int check_conversion_to_type(QVPP *edt, int paramRecord, ARGDATA *arg, int mode);
int match_function_template_parameter(QVPP *edt, int paramRecord, int templateRecord, ARGDATA *args,
                                      int count, ARGDATA *arg);
int parse_type_suffix(QVPP *edt, unsigned char *text, int pos, int end, QV_VAR_ATTR *attr,
                      unsigned char *nextByte);

/* ------------------------------------------------------------------------
 * Instance names (template_names.cpp)
 */
/* The instance name id for the arguments; *shortName set unless preset. */
int make_instance_name(QVPP *edt, int templateName, ARGDATA *args, int count, int owner,
                       int *shortName, int nameFlag, QV_VAR_ATTR *target, int functionTemplate);
/* Spells attr as tokens into buffer at position (capacity bytes); the new
 * position, -1 when it would not fit. */
int spell_type_tokens(QVPP *edt, unsigned char *buffer, int position, int capacity,
                      QV_VAR_ATTR *attr);
int instance_short_name(QVPP *edt, ARGDATA *args, int count, int templateRecord);
/* The record a class or enumeration type is spelled by in keys and instance
 * texts: a defined class names its first forward record in VAR_VALUEpos, so
 * that uses before and after the definition spell the same. */
int spelled_type_record(QVPP *edt, int rec);
/* A typedef record naming the function or array type of attr as a whole
 * (pointer levels, reference and member class included), made once per
 * type: keys and instance texts name it, and it reads back as a typedef
 * name does. 0 when attr has no type record or none can be made. */
int derived_type_name(QVPP *edt, QV_VAR_ATTR *attr);
int count_enclosing_classes(QVPP *edt, int record);
/* The arguments parsed back out of an instance name; -1 when it has no `<`. */
int parse_instance_arguments(QVPP *edt, int instanceName, int templateRecord, ARGDATA *args);

/* ------------------------------------------------------------------------
 * Text rewriting (template_rewrite.cpp)
 */
/* A growable output text. */
typedef struct TEMPLATE_TEXT {
    unsigned char *bytes;
    int length;
    int capacity;
} TEMPLATE_TEXT;

void rewrite_template_text(QVPP *edt, const unsigned char *text, int length, TEMPLATE_TEXT *out,
                           int shortName, int instanceName, int namePosition, int templateRecord,
                           const unsigned char *source, ARGDATA *args, int count, int kind);
void write_argument_tokens(QVPP *edt, const unsigned char *text, int *position, int end,
                           TEMPLATE_TEXT *out, const unsigned char *source, ARGDATA *arg,
                           int templateRecord, ARGDATA *args, int count, int kind, int trailingWord);
void write_type_tokens(QVPP *edt, TEMPLATE_TEXT *out, ARGDATA *arg);
/* The pointer levels and reference of arg; text[position..end) is what
 * follows the parameter (a reference there takes the place of arg's). */
void write_ptr_suffix(QVPP *edt, TEMPLATE_TEXT *out, ARGDATA *arg, const unsigned char *text,
                      int position, int end);
int skip_blank_tokens(QVPP *edt, const unsigned char *text, int position, int end,
                      unsigned char *byte, TEMPLATE_TEXT *out);
void rename_identifier_tokens(QVPP *edt, unsigned char *text, int end, int oldName, int newName);
/* Resolves the (qualified) name at *position, leaving it behind the name:
 * *record the record named last, *name the qualified name's id, *template
 * the record when it is a template, *byte the next byte. With foldPosition
 * 0 or more (-1: none) the qualified name's tokens become blanks (newlines
 * kept) and one name token at foldPosition. */
void fold_qualified_template_name(QVPP *edt, unsigned char *text, int *position, int end,
                                  int *record, int *name, int *templateRecord, unsigned char *byte,
                                  int foldPosition);

/* ------------------------------------------------------------------------
 * Instantiation (template_instantiation.cpp)
 */
/* Appends a pending-instance row (C1111 when the queue cannot grow). */
void queue_template_instance(QVPP *edt, int instanceName, int baseKind, int classPos,
                             int innerRecord, int parent);
/* 1 when the text after the `(` at open is a type, or a constant expression
 * closed by `)`, and gives no diagnostic (template_support.cpp). */
int is_parenthesized_constant(QVPP *edt, unsigned char *tokens, int open, int end);

/* ------------------------------------------------------------------------
 * Partial specialization (partial_patterns.cpp)
 */
int select_partial_specialization(QVPP *edt, unsigned char *tokens, int primary, int chainCount,
                                  int templateRecord, ARGDATA *args, int *count, int paramsInScope);
int check_partial_specialization_head(QVPP *edt, const unsigned char *text, int chainHead,
                                      int primary, ARGDATA *pattern, int patternCount, int params,
                                      int paramCount);

/* ------------------------------------------------------------------------
 * Deduction and function template calls (template_deduction.cpp,
 * function_template_calls.cpp)
 */
int deduce_from_pair(QVPP *edt, const unsigned char *text, int paramIndex, int templateRecord,
                     int position, int end, QV_VAR_ATTR *arg, ARGDATA *bindings, int *bindingCount,
                     int *deduced, int *cost);
void deduce_from_pattern(QVPP *edt, const unsigned char *text, int *pos, int end, QV_VAR_ATTR *type,
                        int templateRecord, ARGDATA *bindings, int *bindingCount, int paramName,
                        int *deduced);
int compare_argument_type(QVPP *edt, ARGDATA *templateArg, QV_VAR_ATTR *value, int *cost);
/* The arguments of class instance classRecord parsed from its name; with
 * templateName, the base of the class that is an instance of that template
 * (*found) when the class is not. 0, or 2 when there is no instance. */
int get_instance_arguments(QVPP *edt, int templateRecord, ARGDATA *out, int *count,
                           int classRecord, int templateName, int *found);
int fill_template_arguments(QVPP *edt, int functionTemplate, QV_VAR_ATTR *declared, int count,
                            ARGDATA *bindings);
int default_template_argument(QVPP *edt, ARGDATA *out, int paramRecord, ARGDATA *args, int count);

#endif
