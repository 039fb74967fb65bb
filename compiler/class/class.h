/* class.h - the class compiler: class, struct, union and enum specifiers
 * and their layout, function declarators and parameter lists, redeclaration
 * and type-compatibility checks, the rows of bodies compiled later, and the
 * class and template services the expression and statement compilers call.
 *
 * Every class argument is a record position in qv_sTable; a class record is
 * a typedef record (kind 19) whose base kind is 14, 15 or 16 (an enumeration:
 * 0 to 7) and whose VAR_STRUCTpos is itself, with its members as its extra
 * data.
 */
#pragma once

#include "compiler/driver/qvpp.h"

struct DECL_SPEC;
struct STATEMENT_CONTEXT;
struct SKIP_TABLE;

/* ------------------------------------------------------------------------
 * Rows of bodies compiled later
 */
#ifndef QV_LAMP_CAPDAT_DEFINED
#define QV_LAMP_CAPDAT_DEFINED
/* Capture data of a lambda: its capture records, their bytes, the closure
 * size, 1 + the stored-text row of its local records (0 none), alignment. */
typedef struct LAMP_CAPDAT {
    unsigned char *ptr;
    int pLen;
    int vLen;
    int locNo;
    int alignVal;
} LAMP_CAPDAT;
#endif

/* A function body (or a static data member's initialiser) kept for later
 * compilation; found by function record through qv_hashfunc. Positions are
 * pre-code positions, or offsets in arg_defPtr when srcFlag is set. A body
 * row: apos the `(` of the parameter list, ypos the body's `{` (or the `:`
 * of a constructor's initializer list), ylen behind its closing `}`. A
 * static member row (CFD_KIND_STATIC_MEMBER): ypos..ylen the initialiser
 * text, volen the member's size, m_align its alignment. Stored in the
 * compiler-state snapshot: the layout is binding. */
typedef struct CLASSFUNCDAT {
    int yParapos;               /* the function or static data member */
    int ypos;                   /* the body: its `{` (or `:`); a static member: its initialiser */
    int ylen;                   /* end: position behind the closing `}` */
    union { int apos; int volen; }; /* the parameter list's `(`; a member's size */
    int lineNo;                 /* line of the declarator */
    short fileNo;               /* qv_headCurrentNo */
    unsigned char class_init_flag; /* CFD_KIND_* */
    unsigned char const_flag;
    int dll_libpos;
    int dll_funcpos;            /* a constructor: the one its body delegates to, once compiled */
    long long varModifier;      /* declaration-specifier word of a static member */
    int struct_pos;
    unsigned char cctype;
    unsigned char def_type;
    unsigned char def_star;
    unsigned char srcFlag;      /* CFD_SRC_* */
    unsigned char lamb_no_retFlag;
    unsigned char blineNo;      /* lines from the declarator to the body */
    unsigned char const_cnt;
    unsigned char const_star[5];
    int m_align;
    int template_specLine;
    int func_class_Parapos;
    int last_using_nsPos;
    int nsID;
    int func_stable_cnt;
    LAMP_CAPDAT lambCap;
} CLASSFUNCDAT;

static_assert(sizeof(CLASSFUNCDAT) == QV_CLASSFUNCDAT_SIZE, "CLASSFUNCDAT is 104 bytes");
static_assert(offsetof(CLASSFUNCDAT, fileNo) == 20, "CLASSFUNCDAT.fileNo");
static_assert(offsetof(CLASSFUNCDAT, varModifier) == 32, "CLASSFUNCDAT.varModifier");
static_assert(offsetof(CLASSFUNCDAT, cctype) == 44, "CLASSFUNCDAT.cctype");
static_assert(offsetof(CLASSFUNCDAT, m_align) == 56, "CLASSFUNCDAT.m_align");
static_assert(offsetof(CLASSFUNCDAT, lambCap) == 80, "CLASSFUNCDAT.lambCap");

/* class_init_flag of a row. */
#define CFD_KIND_FUNCTION       0
#define CFD_KIND_CONSTRUCTOR    1
#define CFD_KIND_DESTRUCTOR     2
#define CFD_KIND_STATIC_MEMBER  3
#define CFD_KIND_DONE           0xFF

