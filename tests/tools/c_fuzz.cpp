// Feeds the compiler mutants of C sources: byte flips, deleted and
// duplicated spans, truncation, unbalanced brackets, deep nesting. Each
// mutant is compiled in a child process under a time limit; a child that
// dies or stops making progress marks its mutant as a crash or a hang, and a
// new child goes on with the next mutant. Mutant k of a seed is always the
// same text, so every finding can be reproduced alone.
//
// With --entry the sources go through QV_cppRun the way a host meets it, on
// a private install folder (its "www\" cache and "y.err" are written): the
// sources include the system headers, the mutants also break includes,
// header names, option lines and leave constructs unterminated, and some
// cases name files that do not exist (see entry_cases.h). The child checks
// each result code, "y.err" after a failed build, the exit-prompt state, and
// what a known-good source printed against its "<name>.out" next to it. A
// mutant whose option lines ask for a code origin builds a raw image that
// no entry point runs: QV_RUN_ERR is right for it from a file too.
//
//   tool_c_fuzz [--entry] <install folder> <seed> <first> <count> <source>...
//       prints one line per finding and the figures; exit 1 when a case
//       crashed, hung or (with --entry) gave a wrong result
//   tool_c_fuzz [--entry] --write <seed> <index> <out file> <source>...
//       writes that case's text (with --entry, a local header it includes
//       goes next to it and the request is printed)
//   tool_c_fuzz --child[-entry] <install folder> <seed> <first> <count> <source>...
//       (internal) compiles or runs the cases, printing "@k" before and
//       "=k C" (compiled) or "=k D" (rejected with a diagnostic), with
//       --entry "=k R" (ran), "=k E" (compile errors) or "=k N" (not
//       found), after each, and "?k text" for a wrong outcome
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <io.h>
#include <fcntl.h>
#include <string.h>
#include <string>
#include <vector>
#include "../common/c_program.cpp"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"
#include "fuzz_mutation.h"
#include "entry_cases.h"
#include "tool_support.h"

namespace {

using fuzz::Rng;
using fuzz::mutate_once;

const DWORD MUTANT_TIME_LIMIT_MS = 20000;

std::string read_file(const char *path)
{
    std::string s;
    tool_read_file(path, &s);
    return s;
}

bool is_cpp_name(const char *path)
{
    size_t n = strlen(path);
    return n > 4 && _stricmp(path + n - 4, ".cpp") == 0;
}

std::string make_mutant(const std::vector<std::string> &sources, const std::vector<const char *> &paths,
                        unsigned seed, int index)
{
    Rng r((unsigned long long)seed * 1000003ULL + (unsigned)index);
    size_t chosen = (size_t)r.below((int)sources.size());
    std::string s = sources[chosen];
    bool cpp = is_cpp_name(paths[chosen]);
    int rounds = 1 + r.below(3);
    for (int i = 0; i < rounds; i++)
        mutate_once(s, r, cpp);
    // The option line stays first, so that no system header is asked for.
    if (s.compare(0, 13, "#define QVNOH") != 0)
        s = "#define QVNOH\n" + s;
    return s;
}

// Without the system headers only the programs that can declare the C run
// time themselves are worth mutating.
bool bare_source(const std::string &text)
{
    return text.find("#ifdef QVNOH") != std::string::npos || text.compare(0, 13, "#define QVNOH") == 0;
}

HANDLE progress_out;

void progress(const char *format, int k, int c)
{
    char line[64];
    DWORD written;
    int len = snprintf(line, sizeof line, format, k, c);
    WriteFile(progress_out, line, (DWORD)len, &written, NULL);
}

LONG WINAPI report_crash(EXCEPTION_POINTERS *info)
{
    progress("!crash %08x\n", (int)info->ExceptionRecord->ExceptionCode, 0);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

int run_child(const char *folder, unsigned seed, int first, int count,
              const std::vector<std::string> &sources, const std::vector<const char *> &paths)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_crash);
    tool_start(tool_folder(folder).c_str());
    // The compile echoes its messages to standard output, which goes to NUL;
    // only the progress lines reach the parent.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                    &progress_out, 0, FALSE, DUPLICATE_SAME_ACCESS);
    int nul = _open("NUL", _O_WRONLY);
    if (nul >= 0)
        _dup2(nul, 1);
    // A character device is written unbuffered, one slow write per piece.
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    for (int k = first; k < first + count; k++) {
        progress("@%d\n", k, 0);
        std::string text = make_mutant(sources, paths, seed, k);
        CProgram program;
        bool ok = compile_c_program(text, "mutant.c", &program);
        progress("=%d %c\n", k, ok ? 'C' : 'D');
    }
    return 0;
}

