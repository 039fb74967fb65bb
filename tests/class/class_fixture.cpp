// The compilation and record helpers of the class compiler's tests.
#include "class_fixture.h"
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "test_files.h"

// Supplies what the class tests stand on: a begun compile with its special words, pre-code made
// from a source string, hand-made symbol records and searches over the pre-code. SetUp has to come
// before the rest because the helpers work on its edt, and source() has to come before the
// searches, which read pre and preCount. The record helpers append to or write into qv_sTable and
// hand back positions in it, not pointers. The variable here exists for its initializer, which
// registers LibraryStart before the tests run; the test framework owns the object.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

void ClassTest::SetUp()
{
    CompileTest::SetUp();
    // Without a compile there is no name table to enter the words in.
    if (edt)
        enter_special_words();
}

void ClassTest::TearDown()
{
    // The pre-code is the fixture's: the compile's end must not free it too.
    if (edt && edt->preSrc == pre)
        edt->preSrc = nullptr;
    // A test that never called source() has a null pre, which free accepts.
    free(pre);
    CompileTest::TearDown();
}

void ClassTest::source(const std::string &text)
{
    // The preprocessor takes a pointer to a string it may change, so it gets a copy of the
    // caller's text.
    std::string copy = text;
    edt->lineNo = 1;
    int capacity = 0;
    pre = (unsigned char *)precompile_text(edt, &copy, (char *)pre, &preCount, &capacity);
    edt->preSrc = pre;
    edt->lineNo = 1;
}

int ClassTest::id(const char *name)
{
    return find_or_add_name(edt, name, (int)strlen(name), 1);
}

int ClassTest::record(const char *name, int kind, int base, int size, int stars)
{
    int r = QV_compile_create_variable(edt, name ? id(name) : QV_KEYW_no_Name, 1, 0, 0);
    VAR_HEAD *h = QV_var_head(edt, r);
    h->type = (unsigned char)kind;
    h->baseType = (unsigned char)base;
    h->size = size;
    h->stars = (unsigned char)stars;
    return r;
}

// Writes straight into the table at the given position, so the caller must have made room there
// first. With a pointer level the kind becomes an address and the base kind keeps what it points
// to.
int ClassTest::param(int at, int base, unsigned int state, int cls, int stars)
{
    unsigned char *r = edt->qv_sTable + at;
    memset(r, 0, VAR_BLANK_HEAD);
    VAR_HEAD *h = (VAR_HEAD *)r;
    h->type = (unsigned char)(stars ? QV_VAR_address : base);
    h->baseType = (unsigned char)base;
    h->state = state;
    h->structPos = cls;
    h->stars = (unsigned char)stars;
    h->size = 4;
    // The low 16 bits of the position are kept beside the argument flag: a record at 70000 stores
    // 4464.
    h->value = (int)(QV_ISVAR_ARG | (unsigned int)(at & 0xFFFF));
    precode_put_i32(r + VAR_HEAD_SIZE, 52);
    precode_put_i32(r + VAR_HEAD_SIZE + 4, QV_KEYW_no_Name);
    return at;
}

int ClassTest::function(const char *name, int returnBase, const std::vector<int> &bases)
{
    int n = (int)bases.size() * VAR_BLANK_HEAD;
    // Room for the parameters plus two more blank records, one in front of them and one behind.
    // Two parameters need four in all. The table must grow before param() writes, because param()
    // neither checks nor extends it.
    int need = edt->qv_stable_cnt + n + 2 * VAR_BLANK_HEAD;
    if (need >= edt->qv_stable_len)
        QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, need, 1, 65536);
    // The parameters are built one blank record past the table's end, which leaves the space
    // directly at the end free for the new function's own header.
    int scratch = edt->qv_stable_cnt + VAR_BLANK_HEAD;
    for (size_t i = 0; i < bases.size(); i++)
        param(scratch + (int)i * VAR_BLANK_HEAD, bases[i]);
    int f = QV_compile_create_variable(edt, id(name), 1, scratch, n);
    VAR_HEAD *h = QV_var_head(edt, f);
    h->type = (unsigned char)returnBase;
    h->baseType = (unsigned char)returnBase;
    h->state |= QV_VSTATE_function;
    return f;
}

int ClassTest::find_name(const char *name) const
{
    for (int i = 0; i + 5 <= preCount;) {
        if (pre[i] == QV_HEAD_BYTE_VARIABLE) {
            int hp = precode_i32(pre + i + 1);
            // Lengths are compared first, so that "ma" does not match "main" and memcmp stays
            // within the stored name.
            if (QV_hashGetNamelen(edt->qv_hashptr, hp) == (short)strlen(name) &&
                memcmp(QV_hashGetNamestrA(edt->qv_hashptr, hp), name, strlen(name)) == 0)
                return i;
        }
        // Stepping by whole tokens keeps a byte inside a name position from being taken for a
        // token's start.
        i += precode_token_size(pre + i);
    }
    return -1;
}

int ClassTest::find_char(char c, int from) const
{
    for (int i = from; i < preCount;) {
        if (pre[i] == (unsigned char)c)
            return i;
        i += precode_token_size(pre + i);
    }
    return -1;
}

// Returns preCount, not -1, when nothing is found, so the result can serve directly as an end
// position.
int ClassTest::next_keyword(int from, int keyword) const
{
    for (int i = from; i + 5 <= preCount;) {
        if (pre[i] == QV_HEAD_BYTE_VARIABLE &&
            QV_hashGetKey(edt->qv_hashptr, precode_i32(pre + i + 1)) == keyword)
            return i;
        i += precode_token_size(pre + i);
    }
    return preCount;
}

void ClassTest::enter_special_words()
{
    // Each slot receives the name's hash position. The pack markers begin with a digit, so no
    // identifier in a source can collide with them.
    struct { int *slot; const char *name; } words[] = {
        { &edt->KEYW_const, "const" }, { &edt->KEYW_operator, "operator" },
        { &edt->KEYW_void, "void" }, { &edt->KEYW_char, "char" }, { &edt->KEYW_short, "short" },
        { &edt->KEYW_int, "int" }, { &edt->KEYW_long, "long" }, { &edt->KEYW_int64, "int64" },
        { &edt->KEYW_double, "double" }, { &edt->KEYW_float, "float" },
        { &edt->KEYW_signed, "signed" }, { &edt->KEYW_volatile, "volatile" },
        { &edt->KEYW_unsigned, "unsigned" }, { &edt->KEYW_wchar_t, "wchar_t" },
        { &edt->KEYW_bool, "bool" }, { &edt->KEYW_decltype, "decltype" },
        { &edt->KEYW_nullptr, "nullptr" },
        { &edt->CC_KEYW_npack, "0npk" }, { &edt->CC_KEYW_pack, "0beg" },
        { &edt->CC_KEYW_endpack, "0end" }, { &edt->CC_KEYW_noarg, "0nar" },
    };
    for (auto &w : words)
        *w.slot = find_or_add_name(edt, w.name, (int)strlen(w.name), 1);
    int plus = find_or_add_name(edt, "operator+", 9, 1);
    QV_hashSetMacro(edt->qv_hashptr, plus, 1);
    edt->KEYW_buf_operator[0] = plus;
}
