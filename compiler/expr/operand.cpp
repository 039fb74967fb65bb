/* operand.cpp - compile_operand, the lowest level of the expression
 * compiler: the dispatch on an operand's first token, literals, predefined
 * names and parentheses; then the postfix loop.
 *
 * How the files call each other: compile_operand compiles the prefix part
 * (here; prefix operators in operand_prefix.cpp, names and keyword operands
 * in operand_names.cpp and operand_keywords.cpp), then runs the postfix
 * loop (operand_postfix.cpp, member access in operand_member.cpp) on the
 * same attribute and result kind. Parentheses, unary operators and casts
 * call back into the levels above (levels.h, emit.h, casts.h), which call
 * compile_operand again: the recursion is bounded by the stack test at the
 * entry, never by the nesting of the source.
 *
 * A constant operand is pushed all the same (its push is the last
 * instruction of its code); levels that fold cut that push.
 */
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/casts.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/lookup.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/static_data.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Longest text of __FUNCTION__ and __FUNCSIG__. */
#define PREDEFINED_TEXT_MAX 260
/* Bit of a class record's GUID word once its GUID is placed in static data
 * (the low 31 bits then hold the static position). */
#define GUID_PLACED         0x80000000u

/* ------------------------------------------------------------------------
 * Constants
 */
int is_constant_true(const QV_VAR_ATTR *attr)
{
    // A string literal's address is never null, whatever its pool position.
    if (attr->varStars > 0 && attr->constStr != 0 && !(attr->exState & QV_exSTA_has_force))
        return 1;
    // A pointer that is not marked as a string literal falls through to this switch too, and is
    // judged by the value kind in varType.
    switch (attr->varType) {
    case QV_VAR_int64:
    case QV_VAR_uint64:
        // Both halves count: 0x100000000 has vInt 0 and vIntHigh 1 and is still true.
        return attr->vInt != 0 || attr->vIntHigh != 0;
    case QV_VAR_double:
        // The compare is made on the floating value, not on its bits: -0.0 has a non-zero bit
        // pattern but equals 0.0, so it is false.
        return attr->vDouble != 0.0;
    case QV_VAR_float:
        return attr->vFloat != 0.0f;
    default:
        return attr->vInt != 0;
    }
}

// Turns attr into a constant of up to 32 bits and emits its push. value holds the raw bits, so a
// float literal comes through here as well, and is_constant_true later reads the same storage as
// vFloat. size is stored apart from kind and may differ from it: a folded "abc"[1] has kind int
// and size 1. varStructpos is left alone, so a caller that needs it sets it before the call.
static int push_int_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int value, int kind,
                             int size)
{
    attr->vInt = value;
    attr->vIntHigh = 0;
    attr->varType = attr->varBaseType = (unsigned char)kind;
    attr->varBaseSize = size;
    attr->exp_type = QV_EXPIS_const;
    emit_op_int(edt, code, QV_CODE_ipush, value);
    return QV_EXPIS_const;
}

/* ------------------------------------------------------------------------
 * String literals
 */
static int prestr_text(QVPP *edt, int off, const unsigned char **text, int *len)
{
    // The length word in front of the text must itself lie inside the filled part of the pool
    // before it may be read.
    if (edt->preStr_ptr == NULL || off < 0 || off + PRESTR_HEAD > edt->preStr_pos)
        return 0;
    int n = precode_i32(edt->preStr_ptr + off);
    // The length is compared with the room that is left instead of being added to off, so a huge n
    // cannot overflow the sum and pass the test.
    if (n < 0 || n > edt->preStr_pos - off - PRESTR_HEAD)
        return 0;
    *text = edt->preStr_ptr + off + PRESTR_HEAD;
    *len = n;
    return 1;
}

/* "abc"[i] with a constant index: the character at the index (its
 * terminating zero included) as an int constant. An index outside the
 * literal is not folded: the subscript is then compiled as one. */