// --- The entry-point cases ------------------------------------------------

std::string without_returns(const std::string &s)
{
    std::string t;
    for (char c : s)
        if (c != '\r')
            t += c;
    return t;
}

bool ends_with(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The seeds with their expected output ("<name>.out" next to the source,
// when there is one) and the headers a local header is mutated from.
void read_entry_seeds(const std::vector<std::string> &sources, const std::vector<const char *> &paths,
                      std::vector<fuzz::EntrySeed> *seeds)
{
    for (size_t i = 0; i < sources.size(); i++) {
        fuzz::EntrySeed seed;
        seed.text = fuzz::entry_seed_text(sources[i]);
        std::string out = paths[i];
        size_t dot = out.rfind('.');
        if (dot != std::string::npos)
            out.erase(dot);
        seed.hasExpected = tool_read_file((out + ".out").c_str(), &seed.expected);
        seed.expected = without_returns(seed.expected);
        seeds->push_back(seed);
    }
}

void read_entry_headers(const std::string &folder, std::vector<std::string> *headers)
{
    static const char *const names[] = { "stdio.h", "stdlib.h", "string.h", "ctype.h", "math.h", "qvapi.h" };
    for (const char *name : names) {
        std::string text;
        if (tool_read_file((folder + "include\\" + name).c_str(), &text))
            headers->push_back(text);
    }
}

void write_text(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
}

int quiet_box(const char *, const char *, UINT)
{
    return IDOK;
}

struct EntryHost {
    std::string folder;     // the install folder, ending in a backslash
    std::string cases;      // the case folder in it
    int nul;                // descriptor of NUL, standard output between runs
};

// One QV_cppRun with standard output caught in a file; *printed gets what
// the compile and the program wrote.
int entry_run(EntryHost *h, const char *buf, int len, std::string *printed)
{
    std::string capture = h->cases + "printed.txt";
    fflush(stdout);
    int fd = _open(capture.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
    if (fd >= 0) {
        _dup2(fd, 1);
        _close(fd);
    }
    DeleteFileA((h->folder + "y.err").c_str());
    static char arg0[] = "fuzz";
    char *argv[] = { arg0, NULL };
    int result = QV_cppRun(buf, len, 1, argv);
    fflush(stdout);
    _dup2(h->nul, 1);
    tool_read_file(capture.c_str(), printed);
    *printed = without_returns(*printed);
    return result;
}

// The first error line of a "y.err", to say why a build failed.
std::string first_error_line(const std::string &path)
{
    std::string text;
    if (!tool_read_file(path.c_str(), &text))
        return std::string();
    size_t at = text.find(":error ");
    if (at == std::string::npos)
        return std::string();
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = text.find_first_of("\r\n", at);
    return ": " + text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A build with a code origin makes a raw image without a header, which the
// runner does not take: QV_RUN_ERR is then the documented result of a run
// from a file as well. The file is built again as the cache builds it (a
// bare image) to tell that apart from other failures.
bool raw_origin_build(const std::string &file)
{
    char *image = NULL;
    int len = QV_cppCompile(&image, file.c_str(), 0x40000000, NULL);
    bool raw = len > 0 && image && QV_check_exehead(image, len, NULL) < 0;
    free(image);
    return raw;
}

// Runs case k; its outcome letter, with *wrong set to what was wrong.
char entry_case(EntryHost *h, const std::vector<fuzz::EntrySeed> &seeds, const fuzz::EntryCase &c, int k,
                std::string *wrong)
{
    std::string printed;
    if (c.kind == fuzz::ENTRY_MISSING) {
        std::string name = c.name;
        size_t f = name.find("%F");
        if (f != std::string::npos)
            name.replace(f, 2, h->cases);
        int result = entry_run(h, c.nullName ? NULL : name.c_str(), 0, &printed);
        if (result != QV_RUN_NOTFOUND)
            *wrong = "missing file \"" + name + "\" gave " + std::to_string(result);
        return 'N';
    }
    std::string file = h->cases + "m" + std::to_string(k) + ".c";
    if (!c.header.empty())
        write_text(h->cases + "h" + std::to_string(k) + ".h", c.header);
    int runs = c.mode == fuzz::RUN_FILE_TWICE ? 2 : 1;
    int result = 0;
    for (int run = 0; run < runs && wrong->empty(); run++) {
        if (c.mode == fuzz::RUN_BUFFER) {
            result = entry_run(h, c.text.data(), (int)c.text.size(), &printed);
        } else {
            if (run == 0)
                write_text(file, c.text);
            result = entry_run(h, file.c_str(), 0, &printed);
        }
        int failed = c.mode == fuzz::RUN_BUFFER ? QV_RUN_ERR : QV_RUN_COMPILEERR;
        const fuzz::EntrySeed &seed = seeds[(size_t)c.seedIndex];
        // A second build would reset the exit-prompt state, which is checked
        // after the runs.
        if (QV_exe_exit_prompt(-1) != 0)
            break;
        if (result == QV_RUN_ERR && c.mode == fuzz::RUN_FILE && c.kind == fuzz::ENTRY_MUTANT &&
            raw_origin_build(file))
            continue;
        if (result != QV_RUN_EXE && result != failed)
            *wrong = "result " + std::to_string(result);
        else if (result == failed && GetFileAttributesA((h->folder + "y.err").c_str()) == INVALID_FILE_ATTRIBUTES)
            *wrong = "result " + std::to_string(result) + " without \"y.err\"";
        else if (c.kind == fuzz::ENTRY_GOOD && result != QV_RUN_EXE)
            *wrong = "a known-good source gave " + std::to_string(result);
        else if (c.kind == fuzz::ENTRY_GOOD && seed.hasExpected && !ends_with(printed, seed.expected))
            *wrong = "a known-good source printed what gcc's build does not";
        if (!wrong->empty() && run == 1)
            *wrong += " on its run from the cache";
        if (!wrong->empty())
            *wrong += first_error_line(h->folder + "y.err");
    }
    if (QV_exe_exit_prompt(-1) != 0)
        *wrong = "exit-prompt state " + std::to_string(QV_exe_exit_prompt(-1));
    DeleteFileA(file.c_str());
    DeleteFileA((h->cases + "h" + std::to_string(k) + ".h").c_str());
    return result == QV_RUN_EXE ? 'R' : 'E';
}

int run_entry_child(const char *folderArg, unsigned seed, int first, int count,
                    const std::vector<std::string> &sources, const std::vector<const char *> &paths)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_crash);
    EntryHost h;
    h.folder = tool_folder(folderArg);
    h.cases = h.folder + "fz\\";
    tool_start(h.folder.c_str());
    qv_set_message_box_answerer(quiet_box);
    CreateDirectoryA(h.cases.c_str(), NULL);
    for (const auto &fixed : fuzz::entry_fixed_headers)
        write_text(h.cases + fixed[0], fixed[1]);
    std::vector<fuzz::EntrySeed> seeds;
    std::vector<std::string> headers;
    read_entry_seeds(sources, paths, &seeds);
    read_entry_headers(h.folder, &headers);
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                    &progress_out, 0, FALSE, DUPLICATE_SAME_ACCESS);
    h.nul = _open("NUL", _O_WRONLY);
    if (h.nul >= 0)
        _dup2(h.nul, 1);
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    for (int k = first; k < first + count; k++) {
        progress("@%d\n", k, 0);
        fuzz::EntryCase c = fuzz::make_entry_case(seeds, headers, seed, k);
        std::string wrong;
        char letter = entry_case(&h, seeds, c, k, &wrong);
        if (!wrong.empty()) {
            std::string line = "?" + std::to_string(k) + " " + wrong + "\n";
            DWORD written;
            WriteFile(progress_out, line.data(), (DWORD)line.size(), &written, NULL);
        }
        progress("=%d %c\n", k, letter);
    }
    return 0;
}

// Writes case k of an entry run for reproducing it; prints its request.
int write_entry_case(const char *folderArg, unsigned seed, int k, const char *outFile,
                     const std::vector<std::string> &sources, const std::vector<const char *> &paths)
{
    std::vector<fuzz::EntrySeed> seeds;
    std::vector<std::string> headers;
    read_entry_seeds(sources, paths, &seeds);
    read_entry_headers(tool_folder(folderArg), &headers);
    fuzz::EntryCase c = fuzz::make_entry_case(seeds, headers, seed, k);
    static const char *const kinds[] = { "known-good", "mutant", "missing" };
    static const char *const modes[] = { "file", "buffer", "file twice" };
    if (c.kind == fuzz::ENTRY_MISSING) {
        printf("missing: QV_cppRun(%s%s%s)\n", c.nullName ? "NULL" : "\"", c.nullName ? "" : c.name.c_str(),
               c.nullName ? "" : "\"");
        return 0;
    }
    write_text(outFile, c.text);
    std::string dir = outFile;
    size_t slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    if (!c.header.empty())
        write_text(dir + "h" + std::to_string(k) + ".h", c.header);
    for (const auto &fixed : fuzz::entry_fixed_headers)
        write_text(dir + fixed[0], fixed[1]);
    printf("%s, run from a %s, seed source %d%s\n", kinds[c.kind], modes[c.mode], c.seedIndex,
           c.header.empty() ? "" : ", with its local header");
    return 0;
}

struct Figures {
    int compiled = 0, rejected = 0, crashes = 0, hangs = 0;
    int ran = 0, notFound = 0, wrong = 0;   // entry cases: compiled and ran, missing files, wrong outcomes
};

// Runs one child from mutant `first`; returns the next mutant to start
// with (past a crash or hang).
int run_batch(const std::string &self, bool entry, const char *folder, unsigned seed, int first, int end,
              const std::vector<const char *> &paths, Figures *fig)
{
    std::string cmd = "\"" + self + (entry ? "\" --child-entry \"" : "\" --child \"") + folder + "\" " + std::to_string(seed) + " " +
                      std::to_string(first) + " " + std::to_string(end - first);
    for (const char *p : paths)
        cmd += std::string(" \"") + p + "\"";
    SECURITY_ATTRIBUTES sa = { sizeof sa, NULL, TRUE };
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return end;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, NULL);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = nul;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi;
    std::vector<char> cmdline(cmd.begin(), cmd.end());
    cmdline.push_back(0);
    if (!CreateProcessA(NULL, cmdline.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        CloseHandle(nul);
        return end;
    }
    CloseHandle(writeEnd);
    CloseHandle(nul);
    int current = -1, next = end;
    std::string pending;
    DWORD lastProgress = GetTickCount();
    bool finished = false;
    for (;;) {
        DWORD avail = 0;
        if (!PeekNamedPipe(readEnd, NULL, 0, NULL, &avail, NULL)) {
            finished = true;
            break;
        }
        if (avail == 0) {
            if (WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0) {
                if (PeekNamedPipe(readEnd, NULL, 0, NULL, &avail, NULL) && avail > 0)
                    continue;
                finished = true;
                break;
            }
            if (GetTickCount() - lastProgress > MUTANT_TIME_LIMIT_MS) {
                TerminateProcess(pi.hProcess, 4);
                WaitForSingleObject(pi.hProcess, INFINITE);
                printf("hang: %s %d (seed %u)\n", entry ? "case" : "mutant", current, seed);
                fig->hangs++;
                next = current + 1;
                break;
            }
            continue;
        }
        char buf[4096];
        DWORD got = 0;
        if (!ReadFile(readEnd, buf, avail < sizeof buf ? avail : sizeof buf, &got, NULL) || got == 0) {
            finished = true;
            break;
        }
        pending.append(buf, got);
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line[0] == '@') {
                current = atoi(line.c_str() + 1);
                lastProgress = GetTickCount();
            } else if (line[0] == '=') {
                char letter = line.empty() ? 0 : line[line.size() - 1];
                if (letter == 'C')
                    fig->compiled++;
                else if (letter == 'R')
                    fig->ran++;
                else if (letter == 'N')
                    fig->notFound++;
                else
                    fig->rejected++;
                current = -1;
            } else if (line[0] == '?') {
                printf("wrong: case %s (seed %u)\n", line.c_str() + 1, seed);
                fig->wrong++;
            } else if (line[0] == '!') {
                printf("crash: %s %d (seed %u) %s\n", entry ? "case" : "mutant", current, seed,
                       line.c_str() + 1);
            }
        }
    }
    if (finished) {
        DWORD code = 0;
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        if (current >= 0) {
            // It died inside a mutant.
            printf("crash: %s %d (seed %u) exit code %08lx\n", entry ? "case" : "mutant", current, seed,
                   (unsigned long)code);
            fig->crashes++;
            next = current + 1;
        }
    }
    CloseHandle(readEnd);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return next;
}

}  // namespace

