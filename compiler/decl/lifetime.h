/* lifetime.h - construction of class objects and the destructor lists.
 *
 * Constructor calls for objects and arrays of objects, copy initialisation,
 * temporary storage, the counted element loops, and the destructor lists of
 * local and static objects with the calls they turn into at scope exits.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* A row of localDestructormem / globalDestructormem. */
typedef struct DESTRUCTOR_ROW {
    int state;                  /* -1 object at position; -2 array as one object; -3 the
                                 * word at position holds the address; >= 0 static data
                                 * position of a guard flag */
    int position;               /* variable position with its address class */
    unsigned short posFile;     /* position word of the construction: file index bits */
    unsigned short posLine;     /* and line bits (position-word layout) */
    int destructor;             /* record of the class's destructor */
    int count;                  /* elements, 1 for a single object */
    int elemSize;               /* bytes between elements */
} DESTRUCTOR_ROW;
static_assert(sizeof(DESTRUCTOR_ROW) == 24, "DESTRUCTOR_ROW is 24 bytes");

/* Destructor-row states. */
#define DESTRUCT_AT_POSITION    (-1)
#define DESTRUCT_ARRAY_RECORD   (-2)
#define DESTRUCT_THROUGH_WORD   (-3)

/* The generated copy constructor of classRecord for the argument list at
 * open (its `(`) when it holds one object of that class or of a class
 * derived from it: the copy into the object at varPos, 1; 0 and nothing
 * emitted otherwise. */
int copy_construct_from_list(QVPP *edt, unsigned char *tokens, int open, int end, QV_BUFFER *code,
                             int *frame, int varPos, int classRecord);
/* 1 when a braced list for an object of class cls fills its members: a
 * class without constructors, or whose only one is the implicit one its
 * members need, without bases or virtual functions. */
int class_list_fills_members(QVPP *edt, int cls);
/* `{...}` at *pos for a class cls whose constructors take it (not
 * class_list_fills_members): a temporary constructed from it, its address
 * pushed, *attr the temporary (destroyed at the end of the full
 * expression); QV_EXPIS_addr, *pos behind the list. */
/* `({...})` in a new block (the caller frees it; *length its bytes) when
 * the braced list at open (its group ends by stop) is the one argument of
 * an initializer_list constructor of class cls: a non-empty list, or an
 * empty one when cls has no default constructor. NULL otherwise. */
unsigned char *wrap_initializer_list_argument(QVPP *edt, unsigned char *tokens, int open, int stop,
                                              int cls, int *length);
int construct_braced_temporary(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                               int *frame, int cls, QV_VAR_ATTR *attr);
/* The class temporary at slot as an operand: *attr describes it (of base
 * kind kind, destroyed at the end of the full expression unless
 * diagnostics are suppressed), its address pushed; QV_EXPIS_addr. */
int push_class_temporary(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int kind, int cls, int size,
                         int slot);
/* An element of class classRecord at the address held in addressWord,
 * initialised from the list element at *pos (a braced list or an
 * expression; *pos moves past it) or, with no tokens, by its default
 * constructor; 0 when nothing was emitted. */
int construct_element_at(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                         int *frame, int addressWord, int classRecord);
/* Constructs the object at varPos (its record given); the constructor's
 * record (the class record after a generated copy), or 0 when no
 * constructor call was emitted. */
int construct_object(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next,
                     QV_BUFFER *code, int varPos, int record, int *frame, int addressWord,
                     int extraArgBytes);
void initialize_object_from_expression(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                       QV_BUFFER *code, int *frame, unsigned char *next,
                                       int varPos, int record, QV_VAR_ATTR *target);
/* Storage for an object of the type; its variable position, the address
 * left pushed. */
int allocate_object_storage(QVPP *edt, int *frame, QV_VAR_ATTR *type, QV_BUFFER *code,
                            int isStatic);
void emit_array_loop_head(QVPP *edt, int *frame, QV_BUFFER *code, int *pointerSlot,
                          int *counterSlot, int *loopStart, int count);
void emit_array_loop_tail(QVPP *edt, QV_BUFFER *code, int pointerSlot, int counterSlot, int step,
                          int loopStart);
/* Adds a row for the object to the list; 0 when the class has no
 * destructor. */
int add_destructor_call(QVPP *edt, int classTypedef, QV_BUFFER *list, int varPos, int record,
                        int state, int append);
void emit_destructor_list(QVPP *edt, int *frame, QV_BUFFER *code, QV_BUFFER *list,
                          int throughRegister);
void emit_destructor_call(QVPP *edt, QV_BUFFER *code, int destructor);
/* Emits and drops the rows added to localDestructormem since mark (a byte
 * count of the list). */
void emit_temporary_destructors(QVPP *edt, int *frame, QV_BUFFER *code, int mark);
/* The constructor of the chain callable without arguments, or 0. */
int find_default_constructor(QVPP *edt, int chain);
/* C2248 for a private or protected constructor of cls used outside the
 * class and its friends. */
void check_constructor_access(QVPP *edt, int ctor, int cls);
