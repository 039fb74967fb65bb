// Helpers shared by the test programs (see test_files.h).
#include "test_files.h"
#include <stdio.h>
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"

// A file that cannot be opened gives the same empty string as an empty file. Binary mode keeps
// carriage returns as they are.
std::string read_whole_file(const std::string &path)
{
    std::string bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return bytes;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        bytes.append(buf, n);
    fclose(fp);
    return bytes;
}

void write_whole_file(const std::string &path, const std::string &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    // ASSERT_NE leaves only this function, so a caller goes on after a failed write. It also
    // requires the function to return void.
    ASSERT_NE(fp, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

bool file_exists(const std::string &path)
{
    // Folders count as existing too, since only the attributes are asked for.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Both paths must end in a backslash, because names are joined to them directly. An existing
// target folder is kept and files of the same name in it are overwritten.
void copy_tree(const std::string &from, const std::string &to)
{
    CreateDirectoryA(to.c_str(), NULL);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        // Following these two entries would make the recursion endless.
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copy_tree(from + name + "\\", to + name + "\\");
        else
            CopyFileA((from + name).c_str(), (to + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void remove_tree(const std::string &folder)
{
    std::string base = folder;
    // Without this return an empty name would become a lone backslash, the root of the current
    // drive, and its contents would be deleted.
    if (base.empty())
        return;
    if (base.back() != '\\')
        base += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = base + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(full);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // Windows removes only an empty folder, so this comes after the files, the subfolders and the
    // closing of the search handle.
    RemoveDirectoryA(base.c_str());
}

std::string test_folder_path(const char *prefix, const char *tag, unsigned long pid)
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    char name[256];
    // Prefix p, suite S, test T, tag _x and process 12 give p_S_T_x_12 and a backslash. The
    // process number keeps programs running at the same time apart.
    snprintf(name, sizeof name, "%s_%s_%s%s_%lu\\", prefix, info ? info->test_suite_name() : "x",
             info ? info->name() : "x", tag, pid);
    // Names of parameterised tests contain slashes, which Windows would take as folder separators.
    for (char *p = name; *p; p++)
        if (*p == '/')
            *p = '_';
    return std::string(QV_TEST_WORK_DIR) + name;
}

std::string fresh_test_folder(const char *prefix, const char *tag)
{
    std::string path = test_folder_path(prefix, tag);
    // A process number can come round again, so a folder left by an earlier run is cleared first.
    remove_tree(path);
    CreateDirectoryA(path.c_str(), NULL);
    return path;
}

TempFolder::TempFolder(const char *prefix, const char *tag) : path(fresh_test_folder(prefix, tag)) {}

TempFolder::~TempFolder()
{
    remove_tree(path);
}

std::string TempFolder::make(const std::string &name) const
{
    std::string full = path + name;
    // A name ending in a backslash asks for a folder. Only its last level is made, so the parent
    // must exist. The empty test comes first because back() needs a character.
    if (!name.empty() && name.back() == '\\')
        CreateDirectoryA(full.c_str(), NULL);
    return full;
}

std::string set_up_install_folder(const char *prefix, int contents)
{
    std::string folder = fresh_test_folder(prefix);
    if (contents & INSTALL_MESSAGE_FILE)
        write_whole_file(folder + "qv.cmp", read_whole_file(std::string(QV_TEST_SOURCE_DIR) + "data\\qv.cmp"));
    if (contents & INSTALL_SUPPORT_FILE)
        write_whole_file(folder + "qv.ah", "qv.ah");
    // The setting is not undone here, so it still names this folder after the caller has removed
    // it, until another one is set.
    install_folder_set_for_tests(folder.c_str());
    return folder;
}

void LibraryStart::SetUp()
{
    init_tracker_lock();
    init_codepage_tables();
}

DWORD run_program(const std::string &command, const std::string &out_file, std::string *out,
                  const char *child_var, DWORD *child_pid)
{
    out->clear();
    if (child_pid)
        *child_pid = 0;
    // TRUE makes the file handle inheritable, which the child needs in order to use it as its
    // output.
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE file = CreateFileA(out_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create " << out_file;
        return 0xFFFFFFFF;
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = file;
    si.hStdError = file;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, so it gets a copy.
    std::string line = command;
    // The child copies the environment when it is created. The variable is therefore set just
    // around the start and deleted afterwards, so that later children do not see it.
    if (child_var)
        SetEnvironmentVariableA(child_var, "1");
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    if (child_var)
        SetEnvironmentVariableA(child_var, NULL);
    CloseHandle(file);
    if (!started) {
        ADD_FAILURE() << "cannot start " << command;
        return 0xFFFFFFFF;
    }
    // This value stays when the child has not ended within 60 seconds, and a failure is recorded
    // as well.
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        ADD_FAILURE() << "the child did not end: " << command;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (child_pid)
        *child_pid = pi.dwProcessId;
    *out = read_whole_file(out_file);
    return code;
}

std::string run_program_piped(const std::string &command, DWORD *code, const PipedRun &how)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE out_read, out_write, in_read = NULL, in_write = NULL;
    if (!CreatePipe(&out_read, &out_write, &sa, 0)) {
        ADD_FAILURE() << "cannot make a pipe for " << command;
        return "";
    }
    // The parent's own ends must not pass to the child. If the child held the write end of its
    // input, it would never see that input end.
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    if (how.input) {
        if (!CreatePipe(&in_read, &in_write, &sa, 0)) {
            ADD_FAILURE() << "cannot make a pipe for " << command;
            CloseHandle(out_read);
            CloseHandle(out_write);
            return "";
        }
        SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out_write;
    si.hStdError = how.errors_too ? out_write : GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = how.input ? in_read : GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string line = command;
    if (how.child_var)
        SetEnvironmentVariableA(how.child_var, "1");
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, how.folder, &si, &pi);
    if (how.child_var)
        SetEnvironmentVariableA(how.child_var, NULL);
    // The child has its own copies now. While the parent kept this write end open, the pipe could
    // not report that its last writer had gone.
    CloseHandle(out_write);
    if (in_read)
        CloseHandle(in_read);
    std::string out;
    if (started) {
        if (in_write) {
            DWORD written;
            WriteFile(in_write, how.input->data(), (DWORD)how.input->size(), &written, NULL);
            // Closing the pipe gives the child its end of input, and the NULL keeps the close
            // further down from closing the handle twice.
            CloseHandle(in_write);
            in_write = NULL;
        }
        // The output ends with the child, not with the pipe: a process the
        // child started (a Wine service, a program it ran) may hold the
        // pipe's write end open for longer.
        char buf[4096];
        DWORD n, avail, start = GetTickCount();
        bool ended = false;
        for (;;) {
            // Peeking returns at once where ReadFile would block on an empty pipe. It fails when
            // the pipe is broken, which also ends the loop.
            if (!PeekNamedPipe(out_read, NULL, 0, NULL, &avail, NULL))
                break;
            if (avail > 0) {
                if (!ReadFile(out_read, buf, avail < sizeof buf ? avail : (DWORD)sizeof buf, &n, NULL) || n == 0)
                    break;
                out.append(buf, n);
                // Waiting output is drained before the process or the clock is looked at, so the
                // limit is tested only when the pipe is empty.
                continue;
            }
            // The child's end was seen in an earlier round and this later peek found nothing more,
            // so the output is complete.
            if (ended)
                break;
            if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0)
                ended = true;   // one more look for what it wrote last
            else if (GetTickCount() - start > 60000)
                break;
        }
        // A child seen to end needs no wait. One that closed its output early gets another second
        // to exit, and if it does not, *code keeps the caller's value.
        if (WaitForSingleObject(pi.hProcess, ended ? 0 : 1000) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, code);
        else
            ADD_FAILURE() << "the child did not end: " << command;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        ADD_FAILURE() << "cannot start " << command;
    }
    // The handle is still open here only if the child did not start.
    if (in_write)
        CloseHandle(in_write);
    CloseHandle(out_read);
    return out;
}

std::string self_command(const std::string &filter)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    // The quotes keep a program path with spaces together. The filter has none, so it must not
    // contain spaces.
    return std::string("\"") + exe + "\" --gtest_filter=" + filter;
}

std::string program_folder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path, n);
    // The last backslash is kept. With no backslash in the path, npos + 1 is 0 and the result is
    // empty.
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string current_test_name()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// A failure comes back as text, so a caller's comparison shows which step went wrong.
std::string leaf_dll_text(const std::string &path)
{
    HMODULE lib = LoadLibraryA(path.c_str());
    if (!lib)
        return "<leaf.dll does not load>";
    typedef const char *(*text_fn)(void);
    text_fn get = (text_fn)GetProcAddress(lib, "get_a_str");
    // The characters are copied before FreeLibrary, since they may lie in the library's own
    // memory.
    std::string text = get ? get() : "<no get_a_str>";
    FreeLibrary(lib);
    return text;
}

std::string without_returns(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

std::vector<std::string> text_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A newline at the very end adds no empty line, but one in the middle does: a, newline,
    // newline, b gives three lines. A single carriage return before each newline is dropped.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void expect_same_lines(const std::string &expected, const std::string &got)
{
    std::vector<std::string> want = text_lines(expected), have = text_lines(got);
    // Only the lines both texts have are compared one by one, which keeps the indexes in range.
    // The sizes are checked afterwards, so a missing tail still fails.
    size_t n = want.size() < have.size() ? want.size() : have.size();
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(have[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(have.size(), want.size()) << "the outputs end apart";
}
