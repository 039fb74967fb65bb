// The web forwarders call the right virtual of the right member object with
// their arguments in order, and return 0 or NULL without a web module.
#include <gtest/gtest.h>
#include <string>
#include "qvapi.h"
#include "support/web_forwarders.h"

namespace {

// Replaces the web module with hand-built objects whose function tables point at plain recording
// functions. A test installs a provider, the forwarder under test gets the object table from it
// and calls through one member, and the function reached stores its arguments in the global seen
// for the test to compare. Since seen and provider_calls outlive a single test, a value read from
// them means something only after a reset or after a call that overwrites that field.
struct Seen {
    void *self;
    std::string text;
    int ints[4];
    void *ptrs[6];
    std::wstring wide;
    int calls;
} seen;

char page_object_tag, draw_object_tag, jit_object_tag;
// Each array plays a C++ object: its first word holds the address of a function table, and the
// array's own address is what arrives as self.
void **html_object[2];
void **draw_object[2];
void **jit_object[2];

void *__stdcall html_load(void *self, const char *file, const char *post, void *hwnd, void *hookPage,
                          void *hookData, void *cppObject, int state, int type, int debug, void *para)
{
    // This function alone clears the record first; the others overwrite just the fields they set,
    // so older values stay in the rest.
    seen = Seen();
    seen.calls++;
    seen.self = self;
    seen.text = file ? file : "";
    // The pointers keep their parameter order with the three ints left out, so post is at index 0
    // and para, the last parameter, at index 5.
    void *ptrs[6] = {(void *)post, hwnd, hookPage, hookData, cppObject, para};
    memcpy(seen.ptrs, ptrs, sizeof ptrs);
    seen.ints[0] = state;
    seen.ints[1] = type;
    seen.ints[2] = debug;
    return &page_object_tag;
}

int __stdcall html_free(void *self, void *page)
{
    seen.calls++;
    seen.self = self;
    seen.ptrs[0] = page;
    return 42;
}

int __stdcall image_create(void *self, void *img, int w, int h, int bits)
{
    seen.calls++;
    seen.self = self;
    seen.ptrs[0] = img;
    seen.ints[0] = w;
    seen.ints[1] = h;
    seen.ints[2] = bits;
    return 7;
}

int __stdcall image_free(void *self, void *img)
{
    seen.calls++;
    seen.self = self;
    seen.ptrs[0] = img;
    return 8;
}

int __stdcall image_load(void *self, void *img, const void *src, int len)
{
    seen.calls++;
    seen.self = self;
    seen.ptrs[0] = img;
    seen.ptrs[1] = (void *)src;
    seen.ints[0] = len;
    return 9;
}

long long __stdcall js_run(void *self, void *page, const wchar_t *src, int len, wchar_t **outText,
                           double *outDouble, void *value, int kind)
{
    seen.calls++;
    seen.self = self;
    seen.ptrs[0] = page;
    seen.ptrs[1] = outText;
    seen.ptrs[2] = outDouble;
    seen.ptrs[3] = value;
    // The text is copied by length, so it needs no terminating zero and can still be compared once
    // the caller's buffer is gone.
    seen.wide.assign(src, len);
    seen.ints[0] = len;
    seen.ints[1] = kind;
    // The value needs more than 32 bits: a result cut to an int would come back as 0x23456789 and
    // fail the comparison.
    return 0x123456789LL;
}

// The slot order matters: a call through slot 1 of the drawing table has to land in image_free,
// and a reordered entry would send calls to a function with other parameters.
void *html_vtable[] = {(void *)html_load, (void *)html_free};
void *draw_vtable[] = {(void *)image_create, (void *)image_free, (void *)image_load};
void *jit_vtable[] = {(void *)js_run};

qvwebCLASS fake_web;
int provider_calls;

qvwebCLASS *provide_fake()
{
    provider_calls++;
    html_object[0] = html_vtable;
    draw_object[0] = draw_vtable;
    jit_object[0] = jit_vtable;
    fake_web.html = html_object;
    fake_web.draw = draw_object;
    fake_web.jit = jit_object;
    return &fake_web;
}

qvwebCLASS *provide_none()
{
    provider_calls++;
    return nullptr;
}

struct WebForwarders : testing::Test {
    // Runs after each test of the fixture, so a provider installed by one test is not left for the
    // next.
    void TearDown() override { set_web_object_provider(nullptr); }
};

TEST_F(WebForwarders, WithoutAModuleEverythingFails)
{
    set_web_object_provider(provide_none);
    int img[4] = {};
    EXPECT_EQ(QV_htmlLoad("a.htm", nullptr, nullptr, nullptr, nullptr, nullptr, 0, HTML_DIALOG, 0, nullptr), nullptr);
    EXPECT_EQ(QV_htmlFree(&page_object_tag), 0);
    EXPECT_EQ(QV_jsRun(nullptr, L"1", 1, nullptr, nullptr), 0);
    EXPECT_EQ(QV_jsRunf(nullptr, L"%d", 1), 0);
    EXPECT_EQ(QV_ImageCreate(img, 1, 1, 32), 0);
    EXPECT_EQ(QV_ImageLoad(img, "x", 1), 0);
    EXPECT_EQ(QV_ImageFree(img), 0);
}

TEST_F(WebForwarders, PageObjectCalls)
{
    set_web_object_provider(provide_fake);
    // A free before any load does not load the module.
    provider_calls = 0;
    seen = Seen();
    EXPECT_EQ(QV_htmlFree(&page_object_tag), 0);
    EXPECT_EQ(provider_calls, 0);
    EXPECT_EQ(seen.calls, 0);

    int a, b, c, d, e;
    void *page = QV_htmlLoad("p.htm", "post", &a, &b, &c, &d, 5, HTML_EXE, 1, &e);
    EXPECT_EQ(provider_calls, 1);
    EXPECT_EQ(page, &page_object_tag);
    EXPECT_EQ(seen.self, (void *)html_object);
    EXPECT_EQ(seen.text, "p.htm");
    EXPECT_EQ(std::string((const char *)seen.ptrs[0]), "post");
    EXPECT_EQ(seen.ptrs[1], &a);
    EXPECT_EQ(seen.ptrs[2], &b);
    EXPECT_EQ(seen.ptrs[3], &c);
    EXPECT_EQ(seen.ptrs[4], &d);
    EXPECT_EQ(seen.ptrs[5], &e);
    EXPECT_EQ(seen.ints[0], 5);
    EXPECT_EQ(seen.ints[1], HTML_EXE);
    EXPECT_EQ(seen.ints[2], 1);

    // The 42 comes from html_free, so this time the page did reach the module, and the unchanged
    // count shows that the object table was not requested again.
    EXPECT_EQ(QV_htmlFree(page), 42);
    EXPECT_EQ(provider_calls, 1);
    EXPECT_EQ(seen.ptrs[0], page);
}

TEST_F(WebForwarders, DrawingObjectCalls)
{
    set_web_object_provider(provide_fake);
    int img[4] = {};
    EXPECT_EQ(QV_ImageCreate(img, 640, 480, 24), 7);
    EXPECT_EQ(seen.self, (void *)draw_object);
    EXPECT_EQ(seen.ptrs[0], img);
    EXPECT_EQ(seen.ints[0], 640);
    EXPECT_EQ(seen.ints[1], 480);
    EXPECT_EQ(seen.ints[2], 24);
    static const char png[] = "png";
    EXPECT_EQ(QV_ImageLoad(img, png, 3), 9);
    EXPECT_EQ(seen.ptrs[1], (void *)png);
    EXPECT_EQ(seen.ints[0], 3);
    EXPECT_EQ(QV_ImageFree(img), 8);
    EXPECT_EQ(seen.ptrs[0], img);
}

TEST_F(WebForwarders, ScriptObjectCalls)
{
    set_web_object_provider(provide_fake);
    wchar_t *out = nullptr;
    double value = 0;
    EXPECT_EQ(QV_jsRun(&page_object_tag, L"abc", 3, &out, &value), 0x123456789LL);
    EXPECT_EQ(seen.self, (void *)jit_object);
    EXPECT_EQ(seen.ptrs[0], &page_object_tag);
    EXPECT_EQ(seen.ptrs[1], &out);
    EXPECT_EQ(seen.ptrs[2], &value);
    EXPECT_EQ(seen.ptrs[3], nullptr);
    EXPECT_EQ(seen.wide, L"abc");
    EXPECT_EQ(seen.ints[1], JS_IS_runjs);

    // Here %s takes a wide string; the result f(12,'xy'); is 11 units long, which is the length
    // expected below.
    EXPECT_EQ(QV_jsRunf(&page_object_tag, L"f(%d,'%s');", 12, L"xy"), 0x123456789LL);
    EXPECT_EQ(seen.wide, L"f(12,'xy');");
    EXPECT_EQ(seen.ints[0], 11);
    EXPECT_EQ(seen.ptrs[1], nullptr);
    EXPECT_EQ(seen.ptrs[2], nullptr);
    EXPECT_EQ(seen.ints[1], JS_IS_runjs);

    // A text longer than the buffer is cut to it.
    std::wstring big(20000, L'q');
    QV_jsRunf(nullptr, L"%s", big.c_str());
    // One unit of the buffer goes to the terminating zero, and the length passed on is that of the
    // cut text, not 20,000.
    EXPECT_EQ(seen.ints[0], JSRUNF_BUFFER_UNITS - 1);
    EXPECT_EQ(seen.wide, big.substr(0, JSRUNF_BUFFER_UNITS - 1));
}

}  // namespace
