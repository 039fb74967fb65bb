// Install folder, compilation and pre-code rendering for preprocessor tests.
#include "pp_fixture.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "test_files.h"

// Gives each preprocessor test a folder and a compilation, and turns pre-code bytes into text that
// can be compared. The path is SetUp, then open (called by the test or by its first run), then
// run, which sends one source through precompile_text into pre and prints it with render_precode.
// Later runs in a test reuse the same compilation and buffer, so macros and diagnostics carry
// over. token_position walks the same bytes with the stream services to learn file and line
// instead of text.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

void PpTest::SetUp()
{
    CompileTest::SetUp();
    make_folder("include");
    make_folder("src");
}

void PpTest::TearDown()
{
    // A test that never calls run leaves pre null, which free accepts.
    free(pre);
    CompileTest::TearDown();
}

void PpTest::open(const std::string &options)
{
    begin_compile(options);
}

std::string PpTest::run(const std::string &text)
{
    // The name table pointer is null until a compilation is open, so a test that called open with
    // its own options keeps them.
    if (!edt->qv_hashptr)
        open();
    // The text is kept in a member, so the address given to precompile_text stays valid after run
    // returns.
    source_ = text;
    edt->lineNo = 1;
    // The call takes the old buffer and hands back the current one, so a pointer into pre must not
    // be kept across another run.
    pre = precompile_text(edt, &source_, pre, &preCount, &preCapacity);
    return render_precode(edt, (const unsigned char *)pre, preCount);
}

int PpTest::count(int errNo) const
{
    std::string key = message_key(errNo);
    // The number is the word after the label of a message's header line.
    std::string e = errors();
    int n = 0;
    size_t start = 0;
    while (start < e.size()) {
        size_t end = e.find('\n', start);
        if (end == std::string::npos)
            end = e.size();
        std::string line = e.substr(start, end - start);
        size_t h = line.find("):");
        if (h != std::string::npos) {
            size_t blank = line.find(' ', h);
            if (blank != std::string::npos && line.compare(blank + 1, key.size(), key) == 0)
                n++;
        }
        start = end + 1;
    }
    return n;
}

void PpTest::write(const std::string &name, const std::string &bytes) const
{
    write_whole_file(folder + name, bytes);
}

void PpTest::make_folder(const std::string &name) const
{
    CreateDirectoryA((folder + name).c_str(), NULL);
}

// Nothing is added at the start of the text or after a line break, so rendered lines never begin
// with a blank.
static void sep(std::string &s)
{
    if (!s.empty() && s.back() != '\n')
        s += ' ';
}

