// Build tool: writes the installer archive of an install folder and the
// installer file (installer program + archive). A Windows program, run under
// Wine by the build.
//
//   qvsetpack check <qxw.exe> <qvset.exe>
//   qvsetpack installer <qxw.exe> <qvset.exe> <install folder> <list file> <output>
//   qvsetpack archive <folder> <output> [<list file>]
//
// check: qvset.exe must be qxw.exe (its icon area aside) followed by an image
// whose header at the stub's end gives the whole file's length: that length
// is where the installer looks for its archive.
// installer: check, then qvset.exe with the archive of the files the list
// names appended. The list has one name per line relative to the folder
// ("qv.exe", "src\qvc.cpp", "samples\hello.c"); a line that begins with '.'
// is a placeholder, written as given (".\y.err" is the root's y.err): a file
// the system writes at run time, which Uninstall deletes and Install skips.
// archive: the archive alone, of the list's files or, without a list, of
// every file in the folder and its subfolders. Either way the files the
// system writes at run time are left out (www\ contents, y.err, y.mem, y.var,
// j.err, qv.ini, qv.ofn, *.ok, *.err).
//
// Archive: records back to back, integers little-endian.
//   folder: u8 0, i16 n, name[n]
//   file:   u8 1, i16 n, name[n], i32 d, d bytes of one gzip member, u64 FILETIME
//           (last write time); a placeholder has d = 0 and time 0.
// Groups: folder "" with qv.exe, qvs.exe, qvc.exe, qvapi.dll, qvapi.lib;
// folder "src" with its files; folder "www" (none); folder "include" with its
// files; folder "" again with every other file (root files "\name" first,
// then "sub\name" of the other subfolders). Each group is in byte order of
// its names, its placeholders last; a folder record of src, www or include
// is written when that folder exists, the second "" when it has records.
// Names are plain ASCII, below 260 bytes, at most one subfolder deep; any
// other name fails the run, and nothing is written.
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <algorithm>
#include <zlib.h>
#include "runtime/image_format.h"

#define NAME_LIMIT 260

// The header every member begins with: deflate, no flags, no time, XFL 0,
// operating system 11.
static const unsigned char gzip_head[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};

// The launchers and the library, first in the archive, in this order.
static const char *const first_files[5] = {"qv.exe", "qvs.exe", "qvc.exe", "qvapi.dll", "qvapi.lib"};

// Groups in archive order.
enum { GROUP_FIRST, GROUP_SRC, GROUP_WWW, GROUP_INCLUDE, GROUP_REST, GROUP_COUNT };
static const char *const group_folder[GROUP_COUNT] = {"", "src", "www", "include", ""};

struct Entry {
    std::string name;    // as stored: "\file", "sub\file", placeholders ".\file", ".sub\file"
    std::string path;    // file to read; empty for a placeholder
    int group;
    int order;           // place within the group (first files; placeholders last)
};

__attribute__((format(printf, 1, 2))) static bool fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "qvsetpack: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    return false;
}

static bool read_file(const std::string &path, std::string *data)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return fail("cannot read %s", path.c_str());
    data->clear();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok ? true : fail("cannot read %s", path.c_str());
}

static void put16(std::string &out, int v)
{
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}

static void put32(std::string &out, unsigned v)
{
    for (int i = 0; i < 4; i++)
        out += (char)((v >> (8 * i)) & 0xFF);
}

static unsigned get32(const std::string &s, size_t at)
{
    const unsigned char *p = (const unsigned char *)s.data() + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((unsigned)p[3] << 24);
}

// One gzip member of data: the fixed header, raw deflate, CRC-32, length.
static bool gzip_member(const std::string &data, const std::string &path, std::string *member)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail("cannot compress %s", path.c_str());
    uLong bound = deflateBound(&z, (uLong)data.size());
    member->assign((const char *)gzip_head, sizeof gzip_head);
    member->resize(sizeof gzip_head + bound);
    z.next_in = (Bytef *)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = (Bytef *)&(*member)[sizeof gzip_head];
    z.avail_out = (uInt)bound;
    int rc = deflate(&z, Z_FINISH);
    size_t packed = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return fail("cannot compress %s", path.c_str());
    member->resize(sizeof gzip_head + packed);
    put32(*member, (unsigned)crc32(crc32(0, Z_NULL, 0), (const Bytef *)data.data(), (uInt)data.size()));
    put32(*member, (unsigned)data.size());
    return true;
}

