// The web module "src\qvweb.cpp" as far as the library uses it now: the
// object it stores, its message-box slot, the requests it does not handle,
// the member objects, and the any-key slot without a console.
#include "module_fixture.h"
#include <stdlib.h>
#include <string.h>
#include <vector>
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
    read_webfile_slot read = (read_webfile_slot)slot(web, QVWEB_SLOT_read_Webfile);
    EXPECT_EQ(read(web, "http://qv-missing-host.invalid/a.htm", &buf), 0);
    EXPECT_EQ(buf, nullptr);
    ((free_mem_slot)slot(web, QVWEB_SLOT_free_memWeb))(web, NULL);
    EXPECT_EQ(box.calls, 0);
}

// VM code handed to slot 0 directly: arithmetic, a fused compare and branch,
// a VM call; what the runner cannot run ends with -1 and a line in "y.err".
TEST_F(WebModule, VmSlotRunsCodeAndRefusesWhatItCannot)
{
    ASSERT_TRUE(load_web());
    run_vm_slot run = (run_vm_slot)slot(web, QVWEB_SLOT_run_vm_function);
    // substk 0 at 0; the cases follow it.
    const unsigned char substk[] = {0x00, 0, 0, 0, 0, 0x00};
    struct Case {
        std::vector<unsigned char> code;
        int result, eax;
        const char *errLine;
    } cases[] = {
        // ipush 7, ipush 5, isub, ret4
        {{0x20, 7, 0, 0, 0, 0x20, 0x20, 5, 0, 0, 0, 0x20, 0x1C, 0x26}, 0, 2, NULL},
        // ipush 3, ipush 4, icmplt, je +13 (over ipush 1, ret4), ipush 1, ret4, ipush 2, ret4
        {{0x20, 3, 0, 0, 0, 0x20, 0x20, 4, 0, 0, 0, 0x20, 0x51, 0x4E, 12, 0, 0, 0, 0x4E,
          0x20, 1, 0, 0, 0, 0x20, 0x26, 0x20, 2, 0, 0, 0, 0x20, 0x26},
         0, 2, NULL},
        // constcall of the function at 26 (substk 0, ipush 9, ret4), pusheax, ret4
        {{0x24, 26, 0, 0, 0x80, 0, 0x04, 0x24, 0x80, 0x26, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0x00, 0, 0, 0, 0, 0x00, 0x20, 9, 0, 0, 0, 0x20, 0x26},
         0, 9, NULL},
        {{0x91}, -1, 0, "VM code at 6: unknown opcode 145"},
        {{0x73, 0, 0, 0, 0, 1, 0, 0, 0, 0x90}, -1, 0, "VM code at 6: an asm block is not run in VM code"},
        // ipush 0, stkcall: a null function pointer
        {{0x20, 0, 0, 0, 0, 0x20, 0x23, 0, 0x04, 0x23, 0x26}, -1, 0, "VM code at 12: call of the function address 0"},
        // constcall of position 7, inside the ipush that follows
        {{0x24, 7, 0, 0, 0x80, 0, 0x04, 0x24, 0x26}, -1, 0, "starts no function: 7"},
        // a second frame larger than the stack
        {{0x00, 0, 0, 1, 0, 0x00, 0x27}, -1, 0, "VM code at 6: stack overflow, frame of 65536"},
        // a native row that does not exist
        {{0x24, 0xF0, 0xD8 + 0x26, 0xFF, 0x8E, 0, 0x04, 0x24, 0x26}, -1, 0, "native function not found"},
    };
    std::vector<unsigned char> stack(1 << 16);
    for (const Case &c : cases) {
        std::vector<unsigned char> code(substk, substk + sizeof substk);
        code.insert(code.end(), c.code.begin(), c.code.end());
        DeleteFileA((folder + "y.err").c_str());
        QV_STATE_DATA st = {};
        st.runTest.exeCodeptr = code.data();
        st.stacksize = (int)stack.size() - 64;
        EXPECT_EQ(run(web, 0, stack.data() + stack.size(), &st), c.result) << c.code.size();
        if (c.result == 0)
            EXPECT_EQ(st.qv_eax, c.eax) << c.code.size();
        std::string err = read_whole_file(folder + "y.err");
        if (c.errLine)
            EXPECT_NE(err.find(c.errLine), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

// The page, drawing and script objects in words 1, 4 and 7: pages other
// than script pages and pictures are not made (script pages and the script
// object: script_engine_test.cpp).
TEST_F(WebModule, MemberObjectsMakeNoPagesOrPictures)
{
    ASSERT_TRUE(load_web());
    qvhtmlCLASS *html = (qvhtmlCLASS *)web->html;
    qvdrawCLASS *draw = (qvdrawCLASS *)web->draw;
    void *jit = web->jit;
    ASSERT_NE(html, nullptr);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(jit, nullptr);
    qvhtml_load_fn load = (qvhtml_load_fn)html->vtable[QVHTML_SLOT_htmlLoad];
    EXPECT_EQ(load(html, "start.htm", NULL, NULL, NULL, NULL, NULL, 0, HTML_DIALOG, 0, NULL), nullptr);
    EXPECT_EQ(load(html, NULL, NULL, NULL, NULL, NULL, NULL, 0, HTML_EXE, 0, NULL), nullptr);
    EXPECT_EQ(((qvhtml_free_fn)html->vtable[QVHTML_SLOT_htmlFree])(html, NULL), 0);
    int notAPage = 0;
    EXPECT_EQ(((qvhtml_free_fn)html->vtable[QVHTML_SLOT_htmlFree])(html, &notAPage), 0);

    // The drawing object is the image module's (picture_module_test.cpp).
    int image[8] = {};
    EXPECT_EQ(((image_create_slot)draw->vtable[QVDRAW_SLOT_ImageCreate])(draw, image, 4, 4, 32), 1);
    EXPECT_NE(image[1], 0) << "pixels";
    EXPECT_EQ(((image_load_slot)draw->vtable[QVDRAW_SLOT_ImageLoad])(draw, image, "x", 1), 0);
    EXPECT_EQ(((image_free_slot)draw->vtable[QVDRAW_SLOT_ImageFree])(draw, image), 1);
    unsigned char icons[16] = {};
    qvdraw_set_icon_buffer_fn icon = (qvdraw_set_icon_buffer_fn)draw->vtable[QVDRAW_SLOT_set_icon_buffer];
    EXPECT_EQ(icon(draw, icons, "a.ico", "b.ico", "c.ico"), 0);
    // Without picture names the icons in the area stay.
    icons[3] = 7;
    EXPECT_GT(icon(draw, icons, NULL, NULL, NULL), 0);
    EXPECT_EQ(icons[3], 7);

    js_run_slot js = (js_run_slot)slot(jit, QVJIT_SLOT_jsRun);
    EXPECT_EQ(js(jit, NULL, L"1+1", 3, NULL, NULL, NULL, JS_IS_runjs), 2);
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
