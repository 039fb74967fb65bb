// Runs the tables of erroneous sources: one compile per row, its message
// lines compared whole, or one message looked for and no other error.
#include "diagnostic_rows.h"
#include <gtest/gtest.h>
#include "c_program.h"
#include "test_files.h"

void expect_diagnostic_rows(const DiagnosticRow *rows, size_t count, const char *folder,
                            const char *file)
{
    // One folder serves the whole table, while each row compiles in a context of its own, so
    // messages do not carry over.
    std::string installed = set_up_install_folder(folder, INSTALL_MESSAGE_FILE);
    for (size_t i = 0; i < count; i++) {
        const DiagnosticRow &row = rows[i];
        CProgram program;
        // The compile also returns false for a warning, so a row may expect warnings alone.
        EXPECT_FALSE(compile_c_program(std::string("#define QVNOH\n") + row.source, file, &program))
            << row.name;
        // Whole lists are compared, so an extra, missing or reordered line fails the row.
        EXPECT_EQ(row.lines, diagnostic_lines(program.diagnostics)) << row.name;
    }
    remove_tree(installed);
}

void expect_single_diagnostics(const SingleDiagnostic *cases, size_t count, const char *folder,
                               const char *prelude)
{
    std::string installed = set_up_install_folder(folder, INSTALL_MESSAGE_FILE);
    for (size_t i = 0; i < count; i++) {
        const SingleDiagnostic &c = cases[i];
        CProgram program;
        std::string source = std::string("#define QVNOH\n") + prelude + c.source + "\n";
        EXPECT_FALSE(compile_c_program(source, "bad.cpp", &program)) << c.source;
        std::string expected = std::string("bad.cpp ") + c.diagnostic;
        EXPECT_NE(program.diagnostics.find(expected), std::string::npos)
            << c.source << "\n" << program.diagnostics;
        // The inner search finds the first error and the outer one looks behind it. With no error
        // at all, npos + 1 wraps to 0 and this check passes, leaving the failure to the one above.
        // Warnings are not counted here.
        EXPECT_EQ(program.diagnostics.find("):error", program.diagnostics.find("):error") + 1),
                  std::string::npos)
            << "more than one diagnostic for\n" << c.source << "\n" << program.diagnostics;
    }
    remove_tree(installed);
}
