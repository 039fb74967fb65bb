/*
 * Fixture support that resets the native binding around each test, records message boxes instead
 * of waiting for a user, and can serve the binding a table built by the test.
 */
#include "binding_fixture.h"
#include <stdio.h>
#include <string.h>
#include "runtime/message_box.h"

std::vector<RecordedBox> BindingTest::boxes;
int BindingTest::answer = IDYES;

int builtin_row(const char *name)
{
    for (int row = 0; row < native_fun_count; row++)
        if (strcmp(native_fun_table[row].str, name) == 0)
            return row;
    return -1;
}

void BindingTest::SetUp()
{
    folder = set_up_install_folder("qvbind", INSTALL_EMPTY);
    native_binding_reset_for_tests();
    QV_exe_exit_prompt(0);
    boxes.clear();
    answer = IDYES;
    qv_set_message_box_answerer(record_box);
}

void BindingTest::TearDown()
{
    native_binding_reset_for_tests();
    qv_set_message_box_answerer(NULL);
    QV_exe_exit_prompt(0);
    remove_tree(folder);
}

int BindingTest::record_box(const char *text, const char *caption, UINT type)
{
    // A null text or caption is recorded as "", since a std::string must not be built from a null
    // pointer.
    boxes.push_back(RecordedBox{text ? text : "", caption ? caption : "", type});
    return answer;
}

// fake_entry gets no context argument, so use_fake_table leaves the table here first.
static FakeTable *fake_table;

static void fake_entry(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *builtin,
                       int builtinCount)
{
    // The pointers handed out go stale if funs or dlls reallocates afterwards.
    fake_table->calls++;
    *pFun = fake_table->funs.data();
    *pFunCount = (int)fake_table->funs.size();
    *pDll = fake_table->dlls.data();
    *pDllCount = (int)fake_table->dlls.size();
    fake_table->builtin = builtin;
    fake_table->builtin_count = builtinCount;
}

void BindingTest::use_fake_table()
{
    fake_table = &table;
    native_binding_set_table_entry_for_tests(fake_entry);
}
