// A compiler context with a name table, a symbol table and a head-file list
// for diagnostics tests, and capture of standard output.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "compiler/driver/diagnostics.h"

class DiagContext : public testing::Test {
protected:
    QVPP *edt = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Hash position of a name (entered on first use).
    int name(const char *text);
    // Enters a name vector {count, ids...}.
    int vector_name(const int *ids, int count);
    // Appends a symbol record; returns its position.
    int add_record(int nameId, int kind, int baseKind, unsigned int state = 0, int line = 1,
                   int file = 0, const void *exdata = nullptr, int exlen = 0);
    VAR_HEAD *head(int pos) { return QV_var_head(edt, pos); }
    // Appends a head-file entry; returns its index.
    int add_headfile(const char *file);
    // Uses a folder of the test's own with the given "qv.cmp" lines.
    void use_message_file(const char *lines);

    std::string errors() const { return edt->qv_Errptr ? std::string(edt->qv_Errptr, edt->qv_Errlen) : ""; }

private:
    std::string folder_;
};

// Collects what is written to standard output between start and stop.
class StdoutCapture {
public:
    void start();
    std::string stop();

private:
    int saved_ = -1;
    std::string path_;
};
