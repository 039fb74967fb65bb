#define QVICON 2 // the self-contained run time's icons
#define QVSELF
/* qvset.cpp - the installer behind the installer file.
 *
 * The installer file is qxw.exe (QXW_EXE_LEN bytes), this program's image
 * and the archive of the install folder. The image header sits at file
 * offset QXW_EXE_LEN; its length field is the file offset where the image
 * ends and the archive begins, which runs to the end of the file. Archive
 * records, little-endian, follow each other without gaps:
 *
 *   u8 type (0 folder, else file); i16 name length n; n bytes of name;
 *   files only: i32 data length d; d bytes, one gzip member; u64 FILETIME
 *
 * A folder record names a subfolder directly below the install folder
 * ("" for the folder itself). A file name is "\name" or "sub\name"; a
 * leading '.' marks a placeholder for a file the library writes later.
 *
 * One dialog (built as data into an extended template in memory) holds the
 * folder, the buttons and the log. Install and Uninstall run on a worker
 * thread and log through SendMessage. Install unpacks the archive, writes
 * "qv.ini" and "qv20.dat" and makes the shortcuts; Uninstall deletes only
 * what the archive installed and the files the system writes beside it,
 * and removes a folder only when it is empty afterwards. Every path is
 * built in a 260-byte buffer; one that does not fit is logged, never cut.
 *
 * Only the C run time, Windows and the run time's own QV_uncompress are
 * used, so the program runs where no qvapi.dll is.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <direct.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <richedit.h>

#define QV_MAX_PATH         260
#define QXW_EXE_LEN         409600
#define QV_EXE_HEADSTR      "QV18\x1f" "Desiged\x1f" "by\x1f" "Halvorsemink"
#define QV_EXE_HEADSTR_LEN  28
#define QV_EXE_HEADLEN      120
#define QV_EXE_LENGTH_POS   116
#define QV_DEFAULT_PATH     "D:\\qvc\\"
#define QV_CAPTION          "DU20.93"
#define FREE_SPACE_MIN      (200.0 * 1024 * 1024)
#define FOLDER_LIST_MAX     64

#define ID_QVSET_INSTALL    1000
#define ID_QVSET_UNINSTALL  1001
#define ID_QVSET_EXIT       1002
#define ID_QVSET_QVPATH     1003
#define ID_QVSET_RICH       1004

/* Item kinds, numbered as the resource-script statements. */
#define ICON                1
#define LTEXT               2
#define RTEXT               3
#define CTEXT               4
#define PUSHBUTTON          5
#define DEFPUSHBUTTON       6
#define GROUPBOX            7
#define RADIOBUTTON         8
#define AUTORADIOBUTTON     9
#define CHECKBOX            10
#define AUTOCHECKBOX        11
#define CONTROL             12

#define IS_DIRECTORY        0
#define IS_FILE             1

typedef struct APP_DATA {
    char app_Name[2][260];
    char exe_Name[32];
} APP_DATA;

typedef struct DIALOG_ITEM {
    UINT type;
    char *title;
    UINT uId;
    int posx, posy, cx, cy;
    UINT dwStyle;
    char *classname;
    UINT dwExStyle;
    HWND hwnd;
} DIALOG_ITEM;

typedef struct DIALOG_DATA {
    int num;
    DIALOG_ITEM *item;
    int posx, posy, nWidth, nHeight;
    char *dialogName;
    DWORD dwStyle, dwExStyle;
    char *face;
    int size;
} DIALOG_DATA;

/* One open archive: the own file, where its records start and its length. */
typedef struct QV_ARCHIVE {
    FILE *fp;
    long start;
    long size;
} QV_ARCHIVE;

/* One record as read; data is a heap block of datalen bytes or NULL. */
typedef struct QV_RECORD {
    int type;
    char name[QV_MAX_PATH];
    int datalen;
    char *data;
    FILETIME time;
} QV_RECORD;

static const APP_DATA app_data[3] = {
    { { "QV\xb1\xe0\xd2\xeb\xc6\xf7", "QV Compiler" }, "qv.exe" },
    { { "QV\xb7\xfe\xce\xf1\xc6\xf7", "QV Server" }, "qvs.exe" },
    { { "", "" }, "" }
};
static APP_DATA lnk_data[3];

static DIALOG_ITEM dialog_item[5] = {
    { CONTROL, NULL, ID_QVSET_QVPATH, 30, 15, 520, 25, WS_TABSTOP, "edit", WS_EX_CLIENTEDGE, NULL },
    { PUSHBUTTON, "\xb0\xb2\xd7\xb0 (Install)", ID_QVSET_INSTALL, 410, 50, 160, 24, WS_TABSTOP, "button", 0, NULL },
    { PUSHBUTTON, "\xd0\xb6\xd4\xd8 (Uninstall)", ID_QVSET_UNINSTALL, 30, 50, 160, 24, WS_TABSTOP, "button", 0, NULL },
    { PUSHBUTTON, "\xcd\xcb\xb3\xf6 (Exit)", ID_QVSET_EXIT, 220, 50, 130, 24, WS_TABSTOP, "button", 0, NULL },
    { CONTROL, NULL, ID_QVSET_RICH, 10, 95, 570, 445, 0x50B01844, "RichEdit20A", WS_EX_CLIENTEDGE, NULL }
};
static char dialog_title[128];
static DIALOG_DATA dialog_data = {
    5, dialog_item, 0, 0, 600, 580, dialog_title, WS_SYSMENU | DS_SETFONT, WS_EX_DLGMODALFRAME,
    "Times New Roman", 13
};

