// The image loader: builds a program's memory image in an executable block
// (segments, relocations, native references, load-list blobs and entry
// arguments), and the steps before it that the runners share: the image's
// body (inflated when packed) and its load with the header's lists. Every
// position is checked before anything is allocated, bound or written.
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/native_binding.h"
#include "runtime/runner.h"

// Native positions lie below the marks under the first keyword id.
#define INNER_ROW_LIMIT (0x0F000000 - 3 - QV_INNER_BASE)

// Turns an image body into a runnable program in one allocated block. image_body yields the plain
// body, load_image_body translates its header positions into pointers, and QV_run_set_code_ptr
// checks the positions, copies the segments, relocates, binds native references, stores the entry
// arguments and hangs the load-list blobs. That order matters: relocation and binding rewrite
// words that the copy must have placed first, and blobs come last so that no failure path has to
// free them. The code stores addresses in 4-byte words, so it relies on 32-bit pointers.
static int read_int(const void *p)
{
    int v;
    memcpy(&v, p, 4);
    return v;
}

static void write_int(void *p, int v)
{
    memcpy(p, &v, 4);
}

// True when a 4-byte word at offset off (count words) lies inside codelen.
static bool words_inside(long long off, long long count, int codelen)
{
    // The sum is formed in 64 bits, so large offsets and counts cannot wrap around and pass.
    return off >= 0 && count >= 0 && off + 4 * count <= codelen;
}

// Image offset of the word that a native-reference word names, -1 when the
// word cannot be one (the negative form of INT_MIN).
static long long native_site(int w)
{
    // The sign selects how the site is patched later: 64 and -64 both name offset 64, the first
    // for a relative call, the second for an absolute address.
    if (w >= 0)
        return w;
    if (w == INT32_MIN)
        return -1;
    return -(long long)w;
}

unsigned char *program_load_address(unsigned char *block)
{
    // Rounds to a multiple of 128 while leaving at least 8 bytes below for the two words kept
    // there. Block 0x1078 gives 0x1080, a gap of 8, and 0x1000 also gives 0x1080. The gap is at
    // most 135, which is why the block is allocated 136 bytes larger than the image.
    return (unsigned char *)(((uintptr_t)block + 135) & ~(uintptr_t)127);
}

extern "C" void __stdcall QV_makeMemRun(void *memBuf, int memSize)
{
    if (!memBuf || memSize <= 0)
        return;
    // VirtualProtect fails when it gets no place to store the old protection, so the variable is
    // needed though its value is not used.
    DWORD old;
    VirtualProtect(memBuf, (SIZE_T)memSize, PAGE_EXECUTE_READWRITE, &old);
}

// One load-list record, serialised or an LDCPP_DATA row.
struct LoadRecord {
    unsigned word;
    unsigned varpos;
    const char *bytes;
};

// Reads record i (serialised: from *pos); false at the end of the list.
static bool next_load_record(const char *loadptr, int ld_cnt, int i, size_t *pos, LoadRecord *rec)
{
    if (!loadptr)
        return false;
    if (ld_cnt >= 0) {
        if (i >= ld_cnt)
            return false;
        const QVEXE_LOADROW *row = (const QVEXE_LOADROW *)loadptr + i;
        rec->word = row->codelen;
        rec->varpos = row->varpos;
        rec->bytes = row->codeptr;
        return true;
    }
    rec->word = (unsigned)read_int(loadptr + *pos);
    if (rec->word == 0)
        return false;
    rec->varpos = (unsigned)read_int(loadptr + *pos + 4);
    rec->bytes = loadptr + *pos + 8;
    *pos += 8 + (rec->word & QV_CPPLD_LENMASK);
    return true;
}

// DLL-import rows of a compiler's load list carry no module.
static bool is_import_row(const LoadRecord *rec)
{
    return rec->word == QV_CPPLD_c0000000;
}

