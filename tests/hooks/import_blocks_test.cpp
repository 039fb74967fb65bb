// DLL import blocks, load-list releases and asm blocks as the compiler leaves
// them: the start-up code of "qv_begin", the handle slots and the load list,
// the releases of "qv_end". Nothing is linked (no entry-argument slots are
// asked for), so the VM code stays as the driver wrote it. The install
// folder has no "src\qvasm.cpp": there is no inline assembler.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "compile_fixture.h"
#include "test_files.h"
#include "compiler/expr/vmcode.h"
#include "runtime/image_format.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

const unsigned int LOAD_LIBRARY = 0x8EFFD8F0u, FREE_LIBRARY = 0x8EFFD8F1u, EXP_FREE = 0x8EFFD8F3u;

// One DLL load of "qv_begin": the DLL name and source file pushed, the slot.
struct DllLoad {
    std::string dll, file;
    int slot;
};
// One GetProcAddress instruction: handle slot, result slot, function name.
struct ProcBinding {
    int slot, result;
    std::string name;
};
// One release of "qv_end": the native row called and its address operands.
struct Release {
    unsigned int func;
    std::vector<int> operands;
};

class ImportBlocks : public CompileTest {
protected:
    ImportBlocks() : CompileTest("hooks") {}
    int exitPos = 0;

    void compile(const std::string &source)
    {
        begin_compile(source);
        std::string text = source_copy;
        int retSize = 0;
        QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, NULL, NULL, &exitPos, &retSize);
    }
    // The VM code of the function named name, empty when there is none.
    std::string code_of(const char *name)
    {
        int id = find_or_add_name(edt, name, (int)strlen(name), 0);
        int rec = id ? QV_hashGetKey(edt->qv_hashptr, id) : 0;
        for (int i = 1; rec && i < edt->funcpos_cnt; i++)
            if (edt->funcpos_ptr[i].function_RetParapos == rec)
                return std::string(edt->qv_CodeFunc.buf + edt->funcpos_ptr[i].function_pos,
                                   edt->funcpos_ptr[i].function_len);
        return std::string();
    }
    std::string pool_text(int pos) const
    {
        if (pos < 0 || pos >= edt->qv_StringVar_pos)
            return "<bad string position>";
        return std::string((const char *)edt->qv_StringVar_ptr + pos);
    }
    // The loads and bindings of "qv_begin", every instruction checked to be
    // one of the two forms.
    void startup(std::vector<DllLoad> *loads, std::vector<ProcBinding> *bindings)
    {
        std::string s = code_of("qv_begin");
        ASSERT_GE(s.size(), 7u);
        const unsigned char *c = (const unsigned char *)s.data();
        int end = (int)s.size() - 1;
        ASSERT_EQ(c[end], QV_CODE_ret0);
        for (int p = 6; p < end;) {
            if (c[p] == QV_CODE_GetProcAddress) {
                ASSERT_LE(p + 14, end);
                bindings->push_back({ QV_vm_get_int(c + p + 1), QV_vm_get_int(c + p + 5),
                                      pool_text(QV_vm_get_int(c + p + 9)) });
                p += 14;
                continue;
            }
            ASSERT_LE(p + 35, end) << "at " << p;
            static const unsigned char shape[35] = {
                0x8A, 0, 0, 0, 0, 0x8A, 0x87, 0x00, 0x87, 0x8A, 0, 0, 0, 0, 0x8A, 0x87, 0x00, 0x87,
                0x24, 0xF0, 0xD8, 0xFF, 0x8E, 0x08, 0x84, 0x24, 0x80, 0x03, 0, 0, 0, 0, 0x03, 0x06, 0x83
            };
            for (int k = 0; k < 35; k++) {
                if (shape[k] || k == 7 || k == 16)
                    ASSERT_EQ(c[p + k], shape[k]) << "byte " << k << " of the load at " << p;
            }
            loads->push_back({ pool_text(QV_vm_get_int(c + p + 1)), pool_text(QV_vm_get_int(c + p + 10)),
                               QV_vm_get_int(c + p + 28) });
            p += 35;
        }
    }
    // The releases at the end of "qv_end".
    std::vector<Release> releases()
    {
        std::vector<Release> out;
        std::string s = code_of("qv_end");
        const unsigned char *c = (const unsigned char *)s.data();
        int end = (int)s.size();
        Release r;
        for (int p = 6; p < end;) {
            int n = QV_vm_instruction_length(c, p, end);
            if (n <= 0) {
                ADD_FAILURE() << "malformed exit code at " << p;
                break;
            }
            if (c[p] == QV_CODE_globalpush)
                r.operands.push_back(QV_vm_get_int(c + p + 1));
            if (c[p] == QV_CODE_constcall) {
                r.func = (unsigned int)QV_vm_get_int(c + p + 1);
                out.push_back(r);
                r = Release();
            }
            p += n;
        }
        return out;
    }
    std::vector<LDCPP_DATA> load_rows() const
    {
        return std::vector<LDCPP_DATA>(edt->loadcpp_buf, edt->loadcpp_buf + edt->loadcpp_cnt);
    }
};

