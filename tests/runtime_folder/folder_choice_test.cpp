// Install-folder choice of the real qvapi.dll: copies of the library are loaded
// from temporary folders, with and without "qv.ah" beside them and with
// "qv20.dat" in the Windows folder naming another folder.
#include <gtest/gtest.h>
#include <ctype.h>
#include <string.h>
#include "test_files.h"

namespace {

typedef const char *(*text_fn)(void);

std::string data_file_path()
{
    char win[MAX_PATH];
    UINT n = GetWindowsDirectoryA(win, MAX_PATH);
    return std::string(win, n) + "\\qv20.dat";
}

// Keeps the prefix-wide "qv20.dat" as it was before the test.
class FolderChoice : public testing::Test {
protected:
    TempFolder temp{"rtfolder"};
    std::string saved;
    bool had_data_file = false;

    void SetUp() override
    {
        had_data_file = file_exists(data_file_path());
        if (had_data_file)
            saved = read_whole_file(data_file_path());
        DeleteFileA(data_file_path().c_str());
    }
    void TearDown() override
    {
        DeleteFileA(data_file_path().c_str());
        if (had_data_file)
            write_whole_file(data_file_path(), saved);
    }

    // A folder holding a copy of the built library.
    std::string library_folder(const std::string &name)
    {
        std::string folder = temp.make(name + "\\");
        std::string dll = std::string(QV_TEST_DIST_DIR) + "qvapi.dll";
        EXPECT_TRUE(CopyFileA(dll.c_str(), (folder + "qvapi.dll").c_str(), FALSE)) << dll;
        return folder;
    }

    // Loads the library from folder and returns what its exports say.
    void load_and_ask(const std::string &folder, std::string *path, std::string *author)
    {
        HMODULE lib = LoadLibraryA((folder + "qvapi.dll").c_str());
        ASSERT_NE(lib, nullptr) << folder;
        text_fn qv_path = (text_fn)GetProcAddress(lib, "QV_path");
        text_fn qv_author = (text_fn)GetProcAddress(lib, "QV_author");
        ASSERT_NE(qv_path, nullptr);
        ASSERT_NE(qv_author, nullptr);
        *path = qv_path();
        if (author)
            *author = qv_author();
        FreeLibrary(lib);
    }
};

enum Support { NONE, EMPTY, DATA };

void put_support(const std::string &folder, Support s)
{
    if (s == EMPTY)
        write_whole_file(folder + "qv.ah", "");
    else if (s == DATA)
        write_whole_file(folder + "qv.ah", "support data");
}

struct ChoiceCase {
    const char *what;
    Support beside;       // "qv.ah" beside the library
    int data_file;        // 0 no qv20.dat, 1 naming the other folder, 2 empty, 3 other folder + CR LF
    Support named;        // "qv.ah" in the other folder
    bool expect_named;    // else the library's own folder
};

const ChoiceCase choice_cases[] = {
    {"support data beside the library", DATA, 0, NONE, false},
    {"beside wins over qv20.dat", DATA, 1, DATA, false},
    {"empty qv.ah beside: qv20.dat folder", EMPTY, 1, DATA, true},
    {"no qv.ah beside: qv20.dat folder", NONE, 1, DATA, true},
    {"qv20.dat folder without qv.ah", NONE, 1, NONE, false},
    {"qv20.dat folder with an empty qv.ah", EMPTY, 1, EMPTY, false},
    {"empty qv20.dat: default folder, absent", NONE, 2, DATA, false},
    {"qv20.dat bytes used as they are", NONE, 3, DATA, false},
};

TEST_F(FolderChoice, TableOfCases)
{
    int n = 0;
    for (const ChoiceCase &c : choice_cases) {
        SCOPED_TRACE(c.what);
        std::string own = library_folder("lib" + std::to_string(n));
        std::string named = temp.make("named" + std::to_string(n) + "\\");
        n++;
        put_support(own, c.beside);
        put_support(named, c.named);
        DeleteFileA(data_file_path().c_str());
        if (c.data_file == 1)
            write_whole_file(data_file_path(), named);
        else if (c.data_file == 2)
            write_whole_file(data_file_path(), "");
        else if (c.data_file == 3)
            write_whole_file(data_file_path(), named + "\r\n");
        std::string path;
        load_and_ask(own, &path, NULL);
        EXPECT_EQ(path, c.expect_named ? named : own);
    }
}

TEST_F(FolderChoice, BannerEndsWithBuildDate)
{
    std::string own = library_folder("lib");
    put_support(own, DATA);
    std::string path, author;
    load_and_ask(own, &path, &author);
    EXPECT_EQ(path, own);
    ASSERT_GT(author.size(), 10u);
    EXPECT_LE(author.size(), 98u);
    // "yyyy.m.d" padded with blanks to ten characters
    std::string field = author.substr(author.size() - 10);
    EXPECT_EQ(author[author.size() - 11], ' ');
    size_t used = field.find_last_not_of(' ') + 1;
    std::string date = field.substr(0, used);
    int year = 0, month = 0, day = 0;
    char tail = 0;
    ASSERT_EQ(sscanf(date.c_str(), "%4d.%d.%d%c", &year, &month, &day, &tail), 3) << field;
    EXPECT_GE(year, 2024);
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << field;
    EXPECT_EQ(date, std::to_string(year) + "." + std::to_string(month) + "." + std::to_string(day));
    EXPECT_EQ(field.size() - used, (size_t)((month < 10) + (day < 10)));
}

} // namespace

