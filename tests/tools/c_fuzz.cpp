// Feeds the compiler mutants of C sources: byte flips, deleted and
// duplicated spans, truncation, unbalanced brackets, deep nesting. Each
// mutant is compiled in a child process under a time limit; a child that
// dies or stops making progress marks its mutant as a crash or a hang, and a
// new child goes on with the next mutant. Mutant k of a seed is always the
// same text, so every finding can be reproduced alone.
//
//   tool_c_fuzz [--headers] <install folder> <seed> <first> <count> <source>...
//       prints one line per finding and the figures; exit 1 when a mutant
//       crashed or hung
//   tool_c_fuzz [--headers] --write <seed> <index> <out file> <source>...
//       writes that mutant's text
//   tool_c_fuzz [--headers] --child <install folder> <seed> <first> <count> <source>...
//       (internal) compiles the mutants, printing "@k" before and
//       "=k C" (compiled) or "=k D" (rejected with a diagnostic) after each
// Without --headers every mutant begins with "#define QVNOH" and asks for no
// system header; with it the mutants are compiled as they stand, through a
// host's entry point (QV_cppCompile, a bare image: compiled, never run, as a
// mutant that compiles may loop or crash when run), against the headers and
// the snapshot of the install folder (which must hold "qv.ah" and
// "include\").
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <io.h>
#include <fcntl.h>
#include <string.h>
#include <string>
#include <vector>
#include "../common/c_program.cpp"
#include "tool_support.h"

namespace {

const DWORD MUTANT_TIME_LIMIT_MS = 20000;

bool with_headers;

struct Rng {
    unsigned long long s;
    explicit Rng(unsigned long long seed) : s(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
    unsigned next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (unsigned)(s >> 11);
    }
    int below(int n) { return n > 0 ? (int)(next() % (unsigned)n) : 0; }
};

std::string read_file(const char *path)
{
    std::string s;
    tool_read_file(path, &s);
    return s;
}

// A position at the start of a token-like run, so that deletions and
// duplications cut whole words and operators more often than not.
int token_start(const std::string &s, Rng &r)
{
    int p = r.below((int)s.size());
    while (p > 0 && (isalnum((unsigned char)s[p - 1]) || s[p - 1] == '_'))
        p--;
    return p;
}

int token_length(const std::string &s, int p)
{
    int q = p;
    while (q < (int)s.size() && (isalnum((unsigned char)s[q]) || s[q] == '_'))
        q++;
    return q > p ? q - p : 1;
}

void mutate_once(std::string &s, Rng &r)
{
    static const char punct[] = "{}()[];,.*&+-/%<>=!?:~^|\"'#\\ \n0123456789";
    static const char *const words[] = { "int", "struct", "union", "enum", "typedef", "static",
                                         "extern", "return", "if", "else", "for", "while", "do",
                                         "switch", "case", "default", "break", "goto", "sizeof",
                                         "const", "void", "char", "double", "unsigned", "long" };
    if (s.empty()) {
        s = "int";
        return;
    }
    int n = (int)s.size();
    switch (r.below(10)) {
    case 0: {   // flip one byte
        s[(size_t)r.below(n)] = (char)(r.below(4) == 0 ? r.below(256) : punct[r.below((int)sizeof punct - 1)]);
        break;
    }
    case 1: {   // delete a token
        int p = token_start(s, r);
        s.erase((size_t)p, (size_t)token_length(s, p));
        break;
    }
    case 2: {   // delete a span
        int p = r.below(n), len = 1 + r.below(40);
        s.erase((size_t)p, (size_t)len);
        break;
    }
    case 3: {   // duplicate a token or a span
        int p = token_start(s, r);
        int len = r.below(2) ? token_length(s, p) : 1 + r.below(60);
        std::string piece = s.substr((size_t)p, (size_t)len);
        s.insert((size_t)token_start(s, r), piece);
        break;
    }
    case 4:     // truncate
        s.resize((size_t)r.below(n));
        break;
    case 5: {   // an unbalanced bracket
        static const char brackets[] = "{}()[]";
        s.insert((size_t)r.below(n), 1, brackets[r.below(6)]);
        break;
    }
    case 6: {   // deep nesting of one bracket kind
        static const char *const opens[] = { "(", "{", "[", "((", "*", "-", "!" };
        std::string open = opens[r.below(7)];
        int depth = 50 + r.below(r.below(2) ? 300 : 20000);
        std::string run;
        for (int i = 0; i < depth; i++)
            run += open;
        s.insert((size_t)token_start(s, r), run);
        break;
    }
    case 7: {   // a keyword in a random place
        s.insert((size_t)token_start(s, r), std::string(" ") + words[r.below(25)] + " ");
        break;
    }
    case 8: {   // swap two tokens
        int a = token_start(s, r), b = token_start(s, r);
        if (a > b) {
            int t = a; a = b; b = t;
        }
        int la = token_length(s, a), lb = token_length(s, b);
        if (a + la <= b) {
            std::string ta = s.substr((size_t)a, (size_t)la), tb = s.substr((size_t)b, (size_t)lb);
            s.replace((size_t)b, (size_t)lb, ta);
            s.replace((size_t)a, (size_t)la, tb);
        }
        break;
    }
    default: {  // a large or odd number
        static const char *const numbers[] = { "2147483648", "0x7FFFFFFF", "-2147483648",
                                               "18446744073709551615", "1e400", "0.", "1e-400",
                                               "0xFFFFFFFFFFFFFFFFFF", "077777777777777777777",
                                               "'\\0'", "\"\\x\"", "1.5e", "0x" };
        int p = token_start(s, r);
        s.replace((size_t)p, (size_t)token_length(s, p), numbers[r.below(13)]);
        break;
    }
    }
}

// Without the headers only the programs that can declare the C run time
// themselves are worth mutating.
bool source_wanted(const std::string &text)
{
    return with_headers || text.find("#ifdef QVNOH") != std::string::npos ||
           text.compare(0, 13, "#define QVNOH") == 0;
}

std::string make_mutant(const std::vector<std::string> &sources, unsigned seed, int index)
{
    Rng r((unsigned long long)seed * 1000003ULL + (unsigned)index);
    std::string s = sources[(size_t)r.below((int)sources.size())];
    int rounds = 1 + r.below(3);
    for (int i = 0; i < rounds; i++)
        mutate_once(s, r);
    // The option line stays first, so that no system header is asked for.
    if (!with_headers && s.compare(0, 13, "#define QVNOH") != 0)
        s = "#define QVNOH\n" + s;
    return s;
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
              const std::vector<std::string> &sources)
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
        std::string text = make_mutant(sources, seed, k);
        bool ok;
        if (with_headers) {
            char *result = NULL;
            ok = QV_cppCompile(&result, text.data(), (int)text.size() | 0x40000000, "mutant.c") > 0;
            free(result);
        } else {
            CProgram program;
            ok = compile_c_program(text, "mutant.c", &program);
        }
        progress("=%d %c\n", k, ok ? 'C' : 'D');
    }
    return 0;
}

