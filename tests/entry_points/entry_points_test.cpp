// QV_cppRun, QV_cppLoad/QV_cppFree and QV_cppCompile through the child host
// on private install folders: programs from files and buffers, image
// buffers, kept programs, executables run as their own processes, and the
// result, box and "y.err" of every failure, with the host alive after each.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "install_copy.h"
#include "qvapi.h"
#include "runtime/exe_maker.h"
#include "runtime/image_format.h"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"

// Drives the library's entry points on private install folders and judges them by text. Each
// fixture test writes its sources into an InstallCopy, sends one request line to the child host
// and searches the returned output for program lines, recorded boxes and the host's own "host:"
// lines; y.err and the built files are then read from the same folder. One test instead calls the
// library inside the test process, with a box answerer that records what would be shown. Image
// headers are checked by laying QVEXE over the bytes of a written file.
static const char hello_source[] =
    "#include <stdio.h>\n"
    "int main(int argc, char **argv)\n"
    "{\n"
    "    int i;\n"
    "    printf(\"hello, world\\n\");\n"
    "    for (i = 1; i < argc; i++)\n"
    "        printf(\"argument %d: %s\\n\", i, argv[i]);\n"
    "    return 0;\n"
    "}\n";

class EntryPoints : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing support file is
    // reported once per test and not as a row of failed compiles.
    void SetUp() override
    {
        if (!dist_has_support_file())
            FAIL() << "the install folder " << QV_TEST_DIST_DIR << " has no qv.ah";
    }
};

static bool has(const std::string &out, const std::string &part)
{
    return out.find(part) != std::string::npos;
}

// Every request returns to a live host with the exit-prompt state 0.
static void expect_host_returned(const std::string &out, int result)
{
    // The line end is part of the match, so an expected result of 1 is not satisfied by 10.
    EXPECT_TRUE(has(out, "host: result " + std::to_string(result) + "\n")) << out;
    EXPECT_TRUE(has(out, "host: prompt 0\nhost: alive\n")) << out;
}

TEST_F(EntryPoints, HelloFromAFileAndFromABuffer)
{
    InstallCopy folder("hello");
    folder.write("hello.c", hello_source);
    // The program's loop starts at argv[1], so "one" and "two" must come out as arguments 1 and 2.
    std::string out = host_request(folder, "run \"" + folder.file("hello.c") + "\" one two");
    EXPECT_TRUE(has(out, "hello, world\nargument 1: one\nargument 2: two\n")) << out;
    expect_host_returned(out, QV_RUN_EXE);
    // A name without a drive is looked up in the install folder.
    out = host_request(folder, "run hello.c");
    EXPECT_TRUE(has(out, "hello, world\n")) << out;
    expect_host_returned(out, QV_RUN_EXE);

    out = host_request(folder, "runbuf \"" + folder.file("hello.c") + "\"");
    EXPECT_TRUE(has(out, "hello, world\n")) << out;
    expect_host_returned(out, QV_RUN_EXE);
}

TEST_F(EntryPoints, AnImageBufferRunsWithoutCompiling)
{
    InstallCopy folder("image");
    folder.write("hello.c", hello_source);
    std::string out = host_request(folder, "runimage \"" + folder.file("hello.c") + "\"");
    size_t ran = out.find("host: image of ");
    ASSERT_NE(ran, std::string::npos) << out;
    // The request has to build the image before it can run it, so only the output from this marker
    // on tells whether the run itself compiled anything.
    std::string after = out.substr(ran);
    EXPECT_TRUE(has(after, "hello, world\n")) << out;
    EXPECT_FALSE(has(after, QV_TITLE)) << "no compile after the image was made: " << out;
    expect_host_returned(out, QV_RUN_EXE);
}

