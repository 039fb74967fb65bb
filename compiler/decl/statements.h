/* statements.h - the statement loop: compile_statements with its modes, the
 * declaration-specifier word, the statement context of a function body, the
 * declarator look-ahead table, and the per-call state that the loop shares
 * with the declaration path and the control-flow handlers.
 *
 * compile_statements is the one reader of declarations and statements. Each
 * call walks [*pos, end) of the pre-code in one mode; it keeps its state in
 * a STATEMENT_STATE in its own frame and hands that record to the handlers
 * it dispatches to. A handler tells the loop what to do next with one of the
 * STMT_* actions.
 */
#pragma once

#include "compiler/driver/qvpp.h"

struct DECL_SPEC;

/* ------------------------------------------------------------------------
 * Modes of compile_statements (argument 11)
 */
enum {
    STMT_MODE_FILE = 0,         /* file scope or a namespace body */
    STMT_MODE_STRUCT = 1,       /* struct member list, up to its `}` */
    STMT_MODE_UNION = 2,        /* union member list */
    STMT_MODE_CLASS = 3,        /* class member list; access starts private */
    STMT_MODE_FOR_INIT = 4,     /* init part of a `for`, up to `;` or the `:` of a range for */
    STMT_MODE_PAREN = 5,        /* one declaration or expression up to `)` */
    STMT_MODE_BLOCK = 6,        /* the statements of a block after `{` */
    STMT_MODE_FUNCTION = 7,     /* a function body */
    STMT_MODE_STATEMENT = 8,    /* exactly one statement */
    STMT_MODE_IMPORT = 9,       /* declarations of a DLL import block */
    STMT_MODE_LAMBDA = 10,      /* never passed to compile_statements: a DECL_SPEC mode only */
    STMT_MODE_PARAMS = 11,      /* one parameter declaration */
    STMT_MODE_TYPE_ID = 12      /* declaration specifiers and an abstract declarator */
};

/* ------------------------------------------------------------------------
 * The declaration-specifier word: a low and a high 32-bit word
 */
#define QV_SPEC_static          0x00000001u
#define QV_SPEC_unsigned        0x00000002u
#define QV_SPEC_int             0x00000004u
#define QV_SPEC_char            0x00000008u
#define QV_SPEC_short           0x00000010u
#define QV_SPEC_double          0x00000020u
#define QV_SPEC_float           0x00000040u
#define QV_SPEC_int64           0x00000080u     /* also `long long` */
#define QV_SPEC_ref             0x00000100u     /* `&` declarator */
#define QV_SPEC_rref            0x00000200u     /* `&&` declarator */
#define QV_SPEC_struct          0x00000400u
#define QV_SPEC_union           0x00000800u
#define QV_SPEC_class           0x00001000u
#define QV_SPEC_named           0x00002000u     /* typedef, enum or class name given by a record */
#define QV_SPEC_volatile        0x00004000u
#define QV_SPEC_cdecl           0x00008000u
#define QV_SPEC_stdcall         0x00010000u
#define QV_SPEC_fastcall        0x00020000u
#define QV_SPEC_register        0x00040000u
#define QV_SPEC_virtual         0x00080000u
#define QV_SPEC_extern          0x00100000u
#define QV_SPEC_signed          0x00200000u
#define QV_SPEC_mutable         0x00400000u
#define QV_SPEC_wchar_t         0x00800000u
#define QV_SPEC_long            0x01000000u
#define QV_SPEC_bool            0x02000000u
#define QV_SPEC_auto            0x04000000u
#define QV_SPEC_typedef         0x08000000u
#define QV_SPEC_naked           0x10000000u
#define QV_SPEC_explicit        0x20000000u
#define QV_SPEC_no_return_type  0x40000000u     /* constructor-like `Name(` or conversion operator */
#define QV_SPEC_void            0x80000000u

#define QV_SPEC2_friend         0x00000001u
#define QV_SPEC2_inline         0x00000002u
#define QV_SPEC2_typename       0x00000008u
#define QV_SPEC2_empty_pack     0x00000010u     /* the marker name CC_KEYW_npack */
#define QV_SPEC2_pack           0x00000020u     /* parameter pack `...` */
#define QV_SPEC2_member_ptr     0x00000040u
#define QV_SPEC2_sizeof         0x00000080u     /* sizeof or alignof met at statement start */
#define QV_SPEC2_operator       0x00000100u     /* operator-function name */
#define QV_SPEC2_noreturn       0x00000800u     /* declspec(noreturn) */
#define QV_SPEC2_array_typedef  0x00002000u
#define QV_SPEC2_func_typedef   0x00004000u

/* A declaration is pending outside file scope when the word has any of
 * these bits. */
#define QV_SPEC_PENDING_LOW     0x97A43FFEu
#define QV_SPEC_PENDING_HIGH    0xFFFFF6F4u
/* Implicit int: either low mask (or high QV_SPEC2_noreturn) with no type. */
#define QV_SPEC_IMPLICIT_INT1   0x20444001u
#define QV_SPEC_IMPLICIT_INT2   0x25744000u
/* The bits that name a base type: with any of them set a typedef name that
 * follows is a declarator, not a type specifier. */
