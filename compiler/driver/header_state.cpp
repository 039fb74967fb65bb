// The default header's state and the support file that carries it. The
// default header "include\qva.h" of an install folder is compiled with
// is_compiling_qv_header set, on a context that holds the keywords and the
// built-in native names (row + 1) but no restored state; its tables are then
// written as the snapshot. The head-file list names the headers relative to
// the install folder with '/' ("include/qva.h" first), so the snapshot does
// not depend on where the folder lies.
//
// "qv.ah" is the snapshot offset word, the records back to back (i32 stored
// length, one gzip member) and the snapshot up to the end of the file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "support/files.h"

#define DEFAULT_HEADER "include\\qva.h"
#define PATH_ROOM 260

// Appends printf-style text to the message block.
static void note(char **text, int *len, const char *fmt, const char *arg)
{
    char line[512];
    int n = snprintf(line, sizeof line, fmt, arg ? arg : "");
    if (n < 0)
        return;
    if (n >= (int)sizeof line)
        n = (int)sizeof line - 1;
    char *grown = (char *)realloc(*text, (size_t)*len + n + 1);
    if (!grown)
        return;
    memcpy(grown + *len, line, (size_t)n + 1);
    *text = grown;
    *len += n;
}

// True when name lies under folder (case ignored, either separator); *rest
// is the part behind the folder.
static int under_folder(const char *name, const char *folder, const char **rest)
{
    size_t n = strlen(folder);
    for (size_t i = 0; i < n; i++)
        if (path_char_key((unsigned char)name[i]) != path_char_key((unsigned char)folder[i]))
            return 0;
    *rest = name + n;
    return 1;
}

// The head-file list again with every name relative to folder and '/' as
// the separator; entry order, times and once bytes kept. 0 when a name lies
// outside the folder (*outside names it) or memory runs out.
static int relative_head_list(QVPP *edt, const char *folder, const char **outside)
{
    char *list = NULL;
    int len = 0;
    int count = headfile_count(edt->qv_headBuf, edt->qv_headLen);
    int off = 0;
    for (int i = 0; i < count; i++) {
        const char *entry = edt->qv_headBuf + off;
        short n;
        long long when;
        memcpy(&n, entry, 2);
        memcpy(&when, entry + 8, 8);
        const char *name = entry + 16, *rest;
        if (!under_folder(name, folder, &rest)) {
            *outside = name;
            free(list);
            return 0;
        }
        char rel[PATH_ROOM];
        snprintf(rel, sizeof rel, "%s", rest);
        for (char *c = rel; *c; c++)
            if (*c == '\\')
                *c = '/';
        int pos = -1;
        if (QV_set_headfile(rel, &list, &len, when ? when : 1, NULL, &pos) != i || pos < 0) {
            free(list);
            return 0;
        }
        list[pos + 2] = entry[2];
        off += 16 + n;
    }
    free(edt->qv_headBuf);
    edt->qv_headBuf = list;
    edt->qv_headLen = len;
    edt->qv_headCnt = count;
    return 1;
}

// What the snapshot cannot carry: it has no static data, string pool or
// file-scope code (the start-up function would stand in its tables).
static const char *snapshot_unsafe(QVPP *edt)
{
    if (edt->qv_GlobalVar_pos != 0 || edt->DataNum != 0)
        return "an object with storage";
    if (edt->qv_StringVar_pos != 0)
        return "a string literal at file scope";
    if (find_or_add_name(edt, "qv_begin", 8, 0) > 0)
        return "file-scope code or a DLL import block";
    if (edt->loadcpp_cnt != 0)
        return "a load record";
    return NULL;
}

int make_header_snapshot(const char *folder, unsigned char **snap, int *snapLen, char **messages,
                         int *msgLen)
{
    *snap = NULL;
    *snapLen = 0;
    *messages = NULL;
    *msgLen = 0;
    char path[PATH_ROOM];
    if (snprintf(path, sizeof path, "%s%s", folder, DEFAULT_HEADER) >= (int)sizeof path) {
        note(messages, msgLen, "install folder name too long: %s\n", folder);
        return 0;
    }
    char *source = NULL;
    int srcLen = QV_readfile(path, &source);
    if (srcLen <= 0 || !source) {
        free(source);
        note(messages, msgLen, "cannot read %s\n", path);
        return 0;
    }
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    if (!edt) {
        free(source);
        note(messages, msgLen, "out of memory\n", NULL);
        return 0;
    }
    QV_BUFFER cmem = {};
    begin_header_compile(edt, source, srcLen, &cmem, path);
    if (edt->lineErr == 0)
        QV_compile_source(edt, source, srcLen, &cmem, 1, NULL, NULL, NULL, NULL);
    free(source);
    int ok = edt->lineErr == 0 && edt->lineWarn == 0;
    if (ok) {
        const char *unsafe = snapshot_unsafe(edt);
        if (unsafe) {
            note(messages, msgLen, "the default header's files hold %s\n", unsafe);
            ok = 0;
        }
    }
    const char *outside = NULL;
    if (ok && !relative_head_list(edt, folder, &outside)) {
        note(messages, msgLen, outside ? "header outside the install folder: %s\n"
                                       : "out of memory\n", outside);
        ok = 0;
    }
    if (ok) {
        *snap = write_header_snapshot(edt, snapLen);
        if (!*snap) {
            note(messages, msgLen, "out of memory\n", NULL);
            ok = 0;
        }
    }
    QV_compile_end(edt, CPP_STAY_OKERR);
    if (edt->qv_Errptr && edt->qv_Errlen > 0) {
        char *grown = (char *)realloc(*messages, (size_t)*msgLen + edt->qv_Errlen + 1);
        if (grown) {
            memcpy(grown + *msgLen, edt->qv_Errptr, (size_t)edt->qv_Errlen);
            *msgLen += edt->qv_Errlen;
            grown[*msgLen] = 0;
            *messages = grown;
        }
    }
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return ok;
}

unsigned char *assemble_support_file(const SUPPORT_RECORD *records, int count,
                                     const unsigned char *snap, int snapLen, int *len)
{
    *len = 0;
    if (count < 0 || snapLen < 0 || (snapLen > 0 && !snap))
        return NULL;
    char **packed = (char **)calloc((size_t)count + 1, sizeof(char *));
    int *sizes = (int *)calloc((size_t)count + 1, sizeof(int));
    long long total = 4 + (long long)snapLen;
    int ok = packed && sizes;
    for (int i = 0; ok && i < count; i++) {
        sizes[i] = QV_compress(&packed[i], records[i].bytes, records[i].len);
        // A record always packs to a member of some bytes: a length word of
        // 0 would end the walk of the readers.
        if (sizes[i] <= 0)
            ok = 0;
        total += 4 + (long long)sizes[i];
    }
    unsigned char *file = NULL;
    if (ok && total <= 0x7FFFFFFF)
        file = (unsigned char *)malloc((size_t)total);
    if (file) {
        int at = 4;
        for (int i = 0; i < count; i++) {
            memcpy(file + at, &sizes[i], 4);
            memcpy(file + at + 4, packed[i], (size_t)sizes[i]);
            at += 4 + sizes[i];
        }
        memcpy(file, &at, 4);
        if (snapLen > 0)
            memcpy(file + at, snap, (size_t)snapLen);
        *len = (int)total;
    }
    for (int i = 0; packed && i < count; i++)
        free(packed[i]);
    free(packed);
    free(sizes);
    return file;
}
