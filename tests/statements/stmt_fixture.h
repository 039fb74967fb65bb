// A compilation opened for the statement-compiler tests: function bodies
// written as source text are compiled through compile_function_definition,
// translated by the real back end and run in-process.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "../backend/exec_harness.h"
#include "compile_fixture.h"

class StmtTest : public CompileTest {
protected:
    std::vector<char *> texts;          // pre-code of the compiled bodies
    QV_BUFFER out = {};
    EXEC_BLOCK block = { nullptr, 0 };

    StmtTest() : CompileTest("stmt", "#define QVNOH\n") {}
    void TearDown() override;

    // Pre-code of text (kept until the end of the test); its length in *n.
    unsigned char *precode(const std::string &text, int *n);
    // A function record: returns kind QV_VAR_int, QV_VAR_void or QV_VAR_int64.
    int function_record(const char *name, int returnKind);
    // Compiles body (with its braces) as the body of a function whose
    // parameters are named in params ("a b", each "name" or "name:8" for a
    // long long); returns the function-table row, or -1 when none was made.
    int compile(const std::string &body, const std::string &params = "a",
                int returnKind = QV_VAR_int, const char *name = "f");
    // Translates every row; false after a back-end error.
    bool translate();
    // Calls row with 4-byte argument words.
    uint32_t call(int row, const std::vector<uint32_t> &args);
    // Number of diagnostics of any number.
    int error_count() const { return edt->lineErr; }
};
