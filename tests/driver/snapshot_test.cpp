// The compiler-state snapshot: a context's tables written and restored
// field for field, and damaged snapshots refused without a half state.
#include "driver_env.h"
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "runtime/native_binding.h"

// Builds a context with known contents, writes it as a snapshot and checks what comes back.
// fill_context sets the tables by hand, with dup_bytes and add_symbol supplying heap blocks that
// compile_close can release. snapshot_of turns such a context into the bytes of a support file,
// which the tests pass to load_header_snapshot directly or store as "qv.ah" for begin to pick up.
// SnapshotTest keeps the source context apart from the one that is loaded, so the two can be
// compared. The damage tests alter single words at computed offsets, so those offsets depend on
// the exact sizes chosen in fill_context.
static void *dup_bytes(const void *src, size_t n)
{
    // malloc(0) may return NULL, so an empty block still gets one byte and a real address.
    void *p = malloc(n ? n : 1);
    memcpy(p, src, n);
    return p;
}

// A record in the stored layout at the end of the table.
static void add_symbol(QVPP *edt, int nameId, int extra)
{
    int len = VAR_BLANK_HEAD + extra;
    edt->qv_sTable = (unsigned char *)realloc(edt->qv_sTable, (size_t)edt->qv_stable_cnt + len);
    unsigned char *r = edt->qv_sTable + edt->qv_stable_cnt;
    // The filler is not zero, so head bytes lost on the way through the snapshot show up in the
    // comparison. The length fields and the name id are set over it afterwards.
    memset(r, 0x11, (size_t)len);
    ((VAR_HEAD *)r)->exdataLen = extra;
    *(int *)(r + VAR_HEAD_SIZE + extra) = extra + 52;
    *(int *)(r + VAR_HEAD_SIZE + extra + 4) = nameId;
    edt->qv_stable_cnt += len;
    edt->qv_stable_len = edt->qv_stable_cnt;
}

