// Shared set-up of the module tests: an install folder holding copies of the
// built install folder's support file, headers and run-time modules; the
// modules compiled by the library and run kept loaded, the way the library
// loads them, with the address of their entry word as first argument.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "qvapi.h"
#include "c_program.h"
#include "test_files.h"

// A fresh install folder for the running test with "qv.ah", "qv.cmp",
// include\ and src\ copied from the built install folder; its path ends in a
// backslash.
std::string module_install_folder();

// A source compiled and run kept loaded: main got the address of word.
struct KeptModule {
    void *word = nullptr;       // what the entry routine stored
    void *handle = nullptr;     // the program block, for QV_cppFree
    std::string diagnostics;    // the compile's messages when it failed
};

// Compiles the file (its full path also names it in the compile, as the
// library's own load does) and runs it kept; false with a test failure when
// it does not compile or run.
bool load_kept_module(const std::string &path, KeptModule *out);
// Compiles source text (named file) and runs it with argc and argv as given;
// the QV_RUN_* code, main's result in *result.
int run_source(const std::string &source, const char *file, void *argc, void *argv, int *result,
               std::string *diagnostics);
// Releases a kept module (a second release does nothing).
void free_kept_module(KeptModule *m);

// The extended table as the function-table module hands it over.
struct ExtendedTable {
    FUN_DATA *funs = nullptr;
    int fun_count = 0;
    DLL_DATA *dlls = nullptr;
    int dll_count = 0;
};

// Every test runs in its own install folder and starts with clean tables;
// load_function_table makes the folder's "src\qvfunc.cpp" the table that
// compilations and bindings use.
class ModuleTest : public testing::Test {
protected:
    std::string folder;
    KeptModule func_module;
    ExtendedTable table;

    void SetUp() override;
    void TearDown() override;
    // Loads the function-table module and takes its tables; false with a
    // test failure when it cannot be loaded.
    bool load_function_table();
    // Row of the extended table with that name, -1 when there is none.
    int extended_row(const char *name) const;
};