static HINSTANCE hInst;
static HANDLE hThread;
static int ok_cnt;
static int err_cnt;
static int lang_no;
static const char err_str[] = " ********";

/* Folders Uninstall removes at its end, when they are empty by then. */
static char folder_list[FOLDER_LIST_MAX][QV_MAX_PATH];
static int folder_cnt;

static void set_labguage(void);

/* ---------------------------------------------------------------- log */

static void add_log(HWND dlg, const char *text, int scroll)
{
    HWND rich = GetDlgItem(dlg, ID_QVSET_RICH);
    SendMessageA(rich, EM_REPLACESEL, 0, (LPARAM)text);
    if (scroll)
        SendMessageA(rich, EM_SCROLL, SB_PAGEDOWN, 0);
}

/* A fresh log: the whole text selected, so the first line replaces it. */
static void start_log(HWND dlg)
{
    ok_cnt = 0;
    err_cnt = 0;
    SendMessageA(GetDlgItem(dlg, ID_QVSET_RICH), EM_SETSEL, 0, -1);
}

/* One file line, counted: the done form, or the failed form whose %s takes
 * the reason (NULL: none) and the marker. */
static void wr_file_msg(HWND dlg, const char *doneFmt, const char *failFmt, const char *name, int ok,
                        const char *why)
{
    char line[QV_MAX_PATH + 96];
    char tail[64];
    if (ok) {
        snprintf(line, sizeof line, doneFmt, name);
        ok_cnt++;
    } else {
        snprintf(tail, sizeof tail, "%s%s", why ? why : "", err_str);
        snprintf(line, sizeof line, failFmt, name, tail);
        err_cnt++;
    }
    add_log(dlg, line, 1);
}

static void wr_copyfile_msg(HWND dlg, const char *name, int ok, const char *why)
{
    wr_file_msg(dlg, "file: %s        ------ been copied\r\n", "file: %s        ****** cannot be copied%s\r\n", name,
                ok, why);
}

static void wr_delfile_msg(HWND dlg, const char *name, int ok, const char *why)
{
    wr_file_msg(dlg, "file: %s         ------ been DELETED.\r\n", "file: %s         ****** Not found%s\r\n", name,
                ok, why);
}

static void show_summary(HWND dlg, const char *text)
{
    char line[256];
    snprintf(line, sizeof line, "%s\r\n", text);
    add_log(dlg, line, 1);
    MessageBoxA(dlg, text, QV_CAPTION, MB_ICONEXCLAMATION | MB_OK);
}

/* -------------------------------------------------------------- paths */

/* dest = a + b; 0 (dest empty) when the join does not fit. */
static int join_path(char *dest, const char *a, const char *b)
{
    size_t la = strlen(a);
    size_t lb = strlen(b);
    if (la + lb >= QV_MAX_PATH) {
        dest[0] = 0;
        return 0;
    }
    memmove(dest, a, la);
    memmove(dest + la, b, lb + 1);
    return 1;
}

static int ends_with(const char *s, const char *tail)
{
    size_t ls = strlen(s);
    size_t lt = strlen(tail);
    return ls >= lt && strcmpi(s + ls - lt, tail) == 0;
}

/* Drops blanks and control bytes at both ends of the text, in place. */
static void trim_ends(char *s)
{
    int n = (int)strlen(s);
    int start = 0;
    while (n > 0 && (unsigned char)s[n - 1] <= ' ')
        n--;
    while (start < n && (unsigned char)s[start] <= ' ')
        start++;
    memmove(s, s + start, (size_t)(n - start));
    s[n - start] = 0;
}

static void default_folder(char *folder)
{
    DWORD drives = GetLogicalDrives();
    int c;
    strcpy(folder, QV_DEFAULT_PATH);
    for (c = 'D'; c <= 'Z'; c++) {
        char root[4];
        DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
        if (!(drives & (1u << (c - 'A'))))
            continue;
        root[0] = (char)c;
        root[1] = ':';
        root[2] = '\\';
        root[3] = 0;
        if (GetDriveTypeA(root) != DRIVE_FIXED)
            continue;
        /* a drive whose free space cannot be read does not qualify */
        if (!GetDiskFreeSpaceA(root, &spc, &bps, &freeClusters, &total))
            continue;
        if ((double)spc * (double)bps * (double)freeClusters > FREE_SPACE_MIN) {
            folder[0] = (char)c;
            break;
        }
    }
}

/* Cleans a typed folder in place ("C:/a//b c" gives "C:\a\b c\"), or puts
 * the default folder there; the result goes into the folder field. Blanks
 * inside the folder stay; a text longer than 258 characters is cut there,
 * so the final backslash always fits. */
static void check_path(HWND dlg, char *folder)
{
    int n;
    trim_ends(folder);
    n = (int)strlen(folder);
    if (n >= 4 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) {
        int r = 2, w = 2;
        for (; r < n; r++) {
            unsigned char c = (unsigned char)folder[r];
            if (c < ' ')
                continue;
            if (c == '/')
                c = '\\';
            if (c == '\\' && folder[w - 1] == '\\')
                continue;
            folder[w++] = (char)c;
        }
        if (w > QV_MAX_PATH - 2)
            w = QV_MAX_PATH - 2;
        if (folder[w - 1] != '\\')
            folder[w++] = '\\';
        folder[w] = 0;
    } else {
        default_folder(folder);
    }
    if (dlg)
        SetDlgItemTextA(dlg, ID_QVSET_QVPATH, folder);
}

