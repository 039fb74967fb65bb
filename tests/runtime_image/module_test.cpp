// Load lists and module loads (QV_ExpLoad, QV_ExpFree), QV_cppLoad of
// images and its failures, the exit-function runners, and script and
// VM images without a web module.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "image_fixture.h"
#include "qvapi.h"
#include "runtime/image_format.h"
#include "runtime/module_interfaces.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"
#include "test_env.h"

namespace {

// The callbacks append one letter per call, so a comparison such as "ex" checks both how often the
// module's entry and exit function ran and in which order.
std::string mod_log;
void mod_entry() { mod_log += 'e'; }
void mod_exit() { mod_log += 'x'; }

const int MODULE_VAR = 0x40;   // {object, handle, blob}
const int NAMED_VAR = 0x50;
const int IMPORT_SLOT = 0x60;

// A module: its entry stores entry argument 1 through entry argument 0 (the
// object word), logs, and returns 0; its exit function at 0x30 logs.
Bytes module_image()
{
    // The argument slots lie inside the code row itself. The entry's instructions end at 0x17, the
    // slots are at 0x20 and 0x24 in the padding, and the exit function starts at 0x30, so a longer
    // entry must still end before 0x20.
    ImageLayout layout;
    layout.code = {0xA1, 0x20, 0, 0, 0,     // mov eax, [0x20]   (argument 0)
                 0x8B, 0x0D, 0x24, 0, 0, 0, // mov ecx, [0x24]  (argument 1)
                 0x89, 0x08};              // mov [eax], ecx
    // The callback's address is absolute in this process and needs no relocation. The xor clears
    // eax because, with retsize 4, a nonzero result would be kept as a clean-up function to call
    // on release.
    layout.code = cat({layout.code, x86_call_abs((void *)mod_entry), {0x31, 0xC0}, x86_ret()});
    layout.code.resize(0x30, 0xCC);
    layout.code = cat({layout.code, x86_call_abs((void *)mod_exit), x86_ret()});
    layout.codelen = 0x40;
    // Positions of the two address operands: the first mov has one opcode byte at 0, so its
    // operand is at 1; the second starts at 5 with two opcode bytes, so its operand is at 7.
    layout.relocs = {1, 7};
    layout.args[0] = 0x20;
    layout.args[1] = 0x24;
    layout.exitpos = 0x30;
    layout.retsize = 4;
    return build_image(layout);
}

Bytes name_bytes(const char *name)
{
    return Bytes(name, name + strlen(name) + 1);
}

// A host program whose load list holds the module image, a named module
// and a DLL-import row (which carries no module and is skipped).
Bytes host_image(uint32_t named_flags)
{
    ImageLayout layout;
    layout.code = {0x31, 0xC0, 0xC3};
    // The 0x30 bytes of fill cover 0x40 to 0x6F and so the three variables; a word that the loader
    // leaves alone still reads 0x55555555.
    layout.segs = {{MODULE_VAR, Bytes(0x30, 0x55)}};
    // A word without a length takes the size of its bytes. The import row has flags and no bytes,
    // so its length stays 0, while a named row with the same flags carries length 18.
    layout.loads = {{0, MODULE_VAR, module_image()},
                  {named_flags, NAMED_VAR, name_bytes("absent_module.cpp")},
                  {QV_CPPLD_c0000000, IMPORT_SLOT, {}}};
    layout.retsize = 0;
    return build_image(layout);
}

void **variable(QV_STATE_DATA &st, int pos)
{
    return (void **)(st.runTest.exeCodeptr + pos);
}

// Keeps a host program loaded in the state block, so that a test can inspect and change its
// variables until TearDown releases it. A test that frees the host itself must clear memCodeptr,
// or TearDown would free it a second time.
class ImageModules : public ImageTest {
protected:
    QV_STATE_DATA host;
    void SetUp() override
    {
        ImageTest::SetUp();
        mod_log.clear();
        memset(&host, 0, sizeof host);
    }
    void load_host(uint32_t named_flags)
    {
        // Passing the block keeps the program in memory after its entry returns. A failed ASSERT
        // leaves this helper but not the calling test, which would go on.
        Bytes image = host_image(named_flags);
        ASSERT_EQ(QV_RunFunction((char *)image.data(), (int)image.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, &host),
                  QV_RUN_EXE);
    }
    void TearDown() override
    {
        if (host.runTest.memCodeptr)
            QV_cppFree(host.runTest.memCodeptr);
        ImageTest::TearDown();
    }
};

TEST_F(ImageModules, LoadListHangsBlobsOnModuleVariables)
{
    load_host(QV_CPPLD_80000000);
    void **var = variable(host, MODULE_VAR);
    EXPECT_EQ((uintptr_t)var[0], 0x55555555u) << "the object word is not touched";
    EXPECT_EQ((uintptr_t)var[1], 0x55555555u);
    Bytes module = module_image();
    // A blob is the record's word of flags and length followed by its bytes, which is why the
    // content checks start at blob + 4.
    unsigned char *blob = (unsigned char *)var[2];
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(get32(Bytes(blob, blob + 4), 0), (uint32_t)module.size());
    EXPECT_EQ(Bytes(blob + 4, blob + 4 + module.size()), module);

    void **named = variable(host, NAMED_VAR);
    blob = (unsigned char *)named[2];
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(get32(Bytes(blob, blob + 4), 0), QV_CPPLD_80000000 | 18u);
    EXPECT_STREQ((const char *)blob + 4, "absent_module.cpp");

    void **slot = variable(host, IMPORT_SLOT);
    EXPECT_EQ((uintptr_t)slot[2], 0x55555555u) << "a DLL-import row hangs nothing";
    // The handle words still hold the fill, which would pass for a loaded module. Null marks them
    // as not loaded, so that QV_ExpFree has just the blobs to release.
    named[1] = var[1] = NULL;
    QV_ExpFree(&named[2], &named[1]);
    QV_ExpFree(&var[2], &var[1]);
    EXPECT_EQ(var[2], nullptr) << "a blob never loaded is freed";
    EXPECT_EQ(mod_log, "");
}

TEST_F(ImageModules, EmptyLoadListLeavesVariablesAlone)
{
    ImageLayout layout;
    layout.code = {0x31, 0xC0, 0xC3};
    layout.segs = {{MODULE_VAR, Bytes(12, 0x55)}};
    layout.retsize = 0;
    Bytes image = build_image(layout);
    ASSERT_EQ(QV_RunFunction((char *)image.data(), (int)image.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, &host),
              QV_RUN_EXE);
    void **var = variable(host, MODULE_VAR);
    EXPECT_EQ((uintptr_t)var[2], 0x55555555u);
}

TEST_F(ImageModules, EmbeddedImageLoadsOnceAndFrees)
{
    load_host(QV_CPPLD_80000000);
    void **var = variable(host, MODULE_VAR);
    // The entry must replace this value: the null found after the load shows that the module's
    // code stored through pObj. The null handle is what lets QV_ExpLoad load the module.
    var[0] = (void *)0x77;
    var[1] = NULL;
    QV_ExpLoad(&var[2], &var[1], &var[0]);
    EXPECT_EQ(var[0], nullptr) << "the entry wrote argv (0) through pObj, its first argument";
    ASSERT_NE(var[1], nullptr);
    EXPECT_EQ(var[2], nullptr);
    EXPECT_EQ(mod_log, "e");
    void *handle = var[1];
    // With the handle set, a second load changes nothing; running the entry again would log
    // another "e". The blob was used up by the first load.
    QV_ExpLoad(&var[2], &var[1], &var[0]);
    EXPECT_EQ(var[1], handle);
    EXPECT_EQ(mod_log, "e");
    QV_ExpFree(&var[2], &var[1]);
    EXPECT_EQ(var[1], nullptr);
    EXPECT_EQ(mod_log, "ex");
    QV_ExpFree(&var[2], &var[1]);
    EXPECT_EQ(mod_log, "ex");
}

TEST_F(ImageModules, ExitFunctionSkippedAfterDeclinedPrompt)
{
    load_host(QV_CPPLD_80000000);
    void **var = variable(host, MODULE_VAR);
    var[1] = NULL;
    QV_ExpLoad(&var[2], &var[1], &var[0]);
    ASSERT_NE(var[1], nullptr);
    // Set after the load, because a completed run puts the state back to 0. In state 1 the release
    // skips the exit function, so no "x" is logged.
    QV_exe_exit_prompt(1);
    QV_ExpFree(&var[2], &var[1]);
    EXPECT_EQ(mod_log, "e");
}

TEST_F(ImageModules, NamedModuleThatCannotLoad)
{
    // The flag decides how a failed load is reported: 0x80000000 shows no message box and
    // 0x40000000 shows one. The object word is cleared in both cases.
    struct Case {
        uint32_t flags;
        size_t boxes;
    } cases[] = {{QV_CPPLD_80000000, 0}, {QV_CPPLD_40000000, 1}};
    for (auto &c : cases) {
        boxes.clear();
        load_host(c.flags);
        void **named = variable(host, NAMED_VAR);
        named[0] = (void *)1;
        named[1] = NULL;
        QV_ExpLoad(&named[2], &named[1], &named[0]);
        EXPECT_EQ(named[1], nullptr);
        EXPECT_EQ(named[0], nullptr) << "a failed load clears the object word";
        EXPECT_EQ(named[2], nullptr);
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].text, "absent_module.cpp");
            EXPECT_EQ(boxes[0].caption, "error in this file");
        }
        // The embedded module was not loaded, so its blob has to be released while the host's
        // memory still holds the pointer. Clearing memCodeptr then keeps TearDown from freeing the
        // host again.
        void **var = variable(host, MODULE_VAR);
        var[1] = NULL;
        QV_ExpFree(&var[2], &var[1]);
        QV_cppFree(host.runTest.memCodeptr);
        host.runTest.memCodeptr = NULL;
    }
}

