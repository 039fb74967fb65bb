/* declarator.h - declarators: the record a declarator becomes, the derived
 * types it builds, and the small services around them.
 *
 * A declaration flows: specifiers into the specifier word (statement
 * compiler), parse_declarator for a parenthesised or array declarator,
 * declare_declarator makes the record from a DECL_SPEC, then the initialiser
 * compiler reads what follows. Derived types (function types, array types)
 * are typedef records (kind 19) with anonymous "tev_0nnnnnnn" names, made
 * among the global records so that they outlive a function body, and found
 * again through the two caches declBuf and arrBuf: every distinct derived
 * type has one record. Array sizes are checked against 0x7FFFFFFF; a size
 * that does not fit is reported (C2118), never wrapped.
 */
#pragma once

#include "compiler/driver/qvpp.h"

struct STATEMENT_CONTEXT;
struct SKIP_TABLE;

/* ------------------------------------------------------------------------
 * The declaration record handed to declare_declarator: filled by the
 * declaration path of the statement compiler, one per declaration and
 * reused for each of its declarators.
 */
typedef struct DECL_SPEC {
    int typePos;                /* class, struct, union or enum record of the base type, 0 for
                                 * scalars; QV_VTYPE_bool / QV_VTYPE_wchar_t in the record */
    int typeSize;               /* size of the base type in bytes */
    union {
        unsigned long long decl_specifiers;     /* declaration-specifier word */
        struct {
            unsigned int specLow;               /* its low word (DSPEC_*) */
            unsigned int specHigh;              /* its high word (DSPEC_HI_*) */
        };
    };
    int typeRecPos;             /* array-type or function-type record (base kind 13 or 12) */
    int oldRecPos;              /* earlier record of the same name in the same scope */
    int parentPos;              /* parent record to store (with DSPEC_HI_PARENT) */
    int memberClassPos;         /* class of a pointer-to-member declarator, or of the qualifier */
    int resultMemberClass;      /* while a function declarator is read: the member class of
                                 * its pointer-to-member result (0: none) */
    int className;              /* name id of the enclosing class in a member list */
    int oldVarPos;              /* variable position of the earlier record, or
                                 * QV_KEYW_hasName_noDef */
    int nameId;                 /* name id of the declared name */
    int hashWord;               /* the name's hash-entry record word before the declaration */
    int tableCount;             /* qv_stable_cnt before the declaration */
    int specialMark;            /* QV_KEYW_DESTRUCTOR after `~`, else QV_KEYW_CONSTRUCTOR */
    int specialName;            /* name id (DSPEC_HI_SPECIAL_ID) or record
                                 * (DSPEC_HI_SPECIAL_RECORD) of a declarator without a name */
    unsigned char kind;         /* record kind: QV_VAR_address for pointers, else the base kind */
    unsigned char baseKind;     /* base kind QV_VAR_* */
    unsigned char mode;         /* statement mode the declaration is read in (DECL_MODE_LAMBDA
                                 * only here) */
    unsigned char classAlign;   /* alignment byte of the base class (0: not laid out) */
    unsigned char stars;        /* pointer level; a reference counts as one */
    unsigned char constByte;    /* const byte (encode_const_byte) */
    int friendPos;              /* `friend` in a member list: its position and line (0: none) */
    int friendLine;
} DECL_SPEC;

/* DECL_SPEC.mode of a lambda's function declarator; never a mode of
 * compile_statements. */
#define DECL_MODE_LAMBDA 10

/* Bits of the specifier word that declarators read (low word). The whole
 * list belongs to the statement compiler; keep these in step with it. */
#define DSPEC_STATIC            0x00000001u
#define DSPEC_REF               0x00000100u     /* declarator `&` */
#define DSPEC_RVREF             0x00000200u     /* declarator `&&` */
#define DSPEC_VOLATILE          0x00004000u
#define DSPEC_STDCALL           0x00010000u
#define DSPEC_FASTCALL          0x00020000u
#define DSPEC_VIRTUAL           0x00080000u
#define DSPEC_EXTERN            0x00100000u
#define DSPEC_SIGNED            0x00200000u
#define DSPEC_WCHAR_T           0x00800000u
#define DSPEC_LONG              0x01000000u
#define DSPEC_BOOL              0x02000000u
#define DSPEC_AUTO              0x04000000u
#define DSPEC_TYPEDEF           0x08000000u
#define DSPEC_NAKED             0x10000000u
#define DSPEC_EXPLICIT          0x20000000u
#define DSPEC_NO_NAME           0x40000000u     /* no name of its own (constructor-like,
                                                 * conversion function, specialName) */
