// The library's export table against the native-function rows that name
// "qvapi.dll": every such row that a compiled program binds by name must be
// an export of the built qvapi.dll. The export names are read from the DLL
// file's export directory, without loading it.
#include "module_fixture.h"
#include <string.h>
#include <set>
#include "runtime/native_binding.h"

namespace {

// Names of the PE file's export directory; empty when the file is no DLL.
std::set<std::string> export_names(const std::string &file)
{
    std::set<std::string> names;
    std::string img = read_whole_file(file);
    const unsigned char *b = (const unsigned char *)img.data();
    size_t n = img.size();
    auto u32 = [&](size_t at) -> DWORD { return at + 4 <= n ? *(const DWORD *)(b + at) : 0; };
    auto u16 = [&](size_t at) -> WORD { return at + 2 <= n ? *(const WORD *)(b + at) : 0; };
    DWORD pe = u32(0x3C);
    if (n < 0x40 || u32(pe) != IMAGE_NT_SIGNATURE)
        return names;
    size_t opt = pe + 4 + sizeof(IMAGE_FILE_HEADER);
    WORD sections = u16(pe + 4 + 2), optSize = u16(pe + 4 + 16);
    DWORD exportRva = u32(opt + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory));
    size_t sec = opt + optSize;
    // A virtual address turned into a file offset through the section table.
    auto file_offset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < sections; i++) {
            size_t s = sec + i * sizeof(IMAGE_SECTION_HEADER);
            DWORD va = u32(s + 12), size = u32(s + 16), raw = u32(s + 20);
            if (rva >= va && rva < va + size)
                return raw + (rva - va);
        }
        return n;
    };
    size_t dir = file_offset(exportRva);
    DWORD count = u32(dir + 24);
    size_t nameTable = file_offset(u32(dir + 32));
    for (DWORD i = 0; i < count; i++) {
        size_t at = file_offset(u32(nameTable + 4 * i));
        if (at >= n)
            break;
        names.insert(std::string((const char *)b + at, strnlen((const char *)b + at, n - at)));
    }
    return names;
}

// Rows 0 to 130 that compiled code reaches only through the table: stdcall,
// not exported, their address preset by the library.
const int table_only_rows[] = {
    0,   1,   2,   3,   8,   71,  72,  73,  77,  78,  91,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 122, 123, 124, 127, 130,
};

class ExportTable : public ModuleTest {};

TEST_F(ExportTable, EveryRowOfTheLibraryNamesAnExport)
{
    std::set<std::string> exports = export_names(std::string(QV_TEST_DIST_DIR) + "qvapi.dll");
    ASSERT_FALSE(exports.empty()) << "no export table in qvapi.dll";
    // The start state: rows bound by name hold no address yet.
    native_table_reset();
    std::set<int> table_only(std::begin(table_only_rows), std::end(table_only_rows));
    std::string missing;
    for (int row = 0; row <= 130; row++) {
        const FUN_DATA &f = native_fun_table[row];
        if (f.dllno != 1)
            continue;
        if (table_only.count(row)) {
            EXPECT_NE(f.func, nullptr) << "row " << row << " " << f.str << " is bound by name but not exported";
            continue;
        }
        if (!exports.count(f.str))
            missing += " " + std::to_string(row) + " " + f.str + ";";
    }
    ASSERT_TRUE(load_function_table());
    for (int i = 0; i < table.fun_count; i++) {
        const FUN_DATA &f = table.funs[i];
        if (strcmp(table.dlls[f.dllno].str, "qvapi.dll") == 0 && !exports.count(f.str))
            missing += " " + std::to_string(928 + i) + " " + f.str + ";";
    }
    EXPECT_EQ(missing, "") << "rows without an export of qvapi.dll";
}

}  // namespace