// Checks positions and counts against the image size only, before the block exists. The later
// steps index the image without further tests and depend on this.
static bool positions_valid(int m_codelen, int m_funcLen, const QVEXE_SEGROW *pCodeb, int segnum,
                            const int *repos, int addrnum, const int *innerpos, int innernum,
                            const char *loadptr, int ld_cnt, const int *main_arg_pos, int dosprompt)
{
    // The upper limit keeps m_codelen + 136 within an int. m_funcLen must be positive because it
    // is also the success result, where 0 means failure.
    if (m_codelen < 0 || m_codelen > 0x7FFF0000 || m_funcLen <= 0 || m_funcLen > m_codelen)
        return false;
    if (segnum < 0 || addrnum < 0 || innernum < 0 || (segnum && !pCodeb) || (addrnum && !repos) ||
        (innernum && !innerpos))
        return false;
    for (int i = 0; i < segnum; i++) {
        long long pos = pCodeb[i].pos, len = pCodeb[i].len;
        if (pos < 0 || len < 0 || pos + len > m_codelen)
            return false;
    }
    for (int i = 0; i < addrnum; i++) {
        int w = repos[i];
        if (w >= 0) {
            if (!words_inside(w, 1, m_codelen))
                return false;
        } else {
            // A negative word -n is followed by a start offset and covers n consecutive words: -3,
            // 40 stands for 40, 44 and 48 and needs an image of at least 52 bytes.
            if (i + 1 >= addrnum || !words_inside(repos[i + 1], -(long long)w, m_codelen))
                return false;
            i++;
        }
    }
    for (int i = 0; i < innernum; i++)
        if (!words_inside(native_site(innerpos[i]), 1, m_codelen))
            return false;
    if (main_arg_pos) {
        int used = dosprompt == ENTER_main ? 3 : dosprompt == ENTER_WinMain ? 4 : 0;
        // Position 0 means that the argument is not wanted. The cast turns a negative position
        // into a huge one, which the range test refuses.
        for (int i = 0; i < used; i++)
            if (main_arg_pos[i] != 0 && !words_inside((unsigned)main_arg_pos[i], 1, m_codelen))
                return false;
    }
    size_t pos = 0;
    LoadRecord rec;
    for (int i = 0; next_load_record(loadptr, ld_cnt, i, &pos, &rec); i++) {
        if (is_import_row(&rec))
            continue;
        // Three words are required because the blob pointer goes into the third one, at varpos +
        // 8.
        if (!words_inside(rec.varpos, 3, m_codelen) || (!rec.bytes && (rec.word & QV_CPPLD_LENMASK)))
            return false;
    }
    return true;
}

// After the copy: every native reference must hold a native position.
static bool native_values_valid(const unsigned char *L, const int *innerpos, int innernum)
{
    for (int i = 0; i < innernum; i++) {
        // The positions are stored in the image itself, so they can be read only after the copy.
        // The flag bit is masked off before the range test.
        long long row = (long long)((unsigned)read_int(L + native_site(innerpos[i])) & ~QV_INNER_ISNOTDLL) -
                        QV_INNER_BASE;
        if (row < 0 || row >= INNER_ROW_LIMIT)
            return false;
    }
    return true;
}

static void hang_load_records(unsigned char *L, const char *loadptr, int ld_cnt)
{
    size_t pos = 0;
    LoadRecord rec;
    for (int i = 0; next_load_record(loadptr, ld_cnt, i, &pos, &rec); i++) {
        if (is_import_row(&rec))
            continue;
        unsigned len = rec.word & QV_CPPLD_LENMASK;
        // The blob starts with the record's word, flags included, followed by its bytes. If the
        // allocation fails, a null pointer is stored in the slot.
        unsigned char *blob = (unsigned char *)malloc((size_t)len + 4);
        if (blob) {
            write_int(blob, (int)rec.word);
            if (len)
                memcpy(blob + 4, rec.bytes, len);
        }
        memcpy(L + rec.varpos + 8, &blob, 4);
    }
}

