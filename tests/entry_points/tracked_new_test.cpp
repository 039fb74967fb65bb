// A test build of a C++ program run as its own executable, so that the
// tracked allocator rows bind among the exports of the real library: new
// and delete of scalars, objects with constructors and destructors, arrays
// with their count word and initial values, and a class's own allocation
// function all balance; the one block left behind is reported in "y.mem"
// as made by new, with its line.
#include <gtest/gtest.h>
#include <string>
#include "install_copy.h"

namespace {

const char kTrackedSource[] =
    "#define QVTEST\n"
    "#define QVNOH\n"
    "extern \"C\" int printf(const char *, ...);\n"
    "extern \"C\" void exit(int);\n"
    "extern \"C\" void *malloc(unsigned int);\n"
    "extern \"C\" void free(void *);\n"
    "struct K { int v; K() : v(3) {} ~K() { printf(\"~K %d\\n\", v); } };\n"
    "struct own { int v; void *operator new(unsigned int n) { return malloc(n); }\n"
    "             void operator delete(void *p) { free(p); } };\n"
    "int main()\n"
    "{\n"
    "    int *i = new int(5);\n"
    "    K *k = new K;\n"
    "    K *ks = new K[2];\n"
    "    int *a = new int[4]{1, 2};\n"
    "    own *o = new own;\n"
    "    o->v = 6;\n"
    "    printf(\"%d %d %d %d %d\\n\", *i, k->v, ks[1].v, a[1] + a[3], o->v);\n"
    "    delete i;\n"
    "    delete k;\n"
    "    delete[] ks;\n"
    "    delete[] a;\n"
    "    delete o;\n"
    "    int *left = new int(9);\n"
    "    exit(40 + *left);\n"
    "    return 0;\n"
    "}\n";

TEST(TrackedNew, BlocksOfNewAreTrackedInATestBuild)
{
    if (!dist_has_support_file())
        FAIL() << "the install folder " << QV_TEST_DIST_DIR << " has no qv.ah";
    InstallCopy folder("tracked");
    folder.write("tracked.cpp", kTrackedSource);
    std::string out = host_request(folder, "compile \"" + folder.file("tracked.cpp") + "\" \"" +
                                               folder.file("tracked.exe") + "\"");
    ASSERT_NE(out.find("host: wrote "), std::string::npos) << out << read_whole_file(folder.file("y.err"));
    DWORD code = 0;
    std::string ran = run_for_lines("\"" + folder.file("tracked.exe") + "\"", &code);
    EXPECT_NE(ran.find("5 3 3 2 6\n~K 3\n~K 3\n~K 3\n"), std::string::npos) << ran;
    EXPECT_EQ(code, 49u);
    std::string report = read_whole_file(folder.file("y.mem"));
    EXPECT_EQ(report.find("not bound"), std::string::npos) << report;
    EXPECT_NE(report.find("tracked.cpp(24) : RunErr C5007: object created by 'new' has not been deleted."),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("1 errors"), std::string::npos) << report;
}

}  // namespace
