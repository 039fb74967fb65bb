/* module_load.cpp - the operand `<file> [mode]` stored into a pointer: a
 * compiled module loaded at run time, or compiled now and embedded.
 *
 * Every load owns a 12-byte static block {object; load handle; blob} and a
 * row of the load list: the row's word is the data length tagged with the
 * mode (no tag for an image compiled now), its data the module's path or its
 * image. The code calls QV_ExpLoad with the three slot addresses and leaves
 * the object slot's value for the caller's store. A load whose row cannot be
 * added emits nothing but C1111: a call on slots the loader never fills
 * would hand the program a null or stale object as if the load had worked.
 * A module compiled now that is already being compiled further out (a
 * module that loads itself, directly or through others) is refused, since
 * the nested compiles would never end.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/interfaces.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/vmcode.h"
#include "compiler/expr/pending.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "runtime/image_format.h"

enum { LOC_LOAD = 41201, LOC_LOAD_ROW = 41202 };

#define MODULE_NAME_SIZE    512
#define MODULE_MODE_MAX     3
#define MODULE_MODE_EMBED   1
#define NATIVE_ExpLoad      (0x80000000u + QV_INNER_BASE + 2)
/* Nested compiles of modules in progress; deeper chains are refused. */
#define MODULE_NEST_MAX     16

static const unsigned int mode_tags[MODULE_MODE_MAX + 1] = {
    QV_CPPLD_40000000, 0, QV_CPPLD_80000000, QV_CPPLD_c0000000
};

static char nest_paths[MODULE_NEST_MAX][MODULE_NAME_SIZE];
static int nest_count;

/* The module's path as the program records it: the full path with the
 * main source's folder taken off its front. */
static void make_module_path(QVPP *edt, const char *full, char *path, int size)
{
    strncpy(path, full, (size_t)size - 1);
    path[size - 1] = 0;
    const char *main = edt->cpp_name;
    if (!main)
        return;
    const char *slash = strrchr(main, '/');
    const char *back = strrchr(main, '\\');
    if (back > slash)
        slash = back;
    if (!slash)
        return;
    size_t n = (size_t)(slash - main) + 1;
    if (strlen(path) > n && _strnicmp(path, main, n) == 0)
        memmove(path, path + n, strlen(path + n) + 1);
}

static int is_being_compiled(const char *path)
{
    for (int i = 0; i < nest_count; i++)
        if (_stricmp(nest_paths[i], path) == 0)
            return 1;
    return 0;
}

/* The image of the module compiled now (*length its size), or NULL after
 * its diagnostic. */
static char *compile_module_now(QVPP *edt, const char *path, int line, int *length)
{
    *length = 0;
    if (QV_readfile(path, NULL) < 0) {
        QV_compile_err(3007, edt, (intptr_t)path, LOC_LOAD, 0, 0, line);
        return NULL;
    }
    if (nest_count >= MODULE_NEST_MAX || is_being_compiled(path)) {
        QV_compile_err(1109, edt, (intptr_t)path, LOC_LOAD, 0, 0, line);
        return NULL;
    }
    strncpy(nest_paths[nest_count], path, MODULE_NAME_SIZE - 1);
    nest_paths[nest_count][MODULE_NAME_SIZE - 1] = 0;
    nest_count++;
    char *image = NULL;
    int size = QV_cppCompile(&image, path, 0, NULL);
    nest_count--;
    if (size <= 0 || !image) {
        free(image);
        QV_compile_err(1109, edt, (intptr_t)path, LOC_LOAD, 0, 0, line);
        return NULL;
    }
    *length = size;
    return image;
}

/* The optional mode after `>`: an integer constant, C4092 above 3. */
static int read_module_mode(QVPP *edt, unsigned char *tokens, int *pos, int end, int *written)
{
    unsigned char c = 0;
    sget_nextchar_fast(edt, tokens, *pos, end, &c);
    *written = 0;
    if (c == ';' || c == ',' || c == ')' || c == '}' || c == ']' || c < QV_HEAD_BYTE_VARIABLE)
        return 0;
    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    int kind = QV_compile_get_const_var(edt, tokens, pos, end, &attr, 1);
    *written = 1;
    if (kind != QV_EXPIS_const)
        return 0;
    if (attr.vInt < 0 || attr.vInt > MODULE_MODE_MAX) {
        QV_compile_err(4092, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return (int)attr.vInt;
}

void compile_module_load(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code)
{
    char name[MODULE_NAME_SIZE];
    char path[MODULE_NAME_SIZE];
    int line = edt->lineNo;
    name[0] = 0;
    read_bracketed_file_name(edt, tokens, pos, end, name, (int)sizeof name);
    if (name[0] == 0) {
        QV_compile_err(2059, edt, 0, 0, '>', LOC_LOAD, line);
        return;
    }
    int written = 0;
    int mode = read_module_mode(edt, tokens, pos, end, &written);
    if (edt->self_flag && written)
        mode = MODULE_MODE_EMBED;
    /* The name resolved against the current file's folder. */
    char full[MODULE_NAME_SIZE];
    resolve_relative_path(name, full, (int)sizeof full, get_current_file_name(edt), 0);
    make_module_path(edt, full, path, (int)sizeof path);

    char *data;
    int length;
    unsigned int word;
    if (mode == MODULE_MODE_EMBED) {
        data = compile_module_now(edt, full, line, &length);
        if (!data)
            return;
        word = (unsigned int)length;
    } else {
        length = (int)strlen(path) + 1;
        data = (char *)malloc((size_t)length);
        if (!data) {
            QV_compile_err(1111, edt, LOC_LOAD_ROW, 0, 0, 0, QV_LINE_ERR);
            return;
        }
        memcpy(data, path, (size_t)length);
        word = (unsigned int)length | mode_tags[mode];
    }
    if ((unsigned int)length > QV_CPPLD_LENMASK) {
        free(data);
        QV_compile_err(1111, edt, LOC_LOAD_ROW, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    LDCPP_DATA *row = add_load_record(edt);
    if (!row) {
        free(data);
        QV_compile_err(1111, edt, LOC_LOAD_ROW, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    int block = (edt->qv_vapstatic + 3) & ~3;
    row->codelen = word;
    row->varpos = (unsigned int)block;
    row->codeptr = data;
    edt->qv_vapstatic = block + 12;

    /* QV_ExpLoad(blob slot, handle slot, object slot): the last goes first. */
    static const unsigned char mark[3] = { QV_CODE_argvar, 0x00, QV_CODE_argvar };
    for (int slot = 0; slot < 12; slot += 4) {
        emit_op_int(edt, code, QV_CODE_globalpush, block + slot);
        emit_code_bytes(edt, code, mark, 3);
    }
    unsigned char call[8] = { QV_CODE_constcall, 0, 0, 0, 0, 12, QV_CALL_VOID_STDCALL,
                              QV_CODE_constcall };
    QV_vm_set_int(call + 1, (int)NATIVE_ExpLoad);
    emit_code_bytes(edt, code, call, 8);
    emit_op_int(edt, code, QV_CODE_globalpush, block);
    emit_op(edt, code, QV_CODE_iload);
}