// A context whose every stored field holds something.
static void fill_context(QVPP *e)
{
    // A newly begun context has -10 here, so -30 can only come from the snapshot.
    e->noName_cnt = -30;
    e->qv_StringVar_ptr = (unsigned char *)dup_bytes("abc\0\0\0\0\0", 8);
    e->qv_StringVar_pos = 8;
    STR_PARA_STRUCT s = { 0, 8, 1, 2, 5 };
    e->qv_string_ind = (STR_PARA_STRUCT *)dup_bytes(&s, sizeof s);
    e->qv_string_num = 1;
    GLOBAL_VARDAT g[2] = { { 1, 2, 3, 4, 5, 6 }, { 7, 8, 9, 10, 11, 12 } };
    e->gloVariPtr = (GLOBAL_VARDAT *)dup_bytes(g, sizeof g);
    e->gloVariCnt = 2;
    e->preStr_ptr = (unsigned char *)dup_bytes("\3\0\0\0\1xyz\0", 9);
    e->preStr_pos = 9;
    // Counting bytes make a shifted or shortened copy visible; the cast lets the count wrap after
    // 255.
    unsigned char bodies[2 * QV_CLASSFUNCDAT_SIZE];
    for (int i = 0; i < (int)sizeof bodies; i++)
        bodies[i] = (unsigned char)i;
    e->classfunc_ptr = (struct CLASSFUNCDAT *)dup_bytes(bodies, sizeof bodies);
    e->classfunc_No = 2;
    STRUCTFILL f = { 21, 22, 23 };
    e->structFill_ptr = (STRUCTFILL *)dup_bytes(&f, sizeof f);
    e->structFill_cnt = 1;
    e->qv_hashfunc = QV_hashInit(4999);
    // The key is four raw bytes with zeros among them, so its length has to be given.
    QV_hashAddA(&e->qv_hashfunc, "\x10\0\0\0", 4);
    e->qv_hashptr = QV_hashInit(39989);
    enter_keywords(e);
    // Adding takes the address of the table pointer and may replace the table, while p is a
    // position within it. That is why the setters get the current pointer together with p.
    int p = QV_hashAddA(&e->qv_hashptr, "malloc", 6);
    QV_hashSetFunc(e->qv_hashptr, p, 7);
    p = QV_hashAddA(&e->qv_hashptr, "operator+", 9);
    QV_hashSetMacro(e->qv_hashptr, p, 5);
    // The first four bytes of the macro table are reserved but counted: a count of 20 stands for
    // 16 bytes of content. The snapshot stores the count 20 and then only those 16 bytes.
    e->qv_Defineptr = (unsigned char *)calloc(1, 20);
    memcpy(e->qv_Defineptr + 4, "macro-bytes-0123", 16);
    e->qv_Define_cnt = 20;
    e->qv_sTable = (unsigned char *)calloc(1, 4);
    e->qv_stable_cnt = 4;
    // The three records take 56, 64 and 60 bytes, so with the four reserved bytes the table ends
    // at 184.
    add_symbol(e, 100, 0);
    add_symbol(e, -1, 8);
    add_symbol(e, 200, 4);
    VIR_DAT v = { 1, 2, 3, 4, 5, 6 };
    e->pvirBuf = (VIR_DAT *)dup_bytes(&v, sizeof v);
    e->vircnt = 1;
    // One array serves several tables, each taking a different number of its elements, so that
    // mixed-up counts do not go unnoticed.
    int ints[3] = { 31, 32, 33 };
    e->parPtr = (int *)dup_bytes(ints, 12);
    e->parCount = 3;
    e->pvirfPtr = (int *)dup_bytes(ints, 8);
    e->virfcnt = 2;
    e->declBuf = (QV_DECLDAT *)dup_bytes(ints, 12);
    e->declCnt = 3;
    e->arrBuf = (QV_DECLDAT *)dup_bytes(ints, 4);
    e->arrCnt = 1;
    e->loadcpp_buf = (LDCPP_DATA *)calloc(8, sizeof(LDCPP_DATA));
    // The low bits of codelen are the byte count and the top bits are marks: 0x40000003 goes with
    // the three bytes of "abc". Code that copies the block has to remove the marks first, yet the
    // stored word must keep them.
    e->loadcpp_buf[0] = { 0x40000003u, 0x100u, (char *)dup_bytes("abc", 3) };
    e->loadcpp_buf[1] = { 0xC0000002u, 0x200u, (char *)dup_bytes("de", 2) };
    e->loadcpp_cnt = 2;
    e->arg_defPtr = (unsigned char *)dup_bytes("defaults", 8);
    e->arg_defCnt = 8;
    e->nsID = 3;
    // Root with two namespaces, the first with one child.
    NAME_TREE *top = (NAME_TREE *)calloc(16, sizeof(NAME_TREE));
    // The whole row is assigned first and its child pointer and count are set below. In the other
    // order this assignment would wipe them out; the 99 is replaced by 1.
    top[0] = { 50, NULL, 99, 60, 1, 0 };
    top[1] = { 51, NULL, 0, 61, 2, 0 };
    top[0].treePtr = (NAME_TREE *)calloc(16, sizeof(NAME_TREE));
    top[0].treePtr[0] = { 52, NULL, 0, 62, 3, 1 };
    top[0].treeCnt = 1;
    e->treeNamePtr.treePtr = top;
    e->treeNamePtr.treeCnt = 2;
    e->template_srcPointer = (SRCMEM *)calloc(4, sizeof(SRCMEM));
    e->template_srcPointer[0] = { (unsigned char *)dup_bytes("text-one", 8), 8, 0 };
    // An empty text in the last row checks that a length of 0 is carried through as a row of its
    // own.
    e->template_srcPointer[1] = { (unsigned char *)dup_bytes("", 0), 0, 0 };
    e->template_srccnt = 2;
    e->last_using_nsPos = 77;
    char h1[] = "include/qva.h", h2[] = "include/stdio.h";
    QV_set_headfile(h1, &e->qv_headBuf, &e->qv_headLen, 1, NULL, NULL);
    QV_set_headfile(h2, &e->qv_headBuf, &e->qv_headLen, 2, NULL, NULL);
    e->qv_headCnt = 2;
    e->pre_once_flag = 1;
}

