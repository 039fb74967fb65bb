#include "binding_fixture.h"
#include <stdio.h>
#include <string.h>
#include "runtime/install_folder.h"
#include "runtime/message_box.h"

std::vector<RecordedBox> BindingTest::boxes;
int BindingTest::answer = IDYES;

std::string read_whole_file(const std::string &path)
{
    std::string out;
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        out.append(buf, n);
    fclose(fp);
    return out;
}

bool file_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int builtin_row(const char *name)
{
    for (int row = 0; row < native_fun_count; row++)
        if (strcmp(native_fun_table[row].str, name) == 0)
            return row;
    return -1;
}

std::string program_folder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}

static void remove_tree(const std::string &dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(dir + name + "\\");
            else
                DeleteFileA((dir + name).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

void BindingTest::SetUp()
{
    static int counter;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%sqvbind_%lu_%d_%s\\", temp, GetCurrentProcessId(), ++counter, info->name());
    folder = name;
    CreateDirectoryA(folder.c_str(), NULL);
    install_folder_set_for_tests(folder.c_str());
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
    boxes.push_back(RecordedBox{text ? text : "", caption ? caption : "", type});
    return answer;
}

static FakeTable *fake_table;

static void fake_entry(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *builtin,
                       int builtinCount)
{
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