/* srcFlag of a row. */
#define CFD_SRC_PRECODE         0   /* positions in the compilation's pre-code */
#define CFD_SRC_INSTANCE        1   /* copy in arg_defPtr made inside an instantiation */
#define CFD_SRC_COPY            2   /* copy for a local class or the system header */

/* Rows grow this many at a time. */
#define CFD_GROW_ROWS           4096

/* ------------------------------------------------------------------------
 * Template arguments (arrays of QV_TMP_PARA_NUM)
 */
#define QV_TMP_PARA_NUM         128
typedef struct ARGDATA {
    QV_VAR_ATTR atrv;           /* type (19), template (20), value, 23 parameter, 24 text, 27 none */
    union {
        struct {
            unsigned char has_more;     /* first element of a pack's arguments */
            unsigned char tail_flag;    /* every element of a deduced pack but the last */
        };
        int initpos;
    };
    int len;                    /* bytes of the argument's token text */
    int srpos;                  /* offset of that text in pos_defPtr (0 none) */
} ARGDATA;
static_assert(sizeof(ARGDATA) == 88, "ARGDATA is 88 bytes");

/* ------------------------------------------------------------------------
 * Constants of the specifier and declarator services
 */
/* Spec flags of compile_class_specifier. */
#define CLASS_SPEC_SCOPED_ENUM  0x1     /* enum class / enum struct */
#define CLASS_SPEC_TYPEDEF      0x2     /* an anonymous class takes the typedef name */

/* Enum mode of compile_class_specifier: the inner call over a scoped
 * enumeration's list. */
#define CLASS_ENUM_INNER        (-1)

/* Size out of compile_class_specifier besides a size. */
#define CLASS_SIZE_EXISTING     (-1)    /* refers to an existing type */
#define CLASS_SIZE_NOTHING      (-2)    /* reserved word or error: nothing declared */
#define CLASS_SIZE_BASE_ERROR   (-3)    /* the base clause failed */

/* Bits of parse_trailing_specifiers. */
#define TRAIL_THROW             0x01
#define TRAIL_CONST             0x02
#define TRAIL_VOLATILE          0x04
#define TRAIL_OVERRIDE          0x08
#define TRAIL_SEALED            0x10
#define TRAIL_FINAL             0x20
#define TRAIL_MUTABLE           0x40

/* Bits of STATEMENT_CONTEXT.member_needs written by the class compiler. */
#define CLASS_NEEDS_CONSTRUCT   0x01    /* a base or member has a constructor */
#define CLASS_NEEDS_DESTRUCT    0x02    /* a base or member has a destructor */
#define CLASS_HAS_CONSTRUCTOR   0x04    /* a constructor was declared */
#define CLASS_HAS_DESTRUCTOR    0x08    /* a destructor was declared */
#define CLASS_NEEDS_VTABLE      0x10    /* a member's class has virtual functions */

/* Gaps reserved behind qv_sTable's end for parameter records. */
#define QV_PARAM_GAP            14344
#define QV_TEMPLATE_PARAM_GAP   143440

/* Special class marks and comparison masks of the type checks. */
#define QV_PARAM_COMPARE_MASK   0x1281300u  /* long, signed, volatile, member pointer, references */
#define QV_FUNCTYPE_COMPARE_MASK 0xB1340u   /* volatile, fastcall, stdcall, member pointer, references, variadic */

/* Reason numbers of compare_function_signatures. */
#define SIG_RETURN_DIFFERS      1980
#define SIG_PARAMS_DIFFER       1981
#define SIG_FUNCTYPE_DIFFERS    1982
#define SIG_ENUM_DIFFERS        1988
#define SIG_INCOMPLETE_NAMES    1996

/* ------------------------------------------------------------------------
 * Class specifier and member layout
 */
/* Reads a class, struct, union or enum head and any body (pos after the
 * keyword on entry, after the specifier on return). typeWord: -1 on entry
 * inside a template declaration, else 0; the name id on return. sizeOut: the
 * size or CLASS_SIZE_*; alignOut: the alignment (an enumeration's underlying
 * kind); keyword: the key's keyword id; enumMode CLASS_ENUM_INNER or 0;
 * callerMode the statement mode; specFlags CLASS_SPEC_*; templateRecord the
 * template when typeWord was -1; bodyRead set to 1 when a body was read.
 * Returns the class record, 0 when nothing was declared. */
