// Erroneous C sources and the exact message lines ("y.err" lines, notes
// included) that the compile gives for each: file, line, class, number,
// text and the location number that ends the text. Every source is
// compiled as "diag.c" after a first line "#define QVNOH", so the first
// line of a row's source is line 2.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

// Compiles small erroneous C programs and compares the message lines they produce, text and order,
// with the expected ones. The tables group the sources by the part of the language at fault; each
// test hands one table to check_rows, which passes it to the shared row checker, while the nesting
// test builds its source and does the same steps by hand. The environment is registered here
// because googletest needs it before the tests start: initialising this variable does that ahead
// of main, and its value is not used again. Googletest takes ownership of the object, so nothing
// here deletes it.
testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

typedef DiagnosticRow Row;

// The statement loop, control flow and function bodies.
const Row statements[] = {
    {"break outside loop",
     "int main(void) {\n"
     "    break;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2046: illegal 'break'"}},
    {"continue in switch",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    switch (a) {\n"
     "    case 1:\n"
     "        continue;\n"
     "    }\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (6):error C2046: illegal 'continue'"}},
    {"case outside switch",
     "int main(void) {\n"
     "    case 1:\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2046: illegal 'case'"}},
    {"duplicate case",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    switch (a) {\n"
     "    case 1:\n"
     "    case 1:\n"
     "        break;\n"
     "    }\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (6):error C2196: case value '1' already used"}},
    {"two defaults",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    switch (a) {\n"
     "    default:\n"
     "    default:\n"
     "        break;\n"
     "    }\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (6):error C2048: more than one 'default'"}},
    {"case not constant",
     "int main(void) {\n"
     "    int a = 1, b = 2;\n"
     "    switch (a) {\n"
     "    case b:\n"
     "        break;\n"
     "    }\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (5):error C2051: case expression not constant"}},
    {"switch on double",
     "int main(void) {\n"
     "    double d = 1.0;\n"
     "    switch (d) {\n"
     "    default:\n"
     "        break;\n"
     "    }\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (4):error C2450: 'switch' expression of type 'double' is illegal, Integral expression required"}},
    {"case skips initialisation",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    switch (a) {\n"
     "    case 0:\n"
     "        int b = 2;\n"
     "    case 1:\n"
     "        break;\n"
     "    }\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (7):error C2360: initialization of 'int b' is skipped by 'case' label",
      "        diag.c (6) : see declaration of 'int b'"}},
    {"return without value",
     "int f(void) {\n"
     "    return;\n"
     "}\n"
     "int main(void) {\n"
     "    return f();\n"
     "}\n",
     {"diag.c (3):error C2561: 'f' : function must return a value"}},
    {"void function returns value",
     "void f(void) {\n"
     "    return 1;\n"
     "}\n"
     "int main(void) {\n"
     "    f();\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2562: 'f' : void function returning a value"}},
    {"not all paths return",
     "int f(int a) {\n"
     "    if (a)\n"
     "        return 1;\n"
     "}\n"
     "int main(void) {\n"
     "    return f(0);\n"
     "}\n",
     {"diag.c (2):error C4715: 'f' : not all control paths return a value"}},
    {"no return at all",
     "int f(int a) {\n"
     "    a++;\n"
     "}\n"
     "int main(void) {\n"
     "    return f(0);\n"
     "}\n",
     {"diag.c (2):error C4716: 'f' : must return a value"}},
    {"missing semicolon",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    a = a + 1\n"
     "    return a;\n"
     "}\n",
     {"diag.c (5):error C2143: syntax error : missing ';' before 'return'     --4101"}},
    {"do while without semicolon",
     "int main(void) {\n"
     "    int a = 0;\n"
     "    do a++; while (a < 3)\n"
     "    return a;\n"
     "}\n",
     {"diag.c (5):error C2189: missing ';' after identifier 'while'"}},
    // Blocks without declarations of their own report nothing of the
    // enclosing scope's records.
    {"unreferenced local beside blocks without declarations",
     "#define QVLEV 4\n"
     "int main(void) {\n"
     "    int x = 1, unused;\n"
     "    if (x) { }\n"
     "    while (x) { x = 0; }\n"
     "    return x;\n"
     "}\n",
     {"diag.c (4):error C4101: 'unused' : unreferenced local variable"}},
    {"else without if",
     "int main(void) {\n"
     "    else return 1;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2181: illegal else without matching"}},
    {"goto undefined label",
     "int main(void) {\n"
     "    goto out;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2094: label 'out' was undefined"}},
    {"label at end of function",
     "int main(void) {\n"
     "    return 0;\n"
     "end:\n"
     "}\n",
     {"diag.c (4):error C2093: label 'end' cannot be used at the end of function"}},
    // The open brace and the open function body are both reported.
    {"end of file in body",
     "int main(void) {\n"
     "    return 0;\n",
     {"diag.c (2):error C1075: end of file found before the left brace '{' was matched",
      "        diag.c (2) : see declaration of '{'",
      "diag.c (4):error C1004: unexpected end of file found"}},
};

