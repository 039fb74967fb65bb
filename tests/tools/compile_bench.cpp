// Compile speed: a generated C file of about 200,000 lines (20,000
// functions with loops, switches, struct accesses, calls and locals) and a
// generated C++ file of about the same size (classes with a base with
// virtual functions, constructors and a destructor, overloaded members and
// operator functions, and a function per class that uses them) are
// compiled and linked in memory; for each it prints lines and megabytes per
// second, and where the time goes: the preprocessor alone, the compile
// without the link step, and the whole compile with the link; then the peak
// working set. With --write (the C file) or --write-cpp (the C++ file) the
// program is written out instead, its main calling every function and
// printing the results, so that a run of it can be compared with the cross
// gcc's or g++'s. --templates measures a generated file of template-heavy
// code instead (a few class and function templates and a recursive
// template, used with a few hundred argument lists by thousands of
// functions, so that most uses find their instance made);
// --write-templates writes it out.
//
//   tool_compile_bench <install folder> [functions] [--write <file.c>]
//   tool_compile_bench <install folder> [functions] [--write-cpp <file.cpp>]
//   tool_compile_bench <install folder> [functions] --templates
//   tool_compile_bench <install folder> [functions] [--write-templates <file.cpp>]
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "compiler/interfaces.h"
#include "tool_support.h"

