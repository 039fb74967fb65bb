/* lookup.h - name lookup: identifier ids and qualified names to symbol
 * records.
 *
 * Every search walks qv_sTable backwards from the newest record and takes
 * the first match; nothing here checks for ambiguity. The order is: the
 * scope layers (separated by QV_KEYW_LAY_SEP name words), the class of the
 * member function being compiled and its enclosing classes, the bases of
 * the class being defined, the enclosing namespaces, file scope (the hash
 * entry's record word), then the namespaces nominated by using-directives.
 * Namespace-qualified names are vector names: hash keys {count; id[count]}
 * with count below NS_DEEP, built in NSname or in stack buffers of 33 words.
 * Lookup writes no code; the context fields it switches (NSname, curNS,
 * temp_layer, base_flag, func_class_Parapos, lineNo) are restored before it
 * returns.
 */
#pragma once

#include "qvapi.h"
#include "compiler/driver/qvpp.h"

struct ARGDATA;

/* Search kinds of QV_compile_get_variablename. */
#ifndef QV_SEARCH_ALL
#define QV_SEARCH_ALL 0         /* everywhere */
#define QV_SEARCH_LOCAL 1       /* the innermost layer only (declarations) */
#define QV_SEARCH_GLOBAL 2      /* file scope only (a leading `::`) */
#endif
/* Added to a search kind: only names of types count (the name after
 * struct, union, class or enum, which an object's name does not hide). */
#define QV_SEARCH_TYPES 0x100

/* A vector name has fewer components than this; NSname holds a path of at
 * most NS_DEEP - 2 components plus the spare slot. */
#define NS_DEEP 32
/* Words of a vector-name buffer: the count and up to 32 ids. */
#define NS_VECTOR_WORDS 33

/* Modes of resolve_qualified_name. */
enum {
    QNAME_PLAIN = 0,            /* any name */
    QNAME_QUALIFIER = 1,        /* only a name followed by `::` or `<`; `A::*` gives -2 */
    QNAME_NO_INSTANCE = 2,      /* template-ids are not instantiated */
    QNAME_LAST_CLASS = 3        /* the qualifier stops at the last class (out-of-class definitions) */
};

/* Modes of parse_operator_name. */
enum {
    OPNAME_DECLARATION = 0,     /* parameters counted with collect_arg_types */
    OPNAME_TEMPLATE_ARGS = 1,   /* parameters counted with parse_template_args */
    OPNAME_TOKEN_ONLY = 2,      /* nothing after the operator token is read */
    OPNAME_SKIP_TEMPLATE = 3    /* explicit template arguments after the token are skipped */
};

/* ------------------------------------------------------------------------
 * Unqualified names
 */
/* Looks up the identifier or vector-name id in *pVarpos; returns the record
 * and leaves its variable position (value word, plus QV_ISVAR_CLASS for a
 * data member of the current object) in *pVarpos. Not found: *pVarpos
 * becomes QV_KEYW_hasName_noDef and the name id is returned. Exported and a
 * native-function row. */
extern "C" QV_API int QV_compile_get_variablename(QVPP *edt, int *pVarpos, int searchType);

/* The member nameId of the class (or enumeration) typedef at *classPos, or 0;
 * members, anonymous aggregates and, with searchBases, base entries. Unless
 * keepClass, *classPos becomes the class in which the member was found. */
int find_class_member(QVPP *edt, int *classPos, int nameId, int searchBases, int keepClass);
/* The member nameId inside the unnamed aggregate member record (nested ones
 * included), with its value word in *varpos; 0 when absent. */
int find_in_anonymous_member(QVPP *edt, int record, int nameId, int *varpos);
/* The record named nameId in the innermost layer (anonymous aggregates
 * included), or 0. */
int find_name_in_current_layer(QVPP *edt, int nameId);
/* A member nameId of the closed body of classRecord (into anonymous
 * aggregates), or 0. */
int find_member_in_body(QVPP *edt, int classRecord, int nameId);

/* ------------------------------------------------------------------------
 * Qualified names
 */
/* Reads a possibly qualified name at *pos (or takes nameId when it is a
 * plain id below QV_KEYW_BASE) in mode QNAME_*; returns the record, 0 not
 * found, -1 not a name of the wanted form, -2 `A::*` (QNAME_QUALIFIER only).
 * On success *pos and *next are after the name; on failure nothing moves
 * and lineNo is restored. */
int resolve_qualified_name(QVPP *edt, unsigned char *tokens, int *pos, int end,
                           unsigned char *next, int mode, int nameId);
/* resolve_qualified_name in QNAME_LAST_CLASS seen from the namespace of the
 * class, then of each of its bases; the first positive result or the last. */
int lookup_in_class_and_bases(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              int classRecord, int nameId, unsigned char *next);
/* The name after the leading `::` at *pos: *record receives the record (0
 * when none) and *varpos its value word (QV_KEYW_noName when no identifier
 * follows, QV_KEYW_hasName_noDef when not found). Returns *record. */
int resolve_global_scope_name(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              unsigned char *next, int *varpos, int *record);
/* The class named by the qualifier X:: of a constructor name X::X held by
 * record, or 0. */
int find_qualifier_class(QVPP *edt, int record);
/* find_qualifier_class, only when that class encloses the function being
 * declared (temp_funcPos); else 0. */
