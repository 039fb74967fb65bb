/* pending.h - the C++ operand forms and the services of the operand
 * compiler that the class paths call: new and delete, the named casts,
 * typeid and the type traits, overload resolution, lambdas, braced lists,
 * module loads, user-defined conversions and operator functions.
 *
 * A form the compiler cannot compile is reported (C2999 naming it, by
 * report_unsupported) where it is met: the source is then rejected, never
 * miscompiled.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* ------------------------------------------------------------------------
 * new, delete, the named casts, typeid, type traits
 */
/* Bit of the search kind given to the two below: the name `operator new`
 * or `operator delete` followed by a call's arguments (position after the
 * name), not a new- or delete-expression. */
#define QV_SEARCH_ALLOCATION_CALL 0x1000
/* `new` at the keyword (position after it): result kind, 0 after an error. */
int compile_new_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr, int searchKind);
/* `delete` / `delete[]` at the keyword (position after it): result kind. */
int compile_delete_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                              int end, int *frame, QV_VAR_ATTR *attr, int searchKind);
/* static_cast, dynamic_cast, const_cast, reinterpret_cast (keyword id given;
 * position after the keyword): result kind. */
int compile_named_cast(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, int keywordId);
/* The run-time check of a dynamic_cast that is not a cast to the class
 * itself or to one of its bases: the pointer (or the address of the
 * referenced object) on top becomes the object's address as a target, or
 * the null pointer when the object is not one (a reference cast that fails
 * gives the null address: there are no exceptions to throw). value is the
 * operand, target the cast's type. */
void emit_dynamic_cast_check(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *value,
                             QV_VAR_ATTR *target);
/* typeid(...) (position after the keyword): result kind. */
int compile_typeid(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                   int *frame, QV_VAR_ATTR *attr);
/* The allocation function of operator nameId for an argument-type list, or
 * 0 for the built-in allocator. */
int find_allocation_function(QVPP *edt, int classRecord, int nameId, QV_VAR_ATTR *args,
                             int count);
/* Compiles `[n]` of new/delete (temporaries from *frame); the count when
 * it is a constant, else 0. */
int compile_new_dimension(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                          QV_VAR_ATTR *type, int *frame);
/* The built-in allocation (release 0) or release (release 1) call. */
void emit_builtin_allocation(QVPP *edt, QV_BUFFER *code, int release);
void emit_test_location_args(QVPP *edt, QV_BUFFER *code);
void emit_test_location_block(QVPP *edt, QV_BUFFER *code);
/* A type-trait intrinsic (sub-code of the predefined name): 1 with an int
 * constant in attr->vInt, 0 on a syntax error. */
int compile_type_trait(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, int subCode);

/* ------------------------------------------------------------------------
 * Overload resolution
 */
#define QV_COST_NO_CANDIDATE    (-1000000)
#define QV_COST_AMBIGUOUS       (-1000001)

/* Modes of resolve_overload. */
enum {
    OVL_MODE_CALL = 0,          /* call in the source, arguments parsed here */
    OVL_MODE_EXPLICIT = 1,      /* explicit template arguments, argument types given */
    OVL_MODE_ADDRESS = 2,       /* address of an overloaded function */
    OVL_MODE_MATCH = 3,         /* matching call with diagnostics */
    OVL_MODE_SILENT = 4,        /* silent matching */
    OVL_MODE_FUNCPTR = 5        /* as 4, over variables of function-pointer type */
};

/* The function of the overload chain that fits the arguments (for a
 * template, the instance), or 0. argsOrPos is an argument list (source text
 * null) or the source position of the `(`; endOrCount the end of the source
 * or the argument count; current the character at the position (`<` for
 * explicit template arguments). */
int resolve_overload(QVPP *edt, unsigned char *tokens, void *argsOrPos, int endOrCount,
                     int chainHead, int current, int mode, int *bestCost, QV_VAR_ATTR *object,
                     int *leftTaken, QV_VAR_ATTR *leftOperand, int globalChain);
