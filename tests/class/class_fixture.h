// A compilation opened without the system headers for tests of the class
// compiler: sources preprocessed into pre-code, names entered, symbol
// records made by hand the way the declaration compiler makes them, and the
// diagnostics text.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compile_fixture.h"

class ClassTest : public CompileTest {
protected:
    unsigned char *pre = nullptr;
    int preCount = 0;

    ClassTest() : CompileTest("cls", "#define QVNOH\n") {}
    // The begun compile gets the special words a compiled source has.
    void SetUp() override;
    void TearDown() override;
    // Preprocesses text; the pre-code is in pre[0 .. preCount).
    void source(const std::string &text);
    // The hash position of a name (entered when new).
    int id(const char *name);
    // A record of kind over base kind named name (0: no name), appended.
    int record(const char *name, int kind, int base, int size = 4, int stars = 0);
    // A parameter record for a function's extra data: kind, base kind,
    // state bits, class and pointer level; returns its position behind the
    // table's end (the table is not extended).
    int param(int at, int base, unsigned int state = 0, int cls = 0, int stars = 0);
    // A function record with the parameter records described by bases.
    int function(const char *name, int returnBase, const std::vector<int> &bases);
    // The type words, the pack marker names and operator+ (entered when a
    // source is compiled; a begun compile without one needs them here).
    void enter_special_words();
    // The position of the first token that is the name text in pre.
    int find_name(const char *name) const;
    // The position of the first token at or after from that is the keyword.
    int next_keyword(int from, int keyword) const;
    // The position of the first byte c in pre at or after from.
    int find_char(char c, int from = 0) const;
};