static std::string snapshot_of(const QVPP *e)
{
    int len = 0;
    // Both results are heap blocks that the caller has to free. The string is built with an
    // explicit length because the data is full of zero bytes.
    unsigned char *snap = write_header_snapshot(e, &len);
    EXPECT_NE(snap, nullptr);
    int fileLen = 0;
    unsigned char *file = make_support_file(snap, len, &fileLen);
    std::string out((const char *)file, (size_t)fileLen);
    free(snap);
    free(file);
    return out;
}

static bool same_bytes(const void *a, const void *b, size_t n)
{
    return memcmp(a, b, n) == 0;
}

class SnapshotTest : public DriverTest {
protected:
    QVPP *src = nullptr;
    void SetUp() override
    {
        DriverTest::SetUp();
        // The block is zeroed because fill_context leaves some fields alone and later code reads
        // the whole context.
        src = (QVPP *)calloc(1, sizeof(QVPP));
        fill_context(src);
    }
    void TearDown() override
    {
        // compile_close releases the tables inside the context, but the context block itself was
        // allocated here and is freed separately.
        compile_close(src);
        free(src);
        DriverTest::TearDown();
    }
};

TEST_F(SnapshotTest, RoundTripRestoresEveryField)
{
    std::string file = snapshot_of(src);
    // A context begun with QVNOH holds no header data yet, so everything checked below comes from
    // the explicit load.
    begin("#define QVNOH\n");
    ASSERT_EQ(load_header_snapshot(edt, (const unsigned char *)file.data(), (int)file.size()), 1)
        << diagnostics();
    EXPECT_EQ(edt->lineErr, 0);
    EXPECT_EQ(edt->noName_cnt, -30);
    EXPECT_EQ(edt->qv_StringVar_pos, 8);
    // Most restored tables get room for twice their contents, here 8 bytes used and 16 allocated,
    // so the compilation can go on appending. The default-argument table is an exception: its
    // length equals its count of 8.
    EXPECT_EQ(edt->qv_StringVar_len, 16);
    EXPECT_TRUE(same_bytes(edt->qv_StringVar_ptr, "abc", 4));
    EXPECT_EQ(edt->qv_string_num, 1);
    EXPECT_EQ(edt->qv_string_Len, 2);
    EXPECT_EQ(edt->qv_string_ind[0].zero, 5);
    EXPECT_EQ(edt->qv_string_ind[0].line_pos, 2);
    EXPECT_EQ(edt->gloVariCnt, 2);
    EXPECT_EQ(edt->gloVariPtr[1].line_pos, 12);
    EXPECT_EQ(edt->preStr_pos, 9);
    EXPECT_EQ(edt->preStr_len, 18);
    EXPECT_TRUE(same_bytes(edt->preStr_ptr, src->preStr_ptr, 9));
    EXPECT_EQ(edt->classfunc_No, 2);
    EXPECT_EQ(edt->classfunc_Len, 4);
    EXPECT_TRUE(same_bytes(edt->classfunc_ptr, src->classfunc_ptr, 2 * QV_CLASSFUNCDAT_SIZE));
    EXPECT_EQ(edt->structFill_cnt, 1);
    EXPECT_EQ(edt->structFill_len, 2);
    EXPECT_EQ(edt->structFill_ptr[0].name_gpos, 23);
    ASSERT_EQ(edt->qv_hashfunc->used, src->qv_hashfunc->used);
    EXPECT_EQ(edt->qv_hashfunc->allocated, src->qv_hashfunc->allocated);
    // The table is a single block that refers to its entries by position and not by address, so a
    // restored copy at another address must still match byte for byte.
    EXPECT_TRUE(same_bytes(edt->qv_hashfunc, src->qv_hashfunc, src->qv_hashfunc->used));
    ASSERT_EQ(edt->qv_hashptr->used, src->qv_hashptr->used);
    EXPECT_TRUE(same_bytes(edt->qv_hashptr, src->qv_hashptr, src->qv_hashptr->used));
    int p = QV_hashFindA(edt->qv_hashptr, "while", 5);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, p), 0x0F000044);
    EXPECT_EQ(QV_hashGetFunc(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "malloc", 6)), 7);
    EXPECT_EQ(QV_hashGetMacro(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "operator+", 9)), 5);
    EXPECT_EQ(edt->qv_Define_cnt, 20);
    EXPECT_EQ(edt->qv_Define_len, 40);
    EXPECT_TRUE(same_bytes(edt->qv_Defineptr + 4, "macro-bytes-0123", 16));
    EXPECT_EQ(edt->qv_stable_cnt, src->qv_stable_cnt);
    EXPECT_EQ(edt->qv_stable_len, 2 * src->qv_stable_cnt);
    // The four reserved bytes are left out of the snapshot, so the comparison starts behind them.
    EXPECT_TRUE(same_bytes(edt->qv_sTable + 4, src->qv_sTable + 4, src->qv_stable_cnt - 4));
    // Three steps back lead from 184 to 124, 60 and 4. This works only if the length word of each
    // record survived.
    EXPECT_EQ(QV_record_before(edt, QV_record_before(edt, QV_record_before(edt, edt->qv_stable_cnt))), 4);
    EXPECT_EQ(edt->vircnt, 1);
    EXPECT_EQ(edt->pvirBuf[0].is_virtual, 6);
    EXPECT_EQ(edt->parCount, 3);
    EXPECT_EQ(edt->parLen, 6);
    EXPECT_EQ(edt->parPtr[2], 33);
    EXPECT_EQ(edt->virfcnt, 2);
    EXPECT_EQ(edt->declCnt, 3);
    EXPECT_EQ(edt->arrCnt, 1);
    EXPECT_EQ(edt->arrBuf[0].fTypePos, 31);
    ASSERT_EQ(edt->loadcpp_cnt, 2);
    // The marks in the top bits come back with the length.
    EXPECT_EQ(edt->loadcpp_buf[0].codelen, 0x40000003u);
    EXPECT_EQ(edt->loadcpp_buf[1].codelen, 0xC0000002u);
    EXPECT_EQ(edt->loadcpp_buf[1].varpos, 0x200u);
    EXPECT_TRUE(same_bytes(edt->loadcpp_buf[1].codeptr, "de", 2));
    EXPECT_EQ(edt->arg_defCnt, 8);
    EXPECT_EQ(edt->arg_defLen, 8);
    EXPECT_TRUE(same_bytes(edt->arg_defPtr, "defaults", 8));
    EXPECT_EQ(edt->nsID, 3);
    ASSERT_EQ(edt->treeNamePtr.treeCnt, 2);
    const NAME_TREE *top = edt->treeNamePtr.treePtr;
    EXPECT_EQ(top[0].varpos, 50);
    EXPECT_EQ(top[0].treeCnt, 1);
    EXPECT_EQ(top[1].treeCnt, 0);
    // A node without children must have a null list, not an empty block.
    EXPECT_EQ(top[1].treePtr, nullptr);
    EXPECT_EQ(top[0].treePtr[0].varParapos, 62);
    EXPECT_EQ(top[0].treePtr[0].parentPos, 1);
    EXPECT_EQ(top[0].treePtr[0].treeCnt, 0);
    ASSERT_EQ(edt->template_srccnt, 2);
    EXPECT_EQ(edt->template_srclen, 4);
    EXPECT_EQ(edt->template_srcPointer[0].len, 8);
    EXPECT_EQ(edt->template_srcPointer[0].flag, 0);
    EXPECT_TRUE(same_bytes(edt->template_srcPointer[0].buf, "text-one", 8));
    EXPECT_EQ(edt->template_srcPointer[1].len, 0);
    EXPECT_EQ(edt->last_using_nsPos, 77);
    EXPECT_EQ(edt->qv_headCnt, 2);
    EXPECT_EQ(edt->qv_headLen, src->qv_headLen);
    EXPECT_STREQ(QV_get_headfile(edt->qv_headBuf, 1), "include/stdio.h");
    EXPECT_EQ(edt->pre_once_flag, 1);
    // Writing the restored context gives the same bytes.
    EXPECT_TRUE(snapshot_of(edt) == file);
}