// A failed load whose record asks to end the process ends it with a failure
// code. Runs in a child process.
TEST_F(ImageModules, RequiredModuleEndsTheProcessWithFailure)
{
    // The parent runs this same test again in a child process, where this branch is taken. The
    // text is flushed before the load because a process that ends inside QV_ExpLoad might lose
    // buffered output, and the parent needs it to know how far the child got.
    if (in_child_run()) {
        load_host(QV_CPPLD_c0000000);
        void **named = variable(host, NAMED_VAR);
        named[1] = NULL;
        printf("child: loading\n");
        fflush(stdout);
        QV_ExpLoad(&named[2], &named[1], &named[0]);
        printf("child: survived\n");
        fflush(stdout);
        return;
    }
    std::string text;
    // A test that fails in the child also exits with 1, so the absence of "survived" is needed to
    // show that the load did not return.
    EXPECT_EQ(run_current_test_in_child(&text), 1u);
    EXPECT_NE(text.find("child: loading"), std::string::npos) << text;
    EXPECT_EQ(text.find("child: survived"), std::string::npos) << text;
}

TEST_F(ImageModules, CppLoadOfAnImageBuffer)
{
    Bytes module = module_image();
    void *object = NULL;
    // The 5 is a marker: it arrives in the entry's second slot, is stored through the pointer in
    // the first and comes back in object.
    void *handle = QV_cppLoad((const char *)module.data(), (int)module.size(), &object, 5);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ((uintptr_t)object, 5u) << "the entry gets pObj first and isScript second";
    EXPECT_EQ(mod_log, "e");
    QV_cppFree(handle);
    EXPECT_EQ(mod_log, "ex");
}

