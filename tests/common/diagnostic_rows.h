// Tables of erroneous sources and the exact message lines each one gives.
#pragma once
#include <stddef.h>
#include <string>
#include <vector>

struct DiagnosticRow {
    const char *name;
    const char *source;
    std::vector<std::string> lines;
};

// Compiles every row in a private install folder (named folder) as file,
// after a first line "#define QVNOH" (a row's first line is line 2), and
// expects it to fail with exactly its message lines.
void expect_diagnostic_rows(const DiagnosticRow *rows, size_t count, const char *folder,
                            const char *file);

template <size_t N>
void expect_diagnostic_rows(const DiagnosticRow (&rows)[N], const char *folder,
                            const char *file = "diag.cpp")
{
    expect_diagnostic_rows(rows, N, folder, file);
}

// A source and the one message it must give: the text of its "bad.cpp"
// line from the line number on (a prefix of the line is enough).
struct SingleDiagnostic {
    const char *source;
    const char *diagnostic;
};

// Compiles every case as "bad.cpp" after "#define QVNOH" and prelude, and
// expects it to fail with that message and no other error.
void expect_single_diagnostics(const SingleDiagnostic *cases, size_t count, const char *folder,
                               const char *prelude);

template <size_t N>
void expect_single_diagnostics(const SingleDiagnostic (&cases)[N], const char *folder,
                               const char *prelude = "")
{
    expect_single_diagnostics(cases, N, folder, prelude);
}
