// Build tool (runs on the build machine): turns a linked launcher stub into
// the stub the exe maker copies, exactly <length> bytes long with the data of
// its three icon resources at file offset <icon pos>, back to back, in the
// <icon area> bytes that the exe maker copies and rewrites.
//
//   fit_stub <linked stub> <output> <length> <icon pos> <icon area>
//
// The stub is linked without resources and stripped. The tool appends one
// section ".rsrc" behind its last section that runs to the end of the file:
// the resource directory at its start (RT_ICON 1 to 3 and RT_GROUP_ICON 1,
// language neutral), zeros up to the icon offset, the icon images (48, 32, 16
// pixels), then the icon group. Then it checks the result as a reader would
// find it: the file length, the icon data where the directory points, and
// that the stub imports nothing but system DLLs and msvcrt.dll (never the
// library it loads). Any mismatch fails the build.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <string>
#include "launcher/default_icons.h"

#define RT_ICON_ID          3
#define RT_GROUP_ICON_ID    14
#define SECTION_HEAD_LEN    40
#define DIRECTORY_LEN       256     // the tree below, see write_directory
#define GROUP_LEN           (6 + 14 * ICON_IMAGE_COUNT)
#define RSRC_FLAGS          0x40000040u     // initialised data, readable

static unsigned get16(const std::string &f, size_t at)
{
    return (unsigned char)f[at] | (unsigned char)f[at + 1] << 8;
}

static unsigned get32(const std::string &f, size_t at)
{
    return get16(f, at) | get16(f, at + 2) << 16;
}

static void put16(std::string &f, size_t at, unsigned v)
{
    f[at] = (char)v;
    f[at + 1] = (char)(v >> 8);
}

static void put32(std::string &f, size_t at, unsigned v)
{
    put16(f, at, v & 0xFFFF);
    put16(f, at + 2, v >> 16);
}

static unsigned align_up(unsigned v, unsigned a)
{
    return (v + a - 1) / a * a;
}

static int fail(const char *what)
{
    fprintf(stderr, "fit_stub: %s\n", what);
    return 1;
}

// Positions of the PE headers of a file.
struct PeLayout {
    size_t coff;        // COFF file header
    size_t opt;         // optional header (PE32)
    size_t sections;    // section table
    unsigned count;     // sections
};

