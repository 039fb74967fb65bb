// #include: search order, marks, #pragma once, nesting and the implicit
// public header.
#include "pp_fixture.h"

TEST_F(PpTest, IncludeMarksAroundTheText)
{
    write("a.h", "int a;\n");
    std::string out = run("x\n#include \"a.h\"\ny");
    EXPECT_EQ(out, "x\n[inc 1 1] int a ;\n[inc 0 2] [line -1 0]\ny");
    int file = -1, line = 0;
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "a", &file, &line));
    EXPECT_EQ(file, 1);
    EXPECT_EQ(line, 1);
    ASSERT_TRUE(token_position(edt, (unsigned char *)pre, preCount, "y", &file, &line));
    EXPECT_EQ(file, 0);
    EXPECT_EQ(line, 3);
    std::string entry = QV_get_headfile(edt->qv_headBuf, 1);
    for (char &ch : entry)
        if (ch == '/')
            ch = '\\';
    EXPECT_EQ(entry, folder + "a.h");
}

TEST_F(PpTest, QuotedNamesSearchOrder)
{
    make_folder("sub");
    // The name is looked up next to the including header first, so sub's peer.h wins over the one
    // in the install folder.
    write("sub\\inner.h", "#include \"peer.h\"\n");
    write("sub\\peer.h", "from_sub\n");
    write("peer.h", "from_install\n");
    write("only_src.h", "wrong\n");
    write("src\\only_src.h", "from_src_not_this\n");
    write("include\\only_inc.h", "from_include\n");
    write("src\\in_src.h", "from_src\n");
    std::string out = run("#include \"sub/inner.h\"\n#include \"only_src.h\"\n#include \"in_src.h\"\n"
                          "#include \"only_inc.h\"\n#include <peer.h>\n");
    EXPECT_NE(out.find("from_sub"), std::string::npos);
    EXPECT_NE(out.find("wrong"), std::string::npos);       // the install folder comes before src
    EXPECT_NE(out.find("from_src"), std::string::npos);
    EXPECT_NE(out.find("from_include"), std::string::npos);
    EXPECT_EQ(out.find("from_install"), std::string::npos);  // angle names: include only
    // This is the <peer.h> of the last line: the copies in sub and in the install folder do not
    // count for an angle name.
    EXPECT_EQ(count(1083), 1);
}

TEST_F(PpTest, SysFallbackAndMacroNames)
{
    make_folder("include\\sys");
    write("include\\sys\\stat.h", "sys_stat\n");
    write("include\\types.h", "plain_types\n");
    write("include\\q.h", "quoted_by_macro\n");
    // sys/stat.h exists under include and is taken as written. There is no sys/types.h, so the
    // name is tried again without its sys/ part and finds include\types.h.
    std::string out = run("#include <sys/stat.h>\n#include <sys/types.h>\n"
                          "#define QH \"q.h\"\n#include QH\n#define AH <types.h>\n#include AH\n");
    EXPECT_NE(out.find("sys_stat"), std::string::npos);
    EXPECT_NE(out.find("plain_types"), std::string::npos);
    EXPECT_NE(out.find("quoted_by_macro"), std::string::npos);
    EXPECT_EQ(edt->lineErr, 0) << errors();
}

TEST_F(PpTest, IncludeErrors)
{
    // The first two lines give the two C2006 messages, for a missing name and for a name that is
    // no macro. The third is well formed and fails at opening the file.
    run("#include\n#include NOT_A_MACRO\n#include \"missing.h\"\n");
    EXPECT_EQ(count(2006), 2);
    EXPECT_NE(errors().find("found  'newline'"), std::string::npos) << errors();
    EXPECT_NE(errors().find("Cannot open include file: '"), std::string::npos);
    EXPECT_NE(errors().find("include/missing.h': No such file or directory"), std::string::npos)
        << errors();
}

TEST_F(PpTest, PragmaOnceReadsAFileOnce)
{
    write("once.h", "#pragma once\nonce_body\n");
    write("twice.h", "twice_body\n");
    std::string out = run("#include \"once.h\"\n#include \"once.h\"\n#include \"twice.h\"\n#include \"twice.h\"\n");
    size_t first = out.find("once_body");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("once_body", first + 1), std::string::npos);
    size_t t = out.find("twice_body");
    EXPECT_NE(out.find("twice_body", t + 1), std::string::npos);
    EXPECT_EQ(edt->pre_once_flag, 0);
}

TEST_F(PpTest, IncludeNestingLimit)
{
    // Includes itself without a guard, so only the nesting limit ends it.
    write("self.h", "#include \"self.h\"\n");
    run("#include \"self.h\"\n");
    EXPECT_EQ(count(4182), 1);
    EXPECT_NE(errors().find("#include nesting level is 100 deep"), std::string::npos) << errors().substr(0, 300);
    // The depth counter is back at 0 after the refusal, so a later source starts with the full
    // depth.
    EXPECT_EQ(edt->PreIncDeep, 0);
}

TEST_F(PpTest, ImplicitPublicHeader)
{
    write("include\\qvapi.h", "QVAPI_BODY\n");
    open();
    // These fields live in edt, so open() must come before they are changed.
    edt->noh_flag = 0;
    edt->pre_pos = 0;
    std::string out = run("after\n");
    EXPECT_EQ(out, "[inc 1 1] QVAPI_BODY\n[inc 0 1] [line -1 0] after\n");
    // The header written above defines nothing, so it is code_org_pos beyond QV_NO_ORIGIN that
    // makes QVAPI_H test as defined.
    edt->code_org_pos = QV_NO_ORIGIN + 1;
    EXPECT_EQ(run("#ifdef QVAPI_H\nguarded\n#endif\n"), "\nguarded\n\n");
    edt->code_org_pos = QV_NO_ORIGIN;
    edt->test_flag = 1;
    EXPECT_NE(run("#ifdef QVTEST\ntest_build\n#endif\n").find("test_build"), std::string::npos);
}

TEST_F(PpTest, FileSizeOperandAndAssemblerBlocks)
{
    write("data.bin", std::string(1234, 'z'));
    // sizeof with an angle name becomes the file's byte count, and -1 without an error when the
    // file does not exist.
    EXPECT_EQ(run("int n = sizeof <data.bin>; int m = sizeof <none.bin>;"), "int n = i1234 ; int m = i-1 ;");
    EXPECT_EQ(run("asm { mov eax, 0FFh }\nafter"), "asm { mov eax , i255 }\nafter");
    // Back at 0 after the closing brace; left above it, the numbers of later C text would be read
    // by assembler rules.
    EXPECT_EQ(edt->asmCnt, 0);
    EXPECT_EQ(edt->lineErr, 0) << errors();
}

// The one-line form gets the braces of a block; __asm and _asm are asm
// even where a macro would name them, and a second asm on the line nests.
TEST_F(PpTest, OneLineAssemblerGetsBraces)
{
    EXPECT_EQ(run("asm mov eax, 10h\nafter"), "asm { mov eax , i16 }\nafter");
    EXPECT_EQ(run("#define __asm asm\n__asm inc ecx\n"), "\nasm { inc ecx }\n");
    // Both blocks end with the line, so two closing braces are added.
    EXPECT_EQ(run("_asm push 1 __asm pop eax\n"), "asm { push i1 asm { pop eax } }\n");
    EXPECT_EQ(edt->asmCnt, 0);
    EXPECT_EQ(edt->lineErr, 0) << errors();
}
