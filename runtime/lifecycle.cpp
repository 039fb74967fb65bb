// Library start-up and shut-down.
#include "runtime/lifecycle.h"
#include "qvapi.h"
#include "runtime/asm_module.h"
#include "runtime/install_folder.h"
#include "runtime/native_binding.h"
#include "runtime/web_module.h"
#include "support/codepage.h"
#include "support/memory_report.h"
#include "support/tracker.h"

static HINSTANCE library_module;

void runtime_attach(HINSTANCE module)
{
    init_tracker_lock();
    init_codepage_tables();
    library_module = module;
    install_folder_init(module);
}

// At process end the loader lock is held and the other threads are gone:
// the report is written, but no viewer process is started.
static int no_viewer_start(const char *app, const char *cmdLine)
{
    (void)app;
    (void)cmdLine;
    return 0;
}

void runtime_detach(bool process_ending)
{
    if (!process_ending) {
        asm_module_release();
        web_module_release();
        free_all_libraries();
    } else {
        set_report_viewer_starter(no_viewer_start);
    }
    QV_test();
    delete_tracker_lock();
    install_folder_release();
}

HINSTANCE runtime_module(void)
{
    return library_module ? library_module : GetModuleHandleA(NULL);
}
