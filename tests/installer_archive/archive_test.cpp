// The installer archive as qvsetpack writes it, read back by a reader of
// this test that takes the record format literally: type byte, signed 16-bit
// name length, name, and for files a signed 32-bit data length, one gzip
// member with the fixed 10-byte header (inflated here with zlib and with the
// library's QV_uncompress, which the installer uses) and the FILETIME. A
// small folder goes through and comes back with its bytes, times and group
// order; names the installer must not meet are refused; and the build's
// build/qvsetup.exe is qxw.exe + installer image + an archive of exactly the
// files the build puts into the install folder.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>
#include <set>
#include "test_files.h"
#include "qvapi.h"
#include "runtime/image_format.h"

namespace {

// Registered while static objects are set up, so before any test runs. The variable exists just to
// make that call; googletest takes ownership of the environment and deletes it.
testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

// Compared byte for byte, so a member with a different time or flag byte is refused even though
// zlib could read it. There are no optional fields, so the deflate data starts at offset 10.
const unsigned char gzip_head[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};

// A folder record (type 0) uses just type and name; walk_archive starts from a value-initialized
// Record, so the other fields then stay 0 or empty.
struct Record {
    int type;
    std::string name;
    // 0 marks a placeholder, which has no member at all. A real file of 0 bytes still has a
    // member, so its value is above 0.
    int packed;                 // data length d
    std::string data;           // inflated member
    unsigned long long time;
};

// Reads four bytes, lowest first: 78 56 34 12 gives 0x12345678. The bytes are taken as unsigned so
// that values from 0x80 up do not spread their sign. The caller must make sure that at + 4 does
// not pass the end of s.
unsigned get_u32(const std::string &s, size_t at)
{
    const unsigned char *p = (const unsigned char *)s.data() + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned)p[3] << 24);
}

// Inflates one member that must fill exactly member: fixed header, raw
// deflate that ends 8 bytes before its end, CRC-32 and length of the
// trailer; the library's codec must give the same bytes.
bool inflate_member(const std::string &member, std::string *out, std::string *why)
{
    // 18 is the 10-byte header plus the 8-byte trailer; a shorter member would make the
    // subtraction for avail_in wrong. The comma return stores the message and then yields false, a
    // form used by the other checks too.
    if (member.size() < 18 || member.compare(0, 10, (const char *)gzip_head, 10) != 0)
        return *why = "member without the fixed gzip header", false;
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative window bits ask zlib for raw deflate with a 32 KB window. The gzip header was
    // checked above and is skipped by hand, so zlib must not look for one.
    inflateInit2(&z, -15);
    z.next_in = (Bytef *)member.data() + 10;
    // The count still includes the 8 trailer bytes. Inflate stops by itself at the end of the
    // deflate data and leaves them unread, which lets total_in show where that end is.
    z.avail_in = (uInt)member.size() - 10;
    out->clear();
    int rc;
    // Runs until the stream ends or an error comes. Input that is cut short ends the loop as well,
    // because inflate then reports Z_BUF_ERROR instead of Z_OK.
    do {
        char buf[65536];
        z.next_out = (Bytef *)buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out->append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    // Offset of the trailer within the member. For a member of 30 bytes the deflate data must take
    // exactly 12: 10 + 12 + 8 = 30.
    size_t used = 10 + z.total_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || used + 8 != member.size())
        return *why = "member whose deflate data does not end 8 bytes before its end", false;
    // The trailer holds the CRC-32 of the inflated bytes, then their length, both lowest byte
    // first.
    if (get_u32(member, used) != crc32(0, (const Bytef *)out->data(), (uInt)out->size()) ||
        get_u32(member, used + 4) != out->size())
        return *why = "member whose trailer does not match its data", false;
    // The second opinion from the library is asked for non-empty data only. The length is compared
    // before memcmp, so a short result is not read past its end, and lib starts as NULL so that
    // free is harmless if no buffer was set.
    if (!out->empty()) {
        char *lib = NULL;
        int n = QV_uncompress(&lib, member.data(), (int)member.size());
        bool same = n == (int)out->size() && memcmp(lib, out->data(), out->size()) == 0;
        free(lib);
        if (!same)
            return *why = "member that QV_uncompress reads otherwise", false;
    }
    return true;
}

