// The checks of a compiled image's header and body before it is loaded:
// every position against the buffer. Holds nothing of the magic, so the
// self-contained stub builds it too (its file must not contain the magic).
#include "runtime/image_format.h"
#include <string.h>

static int read_int(const unsigned char *p)
{
    int v;
    memcpy(&v, p, 4);
    return v;
}

// True when [pos, pos + count * size) lies inside [0, len).
static bool range_inside(long long pos, long long count, long long size, long long len)
{
    return pos >= 0 && count >= 0 && pos + count * size <= len;
}

bool qvexe_read_header(const char *buf, int len, int off, QVEXE *head)
{
    if (!buf || off < 0 || (long long)off + QV_EXE_HEADLEN > len)
        return false;
    memcpy(head, buf + off, sizeof *head);
    return head->srcpos >= QV_EXE_HEADLEN && head->srclen >= 0 &&
           (long long)off + head->srcpos + head->srclen <= len;
}

// Walks the serialised load list from ldpos; false when a record or the
// terminator lies outside the body, a module variable outside the memory
// image, or a module name is not terminated inside its record.
static bool load_list_valid(const QVEXE *head, const unsigned char *body, int bodylen)
{
    long long pos = head->ldpos;
    for (;;) {
        if (!range_inside(pos, 1, 4, bodylen))
            return false;
        unsigned word = (unsigned)read_int(body + pos);
        if (word == 0)
            return true;
        if (!range_inside(pos, 1, 8, bodylen))
            return false;
        unsigned varpos = (unsigned)read_int(body + pos + 4);
        long long n = word & QV_CPPLD_LENMASK;
        if (!range_inside(pos + 8, n, 1, bodylen))
            return false;
        if (word != QV_CPPLD_c0000000 && (long long)varpos + 12 > head->codelen)
            return false;
        if ((word & QV_CPPLD_c0000000) && word != QV_CPPLD_c0000000 &&
            (n == 0 || memchr(body + pos + 8, 0, (size_t)n) == NULL))
            return false;
        pos += 8 + n;
    }
}

bool qvexe_body_valid(const QVEXE *head, const unsigned char *body, int bodylen)
{
    if (!body || bodylen < 8 || head->codelen < 0 || head->codelen > 0x7FFF0000)
        return false;
    if (head->segnum < 1 || !range_inside(0, head->segnum, 8, bodylen))
        return false;
    if (head->funpos < head->segnum * 8 || head->funpos > bodylen)
        return false;
    long long bytes = 0;
    for (int i = 0; i < head->segnum; i++) {
        int pos = read_int(body + i * 8);
        int len = read_int(body + i * 8 + 4);
        if (!range_inside(pos, len, 1, head->codelen))
            return false;
        bytes += len;
    }
    // Row 0 is the code at image offset 0, where the entry routine starts;
    // the exit function of machine code lies in it too.
    int codeLen = read_int(body + 4);
    if (read_int(body) != 0 || codeLen <= 0 || head->funpos + bytes > bodylen)
        return false;
    if (!head->vmflag && (head->exitpos < 0 || head->exitpos >= codeLen))
        return false;
    if (!range_inside(head->addrpos, head->addrnum, 4, bodylen))
        return false;
    if (!range_inside(head->innerpos, head->innernum, 4, bodylen))
        return false;
    if (!range_inside(head->argpos, 4, 4, bodylen))
        return false;
    for (int i = 0; i < 4; i++) {
        unsigned slot = (unsigned)read_int(body + head->argpos + i * 4);
        if (slot != 0 && (long long)slot + 4 > head->codelen)
            return false;
    }
    return load_list_valid(head, body, bodylen);
}

bool qvexe_script_valid(const QVEXE *head, const unsigned char *body, int bodylen)
{
    if (!body || head->funpos < 1 || head->funpos > bodylen || head->codelen < 0)
        return false;
    if (memchr(body, 0, (size_t)head->funpos) == NULL)
        return false;
    if (head->testflag == QVEXE_SCRIPT_TEXT)
        return (long long)head->funpos + head->codelen <= bodylen;
    return true;
}
