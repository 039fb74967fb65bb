// Name hash table: layout, positions, chains, growth and the wide form.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "qvapi.h"

static unsigned name_hash(const char *s, int len)
{
    unsigned h = 0;
    for (int i = 0; i < len; i++)
        h = h * 33 + (unsigned char)s[i];
    return h;
}

static int bucket_head(HASH_TABLE *tab, unsigned bucket)
{
    int v;
    memcpy(&v, (char *)tab + HASH_BIN + 4 * bucket, 4);
    return v;
}

static int entry_next(HASH_TABLE *tab, int pos)
{
    int v;
    memcpy(&v, (char *)tab + pos - 4, 4);
    return v;
}

TEST(HashTable, InitLayout)
{
    HASH_TABLE *tab = QV_hashInit(4999);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->used, 12 + 4 * 4999);
    EXPECT_EQ(tab->allocated, 8 * 4999);
    EXPECT_EQ(tab->m_prime, 4999);
    for (unsigned b = 0; b < 4999; b++)
        ASSERT_EQ(bucket_head(tab, b), -1);
    free(tab);
    EXPECT_EQ(QV_hashInit(0), nullptr);
}

TEST(HashTable, FirstAddCreatesDefaultTable)
{
    HASH_TABLE *tab = NULL;
    int pos = QV_hashAddA(&tab, "main", 4);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(pos, 164);
    EXPECT_EQ(tab->m_prime, 37);
    EXPECT_EQ(tab->allocated, 296);
    EXPECT_EQ(tab->used, 160 + 21 + 4);
    EXPECT_EQ(bucket_head(tab, name_hash("main", 4) % 37), 160);

    // Entry fields, as the accessors of compiled programs read them.
    EXPECT_EQ(entry_next(tab, pos), -1);
    EXPECT_EQ(QV_hashGetNamelen(tab, pos), 4);
    EXPECT_EQ(QV_hashGetFunc(tab, pos), 0);
    EXPECT_EQ(QV_hashGetMacro(tab, pos), 0);
    EXPECT_EQ(QV_hashGetPara(tab, pos), 0);
    EXPECT_EQ(QV_hashGetAsm(tab, pos), 0);
    EXPECT_EQ(memcmp(QV_hashGetNamestrA(tab, pos), "main", 5), 0);   // with its zero byte

    // The same name again: same position, nothing added, fields kept.
    QV_hashSetPara(tab, pos, 77);
    int used = tab->used;
    EXPECT_EQ(QV_hashAddA(&tab, "main", 4), pos);
    EXPECT_EQ(tab->used, used);
    EXPECT_EQ(QV_hashGetPara(tab, pos), 77);
    EXPECT_EQ(QV_hashFindA(tab, "main", 4), pos);
    EXPECT_EQ(QV_hashFindA(tab, "mai", 3), 0);
    EXPECT_EQ(QV_hashFindA(tab, "mainx", 5), 0);
    EXPECT_EQ(QV_hashFindA(NULL, "main", 4), 0);
    free(tab);
}

