// The function-table module "src\qvfunc.cpp": its entry hands over the
// extended tables, every row names a function its DLL has, and compiled
// programs bind and call extended rows by name.
#include "module_fixture.h"
#include <stdio.h>
#include <string.h>
#include <set>
#include "runtime/native_binding.h"

namespace {

class FunctionTable : public ModuleTest {};

// The DLL rows in the order images rely on.
const char *const dll_rows[32] = {
    "msvcrt.dll",   "qvapi.dll",   "kernel32.dll", "gdi32.dll",    "user32.dll",  "ws2_32.dll",   "Iphlpapi.dll",
    "advapi32.dll", "winmm.dll",   "comdlg32.dll", "ole32.dll",    "version.dll", "wsock32.dll",  "msimg32.dll",
    "opengl32.dll", "shell32.dll", "comctl32.dll", "ddraw.dll",    "dsound.dll",  "glu32.dll",    "glut32.dll",
    "oleaut32.dll", "dinput.dll",  "dinput8.dll",  "imm32.dll",    "msvfw32.dll", "quartz.dll",   "avifil32.dll",
    "odbc32.dll",   "imagehlp.dll", "UxTheme.dll", "wininet.dll",
};

TEST_F(FunctionTable, HandsOverRowsThatNameNoBuiltinFunction)
{
    ASSERT_TRUE(load_function_table());
    ASSERT_EQ(table.dll_count, 32);
    for (int i = 0; i < 32; i++) {
        EXPECT_STREQ(table.dlls[i].str, dll_rows[i]) << "DLL row " << i;
        EXPECT_EQ(table.dlls[i].hdll, nullptr) << "DLL row " << i;
    }
    ASSERT_EQ(table.fun_count, 2772);
    std::set<std::string> builtin, seen;
    for (int row = 0; row < native_fun_count; row++)
        builtin.insert(native_fun_table[row].str);
    for (int i = 0; i < table.fun_count; i++) {
        const FUN_DATA &f = table.funs[i];
        ASSERT_NE(f.str, nullptr) << "row " << 928 + i;
        EXPECT_EQ(builtin.count(f.str), 0u) << f.str << " repeats a built-in row";
        EXPECT_TRUE(seen.insert(f.str).second) << f.str << " is listed twice";
        EXPECT_TRUE(f.dllno >= 0 && f.dllno < 32) << f.str;
        EXPECT_EQ(f.func, nullptr) << f.str;
    }
}

// The lines of a list file: "dll name" and "fun name dll-row" rows, "#"
// comments.
struct ListRows {
    std::vector<std::string> dlls;
    std::vector<std::pair<std::string, int>> funs;
};

ListRows read_row_list(const std::string &text)
{
    ListRows rows;
    for (const std::string &line : text_lines(text)) {
        char name[128];
        int dll = -1;
        if (line.empty() || line[0] == '#')
            continue;
        if (sscanf(line.c_str(), "dll %127s", name) == 1)
            rows.dlls.push_back(name);
        else if (sscanf(line.c_str(), "fun %127s %d", name, &dll) == 2)
            rows.funs.push_back({name, dll});
        else
            ADD_FAILURE() << "not a row line: " << line;
    }
    return rows;
}

// The rows as a generator reads them from the source, one line each
// ("{ "name", n, 0 }," up to the line "};" of each list), are the rows the
// module hands over, in the same order, and the rows of the list file the
// build writes them from (the self-contained run time compiles in the same
// list).
TEST_F(FunctionTable, SourceLinesAreTheHandedOverRows)
{
    ASSERT_TRUE(load_function_table());
    std::string text = read_whole_file(folder + "src\\qvfunc.cpp");
    std::vector<std::pair<std::string, int>> lists[2];
    int list = -1;
    for (const std::string &line : text_lines(text)) {
        if (line.find("qv_dll_rows[] = {") != std::string::npos || line.find("qv_fun_rows[] = {") != std::string::npos) {
            list = line.find("qv_dll_rows") != std::string::npos ? 0 : 1;
            continue;
        }
        if (list < 0)
            continue;
        if (line == "};") {
            list = -1;
            continue;
        }
        char name[128];
        int dll = -1;
        if (sscanf(line.c_str(), " { \"%127[^\"]\", %d, 0 },", name, &dll) == 2)
            lists[list].push_back({name, dll});
        else
            ADD_FAILURE() << "not a row line: " << line;
    }
    ASSERT_EQ((int)lists[0].size(), table.dll_count);
    ASSERT_EQ((int)lists[1].size(), table.fun_count);
    for (int i = 0; i < table.dll_count; i++)
        EXPECT_EQ(lists[0][(size_t)i].first, table.dlls[i].str);
    for (int i = 0; i < table.fun_count; i++) {
        EXPECT_EQ(lists[1][(size_t)i].first, table.funs[i].str) << "row " << 928 + i;
        EXPECT_EQ(lists[1][(size_t)i].second, table.funs[i].dllno) << "row " << 928 + i;
    }
    ListRows fileRows = read_row_list(read_whole_file(QV_TEST_SOURCE_DIR "runtime\\extended_rows.txt"));
    ASSERT_EQ(fileRows.dlls.size(), lists[0].size());
    ASSERT_EQ(fileRows.funs.size(), lists[1].size());
    for (size_t i = 0; i < fileRows.dlls.size(); i++)
        EXPECT_EQ(fileRows.dlls[i], lists[0][i].first) << "DLL row " << i;
    for (size_t i = 0; i < fileRows.funs.size(); i++)
        EXPECT_EQ(fileRows.funs[i], lists[1][i]) << "row " << 928 + i;
}

// Names of the rows this Wine's DLLs lack (tests/modules/wine_lacks.txt).
std::set<std::string> rows_wine_lacks()
{
    std::set<std::string> names;
    for (const std::string &line : text_lines(read_whole_file(QV_TEST_SOURCE_DIR "tests\\modules\\wine_lacks.txt"))) {
        char dll[64], name[128];
        if (!line.empty() && line[0] != '#' && sscanf(line.c_str(), "%63s %127s", dll, name) == 2)
            names.insert(name);
    }
    return names;
}

// Every row outside "qvapi.dll" names a function of its DLL (the library's
// own rows are checked against its export table), but for the rows this
// Wine lacks.
TEST_F(FunctionTable, EveryRowNamesAFunctionOfItsDll)
{
    ASSERT_TRUE(load_function_table());
    std::set<std::string> lacking = rows_wine_lacks();
    EXPECT_GT(lacking.size(), 0u);
    for (int i = 0; i < table.fun_count; i++) {
        const FUN_DATA &f = table.funs[i];
        const char *dll = table.dlls[f.dllno].str;
        if (strcmp(dll, "qvapi.dll") == 0 || lacking.count(f.str))
            continue;
        HMODULE h = LoadLibraryA(dll);
        ASSERT_NE(h, nullptr) << dll;
        EXPECT_NE(GetProcAddress(h, f.str), nullptr) << f.str << " in " << dll;
        FreeLibrary(h);
    }
}

// A compiled program declares extended rows of kernel32.dll (stdcall) and
// msvcrt.dll (C convention) and calls them: the declarations bind by name,
// the library loads the table on the first extended binding, and the calls
// keep the stack as it was.
TEST_F(FunctionTable, CompiledProgramCallsExtendedRows)
{
    ASSERT_TRUE(load_function_table());
    const char *source =
        "unsigned int stdcall GetTickCount(void);\n"
        "unsigned int stdcall GetCurrentProcessId(void);\n"
        "int stdcall MultiByteToWideChar(unsigned int cp, unsigned int flags, const char *s, int n,\n"
        "                                wchar_t *w, int wn);\n"
        "int *__p__timezone(void);\n"
        "static int stack_mark(void) { int here; return (int)&here; }\n"
        "int main(int argc, char **argv)\n"
        "{\n"
        "    unsigned int *out = (unsigned int *)argc;\n"
        "    wchar_t wide[8];\n"
        "    int mark = stack_mark();\n"
        "    out[0] = GetTickCount();\n"
        "    out[1] = GetCurrentProcessId();\n"
        "    out[2] = MultiByteToWideChar(0, 0, \"abc\", -1, wide, 8);\n"
        "    out[3] = wide[1];\n"
        "    out[4] = (unsigned int)__p__timezone();\n"
        "    out[5] = stack_mark() == mark;\n"
        "    return 7;\n"
        "}\n";
    unsigned int out[6] = {};
    int result = 0;
    std::string diagnostics;
    DWORD before = GetTickCount();
    ASSERT_EQ(run_source(source, "extended.c", out, NULL, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    EXPECT_EQ(result, 7);
    EXPECT_GE(out[0], before);
    EXPECT_LE(out[0], GetTickCount());
    EXPECT_EQ(out[1], GetCurrentProcessId());
    EXPECT_EQ(out[2], 4u);
    EXPECT_EQ(out[3], (unsigned)'b');
    typedef int *(*timezone_fn)(void);
    timezone_fn timezone = (timezone_fn)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "__p__timezone");
    ASSERT_NE(timezone, nullptr);
    EXPECT_EQ(out[4], (unsigned int)(uintptr_t)timezone());
    EXPECT_EQ(out[5], 1u) << "the calls left the stack moved";
    EXPECT_EQ(table.funs[extended_row("GetTickCount")].func,
              (void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount"));
    EXPECT_FALSE(file_exists(folder + "y.mem")) << read_whole_file(folder + "y.mem");
}

// Run without an entry word (as QV_cppRun would run it) the module stores
// nothing and ends normally.
TEST_F(FunctionTable, RunWithoutAWordStoresNothing)
{
    std::string source = read_whole_file(folder + "src\\qvfunc.cpp");
    int result = -1;
    std::string diagnostics;
    std::string path = folder + "src\\qvfunc.cpp";
    ASSERT_EQ(run_source(source, path.c_str(), NULL, NULL, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    EXPECT_EQ(result, 0);
}

}  // namespace
