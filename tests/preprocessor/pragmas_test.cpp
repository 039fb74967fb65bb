// Pragmas, #pragma push_macro / pop_macro and the org directive.
#include "pp_fixture.h"
#include <string.h>

TEST_F(PpTest, PackPragmas)
{
    EXPECT_EQ(run("#pragma pack(push, 4)\n#pragma pack(pop)\n#pragma pack()\n#pragma pack(8)\n"
                  "#pragma pack(push, r1, 16)\n"),
              "[org 3 4]\n[org 4 0]\n[org 2 0]\n[org 2 8]\n[org 3 16]\n");
    run("#pragma pack(3)\n");
    EXPECT_EQ(count(4086), 1);
    run("#pragma pack 4\n#pragma pack(4\n");
    EXPECT_EQ(count(4081), 2);
    EXPECT_NE(errors().find("expected '('"), std::string::npos);
    EXPECT_NE(errors().find("expected ')'"), std::string::npos);
}

TEST_F(PpTest, LibAndMessagePragmas)
{
    std::string out = run("#define NAME \"User32\"\n#pragma lib(\"Kernel\" NAME \".LIB\")\n");
    // The define leaves the first line break. The seven characters compared end with the kind, 1,
    // and the offset's digits start at index 8, behind a blank.
    ASSERT_EQ(out.substr(0, 7), "\n[org 1");
    int off = 0;
    sscanf(out.c_str() + 8, "%d", &off);
    // The three pieces, one of them from a macro, are stored as a single string in lower case,
    // with its length in front.
    EXPECT_EQ(std::string((const char *)edt->preStr_ptr + off + PRESTR_HEAD, *(int *)(edt->preStr_ptr + off)),
              "kerneluser32.lib");
    run("#pragma message(\"100% \" __FILE__)\n");
    EXPECT_NE(errors().find("100% main.cpp\n"), std::string::npos) << errors();
    EXPECT_EQ(edt->lineErr, 0);
}

TEST_F(PpTest, IgnoredAndUnknownPragmas)
{
    EXPECT_EQ(run("#pragma warning(disable: 4996)\n#pragma comment(lib, \"x\")\n#pragma region r\n"),
              "\n\n\n");
    EXPECT_EQ(edt->lineErr + edt->lineWarn, 0);
    run("#pragma nosuch 1\n#pragma function(x)\n");
    EXPECT_EQ(count(2485), 2);
    EXPECT_EQ(edt->lineWarn, 2);
    EXPECT_EQ(edt->lineErr, 0);
    EXPECT_NE(errors().find("main.cpp (1):warning C2485: 'nosuch"), std::string::npos) << errors();
}

TEST_F(PpTest, PushAndPopMacro)
{
    EXPECT_EQ(run("#define X 1\n#pragma push_macro(\"X\")\n#undef X\n#define X 2\nX\n"
                  "#pragma pop_macro(\"X\")\nX\n"),
              "\n\n\n\ni2\n\ni1\n");
    // Popping the last saved macro leaves the count at zero and the pointer null.
    EXPECT_EQ(edt->marco_cnt, 0);
    EXPECT_EQ(edt->marco_ptr, nullptr);
    // Pushing a name that has no definition saves that state too, so the pop removes the 5 and U
    // stays a plain name.
    EXPECT_EQ(run("#pragma push_macro(\"U\")\n#define U 5\n#pragma pop_macro(\"U\")\nU"), "\n\n\nU");
    run("#pragma pop_macro(\"never\")\n");
    EXPECT_EQ(count(3602), 1);
    EXPECT_NE(errors().find("'never' no previous"), std::string::npos);
    run("#pragma push_macro(X)\n");
    EXPECT_EQ(count(4081), 1);
}

TEST_F(PpTest, OnceAndOrg)
{
    run("#pragma once\n");
    EXPECT_EQ(edt->pre_once_flag, 1);
    EXPECT_EQ(run("#pragma org(0x100)\n"), "[org 0 256]\n");
    EXPECT_EQ(edt->html_flag, 1);
    EXPECT_EQ(run("#org 0x200\n"), "[org 0 512]\n");
    run("#pragma org(0)\n");
    EXPECT_EQ(count(1017), 1);
}
