// QV_test: writes the leaks, bad releases and overwritten guard zones of the
// tracking table to "y.mem" in the install folder, starts the integrated
// environment to show the report, and empties the table.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/install_folder.h"
#include "support/memory_report.h"
#include "support/system_hooks.h"
#include "support/tracker_table.h"

#define REPORT_FILE_NAME "y.mem"
#define VIEWER_FILE_NAME "qv.exe"
#define VIEWER_MARKER_ARGS " kestrelmoor $$$$$$"

enum { REPORT_WRITTEN_STATE = 2, MESSAGE_BUF_SIZE = 512, DECLARATION_NOTE = 6000 };

// Returns 1 as soon as the process is created, without waiting for it, and 0 when the command line
// is too long or the launch fails.
static int start_viewer_process(const char *app, const char *cmdLine)
{
    char line[2 * MAX_PATH + 64];
    if (strlen(cmdLine) >= sizeof line)
        return 0;
    // CreateProcessA takes a non-const command line, so it gets a local copy; the check above
    // refuses a length equal to the array size, which leaves room for the terminator.
    strcpy(line, cmdLine);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(app, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return 0;
    // Closing the two handles only gives up this process's references; the started program keeps
    // running.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 1;
}

// Stays non-NULL because the setter turns NULL back into the default, so start_report_viewer calls
// it without a check.
static report_viewer_starter viewer_starter = start_viewer_process;

void set_report_viewer_starter(report_viewer_starter starter)
{
    viewer_starter = starter ? starter : start_viewer_process;
}

// The message of a row kind in "qv.cmp".
static int message_number(int type)
{
    switch (type) {
    case TRACK_MALLOC: return 5000;
    case TRACK_CALLOC: return 5001;
    case TRACK_REALLOC: return 5002;
    case TRACK_FILE: return 5004;
    case TRACK_NEW: return 5007;
    case TRACK_PROGRAM: return 5009;
    case TRACK_PAGE: return 5011;
    case TRACK_IMAGE: return 5013;
    case TRACK_BAD_RESIZE: return 5006;
    case TRACK_BAD_FREE: return 5003;
    case TRACK_BAD_FCLOSE: return 5005;
    case TRACK_BAD_DELETE: return 5008;
    case TRACK_BAD_CPPFREE: return 5010;
    case TRACK_BAD_HTMLFREE: return 5012;
    case TRACK_BAD_IMAGEFREE: return 5014;
    }
    return 0;
}

void format_declaration_note(char *desbuf, int deslen, const char *fmt, const char *file, int line,
                             const char *kind)
{
    if (!desbuf || deslen <= 0)
        return;
    int out = 0;
    int arg = 0;
    // Expected conversions in order: file, line, kind.
    static const char expected[] = "sds";
    for (const char *p = fmt; *p && out < deslen - 1; p++) {
        char number[24];
        const char *text = NULL;
        if (p[0] == '%' && p[1] == '%') {
            text = "%";
            p++;
        } else if (p[0] == '%' && arg < 3 && p[1] == expected[arg]) {
            if (arg == 1) {
                snprintf(number, sizeof number, "%d", line);
                text = number;
            } else {
                text = arg == 0 ? file : kind;
            }
            arg++;
            p++;
        }
        if (!text) {
            desbuf[out++] = *p;
            continue;
        }
        for (; *text && out < deslen - 1; text++)
            desbuf[out++] = *text;
    }
    desbuf[out] = 0;
}

// Allocation sites seen so far: an open-addressing set of row indices keyed
// by type, line and file name, so that a report of many rows stays linear.
struct SITE_SET {
    int *slots;  // row index + 1, 0 when empty
    // Slot count minus one; the count is a power of two, so an AND with the mask wraps a probe
    // index.
    unsigned mask;
};

// Uses the same three fields as same_site: equal sites must hash alike, or a repeat would be
// missed.
static unsigned site_hash(const TRACK_ROW *row)
{
    unsigned h = (unsigned)row->type * 31u + (unsigned)row->line;
    for (const char *p = row->file; *p; p++)
        h = h * 33u + (unsigned char)*p;
    return h;
}

static bool same_site(const TRACK_ROW *a, const TRACK_ROW *b)
{
    return a->type == b->type && a->line == b->line && strcmp(a->file, b->file) == 0;
}

static bool site_set_init(SITE_SET *set, int count)
{
    // Doubles from 16 until there are at least two slots per row: 20 rows need 40, so the size
    // goes 16, 32, 64. At least half the slots stay empty, which is what ends the probe loop in
    // repeats_earlier_row.
    unsigned size = 16;
    while (size < 2u * (unsigned)count)
        size *= 2;
    set->slots = (int *)calloc(size, sizeof(int));
    set->mask = size - 1;
    return set->slots != NULL;
}

// True when an earlier row comes from the same site; otherwise the row is
// added to the set.
static bool repeats_earlier_row(SITE_SET *set, const TRACK_ROW *rows, int index)
{
    const TRACK_ROW *row = &rows[index];
    // Without a slot array, because its allocation failed, the earlier rows are scanned one by
    // one: slower, but with the same answer.
    if (!set->slots) {
        for (int i = 0; i < index; i++)
            if (same_site(&rows[i], row))
                return true;
        return false;
    }
    for (unsigned at = site_hash(row) & set->mask;; at = (at + 1) & set->mask) {
        int held = set->slots[at];
        if (!held) {
            // Stored as index + 1 so that row 0 can be told from an empty slot.
            set->slots[at] = index + 1;
            return false;
        }
        if (same_site(&rows[held - 1], row))
            return true;
    }
}

// The live resource row that holds the handle of a release row, or NULL.
static const TRACK_ROW *declaring_row(const TRACK_ROW *rows, int count, const TRACK_ROW *release)
{
    for (int i = 0; i < count; i++) {
        // Relies on the numeric order of the row kinds: values below TRACK_BAD_RESIZE count as
        // resources. The first match wins.
        if (rows[i].handle == release->handle && rows[i].type != release->type && rows[i].type < TRACK_BAD_RESIZE)
            return &rows[i];
    }
    return NULL;
}

static void write_report(FILE *fp, const char *path, const TRACK_ROW *rows, int count,
                         const TRACK_ROW *overruns, int overrunCount)
{
    char message[MESSAGE_BUF_SIZE];
    char note[MESSAGE_BUF_SIZE];
    int errors = 0;
    SITE_SET sites;
    // The result can be ignored, since repeats_earlier_row copes with a missing slot array.
    site_set_init(&sites, count);
    QV_file_print(fp, "%s", "Memory or Resource allocate Errors:\n");
    QV_file_print(fp, "%s", "\n");
    for (int i = 0; i < count; i++) {
        // Only the first row of a site is printed and counted, so three leaks of one kind from the
        // same line add one error. Overruns below are not merged.
        if (repeats_earlier_row(&sites, rows, i))
            continue;
        const TRACK_ROW *row = &rows[i];
        QV_GetMsgLine(message_number(row->type), message, sizeof message);
        QV_file_print(fp, "%s(%d) : RunErr %s\n", row->file, row->line, message);
        errors++;
        if (row->type < TRACK_BAD_FREE)
            continue;
        const TRACK_ROW *decl = declaring_row(rows, count, row);
        if (!decl)
            continue;
        // The error text is already printed, so its buffer is reused for the note's format.
        QV_GetMsgLine(DECLARATION_NOTE, message, sizeof message);
        format_declaration_note(note, sizeof note, message, decl->file, decl->line,
                                decl->type == TRACK_NEW ? "new" : "malloc");
        QV_file_print(fp, "\t\t%s\n", note);
    }
    for (int i = 0; i < overrunCount; i++) {
        const TRACK_ROW *row = &overruns[i];
        QV_file_print(fp, "%s(%d) overPos=%d memLen=%d : RunErr %s\n", row->file, row->line, row->overPos,
                      row->size, "alocated memory has been written overflow.");
        errors++;
    }
    free(sites.slots);
    QV_file_print(fp, "\n%d errors\nsee errors in file - \"%s\"", errors, path);
}

// Starts "qv.exe" of the install folder with the marker arguments; the
// folder is quoted so that blanks in it cannot name another program.
static void start_report_viewer(const char *folder)
{
    char app[MAX_PATH];
    char cmdLine[MAX_PATH + 64];
    // snprintf returns the length it needed, so a result of at least the buffer size means a cut
    // path, and nothing is started.
    if (snprintf(app, sizeof app, "%s%s", folder, VIEWER_FILE_NAME) >= (int)sizeof app)
        return;
    snprintf(cmdLine, sizeof cmdLine, "\"%s\"%s", app, VIEWER_MARKER_ARGS);
    viewer_starter(app, cmdLine);
}

extern "C" void QV_test(void)
{
    // Held until the table is cleared, because the row pointers fetched below are used throughout
    // the report.
    tracker_lock();
    int count = compact_tracker_rows();
    int overrunCount = 0;
    TRACK_ROW *rows = tracker_rows(&count);
    TRACK_ROW *overruns = tracker_overruns(&overrunCount);
    // Once the state is REPORT_WRITTEN_STATE no further report is written, but the table is still
    // emptied.
    if ((count > 0 || overrunCount > 0) && QV_system(QVSYS_qvexe_state, 0, 0) != REPORT_WRITTEN_STATE) {
        const char *folder = QV_path();
        char path[MAX_PATH];
        FILE *fp = NULL;
        // Folder and name are joined without a separator, so the folder must already end with one.
        if (folder && snprintf(path, sizeof path, "%s%s", folder, REPORT_FILE_NAME) < (int)sizeof path)
            fp = fopen(path, "wb");
        if (fp) {
            write_report(fp, path, rows, count, overruns, overrunCount);
            // Closed before the viewer starts, so that buffered text has reached the file by then.
            fclose(fp);
            start_report_viewer(folder);
            QV_system(QVSYS_qvexe_state, REPORT_WRITTEN_STATE, 1);
        }
    }
    tracker_clear();
    tracker_unlock();
}
