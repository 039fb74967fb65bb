/* operand_keywords.cpp - keyword operands (sizeof, alignof, decltype,
 * static_assert, __assume, true, false, nullptr, the file size <name>, and
 * the forms of new, delete, the named casts and typeid that are handed on),
 * type specifiers as operands, and what follows a type: pointer operators
 * and the functional cast T(x).
 *
 * sizeof, alignof and decltype do not evaluate their operand: decltype_val
 * is raised around it and it is compiled through QV_compile_get_const_var,
 * which compiles into a scratch buffer and gives back every deferred
 * increment, so nothing of the operand reaches the code. A type operand has
 * varType typedef with the type in the other fields; callers that need a
 * value report C2275.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/casts.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/calls.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/initializers.h"
#include "compiler/class/class.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Location of the diagnostic for `T{a, b}` of a type that is no class. */
#define LOC_SCALAR_LIST 61
/* `sizeof...(x)` where x names no parameter pack. */
#define LOC_SIZEOF_NO_PACK 1611

// Record index 0 stands for no record. The test also requires the whole head to lie inside the
// stable area, so it has to come before a QV_VAR_FIELD or QV_var_head read at an index taken from
// an attribute.
static int record_valid(QVPP *edt, int rec)
{
    return rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

// The value goes to two places: vInt, where a constant reader such as the static_assert test finds
// it, and the ipush that puts it on the stack at run time. Both must hold the same number.
// structPos carries a marker such as QV_VTYPE_bool that tells apart types sharing one kind.
static int push_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int value, int kind,
                         int size, int structPos)
{
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = (unsigned char)kind;
    attr->varStructpos = structPos;
    attr->varBaseSize = size;
    attr->vInt = value;
    attr->exp_type = QV_EXPIS_const;
    emit_op_int(edt, code, QV_CODE_ipush, value);
    return QV_EXPIS_const;
}

// A counter rather than a flag, because unevaluated operands nest, as in sizeof(decltype(x)). Each
// raise needs one lower on every way out of the caller, early returns included.
static void raise_decltype(QVPP *edt)
{
    if (edt->decltype_val < 255)
        edt->decltype_val++;
}

static void lower_decltype(QVPP *edt)
{
    if (edt->decltype_val > 0)
        edt->decltype_val--;
}

/* ------------------------------------------------------------------------
 * <name>: the size of a file
 */
static int compile_file_size(QVPP *edt, unsigned char *tokens, int *pos, int end,
                             QV_VAR_ATTR *attr)
{
    // The name is read through a copy of the position. Should the reader not advance, *pos still
    // moves on by one, so the caller does not meet the same token again.
    int q = *pos;
    int size = get_named_file_size(edt, tokens, &q, end, 0);
    *pos = q > *pos ? q : *pos + 1;
    // -1 and 0 have their own diagnostics and any other negative result is silent. In all these
    // cases the size becomes 1, so later code still sees a positive number.
    if (size <= 0) {
        const char *name = edt->auto_file ? edt->auto_file : "";
        if (size == -1)
            QV_compile_err(3007, edt, (intptr_t)name, 11, 0, 0, QV_LINE_ERR);
        else if (size == 0)
            QV_compile_err(1108, edt, (intptr_t)name, 0, 0, 0, QV_LINE_ERR);
        size = 1;
        // name points into auto_file, so the string may be released only after the diagnostics
        // that print it. Clearing the pointer keeps later code from using or freeing it again.
        free(edt->auto_file);
        edt->auto_file = NULL;
    }
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_uint;
    attr->varBaseSize = 4;
    attr->vInt = size;
    // No instruction was emitted, so the result is noval although attr is filled in. The size is
    // found in attr->vInt alone.
    return QV_EXPIS_noval;
}

/* ------------------------------------------------------------------------
 * sizeof and alignof
 */
/* Completes what the size of an operand needs: a class type not laid out,
 * an array type's size. */
static void prepare_size_operand(QVPP *edt, QV_VAR_ATTR *a)
{
    // A VAR_EDGEpos of 0 marks a class whose layout is not done. Pointers are left out because
    // their size does not depend on the class behind them.
    if (a->varStars == 0 && a->varBaseType >= QV_VAR_struct && a->varBaseType <= QV_VAR_class &&
        record_valid(edt, a->varStructpos) &&
        QV_VAR_FIELD(edt, a->varStructpos, VAR_EDGEpos, unsigned char) == 0)
        resolve_typedef_attribute(edt, a);
    if ((a->varType == QV_VAR_array || a->varBaseType == QV_VAR_array) && record_valid(edt, a->varArypos))
        recompute_array_size(edt, a->varArypos);
}

/* Size (alignof: alignment) of the operand or type in a. */
static int size_of_operand(QVPP *edt, QV_VAR_ATTR *a, int isType, int wantAlign)
{
    int classKind = a->varBaseType >= QV_VAR_struct && a->varBaseType <= QV_VAR_class;
    // cls is 0 when the index does not name a usable record, and the block below is then skipped,
    // since it reads fields of that record.
    int cls = record_valid(edt, a->varStructpos) ? a->varStructpos : 0;
    if (classKind && a->varStars == 0 && cls) {
        // Completing the class may answer with a different record index, so the result replaces
        // cls before the field is tested again.
        if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0)
            cls = complete_class_type(edt, cls);
        // Still without a layout after completion: the type is incomplete. C2079 is raised for
        // type operands alone; an expression of such a class passes on without a message from
        // here.
        if (isType && QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0)
            QV_compile_err(2079, edt, 0, a->varParapos ? a->varParapos : cls,
                           a->varBaseType - QV_VAR_struct, cls, QV_LINE_ERR);
    }
    // A reference is stored as one extra star level plus a state bit, so both must go together. A
    // char reference has varStars 1 and varType address; it leaves here with 0 stars and varType
    // char, and so yields 1 instead of a pointer's 4.
    unsigned int refs = QV_VSTATE_refvar | QV_VSTATE_2refvar;
    if ((a->varState & refs) && !(a->varState & QV_VSTATE_function)) {
        // The size of a reference is that of what it refers to.
        a->varState &= ~refs;
        if (a->varStars > 0)
            a->varStars--;
        if (a->varStars == 0 && a->varType == QV_VAR_address)
            a->varType = a->varBaseType;
    }
    // This is the kind left behind when no type could be read, for instance after a `struct` with
    // no name. It gets 4 without a second diagnostic.
    if (a->varType == QV_VAR_none)
        return 4;
    // A function named in an expression has no size, and neither do the kinds above typedef. C2070
    // is reported and 4 returned, so compilation goes on with a usable constant.
    if (((a->varState & QV_VSTATE_function) && !isType && a->varType != QV_VAR_typedef) ||
        a->varType > QV_VAR_typedef) {
        QV_compile_err(2070, edt, (intptr_t)a, 3, 0, 0, QV_LINE_ERR);
        return 4;
    }
    int align = 0;
    int size = type_size_align(edt, a, 0, &align);
    return wantAlign ? align : size;
}

