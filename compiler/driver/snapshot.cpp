// The compiler-state snapshot at the end of "qv.ah": the context's tables
// after the system headers, written field by field and restored into a
// fresh context. Every count and length is checked against the bytes that
// remain; a damaged snapshot restores nothing.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "compiler/driver/diagnostics.h"

// Moves the compiler's tables between a QVPP context and one flat byte block.
// write_header_snapshot appends fields in the order in which restore_fields takes them, so a
// change on one side needs the same change on the other. Reading runs through a cursor into a
// staged copy of the context, which replaces the real one at the end. Comparing pointers between
// the two tells restored blocks from borrowed ones and so decides what is freed. Rows are raw
// memory, so a snapshot suits only a build with the same struct layouts and byte order.
#define TREE_GROWTH         16
#define TREE_MAX_DEPTH      256
#define STATIC_ROWS_EXTRA   32
#define SUPPORT_MEMBERS     7

// Field numbers of the snapshot; a damaged field is named by its number.
enum {
    // From SNAP_NONAME on, the numbers follow the order in which restore_fields reads the fields,
    // so a new field needs its number at the matching place.
    SNAP_OFFSET = 0, SNAP_NONAME = 1, SNAP_STRINGS, SNAP_STRING_INDEX, SNAP_STATIC_ROWS,
    SNAP_PRESTR, SNAP_BODIES, SNAP_STRUCTFILL, SNAP_FUNC_HASH, SNAP_NAME_HASH, SNAP_MACROS,
    SNAP_SYMBOLS, SNAP_VIR, SNAP_PATHS, SNAP_VIRF, SNAP_DECL, SNAP_ARR, SNAP_LOADS,
    SNAP_ARGDEF, SNAP_NSID, SNAP_TREE, SNAP_TEXTS, SNAP_USING, SNAP_HEADCNT, SNAP_HEADLIST,
    SNAP_ONCE, SNAP_END
};

/* ------------------------------------------------------------------------
 * Reading
 */

struct SNAP_READER {
    // The cursor moves forward past what was accepted. Neither pointer is owned: the bytes belong
    // to the caller, and restored data is copied out of them.
    const unsigned char *p;
    const unsigned char *end;
    int failedField;        // first damaged field, 0 while sound
    int noMemory;           // a block could not be allocated
};

static int remaining(const SNAP_READER *r)
{
    // The cast holds because the snapshot sits inside a buffer whose length is itself an int.
    return (int)(r->end - r->p);
}

static int fail(SNAP_READER *r, int field)
{
    // Only the first failure is kept, so later failures that follow from it don't hide the field
    // where the damage began. The result is 0 so that callers can return it directly.
    if (!r->failedField)
        r->failedField = field;
    return 0;
}

static int read_i32(SNAP_READER *r, int field, int *v)
{
    // After one failure each later read fails too, so no value is taken from a position that has
    // lost its meaning.
    if (r->failedField || remaining(r) < 4)
        return fail(r, field);
    // Copied with memcpy because fields follow one another without padding, so p need not be
    // aligned for an int.
    memcpy(v, r->p, 4);
    r->p += 4;
    return 1;
}

// A count n of rows of `size` bytes that must all follow.
static int read_count(SNAP_READER *r, int field, int size, int *n)
{
    if (!read_i32(r, field, n))
        return 0;
    // The product is formed in 64 bits: a count of 0x40000000 with rows of 4 bytes would wrap to 0
    // in an int and pass. This check bounds the allocations that callers base on the count.
    if (*n < 0 || (long long)*n * size > remaining(r))
        return fail(r, field);
    return 1;
}

// A block of `capacity` bytes (at least 1) holding a copy of n bytes.
static void *copy_block(SNAP_READER *r, const void *src, long long n, long long capacity)
{
    // Callers may pass a capacity below n, even 0, to ask for an exact fit. At least one byte is
    // always requested, so NULL means failure and never an empty list. src may be NULL when n is
    // 0.
    if (capacity < n)
        capacity = n;
    if (capacity > 0x7FFFFFFF) {
        r->noMemory = 1;
        return NULL;
    }
    void *block = malloc(capacity > 0 ? (size_t)capacity : 1);
    if (!block) {
        r->noMemory = 1;
        return NULL;
    }
    if (n > 0)
        memcpy(block, src, (size_t)n);
    return block;
}

