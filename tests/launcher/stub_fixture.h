// What the launcher tests share: images of small C programs compiled by the
// library, executables made of a launcher stub and such an image (with or
// without a folder record), library copies placed in folders, and runs of
// an executable as its own process with its boxes written to standard error.
// "qv20.dat" in the Windows folder is prefix-wide: the fixture removes it for
// the test and puts back what was there (the folder's tests run serially).
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "test_files.h"

enum Flavour { CONSOLE, GUI };

// The built stub of the flavour: build\stubs\qvd.exe or qvw.exe.
std::string stub_path(Flavour flavour);

// The bare image of a C source (compiled as "prog.c"); empty with a test
// failure when it does not compile. The install folder must be set.
std::string image_of(const std::string &source);

// The stub followed by the image, whose source list becomes a folder record
// naming folder (none when folder is NULL); the header's length is that of
// the whole file.
std::string exe_of(Flavour flavour, const std::string &image, const char *folder);

// Puts "qvapi.dll" into folder: the built library, or a DLL without its
// export (the sample leaf.dll under the library's name) when fake is true.
void put_library(const std::string &folder, bool fake = false);

// Runs exe with the arguments (already quoted) in the working folder cwd and
// returns what it wrote to standard output and error (line ends as "\n"),
// boxes included as "DU20.93: <text>" lines; *code gets the exit code.
std::string run_exe(const std::string &exe, const std::string &args, const std::string &cwd, DWORD *code);

// The box line for a text.
std::string box_line(const std::string &text);
extern const char *const NO_DLL_BOX;
extern const char *const NO_FUNCTION_BOX;
extern const char *const INVALID_BOX;
extern const char *const VERSION_BOX;

// Path of "qv20.dat" in the Windows folder.
std::string data_file_path();

class LauncherTest : public testing::Test {
protected:
    TempFolder temp{"launch"};
    std::string install;
    std::string saved_data;
    bool had_data = false;

    void SetUp() override;
    void TearDown() override;
};
