// Per-test install folder and message-box answerer for the image tests.
#include "test_env.h"
#include <stdio.h>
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

void ImageTest::SetUp()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    char name[200];
    snprintf(name, sizeof name, "rtimage_%s_%s_%lu\\", info->test_suite_name(), info->name(),
             GetCurrentProcessId());
    for (char *p = name; *p; p++)
        if (*p == '/')
            *p = '_';
    folder = std::string(QV_TEST_WORK_DIR) + name;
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
