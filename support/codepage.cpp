// Conversion between the ANSI code page and UTF-16 through two 65,536-entry
// tables built once at start-up.
//
// ANSI-to-UTF-16 table: index first byte + 256 * second byte of a double-byte
// character, entry its UTF-16 unit. UTF-16-to-ANSI table: index the unit,
// entry its bytes (first byte low, second byte high, 0 for one byte).
// Entries 0 to 255 of both hold their own index.
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "support/codepage.h"

static unsigned short ansi_to_wide[65536];
static unsigned short wide_to_ansi[65536];
// In a single-byte code page every byte is one character; its unit comes
// from this table (the code page's own mapping of the byte).
static unsigned short single_byte_units[256];
static bool single_byte_codepage;

void init_codepage_tables(void)
{
    for (int i = 0; i < 256; i++) {
        ansi_to_wide[i] = (unsigned short)i;
        wide_to_ansi[i] = (unsigned short)i;
    }
    for (int i = 256; i < 65536; i++) {
        char bytes[2] = {(char)(i & 0xFF), (char)(i >> 8)};
        WCHAR unit = 0;
        // A buffer that is too small makes the call fail but may still hold a
        // unit: only a result of exactly one unit counts.
        if (MultiByteToWideChar(CP_ACP, 0, bytes, 2, &unit, 1) != 1)
            unit = 0;
        ansi_to_wide[i] = (unsigned short)unit;

        WCHAR wide = (WCHAR)i;
        char out[2] = {0, 0};
        int n = WideCharToMultiByte(CP_ACP, 0, &wide, 1, out, 2, NULL, NULL);
        if (n == 1)
            wide_to_ansi[i] = (unsigned char)out[0];
        else if (n == 2)
            wide_to_ansi[i] = (unsigned short)((unsigned char)out[0] | ((unsigned char)out[1] << 8));
        else
            wide_to_ansi[i] = 0;
    }

    CPINFO info;
    single_byte_codepage = GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
    for (int b = 0; b < 256; b++) {
        char byte = (char)b;
        WCHAR unit = 0;
        if (b == 0 || MultiByteToWideChar(CP_ACP, 0, &byte, 1, &unit, 1) != 1)
            unit = (WCHAR)b;
        single_byte_units[b] = (unsigned short)unit;
    }
}

extern "C" unsigned short *QV_widePtr(void)
{
    return ansi_to_wide;
}

extern "C" unsigned short *QV_ansiPtr(void)
{
    return wide_to_ansi;
}

static inline bool is_lead_byte(unsigned b0)
{
    return b0 >= 0x81 && b0 != 0xFF;
}

static inline bool is_trail_byte(unsigned b1)
{
    return b1 >= 0x40 && b1 != 0x7F && b1 != 0xFF;
}

extern "C" int QV_charToWideEx(wchar_t *desbuf, int wlen, const char *srcbuf, int glen)
{
    if (!desbuf || wlen < 1)
        return 0;
    if (!srcbuf)
        glen = 0;
    else if (glen < 0)
        glen = (int)strlen(srcbuf);
    const unsigned char *src = (const unsigned char *)srcbuf;
    int written = 0, pos = 0;
    while (pos < glen && written < wlen - 1) {
        unsigned b0 = src[pos];
        if (single_byte_codepage) {
            desbuf[written++] = single_byte_units[b0];
            pos++;
            continue;
        }
        unsigned b1 = pos + 1 < glen ? src[pos + 1] : 0;
        if (!is_lead_byte(b0) || !is_trail_byte(b1)) {
            desbuf[written++] = (wchar_t)b0;
            pos++;
        } else {
            desbuf[written++] = ansi_to_wide[b0 + 256 * b1];
            pos += 2;
        }
    }
    desbuf[written] = 0;
    return written;
}

extern "C" int QV_wideToCharEx(char *desbuf, int dlen, const wchar_t *srcbuf, int glen)
{
    if (!desbuf || dlen < 1)
        return 0;
    if (!srcbuf)
        glen = 0;
    else if (glen < 0)
        glen = (int)wcslen(srcbuf);
    int written = 0;
    for (int pos = 0; pos < glen; pos++) {
        unsigned short bytes = wide_to_ansi[(unsigned short)srcbuf[pos]];
        unsigned char low = (unsigned char)(bytes & 0xFF), high = (unsigned char)(bytes >> 8);
        // A double-byte character is written whole or not at all.
        int need = high ? 2 : 1;
        if (written + need > dlen - 1)
            break;
        desbuf[written++] = (char)low;
        if (high)
            desbuf[written++] = (char)high;
    }
    desbuf[written] = 0;
    return written;
}

// Size in bytes of the block for glen units or bytes: 2 * glen + 2, or -1
// when that does not fit a signed 32-bit size.
static long long conversion_block_size(int glen)
{
    long long size = 2LL * glen + 2;
    return size > 0x7FFFFFFFLL ? -1 : size;
}

extern "C" wchar_t *QV_charToWide(int *pLen, const char *srcbuf, int glen)
{
    if (pLen)
        *pLen = 0;
    if (!srcbuf)
        glen = 0;
    else if (glen < 0)
        glen = (int)strlen(srcbuf);
    long long size = conversion_block_size(glen);
    wchar_t *block = size < 0 ? NULL : (wchar_t *)malloc((size_t)size);
    if (!block)
        return NULL;
    int n = QV_charToWideEx(block, glen + 1, srcbuf, glen);
    if (pLen)
        *pLen = n;
    return block;
}

extern "C" char *QV_wideToChar(int *pLen, const wchar_t *srcbuf, int glen)
{
    if (pLen)
        *pLen = 0;
    if (!srcbuf)
        glen = 0;
    else if (glen < 0)
        glen = (int)wcslen(srcbuf);
    long long size = conversion_block_size(glen);
    char *block = size < 0 ? NULL : (char *)malloc((size_t)size);
    if (!block)
        return NULL;
    int n = QV_wideToCharEx(block, (int)size, srcbuf, glen);
    if (pLen)
        *pLen = n;
    return block;
}
