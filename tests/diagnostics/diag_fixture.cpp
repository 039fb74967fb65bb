#include "diag_fixture.h"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"
#include "test_files.h"

void DiagContext::SetUp()
{
    init_tracker_lock();
    init_codepage_tables();
    install_folder_set_for_tests(QV_TEST_SOURCE_DIR "data\\");
    edt = (QVPP *)calloc(1, sizeof(QVPP));
    edt->qv_hashptr = QV_hashInit(QV_HASHPTR_PRIME);
    edt->qv_stable_len = 1 << 16;
    edt->qv_sTable = (unsigned char *)calloc(1, (size_t)edt->qv_stable_len);
    edt->qv_stable_cnt = 4;
    edt->cpp_name = "main.cpp";
    edt->code_org_pos = QV_NO_ORIGIN;
    edt->qv_headBuf = (char *)calloc(1, 2);
    edt->qv_headLen = 0;
    edt->qv_headCurrentNo = 0;
    add_headfile("main.cpp");
}

void DiagContext::TearDown()
{
    free(edt->qv_Errptr);
    free(edt->qv_sTable);
    free(edt->qv_hashptr);
    free(edt->qv_headBuf);
    free(edt);
    diagnostics_fail_scratch_for_tests(0);
    if (!folder_.empty())
        remove_tree(folder_);
}

int DiagContext::name(const char *text)
{
    int p = QV_hashFindA(edt->qv_hashptr, text, (int)strlen(text));
    if (p <= 0)
        p = QV_hashAddA(&edt->qv_hashptr, text, (int)strlen(text));
    return p;
}

int DiagContext::vector_name(const int *ids, int count)
{
    char bytes[4 + 4 * 32];
    memcpy(bytes, &count, 4);
    memcpy(bytes + 4, ids, 4 * (size_t)count);
    return QV_hashAddA(&edt->qv_hashptr, bytes, 4 + 4 * count);
}

int DiagContext::add_record(int nameId, int kind, int baseKind, unsigned int state, int line, int file,
                            const void *exdata, int exlen)
{
    int pos = edt->qv_stable_cnt;
    int total = VAR_BLANK_HEAD + exlen;
    EXPECT_LT(pos + total, edt->qv_stable_len);
    unsigned char *p = edt->qv_sTable + pos;
    memset(p, 0, (size_t)total);
    VAR_HEAD *h = (VAR_HEAD *)p;
    h->type = (unsigned char)kind;
    h->baseType = (unsigned char)baseKind;
    h->state = state;
    h->exdataLen = exlen;
    h->value = -1;
    h->filePos = QV_make_posword(file, line);
    if (exlen > 0)
        memcpy(p + VAR_HEAD_SIZE, exdata, (size_t)exlen);
    int lenWord = exlen + 52;
    memcpy(p + VAR_HEAD_SIZE + exlen, &lenWord, 4);
    memcpy(p + VAR_HEAD_SIZE + exlen + 4, &nameId, 4);
    edt->qv_stable_cnt += total;
    return pos;
}

int DiagContext::add_headfile(const char *file)
{
    int n = (int)strlen(file) + 1;
    int at = edt->qv_headLen;
    edt->qv_headBuf = (char *)realloc(edt->qv_headBuf, (size_t)at + 16 + n + 2);
    char *e = edt->qv_headBuf + at;
    memset(e, 0, 16);
    short len = (short)n;
    memcpy(e, &len, 2);
    memcpy(e + 16, file, (size_t)n);
    edt->qv_headLen = at + 16 + n;
    edt->qv_headBuf[edt->qv_headLen] = 0;
    edt->qv_headBuf[edt->qv_headLen + 1] = 0;
    int index = 0;
    for (int o = 0; o < at; index++) {
        short l;
        memcpy(&l, edt->qv_headBuf + o, 2);
        o += 16 + l;
    }
    return index;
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
    fflush(stdout);
    saved_ = _dup(1);
    int fd = _open(file, _O_WRONLY | _O_TRUNC | _O_BINARY);
    _dup2(fd, 1);
    _close(fd);
}

std::string StdoutCapture::stop()
{
    fflush(stdout);
    _dup2(saved_, 1);
    _close(saved_);
    std::string text = read_whole_file(path_);
    DeleteFileA(path_.c_str());
    return text;
}
