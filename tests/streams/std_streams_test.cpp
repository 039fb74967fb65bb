// Standard streams and the numbered objects of QV_cio.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdint.h>
#include <string.h>
#include <iostream>
#include "qvapi.h"

namespace {

// Checks the stream functions by identity: the pointers they return must be the FILE entries of
// msvcrt and the iostream objects of this process. QV_cio is covered by number: 0 to 3 give stream
// objects, 8 to 15 cells that hold stream pointers, and 16 to 28 constants. The insert, extract
// and state calls are also tried with addresses they must refuse.
TEST(StdStreams, AreTheStreamsOfMsvcrt)
{
    // msvcrt's printf writes to _iob[1]; compiled programs share these.
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    ASSERT_NE(crt, nullptr);
    FILE *iob = (FILE *)GetProcAddress(crt, "_iob");
    ASSERT_NE(iob, nullptr);
    ASSERT_NE(GetProcAddress(crt, "printf"), nullptr);
    EXPECT_EQ(QV_stdin(), &iob[0]);
    EXPECT_EQ(QV_stdout(), &iob[1]);
    EXPECT_EQ(QV_stderr(), &iob[2]);
    typedef FILE *(__cdecl * iob_func)(void);
    iob_func getIob = (iob_func)GetProcAddress(crt, "__iob_func");
    // __iob_func is compared only where the runtime exports it.
    if (getIob)
        EXPECT_EQ(QV_stdout(), &getIob()[1]);
}

TEST(StdStreams, StreamObjects)
{
    EXPECT_EQ(QV_cin(), (void *)&std::cin);
    EXPECT_EQ(QV_cout(), (void *)&std::cout);
    EXPECT_EQ(QV_wcin(), (void *)&std::wcin);
    EXPECT_EQ(QV_wcout(), (void *)&std::wcout);
    void *objects[4] = {&std::cerr, &std::clog, &std::wcerr, &std::wclog};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(QV_cio(i), objects[i]) << i;
    void *cells[8] = {&std::cin, &std::cout, &std::cerr, &std::clog,
                      &std::wcin, &std::wcout, &std::wcerr, &std::wclog};
    for (int i = 0; i < 8; i++) {
        // These numbers give the address of a pointer, so one more dereference is needed than for
        // 0 to 3: QV_cio(12) points to a cell holding &std::wcin.
        void **cell = (void **)QV_cio(8 + i);
        ASSERT_NE(cell, nullptr) << 8 + i;
        EXPECT_EQ(*cell, cells[i]) << 8 + i;
    }
}

// The insert, extract and state exports serve the narrow objects only: any
// other address (a wide object, a program's own memory, null) is never
// treated as a stream.
TEST(StdStreams, StreamServicesTakeOnlyTheLibrarysObjects)
{
    char junk[256];
    memset(junk, 0x5A, sizeof junk);
    int value = 7;
    void *others[] = {QV_wcout(), QV_wcin(), junk, nullptr};
    for (void *s : others) {
        EXPECT_EQ(QV_ostream_insert(s, 5, &value, 0), s);
        EXPECT_EQ(QV_istream_extract(s, 5, &value, 0), 0);
        EXPECT_EQ(QV_istream_extract(s, 19, nullptr, 0), -1);
        EXPECT_EQ(QV_ios_control(s, 2, 12), 0);
    }
    // Still 7: the refused extractions wrote nothing through the pointer.
    EXPECT_EQ(value, 7);
    for (int i = 0; i < (int)sizeof junk; i++)
        ASSERT_EQ(junk[i], 0x5A) << i;
    // The real object: the width set is the width read back.
    int old = QV_ios_control(QV_cout(), 2, 12);
    EXPECT_EQ(QV_ios_control(QV_cout(), 2, -1), 12);
    // std::cout is shared by the whole process, so its width is put back.
    QV_ios_control(QV_cout(), 2, old);
}

TEST(StdStreams, NumbersOutsideTheTableGiveNull)
{
    // 4 to 7 lie between the objects and the cells, and 29 is one past the last constant.
    for (int type : {4, 5, 6, 7, 29, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(QV_cio(type), nullptr) << type;
}

TEST(StdStreams, ConstantsHaveTheirBitPatterns)
{
    EXPECT_EQ(*(const int64_t *)QV_cio(16), -1);
    struct Case {
        int type;
        int bytes;
        uint64_t bits;
    } cases[] = {
        {17, 8, 0x7FF8000000000000ULL}, {18, 4, 0x7FC00000U},           {19, 8, 0x7FF8000000000000ULL},
        {20, 8, 0x7FF0000000000001ULL}, {21, 4, 0x7F800001U},           {22, 8, 0x7FF0000000000001ULL},
        {23, 8, 1},                     {24, 4, 1},                     {25, 8, 1},
        {26, 8, 0x7FF0000000000000ULL}, {27, 4, 0x7F800000U},           {28, 8, 0x7FF0000000000000ULL},
    };
    for (const Case &c : cases) {
        const void *p = QV_cio(c.type);
        ASSERT_NE(p, nullptr) << c.type;
        // Cleared first, so a 4-byte constant leaves the upper half zero. Comparing bits also
        // tells a quiet NaN from a signalling one, which == cannot.
        uint64_t bits = 0;
        memcpy(&bits, p, c.bytes);
        EXPECT_EQ(bits, c.bits) << c.type;
    }
    EXPECT_TRUE(*(const double *)QV_cio(26) > 1e308);
    // Only a NaN differs from itself.
    EXPECT_NE(*(const double *)QV_cio(17), *(const double *)QV_cio(17));
}

}  // namespace
