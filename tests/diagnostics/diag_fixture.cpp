// The bare compiler context of the diagnostics tests, with their own message
// file when asked, and capture of standard output.
#include "diag_fixture.h"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "bare_context.h"
#include "runtime/install_folder.h"
#include "test_files.h"

// Gives each diagnostics test a fresh compiler context and removes what the test left behind.
// Records, names and head files are passed on to the bare context helpers, and a test may switch
// to a message file in a temporary folder, which is deleted at the end. Standard output is
// captured by pointing descriptor 1 at a temporary file until the capture stops.
void DiagContext::SetUp()
{
    edt = bare_context_open();
}

void DiagContext::TearDown()
{
    bare_context_close(edt);
    // This switch is not part of the context, so closing the context would not reset it for the
    // next test.
    diagnostics_fail_scratch_for_tests(0);
    if (!folder_.empty())
        remove_tree(folder_);
}

int DiagContext::name(const char *text)
{
    return bare_context_name(edt, text);
}

int DiagContext::vector_name(const int *ids, int count)
{
    // Room for the count word and 32 ids; callers must not pass more.
    char bytes[4 + 4 * 32];
    memcpy(bytes, &count, 4);
    memcpy(bytes + 4, ids, 4 * (size_t)count);
    return QV_hashAddA(&edt->qv_hashptr, bytes, 4 + 4 * count);
}

int DiagContext::add_record(int nameId, int kind, int baseKind, unsigned int state, int line, int file,
                            const void *exdata, int exlen)
{
    EXPECT_LT(edt->qv_stable_cnt + VAR_BLANK_HEAD + exlen, edt->qv_stable_len);
    return bare_context_record(edt, nameId, kind, baseKind, state, 0, QV_make_posword(file, line), exdata,
                               exlen);
}

int DiagContext::add_headfile(const char *file)
{
    return bare_context_headfile(edt, file);
}

void DiagContext::use_message_file(const char *lines)
{
    folder_ = fresh_test_folder("diag");
    write_whole_file(folder_ + "qv.cmp", lines);
    install_folder_set_for_tests(folder_.c_str());
}

void StdoutCapture::start()
{
    char dir[MAX_PATH], file[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "dgo", 0, file);
    path_ = file;
    // Text buffered earlier must reach the old output, not the capture file.
    fflush(stdout);
    saved_ = _dup(1);
    int fd = _open(file, _O_WRONLY | _O_TRUNC | _O_BINARY);
    _dup2(fd, 1);
    _close(fd);
}

std::string StdoutCapture::stop()
{
    fflush(stdout);
    // Restoring descriptor 1 also closes the capture file, which has to happen before it can be
    // deleted.
    _dup2(saved_, 1);
    _close(saved_);
    std::string text = read_whole_file(path_);
    DeleteFileA(path_.c_str());
    return text;
}