namespace {

typedef void *(*tracked_malloc_fn)(const char *file, int line, int size);

const char child_folder_var[] = "QV_RTFOLDER_CHILD_FOLDER";
const char child_free_var[] = "QV_RTFOLDER_CHILD_FREE";
const int child_exit_code = 7;

// Run only as the child of LeakReportAtShutDown: loads the library from the
// folder named in the environment, leaves one tracked block behind and ends
// the process, freeing the library first or not.
TEST(FolderChoiceChild, LeakAndExit)
{
    char folder[MAX_PATH];
    if (!GetEnvironmentVariableA(child_folder_var, folder, sizeof folder))
        GTEST_SKIP() << "run as a child of FolderChoice.LeakReportAtShutDown";
    HMODULE lib = LoadLibraryA((std::string(folder) + "qvapi.dll").c_str());
    if (!lib)
        ExitProcess(1);
    tracked_malloc_fn tracked_malloc = (tracked_malloc_fn)GetProcAddress(lib, "QVC_malloc");
    if (!tracked_malloc || !tracked_malloc("leaky.cpp", 12, 40))
        ExitProcess(2);
    if (GetEnvironmentVariableA(child_free_var, NULL, 0))
        FreeLibrary(lib);
    ExitProcess(child_exit_code);
}

// The memory report is written whether the library is freed or the process
// ends with it loaded (module exit work is then skipped). The report viewer
// "qv.exe" is started only when the library is freed: at process end the
// loader lock is held and nothing but the report is done.
TEST_F(FolderChoice, LeakReportAtShutDown)
{
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(NULL, self, sizeof self), 0u);
    std::string viewer = std::string(QV_TEST_DIST_DIR) + "..\\tests\\tool_viewer_stub.exe";
    for (int free_first = 0; free_first < 2; free_first++) {
        SCOPED_TRACE(free_first ? "FreeLibrary" : "process end");
        std::string own = library_folder("lib" + std::to_string(free_first));
        put_support(own, DATA);
        ASSERT_TRUE(CopyFileA(viewer.c_str(), (own + "qv.exe").c_str(), FALSE)) << viewer;
        SetEnvironmentVariableA(child_folder_var, own.c_str());
        SetEnvironmentVariableA(child_free_var, free_first ? "1" : NULL);
        std::string cmd = self_command("FolderChoiceChild.LeakAndExit");
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), (DWORD)WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        SetEnvironmentVariableA(child_folder_var, NULL);
        SetEnvironmentVariableA(child_free_var, NULL);
        EXPECT_EQ(code, (DWORD)child_exit_code);
        std::string report = read_whole_file(own + "y.mem");
        EXPECT_NE(report.find("leaky.cpp(12)"), std::string::npos) << report;
        std::string marker = own + "viewer-started.txt";
        for (int i = 0; i < 100 && GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES; i++)
            Sleep(50);
        std::string started = read_whole_file(marker);
        if (free_first)
            EXPECT_NE(started.find("kestrelmoor $$$$$$"), std::string::npos) << started;
        else
            EXPECT_EQ(started, "");
    }
}

} // namespace
