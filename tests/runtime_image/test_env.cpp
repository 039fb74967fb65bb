// Per-test install folder and message-box answerer for the image tests.
#include "test_env.h"
#include <stdio.h>
#include <stdlib.h>
#include "qvapi.h"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"

// Gives an image test a clean start: setup builds an install folder, empties the box list and
// routes message boxes to a recorder, and teardown undoes the routing before deleting the folder.
// For paths that end the process, it runs the current test again in a child and collects its
// output.
std::vector<Box> boxes;

static int record_box(const char *text, const char *caption, UINT type)
{
    boxes.push_back({text ? text : "", caption ? caption : "", type});
    return IDOK;
}

static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

void ImageTest::SetUp()
{
    folder = set_up_install_folder("rtimage", INSTALL_SUPPORT_FILE);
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

bool in_child_run(void)
{
    return getenv("QV_RTIMAGE_CHILD") != NULL;
}

DWORD run_current_test_in_child(std::string *out)
{
    std::string log = test_folder_path("rtimage") + "child.txt";
    DWORD child = 0;
    DWORD code = run_program(self_command(current_test_name()), log, out, "QV_RTIMAGE_CHILD", &child);
    // Stays 0 unless run_program fills it in, so the cleanup needs a known child.
    if (child)
        remove_tree(test_folder_path("rtimage", "", child));
    return code;
}
