// Hand-built compiled images for the loader and runner tests: the header is
// written field by field at its byte offsets, independently of the library's
// own record, with x86 code, static data, relocations, native references,
// a load list and entry-argument positions.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Header byte offsets.
enum {
    H_SRCPOS = 32, H_SRCLEN = 36, H_ORG = 40, H_BIT = 44, H_SEGNUM = 48, H_FUNPOS = 52, H_CODELEN = 56,
    H_ADDRNUM = 60, H_ADDRPOS = 64, H_ARGPOS = 68, H_INNERNUM = 72, H_INNERPOS = 76, H_LDPOS = 80,
    H_VERPOS = 84, H_EXITPOS = 88, H_RETSIZE = 92, H_DOSWIN = 96, H_COMPRESS = 97, H_TESTFLAG = 98,
    H_VMFLAG = 99, H_HEADFILEPOS = 100, H_HEADFILELEN = 104, H_AUTOFILELEN = 108, H_STACKSIZE = 112,
    H_LENGTH = 116, HEAD_LEN = 120
};

struct LoadRecordLayout {
    uint32_t word;      // flags | length; 0 length means bytes.size()
    uint32_t varpos;
    Bytes bytes;
};

struct ImageLayout {
    Bytes code;                                 // segment row 0 at image offset 0
    std::vector<std::pair<int, Bytes>> segs;    // static-data rows {image offset, bytes}
    int codelen = 0;                            // 0: the end of the last row
    std::vector<int> relocs;
    std::vector<int> inners;
    std::vector<LoadRecordLayout> loads;
    int args[4] = {0, 0, 0, 0};
    int exitpos = 0;
    int retsize = 4;
    int doswinpos = 1;
    int testflag = 0;
    int vmflag = 0;
    int stacksize = 1048576;
    bool compress = false;                      // gzip the body (kept even when longer)
    std::string version = "18";
};

// The uncompressed body and the header of a layout, and the whole bare image
// (header, body, a source list holding only its terminator).
Bytes image_body(const ImageLayout &layout, int *segnum = nullptr, int *ldpos = nullptr, int *argpos = nullptr);
Bytes build_image(const ImageLayout &layout);
// A script image: start name, then (testflag 2) the script text.
Bytes build_script_image(const std::string &start, const std::string &script, int testflag);
// An executable: "MZ", zeros up to stubLen, then the image with its length
// word raised by stubLen.
Bytes with_stub(const Bytes &image, int stubLen);

// Little-endian access to a byte vector.
void put32(Bytes &b, size_t at, uint32_t v);
uint32_t get32(const Bytes &b, size_t at);
// The header's body offset of a bare image (120) plus body offset at.
inline size_t body_at(size_t at) { return HEAD_LEN + at; }

// x86 snippets.
Bytes x86_call_abs(const void *fn);             // mov eax, fn; call eax
Bytes x86_mov_eax(uint32_t v);                  // mov eax, imm32
Bytes x86_ret();                                // ret
Bytes cat(std::initializer_list<Bytes> parts);