struct Figures {
    int compiled = 0, rejected = 0, crashes = 0, hangs = 0;
};

// Runs one child from mutant `first`; returns the next mutant to start
// with (past a crash or hang).
int run_batch(const std::string &self, const char *folder, unsigned seed, int first, int end,
              const std::vector<const char *> &paths, Figures *fig)
{
    std::string cmd = "\"" + self + "\"" + (with_headers ? " --headers" : "") + " --child \"" + folder + "\" " +
                      std::to_string(seed) + " " +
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
                printf("hang: mutant %d (seed %u)\n", current, seed);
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
                if (line.find(" C") != std::string::npos)
                    fig->compiled++;
                else
                    fig->rejected++;
                current = -1;
            } else if (line[0] == '!') {
                printf("crash: mutant %d (seed %u) %s\n", current, seed, line.c_str() + 1);
            }
        }
    }
    if (finished) {
        DWORD code = 0;
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        if (current >= 0) {
            // It died inside a mutant.
            printf("crash: mutant %d (seed %u) exit code %08lx\n", current, seed, (unsigned long)code);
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
    if (argc >= 2 && strcmp(argv[1], "--headers") == 0) {
        with_headers = true;
        argc--;
        argv++;
    }
    if (argc >= 6 && strcmp(argv[1], "--write") == 0) {
        std::vector<std::string> sources;
        for (int i = 5; i < argc; i++) {
            std::string text = read_file(argv[i]);
            if (source_wanted(text))
                sources.push_back(text);
        }
        std::string text = make_mutant(sources, (unsigned)strtoul(argv[2], NULL, 10), atoi(argv[3]));
        FILE *f = fopen(argv[4], "wb");
        if (!f)
            return 2;
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return 0;
    }
    bool child = argc >= 2 && strcmp(argv[1], "--child") == 0;
    int a = child ? 2 : 1;
    if (argc < a + 5) {
        fprintf(stderr, "usage: tool_c_fuzz [--headers] <install folder> <seed> <first> <count> <source>...\n");
        return 2;
    }
    const char *folder = argv[a];
    unsigned seed = (unsigned)strtoul(argv[a + 1], NULL, 10);
    int first = atoi(argv[a + 2]), count = atoi(argv[a + 3]);
    std::vector<std::string> sources;
    std::vector<const char *> paths;
    for (int i = a + 4; i < argc; i++) {
        std::string text = read_file(argv[i]);
        if (!source_wanted(text))
            continue;
        sources.push_back(text);
        paths.push_back(argv[i]);
    }
    if (child)
        return run_child(folder, seed, first, count, sources);
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    Figures fig;
    DWORD start = GetTickCount();
    int k = first, end = first + count;
    while (k < end)
        k = run_batch(self, folder, seed, k, end, paths, &fig);
    printf("mutants %d: compiled %d, rejected with a diagnostic %d, crashes %d, hangs %d (%.1f s)\n",
           count, fig.compiled, fig.rejected, fig.crashes, fig.hangs,
           (GetTickCount() - start) / 1000.0);
    return fig.crashes || fig.hangs ? 1 : 0;
}
