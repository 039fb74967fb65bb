// The web module's script engine (JScript of the system) through the
// library's entry points: QV_jsRun and QV_jsRunf, ".js" files and script
// executables through QV_cppRun, script pages of QV_htmlLoad with their
// error counts and "j.err", and the script executables QV_set_jsexe writes.
#include "module_fixture.h"
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <string>
#include "runtime/exe_maker.h"
#include "runtime/web_module.h"

namespace {

// The library holds one web module between calls, so it is released after each test and the next
// one starts with a module of its own.
class ScriptEngine : public ModuleTest {
protected:
    void TearDown() override
    {
        web_module_release();
        ModuleTest::TearDown();
    }
    // Reads the error file in the test's folder, where the module writes script errors.
    std::string errors() { return read_whole_file(folder + "j.err"); }
};

TEST_F(ScriptEngine, JsRunGivesTheValueOfTheScript)
{
    ASSERT_TRUE(load_function_table());
    struct Case {
        const wchar_t *text;
        int len;  // -1: the whole text
        long long result;
        const wchar_t *value;  // NULL: no text
        double number;
    } cases[] = {
        {L"var a = 6; a * 7", -1, 42, L"42", 42},
        {L"1.5 + 1", -1, 2, L"2.5", 2.5},
        {L"-(1 << 30) * 4", -1, -4294967296LL, L"-4294967296", -4294967296.0},
        {L"'ab' + 'c'", -1, 0, L"abc", 0},
        {L"1 < 2", -1, 1, L"true", 1},
        {L"undefined", -1, 0, NULL, 0},
        {L"40 + 2 and more", 6, 42, L"42", 42},
        {L"var x = ;", -1, -1, NULL, 0},
        {L"no_such_function()", -1, -1, NULL, 0},
    };
    // The integer result drops the fraction (2.5 gives 2) and may exceed 32 bits, as -4294967296
    // does. Text that is not a number gives 0, and a failed script -1.
    for (const Case &c : cases) {
        // Values that no case returns, so the checks show that the call wrote both outputs, even
        // when it wrote NULL or 0.
        wchar_t *text = (wchar_t *)1;
        double number = -99;
        // A length of 6 cuts "40 + 2 and more" to "40 + 2"; the whole text would be a syntax
        // error.
        int len = c.len < 0 ? (int)wcslen(c.text) : c.len;
        EXPECT_EQ(QV_jsRun(NULL, c.text, len, &text, &number), c.result) << c.text;
        if (c.value) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.value);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        EXPECT_EQ(number, c.number);
        // The string was handed over to the caller, who frees it.
        if (text && text != (wchar_t *)1)
            free(text);
    }
    std::string err = errors();
    // Column 9 is the semicolon in "var x = ;". Both errors are found after the loop, so later
    // runs do not wipe out earlier ones.
    EXPECT_NE(err.find("script(1,9): error 800a03ea"), std::string::npos) << err;
    EXPECT_NE(err.find("script(1,1): error"), std::string::npos) << err;

    EXPECT_EQ(QV_jsRunf(NULL, L"%d * %d", 6, 7), 42);
    EXPECT_EQ(QV_jsRunf(NULL, L"'%s'.length", L"abcd"), 4);
    // Each run without a page has an engine of its own.
    EXPECT_EQ(QV_jsRun(NULL, L"var kept = 5", 12, NULL, NULL), 0);
    // Fails because kept was declared in the engine of the previous run.
    EXPECT_EQ(QV_jsRun(NULL, L"kept", 4, NULL, NULL), -1);
    int notAPage = 0;
    // An address that is not a page is refused instead of being used as one.
    EXPECT_EQ(QV_jsRun(&notAPage, L"1", 1, NULL, NULL), -1);
    EXPECT_EQ(QV_jsRun(NULL, NULL, 0, NULL, NULL), -1);
}

