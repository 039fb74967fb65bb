// qvc.exe run as a user runs it: a child process in a work folder of its
// own, with an install folder that is a copy of the built one (its own
// "y.err", module cache and run-time modules). The listing module and the
// web module there are the recording fixtures of tests/qvc/modules/: they
// log what the driver asked for. Each case compares the standard output
// (with the banner, the folders and the time replaced by markers), the
// files left in the work folder and the exit code, which is always 0.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "test_files.h"
#include "runtime/image_format.h"

namespace {

// Markers in the expected texts.
//   {B}  the library's banner line
//   {W}  the work folder as the driver prints it ("Z:/.../", slashes)
//   {I}  the install folder as QV_path gives it ("Z:\...\")
//   {T}  the milliseconds of the time line

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    if (from.empty())
        return text;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string slashes(std::string path)
{
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

class QvcTest : public testing::Test {
protected:
    static std::string install;
    static std::string banner;
    std::string work;

    static void SetUpTestSuite()
    {
        install = std::string(QV_TEST_WORK_DIR) + "qvcinst_" + std::to_string(GetCurrentProcessId()) + "\\";
        remove_tree(install);
        CreateDirectoryA(install.c_str(), NULL);
        const std::string dist = QV_TEST_DIST_DIR;
        for (const char *name : { "qvapi.dll", "qv.ah", "qv.cmp", "qvc.exe" })
            ASSERT_TRUE(CopyFileA((dist + name).c_str(), (install + name).c_str(), FALSE)) << name;
        copy_tree(dist + "include\\", install + "include\\");
        copy_tree(dist + "src\\", install + "src\\");
        CreateDirectoryA((install + "www\\").c_str(), NULL);
        const std::string modules = std::string(QV_TEST_SOURCE_DIR) + "tests\\qvc\\modules\\";
        for (const char *name : { "qvvm.cpp", "qvweb.cpp" })
            ASSERT_TRUE(CopyFileA((modules + name).c_str(), (install + "src\\" + name).c_str(), FALSE));
        // The first runs compile the run-time modules into the cache and
        // print their compile messages; the cases start after that.
        std::string warm = install + "warm\\";
        CreateDirectoryA(warm.c_str(), NULL);
        write_whole_file(warm + "w.c", "int main(void) { return 0; }\n");
        write_whole_file(warm + "w.js", "");
        DWORD code;
        std::string out = run("-c w.c", warm, &code);
        run("w.js", warm, &code);
        run("w.c", warm, &code);
        banner = text_lines(run("-?", warm, &code))[0];
        ASSERT_EQ(0u, banner.find("QV C/C++")) << out;
        DeleteFileA((install + "qvvm.log").c_str());
        DeleteFileA((install + "web.log").c_str());
    }

    static void TearDownTestSuite() { remove_tree(install); }

    static std::string run(const std::string &args, const std::string &folder, DWORD *code)
    {
        PipedRun how;
        how.folder = folder.c_str();
        how.child_var = "QV_STUB_BOX_TO_STDERR";
        *code = 0xFFFFFFFF;
        // The library's diagnostic lines end in "\r\n" before the console's
        // own line end: carriage returns are dropped.
        return without_returns(run_program_piped("\"" + install + "qvc.exe\" " + args, code, how));
    }

    void SetUp() override
    {
        work = fresh_test_folder("qvc");
        DeleteFileA((install + "qvvm.log").c_str());
        DeleteFileA((install + "web.log").c_str());
        DeleteFileA((install + "j.err").c_str());
    }

    void TearDown() override { remove_tree(work); }

    // The output of qvc with args in the work folder, markers put in; the
    // exit code must be 0.
    std::string qvc(const std::string &args)
    {
        DWORD code;
        std::string text = run(args, work, &code);
        EXPECT_EQ(0u, code) << args;
        text = replace_all(text, banner, "{B}");
        text = replace_all(text, slashes(work), "{W}");
        text = replace_all(text, install, "{I}");
        size_t at = 0;
        while ((at = text.find("time: ", at)) != std::string::npos) {
            size_t end = text.find(" ms\n", at);
            if (end == std::string::npos)
                break;
            text.replace(at + 6, end - at - 6, "{T}");
            at = end;
        }
        return text;
    }

    std::string log_of(const char *name)
    {
        return replace_all(slashes(read_whole_file(install + name)), slashes(work), "{W}");
    }

    std::string err_file() { return read_whole_file(install + "y.err"); }
};

std::string QvcTest::install;
std::string QvcTest::banner;

const char HELLO_C[] = "#include <stdio.h>\nint main(void)\n{\n    printf(\"hello from qvc\\n\");\n    return 0;\n}\n";
const char BAD_CPP[] = "int main(void)\n{\n    return x;\n}\n";

const char USAGE[] =
    "{B}\n\n"
    "usage:\nqvc filename      build c/c++, javaScript exe file\n"
    "qvc -c filename   Only compile c/c++ file or build & run javaScript exe code\n"
    "\nc/c++ options: \n-t   create test exe file \n-p   create exp file \n-v   create y.var \n"
    "-d   Create y.def \n-r   create y.pre \n";

#define BUILT(src, out, n) \
    "\n{B}\n\n{W}" src "\n{W}" src " - compiled OK.\n{W}" out " - has been generated. (" n ")\n\ntime: {T} ms\n"
#define OPEN_ERROR "\n{B}\n\nfatal error: Cannot open source file: \"{W}x.cpp\" \n"
#define OPEN_MORE "             Cannot open source file: \"{W}x.c\" \n             Cannot open source file: \"{W}x.js\" \n"

struct FileText {
    const char *name;
    const char *text;
};

struct CommandCase {
    const char *label;
    FileText files[3];
    const char *args;
    const char *output;    // markers as above; "%d" is the length of the one built file
    const char *present;   // files in the work folder afterwards, blank-separated
    const char *absent;
};

const CommandCase COMMAND_CASES[] = {
    { "no arguments", {}, "", USAGE, "", "" },
    { "help", {}, "-?", USAGE, "", "" },
    { "help with a source", { { "x.cpp", HELLO_C } }, "/? x", USAGE, "x.cpp", "x.exe" },
    { "test flag alone", {}, "-t", "{B}\n\nCommand line error D2003 : missing source filename \n", "", "" },
    { "x.cpp", { { "x.cpp", HELLO_C }, { "x.c", BAD_CPP } }, "x", BUILT("x.cpp", "x.exe", "%d"), "x.exe", "x.exp" },
    { "only x.c", { { "x.c", HELLO_C } }, "x", BUILT("x.c", "x.exe", "%d"), "x.exe", "x.exp" },
    { "missing", {}, "x", OPEN_ERROR OPEN_MORE, "", "x.exe" },
    { "missing with an extension", {}, "x.cpp", OPEN_ERROR, "", "" },
    { "empty x.c is missing", { { "x.c", "" } }, "x", OPEN_ERROR OPEN_MORE, "x.c", "x.exe" },
    { "empty x.cpp is compiled", { { "x.cpp", "" } }, "x",
      "\n{B}\n\n{W}x.cpp\nx.cpp (1):error C4908: 'main' or 'WinMain': entry point must be defined\n\n"
      "{W}x.cpp - 1 error(s)\n\nsee errors in file - \"{I}y.err\"  ERRORrrrrrrrrrrrrrrrrrrr\ntime: {T} ms\n",
      "x.cpp", "x.exe x.exp" },
    { "module file", { { "x.cpp", HELLO_C } }, "-p x", BUILT("x.cpp", "x.exp", "%d"), "x.exp", "x.exe" },
    { "test image, -p not set", { { "x.cpp", HELLO_C } }, "-t -P x", BUILT("x.cpp", "x.exe", "%d"), "x.exe", "x.exp" },
    { "unknown options and extra sources", { { "x.cpp", HELLO_C } }, "-tp x y.c /Q z",
      "\nCommand line warning D4027 : source file 'y.c' ignored \n"
      "Command line warning D4027 : source file 'z' ignored \n"
      "Command line warning D4002 : ignoring unknown option '-tp' \n"
      "Command line warning D4002 : ignoring unknown option '/Q' \n" BUILT("x.cpp", "x.exe", "%d"),
      "x.exe", "x.exp" },
    { "failed build", { { "x.cpp", BAD_CPP }, { "x.exe", "old" }, { "x.exp", "old" } }, "x",
      "\n{B}\n\n{W}x.cpp\nx.cpp (3):error C2065: 'x' : undeclared identifier   --1986\n\n"
      "{W}x.cpp - 1 error(s)\n\nsee errors in file - \"{I}y.err\"  ERRORrrrrrrrrrrrrrrrrrrr\ntime: {T} ms\n",
      "x.cpp", "x.exe x.exp" },
    // An executable or a module file named as the source is left alone.
    { "output name as source", { { "x.exe", "MZ" } }, "x.exe",
      "\n{B}\n\nfatal error: source file \"{W}x.exe\" has the name of an output file \n", "x.exe", "" },
    { "module file as source", { { "x.exp", "int main(void){return 0;}" } }, "x.EXP",
      "\n{B}\n\nfatal error: source file \"{W}x.EXP\" has the name of an output file \n", "x.exp", "x.exe" },
    // A UNC name gets no drive in front and keeps its two separators.
    { "UNC name", {}, "\\\\qvc-no-such-server\\share\\x",
      "\n{B}\n\nfatal error: Cannot open source file: \"//qvc-no-such-server/share/x.cpp\" \n"
      "             Cannot open source file: \"//qvc-no-such-server/share/x.c\" \n"
      "             Cannot open source file: \"//qvc-no-such-server/share/x.js\" \n", "", "" },
};

std::vector<std::string> words(const char *list)
{
    std::vector<std::string> out;
    std::string word;
    for (const char *p = list;; p++) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty())
                out.push_back(word);
            word.clear();
            if (*p == 0)
                break;
        } else {
            word += *p;
        }
    }
    return out;
}

