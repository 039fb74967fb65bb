// The bare compiler context of the service tests (see bare_context.h).
#include "bare_context.h"
#include <stdlib.h>
#include <string.h>
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"

QVPP *bare_context_open()
{
    init_tracker_lock();
    init_codepage_tables();
    install_folder_set_for_tests(QV_TEST_SOURCE_DIR "data\\");
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    edt->qv_hashptr = QV_hashInit(QV_HASHPTR_PRIME);
    edt->qv_stable_len = 1 << 16;
    edt->qv_sTable = (unsigned char *)calloc(1, (size_t)edt->qv_stable_len);
    edt->qv_stable_cnt = 4;
    edt->cpp_name = "main.cpp";
    edt->code_org_pos = QV_NO_ORIGIN;
    // Two zero bytes end the head-file list, so an empty list is already well formed before the
    // first entry.
    edt->qv_headBuf = (char *)calloc(1, 2);
    edt->qv_headLen = 0;
    edt->qv_headCurrentNo = 0;
    // This needs the buffer and length set above. It makes main.cpp entry 0, the one
    // qv_headCurrentNo selects.
    bare_context_headfile(edt, "main.cpp");
    return edt;
}

// Buffers that no service has grown are still NULL from calloc, which free accepts. The context
// goes last because its fields are read until then.
void bare_context_close(QVPP *edt)
{
    free(edt->qv_Errptr);
    free(edt->qv_sTable);
    free(edt->qv_hashptr);
    free(edt->qv_headBuf);
    free(edt->pre_plusMem.buf);
    free(edt->after_plusMem.buf);
    free(edt->alloca_Mem.buf);
    free(edt->askMem.buf);
    free(edt);
}

int bare_context_name(QVPP *edt, const char *text)
{
    int p = QV_hashFindA(edt->qv_hashptr, text, (int)strlen(text));
    // A result of 0 or less counts as not found. Adding takes the address of the table pointer, so
    // callers should read qv_hashptr afresh afterwards.
    if (p <= 0)
        p = QV_hashAddA(&edt->qv_hashptr, text, (int)strlen(text));
    return p;
}

int bare_context_record(QVPP *edt, int nameId, int kind, int baseKind, unsigned int state, int size,
                        unsigned int filePos, const void *exdata, int exlen)
{
    int pos = edt->qv_stable_cnt;
    int total = VAR_BLANK_HEAD + exlen;
    unsigned char *p = edt->qv_sTable + pos;
    memset(p, 0, (size_t)total);
    VAR_HEAD *h = (VAR_HEAD *)p;
    h->type = (unsigned char)kind;
    h->baseType = (unsigned char)baseKind;
    h->state = state;
    h->size = size;
    h->exdataLen = exlen;
    h->value = -1;
    h->filePos = filePos;
    // With exlen 0 the caller may pass NULL as exdata.
    if (exlen > 0)
        memcpy(p + VAR_HEAD_SIZE, exdata, (size_t)exlen);
    int lenWord = exlen + 52;
    memcpy(p + VAR_HEAD_SIZE + exlen, &lenWord, 4);
    memcpy(p + VAR_HEAD_SIZE + exlen + 4, &nameId, 4);
    edt->qv_stable_cnt += total;
    return pos;
}

int bare_context_headfile(QVPP *edt, const char *file)
{
    // The length includes the closing zero: main.cpp gives 9, so its entry takes 25 bytes and the
    // next one starts at an odd offset. Hence the memcpy for the length words.
    int n = (int)strlen(file) + 1;
    int at = edt->qv_headLen;
    // The last 2 bytes hold the end mark, which qv_headLen leaves out, so the next entry
    // overwrites it.
    edt->qv_headBuf = (char *)realloc(edt->qv_headBuf, (size_t)at + 16 + n + 2);
    char *e = edt->qv_headBuf + at;
    memset(e, 0, 16);
    short len = (short)n;
    memcpy(e, &len, 2);
    memcpy(e + 16, file, (size_t)n);
    edt->qv_headLen = at + 16 + n;
    edt->qv_headBuf[edt->qv_headLen] = 0;
    edt->qv_headBuf[edt->qv_headLen + 1] = 0;
    // The index is found by walking the entries before the new one. After main.cpp alone, o goes
    // from 0 to 25 and the index is 1.
    int index = 0;
    for (int o = 0; o < at; index++) {
        short l;
        memcpy(&l, edt->qv_headBuf + o, 2);
        o += 16 + l;
    }
    return index;
}
