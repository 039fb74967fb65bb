// Child process of the compile-driver tests: opens a compilation on "t.cpp"
// with the install folder given, prints every message box as one line
// "BOX caption|text", and "RETURNED <lineErr>" when QV_compile_begin returns.
//
//   tool_driver_child <install folder>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include "compiler/driver/driver.h"
#include "runtime/message_box.h"
#include "tool_support.h"

static int print_box(const char *text, const char *caption, UINT type)
{
    (void)type;
    fprintf(stdout, "BOX %s|%s\n", caption, text);
    fflush(stdout);
    return IDOK;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: tool_driver_child <install folder>\n");
        return 2;
    }
    tool_start(argv[1]);
    qv_set_message_box_answerer(print_box);
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER code = {};
    char text[] = "int main() { return 0; }\n";
    QV_compile_begin(edt, text, (int)sizeof(text) - 1, &code, "t.cpp", 0, 0, 0, 0);
    fprintf(stdout, "RETURNED %d\n", edt->lineErr);
    fflush(stdout);
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    free(edt);
    return 0;
}
