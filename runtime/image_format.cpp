// The compiled-image format: header locators, version rule and the writer
// helpers for header, body and file lists (the body checks are in
// image_checks.cpp).
#include "runtime/image_format.h"
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include "runtime/install_folder.h"

// Finds a compiled image at offset 0 of a buffer or behind an executable stub of a fixed size, and
// builds new images in a growing QV_BUFFER. A header counts when its magic matches from byte 4 on;
// characters 2 and 3 give the version, so "QV18" yields 18 and 0 means no header. When writing,
// qvexe_init_header must run first because it clears the fields that qvexe_write_body sets, and
// qvexe_compress_body must run while the body is still the end of the buffer. List records share
// append_record, need headlist_end as terminator and are walked by headlist_next.
int qvexe_version(const QVEXE *head)
{
    if (memcmp(head->name + 4, QV_EXE_HEADSTR + 4, QV_EXE_HEADSTR_LEN - 4) != 0)
        return 0;
    return 10 * ((signed char)head->name[2] - '0') + ((signed char)head->name[3] - '0');
}

// Version of the header at off, 0 when buf does not hold a header there.
static int probe_version(const char *buf, int len, int off)
{
    if ((long long)off + QV_EXE_HEADLEN > len)
        return 0;
    return qvexe_version((const QVEXE *)(buf + off));
}

// Returns the offset of the header, or -1 when none is found or its stored length differs from
// len.
extern "C" int QV_check_exehead(const char *buf, int len, int *pVer)
{
    int off = -1;
    int ver = 0;
    if (buf && len >= QV_EXE_HEADLEN) {
        if (buf[0] == 'M' && buf[1] == 'Z') {
            static const int launcher[2] = {QVW_EXE_LEN, QVD_EXE_LEN};
            static const int standalone[2] = {QXW_EXE_LEN, QXD_EXE_LEN};
            // A stub of 101888 bytes needs more than 102008 bytes in all. The larger stub sizes
            // need no test of their own here, since probe_version checks the fit at each offset.
            if (len > QVW_EXE_LEN + QV_EXE_HEADLEN) {
                for (int i = 0; i < 2 && !ver; i++)
                    if ((ver = probe_version(buf, len, launcher[i])) != 0)
                        off = launcher[i];
            }
            if (!ver && len > QXW_EXE_LEN + QV_EXE_HEADLEN) {
                for (int i = 0; i < 2 && !ver; i++)
                    if ((ver = probe_version(buf, len, standalone[i])) != 0)
                        off = standalone[i];
            }
        } else {
            ver = probe_version(buf, len, 0);
            off = 0;
        }
    }
    // Stored before the length test, so a caller can receive a version together with the result
    // -1.
    if (pVer)
        *pVer = ver;
    if (!ver)
        return -1;
    int length;
    memcpy(&length, buf + off + offsetof(QVEXE, length), 4);
    // The length field counts the whole buffer including the stub, so a truncated or extended file
    // is refused.
    return length == len ? off : -1;
}

int check_image_buffer(const char *buf, int len)
{
    if (!buf)
        return QV_RUN_ERR;
    // Only the QVW stub size is tried here, unlike QV_check_exehead, which probes four.
    int off = (len > QVW_EXE_LEN + QV_EXE_HEADLEN && buf[0] == 'M' && buf[1] == 'Z') ? QVW_EXE_LEN : 0;
    if (len <= off + QV_EXE_HEADLEN)
        return QV_RUN_ERR;
    const QVEXE *head = (const QVEXE *)(buf + off);
    // A header without a source list (headfilepos 0) is refused even when its magic matches.
    if (head->headfilepos > 0 && qvexe_version(head) != 0)
        return 0;
    return QV_RUN_ERR;
}

// ---------------------------------------------------------------------------
// Writing

void qvexe_init_header(QVEXE *head)
{
    memset(head, 0, sizeof *head);
    memcpy(head->name, QV_EXE_HEADSTR, QV_EXE_HEADSTR_LEN);
    head->srcpos = QV_EXE_HEADLEN;
    head->bit = 32;
    head->verpos = QV_EXE_RELEASE;
}

static bool buffer_add(QV_BUFFER *out, const void *src, int n)
{
    // An empty part succeeds without touching src, so callers may pass a null pointer with a count
    // of 0.
    if (n <= 0)
        return true;
    if (out->cnt + n > out->len &&
        !QV_growRealloc(&out->buf, out->cnt, &out->len, n, 1, 65536))
        return false;
    memcpy(out->buf + out->cnt, src, n);
    out->cnt += n;
    return true;
}

static bool buffer_add_int(QV_BUFFER *out, int v)
{
    return buffer_add(out, &v, 4);
}

