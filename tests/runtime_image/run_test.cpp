// Loading and running hand-built images: relocations, native references,
// entry arguments, the three kinds of state argument, exit and clean-up
// functions, the exit-prompt state, the call thunk, and malformed images.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <functional>
#include <string>
#include "image_fixture.h"
#include "qvapi.h"
#include "runtime/image_format.h"
#include "runtime/native_binding.h"
#include "runtime/runner.h"
#include "support/system_hooks.h"
#include "test_env.h"

namespace {

// One letter per call, in call order: a program finished inside the run gives "EX", and one
// released later with a clean-up function gives "ECX".
std::string run_log;
void log_entry() { run_log += 'E'; }
void log_exit() { run_log += 'X'; }
void log_cleanup() { run_log += 'C'; }

// Row numbers in the native function table. An image word refers to a row as NATIVE plus its
// number, whereas native_call_target takes QV_INNER_BASE plus the number, without the top bit.
const int STRLEN_ROW = 448;
const int CHECK_EXEHEAD_ROW = 84;
const uint32_t NATIVE = 0x80000000u | QV_INNER_BASE;

// Entry at 0: log_entry, then return entry_result. Exit function at 0x20.
ImageLayout logging_program(uint32_t entry_result)
{
    ImageLayout layout;
    // The entry takes 7 + 5 + 1 = 13 bytes, and the padding up to 0x20 fixes where the exit
    // function starts. With the default retsize of 4 a nonzero entry_result is kept as the address
    // of a clean-up function, so it must be 0 or a real function.
    layout.code = cat({x86_call_abs((void *)log_entry), x86_mov_eax(entry_result), x86_ret()});
    layout.code.resize(0x20, 0xCC);
    layout.code = cat({layout.code, x86_call_abs((void *)log_exit), x86_ret()});
    layout.exitpos = 0x20;
    return layout;
}

// strlen of a relocated string through a call site bound by name, the
// result stored through a relocated address; an absolute slot of a preset
// library row; single and run relocations.
ImageLayout relocating_program()
{
    ImageLayout layout;
    // The lists below depend on these byte positions: the push operand is at 1, the call operand
    // at 6 and the address operand of the store at 14.
    Bytes code = {0x68, 0, 1, 0, 0};            // push 0x100
    code.push_back(0xE8);                       // call strlen
    put32(code, 6, NATIVE + STRLEN_ROW);
    code = cat({code, {0x83, 0xC4, 0x04}, {0xA3, 0x20, 0x01, 0, 0}, {0x31, 0xC0}, x86_ret()});
    layout.code = code;
    // This row is placed at 0x100, so data offset 0x10 is image offset 0x110. The strlen result
    // goes to 0x120, between the run of pointers and the native slot at 0x124.
    Bytes data(0x30, 0);
    memcpy(&data[0], "hello, world", 13);
    put32(data, 0x10, 0x10);
    put32(data, 0x14, 0x20);
    put32(data, 0x18, 0x30);
    put32(data, 0x1C, 0x40);
    put32(data, 0x24, NATIVE + CHECK_EXEHEAD_ROW);
    put32(data, 0x28, 0x104);
    layout.segs = {{0x100, data}};
    // A positive entry is the position of one word; a negative one is a count, followed by the
    // start of a run. So -3, 0x110 relocates 0x110, 0x114 and 0x118 and stops before 0x11C, whose
    // 0x40 must survive.
    layout.relocs = {1, 14, 0x128, -3, 0x110};
    // A positive entry is a call operand, which gets a displacement; a negative one is a slot,
    // here 0x124, which gets the absolute address.
    layout.inners = {6, -0x124};
    // The data row ends at 0x130, so the last 0x10 bytes are covered by no row and must come out
    // as zero.
    layout.codelen = 0x140;
    return layout;
}

uint32_t word_at(const unsigned char *L, int off)
{
    // Copies the bytes because offsets such as 6 are not aligned for a 32-bit read.
    uint32_t v;
    memcpy(&v, L + off, 4);
    return v;
}

// pdat decides how long the program lives: with NULL or -1 it is finished before the call returns,
// while a real block keeps it loaded until the caller passes memCodeptr to QV_cppFree.
int run(const Bytes &image, QV_STATE_DATA *pdat, ptrdiff_t argc = 0, char **argv = NULL, char **envp = NULL)
{
    return QV_RunFunction((char *)image.data(), (int)image.size(), argc, argv, envp, NULL, NULL, NULL, 1, pdat);
}

class ImageRun : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        run_log.clear();
    }
};

