/* function_table.cpp - the function table handed to the back end, the
 * binding of declared functions to native-function rows, and the symbols of
 * the back end's run-time routines.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/interfaces.h"
#include "compiler/driver/diagnostics.h"

// Collects one row per compiled body in a growing array and ties declared functions or helper
// names to their symbol records. Row 0 is set apart: it is zeroed when the array is first made,
// and ordinary rows are appended from index 1. A row takes its values partly from the arguments
// and partly from fields gathered in the context while the body was compiled, so those fields must
// be complete before the row is added and are reset afterwards for the next function.
#define FUNCTION_TABLE_STEP     64
#define LOC_FUNCTION_TABLE      4107

/* Clears the per-function fields that a row takes over. */
static void clear_row_fields(QVPP *edt)
{
    edt->locvar_cnt = 0;
    // Dropped without freeing: by now the buffer either belongs to a row or has been freed, and a
    // pointer left here would be shared with the next function.
    edt->locvar_buf = NULL;
    edt->alignVal = 0;
    edt->orgVal = 0;
    edt->org_lineNo = 0;
    edt->org_headCurrentNo = 0;
}

TOASM_FUNC_STRUCT *add_function_row(QVPP *edt, int codeStart, int codeLen, int switchLen,
                                    int funcRecord, int frameSize, int argSize, int line,
                                    int *exindPtr, int exindCnt, int locAlign)
{
    if (edt->compile_unused || edt->is_compiling_qv_header)
        return NULL;
    // Raised before the error test, so a body that gets no row because of errors still counts
    // towards the maximum.
    if (codeLen > edt->func_max_length)
        edt->func_max_length = codeLen;
    if (edt->lineErr) {
        // No row after an error: the rows that would have passed into it
        // are freed here.
        free(edt->locvar_buf);
        free(exindPtr);
        clear_row_fields(edt);
        return NULL;
    }
    /* The table has room for 64 rows, then for twice as many each time it
     * fills: the count alone tells when it is full. */
    int rows = edt->funcpos_cnt;
    // True at 0, 64, 128, 256 and so on: 128 / 64 = 2 is a power of two, so the table grows to
    // 256, while 192 / 64 = 3 is not and still fits.
    int full = rows == 0 || (rows % FUNCTION_TABLE_STEP == 0 &&
                             ((rows / FUNCTION_TABLE_STEP) & (rows / FUNCTION_TABLE_STEP - 1)) == 0);
    if (full) {
        size_t room = rows ? 2 * (size_t)rows : FUNCTION_TABLE_STEP;
        // Keeps the doubled size in bytes within an int; a larger table takes the same path as a
        // failed allocation.
        void *grown = rows > 0x7FFFFFFF / 2 / (int)sizeof(TOASM_FUNC_STRUCT)
                          ? NULL
                          : realloc(edt->funcpos_ptr, room * sizeof(TOASM_FUNC_STRUCT));
        // The old table stays valid and its count is unchanged, since realloc leaves the block
        // alone when it fails.
        if (!grown) {
            QV_compile_err(1111, edt, LOC_FUNCTION_TABLE, 0, 0, 0, QV_LINE_ERR);
            free(edt->locvar_buf);
            free(exindPtr);
            clear_row_fields(edt);
            return NULL;
        }
        edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)grown;
    }
    if (edt->funcpos_cnt == 0) {
        memset(edt->funcpos_ptr, 0, sizeof(TOASM_FUNC_STRUCT));
        edt->funcpos_cnt = 1;
    }
    TOASM_FUNC_STRUCT *row;
    // Row 0 is overwritten in place and the count stays as it is.
    if (argSize == -1) {
        row = edt->funcpos_ptr;
        argSize = 0;
    } else {
        row = edt->funcpos_ptr + edt->funcpos_cnt++;
    }
    // realloc does not clear new memory, so fields not set below must start at zero.
    memset(row, 0, sizeof *row);
    row->function_pos = codeStart;
    row->function_len = codeLen;
    row->function_autolen = frameSize;
    row->function_arglen = argSize;
    row->function_RetParapos = funcRecord;
    row->switchdata_len = switchLen;
    row->reg_head = edt->reg_head;
    row->line_pos = line;
    row->orgVal = edt->orgVal;
    row->org_lineNo = edt->org_lineNo;
    row->org_headCurrentNo = edt->org_headCurrentNo;
    row->locvar_cnt = edt->locvar_cnt;
    row->locvar_buf = edt->locvar_buf;
    row->func_is_naked = funcRecord > 0 && IS_PARA_STATE(edt, funcRecord, QV_VSTATE_naked);
    row->no_optimize = edt->no_optimize;
    row->has_arg = edt->has_lamb_run;
    row->alignVal = edt->alignVal;
    row->func_class_Parapos = edt->func_class_Parapos;
    row->file_pos = edt->qv_headCurrentNo;
    row->exindPtr = exindPtr;
    row->exindCnt = exindCnt;
    row->loc_align = locAlign;
    if (switchLen > edt->switchdata_len)
        edt->switchdata_len = switchLen;
    clear_row_fields(edt);
    return row;
}

int bind_inner_function(QVPP *edt, int hashPos, int funcRecord)
{
    if (hashPos <= 0 || !edt->qv_hashptr)
        return 0;
    int f = QV_hashGetFunc(edt->qv_hashptr, hashPos);
    if (f == 0)
        return 0;
    // The top bit marks the value, and f is one-based: f = 1 stores QV_INNER_BASE itself.
    QV_VAR_FIELD(edt, funcRecord, VAR_VALUEpos, int) =
        (int)(0x80000000u | (unsigned int)(QV_INNER_BASE + f - 1));
    SET_PARA_STATE(edt, funcRecord, QV_VSTATE_valued);
    return f;
}

int create_helper_symbol(QVPP *edt, const char *name, int len, int kind)
{
    // The table pointer is passed by address, so reread edt->qv_hashptr after this call.
    int hashPos = QV_hashAddA(&edt->qv_hashptr, name, len);
    if (hashPos <= 0) {
        QV_compile_err(1111, edt, LOC_FUNCTION_TABLE + 1, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int rec = QV_compile_create_variable(edt, hashPos, 0, 0, 0);
    if (rec <= 0)
        return 0;
    QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) = (unsigned char)kind;
    QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char) = (unsigned char)kind;
    SET_PARA_STATE(edt, rec, QV_VSTATE_function);
    return rec;
}
