/* load_list.cpp - the compilation's load list and its releases at exit.
 *
 * The load list (loadcpp_buf, loadcpp_cnt) holds one row per module
 * variable and one per DLL import handle slot. A module row carries flags
 * and a length in its word and the static position of its 12-byte variable
 * {object; loaded-program handle; blob}; a DLL-import row has the word
 * exactly QV_CPPLD_c0000000, the position of its 4-byte handle slot and no
 * bytes. The exe maker writes the module rows into the image; the DLL rows
 * exist only so that "qv_end" can release the handles.
 *
 * "qv_end" releases every module before any DLL, so that a module's exit
 * code still finds the DLLs it called; each group goes in the reverse order
 * of loading.
 */
#include "compiler/interfaces.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/vmcode.h"
#include "runtime/image_format.h"

#define LOAD_ROWS_STEP      8

/* Native rows called by the releases, as constcall operands. */
#define NATIVE_ExpFree      (0x80000000u + QV_INNER_BASE + 3)
#define NATIVE_FreeLibrary  (0x80000000u + QV_INNER_BASE + 1)

LDCPP_DATA *add_load_record(QVPP *edt)
{
    if (edt->loadcpp_cnt % LOAD_ROWS_STEP == 0) {
        long long bytes = ((long long)edt->loadcpp_cnt + LOAD_ROWS_STEP) * (long long)sizeof(LDCPP_DATA);
        if (bytes > 0x7FFFFFFF || !QV_realloc(&edt->loadcpp_buf, (int)bytes))
            return NULL;
    }
    return &edt->loadcpp_buf[edt->loadcpp_cnt++];
}

static void put_argument_mark(QVPP *edt, QV_BUFFER *code)
{
    const unsigned char mark[3] = { QV_CODE_argvar, 0x00, QV_CODE_argvar };
    emit_code_bytes(edt, code, mark, 3);
}

/* constcall of a native row with a one-byte argument size. */
static void put_native_call(QVPP *edt, QV_BUFFER *code, unsigned int func, int argBytes, int result)
{
    unsigned char ins[8] = { QV_CODE_constcall, 0, 0, 0, 0, (unsigned char)argBytes,
                             (unsigned char)result, QV_CODE_constcall };
    QV_vm_set_int(ins + 1, (int)func);
    emit_code_bytes(edt, code, ins, 8);
}

void emit_module_unloads(QVPP *edt, QV_BUFFER *code)
{
    if (!edt->loadcpp_buf)
        return;
    /* QV_ExpFree(blob word, handle word): the last argument goes first. */
    for (int i = edt->loadcpp_cnt - 1; i >= 0; i--) {
        const LDCPP_DATA *row = &edt->loadcpp_buf[i];
        if (row->codelen == QV_CPPLD_c0000000)
            continue;
        emit_op_int(edt, code, QV_CODE_globalpush, (int)(row->varpos + 4));
        put_argument_mark(edt, code);
        emit_op_int(edt, code, QV_CODE_globalpush, (int)(row->varpos + 8));
        put_argument_mark(edt, code);
        put_native_call(edt, code, NATIVE_ExpFree, 8, QV_CALL_VOID_STDCALL);
    }
    /* QV_FreeLibrary(handle): the slot's value. */
    for (int i = edt->loadcpp_cnt - 1; i >= 0; i--) {
        const LDCPP_DATA *row = &edt->loadcpp_buf[i];
        if (row->codelen != QV_CPPLD_c0000000)
            continue;
        emit_op_int(edt, code, QV_CODE_globalpush, (int)row->varpos);
        emit_op(edt, code, QV_CODE_iload);
        put_argument_mark(edt, code);
        put_native_call(edt, code, NATIVE_FreeLibrary, 4, QV_CALL_STDCALL | QV_VAR_int);
    }
}