// Several readings are tried in order: sizeof... of a function pack, a pack already expanded
// behind its marker, an expression or type inside the parentheses, a type-id, and last an
// expression that begins with the parentheses. The first that fits sets p and either value or a,
// and the tail turns this into one pushed uint.
static int compile_sizeof(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          QV_VAR_ATTR *attr, int wantAlign)
{
    // A name token takes 5 bytes: the head byte and a four-byte id. The same step of 5 passes
    // names and keywords throughout.
    int p = *pos + 5;
    raise_decltype(edt);
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    // -1 means that the size is still to be worked out from a. Paths that already know the answer
    // store 0 or more and bypass size_of_operand.
    int value = -1;
    int isType = 0;
    unsigned char c;
    int q = peek_token(tokens, p, end, &c);
    if (c == '.' && !wantAlign) {
        /* sizeof...(a) of a function parameter pack */
        int line = edt->lineNo;
        // Each step of this chain falls back to end when its token does not match, so the later
        // tests fail too and no token past a mismatch is read.
        int open = q + 3 <= end && tokens[q + 1] == '.' && tokens[q + 2] == '.'
                       ? peek_token(tokens, q + 3, end, &c) : end;
        int name = open < end && c == '(' ? peek_token(tokens, open + 1, end, &c) : end;
        int id = name < end && c == QV_HEAD_BYTE_VARIABLE ? token_name_id(edt, tokens, name, end) : 0;
        int close = id ? peek_token(tokens, name + 5, end, &c) : end;
        int elements = close < end && c == ')' ? function_pack_size(edt, id) : -1;
        if (id && close < end && c == ')') {
            // A negative count means that the name is no pack. The error is reported and the
            // constant becomes 0, as it does for an empty pack.
            if (elements < 0)
                QV_compile_err(3520, edt, precode_i32(tokens + *pos + 1), 1, LOC_SIZEOF_NO_PACK, 0,
                               QV_LINE_ERR);
            // The peeks above are not given edt and so cannot change its state. The accepted
            // tokens are walked once more with next_token, which is.
            next_token(edt, tokens, p, end, &c);
            next_token(edt, tokens, close, end, &c);
            lower_decltype(edt);
            *pos = close + 1;
            return push_constant(edt, code, attr, elements > 0 ? elements : 0, QV_VAR_uint, 4, 0);
        }
        // The form was not sizeof...(name). The line is put back, and c must be a dot again
        // because the peeks overwrote it; a leftover parenthesis would send the operand into the
        // wrong branch below.
        edt->lineNo = line;
        c = '.';
    }
    if (c == '(') {
        int open = next_token(edt, tokens, p, end, &c);
        int elements = 0;
        // The elements are counted, not compiled: the group is skipped as a whole and the count
        // itself becomes the value.
        if (count_pack_elements(edt, tokens, open + 1, end, &elements)) {
            /* sizeof...: the rewriter wrote the pack's elements behind a
             * marker name. */
            int close = skip_balanced_group(tokens, open, end);
            // The skipped group may hold line tokens, and each must still raise lineNo or later
            // diagnostics would name too early a line. The walk goes from token to token because
            // an operand byte may equal QV_HEAD_OA by chance. A size of 0 or less advances by 1,
            // so the loop ends.
            for (int lp = open; lp < close;) {
                int n = tokens[lp] <= QV_HEAD_SPACE ? 1 : op_token_size(tokens, lp, close);
                if (tokens[lp] == QV_HEAD_OA)
                    edt->lineNo++;
                lp += n > 0 ? n : 1;
            }
            lower_decltype(edt);
            *pos = close;
            return push_constant(edt, code, attr, elements, QV_VAR_uint, 4, 0);
        }
        int line = edt->lineNo;
        int nowr = edt->nowr_warn;
        int errs = edt->lineErr;
        // This first reading is a trial. Warnings are held back and the error count is compared
        // and then restored, because a failure here only means that another reading must be tried.
        edt->nowr_warn = 1;
        // Reading starts behind the parenthesis, so that `(T)` is met as a type and not as a cast
        // applied to whatever follows the group.
        int ip = open + 1;
        int r = QV_compile_get_const_var(edt, tokens, &ip, end, &a, 1);
        int failed = edt->lineErr != errs;
        edt->nowr_warn = nowr;
        edt->lineErr = errs;
        int decided = 0;
        if (!failed) {
            prepare_size_operand(edt, &a);
            int cq = peek_token(tokens, ip, end, &c);
            if (c == ')') {
                unsigned char c2;
                peek_token(tokens, cq + 1, end, &c2);
                unsigned char c3;
                // Nothing was read and the next token after the opening parenthesis is the closing
                // one: `sizeof()` is settled as 0.
                if (r == QV_EXPIS_noval && peek_token(tokens, open + 1, end, &c3) == cq) {
                    value = 0;
                    decided = 1;
                } else if (c2 != '[') {
                    // A subscript behind the closing parenthesis belongs to the operand: in
                    // `sizeof(a)[0]` the element is measured, not a. Such a case stays undecided
                    // and is read again with the parentheses included.
                    isType = a.varType == QV_VAR_typedef;
                    decided = 1;
                }
                if (decided)
                    p = next_token(edt, tokens, ip, end, &c) + 1;
            } else if (a.varType == QV_VAR_typedef) {
                // The type was read but something stands before the closing parenthesis, so
                // further pointer operators are tried. The star count from before shows whether
                // any were added.
                unsigned char nx = 0;
                int stars = a.varStars;
                int ap = parse_ptr_operators(edt, tokens, ip, end, &a, &nx, PTROPS_NO_LIST, 0);
                if (ap < ip)
                    ap = ip;
                int cq2 = peek_token(tokens, ap, end, &c);
                if (c == ')') {
                    // An added star level makes the operand a pointer, which takes 4 for both size
                    // and alignment, whatever it points to.
                    if (a.varStars > stars) {
                        value = 4;
                    } else {
                        int align = 0;
                        int size = type_size_align(edt, &a, 0, &align);
                        value = wantAlign ? align : size;
                    }
                    decided = 1;
                    p = next_token(edt, tokens, ap, end, &c) + 1;
                    (void)cq2;
                }
            }
        }
        if (!decided) {
            // A list of type-ids, or an expression in parentheses.
            edt->lineNo = line;
            // parse_type_id wants a code buffer. This one is thrown away, so nothing it may write
            // reaches the real code.
            QV_BUFFER scratch;
            memset(&scratch, 0, sizeof scratch);
            QV_VAR_ATTR t;
            memset(&t, 0, sizeof t);
            int found = 0;
            int tp = open + 1;
            parse_type_id(edt, &scratch, tokens, &tp, end, &found, &t);
            free(scratch.buf);
            int cq = peek_token(tokens, tp, end, &c);
            if (found && c == ')') {
                a = t;
                isType = 1;
                p = next_token(edt, tokens, cq, end, &c) + 1;
            } else {
                // Last reading, from the opening parenthesis itself, so that operators behind the
                // group can join the operand. The warning level is back to its old value, so this
                // pass reports what the trial kept quiet. Line and attribute are reset since the
                // earlier attempts changed them.
                edt->lineNo = line;
                ip = open;
                memset(&a, 0, sizeof a);
                QV_compile_get_const_var(edt, tokens, &ip, end, &a, 1);
                prepare_size_operand(edt, &a);
                p = ip;
            }
        }
    } else {
        (void)q;
        int ip = p;
        // An operand without parentheses, as in `sizeof x`. If nothing can be read, the syntax
        // error is reported and value 0 keeps size_of_operand away from an empty attribute.
        if (QV_compile_get_const_var(edt, tokens, &ip, end, &a, 1) == QV_EXPIS_noval) {
            report_syntax_token(edt, tokens, ip, end, 3);
            value = 0;
        }
        prepare_size_operand(edt, &a);
        p = ip;
    }
    if (value < 0)
        value = size_of_operand(edt, &a, isType || a.varType == QV_VAR_typedef, wantAlign);
    // The counter comes down before the push: the resulting constant is real code, even though the
    // operand was not.
    lower_decltype(edt);
    *pos = p;
    return push_constant(edt, code, attr, value, QV_VAR_uint, 4, 0);
}