/* High word. */
#define DSPEC_HI_FRIEND         0x00000001u
#define DSPEC_HI_INLINE         0x00000002u
#define DSPEC_HI_NPACK          0x00000010u     /* becomes QV_VSTATE_npack */
#define DSPEC_HI_PACK           0x00000020u     /* becomes QV_VSTATE_pack */
#define DSPEC_HI_PARENT         0x00000040u     /* parentPos given / pointer to member */
#define DSPEC_HI_SPECIAL_ID     0x00000100u     /* specialName holds a name id */
#define DSPEC_HI_SPECIAL_RECORD 0x00000200u     /* specialName holds a record */
#define DSPEC_HI_NO_REDECL      0x00000400u     /* no redeclaration check */
#define DSPEC_HI_NORETURN       0x00000800u

/* ------------------------------------------------------------------------
 * Declarator records and attributes
 */
/* Declares the declarator whose name ends just before *pos: varpos and
 * *name are the caller's innermost-block lookup of the name (record and
 * value word, or QV_KEYW_hasName_noDef and the name id; QV_KEYW_noName
 * without a name; a keyword id). Returns the declared record, or 0 when
 * nothing was declared; *pos and *next are left after what was consumed,
 * *name holds the name id or record finally resolved. reportRecord (or 0)
 * is named by C2371 instead of the declared record. */
int declare_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, int varpos,
                       int *name, unsigned char *next, DECL_SPEC *spec,
                       struct STATEMENT_CONTEXT *context, int *frame, int reportRecord,
                       struct SKIP_TABLE *table);
/* Copies the declaration's attributes into the head of record (state bits
 * are only added). */
void write_record_attributes(QVPP *edt, DECL_SPEC *spec, int record);
/* A function whose result is a pointer to a member of cls: the class goes
 * to the return-record word (a member-function pointer result: its
 * function type marked as one of cls's members). */
void keep_member_result(QVPP *edt, int func, int cls);
/* C2040 when the redeclaration newRecord disagrees with earlier in kind,
 * const byte, derived-type record, levels or class. */
void check_indirection_levels(QVPP *edt, int earlier, int newRecord, int line);

/* Const byte: levels[0] the object, levels[1..4] the pointer levels, as the
 * statement compiler records them; count the entries in use. A level value
 * wider than its field is clamped to the field. */
int encode_const_byte(const int *levels, int count);
/* Splits the byte into levels[5]; returns the number of levels in use. */
int decode_const_byte(int *levels, int constByte);
/* The sum of the pointer levels 1..4 of the byte. */
int count_const_pointer_levels(int constByte);
/* The byte with one more const: level 0 the object, level k the pointer
 * reached by k stars (`char *const` is level 1 of `char *`). */
int const_byte_mark_level(int constByte, int level);
/* 1 when the byte marks that level const. */
int const_byte_has_level(int constByte, int level);

/* ------------------------------------------------------------------------
 * Stored token texts (pool arg_defPtr: entries {i32 L; L-1 bytes; ';'},
 * referred to by the offset of the text)
 */
/* Stores the text after *pos up to the next `,` or closing byte at nesting
 * level 0 as record's entry (VAR_DefaultPos, position word = start line);
 * *pos and *next are left at the stop byte. 1 stored, 0 not (C2059 for an
 * empty text, C1111 when the pool cannot grow). */
int store_default_arg_text(QVPP *edt, unsigned char *tokens, int *pos, int end, int record,
                           unsigned char *next, int closing);
/* Copies the entry at *offset for re-parsing: the text at (*text)[1] ending
 * with ';', into buffer when L + 1 bytes fit, else into a new block that the
 * caller frees when it differs from buffer; *offset becomes 1. Returns
 * L + 1, or 0 for no entry (*offset 0, *text NULL). */
int fetch_stored_text(QVPP *edt, int *offset, unsigned char **text, unsigned char *buffer,
                      int bufferSize);

/* ------------------------------------------------------------------------
 * Named constants. The value of a named constant (QV_VSTATE_constvar) is
 * kept as a stored-text entry holding one 8-byte literal token and ';'; the
 * record's VAR_LastPos word holds the entry's offset, so that the size,
 * parent and namespace words keep their meaning. Enumerators keep theirs
 * in VAR_ENUMVALpos.
 */