// Declarations, declarators and initialisers.
const Row declarations[] = {
    // The keyword after the missing ';' starts the next statement.
    {"missing semicolon after declaration",
     "int main(void) {\n"
     "    int a = 1\n"
     "    return a;\n"
     "}\n",
     {"diag.c (4):error C2143: syntax error : missing ';' before 'return'     --1901"}},
    {"redefinition in block",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    int a = 2;\n"
     "    return a;\n"
     "}\n",
     {"diag.c (4):error C2086: 'int a' : redefinition  4",
      "        diag.c (3) : see declaration of 'int a'"}},
    {"redefinition at file scope",
     "int x;\n"
     "int x;\n"
     "int main(void) {\n"
     "    return x;\n"
     "}\n",
     {"diag.c (3):error C2086: 'int x' : redefinition  4",
      "        diag.c (2) : see declaration of 'int x'"}},
    {"redefinition with other type",
     "int x;\n"
     "char x;\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2371: 'x' : redefinition; different basic types  --506",
      "        diag.c (2) : see declaration of 'int x'"}},
    {"local redefines parameter",
     "int f(int a) {\n"
     "    int a = 2;\n"
     "    return a;\n"
     "}\n"
     "int main(void) {\n"
     "    return f(1);\n"
     "}\n",
     {"diag.c (3):error C2082: redefinition of formal parameter 'int a'",
      "        diag.c (2) : see declaration of 'int a'"}},
    {"function body twice",
     "int f(void) { return 1; }\n"
     "int f(void) { return 2; }\n"
     "int main(void) {\n"
     "    return f();\n"
     "}\n",
     {"diag.c (3):error C2084: function 'int f()' already has a body   --12359",
      "        diag.c (2) : see declaration of 'int f()'"}},
    {"struct defined twice",
     "struct S { int x; };\n"
     "struct S { int y; };\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2011: 'S' : 'typedef struct S S' type redefinition   --1",
      "        diag.c (2) : see declaration of 'S'"}},
    {"object of undefined struct",
     "struct T;\n"
     "int main(void) {\n"
     "    struct T t;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (4):error C2079: 't' uses undefined struct 'T'",
      "        diag.c (2) : see declaration of 'T'"}},
    {"uninitialised local",
     "int main(void) {\n"
     "    int a;\n"
     "    return a;\n"
     "}\n",
     {"diag.c (4):error C4700: local variable 'a' used without having been initialized  --1",
      "        diag.c (3) : see declaration of 'int a'"}},
    {"const without initialiser",
     "int main(void) {\n"
     "    const int c;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2734: 'c' : const object must be initialized if not extern    --1"}},
    // The dimension stays 0, which the declaration then reports as well.
    {"array size not constant",
     "int main(void) {\n"
     "    int n = 3;\n"
     "    int a[n];\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (4):error C2058: constant expression is not integral    --2",
      "diag.c (4):error C2466: 'a' : cannot allocate an array of constant size 0   --1"}},
    // The declarator and the declaration each report the size.
    {"array size zero",
     "int a[0];\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (2):error C2466: 'a' : cannot allocate an array of constant size 0   --0",
      "diag.c (2):error C2466: 'a' : cannot allocate an array of constant size 0   --1"}},
    // The dimension -1 stays and reads as an open size.
    {"array size negative",
     "int a[-1];\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (2):error C2118: negative subscript or subscript is too large   --55",
      "diag.c (2):error C2133: 'a' : unknown size"}},
    {"array without size",
     "int main(void) {\n"
     "    int a[];\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (3):error C2133: 'a' : unknown size"}},
    {"too many initialisers",
     "int a[2] = { 1, 2, 3 };\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (2):error C2078: too many initializers    --3"}},
    {"string longer than array",
     "char s[3] = \"abcd\";\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (2):error C2117: \"s\" : array bounds overflow"}},
    {"bit field too wide",
     "struct S { int b : 40; };\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (2):error C2034: 'b' : type of bit field too small for number of bits"}},
    {"false static assert",
     "static_assert(sizeof(int) == 8, \"int is not 8 bytes\");\n"
     "int main(void) {\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (2):error C2338: int is not 8 bytes"}},
    {"array of the struct being defined, first member, initialised",
     "struct cell { struct cell inner[2]; int v; };\n"
     "int main(void) {\n"
     "    struct cell c = { 1 };\n"
     "    return c.v;\n"
     "}\n",
     {"diag.c (2):error C2460: 'inner' : uses 'cell', which is being defined"}},
};

