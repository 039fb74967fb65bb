// A compilation opened for the lookup and declarator tests: the name hash,
// the symbol table and the message file are those of a real compile, and
// pre-code comes from the preprocessor.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "compiler/interfaces.h"
#include "compile_fixture.h"

class DeclTest : public CompileTest {
public:
    unsigned char *pre = nullptr;
    int preCount = 0;
    int preCapacity = 0;

    DeclTest() : CompileTest("decl", "#define QVNOH\n") {}
    void SetUp() override;
    void TearDown() override;
    // Preprocesses text; the pre-code is in pre[0, preCount).
    void precode(const std::string &text);
    // 1 when a "Cnnnn:" line of errNo shows the number note ("--note").
    bool reported(int errNo, int note) const;

    int name(const char *text);
    // A record of kind (both type bytes) named text at the table end.
    int record(const char *text, int kind, int value = -1);
    // A scope-layer separator word at the table end (qv_layer raised).
    void open_layer();
    // The position of the first token equal to c (a character) in pre.
    int find_char(int c, int from = 0) const;

private:
    std::string source_;
};
