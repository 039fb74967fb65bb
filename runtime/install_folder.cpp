// The install folder: chosen once at start-up from the library's own folder
// or the folder named in "qv20.dat", kept with the banner text in one block,
// and the lookups of support files in it (QV_path, QV_getFile, include_path,
// QV_author).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/install_folder.h"
#include "runtime/lifecycle.h"
#include "runtime/message_file.h"

#define QV_SYS_DefaultPath "D:\\qvc\\"
#define QV_SYS_DataFile "\\qv20.dat"

// Bytes 0 to 98 of the banner block hold the banner text, the install folder
// starts at byte 99.
enum { BANNER_TEXT_SIZE = 99, DATE_FIELD_LEN = 10 };

// The last ten characters are replaced by the build date.
static const char banner_template[] =
    "QV C/C++ development system for 32-bit x86 Windows, qvapi.dll 20.93 built 0000.00.00";
static_assert(sizeof banner_template <= BANNER_TEXT_SIZE, "banner text too long");
static_assert(sizeof banner_template > DATE_FIELD_LEN, "banner text lacks its date field");

static char *banner_block;
// Used when the banner block cannot be allocated.
static char fallback_block[BANNER_TEXT_SIZE + MAX_PATH];

// True when path names a file (not a folder) of non-zero size.
static bool is_nonempty_file(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info))
        return false;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return info.nFileSizeHigh != 0 || info.nFileSizeLow != 0;
}

// True when folder + "qv.ah" is a non-empty file.
static bool holds_support_data(const char *folder)
{
    char path[MAX_PATH];
    size_t len = strlen(folder);
    if (len + sizeof "qv.ah" > sizeof path)
        return false;
    memcpy(path, folder, len);
    memcpy(path + len, "qv.ah", sizeof "qv.ah");
    return is_nonempty_file(path);
}

// The folder of the module's file, ending in a backslash.
static void module_folder(HINSTANCE module, char *folder)
{
    DWORD n = GetModuleFileNameA(module, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        strcpy(folder, QV_SYS_DefaultPath);
        return;
    }
    char *cut = folder + n;
    while (cut > folder && cut[-1] != '\\' && cut[-1] != '/' && cut[-1] != ':')
        cut--;
    *cut = 0;
}

// The folder named by "qv20.dat" in the Windows folder: the file's bytes as
// they stand, the default folder when the file is missing or empty. Returns
// false when the file names no usable path (too long for a path).
static bool data_file_folder(char *folder)
{
    char path[MAX_PATH];
    UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    if (n == 0 || n + sizeof QV_SYS_DataFile > sizeof path) {
        strcpy(folder, QV_SYS_DefaultPath);
        return true;
    }
    strcpy(path + n, QV_SYS_DataFile);
    FILE *fp = fopen(path, "rb");
    size_t got = 0;
    bool fits = true;
    if (fp) {
        got = fread(folder, 1, MAX_PATH, fp);
        fits = got < MAX_PATH;
        fclose(fp);
    }
    if (!fits)
        return false;
    if (got == 0) {
        strcpy(folder, QV_SYS_DefaultPath);
        return true;
    }
    folder[got] = 0;
    return true;
}

void format_date_field(char *field, const char *date)
{
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int month = 1;
    for (int m = 0; m < 12; m++) {
        if (strncmp(date, months + 3 * m, 3) == 0) {
            month = m + 1;
            break;
        }
    }
    int day = atoi(date + 4);
    char text[32];
    int len = snprintf(text, sizeof text, "%.4s.%d.%d", date + 7, month, day);
    if (len < 0 || len > DATE_FIELD_LEN)
        len = DATE_FIELD_LEN;
    memcpy(field, text, len);
    memset(field + len, ' ', DATE_FIELD_LEN - len);
}

// Builds the banner block for folder; the fallback block when out of memory.
static void make_banner_block(const char *folder)
{
    size_t len = strlen(folder);
    if (len >= MAX_PATH)
        len = MAX_PATH - 1;
    char *block = (char *)malloc(len + 100);
    if (!block)
        block = fallback_block;
    memset(block, 0, BANNER_TEXT_SIZE);
    memcpy(block, banner_template, sizeof banner_template);
    format_date_field(block + sizeof banner_template - 1 - DATE_FIELD_LEN, __DATE__);
    memcpy(block + BANNER_TEXT_SIZE, folder, len);
    block[BANNER_TEXT_SIZE + len] = 0;
    banner_block = block;
}

static void free_banner_block(void)
{
    if (banner_block != fallback_block)
        free(banner_block);
    banner_block = NULL;
}

void install_folder_init(HINSTANCE module)
{
    char own[MAX_PATH];
    char named[MAX_PATH];
    module_folder(module, own);
    const char *folder = own;
    if (!holds_support_data(own) && data_file_folder(named) && holds_support_data(named))
        folder = named;
    free_banner_block();
    make_banner_block(folder);
}

void install_folder_release(void)
{
    message_cache_release();
    free_banner_block();
}

void install_folder_set_for_tests(const char *folder)
{
    // The old block is kept so that earlier QV_path results stay valid.
    banner_block = NULL;
    make_banner_block(folder);
    message_cache_release();
}

// The banner block, made from the running module when start-up did not run.
static const char *current_block(void)
{
    if (!banner_block)
        install_folder_init(runtime_module());
    return banner_block;
}

extern "C" const char *QV_path(void)
{
    return current_block() + BANNER_TEXT_SIZE;
}

extern "C" const char *QV_author(void)
{
    return current_block();
}

// Writes a + b + c into des when the whole fits into dlen bytes.
static bool join_path(char *des, int dlen, const char *a, const char *b, const char *c)
{
    size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
    if (la + lb + lc >= (size_t)dlen)
        return false;
    memcpy(des, a, la);
    memcpy(des + la, b, lb);
    memcpy(des + la + lb, c, lc + 1);
    return true;
}

extern "C" int QV_getFile(char *desfile, int dlen, const char *srcbuf)
{
    if (!desfile || dlen <= 0)
        return 0;
    desfile[0] = 0;
    if (!srcbuf)
        return 0;
    if (srcbuf[0] && srcbuf[1] == ':') {
        if (!join_path(desfile, dlen, srcbuf, "", ""))
            return 0;
        return QV_readfile(desfile, NULL) > 0;
    }
    const char *folder = QV_path();
    if (!join_path(desfile, dlen, folder, "", srcbuf))
        return 0;
    if (QV_readfile(desfile, NULL) > 0)
        return 1;
    if (join_path(desfile, dlen, folder, "src\\", srcbuf)) {
        if (QV_readfile(desfile, NULL) > 0)
            return 1;
        join_path(desfile, dlen, folder, "", srcbuf);
    }
    return 0;
}

void include_path(char *desbuf, const char *name)
{
    if (!desbuf)
        return;
    if (!join_path(desbuf, MAX_PATH, QV_path(), "include\\", name ? name : ""))
        desbuf[0] = 0;
}
