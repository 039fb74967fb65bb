// Per-test install folder and context helpers for the compile-driver tests.
#include "driver_env.h"
#include <stdio.h>
#include <stdlib.h>
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"

// The library is linked statically: no DllMain runs its start-up.
class LibraryStart : public testing::Environment {
public:
    void SetUp() override
    {
        init_tracker_lock();
        init_codepage_tables();
    }
};
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

static void remove_folder(const std::string &folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_folder(folder + n + "\\");
            else
                DeleteFileA((folder + n).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

void DriverTest::SetUp()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    char name[200];
    snprintf(name, sizeof name, "drv_%s_%s_%lu\\", info->test_suite_name(), info->name(),
             GetCurrentProcessId());
    for (char *p = name; *p; p++)
        if (*p == '/')
            *p = '_';
    folder = std::string(QV_TEST_WORK_DIR) + name;
    remove_folder(folder);
    CreateDirectoryA(folder.c_str(), NULL);
    std::string cmp = read_whole(std::string(QV_TEST_SOURCE_DIR) + "data\\qv.cmp");
    write("qv.cmp", cmp);
    install_folder_set_for_tests(folder.c_str());
    edt = (QVPP *)calloc(1, sizeof(QVPP));
}

void DriverTest::TearDown()
{
    if (edt) {
        QV_compile_end(edt, CPP_STAY_OKERR);
        free(edt->qv_Errptr);
        free(edt);
    }
    free(cmem.buf);
    remove_folder(folder);
}

void DriverTest::begin(const std::string &text, const char *file)
{
    source_copy = text;
    QV_compile_begin(edt, &source_copy[0], (int)source_copy.size(), &cmem, file, 0, 0, 0, 0);
}

std::string DriverTest::diagnostics() const
{
    return edt->qv_Errptr ? std::string(edt->qv_Errptr, edt->qv_Errlen) : std::string();
}

void DriverTest::write(const std::string &name, const std::string &bytes) const
{
    FILE *fp = fopen((folder + name).c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

std::string DriverTest::read(const std::string &name) const
{
    return read_whole(folder + name);
}

bool DriverTest::exists(const std::string &name) const
{
    return GetFileAttributesA((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string read_whole(const std::string &path)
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
