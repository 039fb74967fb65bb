/* operand_names.cpp - names as operands: lookup, using-declarations,
 * qualified names through namespaces and classes, undeclared names, and the
 * code by record kind (named constants, typedefs, variables, functions).
 *
 * A name becomes: a constant (enumerators, named constants), a type
 * operand (typedefs; operand_keywords.cpp continues it), the address of a
 * variable (QV_EXPIS_addr, by its address class), or the push of a
 * function (QV_EXPIS_val) for the call step. A member function named
 * without object inside a member function records its class in the operand
 * state, so that the call step passes `this`.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/class/class.h"
#include "compiler/class/templates.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// A record reference is an offset into the symbol table. Zero and negative offsets mean no record,
// and the whole record head must lie below the current count. Since the test uses the live count,
// a reference can stop being valid when qv_stable_cnt is lowered.
static int record_valid(QVPP *edt, int rec)
{
    return rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

// Reads the kind byte without any range check, so the caller has to establish record_valid (or a
// nonzero lookup result) first.
static int record_kind(QVPP *edt, int rec)
{
    return QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char);
}

/* An operand whose error is reported: kind none, later steps pass over it. */
static int unusable_name(QV_VAR_ATTR *attr)
{
    // Zeroing drops any class, array or record reference left from the failed name. The caller
    // sees an ordinary value kind, so it need not handle a separate error code.
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_none;
    return QV_EXPIS_val;
}

/* 1 when the function being compiled is a member function of cls or of a
 * class derived from it. */
static int inside_member_of(QVPP *edt, int cls)
{
    // func_class_Parapos is 0 outside member functions, which makes the answer 0 there. The class
    // itself is compared first, since it is not its own base.
    int own = edt->func_class_Parapos;
    return own && cls && (own == cls || has_base_path(edt, own, cls, NULL));
}

// Tells whether `this` is absent although a class is current. It needs both a current class and a
// valid record of the function, so it is 0 in free functions too; callers combine it with
// inside_member_of to tell these cases apart.
static int compiling_static_member(QVPP *edt)
{
    int f = edt->compiling_funcParapos;
    return edt->func_class_Parapos && record_valid(edt, f) && IS_PARA_STATE(edt, f, QV_VSTATE_static);
}

/* ------------------------------------------------------------------------
 * Variables
 */
static int compile_variable_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                 int end, int *frame, QV_VAR_ATTR *attr, int rec, int varpos)
{
    // Marked before any of the early returns below, so a variable whose value is folded to a
    // constant still counts as referenced.
    SET_PARA_STATE(edt, rec, QV_VSTATE_referenced);
    int memberClass = QV_Get_STRUCT_parent(edt, rec);
    // Only members with a private or protected bit need the access check. Variables outside a
    // class have no parent and skip it.
    if (memberClass > 0 && (GET_PARA_STATE(edt, rec) & (QV_VSTATE_private | QV_VSTATE_protected)))
        check_member_access(edt, rec, memberClass, 102);
    QV_compile_parapos_to_pattr(edt, rec, attr);
    unsigned char c;
    int q = peek_token(tokens, *pos, end, &c);
    // A single `=` is wanted here; `p == <...` must stay a comparison. The look-ahead uses
    // peek_token, which has no compiler state to change, so nothing has to be undone when the test
    // fails.
    if (c == '=' && !chars_at(tokens, q, end, '=', '=')) {
        unsigned char c2;
        int lq = peek_token(tokens, q + 1, end, &c2);
        // Only a pointer to void, to a function or to a class type can take a module. For any
        // other variable the `<` is left for the normal parser to deal with.
        if (c2 == '<' && attr->varStars > 0 &&
            (attr->varBaseType == QV_VAR_void || attr->varBaseType == QV_VAR_func ||
             (attr->varBaseType >= QV_VAR_struct && attr->varBaseType <= QV_VAR_class))) {
            // p = <module>: the load, then the store into p.
            (void)lq;
            // The same step as the peek above, now made with next_token because the text is really
            // consumed. The load has to come first: its value must already be on the stack when
            // the address of p is pushed and the store is emitted.
            int lp = next_token(edt, tokens, q + 1, end, &c2);
            compile_module_load(edt, tokens, &lp, end, code);
            emit_var_address(edt, code, varpos);
            emit_op(edt, code, QV_CODE_istore);
            SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
            *pos = lp;
            return QV_EXPIS_addr;
        }
    }
    // The constant is tried on a copy of the attributes. When the variable turns out to have no
    // constant value, attr still describes the variable itself and the address paths below can use
    // it. With elementptr_flag set, the variable must keep its address, so no folding is tried.
    if (!edt->elementptr_flag) {
        QV_VAR_ATTR value = *attr;
        int k = 0;
        if (compile_named_constant_value(edt, code, &value, rec, frame, code->cnt, &k)) {
            *attr = value;
            return k;
        }
    }
    // The variable has no address yet, so the code refers to it through its definition position
    // instead. Values of the class-relative kind are excluded, because they are offsets that need
    // an object.
    if (GET_PARA_VALUE(edt, rec) == QV_VAR_NOT_DEFINED && !QV_is_value_class((unsigned int)varpos)) {
        emit_op_int(edt, code, QV_CODE_globalpush, QV_compile_get_defpos(edt, rec));
        return QV_EXPIS_addr;
    }
    int own = edt->func_class_Parapos;
    // A class-relative value normally belongs to a member. Without a parent class, and inside a
    // lambda's function, it is an offset into the closure, so this test must come before the paths
    // that go through `this`.
    if (QV_is_value_class((unsigned int)varpos) && memberClass <= 0 &&
        edt->compiling_funcParapos > 0 &&
        (GET_PARA_STATE(edt, edt->compiling_funcParapos) & QV_VSTATE_lamb_func)) {
        // A capture of the lambda being compiled: an item of its closure.
        emit_closure_address(edt, code, varpos);
        return QV_EXPIS_addr;
    }
    if (QV_is_value_class((unsigned int)varpos) && memberClass > 0 && current_object_is_const(edt))
        mark_const_object_member(edt, attr, rec);
    if (QV_is_value_class((unsigned int)varpos) && own) {
        // A member of a virtual base of the member function's class.
        int cls = QV_Get_STRUCT_parent(edt, rec);
        // The search is made only when the member comes from another class than the current one.
        // An index of 0 means that no virtual base is involved, and the plain address at the end
        // serves.
        int index = cls && cls != own ? find_virtual_base_index(edt, own, cls) : 0;
        if (index) {
            emit_virtual_base_adjust(edt, own, code, index, cls, NULL);
            // The adjustment yields the start of the virtual base, whose place depends on the
            // complete object; the member's own offset inside that base is then added.
            emit_add_constant(edt, code, GET_PARA_VALUE(edt, rec));
            return QV_EXPIS_addr;
        }
    }
    emit_var_address(edt, code, varpos);
    return QV_EXPIS_addr;
}