// A compilation that restores the snapshot appends its main file behind the
// system headers. The main file is named as the extended table's own module
// so that the table is not loaded.
TEST_F(SnapshotTest, BeginRestoresSnapshotFromSupportFile)
{
    // The file has to exist before begin runs, because begin is what reads it.
    write("qv.ah", snapshot_of(src));
    char self[MAX_PATH];
    QV_getFile(self, MAX_PATH, "qvfunc.cpp");
    begin("int main() { return 0; }\n", self);
    EXPECT_EQ(edt->lineErr, 0) << diagnostics();
    EXPECT_EQ(edt->qv_headCnt, 2);
    // The two system headers have indexes 0 and 1, so the main file gets 2.
    EXPECT_EQ(edt->qv_headCurrentNo, 2);
    EXPECT_EQ(edt->qv_stable_cnt, src->qv_stable_cnt);
    EXPECT_EQ(edt->noName_cnt, -30);
}

// The stored child pointer and count of a node are not used: the count of
// the list that follows is.
TEST(NameTree, StoredChildCountIsIgnored)
{
    // The first word is the number of nodes. The six words 50 to 0 are one node, in which 0x1234
    // is a stored pointer and 7 a stored child count, and the last 0 is the length of its child
    // list. Using the 7 would send the reader past the end of the data.
    int words[] = { 1, 50, 0x1234, 7, 60, 1, 0, 0 };
    NAME_TREE root = {};
    const unsigned char *data = (const unsigned char *)words;
    const unsigned char *end = read_name_tree(NULL, &root, data, data + sizeof words, 0);
    EXPECT_EQ(end, data + sizeof words);
    ASSERT_EQ(root.treeCnt, 1);
    EXPECT_EQ(root.treePtr[0].varpos, 50);
    EXPECT_EQ(root.treePtr[0].treeCnt, 0);
    EXPECT_EQ(root.treePtr[0].treePtr, nullptr);
    free_name_tree(&root);
    // A list that claims more nodes than follow is refused.
    words[0] = 2;
    // Two nodes need twelve words and only seven follow the count. A refused read also has to
    // leave the root without a list.
    EXPECT_EQ(read_name_tree(NULL, &root, data, data + sizeof words, 0), nullptr);
    EXPECT_EQ(root.treePtr, nullptr);
}