int compile_class_specifier(QVPP *edt, unsigned char *tokens, int *pos, int end, int *typeWord,
                            int *sizeOut, int *alignOut, int keyword, int enumMode,
                            int callerMode, int specFlags, int templateRecord, int *bodyRead);
/* Reports the members of the anonymous struct or union cls that have a
 * constructor or destructor (not allowed there); whether one of its members
 * (or of one nested in it) has its own initializer, which the enclosing
 * class's constructors run. */
int check_anonymous_aggregate(QVPP *edt, int cls);
/* Declares (or finds in the current scope) a forward record of a class kind
 * and appends its STRUCTFILL row; the record, 0 after C1111. */
int declare_forward_class(QVPP *edt, int nameId, int kind, int size, int scoped, int line);
/* Points the forward records of name (same enclosing class) at classRecord;
 * the rows are removed unless keep. */
void resolve_struct_fill(QVPP *edt, int nameId, int classRecord, int keep);
/* Removes the STRUCTFILL rows of forward records at pos or above: records
 * of a scope that has closed, whose place the next records take. */
void forget_forward_classes_from(QVPP *edt, int pos);
/* The words after a declarator or class name as TRAIL_* bits; with
 * classHead set only final and sealed. pos is left after the last word. */
int parse_trailing_specifiers(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              int *nextChar, int classHead);

/* ------------------------------------------------------------------------
 * Function declarators and parameter lists
 */
/* Compiles what follows a function's name at `(`: parameters, trailing
 * return type and specifiers, `= 0/delete/default`, and the body (kept in a
 * CLASSFUNCDAT row). record in/out: the candidate, then the declared record;
 * nameId the declared name; nameKind -5 constructor, -4 destructor, else 0;
 * codeSize unused; chainStart the earlier record of the name (overload link).
 * With a body pos stands on its closing `}` and func_end_flag is set.
 * Returns the declared record, 0 when nothing was declared. */
int compile_function_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                unsigned char *next, int *record, struct DECL_SPEC *spec,
                                int nameId, int nameKind, struct STATEMENT_CONTEXT *context,
                                int *codeSize, int chainStart, struct SKIP_TABLE *skip);
/* Parses a parameter list from its `(` to behind its `)`; the records stay
 * behind qv_stable_cnt. 1 with the first record, the records' bytes and the
 * argument size (rounded to 4, hidden bytes included); 0 when the text is not
 * a parameter list or cannot be read (outputs 0). */
int compile_parameter_list(QVPP *edt, unsigned char *tokens, int *pos, int end, int funcRecord,
                           int *firstParam, int *paramLen, int *argSize,
                           struct STATEMENT_CONTEXT *context);
/* Reads `(n)` of align into alignVal (1..128; up to 32768 when mode <= 0);
 * mode -1 reads `align(n)` and returns the id of the name after it. Nonzero
 * when read. */
int parse_align_value(QVPP *edt, unsigned char *tokens, int *pos, int end, int mode,
                      int doubleParen);
/* Function-type attribute (kind 12) of a function attribute; a pointer to
 * member function for a function-pointer level of 2. */
void make_function_pointer_attr(QVPP *edt, QV_VAR_ATTR *func, QV_VAR_ATTR *result);
/* 1 when the record's const or volatile differs from the TRAIL_* bits. */
int compare_function_cv(QVPP *edt, int funcRecord, int trailing);
/* 1 after C2899 when `typename` stands outside a template, else 0. */
int check_typename_context(QVPP *edt);

/* ------------------------------------------------------------------------
 * Redeclaration and type-compatibility checks
 */
/* The record a declaration continues with: newRecord, or the negated earlier
 * record of the same name in the same scope (the new one dropped). */
int check_redeclaration(QVPP *edt, struct DECL_SPEC *spec, int nextChar, int newRecord);
/* Reports C2373, C2440, C4029 or C2040 when the two declarations disagree. */
void check_redeclaration_type(QVPP *edt, int oldRecord, int newRecord);
/* 0 when the two functions' signatures agree, else a SIG_* reason (C2440
 * with report set). */