static int try_index_fold(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          QV_VAR_ATTR *attr, const unsigned char *text, int len, int wide)
{
    if (edt->elementptr_flag)
        return 0;
    unsigned char c;
    // Peeking consumes nothing, so a literal without a subscript leaves by this return with the
    // line count unchanged.
    if (peek_token(tokens, *pos, end, &c) >= end || c != '[')
        return 0;
    // From here on next_token counts line breaks. The line is kept so that a refused fold can go
    // back to it; the postfix loop then reads the same subscript again and counts them anew.
    int line0 = edt->lineNo;
    int q = next_token(edt, tokens, *pos, end, &c);
    int ip = q + 1;
    // The index is a trial: warnings run under a changed nowr_warn and the error count is put back
    // afterwards, so an index that is not constant does not count as an error here. The evaluation
    // fills an attribute of its own and gets no code buffer, so there is no code to take back
    // either.
    int nowr = edt->nowr_warn;
    int errs = edt->lineErr;
    QV_VAR_ATTR index;
    memset(&index, 0, sizeof index);
    edt->nowr_warn = 2;
    int r = QV_compile_get_const_var(edt, tokens, &ip, end, &index, 0);
    edt->nowr_warn = nowr;
    edt->lineErr = errs;
    int close = next_token(edt, tokens, ip, end, &c);
    // len counts bytes, and a wide character takes two of them, so len / unit is the number of
    // characters without the terminator.
    int unit = wide ? 2 : 1;
    // Stays -1 for every index that does not qualify, so one range test below refuses both kinds
    // of failure.
    long long i = -1;
    // The test on varType relies on the order of the kind constants: the integer kinds stand at or
    // below QV_VAR_uint64. A missing ']' also refuses the fold.
    if (r == QV_EXPIS_const && c == ']' && index.varStars == 0 && index.varType <= QV_VAR_uint64) {
        // An unsigned 64-bit index of 2^63 or more turns negative here and is refused by the range
        // test.
        if (index.varType >= QV_VAR_int64)
            i = index.vInt64;
        else if (index.varType == QV_VAR_uint || index.varType == QV_VAR_uchar ||
                 index.varType == QV_VAR_ushort)
            i = (unsigned int)index.vInt;
        else
            i = index.vInt;
    }
    // The index equal to the character count is allowed, because it names the terminator: "abc"[3]
    // folds to 0, while "abc"[4] is left to the postfix loop. *pos has not moved yet, so that loop
    // finds the '[' again.
    if (i < 0 || i > len / unit) {
        edt->lineNo = line0;
        return 0;
    }
    // Remains 0 for the terminator, which is not read from the text. Other narrow characters are
    // sign-extended, so the byte 0xE9 gives -23; wide ones are joined low byte first and are never
    // negative.
    int value = 0;
    if (i < len / unit)
        value = wide ? (int)(text[2 * i] | (text[2 * i + 1] << 8)) : (int)(signed char)text[i];
    *pos = close + 1;
    push_int_constant(edt, code, attr, value, QV_VAR_int, unit);
    return 1;
}

// Puts the text into the string pool and leaves its address as a one-star pointer constant. The
// pool position goes both into attr->vInt and into the push, so the two agree when a later level
// folds.
static int emit_string_literal(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr,
                               const unsigned char *text, int len, int wide)
{
    int spos = QV_compile_set_string_position(edt, text, len);
    attr->vInt = spos;
    attr->vIntHigh = 0;
    if (wide) {
        attr->varBaseType = QV_VAR_ushort;
        // The characters are stored as ushort; varStructpos is what marks them as wchar_t, as for
        // a wide character literal.
        attr->varStructpos = QV_VTYPE_wchar_t;
        attr->varBaseSize = 2;
    } else {
        attr->varBaseType = QV_VAR_char;
        attr->varBaseSize = 1;
    }
    attr->varType = QV_VAR_address;
    attr->varStars = 1;
    // Holds the character size, 1 or 2, and so is non-zero for each literal. is_constant_true
    // depends on that, since the pool position in vInt may be 0.
    attr->constStr = (unsigned char)attr->varBaseSize;
    attr->exp_type = QV_EXPIS_const;
    emit_op_int(edt, code, QV_CODE_strpush, spos);
    return QV_EXPIS_const;
}