// Walks bytes from start; true when the records end exactly at the end.
bool walk_archive(const std::string &bytes, size_t start, std::vector<Record> *records, std::string *why)
{
    // Throughout the loop at stays at or below bytes.size(), so the subtractions that give the
    // remaining length cannot wrap below zero.
    size_t at = start;
    while (at < bytes.size()) {
        Record r = Record();
        if (bytes.size() - at < 3)
            return *why = "record head cut at " + std::to_string(at), false;
        r.type = (unsigned char)bytes[at];
        // The length is signed: bytes FF FF give -1, not 65535, and the check on n below refuses
        // it.
        int n = (short)(unsigned short)((unsigned char)bytes[at + 1] | ((unsigned char)bytes[at + 2] << 8));
        // n < 0 is tested before n is cast to size_t, where a negative value would look huge. 259
        // is the longest name accepted.
        if (r.type > 1 || n < 0 || n >= 260 || bytes.size() - at - 3 < (size_t)n)
            return *why = "bad record head at " + std::to_string(at), false;
        r.name = bytes.substr(at + 3, n);
        at += 3 + n;
        if (r.type == 1) {
            if (bytes.size() - at < 4)
                return *why = "file record cut after " + r.name, false;
            r.packed = (int)get_u32(bytes, at);
            // The extra 8 bytes are the file time behind the data. With this one check both the
            // member and the time are known to be present.
            if (r.packed < 0 || bytes.size() - at - 4 < (size_t)r.packed + 8)
                return *why = "file record cut after " + r.name, false;
            // A placeholder skips inflation and keeps empty data. On failure the file name is
            // appended to the reason that inflate_member gave.
            if (r.packed > 0 && !inflate_member(bytes.substr(at + 4, r.packed), &r.data, why))
                return *why += " in " + r.name, false;
            at += 4 + r.packed;
            // The low half of the FILETIME comes first. The high half is widened before the shift,
            // which would otherwise push it out of 32 bits.
            r.time = get_u32(bytes, at) | (unsigned long long)get_u32(bytes, at + 4) << 32;
            at += 8;
        }
        // Reached only by a complete record, so after a failure the list holds just the records
        // read before the bad one.
        records->push_back(r);
    }
    return true;
}

// A path quoted for a command line; a final backslash is doubled so that it
// does not take the quote.
std::string arg(const std::string &path)
{
    return "\"" + path + (!path.empty() && path.back() == '\\' ? "\\" : "") + "\"";
}

// The packer lies one folder above the test program.
std::string packer()
{
    return program_folder() + "..\\qvsetpack.exe";
}

// Returns the packer's exit code and replaces *out with what it printed, so that a failing check
// can show the message.
DWORD run_packer(const std::string &args, std::string *out)
{
    DWORD code = 0;
    *out = run_program_piped("\"" + packer() + "\" " + args, &code);
    return code;
}

// Makes folder + name (subfolders too) holding bytes, with the given last
// write time; a wide name, so that names beyond ASCII can be made.
// Removes what make_file made (the test folder's own removal takes ANSI
// names only).
void unmake_file(const std::string &folder, const std::wstring &name)
{
    // Each char is widened as it stands, so the folder path itself must be plain ASCII; just the
    // name may go beyond it.
    std::wstring full(folder.begin(), folder.end());
    DeleteFileW((full + name).c_str());
    // Goes from the end of the name to its start, so inner folders go first: "samples\deep\x.c"
    // removes samples\deep, then samples. Windows refuses to remove a folder that still holds
    // something, and that result is ignored.
    for (size_t i = name.size(); i-- > 0;)
        if (name[i] == L'\\')
            RemoveDirectoryW((full + name.substr(0, i)).c_str());
}