int compare_function_signatures(QVPP *edt, int funcA, int funcB, int report);
/* 0 when the two declared types are the same. */
int compare_declared_types(QVPP *edt, int recordA, int recordB, QV_VAR_ATTR *attrA,
                           QV_VAR_ATTR *attrB, int convContext);
/* 1 when two parameter records differ in type, 0 when equal. */
int compare_param_types(QVPP *edt, int paramA, int paramB);
/* 1 when two attributes differ in type, 0 when equal. */
int compare_attr_types(QVPP *edt, QV_VAR_ATTR *a, QV_VAR_ATTR *b);
/* 0 when the function's parameter records equal the new ones (length in
 * bytes); with merge set the defaults and sizes are merged (C2573). */
int compare_parameter_lists(QVPP *edt, int funcRecord, int firstParam, int length, int merge);
/* 1 when two function(-type) records differ, 0 when equal. */
int compare_function_types(QVPP *edt, int recordA, int recordB);
/* 0 when declared types and parameters agree, 1 declared types differ, 2 a
 * parameter differs. */
int match_function_signature(QVPP *edt, int funcA, int funcB);

/* ------------------------------------------------------------------------
 * Deferred bodies
 */
/* The row to fill for a function (flags 0: reuse only a row of a record
 * marked QV_VSTATE_can_overload); NULL after C2084/C2086 or C1111. The
 * pointer is valid until the next row is added. */
CLASSFUNCDAT *add_class_function_row(QVPP *edt, int funcRecord, int line, int flags);
/* The row index of a function's body, -1 when it has none. */
int find_class_function_row(QVPP *edt, int funcRecord);
/* Retires the rows of records at pos and behind, which are leaving the
 * table: they are never compiled and no later record at their position
 * finds them. */
void forget_function_rows_from(QVPP *edt, int pos);
/* Compiles the kept body of funcRecord, or with 0 every body not compiled
 * yet (code NULL: the function code buffer). */
void compile_deferred_bodies(QVPP *edt, unsigned char *tokens, int funcRecord, QV_BUFFER *code);
/* For a constructor (mark -5) whose first parameter is its own class by
 * value: the parameter becomes a pointer and C2652; template parameters
 * without a default take the template's. */
void check_constructor_parameters(QVPP *edt, int funcRecord, int specialMark);

/* ------------------------------------------------------------------------
 * Bases, virtual tables, friends, conversions, construction and templates.
 * Until they are built these answer neutrally (see the file comment).
 */
/* 1 when base is a direct or indirect base of classC (steps in *pathLen). */
int has_base_path(QVPP *edt, int classC, int base, int *pathLen);
/* Offset of base's subobject in classC; 0 when no base or at offset 0. */
int get_base_offset(QVPP *edt, int classC, int base, int pathLen, int *path);
/* C2385 for an ambiguous base unless quiet; the virtual-base index or 0. */
int check_ambiguous_base(QVPP *edt, int classC, int base, int quiet, int memberRecord);
/* 1 when a member of memberClass, reached from objectClass, lies behind a
 * private or protected base that the class own (0: none) may not pass. */
int base_access_blocked(QVPP *edt, int objectClass, int memberClass, int own);
/* A pure virtual function left in the class's tables (the class is
 * abstract), or 0. */
int find_pure_slot(QVPP *edt, int classRecord);
/* 1-based index of the virtual base through which base is reached, or 0. */
int find_virtual_base_index(QVPP *edt, int classC, int base);
/* Offset of the virtual-base table pointer in an object of cls; -1 when
 * cls has no virtual bases. */
int vbptr_offset(QVPP *edt, int cls);
/* The base whose virtual-base table pointer cls shares; 0 when cls
 * reserved its own or has none. */
int vbptr_sharing_base(QVPP *edt, int cls);
/* Emits the stores of the table pointers the constructor or destructor of
 * cls (which has virtual bases) gives the object while it is a part of a
 * larger one: the tables written for that part of the complete object,
 * found through the virtual-base table. */
void emit_construction_tables(QVPP *edt, int classRecord, QV_BUFFER *code);
/* Static position of the virtual-base table a complete object of cls
 * points at from vbptr_offset (written on first use); -1 without one. */
