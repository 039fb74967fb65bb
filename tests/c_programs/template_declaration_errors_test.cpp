// Template declarations, explicit specializations and out-of-class member
// definitions that are refused, with the exact message lines they give,
// compiled as "diag.cpp" after a first line "#define QVNOH" (a row's first
// line is line 2).
#include <gtest/gtest.h>
#include <string>
#include "diagnostic_rows.h"

namespace {

// Checks refused template declarations in three tests over expect_diagnostic_rows. Two use
// constant tables, one for declaring or redeclaring templates and one for explicit specializations
// and members defined outside their class. The third builds its program at run time, because a
// list of 129 parameters is impractical to write out. The tests share no changing state and can
// run in any order. Where an expected message has a second line, it points to the earlier
// declaration or the brace that the error is about.
typedef DiagnosticRow Row;

const Row declaration_rows[] = {
    {"no name after template<>",
     "template<> 3;\n",
     {"diag.cpp (2):error C2988: '': can not recognized template definition    --34112"}},
    {"no name after the class key",
     "template<class T> class ;\n",
     {"diag.cpp (2):error C2115: '' : incompatible types   --34105"}},
    {"a class template's pack not last",
     "template<class... A, class B> class Y;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C3525: 'A' : template class parameter block must be put on tail."}},
    {"a default in a partial specialization",
     "template<class T> class X {};\n"
     "template<class T = int> class X<T*> {};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2756: 'X': part specialization cannot allowed default template parameter"}},
    {"an alias template declared twice",
     "template<class T> using V = T;\n"
     "template<class T> using V = T*;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2386: 'V': redefined identifier in current scope",
      "        diag.cpp (2) : see declaration of 'template = V'"}},
    {"a class template redeclared with another list",
     "template<class T> class X;\n"
     "template<class T, class U> class X;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2097: 'X' : redefinition; different template parameter    --34107",
      "        diag.cpp (2) : see declaration of 'template class X'"}},
    {"a function template over a variable",
     "int f;\n"
     "template<class T> void f(T) {}\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2097: 'f' : redefinition; different template parameter    --34107",
      "        diag.cpp (2) : see declaration of 'int f'"}},
    {"a class template defined twice",
     "template<class T> class X {};\n"
     "template<class T> class X {};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2953: 'X' : template class has already been defined   --34107",
      "        diag.cpp (2) : see declaration of 'template class X'"}},
    {"a function template defined twice",
     "template<class T> int f(T) { return 0; }\n"
     "template<class T> int f(T) { return 1; }\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2953: 'f' : template class has already been defined   --34107",
      "        diag.cpp (2) : see declaration of 'template function f'"}},
    {"a class-qualified member template defined twice",
     "struct A { template<class T> void f(T); };\n"
     "template<class T> void A::f(T) {}\n"
     "template<class T> void A::f(T) {}\n"
     "int main() { return 0; }\n",
     {"diag.cpp (4):error C2995: 'template function A::f' : function template has been defined.",
      "        diag.cpp (3) : see declaration of 'template function A::f'"}},
    {"a class-qualified template matching no member template",
     "struct A { template<class T> void f(T); };\n"
     "template<class T> void A::f(T, int) {}\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2244: 'template function A::f' : unable to resolve function overload",
      "        diag.cpp (2) : see declaration of 'template function A::f'"}},
    {"a class-qualified template that is no member",
     "struct A { };\n"
     "template<class T> void A::g(T) {}\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2039: 'g' : is not a member of 'A'    --34111",
      "        diag.cpp (2) : see declaration of 'A'"}},
    {"const on a non-member function template",
     "template<class T> void f(T) const;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2270: 'f' : modifiers not allowed on nonmember or static functions"}},
    {"a conversion template outside a class",
     "template<class T> operator T() { return T(); }\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2801: \"operator force\" must be a non-static method   --34113"}},
    {"a virtual member function template",
     "struct A { template<class T> virtual void f(T); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2898: 'f' : member function templates cannot be virtual"}},
    {"a repeated static",
     "template<class T> static static void f(T);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2632: 'static' followed by 'static' is illegal   --34108"}},
    {"a mutable member function template",
     "struct A { template<class T> mutable void f(T); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2071: 'f' : illegal storage class    --34109"}},
    {"explicit on a function template that is no constructor",
     "struct A { template<class T> explicit void f(T); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2071: 'f' : illegal storage class    --34109"}},
    {"a missing semicolon",
     "template<class T> class X int y;\n",
     {"diag.cpp (2):error C2143: syntax error : missing ';' before 'int'     --34106"}},
    {"a template body that does not close",
     "template<class T> struct X { T v;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C1075: end of file found before the left brace '{' was matched",
      "        diag.cpp (2) : see declaration of '{'"}},
    {"a partial specialization of a name that is no template",
     "int Z;\n"
     "template<class T> class Z<T*> {};\n",
     {"diag.cpp (3):error C2143: syntax error : missing ';' before '<'     --34110"}},
};

