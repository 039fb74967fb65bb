// The built-in table: shape, row names, the DLL rows, which rows are preset,
// and the library's own implementations behind preset C run-time rows.
#include "binding_fixture.h"
#include <math.h>
#include <float.h>
#include <stdarg.h>
#include <string.h>
#include <set>

namespace {

// Preset C run-time rows 131 to 927, as ranges.
const int preset_crt_ranges[][2] = {
    {133, 134}, {286, 289}, {291, 291}, {293, 293}, {425, 425}, {565, 565}, {578, 633}, {636, 660},
    {662, 665}, {672, 674}, {677, 680}, {682, 682}, {689, 690}, {701, 718}, {721, 727}, {735, 736},
    {738, 738}, {741, 741}, {743, 744}, {747, 747}, {749, 749}, {751, 752}, {758, 758}, {760, 761},
    {763, 763}, {767, 767}, {770, 770}, {773, 776}, {778, 778}, {780, 780}, {789, 789}, {792, 793},
    {799, 802}, {826, 842}, {850, 927},
};

// Expands the ranges, both ends included, into single rows: {133, 134} adds 133 and 134, and {291,
// 291} adds just 291. A set lets the caller test a row with count() and check the total.
std::set<int> preset_crt_rows()
{
    std::set<int> rows;
    for (auto &r : preset_crt_ranges)
        for (int i = r[0]; i <= r[1]; i++)
            rows.insert(i);
    return rows;
}

// Address of an export of the loaded msvcrt.dll, or null when it has none by that name. Asking the
// module avoids &printf and the like, which in a mingw build can be a replacement linked into the
// test program.
void *crt(const char *name)
{
    return (void *)GetProcAddress(GetModuleHandleA("msvcrt.dll"), name);
}

class NativeTable : public BindingTest {};

TEST_F(NativeTable, ShapeNamesAndDllRows)
{
    // Fatal on failure, since the checks below index the table up to row 927.
    ASSERT_EQ(native_fun_count, 928);
    EXPECT_STREQ(native_dll_table[0].str, "msvcrt.dll");
    EXPECT_STREQ(native_dll_table[1].str, "qvapi.dll");
    const struct { int row; const char *name; } rows[] = {
        {0, "QV_LoadLibrary"}, {1, "QV_FreeLibrary"}, {6, "malloc"}, {7, "free"}, {8, "QV_GetProcAddress"},
        {15, "QV_path"}, {70, "QVC_hashAddW"}, {71, "QV_system"}, {87, "QV_name_of_innerfunc"},
        {91, "QV_exe_exit_prompt"}, {130, "QV_get_a_innerfunc"}, {131, "_setjmp"}, {132, "longjmp"},
        {133, "_invoke_watson"}, {656, "printf"}, {874, "fileno"}, {923, "_exit"}, {927, "fabsf"},
    };
    for (auto &r : rows)
        EXPECT_STREQ(native_fun_table[r.row].str, r.name) << r.row;
    std::set<std::string> names;
    for (int row = 0; row < native_fun_count; row++) {
        // Rows 0 to 130 belong to DLL row 1, the library, except malloc and free at 6 and 7. Row 5
        // thus gives 1, row 6 gives 0, row 130 gives 1 and row 131 gives 0.
        int want_dll = row <= 130 && row != 6 && row != 7 ? 1 : 0;
        EXPECT_EQ(native_fun_table[row].dllno, want_dll) << row;
        // insert() returns false in second for a name already seen. Names must be unique because
        // builtin_row() looks a row up by name alone.
        EXPECT_TRUE(names.insert(native_fun_table[row].str).second) << "duplicate " << native_fun_table[row].str;
    }
}

TEST_F(NativeTable, NamesByPosition)
{
    EXPECT_STREQ(QV_name_of_innerfunc(position_of(0)), "QV_LoadLibrary");
    EXPECT_STREQ(QV_name_of_innerfunc(position_of(927)), "fabsf");
    // Positions one step outside either end give null; valid built-in rows run from 0 to 927.
    EXPECT_EQ(QV_name_of_innerfunc(position_of(-1)), nullptr);
    EXPECT_EQ(QV_name_of_innerfunc(position_of(928)), nullptr); // no extended table loaded
}

// Every preset C run-time row gets an address, every other C row starts unbound.
TEST_F(NativeTable, PresetRowsOfTheCRunTime)
{
    native_table_fill_presets();
    std::set<int> preset = preset_crt_rows();
    ASSERT_EQ(preset.size(), 254u);
    int by_name = 0;
    for (int row = 131; row < native_fun_count; row++) {
        if (preset.count(row))
            EXPECT_NE(native_fun_table[row].func, nullptr) << native_fun_table[row].str;
        else {
            // A null address is what marks a row for binding by name at its first request, so a
            // stray preset here would bypass that path.
            EXPECT_EQ(native_fun_table[row].func, nullptr) << native_fun_table[row].str;
            by_name++;
        }
    }
    // Rows 131 to 927 are 797 rows, and 254 preset ones leave 543.
    EXPECT_EQ(by_name, 543);
    // Rows bound by name among the library's exports start unbound; of rows
    // 0 to 130 at most the other 72 are preset.
    int preset_own = 0;
    for (int row = 0; row <= 130; row++) {
        // Rows 4 and 5 and the 57 rows from 14 to 70 make 59 of the 131, which leaves the 72 of
        // the upper bound below.
        bool by_export = row == 4 || row == 5 || (row >= 14 && row <= 70);
        if (by_export)
            EXPECT_EQ(native_fun_table[row].func, nullptr) << row;
        else if (native_fun_table[row].func)
            preset_own++;
    }
    // Only bounds are checked, because a row in this group may be null without failing the test.
    EXPECT_LE(preset_own, 72);
    EXPECT_GE(preset_own, 7); // at least the binding's own rows, malloc and free
    // The library's own binding functions are preset.
    EXPECT_EQ(native_fun_table[0].func, (void *)&QV_LoadLibrary);
    EXPECT_EQ(native_fun_table[8].func, (void *)&QV_GetProcAddress);
    EXPECT_EQ(native_fun_table[87].func, (void *)&QV_name_of_innerfunc);
    EXPECT_EQ(native_fun_table[130].func, (void *)&QV_get_a_innerfunc);
}

// Preset rows take msvcrt.dll's own export, not mingw's replacements.
TEST_F(NativeTable, PresetsAreMsvcrtExports)
{
    native_table_fill_presets();
    for (const char *name : {"malloc", "free", "printf", "sprintf", "fopen", "calloc", "realloc", "_open"}) {
        int row = builtin_row(name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(native_fun_table[row].func, crt(name)) << name;
    }
    // Old names without underscore are the same msvcrt function.
    for (const char *name : {"fileno", "strdup", "getcwd"}) {
        // The plain name is tried first, and the underscore form serves only when msvcrt.dll does
        // not export the plain one.
        void *want = crt(name) ? crt(name) : crt((std::string("_") + name).c_str());
        EXPECT_EQ(native_fun_table[builtin_row(name)].func, want) << name;
    }
}

// Fetches a preset row as a callable of type Fn. The cast is unchecked, so the caller must give
// the exact signature of the row, including 8-byte doubles for the functions whose names end in l.
// An unknown name records a failure and gives null.
template <typename Fn> Fn row_fn(const char *name)
{
    native_table_fill_presets();
    int row = builtin_row(name);
    // An ASSERT cannot be used here because it returns without a value, so the next line handles
    // the missing row itself.
    EXPECT_GE(row, 0) << name;
    return row < 0 ? nullptr : (Fn)native_fun_table[row].func;
}

// The long-double functions take and return 8-byte doubles.
TEST_F(NativeTable, OwnMathFunctions)
{
    // The rounding cases tell the functions apart: truncl drops the fraction (-2.7 to -2), round
    // and roundl take halves away from zero (2.5 to 3, -2.5 to -3), and rintl takes a half to the
    // even neighbour (2.5 to 2) in the default rounding mode. tgammal(5) is 4! = 24.
    struct { const char *name; double arg; double want; } unary[] = {
        {"acoshl", 1.0, 0.0}, {"cbrtl", 27.0, 3.0}, {"exp2l", 10.0, 1024.0}, {"log2l", 8.0, 3.0},
        {"truncl", -2.7, -2.0}, {"roundl", 2.5, 3.0}, {"round", -2.5, -3.0}, {"rintl", 2.5, 2.0},
        {"logbl", 8.0, 3.0}, {"tgammal", 5.0, 24.0},
    };
    for (auto &c : unary) {
        auto fn = row_fn<double (*)(double)>(c.name);
        // Stops before the call below would go through a null pointer.
        ASSERT_NE(fn, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(fn(c.arg), c.want) << c.name;
    }
    EXPECT_DOUBLE_EQ(row_fn<double (*)(double, double, double)>("fmal")(2, 3, 4), 10.0);
    EXPECT_DOUBLE_EQ(row_fn<double (*)(double, double)>("fminl")(2, -3), -3.0);
    EXPECT_DOUBLE_EQ(row_fn<double (*)(double, double)>("copysignl")(2, -1), -2.0);
    EXPECT_EQ(row_fn<int (*)(double)>("ilogbl")(1024.0), 10);
    EXPECT_EQ(row_fn<long long (*)(double)>("llroundl")(-3.5), -4);
    int quo = 0;
    // 10 / 3 is nearest to 3, so the remainder is 10 - 9 = 1.
    EXPECT_DOUBLE_EQ(row_fn<double (*)(double, double, int *)>("remquol")(10.0, 3.0, &quo), 1.0);
    // The C standard promises only the low three bits of the quotient, hence the mask.
    EXPECT_EQ(quo & 7, 3);
    // A NaN compares unequal even to itself, so it has to be tested with isnan.
    EXPECT_TRUE(isnan(row_fn<double (*)(const char *)>("nanl")("")));
    EXPECT_FLOAT_EQ(row_fn<float (*)(float)>("roundf")(-2.5f), -3.0f);
    EXPECT_FLOAT_EQ(row_fn<float (*)(float)>("fabsf")(-1.5f), 1.5f);
}

TEST_F(NativeTable, OwnClassifiersAndDivision)
{
    auto dtest = row_fn<short (*)(double *)>("_dtest");
    auto ldtest = row_fn<short (*)(double *)>("_ldtest");
    auto fdtest = row_fn<short (*)(float *)>("_fdtest");
    // Each pair is a value and its expected class: zero 0, normal -1, subnormal -2, infinity 1,
    // NaN 2. DBL_MIN / 4 is below the smallest normal double but not zero, so it is subnormal.
    double cases[][2] = {{0.0, 0}, {1.0, -1}, {DBL_MIN / 4, -2}, {HUGE_VAL, 1}, {NAN, 2}};
    for (auto &c : cases) {
        EXPECT_EQ(dtest(&c[0]), (short)c[1]) << c[0];
        // The same pointer serves both functions because the long double of these rows is an
        // 8-byte double.
        EXPECT_EQ(ldtest(&c[0]), (short)c[1]) << c[0];
    }
    // The division is stored as a float, so the value is subnormal for _fdtest; as a double it
    // would still be normal.
    float f = FLT_MIN / 4, inf = HUGE_VALF;
    EXPECT_EQ(fdtest(&f), -2);
    EXPECT_EQ(fdtest(&inf), 1);

    // Must match the layout that the row returns by value: quotient first, then remainder, 64 bits
    // each.
    struct Div { long long quot, rem; };
    auto lldiv_row = row_fn<Div (*)(long long, long long)>("lldiv");
    // Division truncates toward zero: -3 * 2 + -1 = -7. Rounding down would give -4 and 1 instead.
    Div d = lldiv_row(-7, 2);
    EXPECT_EQ(d.quot, -3);
    EXPECT_EQ(d.rem, -1);
    // Both operands need more than 32 bits. Cut to 32 bits the divisor would be 0, so the result 1
    // remainder 7 shows full-width arithmetic.
    d = lldiv_row(0x100000007LL, 0x100000000LL);
    EXPECT_EQ(d.quot, 1);
    EXPECT_EQ(d.rem, 7);

    // The row returns the address of the count, not the count, so the pointer is checked before it
    // is read.
    int *nerr = row_fn<int *(*)(void)>("__sys_nerr")();
    ASSERT_NE(nerr, nullptr);
    EXPECT_GT(*nerr, 0);
}

// Sums n int arguments read through a va_list that vacopy filled. The destination goes in by
// address because the function has to set it.
static int sum_with_copy(void (*vacopy)(va_list *, va_list), int n, ...)
{
    va_list args, copy;
    va_start(args, n);
    vacopy(&copy, args);
    int sum = 0;
    // Reads only from copy; args is never advanced, so a correct sum depends on the copy alone.
    for (int i = 0; i < n; i++)
        sum += va_arg(copy, int);
    va_end(args);
    return sum;
}

TEST_F(NativeTable, OwnVacopy)
{
    // 1, 20 and 300 use separate decimal digits, so a skipped or repeated argument shows in the
    // sum.
    EXPECT_EQ(sum_with_copy(row_fn<void (*)(va_list *, va_list)>("_vacopy"), 3, 1, 20, 300), 321);
}

// File status with 64-bit times and a 32-bit size, and the 32-bit form.
TEST_F(NativeTable, OwnFileStatus)
{
    std::string path = folder + "status.bin";
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite("0123456789", 1, 10, fp);
    fclose(fp);

    // Mirrors the layout that the row writes. With 4-byte long and two bytes of padding after gid,
    // the fields up to size fill 24 bytes, so the first time starts at offset 24, already a
    // multiple of 8.
    struct Stat64i32 {
        unsigned int dev; unsigned short ino, mode; short nlink, uid, gid; unsigned int rdev;
        long size; long long atime __attribute__((aligned(8))), mtime, ctime;
    } st64;
    // The fill pattern makes sure that the values checked below were written by the call.
    memset(&st64, 0xAB, sizeof st64);
    ASSERT_EQ(row_fn<int (*)(const char *, Stat64i32 *)>("_stat64i32")(path.c_str(), &st64), 0);
    EXPECT_EQ(st64.size, 10);
    // If the upper half of the time were left unwritten, the fill bytes would make it negative and
    // this check would fail.
    EXPECT_GT(st64.mtime, 1000000000LL);
    EXPECT_TRUE(st64.mode & 0x8000); // regular file

    // Widens byte by byte, which is right only for a path in plain ASCII.
    std::wstring wpath(path.begin(), path.end());
    // Cleared so that the size of 10 must come from the wide-character call and not from the one
    // before.
    memset(&st64, 0, sizeof st64);
    ASSERT_EQ(row_fn<int (*)(const wchar_t *, Stat64i32 *)>("_wstat64i32")(wpath.c_str(), &st64), 0);
    EXPECT_EQ(st64.size, 10);

    // Same start as the struct above, but the times are 4 bytes wide, so the two forms cannot
    // share one buffer type.
    struct Stat32 {
        unsigned int dev; unsigned short ino, mode; short nlink, uid, gid; unsigned int rdev;
        long size; long atime, mtime, ctime;
    } st32;
    ASSERT_EQ(row_fn<int (*)(const char *, Stat32 *)>("_stat32")(path.c_str(), &st32), 0);
    EXPECT_EQ(st32.size, 10);
    // Both forms describe the same unchanged file, so the 32-bit time must equal the 64-bit one.
    EXPECT_EQ((long long)st32.mtime, st64.mtime);

    EXPECT_EQ(row_fn<int (*)(const char *, Stat64i32 *)>("_stat64i32")((folder + "missing").c_str(), &st64), -1);
}

} // namespace

namespace {

// The built library exports the row-name lookup in the C convention.
TEST(NativeExports, NameOfInnerFunction)
{
    // Works on the built DLL instead of the runtime inside the test program, so it needs no
    // fixture and no fake table.
    HMODULE lib = LoadLibraryA((std::string(QV_TEST_DIST_DIR) + "qvapi.dll").c_str());
    ASSERT_NE(lib, nullptr);
    // Without a convention keyword this is the C convention; in a 32-bit build a mismatch would
    // leave the stack pointer wrong after the call.
    typedef const char *(*NameFn)(int);
    NameFn name_of = (NameFn)GetProcAddress(lib, "QV_name_of_innerfunc");
    ASSERT_NE(name_of, nullptr);
    EXPECT_STREQ(name_of(QV_INNER_BASE + 130), "QV_get_a_innerfunc");
    EXPECT_STREQ(name_of(QV_INNER_BASE + 656), "printf");
    // This copy of the library has loaded no extended table, so the first position after the
    // built-in rows has no name.
    EXPECT_EQ(name_of(QV_INNER_BASE + 928), nullptr);
    EXPECT_EQ(GetProcAddress(lib, "QV_get_a_innerfunc"), nullptr); // reached through the table only
    FreeLibrary(lib);
}

} // namespace
