// Gzip codec over memory: one gzip member (RFC 1952) written into or read
// from a memory block. Writing uses zlib's deflate with the gzip wrapper,
// straight into the caller's block; reading parses the header here, inflates
// the raw deflate data straight into the output block and checks the CRC-32
// and length of the trailer.
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
#include "qvapi.h"
#include "support/gzip_codec.h"

// Stream marks (the values zlib's own gzip streams use).
#define GZMEM_READ  7247
#define GZMEM_WRITE 31153

// Error codes kept in the stream.
#define GZMEM_OK            0
#define GZMEM_ERR_IO        (-1)
#define GZMEM_ERR_DATA      (-3)
#define GZMEM_ERR_MEMORY    (-4)
#define GZMEM_ERR_LENGTH    (-5)

// Header flag bits.
#define GZ_FLAG_HCRC    2
#define GZ_FLAG_EXTRA   4
#define GZ_FLAG_NAME    8
#define GZ_FLAG_COMMENT 16
#define GZ_FLAG_LIMIT   32

struct GZMEM_STREAM {
    int mode;                   // GZMEM_READ or GZMEM_WRITE
    unsigned char *block;       // the memory block read from or written to
    int block_len;              // input length (read) or capacity (write)
    int offset;                 // current offset into the block
    z_stream strm;
    bool strm_ready;            // deflate or inflate initialised
    bool header_done;           // read: header parsed, inflate set up
    bool eof;                   // read: end of the member reached
    unsigned long crc;          // read: CRC-32 of the output so far
    unsigned long handled;      // bytes handed through
    int err;
    const char *msg;
};

static int stream_fail(GZMEM_STREAM *s, int err, const char *msg)
{
    if (s->err == GZMEM_OK) {
        s->err = err;
        s->msg = msg;
    }
    return -1;
}

static unsigned long read_le32(const unsigned char *p)
{
    return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
           ((unsigned long)p[3] << 24);
}

GZMEM_STREAM *gzmem_open(void *block, int length, const char *mode)
{
    GZMEM_STREAM *s = (GZMEM_STREAM *)calloc(1, sizeof *s);
    if (!s)
        return NULL;
    s->mode = mode && mode[0] == 'w' ? GZMEM_WRITE : GZMEM_READ;
    s->block = (unsigned char *)block;
    s->block_len = block && length > 0 ? length : 0;
    return s;
}

int gzmem_error(const GZMEM_STREAM *s, const char **message)
{
    if (message)
        *message = s ? s->msg : NULL;
    return s ? s->err : GZMEM_ERR_MEMORY;
}

// ---------------------------------------------------------------------------
// Writing

static bool deflate_start(GZMEM_STREAM *s)
{
    if (s->strm_ready)
        return true;
    memset(&s->strm, 0, sizeof s->strm);
    int rc = deflateInit2(&s->strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        stream_fail(s, rc == Z_MEM_ERROR ? GZMEM_ERR_MEMORY : GZMEM_ERR_IO, "deflate initialisation failed");
        return false;
    }
    s->strm_ready = true;
    return true;
}

// Runs deflate straight into the block; the block is full when deflate has
// more to give and no room is left.
static bool deflate_into_block(GZMEM_STREAM *s, int flush)
{
    for (;;) {
        s->strm.next_out = s->block + s->offset;
        s->strm.avail_out = (uInt)(s->block_len - s->offset);
        int rc = deflate(&s->strm, flush);
        s->offset = (int)(s->strm.next_out - s->block);
        if (rc == Z_STREAM_END)
            return true;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            stream_fail(s, GZMEM_ERR_IO, "deflate failed");
            return false;
        }
        if (flush == Z_NO_FLUSH && s->strm.avail_in == 0)
            return true;
        if (s->strm.avail_out == 0) {
            stream_fail(s, GZMEM_ERR_IO, "output block full");
            return false;
        }
    }
}

int gzmem_write(GZMEM_STREAM *s, const void *data, int length)
{
    if (!s || s->mode != GZMEM_WRITE || s->err != GZMEM_OK || length <= 0 || !data)
        return 0;
    if (!deflate_start(s))
        return 0;
    s->strm.next_in = (Bytef *)data;
    s->strm.avail_in = (uInt)length;
    if (!deflate_into_block(s, Z_NO_FLUSH))
        return 0;
    s->handled += (unsigned long)length;
    return length;
}

