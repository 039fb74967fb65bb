// A small stand-in front end for the statement tests, compiled only while
// the tree holds stand-ins for the expression compiler, its emitters, name
// lookup and the declaration path (see stmt_fixture.h).
//
// Expressions: integer constants (64-bit ones too), parameters and int
// locals, unary - and !, binary * + - and the comparisons, `=` and `+=`
// into a variable, and the comma. A variable is an address until loaded;
// an assignment leaves the target's address. Declarations: `int` or
// `long long` locals with an optional initialiser; anything else at a
// statement start is an expression statement.
#include "stmt_fixture.h"

#if STMT_FAKE_FRONT

#include <string.h>
#include <stdio.h>
#include <limits.h>
#include "compiler/decl/statement_private.h"

// ------------------------------------------------------------------------
// Emitters
int reserve_code(QVPP *edt, QV_BUFFER *code, int n)
{
    // Keeps 16 bytes spare beyond the request. Growth can move code->buf, which is why the
    // emitters pass on offsets rather than pointers into the buffer.
    if (code->cnt + n + 16 <= code->len)
        return 1;
    if (!QV_growRealloc(&code->buf, code->cnt, &code->len, n + 65536, 1, 65536)) {
        QV_compile_err(1111, edt, 1, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

// Appends either all n bytes or none: if no room can be had, cnt stays as it was and 0 is
// returned. An empty request succeeds without touching the buffer.
int emit_code_bytes(QVPP *edt, QV_BUFFER *code, const void *bytes, int n)
{
    if (n <= 0)
        return 1;
    if (!reserve_code(edt, code, n))
        return 0;
    memcpy(code->buf + code->cnt, bytes, (size_t)n);
    code->cnt += n;
    return 1;
}

void emit_op(QVPP *edt, QV_BUFFER *code, int op)
{
    unsigned char b = (unsigned char)op;
    emit_code_bytes(edt, code, &b, 1);
}

// Writes six bytes: opcode, four-byte operand, opcode again. The repeated byte lets later code
// recognise the last instruction from the final byte of the buffer. Returns the operand's offset
// for patch_jump, or -1 on failure: with cnt at 10 the instruction fills 10 to 15 and the result
// is 11.
int emit_op_int(QVPP *edt, QV_BUFFER *code, int op, int v)
{
    unsigned char b[6];
    b[0] = b[5] = (unsigned char)op;
    memcpy(b + 1, &v, 4);
    // Taken before the append, which moves cnt.
    int at = code->cnt + 1;
    return emit_code_bytes(edt, code, b, 6) ? at : -1;
}

// The same framing with two one-byte operands, four bytes in all.
void emit_op_bytes(QVPP *edt, QV_BUFFER *code, int op, int a, int b)
{
    unsigned char x[4] = { (unsigned char)op, (unsigned char)a, (unsigned char)b, (unsigned char)op };
    emit_code_bytes(edt, code, x, 4);
}

// A 64-bit operand between two opcode bytes makes ten bytes, so code that cuts off six-byte pushes
// must not be used on it.
void emit_lpush(QVPP *edt, QV_BUFFER *code, long long v)
{
    unsigned char b[10];
    b[0] = b[9] = QV_CODE_lpush;
    memcpy(b + 1, &v, 8);
    emit_code_bytes(edt, code, b, 10);
}

// A pointer to a 64-bit type is not wide: the type counts only when no stars are left.
static int is_wide(const QV_VAR_ATTR *a)
{
    return a->varStars == 0 && (a->varType == QV_VAR_int64 || a->varType == QV_VAR_uint64);
}

// Expects the variable's address on the stack and picks the load by the width in attr.
void load_lvalue(QVPP *edt, QV_VAR_ATTR *attr, QV_BUFFER *code)
{
    emit_op(edt, code, is_wide(attr) ? QV_CODE_lload : QV_CODE_iload);
}

// Plain assignment has a store per width; a compound one goes through a single instruction that
// carries the type and the operator.
void emit_typed_store(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *target, int op)
{
    if (op == QV_OP_EQU)
        emit_op(edt, code, is_wide(target) ? QV_CODE_lstore : QV_CODE_istore);
    else
        emit_op_bytes(edt, code, QV_CODE_exstore, is_wide(target) ? QV_VAR_int64 : QV_VAR_int, op);
}

// The kind of storage is encoded in the high bits of varPos, so arguments and locals are masked
// down to their offset, while a global keeps its position whole. Each branch emits a six-byte
// push, which expr_assign and discard_expression_value rely on.
void emit_var_address(QVPP *edt, QV_BUFFER *code, int varPos)
{
    unsigned int v = (unsigned int)varPos;
    if (QV_is_value_arg(v))
        emit_op_int(edt, code, QV_CODE_argpush, (int)(v & 0x07FFFFFF));
    else if (QV_is_value_local(v))
        emit_op_int(edt, code, QV_CODE_autopush, (int)(v & 0x1FFFFFFF));
    else
        emit_op_int(edt, code, QV_CODE_globalpush, varPos);
}

// The value must already be on the stack, since the store wants it below the address. The pop
// removes what the store leaves behind.
void emit_store_int_to_var(QVPP *edt, QV_BUFFER *code, int varPos)
{
    emit_var_address(edt, code, varPos);
    emit_op(edt, code, QV_CODE_istore);
    emit_op(edt, code, QV_CODE_pop);
}

// Takes space from the given frame, or from edt->gautoLen when frame is null or negative. The
// offset is rounded up to 4: a frame of 5 and a size of 8 give offset 8 and a new frame of 16.
int alloc_local_temp(QVPP *edt, int *frame, int size)
{
    int *f = frame && *frame >= 0 ? frame : &edt->gautoLen;
    int at = (*f + 3) & ~3;
    *f = at + size;
    return (int)(QV_ISVAR_LOCAL | (unsigned int)at);
}

void discard_expression_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int kind)
{
    (void)attr;
    if (code->cnt == 0)
        return;
    unsigned char last = (unsigned char)code->buf[code->cnt - 1];
    // An address that was only pushed is cut out again, six bytes, instead of being pushed and
    // popped. After an assignment the kind is also an address, but the last byte is a store, so
    // the pop below is needed.
    if (kind == QV_EXPIS_addr && code->cnt >= 6 &&
        (last == QV_CODE_argpush || last == QV_CODE_autopush || last == QV_CODE_globalpush)) {
        code->cnt -= 6;
        return;
    }
    emit_op(edt, code, QV_CODE_pop);
}

// Works on the int already on top of the stack and leaves the sum there.
void emit_add_constant(QVPP *edt, QV_BUFFER *code, int n)
{
    emit_op_int(edt, code, QV_CODE_ipush, n);
    emit_op(edt, code, QV_CODE_iadd);
}

// Leaves attr and kind as if the source had held the constant 0.
void emit_zero_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int *kind)
{
    emit_op_int(edt, code, QV_CODE_ipush, 0);
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_int;
    attr->varBaseSize = 4;
    *kind = QV_EXPIS_const;
}

// Records the fill level of each deferred list along with the code position.
void take_defer_mark(QVPP *edt, QV_BUFFER *code, DEFER_MARK *mark)
{
    mark->preCnt = edt->pre_plusMem.cnt;
    mark->codePos = code->cnt;
    mark->afterCnt = edt->after_plusMem.cnt;
    mark->allocaCnt = edt->alloca_Mem.cnt;
    mark->askCnt = edt->askMem.cnt;
}

// Nothing to do: the expressions in this front end put no code into the deferred lists.
void flush_deferred_code(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark, int keepAlloca)
{
    (void)edt; (void)code; (void)mark; (void)keepAlloca;
}

void flush_deferred_code_keep_compare(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark)
{
    (void)edt; (void)code; (void)mark;
}

// Gives the opposite compare, so that a jump on false can be written as a jump on true. Other
// opcodes come back unchanged.
static int negate(int op)
{
    if (op >= QV_CODE_icmple && op <= QV_CODE_icmpne) {
        // Indexed by distance from icmple, so the entries must follow the opcode order: le, ge,
        // lt, gt, eq, ne.
        static const unsigned char t[] = { QV_CODE_icmpgt, QV_CODE_icmplt, QV_CODE_icmpge,
                                           QV_CODE_icmple, QV_CODE_icmpne, QV_CODE_icmpeq };
        return t[op - QV_CODE_icmple];
    }
    if (op >= QV_CODE_lcmple && op <= QV_CODE_lcmpne) {
        static const unsigned char t[] = { QV_CODE_lcmpgt, QV_CODE_lcmplt, QV_CODE_lcmpge,
                                           QV_CODE_lcmple, QV_CODE_lcmpne, QV_CODE_lcmpeq };
        return t[op - QV_CODE_lcmple];
    }
    return op;
}

// Emits a jump taken when the value is true, or false if onTrue is 0, and returns the offset of
// its still empty operand. A compare at the end of the code is used directly: for a < 5 with
// onTrue 0, icmplt is turned into icmpge in place and je follows. Any other value is first
// compared with 0 in its own width.
int emit_conditional_jump(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int onTrue)
{
    // Reading one byte is enough because each instruction here ends with its opcode; an empty
    // buffer counts as no compare.
    int last = code->cnt ? (unsigned char)code->buf[code->cnt - 1] : 0;
    if (QV_vm_is_compare(last)) {
        if (!onTrue)
            code->buf[code->cnt - 1] = (char)negate(last);
    } else if (is_wide(attr)) {
        emit_lpush(edt, code, 0);
        emit_op(edt, code, onTrue ? QV_CODE_lcmpne : QV_CODE_lcmpeq);
    } else {
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_op(edt, code, onTrue ? QV_CODE_icmpne : QV_CODE_icmpeq);
    }
    return emit_op_int(edt, code, QV_CODE_je, 0);
}

// The target is not known yet, so the operand is 0 until patch_jump fills it at the returned
// offset.
int emit_open_jump(QVPP *edt, QV_BUFFER *code)
{
    return emit_op_int(edt, code, QV_CODE_jmp, 0);
}

void patch_jump(QV_BUFFER *code, int dispPos, int target)
{
    // The distance counts from the operand itself, not from the next instruction: operand at 21
    // and target at 50 give 29, and a backward jump gives a negative number.
    int d = target - dispPos;
    memcpy(code->buf + dispPos, &d, 4);
}

void narrow_constant_to_int(QV_BUFFER *code, QV_VAR_ATTR *V, int valueKind)
{
    (void)code; (void)valueKind;
    V->varType = QV_VAR_int;
}

// ------------------------------------------------------------------------
// Lookup: the newest record of the name, layers first, then file scope
extern "C" QV_API int QV_compile_get_variablename(QVPP *edt, int *pVarpos, int searchType)
{
    (void)searchType;
    int name = *pVarpos;
    // Walks from the end of the table to its start, so the newest record of a name is met first
    // and an inner variable hides an outer one.
    int end = edt->qv_stable_cnt;
    while (end - VAR_BLANK_HEAD >= 4) {
        int n = *(int *)(edt->qv_sTable + end - 4);
        // A layer separator is a lone int without a length in front of it, so it is stepped over
        // by 4 bytes.
        if (n == QV_KEYW_LAY_SEP) {
            end -= 4;
            continue;
        }
        int len = *(int *)(edt->qv_sTable + end - 8);
        // A length that cannot be right ends the walk, and the name counts as not found.
        if (len < VAR_BLANK_HEAD - 4 || len > end)
            break;
        // The length leaves out the name's own four bytes: with end at 200 and len 60 the record
        // starts at 136.
        int rec = end - 4 - len;
        if (n == name) {
            *pVarpos = GET_PARA_VALUE(edt, rec);
            return rec;
        }
        end = rec;
    }
    *pVarpos = QV_KEYW_hasName_noDef;
    // On a miss the caller gets the name back as the result, so it has to test *pVarpos, not the
    // return value.
    return name;
}

// ------------------------------------------------------------------------
// Expressions
struct FakeExpr {
    QVPP *edt;
    QV_BUFFER *code;
    unsigned char *t;
    // Points to the caller's position, so tokens consumed anywhere in the recursion are consumed
    // for the caller too.
    int *pos;
    int end;
    int *frame;
};

// Looks at the next token without consuming it; callers move *x->pos themselves once they accept
// it. Returns 0 at the end of the range, which matches no operator.
static int peek(FakeExpr *x, int *at)
{
    unsigned char c = 0;
    int p = QV_compile_sget_nextchar(x->edt, x->t, *x->pos, x->end, &c);
    *at = p;
    return p < x->end ? c : 0;
}

// Takes the byte directly behind at without skipping blanks, so two-character operators are
// recognised only when written together.
static int next_char(FakeExpr *x, int at)
{
    return at + 1 < x->end ? x->t[at + 1] : 0;
}

static int expr_assign(FakeExpr *x, QV_VAR_ATTR *a);

// Clears the whole attribute first, so no stars or constant value from an operand survive in the
// result.
static void make_int(QV_VAR_ATTR *a, int wide)
{
    memset(a, 0, sizeof *a);
    a->varType = a->varBaseType = (unsigned char)(wide ? QV_VAR_int64 : QV_VAR_int);
    a->varBaseSize = wide ? 8 : 4;
}

// Loads only addresses. Constants and values are already on the stack and merely become plain
// values.
static void to_value(FakeExpr *x, QV_VAR_ATTR *a, int *kind)
{
    if (*kind == QV_EXPIS_addr)
        load_lvalue(x->edt, a, x->code);
    *kind = QV_EXPIS_val;
}

// Returns QV_EXPIS_noval without consuming anything when no operand starts here, leaving the token
// to the caller.
static int expr_primary(FakeExpr *x, QV_VAR_ATTR *a)
{
    int at = 0;
    int c = peek(x, &at);
    memset(a, 0, sizeof *a);
    switch (c) {
    case QV_HEAD_BYTE_UINT: {
        unsigned int v = (unsigned int)precode_i32(x->t + at + 1);
        *x->pos = at + 5;
        // A constant above INT_MAX does not fit an int and becomes 64-bit: 2147483648 is pushed
        // with lpush.
        if (v > INT_MAX) {
            make_int(a, 1);
            a->vInt64 = v;
            emit_lpush(x->edt, x->code, (long long)v);
            return QV_EXPIS_const;
        }
        make_int(a, 0);
        a->vInt = (int)v;
        emit_op_int(x->edt, x->code, QV_CODE_ipush, (int)v);
        return QV_EXPIS_const;
    }
    case QV_HEAD_BYTE_INT: case QV_HEAD_BYTE_CHAR: case QV_HEAD_BYTE_USHORT: {
        // Narrow constants are widened without sign: a char from one byte, a ushort from two with
        // the low byte first.
        int v = c == QV_HEAD_BYTE_CHAR ? x->t[at + 1] : c == QV_HEAD_BYTE_USHORT ?
                (int)(x->t[at + 1] | (x->t[at + 2] << 8)) : precode_i32(x->t + at + 1);
        *x->pos = at + precode_token_size(x->t + at);
        make_int(a, 0);
        a->vInt = v;
        emit_op_int(x->edt, x->code, QV_CODE_ipush, v);
        return QV_EXPIS_const;
    }
    case QV_HEAD_BYTE_INT64: case QV_HEAD_BYTE_UINT64: {
        long long v;
        memcpy(&v, x->t + at + 1, 8);
        *x->pos = at + 9;
        make_int(a, 1);
        a->vInt64 = v;
        emit_lpush(x->edt, x->code, v);
        return QV_EXPIS_const;
    }
    case QV_HEAD_BYTE_VARIABLE: {
        int id = precode_i32(x->t + at + 1);
        int key = QV_hashGetKey(x->edt->qv_hashptr, id);
        // A keyword is not a variable; it stays unread, so an expression ends in front of it.
        if (key >= QV_KEYW_BASE && key < QV_KEYW_BASE + 1000)
            return QV_EXPIS_noval;
        *x->pos = at + 5;
        int varpos = id;
        // The call replaces varpos with the variable's value, which holds its storage, and returns
        // the record that describes its type.
        int rec = QV_compile_get_variablename(x->edt, &varpos, QV_SEARCH_ALL);
        // An unknown name is reported and then treated as the constant 0, so the rest of the
        // expression still compiles.
        if (varpos == QV_KEYW_hasName_noDef || varpos == QV_KEYW_noName) {
            QV_compile_err(2065, x->edt, QV_KEYW_hasName_noDef, id, 1, 0, QV_LINE_ERR);
            make_int(a, 0);
            emit_op_int(x->edt, x->code, QV_CODE_ipush, 0);
            return QV_EXPIS_const;
        }
        QV_compile_parapos_to_pattr(x->edt, rec, a);
        emit_var_address(x->edt, x->code, varpos);
        return QV_EXPIS_addr;
    }
    case '(': {
        *x->pos = at + 1;
        unsigned char next = 0;
        int kind = compile_comma_expression(x->edt, x->code, x->t, x->pos, x->end, x->frame, a, &next, 0);
        // A missing parenthesis is not reported here; the unexpected token is left for whoever
        // reads next.
        if (peek(x, &at) == ')')
            *x->pos = at + 1;
        return kind;
    }
    default:
        return QV_EXPIS_noval;
    }
}

static int expr_unary(FakeExpr *x, QV_VAR_ATTR *a)
{
    int at = 0;
    int c = peek(x, &at);
    if (c == '-' || c == '!') {
        *x->pos = at + 1;
        // Remembers where the operand's code begins, so that a constant push can be replaced by
        // its negated form.
        int start = x->code->cnt;
        int kind = expr_unary(x, a);
        if (kind == QV_EXPIS_const && c == '-') {
            /* a negated constant stays a constant */
            long long v = is_wide(a) ? a->vInt64 : a->vInt;
            // A bit pattern that stands for an unsigned number is widened without sign, so that
            // 0x80000000 counts as 2147483648 before the negation.
            if (a->varType == QV_VAR_uint || (!is_wide(a) && v == INT_MIN))
                v = (long long)(unsigned int)a->vInt;
            v = -v;
            x->code->cnt = start;
            // The result is narrowed again when it fits: 2147483648 is read as 64-bit, but negated
            // it is INT_MIN and ends as an int push. The old push has been cut off by resetting
            // cnt, so only one constant remains.
            if (v >= INT_MIN && v <= INT_MAX) {
                make_int(a, 0);
                a->vInt = (int)v;
                emit_op_int(x->edt, x->code, QV_CODE_ipush, (int)v);
            } else {
                make_int(a, 1);
                a->vInt64 = v;
                emit_lpush(x->edt, x->code, v);
            }
            return QV_EXPIS_const;
        }
        to_value(x, a, &kind);
        if (c == '-') {
            emit_op(x->edt, x->code, is_wide(a) ? QV_CODE_lneg : QV_CODE_ineg);
        } else {
            // Logical not is a compare with 0, which emit_conditional_jump can then use or invert
            // directly.
            emit_op_int(x->edt, x->code, QV_CODE_ipush, 0);
            emit_op(x->edt, x->code, QV_CODE_icmpeq);
            make_int(a, 0);
        }
        return QV_EXPIS_val;
    }
    return expr_primary(x, a);
}

static int binary(FakeExpr *x, QV_VAR_ATTR *a, int kind, int (*operand)(FakeExpr *, QV_VAR_ATTR *),
                  int opInt, int opWide)
{
    // The left side must be loaded before the right operand emits code, otherwise its address
    // would lie below the right value. The opcode follows the width of the left side.
    to_value(x, a, &kind);
    QV_VAR_ATTR b;
    int k2 = operand(x, &b);
    to_value(x, &b, &k2);
    emit_op(x->edt, x->code, is_wide(a) ? opWide : opInt);
    return QV_EXPIS_val;
}

static int expr_term(FakeExpr *x, QV_VAR_ATTR *a)
{
    int kind = expr_unary(x, a);
    int at = 0;
    // Looping instead of recursing makes the operator group to the left. A following = is left
    // alone, as it would be a compound assignment.
    while (peek(x, &at) == '*' && next_char(x, at) != '=') {
        *x->pos = at + 1;
        kind = binary(x, a, kind, expr_unary, QV_CODE_imul, QV_CODE_lmul);
    }
    return kind;
}

static int expr_additive(FakeExpr *x, QV_VAR_ATTR *a)
{
    int kind = expr_term(x, a);
    int at = 0, c;
    // Operands are whole terms, so * binds tighter; 9 - 3 - 2 is computed as 6 - 2 = 4.
    while (((c = peek(x, &at)) == '+' || c == '-') && next_char(x, at) != '=') {
        *x->pos = at + 1;
        kind = binary(x, a, kind, expr_term, c == '+' ? QV_CODE_iadd : QV_CODE_isub,
                      c == '+' ? QV_CODE_ladd : QV_CODE_lsub);
    }
    return kind;
}

static int expr_compare(FakeExpr *x, QV_VAR_ATTR *a)
{
    int kind = expr_additive(x, a);
    int at = 0;
    int c = peek(x, &at);
    int c2 = next_char(x, at);
    int op = -1, len = 1;
    // The numbers are offsets from icmple and lcmple and must follow the opcode order. A doubled <
    // or > is a shift and is not taken.
    if (c == '<' && c2 == '=') op = 0, len = 2;
    else if (c == '>' && c2 == '=') op = 1, len = 2;
    else if (c == '<' && c2 != '<') op = 2;
    else if (c == '>' && c2 != '>') op = 3;
    else if (c == '=' && c2 == '=') op = 4, len = 2;
    else if (c == '!' && c2 == '=') op = 5, len = 2;
    // At most one comparison is read per call, so chains need parentheses.
    if (op < 0)
        return kind;
    *x->pos = at + len;
    int wide = is_wide(a);
    kind = binary(x, a, kind, expr_additive, QV_CODE_icmple + op, QV_CODE_lcmple + op);
    (void)wide;
    // The outcome is an int even if 64-bit values were compared.
    make_int(a, 0);
    return kind;
}

static int expr_assign(FakeExpr *x, QV_VAR_ATTR *a)
{
    int start = x->code->cnt;
    int kind = expr_compare(x, a);
    int at = 0;
    int c = peek(x, &at);
    int compound = (c == '+' || c == '-') && next_char(x, at) == '=';
    // Only an address can be assigned to, and == must not be mistaken for =. Besides += the code
    // also takes -=.
    if (kind != QV_EXPIS_addr || !((c == '=' && next_char(x, at) != '=') || compound))
        return kind;
    *x->pos = at + (compound ? 2 : 1);
    unsigned char target[6];
    // The store wants the value first and the address on top, but the address has been emitted
    // already. Its six bytes are saved, cut off and appended after the right side: for a = b the
    // code becomes push b, load, push a, store.
    memcpy(target, x->code->buf + start, 6);
    x->code->cnt = start;
    QV_VAR_ATTR value;
    // Recursing here groups assignments to the right, so in a = b = 1 the inner one is complete
    // first and its address is loaded as the value for a.
    int k2 = expr_assign(x, &value);
    to_value(x, &value, &k2);
    emit_code_bytes(x->edt, x->code, target, 6);
    emit_typed_store(x->edt, x->code, a, compound ? (c == '+' ? (int)QV_OP_ADD : (int)QV_OP_SUB) : (int)QV_OP_EQU);
    return QV_EXPIS_addr;
}

int compile_assign_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR *attr, unsigned char *next, int keepLists)
{
    (void)keepLists;
    FakeExpr x = { edt, code, tokens, pos, end, frame };
    int kind = expr_assign(&x, attr);
    int at = 0;
    *next = (unsigned char)peek(&x, &at);
    return kind;
}