// A list field: count, rows; the block gets room for capacityRows rows.
static void *read_list(SNAP_READER *r, int field, int rowSize, int *count, long long capacityRows)
{
    // The count goes through a local, so *count changes only when the block exists. The cursor too
    // stays at the first row until the copy has succeeded.
    int n;
    if (!read_count(r, field, rowSize, &n))
        return NULL;
    // A negative capacity asks for twice the rows: 10 rows of 20 bytes fill 200 bytes of a
    // 400-byte block, and the caller then records a length of 20 rows. The 0x7FFFFFFF limit in
    // copy_block also keeps that doubled length within an int.
    if (capacityRows < 0)
        capacityRows = 2LL * n;
    void *block = copy_block(r, r->p, (long long)n * rowSize, capacityRows * rowSize);
    if (!block)
        return NULL;
    r->p += (size_t)n * rowSize;
    *count = n;
    return block;
}

// Entries of a hash table block are walked in order and every chain is
// followed once, so a damaged table cannot send a lookup astray. 1 sound,
// 0 damaged, -1 out of memory.
static int hash_block_sound(const unsigned char *tab, int used)
{
    // The block holds a header with the bucket count at byte 8, then 4-byte bucket heads from
    // HASH_BIN, then the entries. The caller must have made sure that `used` bytes are readable
    // and that they cover the header.
    int m_prime;
    memcpy(&m_prime, tab + 8, 4);
    long long first = HASH_BIN + 4LL * m_prime;
    if (m_prime <= 0 || first > used)
        return 0;
    // One bit for each byte offset of the block; a set bit means that an entry starts there and no
    // chain has reached it yet.
    unsigned char *mark = (unsigned char *)calloc((size_t)used / 8 + 1, 1);
    if (!mark)
        return -1;
    int ok = 1;
    long long off = first;
    while (ok && off < used) {
        short len;
        // An entry has 21 fixed bytes plus len more: the offset of the next entry in its chain at
        // 0 and len at 4. With len 5 it takes 26 bytes. The fixed part must fit before len can be
        // read, and the whole entry before the walk steps over it.
        if (off + 21 > used) {
            ok = 0;
            break;
        }
        memcpy(&len, tab + off + 4, 2);
        if (len < 0 || off + 21 + len > used) {
            ok = 0;
            break;
        }
        // An entry at offset 42 sets bit 2 of byte 5.
        mark[off / 8] |= (unsigned char)(1 << (off % 8));
        off += 21 + len;
    }
    // Each entry is reached by at most one chain step.
    for (int b = 0; ok && b < m_prime; b++) {
        int e;
        memcpy(&e, tab + HASH_BIN + 4 * b, 4);
        while (e != -1) {
            // A link must hit the exact start of an entry; -1 ends the chain. The range test comes
            // first because it keeps the index into mark within bounds.
            if (e < first || e >= used || !(mark[e / 8] & (1 << (e % 8)))) {
                ok = 0;
                break;
            }
            // Clearing the bit makes a loop, or an entry shared by two chains, fail at the second
            // visit, which also guarantees that the walk ends. Entries that no chain reaches are
            // accepted.
            mark[e / 8] &= (unsigned char)~(1 << (e % 8));
            memcpy(&e, tab + e, 4);
        }
    }
    free(mark);
    return ok;
}

static HASH_TABLE *read_hash_table(SNAP_READER *r, int field)
{
    int used, allocated;
    if (r->failedField || remaining(r) < HASH_BIN) {
        fail(r, field);
        return NULL;
    }
    // These two words are read without moving the cursor because they are part of the table and
    // are copied along with it.
    memcpy(&used, r->p, 4);
    memcpy(&allocated, r->p + 4, 4);
    // A block far larger than its contents is as damaged as a short one.
    if (used < HASH_BIN || used > remaining(r) || allocated < used ||
        (long long)allocated > 64LL * used + (1 << 20)) {
        fail(r, field);
        return NULL;
    }
    // The table is checked in place, before anything is allocated for it, and -1 is kept apart
    // from 0 so that lack of memory isn't reported as damage.
    int sound = hash_block_sound(r->p, used);
    if (sound < 0) {
        r->noMemory = 1;
        return NULL;
    }
    if (!sound) {
        fail(r, field);
        return NULL;
    }
    // The block gets the size its own header states, so that the stored `allocated` stays true of
    // the copy; only `used` bytes come from the snapshot.
    HASH_TABLE *tab = (HASH_TABLE *)copy_block(r, r->p, used, allocated);
    if (tab)
        r->p += used;
    return tab;
}

