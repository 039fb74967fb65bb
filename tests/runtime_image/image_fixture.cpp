// Hand-built compiled images (see image_fixture.h).
#include "image_fixture.h"
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"

// Assembles compiled images and short pieces of machine code for tests without using the library's
// image writer; only compressed bodies call QV_compress. image_body lays out the rows, bytes,
// address tables, load list and arguments, and build_image derives the header's counts and
// positions from the same layout. finish then adds the stored sizes and an empty source list.
// Positions count from the start of the body, not of the file, so an image can be moved behind a
// stub.
static const char MAGIC[] = "QV18\x1f" "Desiged\x1f" "by\x1f" "Halvorsemink";

// Grows the buffer with zeros when the value would pass its end, so it serves for patching a
// header as well as for appending.
void put32(Bytes &b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    memcpy(&b[at], &v, 4);
}

// The caller must make sure that four bytes from at on lie inside b.
uint32_t get32(const Bytes &b, size_t at)
{
    uint32_t v;
    memcpy(&v, &b[at], 4);
    return v;
}

static void add32(Bytes &b, uint32_t v)
{
    put32(b, b.size(), v);
}

static void add(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

Bytes image_body(const ImageLayout &layout, int *segnum, int *ldpos, int *argpos)
{
    Bytes body;
    int rows = 1 + (int)layout.segs.size();
    // The first row stands for the code itself: address 0 and the code's length.
    add32(body, 0);
    add32(body, (uint32_t)layout.code.size());
    for (auto &s : layout.segs) {
        add32(body, (uint32_t)s.first);
        add32(body, (uint32_t)s.second.size());
    }
    add(body, layout.code);
    for (auto &s : layout.segs)
        add(body, s.second);
    for (int w : layout.relocs)
        add32(body, (uint32_t)w);
    for (int w : layout.inners)
        add32(body, (uint32_t)w);
    int ld = (int)body.size();
    for (auto &r : layout.loads) {
        uint32_t word = r.word;
        // A word without length bits gets the size of its bytes; one that has them is kept, so a
        // layout can state a length of its own.
        if ((word & 0x3FFFFFFF) == 0)
            word |= (uint32_t)r.bytes.size();
        add32(body, word);
        add32(body, r.varpos);
        add(body, r.bytes);
    }
    // A zero word ends the load list and is written even when the list is empty.
    add32(body, 0);
    int ap = (int)body.size();
    for (int i = 0; i < 4; i++)
        add32(body, (uint32_t)layout.args[i]);
    if (segnum)
        *segnum = rows;
    if (ldpos)
        *ldpos = ld;
    if (argpos)
        *argpos = ap;
    return body;
}

static Bytes header(const std::string &version)
{
    Bytes h(HEAD_LEN, 0);
    // Copies the 28 characters of the text, leaving zeros behind it; the two version digits then
    // overwrite bytes 2 and 3, so version needs at least two characters.
    memcpy(&h[0], MAGIC, 28);
    h[2] = (uint8_t)version[0];
    h[3] = (uint8_t)version[1];
    put32(h, H_SRCPOS, HEAD_LEN);
    put32(h, H_BIT, 32);
    put32(h, H_VERPOS, 2093);
    return h;
}

// Appends body and the source list (the terminator alone) to the header.
static Bytes finish(Bytes h, const Bytes &stored)
{
    put32(h, H_SRCLEN, (uint32_t)stored.size());
    put32(h, H_HEADFILEPOS, (uint32_t)stored.size());
    put32(h, H_HEADFILELEN, 2);
    put32(h, H_AUTOFILELEN, 0);
    // The total counts the header, the stored body and the two zero bytes that end the source
    // list.
    put32(h, H_LENGTH, (uint32_t)(HEAD_LEN + stored.size() + 2));
    Bytes image = h;
    add(image, stored);
    image.push_back(0);
    image.push_back(0);
    return image;
}

Bytes build_image(const ImageLayout &layout)
{
    int segnum, ldpos, argpos;
    Bytes body = image_body(layout, &segnum, &ldpos, &argpos);
    int codelen = layout.codelen;
    // Zero asks for the smallest size that holds the code and the segments: 3 bytes of code and 8
    // bytes at 0x20 give 0x28.
    if (!codelen) {
        codelen = (int)layout.code.size();
        for (auto &s : layout.segs)
            if (s.first + (int)s.second.size() > codelen)
                codelen = s.first + (int)s.second.size();
    }
    Bytes h = header(layout.version);
    put32(h, H_SEGNUM, (uint32_t)segnum);
    put32(h, H_FUNPOS, (uint32_t)segnum * 8);
    put32(h, H_CODELEN, (uint32_t)codelen);
    put32(h, H_ADDRNUM, (uint32_t)layout.relocs.size());
    int segBytes = (int)layout.code.size();
    for (auto &s : layout.segs)
        segBytes += (int)s.second.size();
    // For 3 code bytes and segments of 4 and 8, the rows take 24 and the bytes 15, so addrpos is
    // 39; three relocations move innerpos to 51.
    int addrpos = segnum * 8 + segBytes;
    put32(h, H_ADDRPOS, (uint32_t)addrpos);
    put32(h, H_INNERNUM, (uint32_t)layout.inners.size());
    put32(h, H_INNERPOS, (uint32_t)(addrpos + 4 * layout.relocs.size()));
    put32(h, H_LDPOS, (uint32_t)ldpos);
    put32(h, H_ARGPOS, (uint32_t)argpos);
    put32(h, H_EXITPOS, (uint32_t)layout.exitpos);
    put32(h, H_RETSIZE, (uint32_t)layout.retsize);
    h[H_DOSWIN] = (uint8_t)layout.doswinpos;
    h[H_TESTFLAG] = (uint8_t)layout.testflag;
    h[H_VMFLAG] = (uint8_t)layout.vmflag;
    put32(h, H_STACKSIZE, (uint32_t)layout.stacksize);
    // The positions set so far describe the plain body and hold again once it is unpacked; only
    // the sizes set by finish follow the stored bytes.
    if (!layout.compress)
        return finish(h, body);
    char *packed = NULL;
    int n = QV_compress(&packed, body.data(), (int)body.size());
    Bytes stored(packed, packed + (n > 0 ? n : 0));
    free(packed);
    h[H_COMPRESS] = 1;
    return finish(h, stored);
}

// The start text and its terminator come first, and funpos points right behind them. Only testflag
// 2 puts the script there, with its length in codelen; otherwise codelen is 0 and the script is
// left out.
Bytes build_script_image(const std::string &start, const std::string &script, int testflag)
{
    Bytes h = header("18");
    Bytes body(start.begin(), start.end());
    body.push_back(0);
    put32(h, H_FUNPOS, (uint32_t)body.size());
    if (testflag == 2)
        body.insert(body.end(), script.begin(), script.end());
    put32(h, H_CODELEN, testflag == 2 ? (uint32_t)script.size() : 0);
    h[H_TESTFLAG] = (uint8_t)testflag;
    h[H_DOSWIN] = 2;
    put32(h, H_STACKSIZE, 1048576);
    return finish(h, body);
}

Bytes with_stub(const Bytes &image, int stubLen)
{
    Bytes exe(stubLen, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    add(exe, image);
    // The length field must cover the stub too, since the locator compares it with the file size.
    put32(exe, stubLen + H_LENGTH, get32(image, H_LENGTH) + stubLen);
    return exe;
}

Bytes x86_mov_eax(uint32_t v)
{
    Bytes b = {0xB8};
    put32(b, 1, v);
    return b;
}

// Calls through eax with an absolute address, so the bytes work wherever they are loaded. The cast
// keeps 32 bits, so fn must lie in a 32-bit address space.
Bytes x86_call_abs(const void *fn)
{
    Bytes b = x86_mov_eax((uint32_t)(uintptr_t)fn);
    b.push_back(0xFF);
    b.push_back(0xD0);
    return b;
}

Bytes x86_ret()
{
    return {0xC3};
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (auto &p : parts)
        add(all, p);
    return all;
}