int compile_comma_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                             int *frame, QV_VAR_ATTR *attr, unsigned char *next, int keepLists)
{
    int kind = compile_assign_expression(edt, code, tokens, pos, end, frame, attr, next, keepLists);
    FakeExpr x = { edt, code, tokens, pos, end, frame };
    int at = 0;
    while (peek(&x, &at) == ',') {
        *pos = at + 1;
        // The left value is dropped before the right side is compiled, so only the last value
        // remains on the stack.
        discard_expression_value(edt, code, attr, kind);
        kind = compile_assign_expression(edt, code, tokens, pos, end, frame, attr, next, keepLists);
    }
    *next = (unsigned char)peek(&x, &at);
    // A constant is handed on as a plain value, so -(1) is negated at run time and not folded in
    // expr_unary.
    return kind == QV_EXPIS_const ? QV_EXPIS_val : kind;
}

int compile_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end, int *frame,
                    QV_VAR_ATTR *attr)
{
    FakeExpr x = { edt, code, tokens, pos, end, frame };
    // Reads a single operand with its signs and stops before a binary operator: from 1 + 2 it
    // takes only the 1.
    return expr_unary(&x, attr);
}

// ------------------------------------------------------------------------
// Declarations and expression statements
static int declare_local(QVPP *edt, STATEMENT_STATE *st)
{
    // The kind is worked out once and shared by all names in the list.
    int kind = statement_base_kind(edt, st);
    int size = kind == QV_VAR_int64 || kind == QV_VAR_uint64 ? 8 : 4;
    for (;;) {
        // The record is made before the initialiser is read, so the name is already visible inside
        // it.
        int rec = QV_compile_create_variable(edt, st->id, edt->lineNo, 0, 0);
        if (rec <= 0)
            return STMT_ABORT;
        VAR_HEAD *h = QV_var_head(edt, rec);
        h->type = h->baseType = (unsigned char)kind;
        h->size = size;
        // Slots start at multiples of 4: after an int at offset 0, a long long takes 4 to 11 and
        // running becomes 12.
        int at = (st->running + 3) & ~3;
        st->running = at + size;
        h->value = (int)(QV_ISVAR_LOCAL | (unsigned int)at);
        unsigned char c = 0;
        int p = QV_compile_sget_nextchar(edt, st->tokens, *st->pos, st->end, &c);
        if (c == '=') {
            *st->pos = p + 1;
            QV_VAR_ATTR value;
            unsigned char next = 0;
            int k = compile_assign_expression(edt, st->code, st->tokens, st->pos, st->end, &st->running,
                                              &value, &next, 0);
            if (k == QV_EXPIS_addr)
                load_lvalue(edt, &value, st->code);
            // The value comes first and the address second, the same order as in expr_assign; the
            // pop clears what the store leaves.
            emit_var_address(edt, st->code, h->value);
            QV_VAR_ATTR target;
            QV_compile_parapos_to_pattr(edt, rec, &target);
            emit_typed_store(edt, st->code, &target, QV_OP_EQU);
            emit_op(edt, st->code, QV_CODE_pop);
            h = QV_var_head(edt, rec);
            h->state |= QV_VSTATE_valued;
            p = QV_compile_sget_nextchar(edt, st->tokens, *st->pos, st->end, &c);
        }
        if (c != ',')
            break;
        *st->pos = p + 1;
        // Only a plain name may follow a comma; anything else ends the list and is left to
        // end_simple_statement.
        p = QV_compile_sget_nextchar(edt, st->tokens, *st->pos, st->end, &c);
        if (c != QV_HEAD_BYTE_VARIABLE)
            break;
        st->id = precode_i32(st->tokens + p + 1);
        *st->pos = p + 5;
    }
    // In a for header the caller gets STMT_END whatever end_simple_statement returns.
    if (st->mode == STMT_MODE_FOR_INIT) {
        end_simple_statement(edt, st);
        return STMT_END;
    }
    return end_simple_statement(edt, st);
}