/* The folder field's text, one final backslash, cleaned. */
static void get_qv_path(HWND dlg, char *folder)
{
    int n;
    folder[0] = 0;
    GetDlgItemTextA(dlg, ID_QVSET_QVPATH, folder, QV_MAX_PATH - 1);
    trim_ends(folder);
    n = (int)strlen(folder);
    while (n > 1 && (folder[n - 1] == '\\' || folder[n - 1] == '/'))
        n--;
    folder[n] = 0;
    if (n > 0 && n < QV_MAX_PATH - 1) {
        folder[n] = '\\';
        folder[n + 1] = 0;
    }
    check_path(dlg, folder);
}

/* The own executable's path, ".exe" appended as the run time does. */
static void own_path(char *path)
{
    int n = (int)GetModuleFileNameA(NULL, path, QV_MAX_PATH);
    if (n <= 0 || n >= QV_MAX_PATH) {
        path[0] = 0;
        return;
    }
    path[n] = 0;
    if (n > 4 && !ends_with(path, ".exe") && n + 4 < QV_MAX_PATH)
        strcat(path, ".exe");
}

static int windows_file(char *path, const char *name)
{
    char win[QV_MAX_PATH];
    UINT n = GetWindowsDirectoryA(win, QV_MAX_PATH);
    if (n == 0 || n >= QV_MAX_PATH - 1) {
        path[0] = 0;
        return 0;
    }
    if (win[n - 1] != '\\') {
        win[n] = '\\';
        win[n + 1] = 0;
    }
    return join_path(path, win, name);
}

/* The shortcut suffix: a blank and the folder with '\', '/' and ':' turned
 * into '_', a final '_' dropped; appended to every name of the table. */
static void set_lnk_name(const char *folder)
{
    char suffix[QV_MAX_PATH];
    int i, k, n;
    suffix[0] = ' ';
    n = 1;
    for (i = 0; folder[i] && n < QV_MAX_PATH - 1; i++) {
        char c = folder[i];
        suffix[n++] = (c == '\\' || c == '/' || c == ':') ? '_' : c;
    }
    if (n > 1 && suffix[n - 1] == '_')
        n--;
    suffix[n] = 0;
    memcpy(lnk_data, app_data, sizeof lnk_data);
    for (i = 0; lnk_data[i].exe_Name[0]; i++) {
        for (k = 0; k < 2; k++) {
            char *name = lnk_data[i].app_Name[k];
            size_t room = sizeof lnk_data[i].app_Name[k] - strlen(name) - 1;
            strncat(name, suffix, room);
        }
    }
}

/* -------------------------------------------------------------- files */

static FILE *qv_open(const char *name, const char *mode)
{
    if (mode[0] == 'w')
        SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL);
    return fopen(name, mode);
}

static int qv_del_file(const char *name)
{
    SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(name) != 0;
}

