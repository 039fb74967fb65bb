/* class_tokens.h - small pre-code, record and pool helpers shared by the
 * files of the class compiler.
 *
 * Pre-code is read token by token through QV_compile_sget_nextchar, which
 * passes layout, counts lines and applies include and line marks; a peek
 * that does not consume therefore saves and restores lineNo. Punctuation is
 * one byte per character ("::" is two ':' bytes, "..." three '.' bytes).
 */
#pragma once

#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/preprocessor.h"

/* Position of the next significant token at or after pos (end when none);
 * *c receives its kind byte or character (below 9 at the end). */
static inline int cls_next(QVPP *edt, unsigned char *t, int pos, int end, unsigned char *c)
{
    if (pos >= end) {
        *c = 0;
        return end;
    }
    int p = sget_nextchar_fast(edt, t, pos, end, c);
    if (p >= end)
        *c = 0;
    return p;
}

/* The same without moving lineNo or the file index. */
static inline int cls_peek(QVPP *edt, unsigned char *t, int pos, int end, unsigned char *c)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int p = cls_next(edt, t, pos, end, c);
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return p;
}

/* Byte size of the token at p (1 for a character). */
static inline int cls_token_size(unsigned char *t, int p, int end)
{
    int n = precode_token_size(t + p);
    if (n < 1)
        n = 1;
    return p + n > end ? end - p : n;
}

/* Identifier id of an identifier token at p: a keyword id when the name is
 * a keyword, else its hash position; QV_KEYW_noName for any other token. A
 * record token (kind 10) gives minus the record's position. */
static inline int cls_token_id(QVPP *edt, unsigned char *t, int p, int end)
{
    if (p + 5 > end)
        return QV_KEYW_noName;
    if (t[p] == QV_HEAD_BYTE_VARIABLE) {
        int hp = precode_i32(t + p + 1);
        if (!edt->qv_hashptr || hp <= 0 || hp >= edt->qv_hashptr->used)
            return QV_KEYW_noName;
        int key = QV_hashGetKey(edt->qv_hashptr, hp);
        return key >= QV_KEYW_BASE && key < QV_KEYW_CEND ? key : hp;
    }
    if (t[p] == QV_HEAD_BYTE_parapos)
        return -precode_i32(t + p + 1);
    return QV_KEYW_noName;
}

static inline int cls_is_keyword(int id) { return id >= QV_KEYW_BASE && id < QV_KEYW_CEND; }
/* An ordinary name: a positive hash position below the native-function ids. */
static inline int cls_is_plain_name(int id) { return id > 0 && id < QV_INNER_BASE; }

/* 1 when the variable word a lookup left says the name was not found: the
 * marks of an undefined or absent name (and keyword ids). A record's own
 * value, -1 for a class, means found. */
static inline int cls_not_found(int varpos)
{
    return (unsigned int)varpos >= QV_KEYW_hasName_noDef && (unsigned int)varpos < QV_KEYW_CEND;
}

/* 1 when the two bytes at p are "::". */
static inline int cls_is_scope(unsigned char *t, int p, int end)
{
    return p + 1 < end && t[p] == ':' && t[p + 1] == ':';
}

/* Position behind the group whose opening byte is at p ( `(`, `[`, `{` or
 * `<` ), counting only the bracket kind of that group together with the
 * others so that nesting balances; end when it does not close. lineNo and
 * marks are followed. */
int cls_skip_group(QVPP *edt, unsigned char *t, int p, int end);
/* Position behind the `;` that ends a declaration at nesting level 0, or
 * behind a brace group at level 0 (and a `;` right after it); end when
 * neither comes. */
int cls_skip_declaration(QVPP *edt, unsigned char *t, int p, int end);
/* Skips a body `{...}` with its opening brace at p: the class types written
 * in brackets inside are defined (scan_group_types); the position behind
 * the closing brace. */
int cls_skip_body(QVPP *edt, unsigned char *t, int p, int end);

/* Appends the bytes a then b to the arg_defPtr pool (offset 0 stays
 * "none"); their offset, 0 after C1111 at location loc. */
int cls_pool_append(QVPP *edt, const unsigned char *a, int alen, const unsigned char *b, int blen, int loc);

