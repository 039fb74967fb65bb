// Drives the installer's dialog as a user would: starts the installer file as
// a child process, finds its dialog (the child's top-level window whose title
// begins "QV20 C/C++"), then runs the steps of the command line in order and
// prints what the user would read, in UTF-8, one item a line. Needs a real
// display: under Wine the test starts it in a desktop of its own on Xvfb.
// Every wait polls with a deadline; a step that times out prints "timeout:"
// and ends the child.
//
//   tool_dialog_driver <installer file> <step>...
//
// Steps:
//   set=<text>  type <text> into the folder field (1003)
//   field       print "field: <text of the folder field>"
//   titles      print "title: <dialog title>" and "button <id>: <title>"
//               for Install, Uninstall and Exit
//   press=<b>   click a button: install, uninstall, exit (no wait), or close
//               (the title bar's close box)
//   box         wait for a box captioned "DU20.93" that is not open yet and
//               print "box: <its text>"
//   log         print "log:" and the log (1004), then "end of log"
//   ok          press OK on the newest box and wait until it is gone
//   install, uninstall   press=<b> box log ok
//   exit        press Exit and wait until the installer has ended; a worker
//               still finishing refuses with "Thread is in running.": that
//               box is answered and Exit pressed again, as a user would
//   end         wait for the child's exit and print "exit code: <n>"
//   alive       print "alive" when the dialog is still open
// An installer still running after the last step is ended, with a line
// that says so.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

enum { ID_INSTALL = 1000, ID_UNINSTALL = 1001, ID_EXIT = 1002, ID_FOLDER = 1003, ID_LOG = 1004 };
enum { DEADLINE_MS = 120000, POLL_MS = 20 };

static const wchar_t BOX_CAPTION[] = L"DU20.93";
static const wchar_t TITLE_START[] = L"QV20 C/C++";

struct Driver {
    PROCESS_INFORMATION child;
    HWND dialog;
    HWND boxes[8];          // the boxes found by "box" and not yet closed, oldest first
    int boxCount;
};

static void print_utf8(const wchar_t *text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char *bytes = (char *)malloc(n > 0 ? n : 1);
    if (!bytes)
        return;
    bytes[0] = 0;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, n, NULL, NULL);
    fputs(bytes, stdout);
    free(bytes);
}

// The window's text through WM_GETTEXTLENGTH and WM_GETTEXT; malloc'ed.
static wchar_t *window_text(HWND w)
{
    LRESULT n = SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
    if (n < 0)
        n = 0;
    wchar_t *text = (wchar_t *)calloc(n + 1, sizeof(wchar_t));
    if (text)
        SendMessageW(w, WM_GETTEXT, n + 1, (LPARAM)text);
    return text;
}

static void print_labelled(const char *label, HWND w)
{
    wchar_t *text = window_text(w);
    fputs(label, stdout);
    print_utf8(text ? text : L"");
    fputs("\n", stdout);
    free(text);
}

struct Search {
    DWORD pid;
    const Driver *driver;   // for boxes: the ones already open are skipped
    bool box;
    HWND found;
};

static bool box_known(const Driver *d, HWND w)
{
    for (int i = 0; i < d->boxCount; i++)
        if (d->boxes[i] == w)
            return true;
    return false;
}

static BOOL CALLBACK search_window(HWND w, LPARAM arg)
{
    Search *s = (Search *)arg;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->pid || !IsWindowVisible(w))
        return TRUE;
    wchar_t title[256];
    if (!GetWindowTextW(w, title, 256))
        return TRUE;
    if (s->box) {
        wchar_t cls[16];
        if (wcscmp(title, BOX_CAPTION) != 0 || !GetClassNameW(w, cls, 16) || wcscmp(cls, L"#32770") != 0
            || box_known(s->driver, w))
            return TRUE;
    } else if (wcsncmp(title, TITLE_START, wcslen(TITLE_START)) != 0) {
        return TRUE;
    }
    s->found = w;
    return FALSE;
}

static bool child_running(const Driver *d)
{
    return WaitForSingleObject(d->child.hProcess, 0) == WAIT_TIMEOUT;
}

// Polls for the dialog or a new box of the child; NULL at the deadline or
// when the child ends first.
static HWND wait_window(const Driver *d, bool box)
{
    DWORD start = GetTickCount();
    for (;;) {
        Search s = { d->child.dwProcessId, d, box, NULL };
        EnumWindows(search_window, (LPARAM)&s);
        if (s.found)
            return s.found;
        if (!child_running(d) || GetTickCount() - start > DEADLINE_MS)
            return NULL;
        Sleep(POLL_MS);
    }
}

static void give_up(Driver *d, const char *what)
{
    printf("timeout: %s\n", what);
    fflush(stdout);
    if (child_running(d))
        TerminateProcess(d->child.hProcess, 99);
    exit(2);
}

