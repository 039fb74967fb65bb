/* lifetime.cpp - constructor calls for objects and arrays of objects, the
 * destructor lists, temporary storage and the counted element loops.
 *
 * A constructor is called with the object's address in the object register
 * (pushed, then popecx) after its arguments are pushed. An array is walked by
 * a loop over two hidden frame slots (element pointer and counter); its
 * constructor arguments are compiled inside the loop, once per element.
 * A braced list is a constructor's argument list, or, for a class that no
 * constructor of its own initialises, fills the members as an aggregate;
 * `()` without such a constructor zeroes the object first.
 * Destructor rows are inserted at the front of a list unless the caller
 * appends, so reading a list from its start destroys the newest objects
 * first; array elements are destroyed last to first.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/lifetime.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/decl_private.h"
#include "compiler/decl/initializers.h"
#include "compiler/decl/static_data.h"
#include "compiler/driver/precode.h"
#include "compiler/expr/levels.h"
#include "compiler/decl/function_def.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/vmcode.h"
#include "compiler/class/class.h"
#include "compiler/class/class_tokens.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

enum {
    LOC_NO_DEFAULT = 5,
    LOC_ACCESS = 100,
    LOC_LIST_MEMORY = 35990,
    LOC_BRACE_MISSING = 133
};

#define DESTRUCTOR_LIST_STEP 0x10000

/* Class, element size and count of the object (or array of objects) of
 * record; 0 when it holds no class object. wholeArray counts an array as
 * one object of its full size. */
static int object_layout(QVPP *edt, int record, int classTypedef, int wholeArray, int *cls,
                         int *elemSize, int *count)
{
    *cls = 0;
    *elemSize = 0;
    *count = 1;
    if (record <= 0 || record + VAR_BLANK_HEAD > edt->qv_stable_cnt) {
        *cls = cls_class_of(edt, classTypedef);
        if (*cls > 0)
            *elemSize = QV_get_SIZE_pos(edt, *cls);
        return *cls > 0;
    }
    VAR_HEAD *h = QV_var_head(edt, record);
    if (h->type == QV_VAR_array) {
        int at = h->funcRet;
        if (at <= 0 || at + VAR_BLANK_HEAD > edt->qv_stable_cnt)
            return 0;
        VAR_HEAD *a = QV_var_head(edt, at);
        if (!cls_is_class_kind(a->baseType))
            return 0;
        *cls = cls_class_of(edt, a->structPos ? a->structPos : classTypedef);
        if (*cls <= 0)
            return 0;
        int total = h->size;
        int elem = a->stars ? 4 : QV_get_SIZE_pos(edt, *cls);
        if (wholeArray || elem <= 0) {
            *elemSize = total;
            return 1;
        }
        *elemSize = elem;
        *count = total / elem > 0 ? total / elem : 1;
        return 1;
    }
    *cls = cls_class_of(edt, h->structPos ? h->structPos : classTypedef);
    if (*cls <= 0 || *cls + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    *elemSize = h->size > 0 ? h->size : QV_get_SIZE_pos(edt, *cls);
    return 1;
}

/* The member of cls named by the constructor or destructor mark, or 0. */
static int special_member(QVPP *edt, int cls, int mark)
{
    int holder = cls;
    int m = find_class_member(edt, &holder, mark, 0, 1);
    return cls_record_ok(edt, m) ? m : 0;
}

/* 1 when the function takes no arguments or its first one has a default. */
static int callable_without_arguments(QVPP *edt, int func)
{
    if (EXDATlen(edt, func) < VAR_BLANK_HEAD)
        return 1;
    VAR_HEAD *p = QV_var_head(edt, func + VAR_HEAD_SIZE);
    if (p->type == QV_VAR_void && p->stars == 0)
        return 1;
    return p->defaultPos > 0;
}

int find_default_constructor(QVPP *edt, int chain)
{
    for (int c = chain, guard = 0; cls_record_ok(edt, c) && guard < 10000; guard++) {
        if (callable_without_arguments(edt, c))
            return c;
        int next = QV_get_Func_Last_pos(edt, c);
        if (next <= 0 || next == c)
            break;
        c = next;
    }
    return 0;
}

/* C2248 for a private or protected constructor used outside its class and
 * its friends; the call is still emitted. */
void check_constructor_access(QVPP *edt, int ctor, int cls)
{
    unsigned int state = QV_VAR_FIELD(edt, ctor, VAR_STATEpos, unsigned int);
    if (!(state & (QV_VSTATE_private | QV_VSTATE_protected)))
        return;
    int own = edt->func_class_Parapos;
    if (own && (cls_class_of(edt, own) == cls || is_inside_class_of(edt, own, ctor) ||
                is_inside_class_of(edt, own, cls)))
        return;
    if (is_friend_of_class(edt, 0, cls) || (own && is_friend_via_enclosing(edt, own, cls)))
        return;
    int access = (state & QV_VSTATE_private) ? 0 : 1;
    /* a constructor is named by its class, any other member by its name */
    int name = QV_PARA_NAME(edt, ctor) > 0 ? QV_PARA_NAME(edt, ctor) : QV_PARA_NAME(edt, cls);
    QV_compile_err(2248, edt, name, (access << 16) | LOC_ACCESS, cls, 0, QV_LINE_ERR);
}

/* Pushes the object's address. */
static void push_object_address(QVPP *edt, QV_BUFFER *code, int varPos, int addressWord)
{
    if (addressWord) {
        emit_var_address(edt, code, addressWord);
        emit_op(edt, code, QV_CODE_iload);
        if (varPos)
            emit_add_constant(edt, code, varPos);
        return;
    }
    emit_var_address(edt, code, varPos);
    if (QV_is_value_arg((unsigned int)varPos))
        emit_op(edt, code, QV_CODE_iload);
}

/* The object's address into the object register. */
static void object_to_register(QVPP *edt, QV_BUFFER *code, int varPos, int addressWord)
{
    if (addressWord) {
        emit_var_address(edt, code, addressWord);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_popecx);
        emit_addecx(edt, code, varPos);
        return;
    }
    push_object_address(edt, code, varPos, 0);
    emit_op(edt, code, QV_CODE_popecx);
}

