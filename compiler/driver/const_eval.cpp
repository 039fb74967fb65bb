// Integer constant evaluation over pre-code, behind QV_compile_get_const_var
// until the expression compiler takes its place: C's rules for the constant
// expressions of directives (integer promotions, the usual arithmetic
// conversions, short-circuit && || ?:, division by zero diagnosed).
#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// Evaluates a constant expression straight from tokenized bytes by recursive descent, with no tree
// built. One function per precedence level parses its operands through the next tighter level,
// from the comma down to single tokens, and folds values as it returns. All levels share one
// cursor and a failure flag that stays set once raised, so callers test the flag before they use a
// result. The `ev` argument is 0 inside operands that C would not evaluate: they are still parsed,
// to move the cursor, but division by zero there is silent. Two entry points at the end set up the
// cursor and hand back value, kind and new position.
typedef struct CONST_VALUE {
    // Integers are kept normalized by fit(); for kind QV_VAR_double this holds the raw bits of the
    // double instead of a number.
    unsigned long long v;
    int kind;           // QV_VAR_int, QV_VAR_uint, QV_VAR_int64 or QV_VAR_uint64
} CONST_VALUE;

typedef struct CONST_EVAL {
    QVPP *edt;
    const unsigned char *b;
    int pos;
    // Exclusive bound: peek() yields -1 here and also for a skipped token that would run past it.
    int end;
    // Set by fail() or integral() and not cleared during a parse; values returned while it is set
    // are placeholders.
    int failed;
} CONST_EVAL;

// Brings a value to the 64-bit form of its kind: int is sign-extended, uint zero-extended. The
// bits 0xFFFFFFFF become 0xFFFFFFFFFFFFFFFF as int but stay 0x00000000FFFFFFFF as uint, so later
// 64-bit arithmetic and comparisons see the right number.
static unsigned long long fit(unsigned long long v, int kind)
{
    switch (kind) {
    case QV_VAR_int: return (unsigned long long)(long long)(int)(unsigned int)v;
    case QV_VAR_uint: return (unsigned int)v;
    default: return v;
    }
}

// Integer results pass through here, so 32-bit wraparound happens at this one point: 0x7FFFFFFF +
// 1 as int comes out as -2147483648.
static CONST_VALUE make(unsigned long long v, int kind)
{
    CONST_VALUE r = {fit(v, kind), kind};
    return r;
}

static int is_signed(int kind)
{
    return kind == QV_VAR_int || kind == QV_VAR_int64;
}

static int width(int kind)
{
    return kind == QV_VAR_int || kind == QV_VAR_uint ? 32 : 64;
}

// Tests run from the highest rank down. int64 mixed with uint gives int64, which can hold every
// uint value.
static int common_kind(int a, int b)
{
    if (a == QV_VAR_uint64 || b == QV_VAR_uint64)
        return QV_VAR_uint64;
    if (a == QV_VAR_int64 || b == QV_VAR_int64)
        return QV_VAR_int64;
    if (a == QV_VAR_uint || b == QV_VAR_uint)
        return QV_VAR_uint;
    return QV_VAR_int;
}

// Next significant token (layout and marks passed); its kind byte.
static int peek(CONST_EVAL *e)
{
    while (e->pos < e->end) {
        unsigned char c = e->b[e->pos];
        if (c <= QV_HEAD_SPACE) {
            e->pos++;
        } else if (c >= QV_HEAD_BYTE_INCLUDE && c <= QV_HEAD_BYTE_LINE) {
            int n = precode_token_size(e->b + e->pos);
            if (e->pos + n > e->end)
                return -1;
            e->pos += n;
        } else {
            return c;
        }
    }
    return -1;
}

