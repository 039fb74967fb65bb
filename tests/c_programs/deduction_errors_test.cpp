// Function template calls that cannot be made, with the exact message lines
// they give, compiled as "diag.cpp" after a first line "#define QVNOH" (a
// row's first line is line 2).
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

typedef DiagnosticRow Row;

const Row rows[] = {
    {"a parameter that no argument mentions and that has no default",
     "template<class T> T make() { return T(); }\n"
     "int main() { return make(); }\n",
     {"diag.cpp (3):error C2783: 'T make()' : could not deduce template argument for 'T'   --11"}},
    {"more explicit arguments than parameters",
     "template<class T> T id(T v) { return v; }\n"
     "int main() { return id<int, int>(1); }\n",
     {"diag.cpp (3):error C2977: 'id' : too many template arguments, not 2,  should be 1"}},
    {"no template fits and none can say why",
     "template<class T> struct box { T v; };\n"
     "template<class T> T open(box<T> b) { return b.v; }\n"
     "int main() { return open(3); }\n",
     {"diag.cpp (4):error C2665: 'open' : none template can convert all parameter"}},
};

TEST(DeductionErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "deduction_errors");
}

}  // namespace
