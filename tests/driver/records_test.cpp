// Symbol-record layout helpers, position words, address classes and the
// head-file list.
#include "driver_env.h"
#include <stdlib.h>
#include <string.h>

// Checks the packed forms the compiler uses for source positions, value addresses, symbol records
// and head-file names, and the naming of cache files. The position and address tests only pack and
// unpack numbers. The record test builds a table with append_record and walks it back from the
// end, scope by scope. The head-file tests grow one list block over several calls, so the order of
// those calls decides the expected indexes and lengths.
TEST(PositionWord, LinesAndFilesAreSplitAsStored)
{
    unsigned int w = QV_make_posword(5, 70000);
    EXPECT_EQ(w >> 16, 4464u);
    EXPECT_EQ(w & 0xE000, 0x2000u);
    EXPECT_EQ(QV_get_posLINE(w), 70000);
    EXPECT_EQ(QV_get_posFILE(w), 5);
    EXPECT_EQ(QV_get_posLINE(QV_make_posword(0, 524287)), 524287);
    EXPECT_EQ(QV_get_posLINE(QV_make_posword(0, 524288 + 7)), 7);
    EXPECT_EQ(QV_get_posFILE(QV_make_posword(8192 + 3, 1)), 3);
    // Setting the line keeps the file and the reverse.
    w = QV_set_posLINE(w, 12);
    EXPECT_EQ(QV_get_posFILE(w), 5);
    w = QV_set_posFILE(w, 8191);
    EXPECT_EQ(QV_get_posLINE(w), 12);
}

TEST(AddressClass, TopBitsSayWhereAValueLives)
{
    EXPECT_TRUE(QV_is_value_local(0xC0000010u));
    EXPECT_FALSE(QV_is_value_arg(0xC0000010u));
    // An argument has the two top bits of a local set as well, so the third bit has to decide
    // between them.
    EXPECT_TRUE(QV_is_value_arg(0xE0000008u));
    EXPECT_FALSE(QV_is_value_local(0xE0000008u));
    EXPECT_TRUE(QV_is_value_class(0x80000004u));
    EXPECT_TRUE(QV_is_value_global(0x00001000u));
    EXPECT_FALSE(QV_is_value_global(0xFFFFFFFFu));
}

// Records appended by hand in the stored layout: head, extra data, length
// word, name id.
static int append_record(QVPP *edt, int kind, int nameId, int extra)
{
    int len = VAR_BLANK_HEAD + extra;
    unsigned char *t = (unsigned char *)realloc(edt->qv_sTable, (size_t)edt->qv_stable_cnt + len);
    edt->qv_sTable = t;
    // Callers keep this offset and not a pointer, because the next realloc may move the table.
    int pos = edt->qv_stable_cnt;
    memset(t + pos, 0, (size_t)len);
    VAR_HEAD *h = (VAR_HEAD *)(t + pos);
    h->type = (unsigned char)kind;
    h->value = -1;
    h->exdataLen = extra;
    *(int *)(t + pos + VAR_HEAD_SIZE + extra) = extra + 52;
    *(int *)(t + pos + VAR_HEAD_SIZE + extra + 4) = nameId;
    edt->qv_stable_cnt += len;
    edt->qv_stable_len = edt->qv_stable_cnt;
    return pos;
}

TEST(SymbolRecords, BackwardWalkStopsAtScopeSeparator)
{
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    edt->qv_sTable = (unsigned char *)calloc(1, 4);
    edt->qv_stable_cnt = 4;
    int first = append_record(edt, QV_VAR_int, 100, 0);
    EXPECT_EQ(first, 4);
    append_record(edt, QV_VAR_none, QV_KEYW_LAY_SEP, 0);
    int a = append_record(edt, QV_VAR_int, 200, 8);
    int b = append_record(edt, QV_VAR_int, 300, 0);
    EXPECT_EQ(THIS_ITEM_LEN(edt, a), 64);
    EXPECT_EQ(QV_PARA_NAME(edt, a), 200);
    // The four records start at 4, 60, 116 and 180, and the table ends at 236. The walk visits 180
    // and 116, meets the separator at 60 and so never reaches the record at 4.
    int seen[4], n = 0;
    for (int end = edt->qv_stable_cnt; end > 4;) {
        int rec = QV_record_before(edt, end);
        if (QV_PARA_NAME(edt, rec) == QV_KEYW_LAY_SEP)
            break;
        seen[n++] = rec;
        end = rec;
    }
    ASSERT_EQ(n, 2);
    EXPECT_EQ(seen[0], b);
    EXPECT_EQ(seen[1], a);
    // A class under definition keeps its name in VAR_DefaultPos.
    QV_VAR_FIELD(edt, b, VAR_FILEpos, int) = QV_CLASS_BEING;
    QV_VAR_FIELD(edt, b, VAR_DefaultPos, int) = 777;
    EXPECT_EQ(QV_GET_PARA_NAME(edt, b), 777);
    free(edt->qv_sTable);
    free(edt);
}

