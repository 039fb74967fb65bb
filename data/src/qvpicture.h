/* qvpicture.h - the image object: pictures through the Windows picture loader.
 *
 * Included by qvdraw.cpp (the image module of the exe maker) and by qvweb.cpp
 * (the web object's fourth member). qv_draw_object() gives the object: a
 * table of 25 stdcall slots, each taking the object first; slot 0 makes an
 * empty image, 1 frees it, 2 loads a picture file's bytes (BMP, JPEG, GIF,
 * ICO: whatever OleLoadPicture reads) into one, 24 writes the icon area of
 * an executable stub from three picture files.
 *
 * An image record is four words that the caller owns: the memory device
 * context with the image's DIB section selected, the pixel pointer (top-down
 * rows, each padded to 4 bytes), the width and the height. Loaded pictures
 * are 32-bit BGRA with straight alpha: each picture is drawn twice, on black
 * and on white, and what differs is its transparency.
 */
#include <stdlib.h>
#include <string.h>
#include <qvapi.h>
#include <windows.h>
#include <olectl.h>

#define QVPIC_SLOTS    25
/* The icon area: 48, 32 and 16 pixel 32-bit icon DIBs, one after another
   (header, BGRA rows bottom-up, AND mask rows padded to 4 bytes). */
#define QVPIC_ICON_AREA_LEN 15032

typedef struct qv_image {
    HDC dc;
    void *pixels;
    int width;
    int height;
} qv_image;

typedef struct qv_draw_member {
    void **vtable;
} qv_draw_member;

static void *qvpic_slots[QVPIC_SLOTS];
static qv_draw_member qvpic_object;

/* A picture from a picture file's bytes, or NULL. */
static IPicture *qvpic_from_bytes(const void *bytes, int len)
{
    if (!bytes || len <= 0)
        return NULL;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, len);
    if (!mem)
        return NULL;
    void *copy = GlobalLock(mem);
    memcpy(copy, bytes, len);
    GlobalUnlock(mem);
    IStream *stream = NULL;
    if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK || !stream) {
        GlobalFree(mem);
        return NULL;
    }
    IPicture *pic = NULL;
    HRESULT hr = OleLoadPicture(stream, len, FALSE, IID_IPicture, (void **)&pic);
    stream->Release();
    if (hr != S_OK)
        return NULL;
    return pic;
}

/* A picture file's picture, or NULL when it is missing or unreadable. */
static IPicture *qvpic_from_file(const char *name)
{
    char *buf = NULL;
    if (!name)
        return NULL;
    int len = QV_readfile(name, &buf);
    IPicture *pic = len > 0 ? qvpic_from_bytes(buf, len) : NULL;
    free(buf);
    return pic;
}

/* Himetric (0.01 mm) to pixels at 96 per inch. */
static int qvpic_pixels(long himetric)
{
    long long px = ((long long)himetric * 96 + 1270) / 2540;
    return px > 0x7FFFFFFF ? 0x7FFFFFFF : (int)px;
}

/* A top-down DIB section of w x h selected into a new memory DC; NULL
   above 2^28 pixels (so every byte count fits in 32 bits). */
static HDC qvpic_surface(int w, int h, int bits, void **pixels)
{
    *pixels = NULL;
    if (w <= 0 || h <= 0 || (long long)w * h > 0x10000000)
        return NULL;
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = (WORD)bits;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(NULL);
    if (!dc)
        return NULL;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, pixels, NULL, 0);
    if (!bm || !*pixels) {
        DeleteDC(dc);
        *pixels = NULL;
        return NULL;
    }
    SelectObject(dc, bm);
    return dc;
}

static void qvpic_release_surface(HDC dc)
{
    HGDIOBJ bm = GetCurrentObject(dc, OBJ_BITMAP);
    DeleteDC(dc);
    if (bm)
        DeleteObject(bm);
}

/* Draws the picture scaled to w x h into out (w * h BGRA words, top-down);
   false when it cannot be drawn. */
static bool qvpic_render(IPicture *pic, int w, int h, unsigned int *out)
{
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    void *onBlack = NULL;
    void *onWhite = NULL;
    HDC black = qvpic_surface(w, h, 32, &onBlack);
    HDC white = qvpic_surface(w, h, 32, &onWhite);
    bool drawn = black && white;
    if (drawn) {
        memset(onBlack, 0, (size_t)w * h * 4);
        memset(onWhite, 0xFF, (size_t)w * h * 4);
        drawn = pic->Render(black, 0, 0, w, h, 0, hh, hw, -hh, NULL) == S_OK &&
                pic->Render(white, 0, 0, w, h, 0, hh, hw, -hh, NULL) == S_OK;
    }
    if (drawn) {
        unsigned char *b = (unsigned char *)onBlack;
        unsigned char *wh = (unsigned char *)onWhite;
        for (int i = 0; i < w * h; i++, b += 4, wh += 4) {
            int gap = 0;
            for (int c = 0; c < 3; c++) {
                int d = (int)wh[c] - (int)b[c];
                if (d > gap)
                    gap = d;
            }
            unsigned int alpha = 255 - gap;
            unsigned int px = 0;
            if (alpha) {
                for (int c = 0; c < 3; c++) {
                    unsigned int v = b[c] * 255u / alpha;
                    px |= (v > 255 ? 255 : v) << (8 * c);
                }
                px |= alpha << 24;
            }
            out[i] = px;
        }
    }
    if (black)
        qvpic_release_surface(black);
    if (white)
        qvpic_release_surface(white);
    return drawn;
}

