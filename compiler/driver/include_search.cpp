// Include files: the #include directive, the search order of include
// names, relative paths and the name of the file being read.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"

// Turns the name in an #include into a path, reads that file and preprocesses it into the same
// output as the including text. find_include_file tries the folders in order and lets
// resolve_relative_path build each candidate. include_file enters the path in the head-file list,
// saves the current file, line and once flag in edt, runs preprocess_text on the new text and
// restores them. Include marks before and after the text tell later readers of the output which
// file and line follow. The name functions read the same current-file index.
void resolve_relative_path(const char *name, char *result, int size, const char *base, int terminator)
{
    if (size <= 0)
        return;
    int n = 0;
    while (name[n] && (terminator == 0 || (unsigned char)name[n] != (unsigned char)terminator))
        n++;
    // Trailing blanks and control bytes do not belong to the name.
    while (n > 0 && (unsigned char)name[n - 1] <= ' ')
        n--;
    // The path is built here first, so result may be the same buffer as name or base.
    char tmp[PP_PATH_MAX * 2 + 8];
    int k = 0;
    const int cap = (int)sizeof(tmp) - 1;
    // A rooted name has no drive of its own and takes the one of the install folder, when that has
    // a drive letter.
    if (name[0] == '/' || name[0] == '\\') {
        const char *install = QV_path();
        if (install && install[0] && install[1] == ':') {
            tmp[k++] = install[0];
            tmp[k++] = ':';
        }
    } else if (!memchr(name, ':', n) && base) {
        // Only the part of base up to its last separator counts: base "C:\proj\main.cpp" gives 8
        // bytes, and "sub/a.h" becomes "C:\proj\sub/a.h" before tidying. A base without a
        // separator adds nothing.
        int folder = 0;
        for (int i = 0; base[i]; i++)
            if (base[i] == '\\' || base[i] == '/')
                folder = i + 1;
        if (folder > cap)
            folder = cap;
        memcpy(tmp, base, folder);
        k = folder;
    }
    if (n > cap - k)
        n = cap - k;
    memcpy(tmp + k, name, n);
    k += n;
    tmp[k] = 0;
    // A path too long for the caller's buffer is cut, not reported.
    if (k > size - 1)
        k = size - 1;
    memcpy(result, tmp, k);
    result[k] = 0;
    QV_tidyPath(result);
    if (result[0] == '/')
        result[0] = '\\';
}

const char *get_current_file_name(QVPP *edt)
{
    // A negative index means that no listed file is being read; the source's own name then stands
    // in.
    const char *name = edt->qv_headBuf && edt->qv_headCurrentNo >= 0
                           ? QV_get_headfile(edt->qv_headBuf, edt->qv_headCurrentNo)
                           : NULL;
    if (!name)
        return edt->cpp_name;
    if (!edt->cpp_name)
        return name;
    return QV_get_name_from_pathname(edt->cpp_name, name);
}

