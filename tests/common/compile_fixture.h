// A compilation opened in an install folder of the test's own (a copy of the
// message file in it) for the fixtures of the compiler's tests, the
// diagnostics text it leaves, and pre-code made from a text.
//
// QV_compile_end keeps the message text in the context (CPP_STAY_OKERR), so
// closing a compile also frees qv_Errptr.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "compiler/interfaces.h"

// "Cnnnn:", the label of message errNo in the diagnostics text.
std::string message_key(int errNo);
// How often key stands in text (overlapping places counted).
int count_occurrences(const std::string &text, const std::string &key);
// The context's diagnostics text; empty when nothing was reported.
std::string diagnostics_text(const QVPP *edt);
// Frees old (the caller's previous pre-code, or NULL) and preprocesses
// *source (the caller's copy, kept while the pre-code is used); returns the
// pre-code, of *count bytes.
char *precompile_text(QVPP *edt, std::string *source, char *old, int *count, int *capacity);
// Ends the compile and frees the message text it leaves; the context can be
// begun again.
void compile_close(QVPP *edt);

// The install folder made in SetUp and a zeroed context, begun on the
// fixture's option text when it gives one (else the test begins it).
// TearDown ends the compile, frees the context and removes the folder (a
// derived TearDown frees its own buffers first).
class CompileTest : public testing::Test {
public:
    std::string folder;         // install folder, ends in a backslash
    std::string mainFile;       // folder + "main.cpp"
    QVPP *edt = nullptr;
    QV_BUFFER cmem = {};
    std::string source_copy;    // the text of the last begin, read in place

    std::string errors() const { return diagnostics_text(edt); }
    // Places of "Cnnnn:" of errNo in the diagnostics text.
    int count(int errNo) const { return count_occurrences(errors(), message_key(errNo)); }

protected:
    // prefix names the install folder; options, when given, is begun in SetUp.
    explicit CompileTest(const char *prefix, const char *options = NULL) : prefix_(prefix), options_(options) {}
    void SetUp() override;
    void TearDown() override;
    // QV_compile_begin on a copy of text; file NULL: mainFile.
    void begin_compile(const std::string &text, const char *file = NULL, int createExp = -1);

private:
    const char *prefix_;
    const char *options_;
};