/* The table pointers of count objects of cls, elemSize bytes apart; more
 * than a few are set in a loop. */
static void set_table_pointers(QVPP *edt, int *frame, QV_BUFFER *code, int cls, int varPos,
                               int addressWord, int elemSize, int count)
{
    if (count < 4) {
        for (int i = 0; i < count; i++)
            init_table_pointers_in_frame(edt, cls, code, varPos + i * elemSize, addressWord, frame);
        return;
    }
    int pointerSlot = 0, counterSlot = 0, loopStart = 0;
    push_object_address(edt, code, varPos, addressWord);
    emit_array_loop_head(edt, frame, code, &pointerSlot, &counterSlot, &loopStart, count);
    init_table_pointers_in_frame(edt, cls, code, 0, pointerSlot, frame);
    emit_array_loop_tail(edt, code, pointerSlot, counterSlot, elemSize, loopStart);
}

/* What a probing compile of an expression changes and what undoes it: the
 * code length, the frame size, the line and the deferred buffers. */
typedef struct PROBE_MARK {
    int code, frame, line, errors;
    int pre, after, alloca_, ask;
} PROBE_MARK;

static void take_probe_mark(QVPP *edt, QV_BUFFER *code, int *frame, PROBE_MARK *m)
{
    m->code = code->cnt;
    m->frame = frame ? *frame : 0;
    m->line = edt->lineNo;
    m->errors = edt->lineErr;
    m->pre = edt->pre_plusMem.cnt;
    m->after = edt->after_plusMem.cnt;
    m->alloca_ = edt->alloca_Mem.cnt;
    m->ask = edt->askMem.cnt;
}

static void undo_probe(QVPP *edt, QV_BUFFER *code, int *frame, const PROBE_MARK *m)
{
    code->cnt = m->code;
    if (frame)
        *frame = m->frame;
    edt->lineNo = m->line;
    edt->pre_plusMem.cnt = m->pre;
    edt->after_plusMem.cnt = m->after;
    edt->alloca_Mem.cnt = m->alloca_;
    edt->askMem.cnt = m->ask;
}

/* Compiles the argument list at open (its `(`) as one expression, its
 * deferred code flushed, with diagnostics suppressed when quiet; the result
 * kind, or QV_EXPIS_noval when the list is not that one expression or it
 * gave an error. *close is the position behind the `)`; *cls the class of a
 * class object result, else 0. */
static int compile_single_argument(QVPP *edt, unsigned char *tokens, int open, int end,
                                   QV_BUFFER *code, int *frame, int quiet, QV_VAR_ATTR *value,
                                   int *close, int *cls)
{
    int nowr = edt->nowr_warn, errors = edt->lineErr;
    memset(value, 0, sizeof *value);
    unsigned char after = 0;
    int q = open + 1;
    if (quiet)
        edt->nowr_warn = 2;
    DEFER_MARK defer;
    take_defer_mark(edt, code, &defer);
    int kind = compile_assign_expression(edt, code, tokens, &q, end, frame, value, &after, 0);
    flush_deferred_code(edt, code, &defer, 0);
    edt->nowr_warn = nowr;
    unsigned char c = 0;
    int at = q < end ? sget_nextchar_fast(edt, tokens, q, end, &c) : end;
    *close = at < end ? at + 1 : at;
    *cls = value->varStars == 0 && cls_is_class_kind(value->varType)
               ? cls_class_of(edt, value->varStructpos) : 0;
    if (at >= end || c != ')' || edt->lineErr != errors)
        return QV_EXPIS_noval;
    return kind;
}

/* 1 when the list that ended before at is the whole initialiser (not the
 * cast at the start of an expression). */
static int list_ends_initializer(QVPP *edt, unsigned char *tokens, int at, int end)
{
    unsigned char c = 0;
    int p = at < end ? sget_nextchar_fast(edt, tokens, at, end, &c) : end;
    return p >= end || c == ';' || c == ',' || c == ')' || c == '{';
}

/* `T x(y)` with y of class T or of a class derived from it, for a class
 * without copy constructor: the generated copy. The argument list at open
 * is compiled as one expression; 0 (nothing kept) when it is not a single
 * object of such a class. */
static int copy_from_argument(QVPP *edt, unsigned char *tokens, int open, int end, int *pos,
                              unsigned char *next, QV_BUFFER *code, int varPos, int *frame,
                              int addressWord, int cls)
{
    if (find_copy_constructor(edt, cls))
        return 0;
    PROBE_MARK mark;
    take_probe_mark(edt, code, frame, &mark);
    QV_VAR_ATTR value;
    int close = 0, from = 0;
    int kind = compile_single_argument(edt, tokens, open, end, code, frame, 1, &value, &close, &from);
    /* a loaded object (a cast to the class) gives its address without
     * the load */
    if (kind == QV_EXPIS_val && from && code->cnt >= ICODE_SIZE &&
        (unsigned char)code->buf[code->cnt - ICODE_SIZE] == QV_CODE_structload &&
        list_ends_initializer(edt, tokens, close, end)) {
        code->cnt -= ICODE_SIZE;
        kind = QV_EXPIS_addr;
    }
    if (kind != QV_EXPIS_addr || !from || (from != cls && !has_base_path(edt, from, cls, NULL))) {
        undo_probe(edt, code, frame, &mark);
        return 0;
    }
    int src = spill_int_to_temp(edt, code, frame);
    push_object_address(edt, code, varPos, addressWord);
    emit_var_address(edt, code, src);
    emit_op(edt, code, QV_CODE_iload);
    emit_copy_to_address(edt, code, frame, cls, from);
    *pos = close;
    if (next)
        *next = 0;
    return 1;
}

