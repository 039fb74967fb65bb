// Binding of native-function positions by name: the built-in and extended
// tables, DLLs loaded for compiled programs, the "y.mem" report lines and
// Yes/No prompts for missing DLLs and functions, traps for calls through
// rows that could not be bound, and the release of it all at shut-down.
//
// The self-contained stub builds this file with QV_SELF_STUB: its extended
// rows are compiled in, its report folder (QV_path) is the program folder,
// DLLs load by their bare names and "qvapi.dll" only from the folders
// qxw_find_library tries.
#include <windows.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/lifecycle.h"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"
#ifdef QV_SELF_STUB
#include "launcher/self_stub.h"
#else
#include "runtime/web_module.h"
#endif

// One DLL loaded through load_library_logged, with copies of its names.
struct LOADED_DLL {
    HMODULE module;
    char *dll_name;
    char *src_name; // NULL when no source file named it
};

static LOADED_DLL *loaded_dlls;
static int loaded_dll_count;

// The extended tables, owned by the module that handed them over.
static FUN_DATA *ext_funs;
static int ext_fun_count;
static DLL_DATA *ext_dlls;
static int ext_dll_count;
static bool ext_loaded;
static bool ext_loading;
static void *func_table_module; // handle of the loaded "qvfunc.cpp"
static qv_get_function_entry test_table_entry;

// Message texts hold up to three paths and two names; longer texts are cut.
enum { TEXT_SIZE = 4 * MAX_PATH + 256, REPORT_PATH_SIZE = MAX_PATH + 16 };

static const char *or_null(const char *s)
{
    return s ? s : "(null)";
}

static void format_text(char *buf, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(buf, size, format, args);
    va_end(args);
    buf[size - 1] = 0;
}

// Install folder + "y.mem"; an empty text when it does not fit.
static void report_path(char *buf)
{
    const char *folder = QV_path();
    int n = snprintf(buf, REPORT_PATH_SIZE, "%sy.mem", folder ? folder : "");
    if (n < 0 || n >= REPORT_PATH_SIZE)
        buf[0] = 0;
}

static void raise_exit_prompt(void)
{
    QV_exe_exit_prompt(QV_exe_exit_prompt(-1) + 1);
}

