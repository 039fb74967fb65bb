// Runs the tables of erroneous sources: one compile per row, its message
// lines compared whole.
#include "diagnostic_rows.h"
#include <gtest/gtest.h>
#include "c_program.h"
#include "test_files.h"

void expect_diagnostic_rows(const DiagnosticRow *rows, size_t count, const char *folder,
                            const char *file)
{
    std::string installed = set_up_install_folder(folder, INSTALL_MESSAGE_FILE);
    for (size_t i = 0; i < count; i++) {
        const DiagnosticRow &row = rows[i];
        CProgram program;
        EXPECT_FALSE(compile_c_program(std::string("#define QVNOH\n") + row.source, file, &program))
            << row.name;
        EXPECT_EQ(row.lines, diagnostic_lines(program.diagnostics)) << row.name;
    }
    remove_tree(installed);
}