TEST_F(ImageRun, RelocatesAndBindsNativeReferences)
{
    Bytes image = build_image(relocating_program());
    QV_STATE_DATA st;
    ASSERT_EQ(run(image, &st), QV_RUN_EXE);
    unsigned char *block = st.runTest.memCodeptr;
    unsigned char *L = st.runTest.exeCodeptr;
    ASSERT_NE(block, nullptr);
    // The program is aligned to 128 bytes inside its allocation and at least 8 bytes precede it.
    // They hold the exit function's position and the clean-up function's address, both 0 here.
    // QV_cppFree takes the start of the allocation, not the load address.
    EXPECT_EQ((uintptr_t)L % 128, 0u);
    EXPECT_EQ(L, program_load_address(block));
    EXPECT_GE(L, block + 8);
    uint32_t base = (uint32_t)(uintptr_t)L;
    EXPECT_EQ(word_at(L, 0x120), 12u) << "strlen through the bound call site";
    void *strlen_addr = (void *)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "strlen");
    // A call displacement counts from the next instruction, at 6 + 4 = 10, so adding base + 10
    // gives back the absolute target.
    EXPECT_EQ(word_at(L, 6) + base + 10, (uint32_t)(uintptr_t)strlen_addr);
    EXPECT_EQ(word_at(L, 0x124), (uint32_t)(uintptr_t)&QV_check_exehead);
    EXPECT_EQ(word_at(L, 0x128), base + 0x104);
    EXPECT_EQ(word_at(L, 0x110), base + 0x10);
    EXPECT_EQ(word_at(L, 0x114), base + 0x20);
    EXPECT_EQ(word_at(L, 0x118), base + 0x30);
    EXPECT_EQ(word_at(L, 0x11C), 0x40u) << "the word after the run is left alone";
    EXPECT_EQ(word_at(L, 0x130), 0u) << "memory no row covers is zero";
    EXPECT_EQ(word_at(block, 0), 0u);
    EXPECT_EQ(word_at(block, 4), 0u);
    QV_cppFree(block);
}