int compile_declaration_path(QVPP *edt, STATEMENT_STATE *st, int keyword)
{
    // Skipping up to the semicolon and taking it lets the statement loop go on with the next
    // statement after the report.
    if (keyword != 0) {
        report_unsupported(edt, "declaration", 99);
        QV_compile_skip_source_code(edt, st->tokens, st->pos, st->end, 5, NULL);
        take_char(edt, st, ';');
        return STMT_DONE;
    }
    // A name after a type word is a declaration. Without a type word the same token may begin an
    // expression, which is handled further down.
    if (st->tokenKind == QV_HEAD_BYTE_VARIABLE && (st->specLow & QV_SPEC_TYPE_BITS))
        return declare_local(edt, st);
    if (st->specLow || st->specHigh) {
        report_unsupported(edt, "declaration", 98);
        QV_compile_skip_source_code(edt, st->tokens, st->pos, st->end, 5, NULL);
        take_char(edt, st, ';');
        return STMT_DONE;
    }
    *st->pos = st->stmtPos;
    // The statement's first tokens have been read in search of specifiers, so both position and
    // line go back to its start before it is compiled as an expression.
    edt->lineNo = st->stmtLine;
    QV_VAR_ATTR value;
    unsigned char next = 0;
    int start = st->code->cnt;
    int kind = compile_comma_expression(edt, st->code, st->tokens, st->pos, st->end, &st->running,
                                        &value, &next, 0);
    // Nothing was read and nothing emitted, so there is no value to discard.
    if (st->code->cnt == start && *st->pos == st->stmtPos)
        return STMT_NEXT;
    discard_expression_value(edt, st->code, &value, kind);
    // Inside parentheses or a for header, whatever follows the expression belongs to the caller,
    // so no semicolon is taken.
    if (st->mode == STMT_MODE_PAREN || st->mode == STMT_MODE_FOR_INIT)
        return STMT_DONE;
    return end_simple_statement(edt, st);
}

// ------------------------------------------------------------------------
// Specifier reports
void report_bad_specifier_pair(QVPP *edt, int keywordId, int *widthWord, unsigned int *specWords,
                               int width1, int width2)
{
    report_specifier_conflict(edt, *widthWord, specWords[0], specWords[1], width1, width2, keywordId,
                              1929, 2632);
    // Clears the stored width after the report, so the rejected pair does not weigh on the
    // keywords that follow.
    specWords[0] &= ~0x300u;
    *widthWord = 0;
}

#endif
