// Whole-file read and write with plain, "file:///" and (for reading) web
// names, the last-write time of a file, and formatted output to a stream.
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/web_module.h"
#include "support/files.h"

#define FILE_PRINT_SIZE 2048
// The largest body the web module fetches; a longer length is no body.
#define WEB_BODY_LIMIT (64 * 1024 * 1024)

// Drops a "file:///" prefix (any case); other names are used as they are.
static const char *local_file_name(const char *filename)
{
    if (_strnicmp(filename, "file:///", 8) == 0)
        return filename + 8;
    return filename;
}

static bool is_web_name(const char *filename)
{
    return _strnicmp(filename, "http:", 5) == 0 || _strnicmp(filename, "https:", 6) == 0;
}

// Fetches a web name through the web module. The module's buffer is always
// handed back; the data is copied into a block of the caller's.
static int read_web_file(const char *filename, char **pTxtbuf)
{
    qvwebCLASS *web = QV_web();
    if (!web)
        return -1;
    char *fetched = NULL;
    int len = qvweb_read_file(web, filename, &fetched);
    int result = -1;
    if (len > 0 && len <= WEB_BODY_LIMIT && fetched && pTxtbuf) {
        char *copy = (char *)malloc((size_t)len);
        if (copy) {
            memcpy(copy, fetched, (size_t)len);
            *pTxtbuf = copy;
            result = len;
        }
    }
    qvweb_free_mem(web, fetched);
    return result;
}

extern "C" int QV_readfile(const char *filename, char **pTxtbuf)
{
    if (pTxtbuf)
        *pTxtbuf = NULL;
    if (!filename)
        return -1;
    const char *name = local_file_name(filename);
    FILE *fp = fopen(name, "rb");
    if (!fp)
        return is_web_name(filename) ? read_web_file(filename, pTxtbuf) : -1;

    long size = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        size = ftell(fp);
    if (size <= 0 || !pTxtbuf) {
        fclose(fp);
        return size < 0 ? 0 : (int)size;
    }
    char *block = (char *)malloc((size_t)size);
    if (!block) {
        fclose(fp);
        return 0;
    }
    // A read that stops short of the measured size is a failure: the block
    // would otherwise carry bytes that are not the file's.
    size_t got = 0;
    if (fseek(fp, 0, SEEK_SET) == 0)
        got = fread(block, 1, (size_t)size, fp);
    fclose(fp);
    if (got != (size_t)size) {
        free(block);
        return -1;
    }
    *pTxtbuf = block;
    return (int)size;
}

extern "C" int QV_writefile(const char *filename, const void *txtbuf, int txtlen)
{
    // Nothing is opened (and so nothing truncated) for a request that
    // cannot be written.
    if (!filename || txtlen < 0 || (txtlen > 0 && !txtbuf))
        return 0;
    FILE *fp = fopen(local_file_name(filename), "wb");
    if (!fp)
        return 0;
    if (txtlen == 0) {
        fclose(fp);
        return 0;
    }
    size_t written = fwrite(txtbuf, 1, (size_t)txtlen, fp);
    // The close flushes the stream: data it could not write is not written.
    if (fclose(fp) != 0)
        return 0;
    return (int)written;
}

long long file_write_time(const char *filename)
{
    if (!filename)
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(local_file_name(filename), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return ((long long)found.ftLastWriteTime.dwHighDateTime << 32) | found.ftLastWriteTime.dwLowDateTime;
}

extern "C" int QV_file_print(FILE *fp, const char *format, ...)
{
    if (!fp || !format)
        return -1;
    char text[FILE_PRINT_SIZE];
    va_list args;
    va_start(args, format);
    // msvcrt's formatter, as compiled programs use it; it does not terminate
    // a cut text.
    _vsnprintf(text, FILE_PRINT_SIZE - 1, format, args);
    va_end(args);
    text[FILE_PRINT_SIZE - 1] = 0;
    size_t len = strlen(text);
    size_t written = fwrite(text, 1, len, fp);
    return written == len ? (int)len : -1;
}