/* Records. */
static inline int cls_kind(QVPP *edt, int rec) { return QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char); }
static inline int cls_base_kind(QVPP *edt, int rec) { return QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char); }
static inline int cls_struct(QVPP *edt, int rec) { return QV_VAR_FIELD(edt, rec, VAR_STRUCTpos, int); }
static inline int cls_stars(QVPP *edt, int rec) { return QV_VAR_FIELD(edt, rec, VAR_STARpos, unsigned char); }
static inline int cls_is_class_kind(int k) { return k >= QV_VAR_struct && k <= QV_VAR_class; }
/* 1 for a usable record position of the table. */
static inline int cls_record_ok(QVPP *edt, int rec)
{
    return QV_record_fits(edt, rec);
}
/* The class record a class typedef stands for (through forward records);
 * 0 when the record names no class. */
int cls_class_of(QVPP *edt, int rec);
/* The record a chain of using-declarations at rec ends in (rec itself when
 * it is none); 0 when a link names no record. */
int cls_using_target(QVPP *edt, int rec);
/* 1 when rec is a function (base kind 12 with a parameter list, or the
 * function state bit). */
static inline int cls_is_function(QVPP *edt, int rec)
{
    return IS_PARA_STATE(edt, rec, QV_VSTATE_function);
}
/* Position just behind the record (its name id included). */
static inline int cls_record_end(QVPP *edt, int rec) { return rec + THIS_ITEM_LEN(edt, rec); }
/* The member records of a class record: *first and *end bound them; 0 when
 * the class has none or its extent leaves the table. */
static inline int cls_member_range(QVPP *edt, int cls, int *first, int *end)
{
    if (!cls_record_ok(edt, cls) || EXDATlen(edt, cls) <= 0)
        return 0;
    *first = cls + VAR_HEAD_SIZE;
    *end = *first + EXDATlen(edt, cls);
    return *end <= edt->qv_stable_cnt;
}
/* The next member record from p on, or 0 past the end. */
static inline int cls_member_next(QVPP *edt, int p, int end)
{
    if (p + VAR_BLANK_HEAD > end || EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > end)
        return 0;
    return p;
}

/* Room for n more bytes at the end of qv_sTable; C1111 at location and 0
 * when the table cannot grow. */
int cls_reserve_table(QVPP *edt, int n, int location);

/* A fixed 4,096-byte scratch code buffer (it never grows). */
typedef struct CLS_SCRATCH {
    QV_BUFFER code;
    char bytes[MEM_BUF_SIZE];
} CLS_SCRATCH;
static inline void cls_scratch_init(CLS_SCRATCH *s)
{
    s->code.buf = s->bytes;
    s->code.cnt = 0;
    s->code.len = MEM_MAX_SIZE;
}

/* Internal services of the class compiler. */
/* The list of a scoped enumeration (DeepPos is the record being defined)
 * or of a plain one (enumRecord); returns the position behind the `}`. */
int compile_enumerator_list(QVPP *edt, unsigned char *tokens, int pos, int end, int enumRecord,
                            int baseKind, int explicitType, int scoped);
/* The enum path of compile_class_specifier. */
int compile_enum_specifier(QVPP *edt, unsigned char *tokens, int *pos, int end, int *typeWord,
                           int *sizeOut, int *alignOut, int enumMode, int callerMode,
                           int specFlags, int *bodyRead);
/* Opens the body scope of a class or scoped enumeration being defined:
 * the record (the last of the table) keeps its name in VAR_nsIDpos, its
 * position word -1 serves as the layer separator. */
void open_class_scope(QVPP *edt, int rec, int nameId);
/* Closes it: the records behind the head become its extra data, the length
 * word and the name follow, the position word comes back. 0 after C1111. */
int close_class_scope(QVPP *edt, int rec, int nameId, unsigned int posWord, int location);
/* Adds shift to the offsets of the data members of classRecord, entering
 * anonymous aggregates with their own offsets. */
void fix_anonymous_member_offsets(QVPP *edt, int classRecord, int shift);
/* Reads __declspec groups from the word at *pos: a uuid stores its GUID
 * (*guidPos its pool offset); returns 0 after a reported error. */
int parse_uuid(QVPP *edt, unsigned char *tokens, int *pos, int end, int *guidPos);
/* At namespace scope (a namespace open, outside classes and bodies), the
 * record nameId names in the current namespace, or 0 with *declared the
 * namespace-qualified name to declare; elsewhere 0 with *declared nameId. */
int cls_namespace_lookup(QVPP *edt, int nameId, int *declared);
/* Reports that the byte missing is expected at pos: C2143 naming the token
 * there, C1004 at the end of the range. */
void cls_report_missing(QVPP *edt, unsigned char *t, int pos, int end, int missing, int location);
/* Deepest nesting of scope layers a class body or parameter list opens;
 * 1 after C1203 when the current depth reaches it. */
