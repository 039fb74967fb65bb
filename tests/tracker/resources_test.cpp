// The recording twins: streams, library blocks, hash tables, pages, images.
#include <gtest/gtest.h>
#include <string>
#include "qvapi.h"
#include "test_files.h"
#include "support/web_forwarders.h"
#include "tracker_rows.h"

namespace {

// Runs the twins that record streams, library-made blocks, hash tables, pages and images, and
// checks that a row appears when a resource is obtained and goes when it is released. Streams and
// blocks are real; pages and images come from a fake web object, whose counters show whether a
// release reached the module. An unknown handle has to leave a row of a bad type while the
// resource itself stays untouched. These rows carry the size -1 where the tests look at it, as no
// byte count is tracked.
struct TrackedResources : testing::Test {
    void SetUp() override { init_tracker_lock(); }
};

TEST_F(TrackedResources, StreamsAreTrackedUntilClosed)
{
    TempFolder dir{"supb"};
    std::string name = dir.path + "s.txt";
    FILE *fp = QVC_fopen("st.cpp", 3, name.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    const TRACK_ROW *row = find_row(fp, TRACK_FILE);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->size, -1);
    EXPECT_EQ(QVC_fclose("st.cpp", 4, fp), 0);
    EXPECT_EQ(find_row(fp, TRACK_FILE), nullptr);

    // Copying character by character gives the right wide name only while the path is plain ASCII.
    std::wstring wname(name.begin(), name.end());
    FILE *wfp = QVC_wfopen("st.cpp", 5, wname.c_str(), L"rb");
    ASSERT_NE(wfp, nullptr);
    EXPECT_NE(find_row(wfp, TRACK_FILE), nullptr);
    QVC_fclose("st.cpp", 6, wfp);

    // A stream the table does not know is recorded and stays open.
    FILE *plain = fopen(name.c_str(), "rb");
    ASSERT_NE(plain, nullptr);
    // The result is 0 here as well, so it cannot tell a refused close from a real one. The row
    // can, and so can the plain fclose below, which succeeds only on a stream that is still open.
    EXPECT_EQ(QVC_fclose("st.cpp", 7, plain), 0);
    EXPECT_NE(find_row(plain, TRACK_BAD_FCLOSE), nullptr);
    EXPECT_EQ(fclose(plain), 0);

    // Failed opens record nothing.
    EXPECT_EQ(QVC_fopen("st.cpp", 8, (dir.path + "missing\\x").c_str(), "rb"), nullptr);
    EXPECT_EQ(QVC_fopen("st.cpp", 8, nullptr, "rb"), nullptr);
    // This also covers the two streams closed earlier, whose rows must be gone.
    EXPECT_EQ(count_rows("st.cpp", TRACK_FILE), 0);
}

TEST_F(TrackedResources, LibraryBlocksAreRecordedWithoutGuard)
{
    TempFolder dir{"supb"};
    std::string name = dir.path + "r.bin";
    ASSERT_EQ(QV_writefile(name.c_str(), "hello", 5), 5);
    char *buf = nullptr;
    EXPECT_EQ(QVC_readfile("lib.cpp", 1, name.c_str(), &buf), 5);
    const TRACK_ROW *row = find_row(buf, TRACK_MALLOC);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->size, -1);
    // Measuring records nothing.
    EXPECT_EQ(QVC_readfile("lib_measure.cpp", 2, name.c_str(), nullptr), 5);
    EXPECT_EQ(count_rows("lib_measure.cpp", TRACK_MALLOC), 0);

    char *packed = nullptr;
    int plen = QVC_compress("lib.cpp", 3, &packed, buf, 5);
    ASSERT_GT(plen, 0);
    EXPECT_NE(find_row(packed, TRACK_MALLOC), nullptr);
    char *unpacked = nullptr;
    // Getting 5 back, the length of "hello", shows that the recorded block can be used as the next
    // call's input.
    EXPECT_EQ(QVC_uncompress("lib.cpp", 4, &unpacked, packed, plen), 5);
    EXPECT_NE(find_row(unpacked, TRACK_MALLOC), nullptr);