TEST_F(EntryPoints, LoadKeepsTheProgramAndFreeReleasesIt)
{
    InstallCopy folder("load");
    // This main gets an address in argc and a number in argv, and stores 1234 plus the number
    // through the address. The expected object 1241 is therefore 1234 + 7.
    folder.write("mod.c",
                 "#include <stdio.h>\n"
                 "int main(int argc, char **argv)\n"
                 "{\n"
                 "    *(int *)argc = 1234 + (int)argv;\n"
                 "    printf(\"module entered\\n\");\n"
                 "    return 0;\n"
                 "}\n");
    std::string out = host_request(folder, "load \"" + folder.file("mod.c") + "\"");
    EXPECT_TRUE(has(out, "module entered\nhost: handle kept, object 1241\n")) << out;
    expect_host_returned(out, 0);

    // An ordinary program kept loaded: main's result is no clean-up function.
    folder.write("prog.c", "#include <stdio.h>\nint main() { printf(\"program ran\\n\"); return 5; }\n");
    out = host_request(folder, "load \"" + folder.file("prog.c") + "\"");
    // The object's value is left out of the match, because this main stores nothing through argc.
    EXPECT_TRUE(has(out, "program ran\nhost: handle kept")) << out;
    expect_host_returned(out, 0);

    out = host_request(folder, "load \"" + folder.file("missing.c") + "\"");
    EXPECT_TRUE(has(out, "host: handle none, object 0\n")) << out;
    expect_host_returned(out, 1);
}

// Without the web module the boxes come from the library's own box helper,
// which the host records.
TEST_F(EntryPoints, FailuresGiveTheirResultBoxAndErrorFile)
{
    InstallCopy folder("fail");
    // Only the private copy loses the module; the built install folder keeps its own.
    DeleteFileA(folder.file("src\\qvweb.cpp").c_str());
    folder.write("broken.c", "int main() { return undeclared_name; }\n");
    folder.write("noheader.c", "#include \"not_there.h\"\nint main() { return 0; }\n");
    std::string broken = folder.file("broken.c");
    // This is the tail of a recorded box line. It starts inside the first quoted field, after the
    // file name or source text, and closes that field before the second one, "y.err".
    std::string errors = " --- Has Errors. Please See File:\" \"y.err\"";
    // The same faulty source gives QV_RUN_COMPILEERR from a file but QV_RUN_ERR from a buffer, and
    // a buffer's box shows the source text where a file's shows the path. An empty err means that
    // y.err is not looked at.
    struct Case { const char *what; std::string request; int result; std::string box, err; } cases[] = {
        {"missing source", "run \"" + folder.file("gone.c") + "\"", QV_RUN_NOTFOUND,
         "box \"File Not Found!\" \"" + folder.file("gone.c") + "\"", ""},
        {"source with errors", "run \"" + broken + "\"", QV_RUN_COMPILEERR, "box \"" + broken + errors,
         "undeclared_name"},
        {"buffer with errors", "runbuf \"" + broken + "\"", QV_RUN_ERR,
         "box \"int main() { return undeclared_name; }\n" + errors, "undeclared_name"},
        {"header that cannot be read", "run \"" + folder.file("noheader.c") + "\"", QV_RUN_COMPILEERR,
         errors, "C1083"},
    };
    for (const Case &c : cases) {
        // Two neighbouring cases expect the same name in y.err, so a report left by the first
        // would satisfy the second.
        DeleteFileA(folder.file("y.err").c_str());
        std::string out = host_request(folder, c.request);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(has(out, c.box)) << out;
        expect_host_returned(out, c.result);
        if (!c.err.empty())
            EXPECT_TRUE(has(read_whole_file(folder.file("y.err")), c.err)) << read_whole_file(folder.file("y.err"));
    }
}

// A web module that does not compile, loaded for the failure box of a
// build, leaves the build's report in "y.err" and adds its own; the host
// gets the result back (the process does not end).
TEST_F(EntryPoints, ABrokenWebModuleKeepsTheBuildsReport)
{
    InstallCopy folder("failweb");
    // Replaces the copied web module, so the box for the failed build below starts a second
    // compile that fails too.
    folder.write("src\\qvweb.cpp", "int main() { return web_undeclared; }\n");
    folder.write("broken.c", "int main() { return undeclared_name; }\n");
    std::string out = host_request(folder, "run \"" + folder.file("broken.c") + "\"");
    expect_host_returned(out, QV_RUN_COMPILEERR);
    std::string err = read_whole_file(folder.file("y.err"));
    EXPECT_TRUE(has(err, "undeclared_name")) << err;
    EXPECT_TRUE(has(err, "web_undeclared")) << err;
    // The order shows that the second report was added behind the first. This check alone would
    // also pass with the second name absent, since find then gives npos, the largest value; the
    // check above rules that out.
    EXPECT_LT(err.find("undeclared_name"), err.find("web_undeclared")) << err;
}