#define CLS_MAX_NESTING 200
int cls_too_deep(QVPP *edt, int record);
/* Spelling helpers for the report of an unsupported construct. */
void cls_unsupported(QVPP *edt, const char *construct, int location);
/* The class of a member's type when the member holds class objects (by
 * value, arrays of objects included); 0 otherwise. */
int member_object_class(QVPP *edt, int m);
/* Element count and size of a member holding objects of class mc. */
void member_elements(QVPP *edt, int m, int mc, int *count, int *elemSize);
/* Natural alignment of a scalar kind 0..10. */
static inline int cls_kind_align(int kind)
{
    static const unsigned char align[11] = { 1, 1, 2, 2, 4, 4, 8, 8, 8, 4, 4 };
    return kind >= 0 && kind <= 10 ? align[kind] : 4;
}
static inline int cls_kind_size(int kind)
{
    static const unsigned char size[11] = { 1, 1, 2, 2, 4, 4, 8, 8, 8, 4, 4 };
    return kind >= 0 && kind <= 10 ? size[kind] : 4;
}

/* Bases. A base clause holds at most BASE_CLAUSE_MAX bases. */
#define BASE_CLAUSE_MAX 1024
#define BASE_PRIVATE    2
#define BASE_PROTECTED  4
#define BASE_VIRTUAL    8
typedef struct BASE_ITEM { int base; int flags; int line; int written; } BASE_ITEM;
/* A classbase entry keeps its index in the base clause in this head byte
 * (255 for every later one): the bases are placed in layout order but
 * constructed in the order they are written. */
#define VAR_BASE_ORDERpos 35
/* Reads the base clause at its `:` (*pos) into items (BASE_CLAUSE_MAX
 * rows), bases with virtual functions or virtual bases first, each with
 * its index in the clause (written); *pos is left
 * at the token that ended it. The count, -1 when the class cannot be
 * defined. */
int parse_base_clause(QVPP *edt, unsigned char *tokens, int *pos, int end, int derivedKind,
                      int derivedName, BASE_ITEM *items, int *count);
/* Appends the classbase entries of the open class cls, placing each base at
 * *offset (moved past it); the largest base alignment in *baseAlign and the
 * CLASS_NEEDS_* bits of the bases in *needs. The number placed. */
int place_base_entries(QVPP *edt, int cls, const BASE_ITEM *items, int count, int *offset,
                       int *baseAlign, int *needs);
/* Builds the base-path rows of a closed class and records their range;
 * virtual bases are placed from nonVirtualSize on (aligned to align). The
 * size of the virtual-base area. */
int collect_base_paths(QVPP *edt, int cls, int nonVirtualSize, int align);
/* 1 when cls has a virtual-base row for base. */
int has_virtual_row(QVPP *edt, int cls, int base);
/* The size of a complete class without its virtual bases. */
int base_nonvirtual_size(QVPP *edt, int cls);
/* Moves the reserved virtual-base table pointer of cls by `by` bytes (a
 * table pointer was inserted in front). */
void move_vbptr_reservation(QVPP *edt, int cls, int by);
/* The classbase entries of the closed class cls in the order the base
 * clause writes them (at most max); their count. */
int base_entries_written_order(QVPP *edt, int cls, int *entries, int max);
/* 1 when base is a direct or indirect base of cls, walking its entries. */
int is_base_class(QVPP *edt, int cls, int base);
/* After a "::" chain that named rec, with *pos behind it: each further
 * "::Name" names a member of the class named so far (a nested class); the
 * record named last, *pos behind its name; 0 when a name is no member. */
int follow_nested_names(QVPP *edt, unsigned char *t, int *pos, int end, int rec);
/* Lays out the virtual-function tables of the closed class cls: its list in
 * pvirfPtr, slot numbers, overrides (C2555, C3668), and a table pointer of
 * pointerSize inserted before the bases and members when no base pointer is
 * shared (*classSize grows). */
void build_virtual_table(QVPP *edt, int cls, int pointerSize, int *classSize);
/* Gives a class with virtual bases but no virtual functions its list (for
 * the virtual-base tables' position). */
void add_base_table_list(QVPP *edt, int cls);
/* Offset of a virtual-function table pointer in an object of cls, -1 when
 * it has none; when every such pointer lies in a virtual base, *container
 * is that base and the offset is inside it (else *container is 0). */
int find_table_pointer(QVPP *edt, int cls, int *container);
