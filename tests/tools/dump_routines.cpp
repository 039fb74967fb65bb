// Prints every run-time routine the back end emits, one line each:
// "<name> <hex bytes>". The routines are produced by the library's own
// generators into a scratch code buffer; a 4-byte field that a generator
// registers as a global-data fix-up (the address of a constant) is printed
// as 00 00 00 00, since its value depends on the constant pool.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "backend/runtime_routines.h"

typedef void (*GENERATOR)(QVPP *, QV_BUFFER *, TOASM_FUNC_STRUCT *);

static const GENERATOR generators[QV_HELPER_COUNT] = {
    gen_helper_ftol, gen_helper_allshl, gen_helper_aullshr, gen_helper_allshr, gen_helper_allrem,
    gen_helper_aullrem, gen_helper_allmul, gen_helper_alldiv, gen_helper_aulldiv, gen_helper_ul2d,
    gen_helper_alloca, gen_helper_setjmp, gen_helper_longjmp,
};

int main(void)
{
    int status = 0;
    for (int kind = 0; kind < QV_HELPER_COUNT; kind++) {
        QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
        edt->qv_hashptr = QV_hashInit(QV_HASHPTR_PRIME);
        edt->codeBit = 4;
        QV_BUFFER code;
        memset(&code, 0, sizeof code);
        code.len = 4096;
        code.buf = (char *)calloc(1, (size_t)code.len);
        TOASM_FUNC_STRUCT row;
        memset(&row, 0, sizeof row);
        generators[kind](edt, &code, &row);
        int len = code.cnt;
        if (len != runtime_routine_length(kind)) {
            fprintf(stderr, "%s: generator wrote %d bytes, length table says %d\n",
                    runtime_routine_name(kind), len, runtime_routine_length(kind));
            status = 1;
        }
        unsigned char *b = (unsigned char *)code.buf;
        for (int i = 0; i < edt->global_addrCnt; i++) {
            int at = edt->global_addrPtr[i];
            if (at >= 0 && at + 4 <= len)
                memset(b + at, 0, 4);
        }
        printf("%s", runtime_routine_name(kind));
        for (int i = 0; i < len; i++)
            printf(" %02X", b[i]);
        printf("\n");
        free(code.buf);
        free(edt->qv_hashptr);
        free(edt->qv_sTable);
        free(edt->global_addrPtr);
        free(edt->code_addrPtr);
        free(edt->qv_staticDataPtr);
        free(edt->pDataPos);
        free(edt->pdouble);
        free(edt->pfloat);
        free(edt);
    }
    return status;
}