/* ------------------------------------------------------------------------
 * decltype, static_assert, __assume
 */
static int compile_decltype(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                            int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos + 5, end, &c);
    if (c != '(') {
        report_syntax_token(edt, tokens, p, end, 1);
        *pos = p;
        return QV_EXPIS_noval;
    }
    raise_decltype(edt);
    // The flag is cleared so that the operand starts with its own state, and the caller's setting
    // is put back right after it.
    int tpos = edt->temp_posFlag;
    edt->temp_posFlag = 0;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    /* only what the parentheses hold: `decltype(x)(v)` casts v */
    int r = QV_compile_get_const_var(edt, tokens, &p, end, &a, 2);
    edt->temp_posFlag = (unsigned char)tpos;
    lower_decltype(edt);
    *pos = p;
    if (r == QV_EXPIS_noval)
        return QV_EXPIS_noval;
    // A function designator has to become a function type. The derived type record goes into
    // varArypos and the star count comes from varfStars, where 2 marks a member function and leads
    // to the member-pointer state.
    if (a.varState & QV_VSTATE_function) {
        if (record_valid(edt, a.varParapos) && QV_get_Func_Last_pos(edt, a.varParapos) != 0)
            QV_compile_err(2668, edt, a.varParapos, 0, 0, 0, QV_LINE_ERR);
        int member = a.varfStars == 2;
        // The record is derived while a still describes the function. The assignments below
        // overwrite those fields, so the order matters.
        int type = make_derived_type(edt, &a, 0, 0);
        a.varBaseType = QV_VAR_func;
        a.varArypos = type;
        a.varStars = a.varfStars;
        a.varState &= ~QV_VSTATE_function;
        if (member)
            a.varState |= QV_VSTATE_elementptr;
        else
            a.varParentpos = 0;
        a.varParapos = 0;
    } else if (a.varBaseType != QV_VAR_func || a.varType != QV_VAR_typedef) {
        /* A reference variable's name was read as the object it refers to;
         * its declared type is the reference. */
        unsigned int refs = QV_VSTATE_refvar | QV_VSTATE_2refvar;
        // The star test tells the bare name from an expression built on it. For `int *&p` the
        // record has 2 stars and reading p gives 1, so the reference is put back; `*p` gives 0,
        // and 0 + 1 is not 2, so it stays as it is.
        if (record_valid(edt, a.varParapos) && !(a.varState & refs) &&
            (GET_PARA_STATE(edt, a.varParapos) & refs) &&
            !IS_PARA_STATE(edt, a.varParapos, QV_VSTATE_function) &&
            QV_var_head(edt, a.varParapos)->stars == a.varStars + 1) {
            a.varState |= GET_PARA_STATE(edt, a.varParapos) & refs;
            a.varStars++;
        }
        // varParapos may still point to the variable that was named. For a class value it is set
        // to the class record and otherwise cleared, so the result describes a type and no longer
        // an object.
        if (a.varStars == 0 && a.varBaseType >= QV_VAR_struct && a.varBaseType <= QV_VAR_class)
            a.varParapos = a.varStructpos;
        else
            a.varParapos = 0;
        a.varConst = 0;
    }
    *attr = a;
    // From here attr is a type operand. The constant marks of the operand are removed, or
    // `decltype(3)` would still look like a constant.
    attr->varType = QV_VAR_typedef;
    attr->exp_type = 0;
    attr->constStr = 0;
    // What follows is handled as after any other type, so `decltype(x)*` gains a star and
    // `decltype(x)(v)` becomes a cast.
    int kind = compile_type_operand(edt, code, tokens, pos, end, frame, attr, st);
    // compile_type_operand answers addr for something that is still a type; this is turned into
    // val here. If a cast was compiled, its own result kind is passed on.
    return attr->varType == QV_VAR_typedef ? QV_EXPIS_val : kind;
}

