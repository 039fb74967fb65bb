// Braced lists that cannot be initializer_list objects, with the exact
// "y.err" lines they give: an element that is a type, an element that does
// not convert to the target's element type, and a list for a range for
// when no initializer_list template is declared, `int{a, b}`, and a braced
// value for a non-static member (refused as `m = x` is).
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

typedef DiagnosticRow Row;

#define LIST_TEMPLATE                                                                           \
    "namespace std { template<class E> class initializer_list { const E *b; const E *e; public: " \
    "initializer_list() : b(0), e(0) {} initializer_list(const E *f, const E *l) : b(f), e(l) {} " \
    "int size() const { return (int)(e - b); } const E *begin() const { return b; } "            \
    "const E *end() const { return e; } }; }\n"

// Sources are compiled as "diag.cpp" after a first line "#define QVNOH".
const Row rows[] = {
    {"a type among the elements",
     LIST_TEMPLATE
     "int main() {\n"
     "    std::initializer_list<int> c = {int};\n"
     "    return c.size();\n"
     "}\n",
     {"diag.cpp (4):error C2059: syntax error : '{'   --10"}},
    {"an element that does not convert to the element type",
     LIST_TEMPLATE
     "struct P { int a; };\n"
     "int main() {\n"
     "    std::initializer_list<int> c = {P(), 2};\n"
     "    return c.size();\n"
     "}\n",
     {"diag.cpp (5):error C2440: '=' : cannot convert from 'signed struct P' to 'int'    --3051"}},
    {"range for over a list without the template",
     "int main() {\n"
     "    int s = 0;\n"
     "    for (int x : {1, 2})\n"
     "        s += x;\n"
     "    return s;\n"
     "}\n",
     {"diag.cpp (4):error C2059: syntax error : '{'   --10",
      "diag.cpp (4):error C3312: not found the 'begin' function of 'int'"}},
    {"two elements for a scalar temporary",
     "int main() {\n"
     "    return int{1, 2};\n"
     "}\n",
     {"diag.cpp (3):error C2440: 'type cast' : cannot convert from 'initializer-list' to 'int'    --61"}},
    {"an assigned value for a non-static member (a braced one is kept for the constructors)",
     "struct S { int n = 3; };\n"
     "int main() { S s; return 0; }\n",
     {"diag.cpp (2):error C2252: 'n' : cannot initialize nonstatic member.  pure specifier can only be specified for functions"}},
};

TEST(BracedListDiagnostics, Rows)
{
    expect_diagnostic_rows(rows, "bracediag");
}

}  // namespace
