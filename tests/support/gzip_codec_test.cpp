// Gzip codec over memory: round trips, the member format, damaged input and
// hand-built headers.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <zlib.h>
#include "qvapi.h"
#include "support/gzip_codec.h"

// Tests the in-memory gzip codec from both sides: data it packs is unpacked again by itself and by
// zlib, and members that are damaged or assembled by hand are fed to its decoder. The generators
// here give repeatable input, either hard to compress or highly repetitive, so sizes and failures
// are the same on each run. Blocks returned by QV_compress and QV_uncompress belong to the caller
// and are released with free, while a stream from gzmem_open must be closed by the call matching
// its mode.
static std::string random_bytes(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // A state of 0 would stay 0 through every shift and XOR, so seed 0 is replaced by 1.
    unsigned x = seed ? seed : 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = (char)(x >> 24);
    }
    return s;
}

// Appends numbered lines that repeat after 97 until at least n bytes are there, then cuts to
// exactly n, possibly in the middle of a line.
static std::string text_bytes(size_t n)
{
    std::string s;
    for (int i = 0; s.size() < n; i++)
        s += "line " + std::to_string(i % 97) + " of some compressible text\r\n";
    s.resize(n);
    return s;
}

// Returns a copy of the member and frees the codec's block. A failure is recorded without stopping
// the test, and the caller then gets an empty string.
static std::string compress(const std::string &data)
{
    char *out = NULL;
    int len = QV_compress(&out, data.data(), (int)data.size());
    EXPECT_GT(len, 0);
    std::string member = len > 0 ? std::string(out, len) : std::string();
    free(out);
    return member;
}

// Decompression that must fail: result 0 or less and no block.
static void expect_rejected(const std::string &member, const char *what)
{
    char *out = (char *)1;
    int len = QV_uncompress(&out, member.data(), (int)member.size());
    EXPECT_LE(len, 0) << what;
    EXPECT_EQ(out, nullptr) << what;
}

// Overwrites four existing bytes, lowest first, so at + 4 must not pass the end of the string. For
// example 5000, which is 0x1388, becomes 88 13 00 00.
static void put_le32(std::string &s, size_t at, unsigned v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = (char)(v >> (8 * i));
}

TEST(Gzip, RoundTrips)
{
    const std::string inputs[] = {
        "x", text_bytes(100), random_bytes(8191, 3), random_bytes(8192, 4), text_bytes(8193),
        text_bytes(300000), std::string(70000, '\0'),
    };
    for (const std::string &data : inputs) {
        std::string member = compress(data);
        char *out = NULL;
        int len = QV_uncompress(&out, member.data(), (int)member.size());
        ASSERT_EQ(len, (int)data.size());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(memcmp(out, data.data(), data.size()), 0);
        free(out);
    }
}

TEST(Gzip, RandomMegabyteFitsWorstCaseBlock)
{
    std::string data = random_bytes(1000000, 99);
    char *out = NULL;
    int len = QV_compress(&out, data.data(), (int)data.size());
    ASSERT_GT(len, 0);
    // The block keeps its worst-case size after compression: 1,101,024 is the input's 1,000,000
    // bytes plus a tenth plus 1,024. The empty input further down fits the same sum with 1,024.
    EXPECT_EQ(_msize(out), 1101024u);
    EXPECT_LE(len, 1101024);
    char *back = NULL;
    ASSERT_EQ(QV_uncompress(&back, out, len), 1000000);
    EXPECT_EQ(memcmp(back, data.data(), 1000000), 0);
    free(back);
    free(out);
}

// The member is the one zlib's gzip wrapper writes: a 10-byte header with no
// name and time 0, deflate data, then CRC-32 and length, little-endian.
TEST(Gzip, MemberFormat)
{
    std::string data = text_bytes(5000);
    std::string member = compress(data);
    // 18 is the 10-byte header plus the 8-byte trailer; stopping here also keeps the substr calls
    // below within the string.
    ASSERT_GE(member.size(), 18u);
    EXPECT_EQ(member.substr(0, 4), std::string("\x1F\x8B\x08\x00", 4));
    EXPECT_EQ(member.substr(4, 4), std::string(4, '\0'));
    unsigned long crc = crc32(0, (const Bytef *)data.data(), (uInt)data.size());
    std::string trailer = member.substr(member.size() - 8);
    std::string want(8, '\0');
    put_le32(want, 0, (unsigned)crc);
    put_le32(want, 4, 5000);
    EXPECT_EQ(trailer, want);

    // An independent decoder agrees.
    z_stream z = {};
    // In zlib 31 means a 15-bit window plus 16 to require the gzip wrapper, so inflate verifies
    // the CRC and the length too.
    ASSERT_EQ(inflateInit2(&z, 31), Z_OK);
    std::string back(5000, '\0');
    z.next_in = (Bytef *)member.data();
    z.avail_in = (uInt)member.size();
    z.next_out = (Bytef *)&back[0];
    z.avail_out = 5000;
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflateEnd(&z);
    EXPECT_EQ(back, data);
}