namespace {

// The call of the previous unit's function (format with its number), or
// "x" for the first unit.
void previous_call(char *out, size_t size, const char *format, int unit)
{
    if (unit)
        snprintf(out, size, format, unit - 1);
    else
        snprintf(out, size, "x");
}

std::string generate(int functions, int *lines, bool check)
{
    std::string s;
    s.reserve((size_t)functions * 330);
    s += "#define QVNOH\n";
    if (check)
        s += "int printf(const char *, ...);\n";
    s += "struct rec { int a; int b; int c[4]; struct rec *next; };\n";
    s += "struct rec pool[16];\n";
    s += "int total;\n";
    int n = 4;
    char buf[1024];
    for (int f = 0; f < functions; f++) {
        char call[128];
        previous_call(call, sizeof call, "fn%d(x - 1 > 0 ? 0 : x, r->next ? r->next : r)", f);
        snprintf(buf, sizeof buf,
                 "int fn%d(int x, struct rec *r) {\n"
                 "    int i, sum = %d;\n"
                 "    for (i = 0; i < x; i++)\n"
                 "        sum += r->c[i & 3] * %d + pool[i & 15].a;\n"
                 "    switch (x & 7) {\n"
                 "    case 0: sum += r->a; break; case 1: sum -= r->b; break;\n"
                 "    case 5: sum ^= %d; break;\n"
                 "    default: sum += %s;\n"
                 "    }\n"
                 "    return sum;\n"
                 "}\n",
                 f, f, f % 97 + 1, f * 7, call);
        s += buf;
        n += 10;
    }
    s += "int main(void)\n{\n    pool[0].next = 0;\n";
    if (check) {
        s += "    int k, j;\n"
             "    for (k = 0; k < 16; k++) {\n"
             "        pool[k].a = k * 3 + 1;\n"
             "        pool[k].b = 7 - k;\n"
             "        for (j = 0; j < 4; j++)\n"
             "            pool[k].c[j] = k + j * 5;\n"
             "        pool[k].next = k & 1 ? &pool[(k + 3) & 15] : 0;\n"
             "    }\n";
        for (int f = 0; f < functions; f++) {
            snprintf(buf, sizeof buf, "    printf(\"%d:", f);
            s += buf;
            for (int x = 0; x < 8; x++)
                s += " %d";
            s += "\\n\"";
            for (int x = 0; x < 8; x++) {
                snprintf(buf, sizeof buf, ", fn%d(%d, &pool[%d])", f, x, (f + x) & 15);
                s += buf;
            }
            s += ");\n";
        }
    }
    snprintf(buf, sizeof buf, "    total = fn%d(3, &pool[1]);\n", functions - 1);
    s += buf;
    if (check)
        s += "    printf(\"total %d\\n\", total);\n";
    s += "    return total & 0;\n}\n";
    n += 6;
    *lines = n;
    return s;
}

// The C++ file: one class per unit, derived from a base with virtual
// functions, with two constructors, a destructor, overloaded members and
// operator functions, and a function that constructs two objects, calls
// through a base pointer and uses the operators; each unit's function calls
// the previous one's. A unit is 24 lines, so functions * 10 / 24 units give
// about as many lines as the C file.
std::string generate_cpp(int functions, int *lines, bool check)
{
    int units = functions * 10 / 24;
    if (units < 1)
        units = 1;
    std::string s;
    s.reserve((size_t)units * 900);
    s += "#define QVNOH\n";
    s += "extern \"C\" int printf(const char *, ...);\n";
    s += "int total;\n"
         "struct shape {\n"
         "    int id;\n"
         "    shape() { id = 1; }\n"
         "    virtual int area(int k) const { return k + id; }\n"
         "    virtual int kind() const { return 0; }\n"
         "};\n";
    int n = 9;
    char buf[2048];
    for (int u = 0; u < units; u++) {
        char call[128];
        previous_call(call, sizeof call, "run%d(x > 1 ? x - 2 : 0)", u);
        snprintf(buf, sizeof buf,
                 "struct c%d : shape {\n"
                 "    int v, w;\n"
                 "    c%d(int x) { v = x + %d; w = x & 7; }\n"
                 "    c%d(int x, int y) { v = x * y; w = y; }\n"
                 "    ~c%d() { total += w; }\n"
                 "    int area(int k) const { return v * k + %d; }\n"
                 "    int kind() const { return %d; }\n"
                 "    int scale(int k) const { return v * k; }\n"
                 "    int scale(double d) const { return (int)(v * d); }\n"
                 "    int operator*(const c%d &o) const { return v * o.v + w; }\n"
                 "    c%d &operator+=(int k) { v += k; return *this; }\n"
                 "    bool operator<(const c%d &o) const { return v < o.v; }\n"
                 "};\n"
                 "int operator-(const c%d &a, int k) { return a.v - k; }\n"
                 "int run%d(int x) {\n"
                 "    c%d a(x), b(x, 3);\n"
                 "    shape *p = x & 1 ? (shape *)&a : (shape *)&b;\n"
                 "    a += x & 15;\n"
                 "    int r = p->area(x & 7) + p->kind() + a * b + a.scale(2) + b.scale(0.5);\n"
                 "    r += (a - %d) & 255;\n"
                 "    if (b < a) r += %s;\n"
                 "    return r & 0xffff;\n"
                 "}\n",
                 u, u, u % 89, u, u, u % 97 + 1, u & 31, u, u, u, u, u, u, u * 3, call);
        s += buf;
        n += 24;
    }
    s += "int main()\n{\n";
    if (check) {
        for (int u = 0; u < units; u++) {
            snprintf(buf, sizeof buf, "    printf(\"%d: %%d %%d %%d %%d\\n\", run%d(0), run%d(1), run%d(6), run%d(13));\n", u,
                     u, u, u, u);
            s += buf;
        }
    }
    snprintf(buf, sizeof buf, "    int last = run%d(5);\n", units - 1);
    s += buf;
    if (check)
        s += "    printf(\"total %d %d\\n\", last, total);\n";
    s += "    return last & 0;\n}\n";
    n += 6;
    *lines = n;
    return s;
}

std::string generate_templates(int functions, int *lines, bool check)
{
    int units = functions * 10 / 24;
    if (units < 1)
        units = 1;
    std::string s;
    s.reserve((size_t)units * 400);
    s += "#define QVNOH\n"
         "extern \"C\" int printf(const char *, ...);\n"
         "template<class T, int N> struct vec {\n"
         "    T items[N];\n"
         "    void fill(T v) { for (int i = 0; i < N; i++) items[i] = v + (T)i; }\n"
         "    T sum() const { T s = T(); for (int i = 0; i < N; i++) s += items[i]; return s; }\n"
         "};\n"
         "template<class A, class B> struct duo {\n"
         "    A a;\n"
         "    B b;\n"
         "    duo(A x, B y) : a(x), b(y) {}\n"
         "    A first() const { return a; }\n"
         "};\n"
         "template<class T> T larger(T a, T b) { return a < b ? b : a; }\n"
         "template<class V> double total(const V &v) { return (double)v.sum(); }\n"
         "template<int N> struct fact { enum { value = N * fact<N - 1>::value }; };\n"
         "template<> struct fact<0> { enum { value = 1 }; };\n";
    int n = 20;
    char buf[2048];
    for (int u = 0; u < units; u++) {
        char call[128];
        previous_call(call, sizeof call, "trun%d(x > 1 ? x - 2 : 0)", u);
        int ni = u % 200 + 1, nd = u % 50 + 1;
        snprintf(buf, sizeof buf,
                 "int trun%d(int x) {\n"
                 "    vec<int, %d> a;\n"
                 "    vec<double, %d> d;\n"
                 "    a.fill(x);\n"
                 "    d.fill(0.5);\n"
                 "    duo<int, vec<int, %d> > p(x, a);\n"
                 "    int r = (int)total(a) + (int)total(d) + larger(x, %d) + a.sum() * 2 + fact<%d>::value %% 1000;\n"
                 "    r += p.first() + (int)larger(d.items[0], 0.25);\n"
                 "    if (r & 1) r += %s;\n"
                 "    return r & 0xffff;\n"
                 "}\n",
                 u, ni, nd, ni, u % 31, u % 12, call);
        s += buf;
        n += 11;
    }
    s += "int main()\n{\n";
    if (check) {
        for (int u = 0; u < units; u++) {
            snprintf(buf, sizeof buf, "    printf(\"%d: %%d %%d %%d\\n\", trun%d(0), trun%d(1), trun%d(6));\n", u, u,
                     u, u);
            s += buf;
        }
    }
    snprintf(buf, sizeof buf, "    int last = trun%d(5);\n", units - 1);
    s += buf;
    if (check)
        s += "    printf(\"last %d\\n\", last);\n";
    s += "    return last & 0;\n}\n";
    n += 6;
    *lines = n;
    return s;
}

double now_ms()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// One compile of the text; link 0 stops after the front end.
double compile_once(const std::string &source, const char *name, int link, int *errors)
{
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text = source;
    double start = now_ms();
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, name, 0, 0, 0, 0);
    int argPos[4] = { 0, 0, 0, 0 };
    int exitPos = 0, retSize = 0, retType = 0;
    text = source;
    QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, &retType, link ? argPos : NULL,
                      &exitPos, &retSize);
    double end = now_ms();
    *errors = edt->lineErr;
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return end - start;
}