// Symbol records walked backwards from the end must land exactly on 4.
static int symbol_table_sound(const unsigned char *table, int cnt)
{
    // Works on table positions, where bytes 0 to 3 hold no record. A table of length 4 is
    // therefore empty and passes without entering the loop.
    int end = cnt;
    while (end > 4) {
        if (end - 4 < 56)
            return 0;
        int lengthWord;
        // A record is found from its end: the length word lies 8 bytes before it and counts the
        // record without its last 4 bytes. With cnt 60 and a length word of 52 at position 52, the
        // next end is 60 - 4 - 52 = 4, so the table holds exactly one record.
        memcpy(&lengthWord, table + end - 8, 4);
        // A length of at least 52 makes each step move back by 56 bytes or more, so the loop ends;
        // the upper bound keeps the next end at 4 or above.
        if (lengthWord < 52 || lengthWord > end - 8)
            return 0;
        end = end - 4 - lengthWord;
        if (end < 4)
            return 0;
    }
    return end == 4;
}

// Macro table or symbol table: used length n, then its bytes 4 to n - 1,
// placed at the same positions of a block of 2n bytes.
static unsigned char *read_table(SNAP_READER *r, int field, int *cnt)
{
    int n;
    if (!read_i32(r, field, &n))
        return NULL;
    // Since n counts the 4 unused bytes at the front, a table with n = 100 has 96 bytes in the
    // snapshot and gets a block of 200.
    if (n < 4 || n - 4 > remaining(r)) {
        fail(r, field);
        return NULL;
    }
    if (field == SNAP_SYMBOLS) {
        // The walk reads the bytes before the block exists: give it the
        // table's own positions.
        const unsigned char *base = r->p - 4;
        // Only positions from 4 on are read through base; the 4 bytes before them are the count
        // just taken from the stream.
        if (!symbol_table_sound(base, n)) {
            fail(r, field);
            return NULL;
        }
    }
    long long cap = 2LL * n;
    if (cap > 0x7FFFFFFF) {
        r->noMemory = 1;
        return NULL;
    }
    // Zeroed memory gives the first 4 bytes and the spare half a defined content, as the snapshot
    // supplies neither.
    unsigned char *block = (unsigned char *)calloc((size_t)cap, 1);
    if (!block) {
        r->noMemory = 1;
        return NULL;
    }
    memcpy(block + 4, r->p, (size_t)(n - 4));
    r->p += n - 4;
    *cnt = n;
    return block;
}

void free_name_tree(NAME_TREE *node)
{
    // Children lie in one array per parent, so their subtrees are freed first and the array once.
    // The node itself belongs to the caller, and clearing its pointer makes a second call
    // harmless.
    if (!node || !node->treePtr)
        return;
    for (int i = 0; i < node->treeCnt; i++)
        free_name_tree(&node->treePtr[i]);
    free(node->treePtr);
    node->treePtr = NULL;
    node->treeCnt = 0;
}

static const unsigned char *read_node_list(SNAP_READER *r, NAME_TREE *node, int depth)
{
    int k;
    // The nesting comes from the data, so the limit keeps a deep or damaged tree from using up the
    // call stack.
    if (depth > TREE_MAX_DEPTH) {
        fail(r, SNAP_TREE);
        return NULL;
    }
    if (!read_count(r, SNAP_TREE, (int)sizeof(NAME_TREE), &k))
        return NULL;
    node->treeCnt = 0;
    node->treePtr = NULL;
    // A leaf owns no block. The cursor is returned because it is non-null, which callers take as
    // success.
    if (k == 0)
        return r->p;
    // Room is rounded up to whole steps of TREE_GROWTH: 16 children get 16 rows, 17 get 32.
    long long cap = ((long long)k + TREE_GROWTH - 1) / TREE_GROWTH * TREE_GROWTH;
    NAME_TREE *children = (NAME_TREE *)copy_block(r, r->p, (long long)k * sizeof(NAME_TREE),
                                                  cap * (long long)sizeof(NAME_TREE));
    if (!children)
        return NULL;
    r->p += (size_t)k * sizeof(NAME_TREE);
    // Pointers in the copied rows mean nothing in this process. They must be cleared before the
    // array is attached to the node, or freeing a half-read tree would follow them.
    for (int i = 0; i < k; i++) {
        children[i].treePtr = NULL;
        children[i].treeCnt = 0;
    }
    node->treePtr = children;
    node->treeCnt = k;
    // The lists of the children follow the whole row array, in row order and depth first. On
    // failure the part already built stays attached, and the outermost caller frees it from the
    // root.
    for (int i = 0; i < k; i++) {
        if (!read_node_list(r, &children[i], depth + 1))
            return NULL;
    }
    return r->p;
}

