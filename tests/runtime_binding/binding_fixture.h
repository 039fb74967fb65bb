// Shared set-up of the binding tests: a fresh install folder per test, clean
// tables, a recorded message-box answerer, and readers for "y.mem".
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "qvapi.h"
#include "runtime/native_binding.h"
#include "test_files.h"

struct RecordedBox {
    std::string text;
    std::string caption;
    UINT type;
};

// Row of the built-in table with that name, -1 when there is none.
int builtin_row(const char *name);
// Position of built-in or extended row.
inline int position_of(int row) { return QV_INNER_BASE + row; }

// Extended table handed over by a fake "qvfunc.cpp" entry.
struct FakeTable {
    std::vector<FUN_DATA> funs;
    std::vector<DLL_DATA> dlls;
    int calls = 0;
    FUN_DATA *builtin = nullptr;
    int builtin_count = 0;
};

class BindingTest : public testing::Test {
protected:
    std::string folder;                 // the install folder of this test
    FakeTable table;                    // lives until TearDown released the bindings
    static std::vector<RecordedBox> boxes;
    static int answer;                  // what the recorded box returns

    void SetUp() override;
    void TearDown() override;

    std::string report_file() const { return folder + "y.mem"; }
    std::string report() const { return read_whole_file(report_file()); }
    static int record_box(const char *text, const char *caption, UINT type);
    // Makes table the extended table that the next extended binding loads.
    void use_fake_table();
};
