// The allocation, resize and release twins and their rows.
#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <thread>
#include <vector>
#include "qvapi.h"
#include "tracker_rows.h"

namespace {

// Calls the allocation, resize and release twins with made-up file names and line numbers, then
// reads the tracking table and the overrun rows to see what was recorded. No test clears these
// tables, so the tests use file names of their own and compare overrun counts taken before and
// after a step. Releases are judged by their result, 1 for a block given back and 0 for one
// refused. SetUp readies the tracker lock before the first call of a test.
struct Tracker : testing::Test {
    void SetUp() override { init_tracker_lock(); }
};

// The guard starts right behind the requested bytes, so size has to be the size asked for: for a
// block of 10 the check covers offsets 10 to 10 + TRACK_GUARD_SIZE - 1.
bool guard_intact(const void *block, int size)
{
    // Unsigned, so that a guard value above 0x7F compares equal instead of being read as a
    // negative number.
    const unsigned char *g = (const unsigned char *)block + size;
    for (int i = 0; i < TRACK_GUARD_SIZE; i++)
        if (g[i] != TRACK_GUARD_BYTE)
            return false;
    return true;
}

TEST_F(Tracker, MallocRecordsRowAndFillsGuard)
{
    char *p = (char *)QVC_malloc("alloc.cpp", 12, 10);
    ASSERT_NE(p, nullptr);
    const TRACK_ROW *row = find_row(p);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, TRACK_MALLOC);
    EXPECT_STREQ(row->file, "alloc.cpp");
    EXPECT_EQ(row->line, 12);
    EXPECT_EQ(row->size, 10);
    EXPECT_TRUE(guard_intact(p, 10));
    EXPECT_EQ(QVC_free("alloc.cpp", 13, p), 1);
    // The release has to clear the row as well, or the table would still list the block as live.
    EXPECT_EQ(find_row(p, TRACK_MALLOC), nullptr);
}

TEST_F(Tracker, NegativeLineMeansNewAndFileNamesAreKeptShort)
{
    std::string longName(200, 'f');
    void *a = QVC_malloc(longName.c_str(), -7, 4);
    void *b = QVC_malloc(nullptr, 3, 4);
    const TRACK_ROW *ra = find_row(a);
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->type, TRACK_NEW);
    EXPECT_EQ(ra->line, 7);
    // Of the 200 characters 127 are kept; a longer name is cut, not refused.
    EXPECT_EQ(std::string(ra->file), longName.substr(0, 127));
    const TRACK_ROW *rb = find_row(b);
    ASSERT_NE(rb, nullptr);
    EXPECT_STREQ(rb->file, "nofile");
    // A new block is released by delete (negative line), a malloc block by free.
    EXPECT_EQ(QVC_free("x.cpp", -8, a), 1);
    EXPECT_EQ(QVC_free("x.cpp", 4, b), 1);
}

TEST_F(Tracker, CallocIsZeroedAndTracked)
{
    unsigned char *p = (unsigned char *)QVC_calloc("calloc.cpp", 5, 3, 7);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 21; i++)
        EXPECT_EQ(p[i], 0);
    const TRACK_ROW *row = find_row(p);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, TRACK_CALLOC);
    // The row holds the product, 3 * 7 = 21 bytes, and the guard begins behind that.
    EXPECT_EQ(row->size, 21);
    EXPECT_TRUE(guard_intact(p, 21));
    QVC_free("calloc.cpp", 6, p);
}

TEST_F(Tracker, SizesThatOverflowWithTheGuardFail)
{
    int before = 0;
    tracker_rows(&before);
    EXPECT_EQ(QVC_malloc("big.cpp", 1, INT_MAX), nullptr);
    // Adding 1024 guard bytes to this size gives INT_MAX + 1, one past what an int can hold.
    EXPECT_EQ(QVC_malloc("big.cpp", 1, INT_MAX - 1023), nullptr);
    EXPECT_EQ(QVC_malloc("big.cpp", 1, -1), nullptr);
    EXPECT_EQ(QVC_calloc("big.cpp", 1, 65536, 65536), nullptr);  // product wraps to 0
    // The product 0xFFFFFE00 still fits in 32 unsigned bits, but adding 1024 guard bytes wraps it
    // to 512, so checking the multiplication alone is not enough.
    EXPECT_EQ(QVC_calloc("big.cpp", 1, 2, 0x7FFFFF00), nullptr);
    EXPECT_EQ(QVC_calloc("big.cpp", 1, -1, 4), nullptr);
    // A refused request must leave no row behind.
    EXPECT_EQ(count_rows("big.cpp", TRACK_MALLOC) + count_rows("big.cpp", TRACK_CALLOC), 0);

    void *p = QVC_malloc("big.cpp", 2, 8);
    void *slot = p;
    // As with realloc, a failed resize returns NULL while the old block, its slot and its row stay
    // valid, so the caller still owns it.
    EXPECT_EQ(QVC_realloc("big.cpp", 3, &slot, INT_MAX - 100), nullptr);
    EXPECT_EQ(slot, p);
    int capacity = 16;
    // The table is full, and 17 items of 0x10000000 bytes need more than 4 GB, so neither the
    // capacity nor the slot may change.
    EXPECT_EQ(QVC_growRealloc("big.cpp", 4, &slot, 16, &capacity, 1, 0x10000000, 0), nullptr);
    EXPECT_EQ(capacity, 16);
    EXPECT_EQ(slot, p);
    const TRACK_ROW *row = find_row(p);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, TRACK_MALLOC);
    EXPECT_EQ(QVC_free("big.cpp", 5, p), 1);
}

