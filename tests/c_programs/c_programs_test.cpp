// The test programs of tests/c/ and tests/cpp/: each is compiled and run by
// the library (tool_qvrun, in a child process) and by the cross gcc or g++
// (gcc_<name>.exe); both must print the same text, and the reference build
// must end with 0 (no failed check). A program that includes the system
// headers runs through QV_cppRun with the headers of the build's install
// folder, twice: compiled, then from its cache file. A program that carries
// its own declarations under `#ifdef QVNOH` is also compiled without the
// headers, and one that begins with `#define QVNOH` only that way; there its
// exit code must be 0 too. Every program is also compiled as a VM build
// (option QVVM) and run through the web module's VM runner, with the same
// output, unless it defines QVNATIVE (its constructs need x86 code in
// static data, which a VM build refuses). A program with a file of the same name ending in ".in" beside it
// reads that file as its standard input, in every run.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include <algorithm>
#include "test_files.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

std::string source_path(const std::string &file)
{
    return QV_TEST_SOURCE_DIR "tests\\" + file;
}

enum Form { WITH_HEADERS, OWN_DECLARATIONS };

// Whether the program can be compiled in that form.
bool has_form(const std::string &text, Form form)
{
    bool noHeadersOnly = text.compare(0, 13, "#define QVNOH") == 0;
    if (form == WITH_HEADERS)
        return !noHeadersOnly;
    return noHeadersOnly || text.find("#ifdef QVNOH") != std::string::npos;
}

