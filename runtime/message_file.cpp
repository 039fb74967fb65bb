// Message texts from "qv.cmp": lines "Cdddd: text" ending in CR LF, read whole
// on first use and kept until shut-down; a backslash before CR LF continues a
// text on the next line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/install_folder.h"
#include "runtime/message_file.h"

enum { MESSAGE_HEAD_LEN = 6, FIRST_AUXILIARY_TEXT = 6000 };

static char *message_buf;
static int message_len;

void message_cache_release(void)
{
    free(message_buf);
    message_buf = NULL;
    message_len = 0;
}

// Reads "qv.cmp" when it is not cached yet; false when it is missing or empty.
static bool load_message_file(void)
{
    if (message_buf)
        return true;
    char path[MAX_PATH];
    QV_getFile(path, sizeof path, "qv.cmp");
    char *buf = NULL;
    int len = QV_readfile(path, &buf);
    if (len <= 0 || !buf) {
        free(buf);
        return false;
    }
    message_buf = buf;
    message_len = len;
    return true;
}

// Position of the first "Cdddd:" for errNo in the cached file, or -1.
static int find_message_head(int errNo)
{
    char head[16];
    snprintf(head, sizeof head, "C%04d:", errNo);
    for (int pos = 0; pos + MESSAGE_HEAD_LEN <= message_len; pos++) {
        if (message_buf[pos] == 'C' && memcmp(message_buf + pos, head, MESSAGE_HEAD_LEN) == 0)
            return pos;
    }
    return -1;
}

static bool is_line_end(char c)
{
    return c == '\r' || c == '\n';
}

extern "C" void __stdcall QV_GetMsgLine(int errNo, char *desbuf, int deslen)
{
    if (!desbuf || deslen <= 0)
        return;
    desbuf[0] = 0;
    if (errNo < 1 || errNo > 9999 || !load_message_file())
        return;
    int pos = find_message_head(errNo);
    if (pos < 0)
        return;
    const char *src = message_buf;
    int end = message_len;
    int limit = deslen - 1;
    int out = 0;
    if (errNo < FIRST_AUXILIARY_TEXT && deslen >= 7) {
        // The head and its blank are cut like the text when the buffer is short.
        const char *head_end = src + pos + MESSAGE_HEAD_LEN;
        for (const char *h = src + pos; h < head_end && out < limit; h++)
            desbuf[out++] = *h;
        if (out < limit)
            desbuf[out++] = ' ';
    }
    pos += MESSAGE_HEAD_LEN;
    while (pos < end && !is_line_end(src[pos]) && (unsigned char)src[pos] <= 0x20)
        pos++;
    while (pos < end && out < limit) {
        char c = src[pos];
        if (is_line_end(c))
            break;
        if (c == '\\' && pos + 2 < end && src[pos + 1] == '\r' && src[pos + 2] == '\n') {
            desbuf[out++] = ' ';
            pos += 3;
            continue;
        }
        desbuf[out++] = c;
        pos++;
    }
    desbuf[out] = 0;
}
