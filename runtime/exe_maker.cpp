// The exe maker: one source text through a whole compilation, then its code,
// data and lists packed as a compiled image (image_format.h) behind the stub
// the build asks for, with icons, optional compression, the folder record
// and the source and auto-file lists.
//
// Layout written: [stub][header][body][folder record][source list][auto-file
// list]. The stub comes from "qv.ah": the launcher stubs (GUI record 0,
// console record 1, 101,888 bytes, icons at 82,704) or the self-contained
// stub (record 2, 409,600 bytes, icons at 374,544). A bare image (QVEXP, the
// module cache, buffers run in memory) has no stub; a build with a code
// origin and without QVEXP is the raw memory image without a header.
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"
#include "runtime/exe_maker.h"
#include "runtime/image_format.h"
#include "runtime/install_folder.h"
#include "runtime/module_interfaces.h"

#define ICON_PATH_MAX 260

struct StubChoice {
    int record;         // "qv.ah" record, -1 for none
    int size;           // bytes before the header
    int iconPos;
    const char *name;   // named in C4912
};

void copy_stub_icons(unsigned char *dest, char stub)
{
    int record = stub - '0';
    if (!dest || record < QVAH_GUI_STUB || record > QVAH_SELF_STUB)
        return;
    int iconPos = record == QVAH_SELF_STUB ? QXW_ICON_POS : QVW_ICON_POS;
    char *data = NULL;
    int n = QV_getdata(record, &data);
    if (n >= iconPos + QV_ICON_AREA_LEN)
        memcpy(dest, data + iconPos, QV_ICON_AREA_LEN);
    free(data);
}

int pack_headfile_list(const char *list, int len, int first, char **out)
{
    QV_BUFFER packed = {NULL, 0, 0};
    *out = NULL;
    int pos = 0;
    bool ok = true;
    for (int index = 0; ok; index++) {
        int at = pos;
        const char *name = headlist_next(list, len, &pos);
        if (!name)
            break;
        if (index < first)
            continue;
        unsigned hash;
        long long time;
        memcpy(&hash, list + at + QVC_FILEN_HASH, 4);
        memcpy(&time, list + at + QVC_FILEN_TIME, 8);
        ok = headlist_append(&packed, name, (unsigned char)list[at + QVC_FILEN_ONCE], hash, time) > 0;
    }
    if (!ok || headlist_end(&packed) == 0) {
        free(packed.buf);
        return 0;
    }
    *out = packed.buf;
    return packed.cnt;
}

// The raw image of an origin build: code and string pool, static data at
// its rows, zero fill; codelen bytes.
static char *raw_origin_image(QVPP *edt, int codeLen, int *outLen)
{
    int total = codeLen + edt->qv_GlobalVar_pos;
    char *image = (char *)calloc(1, total > 0 ? (size_t)total : 1);
    if (!image)
        return NULL;
    memcpy(image, edt->qv_CodeFunc.buf, (size_t)codeLen);
    const unsigned char *src = edt->qv_staticDataPtr;
    for (int i = 0; i < edt->DataNum; i++) {
        BINPOS row = edt->pDataPos[i];
        if (row.pos >= 0 && row.len > 0 && (long long)row.pos + row.len <= total)
            memcpy(image + row.pos, src, (size_t)row.len);
        src += row.len;
    }
    *outLen = total;
    return image;
}

// Icons from picture files through the image module; false after C1104 or
// C1106.
static bool icons_from_pictures(QVPP *edt, unsigned char *iconArea)
{
    char paths[3][ICON_PATH_MAX];
    const char *base = edt->cpp_name ? edt->cpp_name : "";
    for (int i = 0; i < 3; i++) {
        const char *name = edt->icon_file[i];
        if (name)
            resolve_relative_path(name, paths[i], ICON_PATH_MAX, base, 0);
        else
            memcpy(paths[i], paths[i - 1], ICON_PATH_MAX);
    }
    if (QV_readfile(paths[0], NULL) <= 0) {
        QV_compile_err(1104, edt, (intptr_t)paths[0], 0, 0, 0, QV_LINE_ERR);
        return false;
    }
    int result = 0;
    char *module = NULL;
    int moduleLen = 0;
    if (load_module_by_name("qvdraw.cpp", &module, &moduleLen) == 0 && module) {
        void *object = NULL;
        QV_STATE_DATA st;
        int run = QV_RunFunction(module, moduleLen, (ptrdiff_t)&object, NULL, NULL, NULL, &object, NULL, 1, &st);
        QV_exe_exit_prompt(0);
        qvdrawCLASS *draw = (qvdrawCLASS *)object;
        if (run == QV_RUN_EXE && draw && draw->vtable) {
            qvdraw_set_icon_buffer_fn set_icons = (qvdraw_set_icon_buffer_fn)draw->vtable[QVDRAW_SLOT_set_icon_buffer];
            result = set_icons(draw, iconArea, paths[0], paths[1], paths[2]);
        }
        if (run == QV_RUN_EXE)
            QV_cppFree(st.runTest.memCodeptr);
    }
    free(module);
    if (result <= 0) {
        QV_compile_err(1106, edt, (intptr_t)paths[0], 0, 0, 0, QV_LINE_ERR);
        return false;
    }
    return true;
}

