// Child process of the binding tests: runs a binding path that ends the
// process and prints every message box it shows as one line
// "BOX caption|text" (line ends in the text written as "/").
//
//   tool_binding_child trap <install folder> <yes|no|declined>
//       binds a row whose function does not exist and calls its trap
//   tool_binding_child functable <install folder> <exit-prompt state>
//       binds an extended row without "qvfunc.cpp" in the install folder
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/install_folder.h"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"

static int box_answer = IDYES;

static int print_box(const char *text, const char *caption, UINT type)
{
    (void)type;
    fprintf(stdout, "BOX %s|", caption);
    for (const char *p = text; *p; p++)
        fputc(*p == '\n' ? '/' : *p, stdout);
    fputc('\n', stdout);
    fflush(stdout);
    return box_answer;
}

static FUN_DATA missing_rows[] = {{(char *)"qv_child_missing_function", 0, 0}};
static DLL_DATA missing_dlls[] = {{(char *)"msvcrt.dll", 0}};

static void missing_table(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *builtin,
                          int builtinCount)
{
    (void)builtin, (void)builtinCount;
    *pFun = missing_rows;
    *pFunCount = 1;
    *pDll = missing_dlls;
    *pDllCount = 1;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: tool_binding_child trap|functable <folder> <arg>\n");
        return 2;
    }
    install_folder_set_for_tests(argv[2]);
    qv_set_message_box_answerer(print_box);
    if (strcmp(argv[1], "trap") == 0) {
        box_answer = strcmp(argv[3], "yes") == 0 ? IDYES : IDNO;
        if (strcmp(argv[3], "declined") == 0)
            QV_exe_exit_prompt(1);
        native_binding_set_table_entry_for_tests(missing_table);
        void (*fn)(void) = (void (*)(void))native_call_target(QV_INNER_BASE + 928);
        printf("BOUND %s\n", fn ? "trap" : "null");
        fflush(stdout);
        if (fn)
            fn();
        printf("RETURNED\n");
        return 0;
    }
    if (strcmp(argv[1], "functable") == 0) {
        QV_exe_exit_prompt(atoi(argv[3]));
        QV_get_a_innerfunc(QV_INNER_BASE + 928);
        printf("RETURNED\n");
        return 0;
    }
    return 2;
}
