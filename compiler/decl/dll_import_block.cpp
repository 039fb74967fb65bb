/* dll_import_block.cpp - `#pragma lib("x.dll")` followed by an `extern "C"
 * { ... }` block: the DLL is loaded by "qv_begin" and every function
 * declared in the block becomes a pointer filled by GetProcAddress.
 *
 * The start-up code goes into dllCmem, which the compile driver places at
 * the start of "qv_begin". Per DLL it is 35 bytes:
 *
 *     strpush  <DLL name>          6   framed by its opcode
 *     argvar   0                   3   argument mark
 *     strpush  <source file name>  6
 *     argvar   0                   3
 *     constcall native row 0, 8 bytes of arguments, int stdcall result  8
 *     pusheax; globalpush <slot>; istore; pop                           9
 *
 * that is slot = QV_LoadLibrary(source file, DLL name). The declarations
 * follow it as GetProcAddress instructions naming the slot (written by the
 * initializer). A second block naming the same DLL finds the first one's
 * sequence by its DLL-name push and shares its slot, so one DLL gets one
 * load, one slot and one load-list row, which "qv_end" releases.
 */
#include <stdio.h>
#include <string.h>
#include "compiler/interfaces.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/decl/decl_private.h"
#include "compiler/decl/statements.h"
#include "compiler/decl/static_data.h"
#include "compiler/expr/emit.h"
#include "runtime/image_format.h"

#define LOC_IMPORT_CODE     5090
#define LOC_IMPORT_ROW      5091

#define STARTUP_LEN         35
#define STARTUP_CALL_AT     18      /* the constcall */
#define STARTUP_SLOT_AT     28      /* operand of the globalpush */
#define NATIVE_LoadLibrary  (0x80000000u + QV_INNER_BASE)

/* The listing of the block's functions in QVFUN mode. */
#define FUNCTION_LISTING    "qv.fun"

/* The slot of an earlier block whose start-up sequence pushes the DLL name
 * at string position namePos; -1 when there is none. */
static int earlier_slot(const QVPP *edt, int namePos)
{
    const unsigned char *code = (const unsigned char *)edt->dllCmem.buf;
    int end = edt->dllCmem.cnt;
    for (int p = 0; code && p < end;) {
        if (p + STARTUP_LEN <= end && code[p] == QV_CODE_strpush &&
            QV_vm_get_int(code + p + 1) == namePos && code[p + 6] == QV_CODE_argvar &&
            code[p + 9] == QV_CODE_strpush && code[p + STARTUP_CALL_AT] == QV_CODE_constcall &&
            (unsigned int)QV_vm_get_int(code + p + STARTUP_CALL_AT + 1) == NATIVE_LoadLibrary &&
            code[p + STARTUP_SLOT_AT - 1] == QV_CODE_globalpush)
            return QV_vm_get_int(code + p + STARTUP_SLOT_AT);
        int n = QV_vm_instruction_length(code, p, end);
        if (n <= 0)
            break;
        p += n;
    }
    return -1;
}

/* String position of the library name at libName in the preprocessor's
 * pool; -1 when the entry is not there. */
static int intern_library_name(QVPP *edt, int libName)
{
    if (!edt->preStr_ptr || libName < 0 || libName > edt->preStr_pos - PRESTR_HEAD)
        return -1;
    int len = precode_i32(edt->preStr_ptr + libName);
    if (len < 0 || len > edt->preStr_pos - libName - PRESTR_HEAD)
        return -1;
    return QV_compile_set_string_position(edt, edt->preStr_ptr + libName + PRESTR_HEAD, len);
}

static void put_startup_sequence(QVPP *edt, int namePos, int slot)
{
    const char *file = edt->qv_headBuf && edt->qv_headCurrentNo >= 0
                           ? QV_get_headfile(edt->qv_headBuf, edt->qv_headCurrentNo)
                           : NULL;
    if (!file)
        file = "";
    int filePos = QV_compile_set_string_position(edt, (const unsigned char *)file, (int)strlen(file));
    unsigned char s[STARTUP_LEN] = {
        QV_CODE_strpush, 0, 0, 0, 0, QV_CODE_strpush,
        QV_CODE_argvar, 0x00, QV_CODE_argvar,
        QV_CODE_strpush, 0, 0, 0, 0, QV_CODE_strpush,
        QV_CODE_argvar, 0x00, QV_CODE_argvar,
        QV_CODE_constcall, 0, 0, 0, 0, 8, QV_CALL_STDCALL | QV_VAR_int, QV_CODE_constcall,
        QV_CODE_pusheax,
        QV_CODE_globalpush, 0, 0, 0, 0, QV_CODE_globalpush,
        QV_CODE_istore, QV_CODE_pop
    };
    QV_vm_set_int(s + 1, namePos);
    QV_vm_set_int(s + 10, filePos);
    QV_vm_set_int(s + STARTUP_CALL_AT + 1, (int)NATIVE_LoadLibrary);
    QV_vm_set_int(s + STARTUP_SLOT_AT, slot);
    emit_code_bytes(edt, &edt->dllCmem, s, STARTUP_LEN);
}

/* A new handle slot with its start-up sequence, debugger row and load-list
 * row; its static position. */
static int new_handle_slot(QVPP *edt, int namePos)
{
    edt->qv_vapstatic = (edt->qv_vapstatic + 3) & ~3;
    int slot = edt->qv_vapstatic;
    edt->qv_vapstatic += 4;
    put_startup_sequence(edt, namePos, slot);
    add_global_var_row(edt, slot, 4, 0, 0, 0);
    LDCPP_DATA *row = add_load_record(edt);
    if (!row) {
        /* Without its row the DLL would never be released. */
        QV_compile_err(1111, edt, LOC_IMPORT_ROW, 0, 0, 0, QV_LINE_ERR);
        return slot;
    }
    row->codelen = QV_CPPLD_c0000000;
    row->varpos = (unsigned int)slot;
    row->codeptr = NULL;
    return slot;
}

/* QVFUN mode: "qv.fun" emptied and opened for the block's listing lines. */
static FILE *open_function_listing(void)
{
    FILE *f = fopen(FUNCTION_LISTING, "wb");
    if (f)
        fclose(f);
    return fopen(FUNCTION_LISTING, "ab");
}

void compile_dll_import_block(QVPP *edt, unsigned char *tokens, int *pos, int end, int libName)
{
    if (!reserve_code(edt, &edt->dllCmem, 128)) {
        *pos = decl_skip_balanced_group(edt, tokens, *pos - 1, end);
        return;
    }
    int namePos = intern_library_name(edt, libName);
    if (namePos < 0) {
        QV_compile_err(1111, edt, LOC_IMPORT_CODE, 0, 0, 0, QV_LINE_ERR);
        *pos = decl_skip_balanced_group(edt, tokens, *pos - 1, end);
        return;
    }
    int slot = earlier_slot(edt, namePos);
    if (slot < 0)
        slot = new_handle_slot(edt, namePos);
    edt->dll_libpos = slot;

    FILE *listing = NULL;
    if (edt->create_dll_func) {
        listing = open_function_listing();
        edt->funcfp = listing;
    }
    compile_statements(edt, tokens, pos, end, &edt->dllCmem, &edt->gautoLen, NULL, 0, 0, NULL,
                       STMT_MODE_IMPORT);
    if (listing) {
        fclose(listing);
        edt->funcfp = NULL;
    }
}
