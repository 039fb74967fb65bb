// Draws trace lines on the desktop with the library's default drawer and
// reads the screen back: prints how many pixels of each line's band changed.
// Needs a real display (the test starts Xvfb for it).
//
//   tool_trace_draw
#include <windows.h>
#include <stdio.h>
#include "qvapi.h"

static int changed_pixels(HDC dc, int top, COLORREF background)
{
    int n = 0;
    for (int y = top; y < top + 16; y++)
        for (int x = 0; x < 400; x++)
            if (GetPixel(dc, x, y) != background)
                n++;
    return n;
}

int main(void)
{
    HDC dc = GetDC(NULL);
    if (!dc)
        return 2;
    RECT band = { 0, 0, 1024, 40 };
    FillRect(dc, &band, (HBRUSH)GetStockObject(WHITE_BRUSH));
    COLORREF white = GetPixel(dc, 0, 0);
    if (white == CLR_INVALID) {
        printf("no readable screen\n");
        return 3;
    }
    ppoo0("desktop", 1, 2, 3, 4, 5);
    int line0 = changed_pixels(dc, 0, white);
    int line1Before = changed_pixels(dc, 16, white);
    wppoo1(L"desktop", 1, 2, 3, 4.0, 5);
    int line1 = changed_pixels(dc, 16, white);
    printf("line0 %d line1-before %d line1 %d\n", line0, line1Before, line1);
    ReleaseDC(NULL, dc);
    return 0;
}
