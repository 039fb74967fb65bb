// translate_fixture.h - a program of several hand-built VM functions
// translated together by the real translator (toasm_all), loaded with a
// block of global data and run through the checking thunk.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "backend/backend_state.h"
#include "compiler/expr/vmcode.h"
#include "exec_harness.h"
#include "vm_builder.h"

struct VmProgram {
    QVPP *edt = nullptr;
    VmBuilder b;                        // VM code of all functions
    struct Row { int pos, len, autolen, arglen, switchLen, locAlign, record; };
    std::vector<Row> rows;
    int openPos = -1, openAuto = 0, openArgs = 0;
    std::vector<int> tables;            // pending switch tables of the open function
    QV_BUFFER out = { nullptr, 0, 0 };
    std::vector<unsigned char> data;    // globals: globalpush d addresses data[d]
    EXEC_BLOCK block = { nullptr, 0 };
    int errors = 0;

    VmProgram();
    ~VmProgram();
    // Starts a function; returns its function operand (0x80000000 | VM position).
    int begin(int autolen, int arglen);
    // Ends it; switch tables written with switch_op() follow its code.
    // locAlign: alignment of the locals; record: the function's symbol.
    int end(int locAlign = 0, int record = 0);
    // A switch on the value on top with count targets (labels set later):
    // returns the index of its table.
    int switch_op(int count);
    // Sets entry k of table t to jump to the current position.
    void switch_target(int t, int k);
    bool translate();
    // Machine address of row i's code.
    void *entry(int row) const;
    THUNK_CALL run(int row, const std::vector<uint32_t> &args);
    uint32_t call(int row, const std::vector<uint32_t> &args);
    std::string listing() const { return hex_bytes((const unsigned char *)out.buf, out.cnt); }
    // x86 bytes of row i.
    std::vector<unsigned char> code_of(int row) const;

    struct Table { int countField, dispField, first; std::vector<int> targets; };
    std::vector<Table> switchTables;
};

// True when needle occurs in hay.
bool contains_bytes(const std::vector<unsigned char> &hay, const std::vector<unsigned char> &needle);
