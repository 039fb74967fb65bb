// The compile fixture and its text helpers (see compile_fixture.h).
#include "compile_fixture.h"
#include <stdio.h>
#include <stdlib.h>
#include "compiler/driver/preprocessor.h"
#include "test_files.h"

std::string message_key(int errNo)
{
    char key[16];
    // The number is padded to four digits, so 77 gives C0077: with the colon included.
    snprintf(key, sizeof key, "C%04d:", errNo);
    return key;
}

int count_occurrences(const std::string &text, const std::string &key)
{
    int n = 0;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        n++;
    return n;
}

std::string diagnostics_text(const QVPP *edt)
{
    return edt->qv_Errptr ? std::string(edt->qv_Errptr, edt->qv_Errlen) : std::string();
}

char *precompile_text(QVPP *edt, std::string *source, char *old, int *count, int *capacity)
{
    free(old);
    char *pre = NULL;
    // An empty source is passed as a literal with length 0. The old pre-code is already freed
    // here, so the caller must replace its pointer with the result.
    QV_cppPreCompile(edt, source->empty() ? (char *)"" : &(*source)[0], (int)source->size(), &pre, count,
                     capacity);
    return pre;
}

void compile_close(QVPP *edt)
{
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    // With the pointer cleared, diagnostics_text gives an empty string and a second close does not
    // free the text twice.
    edt->qv_Errptr = NULL;
}

void CompileTest::SetUp()
{
    folder = set_up_install_folder(prefix_, INSTALL_MESSAGE_FILE);
    mainFile = folder + "main.cpp";
    edt = (QVPP *)calloc(1, sizeof(QVPP));
    if (options_)
        begin_compile(options_);
}

void CompileTest::TearDown()
{
    if (edt) {
        compile_close(edt);
        free(edt);
        edt = nullptr;
    }
    // The buffer is freed only after the compile has ended, since QV_compile_begin was given its
    // address.
    free(cmem.buf);
    cmem = {};
    remove_tree(folder);
}

void CompileTest::begin_compile(const std::string &text, const char *file, int createExp)
{
    // The text may be a temporary, such as the string made from options_, so the member copy keeps
    // it alive after this call.
    source_copy = text;
    QV_compile_begin(edt, &source_copy[0], (int)source_copy.size(), &cmem, file ? file : mainFile.c_str(), 0, 0,
                     0, createExp);
}
