// The module cache: sources loaded by name are compiled once into bare
// images kept in the install folder's "www\" and taken from there while they
// are current. A cache file is current when it is an image of this format
// version, was built from that very source path, and every file of its
// source and auto-file lists still has the recorded last-write time (a file
// that changed is looked at again in its home under the install folder).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include "compiler/interfaces.h"
#include "runtime/exe_maker.h"
#include "runtime/image_format.h"
#include "runtime/install_folder.h"
#include "support/files.h"

#define WEB_PREFIX "file:///"
#define CACHE_EXT ".exp"

void module_cache_name(char *desbuf, int deslen, const char *path)
{
    QV_changefilename(desbuf, deslen, QV_PATHwww, path, CACHE_EXT);
}

// The recorded name as a full path: ':' + rest lies in the install folder's
// "include\", a relative name in the install folder.
static void expand_listed_name(const char *name, char *out, int outlen)
{
    if (name[0] == ':') {
        char folder[MAX_PATH];
        include_path(folder, NULL);
        snprintf(out, (size_t)outlen, "%s%s", folder, name + 1);
    } else if (name[0] && (name[1] == ':' || name[0] == '\\' || name[0] == '/')) {
        snprintf(out, (size_t)outlen, "%s", name);
    } else {
        snprintf(out, (size_t)outlen, "%s%s", QV_path(), name);
    }
}