const unsigned char *read_name_tree(QVPP *edt, NAME_TREE *node, const unsigned char *data,
                                    const unsigned char *end, int depth)
{
    (void)edt;
    // Uses a reader of its own, so the caller gets the position after the tree, or NULL for damage
    // and lack of memory alike. After a failure the node has no child array.
    SNAP_READER r = { data, end, 0, 0 };
    const unsigned char *after = read_node_list(&r, node, depth);
    if (!after)
        free_name_tree(node);
    return after;
}


static int read_load_records(SNAP_READER *r, QVPP *ctx)
{
    for (;;) {
        unsigned int codelen, varpos;
        int v;
        if (!read_i32(r, SNAP_LOADS, &v))
            return 0;
        codelen = (unsigned int)v;
        // The list has no count; a code length of 0 closes it.
        if (codelen == 0)
            return 1;
        if (!read_i32(r, SNAP_LOADS, &v))
            return 0;
        varpos = (unsigned int)v;
        // The low 30 bits are the byte count, while the row keeps the full word with its top two
        // bits: 0x40000010 means 16 bytes of code.
        int n = (int)(codelen & 0x3FFFFFFF);
        if (n > remaining(r))
            return fail(r, SNAP_LOADS);
        char *bytes = (char *)copy_block(r, r->p, n, n);
        if (!bytes)
            return 0;
        r->p += n;
        LDCPP_DATA *row = add_load_record(ctx);
        if (!row) {
            // Until a row points to the bytes, discard_staged can't find them, so they are freed
            // here.
            free(bytes);
            r->noMemory = 1;
            return 0;
        }
        row->codelen = codelen;
        row->varpos = varpos;
        row->codeptr = bytes;
    }
}

static int read_token_texts(SNAP_READER *r, QVPP *ctx)
{
    int n;
    // Each text takes at least its 4-byte length, which makes 4 the smallest row size to test the
    // count against.
    if (!read_count(r, SNAP_TEXTS, 4, &n))
        return 0;
    SRCMEM *rows = (SRCMEM *)copy_block(r, NULL, 0, 2LL * n * (long long)sizeof(SRCMEM));
    if (!rows)
        return 0;
    // The array is attached before it is filled, and the count rises only after a row is complete.
    // A failure midway thus leaves discard_staged exactly the finished rows to free.
    ctx->template_srcPointer = rows;
    ctx->template_srclen = 2 * n;
    ctx->template_srccnt = 0;
    for (int i = 0; i < n; i++) {
        int len;
        if (!read_i32(r, SNAP_TEXTS, &len))
            return 0;
        if (len < 0 || len > remaining(r))
            return fail(r, SNAP_TEXTS);
        unsigned char *text = (unsigned char *)copy_block(r, r->p, len, len);
        if (!text)
            return 0;
        r->p += len;
        rows[i].buf = text;
        rows[i].len = len;
        // Flag 0 marks the buffer as owned by the row; discard_staged and release_replaced free
        // only such buffers.
        rows[i].flag = 0;
        ctx->template_srccnt = i + 1;
    }
    return 1;
}

// Frees the blocks of the staged context that the restore made.
static void discard_staged(QVPP *ctx, const QVPP *old)
{
// The staged context began as a plain copy, so a pointer equal to the old one was never replaced
// and still belongs to the old context. Freeing it here would break the context that stays in use.
#define DROP(m) do { if (ctx->m != old->m) free((void *)ctx->m); } while (0)
    DROP(qv_StringVar_ptr);
    DROP(qv_string_ind);
    DROP(gloVariPtr);
    DROP(preStr_ptr);
    DROP(classfunc_ptr);
    DROP(structFill_ptr);
    DROP(qv_hashfunc);
    DROP(qv_hashptr);
    DROP(qv_Defineptr);
    DROP(qv_sTable);
    DROP(pvirBuf);
    DROP(parPtr);
    DROP(pvirfPtr);
    DROP(declBuf);
    DROP(arrBuf);
    DROP(arg_defPtr);
    DROP(qv_headBuf);
    if (ctx->loadcpp_buf != old->loadcpp_buf) {
        for (int i = 0; i < ctx->loadcpp_cnt; i++)
            free(ctx->loadcpp_buf[i].codeptr);
        free(ctx->loadcpp_buf);
    }
    if (ctx->template_srcPointer != old->template_srcPointer) {
        for (int i = 0; i < ctx->template_srccnt; i++)
            if (ctx->template_srcPointer[i].flag == 0)
                free(ctx->template_srcPointer[i].buf);
        free(ctx->template_srcPointer);
    }
    if (ctx->treeNamePtr.treePtr != old->treeNamePtr.treePtr)
        free_name_tree(&ctx->treeNamePtr);
#undef DROP
}