const Row specialization_rows[] = {
    {"a reserved name specialized",
     "template<> class int<3> {};\n",
     {"diag.cpp (2):error C2332: 'int': template cannot use reserved name as identifier"}},
    {"a class that is no template specialized",
     "struct S {};\n"
     "template<> class S<int> {};\n",
     {"diag.cpp (3):error C2913: 'S' is not template specialization    --34121"}},
    {"a class specialized twice",
     "template<class T> class X { };\n"
     "template<> class X<int> { public: int a; };\n"
     "template<> class X<int> { int b; };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (4):error C2766: template specialized: 'typedef class X<int> X<int>' has been defined",
      "        diag.cpp (2) : see declaration of 'X<int>'"}},
    {"a qualifier that names nothing",
     "template<class T> struct A { static int n; };\n"
     "template<class T> int Q::A<T>::n = 0;\n",
     {"diag.cpp (3):error C2653: 'Q' : is not a class or namespace name   --34131"}},
    {"a qualifier that is no class or namespace",
     "int v;\n"
     "template<class T> int v::n = 0;\n",
     {"diag.cpp (3):error C2825: 'v': when followed by '::', it must be class or namespace name    --34131",
      "        diag.cpp (2) : see declaration of 'int v'"}},
    {"a template-id qualifier that is no template",
     "struct B { static int n; };\n"
     "template<class T> int B<T>::n = 0;\n",
     {"diag.cpp (3):error C2988: 'B': can not recognized template definition    --34131"}},
    {"a qualified class template that the namespace does not declare",
     "namespace N { int k; }\n"
     "template<class T> struct N::Z { T v; };\n",
     {"diag.cpp (3):error C2988: 'Z': can not recognized template definition    --34103"}},
    {"a member definition ending unexpectedly",
     "template<class T> struct A { static int n; };\n"
     "template<class T> int A<T>::n ! ;\n",
     {"diag.cpp (3):error C2059: syntax error : '!'   --34132"}},
    {"a member definition with too many parameters",
     "template<class T> struct A { static int n; };\n"
     "template<class T, class U> int A<T>::n = 0;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2977: 'A' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template struct A'"}},
    {"a member definition with too few parameters",
     "template<class T, class U> struct A { static int n; };\n"
     "template<class T> int A<T, int>::n = 0;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2976: 'A' : too few template arguments, not 1,  should be 2   --34133",
      "        diag.cpp (2) : see declaration of 'template struct A'"}},
    {"member definition arguments out of order",
     "template<class T, class U> struct B { static int n; };\n"
     "template<class T, class U> int B<U, T>::n = 0;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C3860: template parameter (at the end of 'B') must be listed by the order of parameter list  U T",
      "        diag.cpp (2) : see declaration of 'template struct B'"}},
    {"a member definition argument of another kind",
     "template<class T, int N> struct C { static int n; };\n"
     "template<int N, class T> int C<N, T>::n = 0;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2923: 'C': refer to 'N', 'T' is not valid template variable   --34134",
      "        diag.cpp (2) : see declaration of 'template struct C'"}},
};

// A member-definition row keeps the names of at most 128 parameters: a
// definition with 129 is refused once, and no row is written.
TEST(TemplateSpecializationErrors, MemberDefinitionOfMoreThan128Parameters)
{
    // params becomes the header text "class T0, class T1, ..." and args the matching "T0, T1, ..."
    // that follows the class name.
    std::string params, args;
    // Runs i from 0 to 128, which makes 129 names, the smallest count above the limit.
    for (int i = 0; i < 129; i++) {
        // The separator is empty for i = 0, so the list has no leading comma. Wrapping it in
        // std::string makes the additions string concatenation; two plain literals could not be
        // added.
        params += std::string(i ? ", " : "") + "class T" + std::to_string(i);
        // The names must come in the same order as in params. Another order would be a different
        // fault, the C3860 that the table above expects for B<U, T>.
        args += std::string(i ? ", " : "") + "T" + std::to_string(i);
    }
    // The row is given a pointer into this string, so the text has to stay in place for as long as
    // the row is in use. Static storage keeps it beyond the end of the test.
    static std::string source;
    source = "template<" + params + "> struct A { static int n; };\n"
             "template<" + params + "> int A<" + args + ">::n = 0;\n"
             "int main() { return 0; }\n";
    // Has to follow the assignment to source, since assigning can move the buffer that c_str()
    // points to. The message gives 128 as the allowed count although the class itself declares
    // 129.
    const Row rows[] = {
        {"129 parameters", source.c_str(),
         {"diag.cpp (3):error C2977: 'A' : too many template arguments, not 129,  should be 128",
          "        diag.cpp (2) : see declaration of 'template struct A'"}},
    };
    // A table of one row goes through the same comparison as the large ones, so a second refusal
    // of the same definition would have to be listed above.
    expect_diagnostic_rows(rows, "template_row_limit");
}

// Covers the rows whose fault lies in the declaration of a template or in its clash with an
// earlier name.
TEST(TemplateDeclarationErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(declaration_rows, "template_declarations");
}

// Shares its suite name with the 129-parameter test, so a filter on the suite runs both.
TEST(TemplateSpecializationErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(specialization_rows, "template_specializations");
}

}  // namespace