static int compile_string_literal(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                  int end, QV_VAR_ATTR *attr, int wide)
{
    // The token is a kind byte followed by a four-byte offset into the text pool, five bytes in
    // all.
    int off = precode_i32(tokens + *pos + 1);
    *pos += 5;
    const unsigned char *text = NULL;
    int len = 0;
    // An offset that prestr_text refuses does not stop the operand: it goes on as a literal of
    // length 0.
    if (!prestr_text(edt, off, &text, &len)) {
        text = (const unsigned char *)"";
        len = 0;
    }
    if (try_index_fold(edt, code, tokens, pos, end, attr, text, len, wide))
        return QV_EXPIS_const;
    // The index trial may have moved the pool: read the text again.
    if (!prestr_text(edt, off, &text, &len)) {
        text = (const unsigned char *)"";
        len = 0;
    }
    return emit_string_literal(edt, code, attr, text, len, wide);
}

/* ------------------------------------------------------------------------
 * Numeric literals
 */
static int compile_numeric_literal(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   QV_VAR_ATTR *attr)
{
    // The operand pointer and the kind are taken before *pos moves past the token.
    const unsigned char *op = tokens + *pos + 1;
    int kind = tokens[*pos];
    *pos += precode_token_size(tokens + *pos);
    long long v64 = 0;
    switch (kind) {
    case QV_HEAD_BYTE_CHAR:
        // The signed char cast sign-extends: the byte 0xFF is pushed as -1.
        return push_int_constant(edt, code, attr, (signed char)op[0], QV_VAR_char, 1);
    case QV_HEAD_BYTE_USHORT:
        attr->varStructpos = QV_VTYPE_wchar_t;
        return push_int_constant(edt, code, attr, op[0] | (op[1] << 8), QV_VAR_ushort, 2);
    case QV_HEAD_BYTE_INT:
        return push_int_constant(edt, code, attr, precode_i32(op), QV_VAR_int, 4);
    case QV_HEAD_BYTE_UINT:
        return push_int_constant(edt, code, attr, precode_i32(op), QV_VAR_uint, 4);
    case QV_HEAD_BYTE_FLOAT:
        // No conversion takes place: the four bytes are the float's bit pattern, so 1.0f travels
        // as the integer 0x3F800000 with kind float.
        return push_int_constant(edt, code, attr, precode_i32(op), QV_VAR_float, 4);
    case QV_HEAD_BYTE_DOUBLE:
        attr->varType = QV_VAR_double;
        break;
    case QV_HEAD_BYTE_INT64:
        attr->varType = QV_VAR_int64;
        break;
    // compile_operand sends eight literal kinds here and seven have a case above, which leaves the
    // unsigned 64-bit one.
    default:
        attr->varType = QV_VAR_uint64;
        break;
    }
    // Copied bytewise because the operand need not be aligned in the token stream. A double needs
    // no step of its own: its bits are stored through vInt64 and read back as vDouble.
    memcpy(&v64, op, 8);
    attr->vInt64 = v64;
    attr->varBaseType = attr->varType;
    attr->varBaseSize = 8;
    attr->exp_type = QV_EXPIS_const;
    emit_lpush(edt, code, v64);
    return QV_EXPIS_const;
}

/* ------------------------------------------------------------------------
 * Predefined names
 */
