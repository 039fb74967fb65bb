// Template argument lists that are refused, with the exact message
// lines they give (compiled as "diag.cpp" after "#define QVNOH": a row's
// first line is line 2). An argument is reported once: by its own parse,
// or by the check of the parameter it is given for.
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

// Checks refused argument lists in two passes, one for function templates called from main and one
// for class templates named in a variable's declaration. Each pass has a constant table whose
// sources all begin with the same two template declarations, supplied by a macro, so the line
// numbers in the expected text depend on the length of that macro. The class table also takes its
// recurring follow-up lines from macros, which fix the line of the use.
typedef DiagnosticRow Row;

#define TEMPLATES                                        \
    "template<int N> int v() { return N; }\n"            \
    "template<class T> int s() { return sizeof(T); }\n"

const Row rows[] = {
    {"an empty argument",
     TEMPLATES "int main() { return v<1,>(); }\n",
     {"diag.cpp (4):error C2059: syntax error : '>'   --2299"}},
    {"tokens left in an argument",
     TEMPLATES "int main() { return v<3 4>(); }\n",
     {"diag.cpp (4):error C2663: '' : function has error in parameters 1"}},
    {"a qualifier written twice",
     TEMPLATES "int main() { return s<const const int>(); }\n",
     {"diag.cpp (4):error C4114: same type qualifier 'const' used more than once"}},
    {"a type for a value parameter",
     TEMPLATES "int main() { return v<int>(); }\n",
     {"diag.cpp (4):error C2975: 'v': template parameter 1 'N' is invalid, it should be constant "
      "expression while compiling    --22",
      "        diag.cpp (2) : see declaration of 'template function v'"}},
    {"a variable's value for a value parameter",
     TEMPLATES "int gv = 3;\nint main() { return v<gv>(); }\n",
     {"diag.cpp (5):error C2975: 'v': template parameter 1 'N' is invalid, it should be constant "
      "expression while compiling    --22",
      "        diag.cpp (2) : see declaration of 'template function v'"}},
    {"a value for a type parameter",
     TEMPLATES "int main() { return s<3>(); }\n",
     {"diag.cpp (4):error C2974: 's': template parameter 1 'T' is invalid, it should be type   --333",
      "        diag.cpp (3) : see declaration of 'template function s'"}},
};

#define CLASS_TEMPLATES                                   \
    "template<class T> struct P { T v; };\n"              \
    "template<int N> struct V { int a[N]; };\n"

// The 4 is fixed, so a row using this note must have its faulty template-id on the first line
// after the macro.
#define NOTE_P "        diag.cpp (4) : while get template arguments 'template struct P'"
#define NOTE_V "        diag.cpp (4) : while get template arguments 'template struct V'"
// Points to the declaration inside CLASS_TEMPLATES, so its number changes with that macro and not
// with the row.
#define SEE_P "        diag.cpp (2) : see declaration of 'template struct P'"
#define SEE_V "        diag.cpp (3) : see declaration of 'template struct V'"

// The follow-up macros are bare string literals, so the comma between SEE_P and NOTE_P matters:
// without it the two would join into one expected line. The undeclared row has no SEE_P, since the
// argument fails before it is matched with T.
const Row class_rows[] = {
    {"too few arguments",
     CLASS_TEMPLATES "P<> x;\nint main() { return 0; }\n",
     {"diag.cpp (4):error C2976: 'P' : too few template arguments, not 0,  should be 1   --111", SEE_P,
      NOTE_P}},
    {"too many arguments",
     CLASS_TEMPLATES "V<1, 2> x;\nint main() { return 0; }\n",
     {"diag.cpp (4):error C2977: 'V' : too many template arguments, not 2,  should be 1", SEE_V, NOTE_V}},
    {"a value for a type parameter",
     CLASS_TEMPLATES "P<3> x;\nint main() { return 0; }\n",
     {"diag.cpp (4):error C2923: 'P': refer to 'T', '3' is not valid template variable   --5155", SEE_P,
      NOTE_P}},
    {"a type for a value parameter",
     CLASS_TEMPLATES "V<int> x;\nint main() { return 0; }\n",
     {"diag.cpp (4):error C2975: 'V': template parameter 1 'N' is invalid, it should be constant "
      "expression while compiling    --23",
      SEE_V, NOTE_V}},
    {"an argument that does not parse, reported once",
     CLASS_TEMPLATES "P<undeclared> x;\nint main() { return 0; }\n",
     {"diag.cpp (4):error C2065: 'undeclared' : undeclared identifier   --1986", NOTE_P}},
};

TEST(TemplateArgumentErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "template_argument_lists");
}

TEST(TemplateArgumentErrors, ClassTemplateArgumentsThatDoNotFit)
{
    expect_diagnostic_rows(class_rows, "template_argument_checks");
}

} // namespace
