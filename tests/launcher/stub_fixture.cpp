// Helpers of the launcher tests (see stub_fixture.h).
#include "stub_fixture.h"
#include <string.h>
#include "c_program.h"
#include "runtime/image_format.h"

const char *const NO_DLL_BOX = "Cannot Find DLL File \"qvapi.dll\"";
const char *const NO_FUNCTION_BOX = "Cannot Find Function: \"QV_RunFunction\" in DLL file: \"qvapi.dll\" ";
const char *const INVALID_BOX = "This is a Invalidate EXE file.";
const char *const VERSION_BOX = "This is a Version Error EXE file.";

std::string stub_path(Flavour flavour)
{
    // The path is joined with no separator, so QV_TEST_DIST_DIR has to end with a backslash.
    return std::string(QV_TEST_DIST_DIR) + "..\\stubs\\" + (flavour == GUI ? "qvw.exe" : "qvd.exe");
}

std::string image_of(const std::string &source)
{
    CProgram program;
    EXPECT_TRUE(compile_c_program(source, "prog.c", &program)) << program.diagnostics;
    return std::string(program.image.begin(), program.image.end());
}

// The image is cut at its source list: everything before the list is kept, a new list is put in
// its place, and what followed the old list comes after it. The header is patched last, when the
// new sizes are known.
std::string exe_of(Flavour flavour, const std::string &image, const char *folder)
{
    std::string stub = read_whole_file(stub_path(flavour));
    EXPECT_EQ((size_t)QVW_EXE_LEN, stub.size()) << stub_path(flavour);
    QVEXE head;
    if (image.size() < sizeof head) {
        ADD_FAILURE() << "no image";
        return stub;
    }
    memcpy(&head, image.data(), sizeof head);
    // headfilepos counts from the end of the QV_EXE_HEADLEN bytes, not from the start of the
    // image.
    size_t list = QV_EXE_HEADLEN + (size_t)head.headfilepos;
    std::string out = image.substr(0, list);
    std::string records;
    if (folder) {
        // The length counts the closing NUL, so the append below copies it too: "C:\a\" has 5
        // characters and gives 6.
        unsigned short len = (unsigned short)(strlen(folder) + 1);
        records.append((const char *)&len, 2);
        records.append(QVC_FILEN_POS - 2, '\0');
        records.append(folder, len);
    }
    // A zero length closes the list; without a folder these two bytes are the whole list.
    records.append(2, '\0');
    out += records;
    // Needs the old headfilelen, so it must run before the header gets the new one.
    out += image.substr(list + (size_t)head.headfilelen);
    head.headfilelen = (int)records.size();
    head.length = QVW_EXE_LEN + (int)out.size();
    memcpy(&out[0], &head, sizeof head);
    return stub + out;
}

void put_library(const std::string &folder, bool fake)
{
    std::string from = std::string(QV_TEST_DIST_DIR) + (fake ? "leaf.dll" : "qvapi.dll");
    EXPECT_TRUE(CopyFileA(from.c_str(), (folder + "qvapi.dll").c_str(), FALSE)) << from << " -> " << folder;
}

std::string run_exe(const std::string &exe, const std::string &args, const std::string &cwd, DWORD *code)
{
    PipedRun how;
    how.folder = cwd.c_str();
    how.child_var = "QV_STUB_BOX_TO_STDERR";
    *code = 0xFFFFFFFF;
    std::string command = "\"" + exe + "\"";
    if (!args.empty())
        command += " " + args;
    std::string out = run_program_piped(command, code, how), lines;
    // Drops a CR only directly before an LF; a lone CR in the program's output stays visible to
    // the test.
    for (size_t i = 0; i < out.size(); i++)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n'))
            lines += out[i];
    return lines;
}

std::string box_line(const std::string &text)
{
    return "DU20.93: " + text + "\n";
}

std::string data_file_path()
{
    char win[MAX_PATH];
    UINT n = GetWindowsDirectoryA(win, MAX_PATH);
    return std::string(win, n) + "\\qv20.dat";
}

void LauncherTest::SetUp()
{
    // The old file must be read before the delete below, or TearDown has nothing to put back.
    had_data = file_exists(data_file_path());
    if (had_data)
        saved_data = read_whole_file(data_file_path());
    DeleteFileA(data_file_path().c_str());
    install = set_up_install_folder("launchinst", INSTALL_MESSAGE_FILE);
}

void LauncherTest::TearDown()
{
    // Deletes first, so a file the test wrote goes away even when there was none before it.
    DeleteFileA(data_file_path().c_str());
    if (had_data)
        write_whole_file(data_file_path(), saved_data);
    remove_tree(install);
}