TEST_F(QvcTest, CommandLines)
{
    for (const CommandCase &c : COMMAND_CASES) {
        SCOPED_TRACE(c.label);
        remove_tree(work);
        CreateDirectoryA(work.c_str(), NULL);
        for (const FileText &f : c.files)
            if (f.name)
                write_whole_file(work + f.name, f.text);
        std::string got = qvc(c.args);
        std::string expected = c.output;
        size_t at = expected.find("%d");
        if (at != std::string::npos) {
            std::vector<std::string> built = words(c.present);
            ASSERT_FALSE(built.empty());
            expected.replace(at, 2, std::to_string(read_whole_file(work + built[0]).size()));
        }
        EXPECT_EQ(expected, got);
        for (const std::string &name : words(c.present))
            EXPECT_TRUE(file_exists(work + name)) << name;
        for (const std::string &name : words(c.absent))
            EXPECT_FALSE(file_exists(work + name)) << name;
    }
}

// hello.c builds into hello.exe, which runs; the line appended to "y.err"
// names the output and its length on disk.
TEST_F(QvcTest, HelloRunsAndErrorFileLine)
{
    write_whole_file(work + "hello.c", HELLO_C);
    std::string out = qvc("hello.c");
    std::string exe = work + "hello.exe";
    ASSERT_TRUE(file_exists(exe)) << out;
    std::string size = std::to_string(read_whole_file(exe).size());
    EXPECT_EQ(BUILT("hello.c", "hello.exe", "") , replace_all(out, size, ""));
    std::string tail = "\n" + slashes(work) + "hello.exe - has been generated. (" + size + ")";
    std::string errors = err_file();
    ASSERT_GE(errors.size(), tail.size());
    EXPECT_EQ(tail, errors.substr(errors.size() - tail.size()));
    DWORD code;
    PipedRun how;
    how.folder = work.c_str();
    EXPECT_EQ("hello from qvc\r\n", run_program_piped("\"" + exe + "\"", &code, how));
    EXPECT_EQ(0u, code);
}

