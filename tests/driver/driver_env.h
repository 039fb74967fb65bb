// Per-test install folder and context helpers for the compile-driver tests.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "compiler/driver/driver.h"
#include "compile_fixture.h"
#include "test_files.h"

// Each test gets its own install folder holding a copy of the message file,
// so that "y.err" and "qv.ah" never collide between test processes.
class DriverTest : public CompileTest {
protected:
    DriverTest() : CompileTest("drv") {}
    // QV_compile_begin on the text with main file name "t.cpp".
    void begin(const std::string &text, const char *file = "t.cpp") { begin_compile(text, file, 0); }
    std::string diagnostics() const { return errors(); }
    void write(const std::string &name, const std::string &bytes) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;
};