static int compile_static_assert(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                 QV_VAR_ATTR *attr)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos + 5, end, &c);
    // attr is void before anything can fail, so each return below hands back the same valueless
    // result.
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_void;
    if (c != '(') {
        report_syntax_token(edt, tokens, p, end, 1962);
        *pos = p;
        return QV_EXPIS_val;
    }
    p++;
    // While has_no_effect is set, compile_type_operand leaves T(x) and T{x} unconverted. A
    // condition such as `int(3) == 3` needs that conversion, so the flag is cleared for the
    // condition and restored afterwards.
    int hn = edt->has_no_effect;
    edt->has_no_effect = 0;
    QV_VAR_ATTR cond;
    memset(&cond, 0, sizeof cond);
    int r = QV_compile_get_const_var(edt, tokens, &p, end, &cond, 0);
    edt->has_no_effect = (unsigned char)hn;
    p = next_token(edt, tokens, p, end, &c);
    // The comma, and with it the message, is required. Without it the function stops here and the
    // condition is not judged.
    if (c != ',') {
        report_syntax_token(edt, tokens, p, end, 1962);
        *pos = p;
        return QV_EXPIS_val;
    }
    p = next_token(edt, tokens, p + 1, end, &c);
    const char *text = "";
    if (c == QV_HEAD_BYTE_STRING || c == QV_HEAD_BYTE_WSTRING) {
        // A string token holds an offset into the table of preprocessed strings, and the
        // characters begin PRESTR_HEAD bytes behind it. An offset whose head would reach past the
        // filled part leaves the text empty.
        int off = precode_i32(tokens + p + 1);
        if (edt->preStr_ptr && off >= 0 && off + PRESTR_HEAD <= edt->preStr_pos)
            text = (const char *)edt->preStr_ptr + off + PRESTR_HEAD;
        p += 5;
    } else {
        report_syntax_token(edt, tokens, p, end, 1961);
    }
    // The order matters: is_constant_true is asked only once the condition is known to be a
    // constant. A condition that is not constant gives C2057, a constant false one gives C2338
    // with the message text.
    if (r != QV_EXPIS_const)
        QV_compile_err(2057, edt, 1, 0, 0, 0, QV_LINE_ERR);
    else if (!is_constant_true(&cond))
        QV_compile_err(2338, edt, (intptr_t)text, 0, 0, 0, QV_LINE_ERR);
    p = next_token(edt, tokens, p, end, &c);
    // A missing parenthesis is reported but not fatal: the position stays at the token found
    // there, which the caller reads next.
    if (c == ')')
        p++;
    else
        report_missing(edt, tokens, p, end, ')', 27);
    *pos = p;
    // The assertion has no value: nothing is pushed, whatever it asserted.
    return QV_EXPIS_val;
}

static int compile_assume(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr)
{
    unsigned char c;
    int p = *pos + 5;
    int q = peek_token(tokens, p, end, &c);
    if (c != '(') {
        *pos = p;
        return QV_EXPIS_noval;
    }
    // At layer 0 the condition is not compiled at all; the group is stepped over, and attr is left
    // as the caller passed it.
    if (edt->qv_layer == 0) {
        (void)next_token(edt, tokens, p, end, &c);
        *pos = skip_balanced_group(tokens, q, end);
        return QV_EXPIS_noval;
    }
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    int ip = p;
    int r = QV_compile_get_const_var(edt, tokens, &ip, end, &a, 1);
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_void;
    // A constant false condition, as in `__assume(0)`, states that this point is not reached, so
    // it is noted through the flag for functions that do not return. Other conditions are read and
    // have no further effect here.
    if (r == QV_EXPIS_const && !is_constant_true(&a))
        edt->noreturn_funcFlag = 1;
    *pos = ip;
    return QV_EXPIS_val;
}

/* ------------------------------------------------------------------------
 * Type specifiers
 */
/* Specifier bits of this reader (a subset of the declaration-specifier
 * word's meanings, kept local). */
enum {
    TS_CHAR = 0x1, TS_SHORT = 0x2, TS_INT = 0x4, TS_LONG = 0x8, TS_LONGLONG = 0x10,
    TS_INT64 = 0x20, TS_DOUBLE = 0x40, TS_FLOAT = 0x80, TS_VOID = 0x100, TS_BOOL = 0x200,
    TS_WCHAR = 0x400, TS_SIGNED = 0x800, TS_UNSIGNED = 0x1000, TS_AUTO = 0x2000,
    // One bit serves for all storage words as well as inline and typedef. They do not influence
    // which type comes out, so they need not be told apart.
    TS_STORAGE = 0x4000
};
// int, long and long long are left out on purpose, because they combine with other words (short
// int, long double). specifier_fits adds them to its masks where they do conflict.
#define TS_BASE_TYPES (TS_CHAR | TS_SHORT | TS_INT64 | TS_DOUBLE | TS_FLOAT | TS_VOID | TS_BOOL | TS_WCHAR)

// 0 means that the word is no specifier, which ends the specifier loop in compile_type_specifiers.
// A second `long` also comes back as TS_LONG; the caller turns it into TS_LONGLONG.
static int specifier_bit(int id)
{
    switch (id) {
    case QV_KEYWORD_char: return TS_CHAR;
    case QV_KEYWORD_short: return TS_SHORT;
    case QV_KEYWORD_int: return TS_INT;
    case QV_KEYWORD_long: return TS_LONG;
    case QV_KEYWORD_int64: return TS_INT64;
    case QV_KEYWORD_double: return TS_DOUBLE;
    case QV_KEYWORD_float: return TS_FLOAT;
    case QV_KEYWORD_void: return TS_VOID;
    case QV_KEYWORD_bool: return TS_BOOL;
    case QV_KEYWORD_wchar_t: return TS_WCHAR;
    case QV_KEYWORD_signed: return TS_SIGNED;
    case QV_KEYWORD_unsigned: return TS_UNSIGNED;
    case QV_KEYWORD_auto: return TS_AUTO;
    case QV_KEYWORD_extern: case QV_KEYWORD_register: case QV_KEYWORD_static:
    case QV_KEYWORD_inline: case QV_KEYWORD_typedef:
        return TS_STORAGE;
    default: return 0;
    }
}

/* 1 when the base-type bit may join the word. */
static int specifier_fits(int word, int bit)
{
    // word holds what has been accepted so far and bit is the single newcomer. Words may come in
    // any order, so a permitted pair must be allowed from both sides: `short int` is checked under
    // TS_INT, `int short` under TS_SHORT.
    int sign = TS_SIGNED | TS_UNSIGNED;
    int signable = TS_CHAR | TS_SHORT | TS_INT | TS_LONG | TS_LONGLONG | TS_INT64;
    switch (bit) {
    case TS_SIGNED: case TS_UNSIGNED:
        // One sign word at most, and none beside a base type that has no signed form: `char
        // unsigned` passes, `float unsigned` does not.
        return !(word & sign) && !(word & TS_BASE_TYPES & ~signable);
    case TS_INT:
        // Removing short and __int64 from the mask lets `short int` through, while `char int` and
        // a second int are refused. long is not part of the mask, so `long int` passes too.
        return !(word & (TS_INT | (TS_BASE_TYPES & ~(TS_SHORT | TS_INT64))));
    case TS_LONG:
        // double is the one base type that long may join, and only once. In `long long long` the
        // first two have become TS_LONGLONG, so the third arrives here as TS_LONG and is refused.
        return !(word & TS_LONGLONG) && !(word & TS_BASE_TYPES & ~TS_DOUBLE) &&
               !((word & TS_DOUBLE) && (word & TS_LONG));
    case TS_LONGLONG:
        // The second `long` of a word that already holds one.
        return !(word & TS_BASE_TYPES);
    case TS_SHORT:
        return !(word & (TS_BASE_TYPES | TS_LONG | TS_LONGLONG));
    case TS_DOUBLE:
        // Of the type words only long may already be there, which leaves `long double` as the one
        // combination.
        return !(word & (TS_BASE_TYPES | TS_INT | TS_LONGLONG | sign | TS_SHORT));
    case TS_AUTO: case TS_STORAGE:
        return 1;
    default:
        // This covers char, __int64, float, void, bool and wchar_t. They tolerate no other type
        // word, and a sign word only if they are signable: `unsigned char` passes, `unsigned
        // wchar_t` fails.
        return !(word & (TS_BASE_TYPES | TS_INT | TS_LONG | TS_LONGLONG)) &&
               !((word & sign) && (bit & ~signable));
    }
}