/* ------------------------------------------------------------------------
 * Functions
 */
/* 1 when the overload chain at rec holds a function template. */
static int chain_has_template(QVPP *edt, int rec)
{
    // Follows the links from overload to overload. A link of 0 fails record_valid and ends the
    // walk, a record linked to itself ends it too, and the guard bounds a longer cycle.
    for (int guard = 0; record_valid(edt, rec) && guard < 100000; guard++) {
        if (record_kind(edt, rec) == QV_VAR_template)
            return 1;
        int next = QV_get_Func_Last_pos(edt, rec);
        if (next == rec)
            break;
        rec = next;
    }
    return 0;
}

// Finds the `(` of a call that follows closing parentheses. For `(f)(1)` with q on the `)`, one
// step is made and the position of the next `(` is returned. If q already stands on a `(`, r
// equals q and the result is 0, as it is when no call follows. At most 64 closing parentheses are
// passed.
int call_behind_parens(unsigned char *tokens, int q, int end)
{
    unsigned char c = 0;
    int r = peek_token(tokens, q, end, &c);
    for (int k = 0; k < 64 && c == ')'; k++)
        r = peek_token(tokens, r + 1, end, &c);
    return c == '(' && r > q ? r : 0;
}

// Works in three stages: explicit template arguments without a call, then the choice of an
// overload, then the push of the chosen function. From the second stage on, rec and varpos may
// describe another record than the one the caller looked up.
static int compile_function_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                 int end, QV_VAR_ATTR *attr, OPERAND_STATE *st, int rec, int varpos)
{
    unsigned char c;
    int q = peek_token(tokens, *pos, end, &c);
    int kind = record_kind(edt, rec);
    /* `f << x` and `f <= g` open no template argument list. */
    if (c == '<' && q + 1 < end && (tokens[q + 1] == '<' || tokens[q + 1] == '='))
        c = 0;
    // Without a template in the chain, `f < x` is a comparison. Clearing c makes all the later
    // tests treat the function as if no list followed.
    if (c == '<' && !chain_has_template(edt, rec))
        c = 0;
    if (c == '<') {
        /* name<args> without a call is the address of an instance, which
         * the initialization or assignment chooses for its target. */
        int r = *pos;
        // Skipping the list can advance the line number, but this is only a look ahead: the list
        // is read again from *pos later. The line is put back so that its lines are not counted
        // twice.
        int line = edt->lineNo;
        skip_template_argument_list(edt, tokens, &r, end);
        unsigned char after = 0;
        peek_token(tokens, r, end, &after);
        edt->lineNo = line;
        if (after != '(') {
            /* The instance is chosen here for a function-pointer type the
             * context asks for, or when the arguments leave no choice. */
            QV_VAR_ATTR target, *wanted = NULL;
            // The wanted type is built as a pointer, one star deep, to the function type in
            // reload_func_pos. Without such a record, wanted stays NULL and the arguments alone
            // must decide.
            if (record_valid(edt, edt->reload_func_pos)) {
                memset(&target, 0, sizeof target);
                target.varType = QV_VAR_address;
                target.varBaseType = QV_VAR_func;
                target.varStars = 1;
                target.varArypos = edt->reload_func_pos;
                wanted = &target;
            }
            int start = code->cnt;
            QV_VAR_ATTR chainAttr;
            memset(&chainAttr, 0, sizeof chainAttr);
            chainAttr.varParapos = rec;
            int at = *pos;
            unsigned char n2 = 0;
            compile_template_function_address(edt, tokens, &at, end, code, wanted, &chainAttr,
                                              QV_EXPIS_addr, &n2);
            // Success is judged by whether code was emitted, not by a return value. Only then are
            // the attributes and the position behind the list taken over.
            if (code->cnt > start) {
                *attr = chainAttr;
                *pos = at;
                return QV_EXPIS_val;
            }
            // No instance was chosen yet. The operand stays an unresolved template with its record
            // in varParapos, and *pos still stands before the `<`, so that a later step can read
            // the list once the target is known.
            memset(attr, 0, sizeof *attr);
            attr->varParapos = rec;
            attr->varType = QV_VAR_template;
            attr->varBaseType = QV_VAR_func;
            attr->varState = QV_VSTATE_function;
            attr->exp_type = QV_EXPIS_val;
            return QV_EXPIS_val;
        }
    }
    // A lone function needs no choice and goes straight to the push below, where rec and varpos
    // are still the caller's. Templates, using-declarations, linked overloads and explicit lists
    // go through the resolution.
    if (kind == QV_VAR_template || kind == QV_VAR_using || QV_get_Func_Last_pos(edt, rec) != 0 ||
        c == '<') {
        int nowr = edt->nowr_warn;
        int errs = edt->lineErr;
        // The raised nowr_warn covers the resolution only. It is restored directly afterwards,
        // because the tests below decide by the caller's value whether to report and whether this
        // is a dry run.
        if (c == '<' && edt->class_init_flag == 1)
            edt->nowr_warn = 1;
        int chosen = resolve_overload(edt, tokens, (void *)(intptr_t)q, end, rec, c,
                                      c == '(' || c == '<' ? OVL_MODE_CALL : OVL_MODE_ADDRESS, NULL,
                                      NULL, NULL, NULL, 0);
        edt->nowr_warn = nowr;
        // The second attempt is made only when the first chose nothing and reported nothing;
        // otherwise one mistake would give two errors. The argument list behind the parentheses
        // now supplies the types for the choice.
        int callAt = c == ')' && !record_valid(edt, chosen) ? call_behind_parens(tokens, q, end) : 0;
        if (callAt && edt->lineErr == errs) {
            /* `(f)(args)`: the call behind the parentheses chooses. */
            chosen = resolve_overload(edt, tokens, (void *)(intptr_t)callAt, end, rec, '(', OVL_MODE_CALL,
                                      NULL, NULL, NULL, NULL, 0);
        }
        if (c == '<' && record_valid(edt, chosen)) {
            /* The call step reads the arguments behind the list. */
            int r = *pos;
            skip_template_argument_list(edt, tokens, &r, end);
            *pos = r;
        }
        // The dry run over a call's arguments names the function itself: the
        // call's candidates try its overloads for their parameters.
        if (!record_valid(edt, chosen) && c != '(' && c != '<' && edt->nowr_warn >= 2 &&
            kind != QV_VAR_template && kind != QV_VAR_using)
            chosen = rec;
        if (!record_valid(edt, chosen)) {
            // Nothing chosen is an error, reported here when the resolution
            // did not report it.
            if (edt->lineErr == errs && !edt->nowr_warn)
                QV_compile_err(2244, edt, rec, 43, 0, 0, QV_LINE_ERR);
            if (c == '<') {
                // The explicit arguments and the call that was refused.
                int r = *pos;
                skip_template_argument_list(edt, tokens, &r, end);
                unsigned char after = 0;
                int line = edt->lineNo;
                int open = peek_token(tokens, r, end, &after);
                edt->lineNo = line;
                if (after == '(') {
                    (void)next_token(edt, tokens, r, end, &after);
                    // For `f<int>(a, b)` the position is moved behind the opening parenthesis and
                    // then over the arguments, so that the parser does not go on in the middle of
                    // the refused call. Without a `(`, only the list is passed.
                    r = open + 1;
                    QV_compile_skip_source_code(edt, tokens, &r, end, 3, NULL);
                }
                *pos = r;
            } else if (c == '(') {
                // The argument list of the call that was refused.
                int r = q + 1;
                QV_compile_skip_source_code(edt, tokens, &r, end, 3, NULL);
                *pos = r;
            }
            // The operand's value is an int 0, so that nothing more is
            // reported for it.
            memset(attr, 0, sizeof *attr);
            // This kind is a local of its own, filled by emit_zero_constant, and hides the record
            // kind of the same name outside the block.
            int kind = QV_EXPIS_const;
            emit_zero_constant(edt, code, attr, &kind);
            return kind;
        }
        // The value has to be read again, since varpos still belongs to the record that lookup
        // found, not to the chosen overload.
        rec = chosen;
        varpos = GET_PARA_VALUE(edt, rec);
    }
    // State, class and access are taken from the chosen record. With overloads of different
    // access, only the one really used is checked, which is why the callers leave functions out of
    // their own access checks.
    unsigned int state = GET_PARA_STATE(edt, rec);
    int cls = QV_Get_STRUCT_parent(edt, rec);
    if (cls > 0)
        check_member_access(edt, rec, cls, 102);
    SET_PARA_STATE(edt, rec, QV_VSTATE_referenced);
    QV_compile_parapos_to_pattr(edt, rec, attr);
    // A non-static member needs an object. Inside its class or a derived one the call step gets it
    // through thisClass, except in a static member, where that is an error. Elsewhere the error is
    // given for qualified names only, and decltype is exempt because it uses just the type.
    if (cls > 0 && !(state & QV_VSTATE_static)) {
        if (inside_member_of(edt, cls)) {
            if (compiling_static_member(edt))
                QV_compile_err(2352, edt, rec, 222, 0, 0, QV_LINE_ERR);
            else
                st->thisClass = cls;
        } else if (st->qualified && !edt->decltype_val) {
            QV_compile_err(2352, edt, rec, 108, 0, 0, QV_LINE_ERR);
        }
    }
    // `f()` in a member function dispatches at run time, while `Base::f()` must reach exactly the
    // named function. Both first set up `this` for the subobject of cls; only the qualified form
    // goes on to the direct push below.
    if ((state & QV_VSTATE_virtual) && cls > 0) {
        // The object register holds the declaring subobject's `this`.
        emit_base_this_via(edt, code, st->qualified ? st->thisVia : 0, cls);
        // The object has been set up by the code just emitted, so the call step must not supply it
        // a second time.
        st->thisClass = 0;
        if (!st->qualified) {
            emit_virtual_call(edt, code, rec, 0, 0);
            return QV_EXPIS_val;
        }
        emit_overrider_this(edt, code, rec);
    }
    if (varpos != QV_VAR_NOT_DEFINED && QV_is_value_arg((unsigned int)varpos)) {
        // A parameter of function type holds the function's address.
        emit_var_address(edt, code, varpos);
        return QV_EXPIS_addr;
    }
    if (state & QV_VSTATE_noreturn)
        edt->noreturn_funcFlag = 1;
    if (varpos != QV_VAR_NOT_DEFINED && QV_is_value_global((unsigned int)varpos)) {
        // A function of a DLL import block is the pointer in its static
        // slot, filled at start-up: its value is read, and the call goes
        // through it.
        emit_op_int(edt, code, QV_CODE_globalpush, varpos);
        emit_op(edt, code, QV_CODE_iload);
        return QV_EXPIS_val;
    }
    // The function is named by its definition position rather than by an address, so a function
    // that is declared but not yet compiled can be pushed as well.
    emit_op_int(edt, code, QV_CODE_funcpush, QV_compile_get_defpos(edt, rec));
    return QV_EXPIS_val;
}