static int is_file(const char *name)
{
    DWORD a = GetFileAttributesA(name);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

/* Creates the folder and any missing folder above it; each one made gets
 * its log line. The text may end with a backslash. */
static void mk_dir(HWND dlg, const char *folder)
{
    char part[QV_MAX_PATH];
    char line[QV_MAX_PATH + 64];
    int n = (int)strlen(folder);
    int i;
    if (n >= QV_MAX_PATH)
        return;
    for (i = 3; i <= n; i++) {
        if (i < n && folder[i] != '\\')
            continue;
        if (i == n && folder[n - 1] == '\\')
            break;
        memcpy(part, folder, (size_t)i);
        part[i] = 0;
        if (_mkdir(part) == 0) {
            snprintf(line, sizeof line, "folder: %s        ------  been created\r\n", part);
            add_log(dlg, line, 0);
        }
    }
}

/* Removes a folder when it is empty; logged either way (a folder that is
 * not there gives no line). */
static void remove_folder(HWND dlg, const char *folder)
{
    char path[QV_MAX_PATH];
    char line[QV_MAX_PATH + 64];
    int n = (int)strlen(folder);
    if (n >= QV_MAX_PATH)
        return;
    strcpy(path, folder);
    if (n > 3 && path[n - 1] == '\\')
        path[n - 1] = 0;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return;
    if (_rmdir(path) == 0)
        snprintf(line, sizeof line, "folder: %s  been deleted.\r\n", path);
    else
        snprintf(line, sizeof line, "cannot delete folder: %s%s\r\n", path, err_str);
    add_log(dlg, line, 0);
}

/* ------------------------------------------------------------ archive */

/* Opens the own file and finds the archive from the image header at
 * QXW_EXE_LEN. A file without a valid header there holds no archive (one
 * line, counted); the start is then the end of the file. */
static int open_archive(HWND dlg, QV_ARCHIVE *ar)
{
    char path[QV_MAX_PATH];
    char head[QV_EXE_HEADLEN];
    char line[QV_MAX_PATH + 64];
    int start = 0;
    ar->fp = NULL;
    ar->start = 0;
    ar->size = 0;
    own_path(path);
    ar->fp = path[0] ? fopen(path, "rb") : NULL;
    if (ar->fp && fseek(ar->fp, 0, SEEK_END) == 0)
        ar->size = ftell(ar->fp);
    if (ar->fp && ar->size >= QXW_EXE_LEN + QV_EXE_HEADLEN && fseek(ar->fp, QXW_EXE_LEN, SEEK_SET) == 0 &&
        fread(head, 1, QV_EXE_HEADLEN, ar->fp) == QV_EXE_HEADLEN &&
        memcmp(head, QV_EXE_HEADSTR, QV_EXE_HEADSTR_LEN) == 0) {
        memcpy(&start, head + QV_EXE_LENGTH_POS, 4);
        if (start >= QXW_EXE_LEN + QV_EXE_HEADLEN && start <= ar->size) {
            ar->start = start;
            return 1;
        }
    }
    snprintf(line, sizeof line, "archive: no installer image in %s%s\r\n", path, err_str);
    add_log(dlg, line, 0);
    err_cnt++;
    ar->start = ar->size;
    return 0;
}

static void close_archive(QV_ARCHIVE *ar)
{
    if (ar->fp)
        fclose(ar->fp);
    ar->fp = NULL;
}

/* Reads the record at the file position: 1 read, 0 the end of the walk
 * (a short read, silently), -1 a damaged record (negative or too long a
 * length: one line, counted). */
static int read_record(HWND dlg, QV_ARCHIVE *ar, QV_RECORD *rec)
{
    unsigned char type;
    short n = 0;
    int d = 0;
    long pos = ftell(ar->fp);
    char line[96];
    rec->data = NULL;
    rec->datalen = 0;
    if (pos < 0 || pos >= ar->size)
        return 0;
    if (fread(&type, 1, 1, ar->fp) != 1 || fread(&n, 1, 2, ar->fp) != 2)
        return 0;
    rec->type = type == IS_DIRECTORY ? IS_DIRECTORY : IS_FILE;
    if (n < 0 || n >= QV_MAX_PATH) {
        snprintf(line, sizeof line, "archive: damaged record at %ld%s\r\n", pos, err_str);
        add_log(dlg, line, 0);
        err_cnt++;
        return -1;
    }
    if (fread(rec->name, 1, (size_t)n, ar->fp) != (size_t)n)
        return 0;
    rec->name[n] = 0;
    if (rec->type == IS_DIRECTORY)
        return 1;
    if (fread(&d, 1, 4, ar->fp) != 4)
        return 0;
    if (d < 0) {
        snprintf(line, sizeof line, "archive: damaged record at %ld%s\r\n", pos, err_str);
        add_log(dlg, line, 0);
        err_cnt++;
        return -1;
    }
    if ((long)d > ar->size - ftell(ar->fp))
        return 0;
    if (d > 0) {
        rec->data = (char *)malloc((size_t)d);
        if (!rec->data || fread(rec->data, 1, (size_t)d, ar->fp) != (size_t)d) {
            if (rec->data)
                free(rec->data);
            rec->data = NULL;
            return 0;
        }
    }
    rec->datalen = d;
    if (fread(&rec->time, 1, 8, ar->fp) != 8) {
        if (rec->data)
            free(rec->data);
        rec->data = NULL;
        return 0;
    }
    return 1;
}

/* A folder record's name: one level, no drive, no "..". */
static int folder_name_ok(const char *name)
{
    return !strstr(name, "..") && !strchr(name, ':') && !strchr(name, '\\') && !strchr(name, '/');
}

/* A file name without its placeholder dot: "\name" or "sub\name", with no
 * drive, no "..", no '/' and nothing deeper. rel receives it without the
 * leading backslash, sub the folder part ("" for the install folder). */
static int file_name_ok(const char *name, const char **rel, char *sub)
{
    const char *p = name;
    const char *slash;
    sub[0] = 0;
    if (*p == '\\')
        p++;
    *rel = p;
    if (!*p || strstr(p, "..") || strchr(p, ':') || strchr(p, '/') || *p == '\\')
        return 0;
    slash = strchr(p, '\\');
    if (!slash)
        return 1;
    if (strchr(slash + 1, '\\') || !slash[1])
        return 0;
    memcpy(sub, p, (size_t)(slash - p));
    sub[slash - p] = 0;
    return 1;
}

/* The unpacked size a gzip member's trailer gives; -1 when too short. */
static int member_size(const char *data, int len, unsigned int *crc)
{
    unsigned int size = 0;
    if (len < 18)
        return -1;
    memcpy(crc, data + len - 8, 4);
    memcpy(&size, data + len - 4, 4);
    return size > 0x7FFFFFFF ? -1 : (int)size;
}

static void set_file_time(const char *target, const FILETIME *ft)
{
    HANDLE h = CreateFileA(target, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    SetFileTime(h, ft, ft, ft);
    CloseHandle(h);
}

/* Writes one file record's member to target; the log line says how it
 * went. Nothing is left behind when the member does not inflate to its
 * trailer's size or the write fails. */
static void install_file(HWND dlg, const char *target, QV_RECORD *rec)
{
    char *out = NULL;
    unsigned int crc = 0;
    int expect, got;
    FILE *fp;
    DWORD attr;
    if (rec->datalen == 0) {
        wr_copyfile_msg(dlg, target, 0, NULL);
        return;
    }
    expect = member_size(rec->data, rec->datalen, &crc);
    got = expect < 0 ? -1 : QV_uncompress(&out, rec->data, rec->datalen);
    /* an empty file inflates to nothing: its trailer holds size 0, crc 0 */
    if (expect < 0 || got != expect || (got == 0 && crc != 0) || (got > 0 && !out)) {
        if (out)
            free(out);
        wr_copyfile_msg(dlg, target, 0, " (damaged data)");
        return;
    }
    attr = GetFileAttributesA(target);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) {
        if (out)
            free(out);
        wr_copyfile_msg(dlg, target, 0, " (read-only file kept)");
        return;
    }
    if (ends_with(target, ".exp")) {
        char cpp[QV_MAX_PATH];
        strcpy(cpp, target);
        strcpy(cpp + strlen(cpp) - 4, ".cpp");
        qv_del_file(cpp);
    }
    fp = qv_open(target, "wb");
    if (!fp) {
        if (out)
            free(out);
        wr_copyfile_msg(dlg, target, 0, NULL);
        return;
    }
    int written = got > 0 ? (int)fwrite(out, 1, (size_t)got, fp) : 0;
    int closed = fclose(fp);
    if (out)
        free(out);
    if (written != got || closed != 0) {
        qv_del_file(target);
        wr_copyfile_msg(dlg, target, 0, NULL);
        return;
    }
    set_file_time(target, &rec->time);
    wr_copyfile_msg(dlg, target, 1, NULL);
}

/* ---------------------------------------------------------- shortcuts */

/* The special folder's "%s\%s.lnk" path of a shortcut; 0 when none. */
static int shortcut_path(char *path, int csidl, const char *name)
{
    char folder[QV_MAX_PATH];
    LPITEMIDLIST pidl = NULL;
    IMalloc *mem = NULL;
    int ok = 0;
    path[0] = 0;
    if (SHGetSpecialFolderLocation(NULL, csidl, &pidl) != S_OK || !pidl)
        return 0;
    if (SHGetPathFromIDListA(pidl, folder) && strlen(folder) + strlen(name) + 6 < QV_MAX_PATH) {
        snprintf(path, QV_MAX_PATH, "%s\\%s.lnk", folder, name);
        ok = 1;
    }
    if (SHGetMalloc(&mem) == S_OK && mem) {
        mem->Free(pidl);
        mem->Release();
    }
    return ok;
}

static void make_shortcut(const char *target, int csidl, const char *name)
{
    char path[QV_MAX_PATH];
    WCHAR wpath[QV_MAX_PATH];
    IShellLinkA *link = NULL;
    IPersistFile *file = NULL;
    if (!shortcut_path(path, csidl, name))
        return;
    if (!MultiByteToWideChar(CP_THREAD_ACP, 0, path, -1, wpath, QV_MAX_PATH))
        return;
    if (CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link) != S_OK ||
        !link)
        return;
    if (link->SetPath(target) == S_OK &&
        link->QueryInterface(IID_IPersistFile, (void **)&file) == S_OK && file) {
        file->Save(wpath, TRUE);
        file->Release();
    }
    link->Release();
}

