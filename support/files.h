// Internal file services.
#pragma once

// Last-write time (FILETIME, 100-ns units since 1601) of the first file
// matching the name, 0 when none matches; a "file:///" prefix is dropped.
long long file_write_time(const char *filename);
