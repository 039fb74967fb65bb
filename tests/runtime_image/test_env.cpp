// Per-test install folder and message-box answerer for the image tests.
#include "test_env.h"
#include <stdio.h>
#include <stdlib.h>
#include "qvapi.h"
#include "runtime/install_folder.h"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"
#include "support/codepage.h"
#include "support/tracker.h"

std::vector<Box> boxes;

static int record_box(const char *text, const char *caption, UINT type)
{
    boxes.push_back({text ? text : "", caption ? caption : "", type});
    return IDOK;
}

// The library is linked statically: no DllMain runs its start-up.
class LibraryStart : public testing::Environment {
public:
    void SetUp() override
    {
        init_tracker_lock();
        init_codepage_tables();
    }
};
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

// The install folder of a test in the process pid.
static std::string test_folder_name(const char *suite, const char *test, unsigned long pid)
{
    char name[200];
    snprintf(name, sizeof name, "rtimage_%s_%s_%lu\\", suite, test, pid);
    for (char *p = name; *p; p++)
        if (*p == '/')
            *p = '_';
    return std::string(QV_TEST_WORK_DIR) + name;
}

void ImageTest::SetUp()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    folder = test_folder_name(info->test_suite_name(), info->name(), GetCurrentProcessId());
    remove_tree(folder);
    CreateDirectoryA(folder.c_str(), NULL);
    FILE *fp = fopen((folder + "qv.ah").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fputs("qv.ah", fp);
    fclose(fp);
    install_folder_set_for_tests(folder.c_str());
    boxes.clear();
    qv_set_message_box_answerer(record_box);
    QV_exe_exit_prompt(0);
}

void ImageTest::TearDown()
{
    qv_set_message_box_answerer(NULL);
    QV_exe_exit_prompt(0);
    remove_tree(folder);
}

void remove_tree(const std::string &folder)
{
    std::string base = folder;
    if (base.empty())
        return;
    if (base.back() != '\\')
        base += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(base + name);
            else
                DeleteFileA((base + name).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(base.c_str());
}

bool in_child_run(void)
{
    return getenv("QV_RTIMAGE_CHILD") != NULL;
}

DWORD run_current_test_in_child(std::string *out)
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    out->clear();
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string log = test_folder_name(info->test_suite_name(), info->name(), GetCurrentProcessId()) + "child.txt";
    std::string cmd = std::string("\"") + exe + "\" --gtest_filter=" + info->test_suite_name() + "." + info->name();
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE file = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create " << log;
        return 0xFFFFFFFF;
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = file;
    si.hStdError = file;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi;
    SetEnvironmentVariableA("QV_RTIMAGE_CHILD", "1");
    BOOL started = CreateProcessA(NULL, &cmd[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    SetEnvironmentVariableA("QV_RTIMAGE_CHILD", NULL);
    CloseHandle(file);
    if (!started) {
        ADD_FAILURE() << "cannot start " << cmd;
        return 0xFFFFFFFF;
    }
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        ADD_FAILURE() << "the child did not end";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    remove_tree(test_folder_name(info->test_suite_name(), info->name(), pi.dwProcessId));
    FILE *fp = fopen(log.c_str(), "rb");
    if (fp) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
            out->append(buf, n);
        fclose(fp);
    }
    return code;
}
