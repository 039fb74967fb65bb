// Per-test install folder and message-box answerer for the image tests.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "test_files.h"

struct Box {
    std::string text, caption;
    UINT type;
};
extern std::vector<Box> boxes;

// Each test gets its own install folder (holding a non-empty "qv.ah"), so
// that "y.mem" and "y.err" are not shared between test processes; boxes are
// recorded and answered with IDOK.
class ImageTest : public testing::Test {
protected:
    std::string folder;
    void SetUp() override;
    void TearDown() override;
};

// Paths that end the process run in a child: the test program started again
// for the current test with QV_RTIMAGE_CHILD set. in_child_run() is true in
// that child; run_current_test_in_child returns the child's exit code, its
// output in *out, and removes the child's install folder.
bool in_child_run(void);
DWORD run_current_test_in_child(std::string *out);