// The web module shows the boxes itself (under Wine without a display they
// return at once); the host gets the result back.
TEST_F(EntryPoints, FailuresWithTheWebModuleReturnToTheHost)
{
    InstallCopy folder("failweb");
    // The folder's src tree is a copy, so the module is absent here when the built install folder
    // has none.
    if (!file_exists(folder.file("src\\qvweb.cpp")))
        GTEST_SKIP() << "the install folder has no src\\qvweb.cpp";
    folder.write("broken.c", "int main() { return undeclared_name; }\n");
    std::string out = host_request(folder, "run \"" + folder.file("gone.c") + "\"");
    expect_host_returned(out, QV_RUN_NOTFOUND);
    out = host_request(folder, "run \"" + folder.file("broken.c") + "\"");
    expect_host_returned(out, QV_RUN_COMPILEERR);
    out = host_request(folder, "runbuf \"" + folder.file("broken.c") + "\"");
    expect_host_returned(out, QV_RUN_ERR);
}

TEST_F(EntryPoints, ADamagedSupportFileIsADiagnostic)
{
    InstallCopy folder("badah");
    folder.write("hello.c", hello_source);
    std::string ah = read_whole_file(folder.file("qv.ah"));
    // Only the second half is damaged, at every seventh byte: in a file of 100 bytes, those at 50,
    // 57 and so on up to 99. XOR with a nonzero value changes each byte it touches.
    for (size_t i = ah.size() / 2; i < ah.size(); i += 7)
        ah[i] = (char)(ah[i] ^ 0x5A);
    folder.write("qv.ah", ah);
    std::string out = host_request(folder, "run \"" + folder.file("hello.c") + "\"");
    EXPECT_FALSE(has(out, "hello, world")) << out;
    expect_host_returned(out, QV_RUN_COMPILEERR);
    // The report has to name the support file, not the program, which has no error of its own.
    EXPECT_TRUE(has(read_whole_file(folder.file("y.err")), "qv.ah")) << read_whole_file(folder.file("y.err"));
}

TEST_F(EntryPoints, CompileWritesExecutablesBareModulesAndTestBuilds)
{
    InstallCopy folder("exe");
    // The program ends through exit with 40 + argc, so its exit code shows both that the arguments
    // arrived and that the return 0 was not reached.
    folder.write("prog.c",
                 "#include <stdio.h>\n"
                 "void exit(int code);\n"
                 "int main(int argc, char **argv)\n"
                 "{\n"
                 "    printf(\"%d %s\\n\", argc, argc > 1 ? argv[1] : \"-\");\n"
                 "    exit(40 + argc);\n"
                 "    return 0;\n"
                 "}\n");
    std::string src = folder.file("prog.c");
    std::string out = host_request(folder, "compile \"" + src + "\" \"" + folder.file("prog.exe") + "\"");
    EXPECT_TRUE(has(out, "host: wrote ")) << out;
    EXPECT_TRUE(has(read_whole_file(folder.file("y.err")), "compiled OK")) << "a build that succeeds writes y.err";
    std::string exe = read_whole_file(folder.file("prog.exe"));
    // Stops the test on a short file, before the checks below look behind the stub.
    ASSERT_GT(exe.size(), (size_t)QVW_EXE_LEN + QV_EXE_HEADLEN);
    EXPECT_EQ(exe.compare(0, 2, "MZ"), 0);
    // The check returns where the image header starts: behind the stub in an executable, and at 0
    // in the bare module further down.
    EXPECT_EQ(QV_check_exehead(exe.data(), (int)exe.size(), NULL), QVW_EXE_LEN);

    DWORD code = 0;
    std::string ran = run_for_lines("\"" + folder.file("prog.exe") + "\" word", &code);
    EXPECT_TRUE(has(ran, "2 word\n")) << ran;
    // argc counts the program name and "word", so the code is 40 + 2.
    EXPECT_EQ(code, 42u);

    out = host_request(folder, "compile \"" + src + "\" \"" + folder.file("prog.exp") + "\" bare");
    std::string bare = read_whole_file(folder.file("prog.exp"));
    EXPECT_EQ(QV_check_exehead(bare.data(), (int)bare.size(), NULL), 0) << out;

    out = host_request(folder, "compile \"" + src + "\" \"" + folder.file("test.exe") + "\" test");
    std::string test = read_whole_file(folder.file("test.exe"));
    ASSERT_GT(test.size(), (size_t)QVW_EXE_LEN + QV_EXE_HEADLEN) << out;
    // The header follows the stub directly. The size assertion above must come first, as this
    // reads through a plain cast.
    EXPECT_EQ(((const QVEXE *)(test.data() + QVW_EXE_LEN))->testflag, QVEXE_TEST_BANNER);
}

