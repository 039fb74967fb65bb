// The listing module "src\qvvm.cpp" through QV_cppCompile with the modes 0
// to 3: compile only writes the compile's report to "y.err" and makes no
// image, "y.var" names the statics and the locals, "y.def" the functions and
// classes, "y.pre" holds the preprocessed text; an erroneous source gives
// its report in every mode and no crash.
#include "module_fixture.h"
#include <stdint.h>
#include <string.h>
#include "runtime/exe_maker.h"
#include "compiler/interfaces.h"
#include "compiler/decl/function_def.h"
namespace listing_view {
#include "data/src/qvlist.h"
}

// The module reads the compiler context at the offsets of its header.
static_assert(QVPP_SIZE == sizeof(QVPP), "QVPP size");
static_assert(QVPP_sTable == offsetof(QVPP, qv_sTable) && QVPP_gloVariCnt == offsetof(QVPP, gloVariCnt) &&
                  QVPP_gloVariPtr == offsetof(QVPP, gloVariPtr) && QVPP_headBuf == offsetof(QVPP, qv_headBuf) &&
                  QVPP_headCnt == offsetof(QVPP, qv_headCnt) && QVPP_lineErr == offsetof(QVPP, lineErr) &&
                  QVPP_lineNo == offsetof(QVPP, lineNo) && QVPP_Errptr == offsetof(QVPP, qv_Errptr) &&
                  QVPP_Errlen == offsetof(QVPP, qv_Errlen) && QVPP_funcposPtr == offsetof(QVPP, funcpos_ptr) &&
                  QVPP_funcposCnt == offsetof(QVPP, funcpos_cnt) && QVPP_stableCnt == offsetof(QVPP, qv_stable_cnt),
              "QVPP members");
static_assert(sizeof(listing_view::TOASM_FUNC_STRUCT) == sizeof(TOASM_FUNC_STRUCT) &&
                  offsetof(listing_view::TOASM_FUNC_STRUCT, line_pos) == offsetof(TOASM_FUNC_STRUCT, line_pos) &&
                  offsetof(listing_view::TOASM_FUNC_STRUCT, locvar_buf) == offsetof(TOASM_FUNC_STRUCT, locvar_buf),
              "function rows");
static_assert(sizeof(listing_view::GLOBAL_VARDAT) == sizeof(GLOBAL_VARDAT), "static rows");
static_assert(LOCAL_ROW_INTS == LOCAL_VAR_ROW_INTS && VAR_KIND_typedef == QV_VAR_typedef &&
                  VAR_KIND_func == QV_VAR_func && VAR_STATE_static == QV_VSTATE_static,
              "rows and kinds");

namespace {

const char kProgram[] =
    "#include \"shape.h\"\n"
    "#define TWICE(x) ((x) * 2)\n"
    "int counter = 3;\n"
    "static double ratio;\n"
    "char title[16] = \"area\";\n"
    "int area(struct point *p, int scale)\n"
    "{\n"
    "    int w = p->x * scale;\n"
    "    static int calls;\n"
    "    calls++;\n"
    "    return TWICE(w) + p->y;\n"
    "}\n"
    "int main()\n"
    "{\n"
    "    struct point q = {2, 5};\n"
    "    counter += area(&q, 4);\n"
    "    printf(\"%d\\n\", counter);\n"
    "    return 0;\n"
    "}\n";

const char kHeader[] =
    "struct point {\n"
    "    int x;\n"
    "    int y;\n"
    "    char tag;\n"
    "    double weight;\n"
    "};\n";

class ListingModule : public ModuleTest {
protected:
    std::string source_path;

