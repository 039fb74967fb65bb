// The image module "src\qvdraw.cpp", compiled by the library and run kept
// loaded as the exe maker runs it: pictures (BMP, GIF, ICO, JPEG) loaded into
// image records with their transparency, empty images, and the icon area
// written from three picture files (a NULL name keeps that icon), with its
// failures.
#include "module_fixture.h"
#include <string.h>
#include "runtime/image_format.h"
#include "runtime/module_interfaces.h"
#include "test_pictures.h"

namespace {

// Slots are called as plain function pointers, so the object is passed as an explicit first
// argument. On 32-bit x86 a different calling convention or parameter list would leave the stack
// unbalanced.
typedef int(__stdcall *image_create_slot)(void *, void *, int, int, int);
typedef int(__stdcall *image_free_slot)(void *, void *);
typedef int(__stdcall *image_load_slot)(void *, void *, const void *, int);

// The image record: memory DC, pixels (top-down rows), width, height.
struct ImageRecord {
    HDC dc;
    // The record stores no bit depth, so whoever reads the pixels must know it: the picture tests
    // read 32-bit values, while created images may have 16 or 24 bits.
    void *pixels;
    int width;
    int height;
};

// Keeps one loaded module per test. The helpers go through draw, which stays null until load_draw
// succeeds, so a test asserts on load_draw before using them.
class PictureModule : public ModuleTest {
protected:
    KeptModule module;
    qvdrawCLASS *draw = nullptr;