// The library mark comes first, before any other string of the source: its
// pool position must still read as a pending library.
const char *const three_blocks =
    "#define QVNOH\n"
    "#pragma lib(\"Leaf.dll\")\n"
    "extern \"C\" { const char *get_a_str(void); }\n"
    "#pragma lib(\"kernel32.dll\")\n"
    "extern \"C\" { unsigned long stdcall GetCurrentProcessId(void); }\n"
    "#pragma lib(\"leaf.dll\")\n"
    "extern \"C\" { int leaf_count(void); const char *get_a_str(void); int leaf_other(int); }\n"
    "int main() { return get_a_str() != 0 && leaf_count() == GetCurrentProcessId(); }\n";

TEST_F(ImportBlocks, OneLoadSlotAndRowPerDll)
{
    compile(three_blocks);
    ASSERT_EQ(edt->lineErr, 0) << errors();
    std::vector<DllLoad> loads;
    std::vector<ProcBinding> bindings;
    ASSERT_NO_FATAL_FAILURE(startup(&loads, &bindings));
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].dll, "leaf.dll");
    EXPECT_EQ(loads[1].dll, "kernel32.dll");
    EXPECT_EQ(loads[0].file, mainFile);
    EXPECT_NE(loads[0].slot, loads[1].slot);
    // Every function bound to its own DLL's slot, in the order declared; a
    // function declared again is bound again into its first pointer slot.
    ASSERT_EQ(bindings.size(), 5u);
    const char *names[] = { "get_a_str", "GetCurrentProcessId", "leaf_count", "get_a_str", "leaf_other" };
    const int slots[] = { loads[0].slot, loads[1].slot, loads[0].slot, loads[0].slot, loads[0].slot };
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(bindings[i].name, names[i]);
        EXPECT_EQ(bindings[i].slot, slots[i]) << names[i];
        for (int k = 0; k < i; k++)
            EXPECT_EQ(bindings[i].result == bindings[k].result, bindings[i].name == bindings[k].name)
                << names[i] << " and " << names[k];
    }
    std::vector<LDCPP_DATA> rows = load_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].codelen, QV_CPPLD_c0000000);
    EXPECT_EQ((int)rows[0].varpos, loads[0].slot);
    EXPECT_EQ(rows[1].codelen, QV_CPPLD_c0000000);
    EXPECT_EQ((int)rows[1].varpos, loads[1].slot);
    EXPECT_EQ(rows[0].codeptr, nullptr);
    // The slots lie in static data, clear of the function pointers.
    for (const ProcBinding &b : bindings)
        EXPECT_TRUE(b.result != loads[0].slot && b.result != loads[1].slot);
    EXPECT_LE(loads[1].slot + 4, edt->qv_GlobalVar_pos);
}