static void delete_shortcut(int csidl, const char *name)
{
    char path[QV_MAX_PATH + 2];
    SHFILEOPSTRUCTA op;
    /* the shell would take '*' or '?' of a typed folder as a pattern */
    if (!shortcut_path(path, csidl, name) || strpbrk(path, "*?"))
        return;
    path[strlen(path) + 1] = 0;
    memset(&op, 0, sizeof op);
    op.wFunc = FO_DELETE;
    op.pFrom = path;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationA(&op);
}

/* ------------------------------------------------------------ install */

static void write_settings(HWND dlg, char *folder)
{
    char path[QV_MAX_PATH];
    char text[64];
    FILE *fp = NULL;
    if (join_path(path, folder, "qv.ini"))
        fp = qv_open(path, "wb");
    if (!fp) {
        folder[0] = 0;
        check_path(dlg, folder);
        mk_dir(dlg, folder);
        if (join_path(path, folder, "qv.ini"))
            fp = qv_open(path, "wb");
    }
    if (fp) {
        int n = snprintf(text, sizeof text, "[para]\r\nqv_language=%d\r\n", lang_no);
        int ok = (int)fwrite(text, 1, (size_t)n, fp) == n;
        ok = fclose(fp) == 0 && ok;
        wr_copyfile_msg(dlg, path, ok, NULL);
    } else {
        wr_copyfile_msg(dlg, path[0] ? path : "qv.ini", 0, NULL);
    }
    if (strcmpi(folder, QV_DEFAULT_PATH) == 0)
        return;
    /* without rights in the Windows folder this fails: logged, and the
     * library then finds its folder beside the launchers */
    fp = NULL;
    if (windows_file(path, "qv20.dat"))
        fp = qv_open(path, "wb");
    if (fp) {
        int n = (int)strlen(folder);
        int ok = (int)fwrite(folder, 1, (size_t)n, fp) == n;
        ok = fclose(fp) == 0 && ok;
        wr_copyfile_msg(dlg, path, ok, NULL);
    } else {
        wr_copyfile_msg(dlg, path[0] ? path : "qv20.dat", 0, NULL);
    }
}