// Pairs a trace label with a change to the file; snap is the offset at which the snapshot starts.
// A plain function pointer is enough because the lambdas capture nothing.
struct Damage {
    const char *what;
    void (*apply)(std::string &file, int snap);
};

static void put_word(std::string &f, size_t at, int v)
{
    // Copied bytewise because blocks of odd length, such as the nine bytes of preStr, can put
    // later words at unaligned offsets.
    memcpy(&f[at], &v, 4);
}

TEST_F(SnapshotTest, DamagedSnapshotsAreRefused)
{
    const std::string good = snapshot_of(src);
    // The support file begins with the offset of its snapshot.
    const int snap = *(const int *)good.data();
    // Offsets of a few fields in this snapshot.
    const int strings = snap + 4;
    // Each pair is a count word and its block, in stored order: 8 string bytes, a 20-byte index
    // row, two 24-byte globals, 9 bytes of preStr, two class bodies and a 12-byte fill row.
    // Changing one of these in fill_context means changing this sum.
    const int funcHash = strings + 4 + 8 + 4 + 20 + 4 + 48 + 4 + 9 + 4 + 2 * QV_CLASSFUNCDAT_SIZE + 4 + 12;
    // A hash table has no count word in front. It is stored as its own used bytes, the first word
    // of which is that size.
    const int nameHash = funcHash + src->qv_hashfunc->used;
    const int macros = nameHash + src->qv_hashptr->used;
    const int symbols = macros + 4 + 16;
    // In "length past the end" the count is the file size less s, but only the size less s + 8
    // remains behind the count word, so it is 8 bytes too long. "offset into itself" uses 2, which
    // lies within the offset word. A single trailing byte is refused as well, so the snapshot has
    // to end exactly where the file does.
    const Damage damages[] = {
        { "offset past the end", [](std::string &f, int) { put_word(f, 0, (int)f.size() + 1); } },
        { "offset into itself", [](std::string &f, int) { put_word(f, 0, 2); } },
        { "count too large", [](std::string &f, int s) { put_word(f, s + 4, 0x7FFFFFFF); } },
        { "negative count", [](std::string &f, int s) { put_word(f, s + 4, -1); } },
        { "length past the end", [](std::string &f, int s) { put_word(f, s + 4, (int)f.size() - s); } },
        { "trailing byte", [](std::string &f, int) { f.push_back('x'); } },
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Damage &d : damages) {
        std::string f = good;
        d.apply(f, snap);
        files.push_back({ d.what, f });
    }
    std::string f = good;
    put_word(f, funcHash, 0x7FFFFFF0);
    files.push_back({ "hash table used past the end", f });
    f = good;
    put_word(f, funcHash + HASH_BIN, 5);
    files.push_back({ "bucket outside the entries", f });
    f = good;
    // 0x40000000 buckets of four bytes make 2^32, which is 0 in 32-bit arithmetic, so a size check
    // that multiplies in 32 bits would let it pass.
    put_word(f, nameHash + 8, 0x40000000);
    files.push_back({ "bucket count too large", f });
    f = good;
    // A count of 12 leaves 8 bytes for records, while the smallest record takes 56.
    put_word(f, symbols, 12);
    files.push_back({ "symbol table shorter than its records", f });
    f = good;
    // Offset 48 is the length word of the first record, which should hold 52. With 9999 a backward
    // walk would leave the table at its start.
    put_word(f, symbols + 4 + 48, 9999);
    files.push_back({ "symbol length word past the start", f });
    f = good;
    // The count includes the four reserved bytes, so 2 would mean a content length of -2.
    put_word(f, macros, 2);
    files.push_back({ "macro table below 4", f });
    // Every cut of the file is refused too.
    for (size_t cut = 0; cut < good.size();) {
        files.push_back({ "cut at " + std::to_string(cut), good.substr(0, cut) });
        // Cuts through the offset word and the first fields are tried byte by byte; larger steps
        // elsewhere keep the number of loads small.
        bool dense = cut < (size_t)snap + 64 || cut + 600 > good.size();
        cut += dense ? 1 : 997;
    }

    // One context takes all the damaged files in turn, so anything left behind by one refused load
    // would show in the checks after it.
    begin("#define QVNOH\n");
    HASH_TABLE *names = edt->qv_hashptr;
    unsigned char *symbolsBefore = edt->qv_sTable;
    for (const auto &damaged : files) {
        SCOPED_TRACE(damaged.first);
        int errors = edt->lineErr;
        int ok = load_header_snapshot(edt, (const unsigned char *)damaged.second.data(),
                                      (int)damaged.second.size());
        EXPECT_EQ(ok, 0);
        // A refused load reports exactly one error, however many fields are wrong.
        EXPECT_EQ(edt->lineErr, errors + 1);
        // Nothing of the damaged snapshot was taken over.
        EXPECT_EQ(edt->qv_hashptr, names);
        EXPECT_EQ(edt->qv_sTable, symbolsBefore);
        EXPECT_EQ(edt->qv_stable_cnt, 4);
        EXPECT_EQ(edt->noName_cnt, -10);
        EXPECT_EQ(edt->loadcpp_cnt, 0);
        EXPECT_EQ(edt->treeNamePtr.treePtr, nullptr);
        EXPECT_EQ(edt->template_srcPointer, nullptr);
        EXPECT_EQ(edt->qv_StringVar_ptr, nullptr);
        EXPECT_EQ(edt->qv_headCnt, 0);
    }
    EXPECT_NE(diagnostics().find("C1085"), std::string::npos);
}