TEST_F(Tracker, GuardOverrunIsFoundAtRelease)
{
    // Damaged guard bytes (offsets from the block) and the offset reported:
    // the scan runs from the last guard byte to the first.
    struct Case {
        // With a block of 10 bytes, offset 10 is the first guard byte and 1033 is 10 + 1024 - 1.
        // Damage at both 10 and 20 reports 20, the one met first from the end.
        std::vector<int> writes;
        int overPos;
    } cases[] = {
        {{10}, 10},
        {{1033}, 1033},
        {{10, 20}, 20},
    };
    for (const Case &c : cases) {
        char *p = (char *)QVC_malloc("over.cpp", 40, 10);
        ASSERT_NE(p, nullptr);
        // Overrun rows pile up from case to case, so only the difference counts.
        int before = count_overruns("over.cpp");
        for (int at : c.writes)
            p[at] = 1;
        // Damage is recorded but does not stop the release, which still returns 1.
        EXPECT_EQ(QVC_free("over.cpp", 41, p), 1);
        ASSERT_EQ(count_overruns("over.cpp"), before + 1);
        const TRACK_ROW *o = last_overrun("over.cpp");
        EXPECT_EQ(o->overPos, c.overPos);
        EXPECT_EQ(o->size, 10);
        EXPECT_EQ(o->line, 40);
    }
    // Writes inside the block are no overrun.
    char *q = (char *)QVC_malloc("over.cpp", 50, 10);
    // Fills offsets 0 to 9, right up to the guard.
    memset(q, 0x55, 10);
    int before = count_overruns("over.cpp");
    QVC_free("over.cpp", 51, q);
    EXPECT_EQ(count_overruns("over.cpp"), before);
}

TEST_F(Tracker, ReallocOverwritesTheRowAndKeepsData)
{
    char *p = (char *)QVC_malloc("re.cpp", 1, 4);
    memcpy(p, "abcd", 4);
    int rowCount = 0;
    TRACK_ROW *base = tracker_rows(&rowCount);
    // The index is kept rather than a row pointer, and the table is fetched again after the
    // resize, so the check holds even if the table moves.
    int index = (int)(find_row(p) - base);
    void *slot = p;
    char *q = (char *)QVC_realloc("re.cpp", 2, &slot, 5000);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(slot, q);
    EXPECT_EQ(memcmp(q, "abcd", 4), 0);
    EXPECT_TRUE(guard_intact(q, 5000));
    int count = 0;
    TRACK_ROW *rows = tracker_rows(&count);
    EXPECT_EQ(rows[index].handle, q);
    EXPECT_EQ(rows[index].type, TRACK_REALLOC);
    EXPECT_EQ(rows[index].line, 2);
    EXPECT_EQ(rows[index].size, 5000);

    // A damaged guard is found at the resize too.
    q[5000] = 0;
    // Offset 5000 is the first guard byte of the old size; the resize has to check it before the
    // guard moves to the new size of 10.
    int before = count_overruns("re.cpp");
    QVC_realloc("re.cpp", 3, &slot, 10);
    EXPECT_EQ(count_overruns("re.cpp"), before + 1);
    EXPECT_EQ(QVC_free("re.cpp", 4, slot), 1);
}

TEST_F(Tracker, ResizeOfUnknownBlockLeavesItAlone)
{
    // A block the table does not know (here on the stack) is never passed on.
    char unknown[16] = "stack";
    void *slot = unknown;
    // The caller gets a new block in its slot, while the unknown one is neither released nor
    // changed.
    void *fresh = QVC_realloc("unk.cpp", 9, &slot, 32);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(slot, fresh);
    EXPECT_STREQ(unknown, "stack");
    const TRACK_ROW *bad = find_row(unknown, TRACK_BAD_RESIZE);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->line, 9);
    // The size of a block that is not in the table cannot be known, so -1 is stored.
    EXPECT_EQ(bad->size, -1);
    const TRACK_ROW *row = find_row(fresh);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, TRACK_REALLOC);
    QVC_free("unk.cpp", 10, fresh);
}