// End to end through a copy of qvapi.dll loaded at run time, as the
// launchers do: a C run-time row bound by name in msvcrt.dll, a preset
// library row and a library row bound by name among the exports.
TEST_F(ImageRun, ThroughTheLibrary)
{
    std::string dll = folder + "qvapi.dll";
    ASSERT_TRUE(CopyFileA(QV_TEST_DIST_DIR "qvapi.dll", dll.c_str(), FALSE));
    HMODULE lib = LoadLibraryA(dll.c_str());
    ASSERT_NE(lib, nullptr);
    typedef int (*run_fn)(char *, int, ptrdiff_t, char **, char **, void *, void *, char *, int, QV_STATE_DATA *);
    typedef void (*free_fn)(void *);
    run_fn run_image = (run_fn)(void *)GetProcAddress(lib, "QV_RunFunction");
    free_fn free_image = (free_fn)(void *)GetProcAddress(lib, "QV_cppFree");
    ASSERT_NE(run_image, nullptr);
    ASSERT_NE(free_image, nullptr);

    const int PATH_ROW = 15;
    ImageLayout layout = relocating_program();
    // Puts a third reference into the free word at image offset 0x100 + 0x2C = 0x12C; the negative
    // entry added next makes it an absolute slot.
    put32(layout.segs[0].second, 0x2C, NATIVE + PATH_ROW);
    layout.inners.push_back(-0x12C);
    Bytes image = build_image(layout);
    QV_STATE_DATA st;
    ASSERT_EQ(run_image((char *)image.data(), (int)image.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, &st), QV_RUN_EXE);
    unsigned char *L = st.runTest.exeCodeptr;
    EXPECT_EQ(word_at(L, 0x120), 12u);
    EXPECT_EQ(word_at(L, 0x124), (uint32_t)(uintptr_t)GetProcAddress(lib, "QV_check_exehead"));
    EXPECT_EQ(word_at(L, 0x12C), (uint32_t)(uintptr_t)GetProcAddress(lib, "QV_path"));
    // The block goes back to the library that allocated it, and this must happen before
    // FreeLibrary unloads the code that releases it.
    free_image(st.runTest.memCodeptr);
    FreeLibrary(lib);
    EXPECT_EQ(GetFileAttributesA((folder + "y.mem").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was missing";
}

// Extended rows that cannot be bound: a function that msvcrt.dll lacks and a
// function of a DLL that does not exist.
FUN_DATA unbound_funs[2] = {{(char *)"qv_image_missing_function", 0, 0}, {(char *)"qv_image_function", 1, 0}};
// The second field of a function row is an index into this table: 0 selects msvcrt.dll, which
// lacks the function, and 1 the DLL that does not exist.
DLL_DATA unbound_dlls[2] = {{(char *)"msvcrt.dll", 0}, {(char *)"qv_image_absent.dll", 0}};

void unbound_table(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *, int)
{
    *pFun = unbound_funs;
    *pFunCount = 2;
    *pDll = unbound_dlls;
    *pDllCount = 2;
}

// The run goes on after the misses, each miss is reported, and both the call
// site and the absolute slot reach the row's trap; calling it ends the run
// with a failure code (in a child process).
TEST_F(ImageRun, UnboundNativeReferencesReachTraps)
{
    ImageLayout layout;
    layout.code = {0xE8, 0, 0, 0, 0, 0x31, 0xC0, 0xC3};   // call row 928; xor eax, eax; ret
    put32(layout.code, 1, NATIVE + 928);
    Bytes slot(8, 0);
    put32(slot, 0, NATIVE + 929);
    layout.segs = {{0x20, slot}};
    layout.inners = {1, -0x20};
    layout.retsize = 0;
    // Set before the branch because the parent and the child are separate processes and both need
    // rows 928 and 929.
    native_binding_set_table_entry_for_tests(unbound_table);
    if (in_child_run()) {
        printf("child: running\n");
        fflush(stdout);
        run(build_image(layout), (QV_STATE_DATA *)-1);
        printf("child: survived\n");
        fflush(stdout);
        return;
    }
    // A ret in place of the call opcode ends the entry at once, while the operand at 1 is still
    // listed in inners and gets bound. The parent can thus inspect the call site without reaching
    // the trap.
    layout.code[0] = 0xC3;                               // the call is not made here
    QV_STATE_DATA st;
    ASSERT_EQ(run(build_image(layout), &st), QV_RUN_EXE);
    unsigned char *L = st.runTest.exeCodeptr;
    uint32_t site = word_at(L, 1) + (uint32_t)(uintptr_t)L + 5;
    uint32_t abs = word_at(L, 0x20);
    EXPECT_NE(site, 0u);
    EXPECT_NE(abs, 0u);
    EXPECT_NE(site, abs);
    EXPECT_EQ(site, (uint32_t)(uintptr_t)native_call_target(QV_INNER_BASE + 928));
    EXPECT_EQ(abs, (uint32_t)(uintptr_t)native_call_target(QV_INNER_BASE + 929));
    // For an unbound row this lookup gives null where native_call_target gives the trap, so a
    // nonnull call target does not prove that the function exists.
    EXPECT_EQ(QV_get_a_innerfunc(QV_INNER_BASE + 928), nullptr);
    EXPECT_EQ(QV_get_a_innerfunc(QV_INNER_BASE + 929), nullptr);
    QV_cppFree(st.runTest.memCodeptr);
    // The first prompt is answered with OK, which declines: later misses are
    // only logged.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "DU20.93");
    FILE *fp = fopen((folder + "y.mem").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char text[1024] = {0};
    fread(text, 1, sizeof text - 1, fp);
    fclose(fp);
    EXPECT_STREQ(text, "\r\n(msvcrt.dll)   qv_image_missing_function\r\n(msvcrt.dll)   qv_image_missing_function"
                       "\r\n(qv_image_absent.dll)   qv_image_function");
    native_binding_reset_for_tests();

    std::string out;
    EXPECT_EQ(run_current_test_in_child(&out), (DWORD)QV_EXIT_UNBOUND_CALL) << out;
    EXPECT_NE(out.find("child: running"), std::string::npos) << out;
    EXPECT_EQ(out.find("child: survived"), std::string::npos) << out;
}

TEST_F(ImageRun, ImageBehindAStubRuns)
{
    Bytes exe = with_stub(build_image(logging_program(0)), QVW_EXE_LEN);
    EXPECT_EQ(run(exe, (QV_STATE_DATA *)-1), QV_RUN_EXE);
    EXPECT_EQ(run_log, "EX");
}

TEST_F(ImageRun, CompressedBodyRuns)
{
    ImageLayout layout = logging_program(0);
    layout.compress = true;
    EXPECT_EQ(run(build_image(layout), (QV_STATE_DATA *)-1), QV_RUN_EXE);
    EXPECT_EQ(run_log, "EX");
}

TEST_F(ImageRun, EntryArgumentsFillTheirSlots)
{
    ImageLayout layout = logging_program(0);
    // The fill shows which slots were written. A position of 0 means that the argument is not
    // stored, so 0x44 keeps 0xEEEEEEEE although an argv value is passed.
    layout.segs = {{0x40, Bytes(16, 0xEE)}};
    layout.args[0] = 0x40;
    layout.args[1] = 0;   // no slot
    layout.args[2] = 0x48;
    layout.args[3] = 0x4C;
    QV_STATE_DATA st;
    ASSERT_EQ(run(build_image(layout), &st, 3, (char **)0x1111, (char **)0x2222), QV_RUN_EXE);
    unsigned char *L = st.runTest.exeCodeptr;
    EXPECT_EQ(word_at(L, 0x40), 3u);
    EXPECT_EQ(word_at(L, 0x44), 0xEEEEEEEEu);
    EXPECT_EQ(word_at(L, 0x48), 0x2222u);
    EXPECT_EQ(word_at(L, 0x4C), 0xEEEEEEEEu) << "a console entry has three slots";
    QV_cppFree(st.runTest.memCodeptr);

    // With doswinpos 2 the slots take the four window arguments instead of argc, argv and envp, so
    // args[3] is used as well.
    layout.doswinpos = 2;
    layout.args[1] = 0x44;
    Bytes image = build_image(layout);
    ASSERT_EQ(QV_RunFunction((char *)image.data(), (int)image.size(), 0, NULL, NULL, (void *)0xA, (void *)0xB,
                             (char *)0xC, 7, &st),
              QV_RUN_EXE);
    L = st.runTest.exeCodeptr;
    EXPECT_EQ(word_at(L, 0x40), 0xAu);
    EXPECT_EQ(word_at(L, 0x44), 0xBu);
    EXPECT_EQ(word_at(L, 0x48), 0xCu);
    EXPECT_EQ(word_at(L, 0x4C), 7u);
    QV_cppFree(st.runTest.memCodeptr);
}

uintptr_t entry_esp;

TEST_F(ImageRun, EntryRunsOnItsOwnStack)
{
    ImageLayout layout;
    layout.code = {0x89, 0x25};   // mov [entry_esp], esp
    put32(layout.code, 2, (uint32_t)(uintptr_t)&entry_esp);
    layout.code = cat({layout.code, {0x31, 0xC0}, x86_ret()});
    layout.stacksize = 2 << 20;
    ASSERT_EQ(run(build_image(layout), (QV_STATE_DATA *)-1), QV_RUN_EXE);
    // The stack grows down: fs:4 holds its upper end and fs:8 its lower end, so an address at or
    // above the first or below the second lies outside it.
    uintptr_t stackBase, stackLimit;    // the thread's own stack, from the TIB
    __asm__("movl %%fs:4, %0" : "=r"(stackBase));
    __asm__("movl %%fs:8, %0" : "=r"(stackLimit));
    EXPECT_TRUE(entry_esp >= stackBase || entry_esp < stackLimit);
    EXPECT_EQ(entry_esp % 32, 28u) << "the stack top is 32-aligned; the call pushed the return address";
}

TEST_F(ImageRun, WithoutStateBlockTheProgramIsFinished)
{
    ImageLayout layout = logging_program(0);
    EXPECT_EQ(run(build_image(layout), NULL), QV_RUN_EXE);
    EXPECT_EQ(run_log, "EX");
    run_log.clear();
    layout.testflag = QVEXE_TEST_BANNER;  // draws the banner for half a second
    EXPECT_EQ(run(build_image(layout), NULL), QV_RUN_EXE);
    EXPECT_EQ(run_log, "EX");
    run_log.clear();
    EXPECT_EQ(run(build_image(layout), (QV_STATE_DATA *)-1), QV_RUN_EXE);
    EXPECT_EQ(run_log, "EX");
}

TEST_F(ImageRun, CallersBlockKeepsTheProgram)
{
    QV_STATE_DATA st;
    // The nonzero fill proves that the run writes the fields checked below, including those that
    // end up as 0.
    memset(&st, 0xAB, sizeof st);
    ASSERT_EQ(run(build_image(logging_program((uint32_t)(uintptr_t)log_cleanup)), &st), QV_RUN_EXE);
    EXPECT_EQ(run_log, "E");
    EXPECT_EQ(st.ver, 18);
    EXPECT_EQ(st.press_anykey_flag, 0);
    EXPECT_EQ(st.head_stkptr, nullptr);
    EXPECT_EQ(st.qv_ecx, 0);
    EXPECT_EQ(st.longjmp_flag, 0);
    EXPECT_EQ(st.longjmp_oldstkptr, nullptr);
    EXPECT_EQ(st.runTest.dosprompt, 1);
    EXPECT_EQ(st.qv_end, 0x20);
    EXPECT_EQ(st.retsize, 4);
    EXPECT_EQ(st.stacksize, 1 << 20);
    unsigned char *block = st.runTest.memCodeptr;
    ASSERT_NE(block, nullptr);
    // These words tell QV_cppFree what to call: the exit function as an offset from the load
    // address, the clean-up function as an absolute address. The clean-up function runs first,
    // which gives "ECX".
    EXPECT_EQ(word_at(block, 0), 0x20u);
    EXPECT_EQ(word_at(block, 4), (uint32_t)(uintptr_t)log_cleanup);
    QV_cppFree(block);
    EXPECT_EQ(run_log, "ECX");
    QV_cppFree(NULL);
}

TEST_F(ImageRun, ResultIsTheCleanupOnlyWithRetsizeFour)
{
    ImageLayout layout = logging_program((uint32_t)(uintptr_t)log_cleanup);
    // The entry still returns the function's address, but retsize 0 makes the run ignore it, so
    // the release calls just the exit function.
    layout.retsize = 0;
    QV_STATE_DATA st;
    ASSERT_EQ(run(build_image(layout), &st), QV_RUN_EXE);
    EXPECT_EQ(word_at(st.runTest.memCodeptr, 4), 0u);
    QV_cppFree(st.runTest.memCodeptr);
    EXPECT_EQ(run_log, "EX");
    run_log.clear();
    layout = logging_program(0);
    // Position 0 means that there is no exit function; it is where the entry lies. With retsize 4
    // again, the entry's result of 0 likewise means no clean-up function.
    layout.exitpos = 0;
    ASSERT_EQ(run(build_image(layout), &st), QV_RUN_EXE);
    EXPECT_EQ(word_at(st.runTest.memCodeptr, 0), 0u);
    EXPECT_EQ(word_at(st.runTest.memCodeptr, 4), 0u);
    QV_cppFree(st.runTest.memCodeptr);
    EXPECT_EQ(run_log, "E");
}

TEST_F(ImageRun, ExitPromptState)
{
    // The call returns the state from before the change, and -1 asks without changing it: 0 is
    // read, 2 is set and returns 0, the query gives 2, and setting 0 returns that 2.
    EXPECT_EQ(QV_exe_exit_prompt(-1), 0);
    EXPECT_EQ(QV_exe_exit_prompt(2), 0);
    EXPECT_EQ(QV_exe_exit_prompt(-1), 2);
    EXPECT_EQ(QV_exe_exit_prompt(0), 2);

    // After a declined prompt a release calls the clean-up function but
    // skips the exit function; a completed run resets the state.
    QV_STATE_DATA st;
    ASSERT_EQ(run(build_image(logging_program((uint32_t)(uintptr_t)log_cleanup)), &st), QV_RUN_EXE);
    QV_exe_exit_prompt(1);
    QV_cppFree(st.runTest.memCodeptr);
    EXPECT_EQ(run_log, "EC");
    EXPECT_EQ(run(build_image(logging_program(0)), (QV_STATE_DATA *)-1), QV_RUN_EXE);
    EXPECT_EQ(QV_exe_exit_prompt(-1), 0);
}

// Each run re-arms the memory report: the shared run mark is cleared.
TEST_F(ImageRun, RunClearsTheSharedRunMark)
{
    // A last argument of 1 writes the mark and 0 reads it. The ASSERT makes sure that the mark was
    // 2 before the run, since otherwise the final 0 would prove nothing.
    QV_system(QVSYS_qvexe_state, 2, 1);
    ASSERT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 2);
    EXPECT_EQ(run(build_image(logging_program(0)), (QV_STATE_DATA *)-1), QV_RUN_EXE);
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 0);
}

TEST_F(ImageRun, VersionIsCheckedBeforeTheBodyIsTouched)
{
    ImageLayout layout = logging_program(0);
    layout.version = "17";
    Bytes image = build_image(layout);
    // The body is plain but the header now says compressed, so unpacking it before the version
    // check would give QV_RUN_ERR instead of QV_RUN_VERERR.
    image[H_COMPRESS] = 1;      // would not unpack
    QV_STATE_DATA st;
    EXPECT_EQ(run(image, &st), QV_RUN_VERERR);
    EXPECT_EQ(st.ver, 17);
    EXPECT_EQ(st.runTest.memCodeptr, nullptr);
    EXPECT_EQ(run_log, "");
    Bytes junk(300, 'x');
    EXPECT_EQ(run(junk, &st), QV_RUN_ERR);
    EXPECT_EQ(st.ver, 0);
    EXPECT_EQ(QV_RunFunction(NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, 0, NULL), QV_RUN_ERR);
}

// One way to damage an image. layout changes the description before the build, so the builder's
// counts and positions follow it; bytes patches the finished image, for fields the builder fills
// in itself. Either may be null, and one case sets both.
struct Corruption {
    const char *name;
    std::function<void(ImageLayout &)> layout;
    std::function<void(Bytes &)> bytes;
};

TEST_F(ImageRun, MalformedImagesAreRefused)
{
    // Must equal the codelen of relocating_program, because the boundary cases count from it.
    const int CODELEN = 0x140;
    // A segment row is a position and a length of 4 bytes each, so the second row starts at body
    // offset 8 and its length is at ROW1 + 4.
    const size_t ROW1 = body_at(8);
    // Several cases pass a limit by a few bytes: a relocation at 0x13E ends at 0x142, a native
    // site at 0x13D ends at 0x141, and a 12-byte module variable at 0x138 ends at 0x144, while the
    // image ends at 0x140. Huge counts and negative offsets check that the sums do not wrap into
    // the accepted range.
    std::vector<Corruption> cases = {
        {"segment row past codelen", [](ImageLayout &s) { s.codelen = 0x120; }, nullptr},
        {"negative segment length", nullptr, [&](Bytes &b) { put32(b, ROW1 + 4, 0xFFFFFFFF); }},
        {"segment bytes past body", [](ImageLayout &s) { s.codelen = 0x10000; },
         [&](Bytes &b) { put32(b, ROW1 + 4, 0x8000); }},
        {"segment row at a negative offset", nullptr, [&](Bytes &b) { put32(b, ROW1, 0xFFFFFF00); }},
        {"empty code row", nullptr, [](Bytes &b) { put32(b, body_at(4), 0); }},
        {"code row not at offset 0", nullptr, [](Bytes &b) { put32(b, body_at(0), 0x40); }},
        {"exit function past the code", [](ImageLayout &s) { s.exitpos = (int)s.code.size(); }, nullptr},
        {"exit function at a negative offset", [](ImageLayout &s) { s.exitpos = -8; }, nullptr},
        {"no segment rows", nullptr, [](Bytes &b) { put32(b, H_SEGNUM, 0); }},
        {"segment table past body", nullptr, [](Bytes &b) { put32(b, H_SEGNUM, 0x10000000); }},
        {"segment bytes before the table's end", nullptr, [](Bytes &b) { put32(b, H_FUNPOS, 8); }},
        {"funpos past body", nullptr, [](Bytes &b) { put32(b, H_FUNPOS, 0x7FFFFFF0); }},
        {"relocation past codelen", [&](ImageLayout &s) { s.relocs.push_back(CODELEN - 2); }, nullptr},
        {"relocation run past codelen", [](ImageLayout &s) { s.relocs = {-100, 0x110}; }, nullptr},
        {"relocation run of huge count", [](ImageLayout &s) { s.relocs = {-0x7FFFFFFF, 0}; }, nullptr},
        {"relocation run at a negative offset", [](ImageLayout &s) { s.relocs = {-1, -8}; }, nullptr},
        {"relocation run without its start", [](ImageLayout &s) { s.relocs = {1, 14, -3}; }, nullptr},
        {"relocation list past body", nullptr, [](Bytes &b) { put32(b, H_ADDRNUM, 0x1000000); }},
        {"native site past codelen", [&](ImageLayout &s) { s.inners.push_back(CODELEN - 3); }, nullptr},
        {"native slot past codelen", [&](ImageLayout &s) { s.inners.push_back(-CODELEN); }, nullptr},
        {"native word INT_MIN", [](ImageLayout &s) { s.inners.push_back(INT32_MIN); }, nullptr},
        {"native value below the table", [](ImageLayout &s) { put32(s.segs[0].second, 0x24, 0x80001234); },
         nullptr},
        {"native value above the positions", [](ImageLayout &s) { put32(s.segs[0].second, 0x24, 0x8F000000); },
         nullptr},
        {"native list past body", nullptr, [](Bytes &b) { put32(b, H_INNERPOS, 0x7FFFFFF0); }},
        {"load record past body", [](ImageLayout &s) { s.loads = {{0x00100000, 0x130, {1, 2, 3, 4}}}; },
         nullptr},
        {"module variable past codelen",
         [&](ImageLayout &s) { s.loads = {{0x80000000, (uint32_t)CODELEN - 8, {'m', 0}}}; }, nullptr},
        {"module name not terminated", [](ImageLayout &s) { s.loads = {{0x80000000, 0x130, {'a', 'b'}}}; },
         nullptr},
        {"load list without its end", nullptr,
         [](Bytes &b) { put32(b, H_LDPOS, get32(b, H_SRCLEN) - 2); }},
        {"entry arguments past body", nullptr,
         [](Bytes &b) { put32(b, H_ARGPOS, get32(b, H_SRCLEN) - 8); }},
        {"entry argument slot past codelen", [&](ImageLayout &s) { s.args[2] = CODELEN - 2; }, nullptr},
        {"negative codelen", nullptr, [](Bytes &b) { put32(b, H_CODELEN, 0xFFFFFFF8); }},
        {"zero stack size", [](ImageLayout &s) { s.stacksize = 0; }, nullptr},
        {"negative stack size", [](ImageLayout &s) { s.stacksize = -4096; }, nullptr},
        {"corrupt compressed body", nullptr, [](Bytes &b) { b[H_COMPRESS] = 1; }},
        {"body past the buffer", nullptr, [](Bytes &b) { put32(b, H_SRCLEN, (uint32_t)b.size()); }},
        {"body inside the header", nullptr, [](Bytes &b) { put32(b, H_SRCPOS, 0); }},
    };
    for (auto &c : cases) {
        ImageLayout layout = relocating_program();
        // The added call is 7 bytes long and moves the old code, so positions in it move too:
        // relocations 1 and 14 become 8 and 21, and the call site 6 becomes 13. Positions in the
        // data row at 0x100 stay.
        layout.code = cat({x86_call_abs((void *)log_entry), layout.code});
        for (int &r : layout.relocs)
            if (r == 1 || r == 14)
                r += 7;
        layout.inners[0] += 7;
        if (c.layout)
            c.layout(layout);
        Bytes image = build_image(layout);
        if (c.bytes)
            c.bytes(image);
        run_log.clear();
        // The block is not initialised, so the refused run itself must set memCodeptr to null. The
        // empty log shows that the refusal came before the entry was called.
        QV_STATE_DATA st;
        EXPECT_EQ(run(image, &st), QV_RUN_ERR) << c.name;
        EXPECT_EQ(st.runTest.memCodeptr, nullptr) << c.name;
        EXPECT_EQ(run_log, "") << c.name;
    }
    // The unchanged program is sound, and nothing was reported on the way.
    ImageLayout layout = relocating_program();
    // The cases would prove nothing if the base program were refused too. The absent y.mem also
    // shows that the bad native values were rejected, not reported as unbound functions.
    EXPECT_EQ(run(build_image(layout), (QV_STATE_DATA *)-1), QV_RUN_EXE);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(GetFileAttributesA((folder + "y.mem").c_str()), INVALID_FILE_ATTRIBUTES);
}

int __cdecl weigh(int a, int b, int c, int d)
{
    entry_esp = (uintptr_t)__builtin_frame_address(0);
    // The decimal digits expose the argument order: 1, 2, 3, 4 gives 1234, and swapped arguments
    // would give another number.
    return a * 1000 + b * 100 + c * 10 + d;
}

TEST(ImageThunk, BytesAndCall)
{
    unsigned char code[64];
    memset(code, 0xCC, sizeof code);
    // The values surround the limits of a signed byte: -128 and 127 fit the two-byte push 6A,
    // while -129 and 128 need the five-byte push 68.
    ptrdiff_t args[5] = {1, -129, -128, 127, 128};
    QV_gen_html_func_code((unsigned char *)0x11223344, code, args, 5, (unsigned char *)0x1000003F);
    // The thunk saves ebp, loads esp, pushes the arguments from last to first, calls through eax
    // and restores esp from ebp, which also drops the arguments. The stack top 0x1000003F is
    // rounded down to a multiple of 32, giving 0x10000020.
    Bytes expected = {0x55, 0x8B, 0xEC, 0xBC, 0x20, 0x00, 0x00, 0x10, 0x68, 0x80, 0x00, 0x00, 0x00, 0x6A, 0x7F,
                      0x6A, 0x80, 0x68, 0x7F, 0xFF, 0xFF, 0xFF, 0x6A, 0x01, 0xB8, 0x44, 0x33, 0x22, 0x11,
                      0xFF, 0xD0, 0x8B, 0xE5, 0x5D, 0xC3};
    EXPECT_EQ(Bytes(code, code + expected.size()), expected);
    EXPECT_EQ(code[expected.size()], 0xCC);

    // 0x1F rounds down to 0, which counts as no stack: the load of esp is left out and the call
    // stays on the caller's stack.
    QV_gen_html_func_code((unsigned char *)0x11223344, code, NULL, 0, (unsigned char *)0x1F);
    Bytes bare = {0x55, 0x8B, 0xEC, 0xB8, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xD0, 0x8B, 0xE5, 0x5D, 0xC3};
    EXPECT_EQ(Bytes(code, code + bare.size()), bare);

    // The thunk calls its target with the arguments on the given stack.
    const int STACK = 65536;
    unsigned char *block = (unsigned char *)malloc(STACK);
    // Code and stack share the block: the thunk, 27 bytes for four small arguments, sits in the 64
    // executable bytes at the start, and the stack grows down towards it from the far end.
    QV_makeMemRun(block, 64);
    ptrdiff_t four[4] = {1, 2, 3, 4};
    QV_gen_html_func_code((unsigned char *)(void *)weigh, block, four, 4, block + STACK);
    EXPECT_EQ(((int (*)(void))(void *)block)(), 1234);
    EXPECT_GT(entry_esp, (uintptr_t)block + 64);
    EXPECT_LT(entry_esp, (uintptr_t)block + STACK);
    QV_makeMemRun(NULL, 64);
    free(block);
}

} // namespace