// Operands and operators.
const Row expressions[] = {
    {"undeclared identifier",
     "int main(void) {\n"
     "    return x;\n"
     "}\n",
     {"diag.c (3):error C2065: 'x' : undeclared identifier   --1986"}},
    {"undeclared function",
     "int main(void) {\n"
     "    return g(1);\n"
     "}\n",
     {"diag.c (3):error C2065: 'g' : undeclared identifier   --1986"}},
    {"subscript of int",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    return a[0];\n"
     "}\n",
     {"diag.c (4):error C2109: subscript requires array or pointer type    --1"}},
    {"subscript of double",
     "int main(void) {\n"
     "    int a[2] = { 1, 2 };\n"
     "    return a[1.5];\n"
     "}\n",
     {"diag.c (4):error C2108: subscript is not of integral type"}},
    {"remainder of double",
     "int main(void) {\n"
     "    double d = 1.5;\n"
     "    return d % 2;\n"
     "}\n",
     {"diag.c (4):error C2296: '%%' : illegal, left operand has type 'double d'",
      "        diag.c (3) : see declaration of 'double d'"}},
    {"sum of two pointers",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    int *p = &a, *q = &a;\n"
     "    return (int)(p + q);\n"
     "}\n",
     {"diag.c (5):error C2110: cannot add two pointers"}},
    {"difference of unrelated pointers",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    char c = 2;\n"
     "    int *p = &a;\n"
     "    char *q = &c;\n"
     "    return (int)(p - q);\n"
     "}\n",
     {"diag.c (7):error C2040: '-' : 'int *p' differs in levels of indirection from 'char *q'    --2022",
      "        diag.c (5) : see declaration of 'int *p'",
      "        diag.c (6) : see declaration of 'char *q'"}},
    {"assignment to rvalue",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    a + 1 = 2;\n"
     "    return a;\n"
     "}\n",
     {"diag.c (4):error C2106: '' : '=' left operand must be l-value   --1908"}},
    {"assignment to named constant",
     "int main(void) {\n"
     "    const int c = 1;\n"
     "    c = 2;\n"
     "    return c;\n"
     "}\n",
     {"diag.c (4):error C2106: 'c' : '=' left operand must be l-value   --1908",
      "        diag.c (3) : see declaration of 'c'"}},
    {"assignment to const parameter",
     "int f(const int c) {\n"
     "    c = 2;\n"
     "    return c;\n"
     "}\n"
     "int main(void) {\n"
     "    return f(1);\n"
     "}\n",
     {"diag.c (3):error C2166: \"c' : l-value specifies const object",
      "        diag.c (2) : see declaration of 'const int c'"}},
    {"address of rvalue",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    int *p = &(a + 1);\n"
     "    return *p;\n"
     "}\n",
     {"diag.c (4):error C2102: '': '&' requires l-value   --2"}},
    {"increment of rvalue",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    (a + 1)++;\n"
     "    return a;\n"
     "}\n",
     {"diag.c (4):error C2105: '++' needs l-value"}},
    {"indirection of int",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    return *a;\n"
     "}\n",
     {"diag.c (4):error C2100: 'a': illegal indirection   --22"}},
    {"member not declared",
     "struct S { int x; };\n"
     "int main(void) {\n"
     "    struct S s = { 1 };\n"
     "    return s.y;\n"
     "}\n",
     {"diag.c (5):error C2039: 'y' : is not a member of 'S'    --1718",
      "        diag.c (2) : see declaration of 'S'"}},
    {"member of int",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    return a.x;\n"
     "}\n",
     {"diag.c (4):error C2228: left of '.x' must have class/struct/union type"}},
    {"struct as condition",
     "struct S { int x; };\n"
     "int main(void) {\n"
     "    struct S s = { 1 };\n"
     "    if (s)\n"
     "        return 1;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (5):error C2451: conditional expression of type 'struct S s' is illegal   --11"}},
    {"negated pointer",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    int *p = &a;\n"
     "    p = -p;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (5):error C2171: '-' : illegal on operands of type 'int *p'  172",
      "        diag.c (4) : see declaration of 'int *p'"}},
    {"value without effect",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    -a;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (4):error C4552: '-' : operator has no effect; expected operator with side-effect   --1"}},
    // Only the division that is evaluated is reported.
    {"division by zero that runs",
     "int main(void) {\n"
     "    int a = 0 && 1 / 0;\n"
     "    int b = 1 ? 2 : 1 / 0;\n"
     "    int c = 1 || 1 % 0;\n"
     "    return a + b + c + 1 / 0;\n"
     "}\n",
     {"diag.c (6):error C2124: divide or mod by zero"}},
};

