// The banner of a test build: "this is a test version" drawn on the screen
// for half a second before the program runs.
#include <windows.h>
#include "runtime/runner.h"

void show_test_banner(void)
{
    HDC dc = GetDC(NULL);
    if (dc) {
        HFONT font = CreateFontA(360, 50, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEVICE_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, "Tahoma");
        HGDIOBJ old = font ? SelectObject(dc, font) : NULL;
        static const char text[] = "this is a test version";
        TextOutA(dc, 0, 100, text, (int)sizeof text - 1);
        if (old)
            SelectObject(dc, old);
        if (font)
            DeleteObject(font);
        ReleaseDC(NULL, dc);
    }
    Sleep(500);
    InvalidateRect(NULL, NULL, TRUE);
}