int copy_construct_from_list(QVPP *edt, unsigned char *tokens, int open, int end, QV_BUFFER *code,
                             int *frame, int varPos, int classRecord)
{
    int cls = cls_class_of(edt, classRecord);
    int pos = open;
    return cls && copy_from_argument(edt, tokens, open, end, &pos, NULL, code, varPos, frame, 0, cls);
}

/* `T x(f())` with a temporary of class T (a call's result, `T(args)`): the
 * temporary becomes the object, as for `T x = f();`. 0 (nothing kept) when
 * the argument list is not one such temporary. */
static int move_temporary_argument(QVPP *edt, unsigned char *tokens, int open, int end, int *pos,
                                   unsigned char *next, QV_BUFFER *code, int varPos, int *frame,
                                   int addressWord, int cls)
{
    if (edt->nowr_warn >= 2)
        return 0;
    PROBE_MARK mark;
    take_probe_mark(edt, code, frame, &mark);
    QV_VAR_ATTR value;
    int close = 0, from = 0;
    int kind = compile_single_argument(edt, tokens, open, end, code, frame, 1, &value, &close, &from);
    int temporary = kind == QV_EXPIS_addr && value.varParapos == 0 && value.destroyVpos != 0 &&
                    from == cls;
    /* `T x(a)` with a conversion function of a's class that yields a T:
     * its result is such a temporary. */
    QV_VAR_ATTR target;
    memset(&target, 0, sizeof target);
    int converted = 0;
    if (!temporary && kind == QV_EXPIS_addr && from && from != cls) {
        target.varType = target.varBaseType = QV_var_head(edt, cls)->baseType;
        target.varStructpos = cls;
        target.varBaseSize = QV_get_SIZE_pos(edt, cls);
        converted = converts_to_class_by_function(edt, &value, &target);
    }
    undo_probe(edt, code, frame, &mark);
    if (!temporary && !converted)
        return 0;
    /* Once more with its own temporaries noted. */
    int valueStart = code->cnt;
    kind = compile_single_argument(edt, tokens, open, end, code, frame, 0, &value, &close, &from);
    if (converted && !convert_to_class_by_function(edt, frame, code, valueStart, &value, &kind, &target, 0))
        return 1;
    value.varState &= ~QV_VSTATE_has_despos;
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &value, code);
    push_object_address(edt, code, varPos, addressWord);
    emit_structstore_pop(edt, code, QV_get_SIZE_pos(edt, cls));
    *pos = close;
    if (next)
        *next = 0;
    return 1;
}

/* 1 for an object in static storage at a plain position. */
static int is_static_object(int varPos, int addressWord)
{
    return !addressWord && ((unsigned int)varPos & 0xE0000000u) == 0;
}

/* The end of the braced list opened at open; C2143 and 0 when its `}`
 * is missing (*pos then moves past what was read). */
static int braced_list_end(QVPP *edt, unsigned char *tokens, int *pos, int end, int open)
{
    int stop = decl_skip_balanced_group(edt, tokens, open, end);
    if (stop - open >= 2 && tokens[stop - 1] == '}')
        return stop;
    unsigned char c = 0;
    int at = stop - open >= 2 && stop <= end ? stop - 1 : decl_peek_token(edt, tokens, stop, end, &c);
    report_missing_before(edt, tokens, at, end, '}', LOC_BRACE_MISSING);
    *pos = stop;
    return 0;
}

int class_list_fills_members(QVPP *edt, int cls)
{
    if (!cls_record_ok(edt, cls) || !IS_PARA_STATE(edt, cls, QV_VSTATE_constructor))
        return 1;
    return IS_PARA_STATE(edt, cls, QV_VSTATE_noself_structor) &&
           !IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_base) &&
           QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) == 0;
}

/* `{...}` for an object (or array) that no constructor takes it for: the
 * list fills it member by member (elements with constructors constructed
 * from their values), the rest zeroed, then the table pointers set. */
static int fill_from_braces(QVPP *edt, unsigned char *tokens, int *pos, int end, int open,
                            unsigned char *next, QV_BUFFER *code, int varPos, int record, int cls,
                            int *frame, int addressWord, int elemSize, int count)
{
    if (!braced_list_end(edt, tokens, pos, end, open))
        return 0;
    /* A static object is reached by its position: its storage is zero
     * already, and its table pointers are static data that no code may
     * overwrite. Any other through code that pushes its address. */
    QV_BUFFER piece;
    memset(&piece, 0, sizeof piece);
    int isStatic = is_static_object(varPos, addressWord);
    if (!isStatic)
        push_object_address(edt, &piece, varPos, addressWord);
    int base = isStatic ? varPos : 0;
    QV_VAR_ATTR T;
    memset(&T, 0, sizeof T);
    int isArray = record > 0 && QV_var_head(edt, record)->type == QV_VAR_array;
    if (isArray) {
        QV_compile_parapos_to_pattr(edt, record, &T);
    } else {
        T.varType = T.varBaseType = cls_base_kind(edt, cls);
        T.varStructpos = cls;
        T.varBaseSize = QV_get_SIZE_pos(edt, cls);
    }
    int p = open + 1, run = 0, size = 0, endMax = 0;
    const unsigned char *at = isStatic ? NULL : (const unsigned char *)piece.buf;
    if (isArray)
        compile_array_initializer(edt, tokens, &p, end, code, &T, base, base, &run, 1, &size, 0, frame,
                                  at, piece.cnt, &endMax, INIT_LIST_BRACED, NULL, 0);
    else
        compile_struct_initializer(edt, tokens, &p, end, code, &T, base, base, &run, &size, 0, frame,
                                   at, piece.cnt, &endMax, 0, 1);
    free(piece.buf);
    if (QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) != 0 ||
        IS_PARA_STATE(edt, cls, QV_VSTATE_class_hasvir))
        set_table_pointers(edt, frame, code, cls, varPos, addressWord, elemSize, count);
    *pos = p;
    if (next)
        *next = 0;
    return cls;
}