#define QV_SPEC_TYPE_BITS       0x87A03CFEu
#define QV_SPEC2_TYPE_BITS      0x00006018u

/* Most const levels one declaration records, and the largest distance in
 * stars between two of them. */
#define QV_CONST_LEVELS_MAX     5
#define QV_CONST_DISTANCE_MAX   3

/* ------------------------------------------------------------------------
 * Statement context: one per function body, zeroed by its creator and
 * passed down through every nested call
 */
enum {
    STMT_KIND_IF = 0,           /* the branch of an `if` */
    STMT_KIND_ELSE = 1,         /* the `else` part */
    STMT_KIND_LOOP = 2,         /* body of `while` or `for` */
    STMT_KIND_DO = 3            /* body of `do` */
};

/* Bits of member_needs. */
#define STMT_NEEDS_CONSTRUCTOR  0x01
#define STMT_NEEDS_DESTRUCTOR   0x02
#define STMT_NEEDS_CTOR_DECL    0x04    /* a constructor was declared */
#define STMT_NEEDS_DTOR_DECL    0x08    /* a destructor was declared */
#define STMT_NEEDS_VIRTUAL      0x10

typedef struct STATEMENT_CONTEXT {
    unsigned char depth;        /* enclosing statements whose kind is recorded */
    unsigned char kinds[255];   /* kinds[depth]: STMT_KIND_* of the innermost one */
    unsigned char not_parameters; /* STMT_MODE_PARAMS: the text is not a parameter */
    unsigned char member_needs; /* STMT_NEEDS_* of the member list being compiled */
    int exit_end;               /* code end after the last statement that cannot complete */
    int join_end;               /* code position of the last point where control joins */
    int asm_end;                /* code end after the last asm block that ends the function */
    struct SCOPE_JUMPS *jumps;  /* live objects at labels and gotos (scope_jumps.cpp), or null */
} STATEMENT_CONTEXT;
static_assert(sizeof(STATEMENT_CONTEXT) == 276, "STATEMENT_CONTEXT is 276 bytes");

/* ------------------------------------------------------------------------
 * Declarator look-ahead table: when the reader arrives at a key position it
 * continues at the resume position with lineNo set to the stored line
 */
#define SKIP_TABLE_ENTRIES      16
#define SKIP_TABLE_EMPTY        QV_VAR_none     /* base kind of an empty table */

typedef struct SKIP_TABLE {
    unsigned char baseKind;     /* QV_VAR_*, SKIP_TABLE_EMPTY when empty */
    unsigned char constCount;   /* const levels of the declaration */
    unsigned int specLow;       /* specifier words restored after `,` */
    unsigned int specHigh;
    int nameRecord;             /* record of the declared name when it exists already */
    int mode;                   /* statement mode of the declaration */
    int count;                  /* entries used; the writer adds none past 16 */
    int key[SKIP_TABLE_ENTRIES];
    int resume[SKIP_TABLE_ENTRIES];
    int line[SKIP_TABLE_ENTRIES];
} SKIP_TABLE;
static_assert(sizeof(SKIP_TABLE) == 216, "SKIP_TABLE is 216 bytes");

/* ------------------------------------------------------------------------
 * Per-call state of compile_statements
 */
typedef struct STATEMENT_STATE {
    /* The call's arguments. */
    unsigned char *tokens;
    int *pos;                   /* reading position (the caller's word) */
    int end;
    QV_BUFFER *code;
    void *out;                  /* type-id attribute, or the member-list out word */
    int funcRecord;             /* function whose body is compiled, 0 elsewhere */
    int className;              /* name id of the class whose members are compiled */
    STATEMENT_CONTEXT *context;
    int mode;                   /* STMT_MODE_* */

    /* The statement being read. */
    int stmtPos;                /* start of the statement and lineNo there */
    int stmtLine;
    int tokenPos;               /* position of the current token; *pos is behind it */
    int id;                     /* keyword id, name hash position, or QV_KEYW_noName */
    int nameVarpos;             /* the lookup's variable word (QV_KEYW_hasName_noDef: not found) */
    int record;                 /* record found for the name, 0 when none */
    unsigned char tokenKind;    /* kind byte or character of the current token */
    unsigned char next;         /* kind byte or character of the token after it */

    /* Declaration specifiers. */
    unsigned int specLow;
    unsigned int specHigh;
    int starCount;              /* pointer levels before the name, a typedef's own included */
    int constCount;             /* entries used in constLevels */
    unsigned char constLevels[QV_CONST_LEVELS_MAX];
    int baseKind;               /* QV_VAR_*, QV_VAR_none while no type is known */
    int baseSize;
    int namedType;              /* record of a named type (typedef, class, enum); its pointer
                                 * levels and const byte are already in starCount and
                                 * constLevels */
    int typedefRecord;          /* array or function typedef (QV_SPEC2_*_typedef) */
    int memberClass;            /* class of a pointer to member (QV_SPEC2_member_ptr) */
    int convStop;               /* where a conversion's result type stopped being read */
    SKIP_TABLE skip;
    int friendPos;              /* `friend` keyword inside a class: position and line */
    int friendLine;
    int classBodyClosed;        /* a class body was closed: the declaration must end */
    int nameSeen;               /* a declarator name was read (type-id flag, end of range) */

    /* Layout (member lists) and frame (code modes). */
    int access;                 /* 0, QV_VSTATE_private or QV_VSTATE_protected */
    int running;                /* member offset, or local frame size */
    int unionMax;               /* STMT_MODE_UNION: largest member */
    int bitsUsed;               /* open bit-field unit: bits used, unit bits and bytes */
    int unitBits;
    int unitBytes;
    int blockMax;               /* largest frame of the nested blocks of this call */
    int classAlign;             /* largest member alignment */
    int zeroSizeMember;         /* zero-size array member met last, and its flag */
    int zeroSizeMet;
    int braceCount;             /* open `extern "C" {` (file scope) or inner braces (import) */
    int typeIdDone;             /* STMT_MODE_TYPE_ID: the declaration path filled the attribute */
    QVPP *edt;                  /* the context the call runs in */
    int starsWritten;           /* `*` and `&` written before the name (not a typedef's) */
    int typeIdFlag;             /* STMT_MODE_TYPE_ID result: a bare type ended the type-id */
    int typeSource;             /* the type name's own record (a typedef of namedType's class) */
    unsigned int packState;     /* pack-marker state bits for the record declared next */
    int packTable;              /* qv_stable_cnt when the marker was read */
} STATEMENT_STATE;