// 1 when the two characters at the next token are a and b (b 0: one
// character that is not followed by any of the characters in notNext).
static int at_op(CONST_EVAL *e, int a, int b, const char *notNext)
{
    if (peek(e) != a)
        return 0;
    // This is the raw next byte, not the next significant token, so layout between two characters
    // keeps them from forming one operator.
    int next = e->pos + 1 < e->end ? e->b[e->pos + 1] : -1;
    if (b)
        return next == b;
    // A zero byte must not reach strchr, which would match it against the string's terminator.
    return !(notNext && next > 0 && strchr(notNext, next));
}

static CONST_VALUE expr_comma(CONST_EVAL *e, int ev);
static CONST_VALUE expr_conditional(CONST_EVAL *e, int ev);

static CONST_VALUE fail(CONST_EVAL *e)
{
    e->failed = 1;
    return make(0, QV_VAR_int);
}

static CONST_VALUE primary(CONST_EVAL *e, int ev)
{
    int c = peek(e);
    const unsigned char *p = e->b + e->pos;
    if (c < 0)
        return fail(e);
    int size = precode_token_size(p);
    // Tokens with a payload are checked against the end before any case reads beyond the head
    // byte.
    if (c >= QV_HEAD_BYTE_INCLUDE && c < QV_HEAD_BYTE_END && e->pos + size > e->end)
        return fail(e);
    switch (c) {
    case QV_HEAD_BYTE_INT:
        e->pos += 5;
        // The payload is widened through a signed type, so a negative constant keeps its sign.
        return make((unsigned long long)(long long)precode_i32(p + 1), QV_VAR_int);
    case QV_HEAD_BYTE_UINT:
        e->pos += 5;
        return make((unsigned int)precode_i32(p + 1), QV_VAR_uint);
    case QV_HEAD_BYTE_CHAR:
        e->pos += 2;
        // The byte is read unsigned, so character constants range from 0 to 255.
        return make(p[1], QV_VAR_int);
    case QV_HEAD_BYTE_USHORT:
        e->pos += 3;
        // Low byte first: payload bytes 0x34 0x12 give 0x1234.
        return make((unsigned)(p[1] | (p[2] << 8)), QV_VAR_int);
    case QV_HEAD_BYTE_INT64:
    case QV_HEAD_BYTE_UINT64: {
        unsigned long long v;
        // Copied with memcpy because the payload follows a one-byte head and may be unaligned.
        memcpy(&v, p + 1, 8);
        e->pos += 9;
        return make(v, c == QV_HEAD_BYTE_INT64 ? QV_VAR_int64 : QV_VAR_uint64);
    }
    case QV_HEAD_BYTE_FLOAT:
    case QV_HEAD_BYTE_DOUBLE: {
        // A floating constant is a constant, but of no integer kind.
        double d;
        if (c == QV_HEAD_BYTE_FLOAT) {
            float f;
            memcpy(&f, p + 1, 4);
            d = f;
        } else {
            memcpy(&d, p + 1, 8);
        }
        e->pos += size;
        CONST_VALUE r;
        // make() is bypassed so the bits stay intact. Such a value survives only where no operator
        // touches it, as alone, in parentheses or as a comma operand; integral() rejects it
        // elsewhere.
        memcpy(&r.v, &d, 8);
        r.kind = QV_VAR_double;
        return r;
    }
    case QV_HEAD_BYTE_MACNAME:
        if (p[1] == QV_MAC_LINE) {
            e->pos += 2;
            return make((unsigned long long)(long long)e->edt->lineNo, QV_VAR_int);
        }
        return fail(e);
    case QV_HEAD_BYTE_VARIABLE: {
        // A name left in a directive expression counts as 0; true is 1.
        int hp = precode_i32(p + 1);
        int key = QV_hashGetKey(e->edt->qv_hashptr, hp);
        e->pos += 5;
        return make(key == QV_KEYWORD_true ? 1 : 0, QV_VAR_int);
    }
    case '(': {
        e->pos++;
        // Parentheses restart at the loosest level, so a comma is accepted here although the top
        // level of pp_eval_constant stops at one.
        CONST_VALUE v = expr_comma(e, ev);
        if (e->failed)
            return v;
        if (peek(e) != ')')
            return fail(e);
        e->pos++;
        return v;
    }
    default:
        return fail(e);
    }
}

