// A compiler context for the conversion and call tests: a name table, a
// symbol table, a head-file list and the message file of the source tree,
// plus helpers that write VM code the way the operand compiler leaves it.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "compiler/front.h"

class ConvContext : public testing::Test {
protected:
    QVPP *edt = nullptr;
    QV_BUFFER code = { nullptr, 0, 0 };

    void SetUp() override;
    void TearDown() override;

    std::string errors() const { return edt->qv_Errptr ? std::string(edt->qv_Errptr, edt->qv_Errlen) : ""; }
    std::vector<unsigned char> bytes() const
    {
        return std::vector<unsigned char>((unsigned char *)code.buf, (unsigned char *)code.buf + code.cnt);
    }

    // Hash position of a name; with a keyword id, the name becomes that keyword.
    int name(const char *text, int keyword = 0);
    // Appends a symbol record (extra data given); its position.
    int add_record(int nameId, int kind, int baseKind, unsigned int state = 0, int size = 0,
                   const void *exdata = nullptr, int exlen = 0);
    // A function record whose extra data are parameter records of the kinds
    // given (each 56 bytes; defaults 0).
    int add_function(const char *fname, const std::vector<int> &paramKinds, unsigned int state = 0);

    // Pushes a constant of the attribute's kind as the operand compiler does.
    void push_constant(const QV_VAR_ATTR &a);
    void put(const std::vector<unsigned char> &b);

    // 1 when the expression compiler compiles a literal operand (in a tree
    // with only part of the compiler its levels are stand-ins).
    bool expressions_compile();
};

// Attributes of plain values and constants.
QV_VAR_ATTR value_of(int kind, int stars = 0, int baseKind = -1);
QV_VAR_ATTR int_constant(int kind, long long v);
QV_VAR_ATTR double_constant(double v);
QV_VAR_ATTR float_constant(float v);
QV_VAR_ATTR bool_type();

// VM instructions as bytes.
std::vector<unsigned char> ipush(int v);
std::vector<unsigned char> lpush(long long v);
std::vector<unsigned char> lpush_double(double d);
std::vector<unsigned char> var2var(int from, int to);
std::vector<unsigned char> cat(std::initializer_list<std::vector<unsigned char>> parts);
