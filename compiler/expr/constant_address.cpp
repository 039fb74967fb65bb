/* constant_address.cpp - folds the code of a static initializer into one
 * constant address: &g, &g + k, f, &a[i].m and the like.
 *
 * The code from the initializer's start is read as a list of instructions
 * (only pushes and iadd, isub, imul take part) and simplified: adjacent
 * constant pushes with imul fold into one push, two constant additions or
 * subtractions fold into one, and a trailing constant step behind another
 * addition is taken off as a signed addend. What remains must be one base
 * (globalpush, or funcpush of a compiled function or of an external
 * request) with at most one constant beside it. Only a successful fold
 * writes the simplified code back; otherwise the code is untouched.
 */
#include <string.h>
#include "compiler/front.h"

/* Offset of the addend in an external-definition request. */
#define REQUEST_ADDEND          4

static int is_add_sub(int op) { return op == QV_CODE_iadd || op == QV_CODE_isub; }

/* Longest code that is examined: an initializer's address arithmetic is
 * short. */
#define FOLD_MAX_INSTRUCTIONS   64

typedef struct FOLD_INS {
    int op;
    int v;              /* operand of the 6-byte forms */
} FOLD_INS;

/* Function operands that fold: a compiled function or an external request,
 * not a native function. */
static int foldable_function(unsigned int f)
{
    if (f >= QV_EXTARN_VAL)
        return 1;
    return (f & QV_INNER_ISNOTDLL) && (f & 0x7FFFFFFFu) < (unsigned int)QV_INNER_BASE;
}

/* Kind of a base push: 2 globalpush, 1 foldable funcpush, 0 none. */
static int base_kind(const FOLD_INS *in)
{
    if (in->op == QV_CODE_globalpush)
        return 2;
    if (in->op == QV_CODE_funcpush && foldable_function((unsigned int)in->v))
        return 1;
    return 0;
}

static void drop_instructions(FOLD_INS *in, int *n, int at, int count)
{
    memmove(in + at, in + at + count, (size_t)(*n - at - count) * sizeof *in);
    *n -= count;
}

/* Simplifies the constant arithmetic of in[0..*n); the addends taken off
 * the end go to *addend. */
static void simplify(FOLD_INS *in, int *n, long long *addend)
{
    int changed = 1;
    while (changed) {
        changed = 0;
        for (int i = 0; i + 2 < *n; i++) {
            // ipush a, ipush b, imul -> ipush a*b
            if (in[i].op == QV_CODE_ipush && in[i + 1].op == QV_CODE_ipush &&
                in[i + 2].op == QV_CODE_imul) {
                in[i].v = (int)((unsigned int)in[i].v * (unsigned int)in[i + 1].v);
                drop_instructions(in, n, i + 1, 2);
                changed = 1;
                break;
            }
            // ipush a, op1, ipush b, op2 -> ipush (a + b or a - b), op1
            if (i + 3 < *n && in[i].op == QV_CODE_ipush && is_add_sub(in[i + 1].op) &&
                in[i + 2].op == QV_CODE_ipush && is_add_sub(in[i + 3].op)) {
                int a = in[i].v, b = in[i + 2].v;
                in[i].v = in[i + 1].op == in[i + 3].op ? (int)((unsigned int)a + (unsigned int)b)
                                                        : (int)((unsigned int)a - (unsigned int)b);
                drop_instructions(in, n, i + 2, 2);
                changed = 1;
                break;
            }
        }
        // A constant step behind another addition is a signed addend.
        if (!changed && *n >= 3 && in[*n - 2].op == QV_CODE_ipush && is_add_sub(in[*n - 1].op) &&
            is_add_sub(in[*n - 3].op)) {
            long long k = in[*n - 2].v;
            *addend += in[*n - 1].op == QV_CODE_iadd ? k : -k;
            *n -= 2;
            changed = 1;
        }
    }
}