// Implicit conversions at assignments, initialisations and returns.
const Row conversions[] = {
    {"double assigned to pointer",
     "int main(void) {\n"
     "    int *p;\n"
     "    double d = 1.0;\n"
     "    p = d;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (5):error C2440: '=' : cannot convert from 'double d' to 'int *p'    --3262",
      "        diag.c (4) : see declaration of 'double d'",
      "        diag.c (3) : see declaration of 'int *p'"}},
    {"string initialises int",
     "int main(void) {\n"
     "    int a = \"text\";\n"
     "    return a;\n"
     "}\n",
     {"diag.c (3):error C2440: '=' : cannot convert from 'char *' to 'int a'    --302",
      "        diag.c (3) : see declaration of 'int a'"}},
    {"int assigned to struct",
     "struct S { int x; };\n"
     "int main(void) {\n"
     "    struct S s;\n"
     "    s = 1;\n"
     "    return s.x;\n"
     "}\n",
     {"diag.c (5):error C2440: '=' : cannot convert from 'int' to 'struct S s'    --3051",
      "        diag.c (4) : see declaration of 'struct S s'"}},
    {"array assigned",
     "int main(void) {\n"
     "    int a[2], b[2];\n"
     "    a = b;\n"
     "    return 0;\n"
     "}\n",
     {"diag.c (4):error C2440: '=' : cannot convert from 'int [2] b' to 'int [2] a'    --2910",
      "        diag.c (3) : see declaration of 'int [2] b'",
      "        diag.c (3) : see declaration of 'int [2] a'"}},
    {"pointer levels differ",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    int **pp = &a;\n"
     "    return **pp;\n"
     "}\n",
     {"diag.c (4):error C2440: '=' : cannot convert from 'int *a' to 'int **pp'    --3262",
      "        diag.c (3) : see declaration of 'int a'",
      "        diag.c (4) : see declaration of 'int **pp'"}},
    {"double returned as pointer",
     "int *f(double d) {\n"
     "    return d;\n"
     "}\n"
     "int main(void) {\n"
     "    return f(1.0) != 0;\n"
     "}\n",
     {"diag.c (3):error C2440: 'return' : cannot convert from 'double d' to 'int *'    --3266",
      "        diag.c (2) : see declaration of 'double d'"}},
    {"int returned as struct",
     "struct S { int x; };\n"
     "struct S f(void) {\n"
     "    int a = 1;\n"
     "    return a;\n"
     "}\n"
     "int main(void) {\n"
     "    return f().x;\n"
     "}\n",
     {"diag.c (5):error C2440: 'return' : cannot convert from 'int a' to 'struct S'    --3050",
      "        diag.c (4) : see declaration of 'int a'"}},
    {"other struct returned",
     "struct S { int x; };\n"
     "struct T { int x; };\n"
     "struct S f(void) {\n"
     "    struct T t = { 1 };\n"
     "    return t;\n"
     "}\n"
     "int main(void) {\n"
     "    return f().x;\n"
     "}\n",
     {"diag.c (6):error C2440: 'return' : cannot convert from 'struct T t' to 'struct S'    --3050",
      "        diag.c (5) : see declaration of 'struct T t'"}},
};