// After a successful restore: the blocks of the context that the snapshot
// replaced.
static void release_replaced(const QVPP *staged, QVPP *old)
{
// The mirror of discard_staged: here the old block is freed wherever the staged pointer differs.
// It has to run before the staged struct is copied over the old one, since afterwards the old
// pointers are gone.
#define REPLACED(m) do { if (staged->m != old->m) free((void *)old->m); } while (0)
    REPLACED(qv_StringVar_ptr);
    REPLACED(qv_string_ind);
    REPLACED(gloVariPtr);
    REPLACED(preStr_ptr);
    REPLACED(classfunc_ptr);
    REPLACED(structFill_ptr);
    REPLACED(qv_hashfunc);
    REPLACED(qv_hashptr);
    REPLACED(qv_Defineptr);
    REPLACED(qv_sTable);
    REPLACED(pvirBuf);
    REPLACED(parPtr);
    REPLACED(pvirfPtr);
    REPLACED(declBuf);
    REPLACED(arrBuf);
    REPLACED(arg_defPtr);
    REPLACED(qv_headBuf);
    if (staged->template_srcPointer != old->template_srcPointer && old->template_srcPointer) {
        for (int i = 0; i < old->template_srccnt; i++)
            if (old->template_srcPointer[i].flag == 0)
                free(old->template_srcPointer[i].buf);
        free(old->template_srcPointer);
    }
    if (staged->treeNamePtr.treePtr != old->treeNamePtr.treePtr)
        free_name_tree(&old->treeNamePtr);
#undef REPLACED
}