static DWORD WINAPI qv_install(LPVOID param)
{
    HWND dlg = (HWND)param;
    char folder[QV_MAX_PATH];
    char target[QV_MAX_PATH];
    char sub[QV_MAX_PATH];
    char text[256];
    QV_ARCHIVE ar;
    QV_RECORD rec;
    int i, r;

    start_log(dlg);
    get_qv_path(dlg, folder);
    mk_dir(dlg, folder);
    write_settings(dlg, folder);

    open_archive(dlg, &ar);
    if (ar.fp)
        fseek(ar.fp, ar.start, SEEK_SET);
    while (ar.fp && (r = read_record(dlg, &ar, &rec)) > 0) {
        const char *rel;
        if (rec.type == IS_DIRECTORY) {
            if (!folder_name_ok(rec.name))
                wr_copyfile_msg(dlg, rec.name, 0, " (name refused)");
            else if (join_path(target, folder, rec.name))
                mk_dir(dlg, target);
            else
                wr_copyfile_msg(dlg, rec.name, 0, " (path too long)");
            continue;
        }
        if (rec.name[0] == '.') {
            /* a placeholder: the library writes that file itself */
        } else if (!file_name_ok(rec.name, &rel, sub)) {
            wr_copyfile_msg(dlg, rec.name, 0, " (name refused)");
        } else if (!join_path(target, folder, rel)) {
            wr_copyfile_msg(dlg, rec.name, 0, " (path too long)");
        } else {
            if (sub[0] && join_path(text, folder, sub))
                mk_dir(dlg, text);
            install_file(dlg, target, &rec);
        }
        if (rec.data)
            free(rec.data);
    }
    close_archive(&ar);

    set_lnk_name(folder);
    set_labguage();
    CoInitialize(NULL);
    for (i = 0; lnk_data[i].exe_Name[0]; i++) {
        if (!join_path(target, folder, lnk_data[i].exe_Name))
            continue;
        make_shortcut(target, CSIDL_COMMON_PROGRAMS, lnk_data[i].app_Name[lang_no]);
        make_shortcut(target, CSIDL_DESKTOPDIRECTORY, lnk_data[i].app_Name[lang_no]);
    }
    CoUninitialize();

    if (err_cnt)
        snprintf(text, sizeof text, "ERROR: There are %d files cannot be copied.  Shortcut created%s", err_cnt,
                 "\r\n     Install finished.");
    else
        snprintf(text, sizeof text, "%d files been copied.  Shortcut created%s", ok_cnt,
                 "\r\n     Install successfully finished!");
    show_summary(dlg, text);
    return 1;
}

/* ---------------------------------------------------------- uninstall */

static void remember_folder(const char *folder)
{
    int i;
    if (strlen(folder) >= QV_MAX_PATH)
        return;
    for (i = 0; i < folder_cnt; i++)
        if (strcmpi(folder_list[i], folder) == 0)
            return;
    if (folder_cnt < FOLDER_LIST_MAX)
        strcpy(folder_list[folder_cnt++], folder);
}

/* Deletes a file the system may have written; a line only when it was
 * there. */
static void delete_written(HWND dlg, const char *path)
{
    if (is_file(path) && qv_del_file(path))
        wr_delfile_msg(dlg, path, 1, NULL);
}

/* The outputs the compiler writes beside a source: x.exe and x.exp of an
 * x.c, x.cpp or x.js. */
static void delete_outputs(HWND dlg, const char *target)
{
    static const char *const srcExt[3] = { ".c", ".cpp", ".js" };
    char out[QV_MAX_PATH];
    int i;
    for (i = 0; i < 3; i++) {
        size_t n = strlen(target) - strlen(srcExt[i]);
        if (!ends_with(target, srcExt[i]) || n + 4 >= QV_MAX_PATH)
            continue;
        memcpy(out, target, n);
        strcpy(out + n, ".exe");
        delete_written(dlg, out);
        strcpy(out + n, ".exp");
        delete_written(dlg, out);
    }
}

/* The module cache in "www\": images named "*.exp" and the temporary
 * "*.exp.<process>" files they are written through. */
static void delete_cache(HWND dlg, const char *www)
{
    char pattern[QV_MAX_PATH];
    char path[QV_MAX_PATH];
    WIN32_FIND_DATAA fd;
    HANDLE h;
    if (!join_path(pattern, www, "*"))
        return;
    h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !(ends_with(fd.cFileName, ".exp") || strstr(fd.cFileName, ".exp.")))
            continue;
        if (join_path(path, www, fd.cFileName))
            delete_written(dlg, path);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

/* "qv20.dat" goes only when it names this folder: it may point to another
 * installation. */
static void delete_folder_record(HWND dlg, const char *folder)
{
    char path[QV_MAX_PATH];
    char text[QV_MAX_PATH];
    FILE *fp;
    int n = 0;
    if (!windows_file(path, "qv20.dat"))
        return;
    fp = qv_open(path, "rb");
    if (fp) {
        n = (int)fread(text, 1, QV_MAX_PATH - 1, fp);
        fclose(fp);
        text[n < 0 ? 0 : n] = 0;
        if (strcmpi(text, folder) != 0)
            return;
    }
    wr_delfile_msg(dlg, path, qv_del_file(path), NULL);
}

static void delete_system_files(HWND dlg, const char *folder)
{
    static const char *const logged[2] = { "qv.ini", "qv.ofn" };
    static const char *const quiet[7] = { "y.err", "y.mem", "j.err", "y.var", "y.def", "y.pre", "www\\" };
    char path[QV_MAX_PATH];
    int i;
    delete_folder_record(dlg, folder);
    for (i = 0; i < 2; i++)
        if (join_path(path, folder, logged[i]))
            wr_delfile_msg(dlg, path, qv_del_file(path), NULL);
    for (i = 0; i < 6; i++)
        if (join_path(path, folder, quiet[i]))
            delete_written(dlg, path);
    if (join_path(path, folder, quiet[6]))
        delete_cache(dlg, path);
}