// The icon area of the stub: default icons, those of stub '0', '1' or '2',
// or the build's picture files.
static bool write_icons(QVPP *edt, unsigned char *iconArea)
{
    const char *first = edt->icon_file[0];
    if (!first) {
        copy_stub_icons(iconArea, '0');
        return true;
    }
    if (first[0] >= '0' && first[0] <= '2' && first[1] == 0) {
        copy_stub_icons(iconArea, first[0]);
        return true;
    }
    return icons_from_pictures(edt, iconArea);
}

static StubChoice choose_stub(QVPP *edt, int entryKind)
{
    if (edt->create_exp)
        return StubChoice{-1, 0, 0, NULL};
    if (edt->self_flag && entryKind != ENTER_main)
        return StubChoice{QVAH_SELF_STUB, QXW_EXE_LEN, QXW_ICON_POS, "qxw.exe"};
    if (entryKind == ENTER_main)
        return StubChoice{QVAH_CONSOLE_STUB, QVW_EXE_LEN, QVW_ICON_POS, "qvd.exe"};
    return StubChoice{QVAH_GUI_STUB, QVW_EXE_LEN, QVW_ICON_POS, "qvw.exe"};
}

// Header, body and lists behind the stub; the image or NULL (a diagnostic
// names every failure except a lack of memory).
static char *write_image(QVPP *edt, int codeLen, int entryKind, const int argPos[4], int exitPos, int retSize,
                         int *outLen)
{
    StubChoice stub = choose_stub(edt, entryKind);
    QV_BUFFER out = {NULL, 0, 0};
    if (stub.record >= 0) {
        char *data = NULL;
        int n = QV_getdata(stub.record, &data);
        if (n != stub.size) {
            free(data);
            QV_compile_err(4912, edt, (intptr_t)stub.name, 0, 0, 0, QV_LINE_ERR);
            return NULL;
        }
        out.buf = data;
        out.cnt = out.len = n;
        if (!write_icons(edt, (unsigned char *)out.buf + stub.iconPos)) {
            free(out.buf);
            return NULL;
        }
    }
    QVEXE head;
    qvexe_init_header(&head);
    int headPos = out.cnt;
    if (!QV_growRealloc(&out.buf, out.cnt, &out.len, QV_EXE_HEADLEN, 1, 65536)) {
        free(out.buf);
        return NULL;
    }
    memset(out.buf + out.cnt, 0, QV_EXE_HEADLEN);
    out.cnt += QV_EXE_HEADLEN;

    QVEXE_PARTS parts;
    memset(&parts, 0, sizeof parts);
    parts.code = (const unsigned char *)edt->qv_CodeFunc.buf;
    parts.codeLen = codeLen;
    parts.segs = edt->pDataPos;
    parts.segNum = edt->DataNum;
    parts.segBytes = edt->qv_staticDataPtr;
    parts.codelen = codeLen + edt->qv_GlobalVar_pos;
    parts.relocs = edt->switch_addrPtr;
    parts.relocNum = edt->switch_addrCnt;
    parts.inners = edt->innerFuncPtr;
    parts.innerNum = edt->innerFuncCnt;
    parts.loads = edt->loadcpp_buf;
    parts.loadNum = edt->loadcpp_cnt;
    memcpy(parts.argPos, argPos, sizeof parts.argPos);
    int bodyPos = out.cnt;
    if (qvexe_write_body(&head, &parts, &out) <= 0) {
        free(out.buf);
        return NULL;
    }
    if (edt->exe_compress_flag)
        qvexe_compress_body(&head, &out, bodyPos);

    int listPos = out.cnt;
    bool ok = true;
    if (!edt->path_flag)
        ok = headlist_append_folder(&out, QV_path()) > 0;
    char *sources = NULL;
    int sourcesLen = pack_headfile_list(edt->qv_headBuf, edt->qv_headLen, edt->qv_headCnt, &sources);
    ok = ok && sourcesLen > 0 && QV_growRealloc(&out.buf, out.cnt, &out.len, sourcesLen, 1, 65536);
    if (ok) {
        memcpy(out.buf + out.cnt, sources, (size_t)sourcesLen);
        out.cnt += sourcesLen;
    }
    free(sources);
    int headLen = out.cnt - listPos;
    int autoLen = 0;
    if (ok && edt->qv_autofileBuf && edt->qv_autofileLen > 2) {
        char *autos = NULL;
        autoLen = pack_headfile_list(edt->qv_autofileBuf, edt->qv_autofileLen, 0, &autos);
        ok = autoLen > 0 && QV_growRealloc(&out.buf, out.cnt, &out.len, autoLen, 1, 65536);
        if (ok) {
            memcpy(out.buf + out.cnt, autos, (size_t)autoLen);
            out.cnt += autoLen;
        }
        free(autos);
    }
    if (!ok) {
        free(out.buf);
        return NULL;
    }
    head.org = edt->code_org_pos == QV_NO_ORIGIN ? 0 : (int)edt->code_org_pos;
    head.bit = edt->codeBit * 8;
    head.exitpos = exitPos;
    head.retsize = retSize;
    head.doswinpos = (unsigned char)entryKind;
    head.testflag = edt->test_flag ? QVEXE_TEST_BANNER : QVEXE_TEST_NONE;
    head.vmflag = edt->vm_flag ? 1 : 0;
    head.stacksize = (edt->stacksize + 1) * 1048576;
    head.headfilepos = head.srclen;
    head.headfilelen = headLen;
    head.autofilelen = autoLen;
    head.length = out.cnt;
    memcpy(out.buf + headPos, &head, sizeof head);
    *outLen = out.cnt;
    return out.buf;
}