static int compile_function_text(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                 int end, QV_VAR_ATTR *attr, int which)
{
    // The name functions are given a limit of PREDEFINED_TEXT_MAX + 1, and n is cut to
    // PREDEFINED_TEXT_MAX below, so the closing zero at text[n] falls inside the array.
    char text[PREDEFINED_TEXT_MAX + 4];
    int n = 0;
    int func = edt->compiling_funcParapos;
    // The function's record must lie wholly inside the symbol table, head included; a position of
    // 0 or less means that no function is being compiled.
    int valid = func > 0 && func + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
    text[0] = 0;
    if (which == QV_MAC_FUNCTION) {
        if (!valid) {
            // Outside a function __FUNCTION__ is reported but still yields a text of length 0, so
            // the expression around it goes on compiling. __FUNCSIG__ yields the same without a
            // report.
            QV_compile_err(2457, edt, 0, 0, 0, 0, QV_LINE_ERR);
        } else {
            // The class prefix is written first, and its length is passed on to the second call so
            // that the function's name follows it.
            n = QV_compile_get_classename_from_para(edt, QV_Get_STRUCT_parent(edt, func), text,
                                                    PREDEFINED_TEXT_MAX + 1, 0, func, 0);
            n = QV_compile_get_name_parapos(edt, func, text, PREDEFINED_TEXT_MAX + 1, n);
        }
    } else if (valid) {
        n = QV_compile_typeStr_from_parapos(edt, func, text, PREDEFINED_TEXT_MAX + 1, QV_CLASS_NAME);
    }
    // A negative result from the name functions would otherwise index in front of the array.
    if (n < 0)
        n = 0;
    if (n > PREDEFINED_TEXT_MAX)
        n = PREDEFINED_TEXT_MAX;
    text[n] = 0;
    // These names act like literals, so __FUNCTION__[0] folds to a character and puts no text into
    // the pool.
    if (try_index_fold(edt, code, tokens, pos, end, attr, (const unsigned char *)text, n, 0))
        return QV_EXPIS_const;
    return emit_string_literal(edt, code, attr, (const unsigned char *)text, n, 0);
}

/* Writes 16 bytes at a new static position (with its debugger row) and
 * returns the position. */
static int place_guid_block(QVPP *edt, const unsigned char *bytes)
{
    // The 16 bytes are claimed before anything is written. The block then goes out as four int
    // words, all zero when bytes is NULL.
    int at = edt->qv_vapstatic;
    edt->qv_vapstatic += 16;
    for (int k = 0; k < 4; k++) {
        int word = 0;
        if (bytes)
            memcpy(&word, bytes + 4 * k, 4);
        QV_VAR_ATTR value;
        memset(&value, 0, sizeof value);
        value.varType = value.varBaseType = QV_VAR_int;
        value.varBaseSize = 4;
        value.vInt = word;
        value.exp_type = QV_EXPIS_const;
        write_static_data(edt, QV_VAR_int, NULL, &value, at + 4 * k, 4, at + 4 * k, NULL, 0,
                          QV_FIXUP_NONE);
    }
    add_global_var_row(edt, at, 16, 0, -1, 0);
    return at;
}

