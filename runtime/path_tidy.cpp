// QV_tidyPath: normalises a path or URL in place. Backslashes become slashes,
// runs of slashes collapse (except the two after a scheme's colon), "/./" and
// "segment/../" are dropped, a URL's host part is lowered, and everything from
// the first '?' or '=' on is left alone.
#include <string.h>
#include "qvapi.h"

// Removes count bytes at pos of the zero-terminated text s.
static void cut_bytes(char *s, size_t pos, size_t count)
{
    memmove(s + pos, s + pos + count, strlen(s + pos + count) + 1);
}

static bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

extern "C" void QV_tidyPath(char *urlStr)
{
    if (!urlStr)
        return;
    char *s = urlStr;
    bool in_host = false;
    size_t i = 0;
    while (s[i]) {
        if (in_host && s[i] >= 'A' && s[i] <= 'Z')
            s[i] = (char)(s[i] - 'A' + 'a');
        char c = s[i];
        if (c == '?' || c == '=')
            break;
        if (c == '\\')
            s[i] = c = '/';
        if (c != '/') {
            i++;
            continue;
        }
        in_host = false;
        if (s[i + 1] == '\\')
            s[i + 1] = '/';
        if (s[i + 1] == '/') {
            if (i >= 3 && s[i - 1] == ':') {
                // scheme "://": the host part follows
                in_host = true;
                i += 2;
            } else {
                cut_bytes(s, i + 1, 1);
            }
            continue;
        }
        if (s[i + 1] == '.' && s[i + 2] == '.' && is_separator(s[i + 3])) {
            s[i + 3] = '/';
            size_t prev = i;
            while (prev > 0 && !is_separator(s[prev - 1]))
                prev--;
            if (prev == 0) {
                // no separator before this one
                cut_bytes(s, i, 3);
                continue;
            }
            prev--;
            s[prev] = '/';
            if (prev == 0 || s[prev - 1] == '/') {
                cut_bytes(s, i, 3);
                continue;
            }
            cut_bytes(s, prev, i + 3 - prev);
            i = prev;
            continue;
        }
        if (s[i + 1] == '.' && is_separator(s[i + 2])) {
            s[i + 2] = '/';
            cut_bytes(s, i, 2);
            continue;
        }
        i++;
    }
    if (in_host && s[i] == 0) {
        s[i] = s[0] && s[1] == ':' ? '\\' : '/';
        s[i + 1] = 0;
    }
}