// With time 0 the file keeps the time the system gives it. The ASSERT macros leave just this
// function: the test is marked as failed, but the caller runs on.
void make_file(const std::string &folder, const std::wstring &name, const std::string &bytes,
               unsigned long long time = 0)
{
    std::wstring full(folder.begin(), folder.end());
    // Creates the parent folders from the outside in. One that exists already makes the call fail,
    // which is ignored, so several files can share a subfolder.
    for (size_t i = 0; i < name.size(); i++)
        if (name[i] == L'\\')
            CreateDirectoryW((full + name.substr(0, i)).c_str(), NULL);
    full += name;
    HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot make a fixture file";
    DWORD done = 0;
    ASSERT_TRUE(bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, NULL));
    // Set after the data is written, because writing would change the last write time again.
    if (time) {
        FILETIME ft = {(DWORD)time, (DWORD)(time >> 32)};
        ASSERT_TRUE(SetFileTime(h, NULL, NULL, &ft));
    }
    CloseHandle(h);
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. Each third byte is
// a letter from a short cycle (a at 0, d at 3, g at 6, c at 9), which leaves the packer something
// to compress; the others take the top byte of v, since the low bits of such a generator repeat
// quickly.
std::string pseudo_random(size_t n)
{
    std::string s(n, '\0');
    unsigned v = 12345;
    for (size_t i = 0; i < n; i++) {
        v = v * 1103515245u + 12345u;
        s[i] = (char)(i % 3 ? v >> 24 : 'a' + i % 7);
    }
    return s;
}

// Turns the records into text with one line each, so that a single comparison checks kinds, names
// and order. The install folder has an empty name and shows as "folder " with its trailing space.
std::string names_of(const std::vector<Record> &records)
{
    std::string s;
    for (const Record &r : records)
        s += (r.type ? "file " : "folder ") + r.name + "\n";
    return s;
}

TEST(InstallerArchive, AFolderComesBackWithItsBytesTimesAndGroupOrder)
{
    TempFolder work("arcrt");
    std::string in = work.make("in\\");
    // File times count steps of 100 nanoseconds. Each fixture gets a time one second and one step
    // after the one before, so times that are swapped between files or rounded to whole seconds
    // are noticed.
    const unsigned long long t0 = 0x01D9A1B2C3D4E5F0ull;
    struct Fixture {
        const wchar_t *name;
        std::string bytes;
    } files[] = {
        {L"qvapi.lib", "lib"}, {L"qv.exe", pseudo_random(300000)}, {L"a.txt", "lower\r\n"}, {L"Z.txt", "upper"},
        {L"big.bin", std::string(1 << 20, 'q') + pseudo_random(70000)}, {L"src\\m.cpp", "int m;\n"},
        {L"src\\empty.h", ""}, {L"include\\h.h", "#pragma once\n"}, {L"samples\\s.c", "int main(){}\n"},
        // Written by the system at run time: left out.
        {L"www\\cache.exp", "x"}, {L"y.err", "e"}, {L"y.mem", "m"}, {L"y.var", "v"}, {L"j.err", "j"},
        {L"qv.ini", "[para]"}, {L"qv.ofn", "o"}, {L"hello.ok", "k"}, {L"src\\m.err", "e"},
        {L"samples\\y.mem", "m"},
    };
    for (size_t i = 0; i < sizeof files / sizeof files[0]; i++)
        make_file(in, files[i].name, files[i].bytes, t0 + i * 10000001ull);

    std::string out;
    ASSERT_EQ(run_packer("archive " + arg(in) + " " + arg(work.file("a.bin")), &out), 0u) << out;
    std::vector<Record> records;
    std::string why;
    ASSERT_TRUE(walk_archive(read_whole_file(work.file("a.bin")), 0, &records, &why)) << why;
    // The unnamed group comes twice: first with the main program files, at the end with the rest.
    // Files in samples belong to that last group and carry their folder in the name. www gets its
    // record although its one file was left out, and Z.txt stands before a.txt because capitals
    // sort first.
    EXPECT_EQ(names_of(records), "folder \nfile \\qv.exe\nfile \\qvapi.lib\n"
                                 "folder src\nfile src\\empty.h\nfile src\\m.cpp\n"
                                 "folder www\n"
                                 "folder include\nfile include\\h.h\n"
                                 "folder \nfile \\Z.txt\nfile \\a.txt\nfile \\big.bin\nfile samples\\s.c\n");
    for (const Record &r : records) {
        if (r.type == 0)
            continue;
        // Adds 1 to the start when the name begins with a backslash: "\qv.exe" becomes "qv.exe",
        // while "src\m.cpp" stays whole.
        std::wstring rel(r.name.begin() + (r.name[0] == '\\'), r.name.end());
        size_t i = 0, count = sizeof files / sizeof files[0];
        while (i < count && rel != files[i].name)
            i++;
        SCOPED_TRACE(r.name);
        // i equals count when no fixture has this name; the test must stop here, as files[i] would
        // lie past the array.
        ASSERT_LT(i, count);
        EXPECT_EQ(r.data, files[i].bytes);
        EXPECT_EQ(r.time, t0 + i * 10000001ull);
        EXPECT_GT(r.packed, 0) << "an empty file still gets its member; a length of 0 marks a placeholder";
    }
}