TEST_F(SnapshotTest, DamagedSupportFileFailsTheCompilation)
{
    std::string f = snapshot_of(src);
    // Three bytes are missing at the end, so the damage is found only after nearly all the data
    // has been read.
    write("qv.ah", f.substr(0, f.size() - 3));
    begin("int x;\n");
    EXPECT_EQ(edt->lineErr, 1);
    EXPECT_NE(diagnostics().find("C1085"), std::string::npos) << diagnostics();
    EXPECT_EQ(edt->qv_headCnt, 0);
    EXPECT_EQ(edt->qv_stable_cnt, 4);
    // The summary with the error count is looked for only after the compilation has been ended.
    QV_compile_end(edt, CPP_STAY_WRERR);
    EXPECT_NE(diagnostics().find("\nt.cpp - 1 error(s)\n"), std::string::npos);
}

// Writable arrays are used because the table rows hold plain char pointers, which must not point
// at string literals.
static char ext_one[] = "ExtOne", ext_two[] = "ExtTwo", ext_dll[] = "ext.dll";
static FUN_DATA extended_rows[2] = { { ext_one, 0, NULL }, { ext_two, 0, NULL } };

// Stands in for the entry function of a table module. It hands out pointers through its
// parameters, so the rows and the DLL entry are static and stay valid after it returns.
static void fake_table_entry(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount,
                             FUN_DATA *, int)
{
    static DLL_DATA dll = { ext_dll, NULL };
    *pFun = extended_rows;
    *pFunCount = 2;
    *pDll = &dll;
    *pDllCount = 1;
}