std::string render_precode(QVPP *edt, const unsigned char *b, int n)
{
    std::string s;
    char buf[128];
    int i = 0;
    while (i < n) {
        unsigned char c = b[i];
        if (c == QV_HEAD_OA) {
            s += '\n';
            i++;
            continue;
        }
        if (c <= QV_HEAD_SPACE) {
            i++;
            continue;
        }
        sep(s);
        // The size includes the head byte: a name token is 5 bytes, one for the head and four for
        // its position in the name table. Operand offsets below count from op, one byte further
        // on.
        int size = precode_token_size(b + i);
        const unsigned char *op = b + i + 1;
        switch (c) {
        case QV_HEAD_BYTE_INCLUDE:
            snprintf(buf, sizeof buf, "[inc %d %d]", precode_i32(op), precode_i32(op + 4));
            s += buf;
            break;
        case QV_HEAD_BYTE_ORG:
            snprintf(buf, sizeof buf, "[org %d %d]", op[0], precode_i32(op + 1));
            s += buf;
            break;
        case QV_HEAD_BYTE_LINE:
            snprintf(buf, sizeof buf, "[line %d %d", precode_i32(op), precode_i32(op + 4));
            s += buf;
            // The length counts the ending zero, so "x.c" is stored with length 4; without a name
            // there is no text to read.
            if (precode_i32(op + 4) > 0)
                s += std::string(" ") + (const char *)(op + 8);
            s += "]";
            break;
        case QV_HEAD_BYTE_VARIABLE: {
            int hp = precode_i32(op);
            s.append(QV_hashGetNamestrA(edt->qv_hashptr, hp), QV_hashGetNamelen(edt->qv_hashptr, hp));
            break;
        }
        case QV_HEAD_BYTE_STRING:
        case QV_HEAD_BYTE_WSTRING: {
            // The token holds only an offset into preStr_ptr. The byte length stands there, and
            // the text starts PRESTR_HEAD bytes later.
            int off = precode_i32(op);
            int len = precode_i32(edt->preStr_ptr + off);
            const unsigned char *t = edt->preStr_ptr + off + PRESTR_HEAD;
            if (c == QV_HEAD_BYTE_WSTRING) {
                s += "L\"";
                // Wide text is read two bytes at a time, low byte first, so 0x41 0x00 prints as A.
                // The bound k + 1 < len keeps an odd last byte from being read as half a pair.
                for (int k = 0; k + 1 < len; k += 2) {
                    unsigned u = t[k] | (t[k + 1] << 8);
                    if (u >= 32 && u < 127)
                        s += (char)u;
                    else {
                        snprintf(buf, sizeof buf, "\\u%04x", u);
                        s += buf;
                    }
                }
            } else {
                s += "\"";
                for (int k = 0; k < len; k++) {
                    if (t[k] >= 32 && t[k] < 127)
                        s += (char)t[k];
                    else {
                        snprintf(buf, sizeof buf, "\\x%02x", t[k]);
                        s += buf;
                    }
                }
            }
            s += "\"";
            break;
        }
        case QV_HEAD_BYTE_CHAR: snprintf(buf, sizeof buf, "c%u", op[0]); s += buf; break;
        case QV_HEAD_BYTE_USHORT: snprintf(buf, sizeof buf, "w%u", op[0] | (op[1] << 8)); s += buf; break;
        case QV_HEAD_BYTE_INT: snprintf(buf, sizeof buf, "i%d", precode_i32(op)); s += buf; break;
        case QV_HEAD_BYTE_UINT: snprintf(buf, sizeof buf, "u%u", (unsigned)precode_i32(op)); s += buf; break;
        case QV_HEAD_BYTE_FLOAT: {
            float f;
            // Operands follow a one-byte head and may be unaligned, so the value is copied out
            // instead of read through a cast pointer.
            memcpy(&f, op, 4);
            snprintf(buf, sizeof buf, "f%g", (double)f);
            s += buf;
            break;
        }
        case QV_HEAD_BYTE_DOUBLE: {
            double d;
            memcpy(&d, op, 8);
            snprintf(buf, sizeof buf, "d%g", d);
            s += buf;
            break;
        }
        case QV_HEAD_BYTE_INT64:
        case QV_HEAD_BYTE_UINT64: {
            long long v;
            memcpy(&v, op, 8);
            snprintf(buf, sizeof buf, c == QV_HEAD_BYTE_INT64 ? "I%lld" : "U%llu", v);
            s += buf;
            break;
        }
        case QV_HEAD_BYTE_MACNAME: snprintf(buf, sizeof buf, "@%d", op[0]); s += buf; break;
        case QV_HEAD_BYTE_DEF_ARG: snprintf(buf, sizeof buf, "$%d", op[0]); s += buf; break;
        case QV_HEAD_BYTE_SHARP: s += "#"; break;
        case QV_HEAD_BYTE_CONNECT: s += "##"; break;
        default: s += (char)c; break;
        }
        i += size;
    }
    while (!s.empty() && (s.back() == ' '))
        s.pop_back();
    return s;
}

int token_position(QVPP *edt, const unsigned char *b, int n, const char *name, int *file, int *line)
{
    // The walk applies marks and line breaks to edt, so line and file are saved here and put back
    // at the end. When the name is absent, *file and *line keep the caller's values.
    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    edt->lineNo = 1;
    int i = 0, found = 0;
    unsigned char uu = 0;
    while ((i = QV_compile_sget_nextchar(edt, (unsigned char *)b, i, n, &uu)) < n) {
        if (uu == QV_HEAD_BYTE_VARIABLE) {
            int hp = precode_i32(b + i + 1);
            // Comparing lengths first keeps a search for "q" from matching a longer name that
            // begins with it.
            if (QV_hashGetNamelen(edt->qv_hashptr, hp) == (int)strlen(name) &&
                memcmp(QV_hashGetNamestrA(edt->qv_hashptr, hp), name, strlen(name)) == 0) {
                *file = edt->qv_headCurrentNo;
                *line = edt->lineNo;
                found = 1;
                break;
            }
        }
        i += precode_token_size(b + i);
    }
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    return found;
}
