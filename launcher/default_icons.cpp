// The default icon set of the launcher stubs (see default_icons.h): a blue
// rounded square holding a white ring with a tail, drawn with 4 x 4 samples
// per pixel so that the edges are smooth and the corners transparent.
#include "launcher/default_icons.h"
#include <math.h>
#include <string.h>

#define SAMPLES 4

int icon_image_width(int i)
{
    static const int widths[ICON_IMAGE_COUNT] = { 48, 32, 16 };
    return widths[i];
}

static int mask_row_len(int w)
{
    return (w + 31) / 32 * 4;
}

int icon_image_len(int w)
{
    return 40 + w * w * 4 + w * mask_row_len(w);
}

static void put32(unsigned char *p, unsigned v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// Inside the rounded square that fills the icon, at (u, v) in [0, 1].
static bool in_square(double u, double v)
{
    const double half = 0.46, radius = 0.16;
    double dx = fabs(u - 0.5) - (half - radius), dy = fabs(v - 0.5) - (half - radius);
    if (dx > radius || dy > radius)
        return false;
    if (dx <= 0 || dy <= 0)
        return true;
    return dx * dx + dy * dy <= radius * radius;
}

// Inside the white mark: a ring and a tail to its lower right.
static bool in_mark(double u, double v)
{
    double dx = u - 0.47, dy = v - 0.46;
    double d = sqrt(dx * dx + dy * dy);
    if (d >= 0.19 && d <= 0.30)
        return true;
    // The tail: a thick segment from (0.58, 0.58) to (0.80, 0.80).
    double t = ((u - 0.58) + (v - 0.58)) / 2 / 0.22;
    if (t < 0 || t > 1)
        return false;
    double px = 0.58 + 0.22 * t - u, py = 0.58 + 0.22 * t - v;
    return px * px + py * py <= 0.06 * 0.06;
}

void draw_icon_image(int i, unsigned char *out)
{
    int w = icon_image_width(i);
    int maskRow = mask_row_len(w);
    memset(out, 0, (size_t)icon_image_len(w));
    put32(out, 40);
    put32(out + 4, (unsigned)w);
    put32(out + 8, (unsigned)(2 * w));      // pixels and mask
    out[12] = 1;                            // planes
    out[14] = 32;                           // bits per pixel
    put32(out + 20, (unsigned)(w * w * 4 + w * maskRow));
    unsigned char *pixels = out + 40;
    unsigned char *mask = pixels + w * w * 4;
    for (int y = 0; y < w; y++) {
        for (int x = 0; x < w; x++) {
            int square = 0, mark = 0;
            for (int sy = 0; sy < SAMPLES; sy++) {
                for (int sx = 0; sx < SAMPLES; sx++) {
                    double u = (x + (sx + 0.5) / SAMPLES) / w, v = (y + (sy + 0.5) / SAMPLES) / w;
                    if (in_square(u, v)) {
                        square++;
                        mark += in_mark(u, v);
                    }
                }
            }
            // Blue from (60, 120, 220) at the top to (20, 50, 150) at the
            // bottom, mixed with white by the mark's share of the square.
            double v = (y + 0.5) / w;
            double m = square ? (double)mark / square : 0;
            double r = 60 - 40 * v, g = 120 - 70 * v, b = 220 - 70 * v;
            r += (255 - r) * m;
            g += (255 - g) * m;
            b += (255 - b) * m;
            int alpha = square * 255 / (SAMPLES * SAMPLES);
            unsigned char *p = pixels + ((w - 1 - y) * w + x) * 4;   // bottom-up rows
            if (alpha == 0) {
                mask[(w - 1 - y) * maskRow + x / 8] |= (unsigned char)(0x80 >> (x % 8));
                continue;
            }
            p[0] = (unsigned char)(b + 0.5);
            p[1] = (unsigned char)(g + 0.5);
            p[2] = (unsigned char)(r + 0.5);
            p[3] = (unsigned char)alpha;
        }
    }
}