/* The class a `class`, `struct` or `union` keyword names at *pos; 0 when no
 * name follows. */
/* 1 when the group at open begins with `C::*` (or `N::C::*`): a
 * member-pointer declarator, no value. */
static int member_pointer_group(const unsigned char *tokens, int open, int end)
{
    unsigned char c;
    int p = peek_token(tokens, open + 1, end, &c);
    // Each round takes one qualifier and its `::`. `(N::C::*` succeeds after two rounds, while
    // `(C::x)` fails in the second, since no `::` follows x. The limit of 32 bounds the walk.
    for (int guard = 0; guard < 32 && (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos); guard++) {
        p = peek_token(tokens, p + 5, end, &c);
        if (c != ':' || !chars_at(tokens, p, end, ':', ':'))
            return 0;
        p = peek_token(tokens, p + 2, end, &c);
        if (c == '*')
            return 1;
    }
    return 0;
}

// Finds the class named behind class, struct or union and declares it if need be. *pos moves only
// once a name has been accepted; when no name follows, it stays behind the keyword so that the
// caller can report the token there.
static int elaborated_class(QVPP *edt, unsigned char *tokens, int *pos, int end, int keyword)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    int rec = 0;
    int nameId = 0;
    // This token already carries the index of its record, so no lookup by name is needed.
    if (c == QV_HEAD_BYTE_parapos) {
        rec = precode_i32(tokens + p + 1);
        p += 5;
    } else if (c == QV_HEAD_BYTE_VARIABLE) {
        nameId = token_name_id(edt, tokens, p, end);
        // Ids from QV_KEYW_BASE on are keywords, and a keyword cannot name a class.
        if (nameId >= QV_KEYW_BASE)
            return 0;
        // The lookup writes its status into the variable it is given. It works on a copy because
        // nameId is still needed to declare the class below.
        int v = nameId;
        rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_ALL | QV_SEARCH_TYPES);
        if (v >= QV_KEYW_hasName_noDef)
            rec = 0;
        p += 5;
    } else {
        return 0;
    }
    *pos = p;
    // Only a type record is accepted. If the name belongs to a variable, the code goes on and
    // declares a class of that name.
    if (record_valid(edt, rec) && QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) == QV_VAR_typedef)
        return rec;
    // A class used before its definition: declared now, as the statement
    // compiler would.
    int kind = keyword == QV_KEYWORD_union ? QV_VAR_union
               : keyword == QV_KEYWORD_class ? QV_VAR_class : QV_VAR_struct;
    // Without a name id there is nothing to declare: a token that carried a record index which is
    // no type ends with 0.
    return nameId ? declare_forward_class(edt, nameId, kind, 0, 0, edt->lineNo) : 0;
}

