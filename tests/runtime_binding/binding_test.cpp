// Binding by name on first use, the report lines and prompts for missing
// DLLs and functions, and the DLL import functions of compiled programs.
#include "binding_fixture.h"
#include <string.h>
#include "runtime/lifecycle.h"

namespace {

// Requests rows through QV_get_a_innerfunc, QV_LoadLibrary and QV_GetProcAddress, then compares
// the returned address, the boxes recorded in boxes and the exact text of the report file. A test
// that needs its own rows fills table and calls use_fake_table() before it asks for position 928
// or above, because that request loads the extended table. The prompt state, read back with
// QV_exe_exit_prompt(-1), carries over from one call to the next: at 0 a miss shows a box, and
// once raised a miss is only logged.
class NativeBinding : public BindingTest {};

TEST_F(NativeBinding, ByNameInMsvcrtOnFirstUseAndCached)
{
    int row = builtin_row("isalpha");
    ASSERT_GE(row, 0);
    // The row has to be null here, or the next call would not show that the request itself does
    // the binding.
    EXPECT_EQ(native_fun_table[row].func, nullptr);
    void *want = (void *)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "isalpha");
    EXPECT_EQ(QV_get_a_innerfunc(position_of(row)), want);
    EXPECT_EQ(native_fun_table[row].func, want);
    // Binding the function also leaves the module handle in the DLL row it names, here row 0 for
    // msvcrt.dll.
    EXPECT_NE(native_dll_table[0].hdll, nullptr);
    // Bit 31 of a call site is ignored; the cached value comes back.
    EXPECT_EQ(QV_get_a_innerfunc(position_of(row) | 0x80000000), want);
    // A preset row keeps its address.
    int printf_row = builtin_row("printf");
    EXPECT_EQ(QV_get_a_innerfunc(position_of(printf_row)),
              (void *)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "printf"));
    // A successful binding is silent: it shows no box and does not even create the report file.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(file_exists(report_file()));
}

// The library's exports bind through its own module; it never loads itself.
TEST_F(NativeBinding, LibraryRowsBindThroughOwnModule)
{
    EXPECT_EQ(QV_get_a_innerfunc(position_of(15)), (void *)&QV_path);
    EXPECT_EQ(QV_get_a_innerfunc(position_of(16)), (void *)&QV_tidyPath);
    EXPECT_EQ(native_dll_table[1].hdll, (void *)runtime_module());
    // If the rows had been bound by DLL name, this module would now be loaded.
    EXPECT_EQ(GetModuleHandleA("qvapi.dll"), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NativeBinding, MissingFunctionReportedOnceWithTwoLines)
{
    // The built-in table ends at row 927, so funs[0] answers to position 928. The middle value is
    // an index into table.dlls.
    table.funs = {{(char *)"qv_no_such_function", 0, 0}};
    table.dlls = {{(char *)"msvcrt.dll", 0}};
    use_fake_table();
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), nullptr);
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), nullptr);
    // The failed row keeps -1 as its mark, while callers of QV_get_a_innerfunc get null for it.
    EXPECT_EQ(table.funs[0].func, (void *)-1);
    // The loader gets the row's trap instead, the same one each time.
    void *trap = native_call_target(position_of(928) | 0x80000000);
    EXPECT_NE(trap, nullptr);
    // The request before had bit 31 set and this one has not, so equal results show that the bit
    // does not select another target.
    EXPECT_EQ(native_call_target(position_of(928)), trap);
    std::string path = report_file();
    // A record starts with CR LF and ends without one, so the file opens with an empty line.
    EXPECT_EQ(report(), "\r\n(msvcrt.dll)   qv_no_such_function\r\n(msvcrt.dll)   qv_no_such_function");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "  qv_no_such_function\n\n  This function Cannot be Found.\n  DLL file: msvcrt.dll\n"
                             "  Source file: nuknown\n  \n  Please see :   " + path + "\n\n          Continue?");
    EXPECT_EQ(boxes[1].text, "qv_no_such_function\n requires DLL file: msvcrt.dll\n\n          please see :   " +
                                 path + "\n\n                Continue?");
    for (auto &b : boxes) {
        EXPECT_EQ(b.caption, "DU20.93");
        EXPECT_EQ(b.type, (UINT)(MB_YESNO | MB_ICONQUESTION));
    }
    // The argument -1 only reads the state; 0 means that no prompt was declined.
    EXPECT_EQ(QV_exe_exit_prompt(-1), 0); // answered Yes twice
}

