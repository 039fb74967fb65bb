/* backend_state.cpp - the operand stack, the fix-up lists and the constant
 * pools of the x86 back end, and the reset of per-function state.
 */
#include <stdlib.h>
#include <string.h>
#include "backend/backend_state.h"
#include "compiler/driver/diagnostics.h"

void backend_report(QVPP *edt, int errNo, int location)
{
    QV_compile_err(errNo, edt, location, 0, 0, 0, QV_LINE_ERR);
}

/* Makes room for one more int in a list {ptr, cnt, len}. */
static int grow_int_list(QVPP *edt, int **ptr, int cnt, int *len, int step, int location)
{
    if (cnt < *len)
        return 1;
    if (QV_growRealloc(ptr, cnt, len, step, sizeof(int), step))
        return 1;
    backend_report(edt, QV_ERR_OUT_OF_MEMORY, location);
    return 0;
}

/* Lists grown in fixed steps of rows, without a capacity field: room is
 * made whenever the count reaches a multiple of the step. */
static int grow_stepped(QVPP *edt, void **ptr, int cnt, int step, int itemSize, int location)
{
    if (cnt % step != 0)
        return 1;
    void *grown = realloc(*ptr, (size_t)(cnt + step) * itemSize);
    if (!grown) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, location);
        return 0;
    }
    *ptr = grown;
    return 1;
}

int grow_operand_stack(QVPP *edt)
{
    if (QV_growRealloc(&edt->regp, edt->regCnt, &edt->regNum, 16, sizeof(CPU_REGISTER), 16))
        return 1;
    backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_OPERAND_STACK);
    return 0;
}

void drop_operand(QVPP *edt)
{
    if (edt->regCnt > 0)
        edt->regCnt--;
}

TOASM_FUNC_STRUCT *add_funcasm_row(QVPP *edt)
{
    if (edt->funcasm_cnt >= edt->funcasm_len &&
        !QV_growRealloc(&edt->funcasm_ptr, edt->funcasm_cnt, &edt->funcasm_len, 1024,
                        sizeof(TOASM_FUNC_STRUCT), 1024)) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_FUNCASM);
        return NULL;
    }
    TOASM_FUNC_STRUCT *row = edt->funcasm_ptr + edt->funcasm_cnt++;
    memset(row, 0, sizeof *row);
    return row;
}

int function_row_at(QVPP *edt, int vmPos, int rows)
{
    if (rows > 0 && edt->funcpos_ptr[0].function_pos == vmPos)
        return 0;
    /* Bisect over the whole table: a row not yet among the first `rows`
     * is not found either. */
    int all = edt->funcpos_cnt;
    int lo = 1, hi = all;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (edt->funcpos_ptr[mid].function_pos < vmPos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < rows && lo < all && edt->funcpos_ptr[lo].function_pos == vmPos ? lo : -1;
}

int add_switch_addr(QVPP *edt, int position)
{
    if (!grow_int_list(edt, &edt->switch_addrPtr, edt->switch_addrCnt, &edt->switch_addrLen, 1024,
                       QV_LOC_SWITCH_ADDR))
        return 0;
    edt->switch_addrPtr[edt->switch_addrCnt++] = position;
    return 1;
}

int add_global_addr(QVPP *edt, int position)
{
    if (!grow_int_list(edt, &edt->global_addrPtr, edt->global_addrCnt, &edt->global_addrLen, 1024,
                       QV_LOC_GLOBAL_ADDR))
        return 0;
    edt->global_addrPtr[edt->global_addrCnt++] = position;
    return 1;
}

int add_code_addr(QVPP *edt, int entry)
{
    if (!grow_int_list(edt, &edt->code_addrPtr, edt->code_addrCnt, &edt->code_addrLen, 1024,
                       QV_LOC_CODE_ADDR))
        return 0;
    edt->code_addrPtr[edt->code_addrCnt++] = entry;
    return 1;
}

int add_zmem_fixup(QVPP *edt, int position, int addend, int vmFuncPos, int size, int absolute)
{
    MEMBUF_PARA *z = &edt->zmem;
    if (z->len - z->cnt < ZMEM_INTS &&
        !QV_growRealloc(&z->ptr, z->cnt, &z->len, 16384, sizeof(int), 16384)) {
        backend_report(edt, QV_ERR_OUT_OF_MEMORY, QV_LOC_ZMEM);
        return 0;
    }
    int *rec = z->ptr + z->cnt;
    rec[0] = position;
    rec[1] = addend;
    rec[2] = vmFuncPos;
    rec[3] = absolute ? -size : size;
    z->cnt += ZMEM_INTS;
    return 1;
}

int qv_set_self_funpos(QVPP *edt, int value)
{
    // A lost site would leave a routine kind as a call displacement: report it.
    if (!grow_stepped(edt, (void **)&edt->self_func, edt->self_cnt, 64, sizeof(SELFFUNC),
                      QV_LOC_SELF_FUNC))
        return 0;
    edt->self_func[edt->self_cnt++].pos = value;
    return 1;
}

/* ------------------------------------------------------------------------
 * Constant pools. Constants are matched by bit pattern: -0.0 keeps a slot of
 * its own (a zero-filled slot would read as +0.0), and one NaN pattern is
 * stored once.
 */
int find_double_constant(QVPP *edt, double value)
{
    for (int i = 0; i < edt->doubleCnt; i++)
        if (memcmp(&edt->pdouble[i].val, &value, sizeof value) == 0)
            return edt->pdouble[i].pos;
    if (!grow_stepped(edt, (void **)&edt->pdouble, edt->doubleCnt, 64, sizeof(GVAR_DOUBLE),
                      QV_LOC_CONST_POOL))
        return 0;
    GVAR_DOUBLE *row = edt->pdouble + edt->doubleCnt++;
    row->val = value;
    row->pos = place_double_constant(edt, value);
    return row->pos;
}

int find_float_constant(QVPP *edt, float value)
{
    for (int i = 0; i < edt->floatCnt; i++)
        if (memcmp(&edt->pfloat[i].val, &value, sizeof value) == 0)
            return edt->pfloat[i].pos;
    if (!grow_stepped(edt, (void **)&edt->pfloat, edt->floatCnt, 64, sizeof(GVAR_FLOAT),
                      QV_LOC_CONST_POOL))
        return 0;
    GVAR_FLOAT *row = edt->pfloat + edt->floatCnt++;
    row->val = value;
    row->pos = place_float_constant(edt, value);
    return row->pos;
}

/* ------------------------------------------------------------------------
 * Lifecycle
 */
void reset_function_state(QVPP *edt)
{
    edt->regCnt = 0;
    memset(edt->regsta, 0, sizeof edt->regsta);
    /* Cache entries are read only below their count. */
    for (int r = 0; r < 8; r++)
        edt->ropt[r].num = 0;
    edt->reg_autopos = 0;
    edt->fpu_alloc_map = 0;
}

void free_translation_state(QVPP *edt)
{
    free(edt->regp);
    edt->regp = NULL;
    edt->regCnt = edt->regNum = 0;
    free(edt->zmem.ptr);
    memset(&edt->zmem, 0, sizeof edt->zmem);
    free(edt->self_func);
    edt->self_func = NULL;
    edt->self_cnt = 0;
    free(edt->pdouble);
    edt->pdouble = NULL;
    edt->doubleCnt = 0;
    free(edt->pfloat);
    edt->pfloat = NULL;
    edt->floatCnt = 0;
}