// Operators of directive expressions take integer operands only.
static int integral(CONST_EVAL *e, CONST_VALUE a, CONST_VALUE b)
{
    if (a.kind == QV_VAR_double || b.kind == QV_VAR_double)
        e->failed = 1;
    return !e->failed;
}

static CONST_VALUE unary(CONST_EVAL *e, int ev)
{
    int c = peek(e);
    if (c == '+' || c == '-' || c == '~' || c == '!') {
        e->pos++;
        // Recursion applies stacked operators from the inside out: for -~1, ~1 gives -2 and the
        // minus then gives 2.
        CONST_VALUE v = unary(e, ev);
        if (e->failed || !integral(e, v, v))
            return v;
        switch (c) {
        case '+': return v;
        // Unsigned subtraction wraps instead of overflowing: negating the smallest int yields the
        // same value again, and -1 of kind uint is 4294967295.
        case '-': return make(0 - v.v, v.kind);
        case '~': return make(~v.v, v.kind);
        default: return make(v.v == 0, QV_VAR_int);
        }
    }
    return primary(e, ev);
}

static int compare(CONST_VALUE a, CONST_VALUE b, int kind, int op)
{
    // Both sides are converted to the common kind first, so -1 < 1u compares 4294967295 with 1 and
    // is false.
    unsigned long long x = fit(a.v, kind), y = fit(b.v, kind);
    int lt, eq = x == y;
    if (is_signed(kind))
        lt = (long long)x < (long long)y;
    else
        lt = x < y;
    switch (op) {
    case '<': return lt;
    case '>': return !lt && !eq;
    case 'l': return lt || eq;
    case 'g': return !lt;
    case '=': return eq;
    default: return !eq;
    }
}

static CONST_VALUE arith(CONST_EVAL *e, int ev, CONST_VALUE a, CONST_VALUE b, int op)
{
    if (!integral(e, a, b))
        return a;
    // Shifts come before the usual conversions because the result takes the kind of the left
    // operand alone.
    if (op == 'L' || op == 'R') {
        int k = a.kind;
        long long count = is_signed(b.kind) ? (long long)b.v : (long long)(b.v & 0x7FFFFFFFFFFFFFFFull);
        int w = width(k);
        // C++ leaves shifts by a negative count or by the full width undefined, so they get a
        // fixed result: 1 << 32 is 0, and -8 >> 40 is -1, as if the sign bit had filled the value.
        if (count < 0 || count >= w)
            return make(op == 'R' && is_signed(k) && (long long)a.v < 0 ? ~0ull : 0, k);
        if (op == 'L')
            return make(a.v << count, k);
        if (is_signed(k))
            return make((unsigned long long)((long long)a.v >> count), k);
        return make(fit(a.v, k) >> count, k);
    }
    int k = common_kind(a.kind, b.kind);
    unsigned long long x = fit(a.v, k), y = fit(b.v, k);
    switch (op) {
    case '+': return make(x + y, k);
    case '-': return make(x - y, k);
    case '*': return make(x * y, k);
    case '&': return make(x & y, k);
    case '|': return make(x | y, k);
    case '^': return make(x ^ y, k);
    case '/':
    case '%':
        if (y == 0) {
            // In an unevaluated operand the quotient counts as 0 and parsing goes on, which is
            // what lets 0 && 1/0 succeed.
            if (ev) {
                pp_err(e->edt, 2124, 0, 0, 0, 0, -1);
                return fail(e);
            }
            return make(0, k);
        }
        if (is_signed(k)) {
            long long sx = (long long)x, sy = (long long)y;
            // Dividing the smallest 64-bit value by -1 natively can trap, so the quotient is
            // formed by negation; the remainder by -1 is 0 in any case.
            if (sy == -1)   // the one quotient that overflows wraps
                return make(op == '/' ? 0 - x : 0, k);
            // Signed division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
            return make(op == '/' ? (unsigned long long)(sx / sy) : (unsigned long long)(sx % sy), k);
        }
        return make(op == '/' ? x / y : x % y, k);
    }
    return fail(e);
}