// Any answer but Yes declines: the state rises and later misses are only logged.
TEST_F(NativeBinding, DeclinedPromptOnlyLogsLaterMisses)
{
    // -1 is no button id, so the second pass shows that the check is for Yes and not for No.
    for (int reply : {IDNO, -1}) {
        native_binding_reset_for_tests();
        DeleteFileA(report_file().c_str());
        // A pass ends with the state at 2, and a raised state would suppress the box that the next
        // pass expects first.
        QV_exe_exit_prompt(0);
        boxes.clear();
        answer = reply;
            table.funs = {{(char *)"qv_missing_a", 0, 0}, {(char *)"qv_missing_b", 0, 0}};
        table.dlls = {{(char *)"qv_absent_library.dll", 0}};
        use_fake_table();
        QV_get_a_innerfunc(position_of(928));
        EXPECT_EQ(boxes.size(), 1u) << reply;
        // The declined box takes the state from 0 to 1. The miss of row 929 then adds one without
        // asking, which gives the 2 below.
        EXPECT_EQ(QV_exe_exit_prompt(-1), 1) << reply;
        QV_get_a_innerfunc(position_of(929));
        EXPECT_EQ(boxes.size(), 1u) << reply;
        EXPECT_EQ(QV_exe_exit_prompt(-1), 2) << reply;
        EXPECT_EQ(report(), "\r\n(qv_absent_library.dll)   qv_missing_a\r\n(qv_absent_library.dll)   qv_missing_b");
    }
}

TEST_F(NativeBinding, MissingDllReportsRequirement)
{
    table.funs = {{(char *)"qv_func", 0, 0}};
    table.dlls = {{(char *)"qv_absent_library.dll", 0}};
    use_fake_table();
    QV_get_a_innerfunc(position_of(928));
    // With the DLL itself absent there is one box and one line; a missing function in a DLL that
    // does load gives two of both.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "qv_func\n requires DLL file: qv_absent_library.dll\n\n          please see :   " +
                                 report_file() + "\n\n                Continue?");
    EXPECT_EQ(report(), "\r\n(qv_absent_library.dll)   qv_func");
    EXPECT_EQ(table.dlls[0].hdll, nullptr);
}

TEST_F(NativeBinding, LoadLibraryMissingDll)
{
    answer = IDNO;
    EXPECT_EQ(QV_LoadLibrary("main.cpp", "qv_absent_library.dll"), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, " qv_absent_library.dll\n\n this DLL file cannot be found.\n source file: main.cpp\n \n\n"
                             " please see :   " + report_file() + "\n\n                continue?");
    EXPECT_EQ(boxes[0].caption, "DU20.93");
    // For a DLL that fails to load, its name fills both the parentheses and the text, and the
    // source file follows after eight spaces.
    EXPECT_EQ(report(), "\r\n(qv_absent_library.dll)   qv_absent_library.dll        main.cpp");
    EXPECT_EQ(QV_exe_exit_prompt(-1), 1);
    // With the state raised nothing is shown, the state rises, the line is written.
    EXPECT_EQ(QV_LoadLibrary("main.cpp", "qv_absent_library.dll"), nullptr);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(QV_exe_exit_prompt(-1), 2);
    // Both misses write the same line, so twice its length proves that the second was appended and
    // did not replace the first.
    EXPECT_EQ(report().size(), 2 * strlen("\r\n(qv_absent_library.dll)   qv_absent_library.dll        main.cpp"));
}