int gzmem_close_write(GZMEM_STREAM *s)
{
    if (!s)
        return 0;
    if (s->mode != GZMEM_WRITE)
        return -2;
    if (s->err == GZMEM_OK && deflate_start(s)) {
        s->strm.next_in = NULL;
        s->strm.avail_in = 0;
        deflate_into_block(s, Z_FINISH);
    }
    if (s->strm_ready)
        deflateEnd(&s->strm);
    int result = s->err == GZMEM_OK ? s->offset : 0;
    free(s);
    return result;
}

// ---------------------------------------------------------------------------
// Reading

// Skips a zero-terminated field of the header.
static bool skip_zero_terminated(GZMEM_STREAM *s, int *pos)
{
    while (*pos < s->block_len) {
        if (s->block[(*pos)++] == 0)
            return true;
    }
    return false;
}

// Parses the member header and sets up raw inflate after it. Returns 1 when
// ready, 0 when the input is not gzip data, -1 on a faulty header.
static int read_header(GZMEM_STREAM *s)
{
    const unsigned char *b = s->block;
    if (s->block_len < 2 || b[0] != 0x1F || b[1] != 0x8B)
        return 0;
    if (s->block_len < 10)
        return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
    if (b[2] != Z_DEFLATED)
        return stream_fail(s, GZMEM_ERR_DATA, "unknown compression method");
    int flags = b[3];
    if (flags >= GZ_FLAG_LIMIT)
        return stream_fail(s, GZMEM_ERR_DATA, "unknown header flags set");
    int pos = 10;   // magic, method, flags, time (4), extra flags, system
    if (flags & GZ_FLAG_EXTRA) {
        if (s->block_len - pos < 2)
            return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
        int extra = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        if (s->block_len - pos < extra)
            return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
        pos += extra;
    }
    if ((flags & GZ_FLAG_NAME) && !skip_zero_terminated(s, &pos))
        return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
    if ((flags & GZ_FLAG_COMMENT) && !skip_zero_terminated(s, &pos))
        return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
    if (flags & GZ_FLAG_HCRC) {
        if (s->block_len - pos < 2)
            return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
        pos += 2;
    }
    if (!s->strm_ready) {
        memset(&s->strm, 0, sizeof s->strm);
        int rc = inflateInit2(&s->strm, -15);
        if (rc != Z_OK)
            return stream_fail(s, rc == Z_MEM_ERROR ? GZMEM_ERR_MEMORY : GZMEM_ERR_IO, "out of memory");
        s->strm_ready = true;
    } else {
        inflateReset(&s->strm);
    }
    s->offset = pos;
    s->crc = crc32(0L, Z_NULL, 0);
    s->handled = 0;
    s->header_done = true;
    return 1;
}

// Checks the 8-byte trailer that follows the deflate data.
static int check_trailer(GZMEM_STREAM *s)
{
    if (s->block_len - s->offset < 8)
        return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
    const unsigned char *t = s->block + s->offset;
    if (read_le32(t) != (s->crc & 0xFFFFFFFFUL))
        return stream_fail(s, GZMEM_ERR_DATA, "incorrect data check");
    if (read_le32(t + 4) != (s->handled & 0xFFFFFFFFUL))
        return stream_fail(s, GZMEM_ERR_DATA, "incorrect length check");
    s->offset += 8;
    s->eof = true;
    return 1;
}

// One inflate call into out. Returns 1 at the verified end of the member,
// 0 when the output is full with more to come, -1 on failure; *produced
// receives the bytes written.
static int inflate_step(GZMEM_STREAM *s, unsigned char *out, unsigned outlen, unsigned *produced)
{
    s->strm.next_in = s->block + s->offset;
    s->strm.avail_in = (uInt)(s->block_len - s->offset);
    s->strm.next_out = out;
    s->strm.avail_out = outlen;
    int rc = inflate(&s->strm, Z_NO_FLUSH);
    *produced = outlen - s->strm.avail_out;
    s->offset = (int)(s->strm.next_in - s->block);
    s->crc = crc32(s->crc, out, *produced);
    s->handled += *produced;
    if (rc == Z_STREAM_END)
        return check_trailer(s);
    if (rc == Z_MEM_ERROR)
        return stream_fail(s, GZMEM_ERR_MEMORY, "out of memory");
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT)
        return stream_fail(s, GZMEM_ERR_DATA, s->strm.msg ? s->strm.msg : "invalid deflate data");
    if (rc != Z_OK && rc != Z_BUF_ERROR)
        return stream_fail(s, GZMEM_ERR_IO, "inflate failed");
    if (s->strm.avail_out > 0)
        return stream_fail(s, GZMEM_ERR_LENGTH, "unexpected end of file");
    return 0;
}