/* What a handler asks of the statement loop. */
enum {
    STMT_NEXT = 0,              /* next pass; the specifiers stay */
    STMT_DONE = 1,              /* the statement or declaration is complete: specifiers cleared */
    STMT_END = 2,               /* the call ends here (its normal end for the mode) */
    STMT_ABORT = 3              /* C1111 reported: the call returns at once */
};

/* ------------------------------------------------------------------------
 * Operations
 */

/* Compiles [*pos, end) in mode; the size word receives the mode's size
 * result (STMT_MODE_TYPE_ID: the no-name flag). Returns the final position,
 * also stored through pos. */
int compile_statements(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                       int *size, void *out, int funcRecord, int className,
                       STATEMENT_CONTEXT *context, int mode);

/* 1 when the name id written in a member list names the class itself
 * (className is a path vector for a class defined in a namespace). */
int is_member_class_name(QVPP *edt, int className, int id);

/* Sets the bits of a specifier keyword (auto to wchar_t, typename, friend,
 * extern) after its conflict test; 1 when the keyword was a specifier. */
int apply_specifier_keyword(QVPP *edt, STATEMENT_STATE *st, int keyword);
/* Takes a typedef, class or enum record as the type specifier of the
 * declaration being read. */
void apply_named_type_specifier(QVPP *edt, STATEMENT_STATE *st, int record);
/* Base kind of the declaration from the specifier word (QV_VAR_none when no
 * type is given); also sets st->baseKind and st->baseSize. */
int statement_base_kind(QVPP *edt, STATEMENT_STATE *st);
/* Fills a type attribute from the specifiers, stars, const levels and the
 * named type (the type-id result). */
void fill_statement_type_attr(QVPP *edt, STATEMENT_STATE *st, QV_VAR_ATTR *attr);
/* Clears the specifier word, stars, const levels, base kind, named type and
 * look-ahead table after a complete declaration or statement. */
void reset_statement_specifiers(STATEMENT_STATE *st);
/* Restores the specifiers of the declaration from the look-ahead table
 * after a `,` (the reference bits are not carried over). */
void restore_statement_specifiers(STATEMENT_STATE *st);
/* The `;` that ends a simple statement (expression, break, continue, goto,
 * return): C2143 when missing; STMT_DONE. */
int end_simple_statement(QVPP *edt, STATEMENT_STATE *st);
/* Appends an entry to the case-initialisation list of the innermost open
 * switch (a local declared with an initialiser, or bit 31 with a local
 * position); 0 after C1111, 1 otherwise (also when no switch is open). */
int note_case_initialization(QVPP *edt, int entry);

/* Sort comparator of caseSWDATA rows: the values compared as signed ints. */
int compare_case_values(const void *a, const void *b);

/* Provided with the token-stream services, over the table above: when *pos
 * is a key of the table, continues at its resume position and line, then
 * passes layout and applies marks up to the next token; *next receives its
 * byte. Without a matching key nothing changes. */
void skip_recorded_region(QVPP *edt, unsigned char *tokens, int *pos, int end, SKIP_TABLE *table,
                          unsigned char *next);

/* Provided by the declaration path: handles the keywords namespace, using,
 * extern with a linkage string, template, class, struct, union, enum,
 * declspec, operator, decltype and, with keyword 0, the default entry (declarations,
 * declarators, initialisers, member layout, expression statements). Entered
 * with st->tokenPos at the keyword or the current token and *st->pos behind
 * it; returns a STMT_* action. */
int compile_declaration_path(QVPP *edt, STATEMENT_STATE *st, int keyword);
