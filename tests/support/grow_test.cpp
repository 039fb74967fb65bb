// Growth rule of growable arrays and block resizing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"

struct GrowCase {
    int capacity, count, addSize, itemSize, minSize;
    int expected;
};

TEST(GrowRealloc, CapacityFigures)
{
    const GrowCase cases[] = {
        {0, 0, 1, 4, 0, 1024},              // minimum step of 1,024 items
        {5000, 4000, 16, 4, 0, 8000},       // never less than twice the count
        {0, 0, 1, 1, 65536, 65536},         // byte buffers step by 65,536
        {100, 50, 3000, 8, 0, 3100},        // a large request is taken whole
        {1024, 1024, 1, 2, 100, 2048},      // minimum raised to 1,024
        {65536, 65536, 10, 1, 65536, 131072},
    };
    for (const GrowCase &c : cases) {
        void *items = c.capacity ? calloc((size_t)c.capacity, (size_t)c.itemSize) : NULL;
        int capacity = c.capacity;
        void *grown = QV_growRealloc(&items, c.count, &capacity, c.addSize, c.itemSize, c.minSize);
        EXPECT_NE(grown, nullptr);
        EXPECT_EQ(grown, items);
        EXPECT_EQ(capacity, c.expected) << "capacity " << c.capacity << " count " << c.count;
        free(items);
    }
}

TEST(GrowRealloc, KeepsItemsWhenGrowing)
{
    int *items = NULL;
    int count = 0, capacity = 0;
    for (int i = 0; i < 5000; i++) {
        if (count + 1 > capacity) {
            ASSERT_NE(QV_growRealloc(&items, count, &capacity, 1, sizeof(int), 0), nullptr);
        }
        items[count++] = i * 7;
    }
    for (int i = 0; i < count; i++)
        ASSERT_EQ(items[i], i * 7);
    free(items);
}

// A capacity whose byte size does not fit a signed 32-bit size fails and
// leaves the block, its items and the capacity as they were.
TEST(GrowRealloc, OverflowingSizeFailsAndKeepsBlock)
{
    const struct { int capacity, count, addSize, itemSize; } cases[] = {
        {16, 0, 0x10000000, 8},             // 2 GiB of 8-byte items
        {16, 0x40000000, 1, 4},             // twice the count overflows
        {16, 0, 0x7FFFFFFF, 1},             // capacity itself passes INT_MAX
        {16, 0, 0x01000000, 256},           // 4 GiB wraps to 0 in 32 bits
    };
    for (const auto &c : cases) {
        char *items = (char *)malloc(64);
        memset(items, 0x5A, 64);
        char *before = items;
        int capacity = c.capacity;
        EXPECT_EQ(QV_growRealloc(&items, c.count, &capacity, c.addSize, c.itemSize, 0), nullptr);
        EXPECT_EQ(items, before);
        EXPECT_EQ(capacity, c.capacity);
        for (int i = 0; i < 64; i++)
            ASSERT_EQ((unsigned char)items[i], 0x5A);
        free(items);
    }
}

TEST(GrowRealloc, FailedAllocationKeepsBlock)
{
    // 1.9 GB cannot be had in a 32-bit process next to the test's own heap.
    char *items = (char *)malloc(16);
    strcpy(items, "kept");
    int capacity = 16;
    EXPECT_EQ(QV_growRealloc(&items, 0, &capacity, 0x7F000000, 1, 0), nullptr);
    EXPECT_EQ(capacity, 16);
    EXPECT_STREQ(items, "kept");
    free(items);
}

TEST(Realloc, ResizesAndKeepsPointerOnFailure)
{
    char *block = NULL;
    ASSERT_NE(QV_realloc(&block, 10), nullptr);     // a NULL pointer allocates
    strcpy(block, "123456789");
    ASSERT_NE(QV_realloc(&block, 100000), nullptr);
    EXPECT_STREQ(block, "123456789");

    char *before = block;
    EXPECT_EQ(QV_realloc(&block, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(block, before);
    EXPECT_EQ(QV_realloc(&block, -5), nullptr);
    EXPECT_EQ(block, before);

    // A size of 0 keeps a valid block rather than freeing behind the caller.
    ASSERT_NE(QV_realloc(&block, 0), nullptr);
    EXPECT_NE(block, nullptr);
    free(block);
}

// The header's byte-buffer writer grows a growable buffer by at least
// 65,536 bytes and never writes past a fixed buffer's 4,096 bytes.
TEST(AddCodeBuf, GrowsOrStaysWithinFixedBuffer)
{
    QV_BUFFER grow = {NULL, 0, 0};
    QV_ADD_CODEBUF(grow, "abc", 3);
    ASSERT_NE(grow.buf, nullptr);
    EXPECT_EQ(grow.len, 65536);
    EXPECT_EQ(grow.cnt, 3);
    EXPECT_EQ(memcmp(grow.buf, "abc", 3), 0);
    free(grow.buf);

    char *block = (char *)malloc(MEM_BUF_SIZE + 16);
    memset(block, 0x5A, MEM_BUF_SIZE + 16);
    QV_BUFFER fixed = {block, MEM_BUF_SIZE - 2, 0x70001000};
    QV_ADD_CODEBUF(fixed, "xy", 2);         // fills the last two bytes
    EXPECT_EQ(fixed.cnt, MEM_BUF_SIZE);
    QV_ADD_CODEBUF(fixed, "z", 1);          // no room: nothing written
    EXPECT_EQ(fixed.cnt, MEM_BUF_SIZE);
    EXPECT_EQ(fixed.buf, block);
    EXPECT_EQ(fixed.len, 0x70001000);
    EXPECT_EQ(memcmp(block + MEM_BUF_SIZE - 2, "xy", 2), 0);
    for (int i = MEM_BUF_SIZE; i < MEM_BUF_SIZE + 16; i++)
        ASSERT_EQ((unsigned char)block[i], 0x5A);
    free(block);
}