static DWORD WINAPI qv_uninstall(LPVOID param)
{
    HWND dlg = (HWND)param;
    char folder[QV_MAX_PATH];
    char target[QV_MAX_PATH];
    char sub[QV_MAX_PATH];
    char text[256];
    QV_ARCHIVE ar;
    QV_RECORD rec;
    int i, r, k;
    int walked = 0;
    int badHeader;

    start_log(dlg);
    folder_cnt = 0;
    badHeader = !open_archive(dlg, &ar);
    if (ar.fp && ar.size > ar.start) {
        walked = 1;
        get_qv_path(dlg, folder);
        set_lnk_name(folder);
        for (k = 0; k < 2; k++) {
            int csidl = k == 0 ? CSIDL_DESKTOPDIRECTORY : CSIDL_COMMON_PROGRAMS;
            for (i = 0; lnk_data[i].exe_Name[0]; i++)
                delete_shortcut(csidl, lnk_data[i].app_Name[lang_no]);
        }
        delete_system_files(dlg, folder);
        err_cnt = 0;
        fseek(ar.fp, ar.start, SEEK_SET);
    }
    while (walked && (r = read_record(dlg, &ar, &rec)) > 0) {
        const char *rel;
        int quietMiss = rec.name[0] == '.' || rec.name[0] == '\\';
        if (rec.type == IS_DIRECTORY) {
            if (rec.name[0] && folder_name_ok(rec.name) && join_path(target, folder, rec.name))
                remember_folder(target);
            continue;
        }
        if (rec.data)
            free(rec.data);
        if (!file_name_ok(rec.name[0] == '.' ? rec.name + 1 : rec.name, &rel, sub)) {
            wr_delfile_msg(dlg, rec.name, 0, " (name refused)");
        } else if (!join_path(target, folder, rel)) {
            wr_delfile_msg(dlg, rec.name, 0, " (path too long)");
        } else {
            if (sub[0] && join_path(text, folder, sub))
                remember_folder(text);
            if (qv_del_file(target))
                wr_delfile_msg(dlg, target, 1, NULL);
            else if (!quietMiss)
                wr_delfile_msg(dlg, target, 0, NULL);
            delete_outputs(dlg, target);
        }
    }
    if (walked) {
        if (join_path(target, folder, "www"))
            remember_folder(target);
        for (i = 0; i < folder_cnt; i++)
            remove_folder(dlg, folder_list[i]);
        remove_folder(dlg, folder);
    }
    close_archive(&ar);
    if (badHeader)
        err_cnt++;

    snprintf(text, sizeof text, "%d files been deleted.%s", ok_cnt,
             err_cnt ? "\r\n     Uninstall finished." : "\r\n     Uninstall successfully finished!");
    show_summary(dlg, text);
    return 1;
}

/* ------------------------------------------------------------- dialog */

/* Chinese (0x0804) or English texts. */
static void set_labguage(void)
{
    lang_no = GetSystemDefaultLangID() == 0x0804 ? 0 : 1;
    if (lang_no == 1) {
        dialog_item[1].title = "Install";
        dialog_item[2].title = "Uninstall";
        dialog_item[3].title = "Exit";
    }
}

/* 0 when no worker runs (an ended one is closed); else the box and 1. */
static int check_thread_exist(HWND dlg)
{
    DWORD code = 0;
    if (!hThread)
        return 0;
    if (GetExitCodeThread(hThread, &code) && code != STILL_ACTIVE) {
        CloseHandle(hThread);
        hThread = NULL;
        return 0;
    }
    MessageBoxA(dlg, "Thread is in running.", QV_CAPTION, MB_ICONEXCLAMATION | MB_OK);
    return 1;
}

static void put_word(char *buf, int *pos, int v)
{
    WORD w = (WORD)v;
    memcpy(buf + *pos, &w, 2);
    *pos += 2;
}

static void put_dword(char *buf, int *pos, DWORD v)
{
    memcpy(buf + *pos, &v, 4);
    *pos += 4;
}

/* A text as UTF-16 with its terminator, converted with the ANSI code page. */
static void put_text(char *buf, int *pos, const char *text, UINT acp)
{
    const char *s = text ? text : "";
    int n = MultiByteToWideChar(acp, 0, s, -1, (LPWSTR)(buf + *pos), (int)strlen(s) + 1);
    if (n <= 0) {
        put_word(buf, pos, 0);
        return;
    }
    *pos += n * 2;
}

static int text_room(const char *text)
{
    return ((int)strlen(text ? text : "") + 1) * 2;
}

/* The dialog as an extended template (DLGTEMPLATEEX with its items) in a
 * new block; NULL when there is no memory. */
