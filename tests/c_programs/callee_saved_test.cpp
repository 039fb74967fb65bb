// Compiled functions keep ebx, esi, edi, ebp and esp for a native caller:
// a program's main hands back a table of its functions (the kept block of
// a test run stays loaded), and each one is called by a thunk that loads
// the four registers with marks and checks them, and esp, on return. The
// functions are cdecl callbacks of the qsort form and use many registers,
// struct copies (rep movs), the allocation functions called by name and by
// new/delete expressions, a constructor taking `...`, 64-bit and
// floating-point code; one hands its comparator to the native qsort.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include "c_program.h"
#include "test_files.h"
#include "runtime/image_format.h"
#include "runtime/runner.h"

extern "C" {
uint32_t cs_code, cs_a, cs_b, cs_ret, cs_esp, cs_esp_after, cs_regs[4];
void cs_call(void);
}

// State in globals: the callee may change every register.
asm(R"(
    .intel_syntax noprefix
    .text
    .globl _cs_call
_cs_call:
    push ebp
    push ebx
    push esi
    push edi
    mov [_cs_esp], esp
    push dword ptr [_cs_b]
    push dword ptr [_cs_a]
    mov ebx, 0x11111111
    mov esi, 0x22222222
    mov edi, 0x33333333
    mov ebp, 0x44444444
    call dword ptr [_cs_code]
    mov [_cs_esp_after], esp
    mov [_cs_ret], eax
    mov [_cs_regs], ebx
    mov [_cs_regs + 4], esi
    mov [_cs_regs + 8], edi
    mov [_cs_regs + 12], ebp
    mov esp, [_cs_esp]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");

namespace {

const char *kSource =
    "#define QVNOH\n"
    "extern \"C\" void qsort(void *, unsigned, unsigned, int (*)(const void *, const void *));\n"
    "inline void *operator new(unsigned, void *where) { return where; }\n"
    "inline void operator delete(void *, void *) {}\n"
    "inline void operator delete[](void *, void *) {}\n"
    "typedef int (*probe)(const void *, const void *);\n"
    "struct row { const char *name; probe f; int expect; };\n"
    "static int A(const void *a) { return *(const int *)a; }\n"
    "static int B(const void *b) { return *(const int *)b; }\n"
    // Placement release by name among values kept in registers.
    "static int placement_release(const void *a, const void *b) {\n"
    "    char local[16]; int x = A(a), y = B(b), s = 0;\n"
    "    for (int i = 0; i < 4; i++) {\n"
    "        int *p = new (local) int(i + x);\n"
    "        s += *p * y;\n"
    "        operator delete(p, local);\n"
    "        ::operator delete[](p, local);\n"
    "    }\n"
    "    return s;\n"
    "}\n"
    // A class's own allocation functions in new and delete expressions.
    "static char pool[64];\n"
    "struct pooled { int v; static void *operator new(unsigned n) { return pool; }\n"
    "    static void operator delete(void *p) { pool[0] = 9; } };\n"
    "static int class_release(const void *a, const void *b) {\n"
    "    int x = A(a), y = B(b), s = 0;\n"
    "    for (int i = 0; i < 3; i++) { pooled *p = new pooled; p->v = x + i; s += p->v * y; delete p; }\n"
    "    return s + pool[0];\n"
    "}\n"
    "static int heap_values(const void *a, const void *b) {\n"
    "    int x = A(a), y = B(b), s = 0;\n"
    "    for (int i = 0; i < 3; i++) { int *p = new int(x + i); int *q = new int[4]; q[3] = y;\n"
    "        s += *p * q[3]; delete p; delete[] q; }\n"
    "    void *raw = operator new(16); operator delete(raw);\n"
    "    return s;\n"
    "}\n"
    "struct variadic { int s; variadic(int n, ...) { s = n; } };\n"
    "static int variadic_constructor(const void *a, const void *b) {\n"
    "    int x = A(a), y = B(b), s = 0;\n"
    "    for (int i = 0; i < 3; i++) { variadic v(x + i, 1, 2, 3); s += v.s * y; }\n"
    "    return s;\n"
    "}\n"
    "struct big { int w[20]; };\n"
    "static big g1, g2;\n"
    "static int struct_copies(const void *a, const void *b) {\n"
    "    big l; for (int i = 0; i < 20; i++) g1.w[i] = i * A(a);\n"
    "    l = g1; g2 = l; l.w[5] += B(b); g1 = l;\n"
    "    return g1.w[5] + g2.w[19];\n"
    "}\n"
    "static int many_registers(const void *pa, const void *pb) {\n"
    "    int a = A(pa), b = B(pb), c = 3, d = 4, e = 5, f = 6, g = 7;\n"
    "    for (int i = 0; i < 10; i++) { a += b * c; b ^= d + e; c += f * g; d -= a; e += b; f ^= c; g += d; }\n"
    "    return a + b + c + d + e + f + g;\n"
    "}\n"
    "static int wide(const void *pa, const void *pb) {\n"
    "    long long a = 12345678901LL * A(pa), b = B(pb);\n"
    "    for (int i = 0; i < 5; i++) { a = a * b / 3 % 1000000007LL; b += a >> 3; b -= (long long)(unsigned long long)a % 7; }\n"
    "    return (int)(a ^ b);\n"
    "}\n"
    "static int floating(const void *pa, const void *pb) {\n"
    "    double a = A(pa); float f = (float)B(pb);\n"
    "    for (int i = 0; i < 5; i++) { a = a * f + i; f = (float)(a / 3); }\n"
    "    return (int)a + (int)f;\n"
    "}\n"
    "static int ascending(const void *a, const void *b) {\n"
    "    int x = A(a), y = B(b); char local[8]; operator delete(new (local) int(x), local);\n"
    "    return x < y ? -1 : x > y;\n"
    "}\n"
    "static int sorted(const void *a, const void *b) {\n"
    "    int v[9] = { 5, 3, 8, 1, 9, 2, 7, 4, 6 }, s = 0;\n"
    "    qsort(v, 9, sizeof v[0], ascending);\n"
    "    for (int i = 0; i < 9; i++) s = s * 10 + v[i];\n"
    "    return s;\n"
    "}\n"
    "static row rows[] = {\n"
    "    { \"placement_release\", placement_release, 90 }, { \"class_release\", class_release, 69 },\n"
    "    { \"heap_values\", heap_values, 60 }, { \"struct_copies\", struct_copies, 77 },\n"
    "    { \"many_registers\", many_registers, 0 }, { \"wide\", wide, 0 }, { \"floating\", floating, 0 },\n"
    "    { \"ascending\", ascending, -1 }, { \"sorted\", sorted, 123456789 },\n"
    "    { \"variadic_constructor\", variadic_constructor, 60 }, { 0, 0, 0 } };\n"
    "int main() { return (int)rows; }\n";

struct Row {
    const char *name;
    uint32_t f;
    int expect;
};

class CalleeSaved : public testing::Test {
protected:
    void SetUp() override { folder = set_up_install_folder("calleesaved", INSTALL_MESSAGE_FILE); }
    void TearDown() override { remove_tree(folder); }
    std::string folder;
};

TEST_F(CalleeSaved, CompiledFunctionsKeepTheRegistersOfANativeCaller)
{
    CProgram program;
    ASSERT_TRUE(compile_c_program(kSource, "saved.cpp", &program)) << program.diagnostics;
    std::vector<unsigned char> image = program.image;
    QV_STATE_DATA st;
    memset(&st, 0, sizeof st);
    ASSERT_EQ(QV_RUN_EXE, QV_RunFunction((char *)image.data(), (int)image.size(), 0, NULL, NULL, NULL, NULL,
                                         NULL, 1, &st));
    ASSERT_TRUE(st.runTest.memCodeptr != NULL);
    // The kept block's second word is main's result (the table); cleared
    // before the release, which would call it.
    int *words = (int *)st.runTest.memCodeptr;
    const Row *rows = (const Row *)(intptr_t)words[1];
    words[1] = 0;
    int count = 0;
    for (const Row *r = rows; r->name; r++, count++) {
        int a = 3, b = 5;
        cs_code = r->f;
        cs_a = (uint32_t)(intptr_t)&a;
        cs_b = (uint32_t)(intptr_t)&b;
        cs_call();
        EXPECT_EQ(0x11111111u, cs_regs[0]) << r->name << ": ebx";
        EXPECT_EQ(0x22222222u, cs_regs[1]) << r->name << ": esi";
        EXPECT_EQ(0x33333333u, cs_regs[2]) << r->name << ": edi";
        EXPECT_EQ(0x44444444u, cs_regs[3]) << r->name << ": ebp";
        EXPECT_EQ(cs_esp - 8, cs_esp_after) << r->name << ": esp";
        if (r->expect)
            EXPECT_EQ(r->expect, (int)cs_ret) << r->name;
    }
    EXPECT_EQ(10, count);
    QV_cppFree(st.runTest.memCodeptr);
}

}  // namespace