static bool read_layout(const std::string &f, PeLayout *pe)
{
    if (f.size() < 0x40 || f[0] != 'M' || f[1] != 'Z')
        return false;
    size_t sig = get32(f, 0x3C);
    if (sig + 24 + 224 > f.size() || f.compare(sig, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    pe->coff = sig + 4;
    pe->opt = pe->coff + 20;
    pe->count = get16(f, pe->coff + 2);
    pe->sections = pe->opt + get16(f, pe->coff + 16);
    return get16(f, pe->opt) == 0x10B && pe->sections + (size_t)pe->count * SECTION_HEAD_LEN <= f.size();
}

// File offset of an RVA, or 0 when no section holds it.
static size_t file_offset(const std::string &f, const PeLayout &pe, unsigned rva)
{
    for (unsigned i = 0; i < pe.count; i++) {
        size_t s = pe.sections + (size_t)i * SECTION_HEAD_LEN;
        unsigned va = get32(f, s + 12), raw = get32(f, s + 16), pos = get32(f, s + 20);
        if (rva >= va && rva < va + raw)
            return pos + (rva - va);
    }
    return 0;
}

// The resource tree at base: root -> two types -> names -> one language each
// -> data entries, which point at the icon images (iconRva on, back to back)
// and at the group.
static void write_directory(std::string &f, size_t base, unsigned iconRva, unsigned groupRva,
                            const int *iconLens)
{
    // Directory nodes: 16-byte head (named and id entry counts at 12 and 14)
    // and 8-byte entries {id, offset}; bit 31 of an offset marks a node.
    const unsigned root = 0, types[2] = { 32, 72 }, langs = 96, data = 192;
    put16(f, base + root + 14, 2);
    put32(f, base + root + 16, RT_ICON_ID);
    put32(f, base + root + 20, 0x80000000u | types[0]);
    put32(f, base + root + 24, RT_GROUP_ICON_ID);
    put32(f, base + root + 28, 0x80000000u | types[1]);
    put16(f, base + types[0] + 14, ICON_IMAGE_COUNT);
    for (unsigned i = 0; i < ICON_IMAGE_COUNT; i++) {
        put32(f, base + types[0] + 16 + 8 * i, i + 1);
        put32(f, base + types[0] + 20 + 8 * i, 0x80000000u | (langs + 24 * i));
    }
    put16(f, base + types[1] + 14, 1);
    put32(f, base + types[1] + 16, 1);
    put32(f, base + types[1] + 20, 0x80000000u | (langs + 24 * ICON_IMAGE_COUNT));
    unsigned at = iconRva;
    for (unsigned i = 0; i <= ICON_IMAGE_COUNT; i++) {
        size_t lang = base + langs + 24 * i, entry = base + data + 16 * i;
        put16(f, lang + 14, 1);
        put32(f, lang + 16, 0);     // language neutral
        put32(f, lang + 20, data + 16 * i);
        bool group = i == ICON_IMAGE_COUNT;
        put32(f, entry, group ? groupRva : at);
        put32(f, entry + 4, group ? GROUP_LEN : (unsigned)iconLens[i]);
        if (!group)
            at += (unsigned)iconLens[i];
    }
}

// The RVA and length of resource type/id (language: the first entry), false
// when the tree does not hold it.
static bool find_resource(const std::string &f, const PeLayout &pe, unsigned type, unsigned id, unsigned *rva,
                          unsigned *len)
{
    unsigned dirRva = get32(f, pe.opt + 96 + 2 * 8);
    size_t base = file_offset(f, pe, dirRva);
    if (!base)
        return false;
    size_t node = base;
    const unsigned keys[2] = { type, id };
    for (int level = 0; level < 3; level++) {
        if (node + 16 > f.size())
            return false;
        unsigned n = get16(f, node + 12) + get16(f, node + 14);
        size_t next = 0;
        for (unsigned e = 0; e < n && node + 24 + 8 * e <= f.size(); e++) {
            unsigned key = get32(f, node + 16 + 8 * e), off = get32(f, node + 20 + 8 * e);
            if (level == 2 || key == keys[level]) {
                next = base + (off & 0x7FFFFFFFu);
                break;
            }
        }
        if (!next)
            return false;
        node = next;
    }
    if (node + 8 > f.size())
        return false;
    *rva = get32(f, node);
    *len = get32(f, node + 4);
    return true;
}

// Checks the fitted stub; the reason of the first mismatch, or NULL.
static const char *check_fitted(const std::string &f, unsigned length, unsigned iconPos, unsigned iconArea)
{
    PeLayout pe;
    if (f.size() != length)
        return "the stub does not have its length";
    if (!read_layout(f, &pe))
        return "the stub is no 32-bit PE file";
    unsigned expected = iconPos, total = 0;
    for (unsigned i = 1; i <= ICON_IMAGE_COUNT; i++) {
        unsigned rva, len;
        if (!find_resource(f, pe, RT_ICON_ID, i, &rva, &len))
            return "an icon resource is missing";
        if (file_offset(f, pe, rva) != expected)
            return "the icon data does not lie at the icon offset";
        expected += len;
        total += len;
    }
    unsigned rva, len;
    if (!find_resource(f, pe, RT_GROUP_ICON_ID, 1, &rva, &len) || len != GROUP_LEN)
        return "the icon group is missing";
    if (total != iconArea)
        return "the icon images do not fill the icon area";
    // Imports: the DLL names of the import descriptors (20 bytes each, name
    // RVA at 12, ended by a zero descriptor).
    static const char *const allowed[] = { "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll" };
    size_t imp = file_offset(f, pe, get32(f, pe.opt + 96 + 1 * 8));
    if (!imp)
        return "the stub has no import table";
    for (; imp + 20 <= f.size() && get32(f, imp + 12) != 0; imp += 20) {
        size_t name = file_offset(f, pe, get32(f, imp + 12));
        if (!name)
            return "an import names no DLL";
        const char *dll = f.c_str() + name;
        bool ok = false;
        for (const char *a : allowed)
            ok = ok || strcasecmp(dll, a) == 0;
        if (!ok) {
            fprintf(stderr, "fit_stub: import of %s\n", dll);
            return "the stub imports a DLL other than kernel32, user32, gdi32 and msvcrt";
        }
    }
    return NULL;
}

// PE checksum: 16-bit one's-complement sum of the file without the checksum
// field, plus the file length.
static unsigned pe_checksum(const std::string &f, size_t field)
{
    unsigned long long sum = 0;
    for (size_t i = 0; i + 1 < f.size(); i += 2) {
        if (i == field || i == field + 2)
            continue;
        sum += get16(f, i);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return (unsigned)sum + (unsigned)f.size();
}

int main(int argc, char **argv)
{
    if (argc != 6)
        return fail("usage: fit_stub <linked stub> <output> <length> <icon pos> <icon area>");
    unsigned length = (unsigned)strtoul(argv[3], NULL, 10);
    unsigned iconPos = (unsigned)strtoul(argv[4], NULL, 10);
    unsigned iconArea = (unsigned)strtoul(argv[5], NULL, 10);

    std::string f;
    FILE *in = fopen(argv[1], "rb");
    if (!in)
        return fail("cannot open the linked stub");
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
        f.append(chunk, got);
    fclose(in);

    PeLayout pe;
    if (!read_layout(f, &pe))
        return fail("the linked stub is no 32-bit PE file");
    if (get32(f, pe.opt + 96 + 2 * 8) != 0)
        return fail("the linked stub already has resources");
    if (get32(f, pe.coff + 8) != 0)
        return fail("the linked stub is not stripped");
    unsigned sectionAlign = get32(f, pe.opt + 32), fileAlign = get32(f, pe.opt + 36);
    unsigned headers = get32(f, pe.opt + 60);
    unsigned endVa = 0, endFile = 0, firstRaw = 0xFFFFFFFFu;
    for (unsigned i = 0; i < pe.count; i++) {
        size_t s = pe.sections + (size_t)i * SECTION_HEAD_LEN;
        unsigned vsize = get32(f, s + 8), va = get32(f, s + 12), raw = get32(f, s + 16), pos = get32(f, s + 20);
        if (va + vsize > endVa)
            endVa = va + vsize;
        if (raw && pos + raw > endFile)
            endFile = pos + raw;
        if (raw && pos < firstRaw)
            firstRaw = pos;
    }
    if (endFile != f.size())
        return fail("the linked stub has bytes behind its sections");
    size_t head = pe.sections + (size_t)pe.count * SECTION_HEAD_LEN;
    if (head + SECTION_HEAD_LEN > headers || head + SECTION_HEAD_LEN > firstRaw)
        return fail("no room for one more section header");
    for (size_t i = head; i < head + SECTION_HEAD_LEN; i++)
        if (f[i] != 0)
            return fail("the room behind the section table is in use");

    int iconLens[ICON_IMAGE_COUNT];
    unsigned total = 0;
    for (int i = 0; i < ICON_IMAGE_COUNT; i++) {
        iconLens[i] = icon_image_len(icon_image_width(i));
        total += (unsigned)iconLens[i];
    }
    if (total != iconArea)
        return fail("the icon images do not fill the icon area");
    unsigned pos = align_up(endFile, fileAlign);
    if (pos + DIRECTORY_LEN > iconPos)
        return fail("the stub's code and data reach past the icon offset");
    if (iconPos + total + GROUP_LEN > length || (length - pos) % fileAlign != 0)
        return fail("the icons and their group do not fit before the stub's end");

    unsigned raw = length - pos, va = align_up(endVa, sectionAlign);
    f.resize(length, 0);
    unsigned iconRva = va + (iconPos - pos), groupRva = iconRva + total;
    write_directory(f, pos, iconRva, groupRva, iconLens);
    size_t at = iconPos;
    for (int i = 0; i < ICON_IMAGE_COUNT; i++) {
        draw_icon_image(i, (unsigned char *)&f[at]);
        at += (size_t)iconLens[i];
    }
    // The group: {0, 1 (icons), count} and per image {width, height, colours
    // 0, 0, planes 1, bits 32, bytes, id}.
    put16(f, at + 2, 1);
    put16(f, at + 4, ICON_IMAGE_COUNT);
    for (int i = 0; i < ICON_IMAGE_COUNT; i++) {
        size_t e = at + 6 + 14 * (size_t)i;
        f[e] = (char)icon_image_width(i);
        f[e + 1] = (char)icon_image_width(i);
        put16(f, e + 4, 1);
        put16(f, e + 6, 32);
        put32(f, e + 8, (unsigned)iconLens[i]);
        put16(f, e + 12, (unsigned)i + 1);
    }

    memcpy(&f[head], ".rsrc\0\0\0", 8);
    put32(f, head + 8, raw);
    put32(f, head + 12, va);
    put32(f, head + 16, raw);
    put32(f, head + 20, pos);
    put32(f, head + 36, RSRC_FLAGS);
    put16(f, pe.coff + 2, pe.count + 1);
    put32(f, pe.opt + 8, get32(f, pe.opt + 8) + raw);      // size of initialised data
    put32(f, pe.opt + 56, align_up(va + raw, sectionAlign));
    put32(f, pe.opt + 96 + 2 * 8, va);
    put32(f, pe.opt + 96 + 2 * 8 + 4, raw);
    put32(f, pe.opt + 64, pe_checksum(f, pe.opt + 64));

    const char *wrong = check_fitted(f, length, iconPos, iconArea);
    if (wrong)
        return fail(wrong);
    std::string tmp = std::string(argv[2]) + ".tmp";
    FILE *out = fopen(tmp.c_str(), "wb");
    if (!out)
        return fail("cannot create the output");
    bool written = fwrite(f.data(), 1, f.size(), out) == f.size();
    written = fclose(out) == 0 && written;
    if (!written || chmod(tmp.c_str(), 0755) != 0 || rename(tmp.c_str(), argv[2]) != 0) {
        remove(tmp.c_str());
        return fail("cannot write the output");
    }
    return 0;
}