// Compiles __uuidof(x) to the address of a _GUID in static data. The operand is evaluated into op
// without a code buffer, so it adds no instructions; the one emitted is the final push.
static int compile_uuidof(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                          QV_VAR_ATTR *attr)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    if (c != '(') {
        report_syntax_token(edt, tokens, p, end, 301);
        *pos = p;
        return QV_EXPIS_noval;
    }
    p++;
    QV_VAR_ATTR op;
    memset(&op, 0, sizeof op);
    int r = QV_compile_get_const_var(edt, tokens, &p, end, &op, 1);
    p = next_token(edt, tokens, p, end, &c);
    if (c != ')') {
        report_syntax_token(edt, tokens, p, end, 301);
        *pos = p;
        return QV_EXPIS_noval;
    }
    *pos = p + 1;
    // The id of the name _GUID is looked up once and then kept in edt.
    if (edt->CC_KEYW__GUID == 0)
        edt->CC_KEYW__GUID = QV_hashAddA(&edt->qv_hashptr, "_GUID", 5);
    // The lookup gets a copy because it may change the id, which is tested next; the report needs
    // the original.
    int v = edt->CC_KEYW__GUID;
    int guid = v ? QV_compile_get_variablename(edt, &v, QV_SEARCH_GLOBAL) : 0;
    if (v >= QV_KEYW_hasName_noDef || guid <= 0) {
        QV_compile_err(2027, edt, QV_KEYW_hasName_noDef, edt->CC_KEYW__GUID, 0, 0, QV_LINE_ERR);
        return QV_EXPIS_noval;
    }
    // -1 means that no block was found. Each error branch below leaves it so, and the test before
    // the push turns it into QV_EXPIS_noval.
    int at = -1;
    int cls = attr_class_record(edt, &op);
    // A literal zero asks for the null GUID. For a 64-bit constant the high half must be zero too,
    // so 0x100000000 does not pass.
    if (r == QV_EXPIS_const && op.varStars == 0 && op.varType <= QV_VAR_uint64 && op.vInt == 0 &&
        (op.varType < QV_VAR_int64 || op.vIntHigh == 0)) {
        // null_GuidPos holds the position plus one, so 0 can mean "not placed yet" even though
        // static position 0 is possible. Later uses share the one block.
        if (edt->null_GuidPos == 0)
            edt->null_GuidPos = place_guid_block(edt, NULL) + 1;
        at = edt->null_GuidPos - 1;
    } else if (cls && op.varStars <= 1) {
        // The word has three forms: 0 for a class without a GUID, a static position with
        // GUID_PLACED set, or an offset into arg_defPtr where the 16 bytes wait to be placed.
        unsigned int word = (unsigned int)QV_get_GUIDpos(edt, cls);
        if (word == 0) {
            QV_compile_err(2787, edt, cls, 0, 0, 0, QV_LINE_ERR);
        } else if (word & GUID_PLACED) {
            at = (int)(word & ~GUID_PLACED);
        } else if (edt->arg_defPtr != NULL && (int)word + 16 <= edt->arg_defCnt) {
            unsigned char bytes[16];
            memcpy(bytes, edt->arg_defPtr + word, 16);
            at = place_guid_block(edt, bytes);
            // Recorded so that the next __uuidof of this class reuses the block: position 0x40 is
            // stored as 0x80000040, and the branch above masks it back to 0x40.
            QV_set_GUIDpos(edt, cls, (int)((unsigned int)at | GUID_PLACED));
        } else {
            QV_compile_err(2787, edt, cls, 0, 0, 0, QV_LINE_ERR);
        }
    } else {
        QV_compile_err(2786, edt, (intptr_t)&op, 0, 0, 0, QV_LINE_ERR);
    }
    // attr takes the _GUID type even when the operand was refused, so after an error it still
    // describes a _GUID.
    QV_compile_parapos_to_pattr(edt, guid, attr);
    attr->varType = attr->varBaseType;
    attr->varParapos = 0;
    if (at < 0)
        return QV_EXPIS_noval;
    emit_op_int(edt, code, QV_CODE_globalpush, at);
    return QV_EXPIS_addr;
}

static int compile_predefined_name(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                   int end, int *frame, QV_VAR_ATTR *attr)
{
    // The token is two bytes: the kind and the selector of the name.
    int which = tokens[*pos + 1];
    *pos += 2;
    switch (which) {
    case QV_MAC_LINE:
        return push_int_constant(edt, code, attr, edt->lineNo, QV_VAR_int, 4);
    case QV_MAC_FUNCTION:
    case QV_MAC_FUNCSIG:
        return compile_function_text(edt, code, tokens, pos, end, attr, which);
    case QV_MAC_uuidof:
        return compile_uuidof(edt, code, tokens, pos, end, attr);
    case QV_MAC_is_class:
    case QV_MAC_is_enum:
    case QV_MAC_is_empty:
    case QV_MAC_is_base_of:
    case QV_MAC_is_convertible_to:
        // The trait leaves its answer in attr->vInt, and the push makes an int constant of it.
        if (compile_type_trait(edt, code, tokens, pos, end, frame, attr, which))
            return push_int_constant(edt, code, attr, attr->vInt, QV_VAR_int, 4);
        return QV_EXPIS_noval;
    default:
        return QV_EXPIS_noval;
    }
}

