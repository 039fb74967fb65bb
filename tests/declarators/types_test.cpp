// Derived-type records and their caches, sizes, the const byte, named
// constants and stored texts.
#include "decl_fixture.h"
#include <string.h>

// Checks that types are stored once and looked up again: equal array shapes and function
// signatures must come back as the same record position, so most tests build a type twice and
// compare integers. The rest cover sizes, the packed const levels, constant values and
// default-argument texts. A plain type starts from a zeroed attribute block with its kind and size
// filled in, to which a test then adds stars, state bits or a value. Arrays and signatures are
// passed to the makers, and later steps in a test reuse the records that earlier ones left in the
// symbol table.
static QV_VAR_ATTR scalar(int kind, int size)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = a.varBaseType = (unsigned char)kind;
    a.varBaseSize = size;
    return a;
}

TEST(ConstByte, LevelsEncodeIntoOneByte)
{
    // The byte gives level 0 one bit, levels 1 to 3 two bits each and level 4 the top bit. So { 0,
    // 3, 2, 1, 1 } packs as 3 << 1 = 6, 2 << 3 = 16, 1 << 5 = 32 and 1 << 7 = 128.
    struct { int levels[5]; int count; int byte; int used; } cases[] = {
        { { 1, 1, 0, 0, 0 }, 2, 3, 2 },
        { { 1, 0, 0, 0, 0 }, 1, 1, 1 },
        { { 0, 3, 2, 1, 1 }, 5, 6 | 16 | 32 | 128, 5 },
        { { 1, 1, 1, 0, 0 }, 2, 3, 2 },       // the count limits the levels used
    };
    for (auto &c : cases) {
        int b = encode_const_byte(c.levels, c.count);
        EXPECT_EQ(b, c.byte);
        int back[5];
        // Decoding returns the highest nonzero level plus one, not the count that was encoded; the
        // last row drops its third level because the count is 2.
        EXPECT_EQ(decode_const_byte(back, b), c.used);
    }
    int out[5];
    // Only the top bit is set, so the four zero levels below it still count as used.
    EXPECT_EQ(decode_const_byte(out, 0x80), 5);
    EXPECT_EQ(count_const_pointer_levels(0x80 | 6), 4);
    // A fourth-level distance wider than its one bit stays inside the byte
    // and leaves the other levels alone.
    int wide[5] = { 1, 1, 1, 1, 3 };
    int b = encode_const_byte(wide, 5);
    // The 3 in the last level keeps just its low bit, giving 128. Shifted without a mask it would
    // run past bit 7.
    EXPECT_EQ(b, 1 | 2 | 8 | 32 | 128);
}

TEST_F(DeclTest, ArrayTypesShareOneRecordPerType)
{
    QV_VAR_ATTR i = scalar(QV_VAR_int, 4);
    int d23[2] = { 2, 3 };
    int a23 = make_array_type(edt, &i, d23, 2, 0);
    ASSERT_NE(a23, 0);
    // 2 * 3 elements of 4 bytes.
    EXPECT_EQ(QV_get_SIZE_pos(edt, a23), 24);
    EXPECT_EQ(QV_ARRAY_dim(edt, a23), 2);
    EXPECT_EQ(QV_var_head(edt, a23)->type, QV_VAR_typedef);
    // An array of 2 of an int[3] type is the same type {2, 3}.
    int d3[1] = { 3 };
    int a3 = make_array_type(edt, &i, d3, 1, 0);
    QV_VAR_ATTR t3;
    memset(&t3, 0, sizeof t3);
    t3.varType = QV_VAR_typedef;
    t3.varBaseType = QV_VAR_array;
    t3.varArypos = a3;
    int d2[1] = { 2 };
    // The new bound goes in front of the bounds the element type already has, so { 2 } over { 3 }
    // must reach the same cache entry as { 2, 3 } built in one step.
    EXPECT_EQ(make_array_type(edt, &t3, d2, 1, 0), a23);
    EXPECT_EQ(make_array_type(edt, &i, d23, 2, 0), a23);
    // One subscript leaves int[3]; two leave the int element.
    QV_VAR_ATTR arr;
    memset(&arr, 0, sizeof arr);
    arr.varType = arr.varBaseType = QV_VAR_array;
    arr.varArypos = a23;
    QV_VAR_ATTR sub;
    make_subarray_type(edt, &arr, a23, &sub, 1);
    // The remaining type comes from the same shared records, so the position itself can be
    // compared; its size is 3 * 4 = 12.
    EXPECT_EQ(sub.varArypos, a3);
    EXPECT_EQ(sub.varBaseSize, 12);
    make_subarray_type(edt, &arr, a23, &sub, 2);
    EXPECT_EQ(sub.varType, QV_VAR_int);
    EXPECT_EQ(sub.varBaseSize, 4);
    EXPECT_EQ(find_cached_array_type(edt, a23, 2), a23);
    EXPECT_EQ(find_cached_array_type(edt, a23, 5), 0);
}