static bool ask_continue(const char *text)
{
    return qv_message_box(GetActiveWindow(), text, QV_TITLE, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// After a declined prompt every later miss is only counted; otherwise the
// user is asked, and anything but Yes counts as a decline.
static void prompt_to_continue(const char *text)
{
    if (QV_exe_exit_prompt(-1) != 0 || !ask_continue(text))
        raise_exit_prompt();
}

void write_mem_report(const char *extra, const char *report_file, const char *text, const char *paren)
{
    if (!report_file || !report_file[0])
        return;
    FILE *fp = fopen(report_file, "ab");
    if (!fp)
        return;
    fputs("\r\n", fp);
    if (paren) {
        fputs("(", fp);
        fputs(paren, fp);
        fputs(")   ", fp);
    }
    if (text)
        fputs(text, fp);
    if (extra) {
        fputs("        ", fp);
        fputs(extra, fp);
    }
    fclose(fp);
}

static char *copy_text(const char *s)
{
    if (!s)
        return NULL;
    size_t n = strlen(s) + 1;
    char *copy = (char *)malloc(n);
    if (copy)
        memcpy(copy, s, n);
    return copy;
}

// Lists a loaded DLL; false (list unchanged) when memory runs out.
static bool add_loaded_dll(HMODULE module, const char *dll_name, const char *src_name)
{
    LOADED_DLL *grown = (LOADED_DLL *)realloc(loaded_dlls, (loaded_dll_count + 1) * sizeof *grown);
    if (!grown)
        return false;
    loaded_dlls = grown;
    LOADED_DLL *row = &loaded_dlls[loaded_dll_count];
    row->module = module;
    row->dll_name = copy_text(dll_name);
    row->src_name = copy_text(src_name);
    if (!row->dll_name || (src_name && !row->src_name)) {
        free(row->dll_name);
        free(row->src_name);
        return false;
    }
    loaded_dll_count++;
    return true;
}

HMODULE load_library_logged(const char *src_name, const char *dll_name, int quiet)
{
    HMODULE module = dll_name ? LoadLibraryA(dll_name) : NULL;
#ifndef QV_SELF_STUB
    if (!module && dll_name) {
        char path[MAX_PATH];
        const char *folder = QV_path();
        int n = snprintf(path, sizeof path, "%s%s", folder ? folder : "", dll_name);
        if (n > 0 && n < (int)sizeof path)
            module = LoadLibraryA(path);
    }
#endif
    if (!module) {
        if (quiet)
            return NULL;
        char report[REPORT_PATH_SIZE], text[TEXT_SIZE];
        report_path(report);
        format_text(text, sizeof text,
                    " %s\n\n this DLL file cannot be found.\n source file: %s\n \n\n please see :   %s\n\n"
                    "                continue?",
                    or_null(dll_name), or_null(src_name), report);
        write_mem_report(src_name, report, or_null(dll_name), or_null(dll_name));
        prompt_to_continue(text);
        return NULL;
    }
    if (!add_loaded_dll(module, dll_name, src_name)) {
        FreeLibrary(module);
        return NULL;
    }
    return module;
}

extern "C" HMODULE __stdcall QV_LoadLibrary(const char *src_name, const char *dll_name)
{
    return load_library_logged(src_name, dll_name, 0);
}

extern "C" BOOL __stdcall QV_FreeLibrary(HMODULE module)
{
    return FreeLibrary(module);
}

// The name as text, also when it is an ordinal.
static const char *function_label(const char *name, char *buf, size_t size)
{
    if (IS_INTRESOURCE(name)) {
        snprintf(buf, size, "#%u", (unsigned)(uintptr_t)name);
        return buf;
    }
    return name;
}

extern "C" void *__stdcall QV_GetProcAddress(HMODULE module, const char *name)
{
    if (!module)
        return NULL;
    void *func = name ? (void *)GetProcAddress(module, name) : NULL;
    if (func)
        return func;
    const char *dll_name = NULL, *src_name = NULL;
    for (int i = 0; i < loaded_dll_count; i++)
        if (loaded_dlls[i].module == module) {
            dll_name = loaded_dlls[i].dll_name;
            src_name = loaded_dlls[i].src_name;
            break;
        }
    char label[16], report[REPORT_PATH_SIZE], text[TEXT_SIZE];
    const char *shown = or_null(function_label(name, label, sizeof label));
    report_path(report);
    format_text(text, sizeof text,
                "  %s\n\n  This function Cannot be Found.\n  DLL file: %s\n  Source file: %s\n  \n"
                "  Please see :   %s\n\n          Continue?",
                shown, or_null(dll_name), src_name ? src_name : "nuknown", report);
    write_mem_report(src_name, report, shown, dll_name);
    prompt_to_continue(text);
    return NULL;
}

bool report_missing_function(const char *name, const char *dll)
{
    char report[REPORT_PATH_SIZE], text[TEXT_SIZE];
    report_path(report);
    format_text(text, sizeof text,
                "%s\n requires DLL file: %s\n\n          please see :   %s\n\n                Continue?",
                or_null(name), or_null(dll), report);
    write_mem_report(NULL, report, or_null(name), or_null(dll));
    if (QV_exe_exit_prompt(-1) != 0)
        return true;
    return !ask_continue(text);
}

// ---------------------------------------------------------------------------
// Extended table

int native_extended_count(void)
{
    return ext_loaded ? ext_fun_count : -1;
}

const char *native_extended_name(int row)
{
    return ext_loaded && row >= 0 && row < ext_fun_count ? ext_funs[row].str : NULL;
}

void native_binding_set_table_entry_for_tests(qv_get_function_entry entry)
{
    test_table_entry = entry;
}

#ifndef QV_SELF_STUB
static void func_table_failed(bool loaded)
{
    report_module_failure("qvfunc.cpp", loaded);
    if (QV_exe_exit_prompt(-1) == 0)
        qv_message_box(GetActiveWindow(), "qvfunc.cpp", "File has errors. See y.err", MB_OK | MB_ICONERROR);
    fflush(NULL);
    ExitProcess(QV_EXIT_FUNC_TABLE_FAILED);
}
#endif

void load_func_table_module(void)
{
    // The module's own load binds native rows too; it must not come back here.
    if (ext_loaded || ext_loading)
        return;
    ext_loading = true;
    qv_get_function_entry entry = test_table_entry;
#ifdef QV_SELF_STUB
    if (!entry)
        entry = qxw_extended_tables;
#else
    if (!entry) {
        // The load resets the exit-prompt state; a decline made earlier in
        // this run still holds afterwards.
        int prompt_state = QV_exe_exit_prompt(-1);
        void *word = NULL;
        void *handle = QV_cppLoad("qvfunc.cpp", 0, &word, 0);
        QV_exe_exit_prompt(prompt_state);
        if (!handle || !word) {
            if (handle)
                QV_cppFree(handle);
            func_table_failed(handle != NULL);
            return;
        }
        func_table_module = handle;
        entry = (qv_get_function_entry)word;
    }
#endif
    FUN_DATA *funs = NULL;
    DLL_DATA *dlls = NULL;
    int fun_count = 0, dll_count = 0;
    entry(&funs, &fun_count, &dlls, &dll_count, native_fun_table, native_fun_count);
    ext_funs = funs;
    ext_fun_count = funs && fun_count > 0 ? fun_count : 0;
    ext_dlls = dlls;
    ext_dll_count = dlls && dll_count > 0 ? dll_count : 0;
    ext_loaded = true;
    ext_loading = false;
}

// ---------------------------------------------------------------------------
// Traps for rows that could not be bound: one 16-byte stub per position,
// "push position; mov eax, unbound_call_trap; call eax", in pages of
// executable memory.

struct TrapStub {
    int pos;
    unsigned char *code;
};

enum { TRAP_PAGE_SIZE = 4096, TRAP_STUB_SIZE = 16 };

static TrapStub *trap_stubs;
static int trap_stub_count;
static unsigned char **trap_pages;
static int trap_page_count;
static int trap_page_used = TRAP_PAGE_SIZE;

static const char *dll_of_position(int pos)
{
    int row = pos - QV_INNER_BASE;
    if (row >= 0 && row < NATIVE_BUILTIN_ROWS) {
        int dllno = native_fun_table[row].dllno;
        return dllno >= 0 && dllno < NATIVE_BUILTIN_DLLS ? native_dll_table[dllno].str : NULL;
    }
    row -= NATIVE_BUILTIN_ROWS;
    if (ext_loaded && row >= 0 && row < ext_fun_count) {
        int dllno = ext_funs[row].dllno;
        return dllno >= 0 && dllno < ext_dll_count ? ext_dlls[dllno].str : NULL;
    }
    return NULL;
}

// Reached from a call site of an unbound row: names the row and ends the run.
__attribute__((force_align_arg_pointer)) static void __cdecl unbound_call_trap(int pos)
{
    char label[32], report[REPORT_PATH_SIZE], text[TEXT_SIZE];
    const char *name = QV_name_of_innerfunc(pos);
    if (!name) {
        snprintf(label, sizeof label, "native function %d", pos - QV_INNER_BASE);
        name = label;
    }
    report_path(report);
    write_mem_report("was called but is not bound", report, name, dll_of_position(pos));
    if (QV_exe_exit_prompt(-1) == 0) {
        format_text(text, sizeof text,
                    " %s\n\n this function was called but could not be bound.\n The program ends.\n\n"
                    " please see :   %s",
                    name, report);
        qv_message_box(GetActiveWindow(), text, QV_TITLE, MB_OK | MB_ICONERROR);
    }
    fflush(NULL);
    ExitProcess(QV_EXIT_UNBOUND_CALL);
}

// The trap stub of a position, made on first need; NULL when no executable
// memory can be had.
static void *trap_for_position(int pos)
{
    for (int i = 0; i < trap_stub_count; i++)
        if (trap_stubs[i].pos == pos)
            return trap_stubs[i].code;
    TrapStub *grown = (TrapStub *)realloc(trap_stubs, (trap_stub_count + 1) * sizeof *grown);
    if (!grown)
        return NULL;
    trap_stubs = grown;
    if (trap_page_used + TRAP_STUB_SIZE > TRAP_PAGE_SIZE) {
        unsigned char **pages = (unsigned char **)realloc(trap_pages, (trap_page_count + 1) * sizeof *pages);
        if (!pages)
            return NULL;
        trap_pages = pages;
        unsigned char *page = (unsigned char *)VirtualAlloc(NULL, TRAP_PAGE_SIZE, MEM_COMMIT | MEM_RESERVE,
                                                            PAGE_EXECUTE_READWRITE);
        if (!page)
            return NULL;
        trap_pages[trap_page_count++] = page;
        trap_page_used = 0;
    }
    unsigned char *code = trap_pages[trap_page_count - 1] + trap_page_used;
    trap_page_used += TRAP_STUB_SIZE;
    uint32_t target = (uint32_t)(uintptr_t)&unbound_call_trap;
    uint32_t position = (uint32_t)pos;
    code[0] = 0x68; // push imm32
    memcpy(code + 1, &position, 4);
    code[5] = 0xB8; // mov eax, imm32
    memcpy(code + 6, &target, 4);
    code[10] = 0xFF; // call eax
    code[11] = 0xD0;
    memset(code + 12, 0xCC, TRAP_STUB_SIZE - 12);
    FlushInstructionCache(GetCurrentProcess(), code, TRAP_STUB_SIZE);
    trap_stubs[trap_stub_count].pos = pos;
    trap_stubs[trap_stub_count].code = code;
    trap_stub_count++;
    return code;
}

static void free_traps(void)
{
    for (int i = 0; i < trap_page_count; i++)
        VirtualFree(trap_pages[i], 0, MEM_RELEASE);
    free(trap_pages);
    free(trap_stubs);
    trap_pages = NULL;
    trap_page_count = 0;
    trap_page_used = TRAP_PAGE_SIZE;
    trap_stubs = NULL;
    trap_stub_count = 0;
}

// ---------------------------------------------------------------------------
// Binding

extern "C" const char *QV_name_of_innerfunc(int func_pos)
{
    int row = (func_pos & 0x7FFFFFFF) - QV_INNER_BASE;
    if (row < 0)
        return NULL;
    if (row < NATIVE_BUILTIN_ROWS)
        return native_fun_table[row].str;
    row -= NATIVE_BUILTIN_ROWS;
    return ext_loaded && row < ext_fun_count ? ext_funs[row].str : NULL;
}

// Same first four bytes and equal without regard to case.
static bool same_dll_name(const char *a, const char *b)
{
    return a && b && strncmp(a, b, 4) == 0 && _stricmp(a, b) == 0;
}

// Module handle for a DLL row: the library itself is never loaded by name.
static HMODULE bind_dll(const char *dll_name)
{
    if (!dll_name)
        return NULL;
    HMODULE self = runtime_module();
    if (GetModuleHandleA(dll_name) == self)
        return self;
#ifdef QV_SELF_STUB
    if (same_dll_name(dll_name, "qvapi.dll")) {
        HMODULE lib = qxw_find_library();
        if (lib && !add_loaded_dll(lib, dll_name, NULL)) {
            FreeLibrary(lib);
            lib = NULL;
        }
        return lib;
    }
#endif
    return load_library_logged(NULL, dll_name, 1);
}

// Address bound to position pos (bit 31 clear), NULL when it cannot be bound.
static void *bind_position(int pos)
{
    int row = pos - QV_INNER_BASE;
    native_table_fill_presets();
    if (row < 0)
        return NULL;
    FUN_DATA *fun;
    DLL_DATA *dll = NULL, *own_dll = NULL;
    if (row < NATIVE_BUILTIN_ROWS) {
        fun = &native_fun_table[row];
        if (fun->dllno >= 0 && fun->dllno < NATIVE_BUILTIN_DLLS)
            dll = &native_dll_table[fun->dllno];
    } else {
        load_func_table_module();
        int ext = row - NATIVE_BUILTIN_ROWS;
        if (!ext_loaded || ext >= ext_fun_count)
            return NULL;
        fun = &ext_funs[ext];
        if (ext_dll_count > 0) {
            if (fun->dllno < 0 || fun->dllno >= ext_dll_count)
                fun->dllno = ext_dll_count - 1;
            dll = own_dll = &ext_dlls[fun->dllno];
            if (!dll->hdll)
                for (int i = 0; i < NATIVE_BUILTIN_DLLS; i++)
                    if (same_dll_name(native_dll_table[i].str, dll->str)) {
                        dll = &native_dll_table[i];
                        break;
                    }
        }
    }
    // A row of the library's exports with a function of its own is the
    // export of the module holding the library; linked into a program, the
    // library has no exports and the function is taken (never a second
    // copy of the library).
    void *own = row < NATIVE_BUILTIN_ROWS ? native_table_own_export(row) : NULL;
    if (!fun->func && own) {
        fun->func = QV_GetProcAddress(runtime_module(), fun->str);
        if (!fun->func)
            fun->func = own;
    }
    if (!fun->func) {
        if (dll && !dll->hdll)
            dll->hdll = (void *)bind_dll(dll->str);
        if (dll && dll->hdll) {
            fun->func = QV_GetProcAddress((HMODULE)dll->hdll, fun->str);
            if (own_dll && !own_dll->hdll)
                own_dll->hdll = dll->hdll;
        }
        if (!fun->func) {
            fun->func = (void *)-1;
            if (report_missing_function(fun->str, dll ? dll->str : NULL))
                raise_exit_prompt();
        }
    }
    return fun->func == (void *)-1 ? NULL : fun->func;
}

extern "C" void *__stdcall QV_get_a_innerfunc(int func_pos)
{
    return bind_position(func_pos & 0x7FFFFFFF);
}

void *native_call_target(int func_pos)
{
    int pos = func_pos & 0x7FFFFFFF;
    void *func = bind_position(pos);
    return func ? func : trap_for_position(pos);
}

// ---------------------------------------------------------------------------
// Shut-down

void free_all_libraries(void)
{
    HMODULE self = runtime_module();
    void *builtin0 = native_dll_table[0].hdll, *builtin1 = native_dll_table[1].hdll;
    for (int i = 0; i < NATIVE_BUILTIN_DLLS; i++) {
        HMODULE h = (HMODULE)native_dll_table[i].hdll;
        if (h && h != self)
            FreeLibrary(h);
    }
    native_dll_table[0].hdll = 0;
    for (int i = 0; i < loaded_dll_count; i++) {
        free(loaded_dlls[i].dll_name);
        free(loaded_dlls[i].src_name);
    }
    for (int i = 0; i < ext_dll_count; i++) {
        void *h = ext_dlls[i].hdll;
        if (h && h != builtin0 && h != builtin1 && h != (void *)self)
            FreeLibrary((HMODULE)h);
    }
    if (func_table_module) {
        QV_cppFree(func_table_module);
        func_table_module = NULL;
    }
    ext_funs = NULL;
    ext_dlls = NULL;
    ext_fun_count = ext_dll_count = 0;
    ext_loaded = false;
    free(loaded_dlls);
    loaded_dlls = NULL;
    loaded_dll_count = 0;
    free_traps();
}

#ifndef QV_SELF_STUB
void native_binding_reset_for_tests(void)
{
    free_all_libraries();
    native_table_reset();
    test_table_entry = NULL;
}
#endif
