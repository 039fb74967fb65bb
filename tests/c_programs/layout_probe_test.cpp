// The object and table layouts compiled code relies on, measured by a
// program QV compiles: offsets of members, of the virtual-function table
// pointers (4 and 8 bytes, put in front of a base without one, one per
// base with a table) and of the virtual-base table pointers (reserved after
// the non-virtual bases, moved behind an inserted table pointer, shared by
// a first base with virtual bases, moved when a table pointer goes in front
// of that base), the virtual-base table entries, and the words before a
// table's slot 0 (distance to the object, class descriptor); member
// pointers (4 bytes each, a data member's offset plus 1, null 0).
// The values are this system's layout, not the reference compiler's.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "test_files.h"

namespace {

class LayoutProbe : public testing::Test {
protected:
    void SetUp() override { folder = set_up_install_folder("layoutprobe", INSTALL_MESSAGE_FILE); }
    void TearDown() override { remove_tree(folder); }
    std::string folder;
};

const char *kProbe =
    "#define QVNOH\n"
    "extern \"C\" int printf(const char *, ...);\n"
    "#define OFF(o, m) (int)((char *)&(o).m - (char *)&(o))\n"
    "#define WORD(o, k) (*(int *)((char *)&(o) + (k)))\n"
    "#define TABLE(o, k) (*(int **)((char *)&(o) + (k)))\n"
    "struct P { int a; virtual int f() { return 1; } };\n"
    "struct Q { double d; virtual int f() { return 2; } };\n"
    "struct A0 { int x; };\n"
    "struct T : A0 { int t; virtual int f() { return 3; } };\n"
    "struct V { int v; };\n"
    "struct D : virtual V { int x; };\n"
    "struct B1 : virtual V { int b; };\n"
    "struct C1 : virtual V { int c; };\n"
    "struct DD : B1, C1 { int d; };\n"
    "struct W { int w; virtual int g() { return 4; } };\n"
    "struct E : virtual W { int e; virtual int h() { return 5; } };\n"
    "struct N { int n; };\n"
    "struct F : N, virtual V { int f; };\n"
    "struct X { int x; virtual int k() { return 6; } };\n"
    "struct M : P, X { int m; };\n"
    "struct VE { };\n"
    "struct DE : virtual VE { int x; };\n"
    "struct V2 { int v; virtual int vf() { return 7; } };\n"
    "struct PB : virtual V2 { int b; virtual int bf() { return 8; } };\n"
    "struct PX : PB { int x; virtual int nx() { return 9; } };\n"
    "struct MQ { int a; double b; int f() { return 1; } };\n"
    "struct HM { char c; int MQ::*m; int (MQ::*g)(); char e; };\n"
    "typedef int MQ::*MQA[3];\n"
    "int check[96], got[96], count;\n"
    "void expect(int value, int wanted) { got[count] = value; check[count++] = wanted; }\n"
    "int main()\n"
    "{\n"
    "    P p; Q q; T t; D d; DD dd; E e; F f; M m; P p2;\n"
    "    expect(sizeof(P), 8); expect(OFF(p, a), 4); expect(WORD(p, 0) != 0, 1);\n"
    "    expect(WORD(p, 0) == WORD(p2, 0), 1);\n"
    "    expect(TABLE(p, 0)[-2], 0);                      /* the pointer's distance to the object */\n"
    "    expect(TABLE(p, 0)[-1] != 0, 1);                 /* the class descriptor */\n"
    "    expect(*(int *)TABLE(p, 0)[-1], 1);              /* P alone */\n"
    "    expect(sizeof(Q), 16); expect(OFF(q, d), 8);\n"
    "    expect(sizeof(T), 12); expect(OFF(t, x), 4); expect(OFF(t, t), 8);\n"
    "    expect(sizeof(D), 12); expect(OFF(d, x), 4); expect(OFF(d, v), 8);\n"
    "    expect(TABLE(d, 0)[0], 0); expect(TABLE(d, 0)[1], 8);\n"
    "    expect(sizeof(DD), 24); expect(OFF(dd, b), 4); expect(OFF(dd, c), 12); expect(OFF(dd, d), 16);\n"
    "    expect(OFF(dd, v), 20);\n"
    "    expect(TABLE(dd, 0)[1], 20); expect(TABLE(dd, 8)[1], 12);\n"
    "    expect(sizeof(E), 20); expect(OFF(e, e), 8); expect(OFF(e, w), 16);\n"
    "    expect(TABLE(e, 4)[1], 8);                       /* vbptr after the table pointer */\n"
    "    expect(TABLE(e, 12)[-2], -12);                   /* W's table pointer lies at 12 */\n"
    "    expect(sizeof(F), 16); expect(OFF(f, n), 0); expect(OFF(f, f), 8); expect(OFF(f, v), 12);\n"
    "    expect(TABLE(f, 4)[1], 8);\n"
    "    expect(sizeof(M), 20); expect(OFF(m, a), 4); expect(OFF(m, x), 12); expect(OFF(m, m), 16);\n"
    "    expect(TABLE(m, 8)[-2], -8);\n"
    "    expect(*(int *)TABLE(m, 8)[-1], 3);              /* M, P and X */\n"
    "    DE de;\n"
    "    expect(sizeof(DE), 8); expect(OFF(de, x), 4); expect(TABLE(de, 0)[1], 8); /* an empty virtual base */\n"
    "    PX px;\n"
    "    expect(sizeof(PB), 20); expect(OFF(px, b), 12); expect(OFF(px, x), 16); expect(OFF(px, v), 24);\n"
    "    expect(sizeof(PX), 28); expect(TABLE(px, 8)[1], 12); /* PB's vbptr, moved with PB */\n"
    "    expect(TABLE(px, 20)[-2], -20);                  /* V2's table pointer */\n"
    "    int MQ::*ma = &MQ::a; double MQ::*mb = &MQ::b; int (MQ::*mf)() = &MQ::f; int MQ::*mn = 0; HM hm;\n"
    "    expect(sizeof(ma), 4); expect(sizeof(mf), 4); expect(sizeof(MQA), 12); /* member pointers: 4 bytes */\n"
    "    expect(*(int *)&ma, 1); expect(*(int *)&mb, 9); expect(*(int *)&mn, 0); /* offset + 1, null 0 */\n"
    "    expect(*(int *)&mf != 0, 1);\n"
    "    expect(sizeof(HM), 16); expect(OFF(hm, m), 4); expect(OFF(hm, g), 8); expect(OFF(hm, e), 12);\n"
    "    for (int i = 0; i < count; i++)\n"
    "        if (got[i] != check[i]) {\n"
    "            printf(\"probe %d: %d, wanted %d\\n\", i, got[i], check[i]);\n"
    "            return i + 1;\n"
    "        }\n"
    "    printf(\"%d checks\\n\", count);\n"
    "    return 0;\n"
    "}\n"
    "\n";

TEST_F(LayoutProbe, ObjectsAndTablesHaveTheFixedLayout)
{
    CProgram program;
    ASSERT_TRUE(compile_c_program(kProbe, "probe.cpp", &program)) << program.diagnostics;
    int result = -1;
    EXPECT_EQ(QV_RUN_EXE, run_c_image(program, &result));
    EXPECT_EQ(0, result) << "first check that failed, counted from 1";
}

}  // namespace
