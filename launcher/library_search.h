// The search for "qvapi.dll" of the launchers and the self-contained stub:
// the install folder (the image's folder record, then "qv20.dat") and the
// program's own folder, never the current folder.
#pragma once
#include <windows.h>

// The name of the first source-list record of the image behind a stub of
// stubLen bytes, "" when the list holds no record. NULL when the file is too
// short for the header, or the record's head or name (terminated within its
// length) lies outside the file.
const char *image_folder_record(const char *buf, int size, int stubLen);
// The library, or NULL: first (the folder record, used when it ends with a
// backslash), the folder of own (the program's file name), then the folder
// "qv20.dat" names.
HMODULE find_qv_library(const char *own, const char *first);
