/* calls.h - argument lists of calls.
 *
 * Arguments are compiled left to right against the callee's parameter
 * records and laid out last argument first: argbin, then per argument its
 * value code, an optional marker byte (QV_CODE_nop for the variadic tail,
 * QV_CODE_double for a floating constant) and argvar with the argument's
 * index. A growable code buffer gets argbin plus QV_CALL_ARG_RESERVE spare
 * bytes first; the argument blocks are copied back into that room in
 * reverse order at the end. In a fixed scratch buffer (capacity from
 * MEM_MAX_SIZE up) nothing is reserved or reordered.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* Most arguments one call takes; the argvar index is one byte. More are
 * refused with C2662. */
#define QV_CALL_MAX_ARGS        256
/* Spare bytes reserved behind argbin for the reordered argument blocks. */
#define QV_CALL_ARG_RESERVE     1024
/* Scratch buffer of the dry run (collect_arg_types). */
#define QV_ARG_SCRATCH_SIZE     4096

/* firstLen of compile_call_arguments when the first parameter is supplied
 * by the caller outside the list. */
#define QV_FIRST_ARG_ELSEWHERE  (-1)

/* kind of collect_arg_types */
#define QV_ARGTYPES_PLAIN       0
#define QV_ARGTYPES_NEW         1       /* an implicit unsigned int first */
#define QV_ARGTYPES_DELETE      2       /* an implicit void * only */
/* The elements of the parameter pack of the compiled function whose first
 * element is param: the consecutive parameters the pack expanded into
 * (marked tempmac by the function template call). */
int pack_element_count(QVPP *edt, int param);
/* 1 with *after behind the `...` when `name...` at p expands a parameter
 * pack of the compiled function template instance that has no element (the
 * instance declares no parameter of that name). */
int empty_pack_expansion(QVPP *edt, unsigned char *tokens, int p, int end, int *after);
/* The elements of the function parameter pack named nameId of the compiled
 * function template instance (`sizeof...(a)`); -1 when it names none. */
int function_pack_size(QVPP *edt, int nameId);

/* Compiles the argument list at *pos (the '(') for callee (a function or
 * function-type record); tokens null reads as "()". firstArg/firstLen: a
 * pre-compiled first argument, or null with firstLen -1 when the first
 * parameter is supplied elsewhere. Leaves *pos after the ')', the character
 * there in *next, and the callback data of a native callee in the three
 * out words. Returns the call's argument size in bytes. */
int compile_call_arguments(QVPP *edt, unsigned char *tokens, int *pos, int end, int *frame,
                           QV_BUFFER *code, int callee, unsigned char *next, int nativeCallee,
                           int *callbackCount, int *callbackIndex, int *callbackConvention,
                           const unsigned char *firstArg, int firstLen);
/* Dry run over the list at pos (its opening character): the attribute of
 * every argument into a malloc'ed array *list (the caller frees it; list may
 * be null), the count into *count (-1 when the list did not end at the
 * closing character). No code is kept, nothing is reported. Returns the
 * position after the list. */
int collect_arg_types(QVPP *edt, unsigned char *tokens, int pos, int end, QV_VAR_ATTR **list,
                      int *count, int kind, int closing);
/* The stack-slot size of funcRecord's first parameter into *slotSize;
 * returns its reference bits (QV_VSTATE_refvar | QV_VSTATE_2refvar). */
int get_parameter_slot_size(QVPP *edt, int funcRecord, int *slotSize);
/* Binds arg to the reference parameter param (address passed, or the value
 * through a temporary); *kind becomes the argument's result kind. Returns
 * 1 when bound (or when it cannot be), 0 when it does not apply. */
int bind_reference_argument(QVPP *edt, int *frame, QV_VAR_ATTR *param, QV_VAR_ATTR *arg,
                            QV_BUFFER *code, int *kind, int isStatic);
/* Moves the value of argument index (which used the object register) into
 * a new frame slot and pushes the slot's value in its place; starts/ends
 * are the argument blocks' code ranges, spill the slots already taken. */
void spill_argument_to_temporary(QVPP *edt, int *frame, QV_BUFFER *code, QV_VAR_ATTR *arg,
                                 int *spill, int *starts, int *ends, int index);
/* Operator functions: passes a class argument by value to paramRecord
 * through a converting constructor into a new temporary (*tempPos); the
 * constructor used, or 0 when none was needed or none fits. */
int pass_class_argument_by_value(QVPP *edt, int *frame, QV_BUFFER *code, int paramRecord,
                                 QV_VAR_ATTR *arg, const unsigned char *argCode, int argLen,
                                 int *tempPos);
/* Operator functions: re-emits the argument's code (or pushes variable
 * argVar when argCode is null), binds or adjusts it and converts it to
 * paramRecord; 1 after C2664, else 0. */
int convert_argument(QVPP *edt, int *frame, QV_BUFFER *code, int paramRecord, QV_VAR_ATTR *arg,
                     int *argKind, const unsigned char *argCode, int argLen, int argVar,
                     int paramNumber);
/* A temporary of class cls built by a converting constructor from the value
 * whose code runs from valueStart to the end (forCast: explicit constructors
 * too); the value becomes the temporary (its address, destructor pending).
 * 0 when no constructor of cls takes the value (code untouched). */
int construct_class_temporary(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart, int cls,
                              QV_VAR_ATTR *value, int *valueKind, int forCast);
/* The same, built in the local slot given (0: a new one). */
int construct_class_temporary_in(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart, int cls,
                                 QV_VAR_ATTR *value, int *valueKind, int forCast, int slot);
/* 1 when a value of another type reaches the class value type target only
 * through a converting constructor (not the same class, a base of it, or a
 * class value with a conversion function to it). */
int converts_by_constructor(QVPP *edt, const QV_VAR_ATTR *target, QV_VAR_ATTR *value);
/* A class value (its address from valueStart to the end) for a target of
 * another class (a reference target counts as its class) that one of the
 * value's conversion functions yields: the function is called and the
 * value becomes its result (an address). With temporary set a result
 * object is destroyed at the end of the full expression (a reference binds
 * it); without, its bytes are taken by value. 1 when converted. */
int convert_to_class_by_function(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart,
                                 QV_VAR_ATTR *value, int *valueKind, const QV_VAR_ATTR *target,
                                 int temporary);
/* 1 when convert_to_class_by_function would convert the value (no code). */
int converts_to_class_by_function(QVPP *edt, const QV_VAR_ATTR *value, const QV_VAR_ATTR *target);
/* A reference parameter to a class bound to such a value: the temporary is
 * built (construct_class_temporary) and ends with the statement. 1 when
 * built. */
int construct_reference_temporary(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart,
                                  const QV_VAR_ATTR *param, QV_VAR_ATTR *value, int *valueKind);