/* ------------------------------------------------------------------------
 * T::name for a class typedef T
 */
/* Passes the parenthesised and bracketed groups at *pos. */
static void skip_call_and_index_groups(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char c;
    // Passes groups in a row, such as `(1)[2]`, until some other token comes. The result of
    // next_token is dropped: the call only moves the compiler's own state over the gap before the
    // group.
    for (;;) {
        int q = peek_token(tokens, *pos, end, &c);
        if (c != '(' && c != '[')
            return;
        (void)next_token(edt, tokens, *pos, end, &c);
        *pos = skip_balanced_group(tokens, q, end);
    }
}

/* The class record nameId names when that class is a base of cls (a base
 * named inside its derived class's scope, `D::B::m`), else 0. */
static int base_class_name(QVPP *edt, int cls, int nameId)
{
    // v goes in as the name and comes back as the value. A value from QV_KEYW_hasName_noDef
    // upwards means that nothing was found.
    int v = nameId;
    int rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_ALL);
    if (v >= QV_KEYW_hasName_noDef || !record_valid(edt, rec) || record_kind(edt, rec) != QV_VAR_typedef)
        return 0;
    int base = QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char);
    int target = QV_VAR_FIELD(edt, rec, VAR_STRUCTpos, int);
    if (base < QV_VAR_struct || base > QV_VAR_class || !record_valid(edt, target) ||
        !has_base_path(edt, cls, target, NULL))
        return 0;
    // The result is the typedef record that names the base, not the base's own class record. The
    // caller therefore handles it like any member typedef and continues with the next `::`.
    return rec;
}

