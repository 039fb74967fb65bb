/* initializers.h - what follows a declarator once it is a record: scalar
 * and aggregate initialisers, the one-time guard of static locals, static
 * data members defined outside their class, stored initialiser texts and
 * the files that arrays and sizeof read.
 *
 * An initialiser becomes one of: constant bytes in the static data image
 * (no code), VM code at the declaration (locals) or in the start-up
 * function (statics), a named constant kept in the record, a stored text
 * compiled later, or a GetProcAddress instruction of a DLL import block.
 * Arrays and class objects are walked element by element against their
 * layout; whatever the list does not reach is zero-filled.
 */
#pragma once

#include "compiler/driver/qvpp.h"

struct STATEMENT_CONTEXT;

/* ------------------------------------------------------------------------
 * The declaration handed to compile_initializer: the record and what the
 * statement compiler knew when it declared it (or what a stored row keeps
 * when the initialiser is compiled later).
 */
typedef struct INIT_DECL {
    int record;                 /* the declared record */
    int size;                   /* in/out: object size; grows when the list fixes an open bound */
    int classRecord;            /* class of a class object or class element, else 0 */
    unsigned int specLow;       /* declaration-specifier word, low half */
    unsigned int specHigh;      /* and high half */
    int libSlot;                /* DLL import block: static slot of the library handle */
    int importName;             /* DLL import block: hash position of the function's name;
                                 * -1: a stored text, the value starts at the position */
    int constFlag;              /* 1: the const-object check applies */
    int mode;                   /* statement-compiler mode STMT_MODE_* */
    int kind;                   /* declared kind QV_VAR_* */
    int stars;                  /* pointer level */
    unsigned char constLevels[5]; /* const levels as the statement compiler recorded them */
    int constCount;             /* entries of constLevels in use */
    int line;                   /* line of the declaration */
    int staticPos;              /* position in static data (static storage) */
    int prevStaticEnd;          /* qv_vapstatic before the object was placed */
    int isStatic;               /* 1: static storage, the value goes into the data image */
    int guarded;                /* 1: a static local, initialised once behind a flag */
    int dbgRecord;              /* record named by the debugger row of a guarded object */
    int dbgParent;              /* and its parent */
    int *alignMax;              /* largest member alignment of the class being laid out, or null */
    int *zeroMember;            /* zero-size member met last in the member list, or null */
    int *zeroFlag;              /* set when a zero-size member was met, or null */
} INIT_DECL;

/* Results of compile_initializer. */
#define INIT_NEXT_DECLARATOR    0       /* a `,` follows: another declarator */
#define INIT_DECLARATION_END    1       /* `;`, `}` or an error ended the declaration */
#define INIT_FOR_INIT_END       2       /* `;` ended it in for-init mode */

/* List modes of compile_array_initializer. */
#define INIT_LIST_BRACED        0       /* inside braces opened by the caller; reads the `}` */
#define INIT_LIST_ELIDED        1       /* no braces for this level (brace elision) */
#define INIT_LIST_STRING        2       /* a string literal inside braces for this level */
#define INIT_LIST_STRING_DONE   3       /* a string literal ended the level */

/* ------------------------------------------------------------------------
 * Initialisers of declarations
 */
/* Compiles what follows the declarator at *pos (`=`, `(`, `{`, or nothing)
 * for decl->record; code into code, locals from *frame. Returns
 * INIT_NEXT_DECLARATOR, INIT_DECLARATION_END or INIT_FOR_INIT_END. */
int compile_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                        int *frame, INIT_DECL *decl, struct STATEMENT_CONTEXT *context);

/* Emits the test of a one-time flag at flagPos (globalpush, iload, ipush 0,
 * icmpne or with equal set icmpeq, je); *operandPos receives the position of
 * the je operand. */
void emit_once_flag_test(QVPP *edt, QV_BUFFER *code, int *operandPos, int flagPos, int equal);
/* Emits the guard of a static local's initialisation (the flag test and its
 * increment, flag operands patched later); *operandPos receives the je
 * operand position. Returns the code position after the guard. */
int emit_once_guard(QVPP *edt, int *operandPos, QV_BUFFER *code);
/* After the last element of a braced scalar initialiser: reads an optional
 * `,` and the `}` (C2143 otherwise); pushes int 0 when no value was compiled
 * (*kind 0). *next receives the byte after the list. */
void close_braced_list(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                       QV_VAR_ATTR *value, int *kind, unsigned char *next);

/* Size in bytes of the file named by the bracketed reference <name> at *pos
 * (the position continues after it). keywordId QV_KEYWORD_sizeof keeps the
 * resolved name local; otherwise it is held in auto_file for the array
 * initialiser. -1 when the file cannot be opened; -2 (C1111 reported) when
 * the name buffer cannot be made. */
int get_named_file_size(QVPP *edt, unsigned char *tokens, int *pos, int end, int keywordId);

/* Lays out a static data member defined outside its class (or a member of a
 * class-template instance) and compiles or defers its stored text at
 * textOffset in arg_defPtr; nothing without a text. */
void define_static_member(QVPP *edt, int member, int classRecord, int textOffset, int *frame);
/* define_static_member for every static data member among the records of
 * classRecord from first up to end (nested class typedefs with static data
 * walked too). */
void define_class_static_members(QVPP *edt, int first, int end, int classRecord, int *frame);

/* 1 when the initialiser text from start up to end is made only of
 * constants (up to a `,` or `;` outside braces), else 0. *count (when not
 * null) receives the element count of a braced list (-1 when listFlag is
 * set and an element is not a brace group, or with stringFlag a string), or
 * the length + 1 of a string literal in stringMode. */
int is_constant_initializer(QVPP *edt, unsigned char *tokens, int start, int end, int *count,
                            int listFlag, int stringMode, int stringFlag);

/* ------------------------------------------------------------------------
 * Arrays and aggregates
 */
/* Fills an array (array: its attribute) from the list at *pos: basePos the
 * whole object's position, levelPos this level's; *runPos the static
 * position written up to; depth 1 at the top; *sizeOut the size when the
 * list fixed an open first dimension; addrPiece/pieceLen code that pushes
 * the object's address (null: emit_var_address of the position); *endMax
 * the highest offset written; listMode INIT_LIST_*; dims/dimCount the
 * dimensions still to fill of a flattened sub-level (null: the record's).
 * Returns the list mode reached (INIT_LIST_STRING_DONE when a string ended
 * the level). */
int compile_array_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                              QV_VAR_ATTR *array, int basePos, int levelPos, int *runPos, int depth,
                              int *sizeOut, int isStatic, int *frame, const unsigned char *addrPiece,
                              int pieceLen, int *endMax, int listMode, const int *dims,
                              int dimCount);
/* Fills a class object (cls: its attribute) member by member, or through a
 * constructor that fits the list; noBraces for brace elision (the caller
 * opened no braces for it), nested for an object inside another list.
 * Returns the number of elements taken. */
int compile_struct_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end,
                               QV_BUFFER *code, QV_VAR_ATTR *cls, int basePos, int levelPos,
                               int *runPos, int *sizeOut, int isStatic, int *frame,
                               const unsigned char *addrPiece, int pieceLen, int *endMax,
                               int noBraces, int nested);
/* Reads a braced list given to a scalar or non-aggregate target (after
 * C2075) element by element, storing constants of a static object and
 * dropping the rest; C2078 when the elements outgrow the object. */
void compile_scalar_braces(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                           QV_VAR_ATTR *target, int position, int *runPos, int isStatic,
                           int *frame);