/* 1 when the braces opened at open hold nothing. */
static int braces_are_empty(QVPP *edt, unsigned char *tokens, int open, int end)
{
    unsigned char c = 0;
    int line = edt->lineNo;
    decl_peek_token(edt, tokens, open + 1, end, &c);
    edt->lineNo = line;
    return c == '}';
}

static void object_target(QVPP *edt, int record, int cls, QV_VAR_ATTR *t);

/* `std::initializer_list<E> x = {a, b}`: the list's operand (an object
 * over a local array) is copied into the object. */
static int initialize_list_object(QVPP *edt, unsigned char *tokens, int open, int stop,
                                  QV_BUFFER *code, int varPos, int record, int *frame,
                                  int addressWord, int cls)
{
    QV_VAR_ATTR target;
    object_target(edt, record, cls, &target);
    QV_VAR_ATTR *savedTarget = edt->lambAttr;
    edt->lambAttr = &target;
    QV_VAR_ATTR value;
    memset(&value, 0, sizeof value);
    int p = open;
    int kind = compile_braced_list_object(edt, code, tokens, &p, stop, frame, &value,
                                          is_static_object(varPos, addressWord));
    edt->lambAttr = savedTarget;
    if (kind != QV_EXPIS_addr)
        return 0;
    load_lvalue(edt, &value, code);
    push_object_address(edt, code, varPos, addressWord);
    emit_structstore_pop(edt, code, QV_get_SIZE_pos(edt, cls));
    return cls;
}