int own_base_table(QVPP *edt, int classRecord);
/* Emits the test whether the running constructor or destructor works on a
 * complete object of its class cls (its virtual-base table pointer holds
 * cls's own table): the position of the je taken when not, -1 when cls has
 * no virtual bases (nothing emitted). */
int emit_skip_unless_complete(QVPP *edt, QV_BUFFER *code, int cls);
/* The virtual bases of cls in construction order (depth first along the
 * base entries, a base's own virtual bases before it), each once, into
 * out; their count. */
int virtual_bases_in_order(QVPP *edt, int cls, int *out, int max);
/* The k-th (from 1) virtual base of cls, 0 when there is none. */
int virtual_base_at(QVPP *edt, int cls, int k);
/* Offset of the virtual base `base` of cls in a complete object of cls; -1
 * when base is no virtual base of cls. */
int virtual_base_offset(QVPP *edt, int cls, int base);
/* 1 when a non-virtual direct base's table pointer is shared by the class. */
int has_base_vtable_pointer(QVPP *edt, int classRecord);
/* The class whose table holds the virtual function; its index in *slot. */
int find_vtable_slot(QVPP *edt, int classRecord, int funcRecord, int *slot);
/* Static position of the thunk that calls virtual function funcRecord of
 * classRecord through the object's table (vcall_thunks.cpp), written on
 * first use; -1 when the slot is not found. */
int vcall_thunk(QVPP *edt, int classRecord, int funcRecord);
/* Writes the 4-byte value at static position at, with the fixup kind. */
void write_static_word(QVPP *edt, int at, int value, int fixup);
/* A move thunk: code that lowers the object pointer (the first stack
 * argument, or ecx) by adjustment and jumps to the function. */
enum { MOVE_THUNK_SIZE = 20 };
/* Writes one at the static position at (room already reserved). */
void write_move_thunk(QVPP *edt, int at, int funcRecord, int adjustment, int thisOnStack);
/* Static position of the move thunk of (funcRecord, adjustment), written
 * once per compile; -1 when it cannot be written. */
int move_thunk(QVPP *edt, int funcRecord, int adjustment);
/* Emits the stores of the hidden table pointers of an object (position word
 * with address class, or 0x80000000 | offset from this); addrVar a variable
 * holding the object's address, or 0. */
void init_vtable_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos, int addrVar);
/* A pure virtual function reached without its table (a qualified call, a
 * base destructor): a row for the check at the end of the compilation,
 * C4259 when it never gets a body. */
void note_pure_function_use(QVPP *edt, int funcRecord);
/* The same with the frame of the function being compiled, whose slots
 * let the pointers of long member arrays be stored in a loop. */
void init_table_pointers_in_frame(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos,
                                  int addrVar, int *frame);
/* The pointers of count objects elemSize bytes apart from objectPos (a
 * variable position or 0x80000000 | offset from this); in a loop beyond a
 * few elements. */
void init_element_table_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos,
                                 int elemSize, int count, int *frame);
/* Points the object register at the base subobject of the compiled member
 * function's class that declares the member (or this + offset). */
void emit_base_this(QVPP *edt, QV_BUFFER *code, int base, int offset);
/* The same for the base subobject reached through the base via (a class
 * qualifier; 0 for none). */
void emit_base_this_via(QVPP *edt, QV_BUFFER *code, int via, int base);
/* Where the subobject of target reached from cls through its base via (0:
 * directly) lies in an object of cls: *offset bytes from the start of the
 * object (*index 0) or of the virtual base with entry *index in cls's
 * virtual-base table. */
void locate_base_subobject(QVPP *edt, int cls, int via, int target, int *index, int *offset);

/* C2385 when nameId, not a member of the class itself, names different
 * entities in two of its bases (found: the member lookup took); 1 when
 * reported. */
int report_ambiguous_member(QVPP *edt, int classRecord, int nameId, int found);

/* Appends a friend record to the class being defined. */
void add_friend_record(QVPP *edt, int nameId, int record, int line);
/* Reads the name after `friend [class]` and appends its friend record; its
 * name id, 0 when nothing was taken. */
