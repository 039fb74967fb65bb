// The limits of template instantiation with the exact message lines they
// give, compiled as "diag.cpp" after a first line "#define QVNOH" (a row's
// first line is line 2): an instance that names the next one by value
// until the nesting limit, a function template whose body calls the next
// instance without end, and argument lists nested too deep.
#include <gtest/gtest.h>
#include <string>
#include "diagnostic_rows.h"

namespace {

typedef DiagnosticRow Row;

// R<int> holds R<int*>, which holds R<int**> ...: the instance at nesting
// 135 is only declared, so the member of the one before it is incomplete.
const std::string deepest = "R<int" + std::string(135, '*') + ">";

// N<N<...N<int>...>> with 16 lists, declared in a function body.
const std::string body_nest = [] {
    std::string ids;
    for (int i = 0; i < 16; i++)
        ids += "N<";
    ids += "int" + std::string(16, '>');
    return "template<class... T> struct N { };\n"
           "int f() {\n"
           "    " + ids + " *a;\n"
           "    int b = 2;\n"
           "    return b;\n"
           "}\n"
           "int main() { return f(); }\n";
}();

const Row rows[] = {
    {"instance nesting limit",
     "template<class T> struct R { R<T*> r; };\n"
     "R<int> x;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C1203: template struct R nesting level is 135 deep; possible infinite recursion",
      "        diag.cpp (2) : see declaration of 'template struct R'",
      "        diag.cpp (2) : while get template arguments 'template struct R'",
      "diag.cpp (2):error C2079: 'r' uses undefined struct '" + deepest + "'",
      "        diag.cpp (2) : see declaration of '" + deepest + "'",
      "        diag.cpp (2) : while get template arguments 'template struct R'"}},
    {"function instances chained through their bodies",
     "template<int N> int f() { return f<N - 1>(); }\n"
     "int main() { return f<1>(); }\n",
     {"diag.cpp (2):error C1203: template function f nesting level is 135 deep; possible infinite recursion",
      "        diag.cpp (2) : see declaration of 'template function f'",
      "        diag.cpp (2) : while get template arguments 'template function f'",
      "diag.cpp (2):error C2665: 'f()' : none template can convert all parameter",
      "        diag.cpp (2) : see declaration of 'template function f'",
      "        diag.cpp (2) : while compiling template instance 'int f<-132>()'"}},
    {"argument lists nested 13 deep (12 are accepted)",
     "template<class T> struct A { T v; };\n"
     "A<A<A<A<A<A<A<A<A<A<A<A<int> > > > > > > > > > > > fine;\n"
     "A<A<A<A<A<A<A<A<A<A<A<A<A<int> > > > > > > > > > > > > deep;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (4):error C1202: template struct A : template argument too complicated. it has 12 recursions.",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (4) : while get template arguments 'template struct A'"}},
    // In a function body each nested template-id was tried again, one
    // token further, until the nest fell under the limit: one refusal per
    // list, and the statements after it compile.
    {"argument lists nested 16 deep in a function body",
     body_nest.c_str(),
     {"diag.cpp (4):error C1202: template struct N : template argument too complicated. it has 12 recursions.",
      "        diag.cpp (2) : see declaration of 'template struct N'",
      "        diag.cpp (4) : while get template arguments 'template struct N'"}},
    // The body's template-ids are tried before its statements compile: a
    // list refused there is not refused again by its statement.
    {"refused lists in a function body are reported once",
     "template<class T> struct A { T v; };\n"
     "int g(int) { return 0; }\n"
     "int f() {\n"
     "    A<int, int> x;\n"
     "    g(A<int, int>());\n"
     "    A<A<A<A<A<A<A<A<A<A<A<A<A<int> > > > > > > > > > > > > y;\n"
     "    return 0;\n"
     "}\n"
     "int main() { return f(); }\n",
     {"diag.cpp (5):error C2977: 'A' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (5) : while get template arguments 'template struct A'",
      "diag.cpp (6):error C2977: 'A' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (6) : while get template arguments 'template struct A'",
      "diag.cpp (7):error C1202: template struct A : template argument too complicated. it has 12 recursions.",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (7) : while get template arguments 'template struct A'"}},
    // With `::` behind it the qualified name stands as int (a type or a
    // functional cast) or as 0 (a value).
    {"refused lists followed by :: in a function body are reported once",
     "template<class T> struct A { static int v; typedef int type; static int f(int x) { return x; } };\n"
     "template<class T> int A<T>::v = 1;\n"
     "int main() {\n"
     "    A<int, int>::type t = 0;\n"
     "    int k = A<int, int>::f(2) + t;\n"
     "    return A<int, int>::v + k;\n"
     "}\n",
     {"diag.cpp (5):error C2977: 'A' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (5) : while get template arguments 'template struct A'",
      "diag.cpp (6):error C2977: 'A' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (6) : while get template arguments 'template struct A'",
      "diag.cpp (7):error C2977: 'A' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template struct A'",
      "        diag.cpp (7) : while get template arguments 'template struct A'"}},
};

TEST(TemplateLimitErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "template_limits");
}

}  // namespace