/* 0 when the argument is viable for the parameter (cost raised by the
 * conversion's price), else a reason. */
int argument_cost(QVPP *edt, int paramRecord, QV_VAR_ATTR *arg, int *cost, int funcRecord,
                  int userConversionOff);
/* 0 when the function is viable for the argument list. */
int match_argument_list(QVPP *edt, int funcRecord, QV_VAR_ATTR *args, int count, int *cost,
                        int *leftTaken, QV_VAR_ATTR *leftOperand);
/* 0 when a two-parameter operator function accepts (left, right). */
int match_operator_pair(QVPP *edt, int funcRecord, QV_VAR_ATTR *right, int *cost,
                        QV_VAR_ATTR *left);
/* 1 when an overload of the chain has exactly the function type in
 * reload_func_pos (the chosen function goes to *chain). */
int select_overload_for_function_type(QVPP *edt, int *chain, unsigned char *tokens, int *pos,
                                      int end);
/* A function named nameId in the namespaces of the class and of its bases. */
int find_function_in_class_and_bases(QVPP *edt, int classRecord, QV_VAR_ATTR *args, int count,
                                     int nameId, int mode, int *bestCost, QV_VAR_ATTR *object);
/* 1 when the template parameter written as T, T* or T& in function
 * parameter funcParam is deduced from the given type: *out becomes a type
 * argument named after templateParam, *cost grows by 8 per pointer level
 * left in it and 1 for a dropped const. */
int deduce_plain_type_parameter(QVPP *edt, int funcParam, int templateParam, struct ARGDATA *out,
                                QV_VAR_ATTR *given, int *cost);

/* ------------------------------------------------------------------------
 * Lambdas, braced-list operands, module loads
 */
/* A lambda at `[`: QV_EXPIS_val with the function's address pushed, or 0. */
int compile_lambda(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                   int *frame, QV_VAR_ATTR *attr, int asmLambda, int conventionKeyword);
/* Emits the closure of a lambda; its size (0 without captures). */
int emit_lambda_closure(QVPP *edt, QV_BUFFER *code, int *frame, int mark, int funcRecord,
                        int target, int baseOffset);
/* Builds the closure of a capturing lambda in the variable it initialises
 * (varPos its position); 1 when it did. varPos -1 is an assignment to
 * target's record: C2280, a capturing lambda has no copy assignment. */
int assign_lambda_closure(QVPP *edt, QV_BUFFER *code, int *frame, int varPos,
                          QV_VAR_ATTR *target, QV_VAR_ATTR *value);
/* The bytes to copy when a lambda object with captures is initialised from
 * another object of its lambda (the function word and the closure), or 0
 * when value is no such object. */
int lambda_object_copy_size(QVPP *edt, QV_VAR_ATTR *target, QV_VAR_ATTR *value);
/* In the body of a lambda that captured `this`: pushes the enclosing
 * object's address and returns 1; else 0 and no code. */
int push_captured_this(QVPP *edt, QV_BUFFER *code);
/* A capturing lambda bound to a reference to its own type (referred is
 * the type referred to): a lambda object is made in a temporary (in static
 * storage for a static reference) and its address pushed; 1 when it was, 0 (no code) for any other value. */
int bind_lambda_reference(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *referred,
                          QV_VAR_ATTR *value, int isStatic);
/* The bytes of an object of attr's type when that is a capturing lambda's
 * type (its function word and closure), else 0. */
int lambda_object_size(QVPP *edt, const QV_VAR_ATTR *attr);
/* The capturing lambda whose objects type describes (no default
 * constructor: each object is made from the lambda or copied), or 0. */
int lambda_without_default(QVPP *edt, QV_VAR_ATTR *type);
/* 1 when func is the capturing lambda that type names. */
int is_lambda_function_of(QVPP *edt, QV_VAR_ATTR *type, int func);
/* 1 when value is an object (not the lambda itself) of the capturing
 * lambda that type names, with or without references. */