// A failed build writes its diagnostics to "y.err"; -t sets the test flag
// of the image and -p is then not used.
TEST_F(QvcTest, ErrorFileAndTestImage)
{
    write_whole_file(work + "x.cpp", BAD_CPP);
    qvc("x");
    EXPECT_NE(std::string::npos, err_file().find("error C2065: 'x' : undeclared identifier")) << err_file();
    write_whole_file(work + "x.cpp", HELLO_C);
    qvc("-t -p x");
    std::string exe = read_whole_file(work + "x.exe");
    ASSERT_GT(exe.size(), (size_t)QVW_EXE_LEN + sizeof(QVEXE));
    QVEXE head;
    memcpy(&head, exe.data() + QVW_EXE_LEN, sizeof head);
    EXPECT_EQ(QVEXE_TEST_BANNER, head.testflag);
    qvc("x");
    exe = read_whole_file(work + "x.exe");
    memcpy(&head, exe.data() + QVW_EXE_LEN, sizeof head);
    EXPECT_EQ(QVEXE_TEST_NONE, head.testflag);
}

// -c, -v, -d and -r hand the source to the listing module in modes 0 to 3
// (the module sees 100 to 103); the last of them wins.
TEST_F(QvcTest, ListingRequests)
{
    write_whole_file(work + "x.cpp", HELLO_C);
    const struct {
        const char *args;
        int mode;
        const char *listing;
    } rows[] = {
        { "-c x", 100, NULL }, { "-v x", 101, "y.var" }, { "-D x", 102, "y.def" },
        { "/r x", 103, "y.pre" }, { "-c -v x", 101, "y.var" }, { "-r -c x", 100, NULL },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        DeleteFileA((install + "qvvm.log").c_str());
        std::string expected = "\n";
        if (row.listing)
            expected += "{I}" + std::string(row.listing) + "    has been created.\n\n";
        expected += "time: {T} ms\n";
        EXPECT_EQ(expected, qvc(row.args));
        EXPECT_EQ("mode " + std::to_string(row.mode) + " length " + std::to_string(strlen(HELLO_C)) +
                      " file {W}x.cpp\n",
                  log_of("qvvm.log"));
        EXPECT_FALSE(file_exists(work + "x.exe"));
    }
}