TEST(HashTable, CollidingNamesChainInOrder)
{
    // Three two-letter names in one bucket of the 37-bucket table.
    std::string names[3];
    int found = 0;
    unsigned target = name_hash("aa", 2) % 37;
    for (int a = 'a'; a <= 'z' && found < 3; a++)
        for (int b = 'a'; b <= 'z' && found < 3; b++) {
            char n[2] = {(char)a, (char)b};
            if (name_hash(n, 2) % 37 == target)
                names[found++] = std::string(n, 2);
        }
    ASSERT_EQ(found, 3);

    HASH_TABLE *tab = NULL;
    int pos[3];
    for (int i = 0; i < 3; i++)
        pos[i] = QV_hashAddA(&tab, names[i].data(), 2);
    EXPECT_EQ(pos[0], 164);
    EXPECT_EQ(pos[1], 164 + 23);
    EXPECT_EQ(pos[2], 164 + 46);
    EXPECT_EQ(bucket_head(tab, target), pos[0] - 4);
    EXPECT_EQ(entry_next(tab, pos[0]), pos[1] - 4);
    EXPECT_EQ(entry_next(tab, pos[1]), pos[2] - 4);
    EXPECT_EQ(entry_next(tab, pos[2]), -1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(QV_hashFindA(tab, names[i].data(), 2), pos[i]);
    free(tab);
}

TEST(HashTable, GrowthKeepsEveryEntry)
{
    HASH_TABLE *tab = QV_hashInit(101);
    ASSERT_NE(tab, nullptr);
    const int count = 6000;
    int *pos = (int *)malloc(count * sizeof(int));
    char name[32];
    int expected_used = 12 + 4 * 101;
    for (int i = 0; i < count; i++) {
        int len = snprintf(name, sizeof name, "id_%d", i);
        pos[i] = QV_hashAddA(&tab, name, len);
        ASSERT_EQ(pos[i], expected_used + 4);
        QV_hashSetKey(tab, pos[i], i);
        expected_used += 21 + len;
    }
    EXPECT_EQ(tab->used, expected_used);
    EXPECT_GE(tab->allocated, tab->used);
    for (int i = 0; i < count; i++) {
        int len = snprintf(name, sizeof name, "id_%d", i);
        ASSERT_EQ(QV_hashFindA(tab, name, len), pos[i]);
        ASSERT_EQ(QV_hashGetKey(tab, pos[i]), i);
    }
    free(pos);
    free(tab);
}

TEST(HashTable, GrowthStep)
{
    // Full table: grows by 65,536 bytes, or to twice its use when larger.
    HASH_TABLE *tab = NULL;
    QV_hashAddA(&tab, "x", 1);
    EXPECT_EQ(tab->allocated, 296);
    std::string longer(120, 'n');
    QV_hashAddA(&tab, longer.data(), 120);
    EXPECT_EQ(tab->allocated, 296 + 65536);
    free(tab);

    HASH_TABLE *big = QV_hashInit(39989);
    ASSERT_NE(big, nullptr);
    big->allocated = big->used;     // pretend it is full
    int used = big->used;
    ASSERT_NE(QV_hashAddA(&big, "n", 1), 0);
    EXPECT_EQ(big->allocated, 2 * used);
    free(big);
}

TEST(HashTable, FailedGrowthLeavesTable)
{
    HASH_TABLE *tab = NULL;
    int pos = QV_hashAddA(&tab, "kept", 4);
    HASH_TABLE *before = tab;
    // A table this full cannot double within a 32-bit size.
    tab->used = tab->allocated = 0x40000000;
    EXPECT_EQ(QV_hashAddA(&tab, "new", 3), 0);
    EXPECT_EQ(tab, before);
    EXPECT_EQ(tab->used, 0x40000000);
    EXPECT_EQ(tab->allocated, 0x40000000);
    EXPECT_EQ(QV_hashFindA(tab, "kept", 4), pos);
    EXPECT_EQ(QV_hashFindA(tab, "new", 3), 0);
    free(tab);
}

// A table that the add itself creates is handed out only with the name in
// it: when the name cannot be stored the caller's pointer stays NULL.
TEST(HashTable, FailedFirstAddLeavesPointerNull)
{
    // The name takes the largest free region of the 32-bit address space,
    // so no other region can hold a table with a copy of it.
    SIZE_T len = 0x7F000000;
    void *name = NULL;
    while (len >= 0x10000000 && !(name = VirtualAlloc(NULL, len, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY)))
        len -= 0x01000000;
    if (!name)
        GTEST_SKIP() << "no large region for the name";
    void *second = VirtualAlloc(NULL, len + 0x10000, MEM_RESERVE, PAGE_NOACCESS);
    if (second) {
        VirtualFree(second, 0, MEM_RELEASE);
        VirtualFree(name, 0, MEM_RELEASE);
        GTEST_SKIP() << "two regions that large are free";
    }
    HASH_TABLE *tab = NULL;
    EXPECT_EQ(QV_hashAddA(&tab, (const char *)name, (int)len), 0);
    EXPECT_EQ(tab, nullptr);
    VirtualFree(name, 0, MEM_RELEASE);
}

TEST(HashTable, EmptyAndOverlongNames)
{
    HASH_TABLE *tab = NULL;
    int empty = QV_hashAddA(&tab, "", 0);
    EXPECT_EQ(empty, 164);
    EXPECT_EQ(bucket_head(tab, 0), 160);
    EXPECT_EQ(QV_hashAddA(&tab, "", 0), empty);     // adding finds it again
    EXPECT_EQ(QV_hashFindA(tab, "", 0), 0);          // finding never does

    // A name beyond 32,767 units is stored but never found: each add appends.
    std::string huge(40000, 'q');
    int used = tab->used;
    int first = QV_hashAddA(&tab, huge.data(), 40000);
    ASSERT_NE(first, 0);
    EXPECT_EQ(tab->used, used + 21 + 40000);
    int second = QV_hashAddA(&tab, huge.data(), 40000);
    EXPECT_NE(second, first);
    EXPECT_EQ(QV_hashFindA(tab, huge.data(), 40000), 0);
    EXPECT_EQ(QV_hashAddA(&tab, "q", -1), 0);
    free(tab);
}

TEST(HashTable, WideNames)
{
    HASH_TABLE *tab = NULL;
    const wchar_t name[] = {0x554A, 'x', 0x00E9};
    int pos = QV_hashAddW(&tab, name, 3);
    EXPECT_EQ(pos, 164);
    EXPECT_EQ(tab->used, 160 + 22 + 6);
    unsigned h = (0x554Au * 33 + 'x') * 33 + 0xE9;
    EXPECT_EQ(bucket_head(tab, h % 37), 160);
    EXPECT_EQ(QV_hashGetNamelen(tab, pos), 3);
    EXPECT_EQ(memcmp(QV_hashGetNamestrW(tab, pos), name, 6), 0);
    EXPECT_EQ(QV_hashGetNamestrW(tab, pos)[3], 0);
    EXPECT_EQ(QV_hashAddW(&tab, name, 3), pos);
    EXPECT_EQ(QV_hashFindW(tab, name, 3), pos);
    EXPECT_EQ(QV_hashFindW(tab, name, 2), 0);
    EXPECT_EQ(QV_hashFindW(tab, name, 0), 0);
    int second = QV_hashAddW(&tab, L"ab", 2);
    EXPECT_EQ(second, 164 + 28);
    free(tab);
}
