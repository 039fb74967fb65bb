// Hand-over of the extended table, its DLL rows, and the release of DLLs.
#include "binding_fixture.h"
#include <ctype.h>
#include <string.h>

namespace {

class NativeExtended : public BindingTest {};

void *kernel32(const char *name)
{
    return (void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

TEST_F(NativeExtended, HandOverOnceWithBuiltinTable)
{
    table.funs = {{(char *)"GetTickCount", 0, 0}, {(char *)"GetCurrentProcessId", 0, 0}};
    table.dlls = {{(char *)"kernel32.dll", 0}};
    use_fake_table();
    EXPECT_EQ(native_extended_count(), -1);
    load_func_table_module();
    load_func_table_module();
    EXPECT_EQ(table.calls, 1);
    EXPECT_EQ(table.builtin, native_fun_table);
    EXPECT_EQ(table.builtin_count, 928);
    EXPECT_EQ(native_extended_count(), 2);
    EXPECT_STREQ(native_extended_name(0), "GetTickCount");
    EXPECT_EQ(native_extended_name(2), nullptr);
    EXPECT_STREQ(QV_name_of_innerfunc(position_of(929)), "GetCurrentProcessId");
    EXPECT_EQ(QV_name_of_innerfunc(position_of(930)), nullptr);
}

// The first request of a row from 928 on loads the table.
TEST_F(NativeExtended, FirstExtendedBindingLoadsTable)
{
    table.funs = {{(char *)"GetTickCount", 0, 0}};
    table.dlls = {{(char *)"kernel32.dll", 0}};
    use_fake_table();
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), kernel32("GetTickCount"));
    EXPECT_EQ(table.calls, 1);
    EXPECT_EQ(table.funs[0].func, kernel32("GetTickCount"));
}

// Two rows naming the same unloaded DLL share its row.
TEST_F(NativeExtended, RowsShareTheirDllRow)
{
    table.funs = {{(char *)"GetTickCount", 0, 0}, {(char *)"GetCurrentProcessId", 0, 0}};
    table.dlls = {{(char *)"KERNEL32.DLL", 0}};
    use_fake_table();
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), kernel32("GetTickCount"));
    void *handle = table.dlls[0].hdll;
    EXPECT_EQ(handle, (void *)GetModuleHandleA("kernel32.dll"));
    EXPECT_EQ(QV_get_a_innerfunc(position_of(929)), kernel32("GetCurrentProcessId"));
    EXPECT_EQ(table.dlls[0].hdll, handle);
    EXPECT_TRUE(boxes.empty());
}

// A DLL number beyond the DLL rows means the last DLL row.
TEST_F(NativeExtended, DllNumberBeyondTheRowsMeansTheLast)
{
    table.funs = {{(char *)"GetTickCount", 7, 0}};
    table.dlls = {{(char *)"qv_absent_library.dll", 0}, {(char *)"kernel32.dll", 0}};
    use_fake_table();
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), kernel32("GetTickCount"));
    EXPECT_EQ(table.funs[0].dllno, 1);
}

// An extended DLL row reuses the built-in "msvcrt.dll" row when the names are
// equal ignoring case and the first four bytes are the same.
TEST_F(NativeExtended, CaseRuleAgainstBuiltinDllRow)
{
    const struct { const char *name; bool reuses; } cases[] = {
        {"msvcrt.dll", true}, {"msvcrt.DLL", true}, {"msvcRT.dll", true},
        {"MSVCRT.dll", false}, {"msvCrt.dll", false}, {"Msvcrt.dll", false},
    };
    for (auto &c : cases) {
        native_binding_reset_for_tests();
        table = FakeTable();
        table.funs = {{(char *)"strlen", 0, 0}};
        table.dlls = {{(char *)c.name, 0}};
        use_fake_table();
        void *want = (void *)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "strlen");
        EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), want) << c.name;
        EXPECT_NE(table.dlls[0].hdll, nullptr) << c.name;
        if (c.reuses)
            EXPECT_EQ(native_dll_table[0].hdll, table.dlls[0].hdll) << c.name;
        else
            EXPECT_EQ(native_dll_table[0].hdll, nullptr) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

// A DLL row that names the library itself, in any case, binds through the
// library's own module (here the test program) without loading it by name.
TEST_F(NativeExtended, OwnModuleIsNeverLoadedByName)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string own = strrchr(path, '\\') + 1;
    for (char &ch : own)
        ch = (char)toupper((unsigned char)ch);
    table.funs = {{(char *)"QV_path", 0, 0}};
    table.dlls = {{(char *)own.c_str(), 0}};
    use_fake_table();
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), (void *)&QV_path);
    EXPECT_EQ(table.dlls[0].hdll, (void *)GetModuleHandleA(NULL));
    EXPECT_TRUE(boxes.empty());
}

// DLLs loaded for rows are freed, except handles shared with a built-in row;
// DLLs that a program loaded itself stay loaded.
TEST_F(NativeExtended, FreeAllLibraries)
{
    std::string leaf = std::string(QV_TEST_DIST_DIR) + "leaf.dll";
    std::string rows_dll = folder + "qvbind_rows.dll", prog_dll = folder + "qvbind_prog.dll";
    ASSERT_TRUE(CopyFileA(leaf.c_str(), rows_dll.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(leaf.c_str(), prog_dll.c_str(), FALSE));
    table.funs = {{(char *)"get_a_str", 0, 0}, {(char *)"strlen", 1, 0}};
    table.dlls = {{(char *)"qvbind_rows.dll", 0}, {(char *)"msvcrt.dll", 0}};
    use_fake_table();
    ASSERT_NE(QV_get_a_innerfunc(position_of(928)), nullptr);
    ASSERT_NE(QV_get_a_innerfunc(position_of(929)), nullptr);
    HMODULE prog = QV_LoadLibrary("prog.cpp", "qvbind_prog.dll");
    ASSERT_NE(prog, nullptr);
    ASSERT_NE(GetModuleHandleA("qvbind_rows.dll"), nullptr);
    HMODULE crt = GetModuleHandleA("msvcrt.dll");

    free_all_libraries();
    EXPECT_EQ(GetModuleHandleA("qvbind_rows.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("qvbind_prog.dll"), prog);
    EXPECT_EQ(GetModuleHandleA("msvcrt.dll"), crt);
    EXPECT_EQ(native_extended_count(), -1);
    EXPECT_TRUE(FreeLibrary(prog));
}

} // namespace