namespace {

// The loader as run-time modules call it (native row 78): in-memory segment
// and load-list rows, positions checked against m_codelen.
TEST(ImageLoader, InMemoryRowsAndTheirChecks)
{
    unsigned char code[4] = {0x31, 0xC0, 0xC3, 0x90};
    unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    QVEXE_SEGROW rows[2] = {{0, 4}, {0x20, 8}};
    int relocs[1] = {0x20};
    char name[] = "mod.cpp";
    // A blob goes into the third word of its variable, so the record at 0x34 fills 0x3C, and the
    // import row would have filled 0x38. Length 8 is "mod.cpp" with its terminator.
    QVEXE_LOADROW loads[2] = {{QV_CPPLD_c0000000, 0x30, NULL}, {QV_CPPLD_80000000 | 8, 0x34, name}};
    int args[4] = {0x40, 0, 0, 0};
    QV_STATE_DATA st;
    memset(&st, 0, sizeof st);
    st.runTest.dosprompt = 1;
    st.longjmp_flag = 9;
    ASSERT_EQ(QV_run_set_code_ptr(0x50, 4, code, (BINPOS *)&rows[1], 1, data, relocs, 1, NULL, 0,
                                  (char *)loads, 2, args, 3, NULL, NULL, NULL, NULL, NULL, 0, &st),
              4);
    unsigned char *L = st.runTest.exeCodeptr;
    EXPECT_EQ(memcmp(L, code, 4), 0);
    EXPECT_EQ(word_at(L, 0x20), 0x04030201u + (uint32_t)(uintptr_t)L);
    EXPECT_EQ(word_at(L, 0x40), 3u);
    EXPECT_EQ(word_at(L, 0x38), 0u) << "the DLL-import row at 0x30 hangs nothing";
    unsigned char *blob = (unsigned char *)(uintptr_t)word_at(L, 0x3C);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(word_at(blob, 0), QV_CPPLD_80000000 | 8);
    EXPECT_STREQ((char *)blob + 4, "mod.cpp");
    EXPECT_EQ(st.longjmp_flag, 0);
    // The blob is an allocation of its own and its address was read from the program's memory; the
    // two are freed separately.
    free(blob);
    free(st.runTest.memCodeptr);

    // Each case changes one value of a set that fits. A position is checked together with the size
    // of what lies there: 0x4C + 8 and 0x48 + 12 give 0x54, 0x4D + 4 gives 0x51 and 0x4E + 4 gives
    // 0x52, which are past 0x50.
    struct Case {
        const char *name;
        int codelen, funcLen;
        QVEXE_SEGROW row;
        int reloc;
        unsigned varpos;
        int arg;
    } cases[] = {
        {"code longer than the image", 0x50, 0x51, {0x20, 8}, 0x20, 0x34, 0x40},
        {"no code", 0x50, 0, {0x20, 8}, 0x20, 0x34, 0x40},
        {"segment past the image", 0x50, 4, {0x4C, 8}, 0x20, 0x34, 0x40},
        {"relocation past the image", 0x50, 4, {0x20, 8}, 0x4D, 0x34, 0x40},
        {"module variable past the image", 0x50, 4, {0x20, 8}, 0x20, 0x48, 0x40},
        {"entry slot past the image", 0x50, 4, {0x20, 8}, 0x20, 0x34, 0x4E},
        {"negative image size", -16, 4, {0x20, 8}, 0x20, 0x34, 0x40},
    };
    for (auto &c : cases) {
        QVEXE_SEGROW row = c.row;
        int reloc = c.reloc;
        QVEXE_LOADROW load = {QV_CPPLD_80000000 | 8, c.varpos, name};
        int slots[4] = {c.arg, 0, 0, 0};
        memset(&st, 0, sizeof st);
        st.runTest.dosprompt = 1;
        // The refusal must come before the code is copied, since one case claims 0x51 bytes while
        // the array holds 4. Result 0 with a null memCodeptr leaves the caller nothing to free.
        EXPECT_EQ(QV_run_set_code_ptr(c.codelen, c.funcLen, code, (BINPOS *)&row, 1, data, &reloc, 1, NULL, 0,
                                      (char *)&load, 1, slots, 3, NULL, NULL, NULL, NULL, NULL, 0, &st),
                  0)
            << c.name;
        EXPECT_EQ(st.runTest.memCodeptr, nullptr) << c.name;
    }
}

} // namespace
