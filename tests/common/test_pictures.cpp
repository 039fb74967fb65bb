// Picture files for the image tests and the check of their pixels: BMP, ICO
// and GIF written byte by byte (a GIF with 3-bit codes and a clear code
// before every second pixel, so the code width never grows), the JPEG read
// from the fixtures.
#include "test_pictures.h"
#include <gtest/gtest.h>
#include "test_files.h"

unsigned quarter_colour(int x, int y, int n)
{
    static const unsigned colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    // The column picks the low bit and the row the next, so with n = 48 pixel (36, 12) gives 1 +
    // 0, green. With odd n the middle row and column count as bottom and right.
    return colours[(x >= n / 2) + 2 * (y >= n / 2)];
}

bool near_colour(unsigned bgra, unsigned rgb)
{
    // Both words keep blue in the lowest byte, so one shift serves both. The alpha byte is not
    // compared; expect_quarters tests it on its own.
    for (int c = 0; c < 3; c++) {
        int got = bgra >> (8 * c) & 255, want = rgb >> (8 * c) & 255;
        if (got - want > 24 || want - got > 24)
            return false;
    }
    return true;
}

void expect_quarters(const unsigned *px, int n, int rowWords, bool hole, bool bottomUp, const char *what)
{
    // The sample points lie in the middle of each half, 12 and 36 for n = 48, away from the
    // borders where JPEG mixes neighbouring colours.
    const int at[2] = {n / 4, 3 * n / 4};
    for (int qy = 0; qy < 2; qy++)
        for (int qx = 0; qx < 2; qx++) {
            int x = at[qx], y = at[qy];
            // In a bottom-up picture, picture row 12 of 48 is stored as row 35.
            unsigned p = px[(bottomUp ? n - 1 - y : y) * rowWords + x];
            // Only the alpha is tested in the hole; the colour behind it may be anything.
            if (hole && qx && qy)
                EXPECT_EQ(p >> 24, 0u) << what << " transparent at " << x << "," << y;
            else {
                EXPECT_EQ(p >> 24, 255u) << what << " opaque at " << x << "," << y;
                EXPECT_TRUE(near_colour(p, quarter_colour(x, y, n)))
                    << what << " at " << x << "," << y << ": " << std::hex << p;
            }
        }
}

static void put16(std::string &s, unsigned v)
{
    s += (char)(v & 255);
    s += (char)(v >> 8 & 255);
}

static void put32(std::string &s, unsigned v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

static bool in_hole(int x, int y, int n)
{
    return x >= n / 2 && y >= n / 2;
}

// BITMAPINFOHEADER and 24-bit rows bottom-up; an icon's height counts the
// AND mask rows that follow.
static std::string dib24(int n, bool icon)
{
    std::string s;
    put32(s, 40);
    put32(s, n);
    put32(s, icon ? 2 * n : n);
    put16(s, 1);
    put16(s, 24);
    for (int i = 0; i < 6; i++)
        put32(s, 0);
    // BMP rows are padded to a multiple of four bytes: n = 5 needs 15 bytes and gets 16.
    int stride = (n * 3 + 3) & ~3;
    for (int y = n - 1; y >= 0; y--) {
        std::string row(stride, '\0');
        for (int x = 0; x < n; x++) {
            // Hole pixels are black because masked icon pixels are XORed with the background;
            // another colour would show through.
            unsigned c = icon && in_hole(x, y, n) ? 0 : quarter_colour(x, y, n);
            row[3 * x] = (char)(c & 255);
            row[3 * x + 1] = (char)(c >> 8 & 255);
            row[3 * x + 2] = (char)(c >> 16);
        }
        s += row;
    }
    if (icon) {
        // The mask has one bit per pixel, its rows also padded to four bytes: n = 48 gives 79 / 32
        // * 4 = 8.
        int maskRow = (n + 31) / 32 * 4;
        for (int y = n - 1; y >= 0; y--) {
            std::string row(maskRow, '\0');
            // A set bit means transparent, the leftmost pixel in the highest bit: x = 10 sets 0x20
            // in byte 1.
            for (int x = 0; x < n; x++)
                if (in_hole(x, y, n))
                    row[x / 8] = (char)(row[x / 8] | 0x80 >> (x % 8));
            s += row;
        }
    }
    return s;
}

std::string quarters_bmp(int n)
{
    std::string dib = dib24(n, false), s = "BM";
    put32(s, 14 + (unsigned)dib.size());
    put32(s, 0);
    // The pixels start behind the 14-byte file header and the 40-byte info header.
    put32(s, 54);
    return s + dib;
}

std::string quarters_ico(int n)
{
    std::string dib = dib24(n, true), s;
    put16(s, 0);
    put16(s, 1);
    put16(s, 1);
    // Width and height have one byte each, so n can be at most 256, which is stored as 0.
    s += (char)n;
    s += (char)n;
    s += std::string(2, '\0');
    put16(s, 1);
    put16(s, 24);
    put32(s, (unsigned)dib.size());
    // The image follows the 6-byte header and one 16-byte directory entry.
    put32(s, 22);
    return s + dib;
}

std::string quarters_gif(int n, bool hole)
{
    std::string s = "GIF89a";
    put16(s, n);
    put16(s, n);
    s += (char)0x81;  // global table of 4 colours
    s += std::string(2, '\0');
    for (int i = 0; i < 4; i++) {
        // Entry i is the colour of quarter i, so the pixel loop below can use the quarter's number
        // as its code.
        unsigned c = quarter_colour(i & 1 ? n : 0, i & 2 ? n : 0, n);
        s += (char)(c >> 16);
        s += (char)(c >> 8 & 255);
        s += (char)(c & 255);
    }
    if (hole) {
        s += "\x21\xF9\x04\x01";  // graphic control: index 3 transparent
        put16(s, 0);
        s += (char)3;
        s += '\0';
    }
    s += ',';
    put16(s, 0);
    put16(s, 0);
    put16(s, n);
    put16(s, n);
    s += '\0';
    s += (char)2;  // minimum code size: clear 4, end 5
    std::string data;
    unsigned acc = 0;
    int bits = 0;
    // Codes are packed from the lowest bit up. Fewer than 8 bits stay in acc between calls: codes
    // 4, 0, 0 make 9 bits, which write the byte 0x04 and leave one bit.
    auto code = [&](unsigned c) {
        acc |= c << bits;
        for (bits += 3; bits >= 8; bits -= 8) {
            data += (char)(acc & 255);
            acc >>= 8;
        }
    };
    for (int i = 0; i < n * n; i++) {
        if (i % 2 == 0)
            code(4);
        code((i % n >= n / 2) + 2 * (i / n >= n / 2));
    }
    code(5);
    if (bits)
        data += (char)(acc & 255);
    // GIF data goes in blocks of at most 255 bytes, each behind its length, and a zero length ends
    // them. For n = 48, 3457 codes make 1297 bytes: five full blocks and one of 22.
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t m = data.size() - i < 255 ? data.size() - i : 255;
        s += (char)m;
        s += data.substr(i, m);
    }
    s += '\0';
    s += ';';
    return s;
}

std::string quarters_jpeg48(void)
{
    // A fixture that cannot be read gives an empty string here, not a test failure.
    return read_whole_file(QV_TEST_SOURCE_DIR "tests\\fixtures\\pictures\\quarters48.jpg");
}