// The second case shows that growth follows the item count: 5000 places would hold 4016 items, yet
// the result is 8000, twice the 4000 in use. An empty array starts at 1024 items, or at minSize
// when that is larger.
TEST_F(Tracker, GrowReallocFollowsTheGrowthRule)
{
    struct Case {
        int capacity, count, add, itemSize, minSize, expected;
    } cases[] = {
        {0, 0, 1, 4, 0, 1024},
        {5000, 4000, 16, 4, 0, 8000},
        {0, 0, 10, 1, 65536, 65536},
    };
    for (const Case &c : cases) {
        // Cases without a capacity start from NULL, which the twin takes as an empty array and not
        // as an unknown block.
        void *items = nullptr;
        int capacity = 0;
        if (c.capacity) {
            // Start from a tracked block of the given capacity.
            items = QVC_malloc("grow.cpp", 1, c.capacity * c.itemSize);
            capacity = c.capacity;
        }
        void *grown = QVC_growRealloc("grow.cpp", 20, &items, c.count, &capacity, c.add, c.itemSize, c.minSize);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(items, grown);
        EXPECT_EQ(capacity, c.expected);
        const TRACK_ROW *row = find_row(grown);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type, TRACK_REALLOC);
        // Capacity counts items but the row counts bytes: 8000 items of 4 bytes are recorded as
        // 32000.
        EXPECT_EQ(row->size, c.expected * c.itemSize);
        EXPECT_TRUE(guard_intact(grown, c.expected * c.itemSize));
        EXPECT_EQ(QVC_free("grow.cpp", 21, grown), 1);
    }
}

TEST_F(Tracker, ReleaseOfUnknownPointerIsRecordedNotPassedOn)
{
    char unknown[8];
    // free on a stack address would damage the heap: it must not happen.
    EXPECT_EQ(QVC_free("rel.cpp", 30, unknown), 0);
    const TRACK_ROW *bad = find_row(unknown, TRACK_BAD_FREE);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->line, 30);
    EXPECT_EQ(bad->size, -1);

    // delete of a malloc block: a delete row, the block stays tracked.
    void *p = QVC_malloc("rel.cpp", 40, 4);
    // The negative line makes this a delete, which does not match the TRACK_MALLOC row. Both rows
    // then hold the same address, so the lookups below have to name the type.
    EXPECT_EQ(QVC_free("rel.cpp", -41, p), 0);
    EXPECT_NE(find_row(p, TRACK_BAD_DELETE), nullptr);
    EXPECT_NE(find_row(p, TRACK_MALLOC), nullptr);
    // A second free of a released block is caught too.
    EXPECT_EQ(QVC_free("rel.cpp", 42, p), 1);
    EXPECT_EQ(QVC_free("rel.cpp", 43, p), 0);
    EXPECT_EQ(QVC_free("rel.cpp", 44, nullptr), 0);
}

TEST_F(Tracker, NewRowsTakeTheFirstFreeRow)
{
    void *a = QVC_malloc("reuse.cpp", 1, 4);
    void *b = QVC_malloc("reuse.cpp", 2, 4);
    void *c = QVC_malloc("reuse.cpp", 3, 4);
    int count = 0;
    TRACK_ROW *base = tracker_rows(&count);
    int rowA = (int)(find_row(a) - base), rowC = (int)(find_row(c) - base);
    // c goes before a, so a rule that reused rows in order of release would give d the row of c.
    // Getting the row of a shows that position decides.
    QVC_free("reuse.cpp", 4, c);
    QVC_free("reuse.cpp", 5, a);
    void *d = QVC_malloc("reuse.cpp", 6, 4);
    void *e = QVC_malloc("reuse.cpp", 7, 4);
    base = tracker_rows(&count);
    EXPECT_EQ((int)(find_row(d) - base), rowA);
    EXPECT_LE((int)(find_row(e) - base), rowC);
    for (void *p : {b, d, e})
        QVC_free("reuse.cpp", 8, p);
}

TEST_F(Tracker, ThreadsShareTheTableSafely)
{
    const int threads = 8, rounds = 4000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        // t is captured by value because the loop changes it while the workers run.
        workers.emplace_back([t] {
            void *keep[4];
            for (int i = 0; i < rounds; i++) {
                // Sizes run from 16 to 79, so the resize to 100 bytes is a growth in every round.
                void *a = QVC_malloc("hammer.cpp", t, 16 + i % 64);
                void *b = QVC_calloc("hammer.cpp", t, 2, 8);
                void *slot = a;
                QVC_realloc("hammer.cpp", t, &slot, 100);
                QVC_free("hammer.cpp", t, b);
                QVC_free("hammer.cpp", t, slot);
                // The first four rounds leave a block behind under another file name, so that the
                // zero count for hammer.cpp still holds.
                if (i < 4)
                    keep[i] = QVC_malloc("hammer_leak.cpp", t, 8);
            }
            (void)keep;
        });
    }
    // The counts below need a table that no worker is still changing.
    for (std::thread &w : workers)
        w.join();
    // A TRACK_BAD_FREE row would mean that a release failed to find a live block; the other types
    // would be rows left over.
    EXPECT_EQ(count_rows("hammer.cpp", TRACK_MALLOC) + count_rows("hammer.cpp", TRACK_CALLOC) +
                  count_rows("hammer.cpp", TRACK_REALLOC) + count_rows("hammer.cpp", TRACK_BAD_FREE),
              0);
    EXPECT_EQ(count_overruns("hammer.cpp"), 0);
    EXPECT_EQ(count_rows("hammer_leak.cpp", TRACK_MALLOC), threads * 4);
}

}  // namespace