// Calls and their arguments; the link step's unresolved names.
const Row calls[] = {
    {"argument of wrong type",
     "int f(int *p) { return *p; }\n"
     "int main(void) {\n"
     "    double d = 1.0;\n"
     "    return f(d);\n"
     "}\n",
     {"diag.c (5):error C2664: 'double d' : cannot convert parameter 1 from 'double d' to 'int *p'     --1992",
      "        diag.c (2) : see declaration of 'double d'",
      "        diag.c (4) : see declaration of 'double d'"}},
    {"struct argument for int",
     "struct S { int x; };\n"
     "int f(int a) { return a; }\n"
     "int main(void) {\n"
     "    struct S s = { 1 };\n"
     "    return f(s);\n"
     "}\n",
     {"diag.c (6):error C2664: 'struct S s' : cannot convert parameter 1 from 'struct S s' to 'int a'     --6",
      "        diag.c (3) : see declaration of 'struct S s'",
      "        diag.c (5) : see declaration of 'struct S s'"}},
    {"too few arguments",
     "int f(int a, int b) { return a + b; }\n"
     "int main(void) {\n"
     "    return f(1);\n"
     "}\n",
     {"diag.c (4):error C2660: 'f' : function cannot take 1 parameters, it should take 2 parameters   --11",
      "        diag.c (2) : see declaration of 'f'"}},
    // The empty argument does not count.
    {"trailing comma",
     "int f(int a, int b) { return a + b; }\n"
     "int main(void) {\n"
     "    return f(1, );\n"
     "}\n",
     {"diag.c (4):error C2059: syntax error : ','   --199",
      "diag.c (4):error C2660: 'f' : function cannot take 1 parameters, it should take 2 parameters   --11",
      "        diag.c (2) : see declaration of 'f'"}},
    {"call of int",
     "int main(void) {\n"
     "    int a = 1;\n"
     "    return a(2);\n"
     "}\n",
     {"diag.c (4):error C2064: 'int a' : term does not evaluate to a function   --1",
      "        diag.c (3) : see declaration of 'int a'"}},
    {"function never defined",
     "int g(void);\n"
     "int main(void) {\n"
     "    return g();\n"
     "}\n",
     {"diag.c (4):error C4901: unresolved external symbol: 'int g()' was not defined   --6137",
      "        diag.c (2) : see declaration of 'int g()'"}},
};