int main(int argc, char **argv)
{
    bool entry = argc >= 2 && strcmp(argv[1], "--entry") == 0;
    if (entry) {
        argc--;
        argv++;
    }
    if (argc >= 6 && strcmp(argv[1], "--write") == 0) {
        int a = entry ? 3 : 2;   // the install folder comes first with --entry
        if (argc < a + 4)
            return 2;
        std::vector<std::string> sources;
        std::vector<const char *> paths;
        for (int i = a + 3; i < argc; i++) {
            std::string text = read_file(argv[i]);
            if (!entry && !bare_source(text))
                continue;
            sources.push_back(text);
            paths.push_back(argv[i]);
        }
        unsigned seed = (unsigned)strtoul(argv[a], NULL, 10);
        if (entry)
            return write_entry_case(argv[2], seed, atoi(argv[a + 1]), argv[a + 2], sources, paths);
        std::string text = make_mutant(sources, paths, seed, atoi(argv[a + 1]));
        FILE *f = fopen(argv[a + 2], "wb");
        if (!f)
            return 2;
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return 0;
    }
    bool child = argc >= 2 && strcmp(argv[1], "--child") == 0;
    bool entryChild = argc >= 2 && strcmp(argv[1], "--child-entry") == 0;
    int a = child || entryChild ? 2 : 1;
    if (argc < a + 5) {
        fprintf(stderr, "usage: tool_c_fuzz [--entry] <install folder> <seed> <first> <count> <source>...\n");
        return 2;
    }
    const char *folder = argv[a];
    unsigned seed = (unsigned)strtoul(argv[a + 1], NULL, 10);
    int first = atoi(argv[a + 2]), count = atoi(argv[a + 3]);
    std::vector<std::string> sources;
    std::vector<const char *> paths;
    for (int i = a + 4; i < argc; i++) {
        std::string text = read_file(argv[i]);
        if (!entry && !entryChild && !bare_source(text))
            continue;
        sources.push_back(text);
        paths.push_back(argv[i]);
    }
    if (child)
        return run_child(folder, seed, first, count, sources, paths);
    if (entryChild)
        return run_entry_child(folder, seed, first, count, sources, paths);
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    Figures fig;
    DWORD start = GetTickCount();
    int k = first, end = first + count;
    while (k < end)
        k = run_batch(self, entry, folder, seed, k, end, paths, &fig);
    if (entry)
        printf("cases %d: ran %d, rejected with \"y.err\" %d, not found %d, wrong %d, crashes %d, hangs %d "
               "(%.1f s)\n",
               count, fig.ran, fig.rejected, fig.notFound, fig.wrong, fig.crashes, fig.hangs,
               (GetTickCount() - start) / 1000.0);
    else
        printf("mutants %d: compiled %d, rejected with a diagnostic %d, crashes %d, hangs %d (%.1f s)\n",
               count, fig.compiled, fig.rejected, fig.crashes, fig.hangs, (GetTickCount() - start) / 1000.0);
    return fig.crashes || fig.hangs || fig.wrong ? 1 : 0;
}
