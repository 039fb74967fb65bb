// A compilation opened for preprocessor tests in an install folder of the
// test's own, and a readable rendering of pre-code.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"
#include "compile_fixture.h"

class PpTest : public CompileTest {
protected:
    char *pre = nullptr;
    int preCount = 0;
    int preCapacity = 0;

    PpTest() : CompileTest("pp") {}
    void SetUp() override;
    void TearDown() override;
    // Opens the compilation (QV_compile_begin) on an option text; the default
    // gives a compile without the system headers' state.
    void open(const std::string &options = "#define QVNOH\n");
    // Preprocesses text as the main source; returns the rendered pre-code.
    std::string run(const std::string &text);
    // Number of diagnostics lines that carry "Cnnnn:".
    int count(int errNo) const;
    void write(const std::string &name, const std::string &bytes) const;
    void make_folder(const std::string &name) const;

private:
    std::string source_;
};

// Renders pre-code: tokens separated by blanks, line breaks as "\n", blanks
// dropped; names as text, i/u/I/U/f/d/c/w for the constant kinds, strings in
// quotes (L before a wide one), @n predefined names, marks in brackets.
std::string render_precode(QVPP *edt, const unsigned char *b, int n);
// File index and line of the first name token `name`, walking with the
// token-stream services (marks applied). Returns 0 when absent.
int token_position(QVPP *edt, const unsigned char *b, int n, const char *name, int *file, int *line);
