// The getwchar and putwchar rows and msvcrt's printf share the library's
// standard streams; checked in a child process whose input and output are
// pipes.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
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
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE outRead, outWrite, inRead, inWrite;
    CreatePipe(&outRead, &outWrite, &sa, 0);
    CreatePipe(&inRead, &inWrite, &sa, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    std::string cmd = std::string("\"") + exe + "\" --gtest_filter=StreamsChild.EchoThroughTheRows";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    SetEnvironmentVariableA(CHILD_VAR, "1");
    BOOL started = CreateProcessA(exe, &cmd[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    SetEnvironmentVariableA(CHILD_VAR, NULL);
    CloseHandle(outWrite);
    CloseHandle(inRead);
    std::string output;
    if (started) {
        DWORD written;
        WriteFile(inWrite, input.data(), (DWORD)input.size(), &written, NULL);
        CloseHandle(inWrite);
        char buf[4096];
        DWORD got;
        while (ReadFile(outRead, buf, sizeof buf, &got, NULL) && got)
            output.append(buf, got);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        CloseHandle(inWrite);
    }
    CloseHandle(outRead);
    return output;
}

TEST(WideCharRows, ShareTheStandardStreamsWithMsvcrt)
{
    // Text-mode streams carry the character through the ANSI code page.
    std::string output = run_child("Z");
    EXPECT_NE(output.find("<<Z!>>"), std::string::npos) << output;
}

}  // namespace