/* Slot 0: an empty (black) image of width x height pixels with 16, 24 or
   32 colour bits; 1 when made, 0 otherwise. */
static int stdcall qvpic_image_create(void *self, qv_image *img, int width, int height, int colorbit)
{
    if (!img || width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return 0;
    if (colorbit != 16 && colorbit != 24 && colorbit != 32)
        return 0;
    void *pixels = NULL;
    HDC dc = qvpic_surface(width, height, colorbit, &pixels);
    if (!dc)
        return 0;
    img->dc = dc;
    img->pixels = pixels;
    img->width = width;
    img->height = height;
    return 1;
}

/* Slot 1: frees what the record holds and clears it; 1 when it held an
   image. */
static int stdcall qvpic_image_free(void *self, qv_image *img)
{
    if (!img || !img->dc)
        return 0;
    qvpic_release_surface(img->dc);
    img->dc = NULL;
    img->pixels = NULL;
    img->width = 0;
    img->height = 0;
    return 1;
}

/* Slot 2: a picture file's bytes into a new 32-bit image of the picture's
   size; 1 when loaded, 0 when the bytes are no picture. */
static int stdcall qvpic_image_load(void *self, qv_image *img, const void *srcptr, int srclen)
{
    if (!img)
        return 0;
    IPicture *pic = qvpic_from_bytes(srcptr, srclen);
    if (!pic)
        return 0;
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    int w = qvpic_pixels(hw);
    int h = qvpic_pixels(hh);
    int done = 0;
    if (qvpic_image_create(self, img, w, h, 32)) {
        done = qvpic_render(pic, w, h, (unsigned int *)img->pixels);
        if (!done)
            qvpic_image_free(self, img);
    }
    pic->Release();
    return done;
}

/* One icon DIB of size x size at out from a picture file; its length, or 0
   when the file is missing or no picture. */
static int qvpic_icon(unsigned char *out, int size, const char *name)
{
    IPicture *pic = qvpic_from_file(name);
    if (!pic)
        return 0;
    unsigned int px[48 * 48];
    bool drawn = qvpic_render(pic, size, size, px);
    pic->Release();
    if (!drawn)
        return 0;
    int xorLen = size * size * 4;
    int maskRow = (size + 31) / 32 * 4;
    BITMAPINFOHEADER head;
    memset(&head, 0, sizeof head);
    head.biSize = sizeof head;
    head.biWidth = size;
    head.biHeight = 2 * size;
    head.biPlanes = 1;
    head.biBitCount = 32;
    head.biCompression = BI_RGB;
    head.biSizeImage = xorLen + maskRow * size;
    memcpy(out, &head, sizeof head);
    unsigned char *xorRows = out + sizeof head;
    unsigned char *mask = xorRows + xorLen;
    memset(mask, 0, maskRow * size);
    for (int y = 0; y < size; y++) {
        const unsigned int *src = px + (size - 1 - y) * size;
        memcpy(xorRows + y * size * 4, src, size * 4);
        for (int x = 0; x < size; x++)
            if (!(src[x] >> 24))
                mask[y * maskRow + x / 8] |= (unsigned char)(0x80 >> (x % 8));
    }
    return (int)sizeof head + xorLen + maskRow * size;
}

/* Slot 24: the 48, 32 and 16 pixel icons of the icon area from three
   picture files, each scaled to its size; a NULL name keeps the icon the
   area holds (a stub's own). The area's length, or 0 (area untouched) when a
   file is missing or no picture. */
static int stdcall qvpic_set_icon_buffer(void *self, unsigned char *iconArea, const char *icon48,
                                         const char *icon32, const char *icon16)
{
    static unsigned char area[QVPIC_ICON_AREA_LEN];
    static const int sizes[3] = {48, 32, 16};
    static const int lengths[3] = {9640, 4264, 1128};
    const char *names[3] = {icon48, icon32, icon16};
    if (!iconArea)
        return 0;
    memcpy(area, iconArea, QVPIC_ICON_AREA_LEN);
    int at = 0;
    for (int i = 0; i < 3; i++) {
        if (names[i] && qvpic_icon(area + at, sizes[i], names[i]) != lengths[i])
            return 0;
        at += lengths[i];
    }
    memcpy(iconArea, area, QVPIC_ICON_AREA_LEN);
    return QVPIC_ICON_AREA_LEN;
}

/* Every other slot: nothing to do. */
static int stdcall qvpic_no_task(void *self)
{
    return 0;
}

/* The image object, its table filled on first use. */
static qv_draw_member *qv_draw_object(void)
{
    if (!qvpic_object.vtable) {
        for (int i = 0; i < QVPIC_SLOTS; i++)
            qvpic_slots[i] = (void *)qvpic_no_task;
        qvpic_slots[0] = (void *)qvpic_image_create;
        qvpic_slots[1] = (void *)qvpic_image_free;
        qvpic_slots[2] = (void *)qvpic_image_load;
        qvpic_slots[24] = (void *)qvpic_set_icon_buffer;
        qvpic_object.vtable = qvpic_slots;
    }
    return &qvpic_object;
}
