// A compiled program calls leaf.dll through DLL import blocks
// (programs/leaf_import.cpp): it prints the DLL's text, and its exit
// function releases the DLL. The install folder holds the message file and a
// copy of leaf.dll, which the library finds there.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "test_files.h"

namespace {

const char *const program_file = QV_TEST_SOURCE_DIR "tests\\hooks\\programs\\leaf_import.cpp";

class LeafImport : public testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        folder = set_up_install_folder("leafimp", INSTALL_MESSAGE_FILE);
        ASSERT_TRUE(CopyFileA(QV_TEST_DIST_DIR "leaf.dll", (folder + "leaf.dll").c_str(), FALSE));
    }
    void TearDown() override { remove_tree(folder); }
};

// The DLL's text as the program prints it: its line feeds written as CR LF,
// one more line end behind it.
std::string printed_text(const std::string &dll)
{
    std::string out;
    for (char c : leaf_dll_text(dll) + "\n")
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(LeafImport, ProgramPrintsTheDllText)
{
    std::string expected = printed_text(folder + "leaf.dll");
    std::string bare = folder.substr(0, folder.size() - 1);
    DWORD code = 0;
    std::string got = run_program_piped("\"" + program_folder() + "tool_qvrun.exe\" \"" + bare + "\" \"" +
                                            program_file + "\"",
                                        &code);
    EXPECT_EQ(code, 0u) << (code == 200 ? "compile errors" : "the check at this line failed") << "\n" << got;
    EXPECT_EQ(got, expected);
}

// The two samples that reach leaf.dll print its text: wood.cpp through
// LoadLibrary and GetProcAddress, fish.cpp through an import block.
TEST_F(LeafImport, SamplesPrintTheDllText)
{
    // The install folder of the build: headers, "qv.ah" and leaf.dll.
    std::string dist = QV_TEST_DIST_DIR;
    std::string expected = printed_text(dist + "leaf.dll");
    std::string bare = dist.substr(0, dist.size() - 1);
    // Run from the samples folder, which holds leaf.dll beside them.
    std::string samples = dist + "samples";
    PipedRun how;
    how.folder = samples.c_str();
    for (const char *sample : {"wood.cpp", "fish.cpp"}) {
        DWORD code = 0;
        std::string got = run_program_piped("\"" + program_folder() + "tool_qvrun.exe\" \"" + bare + "\" \"" +
                                                QV_TEST_SOURCE_DIR "samples\\" + sample + "\"",
                                            &code, how);
        EXPECT_EQ(code, 0u) << sample << "\n" << got;
        EXPECT_EQ(got, expected) << sample;
    }
}

// While the program is kept loaded its DLL is in the process; releasing the
// program runs "qv_end", which frees it.
TEST_F(LeafImport, ExitFunctionReleasesTheDll)
{
    ASSERT_EQ(GetModuleHandleA("leaf.dll"), nullptr) << "leaf.dll is loaded before the program runs";
    CProgram program;
    ASSERT_TRUE(compile_c_program(read_whole_file(program_file), "leaf_import.cpp", &program))
        << program.diagnostics;
    std::vector<unsigned char> image = program.image;
    QV_STATE_DATA st;
    memset(&st, 0, sizeof st);
    int code = QV_RunFunction((char *)image.data(), (int)image.size(), 0, NULL, NULL, NULL, NULL, NULL, 1, &st);
    ASSERT_EQ(code, QV_RUN_EXE);
    ASSERT_NE(st.runTest.memCodeptr, nullptr);
    // The kept block's second word is main's result; cleared, so that the
    // release does not call it as a clean-up function.
    int *words = (int *)st.runTest.memCodeptr;
    EXPECT_EQ(words[1], 0) << "the check at this line failed";
    words[1] = 0;
    EXPECT_NE(GetModuleHandleA("leaf.dll"), nullptr);
    QV_cppFree(st.runTest.memCodeptr);
    EXPECT_EQ(GetModuleHandleA("leaf.dll"), nullptr) << "the exit function left leaf.dll loaded";
}

}  // namespace
