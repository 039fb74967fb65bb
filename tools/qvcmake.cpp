// Build tool: writes qvc.exe, the command-line compiler, by having the
// install folder's own library compile its driver source "src\qvc.cpp":
// QV_cppCompile puts the console launcher stub of "qv.ah" in front of the
// image. The library is loaded from the install folder, so that folder is
// its install folder. A failure prints its cause (with the diagnostics of
// the compile) and exits with 1.
//
//   qvcmake <install folder> <output file>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "install_library.h"

typedef int (*compile_fn)(char **pExebuf, const char *srcbuf, int srclen, const char *cppfile);
typedef int (*readfile_fn)(const char *filename, char **pTxtbuf);
typedef int (*writefile_fn)(const char *filename, const void *txtbuf, int txtlen);

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: qvcmake <install folder> <output file>\n");
        return 1;
    }
    std::string folder;
    HMODULE lib;
    if (!load_install_library("qvcmake", argv[1], &folder, &lib))
        return 1;
    compile_fn compile = (compile_fn)GetProcAddress(lib, "QV_cppCompile");
    readfile_fn readfile = (readfile_fn)GetProcAddress(lib, "QV_readfile");
    writefile_fn writefile = (writefile_fn)GetProcAddress(lib, "QV_writefile");
    if (!compile || !readfile || !writefile) {
        fprintf(stderr, "qvcmake: %s lacks QV_cppCompile, QV_readfile or QV_writefile\n", (folder + "qvapi.dll").c_str());
        return 1;
    }
    std::string source = folder + "src\\qvc.cpp";
    char *text = NULL;
    int len = readfile(source.c_str(), &text);
    if (len <= 0) {
        fprintf(stderr, "qvcmake: cannot read %s\n", source.c_str());
        return 1;
    }
    char *image = NULL;
    int n = compile(&image, text, len, source.c_str());
    if (n <= 0 || !image || image[0] != 'M' || image[1] != 'Z') {
        fprintf(stderr, "qvcmake: %s does not build into an executable\n%s\n", source.c_str(),
                n <= 0 && image ? image : "");
        return 1;
    }
    if (writefile(argv[2], image, n) != n) {
        fprintf(stderr, "qvcmake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