int parse_friend_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar);
/* 1 when the (qualified) name at pos is what a friend declaration names:
 * `(` or `;` follows it, or it is an operator function's name; 0 for a
 * type that a declarator follows. */
int friend_name_at(QVPP *edt, unsigned char *tokens, int pos, int end);
/* 1 when it took `friend class X<...>;`. */
int add_template_friend(QVPP *edt, unsigned char *tokens, int *pos, int end, int nameId,
                        int templateRecord);
/* Keeps an in-class friend definition (text from start to its body's end). */
void defer_friend_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int start,
                             int line);
/* Compiles and frees the kept friend definitions. */
void compile_deferred_friends(QVPP *edt);
/* 1 when cls (0: the function being compiled) is a friend of befriending. */
int is_friend_of_class(QVPP *edt, int cls, int befriending);
int is_friend_via_bases(QVPP *edt, int classRecord);
int is_friend_via_enclosing(QVPP *edt, int classRecord, int befriending);
/* 1 when the member's class is classRecord or encloses it. */
int is_inside_class_of(QVPP *edt, int classRecord, int member);
/* C2259 naming the pure virtual functions nothing overrides. */
void check_abstract_class(QVPP *edt, int classRecord);
void check_pure_virtuals(QVPP *edt, int classRecord, int nameRecord, int **list, int *count);

/* Conversion function of the source's class to the target, or 0. */
int find_conversion_function(QVPP *edt, QV_VAR_ATTR *source, QV_VAR_ATTR *target,
                             QV_VAR_ATTR *result);
int select_conversion_function(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               QV_VAR_ATTR *source);
void rank_conversion_functions(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               int *best, int *bestCost, QV_VAR_ATTR *source);
/* The constructor of the class that accepts the one argument, or 0. */
int find_converting_constructor(QVPP *edt, int classRecord, QV_VAR_ATTR *arg);
/* The class's copy constructor, or 0. */
int find_copy_constructor(QVPP *edt, int classRecord);
/* 1 after emitting a default constructor call on the object whose address
 * code is given; 0 when none fits (arg must be null: C1128 otherwise). */
int call_object_constructor(QVPP *edt, int classRecord, int ctorChain, QV_VAR_ATTR *arg,
                            QV_BUFFER *code, const unsigned char *objCode, int objLen);
/* Construction of bases and members at a constructor's body; nonzero after a
 * delegating call. */
int construct_bases(QVPP *edt, unsigned char *tokens, int end, int *frame, int initCount,
                    QV_BUFFER *code, int constructor);
/* Destruction of members and bases at a destructor's end. */
void destroy_members_and_bases(QVPP *edt, int *frame, QV_BUFFER *code, int destructor);
/* The table pointers of an object of the class at nonzero offsets whose
 * tables hold func: their offsets and table positions (tables written when
 * needed), at most max; their count. */
int find_function_tables(QVPP *edt, int classRecord, int func, int *offsets, int *tables, int max);
/* The offsets of the table pointers of an object of the class (its own
 * and its bases'), at most max; their count. */
int table_pointer_offsets(QVPP *edt, int classRecord, int *offsets, int max);
/* The offsets of an object's virtual-base table pointers (its own and its
 * bases'); their count. */
int base_table_pointer_offsets(QVPP *edt, int classRecord, int *offsets, int max);
/* After `this` is taken in a virtual destructor: the subobject it came in
 * at (through a base's table) is turned into the object's address. */
void emit_destructor_this(QVPP *edt, QV_BUFFER *code, int destructor, int thisVar);
/* The class's destructor when it is called through the object's table, else 0. */
int find_virtual_destructor(QVPP *edt, int classRecord);
/* With the object register holding an object of the class: calls its
 * destructor through the table; pushes the complete object's address. */
void emit_virtual_destructor_call(QVPP *edt, QV_BUFFER *code, int classRecord, int destructor);
/* The end of a virtual destructor: returns its `this` (nothing for others). */
void emit_destructor_return(QVPP *edt, QV_BUFFER *code, int destructor);
/* Appends a member-initialiser row (text position or -1, base or member). */
void record_base_initializer(QVPP *edt, int textPos, int record, int line);
/* Copy construction of a class object into target; *emitted set when done. */
void emit_class_copy(QVPP *edt, QV_BUFFER *code, int *frame, const unsigned char *valueCode,
                     int valueLen, int classRecord, int classSize, QV_VAR_ATTR *source,
                     int target, int zero, int *emitted);