TEST(Gzip, EmptyInput)
{
    char *out = NULL;
    int len = QV_compress(&out, "", 0);
    ASSERT_EQ(len, 20);     // header, empty final block, trailer
    EXPECT_EQ(_msize(out), 1024u);
    std::string member(out, len);
    free(out);
    // With no data both the CRC-32 and the length are 0. Unpacking such a member gives no block,
    // so a caller cannot tell it from a failure by a result of 0.
    EXPECT_EQ(member.substr(len - 8), std::string(8, '\0'));
    expect_rejected(member, "empty member");
}

TEST(Gzip, DamagedInputIsRejected)
{
    std::string data = text_bytes(20000);
    const std::string good = compress(data);
    const size_t n = good.size();
    struct Damage {
        const char *what;
        std::string member;
    };
    std::string crc = good, shorter = good, longer = good, huge = good, wrapped = good, body = good;
    // The trailer takes the last 8 bytes: the CRC starts at n - 8 and the length at n - 4. Each
    // case damages its own copy, leaving the rest of the member intact.
    crc[n - 8] ^= 1;
    put_le32(shorter, n - 4, 19999);    // trailer smaller than the content
    put_le32(longer, n - 4, 20001);     // trailer larger than the content
    put_le32(huge, n - 4, 0x7FFFFFF0);  // cannot be allocated
    // Read as a signed int, this length would be -16.
    put_le32(wrapped, n - 4, 0xFFFFFFF0);
    body[n / 2] ^= 0x55;
    std::string method = good, flags = good;
    // Byte 2 of the header is the method, where 8 means deflate, and byte 3 holds the flags, whose
    // bit of value 32 is reserved.
    method[2] = 9;
    flags[3] = 32;
    const Damage cases[] = {
        {"changed CRC byte", crc},
        {"trailer length smaller", shorter},
        {"trailer length larger", longer},
        {"trailer length unallocatable", huge},
        {"trailer length beyond 2 GiB", wrapped},
        {"damaged deflate data", body},
        {"unknown method", method},
        {"reserved flag", flags},
        {"truncated trailer", good.substr(0, n - 3)},
        {"no trailer", good.substr(0, n - 8)},
        {"truncated deflate data", good.substr(0, n / 2)},
        {"header only", good.substr(0, 10)},
        {"short header", good.substr(0, 6)},
        {"not gzip", "plain text, not a gzip member at all"},
        {"magic only", std::string("\x1F\x8B", 2)},
        {"trailing garbage", good + "junk"},
    };
    for (const Damage &c : cases)
        expect_rejected(c.member, c.what);

    char *out = (char *)1;
    EXPECT_EQ(QV_uncompress(&out, NULL, 10), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(QV_uncompress(&out, good.data(), 0), 0);
}

// A header with every optional field: extra data, name, comment, header CRC.
static std::string member_with_fields(const std::string &data, int flags)
{
    // The optional fields are appended in the order the gzip format fixes, which is not the order
    // of their flag values: extra data, name, comment, then header CRC. Explicit lengths keep the
    // zero bytes inside the literals.
    std::string m("\x1F\x8B\x08", 3);
    m += (char)flags;
    m += std::string("\x12\x34\x56\x78\x00\x0B", 6);    // time, extra flags, system
    if (flags & 4) {
        m += std::string("\x05\x00", 2);
        m += std::string("AB\x00\x01Z", 5);
    }
    if (flags & 8)
        m += std::string("a.txt\0", 6);
    if (flags & 16)
        m += std::string("a comment\0", 10);
    if (flags & 2)
        m += std::string("\xAA\xBB", 2);
    z_stream z = {};
    // Negative window bits make zlib write bare deflate data, because the header and trailer are
    // put together by hand here.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string raw(data.size() + 1024, '\0');
    z.next_in = (Bytef *)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = (Bytef *)&raw[0];
    z.avail_out = (uInt)raw.size();
    deflate(&z, Z_FINISH);
    raw.resize(z.total_out);
    deflateEnd(&z);
    m += raw;
    std::string trailer(8, '\0');
    put_le32(trailer, 0, (unsigned)crc32(0, (const Bytef *)data.data(), (uInt)data.size()));
    put_le32(trailer, 4, (unsigned)data.size());
    return m + trailer;
}

TEST(Gzip, OptionalHeaderFields)
{
    std::string data = text_bytes(3000);
    // The flag of value 1 only marks the content as text and adds no field, so with 1 | 8 just the
    // name follows the header.
    for (int flags : {2, 4, 8, 16, 2 | 4 | 8 | 16, 1 | 8}) {
        std::string member = member_with_fields(data, flags);
        char *out = NULL;
        ASSERT_EQ(QV_uncompress(&out, member.data(), (int)member.size()), 3000) << "flags " << flags;
        EXPECT_EQ(std::string(out, 3000), data);
        free(out);
    }
    // Cut inside each optional field.
    std::string full = member_with_fields(data, 2 | 4 | 8 | 16);
    // With all fields present the extra length starts at offset 10, its data at 12, the name at
    // 17, the comment at 23 and the header CRC at 33. Cut 22 thus drops just the name's zero byte,
    // and cut 33 ends right before the CRC.
    for (size_t cut : {11, 13, 18, 22, 30, 33})
        expect_rejected(full.substr(0, cut), "cut in header");
}

TEST(Gzip, StreamReadAndErrorTexts)
{
    std::string data = text_bytes(10000);
    std::string member = compress(data);
    GZMEM_STREAM *s = gzmem_open((void *)member.data(), (int)member.size(), "r");
    ASSERT_NE(s, nullptr);
    std::string back;
    char chunk[333];
    int n;
    while ((n = gzmem_read(s, chunk, sizeof chunk)) > 0)
        back.append(chunk, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(back, data);
    // Closing with the wrong call returns -2, the value of zlib's Z_STREAM_ERROR, and must leave
    // the stream open, since the proper close still follows.
    EXPECT_EQ(gzmem_close_write(s), -2);
    EXPECT_EQ(gzmem_close_read(s), 0);

    struct { size_t at; const char *text; } damages[] = {
        {member.size() - 8, "incorrect data check"},
        {member.size() - 4, "incorrect length check"},
    };
    for (const auto &d : damages) {
        std::string bad = member;
        // Flipping one bit of the length leaves the CRC correct, so the second case gets past the
        // data check and reaches the length check.
        bad[d.at] ^= 1;
        s = gzmem_open((void *)bad.data(), (int)bad.size(), "r");
        char *out = NULL;
        // With length 0 the argument is the address of a pointer instead of a buffer; whatever
        // block is stored there is freed below.
        EXPECT_LE(gzmem_read(s, &out, 0), 0);
        const char *text = NULL;
        EXPECT_EQ(gzmem_error(s, &text), -3);
        EXPECT_STREQ(text, d.text);
        free(out);
        gzmem_close_read(s);
    }
}

TEST(Gzip, WriteStreamOverflowFails)
{
    std::string data = random_bytes(5000, 7);
    char block[1000];
    GZMEM_STREAM *s = gzmem_open(block, sizeof block, "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gzmem_close_read(s), -2);
    // 5,000 random bytes cannot be packed into 1,000, and the test looks for the failure in the 0
    // returned by the close.
    gzmem_write(s, data.data(), (int)data.size());
    EXPECT_EQ(gzmem_close_write(s), 0);

    // Writes in pieces make one member.
    std::string text = text_bytes(50000);
    std::string block2(60000, '\0');
    s = gzmem_open(&block2[0], (int)block2.size(), "w");
    // Eight writes are made, seven of 7,000 bytes and a last one of 1,000; the close then returns
    // the length of the whole member.
    for (size_t at = 0; at < text.size(); at += 7000)
        EXPECT_GT(gzmem_write(s, text.data() + at, (int)std::min<size_t>(7000, text.size() - at)), 0);
    int len = gzmem_close_write(s);
    ASSERT_GT(len, 0);
    char *out = NULL;
    ASSERT_EQ(QV_uncompress(&out, block2.data(), len), 50000);
    EXPECT_EQ(std::string(out, 50000), text);
    free(out);
}
