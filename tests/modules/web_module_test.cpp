// The web module "src\qvweb.cpp" as far as the library uses it now: the
// object it stores, its message-box slot, the requests it does not handle,
// the member objects, and the any-key slot without a console.
#include "module_fixture.h"
#include <stdlib.h>
#include <string.h>
#include "runtime/module_interfaces.h"
#include "runtime/native_binding.h"
#include "runtime/web_module.h"
#include "runtime/exe_maker.h"

namespace {

struct BoxCall {
    int calls = 0;
    HWND owner = NULL;
    std::string text, caption;
    UINT type = 0;
};
BoxCall box;

int WINAPI fake_message_box(HWND owner, const char *text, const char *caption, UINT type)
{
    box.calls++;
    box.owner = owner;
    box.text = text ? text : "(null)";
    box.caption = caption ? caption : "(null)";
    box.type = type;
    return IDOK;
}

typedef int(__stdcall *message_box_slot)(void *, void *, const char *, const char *, unsigned, int);
typedef int(__stdcall *cpp_run_slot)(void *, const char *, int, int, void *);
typedef int(__stdcall *run_vm_slot)(void *, int, unsigned char *, QV_STATE_DATA *);
typedef int(__stdcall *read_webfile_slot)(void *, const char *, char **);
typedef void(__stdcall *free_mem_slot)(void *, char *);
typedef void(__stdcall *anykey_slot)(void *);
typedef long long(__stdcall *js_run_slot)(void *, void *, const wchar_t *, int, wchar_t **, double *, void *, int);
typedef int(__stdcall *image_create_slot)(void *, void *, int, int, int);
typedef int(__stdcall *image_free_slot)(void *, void *);
typedef int(__stdcall *image_load_slot)(void *, void *, const void *, int);

void *slot(void *object, int n)
{
    return (*(void ***)object)[n];
}

class WebModule : public ModuleTest {
protected:
    KeptModule web_module;
    qvwebCLASS *web = nullptr;