static int restore_fields(SNAP_READER *r, QVPP *s)
{
    int n;
    // Each step below hangs its block on the staged context before the next read, so an early
    // return leaks nothing: discard_staged finds the block there. The length fields set to 2 * n
    // match the room that read_list and read_table allocate.
    if (!read_i32(r, SNAP_NONAME, &s->noName_cnt))
        return 0;

    unsigned char *strings = (unsigned char *)read_list(r, SNAP_STRINGS, 1, &n, -1);
    if (!strings)
        return 0;
    s->qv_StringVar_ptr = strings;
    s->qv_StringVar_pos = n;
    s->qv_StringVar_len = 2 * n;

    STR_PARA_STRUCT *index = (STR_PARA_STRUCT *)read_list(r, SNAP_STRING_INDEX, 20, &n, -1);
    if (!index)
        return 0;
    s->qv_string_ind = index;
    s->qv_string_num = n;
    s->qv_string_Len = 2 * n;

    int rows;
    if (!read_count(r, SNAP_STATIC_ROWS, (int)sizeof(GLOBAL_VARDAT), &rows))
        return 0;
    // The count is needed to work out the capacity, but read_list reads it as well, so the cursor
    // steps back over it. With 10 rows the block has room for 42.
    r->p -= 4;
    GLOBAL_VARDAT *statics = (GLOBAL_VARDAT *)read_list(r, SNAP_STATIC_ROWS, (int)sizeof(GLOBAL_VARDAT),
                                                        &n, (long long)rows + STATIC_ROWS_EXTRA);
    if (!statics)
        return 0;
    s->gloVariPtr = statics;
    s->gloVariCnt = n;

    unsigned char *prestr = (unsigned char *)read_list(r, SNAP_PRESTR, 1, &n, -1);
    if (!prestr)
        return 0;
    s->preStr_ptr = prestr;
    s->preStr_pos = n;
    s->preStr_len = 2 * n;

    void *bodies = read_list(r, SNAP_BODIES, QV_CLASSFUNCDAT_SIZE, &n, -1);
    if (!bodies)
        return 0;
    s->classfunc_ptr = (struct CLASSFUNCDAT *)bodies;
    s->classfunc_No = n;
    s->classfunc_Len = 2 * n;

    STRUCTFILL *fill = (STRUCTFILL *)read_list(r, SNAP_STRUCTFILL, (int)sizeof(STRUCTFILL), &n, -1);
    if (!fill)
        return 0;
    s->structFill_ptr = fill;
    s->structFill_cnt = n;
    s->structFill_len = 2 * n;

    HASH_TABLE *funcs = read_hash_table(r, SNAP_FUNC_HASH);
    if (!funcs)
        return 0;
    s->qv_hashfunc = funcs;
    HASH_TABLE *names = read_hash_table(r, SNAP_NAME_HASH);
    if (!names)
        return 0;
    s->qv_hashptr = names;

    unsigned char *macros = read_table(r, SNAP_MACROS, &n);
    if (!macros)
        return 0;
    s->qv_Defineptr = macros;
    s->qv_Define_cnt = n;
    s->qv_Define_len = 2 * n;

    unsigned char *symbols = read_table(r, SNAP_SYMBOLS, &n);
    if (!symbols)
        return 0;
    s->qv_sTable = symbols;
    s->qv_stable_cnt = n;
    s->qv_stable_len = 2 * n;

    VIR_DAT *vir = (VIR_DAT *)read_list(r, SNAP_VIR, (int)sizeof(VIR_DAT), &n, -1);
    if (!vir)
        return 0;
    s->pvirBuf = vir;
    s->vircnt = n;
    s->virlen = 2 * n;

    int *paths = (int *)read_list(r, SNAP_PATHS, 4, &n, -1);
    if (!paths)
        return 0;
    s->parPtr = paths;
    s->parCount = n;
    s->parLen = 2 * n;

    int *virf = (int *)read_list(r, SNAP_VIRF, 4, &n, -1);
    if (!virf)
        return 0;
    s->pvirfPtr = virf;
    s->virfcnt = n;
    s->virfLen = 2 * n;

    QV_DECLDAT *decl = (QV_DECLDAT *)read_list(r, SNAP_DECL, 4, &n, -1);
    if (!decl)
        return 0;
    s->declBuf = decl;
    s->declCnt = n;
    s->declLen = 2 * n;

    QV_DECLDAT *arr = (QV_DECLDAT *)read_list(r, SNAP_ARR, 4, &n, -1);
    if (!arr)
        return 0;
    s->arrBuf = arr;
    s->arrCnt = n;
    s->arrLen = 2 * n;

    if (!read_load_records(r, s))
        return 0;

    // Capacity 0 is raised to n by copy_block, so this block has no spare room and its length
    // equals its count.
    unsigned char *argdef = (unsigned char *)read_list(r, SNAP_ARGDEF, 1, &n, 0);
    if (!argdef)
        return 0;
    s->arg_defPtr = argdef;
    s->arg_defCnt = n;
    s->arg_defLen = n;

    if (!read_i32(r, SNAP_NSID, &s->nsID))
        return 0;
    // The tree is built under a local root and handed over only when complete; a partial tree is
    // freed here, and the staged context keeps its empty one.
    NAME_TREE root = s->treeNamePtr;
    if (!read_node_list(r, &root, 0)) {
        free_name_tree(&root);
        return 0;
    }
    s->treeNamePtr.treePtr = root.treePtr;
    s->treeNamePtr.treeCnt = root.treeCnt;

    if (!read_token_texts(r, s))
        return 0;
    if (!read_i32(r, SNAP_USING, &s->last_using_nsPos))
        return 0;
    int headCnt;
    if (!read_i32(r, SNAP_HEADCNT, &headCnt))
        return 0;

    int listLen;
    if (!read_count(r, SNAP_HEADLIST, 1, &listLen))
        return 0;
    // headCnt was read as a field of its own and can be judged only now: it may be smaller than
    // the number of entries in the list but not larger, so a count of 3 with 2 entries is damage.
    int entries = headfile_count((const char *)r->p, listLen);
    if (entries < 0 || headCnt < 0 || headCnt > entries)
        return fail(r, SNAP_HEADLIST);
    char *list = (char *)copy_block(r, r->p, listLen, listLen);
    if (!list)
        return 0;
    r->p += listLen;
    s->qv_headBuf = list;
    s->qv_headLen = listLen;
    s->qv_headCnt = headCnt;

    if (r->failedField || remaining(r) < 1)
        return fail(r, SNAP_ONCE);
    s->pre_once_flag = *r->p++;
    // The snapshot must end with the flag byte. Left-over bytes mean that the fields were not laid
    // out as read here, even if each one passed its own check.
    if (remaining(r) != 0)
        return fail(r, SNAP_END);
    return 1;
}