    int len = 0;
    wchar_t *wide = QVC_charToWide("lib.cpp", 5, &len, "abc", 3);
    EXPECT_NE(find_row(wide, TRACK_MALLOC), nullptr);
    char *narrow = QVC_wideToChar("lib.cpp", 6, &len, wide, 3);
    EXPECT_NE(find_row(narrow, TRACK_MALLOC), nullptr);

    // The casts give the list a single element type, which the braces need.
    for (void *p : {(void *)buf, (void *)packed, (void *)unpacked, (void *)wide, (void *)narrow})
        EXPECT_EQ(QVC_free("lib.cpp", 9, p), 1);
    EXPECT_EQ(count_rows("lib.cpp", TRACK_MALLOC), 0);
}

TEST_F(TrackedResources, HashTablesAreRetrackedWhenTheyGrow)
{
    HASH_TABLE *table = QVC_hashInit("hash.cpp", 1, 37);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(find_row(table, TRACK_MALLOC), nullptr);
    int allocated = table->allocated;
    char name[32];
    // Adds distinct names until the table reports a new allocated size. The limit ends the loop if
    // it never grows, and the type check below then fails.
    for (int i = 0; table->allocated == allocated && i < 100000; i++) {
        snprintf(name, sizeof name, "name%d", i);
        ASSERT_NE(QVC_hashAddA("hash.cpp", 2, &table, name, (int)strlen(name)), 0);
    }
    const TRACK_ROW *row = find_row(table);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, TRACK_REALLOC);
    EXPECT_EQ(row->size, -1);
    EXPECT_EQ(row->line, 2);
    // Growth turns the old row into a resize row; a second row would later show up as a leak.
    EXPECT_EQ(count_rows("hash.cpp", TRACK_MALLOC), 0);
    EXPECT_EQ(QVC_free("hash.cpp", 3, table), 1);

    // A table made on a NULL pointer is a new tracked block.
    HASH_TABLE *fresh = nullptr;
    EXPECT_EQ(QVC_hashAddW("hash.cpp", 4, &fresh, L"w", 1), 164);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(find_row(fresh, TRACK_REALLOC), nullptr);
    EXPECT_EQ(QVC_free("hash.cpp", 5, fresh), 1);

    // An untracked table is recorded as a bad resize and a new one is begun.
    HASH_TABLE *plain = QV_hashInit(37);
    HASH_TABLE *slot = plain;
    // The result 164 matches the first add to a NULL slot above, as this add also begins a new
    // table.
    EXPECT_EQ(QVC_hashAddA("hash.cpp", 6, &slot, "a", 1), 164);
    EXPECT_NE(slot, plain);
    EXPECT_NE(find_row(plain, TRACK_BAD_RESIZE), nullptr);
    EXPECT_NE(find_row(slot, TRACK_REALLOC), nullptr);
    QVC_free("hash.cpp", 7, slot);
    // The twin left this table alone, so the test still owns it and releases it with plain free.
    free(plain);
}

// A web object whose page and drawing objects count their calls.
struct FakeWeb {
    // The counters are never reset, so the test compares them with values read before a call.
    static int pagesFreed, imagesFreed;
    static char pixels[4];
    // The fakes are reached through untyped table slots, so the compiler cannot check them:
    // calling convention and parameters must match what the caller expects, or the x86 stack goes
    // wrong.
    static void *__stdcall htmlLoad(void *, const char *, const char *, void *, void *, void *, void *, int, int,
                                    int, void *)
    {
        static int page;
        return &page;
    }
    static int __stdcall htmlFree(void *, void *)
    {
        pagesFreed++;
        return 0;
    }
    // Element 1 of the image holds the pixel pointer, and that pointer, not the image's address,
    // is the handle in the tracking table.
    static int __stdcall imageCreate(void *, void *pimg, int, int, int)
    {
        ((void **)pimg)[1] = pixels;
        return 1;
    }
    // Clears the pixel pointer, so the twin has to take the handle from the image before it makes
    // this call.
    static int __stdcall imageFree(void *, void *pimg)
    {
        ((void **)pimg)[1] = nullptr;
        imagesFreed++;
        return 1;
    }
    // Returns another address than imageCreate, so that a row from a load cannot be mistaken for
    // one from a create.
    static int __stdcall imageLoad(void *, void *pimg, const void *, int)
    {
        ((void **)pimg)[1] = pixels + 1;
        return 1;
    }
};
int FakeWeb::pagesFreed, FakeWeb::imagesFreed;
char FakeWeb::pixels[4];

