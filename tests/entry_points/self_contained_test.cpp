// QVSELF builds: qxw.exe (exact size, no image magic, record 2 of "qv.ah")
// in front of WinMain programs, which then run from a folder without
// "qvapi.dll" through the stub's own tables (C run time, extended Windows
// rows), write "y.mem" of a missing function into the program folder, hand
// their test build's report to QV_test of the library at the end, and name
// the same extended rows as "qvfunc.cpp" does. A file that holds no image
// where the stub looks gives the invalid-file box, never a crash.
#include <gtest/gtest.h>
#include <string.h>
#include "install_copy.h"
#include "qvapi.h"
#include "runtime/image_format.h"

namespace {

const char invalid_box[] = "DU20.93: This is a Invalidate EXE file.\n";

bool has(const std::string &out, const std::string &part)
{
    return out.find(part) != std::string::npos;
}

std::string self_stub_path()
{
    return std::string(QV_TEST_DIST_DIR) + "..\\stubs\\qxw.exe";
}

// Runs exe in folder cwd with its boxes on standard error; the output with
// "\n" line ends.
std::string run_in(const std::string &exe, const std::string &cwd, DWORD *code, const std::string &args = "")
{
    PipedRun how;
    how.folder = cwd.c_str();
    how.child_var = "QV_STUB_BOX_TO_STDERR";
    return without_returns(run_program_piped("\"" + exe + "\" " + args, code, how));
}

class SelfContained : public testing::Test {
protected:
    InstallCopy install{"selfinst"};
    TempFolder app{"selfapp"};
    TempFolder elsewhere{"selfcwd"};

    void SetUp() override
    {
        if (!dist_has_support_file())
            FAIL() << "the install folder " << QV_TEST_DIST_DIR << " has no qv.ah";
    }

    // Compiles source (saved as name in the install copy) into app\<exe>; the
    // file's bytes, empty after a failure.
    std::string build(const char *name, const std::string &source, const char *exe)
    {
        install.write(name, source);
        std::string out = host_request(install, "compile \"" + install.file(name) + "\" \"" + app.file(exe) + "\"");
        EXPECT_TRUE(has(out, "host: wrote ")) << out;
        return read_whole_file(app.file(exe));
    }