    void TearDown() override
    {
        // The module goes before the base fixture takes down what it set up. This also runs when
        // load_draw failed, and then module may not have been filled.
        free_kept_module(&module);
        ModuleTest::TearDown();
    }
    bool load_draw()
    {
        // The || makes the order fixed: the module is not loaded unless the function table is
        // there.
        if (!load_function_table() || !load_kept_module(folder + "src\\qvdraw.cpp", &module))
            return false;
        draw = (qvdrawCLASS *)module.word;
        return draw != nullptr;
    }
    int create(ImageRecord *img, int w, int h, int bits)
    {
        return ((image_create_slot)draw->vtable[QVDRAW_SLOT_ImageCreate])(draw, img, w, h, bits);
    }
    int load(ImageRecord *img, const std::string &bytes)
    {
        // The explicit length lets picture data with zero bytes inside go in whole. An empty
        // string gives length 0 with a non-null pointer, so the NULL case has to call the slot
        // directly.
        return ((image_load_slot)draw->vtable[QVDRAW_SLOT_ImageLoad])(draw, img, bytes.data(), (int)bytes.size());
    }
    int release(ImageRecord *img)
    {
        return ((image_free_slot)draw->vtable[QVDRAW_SLOT_ImageFree])(draw, img);
    }
    int icons(unsigned char *area, const std::string &a, const std::string &b, const std::string &c)
    {
        qvdraw_set_icon_buffer_fn set = (qvdraw_set_icon_buffer_fn)draw->vtable[QVDRAW_SLOT_set_icon_buffer];
        // A std::string cannot stand for a NULL name, so tests that keep an icon fetch the slot
        // themselves.
        return set(draw, area, a.c_str(), b.c_str(), c.c_str());
    }
};

TEST_F(PictureModule, PicturesLoadIntoImagesWithTheirTransparency)
{
    ASSERT_TRUE(load_draw());
    // The pictures are square, so n is both the width and the height; hole says whether a
    // transparent part is expected.
    struct Case { const char *what; std::string bytes; int n; bool hole; } cases[] = {
        {"bmp", quarters_bmp(20), 20, false},
        {"gif", quarters_gif(32, false), 32, false},
        {"gif with a transparent colour", quarters_gif(16, true), 16, true},
        {"ico with a mask", quarters_ico(32), 32, true},
        {"jpeg", quarters_jpeg48(), 48, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageRecord img = {};
        // Asserted, not just expected, because the steps below read through the record.
        ASSERT_EQ(load(&img, c.bytes), 1);
        EXPECT_NE(img.dc, nullptr);
        ASSERT_NE(img.pixels, nullptr);
        EXPECT_EQ(img.width, c.n);
        EXPECT_EQ(img.height, c.n);
        expect_quarters((const unsigned *)img.pixels, c.n, c.n, c.hole, false, c.what);
        // The DC reads the same pixels.
        unsigned p = ((const unsigned *)img.pixels)[c.n + 1];
        // Index n + 1 is x 1, y 1, since 32-bit rows need no padding; for n = 20 it is 21. The
        // pixel has red in bits 16 to 23 but a COLORREF has it in the lowest byte, so 0x00FF0000
        // must compare equal to 0x000000FF.
        EXPECT_EQ(GetPixel(img.dc, 1, 1), RGB(p >> 16 & 255, p >> 8 & 255, p & 255));
        EXPECT_EQ(release(&img), 1);
        EXPECT_EQ(img.pixels, nullptr);
        EXPECT_EQ(img.dc, nullptr);
        EXPECT_EQ(release(&img), 0) << "a freed record holds nothing";
    }
    // Wrong data, zero length and a NULL pointer with a claimed length of 10 must fail alike and
    // leave this empty record without pixels.
    ImageRecord img = {};
    EXPECT_EQ(load(&img, "not a picture at all"), 0);
    EXPECT_EQ(load(&img, ""), 0);
    EXPECT_EQ(((image_load_slot)draw->vtable[QVDRAW_SLOT_ImageLoad])(draw, &img, NULL, 10), 0);
    EXPECT_EQ(img.pixels, nullptr);
}

TEST_F(PictureModule, EmptyImagesOfTheirSizeAndBits)
{
    ASSERT_TRUE(load_draw());
    const int bits[3] = {16, 24, 32};
    for (int b : bits) {
        ImageRecord img = {};
        // Width 7 gives 14 and 21 byte rows at 16 and 24 bits, so the padding really matters at
        // those depths.
        ASSERT_EQ(create(&img, 7, 5, b), 1) << b;
        EXPECT_EQ(img.width, 7);
        EXPECT_EQ(img.height, 5);
        ASSERT_NE(img.pixels, nullptr);
        // Top-down rows padded to 4 bytes: pixel (0, 1) is where row 1 starts.
        EXPECT_TRUE(SetPixel(img.dc, 0, 1, RGB(0, 0, 255)) != (COLORREF)-1);
        // GDI may hold drawing calls back in a batch, so it is flushed before the pixel memory is
        // read directly.
        GdiFlush();
        // Rounds the row up to a multiple of 4: 14 bytes become 16, 21 become 24, and 28 stay 28.
        int stride = (7 * b / 8 + 3) & ~3;
        const unsigned char *row1 = (const unsigned char *)img.pixels + stride;
        // Blue sits in the lowest bits of a pixel, so its first byte is nonzero at the three
        // depths.
        EXPECT_NE(row1[0], 0) << b;
        EXPECT_EQ(release(&img), 1);
    }
    // A 100000 by 4 image would need just 1.6 MB, so it is refused for its width and not for lack
    // of memory. 32768 x 32768 x 4 is 2^32 bytes, which wraps to 0 in 32-bit arithmetic.
    struct Bad { int w, h, bits; } bad[] = {{0, 4, 32}, {4, -1, 32}, {4, 4, 8}, {4, 4, 0}, {100000, 4, 32}, {32768, 32768, 32}};
    for (const Bad &c : bad) {
        ImageRecord img = {};
        EXPECT_EQ(create(&img, c.w, c.h, c.bits), 0) << c.w << "x" << c.h << " " << c.bits;
        EXPECT_EQ(img.pixels, nullptr);
    }
    EXPECT_EQ(((image_create_slot)draw->vtable[QVDRAW_SLOT_ImageCreate])(draw, NULL, 4, 4, 32), 0);
    EXPECT_EQ(((image_free_slot)draw->vtable[QVDRAW_SLOT_ImageFree])(draw, NULL), 0);
}

TEST_F(PictureModule, IconAreaFromThreePictureFiles)
{
    ASSERT_TRUE(load_draw());
    write_whole_file(folder + "p48.jpg", quarters_jpeg48());
    write_whole_file(folder + "p32.gif", quarters_gif(32, true));
    write_whole_file(folder + "p16.ico", quarters_ico(16));
    // Despite its name the file holds a 64 pixel picture, so it must be scaled for the three icon
    // sizes.
    write_whole_file(folder + "p16.bmp", quarters_bmp(64));
    write_whole_file(folder + "bad.gif", "GIF89a and then nothing");
    // The four extra bytes are a guard: the first one must keep its 0xAB after the area is filled.
    std::vector<unsigned char> area(QV_ICON_AREA_LEN + 4, 0xAB);
    ASSERT_EQ(icons(area.data(), folder + "p48.jpg", folder + "p32.gif", folder + "p16.ico"), QV_ICON_AREA_LEN);
    EXPECT_EQ(area[QV_ICON_AREA_LEN], 0xAB) << "nothing written behind the area";
    struct Icon { int n; bool hole; } want[3] = {{48, false}, {32, true}, {16, true}};
    // Offset of the current icon. An icon takes a 40 byte header, its pixels and its mask: 40 +
    // 9216 + 384 = 9640 for 48, 40 + 4096 + 128 = 4264 for 32, and 40 + 1024 + 64 = 1128 for 16,
    // or 15032 together.
    size_t at = 0;
    for (const Icon &w : want) {
        SCOPED_TRACE(w.n);
        BITMAPINFOHEADER head;
        memcpy(&head, area.data() + at, sizeof head);
        EXPECT_EQ(head.biSize, 40u);
        EXPECT_EQ(head.biWidth, w.n);
        // An icon's header counts the colour rows and the mask rows together, so 48 is stored as
        // 96.
        EXPECT_EQ(head.biHeight, 2 * w.n);
        EXPECT_EQ(head.biBitCount, 32);
        const unsigned *xorRows = (const unsigned *)(area.data() + at + 40);
        expect_quarters(xorRows, w.n, w.n, w.hole, true, "icon");
        // AND mask rows (bottom-up, padded to 4 bytes): set only in the hole.
        const unsigned char *mask = area.data() + at + 40 + w.n * w.n * 4;
        int maskRow = (w.n + 31) / 32 * 4;
        // Two points on the diagonal are probed. For n = 48 they are 12 and 36; row 36 from the
        // top is stored as row 47 - 36 = 11, and column 36 is bit 0x08 of byte 4.
        int top = w.n / 4, bottom = 3 * w.n / 4;
        EXPECT_EQ(mask[(w.n - 1 - top) * maskRow + top / 8] & (0x80 >> (top % 8)), 0);
        EXPECT_EQ(mask[(w.n - 1 - bottom) * maskRow + bottom / 8] & (0x80 >> (bottom % 8)) ? 1 : 0, w.hole ? 1 : 0);
        at += 40 + w.n * w.n * 4 + maskRow * w.n;
    }
    EXPECT_EQ(at, (size_t)QV_ICON_AREA_LEN);
    // A bigger picture is scaled down to the icon's size.
    std::vector<unsigned char> scaled(QV_ICON_AREA_LEN);
    ASSERT_EQ(icons(scaled.data(), folder + "p16.bmp", folder + "p16.bmp", folder + "p16.bmp"), QV_ICON_AREA_LEN);
    // The 16 pixel icon is the last 1128 bytes, and 40 skips its header. The bitmap has no
    // transparency, so no hole is expected.
    expect_quarters((const unsigned *)(scaled.data() + QV_ICON_AREA_LEN - 1128 + 40), 16, 16, false, true, "scaled");

    // Failures leave the area as it was.
    struct Bad { const char *what; std::string a, b, c; } bad[] = {
        {"missing 48", folder + "gone.jpg", folder + "p32.gif", folder + "p16.ico"},
        {"missing 16", folder + "p48.jpg", folder + "p32.gif", folder + "gone.ico"},
        {"unreadable 32", folder + "p48.jpg", folder + "bad.gif", folder + "p16.ico"},
        {"empty name", folder + "p48.jpg", "", folder + "p16.ico"},
    };
    // In the second case the first two pictures are good and the third is missing, so the area
    // must not be touched until the three have been read. An empty name is a failure, unlike NULL.
    for (const Bad &c : bad) {
        std::vector<unsigned char> untouched(QV_ICON_AREA_LEN, 0x5C);
        EXPECT_LE(icons(untouched.data(), c.a, c.b, c.c), 0) << c.what;
        EXPECT_EQ(untouched, std::vector<unsigned char>(QV_ICON_AREA_LEN, 0x5C)) << c.what;
    }
    qvdraw_set_icon_buffer_fn set = (qvdraw_set_icon_buffer_fn)draw->vtable[QVDRAW_SLOT_set_icon_buffer];
    EXPECT_LE(set(draw, NULL, "a", "b", "c"), 0);
    // A NULL name keeps the icon the area holds.
    std::vector<unsigned char> kept = area;
    // The ranges compared below are the three icon records, starting at 0, 9640 and 13904.
    ASSERT_EQ(set(draw, kept.data(), NULL, (folder + "p16.bmp").c_str(), NULL), QV_ICON_AREA_LEN);
    EXPECT_EQ(memcmp(kept.data(), area.data(), 9640), 0) << "48 kept";
    EXPECT_EQ(memcmp(kept.data() + 9640, scaled.data() + 9640, 4264), 0) << "32 drawn";
    EXPECT_EQ(memcmp(kept.data() + 13904, area.data() + 13904, 1128), 0) << "16 kept";
    ASSERT_EQ(set(draw, kept.data(), NULL, NULL, NULL), QV_ICON_AREA_LEN);
    EXPECT_EQ(memcmp(kept.data() + 9640, scaled.data() + 9640, 4264), 0);
}

// The web module's fourth member is the same image object: the icon area it
// writes (as QV_set_jsexe has it write) equals the image module's.
TEST_F(PictureModule, TheWebModulesDrawingMemberIsTheSameObject)
{
    ASSERT_TRUE(load_draw());
    KeptModule web;
    ASSERT_TRUE(load_kept_module(folder + "src\\qvweb.cpp", &web));
    qvdrawCLASS *member = (qvdrawCLASS *)((qvwebCLASS *)web.word)->draw;
    ASSERT_NE(member, nullptr);
    write_whole_file(folder + "p.gif", quarters_gif(32, true));
    write_whole_file(folder + "p.ico", quarters_ico(16));
    std::string gif = folder + "p.gif", ico = folder + "p.ico";
    std::vector<unsigned char> mine(QV_ICON_AREA_LEN), theirs(QV_ICON_AREA_LEN);
    // The 32 pixel GIF also serves as the 48 pixel icon, so scaling up is part of the comparison.
    ASSERT_EQ(icons(mine.data(), gif, gif, ico), QV_ICON_AREA_LEN);
    qvdraw_set_icon_buffer_fn set = (qvdraw_set_icon_buffer_fn)member->vtable[QVDRAW_SLOT_set_icon_buffer];
    ASSERT_EQ(set(member, theirs.data(), gif.c_str(), gif.c_str(), ico.c_str()), QV_ICON_AREA_LEN);
    EXPECT_EQ(mine, theirs);
    ImageRecord img = {};
    std::string bytes = quarters_bmp(8);
    EXPECT_EQ(((image_load_slot)member->vtable[QVDRAW_SLOT_ImageLoad])(member, &img, bytes.data(), (int)bytes.size()), 1);
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(((image_free_slot)member->vtable[QVDRAW_SLOT_ImageFree])(member, &img), 1);
    // This module is local to the test, so TearDown does not free it. The member pointer was taken
    // from its object and must not be used after this.
    free_kept_module(&web);
}

}  // namespace