// Reads the whole member into a new block sized from the trailer. The output
// must end exactly where the trailer says: longer or shorter content, or a
// wrong CRC, is a failure.
static int read_whole_member(GZMEM_STREAM *s, char **pOut)
{
    *pOut = NULL;
    if (s->header_done)
        return stream_fail(s, GZMEM_ERR_IO, "stream already read");
    int ready = read_header(s);
    if (ready <= 0)
        return ready;
    if (s->block_len < 4)
        return 0;
    unsigned long expected = read_le32(s->block + s->block_len - 4);
    if (expected == 0)
        return 0;
    if (expected > 0x7FFFFFFFUL) {
        stream_fail(s, GZMEM_ERR_LENGTH, "incorrect length check");
        return 0;
    }
    unsigned char *out = (unsigned char *)malloc((size_t)expected);
    if (!out) {
        stream_fail(s, GZMEM_ERR_MEMORY, "out of memory");
        return 0;
    }
    *pOut = (char *)out;
    unsigned produced = 0;
    int rc = inflate_step(s, out, (unsigned)expected, &produced);
    if (rc == 0) {
        // The block is full: the member must end here, with nothing more.
        unsigned char probe;
        unsigned extra = 0;
        rc = inflate_step(s, &probe, 1, &extra);
        if (rc >= 0 && (extra || rc == 0))
            rc = stream_fail(s, GZMEM_ERR_DATA, "incorrect length check");
    }
    if (rc < 0)
        return -1;
    if (s->handled != expected)
        return stream_fail(s, GZMEM_ERR_DATA, "incorrect length check");
    return (int)expected;
}

int gzmem_read(GZMEM_STREAM *s, void *buffer, int length)
{
    if (!s || s->mode != GZMEM_READ || !buffer || length < 0)
        return -1;
    if (length == 0)
        return read_whole_member(s, (char **)buffer);
    if (s->err != GZMEM_OK)
        return -1;
    if (!s->header_done) {
        int ready = read_header(s);
        if (ready <= 0)
            return ready < 0 ? -1 : stream_fail(s, GZMEM_ERR_DATA, "not gzip data");
    }
    if (s->eof)
        return 0;
    unsigned produced = 0;
    int rc = inflate_step(s, (unsigned char *)buffer, (unsigned)length, &produced);
    return rc < 0 ? -1 : (int)produced;
}

int gzmem_close_read(GZMEM_STREAM *s)
{
    if (!s)
        return 0;
    if (s->mode != GZMEM_READ)
        return -2;
    if (s->strm_ready)
        inflateEnd(&s->strm);
    free(s);
    return 0;
}

// ---------------------------------------------------------------------------
// Whole-buffer entry points

extern "C" int QV_compress(char **pDesbuf, const void *srcbuf, int slen)
{
    if (!pDesbuf)
        return 0;
    *pDesbuf = NULL;
    if (slen < 0 || (slen > 0 && !srcbuf))
        return 0;
    double capacity = slen * 0.1 + slen + 1024;
    if (capacity > 0x7FFFFFFF)
        return 0;
    int size = (int)capacity;
    char *block = (char *)malloc((size_t)size);
    if (!block)
        return 0;
    *pDesbuf = block;
    GZMEM_STREAM *s = gzmem_open(block, size, "w");
    if (!s)
        return -2;
    if (slen > 0)
        gzmem_write(s, srcbuf, slen);
    return gzmem_close_write(s);
}

extern "C" int QV_uncompress(char **pDesbuf, const void *srcbuf, int slen)
{
    if (!pDesbuf)
        return 0;
    *pDesbuf = NULL;
    if (!srcbuf || slen <= 0)
        return 0;
    GZMEM_STREAM *s = gzmem_open((void *)srcbuf, slen, "r");
    if (!s)
        return GZMEM_ERR_MEMORY;
    int result = gzmem_read(s, pDesbuf, 0);
    gzmem_close_read(s);
    if (result <= 0) {
        free(*pDesbuf);
        *pDesbuf = NULL;
    }
    return result;
}