// A click as the button sends it: posted, so that a box opened by the
// dialog's handler does not hold the driver.
static void press(Driver *d, const char *name)
{
    if (strcmp(name, "close") == 0) {
        PostMessageW(d->dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    int id = strcmp(name, "install") == 0 ? ID_INSTALL : strcmp(name, "uninstall") == 0 ? ID_UNINSTALL
           : strcmp(name, "exit") == 0 ? ID_EXIT : 0;
    if (!id) {
        printf("unknown button: %s\n", name);
        exit(3);
    }
    PostMessageW(d->dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d->dialog, id));
}

static void wait_box(Driver *d)
{
    if (d->boxCount == (int)(sizeof d->boxes / sizeof d->boxes[0]))
        give_up(d, "too many open boxes");
    HWND box = wait_window(d, true);
    if (!box)
        give_up(d, "no box");
    d->boxes[d->boxCount++] = box;
    // The text of a message box is its static control 0xFFFF.
    HWND text = GetDlgItem(box, 0xFFFF);
    print_labelled("box: ", text ? text : box);
}

static void press_ok(Driver *d)
{
    if (d->boxCount == 0)
        give_up(d, "no open box to press OK on");
    HWND box = d->boxes[--d->boxCount];
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(box, IDOK));
    DWORD start = GetTickCount();
    while (IsWindow(box)) {
        if (GetTickCount() - start > DEADLINE_MS)
            give_up(d, "the box stays open");
        Sleep(POLL_MS);
    }
}

static void press_exit(Driver *d)
{
    DWORD start = GetTickCount();
    press(d, "exit");
    while (child_running(d)) {
        if (GetTickCount() - start > DEADLINE_MS)
            give_up(d, "the installer does not end on Exit");
        Search s = { d->child.dwProcessId, d, true, NULL };
        EnumWindows(search_window, (LPARAM)&s);
        if (s.found) {
            wchar_t text[64] = L"";
            HWND t = GetDlgItem(s.found, 0xFFFF);
            GetWindowTextW(t ? t : s.found, text, 64);
            if (wcscmp(text, L"Thread is in running.") != 0) {
                print_labelled("box on Exit: ", t ? t : s.found);
                give_up(d, "a box other than the running worker's on Exit");
            }
            PostMessageW(s.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(s.found, IDOK));
            while (IsWindow(s.found) && GetTickCount() - start <= DEADLINE_MS)
                Sleep(POLL_MS);
            press(d, "exit");
        }
        Sleep(POLL_MS);
    }
}

static void print_log(Driver *d)
{
    wchar_t *text = window_text(GetDlgItem(d->dialog, ID_LOG));
    fputs("log:\n", stdout);
    print_utf8(text ? text : L"");
    fputs("\nend of log\n", stdout);
    free(text);
}

static void set_folder(Driver *d, const wchar_t *text)
{
    SendMessageW(GetDlgItem(d->dialog, ID_FOLDER), WM_SETTEXT, 0, (LPARAM)text);
}

static void run_step(Driver *d, const wchar_t *wstep)
{
    if (wcsncmp(wstep, L"set=", 4) == 0) {
        set_folder(d, wstep + 4);
        return;
    }
    char step[64];
    if (!WideCharToMultiByte(CP_UTF8, 0, wstep, -1, step, sizeof step, NULL, NULL)) {
        puts("step too long");
        exit(3);
    }
    if (strncmp(step, "press=", 6) == 0) {
        press(d, step + 6);
    } else if (strcmp(step, "install") == 0 || strcmp(step, "uninstall") == 0) {
        press(d, step);
        wait_box(d);
        print_log(d);
        press_ok(d);
    } else if (strcmp(step, "exit") == 0) {
        press_exit(d);
    } else if (strcmp(step, "field") == 0) {
        print_labelled("field: ", GetDlgItem(d->dialog, ID_FOLDER));
    } else if (strcmp(step, "titles") == 0) {
        print_labelled("title: ", d->dialog);
        for (int id = ID_INSTALL; id <= ID_EXIT; id++) {
            char label[32];
            sprintf(label, "button %d: ", id);
            print_labelled(label, GetDlgItem(d->dialog, id));
        }
    } else if (strcmp(step, "box") == 0) {
        wait_box(d);
    } else if (strcmp(step, "log") == 0) {
        print_log(d);
    } else if (strcmp(step, "ok") == 0) {
        press_ok(d);
    } else if (strcmp(step, "alive") == 0) {
        if (child_running(d) && IsWindow(d->dialog))
            puts("alive");
    } else if (strcmp(step, "end") == 0) {
        if (WaitForSingleObject(d->child.hProcess, DEADLINE_MS) != WAIT_OBJECT_0)
            give_up(d, "the installer does not end");
        DWORD code = 0;
        GetExitCodeProcess(d->child.hProcess, &code);
        printf("exit code: %lu\n", (unsigned long)code);
    } else {
        printf("unknown step: %s\n", step);
        exit(3);
    }
    fflush(stdout);
}

int main(void)
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) {
        puts("usage: tool_dialog_driver <installer file> <step>...");
        return 3;
    }
    static Driver d;
    STARTUPINFOW si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    wchar_t cmd[600];
    _snwprintf(cmd, 600, L"\"%ls\"", argv[1]);
    cmd[599] = 0;
    if (!CreateProcessW(argv[1], cmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &d.child)) {
        printf("cannot start the installer (error %lu)\n", (unsigned long)GetLastError());
        return 3;
    }
    d.dialog = wait_window(&d, false);
    if (!d.dialog)
        give_up(&d, "no dialog");
    for (int i = 2; i < argc; i++)
        run_step(&d, argv[i]);
    // An installer left open would keep its desktop, and the test, waiting.
    if (child_running(&d)) {
        puts("installer still running: ended");
        TerminateProcess(d.child.hProcess, 99);
    }
    return 0;
}