// Lays the body out as segment table, code, segment bytes, relocations, native references, load
// list and four argument positions. The stored positions count from the start of the body, not of
// the buffer, so they hold wherever the body ends up.
int qvexe_write_body(QVEXE *head, const QVEXE_PARTS *parts, QV_BUFFER *out)
{
    int start = out->cnt;
    bool ok = true;
    // Row 0 for the code comes in front of the static rows. With segNum 2 the table has 3 rows of
    // 8 bytes, and the code starts at funpos 24.
    head->segnum = parts->segNum + 1;
    head->funpos = head->segnum * 8;
    head->codelen = parts->codelen;
    const QVEXE_SEGROW *segs = (const QVEXE_SEGROW *)parts->segs;
    QVEXE_SEGROW row0 = {0, parts->codeLen};
    ok = ok && buffer_add(out, &row0, sizeof row0);
    ok = ok && buffer_add(out, segs, parts->segNum * (int)sizeof(QVEXE_SEGROW));
    ok = ok && buffer_add(out, parts->code, parts->codeLen);
    int segBytes = 0;
    // Segment bytes follow the code without gaps, in row order; the loader finds each block just
    // by adding up the row lengths.
    for (int i = 0; i < parts->segNum; i++)
        segBytes += segs[i].len;
    ok = ok && buffer_add(out, parts->segBytes, segBytes);
    head->addrnum = parts->relocNum;
    head->addrpos = out->cnt - start;
    ok = ok && buffer_add(out, parts->relocs, parts->relocNum * 4);
    head->innernum = parts->innerNum;
    head->innerpos = out->cnt - start;
    ok = ok && buffer_add(out, parts->inners, parts->innerNum * 4);
    head->ldpos = out->cnt - start;
    for (int i = 0; ok && i < parts->loadNum; i++) {
        const QVEXE_LOADROW *row = (const QVEXE_LOADROW *)parts->loads + i;
        if (row->codelen == QV_CPPLD_c0000000)
            continue;   // DLL-import rows stay in the compiler
        ok = buffer_add_int(out, (int)row->codelen) && buffer_add_int(out, (int)row->varpos) &&
             buffer_add(out, row->codeptr, (int)(row->codelen & QV_CPPLD_LENMASK));
    }
    // The load list has no count; a zero word ends it.
    ok = ok && buffer_add_int(out, 0);
    head->argpos = out->cnt - start;
    ok = ok && buffer_add(out, parts->argPos, sizeof parts->argPos);
    if (!ok) {
        // Drops the partly written body, but the header fields set so far keep their new values.
        out->cnt = start;
        return 0;
    }
    head->srclen = out->cnt - start;
    head->compress = 0;
    return head->srclen;
}

void qvexe_compress_body(QVEXE *head, QV_BUFFER *out, int bodyPos)
{
    int bodyLen = out->cnt - bodyPos;
    char *packed = NULL;
    int n = QV_compress(&packed, out->buf + bodyPos, bodyLen);
    // Packed data that is not shorter is discarded and the body stays as it was, so the copy below
    // cannot run past the old end.
    if (n > 0 && n < bodyLen) {
        memcpy(out->buf + bodyPos, packed, n);
        out->cnt = bodyPos + n;
        head->srclen = n;
        head->compress = 1;
    } else {
        head->srclen = bodyLen;
        head->compress = 0;
    }
    free(packed);
}

// A record: u16 len, u8 once, u8 0, u32 hash, u64 time, then the name.
static int append_record(QV_BUFFER *out, const char *name, int once, unsigned hash, long long time)
{
    // The count includes the zero byte, so even an empty name gives 1 and no record can look like
    // the terminator. "a.c" gives 4 and a record of 20 bytes.
    size_t n = strlen(name) + 1;
    if (n > 0xFFFF)
        return 0;
    unsigned char head[QVC_FILEN_POS] = {0};
    unsigned short len = (unsigned short)n;
    memcpy(head + QVC_FILEN_LEN, &len, 2);
    head[QVC_FILEN_ONCE] = (unsigned char)once;
    memcpy(head + QVC_FILEN_HASH, &hash, 4);
    memcpy(head + QVC_FILEN_TIME, &time, 8);
    int start = out->cnt;
    if (!buffer_add(out, head, sizeof head) || !buffer_add(out, name, (int)n)) {
        out->cnt = start;
        return 0;
    }
    return out->cnt - start;
}

// True when name is longer than prefix and starts with it.
static bool starts_with(const char *name, const char *prefix)
{
    size_t n = strlen(prefix);
    // An empty prefix never matches; include_path leaves an empty string when the path does not
    // fit, and that must not mark every name.
    return n > 0 && strlen(name) > n && memcmp(name, prefix, n) == 0;
}

void headlist_short_name(const char *name, char *out, int outlen)
{
    char include[MAX_PATH + 2];
    char folder[MAX_PATH + 2];
    include_path(include, NULL);
    QV_tidyPath(include);
    snprintf(folder, sizeof folder, "%s", QV_path());
    QV_tidyPath(folder);
    const char *rest = name;
    const char *mark = "";
    // The include folder lies inside the install folder, so it has to be tested first or ':' would
    // never be used. With the folder C:\qv\, C:\qv\include\stdio.h becomes ":stdio.h" and
    // C:\qv\src\a.c becomes "src\a.c". The comparison is case-sensitive.
    if (starts_with(name, include)) {
        rest = name + strlen(include);
        mark = ":";
    } else if (starts_with(name, folder)) {
        rest = name + strlen(folder);
    }
    snprintf(out, outlen, "%s%s", mark, rest);
}

int headlist_append(QV_BUFFER *out, const char *name, int once, unsigned hash, long long time)
{
    char shortName[1024];
    headlist_short_name(name, shortName, sizeof shortName);
    return append_record(out, shortName, once, hash, time);
}

int headlist_append_folder(QV_BUFFER *out, const char *folder)
{
    return append_record(out, folder, 0, 0, 0);
}

int headlist_end(QV_BUFFER *out)
{
    unsigned short zero = 0;
    return buffer_add(out, &zero, 2) ? 2 : 0;
}

const char *headlist_next(const char *list, int len, int *pos)
{
    if (!list || *pos < 0 || *pos + 2 > len)
        return NULL;
    unsigned short n;
    memcpy(&n, list + *pos, 2);
    // The record must fit and end in a zero byte, so the returned pointer is a terminated string
    // inside list. On failure *pos stays put.
    if (n == 0 || (long long)*pos + QVC_FILEN_POS + n > len || list[*pos + QVC_FILEN_POS + n - 1] != 0)
        return NULL;
    const char *name = list + *pos + QVC_FILEN_POS;
    *pos += QVC_FILEN_POS + n;
    return name;
}