TEST(InstallerArchive, AnEmptyFolderGivesTheInstallFolderRecordAlone)
{
    // Files the system writes at run time do not count.
    TempFolder work("arcempty");
    std::string in = work.make("in\\");
    std::string out;
    // The files are made at the end of a pass, so the first pass packs an empty folder and the
    // second one that holds nothing but run-time files.
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass ? "run-time files only" : "empty");
        ASSERT_EQ(run_packer("archive " + arg(in) + " " + arg(work.file("a.bin")), &out), 0u) << out;
        // One folder record with an empty name: a zero type byte and a zero 16-bit length.
        EXPECT_EQ(read_whole_file(work.file("a.bin")), std::string(3, '\0'));
        make_file(in, L"y.err", "e");
        make_file(in, L"hello.ok", "k");
        make_file(in, L"qv.ini", "[para]");
    }
}

// A list line (list mode) or files to make (the folder walked); refused ones
// fail the run with a message naming the fault and write no archive.
struct NameCase {
    const char *label;
    const wchar_t *file;      // made in the folder; NULL: none
    const char *list;         // NULL: the folder is walked
    const char *message;      // part of the message; NULL: accepted
};

const std::string long_name(size_t n)
{
    return std::string(n, 'n');
}

TEST(InstallerArchive, NamesTheInstallerCannotTakeAreRefused)
{
    // The number in each variable is the full length, with the dot and backslash counted: ".sub\"
    // is 5 characters, 5 + 254 = 259 and 5 + 255 = 260. Below, ".\" adds 2 to 257 and "sub\" adds
    // 4 to 256.
    const std::string at259 = ".sub\\" + long_name(254), at260 = ".sub\\" + long_name(255);
    const std::string root259 = ".\\" + long_name(257), file260 = "sub\\" + long_name(256);
    // The cases keep pointers into the strings above, which must therefore live as long as the
    // table. In "listed twice" the two names differ in case alone, and they count as the same
    // file, as they do for Windows.
    const NameCase cases[] = {
        {"two subfolders deep", L"samples\\deep\\x.c", NULL, "deeper than one subfolder"},
        {"accented name", L"\u00e9t\u00e9.txt", NULL, "is not plain ASCII"},
        {"Chinese name in a subfolder", L"docs\\\u4e2d.txt", NULL, "is not plain ASCII"},
        {"subfolder read as a placeholder", L".git\\config", NULL, "begins with '.'"},
        {"two dots inside a name", L"a..b.txt", NULL, "holds \"..\""},
        {"listed two deep", NULL, "a\\b\\c.txt", "deeper than one subfolder"},
        {"listed through ..", NULL, "sub\\..\\a.txt", "deeper than one subfolder"},
        {"listed parent", NULL, "..\\a.txt", "leaves the folder"},
        {"listed with a drive", NULL, "C:\\a.txt", "a character a file name cannot have"},
        {"listed with a leading backslash", NULL, "\\a.txt", "is not a file name"},
        {"listed beyond ASCII", NULL, "caf\xe9.txt", "is not plain ASCII"},
        {"listed twice", L"a.txt", "a.txt\r\nA.TXT", "is given twice"},
        {"file name of 260 bytes", NULL, file260.c_str(), "260 bytes or longer"},
        {"placeholder of 260 bytes", NULL, at260.c_str(), "260 bytes or longer"},
        {"placeholder of 259 bytes", NULL, at259.c_str(), NULL},
        {"root placeholder of 259 bytes", NULL, root259.c_str(), NULL},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so an a.bin found after a refusal cannot be left over from
        // an accepted case.
        TempFolder work("arcname");
        std::string in = work.make("in\\");
        if (c.file)
            make_file(in, c.file, "data");
        std::string args = "archive " + arg(in) + " " + arg(work.file("a.bin"));
        if (c.list) {
            write_whole_file(work.file("list.txt"), std::string(c.list) + "\n");
            args += " " + arg(work.file("list.txt"));
        }
        std::string out;
        DWORD code = run_packer(args, &out);
        // Done before the checks, since a failing ASSERT leaves the test at once and would skip
        // it.
        if (c.file)
            unmake_file(in, c.file);
        if (!c.message) {
            ASSERT_EQ(code, 0u) << out;
            std::vector<Record> records;
            std::string why;
            ASSERT_TRUE(walk_archive(read_whole_file(work.file("a.bin")), 0, &records, &why)) << why;
            // The listed name must come back unchanged, dot included, as the third and last
            // record, with no data.
            ASSERT_EQ(records.size(), 3u) << names_of(records);
            EXPECT_EQ(records[2].name, c.list);
            EXPECT_EQ(records[2].packed, 0);
            continue;
        }
        EXPECT_EQ(code, 1u);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(file_exists(work.file("a.bin")));
    }
}