TEST_F(DeclTest, ArraySizesNeverWrap)
{
    QV_VAR_ATTR c = scalar(QV_VAR_char, 1);
    // 65536 * 65536 is 2^32, which is 0 in 32 bits. A stored size of 0 therefore proves nothing
    // alone, and the C2118 report is what shows the overflow was noticed.
    int big[2] = { 65536, 65536 };
    int rec = make_array_type(edt, &c, big, 2, 0);
    ASSERT_NE(rec, 0);
    EXPECT_TRUE(reported(2118, 56)) << errors();
    EXPECT_EQ(QV_get_SIZE_pos(edt, rec), 0);
    // Found again in the cache, it is reported again.
    make_array_type(edt, &c, big, 2, 0);
    // One report from each of the two calls.
    EXPECT_EQ(count(2118), 2);
    // An open bound counts as 0, never as a negative size.
    QV_VAR_ATTR i = scalar(QV_VAR_int, 4);
    int open[2] = { -1, 4 };
    int o = make_array_type(edt, &i, open, 2, 0);
    // Multiplied as it stands, the bound would give -1 * 4 * 4 = -16. The record still keeps -1 as
    // its bound, so the type stays recognisable as open.
    EXPECT_EQ(QV_get_SIZE_pos(edt, o), 0);
    EXPECT_EQ(QV_ARRAY_ind(edt, o)[0], -1);
    // Open-bound types are not shared unless asked for.
    EXPECT_NE(make_array_type(edt, &i, open, 2, 0), o);
    // Passing an existing record as the last argument is what asks for sharing.
    EXPECT_EQ(make_array_type(edt, &i, open, 2, o), o);
}

TEST_F(DeclTest, SizesAndAlignments)
{
    QV_VAR_ATTR p = scalar(QV_VAR_char, 1);
    // One star makes the element a 4-byte pointer, so the array of three takes 12 bytes although
    // the base size is still 1.
    p.varStars = 1;
    int three[1] = { 3 };
    int ap = make_array_type(edt, &p, three, 1, 0);
    QV_VAR_ATTR c = scalar(QV_VAR_char, 1);
    int ac = make_array_type(edt, &c, three, 1, 0);
    QV_VAR_ATTR d = scalar(QV_VAR_double, 8);
    struct { int rec; int size; int align; } arrays[] = { { ap, 12, 4 }, { ac, 3, 1 } };
    for (auto &a : arrays) {
        QV_VAR_ATTR t;
        memset(&t, 0, sizeof t);
        t.varType = t.varBaseType = QV_VAR_array;
        t.varArypos = a.rec;
        int al = 0;
        EXPECT_EQ(type_size_align(edt, &t, 0, &al), a.size);
        EXPECT_EQ(al, a.align);
    }
    int al = 0;
    EXPECT_EQ(type_size_align(edt, &d, 0, &al), 8);
    EXPECT_EQ(al, 8);
    QV_VAR_ATTR t;
    memset(&t, 0, sizeof t);
    t.varType = t.varBaseType = QV_VAR_array;
    t.varArypos = ac;
    // With the third argument set, the same char[3] yields 4 instead of 3.
    EXPECT_EQ(type_size_align(edt, &t, 1, &al), 4);
    EXPECT_EQ(type_size_align(edt, &p, 0, &al), 4);
    QV_VAR_ATTR mp = scalar(QV_VAR_int, 4);
    mp.varState = QV_VSTATE_elementptr;
    EXPECT_EQ(type_size_align(edt, &mp, 0, &al), 4);
}