#define VAR_CONSTENTRYpos VAR_LastPos
/* Makes record (of kind) a named constant of the value (C1111 and nothing
 * changed when the pool cannot grow). A double or float record keeps a
 * double, an integer record a 64-bit integer. */
void store_constant_value(QVPP *edt, int record, int kind, QV_VAR_ATTR *value);
/* The 8 value bytes of an enumerator or named constant (a double for a
 * double or float record); 1 when the record holds one, else 0 (*value 0). */
int read_constant_value(QVPP *edt, int record, long long *value);
/* Compiles the stored initialiser of a const scalar as the operand's value
 * into code at codePos: 1 (result in attr, result kind in *kind) when it
 * applies, 0 when the operand is to be loaded as usual. */
int compile_named_constant_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int record,
                                 int *frame, int codePos, int *kind);

/* A declaration in the condition of if, while or switch (a scope layer is
 * open): declares and initialises the variable through the statement
 * compiler and pushes its address; attr receives the variable. */
void compile_condition_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                   QV_BUFFER *code, int *frame, int funcRecord,
                                   struct STATEMENT_CONTEXT *context, QV_VAR_ATTR *attr,
                                   int startPos, int startLine);

/* ------------------------------------------------------------------------
 * Declarators and derived types
 */
/* Results of parse_declarator. */
#define DECLARATOR_NONE         0       /* no derived declarator here */
#define DECLARATOR_DERIVED      1       /* attr now describes a derived type */
#define DECLARATOR_GROUPED      2       /* the parentheses only grouped a name */
#define DECLARATOR_CLOSE        3       /* a `)` follows the parenthesised part */

/* Group kinds of scan_group_types. */
#define GROUP_BRACES            0
#define GROUP_PARENS            1
#define GROUP_TO_SEMICOLON      2
#define GROUP_BRACKETS          3
#define GROUP_ANGLES            4

/* temp_no_create while a template's own text is scanned: its template-ids
 * may name the template's parameters, so none is instantiated there. */
#define NO_CREATE_TEMPLATE_TEXT 2

/* Template-parameter list positions of parse_ptr_operators without a list. */
#define PTROPS_NO_LIST          0
#define PTROPS_NO_LIST_DIMS     (-2)    /* none, dimensions read as constants, lineNo restored */

/* The array, function-pointer or grouping declarator at *pos (`(` or `[`)
 * for the base type in attr (or null); table receives look-ahead entries
 * (null: the pre-code is rewritten instead). Returns DECLARATOR_*. */
int parse_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr,
                     struct SKIP_TABLE *table);
/* parse_declarator with a fresh table; an entry made moves *pos and lineNo to
 * its resume position and line. */
int parse_abstract_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              QV_VAR_ATTR *attr);
/* After a type in an expression: `*`s into attr's pointer level, then
 * dimensions; *next receives the byte reached. */
void parse_type_stars_and_dims(QVPP *edt, unsigned char *tokens, int *pos, int end,
                               QV_VAR_ATTR *attr, unsigned char *next);
/* `-> type` at *pos into attr (C2059 when no type follows): 1, or 0 when no
 * `->` is there. */
int parse_trailing_return_type(QVPP *edt, unsigned char *tokens, int *pos, int end,
                               QV_VAR_ATTR *attr, int decltypeFlag, unsigned char *next,
                               int funcRecord);
/* `*`, `&`, `&&`, `const`, `volatile` (and with a template-parameter list
 * dimension patterns) into attr (or null); returns the position after them,
 * *next the byte there. tempParams: first template-parameter record, or
 * PTROPS_NO_LIST (0 / -1) or PTROPS_NO_LIST_DIMS. */
int parse_ptr_operators(QVPP *edt, unsigned char *tokens, int pos, int end, QV_VAR_ATTR *attr,
                        unsigned char *next, int tempParams, int paramCount);

/* The function-type record for attr's return type and the parameter records
 * at paramsPos (length bytes; 0: attr's own record's extra data; top bit: a
 * variadic list, length + 1); 0 when none may be made (parameter lists being
 * compiled, or C1111). */
int make_derived_type(QVPP *edt, QV_VAR_ATTR *attr, int paramsPos, int length);
/* The hidden typedef record of a pointer (stars levels, constStars) to a
 * member array of class cls, arrayRecord the array type; one per type, 0
 * while parameter lists are compiled or after C1111. A function returning
 * such a pointer keeps it in its return word. */