int load_header_snapshot(QVPP *edt, const unsigned char *ah_data, int ahLen)
{
    if (!edt)
        return 0;
    SNAP_READER r = { NULL, NULL, 0, 0 };
    int offset = 0;
    if (!ah_data || ahLen < 4) {
        r.failedField = SNAP_OFFSET;
    } else {
        memcpy(&offset, ah_data, 4);
        if (offset < 4 || offset > ahLen)
            r.failedField = SNAP_OFFSET;
    }
    if (!r.failedField) {
        r.p = ah_data + offset;
        r.end = ah_data + ahLen;
        // The staged copy takes every restored list; the context changes
        // only when the whole snapshot was read.
        QVPP *staged = (QVPP *)malloc(sizeof(QVPP));
        if (!staged) {
            r.noMemory = 1;
        } else {
            *staged = *edt;
            // These three are emptied so that the restore builds new blocks instead of adding to
            // those the live context still owns.
            staged->loadcpp_buf = NULL;
            staged->loadcpp_cnt = 0;
            staged->template_srcPointer = NULL;
            staged->template_srccnt = 0;
            staged->treeNamePtr.treePtr = NULL;
            staged->treeNamePtr.treeCnt = 0;
            if (restore_fields(&r, staged)) {
                // Load rows and tree come on top of what the context held.
                release_replaced(staged, edt);
                if (edt->loadcpp_cnt == 0)
                    free(edt->loadcpp_buf);
                *edt = *staged;
                // Only the struct is freed; its blocks now belong to edt.
                free(staged);
                return 1;
            }
            discard_staged(staged, edt);
            free(staged);
        }
    }
    // Damage takes precedence: lack of memory is reported only if no field failed. The field
    // number goes into the other message.
    if (r.noMemory && !r.failedField)
        QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
    else
        QV_compile_err(1085, edt, (intptr_t)"qv.ah", r.failedField, 0, 0, QV_LINE_ERR);
    return 0;
}

/* ------------------------------------------------------------------------
 * Writing
 */

struct SNAP_WRITER {
    // The buffer is owned by the writer until write_header_snapshot returns it or frees it. `cnt`
    // is the number of bytes written and `len` the number allocated.
    unsigned char *buf;
    int cnt;
    int len;
    int failed;
};

static void put_bytes(SNAP_WRITER *w, const void *src, long long n)
{
    // A failure sticks, so the callers can append field after field and test `failed` once at the
    // end.
    if (w->failed || n <= 0)
        return;
    if ((long long)w->cnt + n > w->len) {
        // Growth is to twice the needed size: 60000 bytes plus 10000 more ask for 140000. The
        // minimum is 65536, and near the int limit the size is capped, so that writing fails only
        // when the bytes really don't fit.
        long long want = ((long long)w->cnt + n) * 2;
        if (want < 65536)
            want = 65536;
        if (want > 0x7FFFFFFF)
            want = 0x7FFFFFFF;
        if ((long long)w->cnt + n > want) {
            w->failed = 1;
            return;
        }
        // If realloc fails the old buffer stays valid and in w->buf, where the final cleanup frees
        // it.
        unsigned char *grown = (unsigned char *)realloc(w->buf, (size_t)want);
        if (!grown) {
            w->failed = 1;
            return;
        }
        w->buf = grown;
        w->len = (int)want;
    }
    memcpy(w->buf + w->cnt, src, (size_t)n);
    w->cnt += (int)n;
}

static void put_i32(SNAP_WRITER *w, int v)
{
    put_bytes(w, &v, 4);
}

static void put_list(SNAP_WRITER *w, const void *rows, int n, int rowSize)
{
    // A missing array is written as an empty list, whatever its count says.
    if (!rows)
        n = 0;
    put_i32(w, n);
    put_bytes(w, rows, (long long)n * rowSize);
}

static void put_hash_table(SNAP_WRITER *w, const HASH_TABLE *tab)
{
    if (tab) {
        // The header goes out with the entries, so read_hash_table learns from it how large a
        // block to allocate.
        put_bytes(w, tab, tab->used);
        return;
    }
    // A table that was never made is stored as an empty one of one bucket.
    int empty[4] = { HASH_BIN + 4, HASH_BIN + 4, 1, -1 };
    put_bytes(w, empty, sizeof(empty));
}

static void put_table(SNAP_WRITER *w, const unsigned char *table, int cnt)
{
    // A missing or empty table becomes the bare count 4, the smallest that read_table accepts.
    if (!table || cnt < 4)
        cnt = 4;
    put_i32(w, cnt);
    if (table)
        put_bytes(w, table + 4, cnt - 4);
}

static void put_node_list(SNAP_WRITER *w, const NAME_TREE *node)
{
    int k = node->treePtr ? node->treeCnt : 0;
    put_i32(w, k);
    // A node is stored with its child count and no pointer: the reader
    // rebuilds both from the child list that follows.
    for (int i = 0; i < k; i++) {
        // Changes are made to a copy, which leaves the live tree untouched and keeps process
        // addresses out of the snapshot.
        NAME_TREE stored = node->treePtr[i];
        stored.treeCnt = stored.treePtr ? stored.treeCnt : 0;
        stored.treePtr = NULL;
        put_bytes(w, &stored, sizeof(stored));
    }
    for (int i = 0; i < k; i++)
        put_node_list(w, &node->treePtr[i]);
}

