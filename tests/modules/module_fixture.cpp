// Shared set-up of the module tests (see module_fixture.h).
#include "module_fixture.h"
#include <string.h>
#include "runtime/install_folder.h"
#include "runtime/native_binding.h"

namespace {

// The variable exists for its initializer: the environment is registered before main starts the
// tests, and the test framework then owns and deletes it.
testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

// The stand-in for the entry word of the function-table module, so that the
// library takes the table of the module this test loaded.
void (*loaded_entry)(FUN_DATA **, int *, DLL_DATA **, int *, FUN_DATA *, int);

// Passes its arguments on unchanged. loaded_entry must be set before this function is installed
// and stay valid until the bindings are reset.
void hand_over_loaded_table(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *builtin,
                            int builtinCount)
{
    loaded_entry(pFun, pFunCount, pDll, pDllCount, builtin, builtinCount);
}

}  // namespace

std::string module_install_folder()
{
    std::string folder = set_up_install_folder("mod", INSTALL_MESSAGE_FILE);
    // File names are appended directly, so this path has to end in a separator.
    std::string dist = QV_TEST_DIST_DIR;
    CopyFileA((dist + "qv.ah").c_str(), (folder + "qv.ah").c_str(), FALSE);
    copy_tree(dist + "include\\", folder + "include\\");
    copy_tree(dist + "src\\", folder + "src\\");
    CreateDirectoryA((folder + "www").c_str(), NULL);
    return folder;
}

static int run_kept(const CProgram &program, void *argc, void *argv, QV_STATE_DATA *st)
{
    // The run takes a writable buffer, so it gets a copy and the caller's program stays unchanged.
    std::vector<unsigned char> image = program.image;
    // With the state zeroed, a run that leaves no program block shows as a null memCodeptr, which
    // both callers test for.
    memset(st, 0, sizeof *st);
    return QV_RunFunction((char *)image.data(), (int)image.size(), (ptrdiff_t)argc, (char **)argv, NULL, NULL,
                          argc, (char *)argv, 1, st);
}

bool load_kept_module(const std::string &path, KeptModule *out)
{
    *out = KeptModule();
    std::string source = read_whole_file(path);
    // An empty file counts as unreadable.
    if (source.empty()) {
        ADD_FAILURE() << "cannot read " << path;
        return false;
    }
    CProgram program;
    if (!compile_c_program(source, path.c_str(), &program)) {
        out->diagnostics = program.diagnostics;
        ADD_FAILURE() << path << " does not compile:\n" << program.diagnostics;
        return false;
    }
    QV_STATE_DATA st;
    // The program's main receives the address of out->word and stores its entry there, so out must
    // stay in place during the run.
    int code = run_kept(program, &out->word, NULL, &st);
    // Kept before the result is checked, so that free_kept_module can release the block even after
    // a failed run.
    out->handle = st.runTest.memCodeptr;
    if (code != QV_RUN_EXE || !out->handle) {
        ADD_FAILURE() << path << " does not run: " << code;
        return false;
    }
    return true;
}

int run_source(const std::string &source, const char *file, void *argc, void *argv, int *result,
               std::string *diagnostics)
{
    *result = -1;
    CProgram program;
    if (!compile_c_program(source, file, &program)) {
        if (diagnostics)
            *diagnostics = program.diagnostics;
        // *result is still -1 here, and the caller's diagnostics are filled only if it passed a
        // string.
        return QV_RUN_COMPILEERR;
    }
    QV_STATE_DATA st;
    int code = run_kept(program, argc, argv, &st);
    if (code == QV_RUN_EXE && st.runTest.memCodeptr) {
        // The second word is main's result, which a release would call as a
        // clean-up function.
        int *words = (int *)st.runTest.memCodeptr;
        *result = words[1];
        words[1] = 0;
        QV_cppFree(st.runTest.memCodeptr);
    }
    return code;
}

void free_kept_module(KeptModule *m)
{
    // Clearing both pointers afterwards is what makes a second call harmless.
    if (m->handle)
        QV_cppFree(m->handle);
    m->handle = nullptr;
    m->word = nullptr;
}

void ModuleTest::SetUp()
{
    native_binding_reset_for_tests();
    QV_exe_exit_prompt(0);
    folder = module_install_folder();
}

void ModuleTest::TearDown()
{
    // The bindings point into the module's tables: they go first.
    native_binding_reset_for_tests();
    free_kept_module(&func_module);
    // The entry lay in the module just released, so the pointer must not outlive it.
    loaded_entry = nullptr;
    QV_exe_exit_prompt(0);
    remove_tree(folder);
}

bool ModuleTest::load_function_table()
{
    if (!load_kept_module(folder + "src\\qvfunc.cpp", &func_module))
        return false;
    // The module can run without error and still leave the word null, and calling through it would
    // crash.
    if (!func_module.word) {
        ADD_FAILURE() << "qvfunc.cpp stored no entry";
        return false;
    }
    loaded_entry = (void (*)(FUN_DATA **, int *, DLL_DATA **, int *, FUN_DATA *, int))func_module.word;
    // This first call fills the test's own view of the tables for extended_row. They belong to the
    // module and are valid until TearDown releases it.
    loaded_entry(&table.funs, &table.fun_count, &table.dlls, &table.dll_count, native_fun_table, native_fun_count);
    // Installed only after loaded_entry is set, because the library may call the hook from then
    // on.
    native_binding_set_table_entry_for_tests(hand_over_loaded_table);
    return table.funs && table.dlls;
}

int ModuleTest::extended_row(const char *name) const
{
    // Rows without a name are skipped, and the first match wins if a name occurs twice.
    for (int i = 0; i < table.fun_count; i++)
        if (table.funs[i].str && strcmp(table.funs[i].str, name) == 0)
            return i;
    return -1;
}