TEST(HeadFileList, FindsNamesWithoutRegardToCase)
{
    char *list = NULL;
    int len = 0, at = -1;
    char a[] = "a.h", A[] = "A.H", slash[] = "a/b.h", back[] = "a\\b.h";
    EXPECT_EQ(QV_set_headfile(a, &list, &len, 11, NULL, &at), 0);
    EXPECT_EQ(at, 0);
    // An entry is a 16-byte head plus the name with its zero byte, 20 bytes for "a.h", and two
    // bytes close the list. The next entry takes the place of those two, so it starts at 20 and
    // not at 22.
    EXPECT_EQ(len, 2 + 16 + 4);
    EXPECT_EQ(QV_set_headfile(A, &list, &len, 0, NULL, &at), 0);
    EXPECT_EQ(len, 22);
    EXPECT_EQ(QV_set_headfile(slash, &list, &len, 12, NULL, &at), 1);
    EXPECT_EQ(at, 20);
    EXPECT_EQ(QV_set_headfile(back, &list, &len, 13, NULL, NULL), 2);
    EXPECT_EQ(headfile_count(list, len), 3);
    EXPECT_EQ(*(unsigned int *)(list + 4), headfile_name_hash("A.h", 3));
    EXPECT_EQ(*(long long *)(list + 8), 11);
    EXPECT_STREQ(QV_get_headfile(list, 2), "a\\b.h");
    EXPECT_EQ(QV_get_headfile(list, 3), nullptr);
    EXPECT_EQ(QV_get_headfile(list, -1), nullptr);
    EXPECT_EQ(QV_get_headfile(NULL, 0), nullptr);
    EXPECT_EQ(QV_set_headfile(NULL, &list, &len, 0, NULL, NULL), -1);
    // A NULL list pointer releases the block passed as the name.
    EXPECT_EQ(QV_set_headfile(list, NULL, &len, 0, NULL, NULL), -1);
}

TEST(HeadFileList, LeadingFolderEntryIsNotCounted)
{
    char *list = NULL;
    int len = 0;
    char dir[] = "C:\\src\\", one[] = "one.h", two[] = "two.h";
    QV_set_headfile(dir, &list, &len, 1, NULL, NULL);
    QV_set_headfile(one, &list, &len, 1, NULL, NULL);
    QV_set_headfile(two, &list, &len, 1, NULL, NULL);
    EXPECT_STREQ(QV_get_headfile(list, 0), "one.h");
    EXPECT_STREQ(QV_get_headfile(list, 1), "two.h");
    EXPECT_EQ(QV_get_headfile(list, 2), nullptr);
    free(list);
}

TEST(ModuleNames, CacheNameOfASourceFile)
{
    char out[MAX_PATH];
    QV_changefilename(out, sizeof out, "www\\", "C:\\a\\\\b/c.cpp", ".exp");
    EXPECT_EQ(std::string(out), std::string(QV_path()) + "www\\C_a_b_c.cpp.exp");
    // A name that cannot keep its extension is no cache name at all.
    QV_changefilename(out, 8, "www\\", "x.cpp", ".exp");
    EXPECT_STREQ(out, "");
    QV_changefilename(out, sizeof out, "www\\", NULL, ".exp");
    EXPECT_STREQ(out, "");
}

// Paths that turn into one name (a literal '_' against a separator) or that
// are too long for the buffer get a hash of the whole path before the
// extension; the extension always stays.
TEST(ModuleNames, CacheNamesStayUniqueAndKeepTheirExtension)
{
    char a[MAX_PATH], b[MAX_PATH];
    // Both paths flatten to C_a_b_c.cpp, so only the hash after the '~' can keep them apart.
    QV_changefilename(a, sizeof a, "www\\", "C:\\a_b\\c.cpp", ".exp");
    QV_changefilename(b, sizeof b, "www\\", "C:\\a\\b_c.cpp", ".exp");
    std::string www = std::string(QV_path()) + "www\\";
    EXPECT_EQ(std::string(a).compare(0, www.size() + 12, www + "C_a_b_c.cpp~"), 0) << a;
    EXPECT_STRNE(a, b);
    EXPECT_EQ(std::string(a).substr(strlen(a) - 4), ".exp");

    std::string longer = "C:\\" + std::string(300, 'x') + "\\" + std::string(40, 'y') + ".cpp";
    std::string other = longer;
    // Index size - 5 is the last 'y' before ".cpp", more than 340 characters in, so a plain cut at
    // MAX_PATH would give both paths the same name.
    other[other.size() - 5] = 'z';
    QV_changefilename(a, sizeof a, "www\\", longer.c_str(), ".exp");
    QV_changefilename(b, sizeof b, "www\\", other.c_str(), ".exp");
    EXPECT_LT(strlen(a), sizeof a);
    EXPECT_EQ(std::string(a).substr(strlen(a) - 4), ".exp");
    EXPECT_STRNE(a, b);
}
