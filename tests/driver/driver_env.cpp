// Per-test install folder and context helpers for the compile-driver tests.
#include "driver_env.h"
#include <stdio.h>
#include <stdlib.h>

static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

void DriverTest::SetUp()
{
    folder = set_up_install_folder("drv", INSTALL_MESSAGE_FILE);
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
    remove_tree(folder);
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
    write_whole_file(folder + name, bytes);
}

std::string DriverTest::read(const std::string &name) const
{
    return read_whole_file(folder + name);
}

bool DriverTest::exists(const std::string &name) const
{
    return file_exists(folder + name);
}