// A ".js" source is built by the web module on the worker thread: -c asks
// for build and run (state 1), else build only (2); a count of script
// errors names "j.err". x reaches x.js by the fallback, without the
// leading line feed.
TEST_F(QvcTest, ScriptBuilds)
{
    write_whole_file(work + "x.js", "var a = 1;\n");
    EXPECT_EQ("\n\ntime: {T} ms\n", qvc("x.js"));
    EXPECT_EQ("load {W}x.js state 2 type 3 debug 1\n", log_of("web.log"));
    DeleteFileA((install + "web.log").c_str());
    EXPECT_EQ("\ntime: {T} ms\n", qvc("-c x"));
    EXPECT_EQ("load {W}x.js state 1 type 3 debug 1\n", log_of("web.log"));
    write_whole_file(work + "x.js", "a!b!c!\n");
    EXPECT_EQ("\n{W}x.JS --- 3 script error(s)\n\nsee errors in file - \"{I}j.err\"  ERRORrrrrrrrrrrrrrrrrrrr\n"
              "\ntime: {T} ms\n",
              qvc("x.JS"));
    DeleteFileA((work + "x.js").c_str());
    EXPECT_EQ("\n{B}\n\nfatal error: Cannot open source file: \"{W}x.js\" \n", qvc("x.js"));
    write_whole_file(work + "x.js", "");
    EXPECT_EQ(OPEN_ERROR OPEN_MORE, qvc("x"));
}

// More than 64 extra sources and unknown options: the first 64 of each are
// warned about, the rest ignored, and the build goes on.
TEST_F(QvcTest, LongArgumentLists)
{
    write_whole_file(work + "x.cpp", HELLO_C);
    std::string args = "x", expected = "\n";
    for (int i = 0; i < 70; i++) {
        args += " s" + std::to_string(i) + " -u" + std::to_string(i);
        if (i < 64)
            expected += "Command line warning D4027 : source file 's" + std::to_string(i) + "' ignored \n";
    }
    for (int i = 0; i < 64; i++)
        expected += "Command line warning D4002 : ignoring unknown option '-u" + std::to_string(i) + "' \n";
    std::string out = qvc(args);
    ASSERT_TRUE(file_exists(work + "x.exe")) << out;
    expected += BUILT("x.cpp", "x.exe", "") ;
    std::string size = std::to_string(read_whole_file(work + "x.exe").size());
    EXPECT_EQ(expected, replace_all(out, size, ""));
}

// Name completion: a name rooted in "\" gets the current drive, a name with
// a drive is kept, a dot in a folder name is no extension (the fallback to
// x.c still runs), and a name too long to complete is reported as typed.
TEST_F(QvcTest, NameCompletion)
{
    write_whole_file(work + "x.cpp", HELLO_C);
    ASSERT_EQ(':', work[1]);
    std::string rooted = work.substr(2) + "x";
    for (const std::string &arg : { rooted, work + "x.cpp" }) {
        DeleteFileA((work + "x.exe").c_str());
        std::string out = qvc(arg);
        std::string size = std::to_string(read_whole_file(work + "x.exe").size());
        EXPECT_EQ(BUILT("x.cpp", "x.exe", "%d"), replace_all(out, size, "%d")) << arg;
    }
    CreateDirectoryA((work + "sub.d\\").c_str(), NULL);
    write_whole_file(work + "sub.d\\y.c", HELLO_C);
    std::string out = qvc("sub.d/y");
    std::string size = std::to_string(read_whole_file(work + "sub.d\\y.exe").size());
    EXPECT_EQ(BUILT("sub.d/y.c", "sub.d/y.exe", "%d"), replace_all(out, size, "%d"));
    std::string typed(300, 'n');
    EXPECT_EQ("\n{B}\n\nfatal error: Cannot open source file: \"" + typed + "\" \n", qvc(typed));
}

