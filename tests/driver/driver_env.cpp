// Per-test install folder and context helpers for the compile-driver tests.
#include "driver_env.h"
#include <stdio.h>
#include <stdlib.h>

// The initializer registers the environment before main runs, so its set-up precedes the first
// test. GoogleTest takes ownership of the object, and it must not be deleted here.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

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
