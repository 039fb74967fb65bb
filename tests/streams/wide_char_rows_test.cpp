// The getwchar and putwchar rows and msvcrt's printf share the library's
// standard streams; checked in a child process whose input and output are
// pipes.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "test_files.h"
#include "qvapi.h"
#include "support/std_streams.h"

namespace {

const char CHILD_VAR[] = "QV_STREAMS_CHILD";

// Runs in the child: echoes one wide character from standard input between
// markers, with msvcrt's own printf in between.
TEST(StreamsChild, EchoThroughTheRows)
{
    if (!GetEnvironmentVariableA(CHILD_VAR, NULL, 0))
        GTEST_SKIP() << "runs only as the child of WideCharRows";
    typedef int(__cdecl * printf_fn)(const char *, ...);
    printf_fn crtPrintf = (printf_fn)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "printf");
    ASSERT_NE(crtPrintf, nullptr);
    fflush(QV_stdout());
    crtPrintf("<<");
    wint_t c = qv_getwchar();
    qv_putwchar((wchar_t)c);
    qv_putwchar(L'!');
    crtPrintf(">>");
    fflush(QV_stdout());
}

std::string run_child(const std::string &input)
{
    PipedRun how;
    how.child_var = CHILD_VAR;
    how.input = &input;
    how.errors_too = false;
    DWORD code = 0;
    return run_program_piped(self_command("StreamsChild.EchoThroughTheRows"), &code, how);
}

TEST(WideCharRows, ShareTheStandardStreamsWithMsvcrt)
{
    // Text-mode streams carry the character through the ANSI code page.
    std::string output = run_child("Z");
    EXPECT_NE(output.find("<<Z!>>"), std::string::npos) << output;
}

}  // namespace