// Returns m_funcLen on success and 0 on failure. Without pdat the entry kind counts as ENTER_none,
// so no arguments are stored, and the block's address is not handed back.
extern "C" int __stdcall QV_run_set_code_ptr(int m_codelen, int m_funcLen, unsigned char *m_funcptr,
                                             BINPOS *pCodeb, int segnum, unsigned char *static_vbuf,
                                             int *repos, int addrnum, int *innerpos, int innernum,
                                             char *loadptr, int ld_cnt, int *main_arg_pos, ptrdiff_t argc,
                                             char **argv, char **envp, void *hInstance, void *hPrevInstance,
                                             char *lpszCmdLine, int nCmdShow, QV_STATE_DATA *pdat)
{
    const QVEXE_SEGROW *rows = (const QVEXE_SEGROW *)pCodeb;
    int dosprompt = pdat ? pdat->runTest.dosprompt : 0;
    if (!positions_valid(m_codelen, m_funcLen, rows, segnum, repos, addrnum, innerpos, innernum, loadptr,
                         ld_cnt, main_arg_pos, dosprompt))
        return 0;
    unsigned char *block = (unsigned char *)malloc((size_t)m_codelen + 136);
    if (!block)
        return 0;
    QV_makeMemRun(block, m_codelen + 136);
    unsigned char *L = program_load_address(block);
    // Words 0 and 1 (below the image): exit offset and clean-up function,
    // filled by the runner once the program has run.
    memset(block, 0, 8);

    // load_image_body passes no code pointer; the code then arrives through segment row 0 in the
    // loop below.
    if (m_funcptr)
        memcpy(L, m_funcptr, m_funcLen);
    else
        memset(L, 0, m_funcLen);
    // Gaps between segments and data without stored bytes must read as zero.
    memset(L + m_funcLen, 0, m_codelen - m_funcLen);
    const unsigned char *src = static_vbuf;
    for (int i = 0; i < segnum; i++) {
        if (rows[i].len > 0)
            memcpy(L + rows[i].pos, src, rows[i].len);
        // Source bytes lie back to back while their targets may be apart, so the source advances
        // by the length and not by the position.
        src += rows[i].len;
    }

    // Relocated words hold image offsets, and adding the load address makes them absolute: 0x200
    // with the image at 0x1080 becomes 0x1280.
    int base = (int)(uintptr_t)L;
    for (int i = 0; i < addrnum; i++) {
        int w = repos[i];
        if (w >= 0) {
            write_int(L + w, read_int(L + w) + base);
        } else {
            int s = repos[++i];
            for (int k = 0; k < -w; k++)
                write_int(L + s + 4 * k, read_int(L + s + 4 * k) + base);
        }
    }

    // All references are tested before the first is bound, so a bad one ends the load with no
    // native function looked up.
    if (!native_values_valid(L, innerpos, innernum)) {
        free(block);
        return 0;
    }

    for (int i = 0; i < innernum; i++) {
        int w = innerpos[i];
        unsigned char *site = L + native_site(w);
        int pos = (int)((unsigned)read_int(site) & ~QV_INNER_ISNOTDLL);
        int addr = (int)(uintptr_t)native_call_target(pos);
        if (w >= 0)
            write_int(site, addr - (int)(uintptr_t)(site + 4));
        else
            write_int(site, addr);
    }

    if (main_arg_pos) {
        int values[4] = {0, 0, 0, 0};
        int used = 0;
        if (dosprompt == ENTER_main) {
            values[0] = (int)argc;
            values[1] = (int)(uintptr_t)argv;
            values[2] = (int)(uintptr_t)envp;
            used = 3;
        } else if (dosprompt == ENTER_WinMain) {
            values[0] = (int)(uintptr_t)hInstance;
            values[1] = (int)(uintptr_t)hPrevInstance;
            values[2] = (int)(uintptr_t)lpszCmdLine;
            values[3] = nCmdShow;
            used = 4;
        }
        for (int i = 0; i < used; i++)
            if (main_arg_pos[i] != 0)
                write_int(L + (unsigned)main_arg_pos[i], values[i]);
    }

    if (pdat) {
        // Both addresses are kept because free needs the start of the block, while the program
        // begins at the aligned address.
        pdat->runTest.memCodeptr = block;
        pdat->runTest.exeCodeptr = L;
        pdat->longjmp_flag = 0;
    }
    hang_load_records(L, loadptr, ld_cnt);
    return m_funcLen;
}

// When *unpacked is set, the body is a separate allocation that the caller must free; otherwise
// the result points into buf and lives as long as buf does. NULL means that inflating failed, with
// nothing left to free.
unsigned char *image_body(const char *buf, int off, const QVEXE *head, int *bodylen, char **unpacked)
{
    unsigned char *body = (unsigned char *)buf + off + head->srcpos;
    *bodylen = head->srclen;
    *unpacked = NULL;
    if (!head->compress)
        return body;
    *bodylen = QV_uncompress(unpacked, body, head->srclen);
    if (*bodylen <= 0 || !*unpacked) {
        free(*unpacked);
        *unpacked = NULL;
        return NULL;
    }
    return (unsigned char *)*unpacked;
}

// Gets no body length, so the header's positions must already have been checked against the body,
// as qvexe_body_valid does.
bool load_image_body(const QVEXE *head, unsigned char *body, ptrdiff_t argc, char **argv, char **envp,
                     void *hInstance, void *hPrevInstance, char *lpCmdLine, int nCmdShow, QV_STATE_DATA *st)
{
    QVEXE_SEGROW row0;
    memcpy(&row0, body, sizeof row0);
    // Row 0 supplies the code length and is also copied as a segment, so the segment bytes start
    // at funpos with the code. The -1 selects the serialised load list.
    return QV_run_set_code_ptr(head->codelen, row0.len, NULL, (struct BINPOS *)body, head->segnum,
                               body + head->funpos, (int *)(body + head->addrpos), head->addrnum,
                               (int *)(body + head->innerpos), head->innernum, (char *)body + head->ldpos, -1,
                               (int *)(body + head->argpos), argc, argv, envp, hInstance, hPrevInstance, lpCmdLine,
                               nCmdShow, st) != 0;
}