static int compile_class_member_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                     int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st,
                                     int typeRec);

/* 1 when a template argument list opens at the next token (not `<<` or
 * `<=`). */
static int template_list_follows(const unsigned char *tokens, int p, int end)
{
    unsigned char c;
    int q = peek_token(tokens, p, end, &c);
    return c == '<' && !(q + 1 < end && (tokens[q + 1] == '<' || tokens[q + 1] == '='));
}

/* The instance of the class or alias template rec for the argument list
 * at *pos; 0 when none can be made (the list passed all the same). */
static int instantiate_at_list(QVPP *edt, unsigned char *tokens, int *pos, int end, int rec)
{
    unsigned char c;
    int ip = next_token(edt, tokens, *pos, end, &c);
    int name = 0;
    // ip moves behind the list when the template reads it. If it did not advance, the list is
    // skipped by hand, so that *pos is moved past it even on failure and the parser cannot meet
    // the same `<` again.
    int inst = instantiate_template(edt, tokens, &ip, end, rec, &name, 0, 0);
    if (ip <= *pos) {
        ip = *pos;
        skip_template_argument_list(edt, tokens, &ip, end);
    }
    *pos = ip;
    if ((unsigned int)name == (unsigned int)QV_KEYW_hasName_noDef || !record_valid(edt, inst))
        return 0;
    return inst;
}

/* A typedef name: a type operand, or with `::` a member of the class. */
static int compile_typedef_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int rec)
{
    QV_compile_parapos_to_pattr(edt, rec, attr);
    attr->varType = QV_VAR_typedef;
    // Function and array types need more than the base type and stars, so the operand keeps a
    // reference to the typedef record in varArypos.
    if (attr->varBaseType == QV_VAR_func || attr->varBaseType == QV_VAR_array)
        attr->varArypos = rec;
    unsigned char c;
    int q = peek_token(tokens, *pos, end, &c);
    if (chars_at(tokens, q, end, ':', ':'))
        return compile_class_member_name(edt, code, tokens, pos, end, frame, attr, st, rec);
    return compile_type_operand(edt, code, tokens, pos, end, frame, attr, st);
}

