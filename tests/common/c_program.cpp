// C programs compiled by the library itself (see c_program.h).
#include "c_program.h"
#include <stdlib.h>
#include <string.h>
#include "compiler/interfaces.h"
#include "runtime/exe_maker.h"
#include "runtime/image_format.h"
#include "runtime/runner.h"

std::vector<unsigned char> image_from_context(QVPP *edt, const int argPos[4], int exitPos, int retSize,
                                              int entryKind)
{
    // The library's own writer, as a bare image.
    edt->create_exp = 1;
    int len = 0;
    char *written = write_compiled_image(edt, entryKind, argPos, exitPos, retSize, &len);
    std::vector<unsigned char> image;
    if (written)
        image.assign(written, written + len);
    free(written);
    return image;
}

bool compile_c_program(const std::string &source, const char *file, CProgram *out)
{
    *out = CProgram();
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text = source;
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, file, 0, 0, 0, 0);
    int argPos[4] = { 0, 0, 0, 0 };
    int exitPos = 0, retSize = 0, retType = 0;
    if (edt->lineErr == 0) {
        text = source;
        out->entryKind = QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, &retType,
                                           argPos, &exitPos, &retSize);
        if (edt->lineErr == 0 && edt->lineWarn == 0 && out->entryKind != 0)
            out->image = image_from_context(edt, argPos, exitPos, retSize, out->entryKind);
    }
    out->errors = edt->lineErr + edt->lineWarn;
    QV_compile_end(edt, CPP_STAY_OKERR);
    if (edt->qv_Errptr)
        out->diagnostics.assign(edt->qv_Errptr, (size_t)edt->qv_Errlen);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return out->errors == 0 && !out->image.empty();
}

int run_c_image(const CProgram &program, int *result, int argc, char **argv)
{
    *result = -1;
    if (program.image.empty())
        return QV_RUN_ERR;
    std::vector<unsigned char> image = program.image;
    QV_STATE_DATA st;
    memset(&st, 0, sizeof st);
    int code = QV_RunFunction((char *)image.data(), (int)image.size(), argc, argv, NULL, NULL,
                              NULL, NULL, 1, &st);
    if (code == QV_RUN_EXE && st.runTest.memCodeptr) {
        // The kept block's second word is main's result, which a release
        // would call as the program's clean-up function: a C program's main
        // returns a number, so the word is cleared first. A VM program
        // leaves both words 0 and main's result in the VM runner's eax.
        int *words = (int *)st.runTest.memCodeptr;
        int ver = 0, off = QV_check_exehead((char *)program.image.data(), (int)program.image.size(), &ver);
        QVEXE head;
        bool vm = off >= 0 && qvexe_read_header((const char *)program.image.data(), (int)program.image.size(), off,
                                                &head) && head.vmflag;
        *result = vm ? st.qv_eax : words[1];
        words[1] = 0;
        // A kept VM program's exit function is run as a module's is.
        if (vm)
            QV_run_qv_end(st.runTest.memCodeptr, st.qv_end, 1);
        else
            QV_cppFree(st.runTest.memCodeptr);
    }
    return code;
}

std::vector<std::string> diagnostic_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    bool inMessage = false;     // a note line follows its message
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        bool note = line.compare(0, 8, "        ") == 0;
        if (note ? inMessage : line.find(" (") != std::string::npos && line.find("):") != std::string::npos) {
            lines.push_back(line);
            inMessage = true;
        } else {
            inMessage = false;
        }
        start = end + 1;
    }
    return lines;
}
