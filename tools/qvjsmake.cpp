// Build tool: writes a launcher of the install folder, qv.exe or qvs.exe: the
// GUI stub of "qv.ah" followed by a script image that names its start file
// (QV_set_jsexe of the install folder's own library with test flag 3, no
// script text). The source list holds the folder record and one record for
// the script, named relative to the install folder with the file's
// last-write time. A failure prints its cause and exits with 1.
//
//   qvjsmake <install folder> <script, relative to it> <start name> <output file>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "install_library.h"

typedef int(__stdcall *set_jsexe_fn)(char **iconFile, int js_createExe, int testflag, int stacksize,
                                     char *file_buffer, int fbuf_len, char *qv_headBuf, int qv_headLen,
                                     char *URLptr, char *exe_file);

#define ENTRY_WINMAIN 2

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: qvjsmake <install folder> <script> <start name> <output file>\n");
        return 1;
    }
    std::string folder;
    HMODULE lib;
    if (!load_install_library("qvjsmake", argv[1], &folder, &lib))
        return 1;
    set_jsexe_fn set_jsexe = (set_jsexe_fn)(void *)GetProcAddress(lib, "QV_set_jsexe");
    if (!set_jsexe) {
        fprintf(stderr, "qvjsmake: %s lacks QV_set_jsexe\n", (folder + "qvapi.dll").c_str());
        return 1;
    }
    // The record's name as the image writer shortens it: the rest after the
    // install folder, with slashes.
    std::string name = argv[2];
    for (size_t i = 0; i < name.size(); i++)
        if (name[i] == '\\')
            name[i] = '/';
    std::string script = folder + argv[2];
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(script.c_str(), GetFileExInfoStandard, &data)) {
        fprintf(stderr, "qvjsmake: cannot find %s\n", script.c_str());
        return 1;
    }
    std::string record(16 + name.size() + 1, '\0');
    unsigned short len = (unsigned short)(name.size() + 1);
    memcpy(&record[0], &len, 2);
    memcpy(&record[8], &data.ftLastWriteTime, 8);
    memcpy(&record[16], name.c_str(), name.size());
    record.append(2, '\0');

    char *icons[3] = {NULL, NULL, NULL};
    int n = set_jsexe(icons, ENTRY_WINMAIN, 1, 0, NULL, 0, &record[0], (int)record.size(), argv[3], argv[4]);
    if (n <= 3) {
        fprintf(stderr, "qvjsmake: QV_set_jsexe gave %d for %s\n", n, argv[4]);
        return 1;
    }
    return 0;
}