/* ------------------------------------------------------------------------
 * Parentheses
 */
/* The code from start is one constant push. */
static int is_single_constant_push(const QV_BUFFER *code, int start)
{
    int n = code->cnt - start;
    if (n <= 0)
        return 0;
    // Looking at the first opcode is not enough: the code of (1 + x) may begin with a constant
    // push too. The instruction must also reach exactly to the end of the buffer.
    int op = (unsigned char)code->buf[start];
    if (op != QV_CODE_ipush && op != QV_CODE_lpush && op != QV_CODE_strpush)
        return 0;
    return QV_vm_instruction_length((const unsigned char *)code->buf, start, code->cnt) == n;
}

static int compile_parentheses(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                               int end, int *frame, QV_VAR_ATTR *attr)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos + 1, end, &c);
    // A cast is tried when the first token could begin a type name: a name, a resolved record or a
    // leading `::`. The trial works on its own position q, so when it yields nothing the
    // expression is compiled from p.
    if ((c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos || chars_at(tokens, p, end, ':', ':')) &&
        !edt->new_flag) {
        int q = p;
        int r = compile_parenthesized_cast(edt, code, tokens, &q, end, frame, attr);
        if (r != QV_EXPIS_noval) {
            *pos = q;
            return r;
        }
    }
    // Both values are taken before the contents are compiled: start marks where their code begins
    // for the constant test, errors tells later whether they reported anything.
    int start = code->cnt;
    int errors = edt->lineErr;
    unsigned char next = 0;
    int kind = compile_comma_expression(edt, code, tokens, &p, end, frame, attr, &next, 1);
    // A parenthesised constant stays a constant ((10) is a constant expression).
    if (kind == QV_EXPIS_val && attr->exp_type == QV_EXPIS_const && is_single_constant_push(code, start))
        kind = QV_EXPIS_const;
    p = next_token(edt, tokens, p, end, &c);
    // The contents were a type and the expression stopped at its first pointer star or array
    // bracket, as in (T*). The rest of the type is read here, or the ')' test below would fail on
    // the star.
    if (attr->varType == QV_VAR_typedef && (c == '*' || c == '[')) {
        parse_type_stars_and_dims(edt, tokens, &p, end, attr, &next);
        p = next_token(edt, tokens, p, end, &c);
    }
    if (attr->varType == QV_VAR_template) {
        report_unsupported(edt, "template", 20);
        kind = QV_EXPIS_noval;
    }
    // At the end of an input whose contents already failed, every open
    // bracket would report its ')' again.
    if (c == ')')
        p++;
    else if (p < end || edt->lineErr == errors)
        report_missing(edt, tokens, p, end, ')', 100);
    *pos = p;
    return kind;
}

/* ------------------------------------------------------------------------
 * Entry
 */