unsigned char *wrap_initializer_list_argument(QVPP *edt, unsigned char *tokens, int open, int stop,
                                              int cls, int *length)
{
    if (open < 0 || open >= stop || tokens[open] != '{' || !cls ||
        !initializer_list_member(edt, cls, QV_KEYW_CONSTRUCTOR))
        return NULL;
    if (braces_are_empty(edt, tokens, open, stop) &&
        find_default_constructor(edt, special_member(edt, cls, QV_KEYW_CONSTRUCTOR)))
        return NULL;
    int line = edt->lineNo;
    int n = decl_skip_balanced_group(edt, tokens, open, stop) - open;
    edt->lineNo = line;
    if (n < 2)
        return NULL;
    unsigned char *list = (unsigned char *)calloc(1, (size_t)n + 2 + QV_PRECODE_TAIL);
    if (list == NULL) {
        QV_compile_err(1111, edt, LOC_LIST_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    list[0] = '(';
    memcpy(list + 1, tokens + open, (size_t)n);
    list[n + 1] = ')';
    *length = n + 2;
    return list;
}

/* `T x{args}`: the braced list as the constructor's argument list. A
 * non-empty list (an empty one too when T has no default constructor)
 * for a class with an initializer_list constructor is that constructor's
 * one argument; an initializer_list object takes the list itself. */
static int construct_from_braces(QVPP *edt, unsigned char *tokens, int *pos, int end, int open,
                                 unsigned char *next, QV_BUFFER *code, int varPos, int record,
                                 int *frame, int addressWord)
{
    int stop = braced_list_end(edt, tokens, pos, end, open);
    int n = stop - open;
    if (!stop)
        return 0;
    int cls = 0, elemSize = 0, count = 1;
    object_layout(edt, record, 0, 0, &cls, &elemSize, &count);
    int empty = braces_are_empty(edt, tokens, open, end);
    if (cls && !empty && is_initializer_list_class(edt, cls)) {
        int done = initialize_list_object(edt, tokens, open, stop, code, varPos, record, frame,
                                          addressWord, cls);
        *pos = stop;
        if (next)
            *next = 0;
        return done;
    }
    unsigned char *list = wrap_initializer_list_argument(edt, tokens, open, stop, cls, &n);
    if (list == NULL) {
        n = stop - open;
        list = (unsigned char *)calloc(1, (size_t)n + QV_PRECODE_TAIL);
        if (list == NULL) {
            QV_compile_err(1111, edt, LOC_LIST_MEMORY, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        memcpy(list, tokens + open, (size_t)n);
        list[0] = '(';
        list[n - 1] = ')';
    }
    int q = 0;
    unsigned char k = 0;
    int ctor = construct_object(edt, list, &q, n, &k, code, varPos, record, frame, addressWord, 0);
    free(list);
    *pos = stop;
    if (next)
        *next = 0;
    return ctor;
}

/* `T x({...})` that no constructor takes: the object is made from the list
 * as `T x{...}` would be (the implicit copy takes a temporary made so).
 * 0 when the one argument at open (the `(`) is no braced list. */
static int construct_from_braced_argument(QVPP *edt, unsigned char *tokens, int open, int end,
                                          int *pos, unsigned char *next, QV_BUFFER *code,
                                          int varPos, int record, int *frame, int addressWord,
                                          int *result)
{
    int line = edt->lineNo;
    unsigned char c = 0;
    int brace = sget_nextchar_fast(edt, tokens, open + 1, end, &c);
    if (brace >= end || c != '{') {
        edt->lineNo = line;
        return 0;
    }
    int after = decl_skip_balanced_group(edt, tokens, brace, end);
    int close = sget_nextchar_fast(edt, tokens, after, end, &c);
    edt->lineNo = line;
    if (close >= end || c != ')')
        return 0;
    int p = open + 1;
    unsigned char k = 0;
    *result = construct_object(edt, tokens, &p, close, &k, code, varPos, record, frame, addressWord, 0);
    *pos = close + 1;
    if (next)
        *next = 0;
    return 1;
}

int construct_object(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next,
                     QV_BUFFER *code, int varPos, int record, int *frame, int addressWord,
                     int extraArgBytes)
{
    (void)extraArgBytes;
    int cls = 0, elemSize = 0, count = 1;
    if (!object_layout(edt, record, 0, 0, &cls, &elemSize, &count))
        return 0;
    if (cls + VAR_BLANK_HEAD > edt->qv_stable_cnt - VAR_HEAD_SIZE)
        return 0;
    if (record > 0)
        SET_PARA_STATE(edt, record, QV_VSTATE_valued);
    int chain = special_member(edt, cls, QV_KEYW_CONSTRUCTOR);
    int hasTables = QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) != 0 ||
                    IS_PARA_STATE(edt, cls, QV_VSTATE_class_hasvir);
    if (hasTables && find_pure_slot(edt, cls)) {
        QV_compile_err(2259, edt, cls, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    // Without tokens (array elements, bases) the default constructor is called.
    unsigned char c = 0;
    int open = tokens && pos && *pos < end ? sget_nextchar_fast(edt, tokens, *pos, end, &c) : end;
    int withArgs = open < end && c == '(';
    if (open < end && c == '{') {
        if (count == 1 && chain && !class_list_fills_members(edt, cls))
            return construct_from_braces(edt, tokens, pos, end, open, next, code, varPos, record,
                                         frame, addressWord);
        return fill_from_braces(edt, tokens, pos, end, open, next, code, varPos, record, cls, frame,
                                addressWord, elemSize, count);
    }
    unsigned char inner = 0;
    int valueInit = withArgs && count == 1 &&
                    sget_nextchar_fast(edt, tokens, open + 1, end, &inner) < end && inner == ')';
    if (valueInit && (!chain || IS_PARA_STATE(edt, cls, QV_VSTATE_noself_structor)) &&
        !is_static_object(varPos, addressWord)) {
        /* T(): without a constructor of its own the object is zeroed
         * first */
        QV_BUFFER piece;
        memset(&piece, 0, sizeof piece);
        push_object_address(edt, &piece, varPos, addressWord);
        emit_object_zero_fill(edt, code, 0, elemSize, 0, (const unsigned char *)piece.buf, piece.cnt, 0);
        free(piece.buf);
    }
    if (!chain) {
        // No constructor: the object only needs its table pointers.
        if (valueInit) {
            set_table_pointers(edt, frame, code, cls, varPos, addressWord, elemSize, count);
            *pos = decl_skip_balanced_group(edt, tokens, open, end);
            if (next)
                *next = 0;
            return cls;
        }
        if (withArgs && count == 1 &&
            copy_from_argument(edt, tokens, open, end, pos, next, code, varPos, frame,
                               addressWord, cls))
            return cls;
        if (!hasTables)
            return 0;
        set_table_pointers(edt, frame, code, cls, varPos, addressWord, elemSize, count);
        return 1;
    }
    int line = edt->lineNo;
    int ctor;
    if (withArgs) {
        int cost = 0;
        ctor = resolve_overload(edt, tokens, (void *)(intptr_t)open, end, chain, '(',
                                OVL_MODE_SILENT, &cost, NULL, NULL, NULL, 0);
    } else {
        ctor = find_default_constructor(edt, chain);
    }
    if (ctor <= 0 && withArgs && count == 1 &&
        (copy_from_argument(edt, tokens, open, end, pos, next, code, varPos, frame, addressWord,
                            cls) ||
         move_temporary_argument(edt, tokens, open, end, pos, next, code, varPos, frame,
                                 addressWord, cls)))
        return cls;
    /* a braced list for the copy constructor: the object is made from the
     * list in place (the copy elided, as g++ does) */
    int braced = 0;
    if (ctor > 0 && withArgs && count == 1 && ctor == find_copy_constructor(edt, cls) &&
        construct_from_braced_argument(edt, tokens, open, end, pos, next, code, varPos, record,
                                       frame, addressWord, &braced))
        return braced;
    if (ctor > 0 && withArgs && count == 1 && ctor == find_copy_constructor(edt, cls) &&
        move_temporary_argument(edt, tokens, open, end, pos, next, code, varPos, frame,
                                addressWord, cls))
        return ctor;
    if (ctor <= 0 && withArgs && count == 1 &&
        construct_from_braced_argument(edt, tokens, open, end, pos, next, code, varPos, record,
                                       frame, addressWord, &ctor))
        return ctor;
    if (ctor <= 0) {
        int saved = edt->lineNo;
        edt->lineNo = line;
        QV_compile_err(2512, edt, cls, chain, LOC_NO_DEFAULT, 0, QV_LINE_ERR);
        edt->lineNo = saved;
        return 0;
    }
    check_constructor_access(edt, ctor, cls);
    SET_PARA_STATE(edt, ctor, QV_VSTATE_referenced);

    if (hasTables)
        set_table_pointers(edt, frame, code, cls, varPos, addressWord, elemSize, count);

    int pointerSlot = 0, counterSlot = 0, loopStart = 0;
    if (count >= 2) {
        push_object_address(edt, code, varPos, addressWord);
        emit_array_loop_head(edt, frame, code, &pointerSlot, &counterSlot, &loopStart, count);
    }
    int cbCount = -1, cbIndex = 0, cbConv = 0;
    unsigned char after = 0;
    int q = withArgs ? open : 0;
    int argSize = compile_call_arguments(edt, withArgs ? tokens : NULL, &q, withArgs ? end : 0,
                                         frame, code, ctor, &after, 0, &cbCount, &cbIndex, &cbConv,
                                         NULL, 0);
    if (withArgs) {
        *pos = q;
        if (next)
            *next = after;
    }
    if (count >= 2) {
        emit_var_address(edt, code, pointerSlot);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_popecx);
    } else {
        object_to_register(edt, code, varPos, addressWord);
    }
    pass_this_argument(edt, ctor, code);
    emit_call(edt, code, argSize, -1, 0, 0, NULL, ctor, 0);
    if (count >= 2)
        emit_array_loop_tail(edt, code, pointerSlot, counterSlot, elemSize, loopStart);
    return ctor;
}

/* A value attribute of the object's class (record's type when known). */
static void object_target(QVPP *edt, int record, int cls, QV_VAR_ATTR *t)
{
    memset(t, 0, sizeof *t);
    if (record > 0) {
        QV_compile_parapos_to_pattr(edt, record, t);
        t->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (t->varStars == 0 && t->varType != QV_VAR_array) {
            t->varParapos = 0;
            return;
        }
        memset(t, 0, sizeof *t);
    }
    t->varType = t->varBaseType = QV_var_head(edt, cls)->baseType;
    t->varStructpos = cls;
    t->varBaseSize = QV_get_SIZE_pos(edt, cls);
}

/* initialize_object_from_expression for an object at varPos, or at the
 * address held in addressWord plus varPos. */
static void initialize_object_at(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                 QV_BUFFER *code, int *frame, unsigned char *next, int varPos,
                                 int addressWord, int record)
{
    int cls = 0, elemSize = 0, count = 1;
    if (!object_layout(edt, record, 0, 0, &cls, &elemSize, &count)) {
        if (next)
            *next = 0;
        return;
    }
    unsigned char c = 0;
    int open = sget_nextchar_fast(edt, tokens, *pos, end, &c);
    if (open < end && c == '{') {
        /* `T x = {args}`: the list gives the constructor's arguments, or
         * fills a class that has no constructor taking it */
        if (count == 1 && !class_list_fills_members(edt, cls))
            construct_from_braces(edt, tokens, pos, end, open, next, code, varPos, record, frame,
                                  addressWord);
        else
            fill_from_braces(edt, tokens, pos, end, open, next, code, varPos, record, cls, frame,
                             addressWord, elemSize, count);
        return;
    }
    int start = *pos;
    int line = edt->lineNo;
    PROBE_MARK mark;
    take_probe_mark(edt, code, frame, &mark);
    int nowr = edt->nowr_warn;
    QV_VAR_ATTR value;
    memset(&value, 0, sizeof value);
    unsigned char after = 0;
    edt->nowr_warn = 2;
    DEFER_MARK probeDefer;
    take_defer_mark(edt, code, &probeDefer);
    int kind = compile_assign_expression(edt, code, tokens, pos, end, frame, &value, &after, 0);
    flush_deferred_code(edt, code, &probeDefer, 0);
    edt->nowr_warn = nowr;
    int valueClass = value.varStars == 0 && cls_is_class_kind(value.varType)
                         ? cls_class_of(edt, value.varStructpos) : 0;
    int derived = valueClass && valueClass != cls && has_base_path(edt, valueClass, cls, NULL);
    int byCopy = (valueClass == cls || derived) && !find_copy_constructor(edt, cls);
    int moved = valueClass == cls && kind == QV_EXPIS_addr && value.varParapos == 0 &&
                value.destroyVpos != 0 && nowr < 2;
    if (nowr < 2 && (moved || (byCopy && valueClass == cls))) {
        /* Compiled again as it counts: the silent probe gave its temporaries
         * no destructor rows and hid its diagnostics. A temporary of the
         * class (a call's result, `T(args)`) becomes the object itself: its
         * bytes move in, and it is not destroyed. */
        undo_probe(edt, code, frame, &mark);
        *pos = start;
        memset(&value, 0, sizeof value);
        DEFER_MARK defer;
        take_defer_mark(edt, code, &defer);
        kind = compile_assign_expression(edt, code, tokens, pos, end, frame, &value, &after, 0);
        flush_deferred_code(edt, code, &defer, 0);
        if (moved)
            value.varState &= ~QV_VSTATE_has_despos;
    }
    if (nowr < 2 && valueClass && valueClass != cls && !derived && kind == QV_EXPIS_addr) {
        /* `T x = a` with a conversion function of a's class that yields a
         * T: its result becomes the object, as a temporary of T does. */
        QV_VAR_ATTR target;
        object_target(edt, record, cls, &target);
        if (converts_to_class_by_function(edt, &value, &target)) {
            undo_probe(edt, code, frame, &mark);
            *pos = start;
            memset(&value, 0, sizeof value);
            DEFER_MARK defer;
            take_defer_mark(edt, code, &defer);
            int valueStart = code->cnt;
            kind = compile_assign_expression(edt, code, tokens, pos, end, frame, &value, &after, 0);
            flush_deferred_code(edt, code, &defer, 0);
            moved = convert_to_class_by_function(edt, frame, code, valueStart, &value, &kind, &target, 0);
        }
    }
    /* a loaded object (a cast to the class) is copied from its address */
    if (!moved && byCopy && kind == QV_EXPIS_val && code->cnt >= ICODE_SIZE &&
        (unsigned char)code->buf[code->cnt - ICODE_SIZE] == QV_CODE_structload &&
        class_copy_needs_code(edt, cls, valueClass)) {
        code->cnt -= ICODE_SIZE;
        kind = QV_EXPIS_addr;
    }
    int copied = !moved && byCopy && kind == QV_EXPIS_addr && class_copy_needs_code(edt, cls, valueClass);
    if (copied || moved || (valueClass == cls && !find_copy_constructor(edt, cls))) {
        if (record > 0)
            SET_PARA_STATE(edt, record, QV_VSTATE_valued);
        if (copied) {
            /* Members or bases with copy constructors, or table pointers
             * that a derived object's bytes would overwrite. */
            int src = spill_int_to_temp(edt, code, frame);
            push_object_address(edt, code, varPos, addressWord);
            emit_var_address(edt, code, src);
            emit_op(edt, code, QV_CODE_iload);
            emit_copy_to_address(edt, code, frame, cls, valueClass);
        } else {
            if (kind == QV_EXPIS_addr)
                load_lvalue(edt, &value, code);
            push_object_address(edt, code, varPos, addressWord);
            emit_structstore_pop(edt, code, QV_get_SIZE_pos(edt, cls));
        }
        if (next)
            *next = after;
        return;
    }
    /* The expression becomes the constructor's argument text: "(" expr ")";
     * the probe's code goes, deferred code included. */
    int stop = *pos;
    undo_probe(edt, code, frame, &mark);
    if (kind != QV_EXPIS_noval && record > 0 && valueClass != cls && !derived &&
        !find_converting_constructor(edt, cls, &value)) {
        /* No constructor (explicit ones aside) takes the value: the store
         * is reported once, as any store that cannot be made, unless the
         * expression has a diagnostic of its own (the probe was silent). */
        int errors = edt->lineErr;
        *pos = start;
        edt->lineNo = line;
        QV_VAR_ATTR again;
        memset(&again, 0, sizeof again);
        compile_assign_expression(edt, code, tokens, pos, end, frame, &again, &after, 0);
        undo_probe(edt, code, frame, &mark);
        *pos = stop;
        if (edt->lineErr == errors) {
            QV_VAR_ATTR t;
            QV_compile_parapos_to_pattr(edt, record, &t);
            check_implicit_conversion(edt, NULL, &t, &value, QV_EXPIS_addr, kind);
        }
        if (next)
            *next = after;
        return;
    }
    *pos = start;
    int n = stop - start;
    unsigned char *list = (unsigned char *)calloc(1, (size_t)n + 2 + QV_PRECODE_TAIL);
    if (list == NULL) {
        QV_compile_err(1111, edt, LOC_LIST_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    list[0] = '(';
    memcpy(list + 1, tokens + start, (size_t)n);
    list[n + 1] = ')';
    int q = 0;
    unsigned char k = 0;
    /* Copy-initialisation: explicit constructors take no part. */
    edt->explicit_flag++;
    int ctor = construct_object(edt, list, &q, n + 2, &k, code, varPos, record, frame, addressWord,
                                0);
    edt->explicit_flag--;
    free(list);
    if (ctor) {
        *pos = stop;
        if (next)
            *next = after;
    } else if (valueClass && !has_base_path(edt, valueClass, cls, NULL)) {
        *pos = start;
        edt->lineNo = line;
        if (next)
            *next = 0;
    } else {
        *pos = stop;
        if (next)
            *next = after;
    }
}

void initialize_object_from_expression(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                       QV_BUFFER *code, int *frame, unsigned char *next,
                                       int varPos, int record, QV_VAR_ATTR *target)
{
    (void)target;
    initialize_object_at(edt, tokens, pos, end, code, frame, next, varPos, 0, record);
}

int construct_braced_temporary(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                               int *frame, int cls, QV_VAR_ATTR *attr)
{
    int size = QV_get_SIZE_pos(edt, cls);
    int slot = alloc_local_temp(edt, frame, size > 0 ? size : 4);
    /* A record of the class stands for the temporary. */
    int temp = QV_compile_create_variable(edt, QV_KEYW_ClassVar, edt->lineNo, 0, 0);
    if (temp) {
        VAR_HEAD *h = QV_var_head(edt, temp);
        h->type = h->baseType = (unsigned char)cls_base_kind(edt, cls);
        h->size = size;
        h->structPos = cls;
        h->value = slot;
        unsigned char next = 0;
        construct_object(edt, tokens, pos, end, &next, code, slot, temp, frame, 0, 0);
        if (temp + THIS_ITEM_LEN(edt, temp) == edt->qv_stable_cnt)
            edt->qv_stable_cnt = temp;
    }
    return push_class_temporary(edt, code, attr, cls_base_kind(edt, cls), cls, size, slot);
}

int push_class_temporary(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int kind, int cls, int size,
                         int slot)
{
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = (unsigned char)kind;
    attr->varStructpos = cls;
    attr->varBaseSize = size;
    attr->destroyVpos = slot;
    if (!edt->nowr_warn)
        attr->varState |= QV_VSTATE_has_despos;
    emit_var_address(edt, code, slot);
    if (QV_is_value_arg((unsigned int)slot))
        emit_op(edt, code, QV_CODE_iload);
    attr->exp_type = QV_EXPIS_addr;
    return QV_EXPIS_addr;
}

int construct_element_at(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                         int *frame, int addressWord, int classRecord)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls)
        return 0;
    /* A record of the element's type stands for the object. */
    int temp = QV_compile_create_variable(edt, QV_KEYW_ClassVar, edt->lineNo, 0, 0);
    if (!temp)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, temp);
    h->type = h->baseType = (unsigned char)cls_base_kind(edt, cls);
    h->size = QV_get_SIZE_pos(edt, cls);
    h->structPos = cls;
    h->value = 0;
    unsigned char next = 0;
    int done = 1;
    if (tokens && pos)
        initialize_object_at(edt, tokens, pos, end, code, frame, &next, 0, addressWord, temp);
    else
        done = construct_object(edt, NULL, NULL, 0, &next, code, 0, temp, frame, addressWord, 0) != 0;
    if (temp + THIS_ITEM_LEN(edt, temp) == edt->qv_stable_cnt)
        edt->qv_stable_cnt = temp;
    return done;
}

int allocate_object_storage(QVPP *edt, int *frame, QV_VAR_ATTR *type, QV_BUFFER *code,
                            int isStatic)
{
    int align = 4;
    int size = type_size_align(edt, type, 0, &align);
    if (size <= 0)
        size = 4;
    int at;
    if (isStatic) {
        at = edt->qv_vapstatic;
        edt->qv_vapstatic += size;
        add_global_var_row(edt, at, size, 0, -1, 0);
    } else {
        at = alloc_local_temp(edt, frame, size);
    }
    emit_var_address(edt, code, at);
    return at;
}

void emit_array_loop_head(QVPP *edt, int *frame, QV_BUFFER *code, int *pointerSlot,
                          int *counterSlot, int *loopStart, int count)
{
    *pointerSlot = spill_int_to_temp(edt, code, frame);
    emit_op_int(edt, code, QV_CODE_ipush, count);
    *counterSlot = spill_int_to_temp(edt, code, frame);
    *loopStart = code->cnt;
    emit_var_address(edt, code, *pointerSlot);
    emit_op(edt, code, QV_CODE_iload);
    emit_op(edt, code, QV_CODE_popecx);
}

void emit_array_loop_tail(QVPP *edt, QV_BUFFER *code, int pointerSlot, int counterSlot, int step,
                          int loopStart)
{
    emit_var_address(edt, code, pointerSlot);
    emit_op(edt, code, QV_CODE_iload);
    emit_add_constant(edt, code, step);
    emit_store_int_to_var(edt, code, pointerSlot);
    emit_var_address(edt, code, counterSlot);
    unsigned char dec[3] = { QV_CODE_dec, QV_VAR_int, QV_CODE_dec };
    emit_code_bytes(edt, code, dec, 3);
    emit_var_address(edt, code, counterSlot);
    emit_op(edt, code, QV_CODE_iload);
    emit_test_nonzero(edt, code);
    int disp = emit_op_int(edt, code, QV_CODE_je, 0);
    if (disp > 0)
        patch_jump(code, disp, loopStart);
}

int add_destructor_call(QVPP *edt, int classTypedef, QV_BUFFER *list, int varPos, int record,
                        int state, int append)
{
    int cls = 0, elemSize = 0, count = 1;
    if (!list || !object_layout(edt, record, classTypedef, state == DESTRUCT_ARRAY_RECORD, &cls,
                                &elemSize, &count))
        return 0;
    int dtor = special_member(edt, cls, QV_KEYW_DESTRUCTOR);
    if (!dtor)
        return 0;
    int row = (int)sizeof(DESTRUCTOR_ROW);
    if (list->cnt + row > list->len) {
        int grow = list->len / 2 > DESTRUCTOR_LIST_STEP ? list->len / 2 : DESTRUCTOR_LIST_STEP;
        char *p = (char *)realloc(list->buf, (size_t)list->len + (size_t)grow);
        if (p == NULL) {
            QV_compile_err(1111, edt, LOC_LIST_MEMORY, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        list->buf = p;
        list->len += grow;
    }
    DESTRUCTOR_ROW r;
    r.state = state;
    r.position = varPos;
    r.posFile = (unsigned short)edt->qv_headCurrentNo;
    r.posLine = (unsigned short)edt->lineNo;
    r.destructor = dtor;
    r.count = count;
    r.elemSize = elemSize;
    if (append) {
        memcpy(list->buf + list->cnt, &r, sizeof r);
    } else {
        memmove(list->buf + row, list->buf, (size_t)list->cnt);
        memcpy(list->buf, &r, sizeof r);
    }
    list->cnt += row;
    if (list == &edt->globalDestructormem)
        note_function_reference(edt, dtor);
    return 1;
}

void emit_destructor_call(QVPP *edt, QV_BUFFER *code, int destructor)
{
    if (!cls_record_ok(edt, destructor))
        return;
    SET_PARA_STATE(edt, destructor, QV_VSTATE_referenced);
    int argSize = 0;
    if (takes_this_on_stack(edt, destructor)) {
        pass_this_argument(edt, destructor, code);
        argSize = 4;
    }
    emit_call(edt, code, argSize, -1, 0, 0, NULL, destructor, 0);
}

/* One row's destructor calls. */
static void emit_destructor_row(QVPP *edt, int *frame, QV_BUFFER *code, const DESTRUCTOR_ROW *r,
                                int throughRegister)
{
    int guardJump = -1;
    if (r->state >= 0) {
        emit_op_int(edt, code, QV_CODE_globalpush, r->state);
        emit_op(edt, code, QV_CODE_iload);
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_op(edt, code, QV_CODE_icmpeq);
        guardJump = emit_op_int(edt, code, QV_CODE_je, 0);
    }
    if (throughRegister) {
        emit_addecx(edt, code, r->position);
        emit_op(edt, code, QV_CODE_argbin);
        emit_destructor_call(edt, code, r->destructor);
    } else if (r->count < 2) {
        emit_op(edt, code, QV_CODE_argbin);
        emit_var_address(edt, code, r->position);
        if (r->state == DESTRUCT_THROUGH_WORD)
            emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_popecx);
        emit_destructor_call(edt, code, r->destructor);
    } else {
        emit_var_address(edt, code, r->position);
        if (r->state == DESTRUCT_THROUGH_WORD)
            emit_op(edt, code, QV_CODE_iload);
        emit_add_constant(edt, code, (r->count - 1) * r->elemSize);
        int pointerSlot = 0, counterSlot = 0, loopStart = 0;
        emit_array_loop_head(edt, frame, code, &pointerSlot, &counterSlot, &loopStart, r->count);
        emit_op(edt, code, QV_CODE_argbin);
        emit_destructor_call(edt, code, r->destructor);
        emit_array_loop_tail(edt, code, pointerSlot, counterSlot, -r->elemSize, loopStart);
    }
    if (guardJump > 0)
        patch_jump(code, guardJump, code->cnt);
}

void emit_destructor_list(QVPP *edt, int *frame, QV_BUFFER *code, QV_BUFFER *list,
                          int throughRegister)
{
    if (!list || list->cnt <= 0)
        return;
    int file = edt->qv_headCurrentNo, line = edt->lineNo;
    int rows = list->cnt / (int)sizeof(DESTRUCTOR_ROW);
    for (int i = 0; i < rows; i++) {
        DESTRUCTOR_ROW r;
        memcpy(&r, list->buf + i * (int)sizeof r, sizeof r);
        edt->qv_headCurrentNo = r.posFile;
        edt->lineNo = r.posLine;
        emit_destructor_row(edt, frame, code, &r, throughRegister);
    }
    edt->qv_headCurrentNo = file;
    edt->lineNo = line;
}

void emit_temporary_destructors(QVPP *edt, int *frame, QV_BUFFER *code, int mark)
{
    QV_BUFFER *list = &edt->localDestructormem;
    if (mark < 0 || list->cnt <= mark)
        return;
    int newer = list->cnt - mark;
    QV_BUFFER view;
    view.buf = list->buf;
    view.cnt = newer;
    view.len = newer;
    emit_destructor_list(edt, frame, code, &view, 0);
    list = &edt->localDestructormem;
    memmove(list->buf, list->buf + newer, (size_t)mark);
    list->cnt = mark;
}