// Long names never overflow the message text; the report line keeps them whole.
TEST_F(NativeBinding, LongNamesAreBounded)
{
    // The names have 1504 and 1500 characters, while the limit checked below is 4 * 260 + 256 =
    // 1296, so the box text must be cut.
    std::string dll(1500, 'd'), src(1500, 's');
    dll += ".dll";
    EXPECT_EQ(QV_LoadLibrary(src.c_str(), dll.c_str()), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_LT(boxes[0].text.size(), 4u * MAX_PATH + 256);
    // The cut must spare the start: one blank and the first 99 characters of the name make up the
    // 100 compared.
    EXPECT_EQ(boxes[0].text.compare(0, 100, " " + dll.substr(0, 99)), 0);
    EXPECT_EQ(report(), "\r\n(" + dll + ")   " + dll + "        " + src);

    std::string fn(3000, 'f');
    EXPECT_EQ(QV_GetProcAddress(GetModuleHandleA("kernel32.dll"), fn.c_str()), nullptr);
    // This box can appear only because the first one was not declined; a raised state would have
    // left the count at 1.
    EXPECT_EQ(boxes.size(), 2u);
}

// A DLL that is not on the search path is found in the install folder; its
// missing functions are reported with its names.
TEST_F(NativeBinding, LoadLibraryFromInstallFolderAndMissingFunction)
{
    std::string leaf = std::string(QV_TEST_DIST_DIR) + "leaf.dll";
    // The copy gets a name of its own so that the install folder is the only place where the
    // loader can find it.
    ASSERT_TRUE(CopyFileA(leaf.c_str(), (folder + "qvbind_leaf.dll").c_str(), FALSE));
    HMODULE h = QV_LoadLibrary("prog.cpp", "qvbind_leaf.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(QV_GetProcAddress(h, "get_a_str"), nullptr);
    // Only the handle is passed, so the DLL and source names expected below must have been
    // remembered for it by QV_LoadLibrary.
    EXPECT_EQ(QV_GetProcAddress(h, "no_such_export"), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "  no_such_export\n\n  This function Cannot be Found.\n  DLL file: qvbind_leaf.dll\n"
                             "  Source file: prog.cpp\n  \n  Please see :   " + report_file() +
                                 "\n\n          Continue?");
    EXPECT_EQ(report(), "\r\n(qvbind_leaf.dll)   no_such_export        prog.cpp");
    // Windows does not delete the file of a loaded DLL, so the copy has to be released before its
    // folder can go.
    EXPECT_TRUE(QV_FreeLibrary(h));
}

// A module not loaded here: no DLL or source name is known.
TEST_F(NativeBinding, GetProcAddressOnForeignModule)
{
    // A null module gives null without a prompt, unlike a miss in a real module.
    EXPECT_EQ(QV_GetProcAddress(NULL, "anything"), nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(QV_GetProcAddress(GetModuleHandleA("kernel32.dll"), "qv_not_in_kernel32"), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("  Source file: nuknown\n"), std::string::npos) << boxes[0].text;
    // Without a DLL name the parentheses are dropped altogether, and without a source name nothing
    // follows the text.
    EXPECT_EQ(report(), "\r\nqv_not_in_kernel32");
    EXPECT_NE(QV_GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount"), nullptr);
}

TEST_F(NativeBinding, ReportLineForms)
{
    std::string file = report_file();
    // The four calls cover both optional arguments: the first is appended after eight spaces, the
    // last goes in front in parentheses, and null leaves its part out.
    write_mem_report(NULL, file.c_str(), "text", NULL);
    write_mem_report("extra", file.c_str(), "text", NULL);
    write_mem_report(NULL, file.c_str(), "text", "paren");
    write_mem_report("extra", file.c_str(), "text", "paren");
    EXPECT_EQ(report(), "\r\ntext\r\ntext        extra\r\n(paren)   text\r\n(paren)   text        extra");
    // A report file that cannot be opened is skipped.
    write_mem_report(NULL, (folder + "no\\such\\folder\\y.mem").c_str(), "text", NULL);
}

TEST_F(NativeBinding, InvalidPositionsGetTraps)
{
    // Five below the base is no row at all, so the result is null before any extended table is
    // involved.
    EXPECT_EQ(QV_get_a_innerfunc(QV_INNER_BASE - 5), nullptr);
    void *below = native_call_target(QV_INNER_BASE - 5);
    EXPECT_NE(below, nullptr);
    table.funs = {{(char *)"GetTickCount", 0, 0}};
    table.dlls = {{(char *)"kernel32.dll", 0}};
    use_fake_table();
    // The table has one row, so 928 is the last valid position and 929 is one too far. This
    // request must not spoil the binding of 928 checked below.
    EXPECT_EQ(QV_get_a_innerfunc(position_of(929)), nullptr);
    void *beyond = native_call_target(position_of(929));
    EXPECT_NE(beyond, nullptr);
    // Different bad positions have different traps, so one shared address would not pass.
    EXPECT_NE(beyond, below);
    void *tick = (void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount");
    EXPECT_EQ(QV_get_a_innerfunc(position_of(928)), tick);
    EXPECT_EQ(native_call_target(position_of(928)), tick);
    // Positions outside the tables are not treated as missing functions: they raise no prompt.
    EXPECT_TRUE(boxes.empty());
}

} // namespace