static int compile_class_member_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                     int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st,
                                     int typeRec)
{
    unsigned char c;
    int rec = typeRec;
    // Each pass consumes one `::name`. In `A::B::m` the first pass finds the typedef B and makes
    // it the current type; the second finds m and returns its operand. A pass that meets no `::`
    // leaves the loop, and what has been reached is a type operand. The depth is limited to 64.
    for (int depth = 0; depth < 64; depth++) {
        int cls = attr_class_record(edt, attr);
        int q = next_token(edt, tokens, *pos, end, &c);
        if (!chars_at(tokens, q, end, ':', ':'))
            break;
        // `T::name` needs a class; a typedef for a scalar or for a pointer to a class is refused.
        // The `::` is passed so that parsing goes on behind it.
        if (!cls || attr->varStars) {
            QV_compile_err(2825, edt, rec, 1, 0, 0, QV_LINE_ERR);
            *pos = q + 2;
            return unusable_name(attr);
        }
        // Members can be looked up only in a complete class, and completing it may give another
        // record, so cls is replaced before the lookup.
        cls = complete_class_type(edt, cls);
        int p = next_token(edt, tokens, q + 2, end, &c);
        int nameId = token_name_id(edt, tokens, p, end);
        // In `T::template name` the keyword only announces a template. A name token takes 5 bytes,
        // a head byte and a 4-byte id, so the real name is looked for from p + 5.
        if (nameId == QV_KEYWORD_template) {
            p = next_token(edt, tokens, p + 5, end, &c);
            nameId = token_name_id(edt, tokens, p, end);
        }
        if (nameId == QV_KEYWORD_operator) {
            // An operator name can span several tokens. p is set 5 bytes before its end, so that
            // the common `p + 5` below lands right behind it, as it does for a single name token.
            unsigned char next = 0;
            int op = p + 5;
            nameId = parse_operator_name(edt, tokens, &op, end, 0, &next, OPNAME_TOKEN_ONLY);
            p = op - 5;
        }
        // The token carries a record instead of a name. Its name is taken and looked up again,
        // because the member has to be found in cls, not wherever that record lives.
        if (c == QV_HEAD_BYTE_parapos)
            nameId = record_valid(edt, precode_i32(tokens + p + 1))
                         ? QV_GET_PARA_NAME(edt, precode_i32(tokens + p + 1)) : QV_KEYW_noName;
        if (nameId == QV_KEYW_noName || nameId == 0) {
            report_syntax_token(edt, tokens, p, end, 1759);
            *pos = p;
            return unusable_name(attr);
        }
        *pos = p + 5;
        // holder starts as the named class and is passed by address, so that it can come back as
        // the class where the member was found. Both are needed later: cls for access and the path
        // from `this`, holder for the offset.
        int holder = cls;
        int m = find_class_member(edt, &holder, nameId, 1, 0);
        if (!record_valid(edt, m))
            m = base_class_name(edt, cls, nameId);
        if (!record_valid(edt, m)) {
            // Arguments and indexes after the unknown member are passed first, so that they cause
            // no further errors of their own.
            skip_call_and_index_groups(edt, tokens, pos, end);
            QV_compile_err(2039, edt, nameId, cls, 1759, 0, QV_LINE_ERR);
            return unusable_name(attr);
        }
        if (holder != cls)
            report_ambiguous_member(edt, cls, nameId, m);
        unsigned int mstate = GET_PARA_STATE(edt, m);
        int mkind = record_kind(edt, m);
        // Functions are left out here because the overload is not chosen yet;
        // compile_function_name checks the chosen one.
        if (!(mstate & QV_VSTATE_function))
            check_member_access(edt, m, cls, 101);
        // An enumerator has no storage and is pushed as a constant whatever the flag says. A
        // constant variable keeps its address when elementptr_flag is set. If no value is
        // available yet, the member is treated by the paths below.
        if (mkind == QV_VAR_enum || ((mstate & QV_VSTATE_constvar) && !edt->elementptr_flag)) {
            if (named_constant_available(edt, m))
                return push_named_constant(edt, code, m, attr);
        }
        if (mkind == QV_VAR_typedef) {
            rec = m;
            QV_compile_parapos_to_pattr(edt, m, attr);
            attr->varType = QV_VAR_typedef;
            if (attr->varBaseType == QV_VAR_func || attr->varBaseType == QV_VAR_array)
                attr->varArypos = m;
            continue;
        }
        if (mkind == QV_VAR_template) {
            int tk = QV_VAR_FIELD(edt, m, VAR_TEMPisFuncpos, unsigned char);
            if (tk == TEMP_IS_FUNC) {
                // The member definitions of the class are instantiated before the overloads are
                // examined. Then qualified and thisVia record that the name was reached through
                // cls, which turns off virtual dispatch and selects the path to `this`.
                instantiate_member_definitions(edt, cls, 0);
                st->qualified = 1;
                st->thisVia = cls;
                return compile_function_name(edt, code, tokens, pos, end, attr, st, m,
                                             GET_PARA_VALUE(edt, m));
            }
            // A class or alias template without arguments is the template itself. The operand
            // carries its record, as needed where a template is passed as an argument.
            if (!template_list_follows(tokens, *pos, end)) {
                QV_compile_parapos_to_pattr(edt, m, attr);
                attr->varType = QV_VAR_template;
                attr->varParapos = m;
                return QV_EXPIS_val;
            }
            int inst = instantiate_at_list(edt, tokens, pos, end, m);
            if (!inst)
                return unusable_name(attr);
            rec = inst;
            QV_compile_parapos_to_pattr(edt, inst, attr);
            attr->varType = QV_VAR_typedef;
            if (attr->varBaseType == QV_VAR_func || attr->varBaseType == QV_VAR_array)
                attr->varArypos = inst;
            unsigned char nc;
            int nq = peek_token(tokens, *pos, end, &nc);
            // With another `::` the instance becomes the class of the next pass, as in
            // `T::Inner<int>::m`; otherwise the operand is the instance type.
            if (chars_at(tokens, nq, end, ':', ':'))
                continue;
            return compile_type_operand(edt, code, tokens, pos, end, frame, attr, st);
        }
        if (mstate & QV_VSTATE_function) {
            st->qualified = 1;
            st->thisVia = cls;
            return compile_function_name(edt, code, tokens, pos, end, attr, st, m,
                                         GET_PARA_VALUE(edt, m));
        }
        SET_PARA_STATE(edt, m, QV_VSTATE_referenced);
        if (!edt->elementptr_flag) {
            QV_VAR_ATTR value;
            QV_compile_parapos_to_pattr(edt, m, &value);
            int k = 0;
            if (compile_named_constant_value(edt, code, &value, m, frame, code->cnt, &k)) {
                *attr = value;
                return k;
            }
        }
        // A static member needs no object, so this comes before the test for `this`. One without
        // an address yet is referred to by its definition position.
        if (mstate & QV_VSTATE_static) {
            QV_compile_parapos_to_pattr(edt, m, attr);
            if (GET_PARA_VALUE(edt, m) == QV_VAR_NOT_DEFINED)
                emit_op_int(edt, code, QV_CODE_globalpush, QV_compile_get_defpos(edt, m));
            else
                emit_var_address(edt, code, GET_PARA_VALUE(edt, m));
            return QV_EXPIS_addr;
        }
        // A non-static data member: through `this` inside the member
        // functions of its class and of derived classes.
        QV_compile_parapos_to_pattr(edt, m, attr);
        if (inside_member_of(edt, cls) && !compiling_static_member(edt)) {
            if (current_object_is_const(edt))
                mark_const_object_member(edt, attr, m);
            int own = edt->func_class_Parapos;
            int index = 0, offset = 0;
            // The offset becomes the sum of the base's place and the member's own. With a base at
            // offset 8 and the member at 4 inside it, 12 is used.
            locate_base_subobject(edt, own, cls, holder, &index, &offset);
            offset += GET_PARA_VALUE(edt, m);
            // An index above 0 means that the path crosses a virtual base: its address is computed
            // at run time and the offset added to it. Otherwise the whole offset is fixed and is
            // tagged as class-relative for the direct form.
            if (index > 0) {
                emit_virtual_base_adjust(edt, own, code, index, virtual_base_at(edt, own, index), NULL);
                emit_add_constant(edt, code, offset);
            } else {
                emit_member_address(edt, code, (int)(QV_ISVAR_CLASS | (unsigned int)offset));
            }
            return QV_EXPIS_addr;
        }
        // There is no object to take the member from. decltype is allowed because attr already
        // holds the type; in both cases no code is emitted for the address.
        if (!edt->decltype_val)
            QV_compile_err(2597, edt, m, compiling_static_member(edt) ? 222 : 111, 0, 0, QV_LINE_ERR);
        return QV_EXPIS_addr;
    }
    return compile_type_operand(edt, code, tokens, pos, end, frame, attr, st);
}

