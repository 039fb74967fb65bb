// float_fixture.h - translates one hand-built VM function with the real
// translator, loads it with its static data (the constant pools) and runs
// it through the checking thunk. Used by the 64-bit, floating-point,
// conversion and in-place tests.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "backend/backend_state.h"
#include "compiler/expr/vmcode.h"
#include "exec_harness.h"
#include "vm_builder.h"

struct VmFunction {
    QVPP *edt = nullptr;
    QV_BUFFER out = { nullptr, 0, 0 };
    std::vector<unsigned char> data;    // static data image
    EXEC_BLOCK block = { nullptr, 0 };
    int errors = 0;

    VmFunction();
    ~VmFunction();
    // Translates code (a whole function body, substk first) with the given
    // bytes of locals and of arguments. false when a diagnostic was given.
    bool translate(const VmBuilder &code, int autolen, int arglen);
    // Calls the function with dword arguments (args[0] is the first);
    // checks the callee-saved registers and the direction flag.
    THUNK_CALL run(const std::vector<uint32_t> &args, void *code = nullptr);
    // The translated bytes, for failure messages.
    std::string listing() const;
};

// Dword arguments of values.
void push_arg(std::vector<uint32_t> &args, int v);
void push_arg(std::vector<uint32_t> &args, long long v);
void push_arg(std::vector<uint32_t> &args, double v);
void push_arg(std::vector<uint32_t> &args, float v);

// VM snippets: the address and pending load of argument slot `offset`.
void vm_arg(VmBuilder &b, int offset, int load);
void vm_local(VmBuilder &b, int offset, int load);
