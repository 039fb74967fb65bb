// The sample DLL leaf.dll from the install folder: its one export and its
// text; and the sample host qvdemo.exe run as a child process, which compiles
// and runs samples/hello.c in memory.
#include <gtest/gtest.h>
#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "test_files.h"

namespace {

typedef const char *(*text_fn)(void);

std::string dist(const char *name)
{
    return std::string(QV_TEST_DIST_DIR) + name;
}

// Loads the DLL anew for each test. A failed ASSERT in SetUp skips the test body but not TearDown,
// which is why TearDown checks the handle before freeing it.
class LeafDll : public testing::Test {
protected:
    HMODULE lib = NULL;
    text_fn get_a_str = NULL;
    void SetUp() override
    {
        lib = LoadLibraryA(dist("leaf.dll").c_str());
        ASSERT_NE(lib, nullptr);
        get_a_str = (text_fn)GetProcAddress(lib, "get_a_str");
        ASSERT_NE(get_a_str, nullptr);
    }
    void TearDown() override
    {
        if (lib)
            FreeLibrary(lib);
    }
};

TEST_F(LeafDll, TextIsFixedGbkInTwoLines)
{
    const char *text = get_a_str();
    ASSERT_NE(text, nullptr);
    // A second call must return the same pointer, not just equal text.
    EXPECT_EQ(get_a_str(), text);
    std::string s = text;
    // 23 bytes of first head, 11 of date, 1 line feed, 23 of second head and 8 of time make 66. A
    // change to either head below changes this number too.
    EXPECT_EQ(s.size(), 66u);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ((unsigned char)s[0], 0xD2);
    EXPECT_EQ((unsigned char)s[1], 0xA3);
    size_t lf = s.find('\n');
    ASSERT_NE(lf, std::string::npos);
    EXPECT_EQ(s.find('\n', lf + 1), std::string::npos);
    EXPECT_NE(s.back(), '\n');
    // the lines end with __DATE__ ("Mmm dd yyyy") and __TIME__ ("hh:mm:ss")
    std::string date = s.substr(lf - 11, 11);
    // The first digit of the day is left unchecked because __DATE__ pads days below 10 with a
    // space.
    EXPECT_TRUE(isupper((unsigned char)date[0]) && date[3] == ' ' && date[6] == ' ' &&
                isdigit((unsigned char)date[10]))
        << date;
    std::string time = s.substr(s.size() - 8);
    EXPECT_TRUE(time[2] == ':' && time[5] == ':' && isdigit((unsigned char)time[0])) << time;
    const char first_line_head[] = "\xD2\xA3\xCD\xFB\xB6\xB4\xCD\xA5\xC9\xBD\xCB\xAE\xB4\xE4 - \xC8\xD5\xC6\xDA: ";
    const char second_line_head[] = "\xB0\xD7\xD2\xF8\xC5\xCC\xC0\xEF\xD2\xBB\xC7\xE0\xC2\xDD - \xCA\xB1\xBC\xE4: ";
    // sizeof counts the closing NUL of the array, which is not part of the line, hence the - 1.
    EXPECT_EQ(s.compare(0, sizeof first_line_head - 1, first_line_head), 0);
    EXPECT_EQ(s.compare(lf + 1, sizeof second_line_head - 1, second_line_head), 0);
}

TEST_F(LeafDll, GetAStrIsTheOnlyExport)
{
    // The handle of a DLL loaded to run is the address of its mapped image, so the relative
    // addresses in the headers can be added to it directly. The 32-bit header type fits only a
    // 32-bit DLL.
    const BYTE *base = (const BYTE *)lib;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const IMAGE_NT_HEADERS32 *nt = (const IMAGE_NT_HEADERS32 *)(base + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, (DWORD)IMAGE_NT_SIGNATURE);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(dir.VirtualAddress, 0u);
    const IMAGE_EXPORT_DIRECTORY *exp = (const IMAGE_EXPORT_DIRECTORY *)(base + dir.VirtualAddress);
    EXPECT_EQ(exp->NumberOfFunctions, 1u);
    ASSERT_EQ(exp->NumberOfNames, 1u);
    EXPECT_EQ(exp->Base, 1u);
    const DWORD *names = (const DWORD *)(base + exp->AddressOfNames);
    EXPECT_STREQ((const char *)(base + names[0]), "get_a_str");
    const WORD *ordinals = (const WORD *)(base + exp->AddressOfNameOrdinals);
    // The table holds indexes without the base: index 0 plus Base 1 is ordinal 1, which the next
    // line looks up and expects to be the same function.
    EXPECT_EQ(ordinals[0], 0);
    EXPECT_EQ((void *)GetProcAddress(lib, MAKEINTRESOURCEA(1)), (void *)get_a_str);
}

// The install folder ships the DLL both at its top and beside its source.
TEST(LeafShipped, BesideItsSource)
{
    std::string top = read_whole_file(dist("leaf.dll"));
    // Two empty strings would compare equal below, so the first one must have content.
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(read_whole_file(dist("samples\\leaf.dll")), top);
    EXPECT_FALSE(read_whole_file(dist("samples\\leaf.cpp")).empty());
}

TEST_F(LeafDll, SampleHostPrintsBannerFolderAndText)
{
    // Starts at a value other than 0, so the check for 0 cannot pass on a code that was never
    // stored.
    DWORD code = 99;
    PipedRun how;
    how.folder = QV_TEST_DIST_DIR;
    std::string out = run_program_piped("\"" + dist("qvdemo.exe") + "\"", &code, how);
    // text-mode output ends lines with CR LF
    out = without_returns(out);
    EXPECT_EQ(code, 0u) << out;
    EXPECT_NE(out.find("install folder: " + std::string(QV_TEST_DIST_DIR) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(same)"), std::string::npos) << out;
    // The expected text comes from the DLL loaded in the test process. Its date and time are fixed
    // when the DLL is built, so the child process must print exactly the same bytes.
    EXPECT_NE(out.find(std::string(get_a_str()) + "\n"), std::string::npos) << out;
    size_t eol = out.find('\n');
    ASSERT_NE(eol, std::string::npos);
    EXPECT_GT(eol, 10u);   // the banner line
    // The sample C program compiled and run in memory.
    EXPECT_NE(out.find("QV_cppRun(\"samples\\hello.c\"):\n"), std::string::npos) << out;
    EXPECT_NE(out.find("hello, world\nQV_cppRun result: 0\n"), std::string::npos) << out;
}

} // namespace