    void SetUp() override
    {
        ModuleTest::SetUp();
        box = BoxCall();
    }
    void TearDown() override
    {
        free_kept_module(&web_module);
        ModuleTest::TearDown();
    }
    // Loads the web module with the extended row of MessageBoxA bound to the
    // recording box.
    bool load_web()
    {
        if (!load_function_table())
            return false;
        int row = extended_row("MessageBoxA");
        if (row < 0) {
            ADD_FAILURE() << "no extended row MessageBoxA";
            return false;
        }
        table.funs[row].func = (void *)fake_message_box;
        if (!load_kept_module(folder + "src\\qvweb.cpp", &web_module))
            return false;
        web = (qvwebCLASS *)web_module.word;
        return web != nullptr;
    }
};

TEST_F(WebModule, MessageBoxSlotReachesMessageBoxA)
{
    ASSERT_TRUE(load_web());
    message_box_slot show = (message_box_slot)slot(web, QVWEB_SLOT_MessageBoxA);
    EXPECT_EQ(show(web, NULL, "missing.c", "File Not Found!", MB_OK | MB_ICONERROR, 0), IDOK);
    EXPECT_EQ(box.calls, 1);
    EXPECT_EQ(box.text, "missing.c");
    EXPECT_EQ(box.caption, "File Not Found!");
    EXPECT_EQ(box.type, (UINT)(MB_OK | MB_ICONERROR));
    EXPECT_EQ(box.owner, GetActiveWindow());
}

TEST_F(WebModule, RequestsItDoesNotHandleFailCleanly)
{
    ASSERT_TRUE(load_web());
    cpp_run_slot run = (cpp_run_slot)slot(web, QVWEB_SLOT_cpp_run);
    const char *const names[] = {"start.js", "tool.exe", "prog.c", ""};
    char *argv[] = {(char *)"x", NULL};
    for (const char *name : names)
        EXPECT_EQ(run(web, name, (int)strlen(name), 1, argv), -1) << name;

    QV_STATE_DATA st = {};
    unsigned char stack[64];
    EXPECT_EQ(((run_vm_slot)slot(web, QVWEB_SLOT_run_vm_function))(web, 0, stack + 64, &st), -1);

    char *buf = (char *)1;
    EXPECT_EQ(((read_webfile_slot)slot(web, QVWEB_SLOT_read_Webfile))(web, "http://host/a.htm", &buf), 0);
    EXPECT_EQ(buf, nullptr);
    ((free_mem_slot)slot(web, QVWEB_SLOT_free_memWeb))(web, NULL);
    EXPECT_EQ(box.calls, 0);
}

// The page, drawing and script objects in words 1, 4 and 7.
TEST_F(WebModule, MemberObjectsMakeNothing)
{
    ASSERT_TRUE(load_web());
    qvhtmlCLASS *html = (qvhtmlCLASS *)web->html;
    qvdrawCLASS *draw = (qvdrawCLASS *)web->draw;
    void *jit = web->jit;
    ASSERT_NE(html, nullptr);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(jit, nullptr);
    qvhtml_load_fn load = (qvhtml_load_fn)html->vtable[QVHTML_SLOT_htmlLoad];
    EXPECT_EQ(load(html, "start.htm", NULL, NULL, NULL, NULL, NULL, 0, HTML_EXE, 0, NULL), nullptr);
    EXPECT_EQ(((qvhtml_free_fn)html->vtable[QVHTML_SLOT_htmlFree])(html, NULL), 0);

    // The drawing object is the image module's (picture_module_test.cpp).
    int image[8] = {};
    EXPECT_EQ(((image_create_slot)draw->vtable[QVDRAW_SLOT_ImageCreate])(draw, image, 4, 4, 32), 1);
    EXPECT_NE(image[1], 0) << "pixels";
    EXPECT_EQ(((image_load_slot)draw->vtable[QVDRAW_SLOT_ImageLoad])(draw, image, "x", 1), 0);
    EXPECT_EQ(((image_free_slot)draw->vtable[QVDRAW_SLOT_ImageFree])(draw, image), 1);
    unsigned char icons[16] = {};
    qvdraw_set_icon_buffer_fn icon = (qvdraw_set_icon_buffer_fn)draw->vtable[QVDRAW_SLOT_set_icon_buffer];
    EXPECT_EQ(icon(draw, icons, "a.ico", "b.ico", "c.ico"), 0);

    js_run_slot js = (js_run_slot)slot(jit, QVJIT_SLOT_jsRun);
    EXPECT_EQ(js(jit, NULL, L"1+1", 3, NULL, NULL, NULL, JS_IS_runjs), -1);
}

// Loaded by the library's own QV_cppLoad, as QV_web loads it: the object
// word is filled, and the release runs no clean-up of the module's.
TEST_F(WebModule, LibraryLoadFillsTheObjectWord)
{
    ASSERT_TRUE(load_function_table());
    CProgram program;
    std::string path = folder + "src\\qvweb.cpp";
    ASSERT_TRUE(compile_c_program(read_whole_file(path), path.c_str(), &program)) << program.diagnostics;
    void *object = (void *)1;
    void *handle = QV_cppLoad((const char *)program.image.data(), (int)program.image.size(), &object, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object, (void *)1);
    EXPECT_EQ(((int *)handle)[1], 0) << "the entry returned a clean-up function";
    EXPECT_EQ(((cpp_run_slot)slot(object, QVWEB_SLOT_cpp_run))(object, "start.js", 8, 0, NULL), -1);
    QV_cppFree(handle);
}

// QV_web compiles and loads the module by name and keeps it; a failing
// QV_cppRun shows its box through the module's message-box slot.
TEST_F(WebModule, QvWebLoadsTheModuleForTheBoxesOfQvCppRun)
{
    ASSERT_TRUE(load_function_table());
    int row = extended_row("MessageBoxA");
    ASSERT_GE(row, 0);
    table.funs[row].func = (void *)fake_message_box;
    EXPECT_EQ(QV_cppRun("missing.c"), QV_RUN_NOTFOUND);
    EXPECT_EQ(box.calls, 1);
    EXPECT_EQ(box.text, "missing.c");
    EXPECT_EQ(box.caption, "File Not Found!");
    EXPECT_TRUE(box.type & MB_ICONERROR);
    qvwebCLASS *loaded = QV_web();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(QV_web(), loaded);
    EXPECT_EQ(((cpp_run_slot)slot(loaded, QVWEB_SLOT_cpp_run))(loaded, "start.js", 8, 0, NULL), -1);
    web_module_release();
}

// In a child whose standard input is a pipe (no console) the any-key slot
// returns at once.
TEST_F(WebModule, AnyKeyWithoutConsoleReturnsAtOnce)
{
    if (getenv("QV_ANYKEY_CHILD")) {
        ASSERT_TRUE(load_web());
        ((anykey_slot)slot(web, QVWEB_SLOT_generate_anykey_code))(web);
        printf("returned\n");
        return;
    }
    DWORD code = 0;
    PipedRun how;
    how.child_var = "QV_ANYKEY_CHILD";
    std::string input;
    how.input = &input;
    std::string out = run_program_piped(self_command(current_test_name()), &code, how);
    EXPECT_EQ(code, 0u) << out;
    EXPECT_NE(out.find("returned"), std::string::npos) << out;
}

}  // namespace