int match_current_class_qualifier(QVPP *edt, int record);
/* Hash position of the text "Class::name" for the class path of record's
 * enclosing class and nameId (added to the name hash); 0 when it cannot be
 * added. */
int make_member_qualified_name(QVPP *edt, int classRecord, int nameId);

/* ------------------------------------------------------------------------
 * Namespaces
 */
/* Makes namespace nsID current (NSname = its path plus the spare slot,
 * curNS = nsID); returns nsID, or 0 for 0 or an unknown id. */
int enter_namespace(QVPP *edt, int nsID);
/* Enters the namespace that declared record; *savedId receives the old
 * curNS (-1 when nothing changed) and saveArea (NS_VECTOR_WORDS words) the
 * old NSname. The caller restores them with leave_declaring_namespace. */
void enter_declaring_namespace(QVPP *edt, int record, int *savedId, int *saveArea);
/* Undoes enter_declaring_namespace (nothing when savedId is -1). */
void leave_declaring_namespace(QVPP *edt, int savedId, const int *saveArea);
/* The node with nsID among first .. end - 1 and their children (depth
 * first), or NULL. */
NAME_TREE *find_namespace_node(NAME_TREE *first, NAME_TREE *end, int nsID);
/* nameId in the namespaces enclosing curNS, innermost first (and the
 * namespaces their using-directives nominate), then file scope; the record
 * or 0. */
int lookup_in_enclosing_namespaces(QVPP *edt, int nameId);
/* nameId in namespace nsID when a using-directive nominates it: the record
 * or 0. */
int lookup_in_directed_namespace(QVPP *edt, int nameId, int nsID);
/* The path of each nominated namespace, most recent directive first, plus
 * ids[0 .. count-1]: the first binding after `skip` hits, or 0. */
int lookup_via_using_directives(QVPP *edt, const int *ids, int count, int skip);
/* Looks the name (the record's name, or *record itself when *varpos is
 * QV_KEYW_hasName_noDef) up under the current namespace path to depth; 1
 * when it applied (*record and *varpos updated), 0 when not applicable. */
int lookup_in_namespace_path(QVPP *edt, int *varpos, int *record, int depth);
/* After `using namespace`: reads the target and its `;`; *nsID receives the
 * namespace id, -1 when none (C2871 or C2143 reported). *next receives the
 * byte reached. */
void parse_using_namespace_target(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  unsigned char *next, int *nsID);

/* ------------------------------------------------------------------------
 * Base classes by name
 */
/* A base of classRecord (depth first) whose vector name ends in nameId: its
 * vector goes to vector (NS_VECTOR_WORDS words); its name id, 0 when none. */
int find_base_class_path(QVPP *edt, int nameId, int *vector, int classRecord);
/* A base of classRecord whose name ends in *nameId: *nameId becomes the base
 * class, *varpos its value word; 1 found, 0 not. */
int find_base_class_record(QVPP *edt, int *varpos, int *nameId, int classRecord);
/* A base of *classRecord (recursively) that is an instance of the template
 * named templateName: *record receives it; 1 found, 0 not. */
int find_base_instance_of_template(QVPP *edt, int *classRecord, int templateName, int *record);

/* ------------------------------------------------------------------------
 * Argument-dependent lookup (the cheapest candidate wins, the first found
 * on equal cost; the caller presets *varpos to QV_KEYW_hasName_noDef)
 */
/* The function *nameRecord (in: the name id; out: the chosen record) in the
 * namespaces associated with the class and enumeration arguments; *varpos
 * receives the variable position. Returns the record or 0. */
int argument_dependent_lookup(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos,
                              int *nameRecord, struct ARGDATA *explicitArgs, int explicitCount,
                              QV_VAR_ATTR *object);
/* search_class_namespace for classRecord and then for each of its bases. */
void search_associated_namespaces(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos,
                                  int *nameRecord, struct ARGDATA *explicitArgs,
                                  int explicitCount, QV_VAR_ATTR *object, int *bestCost,
                                  int classRecord);
/* The name in the namespace of classRecord (nothing when it is curNS); a
 * candidate cheaper than *bestCost replaces *nameRecord and *varpos. */
void search_class_namespace(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos,
                            int *nameRecord, struct ARGDATA *explicitArgs, int explicitCount,
                            QV_VAR_ATTR *object, int *bestCost, int classRecord);
/* The operator function nameId along the current namespace path: the
 * cheapest candidate for (left, right) replaces *best and *bestCost, and
 * *leftTaken takes its second result. */
void find_operator_candidates_in_namespaces(QVPP *edt, int nameId, QV_VAR_ATTR *right,
                                            QV_VAR_ATTR *left, int *best, int *bestCost,
                                            int *leftTaken);

/* Steps back over the records of the function being compiled, newest
 * first, passing over the scope separators: the record before *cursor
 * (0 to start at the newest), 0 at the function's first one. */
int previous_local_record(QVPP *edt, int *cursor);

/* ------------------------------------------------------------------------
 * Operator function names
 */
/* Reads the operator token after `operator` at *pos in mode OPNAME_*; the
 * hash position of the internal operator-function name (arity decides
 * unary/postfix forms), or 0 (C2143 when `(` is missing). The position is
 * left at the `(`. */
int parse_operator_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int nonMember,
                        unsigned char *next, int mode);
/* The operator number 1 .. QV_OPERATOR_COUNT of an operator-function name
 * (for a vector name, of its last component), else 0. */
int get_operator_number(QVPP *edt, int nameId);
