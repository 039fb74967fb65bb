// Internal file services.
#pragma once

// Last-write time (FILETIME, 100-ns units since 1601) of the first file
// matching the name, 0 when none matches; a "file:///" prefix is dropped.
long long file_write_time(const char *filename);

// A path character as names are compared on Windows: ASCII letters without
// regard to case, '/' the same as '\'.
static inline unsigned char path_char_key(unsigned char c)
{
    if (c == '/')
        return '\\';
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c;
}
