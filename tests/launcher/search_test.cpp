// Where the launcher stub finds "qvapi.dll": the folder that the image's
// folder record names, then the stub's own folder, then the folder that
// "qv20.dat" names, "D:\qvc\" when that file is missing or empty. A record
// or qv20.dat folder that does not hold the library, is not absolute or does
// not fit in a path falls through; the current folder is never searched, not
// even through an empty or relative folder text.
// "Found" shows as the program's output, a library without the export (the
// sample DLL under the library's name) as the missing-function box.
#include <gtest/gtest.h>
#include <string>
#include "stub_fixture.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

enum Record { REC_NONE, REC_LIB, REC_EMPTY_FOLDER, REC_ELSEWHERE, REC_RELATIVE, REC_TOO_LONG };
enum Data { DAT_NONE, DAT_FOLDER, DAT_FOLDER_CRLF, DAT_EMPTY, DAT_NUL, DAT_RELATIVE, DAT_TOO_LONG };
enum Lib { NONE, REAL, FAKE };

struct SearchCase {
    const char *name;
    Record record;
    Lib lib;            // in the folder the record names
    Lib app;            // beside the executable
    Lib cwd;            // in the current folder (and its "lib\" for relative texts)
    Data data;
    Lib data_lib;       // in the folder qv20.dat names
    const char *box;    // NULL: the program runs
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}


const SearchCase search_cases[] = {
    {"RecordFolder", REC_LIB, REAL, NONE, NONE, DAT_NONE, NONE, NULL},
    {"RecordBeforeOwnFolder", REC_LIB, FAKE, REAL, NONE, DAT_NONE, NONE, NO_FUNCTION_BOX},
    {"RecordFolderWithoutLibrary", REC_EMPTY_FOLDER, NONE, REAL, NONE, DAT_NONE, NONE, NULL},
    {"RecordOfAnotherMachine", REC_ELSEWHERE, NONE, REAL, NONE, DAT_NONE, NONE, NULL},
    {"RecordTooLongForAPath", REC_TOO_LONG, NONE, REAL, NONE, DAT_NONE, NONE, NULL},
    {"NoRecordOwnFolder", REC_NONE, NONE, REAL, NONE, DAT_NONE, NONE, NULL},
    {"OwnFolderBeforeDataFile", REC_NONE, NONE, FAKE, NONE, DAT_FOLDER, REAL, NO_FUNCTION_BOX},
    {"DataFileFolder", REC_ELSEWHERE, NONE, NONE, NONE, DAT_FOLDER, REAL, NULL},
    {"FoundNowhere", REC_ELSEWHERE, NONE, NONE, NONE, DAT_NONE, NONE, NO_DLL_BOX},
    {"NeverTheCurrentFolder", REC_NONE, NONE, NONE, REAL, DAT_NONE, NONE, NO_DLL_BOX},
    {"RelativeRecordNotFromTheCurrentFolder", REC_RELATIVE, NONE, NONE, REAL, DAT_NONE, NONE, NO_DLL_BOX},
    {"DataFileWithLineEnd", REC_NONE, NONE, NONE, NONE, DAT_FOLDER_CRLF, REAL, NO_DLL_BOX},
    {"EmptyDataFileLikeMissing", REC_NONE, NONE, NONE, REAL, DAT_EMPTY, NONE, NO_DLL_BOX},
    {"DataFileOfANulNotTheBareName", REC_NONE, NONE, NONE, REAL, DAT_NUL, NONE, NO_DLL_BOX},
    {"RelativeDataFileFolder", REC_NONE, NONE, NONE, REAL, DAT_RELATIVE, NONE, NO_DLL_BOX},
    {"DataFileTooLongForAPath", REC_NONE, NONE, NONE, NONE, DAT_TOO_LONG, NONE, NO_DLL_BOX},
};

const char RAN[] =
    "#define QVNOH\n"
    "int printf(const char *, ...);\n"
    "int main(void) { printf(\"ran\\n\"); return 0; }\n";

class Search : public LauncherTest, public testing::WithParamInterface<SearchCase> {
protected:
    void place(const std::string &folder, Lib lib)
    {
        if (lib != NONE)
            put_library(folder, lib == FAKE);
    }
};

TEST_P(Search, FindsTheLibraryInItsOrderAndNeverInTheCurrentFolder)
{
    const SearchCase &c = GetParam();
    std::string app = temp.make("app\\"), lib = temp.make("lib\\"), cwd = temp.make("cwd\\");
    std::string data = temp.make("data\\"), empty = temp.make("empty\\");
    place(lib, c.lib);
    place(app, c.app);
    place(cwd, c.cwd);
    place(data, c.data_lib);
    if (c.cwd != NONE && (c.record == REC_RELATIVE || c.data == DAT_RELATIVE))
        place(temp.make("cwd\\lib\\"), c.cwd);

    std::string record;
    switch (c.record) {
    case REC_NONE: break;
    case REC_LIB: record = lib; break;
    case REC_EMPTY_FOLDER: record = empty; break;
    case REC_ELSEWHERE: record = "Q:\\builder\\qvc\\"; break;
    case REC_RELATIVE: record = "lib\\"; break;
    case REC_TOO_LONG: record = lib + std::string(250, 'x') + "\\"; break;
    }
    std::string text;
    switch (c.data) {
    case DAT_NONE: break;
    case DAT_FOLDER: text = data; break;
    case DAT_FOLDER_CRLF: text = data + "\r\n"; break;
    case DAT_EMPTY: break;
    case DAT_NUL: text = std::string(1, '\0') + data; break;
    case DAT_RELATIVE: text = "lib\\"; break;
    case DAT_TOO_LONG: text = "C:\\" + std::string(400, 'x') + "\\"; break;
    }
    if (c.data != DAT_NONE)
        write_whole_file(data_file_path(), text);

    std::string exe = app + "prog.exe";
    write_whole_file(exe, exe_of(CONSOLE, image_of(RAN), c.record == REC_NONE ? NULL : record.c_str()));
    DWORD code;
    std::string out = run_exe(exe, "", cwd, &code);
    EXPECT_EQ(c.box ? box_line(c.box) : std::string("ran\n"), out);
    EXPECT_EQ(0u, code);
}

INSTANTIATE_TEST_SUITE_P(Cases, Search, testing::ValuesIn(search_cases),
                         [](const testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

}  // namespace