const char *get_current_file_base_name(QVPP *edt)
{
    const char *name = get_current_file_name(edt);
    if (!name)
        return "";
    const char *base = name;
    // A name ending in a separator gives an empty base name, since base then points at the closing
    // zero.
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

static int file_exists(const char *path)
{
    // A null buffer asks for the size only, so an empty file counts as existing.
    return QV_readfile(path, NULL) >= 0;
}

// Tries name under the folder of base; the result buffer keeps the path.
static int try_path(const char *name, char *result, int size, const char *base)
{
    resolve_relative_path(name, result, size, base, 0);
    return file_exists(result);
}

// Returns 1 with the path in result. On 0, result holds the last path tried, which include_file
// puts into its message, or is empty when the name was empty.
int find_include_file(QVPP *edt, char *result, int size, const char *name)
{
    char delim = name[0];
    char close = 0;
    int s = 0;
    if (delim == '<')
        close = '>';
    else if (delim == '"' || delim == '`')
        close = delim;
    if (close) {
        s = 1;
        while (name[s] && (unsigned char)name[s] <= ' ')
            s++;
    }
    char nm[PP_PATH_MAX];
    int n = 0;
    while (name[s + n] && (!close || name[s + n] != close) && n < PP_PATH_MAX - 1) {
        nm[n] = name[s + n];
        n++;
    }
    while (n > 0 && (unsigned char)nm[n - 1] <= ' ')
        n--;
    nm[n] = 0;
    result[0] = 0;
    if (n == 0)
        return 0;
    const char *install = QV_path();
    if (!install)
        install = "";
    char folder[PP_PATH_MAX + 16];
    // Names in quotes, in backticks or without a delimiter, as a macro may give them, start at the
    // including file's folder, then the install folder and its src folder. Names in angle brackets
    // skip all three.
    if (delim != '<') {
        const char *current = edt->qv_headBuf && edt->qv_headCurrentNo >= 0
                                  ? QV_get_headfile(edt->qv_headBuf, edt->qv_headCurrentNo)
                                  : NULL;
        if (!current)
            current = edt->cpp_name;
        if (current && try_path(nm, result, size, current))
            return 1;
        if (try_path(nm, result, size, install))
            return 1;
        // No separator is added here, so QV_path must end in one.
        snprintf(folder, sizeof(folder), "%ssrc\\", install);
        if (try_path(nm, result, size, folder))
            return 1;
    }
    snprintf(folder, sizeof(folder), "%sinclude\\", install);
    if (try_path(nm, result, size, folder))
        return 1;
    // A "sys" prefix may be dropped: "sys/a.h" is tried as include\sys/a.h and then as
    // include\a.h. The length test keeps a bare "sys/" out.
    if (n > 4 && (nm[0] == 's' || nm[0] == 'S') && (nm[1] == 'y' || nm[1] == 'Y') &&
        (nm[2] == 's' || nm[2] == 'S') && (nm[3] == '\\' || nm[3] == '/')) {
        if (try_path(nm + 4, result, size, folder))
            return 1;
    }
    return 0;
}

// The include name given by a macro: the text of its single string token,
// or its expansion rendered as text.
static int macro_include_name(QVPP *edt, PP_SESSION *ses, const unsigned char *body, int p, int length,
                              char *name, int size)
{
    // Returns 1 with the name filled in, 0 when the text is no macro, -1 when the expansion
    // failed.
    int n = pp_ident_length(body, p, length);
    int hp = n ? QV_hashFindA(edt->qv_hashptr, (const char *)body + p, n) : 0;
    int mac = hp ? QV_hashGetMacro(edt->qv_hashptr, hp) : 0;
    if (mac <= 0)
        return 0;
    // The expansion gets an output, a condition stack and a string position of its own, so it can
    // neither change the caller's conditionals nor join a string already written there.
    PP_OUTPUT tmp = {};
    unsigned char cond[PP_COND_STACK] = {1, 1};
    int ls = PP_NO_STRING, q = p + n;
    expand_macro(edt, ses, body, &q, length, &tmp, mac, hp, &ls, NULL, cond);
    pp_terminate(edt, &tmp);
    if (tmp.failed) {
        pp_output_free(&tmp);
        return -1;
    }
    unsigned char *b = (unsigned char *)tmp.buf;
    unsigned char uu = 0;
    int s = QV_compile_sget_nextchar(edt, b, 0, tmp.cnt, &uu);
    int done = 0;
    if (s < tmp.cnt && uu == QV_HEAD_BYTE_STRING) {
        // A string token takes 5 bytes, the kind and an i32 pool offset. Only when nothing follows
        // it is its pool text the name; otherwise the whole expansion is rendered as text, which
        // covers names in angle brackets.
        int e = QV_compile_sget_nextchar(edt, b, s + 5, tmp.cnt, &uu);
        if (e >= tmp.cnt) {
            int off = precode_i32(b + s + 1);
            int len = precode_i32(edt->preStr_ptr + off);
            if (len > size - 1)
                len = size - 1;
            memcpy(name, edt->preStr_ptr + off + PRESTR_HEAD, len);
            name[len] = 0;
            done = 1;
        }
    }
    if (!done) {
        int len = QV_compile_pre_code(edt, name, size - 1, b, tmp.cnt, 0);
        if (len < 0)
            len = 0;
        if (len > size - 1)
            len = size - 1;
        name[len] = 0;
    }
    pp_output_free(&tmp);
    return 1;
}

static void put_include_mark(QVPP *edt, PP_OUTPUT *out, int index, int line)
{
    unsigned char op[8];
    precode_put_i32(op, index);
    precode_put_i32(op + 4, line);
    pp_put_token(edt, out, QV_HEAD_BYTE_INCLUDE, op, 8);
}

void include_file(QVPP *edt, PP_SESSION *ses, const unsigned char *body, int length, PP_OUTPUT *out,
                  int *lastStr, PP_ARGS *args, unsigned char *cond)
{
    (void)args;
    // The depth rises with each nested include, so this also ends a header that includes itself.
    if (edt->PreIncDeep >= PP_MAX_INCLUDE_DEPTH) {
        pp_err(edt, 4182, 0, edt->PreIncDeep, QV_DIRECTIVE_include, 0, -1);
        return;
    }
    int p = 0;
    while (p < length && pp_is_layout(body[p]))
        p++;
    if (p >= length) {
        pp_err(edt, 2006, 0, 0, 0, 0, -1);
        return;
    }
    char name[PP_PATH_MAX + 4];
    if (body[p] == '"' || body[p] == '<' || body[p] == '`') {
        int n = length - p;
        if (n > PP_PATH_MAX)
            n = PP_PATH_MAX;
        memcpy(name, body + p, n);
        name[n] = 0;
        // Layout may stand as marker bytes here; as plain spaces they can be trimmed by
        // find_include_file.
        for (int k = 0; k < n; k++)
            if (pp_is_layout((unsigned char)name[k]))
                name[k] = ' ';
    } else {
        int r = pp_is_ident_start(body, p, length)
                    ? macro_include_name(edt, ses, body, p, length, name, sizeof(name))
                    : 0;
        if (r < 0) {
            out->failed = 1;
            return;
        }
        if (r == 0) {
            pp_err(edt, 2006, (intptr_t)(body + p), 0, 0, 0, -1);
            return;
        }
    }
    char path[PP_PATH_MAX];
    if (!find_include_file(edt, path, sizeof(path), name)) {
        pp_err(edt, 1083, (intptr_t)path, 0, 0, 0, -1);
        return;
    }
    int headPos = 0;
    int index = QV_set_headfile(path, &edt->qv_headBuf, &edt->qv_headLen, 0, edt, &headPos);
    // A set once byte means the file has been read and asked to be read only once; it is left out
    // without a message.
    if (index < 0 || edt->qv_headBuf[headPos + 2])
        return;
    // While the default header is compiled, an index at or past the count is a newly listed file.
    if (edt->is_compiling_qv_header && index >= edt->qv_headCnt)
        edt->qv_headCnt++;
    char *text = NULL;
    int n = QV_readfile(path, &text);
    if (n <= 0 || !text) {
        free(text);
        return;
    }
    put_include_mark(edt, out, index, 1);
    normalize_control_bytes((unsigned char *)text, n);
    // preprocess_text works on these members of edt, so they are kept here and put back for the
    // rest of the including file.
    int savedFile = edt->qv_headCurrentNo;
    unsigned char savedOnce = edt->pre_once_flag;
    int savedLine = edt->lineNo;
    edt->PreIncDeep++;
    edt->qv_headCurrentNo = index;
    edt->pre_once_flag = 0;
    edt->lineNo = 1;
    int pos = 0;
    preprocess_text(edt, ses, (const unsigned char *)text, &pos, n, out, lastStr, NULL, cond);
    free(text);
    // Nested includes may have moved the list, so the buffer is read from edt again. The offset
    // still holds because entries are only appended.
    edt->qv_headBuf[headPos + 2] = edt->pre_once_flag;
    edt->PreIncDeep--;
    edt->qv_headCurrentNo = savedFile;
    edt->pre_once_flag = savedOnce;
    edt->lineNo = savedLine;
    // Sends readers of the output back to the including file at the line where it stopped.
    put_include_mark(edt, out, savedFile, savedLine);
    unsigned char block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    pp_put_token(edt, out, QV_HEAD_BYTE_LINE, block, 8);
}

int pp_named_file_size(QVPP *edt, const char *name, int length)
{
    char nm[PP_PATH_MAX];
    int s = 0;
    while (s < length && (unsigned char)name[s] <= ' ')
        s++;
    int n = length - s;
    if (n > PP_PATH_MAX - 1)
        n = PP_PATH_MAX - 1;
    memcpy(nm, name + s, n);
    nm[n] = 0;
    for (int k = 0; k < n; k++)
        if ((unsigned char)nm[k] <= QV_HEAD_SPACE)
            nm[k] = ' ';
    const char *current = edt->qv_headBuf && edt->qv_headCurrentNo >= 0
                              ? QV_get_headfile(edt->qv_headBuf, edt->qv_headCurrentNo)
                              : NULL;
    // The name is resolved against the current file alone; the install folders are not searched.
    if (!current)
        current = edt->cpp_name;
    char path[PP_PATH_MAX];
    resolve_relative_path(nm, path, sizeof(path), current, 0);
    return QV_readfile(path, NULL);
}