int is_lambda_object_of(QVPP *edt, QV_VAR_ATTR *type, QV_VAR_ATTR *value);
int get_lambda_closure_size(QVPP *edt, int funcRecord);
int get_lambda_object_closure_size(QVPP *edt, QV_VAR_ATTR *attr);
/* The bytes of the lambda object a call with this result type returns
 * through a result slot (function word and closure), 0 for other results. */
int lambda_result_size(QVPP *edt, const QV_VAR_ATTR *result);
/* A lambda whose first return gives a capturing lambda (or an object of
 * one): its result becomes a lambda object of that lambda; 1 when set. */
int deduce_lambda_object_result(QVPP *edt, int func, const QV_VAR_ATTR *value);
/* A `{...}` operand: QV_EXPIS_addr, or 0 when it cannot be an
 * initializer_list. */
/* `{...}` at *pos as a value of type (a class: its temporary, as by
 * `T{...}`; another type: as by `T{x}`), for a result or an initializer
 * that is no std::initializer_list. Result kind, QV_EXPIS_noval when
 * nothing was compiled. */
int compile_braced_value(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, const QV_VAR_ATTR *type, QV_VAR_ATTR *attr);
int compile_braced_list_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr);
/* The same; staticArray puts the elements in static storage (the list of
 * a static initializer_list object). */
int compile_braced_list_object(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                               int end, int *frame, QV_VAR_ATTR *attr, int staticArray);
/* The element type of a braced-list argument (a QV_VAR_block attribute
 * from collect_arg_types) for a parameter written `templateName<...>`:
 * 1 when the name is std::initializer_list and every element has the
 * same type (the type the parameter deduces its argument from). */
int braced_list_element_type(QVPP *edt, int templateName, const QV_VAR_ATTR *block, QV_VAR_ATTR *elem);
/* 1 for an instance of std::initializer_list (or its typedef). */
int is_initializer_list_class(QVPP *edt, int cls);
/* The member function of class cls named name (the constructor mark,
 * an operator's name) whose first parameter is an initializer_list (by
 * value or by reference) and whose others have defaults: the one a
 * braced list picks first. 0 when none. */
int initializer_list_member(QVPP *edt, int cls, int name);
/* A module load `<file>` (position at `<`): emits the load whose value the
 * caller stores. */
void compile_module_load(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code);

/* ------------------------------------------------------------------------
 * User-defined conversions and operator functions (built: operator_calls.cpp
 * and user_conversions.cpp)
 */
void apply_conversion_function(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *target,
                               QV_VAR_ATTR *value, int *valueKind, int storePos, int targetVar);
void store_element_through_pointer(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *element,
                                   QV_VAR_ATTR *value, int offset, int pointerVar, int valueKind);
/* 1 when a conversion function made the conversion of value to target. */
int apply_user_conversion(QVPP *edt, QV_BUFFER *code, int storePos, QV_VAR_ATTR *value,
                          QV_VAR_ATTR *target, int valueKind, int *frame, int *skip,
                          const unsigned char *addrCode, int addrLenOrVar, int valueStart);
/* 1 when an operator function nameId fits the operands and its call was
 * emitted; 0 (code and attributes unchanged) when none fits. */
int resolve_overloaded_operator(QVPP *edt, int *frame, QV_BUFFER *code, int nameId,
                                int leftStart, int rightStart, QV_VAR_ATTR *left, int *leftKind,
                                QV_VAR_ATTR *right, int rightKind, int targetRecord,
                                const unsigned char *resultCode, int resultLenOrVar);
/* 1 when an operator function was called for a binary operator on class or
 * enum operands, 0 when the built-in operator is to be compiled. */
int overload_binary_operator(QVPP *edt, int *frame, QV_BUFFER *code, int pendingLoad,
                             int nameId, int leftStart, int rightStart, QV_VAR_ATTR *left,
                             int *leftKind, QV_VAR_ATTR *right, int *rightKind, int jumpMark,
                             int oneCount);

/* The message that names a construct not supported yet. */
#define QV_MSG_NOT_SUPPORTED    2999
void report_unsupported(QVPP *edt, const char *construct, int location);