unsigned char *write_header_snapshot(const QVPP *edt, int *len)
{
    SNAP_WRITER w = { NULL, 0, 0, 0 };
    put_i32(&w, edt->noName_cnt);
    put_list(&w, edt->qv_StringVar_ptr, edt->qv_StringVar_pos, 1);
    put_list(&w, edt->qv_string_ind, edt->qv_string_num, 20);
    put_list(&w, edt->gloVariPtr, edt->gloVariCnt, (int)sizeof(GLOBAL_VARDAT));
    put_list(&w, edt->preStr_ptr, edt->preStr_pos, 1);
    put_list(&w, edt->classfunc_ptr, edt->classfunc_No, QV_CLASSFUNCDAT_SIZE);
    put_list(&w, edt->structFill_ptr, edt->structFill_cnt, (int)sizeof(STRUCTFILL));
    put_hash_table(&w, edt->qv_hashfunc);
    put_hash_table(&w, edt->qv_hashptr);
    put_table(&w, edt->qv_Defineptr, edt->qv_Define_cnt);
    put_table(&w, edt->qv_sTable, edt->qv_stable_cnt);
    put_list(&w, edt->pvirBuf, edt->vircnt, (int)sizeof(VIR_DAT));
    put_list(&w, edt->parPtr, edt->parCount, 4);
    put_list(&w, edt->pvirfPtr, edt->virfcnt, 4);
    put_list(&w, edt->declBuf, edt->declCnt, 4);
    put_list(&w, edt->arrBuf, edt->arrCnt, 4);
    for (int i = 0; edt->loadcpp_buf && i < edt->loadcpp_cnt; i++) {
        const LDCPP_DATA *row = &edt->loadcpp_buf[i];
        // A row of code length 0 would read as the end of the list.
        if (row->codelen == 0)
            continue;
        put_i32(&w, (int)row->codelen);
        put_i32(&w, (int)row->varpos);
        // The same 30-bit mask as in read_load_records; both sides must agree on it or the
        // following fields shift.
        put_bytes(&w, row->codeptr, row->codelen & 0x3FFFFFFF);
    }
    put_i32(&w, 0);
    put_list(&w, edt->arg_defPtr, edt->arg_defCnt, 1);
    put_i32(&w, edt->nsID);
    put_node_list(&w, &edt->treeNamePtr);
    int texts = edt->template_srcPointer ? edt->template_srccnt : 0;
    put_i32(&w, texts);
    for (int i = 0; i < texts; i++) {
        const SRCMEM *t = &edt->template_srcPointer[i];
        // A row without a buffer is written as an empty text, keeping the number of rows and the
        // position of each. Its flag isn't stored.
        int n = t->buf ? t->len : 0;
        put_i32(&w, n);
        put_bytes(&w, t->buf, n);
    }
    put_i32(&w, edt->last_using_nsPos);
    put_i32(&w, edt->qv_headCnt);
    if (edt->qv_headBuf && edt->qv_headLen >= 2) {
        put_list(&w, edt->qv_headBuf, edt->qv_headLen, 1);
    } else {
        // Without a usable header list, a list of two zero bytes is written in its place.
        short endMark = 0;
        put_i32(&w, 2);
        put_bytes(&w, &endMark, 2);
    }
    put_bytes(&w, &edt->pre_once_flag, 1);
    if (w.failed) {
        free(w.buf);
        return NULL;
    }
    *len = w.cnt;
    return w.buf;
}

unsigned char *make_support_file(const unsigned char *snapshot, int snapLen, int *len)
{
    // The head is one offset word plus SUPPORT_MEMBERS further words, 32 bytes in all, so a
    // snapshot of 100 bytes makes a file of 132.
    int head = 4 * (1 + SUPPORT_MEMBERS);
    long long total = (long long)head + snapLen;
    if (snapLen < 0 || total > 0x7FFFFFFF)
        return NULL;
    unsigned char *file = (unsigned char *)calloc((size_t)total, 1);
    if (!file)
        return NULL;
    // The first word tells load_header_snapshot where the snapshot starts; the other head words
    // stay zero from calloc. The snapshot is copied, so the caller still owns it, and the new
    // block as well.
    memcpy(file, &head, 4);
    if (snapLen > 0)
        memcpy(file + head, snapshot, (size_t)snapLen);
    *len = (int)total;
    return file;
}