TEST_F(EntryPoints, CompileFailuresGoToTheCallersBuffer)
{
    InstallCopy folder("compilefail");
    // The file exists but holds plain text, so its case gets past opening the picture and fails on
    // reading it, with C1106. The file gone.jpg is never written, which gives C1104.
    folder.write("pic.jpg", "not a picture");
    struct Case { const char *what; const char *source; const char *want; } cases[] = {
        {"no entry point", "int f(void) { return 1; }\n", "C4908"},
        {"compile error", "int main() { return nothing_here; }\n", "nothing_here"},
        {"missing icon picture", "#define QVICON gone.jpg \nint main() { return 0; }\n", "C1104"},
        {"icon picture the image module cannot read", "#define QVICON pic.jpg \nint main() { return 0; }\n", "C1106"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("case.c", c.source);
        // With the file removed first, a y.err found after the request can only come from this
        // build.
        DeleteFileA(folder.file("y.err").c_str());
        std::string out = host_request(folder, "compile \"" + folder.file("case.c") + "\" \"" + folder.file("case.exe") + "\"");
        EXPECT_TRUE(has(out, "host: diagnostics\n")) << out;
        // Searching from the marker on ties the expected text to the diagnostics the host prints,
        // not to earlier output.
        EXPECT_TRUE(has(out.substr(out.find("host: diagnostics")), c.want)) << out;
        EXPECT_FALSE(file_exists(folder.file("y.err"))) << "a failed build leaves y.err alone";
        EXPECT_FALSE(file_exists(folder.file("case.exe")));
        expect_host_returned(out, 1);
    }
}

static std::string last_box;
// Stands in for the message box: it keeps caption and text, caption first, and answers OK at once
// so that no window waits for a user.
static int record_box(const char *text, const char *caption, UINT)
{
    last_box = std::string(caption) + " | " + text;
    return IDOK;
}

// Listing requests (pExebuf 0 to 3) go to the listing module, which this
// install folder lacks; without source text only the banner is printed.
TEST(CompileRequests, ListingRequestsGoToTheListingModule)
{
    std::string folder = set_up_install_folder("listing", INSTALL_SUPPORT_FILE);
    // These calls run in the test process, not in the child host, so the answerer is set here and
    // taken out again at the end, before later tests can meet it.
    qv_set_message_box_answerer(record_box);
    last_box.clear();
    // A null first argument is listing request 0. With no source either, no module is looked for
    // and no box appears.
    EXPECT_EQ(QV_cppCompile(NULL, NULL, 0, NULL), 0);
    EXPECT_EQ(last_box, "");
    const char source[] = "int main() { return 0; }";
    // The 2 is a request number passed in the pointer's place, not an address. The length leaves
    // out the terminating zero.
    EXPECT_EQ(QV_cppCompile((char **)2, source, (int)sizeof source - 1, NULL), 0);
    EXPECT_EQ(last_box, "File Not Found! | qvvm.cpp");
    EXPECT_EQ(QV_exe_exit_prompt(-1), 0);
    // A script executable needs the launcher stub: without one nothing is
    // written.
    char *icons[3] = {NULL, NULL, NULL};
    char script[] = "print(1)", url[] = "start.js", head[] = "\0";
    std::string exe = folder + "script.exe";
    // The 8 is the length of print(1) without its terminating zero, and the 2 covers both zero
    // bytes of head. The result 1 reports the failure.
    EXPECT_EQ(QV_set_jsexe(icons, 1, 0, 0, script, 8, head, 2, url, (char *)exe.c_str()), 1);
    EXPECT_FALSE(file_exists(exe));
    qv_set_message_box_answerer(NULL);
    remove_tree(folder);
}

// Option lines that shape the image: a compressed body that still runs, the
// stack size, no folder record with QVPATH, the console stub for a console
// program even when the self-contained stub is asked for, and the raw image
// of an origin build.
TEST_F(EntryPoints, OptionLinesShapeTheImage)
{
    InstallCopy folder("options");
    std::string body = hello_source;
    // The fillers are never called; they only give the compressed body more to hold.
    for (int i = 0; i < 40; i++)
        body += "int filler" + std::to_string(i) + "(int x) { return x * " + std::to_string(i) + " + 1; }\n";
    // The option lines stand in front of the program text, each on its own line.
    folder.write("zip.c", "#define QVZIP\n#define QVSTACK 3\n#define QVPATH\n" + body);
    std::string out = host_request(folder, "compile \"" + folder.file("zip.c") + "\" \"" + folder.file("zip.exp") + "\" bare");
    std::string image = read_whole_file(folder.file("zip.exp"));
    // Must hold before the header is used, because the reads below follow offsets stored in it.
    ASSERT_EQ(QV_check_exehead(image.data(), (int)image.size(), NULL), 0) << out;
    const QVEXE *head = (const QVEXE *)image.data();
    EXPECT_EQ(head->compress, 1);
    // QVSTACK counts in units of 1048576 bytes, so 3 gives 3145728.
    EXPECT_EQ(head->stacksize, 3 * 1048576);
    // Positions are relative: headfilepos counts from srcpos, and srcpos from the start of the
    // image. The name then lies QVC_FILEN_POS bytes into the record.
    const char *list = image.data() + head->srcpos + head->headfilepos;
    EXPECT_STREQ(list + QVC_FILEN_POS, folder.file("zip.c").c_str()) << "QVPATH: the main file comes first";
    out = host_request(folder, "run \"" + folder.file("zip.exp") + "\" x");
    // The compressed image must unpack and still take its argument.
    EXPECT_TRUE(has(out, "hello, world\nargument 1: x\n")) << out;
    expect_host_returned(out, QV_RUN_EXE);

    folder.write("self.c", "#define QVSELF\n" + std::string(hello_source));
    out = host_request(folder, "compile \"" + folder.file("self.c") + "\" \"" + folder.file("self.exe") + "\"");
    std::string exe = read_whole_file(folder.file("self.exe"));
    EXPECT_EQ(QV_check_exehead(exe.data(), (int)exe.size(), NULL), QVW_EXE_LEN) << out;
    ASSERT_GT(exe.size(), (size_t)QVW_EXE_LEN + QV_EXE_HEADLEN);
    // An origin build is the raw memory image: code, then the static data.
    folder.write("org.c", "#define QVORG 0x7C00\nint v = 0x5A5A;\nint main() { return v; }\n");
    out = host_request(folder, "compile \"" + folder.file("org.c") + "\" \"" + folder.file("org.bin") + "\"");
    std::string raw = read_whole_file(folder.file("org.bin"));
    // Guards the substr below, whose start would wrap around on a file shorter than four bytes.
    ASSERT_GE(raw.size(), 8u) << out;
    EXPECT_EQ(raw.find("Halvorsemink"), std::string::npos);
    // The int 0x5A5A is stored low byte first as 5A 5A 00 00, and as the only static data it ends
    // the file. The explicit length 4 keeps the two zero bytes in the expected string.
    EXPECT_EQ(raw.substr(raw.size() - 4), std::string("\x5a\x5a\0\0", 4));

    // The folder record names the install folder.
    const QVEXE *exeHead = (const QVEXE *)(exe.data() + QVW_EXE_LEN);
    // Without QVPATH the first record of the list is the folder, where the image built with it
    // above starts with the main file. The stub length is added because the header's positions
    // count from the image, not from the start of the file.
    EXPECT_STREQ(exe.data() + QVW_EXE_LEN + exeHead->srcpos + exeHead->headfilepos + QVC_FILEN_POS,
                 folder.path.c_str());
}