typedef CONST_VALUE (*OPERAND_PARSER)(CONST_EVAL *e, int ev);

// A one-character arithmetic operator, taken only when the next character is
// not one of notNext.
typedef struct SINGLE_CHAR_OP {
    int op;
    const char *notNext;
} SINGLE_CHAR_OP;

// Left-associative chain of operands joined by any of the count operators.
static CONST_VALUE arith_chain(CONST_EVAL *e, int ev, OPERAND_PARSER operand, const SINGLE_CHAR_OP *ops,
                               int count)
{
    // The running result becomes the left operand of each next step: 10 - 3 - 2 goes from 10 to 7
    // to 5.
    CONST_VALUE a = operand(e, ev);
    while (!e->failed) {
        int op = 0;
        for (int i = 0; i < count && !op; i++)
            if (at_op(e, ops[i].op, 0, ops[i].notNext))
                op = ops[i].op;
        if (!op)
            break;
        e->pos++;
        CONST_VALUE b = operand(e, ev);
        if (e->failed)
            break;
        a = arith(e, ev, a, b, op);
    }
    return a;
}

static CONST_VALUE multiplicative(CONST_EVAL *e, int ev)
{
    // Excluding '=' leaves a compound assignment such as *= unread, so the chain ends in front of
    // it.
    static const SINGLE_CHAR_OP ops[] = { { '*', "=" }, { '/', "=" }, { '%', "=" } };
    return arith_chain(e, ev, unary, ops, 3);
}

static CONST_VALUE additive(CONST_EVAL *e, int ev)
{
    static const SINGLE_CHAR_OP ops[] = { { '+', "+=" }, { '-', "-=" } };
    return arith_chain(e, ev, multiplicative, ops, 2);
}

static CONST_VALUE shift(CONST_EVAL *e, int ev)
{
    CONST_VALUE a = additive(e, ev);
    while (!e->failed) {
        int op = 0;
        // at_op() has already moved the cursor onto the operator, so offset 2 is the byte behind
        // it; a '=' there means <<= and ends the chain.
        if (at_op(e, '<', '<', NULL) && !(e->pos + 2 < e->end && e->b[e->pos + 2] == '='))
            op = 'L';
        else if (at_op(e, '>', '>', NULL) && !(e->pos + 2 < e->end && e->b[e->pos + 2] == '='))
            op = 'R';
        if (!op)
            break;
        e->pos += 2;
        CONST_VALUE b = additive(e, ev);
        if (e->failed)
            break;
        a = arith(e, ev, a, b, op);
    }
    return a;
}

// A comparison operator: the characters first and second (second 0: one
// character not followed by any of notNext), evaluated by compare() as code.
typedef struct COMPARISON_OP {
    int first;
    int second;
    const char *notNext;
    int code;
} COMPARISON_OP;

// Left-associative chain of integral operands joined by any of the count
// comparison operators; each step yields an int 0 or 1.
static CONST_VALUE comparison_chain(CONST_EVAL *e, int ev, OPERAND_PARSER operand, const COMPARISON_OP *ops,
                                    int count)
{
    CONST_VALUE a = operand(e, ev);
    while (!e->failed) {
        const COMPARISON_OP *found = NULL;
        for (int i = 0; i < count && !found; i++)
            if (at_op(e, ops[i].first, ops[i].second, ops[i].notNext))
                found = &ops[i];
        if (!found)
            break;
        e->pos += found->second ? 2 : 1;
        CONST_VALUE b = operand(e, ev);
        if (e->failed)
            break;
        // Must precede compare(), which would otherwise treat the bits of a double as an integer.
        if (!integral(e, a, b))
            break;
        // The 0 or 1 is the left operand of the next comparison: 3 > 2 > 1 becomes 1 > 1, which is
        // 0.
        a = make(compare(a, b, common_kind(a.kind, b.kind), found->code), QV_VAR_int);
    }
    return a;
}