// The programs of tests\c and tests\cpp that have the form, as "c\\name.c"
// and "cpp\\name.cpp".
std::vector<std::string> topic_files(Form form)
{
    std::vector<std::string> files;
    const char *const folders[] = { "c", "cpp" };
    for (const char *folder : folders) {
        WIN32_FIND_DATAA found;
        std::string pattern = std::string(QV_TEST_SOURCE_DIR "tests\\") + folder + "\\*." + folder;
        HANDLE h = FindFirstFileA(pattern.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            std::string file = std::string(folder) + "\\" + found.cFileName;
            if (has_form(read_whole_file(source_path(file)), form))
                files.push_back(file);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    return files;
}

std::string topic_name(const std::string &file)
{
    size_t slash = file.find('\\'), dot = file.rfind('.');
    return file.substr(slash + 1, dot - slash - 1);
}

// Copies the files of folder from into folder to (both ending in a
// backslash), without subfolders.
void copy_files(const std::string &from, const std::string &to)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((from + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CreateDirectoryA(to.c_str(), NULL);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            write_whole_file(to + found.cFileName, read_whole_file(from + found.cFileName));
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

std::string failure_text(DWORD code)
{
    return code == 200 ? "compile errors" : code == 201 ? "the image did not run"
                                                        : "first failing check at line " + std::to_string(code);
}

// The install folder of one run (with the built support file, headers and
// modules when asked), the program's standard input from its ".in" file and
// the reference build's output and exit code, run with that input. Filled in
// place: how points into it.
struct ProgramRun {
    std::string folder, input, expected;
    PipedRun how;
    DWORD reference = 0;
};

void set_up_program_run(const std::string &file, const char *tag, bool withHeaders, ProgramRun *run)
{
    run->folder = set_up_install_folder(tag, INSTALL_MESSAGE_FILE);
    if (withHeaders) {
        write_whole_file(run->folder + "qv.ah", read_whole_file(QV_TEST_DIST_DIR "qv.ah"));
        copy_files(QV_TEST_DIST_DIR "include\\", run->folder + "include\\");
        copy_files(QV_TEST_DIST_DIR "src\\", run->folder + "src\\");
    }
    run->how.folder = run->folder.c_str();
    std::string inputFile = source_path(file.substr(0, file.rfind('.')) + ".in");
    if (file_exists(inputFile)) {
        run->input = read_whole_file(inputFile);
        run->how.input = &run->input;
    }
    run->expected = run_program_piped("\"" + program_folder() + "gcc_" + topic_name(file) + ".exe\"", &run->reference,
                                      run->how);
}

// Compiles and runs the program with tool_qvrun (noHeaders: with its own
// declarations; else through QV_cppRun, twice) in a fresh install folder,
// and compares its output with the reference build's. The programs run in
// the install folder, where they may leave files.
void compare_with_reference(const std::string &file, bool noHeaders)
{
    ProgramRun run;
    set_up_program_run(file, "cprog", !noHeaders, &run);
    ASSERT_EQ(0u, run.reference) << "the reference build fails its check at line " << run.reference;
    const std::string &folder = run.folder, &expected = run.expected;
    const PipedRun &how = run.how;
    DWORD ours = 0;
    // The folder goes without its final backslash, which would quote the quote.
    std::string bare = folder.substr(0, folder.size() - 1);
    std::string command = "\"" + program_folder() + "tool_qvrun.exe\" " + (noHeaders ? "--noh" : "--cpprun") + " \"" +
                          bare + "\" \"" + source_path(file) + "\"";
    std::string got = run_program_piped(command, &ours, how);
    EXPECT_EQ(0u, ours) << failure_text(ours);
    if (!noHeaders) {
        // The first run compiles: the compile's messages to the console come
        // first, ending with the program's "compiled OK" line.
        const std::string compiled = " - compiled OK.\r\n";
        size_t cut = got.size() >= expected.size() ? got.size() - expected.size() : 0;
        EXPECT_TRUE(cut >= compiled.size() && got.compare(cut - compiled.size(), compiled.size(), compiled) == 0)
            << got;
        got.erase(0, cut);
    }
    EXPECT_EQ(expected, got);
    if (!noHeaders) {
        got = run_program_piped(command, &ours, how);
        EXPECT_EQ(0u, ours) << "from the cache: " << failure_text(ours);
        EXPECT_EQ(expected, got) << "from the cache";
    }
    remove_tree(folder);
}

// Compiles the program with the option QVVM and runs its VM code through
// the web module of the install folder (tool_qvrun --vm), then a second
// time: the output must be that of the reference build, the exit code 0.
// The program is taken in one form, with the headers where it has that form.
void compare_vm_with_reference(const std::string &file)
{
    bool noHeaders = !has_form(read_whole_file(source_path(file)), WITH_HEADERS);
    // The web module is compiled with the install folder's headers.
    ProgramRun programRun;
    set_up_program_run(file, "cprogvm", true, &programRun);
    ASSERT_EQ(0u, programRun.reference) << "the reference build fails its check at line " << programRun.reference;
    const std::string &folder = programRun.folder, &expected = programRun.expected;
    const PipedRun &how = programRun.how;
    DWORD ours = 0;
    std::string bare = folder.substr(0, folder.size() - 1);
    std::string command = "\"" + program_folder() + "tool_qvrun.exe\" --vm " + (noHeaders ? "--noh " : "") + "\"" +
                          bare + "\" \"" + source_path(file) + "\"";
    // The second run: the module from the cache; with the headers, the
    // program with its option line through QV_cppRun (the exe maker's image,
    // run and finished by the runner, exit function included).
    std::string second = command;
    if (!noHeaders) {
        std::string text = read_whole_file(source_path(file));
        bool comment = text.compare(0, 2, "/*") == 0 || text.compare(0, 2, "//") == 0;
        std::string copy = folder + file.substr(file.find('\\') + 1);
        write_whole_file(copy, (comment ? "#define QVVM " : "#define QVVM\n") + text);
        second = "\"" + program_folder() + "tool_qvrun.exe\" --cpprun \"" + bare + "\" \"" + copy + "\"";
    }
    for (int run = 0; run < 2; run++) {
        std::string got = run_program_piped(run ? second : command, &ours, how);
        EXPECT_EQ(0u, ours) << failure_text(ours) << (noHeaders ? " (one line later in the VM build)" : "")
                            << (run ? " (second run)" : "");
        // A run that compiles (a module, the program through QV_cppRun)
        // prints the compile's messages first.
        const std::string compiled = " - compiled OK.\r\n";
        size_t cut = got.size() >= expected.size() ? got.size() - expected.size() : 0;
        EXPECT_TRUE(cut == 0 || (cut >= compiled.size() && got.compare(cut - compiled.size(), compiled.size(), compiled) == 0))
            << got;
        got.erase(0, cut);
        EXPECT_EQ(expected, got) << (run ? "second run" : "");
    }
    remove_tree(folder);
}

class CProgram : public testing::TestWithParam<std::string> {};

TEST_P(CProgram, MatchesTheReferenceCompiler)
{
    compare_with_reference(GetParam(), false);
}

class CProgramOwnDeclarations : public testing::TestWithParam<std::string> {};

TEST_P(CProgramOwnDeclarations, MatchesTheReferenceCompiler)
{
    compare_with_reference(GetParam(), true);
}

class CProgramVm : public testing::TestWithParam<std::string> {};

TEST_P(CProgramVm, MatchesTheReferenceCompiler)
{
    compare_vm_with_reference(GetParam());
}

// Every program but the native-only ones, in one form.
std::vector<std::string> vm_files()
{
    std::vector<std::string> files;
    for (Form form : { WITH_HEADERS, OWN_DECLARATIONS })
        for (const std::string &f : topic_files(form))
            if (std::find(files.begin(), files.end(), f) == files.end() &&
                read_whole_file(source_path(f)).find("#define QVNATIVE") == std::string::npos)
                files.push_back(f);
    return files;
}

std::string param_name(const testing::TestParamInfo<std::string> &info)
{
    return topic_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Topics, CProgram, testing::ValuesIn(topic_files(WITH_HEADERS)), param_name);
INSTANTIATE_TEST_SUITE_P(Topics, CProgramVm, testing::ValuesIn(vm_files()), param_name);
INSTANTIATE_TEST_SUITE_P(Topics, CProgramOwnDeclarations, testing::ValuesIn(topic_files(OWN_DECLARATIONS)),
                         param_name);

}  // namespace
