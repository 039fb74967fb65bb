// The shared section is one copy for every process of the image: a word
// written by a child process is seen by its parent.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "test_files.h"
#include "qvapi.h"
#include "support/system_hooks.h"

namespace {

const char CHILD_VAR[] = "QV_SHARED_CHILD";

TEST(SharedChild, WritesTheStateWord)
{
    if (!GetEnvironmentVariableA(CHILD_VAR, NULL, 0))
        GTEST_SKIP() << "runs only as the child of SharedSection";
    QV_system(QVSYS_qvexe_state, 77, 1);
}

TEST(SharedSection, IsSharedBetweenProcesses)
{
    QV_system(QVSYS_qvexe_state, 0, 1);
    std::string cmd = self_command("SharedChild.WritesTheStateWord");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    SetEnvironmentVariableA(CHILD_VAR, "1");
    BOOL started = CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
    SetEnvironmentVariableA(CHILD_VAR, NULL);
    ASSERT_TRUE(started);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 77);
    QV_system(QVSYS_qvexe_state, 0, 1);
}

}  // namespace