static CONST_VALUE relational(CONST_EVAL *e, int ev)
{
    // Order matters: the first match wins, and the one-character entries do not exclude '=', so <=
    // and >= have to be tried before < and >.
    static const COMPARISON_OP ops[] = {
        { '<', '=', NULL, 'l' }, { '>', '=', NULL, 'g' }, { '<', 0, "<", '<' }, { '>', 0, ">", '>' },
    };
    return comparison_chain(e, ev, shift, ops, 4);
}

static CONST_VALUE equality(CONST_EVAL *e, int ev)
{
    static const COMPARISON_OP ops[] = { { '=', '=', NULL, '=' }, { '!', '=', NULL, '!' } };
    return comparison_chain(e, ev, relational, ops, 2);
}

static CONST_VALUE bit_and(CONST_EVAL *e, int ev)
{
    // A doubled '&' is refused here so that logical_and() finds it whole; bit_or() does the same
    // for '|'.
    static const SINGLE_CHAR_OP ops[] = { { '&', "&=" } };
    return arith_chain(e, ev, equality, ops, 1);
}

static CONST_VALUE bit_xor(CONST_EVAL *e, int ev)
{
    static const SINGLE_CHAR_OP ops[] = { { '^', "=" } };
    return arith_chain(e, ev, bit_and, ops, 1);
}

static CONST_VALUE bit_or(CONST_EVAL *e, int ev)
{
    static const SINGLE_CHAR_OP ops[] = { { '|', "|=" } };
    return arith_chain(e, ev, bit_xor, ops, 1);
}

static CONST_VALUE logical_and(CONST_EVAL *e, int ev)
{
    CONST_VALUE a = bit_or(e, ev);
    while (!e->failed && at_op(e, '&', '&', NULL)) {
        e->pos += 2;
        int left = a.v != 0;
        // The right side is parsed even when the left is 0, since the cursor must get past it;
        // only its evaluation is switched off. A floating constant there still fails the
        // expression.
        CONST_VALUE b = bit_or(e, ev && left);
        if (e->failed || !integral(e, a, b))
            break;
        // Only an actual && reduces the value to 0 or 1; a lone operand passes through with its
        // own value and kind.
        a = make(left && b.v != 0, QV_VAR_int);
    }
    return a;
}

static CONST_VALUE logical_or(CONST_EVAL *e, int ev)
{
    CONST_VALUE a = logical_and(e, ev);
    while (!e->failed && at_op(e, '|', '|', NULL)) {
        e->pos += 2;
        int left = a.v != 0;
        // Mirror of logical_and(): a nonzero left side turns evaluation off, so 1 || 1/0 is 1 with
        // no diagnostic.
        CONST_VALUE b = logical_and(e, ev && !left);
        if (e->failed || !integral(e, a, b))
            break;
        a = make(left || b.v != 0, QV_VAR_int);
    }
    return a;
}

static CONST_VALUE expr_conditional(CONST_EVAL *e, int ev)
{
    CONST_VALUE c = logical_or(e, ev);
    // The integer check comes last, so it applies only when a '?' follows and a lone floating
    // constant can still be returned.
    if (e->failed || peek(e) != '?' || !integral(e, c, c))
        return c;
    e->pos++;
    int which = c.v != 0;
    CONST_VALUE a = expr_comma(e, ev && which);
    if (e->failed)
        return a;
    if (peek(e) != ':')
        return fail(e);
    e->pos++;
    // Recursing into the same level makes ?: group to the right: a ? b : c ? d : e reads as a ? b
    // : (c ? d : e).
    CONST_VALUE b = expr_conditional(e, ev && !which);
    if (e->failed || !integral(e, a, b))
        return b;
    // The kind depends on both arms, not just the chosen one: 1 ? -1 : 0u is a uint of 4294967295.
    int k = common_kind(a.kind, b.kind);
    return make(which ? a.v : b.v, k);
}