// Taking the table by reference to an array lets N be deduced from its initialiser, so a new row
// is picked up without a count or an end marker to maintain. A plain pointer to Row would not
// match this parameter, which keeps a table from losing its length on the way.
template <size_t N>
void check_rows(const Row (&rows)[N])
{
    // rows is still an array here, so its length travels in its type and needs no separate
    // argument. The file name has to agree with the one written in the expected lines: these say
    // diag.c, whereas the braced list tests leave this argument out and expect diag.cpp.
    expect_diagnostic_rows(rows, "cdiag", "diag.c");
}

TEST(CDiagnostics, Statements) { check_rows(statements); }
// A redefinition is reported at the second declaration, with a note that points back to the first.
// The number depends on what clashes: C2086 for the same type, C2371 for another type, C2082 for a
// parameter, C2084 for a function body and C2011 for a struct. Two plain int x; lines at file
// scope count as such a clash here. Some sources are expected to give two errors for one mistake,
// as with int a[0], where the lines differ only in the number at the end, so both must stay in the
// row and in that order.
TEST(CDiagnostics, Declarations) { check_rows(declarations); }
// Whether an operand has a name changes the expected lines. Assigning to a + 1 gives an empty name
// between the quotes and no note, because there is no declaration to point to, while assigning to
// the constant c names it and adds a note. A const local and a const parameter also differ, with
// C2106 for the first and C2166 for the second. When both operands are declared objects, as in p -
// q, the note for the left one comes first. The doubled percent sign in the remainder row is part
// of the compared text, since no formatting is applied to these literals in the table.
TEST(CDiagnostics, Expressions) { check_rows(expressions); }
TEST(CDiagnostics, Conversions) { check_rows(conversions); }
// Argument counts are compared after the list has been read, so f(1, ) first reports the comma and
// then gives the same count error as f(1): 1 parameter where 2 are needed. The last row is correct
// as far as the language goes, since g has a prototype; its error arises because no body for g
// exists, and it is still expected in the same form as the others, with the line of the call in
// the error and the line of the prototype in the note.
TEST(CDiagnostics, Calls) { check_rows(calls); }

// The braces of a list for an object that takes none are read for recovery
// only: a nesting far deeper than the stack could follow ends with the
// object's messages.
TEST(CDiagnostics, DeeplyNestedBracesOfAVoidObject)
{
    // The path is kept because the same folder has to be removed at the end. This test makes its
    // own folder since it does not go through check_rows; the name matches the one the tables use.
    std::string folder = set_up_install_folder("cdiag", INSTALL_MESSAGE_FILE);
    std::string source = "#define QVNOH\nvoid v = " + std::string(20000, '{') + "1" + std::string(20000, '}') + ";\n";
    // Filled through the pointer in the next call. Its diagnostics are read afterwards although
    // the compile is expected to fail, because the messages are the result under test.
    CProgram program;
    // Failure is the expected outcome. EXPECT rather than ASSERT matters here: ASSERT would leave
    // the function at once when the compile succeeds, so the messages would not be compared and
    // the folder would stay behind.
    EXPECT_FALSE(compile_c_program(source, "diag.c", &program));
    // Two errors and one note, whatever the depth: the braces themselves add no message, neither
    // one for each level nor one about the nesting. The last string keeps its eight leading spaces
    // because notes are compared with their indent.
    std::vector<std::string> expected = {
        "diag.c (2):error C2182: 'v' : illegal use of type 'void'",
        "diag.c (2):error C2075: 'v' : void initialization has not exact curly braces {}    --33",
        "        diag.c (2) : see declaration of 'v'"};
    // Comparing whole vectors checks the number of lines, their order and their text at once, so
    // an extra message fails the test just as a missing one does. When they differ, googletest
    // prints both lists, which shows the messages that were really given.
    EXPECT_EQ(expected, diagnostic_lines(program.diagnostics));
    // Comes last so that the folder exists during both the compile and the comparison. It runs
    // after a failed EXPECT too, since those record the failure and carry on; a new check placed
    // above should keep to EXPECT for the same reason.
    remove_tree(folder);
}

}  // namespace