std::string stub_path()
{
    return std::string(QV_TEST_DIST_DIR) + "..\\stubs\\qxw.exe";
}

std::string installer_program_path()
{
    return std::string(QV_TEST_DIST_DIR) + "..\\installer\\qvset.exe";
}

// Judged by the installer's source, not by its program, so a build that has the source but
// produced no program is not quietly skipped.
bool installer_is_built()
{
    return file_exists(std::string(QV_TEST_SOURCE_DIR) + "data\\src\\qvset.cpp");
}

TEST(InstallerArchive, OnlyTheStubWithAnImageOfTheFilesLengthIsTakenAsTheInstallerProgram)
{
    if (!installer_is_built())
        GTEST_SKIP() << "no data\\src\\qvset.cpp, no installer program";
    const std::string program = read_whole_file(installer_program_path());
    // Makes sure that the stub and the whole image header are there, so the fixed offsets used
    // below lie inside the file.
    ASSERT_GT(program.size(), (size_t)QXW_EXE_LEN + QV_EXE_HEADLEN);
    const size_t length_at = QXW_EXE_LEN + offsetof(QVEXE, length);
    struct Variant {
        const char *label;
        std::string bytes;
        bool taken;
    } variants[] = {
        {"as built", program, true},
        {"its icon area changed", program, true},
        {"stub alone", program.substr(0, QXW_EXE_LEN), false},
        {"magic changed", program, false},
        {"length one more", program, false},
        {"a byte behind the image", program + "x", false},
        {"a stub byte changed", program, false},
    };
    // These edits address the table by index, so its order must not change without them. Flipping
    // one bit guarantees a byte that differs from the built one.
    variants[1].bytes[QXW_ICON_POS + 100] ^= 1;
    variants[3].bytes[QXW_EXE_LEN + 5] ^= 1;
    // Raises the lowest byte of the length field. Even where 255 wraps to 0, the field no longer
    // matches the file's length.
    variants[4].bytes[length_at] += 1;
    // This offset has to lie in the stub but outside the icon area, where a change is accepted.
    variants[6].bytes[1000] ^= 1;
    TempFolder work("arcprog");
    std::string in = work.make("in\\");
    std::string list;
    for (const char *f : {"qv.exe", "qvs.exe", "qvc.exe", "qvapi.dll", "qvapi.lib"}) {
        make_file(in, std::wstring(f, f + strlen(f)), f);
        list += std::string(f) + "\n";
    }
    write_whole_file(work.file("list.txt"), list);
    // The two accepted variants come first, so the first refused one finds their setup.exe and
    // must remove it.
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.label);
        // A refused program also removes the installer file of the run before.
        write_whole_file(work.file("qvset.exe"), v.bytes);
        std::string out;
        DWORD code = run_packer("installer " + arg(stub_path()) + " " + arg(work.file("qvset.exe")) + " " +
                                    arg(in) + " " + arg(work.file("list.txt")) + " " +
                                    arg(work.file("setup.exe")),
                                &out);
        EXPECT_EQ(code, v.taken ? 0u : 1u) << out;
        std::string setup = read_whole_file(work.file("setup.exe"));
        if (!v.taken) {
            EXPECT_FALSE(file_exists(work.file("setup.exe")));
            continue;
        }
        // The program has to be copied unchanged, a changed icon included; the archive then begins
        // right at its end.
        ASSERT_EQ(setup.compare(0, v.bytes.size(), v.bytes), 0);
        std::vector<Record> records;
        std::string why;
        EXPECT_TRUE(walk_archive(setup, v.bytes.size(), &records, &why)) << why;
        // One record for the install folder and one for each of the five listed files.
        EXPECT_EQ(records.size(), 6u) << names_of(records);
    }
}

