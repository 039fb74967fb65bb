// Reader of the support file "qv.ah": a u32 offset of the compiler-state
// snapshot, then records {i32 stored length; one gzip member} back to back
// (0 GUI launcher stub, 1 console launcher stub, 2 self-contained stub, 3 to
// 6 pictures), then the snapshot. A length word of 0 or less ends the walk;
// the snapshot's first word reads as one.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include "runtime/exe_maker.h"

extern "C" QV_API int __stdcall QV_getdata(int m_type, char **pTxtbuf)
{
    if (pTxtbuf)
        *pTxtbuf = NULL;
    // A negative record number would walk backwards from the first record.
    if (!pTxtbuf || m_type < 0 || m_type > QVAH_LAST_RECORD)
        return 0;
    char path[MAX_PATH];
    QV_getFile(path, MAX_PATH, "qv.ah");
    FILE *fp = path[0] ? fopen(path, "rb") : NULL;
    if (!fp)
        return 0;
    long fileLen = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        fileLen = ftell(fp);
    unsigned snapshotPos = 0;
    int result = 0;
    if (fileLen >= 8 && fseek(fp, 0, SEEK_SET) == 0 && fread(&snapshotPos, 4, 1, fp) == 1) {
        // Records lie between the offset word and the snapshot.
        long end = snapshotPos >= 4 && snapshotPos <= (unsigned long)fileLen ? (long)snapshotPos : fileLen;
        long pos = 4;
        int stored = 0;
        for (int i = 0;; i++) {
            if (pos + 4 > end || fseek(fp, pos, SEEK_SET) != 0 || fread(&stored, 4, 1, fp) != 1 || stored <= 0 ||
                stored > end - pos - 4) {
                stored = 0;
                break;
            }
            if (i == m_type)
                break;
            pos += 4 + stored;
        }
        char *packed = stored > 0 ? (char *)malloc((size_t)stored) : NULL;
        if (packed && fread(packed, 1, (size_t)stored, fp) == (size_t)stored) {
            char *data = NULL;
            int n = QV_uncompress(&data, packed, stored);
            if (n > 0 && data) {
                *pTxtbuf = data;
                result = n;
            } else {
                free(data);
            }
        }
        free(packed);
    }
    fclose(fp);
    return result;
}
