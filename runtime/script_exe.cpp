// Writer of script executables: a launcher stub with the caller's icons,
// then a script image whose body is the start name (a file name or URL) and,
// for an embedded script, the script text; the web module runs it.
#include <stdlib.h>
#include <string.h>
#include "runtime/exe_maker.h"
#include "runtime/image_format.h"
#include "runtime/module_interfaces.h"

// Computes the size of the whole output first, grows the stub's buffer to that size and fills it
// front to back, so one write produces the file. The header goes in last, into the gap left after
// the stub, because its list and total lengths are known only once the tail is laid out. A refused
// argument, stub or allocation gives 1, and success gives the file's length.
extern "C" QV_API int __stdcall QV_set_jsexe(char **iconFile, int js_createExe, int testflag, int stacksize,
                                             char *file_buffer, int fbuf_len, char *qv_headBuf, int qv_headLen,
                                             char *URLptr, char *exe_file)
{
    if (!URLptr || fbuf_len < 0 || qv_headLen < 0 || (fbuf_len > 0 && !file_buffer) ||
        (qv_headLen > 0 && !qv_headBuf))
        return 1;
    const char *folder = QV_path();
    int nameLen = (int)strlen(URLptr) + 1;
    int folderLen = QVC_FILEN_POS + (int)strlen(folder) + 1;
    // The cast makes the whole sum 64-bit, so lengths that together pass the int range are refused
    // instead of wrapping.
    long long total = (long long)QVW_EXE_LEN + QV_EXE_HEADLEN + nameLen + fbuf_len + folderLen + qv_headLen;
    if (total > 0x7FFFFFFF)
        return 1;
    char *stub = NULL;
    int stubLen = QV_getdata(js_createExe == ENTER_main ? QVAH_CONSOLE_STUB : QVAH_GUI_STUB, &stub);
    // A stub of another length is not resized, and a failed realloc leaves the old block alive, so
    // the one free below serves both cases.
    char *out = stubLen == QVW_EXE_LEN ? (char *)realloc(stub, (size_t)total) : NULL;
    if (!out) {
        free(stub);
        return 1;
    }
    unsigned char *icons = (unsigned char *)out + QVW_ICON_POS;
    if (js_createExe != ENTER_main)
        copy_stub_icons(icons, '1');
    qvwebCLASS *web = QV_web();
    qvdrawCLASS *draw = web ? (qvdrawCLASS *)web->draw : NULL;
    // Stays 0 without a drawing object, which ends the call with 0 below.
    int iconResult = 0;
    if (draw && draw->vtable) {
        qvdraw_set_icon_buffer_fn set_icons = (qvdraw_set_icon_buffer_fn)draw->vtable[QVDRAW_SLOT_set_icon_buffer];
        iconResult = set_icons(draw, icons, iconFile ? iconFile[0] : NULL, iconFile ? iconFile[1] : NULL,
                               iconFile ? iconFile[2] : NULL);
    }
    if (iconResult <= 0) {
        free(out);
        return iconResult;
    }
    QVEXE head;
    qvexe_init_header(&head);
    // Offsets count from the body's start: a 5-character name and 100 script bytes give funpos 6,
    // srclen 106 and headfilepos 106.
    head.funpos = nameLen;
    head.codelen = fbuf_len;
    head.doswinpos = (unsigned char)js_createExe;
    head.testflag = testflag ? QVEXE_SCRIPT_NAME : QVEXE_SCRIPT_TEXT;
    // A stacksize of 0 gives 1 MiB, 1 gives 2 MiB.
    head.stacksize = (stacksize + 1) * 1048576;
    head.srclen = nameLen + fbuf_len;
    head.headfilepos = head.srclen;
    int pos = QVW_EXE_LEN + QV_EXE_HEADLEN;
    memcpy(out + pos, URLptr, (size_t)nameLen);
    pos += nameLen;
    if (fbuf_len > 0)
        memcpy(out + pos, file_buffer, (size_t)fbuf_len);
    pos += fbuf_len;
    QV_BUFFER lists = {NULL, 0, 0};
    // The buffer was sized with the predicted folderLen, so a record of another length must not be
    // copied.
    if (headlist_append_folder(&lists, folder) != folderLen) {
        free(lists.buf);
        free(out);
        return 1;
    }
    memcpy(out + pos, lists.buf, (size_t)folderLen);
    free(lists.buf);
    pos += folderLen;
    if (qv_headLen > 0)
        memcpy(out + pos, qv_headBuf, (size_t)qv_headLen);
    pos += qv_headLen;
    head.headfilelen = folderLen + qv_headLen;
    head.length = pos;
    memcpy(out + QVW_EXE_LEN, &head, sizeof head);
    int written = QV_writefile(exe_file, out, pos);
    free(out);
    if (written == pos)
        return pos;
    return written > 0 ? 2 : 3;
}