// After the snapshot the names of the extended native-function table enter
// the name table under function index 929 + row.
TEST_F(SnapshotTest, ExtendedTableNamesFollowTheSnapshot)
{
    write("qv.ah", snapshot_of(src));
    // The replacement must be installed before begin, which loads the table once the snapshot is
    // restored.
    native_binding_set_table_entry_for_tests(fake_table_entry);
    begin("int main() { return 0; }\n");
    EXPECT_EQ(edt->lineErr, 0) << diagnostics();
    int one = QV_hashFindA(edt->qv_hashptr, "ExtOne", 6);
    int two = QV_hashFindA(edt->qv_hashptr, "ExtTwo", 6);
    ASSERT_NE(one, 0);
    ASSERT_NE(two, 0);
    EXPECT_EQ(QV_hashGetFunc(edt->qv_hashptr, one), 929);
    EXPECT_EQ(QV_hashGetFunc(edt->qv_hashptr, two), 930);
    // A name from the snapshot keeps its own function index when the extended names are added.
    EXPECT_EQ(QV_hashGetFunc(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "malloc", 6)), 7);
    // The entry and the loaded table outlive the context, so both are put back for the tests that
    // follow.
    native_binding_set_table_entry_for_tests(NULL);
    native_binding_reset_for_tests();
}

// A compilation that restores the snapshot and is not the extended table's
// own module loads that table; without "qvfunc.cpp" the process ends.
TEST_F(SnapshotTest, MissingFunctionTableModuleEndsTheProcess)
{
    write("qv.ah", snapshot_of(src));
    // The expected result is the end of the process, so the compilation runs in a child program;
    // in this one it would end the test run.
    std::string tool = program_folder() + "tool_driver_child.exe";
    std::string out;
    // The folder ends in a backslash, which in front of the closing quote would escape it.
    // Doubled, it reaches the child as one backslash and the quote still closes the argument.
    DWORD code = run_program("\"" + tool + "\" \"" + folder + "\\\"", folder + "child.out", &out);
    EXPECT_EQ(code, (DWORD)QV_EXIT_FUNC_TABLE_FAILED) << out;
    EXPECT_NE(out.find("BOX File has errors. See y.err|qvfunc.cpp"), std::string::npos) << out;
    EXPECT_EQ(out.find("RETURNED"), std::string::npos) << out;
}
