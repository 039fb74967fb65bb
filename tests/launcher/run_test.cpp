// A launcher stub with an image behind it runs as its own process: the
// program gets its entry values (argc and argv, or the command line), the
// exit code is 0 for the console stub and 1 for the GUI stub whatever the
// program returns, unless the program ends the process itself; a stub run
// under a name without ".exe" reads its name with ".exe" appended.
#include <gtest/gtest.h>
#include <string>
#include "stub_fixture.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

const char ARGS_MAIN[] =
    "#define QVNOH\n"
    "int printf(const char *, ...);\n"
    "int main(int argc, char **argv)\n"
    "{\n"
    "    int i;\n"
    "    printf(\"argc %d\\n\", argc);\n"
    "    for (i = 1; i < argc; i++)\n"
    "        printf(\"[%s]\\n\", argv[i]);\n"
    "    return 5;\n"
    "}\n";

const char LINE_WINMAIN[] =
    "#define QVNOH\n"
    "int printf(const char *, ...);\n"
    "int WinMain(void *instance, void *previous, char *line, int show)\n"
    "{\n"
    "    printf(\"line [%s] instance %d previous %d\\n\", line, instance != 0, previous != 0);\n"
    "    return 5;\n"
    "}\n";

const char EXIT_MAIN[] =
    "#define QVNOH\n"
    "int printf(const char *, ...);\n"
    "void exit(int);\n"
    "int main(void)\n"
    "{\n"
    "    printf(\"ending\\n\");\n"
    "    exit(7);\n"
    "    return 5;\n"
    "}\n";

const char EXIT_WINMAIN[] =
    "#define QVNOH\n"
    "void exit(int);\n"
    "int WinMain(void *instance, void *previous, char *line, int show)\n"
    "{\n"
    "    exit(9);\n"
    "    return 5;\n"
    "}\n";

struct RunCase {
    const char *name;
    Flavour flavour;
    const char *source;
    const char *args;
    const char *output;
    DWORD code;
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}


const RunCase run_cases[] = {
    {"ConsoleArguments", CONSOLE, ARGS_MAIN, "one \"two words\"", "argc 3\n[one]\n[two words]\n", 0},
    {"GuiCommandLine", GUI, LINE_WINMAIN, "one two", "line [one two] instance 1 previous 0\n", 1},
    {"ConsoleExit", CONSOLE, EXIT_MAIN, "", "ending\n", 7},
    {"GuiExit", GUI, EXIT_WINMAIN, "", "", 9},
    // The console stub runs a WinMain program too, and the other way round:
    // the image's entry kind decides what the program gets.
    {"GuiProgramOnConsoleStub", CONSOLE, LINE_WINMAIN, "x", "line [(null)] instance 0 previous 0\n", 0},
};

class Run : public LauncherTest, public testing::WithParamInterface<RunCase> {};

TEST_P(Run, GivesTheEntryValuesAndTheExitCode)
{
    const RunCase &c = GetParam();
    std::string app = temp.make("app\\");
    put_library(app);
    std::string exe = app + "prog.exe";
    write_whole_file(exe, exe_of(c.flavour, image_of(c.source), NULL));
    DWORD code;
    std::string out = run_exe(exe, c.args, temp.path, &code);
    EXPECT_EQ(c.output, out);
    EXPECT_EQ(c.code, code);
}

INSTANTIATE_TEST_SUITE_P(Cases, Run, testing::ValuesIn(run_cases),
                         [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

TEST_F(LauncherTest, StartedWithoutExeItReadsItsNameWithExe)
{
    std::string app = temp.make("app\\");
    put_library(app);
    const char *shape =
        "#define QVNOH\n"
        "int printf(const char *, ...);\n"
        "int main(void) { printf(\"%s\\n\"); return 0; }\n";
    std::string source = shape;
    std::string named = source, appended = source;
    named.replace(named.find("%s"), 2, "the file started");
    appended.replace(appended.find("%s"), 2, "the file with .exe");
    write_whole_file(app + "prog.run", exe_of(CONSOLE, image_of(named), NULL));
    write_whole_file(app + "prog.run.exe", exe_of(CONSOLE, image_of(appended), NULL));
    DWORD code;
    EXPECT_EQ("the file with .exe\n", run_exe(app + "prog.run", "", temp.path, &code));
    EXPECT_EQ(0u, code);
}

}  // namespace