// Specifier words are gathered into word until something else comes, then mapped to one kind and
// size. The result goes to compile_type_operand, which reads pointer operators or a cast and may
// turn the type into a value.
static int compile_type_specifiers(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st)
{
    int p = *pos;
    int word = 0;
    int constFlag = 0;
    unsigned int state = 0;
    int named = 0;
    int typenameContext = 0;
    unsigned char c;
    for (;;) {
        p = next_token(edt, tokens, p, end, &c);
        int id = token_name_id(edt, tokens, p, end);
        if (id == QV_KEYW_noName)
            break;
        if (id == QV_KEYWORD_const || id == QV_KEYWORD_volatile || id == QV_KEYWORD_extern ||
            id == QV_KEYWORD_register || id == QV_KEYWORD_static) {
            if (id == QV_KEYWORD_const)
                constFlag = 1;
            if (id == QV_KEYWORD_volatile)
                state |= QV_VSTATE_volatile;
            if (id != QV_KEYWORD_const && id != QV_KEYWORD_volatile)
                word |= TS_STORAGE;
            p = next_token(edt, tokens, p + 5, end, &c);
            // A global qualifier behind these words, as in `const ::T`, is stepped over so that
            // the next round sees the name itself.
            if (chars_at(tokens, p, end, ':', ':'))
                p += 2;
            continue;
        }
        if (id == QV_KEYWORD_typename) {
            if (!edt->default_flag)
                typenameContext = 1;
            p += 5;
            continue;
        }
        if (id == QV_KEYWORD_stdcall || id == QV_KEYWORD_fastcall || id == QV_KEYWORD_cdecl) {
            // Only stdcall and fastcall leave a state bit; cdecl is accepted and adds nothing.
            state |= id == QV_KEYWORD_stdcall ? QV_VSTATE_stdcall
                     : id == QV_KEYWORD_fastcall ? QV_VSTATE_fastcall : 0;
            p += 5;
            continue;
        }
        if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct || id == QV_KEYWORD_union) {
            p += 5;
            int cls = elaborated_class(edt, tokens, &p, end, id);
            if (!cls) {
                report_syntax_token(edt, tokens, p, end, 517);
                *pos = p;
                // After the error the result is of kind none and not int. size_of_operand and the
                // value test in compile_type_operand both recognise that kind.
                memset(attr, 0, sizeof *attr);
                attr->varType = attr->varBaseType = QV_VAR_none;
                return QV_EXPIS_val;
            }
            named = cls;
            break;
        }
        int bit = specifier_bit(id);
        // A name is taken as the type only if no type word came before it. `const T` reads T,
        // whereas in `unsigned T` the loop stops in front of T and the type is unsigned int.
        if (bit == 0) {
            // A typedef or class name after the specifiers (const T).
            if (id < QV_KEYW_BASE && !(word & ~TS_STORAGE) && !named) {
                int v = id;
                int rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_ALL);
                if (v < QV_KEYW_hasName_noDef && record_valid(edt, rec) &&
                    QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) == QV_VAR_typedef) {
                    p += 5;
                    named = rec;
                }
            }
            break;
        }
        // For `long long` the first word sets TS_LONG; the second becomes TS_LONGLONG, passes the
        // test below and then clears TS_LONG. With double present the conversion is skipped, so
        // that a second long is refused.
        if (bit == TS_LONG && (word & TS_LONG) && !(word & TS_DOUBLE))
            bit = TS_LONGLONG;
        // A word that does not fit is reported and passed over while word stays unchanged, so the
        // type follows from the words accepted before and after it.
        if (!specifier_fits(word, bit)) {
            unsigned int words[2] = { 0, 0 };
            int width = 0;
            report_bad_specifier_pair(edt, id, &width, words, 0, 0);
        } else {
            word |= bit;
            if (bit == TS_LONGLONG)
                word &= ~TS_LONG;
        }
        p += 5;
    }
    memset(attr, 0, sizeof *attr);
    int kind = QV_VAR_int, size = 4;
    int unsig = (word & TS_UNSIGNED) != 0;
    if (named) {
        // The attribute is filled from the record of the named type. For function and array types
        // varArypos must also point to that record, since their details are reached through it.
        QV_compile_parapos_to_pattr(edt, named, attr);
        if (attr->varBaseType == QV_VAR_func || attr->varBaseType == QV_VAR_array)
            attr->varArypos = named;
        kind = attr->varBaseType;
        size = attr->varBaseSize;
    } else if (word & TS_CHAR) {
        kind = unsig ? QV_VAR_uchar : QV_VAR_char; size = 1;
    } else if (word & TS_BOOL) {
        // bool shares its kind with unsigned char, as wchar_t does with unsigned short. The marker
        // in varStructpos is what keeps them apart, so it must not be dropped when an attribute is
        // rebuilt.
        kind = QV_VAR_uchar; size = 1; attr->varStructpos = QV_VTYPE_bool;
    } else if (word & TS_SHORT) {
        kind = unsig ? QV_VAR_ushort : QV_VAR_short; size = 2;
    } else if (word & TS_WCHAR) {
        kind = QV_VAR_ushort; size = 2; attr->varStructpos = QV_VTYPE_wchar_t;
    } else if (word & (TS_INT64 | TS_LONGLONG)) {
        kind = unsig ? QV_VAR_uint64 : QV_VAR_int64; size = 8;
    } else if (word & TS_DOUBLE) {
        // long double also ends here with 8 bytes; it differs from double only in the long state
        // bit set below.
        kind = QV_VAR_double; size = 8;
    } else if (word & TS_FLOAT) {
        kind = QV_VAR_float; size = 4;
    } else if (word & TS_VOID) {
        kind = QV_VAR_void; size = 0;
    } else if ((word & TS_AUTO) && !(word & (TS_INT | TS_LONG | TS_SIGNED | TS_UNSIGNED))) {
        // auto alone has no type of its own, hence kind none. Beside int, long or a sign word it
        // acts as a storage word, and the branch below chooses the type.
        kind = QV_VAR_none; size = 0;
    } else {
        // Reached by int, long and sign words, and also when there was no type word at all: a lone
        // `const` gives a 4-byte int.
        kind = unsig ? QV_VAR_uint : QV_VAR_int; size = 4;
    }
    // long and int share kind and size, and this bit alone records the difference. long long does
    // not get it, because TS_LONG was cleared when the second word arrived.
    if (word & TS_LONG)
        state |= QV_VSTATE_long;
    if (word & TS_SIGNED)
        state |= QV_VSTATE_signed;
    attr->varType = QV_VAR_typedef;
    attr->varBaseType = (unsigned char)kind;
    attr->varBaseSize = size;
    // The bits are added, not assigned, because a named type may have brought state of its own
    // from its record.
    attr->varState |= state;
    if (constFlag)
        attr->varConst = 1;
    if (typenameContext)
        check_typename_context(edt);
    *pos = p;
    return compile_type_operand(edt, code, tokens, pos, end, frame, attr, st);
}

/* ------------------------------------------------------------------------
 * After a type: qualifiers, pointer operators, the functional cast
 */
/* `T{}` and `T{x}` of a type that is no class: T's value 0, or x converted
 * as by T(x). The list is compiled from a copy with parentheses for its
 * braces; more than one element is C2440. */
int compile_braced_scalar(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int open,
                          int end, int *frame, QV_VAR_ATTR *attr)
{
    // skip_balanced_group answers with the position behind the closing brace, so a complete list
    // has its brace at close - 1.
    int close = skip_balanced_group(tokens, open, end);
    /* Top-level commas; a trailing one (`T{x,}`) is dropped. */
    int commas = 0, depth = 0, lastComma = -1, last = -1;
    for (int q = open; q < close;) {
        int n = op_token_size(tokens, q, end);
        if (n <= 0)
            break;
        unsigned char b = tokens[q];
        if (b == '(' || b == '[' || b == '{') {
            depth++;
        } else if (b == ')' || b == ']' || b == '}') {
            depth--;
        } else if (b == ',' && depth == 1) {
            // Depth 1 is the list itself: `int{f(a, b)}` counts no comma, `int{a, b}` counts one.
            commas++;
            lastComma = q;
        }
        // last is the start of the last token inside the braces that is not spacing or a line
        // mark. The outer closing brace does not count, since depth is already 0 there.
        if (depth >= 1 && b > QV_HEAD_BYTE_LINE && q > open)
            last = q;
        q += n;
    }
    int stop = close;
    // In `T{x,}` the comma is the last token, so it is not counted and the copy ends with it. Its
    // byte is later overwritten by the closing parenthesis, which turns `{x,` into `(x)`.
    if (commas > 0 && last == lastComma) {
        commas--;
        stop = lastComma + 1;
    }
    QV_VAR_ATTR target = *attr;
    // attr describes a type, but the conversion needs the kind a value of that type would have:
    // address for pointers, the base kind otherwise.
    target.varType = target.varStars > 0 ? QV_VAR_address : target.varBaseType;
    unsigned char inner = 0;
    int empty = peek_token(tokens, open + 1, end, &inner) < end && inner == '}';
    // Two or more elements cannot initialise one scalar, and a list without its closing brace is
    // refused in the same way.
    if (close <= open + 1 || tokens[close - 1] != '}' || commas > 0) {
        QV_compile_err(2440, edt, 0, (intptr_t)&target, QV_MSG_TYPE_CAST, LOC_SCALAR_LIST, QV_LINE_ERR);
        *pos = close;
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_int;
        attr->varBaseSize = 4;
        // The caller is told that there is a value, so one has to be on the stack: an int 0 is
        // pushed to match the attribute set above.
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        return QV_EXPIS_val;
    }
    int n = stop - open;
    // The extra 7 bytes leave room for the `(0)` form, and the zeroed tail gives the token readers
    // defined bytes behind the end. The copy is needed because the caller's tokens may be read
    // more than once and must keep their braces.
    unsigned char *list = (unsigned char *)calloc(1, (size_t)n + 7 + QV_PRECODE_TAIL);
    if (list == NULL) {
        QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
        *pos = close;
        return QV_EXPIS_noval;
    }
    if (empty) {
        // An empty list is replaced by the tokens of `(0)`: a parenthesis, an int token with its
        // four value bytes and a parenthesis, 7 bytes together.
        static const unsigned char zero[7] = { '(', QV_HEAD_BYTE_INT, 0, 0, 0, 0, ')' };
        memcpy(list, zero, sizeof zero);
        n = 7;
    } else {
        memcpy(list, tokens + open, (size_t)n);
        list[0] = '(';
        list[n - 1] = ')';
    }
    int line = edt->lineNo;
    QV_VAR_ATTR value;
    memset(&value, 0, sizeof value);
    int bp = 0;
    int r = compile_cast_conversion(edt, code, list, &bp, n, frame, &value, &target, NULL);
    free(list);
    if (empty)
        edt->lineNo = line;
    *pos = close;
    if (r != QV_EXPIS_noval)
        *attr = value;
    // When the conversion yields nothing, attr still holds the type it came in with, while *pos is
    // already behind the list.
    return r;
}

