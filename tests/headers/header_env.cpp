// The shared set-up of the header probes (see header_env.h).
#include "header_env.h"
#include <io.h>
#include <fcntl.h>
#include <stdio.h>
#include "runtime/install_folder.h"
#include "runtime/native_binding.h"
#include "test_files.h"

// Registered during static initialisation, so the environment is in place before gtest runs the
// first suite; gtest owns and deletes the object.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

static void empty_table(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *,
                        int)
{
    *pFun = NULL;
    *pFunCount = 0;
    *pDll = NULL;
    *pDllCount = 0;
}

void HeaderTest::SetUpTestSuite()
{
    // Set once per suite, before any test body compiles a program.
    install_folder_set_for_tests(QV_TEST_DIST_DIR);
    native_binding_set_table_entry_for_tests(empty_table);
}

bool HeaderTest::compile(const std::string &source, CProgram *program)
{
    bool ok = compile_c_program(source, "probe.c", program);
    EXPECT_TRUE(ok) << program->diagnostics;
    return ok;
}

int HeaderTest::run(const CProgram &program, std::string *out)
{
    out->clear();
    TempFolder folder("hdr");
    std::string path = folder.file("out.txt");
    // Text still buffered for the real output must leave before descriptor 1 changes, or it would
    // land in the caught file.
    fflush(stdout);
    int saved = _dup(1);
    int file = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    if (saved < 0 || file < 0) {
        ADD_FAILURE() << "cannot catch standard output in " << path;
        return -1000;
    }
    _dup2(file, 1);
    int result = 0;
    int code = run_c_image(program, &result);
    // Flushed while descriptor 1 is still the file; after the restore, the program's buffered
    // lines would go to the real output.
    fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
    _close(file);
    *out = read_whole_file(path);
    // A program may itself return -1 (EOF), so a failed run has the far-off value -1000.
    return code == QV_RUN_EXE ? result : -1000;
}
