/* constant_address.cpp - folds the code of a static initializer into one
 * constant address: &g, &g + k, f, &a[i].m and the like.
 *
 * The code from the initializer's start is copied and simplified backwards:
 * adjacent constant pushes with imul fold into one push, two constant
 * additions or subtractions fold into one, and a trailing constant addition
 * behind another addition is taken off as a signed addend. What remains
 * must be one base (globalpush, or funcpush of a compiled function or of an
 * external request) with at most one constant beside it. Only a successful
 * fold writes the simplified code back; otherwise the code is untouched.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"

/* Offset of the addend in an external-definition request. */
#define REQUEST_ADDEND          4

static int is_add_sub(int op) { return op == QV_CODE_iadd || op == QV_CODE_isub; }

/* 1 when p[at..at+6) is an ipush (opening and closing byte). */
static int ipush_at(const unsigned char *p, int at, int n)
{
    return at >= 0 && at + ICODE_SIZE <= n && p[at] == QV_CODE_ipush &&
           p[at + ICODE_SIZE - 1] == QV_CODE_ipush;
}

/* Function operand kinds that fold: 1 a compiled function or an external
 * request, 0 a native function. */
static int foldable_function(unsigned int f)
{
    if (f >= QV_EXTARN_VAL)
        return 1;
    return (f & QV_INNER_ISNOTDLL) && (f & 0x7FFFFFFFu) < (unsigned int)QV_INNER_BASE;
}

/* Kind of the base push at p[0..6): 2 globalpush, 1 foldable funcpush, 0. */
static int base_kind(const unsigned char *p)
{
    if (p[0] == QV_CODE_globalpush && p[5] == QV_CODE_globalpush)
        return 2;
    if (p[0] == QV_CODE_funcpush && p[5] == QV_CODE_funcpush &&
        foldable_function((unsigned int)QV_vm_get_int(p + 1)))
        return 1;
    return 0;
}

/* Simplifies the trailing run of constant arithmetic of p[0..*n); the
 * addends taken off go to *addend. */
static void simplify_tail(unsigned char *p, int *n, long long *addend)
{
    for (;;) {
        int c = *n;
        if (c < 1)
            return;
        int op = p[c - 1];
        // ipush a, ipush b, imul -> ipush a*b
        if (op == QV_CODE_imul && ipush_at(p, c - 1 - ICODE_SIZE, c) &&
            ipush_at(p, c - 1 - 2 * ICODE_SIZE, c)) {
            int a = QV_vm_get_int(p + c - 1 - 2 * ICODE_SIZE + 1);
            int b = QV_vm_get_int(p + c - 1 - ICODE_SIZE + 1);
            QV_vm_set_int(p + c - 1 - 2 * ICODE_SIZE + 1, (int)((unsigned int)a * (unsigned int)b));
            *n = c - 1 - ICODE_SIZE;
            continue;
        }
        if (!is_add_sub(op) || !ipush_at(p, c - 1 - ICODE_SIZE, c))
            return;
        int kAt = c - 1 - ICODE_SIZE;
        int k = QV_vm_get_int(p + kAt + 1);
        // ipush a, op1, ipush b, op2 -> ipush (a + b or a - b), op1
        if (kAt >= 1 && is_add_sub(p[kAt - 1]) && ipush_at(p, kAt - 1 - ICODE_SIZE, c)) {
            int op1 = p[kAt - 1];
            int aAt = kAt - 1 - ICODE_SIZE;
            int a = QV_vm_get_int(p + aAt + 1);
            int v = op1 == op ? (int)((unsigned int)a + (unsigned int)k)
                              : (int)((unsigned int)a - (unsigned int)k);
            QV_vm_set_int(p + aAt + 1, v);
            *n = kAt;
            continue;
        }
        // A constant step behind another addition is a signed addend.
        if (kAt >= 1 && is_add_sub(p[kAt - 1])) {
            *addend += op == QV_CODE_iadd ? (long long)k : -(long long)k;
            *n = kAt;
            continue;
        }
        return;
    }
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
    int n = code->cnt - start;
    unsigned char local[256];
    unsigned char *p = n <= (int)sizeof local ? local : (unsigned char *)malloc((size_t)n);
    if (!p)
        return 0;
    memcpy(p, code->buf + start, (size_t)n);

    long long addend = 0;
    int result = 0;
    unsigned int base = 0;
    if (n == ICODE_SIZE && (result = base_kind(p)) != 0) {
        base = (unsigned int)QV_vm_get_int(p + 1);
    } else {
        simplify_tail(p, &n, &addend);
        if (n == ICODE_SIZE && (result = base_kind(p)) != 0) {
            base = (unsigned int)QV_vm_get_int(p + 1);
        } else if (n == 2 * ICODE_SIZE + 1 && is_add_sub(p[n - 1])) {
            if ((result = base_kind(p)) != 0 && ipush_at(p, ICODE_SIZE, n)) {
                int k = QV_vm_get_int(p + ICODE_SIZE + 1);
                base = (unsigned int)QV_vm_get_int(p + 1);
                addend += p[n - 1] == QV_CODE_iadd ? (long long)k : -(long long)k;
            } else if (p[n - 1] == QV_CODE_iadd && ipush_at(p, 0, n) &&
                       (result = base_kind(p + ICODE_SIZE)) != 0) {
                base = (unsigned int)QV_vm_get_int(p + ICODE_SIZE + 1);
                addend += QV_vm_get_int(p + 1);
            } else {
                result = 0;
            }
        } else {
            result = 0;
        }
    }

    int folded = 0;
    if (result != 0) {
        if (base >= QV_EXTARN_VAL) {
            // The addend travels in the request; the constant stays the
            // request itself.
            unsigned int off = base & ~QV_EXTARN_VAL;
            QV_BUFFER *m = &edt->funcExMem;
            if (addend == 0) {
                folded = 1;
            } else if ((long long)off + REQUEST_ADDEND + 4 <= m->cnt &&
                       addend >= -0x80000000LL && addend <= 0x7FFFFFFFLL) {
                unsigned char *r = (unsigned char *)m->buf + off + REQUEST_ADDEND;
                QV_vm_set_int(r, QV_vm_get_int(r) + (int)addend);
                folded = 1;
            }
            if (folded)
                value->vInt = (int)base;
        } else if (result == 2) {
            long long address = (long long)base + addend;
            if (address >= 0 && address <= 0x7FFFFFFFLL) {
                value->vInt = (int)address;
                folded = 1;
            }
        } else if (addend == 0) {
            // A code fix-up names the start of a function: a code address
            // with an offset has no fix-up and is not a constant.
            value->vInt = (int)base;
            folded = 1;
        }
    }
    if (folded) {
        memcpy(code->buf + start, p, (size_t)n);
        code->cnt = start + n;
        value->vIntHigh = 0;
        if (kind)
            *kind = QV_EXPIS_const;
    }
    if (p != local)
        free(p);
    return folded ? result : 0;
}