static CONST_VALUE expr_comma(CONST_EVAL *e, int ev)
{
    CONST_VALUE a = expr_conditional(e, ev);
    while (!e->failed && peek(e) == ',') {
        e->pos++;
        // Earlier operands are evaluated, and can fail the whole expression, but only the last
        // value is kept.
        a = expr_conditional(e, ev);
    }
    return a;
}

// Returns 1 on success; on failure it returns 0 and leaves all three outputs untouched. Tokens
// after the expression are not an error: for "1 2" the value is 1 and the position is left at the
// 2, for the caller to judge. The kind can be QV_VAR_double, with the bits of the double in
// *value.
int pp_eval_constant(QVPP *edt, const unsigned char *code, int *pos, int end, long long *value,
                     int *kind)
{
    CONST_EVAL e = {edt, code, *pos, end, 0};
    CONST_VALUE v = expr_conditional(&e, 1);
    if (e.failed)
        return 0;
    // Leave the position behind the last token read.
    *pos = e.pos;
    *value = (long long)v.v;
    *kind = v.kind;
    return 1;
}

extern "C" int __stdcall QV_compile_get_const_var(QVPP *edt, unsigned char *srcbuf, int *pos, int glen,
                                                  QV_VAR_ATTR *pvarAttr, int oneFlag)
{
    // These counters are put back before the final return, so they end as they began whether
    // evaluation succeeds or fails.
    int savedPre = edt->pre_plusMem.cnt, savedAfter = edt->after_plusMem.cnt;
    int savedAlloca = edt->alloca_Mem.cnt, savedAsk = edt->askMem.cnt;
    int savedZero = edt->zeroCnt, savedOne = edt->oneCnt;
    CONST_EVAL e = {edt, srcbuf, *pos, glen, 0};
    CONST_VALUE v;
    int result = QV_EXPIS_noval;
    // The flag selects how much is consumed: 2 takes a parenthesized expression with its
    // parentheses, 1 a single unary operand, anything else a conditional expression without a
    // top-level comma. With 2 and no opening parenthesis, *pos stays unchanged.
    if (oneFlag == 2) {
        if (peek(&e) != '(')
            return QV_EXPIS_noval;
        e.pos++;
        v = expr_comma(&e, 1);
        if (!e.failed && peek(&e) == ')') {
            e.pos++;
            // Called only to move the cursor past layout behind the closing parenthesis.
            peek(&e);
        } else {
            e.failed = 1;
        }
    } else if (oneFlag == 1) {
        v = unary(&e, 1);
    } else {
        v = expr_conditional(&e, 1);
    }
    // With a null pvarAttr the result stays QV_EXPIS_noval even if evaluation succeeds, though
    // *pos still moves, as it also does after a failed evaluation.
    if (!e.failed && pvarAttr) {
        pvarAttr->varType = (unsigned char)v.kind;
        pvarAttr->varBaseType = (unsigned char)v.kind;
        pvarAttr->varStars = 0;
        pvarAttr->arr_num = 0;
        pvarAttr->varConst = 0;
        pvarAttr->varParapos = 0;
        pvarAttr->varStructpos = 0;
        pvarAttr->exp_type = QV_EXPIS_const;
        pvarAttr->vInt64 = (long long)v.v;
        // Size in bytes: 4 for the 32-bit kinds, 8 for the others.
        pvarAttr->varBaseSize = v.kind == QV_VAR_double ? 8 : width(v.kind) / 8;
        result = QV_EXPIS_const;
    }
    *pos = e.pos;
    edt->pre_plusMem.cnt = savedPre;
    edt->after_plusMem.cnt = savedAfter;
    edt->alloca_Mem.cnt = savedAlloca;
    edt->askMem.cnt = savedAsk;
    edt->zeroCnt = savedZero;
    edt->oneCnt = savedOne;
    return result;
}
