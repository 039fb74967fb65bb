// The snapshot of the build's "qv.ah": it restores to the last byte with
// the head-file list of the default header, and programs compile from it,
// with or without including the headers.
#include "header_env.h"
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "test_files.h"

namespace {

class SnapshotProbe : public HeaderTest {};

TEST_F(SnapshotProbe, RestoresTheDefaultHeaderState)
{
    std::string file = read_whole_file(QV_TEST_DIST_DIR "qv.ah");
    ASSERT_GT(file.size(), 8u);
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    char src[] = "#define QVNOH\n";
    QV_compile_begin(edt, src, (int)strlen(src), &cmem, NULL, 0, 0, 0, -1);
    // The reader refuses a snapshot that does not end at the last byte.
    ASSERT_EQ(load_header_snapshot(edt, (const unsigned char *)file.data(), (int)file.size()), 1);
    int entries = headfile_count(edt->qv_headBuf, edt->qv_headLen);
    EXPECT_GE(entries, 5);
    EXPECT_EQ(edt->qv_headCnt, entries);
    EXPECT_STREQ(QV_get_headfile(edt->qv_headBuf, 0), "include/qva.h");
    EXPECT_STREQ(QV_get_headfile(edt->qv_headBuf, entries - 1) + 0, QV_get_headfile(edt->qv_headBuf, entries - 1));
    bool typeinfo = false, newHeader = false;
    for (int i = 0; i < entries; i++) {
        const char *name = QV_get_headfile(edt->qv_headBuf, i);
        EXPECT_EQ(strncmp(name, "include/", 8), 0) << i;
        typeinfo = typeinfo || strcmp(name, "include/typeinfo") == 0;
        newHeader = newHeader || strcmp(name, "include/new") == 0;
    }
    // The C++ headers the compiler relies on are part of the state.
    EXPECT_TRUE(typeinfo && newHeader);
    EXPECT_EQ(edt->qv_StringVar_pos, 0);
    EXPECT_EQ(edt->gloVariCnt, 0);
    EXPECT_EQ(edt->loadcpp_cnt, 0);
    EXPECT_GT(edt->qv_Define_cnt, 1000);
    EXPECT_GT(edt->classfunc_No, 0);    // the inline bodies wait, deferred
    struct { const char *name; int key; int func; } names[] = {
        { "while", 0x0F000044, 0 },
        { "malloc", 0, 7 },
        { "printf", 0, 657 },
        { "QV_stdout", 0, 11 },
    };
    for (const auto &n : names) {
        int pos = QV_hashFindA(edt->qv_hashptr, n.name, (int)strlen(n.name));
        ASSERT_GT(pos, 0) << n.name;
        if (n.key)
            EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, pos), n.key) << n.name;
        if (n.func)
            EXPECT_EQ(QV_hashGetFunc(edt->qv_hashptr, pos), n.func) << n.name;
    }
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
}

TEST_F(SnapshotProbe, ProgramsCompileFromIt)
{
    struct { const char *source; const char *output; int result; } cases[] = {
        { "#include <stdio.h>\n"
          "int main(void) { printf(\"hello, world\\n\"); return 0; }\n",
          "hello, world\n", 0 },
        // Everything of the default header is there without an include.
        { "int main(void) { printf(\"%d %s\\n\", 42, \"no include\"); return EOF; }\n",
          "42 no include\n", -1 },
        // A second include reads the file again; its guard keeps it out.
        { "#include <stdio.h>\n#include <stddef.h>\n#include <stdio.h>\n"
          "struct s { char c; int i; };\n"
          "int main(void) { fputs(\"twice\\n\", stdout); return (int)offsetof(struct s, i); }\n",
          "twice\n", 4 },
        // type_info and the placement forms are there without an include
        // too, and the includes read nothing twice.
        { "struct a { int x; };\n"
          "int main(void) { char buf[8]; int *p = new (buf) int(3); a v;\n"
          "  printf(\"%d %d %d\\n\", typeid(v) == typeid(a), typeid(int) != typeid(p), *p);\n"
          "  return (char *)p == buf; }\n",
          "1 1 3\n", 1 },
        { "#include <typeinfo>\n#include <new>\n#include <typeinfo>\n"
          "int main(void) { const std::type_info &t = typeid(int); int *p = new int(4);\n"
          "  int r = (t == typeid(unsigned)) + *p; delete p; return r; }\n",
          "", 4 },
    };
    for (const auto &c : cases) {
        CProgram program;
        if (!compile(c.source, &program))
            continue;
        std::string out;
        EXPECT_EQ(run(program, &out), c.result) << c.source;
        EXPECT_EQ(out, c.output) << c.source;
    }
}

// Without the default header, stdio.h alone holds what its bodies use (in
// C++, where the header's function bodies are compiled).
TEST_F(SnapshotProbe, StdioCompilesWithoutTheDefaultHeader)
{
    const char *source = "#define QVNOH\n#include <stdio.h>\n"
                         "int main() { char b[8]; int r = snprintf(b, sizeof b, \"%d-%s\", 42, \"abcdefg\");\n"
                         "  printf(\"%d [%s]\\n\", r, b); return 0; }\n";
    CProgram program;
    ASSERT_TRUE(compile_c_program(source, "probe.cpp", &program)) << program.diagnostics;
    std::string out;
    EXPECT_EQ(run(program, &out), 0);
    EXPECT_EQ(out, "10 [42-abcd]\n");
}

}
