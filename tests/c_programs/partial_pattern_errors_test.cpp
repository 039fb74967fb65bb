// Partial specializations that cannot be chosen or declared, with the exact
// message lines they give, compiled as "diag.cpp" after a first line
// "#define QVNOH" (a row's first line is line 2).
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

// Runs one constant table of small programs through expect_diagnostic_rows, where a row carries a
// title, a source text and the message lines it must give. Four rows are ties: two partial
// specializations match the same arguments and neither is more specialized than the other. The
// last two rows are refused at the declaration itself, so their sources create no instance. The
// expected text quotes source lines, so a newline added to or removed from a program moves the
// numbers in its row.
typedef DiagnosticRow Row;

const Row rows[] = {
    {"two patterns fit equally well: the primary template is used",
     "template<class T, class U> struct P { enum { v = 0 }; };\n"
     "template<class T> struct P<T, int> { enum { v = 1 }; };\n"
     "template<class T> struct P<int, T> { enum { v = 2 }; };\n"
     "int main() { return P<int, int>::v; }\n",
     {"diag.cpp (5):error C2752: 'P(int,int)' more than one part specialization match template's parameter list",
      "        diag.cpp (4) : see declaration of 'template struct P<int,T>'",
      "        diag.cpp (3) : see declaration of 'P(int,int)'",
      "        diag.cpp (5) : while get template arguments 'template struct P<int,T>'"}},
    {"a tie over class arguments, spelled as their types",
     "template<class T> struct Box { T v; };\n"
     "template<class T, class U> struct P { enum { v = 0 }; };\n"
     "template<class T> struct P<T, Box<char> > { enum { v = 1 }; };\n"
     "template<class T> struct P<Box<int>, T> { enum { v = 2 }; };\n"
     "int main() { return P<Box<int>, Box<char> >::v; }\n",
     {"diag.cpp (6):error C2752: 'P(struct Box<int>,struct Box<char>)' more than one part specialization match template's parameter list",
      "        diag.cpp (5) : see declaration of 'template struct P<Box<int>,T>'",
      "        diag.cpp (4) : see declaration of 'P(struct Box<int>,struct Box<char>)'",
      "        diag.cpp (6) : while get template arguments 'template struct P<Box<int>,T>'"}},
    {"each pattern forms an argument the other leaves open, whatever the scores",
     "template<class T, int N = 0> struct K { enum { v = 1 }; };\n"
     "template<class T> struct K<T, 5> { enum { v = 50 }; };\n"
     "template<class R, class A, int N> struct K<R (*)(A), N> { enum { v = 60 }; };\n"
     "int main() { return K<int (*)(char), 5>::v; }\n",
     {"diag.cpp (5):error C2752: 'K(int (char) *,int)' more than one part specialization match template's parameter list",
      "        diag.cpp (4) : see declaration of 'template struct K<R(*)(A),N>'",
      "        diag.cpp (3) : see declaration of 'K(int (char) *,int)'",
      "        diag.cpp (5) : while get template arguments 'template struct K<R(*)(A),N>'"}},
    {"a pointer pattern against a concrete one, crossed",
     "struct B { };\n"
     "template<class T, class U> struct P { enum { v = 0 }; };\n"
     "template<class T> struct P<T, B*> { enum { v = 1 }; };\n"
     "template<class T> struct P<B, T> { enum { v = 2 }; };\n"
     "int main() { return P<B, B*>::v; }\n",
     {"diag.cpp (6):error C2752: 'P(struct B,struct B *)' more than one part specialization match template's parameter list",
      "        diag.cpp (5) : see declaration of 'template struct P<B,T>'",
      "        diag.cpp (4) : see declaration of 'P(struct B,struct B *)'",
      "        diag.cpp (6) : while get template arguments 'template struct P<B,T>'"}},
    {"a parameter the pattern does not use",
     "template<class T> struct A { };\n"
     "template<class T, class U> struct A<T*> { };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2764: 'U' : part specialization 'template struct A' not use template parameter"}},
    {"the same pattern twice, its parameters renamed",
     "template<class T> struct A { };\n"
     "template<class T> struct A<T*> { };\n"
     "template<class U> struct A<U*> { };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (4):error C2953: 'A' : template class has already been defined   --11",
      "        diag.cpp (3) : see declaration of 'template struct A<T*>'"}},
};

// The body does not depend on what a row holds, so a further refused pattern needs a new row and
// no new test.
TEST(PartialPatternErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "partial_patterns");
}

}  // namespace