int compile_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                    int *frame, QV_VAR_ATTR *attr)
{
    // Cleared ahead of the stack test, so the early returns hand back a zeroed attribute too.
    memset(attr, 0, sizeof *attr);
    if (operand_stack_is_low()) {
        // The position jumps to the end of the range, so the levels above find no more tokens and
        // unwind instead of nesting again on the same one.
        QV_compile_err(1026, edt, 0, 0, 0, 0, QV_LINE_ERR);
        *pos = end > *pos ? end : *pos;
        return QV_EXPIS_noval;
    }
    OPERAND_STATE st;
    memset(&st, 0, sizeof st);
    // Later steps find this operand's code by the mark; code in front of it belongs to operands
    // already compiled.
    st.mark = code->cnt;
    st.searchKind = QV_SEARCH_ALL;
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    int kind = QV_EXPIS_noval;
    // An empty range gives QV_EXPIS_noval without a report; it is left to the caller to decide
    // whether an operand was required.
    if (p >= end) {
        *pos = p;
        return kind;
    }
    switch (c) {
    case QV_HEAD_BYTE_STRING:
    case QV_HEAD_BYTE_WSTRING:
        kind = compile_string_literal(edt, code, tokens, &p, end, attr, c == QV_HEAD_BYTE_WSTRING);
        break;
    case QV_HEAD_BYTE_CHAR: case QV_HEAD_BYTE_USHORT: case QV_HEAD_BYTE_INT:
    case QV_HEAD_BYTE_UINT: case QV_HEAD_BYTE_FLOAT: case QV_HEAD_BYTE_DOUBLE:
    case QV_HEAD_BYTE_INT64: case QV_HEAD_BYTE_UINT64:
        kind = compile_numeric_literal(edt, code, tokens, &p, attr);
        break;
    case QV_HEAD_BYTE_MACNAME:
        kind = compile_predefined_name(edt, code, tokens, &p, end, frame, attr);
        break;
    case QV_HEAD_BYTE_DEF_ARG:
    case QV_HEAD_BYTE_CONNECT:
        *pos = p + precode_token_size(tokens + p);
        return QV_EXPIS_noval;
    case '!': case '+': case '-': case '~':
        // `!=`, `+=` and the like cannot begin an operand. *pos stays on the operator and nothing
        // is reported, so the caller sees it.
        if (chars_at(tokens, p, end, c, '=')) {
            *pos = p;
            return QV_EXPIS_noval;
        }
        // The two characters must be adjacent: `--x` is a decrement, while `- -x` is two
        // negations. The increment step gets the position of its operator, the unary step the
        // position behind it.
        if ((c == '+' || c == '-') && chars_at(tokens, p, end, c, c)) {
            kind = compile_prefix_incdec(edt, code, tokens, &p, end, frame, attr, &st, c == '-');
        } else {
            p++;
            compile_unary_operator(edt, code, tokens, &p, end, frame, attr, st.mark, &kind, c);
        }
        break;
    case '&':
        // `&&` and `&=` are binary operators, so they are handed back like the compound ones
        // above.
        if (chars_at(tokens, p, end, '&', '&') || chars_at(tokens, p, end, '&', '=')) {
            *pos = p;
            return QV_EXPIS_noval;
        }
        kind = compile_address_of(edt, code, tokens, &p, end, frame, attr, &st);
        break;
    case '*':
        if (chars_at(tokens, p, end, '*', '=')) {
            *pos = p;
            return QV_EXPIS_noval;
        }
        kind = compile_indirection(edt, code, tokens, &p, end, frame, attr, &st);
        break;
    case '(':
        kind = compile_parentheses(edt, code, tokens, &p, end, frame, attr);
        break;
    // A '[' in prefix position has nothing to subscript, so it opens a lambda. A subscript is met
    // in the postfix loop.
    case '[':
        kind = compile_lambda(edt, code, tokens, &p, end, frame, attr, 0, 0);
        break;
    case '{':
        kind = compile_braced_list_operand(edt, code, tokens, &p, end, frame, attr);
        break;
    // Whatever matched no case ends up here, stray punctuation included, so compile_name_operand
    // cannot assume that a name stands at p.
    default:
        kind = compile_name_operand(edt, code, tokens, &p, end, frame, attr, &st);
        break;
    }
    // After a unary operator the nested compile_operand has already taken the postfix operators of
    // its own operand, so -a[0] subscripts before it negates. The loop is skipped while
    // argproc_flag is set and decltype_val is 0.
    if (!(edt->argproc_flag && edt->decltype_val == 0))
        kind = compile_postfix_operators(edt, code, tokens, &p, end, frame, attr, &st, kind);
    *pos = next_token(edt, tokens, p, end, &c);
    return kind;
}