/* ------------------------------------------------------------------------
 * Undeclared names
 */
static int any_class_argument(const QV_VAR_ATTR *list, int count)
{
    // Decides whether argument-dependent lookup is worth trying. One argument is enough: either of
    // a class type, or of an integral base type that still refers to a record through
    // varStructpos.
    for (int i = 0; i < count; i++) {
        const QV_VAR_ATTR *a = list + i;
        if ((a->varBaseType >= QV_VAR_struct && a->varBaseType <= QV_VAR_class) ||
            (a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && a->varType <= QV_VAR_typedef))
            return 1;
    }
    return 0;
}

/* Looks further for a name that lookup did not find: argument-dependent
 * lookup before a call, the bases of the class being defined, the classes
 * of a cast or initialiser. The record, or 0 (*varpos its value). */
static int find_undeclared_name(QVPP *edt, unsigned char *tokens, int pos, int end, int id,
                                int *varpos)
{
    unsigned char c;
    // A name before `(` tries the classes of its arguments; any other name tries the bases of the
    // class being defined. If that finds nothing, both kinds go on to the two context classes.
    int q = peek_token(tokens, pos, end, &c);
    if (c == '(') {
        QV_VAR_ATTR *list = NULL;
        int count = 0;
        collect_arg_types(edt, tokens, q, end, &list, &count, QV_ARGTYPES_PLAIN, ')');
        int found = 0;
        if (list && count > 0 && any_class_argument(list, count)) {
            int vp = QV_KEYW_hasName_noDef;
            int nameRec = id;
            int r = argument_dependent_lookup(edt, list, count, &vp, &nameRec, NULL, 0, NULL);
            if (record_valid(edt, r) && vp < QV_KEYW_hasName_noDef) {
                found = r;
                *varpos = vp;
            }
        }
        // The list belongs to this function and is freed on both outcomes, before the result is
        // examined. It may still be NULL here, which free accepts.
        free(list);
        if (found)
            return found;
    } else if (edt->DeepPos) {
        int vp = QV_KEYW_hasName_noDef;
        int nid = id;
        // nid goes in as the name and comes back as the record of the member found.
        if (find_base_class_record(edt, &vp, &nid, edt->DeepPos) && record_valid(edt, nid)) {
            *varpos = vp;
            return nid;
        }
    }
    // The order matters: a member of force_class_Parapos wins over one of the same name in the
    // class being initialised. Entries without a valid record are skipped.
    int classes[2] = { edt->force_class_Parapos, edt->initvar_class_Parapos };
    for (int i = 0; i < 2; i++) {
        int holder = classes[i];
        if (!record_valid(edt, holder))
            continue;
        int m = find_class_member(edt, &holder, id, 1, 0);
        if (record_valid(edt, m)) {
            unsigned int s = GET_PARA_STATE(edt, m);
            int v = GET_PARA_VALUE(edt, m);
            // A non-static data member holds only an offset. The tag makes the later steps take it
            // relative to an object; an untagged offset would be read as an ordinary variable
            // address. Static members, functions and the kinds from QV_VAR_enum upwards keep their
            // value.
            if (!(s & (QV_VSTATE_static | QV_VSTATE_function)) && record_kind(edt, m) < QV_VAR_enum)
                v = (int)(QV_ISVAR_CLASS | (unsigned int)v);
            *varpos = v;
            return m;
        }
    }
    return 0;
}

/* A template named in an expression: a class or alias template with its
 * argument list is its instance, continued as a type; a function template
 * is an overload set (a call, explicit arguments, or its operand for a
 * target). */
static int compile_template_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                 int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int rec,
                                 int varpos)
{
    int tk = QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char);
    if (tk == TEMP_IS_FUNC) {
        int cls = QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int);
        // A non-static member template named inside a static member of the same class has no
        // `this`. It is refused before the resolution, so no overload is tried.
        if (cls > 0 && !IS_PARA_STATE(edt, rec, QV_VSTATE_static) && inside_member_of(edt, cls) &&
            compiling_static_member(edt)) {
            QV_compile_err(2352, edt, rec, 1907, 0, 0, QV_LINE_ERR);
            return unusable_name(attr);
        }
        return compile_function_name(edt, code, tokens, pos, end, attr, st, rec, varpos);
    }
    if (!template_list_follows(tokens, *pos, end)) {
        // The template itself, as a template argument names it.
        QV_compile_parapos_to_pattr(edt, rec, attr);
        attr->varType = QV_VAR_template;
        attr->varParapos = rec;
        return QV_EXPIS_val;
    }
    int inst = instantiate_at_list(edt, tokens, pos, end, rec);
    if (!inst)
        return unusable_name(attr);
    // The instance is handled as a typedef name, which also gives `V<int>::x` the walk through its
    // members.
    return compile_typedef_name(edt, code, tokens, pos, end, frame, attr, st, inst);
}

/* ------------------------------------------------------------------------
 * The name step
 */
/* `operator new` (or delete, with an optional `[]`) at p is called: a `(`
 * follows. Otherwise the name is the function's address, looked up as any
 * name. */