// Two parameter records (56 bytes each) at the table end, as a parameter
// list leaves them.
static int params(DeclTest *t, int k1, int k2)
{
    // The caller passes this first position with a byte length of two heads, so the two records
    // must be created back to back with nothing between them.
    int first = t->record("p1", k1);
    t->record("p2", k2);
    return first;
}

TEST_F(DeclTest, FunctionTypesShareOneRecordPerSignature)
{
    int pi = params(this, QV_VAR_int, QV_VAR_int);
    int pc = params(this, QV_VAR_int, QV_VAR_char);
    QV_VAR_ATTR r = scalar(QV_VAR_int, 4);
    // The attribute describes the return type; the function bit makes the result a function type,
    // with the parameter records as its extra data.
    r.varState = QV_VSTATE_function;
    int f1 = make_derived_type(edt, &r, pi, 2 * VAR_BLANK_HEAD);
    ASSERT_NE(f1, 0);
    EXPECT_EQ(EXDATlen(edt, f1), 2 * VAR_BLANK_HEAD);
    EXPECT_EQ(make_derived_type(edt, &r, pi, 2 * VAR_BLANK_HEAD), f1);
    // Both lists have the same length, so the parameter contents must take part in the comparison.
    EXPECT_NE(make_derived_type(edt, &r, pc, 2 * VAR_BLANK_HEAD), f1);
    QV_VAR_ATTR s = r;
    s.varState |= QV_VSTATE_stdcall;
    int f2 = make_derived_type(edt, &s, pi, 2 * VAR_BLANK_HEAD);
    // The calling convention belongs to the signature too, and the direct cache lookup has to tell
    // the two records apart.
    EXPECT_NE(f2, f1);
    EXPECT_EQ(find_cached_derived_type(edt, &s, pi, 2 * VAR_BLANK_HEAD), f2);
    // A variadic list: the length's top bit, and no calling convention.
    QV_VAR_ATTR v = s;
    int f3 = make_derived_type(edt, &v, pi, (2 * VAR_BLANK_HEAD + 1) | (int)0x80000000);
    EXPECT_TRUE(IS_PARA_STATE(edt, f3, QV_VSTATE_moreargs));
    EXPECT_FALSE(IS_PARA_STATE(edt, f3, QV_VSTATE_stdcall));
}

TEST_F(DeclTest, NamedConstantsKeepSizeAndParent)
{
    struct { int kind; QV_VAR_ATTR value; long long expect; } cases[3];
    cases[0] = { QV_VAR_int, scalar(QV_VAR_int, 4), -5 };
    // The value is set after the row is assigned, because the assignment replaces the whole
    // attribute with a zeroed one.
    cases[0].value.vInt = -5;
    cases[1] = { QV_VAR_int64, scalar(QV_VAR_int64, 8), 1LL << 40 };
    cases[1].value.vInt64 = 1LL << 40;
    // Only the low byte survives in a char: 300 - 256 = 44.
    cases[2] = { QV_VAR_char, scalar(QV_VAR_int, 4), 44 };      // 300 as a char
    cases[2].value.vInt = 300;
    for (auto &c : cases) {
        int rec = record("k", c.kind);
        QV_var_head(edt, rec)->size = c.kind == QV_VAR_int64 ? 8 : c.kind == QV_VAR_char ? 1 : 4;
        // Taken before the store, so the checks below can show that storing a value leaves the
        // declared size alone.
        int size = QV_get_SIZE_pos(edt, rec);
        store_constant_value(edt, rec, c.kind, &c.value);
        EXPECT_TRUE(IS_PARA_STATE(edt, rec, QV_VSTATE_constvar));
        long long got = 0;
        ASSERT_EQ(read_constant_value(edt, rec, &got), 1);
        // The value comes back widened to 64 bits with its sign, so a 4-byte -5 must not read as
        // 4294967291.
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(QV_get_SIZE_pos(edt, rec), size);
        EXPECT_EQ(QV_var_head(edt, rec)->structParent, 0);
        QV_VAR_ATTR a;
        QV_compile_parapos_to_pattr(edt, rec, &a);
        EXPECT_EQ(a.varBaseSize, size);
    }
    int dr = record("dk", QV_VAR_double);
    QV_VAR_ATTR two = scalar(QV_VAR_int, 4);
    two.vInt = 2;
    // The int 2 is converted to the record's kind on storing. Reading returns the raw 8 bytes of
    // the double, hence the copy into a double instead of a cast.
    store_constant_value(edt, dr, QV_VAR_double, &two);
    long long bits = 0;
    read_constant_value(edt, dr, &bits);
    double dv;
    memcpy(&dv, &bits, 8);
    EXPECT_EQ(dv, 2.0);
    // A record that never received a constant yields 0 and not a value of 0.
    EXPECT_EQ(read_constant_value(edt, record("plain", QV_VAR_int), &bits), 0);
}

