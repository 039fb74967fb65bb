// Gzip streams over memory blocks (one member), under QV_compress and
// QV_uncompress.
#pragma once

typedef struct GZMEM_STREAM GZMEM_STREAM;

// A stream on a memory block: mode "w" writes into the block (length is its
// capacity), anything else reads a gzip member of length bytes from it.
// NULL when out of memory.
GZMEM_STREAM *gzmem_open(void *block, int length, const char *mode);
// Compresses and appends; returns the length taken, 0 on failure.
int gzmem_write(GZMEM_STREAM *stream, const void *data, int length);
// Reads up to length decompressed bytes; returns the count, -1 on failure.
// With length 0, buffer is the address of a pointer that receives a new
// block sized from the member's trailer holding the whole member.
int gzmem_read(GZMEM_STREAM *stream, void *buffer, int length);
// Finishes the member and frees the stream: the gzip length written, 0 when
// a step failed, -2 for a read stream.
int gzmem_close_write(GZMEM_STREAM *stream);
// Frees a read stream: 0, or -2 for a write stream.
int gzmem_close_read(GZMEM_STREAM *stream);
// The stream's error code (0, -1 read failure, -3 data error, -4 out of
// memory, -5 bad length) and its text, or NULL.
int gzmem_error(const GZMEM_STREAM *stream, const char **message);
