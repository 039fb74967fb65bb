// vm_run.h - runs VM code written by the emitters: the code becomes one
// function (substk, the code, ret4), the real translator turns it into x86,
// and the checking thunk calls it with dword arguments and a block of
// globals that globalpush addresses.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "compiler/front.h"

// Static positions below this are the tests' globals; the back end's
// constant pools are placed from here.
#define VM_RUN_GLOBALS 128

struct VmRun {
    QVPP *edt;
    QV_BUFFER code;                     // the function body being written
    std::vector<unsigned char> data;    // static data: globals, then pools
    QV_BUFFER out;
    void *block;
    int blockSize;

    VmRun();
    ~VmRun();
    // Translates the body written so far with frame bytes of locals and
    // argBytes of arguments; false after a diagnostic.
    bool translate(int frame, int argBytes);
    // Calls it; savedOk is checked.
    uint32_t call(const std::vector<uint32_t> &args);
    int global(int pos) const;
    void set_global(int pos, int v);
    std::string listing() const;
};

// Hex text of VM code.
std::string vm_hex(const QV_BUFFER *code);