TEST_F(DeclTest, StoredDefaultArgumentTexts)
{
    precode("5) x");
    int rec = record("param", QV_VAR_int);
    int p = 0;
    unsigned char next = 0;
    ASSERT_EQ(store_default_arg_text(edt, pre, &p, preCount, rec, &next, ')'), 1);
    EXPECT_EQ(next, ')');
    // The closing character is reported through next but not consumed, so the position still
    // points at it.
    EXPECT_EQ(pre[p], ')');
    int off = QV_get_default_pos(edt, rec);
    // The word before the text is its length: one head byte, four value bytes and the added ';'
    // make 6.
    EXPECT_EQ(*(int *)(edt->arg_defPtr + off - 4), 6);
    unsigned char buf[128];
    unsigned char *text = nullptr;
    int len = fetch_stored_text(edt, &off, &text, buf, sizeof buf);
    // The fetched length is one more than the stored 6, and off now holds 1, the index where the
    // text begins. As off is overwritten, the record's position has to be read again before
    // another fetch.
    EXPECT_EQ(len, 7);
    EXPECT_EQ(off, 1);
    EXPECT_EQ(text[1], QV_HEAD_BYTE_INT);
    EXPECT_EQ(precode_i32(text + 2), 5);
    EXPECT_EQ(text[6], ';');
    // A text of another entry follows without disturbing the first.
    precode("f(1, 2), y)");
    p = 0;
    int rec2 = record("q", QV_VAR_int);
    store_default_arg_text(edt, pre, &p, preCount, rec2, &next, ')');
    // The comma inside f(1, 2) is nested and does not end the argument; the one after the closing
    // parenthesis does.
    EXPECT_EQ(next, ',');
    off = QV_get_default_pos(edt, rec);
    EXPECT_EQ(fetch_stored_text(edt, &off, &text, buf, sizeof buf), 7);
    // Nothing to store: C2059 (102).
    precode(")");
    p = 0;
    EXPECT_EQ(store_default_arg_text(edt, pre, &p, preCount, rec, &next, ')'), 0);
    EXPECT_TRUE(reported(2059, 102)) << errors();
    int none = 0;
    EXPECT_EQ(fetch_stored_text(edt, &none, &text, buf, sizeof buf), 0);
    // Position 0 means no stored text. The pointer still held the previous result, so the call
    // must clear it.
    EXPECT_EQ(text, nullptr);
}

TEST_F(DeclTest, RedeclarationsKeepTheirLevels)
{
    int a = record("a", QV_VAR_int);
    int b = record("a", QV_VAR_address);
    QV_var_head(edt, b)->baseType = QV_VAR_int;
    QV_var_head(edt, b)->stars = 1;
    // int against int *: the same base type, one star apart.
    check_indirection_levels(edt, a, b, 3);
    EXPECT_TRUE(reported(2040, 1801)) << errors();
    // extern int v[]; int v[10]; is one array.
    QV_VAR_ATTR i = scalar(QV_VAR_int, 4);
    int open[1] = { -1 }, ten[1] = { 10 };
    int ao = make_array_type(edt, &i, open, 1, 0), at = make_array_type(edt, &i, ten, 1, 0);
    int v1 = record("v", QV_VAR_array), v2 = record("v", QV_VAR_array);
    // An array variable refers to its array type through funcRet.
    QV_var_head(edt, v1)->funcRet = ao;
    QV_var_head(edt, v2)->funcRet = at;
    check_indirection_levels(edt, v1, v2, 4);
    // Still the one report from the pointer case: a bound of -1 against 10 is no difference in
    // levels.
    EXPECT_EQ(count(2040), 1) << errors();
}