    void SetUp() override
    {
        ModuleTest::SetUp();
        source_path = folder + "prog.c";
        write_whole_file(folder + "shape.h", kHeader);
        write_whole_file(source_path, kProgram);
    }
    std::string output(const char *name) { return read_whole_file(folder + name); }
    // Runs a listing mode on the program's file; the result of QV_cppCompile.
    int run_mode(int mode, const std::string &path)
    {
        remove((folder + "y.err").c_str());
        return QV_cppCompile((char **)(intptr_t)mode, path.c_str(), 0, NULL);
    }
};

// The diagnostics of a normal compile of the same file (built, image freed).
std::string normal_report(const std::string &path, const std::string &folder)
{
    char *image = NULL;
    int n = QV_cppCompile(&image, path.c_str(), 0, NULL);
    std::string report = n > 0 ? read_whole_file(folder + "y.err") : (image ? image : "");
    free(image);
    return report;
}

const char kClasses[] =
    "class Counter {\n"
    "public:\n"
    "    static int made;\n"
    "    int value;\n"
    "    Counter(int v) : value(v) { made++; }\n"
    "    int twice() const { int t = value * 2; return t; }\n"
    "};\n"
    "int Counter::made = 0;\n"
    "int main()\n"
    "{\n"
    "    Counter c(4);\n"
    "    for (int i = 0; i < 2; i++) {\n"
    "        int k = c.twice() + i;\n"
    "        printf(\"%d\\n\", k);\n"
    "    }\n"
    "    return 0;\n"
    "}\n";

// Compile only: the report of a normal compile in "y.err", no image and
// no listing; the module itself is compiled once, then taken from the cache.
TEST_F(ListingModule, CompileOnlyWritesTheReport)
{
    std::string expected = normal_report(source_path, folder);
    ASSERT_NE(expected.find("prog.c - compiled OK."), std::string::npos) << expected;
    EXPECT_EQ(0, run_mode(0, source_path));
    EXPECT_EQ(expected, output("y.err"));
    EXPECT_FALSE(file_exists(folder + "y.var") || file_exists(folder + "y.def") || file_exists(folder + "y.pre"));
    char cacheName[MAX_PATH];
    module_cache_name(cacheName, MAX_PATH, (folder + "src\\qvvm.cpp").c_str());
    WIN32_FILE_ATTRIBUTE_DATA first, again;
    ASSERT_TRUE(GetFileAttributesExA(cacheName, GetFileExInfoStandard, &first)) << cacheName;
    Sleep(20);
    // A source buffer with its file name is the same request.
    std::string text = read_whole_file(source_path);
    EXPECT_EQ(0, QV_cppCompile((char **)0, text.c_str(), (int)text.size(), source_path.c_str()));
    EXPECT_EQ(expected, output("y.err"));
    ASSERT_TRUE(GetFileAttributesExA(cacheName, GetFileExInfoStandard, &again));
    EXPECT_EQ(0, CompareFileTime(&first.ftLastWriteTime, &again.ftLastWriteTime)) << "the module was compiled again";
}

// "y.var": the statics with declaration, size, offset and place; each
// function with its frame, parameters, locals and statics.
TEST_F(ListingModule, VariablesListing)
{
    EXPECT_EQ(0, run_mode(1, source_path));
    EXPECT_NE(output("y.err").find("prog.c - compiled OK."), std::string::npos);
    EXPECT_EQ(output("y.var"),
              "statics:\n"
              "  kind   offset         size  declaration\n"
              "  global 0x00000000        4  int counter  prog.c(3)\n"
              "  global 0x00000008        8  static double ratio  prog.c(4)\n"
              "  global 0x00000010       16  char [16] title  prog.c(5)\n"
              "\n"
              "function int area(struct point *p,int scale)  prog.c(7)  frame 4, arguments 8\n"
              "  param           0        4  p  prog.c(6)\n"
              "  param           4        4  scale  prog.c(6)\n"
              "  local           0        4  w  prog.c(8)\n"
              "  static 0x00000020        4  calls  prog.c(9)\n"
              "\n"
              "function int main()  prog.c(14)  frame 24, arguments 0\n"
              "  local           0       24  q  prog.c(15)\n");
    write_whole_file(folder + "cls.cpp", kClasses);
    EXPECT_EQ(0, run_mode(1, folder + "cls.cpp"));
    EXPECT_EQ(output("y.var"),
              "statics:\n"
              "  kind   offset         size  declaration\n"
              "  global 0x00000000        4  static int Counter::made=0  cls.cpp(8)\n"
              "\n"
              "function void Counter::Counter(int v)  cls.cpp(5)  frame 4, arguments 4\n"
              "  param           0        4  v  cls.cpp(5)\n"
              "  local           0        4  this  cls.cpp(5)\n"
              "\n"
              "function int Counter::twice() const  cls.cpp(6)  frame 8, arguments 0\n"
              "  local           0        4  this  cls.cpp(6)\n"
              "  local           4        4  t  cls.cpp(6)\n"
              "\n"
              "function int main()  cls.cpp(10)  frame 12, arguments 0\n"
              "  local           0        4  c  cls.cpp(11)\n"
              "  local           4        4  i  cls.cpp(12)\n"
              "  local           8        4  k  cls.cpp(13)\n");
}

// "y.def": functions with declaration, place, code and frame; classes of
// the source's own files with size and members (none of the system headers).
TEST_F(ListingModule, DefinitionsListing)
{
    EXPECT_EQ(0, run_mode(2, source_path));
    EXPECT_EQ(output("y.def"),
              "functions:\n"
              "prog.c(7)  area\n"
              "    int area(struct point *p,int scale)\n"
              "    code 0x0000008A length 70 frame 4 arguments 8\n"
              "prog.c(14)  main\n"
              "    int main()\n"
              "    code 0x00000006 length 132 frame 24 arguments 0\n"
              "\n"
              "classes:\n"
              "shape.h(1)  struct point  size 24\n"
              "    +0       int point::x\n"
              "    +4       int point::y\n"
              "    +8       char point::tag\n"
              "    +16      double point::weight\n");
    write_whole_file(folder + "cls.cpp", kClasses);
    EXPECT_EQ(0, run_mode(2, folder + "cls.cpp"));
    std::string def = output("y.def");
    for (const char *line : {"cls.cpp(5)  Counter\n", "    int Counter::twice() const\n",
                             "cls.cpp(1)  class Counter  size 4\n", "    static   static int Counter::made=0\n",
                             "    +0       int Counter::value\n", "    function void Counter::Counter(int v)\n",
                             "    function int Counter::twice() const\n"})
        EXPECT_NE(def.find(line), std::string::npos) << line << def;
}

// "y.pre": the preprocessed text of the source's own files, one source line
// a line, with a line marker where a file's text begins or resumes.
TEST_F(ListingModule, PreprocessedListing)
{
    EXPECT_EQ(0, run_mode(3, source_path));
    std::string header = folder + "shape.h";
    for (char &c : header)
        if (c == '\\')
            c = '/';
    EXPECT_EQ(output("y.pre"),
              "#line 1 \"" + header + "\"\n"
              "struct point{\nint x;\nint y;\nchar tag;\ndouble weight;\n};\n"
              "#line 1 \"" + source_path + "\"\n"
              "\n\nint counter=3;\nstatic double ratio;\nchar title[16]=\"area\";\n"
              "int area(struct point*p,int scale)\n{\nint w=p->x*scale;\nstatic int calls;\ncalls++;\n"
              "return((w)*2)+p->y;\n}\nint main()\n{\nstruct point q={2,5};\ncounter+=area(&q,4);\n"
              "printf(\"%d\\n\",counter);\nreturn 0;\n}\n");
    EXPECT_NE(output("y.err").find("prog.c - compiled OK."), std::string::npos);
}

// Erroneous sources: compile only gives the lines of a normal compile; the
// listings give the same report and whatever could be listed, never a crash.
TEST_F(ListingModule, ErroneousSources)
{
    const struct {
        const char *source;
        const char *lines[2];
    } cases[] = {
        {"int main()\n{\n    int x = ;\n    return y;\n}\n",
         {"bad.c (3):error C2059: syntax error : ';'", "bad.c (4):error C2065: 'y' : undeclared identifier"}},
        {"#include \"nothere.h\"\nint main() { return 0; }\n", {"nothere.h", NULL}},
        {"struct s { int a; ;\nint f(", {"error", NULL}},
    };
    for (const auto &k : cases) {
        std::string path = folder + "bad.c";
        write_whole_file(path, k.source);
        std::string expected = normal_report(path, folder);
        EXPECT_EQ(0, run_mode(0, path));
        EXPECT_EQ(expected, output("y.err")) << k.source;
        for (const char *line : k.lines) {
            if (line) {
                EXPECT_NE(expected.find(line), std::string::npos) << line << "\n" << expected;
            }
        }
        for (const char *name : {"y.var", "y.def", "y.pre"})
            remove((folder + name).c_str());
        for (int mode = 1; mode <= 3; mode++) {
            EXPECT_EQ(0, run_mode(mode, path));
            EXPECT_FALSE(output("y.err").empty()) << mode;
            if (mode < 3) {
                EXPECT_EQ(expected, output("y.err")) << mode << k.source;
            }
        }
        EXPECT_TRUE(file_exists(folder + "y.var") && file_exists(folder + "y.def") && file_exists(folder + "y.pre"));
    }
}

// The topic programs of the C and C++ compilers through every listing: each
// mode writes its file and the normal compile's report.
TEST_F(ListingModule, TopicPrograms)
{
    int programs = 0;
    for (const char *topic : {"tests\\c\\*.c", "tests\\cpp\\*.cpp"}) {
        std::string pattern = std::string(QV_TEST_SOURCE_DIR) + topic;
        std::string dir = pattern.substr(0, pattern.rfind('\\') + 1);
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA(pattern.c_str(), &found);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << pattern;
        do {
            std::string path = folder + found.cFileName;
            write_whole_file(path, read_whole_file(dir + found.cFileName));
            for (int mode = 1; mode <= 3; mode++) {
                const char *name = mode == 1 ? "y.var" : mode == 2 ? "y.def" : "y.pre";
                remove((folder + name).c_str());
                EXPECT_EQ(0, run_mode(mode, path));
                EXPECT_NE(output("y.err").find(" - compiled OK."), std::string::npos) << found.cFileName << mode;
                EXPECT_FALSE(output(name).empty()) << found.cFileName << name;
            }
            programs++;
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    EXPECT_GT(programs, 40);
}

}  // namespace