static char *GetDialogTemplate(DIALOG_DATA *dd)
{
    UINT acp = GetACP();
    int size = 64 + text_room(dd->dialogName) + text_room(dd->face);
    int i, pos = 0;
    char *buf;
    for (i = 0; i < dd->num; i++)
        size += 40 + text_room(dd->item[i].classname) + text_room(dd->item[i].title);
    buf = (char *)malloc((size_t)size);
    if (!buf)
        return NULL;
    memset(buf, 0, (size_t)size);
    put_word(buf, &pos, 1);
    put_word(buf, &pos, 0xFFFF);
    put_dword(buf, &pos, 0);
    put_dword(buf, &pos, dd->dwExStyle);
    put_dword(buf, &pos, dd->dwStyle);
    put_word(buf, &pos, dd->num);
    put_word(buf, &pos, dd->posx);
    put_word(buf, &pos, dd->posy);
    put_word(buf, &pos, dd->nWidth);
    put_word(buf, &pos, dd->nHeight);
    put_word(buf, &pos, 0);
    put_word(buf, &pos, 0);
    put_text(buf, &pos, dd->dialogName, acp);
    if (dd->dwStyle & DS_SETFONT) {
        put_word(buf, &pos, dd->size);
        put_word(buf, &pos, 0);
        buf[pos++] = 0;
        buf[pos++] = 0;
        put_text(buf, &pos, dd->face, acp);
    }
    for (i = 0; i < dd->num; i++) {
        DIALOG_ITEM *it = &dd->item[i];
        DWORD style = it->dwStyle | WS_CHILD | WS_VISIBLE;
        const char *cls = it->classname;
        pos = (pos + 3) & ~3;
        switch (it->type) {
        case PUSHBUTTON: style |= 0; cls = "button"; break;
        case DEFPUSHBUTTON: style |= 1; cls = "button"; break;
        case GROUPBOX: style |= 7; cls = "button"; break;
        case RADIOBUTTON: style |= 4; cls = "button"; break;
        case CHECKBOX: style |= 2; cls = "button"; break;
        case LTEXT: style |= 0x20; cls = "static"; break;
        case CTEXT: style |= 0x300; cls = "static"; break;
        case RTEXT: style |= 0x200; cls = "static"; break;
        default: break;
        }
        put_dword(buf, &pos, 0);
        put_dword(buf, &pos, it->dwExStyle);
        put_dword(buf, &pos, style);
        put_word(buf, &pos, it->posx);
        put_word(buf, &pos, it->posy);
        put_word(buf, &pos, it->cx);
        put_word(buf, &pos, it->cy);
        put_dword(buf, &pos, it->uId);
        put_text(buf, &pos, cls, acp);
        put_text(buf, &pos, it->title, acp);
        put_word(buf, &pos, 0);
    }
    return buf;
}

static INT_PTR CALLBACK dialog_WndProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        char path[QV_MAX_PATH];
        char folder[QV_MAX_PATH];
        HICON icon;
        FILE *fp = NULL;
        int n = 0;
        own_path(path);
        icon = path[0] ? ExtractIconA(hInst, path, 0) : NULL;
        if (icon)
            SetClassLongA(dlg, GCL_HICON, (LONG)icon);
        if (windows_file(path, "qv20.dat"))
            fp = qv_open(path, "rb");
        if (fp) {
            n = (int)fread(folder, 1, QV_MAX_PATH - 1, fp);
            fclose(fp);
        }
        folder[n < 0 ? 0 : n] = 0;
        check_path(dlg, folder);
        add_log(dlg, "", 0);
        return FALSE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(dlg, &ps);
        EndPaint(dlg, &ps);
        return TRUE;
    }
    case WM_NCPAINT:
        DefWindowProcA(dlg, msg, wParam, lParam);
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (!check_thread_exist(dlg))
                EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_QVSET_EXIT:
        case IDCANCEL:
            SendMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
            return TRUE;
        case ID_QVSET_INSTALL:
        case ID_QVSET_UNINSTALL: {
            DWORD id = 0;
            if (check_thread_exist(dlg))
                return TRUE;
            hThread = CreateThread(NULL, 0, LOWORD(wParam) == ID_QVSET_INSTALL ? qv_install : qv_uninstall,
                                   (LPVOID)dlg, 0, &id);
            return TRUE;
        }
        }
        return FALSE;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    HMODULE rich = LoadLibraryA("RICHED20.DLL");
    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(units) * 350 / 1000;
    int by = HIWORD(units) * 150 / 1000;
    char *tmpl;
    int i;
    hInst = hInstance;
    set_labguage();
    snprintf(dialog_title, sizeof dialog_title, "QV20 C/C++%s   20.93   %s",
             lang_no ? " Compiler" : "\xb1\xe0\xd2\xeb\xc6\xf7", __DATE__);
    /* small base units would divide by 0 */
    if (bx == 0)
        bx = 1;
    if (by == 0)
        by = 1;
    for (i = 0; i < dialog_data.num; i++) {
        dialog_item[i].posx /= bx;
        dialog_item[i].cx /= bx;
        dialog_item[i].posy /= by;
        dialog_item[i].cy /= by;
    }
    dialog_data.posx = (GetSystemMetrics(SM_CXSCREEN) - 600) / bx / 3;
    dialog_data.posy = (GetSystemMetrics(SM_CYSCREEN) - 580) / by / 4;
    dialog_data.nWidth = 600 / bx;
    dialog_data.nHeight = 580 / by;
    tmpl = GetDialogTemplate(&dialog_data);
    if (tmpl) {
        DialogBoxIndirectParamA(hInstance, (LPCDLGTEMPLATEA)tmpl, NULL, dialog_WndProc, 0);
        free(tmpl);
    }
    if (rich)
        FreeLibrary(rich);
    return 1;
}