char *write_compiled_image(QVPP *edt, int entryKind, const int argPos[4], int exitPos, int retSize, int *outLen)
{
    *outLen = 0;
    // The link step leaves the string pool behind the code in the same
    // buffer for every code width, 16 bits too: row 0 always carries it.
    int codeLen = edt->qv_CodeFunc.cnt + edt->qv_StringVar_pos;
    for (int i = 0; i < edt->DataNum; i++)
        edt->pDataPos[i].pos += codeLen;
    if (edt->code_org_pos != QV_NO_ORIGIN && !edt->create_exp)
        return raw_origin_image(edt, codeLen, outLen);
    if (entryKind == ENTER_none) {
        QV_compile_err(4908, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    return write_image(edt, codeLen, entryKind, argPos, exitPos, retSize, outLen);
}

int build_image(BUILD_DATA *bd)
{
    bd->exebuf = NULL;
    bd->exelen = 0;
    bd->qv_Errptr = NULL;
    bd->qv_Errlen = 0;
    bd->ret = 0;
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    if (!edt)
        return 1;
    QV_BUFFER cmem = {NULL, 0, 0};
    char *src = (char *)bd->srcptr;
    char *image = NULL;
    int imageLen = 0;
    QV_compile_begin(edt, src, bd->srclen, &cmem, bd->cppfile, 0, bd->test_flag, bd->time, bd->exp_flag);
    if (edt->lineErr == 0) {
        if (edt->code_org_pos != QV_NO_ORIGIN) {
            edt->exe_compress_flag = 0;
            edt->vm_flag = 0;
        }
        if (edt->self_flag)
            edt->vm_flag = 0;
        int argPos[4] = {0, 0, 0, 0};
        int exitPos = 0, retSize = 0;
        int entryKind = QV_compile_source(edt, src, bd->srclen, &cmem, 1, NULL, argPos, &exitPos, &retSize);
        if (edt->lineErr == 0)
            image = write_compiled_image(edt, entryKind, argPos, exitPos, retSize, &imageLen);
    }
    // The lists are freed with the context: everything is copied by now.
    QV_compile_end(edt, CPP_STAY_WRERR);
    int errors = edt->lineErr;
    if (errors != 0 || !image) {
        free(image);
        image = NULL;
        imageLen = 0;
    }
    bd->exebuf = image;
    bd->exelen = imageLen;
    bd->qv_Errptr = edt->qv_Errptr;
    bd->qv_Errlen = edt->qv_Errptr ? edt->qv_Errlen : 0;
    bd->ret = errors == 0;
    free(cmem.buf);
    free(edt);
    return errors;
}