double preprocess_once(const std::string &source, const char *name)
{
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text = source;
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, name, 0, 0, 0, 0);
    text = source;
    char *pre = NULL;
    int dcnt = 0, xcnt = 0;
    double start = now_ms();
    QV_cppPreCompile(edt, &text[0], (int)text.size(), &pre, &dcnt, &xcnt);
    double end = now_ms();
    free(pre);
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return end - start;
}

// Three rounds of each measurement, the best of each kept; false when the
// source did not compile (the compile echoes its messages, and then the
// figures mean nothing).
bool measure(const char *title, const std::string &source, const char *name, int lines, int units)
{
    double mb = (double)source.size() / (1024.0 * 1024.0);
    printf("%s source: %d lines, %.2f MB, %d %s\n", title, lines, mb, units,
           strcmp(title, "C++") == 0 ? "classes" : "functions");
    int errors = 0;
    double pp = 1e30, front = 1e30, whole = 1e30;
    for (int round = 0; round < 3; round++) {
        double t = preprocess_once(source, name);
        if (t < pp) pp = t;
        t = compile_once(source, name, 0, &errors);
        if (t < front) front = t;
        t = compile_once(source, name, 1, &errors);
        if (t < whole) whole = t;
    }
    printf("  errors: %d\n", errors);
    printf("  whole compile and link: %.1f ms, %.0f lines/s, %.1f MB/s\n", whole,
           lines / (whole / 1000.0), mb / (whole / 1000.0));
    printf("    preprocessor: %.1f ms\n", pp);
    printf("    statement and expression compiler: %.1f ms\n", front - pp);
    if (whole >= front)
        printf("    back end and link: %.1f ms\n", whole - front);
    else
        printf("    back end and link: within the spread of the compiles (%.1f ms)\n", whole - front);
    return errors == 0;
}

bool write_program(const char *path, const std::string &program)
{
    FILE *f = fopen(path, "wb");
    if (!f || fwrite(program.data(), 1, program.size(), f) != program.size()) {
        fprintf(stderr, "cannot write %s\n", path);
        if (f)
            fclose(f);
        return false;
    }
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: tool_compile_bench <install folder> [functions] [--write <file.c> | --write-cpp <file.cpp> | --templates | --write-templates <file.cpp>]\n");
        return 2;
    }
    tool_start(tool_folder(argv[1]).c_str());
    int functions = argc > 2 ? atoi(argv[2]) : 20000;
    if (functions < 1)
        functions = 1;
    int lines = 0;
    if (argc > 4 && strcmp(argv[3], "--write-templates") == 0)
        return write_program(argv[4], generate_templates(functions, &lines, true)) ? 0 : 2;
    if (argc > 4 && (strcmp(argv[3], "--write") == 0 || strcmp(argv[3], "--write-cpp") == 0)) {
        bool cpp = strcmp(argv[3], "--write-cpp") == 0;
        std::string program = cpp ? generate_cpp(functions, &lines, true) : generate(functions, &lines, true);
        return write_program(argv[4], program) ? 0 : 2;
    }
    if (argc > 3 && strcmp(argv[3], "--templates") == 0) {
        std::string source = generate_templates(functions, &lines, false);
        int units = functions * 10 / 24 < 1 ? 1 : functions * 10 / 24;
        return measure("C++ templates", source, "templates.cpp", lines, units) ? 0 : 1;
    }
    std::string source = generate(functions, &lines, false);
    bool ok = measure("C", source, "bench.c", lines, functions);
    int cppLines = 0;
    std::string cppSource = generate_cpp(functions, &cppLines, false);
    int units = functions * 10 / 24 < 1 ? 1 : functions * 10 / 24;
    if (!measure("C++", cppSource, "bench.cpp", cppLines, units))
        ok = false;
    PROCESS_MEMORY_COUNTERS pmc;
    memset(&pmc, 0, sizeof pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    printf("peak working set: %.1f MiB\n", (double)pmc.PeakWorkingSetSize / (1024.0 * 1024.0));
    return ok ? 0 : 1;
}
