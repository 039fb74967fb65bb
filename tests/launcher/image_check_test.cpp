// What the launcher stub does with a file that holds no runnable image: the
// library's answers 6 (not an image) and 5 (another format version) give
// their boxes; a file too short for the header and the first source-list
// record, or whose list position or first record lies outside it, gives the
// not-an-image box before any library is looked for. The exit code stays 0
// for the console stub and 1 for the GUI stub.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "runtime/image_format.h"
#include "stub_fixture.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

enum Damage {
    OTHER_VERSION,      // "QV17": a version, not this one
    NO_MAGIC,           // version digits "00"
    BYTES_BEHIND,       // the file is longer than the image says
    STUB_ALONE,         // nothing behind the stub
    CUT_IN_HEADER,      // 60 bytes of the header
    LIST_BEYOND_END,    // headfilepos far behind the file's end
    LIST_NEGATIVE,      // headfilepos < 0
    NAME_BEYOND_END,    // the first record's length runs past the file
    NAME_UNTERMINATED,  // the first record's name has no zero in its length
};

struct DamageCase {
    const char *name;
    Flavour flavour;
    Damage damage;
    bool library;       // "qvapi.dll" beside the executable
    const char *box;
    DWORD code;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}


const DamageCase damage_cases[] = {
    {"OtherVersionConsole", CONSOLE, OTHER_VERSION, true, VERSION_BOX, 0},
    {"OtherVersionGui", GUI, OTHER_VERSION, true, VERSION_BOX, 1},
    {"NoMagic", CONSOLE, NO_MAGIC, true, INVALID_BOX, 0},
    {"BytesBehindTheImage", GUI, BYTES_BEHIND, true, INVALID_BOX, 1},
    {"StubAloneConsole", CONSOLE, STUB_ALONE, false, INVALID_BOX, 0},
    {"StubAloneGui", GUI, STUB_ALONE, false, INVALID_BOX, 1},
    {"CutInTheHeader", CONSOLE, CUT_IN_HEADER, false, INVALID_BOX, 0},
    {"ListBeyondTheEnd", CONSOLE, LIST_BEYOND_END, false, INVALID_BOX, 0},
    {"ListPositionNegative", CONSOLE, LIST_NEGATIVE, false, INVALID_BOX, 0},
    {"RecordNameBeyondTheEnd", CONSOLE, NAME_BEYOND_END, false, INVALID_BOX, 0},
    {"RecordNameUnterminated", CONSOLE, NAME_UNTERMINATED, false, INVALID_BOX, 0},
};

const char PROGRAM[] =
    "#define QVNOH\n"
    "int printf(const char *, ...);\n"
    "int main(void) { printf(\"ran\\n\"); return 0; }\n";

void put_int(std::string &exe, size_t at, int v)
{
    memcpy(&exe[at], &v, sizeof v);
}

class Damaged : public LauncherTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(Damaged, ShowsItsBoxAndRunsNothing)
{
    const DamageCase &c = GetParam();
    std::string app = temp.make("app\\");
    if (c.library)
        put_library(app);
    std::string exe = exe_of(c.flavour, image_of(PROGRAM), "C:\\qvc\\");
    QVEXE head;
    memcpy(&head, exe.data() + QVW_EXE_LEN, sizeof head);
    size_t record = QVW_EXE_LEN + QV_EXE_HEADLEN + (size_t)head.headfilepos;
    switch (c.damage) {
    case OTHER_VERSION: exe[QVW_EXE_LEN + 3] = '7'; break;
    case NO_MAGIC: exe[QVW_EXE_LEN + 2] = exe[QVW_EXE_LEN + 3] = '0'; break;
    case BYTES_BEHIND: exe += "behind"; break;
    case STUB_ALONE: exe.resize(QVW_EXE_LEN); break;
    case CUT_IN_HEADER: exe.resize(QVW_EXE_LEN + 60); break;
    case LIST_BEYOND_END: put_int(exe, QVW_EXE_LEN + offsetof(QVEXE, headfilepos), 0x7FFFFF00); break;
    case LIST_NEGATIVE: put_int(exe, QVW_EXE_LEN + offsetof(QVEXE, headfilepos), -QVW_EXE_LEN - 200); break;
    case NAME_BEYOND_END: exe[record] = (char)0xFF; exe[record + 1] = 0x7F; break;
    case NAME_UNTERMINATED: exe[record + QVC_FILEN_POS + 7] = 'x'; break;
    }
    write_whole_file(app + "prog.exe", exe);
    DWORD code;
    std::string out = run_exe(app + "prog.exe", "", temp.path, &code);
    EXPECT_EQ(box_line(c.box), out);
    EXPECT_EQ(c.code, code);
}

INSTANTIATE_TEST_SUITE_P(Cases, Damaged, testing::ValuesIn(damage_cases),
                         [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

}  // namespace