// A name relative to the folder, '\' between its parts: refused unless it
// is plain ASCII and a file of the folder or of a subfolder directly below
// it; extra is what the stored name has in front (a placeholder's '.').
// Sets *sub to the subfolder ("" for the folder itself).
static bool check_relative(const std::string &rel, size_t extra, std::string *sub)
{
    const char *bad = NULL;
    for (unsigned char c : rel)
        if (c < 0x20 || c > 0x7E)
            bad = "is not plain ASCII";
    if (!bad && rel.find_first_of("/:*?\"<>|") != std::string::npos)
        bad = "holds a character a file name cannot have";
    size_t cut = rel.find('\\');
    std::string file = cut == std::string::npos ? rel : rel.substr(cut + 1);
    *sub = cut == std::string::npos ? "" : rel.substr(0, cut);
    if (!bad && file.find('\\') != std::string::npos)
        bad = "lies deeper than one subfolder";
    if (!bad && (file.empty() || file == "." || file == ".." || (cut != std::string::npos && sub->empty())))
        bad = "is not a file name";
    if (!bad && (*sub == "." || *sub == ".."))
        bad = "leaves the folder";
    // The installer refuses ".." anywhere in a name, not only as a part.
    if (!bad && rel.find("..") != std::string::npos)
        bad = "holds \"..\"";
    if (!bad && !sub->empty() && (*sub)[0] == '.')
        bad = "names a subfolder that begins with '.', which reads as a placeholder";
    size_t stored = extra + (sub->empty() ? rel.size() + 1 : rel.size());
    if (!bad && stored >= NAME_LIMIT)
        bad = "is 260 bytes or longer";
    return bad ? fail("the name \"%s\" %s", rel.c_str(), bad) : true;
}

static int group_of(const std::string &sub, const std::string &file, int *order)
{
    *order = 5;
    if (sub.empty()) {
        for (int i = 0; i < 5; i++)
            if (_stricmp(file.c_str(), first_files[i]) == 0) {
                *order = i;
                return GROUP_FIRST;
            }
        return GROUP_REST;
    }
    for (int g = GROUP_SRC; g <= GROUP_INCLUDE; g++)
        if (_stricmp(sub.c_str(), group_folder[g]) == 0)
            return g;
    return GROUP_REST;
}

// Files the system writes at run time: never archived.
static bool written_at_run_time(const std::string &sub, const std::string &file)
{
    static const char *const names[] = {"y.err", "y.mem", "y.var", "j.err", "qv.ini", "qv.ofn"};
    if (_stricmp(sub.c_str(), "www") == 0)
        return true;
    for (const char *n : names)
        if (_stricmp(file.c_str(), n) == 0)
            return true;
    size_t dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    return _stricmp(ext.c_str(), ".ok") == 0 || _stricmp(ext.c_str(), ".err") == 0;
}

static bool add_file(std::vector<Entry> *entries, const std::string &folder, const std::string &rel)
{
    std::string sub;
    if (!check_relative(rel, 0, &sub))
        return false;
    std::string file = sub.empty() ? rel : rel.substr(sub.size() + 1);
    if (written_at_run_time(sub, file))
        return true;
    Entry e;
    e.name = sub.empty() ? "\\" + rel : rel;
    e.path = folder + rel;
    e.group = group_of(sub, file, &e.order);
    entries->push_back(e);
    return true;
}

// A placeholder line: '.' and the stored name ("\file" or "sub\file").
static bool add_placeholder(std::vector<Entry> *entries, const std::string &line)
{
    std::string rest = line.substr(1);
    std::string rel = !rest.empty() && rest[0] == '\\' ? rest.substr(1) : rest;
    std::string sub;
    if (rel.empty() || !check_relative(rel, 1, &sub))
        return rel.empty() ? fail("the placeholder \"%s\" names no file", line.c_str()) : false;
    Entry e;
    e.name = "." + (sub.empty() ? "\\" + rel : rel);
    int order;
    e.group = group_of(sub, sub.empty() ? rel : rel.substr(sub.size() + 1), &order);
    if (e.group == GROUP_FIRST)
        e.group = GROUP_REST;
    e.order = 6;
    entries->push_back(e);
    return true;
}