// The folder's "qv.ah" holds no snapshot: sources do not compile, and the
// entry points say so without a program.
TEST_F(ImageModules, CppLoadAndCompileWithADamagedSupportFile)
{
    void *object = (void *)1;
    const char source[] = "int main() { return 0; }";
    EXPECT_EQ(QV_cppLoad(source, (int)sizeof source - 1, &object, 0), nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(read_whole_file(folder + "y.err").find("C1085"), std::string::npos);
    object = (void *)1;
    EXPECT_EQ(QV_cppLoad("hello.cpp", 0, &object, 0), nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(QV_cppLoad(NULL, 0, NULL, 0), nullptr);
    // Starts as a junk pointer, so the checks below show that the call replaced it. Even on
    // failure the caller owns the returned string and releases it with free.
    char *text = (char *)1;
    EXPECT_EQ(QV_cppCompile(&text, source, (int)sizeof source - 1, "a.cpp"), 0);
    ASSERT_NE(text, nullptr) << "the diagnostics go to the caller";
    EXPECT_NE(std::string(text).find("C1085"), std::string::npos) << text;
    free(text);
}

TEST_F(ImageModules, ExitFunctionRunners)
{
    Bytes module = module_image();
    void *object = NULL;
    void *handle = QV_cppLoad((const char *)module.data(), (int)module.size(), &object, 0);
    ASSERT_NE(handle, nullptr);
    QV_run_qv_end((unsigned char *)handle, 0x30, 0);
    EXPECT_EQ(mod_log, "ex");

    // The second load adds another "e", and in state 1 the runner adds nothing, giving "exe". The
    // state goes back to 0 so that it cannot influence the calls that follow.
    handle = QV_cppLoad((const char *)module.data(), (int)module.size(), &object, 0);
    QV_exe_exit_prompt(1);
    QV_run_qv_end((unsigned char *)handle, 0x30, 0);
    EXPECT_EQ(mod_log, "exe");
    QV_exe_exit_prompt(0);

    // This runner takes the function's absolute address, not a position such as 0x30 in an image;
    // 0 means that there is no function.
    QV_run_cppLoad_exitFunc((int)(uintptr_t)mod_exit, 0, NULL);
    EXPECT_EQ(mod_log, "exex");
    QV_run_cppLoad_exitFunc(0, 0, NULL);
    QV_run_cppLoad_exitFunc(0x20, 1, NULL);   // VM code needs the web module
    EXPECT_EQ(mod_log, "exex");
}

// Without a web module a script or VM image fails; the worker-thread poll
// ends.
TEST_F(ImageModules, ScriptAndVmImagesWithoutWebModuleFail)
{
    Bytes named = build_script_image("qv.js", "", QVEXE_SCRIPT_NAME);
    Bytes embedded = build_script_image("start.js", "alert(1);", QVEXE_SCRIPT_TEXT);
    Bytes cut = named;
    put32(cut, H_FUNPOS, 2);    // the start name is not terminated
    Bytes hugeStack = named;
    put32(hugeStack, H_STACKSIZE, 0x7FF00000);  // the worker thread cannot start
    EXPECT_EQ(QV_RunFunction((char *)hugeStack.data(), (int)hugeStack.size(), 0, NULL, NULL, NULL, NULL, NULL, 1,
                             (QV_STATE_DATA *)-1),
              QV_RUN_ERR);
    for (QV_STATE_DATA *pdat : {(QV_STATE_DATA *)NULL, (QV_STATE_DATA *)-1}) {
        EXPECT_EQ(QV_RunFunction((char *)named.data(), (int)named.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, pdat),
                  QV_RUN_ERR);
        EXPECT_EQ(QV_RunFunction((char *)embedded.data(), (int)embedded.size(), 0, NULL, NULL, NULL, NULL, NULL, 1,
                                 pdat),
                  QV_RUN_ERR);
        EXPECT_EQ(QV_RunFunction((char *)cut.data(), (int)cut.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, pdat),
                  QV_RUN_ERR);
    }
    ImageLayout vm;
    vm.code = {0x01, 0x02, 0x03};
    vm.vmflag = 1;
    Bytes image = build_image(vm);
    // The block is not initialised, so the null memCodeptr checked below has to be written by the
    // run itself, although it fails.
    QV_STATE_DATA st;
    EXPECT_EQ(QV_RunFunction((char *)image.data(), (int)image.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, &st),
              QV_RUN_ERR);
    EXPECT_EQ(st.runTest.memCodeptr, nullptr);
}

// The calls into the web object that script, VM and any-key steps make: the
// slots, the argument order and the callee-pops convention.
struct WebCalls {
    std::string file;
    const void *object = nullptr;
    int pageType = -1;
    bool othersZero = false;
    void *freed = nullptr;
    int vmPos = -1;
    unsigned char *stackTop = nullptr;
    QV_STATE_DATA *state = nullptr;
    int anykeys = 0;
} web_calls;
char fake_page;

// With __stdcall this function pops its eleven arguments, so a caller that pushed a different
// number would be left with a wrong stack pointer. The recorded values reveal arguments in the
// wrong order.
void *__stdcall fake_html_load(qvhtmlCLASS *, const char *file, const char *post, void *hwnd, void *hookPage,
                               void *hookData, void *object, int state, int pageType, int debug, void *para)
{
    web_calls.file = file ? file : "";
    web_calls.object = object;
    web_calls.pageType = pageType;
    web_calls.othersZero = !post && !hwnd && !hookPage && !hookData && !state && !debug && !para;
    return &fake_page;
}
int __stdcall fake_html_free(qvhtmlCLASS *, void *page)
{
    web_calls.freed = page;
    return 0;
}
int __stdcall fake_run_vm(qvwebCLASS *, int vmPos, unsigned char *stackTop, QV_STATE_DATA *state)
{
    web_calls.vmPos = vmPos;
    web_calls.stackTop = stackTop;
    web_calls.state = state;
    return 7;
}
void __stdcall fake_anykey(qvwebCLASS *)
{
    web_calls.anykeys++;
}

TEST(WebObjectCalls, ScriptVmAndAnykeyUseTheirSlots)
{
    // Slot 0 loads a page and slot 1 frees it; in the web table slot 0 runs VM code and slot 1 is
    // the any-key call. The other 125 entries are null, so a call through one of them would crash.
    void *html_table[2] = {(void *)fake_html_load, (void *)fake_html_free};
    qvhtmlCLASS html = {html_table};
    void *web_table[127] = {(void *)fake_run_vm, (void *)fake_anykey};
    qvwebCLASS web = {web_table, &html, NULL, NULL, NULL, NULL, NULL, NULL};
    const char script[] = "alert(1);";
    EXPECT_TRUE(qvweb_run_script(&web, "start.js", script));
    EXPECT_EQ(web_calls.file, "start.js");
    EXPECT_EQ(web_calls.object, script);
    EXPECT_EQ(web_calls.pageType, HTML_EXE);
    EXPECT_TRUE(web_calls.othersZero);
    EXPECT_EQ(web_calls.freed, &fake_page);

    QV_STATE_DATA st;
    unsigned char top;
    EXPECT_EQ(qvweb_run_vm(&web, 0x20, &top, &st), 7);
    EXPECT_EQ(web_calls.vmPos, 0x20);
    EXPECT_EQ(web_calls.stackTop, &top);
    EXPECT_EQ(web_calls.state, &st);
    qvweb_anykey(&web);
    EXPECT_EQ(web_calls.anykeys, 1);

    // Without an object, or without its page object, nothing is called.
    web.html = NULL;
    EXPECT_FALSE(qvweb_run_script(&web, "start.js", script));
    EXPECT_FALSE(qvweb_run_script(NULL, "start.js", script));
    EXPECT_EQ(qvweb_run_vm(NULL, 0, &top, &st), -1);
    qvweb_anykey(NULL);
    EXPECT_EQ(web_calls.anykeys, 1);
}

} // namespace