/* 1 when a copy of a sourceClass object into one of classRecord needs more
 * than a block copy (a constructor call, or table pointers to keep). */
int class_copy_needs_code(QVPP *edt, int classRecord, int sourceClass);
/* Copy construction into the object whose address lies below the source
 * object's address on the stack (both popped); sourceClass may be derived
 * from the class. Returns the frame slot that holds the destination. */
int emit_copy_to_address(QVPP *edt, QV_BUFFER *code, int *frame, int classRecord, int sourceClass);
/* The classRecord part of the sourceClass object whose address is on the
 * stack, copied bytewise into a temporary with classRecord's own table
 * pointers; the temporary's address replaces the source's. */
void emit_sliced_copy(QVPP *edt, QV_BUFFER *code, int *frame, int classRecord, int sourceClass);
/* Member-wise assignment of a class without operator=; 1 when the code was
 * rewritten, 0 when the block copy stays. */
int emit_class_assignment(QVPP *edt, int *frame, QV_BUFFER *code, int start, int rightLen,
                          const unsigned char *targetCode, int targetLen, QV_VAR_ATTR *target);

/* Reads a template declaration after `template`: 0 on failure; for a class
 * head *nameOut holds the class key, *kindOut -1 and *templateOut the template. */
int compile_template_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                 int *nameOut, int noNamespace, int *kindOut, int *templateOut,
                                 int friendPos, int friendLine);
/* The instance of a class, function or alias template; *nameId 0x0EFFFFFE or
 * above when none can be made. */
int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount,
                         int templateRecord, int *nameId, int nameFlag, int declareOnly);
void instantiate_member_definitions(QVPP *edt, int instance, int nestedOnly);
/* The function template instance for a call, its cost added, or 0. */
int instantiate_function_template_for_call(QVPP *edt, int chain, int findGenerated,
                                           ARGDATA *explicitArgs, int explicitCount,
                                           QV_VAR_ATTR *classInfo, QV_VAR_ATTR *args,
                                           int argCount, int *cost, int report, int *deferred,
                                           QV_VAR_ATTR *target);
/* The operator template instance for one or two operands, or 0. */
int deduce_template_arguments(QVPP *edt, int templateRecord, QV_VAR_ATTR *second, int *cost,
                              QV_VAR_ATTR *first, int report);
/* Address of a function template instance with explicit arguments at `<`:
 * appends its funcpush; the position behind the list. */
int compile_template_function_address(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                      QV_BUFFER *code, QV_VAR_ATTR *target, QV_VAR_ATTR *chain,
                                      int convMode, unsigned char *next);
/* Name id of a class-template instance for the list at `<` (no record made). */
int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                int templateRecord, int nameId, int *shortName);
/* 1 with *record the member template instance named after `<`, else 0. */
int find_template_instance_member(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  int classRecord, int *record);
/* The record after a class or instance is completed (instances compiled). */
int complete_class_type(QVPP *edt, int record);
int parse_template_args(QVPP *edt, unsigned char *tokens, int *pos, int end, ARGDATA *args,
                        int maxCount, int templateRecord, int paramsInScope, int paramCount,
                        int nsTemplate, ARGDATA *defaults);
int is_declarator_ahead(QVPP *edt, unsigned char *tokens, int pos, int end);
int is_pack_call_ahead(QVPP *edt, unsigned char *tokens, int *pos, int end);
int match_pack_expansion(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar);
/* Lookup in the scope of the template being compiled. */
int lookup_in_template_scope(QVPP *edt, int *record, int *nameId);
/* A new stored-text row (a copy of bytes when given); its index, -1 on failure. */
int store_token_text(QVPP *edt, void *block, int length, const unsigned char *bytes);
/* Appends the enclosing classes' qualifiers (name token and "::") to text. */
void write_class_qualifier_tokens(QVPP *edt, unsigned char **text, int *length, int *capacity,
                                  int classRecord);
