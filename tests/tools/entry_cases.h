// The cases of the entry-point fuzz: what one QV_cppRun of the fuzz host is
// given. A known-good source (a seed as it is, sometimes under harmless
// option lines) runs from a file, from a buffer, or from a file twice (the
// second time from the module cache) and must print what its ".out" says.
// A mutant (the generic mutations plus broken includes, header names,
// option lines, unterminated constructs, a mutated system header included
// as a local one) is compiled and run with its own main renamed, so that a
// mutant that compiles runs a main that returns at once: the fuzz looks for
// faults of the compiler and the entry points, not of the mutated programs.
// A missing case names a file that is not there. Case k of a seed is always
// the same.
#pragma once
#include <string>
#include <vector>
#include "fuzz_mutation.h"

namespace fuzz {

enum EntryKind { ENTRY_GOOD, ENTRY_MUTANT, ENTRY_MISSING };
enum EntryMode { RUN_FILE, RUN_BUFFER, RUN_FILE_TWICE };

struct EntrySeed {
    std::string text;       // with the system headers included
    std::string expected;   // what the gcc build printed, line ends "\n"
    bool hasExpected;
};

struct EntryCase {
    int kind;
    int mode;
    int seedIndex;
    std::string text;       // the source (good and mutant cases)
    std::string header;     // text of the local header "h<k>.h" it includes, or empty
    std::string name;       // the name asked for (missing cases); "%F" stands for the case folder
    bool nullName;          // a missing case that passes no name at all
};

// The system headers of the install folder.
static const char *const entry_header_names[] = {
    "assert.h", "conio.h", "crtdefs.h", "ctype.h", "direct.h", "dos.h", "errno.h", "fcntl.h",
    "float.h", "io.h", "limits.h", "locale.h", "locking.h", "malloc.h", "math.h", "mbctype.h",
    "mbstring.h", "memory.h", "process.h", "qva.h", "qvapi.h", "search.h", "setjmp.h", "share.h",
    "signal.h", "stat.h", "stdarg.h", "stdbool.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h",
    "string.h", "time.h", "timeb.h", "types.h", "utime.h", "wchar.h", "wctype.h",
};
const int ENTRY_HEADER_COUNT = (int)(sizeof entry_header_names / sizeof entry_header_names[0]);

// Headers the fuzz host writes into the case folder once: one that includes
// itself without a guard and two that include each other.
static const char *const entry_fixed_headers[][2] = {
    { "loop.h", "#include \"loop.h\"\nint loop_level;\n" },
    { "mutual_a.h", "#include \"mutual_b.h\"\ntypedef int mutual_a;\n" },
    { "mutual_b.h", "#include \"mutual_a.h\"\ntypedef int mutual_b;\n" },
};

// A source of the compiler's tests declares the library functions itself
// under "#define QVNOH"; here it gets the system headers instead.
inline std::string entry_seed_text(const std::string &raw)
{
    static const char noh[] = "#define QVNOH";
    std::string s = raw;
    if (s.compare(0, sizeof noh - 1, noh) == 0) {
        size_t eol = s.find('\n');
        s.replace(0, eol == std::string::npos ? s.size() : eol + 1,
                  "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n");
    }
    return s;
}

inline std::string entry_pick(Rng &r, const char *const *list, int n)
{
    return list[r.below(n)];
}
#define ENTRY_PICK(r, list) entry_pick(r, list, (int)(sizeof list / sizeof list[0]))

// Where a line starts: 0 or just after a line feed.
inline size_t entry_line_start(const std::string &s, Rng &r)
{
    if (s.empty())
        return 0;
    size_t p = s.rfind('\n', (size_t)r.below((int)s.size()));
    return p == std::string::npos ? 0 : p + 1;
}

// What follows "#include" on a broken include line.
inline std::string entry_broken_include(Rng &r)
{
    static const char *const forms[] = {
        "<stdio.h", "\"stdio.h", "<nosuch.h>", "\"nosuch.h\"", "<>", "\"\"", "", "stdio.h",
        "<../qv.cmp>", "<..\\qvapi.dll>", "<..\\include>", "<.>", "<stdio.h> trailing words",
        "<STDIO.H>", "\"loop.h\"", "\"mutual_a.h\"", "<*.h>", "<stdio.h>\n#include <stdio.h>",
        "\"NUL\"", "INCLUDE_MACRO", "< stdio.h >", "<ctype.h><math.h>", "<stdio.h>\\",
        "<..\\..\\..\\..\\..\\..\\..\\..\\x.h>", "<sys/stat.h>", "<\\stdio.h>",
    };
    int n = (int)(sizeof forms / sizeof forms[0]);
    int pick = r.below(n + 2);
    if (pick == n)
        return "<" + std::string((size_t)(200 + r.below(400)), 'h') + ".h>";
    if (pick == n + 1)
        return std::string("<std") + '\0' + "io.h>";
    return forms[pick];
}

inline void entry_mutate_once(std::string &s, Rng &r, int k, bool *wantsHeader)
{
    static const char *const unterminated[] = {
        "/*", "\"unterminated", "'x", "#if 1\n", "#ifdef QV_FUZZ\n", "#else\n", "#endif\n", "#elif\n",
        "{", "printf(", "printf(\"%d\\n\",", "\\", "#define M(a, b) a b\nM(1,", "#define", "#include",
        "#pragma lib(\"", "#pragma lib(\"leaf.dll\")\nextern \"C\" {", "#pragma", "__asm {",
        "#line 4294967296\n", "#error fuzz\n", "#undef printf\n", "#define printf(x)\n",
        "#define FILE int\n", "#define NULL\n", "#define size_t double\n", "struct {", "enum { A = ",
        "typedef", "L\"", "0x", "#if\n", "#if (\n", "#define __stdcall\n", "extern \"C\" {",
        "#pragma lib(\"nosuch.dll\")\nextern \"C\" { int nosuch_function(int); }\n",
    };
    switch (r.below(6)) {
    case 0: {   // break an include line, or add a broken one
        size_t p = s.find("#include");
        if (p == std::string::npos || r.below(4) == 0) {
            s.insert(entry_line_start(s, r), "#include " + entry_broken_include(r) + "\n");
        } else {
            for (int skip = r.below(3); skip > 0; skip--) {
                size_t q = s.find("#include", p + 1);
                if (q == std::string::npos)
                    break;
                p = q;
            }
            size_t eol = s.find('\n', p);
            s.replace(p + 8, (eol == std::string::npos ? s.size() : eol) - (p + 8),
                      " " + entry_broken_include(r));
        }
        break;
    }
    case 1:     // one more system header, anywhere between lines
        s.insert(entry_line_start(s, r),
                 std::string("#include <") + entry_header_names[r.below(ENTRY_HEADER_COUNT)] + ">\n");
        break;
    case 2: {   // an unterminated or disturbing construct
        std::string piece = ENTRY_PICK(r, unterminated);
        if (r.below(3) == 0)
            s += piece;
        else
            s.insert(entry_line_start(s, r), piece + "\n");
        break;
    }
    case 3:     // the mutated local header
        s.insert(entry_line_start(s, r), "#include \"h" + std::to_string(k) + ".h\"\n");
        *wantsHeader = true;
        break;
    default:
        mutate_once(s, r);
        break;
    }
}

// Option lines for the head of a mutant: good, bad and odd values.
inline std::string entry_option_lines(Rng &r)
{
    static const char *const options[] = {
        "#define QVNOH", "#define QVORG", "#define QVORG -1", "#define QVORG 0x400000",
        "#define QVBIT 13", "#define QVBIT 16", "#define QVBIT", "#define QVLEV 9", "#define QVLEV 2",
        "#define QVSTACK 0", "#define QVSTACK 8", "#define QVSTACK 99999999999", "#define QVSELF",
        "#define QVTEST", "#define QVEXP", "#define QVZIP", "#define QVICON \"a.ico\" \"b.ico\"",
        "#define QVICON \"", "#define QVNV", "#define QVNR", "#define QVEXT", "#define QVFUN 0",
        "#define QVOLD 7", "#define QVMEM 3", "#define QVLINE", "#define QVPATH", "#define QVNOH junk",
        "#define QVVM", "#define QVHTM", "#define QVICON", "#define QVSTACK -5", "#define QVFUN",
    };
    std::string lines;
    for (int n = 1 + r.below(3); n > 0; n--) {
        if (r.below(20) == 0)
            lines += "#define QVICON \"" + std::string((size_t)(200 + r.below(200)), 'i') + ".ico\"\n";
        else
            lines += ENTRY_PICK(r, options) + "\n";
    }
    return lines;
}

// Option lines that change neither the output nor the result of a program.
inline std::string entry_harmless_options(Rng &r)
{
    static const char *const options[] = {
        "#define QVNV", "#define QVNR", "#define QVSTACK 4", "#define QVLEV 1", "#define QVEXT",
    };
    std::string lines;
    for (int n = 1 + r.below(2); n > 0; n--)
        lines += ENTRY_PICK(r, options) + "\n";
    return lines;
}

inline std::string entry_missing_name(Rng &r, int k, bool *nullName)
{
    std::string id = std::to_string(k);
    *nullName = false;
    switch (r.below(13)) {
    case 0: *nullName = true; return "";
    case 1: return "";
    case 2: return "www";
    case 3: return "%F";
    case 4: return "%Fnodir\\gone" + id + ".c";
    case 5: return "gone" + id + ".js";
    case 6: return "gone" + id + ".exe";
    case 7: return "%F" + std::string((size_t)(250 + r.below(300)), 'a') + ".c";
    case 8: return "%Fa*?" + id + ".c";
    case 9: return "%Fgone" + id + ".c\\";
    case 10: return "gone" + id + ".c";
    case 11: return "%F..\\gone" + id + ".cpp";
    default: return "%Fgone" + id + ".c";
    }
}

// The mutated copy of a system header that a mutant includes as "h<k>.h".
inline std::string entry_local_header(const std::vector<std::string> &headers, Rng &r)
{
    if (headers.empty())
        return "int local_header;\n";
    std::string h = headers[(size_t)r.below((int)headers.size())];
    for (int n = 1 + r.below(2); n > 0; n--) {
        if (r.below(3) == 0) {
            bool unused = false;
            entry_mutate_once(h, r, -1, &unused);
        } else {
            mutate_once(h, r);
        }
    }
    return h;
}

inline EntryCase make_entry_case(const std::vector<EntrySeed> &seeds, const std::vector<std::string> &headers,
                                 unsigned seed, int k)
{
    Rng r(((unsigned long long)seed * 1000003ULL + (unsigned)k) ^ 0x5DEECE66DULL);
    EntryCase c;
    c.nullName = false;
    c.seedIndex = r.below((int)seeds.size());
    int roll = r.below(100);
    if (roll < 15) {
        c.kind = ENTRY_GOOD;
        c.mode = r.below(3);
        c.text = seeds[(size_t)c.seedIndex].text;
        if (r.below(3) == 0)
            c.text = entry_harmless_options(r) + c.text;
        return c;
    }
    if (roll < 20) {
        c.kind = ENTRY_MISSING;
        c.mode = RUN_FILE;
        c.name = entry_missing_name(r, k, &c.nullName);
        return c;
    }
    c.kind = ENTRY_MUTANT;
    c.mode = r.below(2) ? RUN_FILE : RUN_BUFFER;
    std::string s = seeds[(size_t)c.seedIndex].text;
    bool wantsHeader = false;
    for (int n = 1 + r.below(3); n > 0; n--) {
        if (r.below(3) == 0)
            mutate_once(s, r);
        else
            entry_mutate_once(s, r, k, &wantsHeader);
    }
    std::string head = r.below(3) == 0 ? entry_option_lines(r) : std::string();
    c.text = head + "#define main qv_fuzz_main\n" + s + "\n#undef main\nint main(void) { return 0; }\n";
    if (wantsHeader) {
        // The header is found next to the source file.
        c.header = entry_local_header(headers, r);
        c.mode = RUN_FILE;
    }
    return c;
}

}  // namespace fuzz