static bool same_path(const char *a, const char *b)
{
    for (;; a++, b++) {
        unsigned char x = path_char_key((unsigned char)*a), y = path_char_key((unsigned char)*b);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// The folder record: the first record, its name ending in a backslash.
static bool is_folder_record(const char *name)
{
    size_t n = strlen(name);
    return n > 0 && (name[n - 1] == '\\' || name[n - 1] == '/');
}

bool image_built_from(const char *image, int len, const char *path)
{
    int off = QV_check_exehead(image, len, NULL);
    if (off < 0 || !path || !path[0])
        return false;
    QVEXE head;
    memcpy(&head, image + off, sizeof head);
    long long listPos = (long long)off + head.srcpos + head.headfilepos;
    if (head.headfilelen < 2 || listPos < 0 || listPos + head.headfilelen > len)
        return false;
    const char *list = image + listPos;
    int pos = 0;
    const char *name = headlist_next(list, head.headfilelen, &pos);
    if (name && is_folder_record(name))
        name = headlist_next(list, head.headfilelen, &pos);
    if (!name)
        return false;
    char full[MAX_PATH * 2];
    expand_listed_name(name, full, sizeof full);
    return same_path(full, path);
}

// Compares each record's time with the file's; QV_RUN_EXE when all match,
// QV_RUN_TIMEERR when one changed or no source file is named, QV_RUN_ERR
// for a damaged list. A folder has no file time, like its record.
static int check_listed_files(const char *list, int len, bool needSource)
{
    int pos = 0, named = 0;
    while (pos + 2 <= len) {
        unsigned short n;
        memcpy(&n, list + pos, 2);
        if (n == 0)
            break;
        int at = pos;
        const char *name = headlist_next(list, len, &pos);
        if (!name)
            return QV_RUN_ERR;
        if (!name[0])
            continue;
        if (!is_folder_record(name))
            named++;
        if (strncmp(name, WEB_PREFIX, strlen(WEB_PREFIX)) == 0)
            name += strlen(WEB_PREFIX);
        long long recorded;
        memcpy(&recorded, list + at + QVC_FILEN_TIME, 8);
        if (file_write_time(name) == recorded)
            continue;
        char home[MAX_PATH * 2];
        if (name[0] == ':') {
            char folder[MAX_PATH];
            include_path(folder, NULL);
            snprintf(home, sizeof home, "%s%s", folder, name + 1);
        } else {
            snprintf(home, sizeof home, "%s%s", QV_path(), name);
        }
        if (file_write_time(home) != recorded)
            return QV_RUN_TIMEERR;
    }
    // An image that names no source cannot show that it is current.
    return needSource && named == 0 ? QV_RUN_TIMEERR : QV_RUN_EXE;
}

static bool read_at(FILE *fp, long pos, void *buf, size_t n)
{
    return fseek(fp, pos, SEEK_SET) == 0 && fread(buf, 1, n, fp) == n;
}

extern "C" QV_API int __stdcall QV_compile_get_exeInfo(const char *exe_file)
{
    FILE *fp = exe_file ? fopen(exe_file, "rb") : NULL;
    if (!fp)
        return QV_RUN_NOTFOUND;
    char mz[2] = {0, 0};
    bool exe = read_at(fp, 0, mz, 2) && mz[0] == 'M' && mz[1] == 'Z';
    long stub = exe ? QVW_EXE_LEN : 0;
    QVEXE head;
    bool found = read_at(fp, stub, &head, sizeof head) && qvexe_version(&head) != 0;
    if (!found && exe) {
        stub = QXW_EXE_LEN;
        found = read_at(fp, stub, &head, sizeof head) && qvexe_version(&head) != 0;
    }
    if (!found) {
        fclose(fp);
        return exe ? QV_RUN_PE : QV_RUN_ERR;
    }
    if (qvexe_version(&head) != QV_EXE_VERSION) {
        fclose(fp);
        return QV_RUN_VERERR;
    }
    long long listPos = (long long)stub + head.srcpos + head.headfilepos;
    long long listLen = (long long)head.headfilelen + head.autofilelen;
    char *lists = NULL;
    int result = QV_RUN_ERR;
    if (head.headfilelen >= 2 && head.autofilelen >= 0 && listPos > 0 && listLen < 0x1000000 &&
        (lists = (char *)malloc((size_t)listLen)) != NULL && read_at(fp, (long)listPos, lists, (size_t)listLen)) {
        result = check_listed_files(lists, head.headfilelen, true);
        if (result == QV_RUN_EXE && head.autofilelen > 0)
            result = check_listed_files(lists + head.headfilelen, head.autofilelen, false);
        if (result == QV_RUN_EXE && !exe)
            result = QV_RUN_EXP;
    }
    free(lists);
    fclose(fp);
    return result;
}

// True when every position of the image's body lies inside it.
static bool body_sound(const char *image, int len)
{
    int off = QV_check_exehead(image, len, NULL);
    if (off < 0)
        return false;
    QVEXE head;
    memcpy(&head, image + off, sizeof head);
    long long bodyPos = (long long)off + head.srcpos;
    if (head.srclen <= 0 || bodyPos < 0 || bodyPos + head.srclen > len)
        return false;
    const unsigned char *body = (const unsigned char *)image + bodyPos;
    int bodyLen = head.srclen;
    char *unpacked = NULL;
    if (head.compress) {
        bodyLen = QV_uncompress(&unpacked, body, head.srclen);
        body = (const unsigned char *)unpacked;
    }
    bool sound = body && bodyLen > 0 &&
                 (head.testflag >= QVEXE_SCRIPT_TEXT ? qvexe_script_valid(&head, body, bodyLen)
                                                      : qvexe_body_valid(&head, body, bodyLen));
    free(unpacked);
    return sound;
}

// The cache file's image when it is current for path, else NULL.
static char *current_cache_image(const char *cacheName, const char *path, int *len)
{
    *len = 0;
    int info = QV_compile_get_exeInfo(cacheName);
    if (info != QV_RUN_EXE && info != QV_RUN_EXP)
        return NULL;
    char *image = NULL;
    int n = QV_readfile(cacheName, &image);
    // Only a whole image of this source is run; anything else is rebuilt.
    if (n <= 0 || !image || check_image_buffer(image, n) != 0 || !body_sound(image, n) ||
        !image_built_from(image, n, path)) {
        free(image);
        return NULL;
    }
    *len = n;
    return image;
}

// Writes the image under a temporary name and puts it in place, so that a
// reader never sees half a cache file.
static void write_cache_file(const char *cacheName, const char *image, int len)
{
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%s%s", QV_path(), QV_PATHwww);
    CreateDirectoryA(folder, NULL);
    char temp[MAX_PATH + 16];
    snprintf(temp, sizeof temp, "%s.%lu", cacheName, (unsigned long)GetCurrentProcessId());
    if (QV_writefile(temp, image, len) != len || !MoveFileExA(temp, cacheName, MOVEFILE_REPLACE_EXISTING))
        DeleteFileA(temp);
}

// Names of C and C++ sources (and headers), compared without case.
static bool has_source_extension(const char *path)
{
    static const char *const ext[] = {".c", ".cpp", ".cc", ".cxx", ".h", ".hpp"};
    size_t n = strlen(path);
    for (const char *e : ext) {
        size_t k = strlen(e);
        if (n > k && _stricmp(path + n - k, e) == 0)
            return true;
    }
    return false;
}

int load_script_image(const char *path, char **image, int *length)
{
    *image = NULL;
    *length = 0;
    char *src = NULL;
    int n = path ? QV_readfile(path, &src) : 0;
    if (n <= 0 || !src) {
        free(src);
        return QV_RUN_NOTFOUND;
    }
    if (check_image_buffer(src, n) == 0) {
        // An image is run only from an image file or from the module cache:
        // one that stands in a source file's place is reported, not run.
        if (has_source_extension(path)) {
            free(src);
            char line[MAX_PATH + 96];
            int len = snprintf(line, sizeof line, "%s : error : holds a compiled image, not source; it is not run\r\n",
                               path);
            char *text = (char *)malloc((size_t)len + 1);
            if (text) {
                memcpy(text, line, (size_t)len + 1);
                write_error_file(&text, &len);
            }
            return QV_RUN_COMPILEERR;
        }
        *image = src;
        *length = n;
        return QV_RUN_EXE;
    }
    char cacheName[MAX_PATH];
    module_cache_name(cacheName, MAX_PATH, path);
    if (cacheName[0]) {
        int cachedLen = 0;
        char *cached = current_cache_image(cacheName, path, &cachedLen);
        if (cached) {
            free(src);
            *image = cached;
            *length = cachedLen;
            return QV_RUN_EXE;
        }
    }
    ppoo0(cacheName, 12345678, (long long)strlen(cacheName), 0, 0, 0);
    // The text ends in a zero byte, as the other callers' buffers do.
    char *text = (char *)realloc(src, (size_t)n + 1);
    if (!text) {
        free(src);
        return QV_RUN_ERR;
    }
    text[n] = 0;
    BUILD_DATA bd;
    memset(&bd, 0, sizeof bd);
    bd.srcptr = text;
    bd.srclen = n;
    bd.cppfile = path;
    bd.time = file_write_time(path);
    bd.exp_flag = 1;
    build_image(&bd);
    free(text);
    if (bd.exebuf) {
        free(bd.qv_Errptr);
        if (cacheName[0])
            write_cache_file(cacheName, bd.exebuf, bd.exelen);
        *image = bd.exebuf;
        *length = bd.exelen;
        return QV_RUN_EXE;
    }
    if (!bd.qv_Errptr)
        return QV_RUN_ERR;
    write_error_file(&bd.qv_Errptr, &bd.qv_Errlen);
    return QV_RUN_COMPILEERR;
}