// Modules are released before any DLL, each group last loaded first.
TEST_F(ImportBlocks, ExitReleasesModulesThenDllsInReverse)
{
    const LDCPP_DATA earlier[] = {
        { 0x40000003u, 0x100u, NULL }, { QV_CPPLD_c0000000, 0x200u, NULL }, { 0x80000002u, 0x300u, NULL }
    };
    begin_compile("#define QVNOH\n#pragma lib(\"leaf.dll\")\nextern \"C\" { const char *get_a_str(void); }\n"
                  "int main() { return 0; }\n");
    ASSERT_EQ(edt->lineErr, 0) << errors();
    for (const LDCPP_DATA &e : earlier) {
        LDCPP_DATA *row = add_load_record(edt);
        ASSERT_NE(row, nullptr);
        *row = e;
    }
    std::string text = source_copy;
    int retSize = 0;
    QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, NULL, NULL, &exitPos, &retSize);
    ASSERT_EQ(edt->lineErr, 0) << errors();
    ASSERT_EQ(edt->loadcpp_cnt, 4);
    int leafSlot = (int)edt->loadcpp_buf[3].varpos;
    std::vector<Release> r = releases();
    ASSERT_EQ(r.size(), 4u);
    const Release expected[] = {
        { EXP_FREE, { 0x304, 0x308 } },
        { EXP_FREE, { 0x104, 0x108 } },
        { FREE_LIBRARY, { leafSlot } },
        { FREE_LIBRARY, { 0x200 } },
    };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(r[i].func, expected[i].func) << "release " << i;
        EXPECT_EQ(r[i].operands, expected[i].operands) << "release " << i;
    }
}

// A DLL-import row that the load list cannot take is reported, not dropped.
TEST_F(ImportBlocks, RowThatCannotBeAddedIsReported)
{
    begin_compile("#define QVNOH\n#pragma lib(\"leaf.dll\")\nextern \"C\" { const char *get_a_str(void); }\n"
                  "int main() { return 0; }\n");
    // A count whose next growth cannot be expressed: the list cannot grow.
    const int full = 0x0AAAAAA8;
    edt->loadcpp_cnt = full;
    std::string text = source_copy;
    int retSize = 0;
    QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, NULL, NULL, &exitPos, &retSize);
    EXPECT_EQ(edt->loadcpp_cnt, full);
    edt->loadcpp_cnt = 0;
    EXPECT_EQ(count(1111), 1) << errors();
    EXPECT_NE(errors().find("out of memory.  --5091"), std::string::npos) << errors();
}

// Without the inline assembler an asm block leaves no code and no report.
TEST_F(ImportBlocks, AsmBlockWithoutAssemblerIsSkipped)
{
    compile("#define QVNOH\n"
            "int f(int a) { a = a + 1; asm { mov eax, a\n add eax, 2 } return a; }\n"
            "int main() { return f(1); }\n");
    EXPECT_EQ(errors().find("C"), std::string::npos) << errors();
    std::string with = code_of("f");
    compile_close(edt);
    memset(edt, 0, sizeof *edt);
    compile("#define QVNOH\n"
            "int f(int a) { a = a + 1; return a; }\n"
            "int main() { return f(1); }\n");
    ASSERT_EQ(edt->lineErr, 0) << errors();
    EXPECT_FALSE(with.empty());
    EXPECT_EQ(with, code_of("f"));
}

// A naked function would compile to nothing and fall into the code behind
// it: without the assembler it is an error that names it, at its line.
TEST_F(ImportBlocks, NakedFunctionWithoutAssemblerIsAnError)
{
    const char *const spellings[] = {
        "declspec(naked) int twice(int a)\n{ asm { mov eax, [esp+4]\n add eax, eax\n ret } }\n",
        "asm int twice(int a)\n{ mov eax, [esp+4]\n add eax, eax\n ret\n}\n",
    };
    for (const char *s : spellings) {
        SCOPED_TRACE(s);
        compile_close(edt);
        memset(edt, 0, sizeof *edt);
        compile(std::string("#define QVNOH\n") + s + "int main() { return twice(2); }\n");
        EXPECT_EQ(count(2999), 1) << errors();
        EXPECT_NE(errors().find("(2):error C2999: 'naked function twice without the inline assembler' : "
                                "this construct is not supported yet"),
                  std::string::npos)
            << errors();
    }
}

// QVFUN lists the block's functions in "qv.fun" of the current folder.
TEST_F(ImportBlocks, FunctionListingOfTheBlock)
{
    TempFolder here("qvfun");
    char saved[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(here.path.c_str()));
    compile("#define QVNOH\n#define QVFUN 4\n"
            "#pragma lib(\"leaf.dll\")\nextern \"C\" { const char *get_a_str(void); int leaf_count(void); }\n"
            "int main() { return 0; }\n");
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(edt->funcfp, nullptr);
    std::string pad(24, ' ');
    EXPECT_EQ(read_whole_file(here.file("qv.fun")),
              pad + "{\"get_a_str\", 4},\n" + pad + "{\"leaf_count\", 4},\n");
}

}  // namespace
