// Writes the x86 code a C source compiles to, for reading the generated
// code: the code bytes go to <out file>, and one line per translated
// function (row, code position, length, frame size, callee-saved registers
// taken) to standard output, in source order. Without the system headers
// and "src\qvfunc.cpp" in the install folder the source gets QVNOH.
//
//   tool_code_dump <install folder> <source file> <out file>
//   i686-w64-mingw32-objdump -D -b binary -m i386 -M intel <out file>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "compiler/interfaces.h"
#include "compiler/driver/qvpp.h"
#include "tool_support.h"

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: tool_code_dump <install folder> <source file> <out file>\n");
        return 2;
    }
    std::string install = tool_folder(argv[1]);
    tool_start(install.c_str());
    std::string source;
    if (!tool_read_file(argv[2], &source)) {
        fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    if (GetFileAttributesA((install + "include\\stdio.h").c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA((install + "src\\qvfunc.cpp").c_str()) == INVALID_FILE_ATTRIBUTES)
        source = "#define QVNOH\n" + source;
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text = source;
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, argv[2], 0, 0, 0, 0);
    int argPos[4] = { 0, 0, 0, 0 };
    int exitPos = 0, retSize = 0, retType = 0, code = 2;
    if (edt->lineErr == 0) {
        text = source;
        QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, &retType, argPos, &exitPos, &retSize);
    }
    if (edt->lineErr == 0 && edt->qv_CodeFunc.buf) {
        FILE *f = fopen(argv[3], "wb");
        if (f) {
            fwrite(edt->qv_CodeFunc.buf, 1, (size_t)edt->qv_CodeFunc.cnt, f);
            fclose(f);
            for (int i = 0; i < edt->funcasm_cnt; i++) {
                const TOASM_FUNC_STRUCT *r = &edt->funcasm_ptr[i];
                printf("%4d %6x %6d frame %d regs %d\n", i, r->function_pos, r->function_len,
                       r->function_autolen, r->reg_head);
            }
            code = 0;
        }
    }
    QV_compile_end(edt, CPP_STAY_OKERR);
    if (code && edt->qv_Errptr)
        fwrite(edt->qv_Errptr, 1, (size_t)edt->qv_Errlen, stderr);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return code;
}