// The shipped qvc.exe: the console stub, then a native image with a 1 MiB
// stack whose source list starts with the driver's own name (QVPATH: no
// folder record).
TEST_F(QvcTest, ShippedImage)
{
    std::string exe = read_whole_file(install + "qvc.exe");
    ASSERT_GT(exe.size(), (size_t)QVW_EXE_LEN + sizeof(QVEXE));
    EXPECT_EQ(read_whole_file(std::string(QV_TEST_DIST_DIR) + "..\\stubs\\qvd.exe"), exe.substr(0, QVW_EXE_LEN));
    QVEXE head;
    memcpy(&head, exe.data() + QVW_EXE_LEN, sizeof head);
    EXPECT_EQ(1048576, head.stacksize);
    EXPECT_EQ(QVEXE_TEST_NONE, head.testflag);
    size_t record = (size_t)QVW_EXE_LEN + (size_t)head.srcpos + (size_t)head.headfilepos;
    ASSERT_LT(record + 16, exe.size());
    std::string name = exe.c_str() + record + 16;
    EXPECT_EQ("qvc.cpp", slashes(name).substr(slashes(name).rfind('/') + 1)) << name;
}

// The script build does not hang when the worker thread cannot be started
// (the build runs on the main thread) or its state cannot be read (the
// driver waits for its end): the driver's source, built by qvc itself with
// the Windows call replaced, runs a script build to its end.
TEST_F(QvcTest, ThreadFailures)
{
    std::string source = read_whole_file(install + "src\\qvc.cpp");
    const std::string include = "#include <windows.h>\n";
    size_t at = source.find(include);
    ASSERT_NE(std::string::npos, at);
    const struct {
        const char *name;
        const char *replacement;
    } rows[] = {
        { "qvcnt", "#define CreateThread(a, b, c, d, e, f) ((HANDLE)0)\n" },
        { "qvcnx", "#define GetExitCodeThread(h, c) 0\n" },
    };
    write_whole_file(work + "x.js", "a!\n");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::string variant = source;
        variant.insert(at + include.size(), row.replacement);
        std::string name = install + row.name;
        write_whole_file(name + ".cpp", variant);
        DWORD code;
        std::string out = run(std::string(row.name) + ".cpp", install, &code);
        ASSERT_TRUE(file_exists(name + ".exe")) << out;
        DeleteFileA((install + "web.log").c_str());
        PipedRun how;
        how.folder = work.c_str();
        out = run_program_piped("\"" + name + ".exe\" x.js", &code, how);
        EXPECT_NE(std::string::npos, out.find("x.js --- 1 script error(s)")) << out;
        EXPECT_EQ("load {W}x.js state 2 type 3 debug 1\n", log_of("web.log"));
    }
}

// An output that cannot be written (a folder of its name is in the way) is
// reported on the console and in the line appended to "y.err".
TEST_F(QvcTest, OutputCannotBeWritten)
{
    write_whole_file(work + "x.cpp", HELLO_C);
    ASSERT_TRUE(CreateDirectoryA((work + "x.exe").c_str(), NULL));
    const std::string message = "cannot open file \"{W}x.exe\"  XXXXXXXXXXXXXXXXXXXX";
    EXPECT_EQ("\n{B}\n\n{W}x.cpp\n{W}x.cpp - compiled OK.\n" + message + "\n\ntime: {T} ms\n", qvc("x"));
    std::string tail = "\n" + replace_all(message, "{W}", slashes(work));
    std::string errors = err_file();
    ASSERT_GE(errors.size(), tail.size());
    EXPECT_EQ(tail, errors.substr(errors.size() - tail.size()));
    RemoveDirectoryA((work + "x.exe").c_str());
}

} // namespace