static int allocation_function_called(const unsigned char *tokens, int p, int end)
{
    unsigned char c;
    p = peek_token(tokens, p, end, &c);
    // For `operator new[](n)` the empty brackets are passed to reach the `(`. Brackets that are
    // not closed at once count as a call.
    if (c == '[') {
        p = peek_token(tokens, p + 1, end, &c);
        if (c != ']')
            return 1;
        p = peek_token(tokens, p + 1, end, &c);
    }
    return c == '(';
}

// Resolves a name in a fixed order: special tokens and keywords, plain lookup, using-declarations,
// `::` qualification, then the fallbacks for unknown names. At the end the record's kind selects
// the code to emit. QV_EXPIS_noval means that no name starts here, and the caller may try other
// operands.
int compile_name_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st)
{
    int p = *pos;
    unsigned char c = tokens[p];
    // The start and its line are kept before anything is consumed, so that a later step can go
    // back and read the same text as a type.
    st->typeStart = p;
    st->typeLine = edt->lineNo;
    st->typeKnown = 1;
    if (chars_at(tokens, p, end, ':', ':')) {
        st->searchKind = QV_SEARCH_GLOBAL;
        p = next_token(edt, tokens, p + 2, end, &c);
    }
    int rec = 0;
    int varpos = QV_KEYW_hasName_noDef;
    int id = QV_KEYW_noName;
    if (c == QV_HEAD_BYTE_VARIABLE) {
        id = token_name_id(edt, tokens, p, end);
        if (id == QV_KEYW_noName) {
            *pos = p;
            return QV_EXPIS_noval;
        }
        // A pack marker has no ordinary record, so it is recognised before lookup could call it
        // undeclared.
        int marker = pack_marker_state(edt, id);
        if (marker) {
            *pos = p;
            return compile_pack_marker_operand(edt, code, tokens, pos, end, frame, attr, marker);
        }
        if (edt->CC_KEYW_align && id == edt->CC_KEYW_align) {
            int q = p + 5;
            id = parse_align_value(edt, tokens, &q, end, -1, 0);
            if (id == 0 || id == QV_KEYW_noName) {
                *pos = q;
                return QV_EXPIS_noval;
            }
            // Set back by one token length, because the common `p += 5` after the lookup would
            // otherwise skip the next token.
            p = q - 5;
        }
        if (id == QV_KEYWORD_operator) {
            unsigned char nc;
            int q = peek_token(tokens, p + 5, end, &nc);
            int nid = token_name_id(edt, tokens, q, end);
            if ((nid == QV_KEYWORD_new || nid == QV_KEYWORD_delete) &&
                allocation_function_called(tokens, q + 5, end)) {
                // The look-ahead confirmed a call, so the tokens are now consumed for real. The
                // extra search bit tells the new and delete code that the allocation function
                // itself was called, not a new or delete expression.
                q = next_token(edt, tokens, p + 5, end, &nc) + 5;
                *pos = q;
                int kind = st->searchKind | QV_SEARCH_ALLOCATION_CALL;
                return nid == QV_KEYWORD_new
                           ? compile_new_expression(edt, code, tokens, pos, end, frame, attr, kind)
                           : compile_delete_expression(edt, code, tokens, pos, end, frame, attr, kind);
            }
            unsigned char next = 0;
            int allocation = nid == QV_KEYWORD_new || nid == QV_KEYWORD_delete;
            q = p + 5;
            id = parse_operator_name(edt, tokens, &q, end, 0, &next,
                                     allocation ? OPNAME_TOKEN_ONLY : OPNAME_DECLARATION);
            if (id == 0) {
                *pos = q;
                return QV_EXPIS_noval;
            }
            // Inside a member function, `operator=` may be an assignment to the current object.
            // QV_EXPIS_noval means that it was not, and the name is then looked up like any other.
            if (id == QV_operator_name(edt, QV_OPERATOR_equ) && edt->func_class_Parapos) {
                int r = compile_assign_to_this(edt, code, tokens, &q, end, frame, attr);
                if (r != QV_EXPIS_noval) {
                    *pos = q;
                    return r;
                }
            }
            p = q - 5;
        } else if (id >= QV_KEYW_BASE && id < QV_KEYW_CEND) {
            *pos = p;
            return compile_keyword_operand(edt, code, tokens, pos, end, frame, attr, st, id);
        }
        varpos = id;
        // varpos carries the name in and the value out. Values from QV_KEYW_hasName_noDef upwards
        // mean that the name was not found, and rec is cleared so that a plain zero test works
        // from here on.
        rec = QV_compile_get_variablename(edt, &varpos, st->searchKind);
        if (varpos >= QV_KEYW_hasName_noDef)
            rec = 0;
        p += 5;
    } else if (c == QV_HEAD_BYTE_parapos) {
        // The token already names its record, so no lookup is made. The record is still checked,
        // since all the reads below depend on it.
        rec = precode_i32(tokens + p + 1);
        p += 5;
        if (!record_valid(edt, rec)) {
            *pos = p;
            return unusable_name(attr);
        }
        varpos = GET_PARA_VALUE(edt, rec);
        id = QV_GET_PARA_NAME(edt, rec);
    } else if (c == '<' && st->searchKind == QV_SEARCH_ALL) {
        *pos = p;
        return compile_keyword_operand(edt, code, tokens, pos, end, frame, attr, st, QV_KEYW_noName);
    } else {
        *pos = p;
        return QV_EXPIS_noval;
    }

    // Using-declarations name the record they stand for.
    for (int k = 0; k < 64 && rec && record_kind(edt, rec) == QV_VAR_using; k++) {
        int target = QV_VAR_FIELD(edt, rec, VAR_usingPos, int);
        // A using-declaration for an overloaded function is kept as it is: replacing it by one
        // function would hide the others from the resolution. A target outside the table ends the
        // chain too.
        if (!record_valid(edt, target) ||
            (IS_PARA_STATE(edt, target, QV_VSTATE_function) && QV_get_Func_Last_pos(edt, target)))
            break;
        rec = target;
        varpos = GET_PARA_VALUE(edt, rec);
    }
    if (rec && edt->init_vpos) {
        // A member initialiser names the member being initialised.
        rec = edt->init_vpos;
        varpos = (int)(QV_ISVAR_CLASS | (unsigned int)GET_PARA_VALUE(edt, rec));
        // Valid for one name only. Left set, it would also turn the names inside the initialiser's
        // arguments into the member.
        edt->init_vpos = 0;
    }

    // Qualified names through namespaces and other records.
    unsigned char nc;
    int q = peek_token(tokens, p, end, &nc);
    // Typedefs are left out because compile_typedef_name walks their `::` itself, with access
    // checks and `this`.
    if (rec && chars_at(tokens, q, end, ':', ':') && record_kind(edt, rec) != QV_VAR_typedef) {
        int k = record_kind(edt, rec);
        unsigned char next = 0;
        int qp = p;
        int found;
        if (k == QV_VAR_namespace || k == QV_VAR_defspace) {
            // A namespace is passed as the negated value of its record, while another record is
            // looked up by its name id. The separate position qp lets the second case resume right
            // behind the `::` after an error.
            found = QV_compile_get_namespace_element(edt, tokens, &qp, end, -GET_PARA_VALUE(edt, rec),
                                                     &next, 1);
            if (!record_valid(edt, found)) {
                *pos = qp;
                return unusable_name(attr);
            }
        } else {
            found = QV_compile_get_namespace_element(edt, tokens, &qp, end, id, &next, 0);
            if (!record_valid(edt, found)) {
                QV_compile_err(2653, edt, 0, rec, 3, 0, QV_LINE_ERR);
                *pos = q + 2;
                return unusable_name(attr);
            }
        }
        rec = found;
        varpos = GET_PARA_VALUE(edt, rec);
        p = qp;
    }

    if (!rec && edt->decltype_val && edt->local_class_flag && edt->curent_temp_stable_cnt > 0) {
        // decltype in a class defined inside a function names the
        // function's variables: only their type is taken, with the
        // function's records in view for the moment.
        int savedCnt = edt->qv_stable_cnt, savedLayer = edt->qv_layer;
        // record_valid and the lookup depend on these two fields, so the attributes must be read
        // while they are switched. Both are restored before any return, whether or not something
        // was found.
        edt->qv_stable_cnt = edt->curent_temp_stable_cnt;
        edt->qv_layer = edt->qv_cur_layer;
        int where = id;
        int found = QV_compile_get_variablename(edt, &where, QV_SEARCH_ALL);
        int usable = where < QV_KEYW_hasName_noDef && record_valid(edt, found) &&
                     !IS_PARA_STATE(edt, found, QV_VSTATE_function) &&
                     record_kind(edt, found) != QV_VAR_typedef;
        if (usable)
            QV_compile_parapos_to_pattr(edt, found, attr);
        edt->qv_stable_cnt = savedCnt;
        edt->qv_layer = savedLayer;
        if (usable) {
            // The record lies in the function's part of the table, which is out of view again. Its
            // reference is cleared so that only the type remains.
            attr->varParapos = 0;
            *pos = p;
            return QV_EXPIS_addr;
        }
    }
    if (!rec) {
        rec = find_undeclared_name(edt, tokens, p, end, id, &varpos);
        if (!rec) {
            *pos = p;
            // Inside #if this is no error: `#if FOO > 0` with FOO undefined compares 0 with 0 and
            // is false.
            if (edt->is_pre_compiling) {
                // An undefined name in #if is 0.
                memset(attr, 0, sizeof *attr);
                attr->varType = attr->varBaseType = QV_VAR_int;
                attr->varBaseSize = 4;
                attr->exp_type = QV_EXPIS_const;
                emit_op_int(edt, code, QV_CODE_ipush, 0);
                return QV_EXPIS_const;
            }
            // After a leading `::` only the global scope was searched, so the message differs from
            // the one for a name unknown everywhere.
            if (st->searchKind == QV_SEARCH_GLOBAL)
                QV_compile_err(2037, edt, 0, id, 1986, 0, QV_LINE_ERR);
            else
                QV_compile_err(2065, edt, QV_KEYW_hasName_noDef, id, 1986, 0, QV_LINE_ERR);
            return unusable_name(attr);
        }
    }
    *pos = p;
    int kind = record_kind(edt, rec);
    unsigned int state = GET_PARA_STATE(edt, rec);
    // Constants are handled before the other kinds. A function can carry the constvar bit as well
    // and is excluded, as it must reach the overload step. When no value is available, the record
    // goes on to the tests below.
    if (kind == QV_VAR_enum ||
        ((state & QV_VSTATE_constvar) && !edt->elementptr_flag && !(state & QV_VSTATE_function))) {
        if (named_constant_available(edt, rec)) {
            SET_PARA_STATE(edt, rec, QV_VSTATE_referenced);
            return push_named_constant(edt, code, rec, attr);
        }
    }
    if (kind == QV_VAR_typedef)
        return compile_typedef_name(edt, code, tokens, pos, end, frame, attr, st, rec);
    if (kind == QV_VAR_template)
        return compile_template_name(edt, code, tokens, pos, end, frame, attr, st, rec, varpos);
    // A namespace followed by `::` was resolved above, so one that arrives here stands alone and
    // cannot be an operand.
    if (kind == QV_VAR_namespace || kind == QV_VAR_defspace) {
        QV_compile_err(2059, edt, 0, id, 0, 517, QV_LINE_ERR);
        return unusable_name(attr);
    }
    // A using record that survived the loop above stands for an overload set, so it goes to the
    // function step although its own state may lack the function bit.
    if ((state & QV_VSTATE_function) || kind == QV_VAR_using)
        return compile_function_name(edt, code, tokens, pos, end, attr, st, rec, varpos);
    return compile_variable_name(edt, code, tokens, pos, end, frame, attr, rec, varpos);
}
