// The library's load and compile entry points in the form the run time
// supports so far: compiled images are loaded; compiling a file name or
// source text needs the compiler, which this library does not carry yet, so
// those requests fail (NULL or 0) instead of pretending success.
#include <stdint.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/native_binding.h"

extern "C" void *QV_cppLoad(const char *srcbuf, int srclen, void *pObj, int isScript)
{
    void *handle = NULL;
    if (srcbuf && srclen > 0) {
        // A buffer that holds an image loads it kept; its entry routine gets
        // pObj first and isScript second.
        QV_STATE_DATA st;
        int r = QV_RunFunction((char *)srcbuf, srclen, (ptrdiff_t)pObj, (char **)(intptr_t)isScript, NULL, NULL,
                               pObj, (char *)(intptr_t)isScript, 1, &st);
        if (r == QV_RUN_EXE)
            handle = st.runTest.memCodeptr;
    }
    QV_exe_exit_prompt(0);
    if (!handle && pObj)
        *(void **)pObj = NULL;
    return handle;
}

extern "C" int QV_cppCompile(char **pExebuf, const char *srcbuf, int srclen, const char *cppfile)
{
    (void)srcbuf;
    (void)srclen;
    (void)cppfile;
    // Values 0 to 3 select a listing, anything else is the image pointer.
    if ((uintptr_t)pExebuf > 3)
        *pExebuf = NULL;
    return 0;
}