int member_array_result(QVPP *edt, int arrayRecord, int stars, int constStars, int cls);
/* The cached function-type record matching attr and the parameters, or 0. */
int find_cached_derived_type(QVPP *edt, QV_VAR_ATTR *attr, int paramsPos, int length);
/* The array-type record of count dimensions (outermost first, -1 an open
 * bound) of the element in elem (an array element is flattened); wanted: the
 * only record that may be taken, or 0. 0 after C1111 or C2118 (too large). */
int make_array_type(QVPP *edt, QV_VAR_ATTR *elem, const int *dims, int count, int wanted);
/* The cached array-type record for the same arguments, or 0. */
int lookup_array_type(QVPP *edt, QV_VAR_ATTR *elem, const int *dims, int count, int wanted);
/* The cached record of arrayRecord's type with its first dimension replaced
 * by firstDim, or 0. */
int find_cached_array_type(QVPP *edt, int arrayRecord, int firstDim);
/* out = the type of the array (attribute array, or null, and its record)
 * after subscripts subscripts. */
void make_subarray_type(QVPP *edt, QV_VAR_ATTR *array, int arrayRecord, QV_VAR_ATTR *out,
                        int subscripts);
/* Completes an array record's element class and recomputes its size. */
void recompute_array_size(QVPP *edt, int arrayRecord);

/* Size in bytes of the type in attr (rounded up to 4 with roundTo4); its
 * alignment in *align (may be null). */
int type_size_align(QVPP *edt, QV_VAR_ATTR *attr, int roundTo4, int *align);
/* The size of the class record refers to, completing it first. */
int get_class_size(QVPP *edt, int record);
/* A typedef attribute's class replaced by the completed class, with its
 * size. */
void resolve_typedef_attribute(QVPP *edt, QV_VAR_ATTR *attr);

/* The record is the name of a class or enumeration as its head declared
 * it (the class record, or the name a class defined in a function body
 * has in the function's scope). */
int is_class_name_record(QVPP *edt, int rec);
/* The array- or function-type record behind a typedef name's record (the
 * record itself when it is one already). */
int derived_type_record(QVPP *edt, int rec);

/* Skips the group (GROUP_*) whose opening byte precedes *pos, defining the
 * class types written inside it; *pos is left after the closing byte (C1075
 * and the end when the group does not close). */
void scan_group_types(QVPP *edt, unsigned char *tokens, int *pos, int end, int groupKind);
/* What the names of the template argument list at p (its `<`) are: all
 * declared, one a template parameter in scope (a template's own text,
 * which only its instances make concrete), or one undeclared. */
#define TEMPLATE_ARGS_CONCRETE      1
#define TEMPLATE_ARGS_PARAMETER     0
#define TEMPLATE_ARGS_UNDECLARED    (-1)
int template_arguments_state(QVPP *edt, unsigned char *tokens, int p, int end);
/* Deepest bracket nesting a parameter list may hold: each function
 * declarator in a parameter nests once more through the declarator parser
 * and the parameter-list compiler, which descend recursively. */
#define PARAM_NESTING_MAX       64
/* 1 when the group whose opening byte is at open holds brackets nested more
 * than limit deep (the walk stops there); nothing is counted or applied. */
int group_nests_deeper(const unsigned char *tokens, int open, int end, int limit);
/* Steps over operands and groups to the next `,` or closing byte at nesting
 * level 0; returns that byte (0 at the end) with *pos on it. */
int skip_to_list_separator(QVPP *edt, unsigned char *tokens, int *pos, int end, int closing);
/* A declarator name written in parentheses: see parse_declarator's
 * grouping rule; returns 0 (grouped, table entry made), the position after
 * the name (rewritten pre-code) or the end position / 0 when it does not
 * apply. */
int unwrap_parenthesised_name(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              struct SKIP_TABLE *table);

/* A new anonymous name "tev_0nnnnnnn" (lambda: "lamb_nnnnnnn") entered in the
 * name hash; its id (0 when it cannot be added). */
int make_anon_name(QVPP *edt, int lambda);
/* C2632 (note 1929) for two specifiers that cannot be combined; clears the
 * reference bits of specWords[0] (low, high) and sets *widthWord (the const
 * count passed to report_specifier_conflict) to 0. */
void report_bad_specifier_pair(QVPP *edt, int keywordId, int *widthWord, unsigned int *specWords,
                               int width1, int width2);
/* Enters the __declspec words into the name hash (CC_KEYW_naked ..) once. */
void register_declspec_names(QVPP *edt);