    // The library is taken away: the program folder and the install folder
    // its image names hold none.
    void drop_library() { ASSERT_TRUE(DeleteFileA(install.file("qvapi.dll").c_str())); }
};

// C run-time rows (preset and bound by name) and Windows rows of kernel32,
// user32 and advapi32 through the extended table.
const char windows_program[] =
    "#define QVSELF\n"
    "#include <windows.h>\n"
    "#include <stdio.h>\n"
    "#include <stdlib.h>\n"
    "#include <string.h>\n"
    "static int order(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }\n"
    "int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR cmd, int show)\n"
    "{\n"
    "    int v[5] = {5, 3, 9, 1, 7};\n"
    "    char own[MAX_PATH];\n"
    "    HKEY key;\n"
    "    char *copy = (char *)malloc(16);\n"
    "    FILE *f = fopen(\"out.txt\", \"w\");\n"
    "    qsort(v, 5, sizeof v[0], order);\n"
    "    strcpy(copy, \"abc\");\n"
    "    fprintf(f, \"sorted %d %d %d %d %d\\n\", v[0], v[1], v[2], v[3], v[4]);\n"
    "    fprintf(f, \"copy %s %d\\n\", copy, (int)strlen(copy));\n"
    "    fprintf(f, \"tick %d\\n\", GetTickCount() != 0);\n"
    "    fprintf(f, \"beep %d\\n\", MessageBeep(0) != 0);\n"
    "    fprintf(f, \"own %d\\n\", GetModuleFileNameA(0, own, MAX_PATH) > 0 && strstr(own, \"win.exe\") != 0);\n"
    "    fprintf(f, \"key %d\\n\", RegOpenKeyExA(HKEY_LOCAL_MACHINE, \"Software\", 0, KEY_READ, &key) == 0);\n"
    "    RegCloseKey(key);\n"
    "    free(copy);\n"
    "    fclose(f);\n"
    "    return 0;\n"
    "}\n";

TEST_F(SelfContained, TheStubIsRecordTwoOfTheSupportFileAndHoldsNoImageMagic)
{
    std::string stub = read_whole_file(self_stub_path());
    ASSERT_EQ(stub.size(), (size_t)QXW_EXE_LEN);
    EXPECT_EQ(stub.compare(0, 2, "MZ"), 0);
    EXPECT_EQ(stub.find(std::string(QV_EXE_HEADSTR, QV_EXE_HEADSTR_LEN)), std::string::npos)
        << "an installer looking for the first magic would take the stub for its image";

    // An executable of a QVSELF WinMain build is the stub (its icon area
    // rewritten) and the image behind it; a console build gets the console
    // launcher.
    std::string exe = build("win.c", windows_program, "win.exe");
    ASSERT_GT(exe.size(), (size_t)QXW_EXE_LEN + QV_EXE_HEADLEN);
    EXPECT_EQ(exe.compare(0, QXW_ICON_POS, stub, 0, QXW_ICON_POS), 0);
    EXPECT_EQ(exe.compare(QXW_ICON_POS + QV_ICON_AREA_LEN, QXW_EXE_LEN - QXW_ICON_POS - QV_ICON_AREA_LEN, stub,
                          QXW_ICON_POS + QV_ICON_AREA_LEN, QXW_EXE_LEN - QXW_ICON_POS - QV_ICON_AREA_LEN),
              0);
    EXPECT_EQ(QV_check_exehead(exe.data(), (int)exe.size(), NULL), QXW_EXE_LEN);
    std::string console =
        build("textmode.c", "#define QVSELF\nint main(int argc, char **argv) { return 0; }\n", "textmode.exe");
    EXPECT_EQ(QV_check_exehead(console.data(), (int)console.size(), NULL), QVW_EXE_LEN);
}

TEST_F(SelfContained, ASupportFileWithoutTheStubFailsTheBuild)
{
    // "qv.ah" made again with record 2 empty: the build names the stub it
    // lacks and writes nothing.
    std::string stubs = std::string(QV_TEST_DIST_DIR) + "..\\stubs\\";
    std::string pictures = std::string(QV_TEST_SOURCE_DIR) + "tools\\pictures\\";
    std::string bare = install.path.substr(0, install.path.size() - 1);
    std::string command = "\"" + program_folder() + "..\\qvahmake.exe\" \"" + bare + "\" \"" +
                          install.file("qv.ah") + "\" \"" + stubs + "qvw.exe\" \"" + stubs + "qvd.exe\" -";
    for (int n = 3; n <= 6; n++)
        command += " \"" + pictures + "picture" + std::to_string(n) + ".jpg\"";
    DWORD code = 1;
    std::string made = run_for_lines(command, &code);
    ASSERT_EQ(code, 0u) << made;
    install.write("win.c", windows_program);
    std::string out =
        host_request(install, "compile \"" + install.file("win.c") + "\" \"" + app.file("win.exe") + "\"");
    EXPECT_TRUE(has(out, "host: diagnostics\n")) << out;
    EXPECT_TRUE(has(out, "Not Found qxw.exe")) << out;
    EXPECT_FALSE(file_exists(app.file("win.exe")));
}

TEST_F(SelfContained, RunsWithoutTheLibraryThroughItsOwnTables)
{
    build("win.c", windows_program, "win.exe");
    drop_library();
    DWORD code = 0;
    std::string out = run_in(app.file("win.exe"), app.path, &code);
    EXPECT_EQ(out, "");
    EXPECT_EQ(code, 1u) << "WinMain of the stub returns 1";
    EXPECT_EQ(read_whole_file(app.file("out.txt")),
              "sorted 1 3 5 7 9\r\ncopy abc 3\r\ntick 1\r\nbeep 1\r\nown 1\r\nkey 1\r\n");
    EXPECT_FALSE(file_exists(app.file("y.mem"))) << read_whole_file(app.file("y.mem"));
}

TEST_F(SelfContained, ABuildOfTheCommandLineCompilerRunsWithoutTheLibrary)
{
    std::string qvc = std::string(QV_TEST_DIST_DIR) + "qvc.exe";
    if (!file_exists(qvc))
        GTEST_SKIP() << "no " << qvc;
    write_whole_file(app.file("win.c"), windows_program);
    DWORD code = 1;
    std::string out = run_in(qvc, app.path, &code, "win.c");
    ASSERT_TRUE(has(out, "win.exe - has been generated.")) << out;
    std::string exe = read_whole_file(app.file("win.exe"));
    EXPECT_EQ(QV_check_exehead(exe.data(), (int)exe.size(), NULL), QXW_EXE_LEN);
    ASSERT_TRUE(MoveFileA(app.file("win.exe").c_str(), elsewhere.file("win.exe").c_str()));
    run_in(elsewhere.file("win.exe"), elsewhere.path, &code);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(read_whole_file(elsewhere.file("out.txt")),
              "sorted 1 3 5 7 9\r\ncopy abc 3\r\ntick 1\r\nbeep 1\r\nown 1\r\nkey 1\r\n");
}

TEST_F(SelfContained, AModuleCompiledInRunsInTheStub)
{
    // QVSELF compiles a loaded module at build time into the program (behind
    // the console launcher its main gets); the stub's module load runs it and
    // keeps it loaded, with its static data.
    install.write("mod.c", "static int counter = 41;\n"
                           "static int bump(void) { return ++counter; }\n"
                           "int main(int argc, char **argv) { *(void **)argc = (void *)bump; return 0; }\n");
    std::string mod = install.file("mod.c");
    for (char &c : mod)
        if (c == '\\')
            c = '/';
    build("usemod.c",
          "#define QVSELF\n"
          "#include <windows.h>\n"
          "#include <stdio.h>\n"
          "int WINAPI WinMain(HINSTANCE h, HINSTANCE hp, LPSTR cmd, int show)\n"
          "{\n"
          "    int (*f)(void);\n"
          "    void *p;\n"
          "    FILE *out = fopen(\"mod.txt\", \"w\");\n"
          "    p = <" + mod + "> 1;\n"
          "    f = (int (*)(void))p;\n"
          "    fprintf(out, \"%d\", f ? f() : -1);\n"
          "    fprintf(out, \" %d\", f ? f() : -1);\n"
          "    fclose(out);\n"
          "    return 0;\n"
          "}\n",
          "usemod.exe");
    drop_library();
    DWORD code = 0;
    run_in(app.file("usemod.exe"), app.path, &code);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(read_whole_file(app.file("mod.txt")), "42 43");
}

TEST_F(SelfContained, AMissingFunctionIsReportedInTheProgramFolder)
{
    // glut32.dll is not there: the reference is reported, bound to 0, and the
    // program runs (it never calls it).
    build("miss.c",
          "#define QVSELF\n"
          "#include <windows.h>\n"
          "#include <stdio.h>\n"
          "int __stdcall glutGet(int what);\n"
          "int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR cmd, int show)\n"
          "{\n"
          "    FILE *f = fopen(\"ran.txt\", \"w\");\n"
          "    fputs(\"ran\", f);\n"
          "    fclose(f);\n"
          "    if (show == 12345)\n"
          "        glutGet(1);\n"
          "    return 0;\n"
          "}\n",
          "miss.exe");
    drop_library();
    DWORD code = 0;
    run_in(app.file("miss.exe"), elsewhere.path, &code);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(read_whole_file(elsewhere.file("ran.txt")), "ran");
    EXPECT_EQ(read_whole_file(app.file("y.mem")), "\r\n(glut32.dll)   glutGet");
    EXPECT_FALSE(file_exists(elsewhere.file("y.mem")));
    EXPECT_FALSE(file_exists(install.file("y.mem")));
}

TEST_F(SelfContained, TheLibrarysTestReportRunsAtTheEnd)
{
    // A test build's block left allocated: the library bound for the tracked
    // allocation (in the install folder the image names) reports it when the
    // stub calls QV_test after the run.
    build("leak.c",
          "#define QVSELF\n"
          "#define QVTEST\n"
          "#include <windows.h>\n"
          "#include <stdlib.h>\n"
          "int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR cmd, int show)\n"
          "{\n"
          "    char *kept = (char *)malloc(40);\n"
          "    kept[0] = 1;\n"
          "    return 0;\n"
          "}\n",
          "leak.exe");
    DWORD code = 0;
    run_in(app.file("leak.exe"), elsewhere.path, &code);
    EXPECT_EQ(code, 1u);
    std::string report = read_whole_file(install.file("y.mem"));
    EXPECT_TRUE(has(report, "leak.c(7) : RunErr C5000: memory pointer created by 'malloc, ...' has not been freed"))
        << report;
    EXPECT_FALSE(file_exists(elsewhere.file("y.mem")));
}

TEST_F(SelfContained, LibraryRowsBindFromTheInstalledLibraryOnly)
{
    // QV_path of a program is the library's (its install folder), bound by
    // name; without the library the row is reported and bound to 0.
    build("path.c",
          "#define QVSELF\n"
          "#include <windows.h>\n"
          "#include <stdio.h>\n"
          "#include <string.h>\n"
          "#include <qvapi.h>\n"
          "int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR cmd, int show)\n"
          "{\n"
          "    FILE *f = fopen(\"path.txt\", \"w\");\n"
          "    if (strstr(cmd, \"call\"))\n"
          "        fputs(QV_path(), f);\n"
          "    fclose(f);\n"
          "    return 0;\n"
          "}\n",
          "path.exe");
    DWORD code = 0;
    run_in(app.file("path.exe"), elsewhere.path, &code, "call");
    EXPECT_EQ(read_whole_file(elsewhere.file("path.txt")), install.path);
    EXPECT_FALSE(file_exists(app.file("y.mem")));

    drop_library();
    // A library in the current folder is not taken.
    ASSERT_TRUE(CopyFileA((std::string(QV_TEST_DIST_DIR) + "qvapi.dll").c_str(),
                          elsewhere.file("qvapi.dll").c_str(), FALSE));
    run_in(app.file("path.exe"), elsewhere.path, &code);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(read_whole_file(elsewhere.file("path.txt")), "");
    EXPECT_EQ(read_whole_file(app.file("y.mem")), "\r\n(qvapi.dll)   QV_path");
}

TEST_F(SelfContained, TheCompiledInRowsAreThoseOfTheFunctionTableModule)
{
    // The same program prints the name of every extended row, once through
    // the stub's compiled-in table, once through the library, whose table
    // comes from "qvfunc.cpp".
    const char *source =
        "#include <windows.h>\n"
        "#include <stdio.h>\n"
        "#include <qvapi.h>\n"
        "int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR cmd, int show)\n"
        "{\n"
        "    int i;\n"
        "    FILE *f = fopen(\"rows.txt\", \"w\");\n"
        "    fprintf(f, \"%d\\n\", GetTickCount() != 0);\n"
        "    for (i = 0; i < 2773; i++) {\n"
        "        const char *name = QV_name_of_innerfunc(0x0EFFD8F0 + 928 + i);\n"
        "        fprintf(f, \"%s\\n\", name ? name : \"(none)\");\n"
        "    }\n"
        "    fclose(f);\n"
        "    return 0;\n"
        "}\n";
    build("rows_self.c", std::string("#define QVSELF\n") + source, "rows_self.exe");
    build("rows_lib.c", source, "rows_lib.exe");
    std::string lib_folder = elsewhere.path;
    DWORD code = 0;
    run_in(app.file("rows_self.exe"), app.path, &code);
    std::string self_rows = read_whole_file(app.file("rows.txt"));
    run_in(app.file("rows_lib.exe"), lib_folder, &code);
    std::string lib_rows = read_whole_file(elsewhere.file("rows.txt"));
    std::vector<std::string> lines = text_lines(self_rows);
    ASSERT_EQ(lines.size(), 2774u);
    EXPECT_EQ(lines[1], "QV_cin") << "the first extended row";
    EXPECT_EQ(lines[2773], "(none)") << "no row after the last";
    EXPECT_EQ(self_rows, lib_rows);
}

TEST_F(SelfContained, AFileWithoutAnImageGivesTheInvalidFileBox)
{
    std::string exe = build("win.c", windows_program, "win.exe");
    drop_library();
    QVEXE head;
    memcpy(&head, exe.data() + QXW_EXE_LEN, sizeof head);
    std::string bad_srcpos = exe;
    int huge = 0x7FFFFF00;
    memcpy(&bad_srcpos[QXW_EXE_LEN + offsetof(QVEXE, srcpos)], &huge, 4);
    std::string bad_body = exe;
    int segnum = 1000000;
    memcpy(&bad_body[QXW_EXE_LEN + offsetof(QVEXE, segnum)], &segnum, 4);
    std::string bad_magic = exe;
    bad_magic[QXW_EXE_LEN] = 'X';
    struct Case {
        const char *what;
        std::string file;
    } cases[] = {
        {"the stub alone", exe.substr(0, QXW_EXE_LEN)},
        {"a header cut short", exe.substr(0, QXW_EXE_LEN + QV_EXE_HEADLEN / 2)},
        {"a body cut short", exe.substr(0, QXW_EXE_LEN + head.srcpos + head.srclen / 2)},
        {"a body beyond the file", bad_srcpos},
        {"segments beyond the body", bad_body},
        {"no header behind the stub", bad_magic},
    };
    for (const Case &c : cases) {
        write_whole_file(app.file("bad.exe"), c.file);
        DeleteFileA(app.file("out.txt").c_str());
        DWORD code = 0;
        std::string out = run_in(app.file("bad.exe"), app.path, &code);
        EXPECT_EQ(out, invalid_box) << c.what;
        EXPECT_EQ(code, 1u) << c.what;
        EXPECT_FALSE(file_exists(app.file("out.txt"))) << c.what;
    }
}

} // namespace