static bool is_folder(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The entries of a folder (wide names, so that a name the ANSI code page
// cannot show is seen as it is); false when the folder cannot be listed.
static bool list_folder(const std::string &folder, std::vector<std::wstring> *files, std::vector<std::wstring> *dirs)
{
    wchar_t wide[32768];
    if (!MultiByteToWideChar(CP_ACP, 0, (folder + "*").c_str(), -1, wide, 32768))
        return fail("cannot list %s", folder.c_str());
    std::wstring pattern = wide;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? true : fail("cannot list %s", folder.c_str());
    do {
        std::wstring n = fd.cFileName;
        if (n == L"." || n == L"..")
            continue;
        (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? dirs : files)->push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return true;
}

// A wide name as the relative name; a character beyond ASCII becomes 0x80,
// which check_relative refuses.
static std::string narrow(const std::wstring &w)
{
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? (char)c : (char)0x80;
    return s;
}

static bool walk_folder(std::vector<Entry> *entries, const std::string &folder)
{
    std::vector<std::wstring> files, dirs;
    if (!list_folder(folder, &files, &dirs))
        return false;
    for (const std::wstring &f : files)
        if (!add_file(entries, folder, narrow(f)))
            return false;
    for (const std::wstring &d : dirs) {
        std::string sub = narrow(d);
        if (_stricmp(sub.c_str(), "www") == 0)
            continue;
        std::vector<std::wstring> inner, deeper;
        if (!list_folder(folder + sub + "\\", &inner, &deeper))
            return false;
        if (!deeper.empty())
            return fail("the name \"%s\" %s", (sub + "\\" + narrow(deeper[0])).c_str(),
                        "is a folder deeper than one subfolder");
        for (const std::wstring &f : inner)
            if (!add_file(entries, folder, sub + "\\" + narrow(f)))
                return false;
    }
    return true;
}

static bool read_list(std::vector<Entry> *entries, const std::string &folder, const std::string &listFile)
{
    std::string text;
    if (!read_file(listFile, &text))
        return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::replace(line.begin(), line.end(), '/', '\\');
        if (line[0] == '.') {
            if (!add_placeholder(entries, line))
                return false;
            continue;
        }
        if (!add_file(entries, folder, line))
            return false;
        DWORD a = GetFileAttributesA((folder + line).c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
            return fail("%s names %s, which is not a file", listFile.c_str(), (folder + line).c_str());
    }
    return true;
}

static bool entry_before(const Entry &a, const Entry &b)
{
    if (a.group != b.group)
        return a.group < b.group;
    if (a.order != b.order)
        return a.order < b.order;
    bool aSub = a.name[0] != '\\', bSub = b.name[0] != '\\';
    if (aSub != bSub)
        return !aSub;
    return a.name < b.name;
}

static void put_record_head(std::string &out, int type, const std::string &name)
{
    out += (char)type;
    put16(out, (int)name.size());
    out += name;
}

static bool write_file_record(std::string &out, const Entry &e)
{
    put_record_head(out, 1, e.name);
    if (e.path.empty()) {
        put32(out, 0);
        put32(out, 0);
        put32(out, 0);
        return true;
    }
    std::string data, member;
    WIN32_FILE_ATTRIBUTE_DATA attr;
    if (!read_file(e.path, &data) || !GetFileAttributesExA(e.path.c_str(), GetFileExInfoStandard, &attr))
        return fail("cannot read %s", e.path.c_str());
    if (data.size() > 0x7FFFFFF0u || !gzip_member(data, e.path, &member) || member.size() > 0x7FFFFFFFu)
        return fail("%s is too large for the archive", e.path.c_str());
    put32(out, (unsigned)member.size());
    out += member;
    put32(out, attr.ftLastWriteTime.dwLowDateTime);
    put32(out, attr.ftLastWriteTime.dwHighDateTime);
    return true;
}

// The archive of folder: the list's files, or every file when list is NULL;
// an installer's list must name the five first files.
static bool make_archive(const std::string &folder, const char *listFile, bool installer, std::string *out)
{
    std::vector<Entry> entries;
    if (!(listFile ? read_list(&entries, folder, listFile) : walk_folder(&entries, folder)))
        return false;
    std::vector<std::string> names;
    for (const Entry &e : entries) {
        names.push_back(e.name);
        CharLowerA(&names.back()[0]);
    }
    std::sort(names.begin(), names.end());
    for (size_t i = 1; i < names.size(); i++)
        if (names[i] == names[i - 1])
            return fail("the name \"%s\" is given twice", names[i].c_str());
    std::sort(entries.begin(), entries.end(), entry_before);
    if (installer)
        for (int i = 0; i < 5; i++)
            if (std::none_of(entries.begin(), entries.end(), [i](const Entry &e) { return e.order == i; }))
                return fail("%s lacks %s", listFile, first_files[i]);
    size_t next = 0;
    for (int g = 0; g < GROUP_COUNT; g++) {
        size_t end = next;
        while (end < entries.size() && entries[end].group == g)
            end++;
        bool open = g == GROUP_FIRST || (g == GROUP_REST ? end > next : is_folder(folder + group_folder[g]));
        if (open)
            put_record_head(*out, 0, group_folder[g]);
        for (; next < end; next++)
            if (!write_file_record(*out, entries[next]))
                return false;
    }
    return true;
}

// qvset.exe must be qxw.exe (icon area aside) and an image whose header
// length is the file's length.
static bool check_installer_program(const char *stubFile, const char *programFile, std::string *program)
{
    std::string stub;
    if (!read_file(stubFile, &stub) || !read_file(programFile, program))
        return false;
    if (stub.size() != QXW_EXE_LEN)
        return fail("%s is not the self-contained stub: its size is not 409,600 bytes", stubFile);
    const size_t iconEnd = QXW_ICON_POS + QV_ICON_AREA_LEN;
    if (program->size() < QXW_EXE_LEN + QV_EXE_HEADLEN || program->compare(0, QXW_ICON_POS, stub, 0, QXW_ICON_POS) != 0 ||
        program->compare(iconEnd, QXW_EXE_LEN - iconEnd, stub, iconEnd, QXW_EXE_LEN - iconEnd) != 0)
        return fail("%s does not begin with %s", programFile, stubFile);
    if (program->compare(QXW_EXE_LEN, QV_EXE_HEADSTR_LEN, QV_EXE_HEADSTR) != 0)
        return fail("%s has no image header at 409,600", programFile);
    unsigned length = get32(*program, QXW_EXE_LEN + offsetof(QVEXE, length));
    if (length != program->size())
        return fail("%s: the image header gives the length %u, the file has %u bytes", programFile, length,
                    (unsigned)program->size());
    return true;
}

static bool write_output(const char *outFile, const std::string &head, const std::string &archive)
{
    FILE *f = fopen(outFile, "wb");
    bool ok = f && fwrite(head.data(), 1, head.size(), f) == head.size() &&
              fwrite(archive.data(), 1, archive.size(), f) == archive.size();
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok) {
        DeleteFileA(outFile);
        return fail("cannot write %s", outFile);
    }
    return true;
}

static std::string folder_arg(const char *arg)
{
    std::string folder = arg;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

int main(int argc, char **argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    std::string program, archive;
    // A failed run leaves no output, not even an older one.
    if ((mode == "installer" && argc == 7) || (mode == "archive" && (argc == 4 || argc == 5)))
        DeleteFileA(argv[mode == "installer" ? 6 : 3]);
    if (mode == "check" && argc == 4)
        return check_installer_program(argv[2], argv[3], &program) ? 0 : 1;
    if (mode == "installer" && argc == 7)
        return check_installer_program(argv[2], argv[3], &program) &&
                       make_archive(folder_arg(argv[4]), argv[5], true, &archive) && write_output(argv[6], program, archive)
                   ? 0
                   : 1;
    if (mode == "archive" && (argc == 4 || argc == 5))
        return make_archive(folder_arg(argv[2]), argc == 5 ? argv[4] : NULL, false, &archive) &&
                       write_output(argv[3], "", archive)
                   ? 0
                   : 1;
    fprintf(stderr, "usage: qvsetpack check <qxw.exe> <qvset.exe>\n"
                    "       qvsetpack installer <qxw.exe> <qvset.exe> <install folder> <list file> <output>\n"
                    "       qvsetpack archive <folder> <output> [<list file>]\n");
    return 2;
}