/* Writes the instructions back as code. */
static int write_instructions(const FOLD_INS *in, int n, unsigned char *out)
{
    int len = 0;
    for (int i = 0; i < n; i++) {
        out[len] = (unsigned char)in[i].op;
        if (in[i].op == QV_CODE_ipush || in[i].op == QV_CODE_globalpush ||
            in[i].op == QV_CODE_funcpush) {
            QV_vm_set_int(out + len + 1, in[i].v);
            out[len + 5] = (unsigned char)in[i].op;
            len += ICODE_SIZE;
        } else {
            len += 1;
        }
    }
    return len;
}

int fold_constant_address(QVPP *edt, QV_VAR_ATTR *value, QV_VAR_ATTR *target, int flag,
                          QV_BUFFER *code, int start, int *kind)
{
    if (!flag || start < 0 || code->cnt <= start)
        return 0;
    if (value->varType >= QV_VAR_struct && value->varType <= QV_VAR_class && value->varStars == 0 &&
        !(value->varState & QV_VSTATE_function) &&
        (!target || target->varStructpos != value->varStructpos))
        return 0;
    // Read the code as instructions: only pushes and the three operations
    // take part.
    FOLD_INS in[FOLD_MAX_INSTRUCTIONS];
    int n = 0;
    const unsigned char *p = (const unsigned char *)code->buf;
    for (int at = start; at < code->cnt;) {
        int len = QV_vm_instruction_length(p, at, code->cnt);
        int op = p[at];
        int simple = op == QV_CODE_iadd || op == QV_CODE_isub || op == QV_CODE_imul;
        int push = op == QV_CODE_ipush || op == QV_CODE_globalpush || op == QV_CODE_funcpush;
        if (len <= 0 || n == FOLD_MAX_INSTRUCTIONS || !(simple || push))
            return 0;
        in[n].op = op;
        in[n].v = push ? QV_vm_get_int(p + at + 1) : 0;
        n++;
        at += len;
    }

    long long addend = 0;
    simplify(in, &n, &addend);
    int result = 0;
    unsigned int base = 0;
    if (n == 1 && (result = base_kind(&in[0])) != 0) {
        base = (unsigned int)in[0].v;
    } else if (n == 3 && is_add_sub(in[2].op) && (result = base_kind(&in[0])) != 0 &&
               in[1].op == QV_CODE_ipush) {
        base = (unsigned int)in[0].v;
        addend += in[2].op == QV_CODE_iadd ? (long long)in[1].v : -(long long)in[1].v;
    } else if (n == 3 && in[2].op == QV_CODE_iadd && in[0].op == QV_CODE_ipush &&
               (result = base_kind(&in[1])) != 0) {
        base = (unsigned int)in[1].v;
        addend += in[0].v;
    } else {
        return 0;
    }

    int folded = 0;
    if (base >= QV_EXTARN_VAL) {
        // The addend travels in the request; the constant stays the
        // request itself.
        unsigned int off = base & ~QV_EXTARN_VAL;
        QV_BUFFER *m = &edt->funcExMem;
        if (addend == 0) {
            folded = 1;
        } else if ((long long)off + REQUEST_ADDEND + 4 <= m->cnt && addend >= -0x80000000LL &&
                   addend <= 0x7FFFFFFFLL) {
            unsigned char *r = (unsigned char *)m->buf + off + REQUEST_ADDEND;
            QV_vm_set_int(r, QV_vm_get_int(r) + (int)addend);
            folded = 1;
        }
    } else if (result == 2) {
        long long address = (long long)base + addend;
        if (address >= 0 && address <= 0x7FFFFFFFLL) {
            base = (unsigned int)address;
            folded = 1;
        }
    } else if (addend == 0) {
        // A code fix-up names the start of a function: a code address with
        // an offset has no fix-up and is not a constant.
        folded = 1;
    }
    if (!folded)
        return 0;
    // The code is left as the simplified form.
    unsigned char out[FOLD_MAX_INSTRUCTIONS * ICODE_SIZE];
    int len = write_instructions(in, n, out);
    code->cnt = start;
    emit_code_bytes(edt, code, out, len);
    value->vInt = (int)base;
    value->vIntHigh = 0;
    if (kind)
        *kind = QV_EXPIS_const;
    return result;
}
