// C programs compiled by the library itself: a source compiled through the
// compile driver, linked, written as a bare image by the exe maker's writer,
// and run through the image loader.
#pragma once
#include <string>
#include <vector>
#include "qvapi.h"

struct CProgram {
    std::string diagnostics;            // the compile's message text, summary included
    int errors = 0;                     // errors and warnings counted by the compile
    int entryKind = 0;                  // ENTER_* of the image
    std::vector<unsigned char> image;   // empty after errors
};

// Compiles source (named file in the messages) with the current install
// folder; true when it compiled and linked without a diagnostic.
bool compile_c_program(const std::string &source, const char *file, CProgram *out);

// The bare image the exe maker writes from the context the link step
// leaves (write_compiled_image). Empty when the writer fails.
std::vector<unsigned char> image_from_context(QVPP *edt, const int argPos[4], int exitPos, int retSize,
                                              int entryKind);

// Runs the image and finishes it: the QV_RUN_* code; *result gets main's
// return value.
int run_c_image(const CProgram &program, int *result, int argc = 0, char **argv = NULL);

// Lines of the diagnostics text that are messages ("file (line):error ...")
// and their note lines ("        file (line) : see declaration of ..."),
// without the summary.
std::vector<std::string> diagnostic_lines(const std::string &text);