// The names of the build's list file as archive names.
std::vector<std::string> listed_names()
{
    std::vector<std::string> names;
    for (std::string line : text_lines(read_whole_file(std::string(QV_TEST_DIST_DIR) + "..\\installer\\dist_files.txt"))) {
        if (line.empty())
            continue;
        for (char &c : line)
            if (c == '/')
                c = '\\';
        // Must follow the change of slashes, or "src/qvset.cpp" would count as a root file.
        // "qv.exe" becomes "\qv.exe", "src/qvset.cpp" becomes "src\qvset.cpp", and a placeholder
        // keeps its leading dot.
        bool rooted = line.find('\\') == std::string::npos;
        names.push_back(line[0] == '.' ? line : rooted ? "\\" + line : line);
    }
    return names;
}

// Every file below folder as relative names.
void files_below(const std::string &folder, const std::string &rel, std::vector<std::string> *out)
{
    // rel is empty or ends with a backslash, and so does folder, because the parts are simply
    // joined. A folder that cannot be listed adds no names.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + rel + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string n = fd.cFileName;
        // Following these two entries would make the recursion go round in the same folders.
        if (n == "." || n == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            files_below(folder, rel + n + "\\", out);
        else
            out->push_back(rel + n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

TEST(InstallerArchive, TheBuildsInstallerFileCarriesTheInstallFolder)
{
    if (!installer_is_built())
        GTEST_SKIP() << "no data\\src\\qvset.cpp, no installer file";
    const std::string setup = read_whole_file(std::string(QV_TEST_DIST_DIR) + "..\\qvsetup.exe");
    const std::string program = read_whole_file(installer_program_path());
    const std::string stub = read_whole_file(stub_path());
    ASSERT_EQ(stub.size(), (size_t)QXW_EXE_LEN);
    ASSERT_GT(program.size(), (size_t)QXW_EXE_LEN + QV_EXE_HEADLEN);
    // The icon area may differ from the plain stub, so the stub is compared in two pieces, before
    // and behind it.
    const size_t icon_end = QXW_ICON_POS + QV_ICON_AREA_LEN;
    EXPECT_EQ(setup.compare(0, QXW_ICON_POS, stub, 0, QXW_ICON_POS), 0);
    EXPECT_EQ(setup.compare(icon_end, QXW_EXE_LEN - icon_end, stub, icon_end, QXW_EXE_LEN - icon_end), 0);
    EXPECT_EQ(setup.compare(QXW_EXE_LEN, QV_EXE_HEADSTR_LEN, QV_EXE_HEADSTR), 0);
    // The length field in the image header counts from the start of the file, stub included, so it
    // is also the offset of the archive.
    const size_t start = get_u32(setup, QXW_EXE_LEN + offsetof(QVEXE, length));
    ASSERT_EQ(start, program.size()) << "the archive starts where the image header says";
    ASSERT_EQ(setup.compare(0, start, program), 0);

    std::vector<Record> records;
    std::string why;
    ASSERT_TRUE(walk_archive(setup, start, &records, &why)) << why;
    // The range of six records taken next would otherwise run past the end of the vector.
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(names_of(std::vector<Record>(records.begin(), records.begin() + 6)),
              "folder \nfile \\qv.exe\nfile \\qvs.exe\nfile \\qvc.exe\nfile \\qvapi.dll\nfile \\qvapi.lib\n");

    // Groups: "", src, www (empty), include, "" again; each file in its group.
    std::string folders, misplaced;
    std::string group;
    for (const Record &r : records) {
        if (r.type == 0) {
            folders += "[" + r.name + "]";
            group = r.name;
            continue;
        }
        // A placeholder is sorted by the folder behind its dot. "\qv.exe" gives an empty sub and
        // fits the unnamed groups, as does "samples\s.c"; "src\m.cpp" fits just the src group.
        std::string plain = r.name[0] == '.' ? r.name.substr(1) : r.name;
        std::string sub = plain.substr(0, plain.find('\\'));
        bool fits = group.empty() ? sub != "src" && sub != "www" && sub != "include" : sub == group;
        if (!fits)
            misplaced += r.name + " in [" + group + "]\n";
    }
    EXPECT_EQ(folders, "[][src][www][include][]");
    EXPECT_EQ(misplaced, "");

    // Exactly the listed names, once each, with the install folder's bytes;
    // placeholders are empty.
    std::vector<std::string> listed = listed_names();
    // A multiset keeps repeated names, so a file archived twice makes the comparison fail, which a
    // plain set would hide.
    std::multiset<std::string> archived;
    for (const Record &r : records)
        if (r.type == 1)
            archived.insert(r.name);
    EXPECT_EQ(archived, std::multiset<std::string>(listed.begin(), listed.end()));
    for (const Record &r : records) {
        if (r.type == 0)
            continue;
        SCOPED_TRACE(r.name);
        if (r.name[0] == '.') {
            EXPECT_EQ(r.packed, 0);
            continue;
        }
        std::string rel = r.name[0] == '\\' ? r.name.substr(1) : r.name;
        EXPECT_EQ(r.data, read_whole_file(std::string(QV_TEST_DIST_DIR) + rel));
        EXPECT_NE(r.time, 0ull);
    }

    // The list is the build's own: every file of data/ and the installer's source.
    std::vector<std::string> data_files;
    files_below(std::string(QV_TEST_SOURCE_DIR) + "data\\", "", &data_files);
    std::string missing;
    // Root files get the leading backslash they have in the archive. Missing names are collected
    // first, so one failure shows them all.
    for (const std::string &f : data_files)
        if (!archived.count(f.find('\\') == std::string::npos ? "\\" + f : f))
            missing += f + "\n";
    EXPECT_EQ(missing, "");
    EXPECT_EQ(archived.count("src\\qvset.cpp"), 1u);
}

} // namespace
