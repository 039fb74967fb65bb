// The support exports of qvapi.dll carry their plain C names; QV_system is
// reached only through its native-function row.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Loads qvapi.dll and looks its exports up by undecorated name, then calls one of them to compare
// its stream with the entry in msvcrt's own table.
TEST(SupportExports, NamesOfTheDll)
{
    HMODULE dll = LoadLibraryA(QV_TEST_DIST_DIR "qvapi.dll");
    ASSERT_NE(dll, nullptr);
    const char *names[] = {
        "QV_stdin", "QV_stdout", "QV_stderr", "QV_cin", "QV_cout", "QV_wcin", "QV_wcout", "QV_cio",
        "QV_ostream_insert", "QV_istream_extract", "QV_ios_control",
        "ppoo0", "ppoo1", "wppoo0", "wppoo1",
        "QV_htmlLoad", "QV_htmlFree", "QV_jsRun", "QV_jsRunf", "QV_ImageCreate", "QV_ImageLoad", "QV_ImageFree",
        "QV_test", "QVC_malloc", "QVC_calloc", "QVC_realloc", "QVC_growRealloc", "QVC_free",
        "QVC_fopen", "QVC_wfopen", "QVC_tmpfile", "QVC_fclose", "QVC_readfile", "QVC_compress", "QVC_uncompress",
        "QVC_charToWide", "QVC_wideToChar", "QVC_hashInit", "QVC_hashAddA", "QVC_hashAddW",
        "QVC_cppCompile", "QVC_cppLoad", "QVC_cppFree", "QVC_htmlLoad", "QVC_htmlFree",
        "QVC_ImageCreate", "QVC_ImageLoad", "QVC_ImageFree",
    };
    // EXPECT rather than ASSERT, so one run reports every missing name.
    for (const char *name : names)
        EXPECT_NE(GetProcAddress(dll, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(dll, "QV_system"), nullptr);
    // The suffix is the 32-bit stdcall decoration for 12 bytes of arguments; the lookup above
    // would not notice an export under that spelling.
    EXPECT_EQ(GetProcAddress(dll, "QV_system@12"), nullptr);

    // The library's streams are the process's msvcrt streams.
    typedef FILE *(*stream_fn)(void);
    stream_fn dllStdout = (stream_fn)GetProcAddress(dll, "QV_stdout");
    // _iob is exported data, so the address found is the FILE array itself, and element 1 is
    // stdout.
    FILE *iob = (FILE *)GetProcAddress(GetModuleHandleA("msvcrt.dll"), "_iob");
    ASSERT_NE(dllStdout, nullptr);
    ASSERT_NE(iob, nullptr);
    EXPECT_EQ(dllStdout(), &iob[1]);
}

}  // namespace