// Scripts that print, run in a child whose output is read back.
TEST_F(ScriptEngine, ScriptFilesPagesAndExecutablesRun)
{
    // The test runs twice: without the variable it starts itself as a child and compares the
    // output, and with it, it goes on to the scripts below.
    if (!getenv("QV_SCRIPT_CHILD")) {
        DWORD code = 1;
        PipedRun how;
        how.child_var = "QV_SCRIPT_CHILD";
        std::string out = run_program_piped(self_command(current_test_name()), &code, how);
        EXPECT_EQ(code, 0u) << out;
        size_t from = out.find("<<<\n"), to = out.find(">>>");
        if (from == std::string::npos)
            from = out.find("<<<\r\n");
        ASSERT_NE(from, std::string::npos) << out;
        ASSERT_NE(to, std::string::npos) << out;
        // Moves past the end of the marker line, whichever line ending it has, so the comparison
        // starts with the first script's output.
        from = out.find('\n', from) + 1;
        expect_same_lines(out.substr(from, to - from),
                          "hello 42\n"
                          "ab\n"
                          "run hello.js: 0\n"
                          "before\n"
                          "run bad.js: 3\n"
                          "bad.js(2,1): error 800a138f\n"
                          "run missing.js: 2\n"
                          "hello 42\n"
                          "ab\n"
                          "page errors 0, a = 42\n"
                          "before\n"
                          "page errors 1\n"
                          "dialog page 0\n"
                          "built: errors 0, written 1\n"
                          "hello 42\n"
                          "ab\n"
                          "built and ran: errors 0\n"
                          "embedded 2 null undefined\n"
                          "run embedded.exe: 0\n"
                          "hello 42\n"
                          "ab\n"
                          "run named.exe: 0\n"
                          "run other.exe: -1 native image left to the library\n");
        return;
    }
    ASSERT_TRUE(load_function_table());
    std::string hello = folder + "hello.js", bad = folder + "bad.js";
    write_whole_file(hello, "var a = 6;\nprint('hello', a * 7);\necho('a'); echo('b');\nprint();\n");
    write_whole_file(bad, "print('before');\nno_such_function();\nprint('after');\n");
    ASSERT_NE(QV_web(), nullptr);  // its compile's messages come before the marker
    printf("<<<\n");
    // Output to a pipe is buffered, so without the flushes these lines could land after text that
    // reaches the pipe by another way.
    fflush(stdout);
    printf("run hello.js: %d\n", QV_cppRun(hello.c_str()));
    // The line "after" must not show up: the error ends the script, and the run gives 3, against 2
    // for a missing file and 0 for success.
    printf("run bad.js: %d\n", QV_cppRun(bad.c_str()));
    std::string err = errors();
    size_t at = err.find("bad.js(");
    // Keeps the 27 characters "bad.js(2,1): error 800a138f" and cuts the message after them. If
    // the name is not found, the whole error file is printed to help.
    printf("%s\n", at == std::string::npos ? err.c_str() : err.substr(at, 27).c_str());
    printf("run missing.js: %d\n", QV_cppRun((folder + "missing.js").c_str()));
    fflush(stdout);

    // A script page keeps its engine until it is freed.
    void *page = QV_htmlLoad(hello.c_str(), NULL, NULL, NULL, NULL, NULL, 0, HTML_EXE, 0, NULL);
    // Run in the page's own engine, where the script has left a = 6, so the value is 42.
    long long a = QV_jsRun(page, L"a * 7", 5, NULL, NULL);
    printf("page errors %d, a = %lld\n", QV_htmlFree(page), a);
    page = QV_htmlLoad(bad.c_str(), NULL, NULL, NULL, NULL, NULL, 0, HTML_EXE, 0, NULL);
    printf("page errors %d\n", QV_htmlFree(page));
    // No such page file is written here, so the load must give NULL.
    printf("dialog page %d\n", QV_htmlLoad((folder + "page.htm").c_str()) != NULL);
    fflush(stdout);

    // The command-line driver's states: build, build and run.
    page = QV_htmlLoad(hello.c_str(), NULL, NULL, NULL, NULL, NULL, JS_build_one, HTML_EXE, 1, NULL);
    printf("built: errors %d, written %d\n", QV_htmlFree(page), file_exists(folder + "hello.exe"));
    fflush(stdout);
    page = QV_htmlLoad(hello.c_str(), NULL, NULL, NULL, NULL, NULL, JS_build_all, HTML_EXE, 1, NULL);
    printf("built and ran: errors %d\n", QV_htmlFree(page));
    fflush(stdout);

    // Script executables: the script embedded, or named.
    char *icons[3] = {NULL, NULL, NULL};
    char script[] = "print('embedded', 1 + 1, null, undefined);";
    char start[] = "embedded.js";
    std::string exe = folder + "embedded.exe";
    // The script is passed with its length, which includes the terminating zero; the three NULL
    // icons supply no pictures.
    int written = QV_set_jsexe(icons, 1, 0, 0, script, (int)sizeof script, NULL, 0, start, (char *)exe.c_str());
    // A result this small adds an unexpected line, which makes the comparison in the parent fail
    // and shows the number.
    if (written <= 101888)
        printf("QV_set_jsexe: %d\n", written);
    printf("run embedded.exe: %d\n", QV_cppRun(exe.c_str()));
    exe = folder + "named.exe";
    // With the third argument 1 and no script text, the executable refers to hello.js by name and
    // prints that script's lines when run.
    written = QV_set_jsexe(icons, 1, 1, 0, NULL, 0, NULL, 0, (char *)hello.c_str(), (char *)exe.c_str());
    if (written <= 101888)
        printf("QV_set_jsexe: %d\n", written);
    printf("run named.exe: %d\n", QV_cppRun(exe.c_str()));
    // Any other executable is not the module's.
    write_whole_file(folder + "other.exe", "MZ not a script");
    typedef int(__stdcall * cpp_run_fn)(qvwebCLASS *, const char *, int, int, void *);
    qvwebCLASS *web = QV_web();
    // The slot is called directly to see its own answer: -1 means that it did not take the file,
    // which is how the library knows to handle it itself.
    int other = ((cpp_run_fn)web->vtable[QVWEB_SLOT_cpp_run])(web, (folder + "other.exe").c_str(), 0, 0, NULL);
    printf("run other.exe: %d native image left to the library\n", other);
    printf(">>>\n");
    fflush(stdout);
}

}  // namespace