// Returns addr while attr is still a type, with *pos behind what was read of it, and a value kind
// once T(x) or T{x} has been compiled. For class values the parentheses or braces are left to the
// caller.
int compile_type_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st)
{
    unsigned char c;
    int p = *pos;
    for (;;) {
        int q = peek_token(tokens, p, end, &c);
        int id = token_name_id(edt, tokens, q, end);
        if (id == QV_KEYWORD_const) {
            /* Behind a pointer typedef the const is the pointer's own. */
            if (attr->varStars > 0 && !(attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
                attr->varConst = (unsigned char)const_byte_mark_level(attr->varConst, attr->varStars);
            else if (attr->varStars == 0)
                attr->varConst |= 1;
        } else if (id == QV_KEYWORD_volatile) {
            // Unlike const, volatile is kept as one state bit and not per pointer level.
            attr->varState |= QV_VSTATE_volatile;
        } else if (c == '*' || (c == '&' && !chars_at(tokens, q, end, '&', '='))) {
            unsigned char next = 0;
            (void)next_token(edt, tokens, p, end, &c);
            // The operators are read together, so p may move over several tokens. If it does not
            // move, it is set behind the current one so that the loop ends.
            p = parse_ptr_operators(edt, tokens, q, end, attr, &next, PTROPS_NO_LIST, 0);
            if (p <= q)
                p = q + 1;
            // With operators read, a class name no longer stands for a class value: `C*(p)` may be
            // a functional cast, `C(p)` is not handled as one here.
            st->typeHasOperators = 1;
            continue;
        } else {
            break;
        }
        (void)next_token(edt, tokens, p, end, &c);
        p = q + 5;
    }
    *pos = p;
    int open = peek_token(tokens, p, end, &c);
    int classValue = attr->varStars == 0 && attr->varBaseType >= QV_VAR_struct &&
                     attr->varBaseType <= QV_VAR_class;
    if (c == '{' && !classValue && !st->typeHasOperators && attr->varBaseType != QV_VAR_void &&
        attr->varBaseType != QV_VAR_none && !edt->has_no_effect)
        return compile_braced_scalar(edt, code, tokens, pos, open, end, frame, attr);
    if (c != '(')
        return QV_EXPIS_addr;
    // Parentheses that open a declarator, as in `int (*)(char)` or `int (C::*)(char)`, continue
    // the type. They must be ruled out before the content is tried as a value.
    if (!edt->has_no_effect && (!classValue || st->typeHasOperators) &&
        !match_pointer_declarator_group(edt, tokens, open, end, NULL) &&
        !member_pointer_group(tokens, open, end)) {
        unsigned char inner;
        int empty = peek_token(tokens, open + 1, end, &inner) < end && inner == ')';
        int isValue = empty;
        if (!empty) {
            // Does the content read as a value? (silently)
            int line = edt->lineNo;
            int nowr = edt->nowr_warn;
            int errs = edt->lineErr;
            // The probe must leave no trace: warning level, error count and line are saved and put
            // back, and the tokens are read again by whichever path is chosen.
            edt->nowr_warn = 2;
            QV_VAR_ATTR probe;
            memset(&probe, 0, sizeof probe);
            int pp = open;
            int r = QV_compile_get_const_var(edt, tokens, &pp, end, &probe, 1);
            edt->nowr_warn = nowr;
            edt->lineErr = errs;
            edt->lineNo = line;
            // This decides between a cast and a function type: `int(3)` holds a value, `int(char)`
            // holds a type and is left to the type-id reading below.
            isValue = r != QV_EXPIS_noval && probe.varType != QV_VAR_typedef &&
                      probe.varType != QV_VAR_none;
        }
        if (isValue) {
            QV_VAR_ATTR target = *attr;
            target.varType = target.varStars > 0 ? QV_VAR_address : target.varBaseType;
            /* A typedef name of a function pointer (or lambda object) type
             * casts to the function type its record leads to, as `(T)v`. */
            if (target.varBaseType == QV_VAR_func && target.varStars > 0 &&
                record_valid(edt, target.varArypos)) {
                const VAR_HEAD *h = QV_var_head(edt, target.varArypos);
                int inner = h->funcRet;
                // The step to the inner record is taken only if the outer one is a type that is
                // not itself a function and the inner one is a function type. Otherwise the target
                // keeps its own record.
                if (h->type == QV_VAR_typedef && !(h->state & QV_VSTATE_function) && record_valid(edt, inner) &&
                    QV_var_head(edt, inner)->type == QV_VAR_typedef &&
                    (QV_var_head(edt, inner)->state & QV_VSTATE_function)) {
                    target.varArypos = inner;
                    target.varState &= ~QV_VSTATE_function;
                }
            }
            QV_VAR_ATTR value;
            memset(&value, 0, sizeof value);
            int r;
            int cp;
            if (empty) {
                // T() is T's value 0: the conversion of `(0)`.
                unsigned char zero[7 + QV_PRECODE_TAIL] = { '(', QV_HEAD_BYTE_INT, 0, 0, 0, 0, ')' };
                int bp = 0;
                r = compile_cast_conversion(edt, code, zero, &bp, 7, frame, &value, &target, NULL);
                // The conversion read the prepared tokens, not the real ones, so the real
                // parentheses are still to be passed: the first call finds the opening one, the
                // second the closing one.
                cp = next_token(edt, tokens, p, end, &c);
                cp = next_token(edt, tokens, cp + 1, end, &c) + 1;
            } else {
                /* T(a, b) converts what the parentheses hold; a call or a
                 * subscript after them applies to the converted value. */
                unsigned char inside = 0;
                // Reading starts behind the parenthesis. If the group were included, `T(a)[i]`
                // would convert a[i] instead of subscripting the converted a.
                cp = next_token(edt, tokens, p, end, &c) + 1;
                r = compile_cast_conversion(edt, code, tokens, &cp, end, frame, &value, &target, &inside);
                cp = next_token(edt, tokens, cp, end, &c);
                if (c == ')')
                    cp++;
                else if (r != QV_EXPIS_noval)
                    report_missing(edt, tokens, cp, end, ')', 100);
            }
            // If the conversion yields nothing, attr and *pos are untouched and the code goes on
            // to try the whole as a type-id.
            if (r != QV_EXPIS_noval) {
                *attr = value;
                *pos = cp;
                return r;
            }
        }
    }
    // The parentheses belong to the type: read the whole as a type-id. A
    // class followed by `()` in code is a value-initialised temporary.
    unsigned char inner = 0;
    // For `C()` the type is returned with *pos still in front of the parentheses, so that the
    // caller can build the temporary. Reading it as a type-id would make it a function type.
    int valueInit = classValue && !st->typeHasOperators && frame && !edt->has_no_effect &&
                    peek_token(tokens, open + 1, end, &inner) < end && inner == ')';
    // parse_type_id needs the type from its first word, so reading goes back to typeStart, and
    // lineNo goes back with it because the same tokens are walked twice.
    if (st->typeKnown && !valueInit) {
        int tp = st->typeStart;
        int line = edt->lineNo;
        edt->lineNo = st->typeLine;
        QV_BUFFER scratch;
        memset(&scratch, 0, sizeof scratch);
        QV_VAR_ATTR t;
        memset(&t, 0, sizeof t);
        int found = 0;
        parse_type_id(edt, &scratch, tokens, &tp, end, &found, &t);
        free(scratch.buf);
        // The type-id counts only if it reaches beyond the part already read. Otherwise attr and
        // *pos keep the shorter type, and the line is restored to match that position.
        if (found && tp > p) {
            *attr = t;
            attr->varType = QV_VAR_typedef;
            *pos = tp;
        } else {
            edt->lineNo = line;
        }
    }
    return QV_EXPIS_addr;
}

/* ------------------------------------------------------------------------
 * Dispatch
 */
int compile_keyword_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                            int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int id)
{
    // *pos arrives on the keyword itself. The handlers for sizeof, alignof, decltype,
    // static_assert, __assume and type specifiers expect it there and step over it themselves;
    // new, delete, typeid and the named casts get it already 5 bytes further on.
    int p = *pos;
    unsigned char c;
    // A token without a name id does not stand for a keyword, so it is taken as the `<name>` form.
    if (id == QV_KEYW_noName)
        return compile_file_size(edt, tokens, pos, end, attr);
    switch (id) {
    case QV_KEYWORD__assume:
        return compile_assume(edt, tokens, pos, end, attr);
    case QV_KEYWORD_sizeof:
    case QV_KEYWORD_alignof:
        return compile_sizeof(edt, code, tokens, pos, end, attr, id == QV_KEYWORD_alignof);
    case QV_KEYWORD_decltype:
        return compile_decltype(edt, code, tokens, pos, end, frame, attr, st);
    case QV_KEYWORD_static_assert:
        return compile_static_assert(edt, tokens, pos, end, attr);
    case QV_KEYWORD_true:
    case QV_KEYWORD_false:
        *pos = p + 5;
        return push_constant(edt, code, attr, id == QV_KEYWORD_true, QV_VAR_uchar, 1, QV_VTYPE_bool);
    case QV_KEYWORD_nullptr:
        *pos = p + 5;
        // nullptr is an int 0 for the generated code. The marker is what lets it be told from a
        // literal 0.
        return push_constant(edt, code, attr, 0, QV_VAR_int, 4, QV_VTYPE_NULLptr);
    case QV_KEYWORD_new:
        *pos = p + 5;
        return compile_new_expression(edt, code, tokens, pos, end, frame, attr, st->searchKind);
    case QV_KEYWORD_delete:
        *pos = p + 5;
        return compile_delete_expression(edt, code, tokens, pos, end, frame, attr, st->searchKind);
    case QV_KEYWORD_typeid:
        *pos = p + 5;
        return compile_typeid(edt, code, tokens, pos, end, frame, attr);
    case QV_KEYWORD_const_cast: case QV_KEYWORD_dynamic_cast:
    case QV_KEYWORD_reinterpret_cast: case QV_KEYWORD_static_cast:
        *pos = p + 5;
        // With argproc_flag set the cast is not compiled: the position stays directly behind the
        // keyword and attr is not written.
        if (edt->argproc_flag)
            return QV_EXPIS_val;
        return compile_named_cast(edt, code, tokens, pos, end, frame, attr, id);
    case QV_KEYWORD_asm: case QV_KEYWORD_cdecl: case QV_KEYWORD_fastcall: case QV_KEYWORD_stdcall: {
        // A `[` behind one of these words starts a lambda and not a type. The word is handed on,
        // so that the lambda knows what it was introduced by.
        int q = peek_token(tokens, p + 5, end, &c);
        if (c == '[') {
            *pos = next_token(edt, tokens, p + 5, end, &c);
            (void)q;
            return compile_lambda(edt, code, tokens, pos, end, frame, attr, id == QV_KEYWORD_asm, id);
        }
        // asm without a lambda is no operand and leaves the switch for the error below. The
        // calling conventions may instead begin a type, as in `__stdcall int`.
        if (id == QV_KEYWORD_asm)
            break;
        return compile_type_specifiers(edt, code, tokens, pos, end, frame, attr, st);
    }
    case QV_KEYWORD_auto: case QV_KEYWORD_bool: case QV_KEYWORD_char: case QV_KEYWORD_class:
    case QV_KEYWORD_const: case QV_KEYWORD_double: case QV_KEYWORD_extern: case QV_KEYWORD_float:
    case QV_KEYWORD_inline: case QV_KEYWORD_int: case QV_KEYWORD_int64: case QV_KEYWORD_long:
    case QV_KEYWORD_register: case QV_KEYWORD_short: case QV_KEYWORD_signed:
    case QV_KEYWORD_static: case QV_KEYWORD_struct: case QV_KEYWORD_typedef:
    case QV_KEYWORD_typename: case QV_KEYWORD_union: case QV_KEYWORD_unsigned:
    case QV_KEYWORD_void: case QV_KEYWORD_volatile: case QV_KEYWORD_wchar_t:
        return compile_type_specifiers(edt, code, tokens, pos, end, frame, attr, st);
    default:
        break;
    }
    // Keywords that cannot begin an operand end here. The keyword is stepped over after the
    // report, so the caller does not meet it a second time.
    QV_compile_err(2059, edt, 0, id, 0, 517, QV_LINE_ERR);
    *pos = p + 5;
    return QV_EXPIS_noval;
}