// Calls go by slot position, so the order of the entries here and in draw_vtable must not change.
void *html_vtable[] = {(void *)FakeWeb::htmlLoad, (void *)FakeWeb::htmlFree};
void *draw_vtable[] = {(void *)FakeWeb::imageCreate, (void *)FakeWeb::imageFree, (void *)FakeWeb::imageLoad};
// An object is reached through a pointer to its function table, hence the extra level.
void **html_object[] = {html_vtable};
void **draw_object[] = {draw_vtable};
// Only the second and fifth members are filled; the tests must not reach the others, which are
// NULL.
qvwebCLASS fake_web = {nullptr, html_object, nullptr, nullptr, draw_object, nullptr, nullptr, nullptr};

qvwebCLASS *provide_fake_web() { return &fake_web; }

TEST_F(TrackedResources, PagesAndImagesAreTracked)
{
    set_web_object_provider(provide_fake_web);
    void *page = QVC_htmlLoad("web.cpp", 1, "p.htm", nullptr, nullptr, nullptr, nullptr, nullptr, 0, HTML_DIALOG, 0,
                              nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(find_row(page, TRACK_PAGE), nullptr);
    int freedBefore = FakeWeb::pagesFreed;
    QVC_htmlFree("web.cpp", 2, page);
    EXPECT_EQ(FakeWeb::pagesFreed, freedBefore + 1);
    // An unknown page is recorded and not handed to the module.
    QVC_htmlFree("web.cpp", 3, page);
    EXPECT_EQ(FakeWeb::pagesFreed, freedBefore + 1);
    EXPECT_NE(find_row(page, TRACK_BAD_HTMLFREE), nullptr);

    void *image[4] = {};
    QVC_ImageCreate("web.cpp", 4, image, 8, 8, 32);
    EXPECT_NE(find_row(FakeWeb::pixels, TRACK_IMAGE), nullptr);
    int imagesBefore = FakeWeb::imagesFreed;
    QVC_ImageFree("web.cpp", 5, image);
    EXPECT_EQ(FakeWeb::imagesFreed, imagesBefore + 1);
    EXPECT_EQ(find_row(FakeWeb::pixels, TRACK_IMAGE), nullptr);

    QVC_ImageLoad("web.cpp", 6, image, "x", 1);
    EXPECT_NE(find_row(FakeWeb::pixels + 1, TRACK_IMAGE), nullptr);
    QVC_ImageFree("web.cpp", 7, image);
    // An image whose pixels the table does not know is not released.
    void *stray[4] = {nullptr, FakeWeb::pixels + 2};
    // The stray image has a pixel pointer that was never recorded, so the refusal comes from the
    // lookup and not from a NULL.
    imagesBefore = FakeWeb::imagesFreed;
    EXPECT_EQ(QVC_ImageFree("web.cpp", 8, stray), 0);
    EXPECT_EQ(FakeWeb::imagesFreed, imagesBefore);
    EXPECT_NE(find_row(FakeWeb::pixels + 2, TRACK_BAD_IMAGEFREE), nullptr);
    // The provider is shared by the whole process; without this, later tests would still get the
    // fake.
    set_web_object_provider(nullptr);
}

}  // namespace
