// The specifier word: keyword combinations and the base kind they give,
// conflicts, const levels; the look-ahead table; the case comparator; the
// function table and the reference lists.
#include "stmt_fixture.h"
#include "compiler/decl/statement_private.h"

namespace {

// Calls the specifier functions directly on a state of its own, so a single step can be checked
// without compiling a statement.
class Specifiers : public StmtTest {
protected:
    STATEMENT_STATE st;
    // Zeroing has to come first, as it would wipe edt and mode. Only st is renewed: diagnostics
    // already counted in the test stay.
    void fresh(int mode = STMT_MODE_BLOCK)
    {
        memset(&st, 0, sizeof st);
        st.edt = edt;
        st.mode = mode;
        reset_statement_specifiers(&st);
    }
    // Applies the keywords in the given order, as if read from source, and reads baseSize only
    // after statement_base_kind has run.
    int kind_of(std::initializer_list<int> keywords, int *size)
    {
        fresh();
        for (int k : keywords)
            apply_specifier_keyword(edt, &st, k);
        int kind = statement_base_kind(edt, &st);
        *size = st.baseSize;
        return kind;
    }
};

TEST_F(Specifiers, KeywordCombinationsGiveKindAndSize)
{
    struct Row { std::initializer_list<int> words; int kind; int size; };
    // A storage word alone (static, register, extern) falls back to a 4-byte int, but typedef
    // alone gives no kind and size 0. A single long is 4 bytes; only a second one, or int64, makes
    // 8.
    const Row rows[] = {
        { { QV_KEYWORD_long, QV_KEYWORD_long }, QV_VAR_int64, 8 },
        { { QV_KEYWORD_unsigned, QV_KEYWORD_long, QV_KEYWORD_long }, QV_VAR_uint64, 8 },
        { { QV_KEYWORD_long, QV_KEYWORD_double }, QV_VAR_double, 8 },
        { { QV_KEYWORD_short, QV_KEYWORD_int }, QV_VAR_short, 2 },
        { { QV_KEYWORD_unsigned, QV_KEYWORD_short }, QV_VAR_ushort, 2 },
        { { QV_KEYWORD_unsigned, QV_KEYWORD_char }, QV_VAR_uchar, 1 },
        { { QV_KEYWORD_signed, QV_KEYWORD_char }, QV_VAR_char, 1 },
        { { QV_KEYWORD_unsigned }, QV_VAR_uint, 4 },
        { { QV_KEYWORD_long }, QV_VAR_int, 4 },
        { { QV_KEYWORD_long, QV_KEYWORD_int }, QV_VAR_int, 4 },
        { { QV_KEYWORD_int64 }, QV_VAR_int64, 8 },
        { { QV_KEYWORD_float }, QV_VAR_float, 4 },
        { { QV_KEYWORD_bool }, QV_VAR_uchar, 1 },
        { { QV_KEYWORD_wchar_t }, QV_VAR_ushort, 2 },
        { { QV_KEYWORD_void }, QV_VAR_void, 0 },
        { { QV_KEYWORD_static }, QV_VAR_int, 4 },
        { { QV_KEYWORD_register }, QV_VAR_int, 4 },
        { { QV_KEYWORD_typedef }, QV_VAR_none, 0 },
        { { QV_KEYWORD_extern }, QV_VAR_int, 4 },
    };
    for (const Row &r : rows) {
        int size = -1;
        // On failure the message shows the row's first keyword as its offset from QV_KEYW_BASE.
        EXPECT_EQ(r.kind, kind_of(r.words, &size)) << r.words.begin()[0] - QV_KEYW_BASE;
        EXPECT_EQ(r.size, size);
    }
    EXPECT_EQ(0, error_count()) << errors();
}

TEST_F(Specifiers, ConflictsAreReportedAndTheKeywordStillCounts)
{
    // Counts add up over the whole test, so the second 2632 is expected as 2. In the pair char,
    // double the later word decides the kind. In parameter mode typedef and static must leave
    // specLow at 0.
    int size = 0;
    EXPECT_EQ(QV_VAR_int, kind_of({ QV_KEYWORD_int, QV_KEYWORD_int }, &size));
    EXPECT_EQ(1, count(2632)) << errors();
    kind_of({ QV_KEYWORD_cdecl, QV_KEYWORD_stdcall }, &size);
    EXPECT_EQ(1, count(2151));
    EXPECT_EQ(QV_VAR_double, kind_of({ QV_KEYWORD_char, QV_KEYWORD_double }, &size));
    EXPECT_EQ(2, count(2632));
    fresh(STMT_MODE_PARAMS);
    apply_specifier_keyword(edt, &st, QV_KEYWORD_typedef);
    EXPECT_EQ(1, count(2012));
    EXPECT_EQ(0u, st.specLow);
    apply_specifier_keyword(edt, &st, QV_KEYWORD_static);
    EXPECT_EQ(0u, st.specLow);
}

// Entry 0 is the base const; each further entry counts the stars since the
// previous const; five entries or a distance of four is refused.
TEST_F(Specifiers, ConstLevels)
{
    // The second const at the same star count is a repeat and adds no entry. One star and then two
    // stars each lie one star after the previous const, so both new entries hold 1.
    fresh();
    record_const_level(edt, &st);
    record_const_level(edt, &st);
    EXPECT_EQ(1, st.constCount);
    EXPECT_EQ(1, st.constLevels[0]);
    st.starCount = 1;
    record_const_level(edt, &st);
    st.starCount = 2;
    record_const_level(edt, &st);
    ASSERT_EQ(3, st.constCount);
    EXPECT_EQ(1, st.constLevels[1]);
    EXPECT_EQ(1, st.constLevels[2]);
    EXPECT_EQ(0, count(4114));

    fresh();
    // The first const comes after two stars, so entry 0 is filled with 0, meaning no base const,
    // and the distance 2 goes into entry 1.
    st.starCount = 2;
    record_const_level(edt, &st);
    EXPECT_EQ(2, st.constCount);
    EXPECT_EQ(0, st.constLevels[0]);
    EXPECT_EQ(2, st.constLevels[1]);
    // Six stars minus the last const at 2 is a distance of 4, which is refused and leaves the
    // count at 2.
    st.starCount = 6;
    record_const_level(edt, &st);
    EXPECT_EQ(1, count(4114));
    EXPECT_EQ(2, st.constCount);
    // Stars 3, 4 and 5 fill the list to five entries, so the const at 6 is refused for lack of
    // room although its distance is only 1.
    for (int stars = 3; stars <= 5; stars++) {
        st.starCount = stars;
        record_const_level(edt, &st);
    }
    EXPECT_EQ(5, st.constCount);
    st.starCount = 6;
    record_const_level(edt, &st);
    EXPECT_EQ(2, count(4114));
}

TEST_F(Specifiers, LookAheadTableResumesAtTheRecordedPosition)
{
    int n = 0;
    unsigned char *pre = precode("a\n b\n\n c d", &n);
    SKIP_TABLE table;
    memset(&table, 0, sizeof table);
    table.baseKind = SKIP_TABLE_EMPTY;
    int at = 0;
    unsigned char k = 0;
    // A name takes five bytes, a kind byte and a four-byte id, so searching from 5 starts right
    // behind a and finds b; b + 5 finds c in the same way.
    int b = QV_compile_sget_nextchar(edt, pre, 5, n, &k);
    int c = QV_compile_sget_nextchar(edt, pre, b + 5, n, &k);
    (void)at;
    // One entry: a reader standing at b is to go on at c, with the line number set to 40.
    table.count = 1;
    table.key[0] = b;
    table.resume[0] = c;
    table.line[0] = 40;
    int pos = b;
    skip_recorded_region(edt, pre, &pos, n, &table, &k);
    EXPECT_EQ(c, pos);
    EXPECT_EQ(QV_HEAD_BYTE_VARIABLE, k);
    EXPECT_EQ(40, edt->lineNo);
    // Position 0 is not a recorded key, so neither the position nor the line may change.
    pos = 0;
    edt->lineNo = 1;
    skip_recorded_region(edt, pre, &pos, n, &table, &k);
    EXPECT_EQ(0, pos);
    EXPECT_EQ(1, edt->lineNo);
    // With a count of 99 even the recorded key b must not be followed.
    table.count = 99;
    pos = b;
    skip_recorded_region(edt, pre, &pos, n, &table, &k);
    EXPECT_EQ(b, pos);
}

TEST_F(Specifiers, CaseValuesCompareAsSignedInts)
{
    // The values are listed in ascending order, so comparing the indices gives the expected sign.
    // Only the sign of the result counts. A plain subtraction would overflow for INT_MIN against
    // INT_MAX.
    int v[][2] = { { INT_MIN, 0 }, { -1, 0 }, { 0, 0 }, { 2147483640, 0 }, { INT_MAX, 0 } };
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) {
            int r = compare_case_values(v[i], v[j]);
            EXPECT_EQ(i < j ? -1 : i > j ? 1 : 0, r < 0 ? -1 : r > 0 ? 1 : 0);
        }
}

// Rows: row 0 is reserved and zeroed, compiled functions follow in order;
// after an error no row is made and its lists are freed.
TEST_F(Specifiers, FunctionTableRows)
{
    int f = function_record("f1", QV_VAR_int);
    // The list is allocated because add_function_row takes it over; the test does not free it
    // afterwards.
    int *refs = (int *)malloc(4 * sizeof(int));
    refs[0] = f;
    TOASM_FUNC_STRUCT *row = add_function_row(edt, 10, 20, 8, f, 12, 4, 7, refs, 1, 0);
    ASSERT_NE(nullptr, row);
    // The first call makes two rows: the reserved row 0 and the function's own row 1.
    EXPECT_EQ(2, edt->funcpos_cnt);
    EXPECT_EQ(row, edt->funcpos_ptr + 1);
    EXPECT_EQ(0, edt->funcpos_ptr[0].function_len);
    EXPECT_EQ(20, row->function_len);
    EXPECT_EQ(12, row->function_autolen);
    EXPECT_EQ(8, edt->switchdata_len);
    EXPECT_EQ(1, row->exindCnt);
    // Function record 0 addresses the reserved row 0 instead of adding a row.
    TOASM_FUNC_STRUCT *entry = add_function_row(edt, 40, 6, 0, 0, 0, -1, 0, NULL, 0, 0);
    EXPECT_EQ(edt->funcpos_ptr, entry);
    EXPECT_EQ(0, entry->function_arglen);
    // Makes the table grow: 2 + 130 = 132 rows, the last at index 131 with position 50 + 129 =
    // 179. Rows are looked up through funcpos_ptr again, because pointers taken earlier may be out
    // of date after growth.
    for (int i = 0; i < 130; i++)
        add_function_row(edt, 50 + i, 1, 0, f, 0, 0, 0, NULL, 0, 0);
    EXPECT_EQ(132, edt->funcpos_cnt);
    EXPECT_EQ(50 + 129, edt->funcpos_ptr[131].function_pos);
    // Raising lineErr stands for an earlier compile error; it is lowered again afterwards.
    edt->lineErr++;
    int *lost = (int *)malloc(4 * sizeof(int));
    EXPECT_EQ(nullptr, add_function_row(edt, 1, 1, 0, f, 0, 0, 0, lost, 1, 0));
    EXPECT_EQ(132, edt->funcpos_cnt);
    edt->lineErr--;
}

// A member function receives `this` in the object register; a body that
// emits nothing after it loses the prologue and its frame.
TEST_F(Specifiers, MemberFunctionThis)
{
    // Builds a class record by hand whose structPos refers to itself.
    int cls = function_record("S", QV_VAR_struct);
    VAR_HEAD *h = QV_var_head(edt, cls);
    h->type = QV_VAR_typedef;
    h->state = 0;
    h->structPos = cls;
    h->size = 4;
    // While this is set, compiled functions are members of that class; it is cleared again once
    // both bodies are done.
    edt->func_class_Parapos = cls;
    int empty = compile("{ }", "", QV_VAR_void, "g");
    int used = compile("{ a = 1; }", "a", QV_VAR_void, "h");
    edt->func_class_Parapos = 0;
    ASSERT_EQ(0, error_count()) << errors();
    const unsigned char *code = (const unsigned char *)edt->qv_CodeFunc.buf;
    const TOASM_FUNC_STRUCT *e = edt->funcpos_ptr + empty, *u = edt->funcpos_ptr + used;
    // Only the entry of ICODE_SIZE bytes and a one-byte return are left, with no frame.
    EXPECT_EQ(0, e->function_autolen);
    EXPECT_EQ(ICODE_SIZE + 1, e->function_len);
    EXPECT_EQ(QV_CODE_ret0, code[e->function_pos + ICODE_SIZE]);
    // The assignment emits code, so the prologue stays directly behind the entry, along with its
    // 4-byte frame.
    EXPECT_EQ(4, u->function_autolen);
    EXPECT_EQ(QV_CODE_ecx2this, code[u->function_pos + ICODE_SIZE]);
    EXPECT_EQ(cls, u->func_class_Parapos);
}

TEST_F(Specifiers, ReferenceListsAndLocalRows)
{
    int f = function_record("f2", QV_VAR_int);
    // Repeats are kept, not merged, so 300 calls give 300 entries and the negative one below makes
    // 301.
    for (int i = 0; i < 300; i++)
        note_function_reference(edt, f);
    note_function_reference(edt, -f);
    ASSERT_EQ(301, edt->exind_staticCnt);
    EXPECT_EQ(f, edt->exind_staticPtr[0]);
    // A negative record position is stored as the negated name of that record.
    EXPECT_EQ(-QV_PARA_NAME(edt, f), edt->exind_staticPtr[300]);
    // While a function is being compiled, its references go to its own list, and the static list
    // stays at 301.
    edt->compiling_funcParapos = f;
    note_function_reference(edt, f);
    EXPECT_EQ(1, edt->exindCnt);
    edt->compiling_funcParapos = 0;
    // With compile_unused set, neither a reference nor a local row may be recorded.
    edt->compile_unused = 1;
    note_function_reference(edt, f);
    add_local_var_row(edt, 0, 4, 5, 8);
    EXPECT_EQ(301, edt->exind_staticCnt);
    EXPECT_EQ(0, edt->locvar_cnt);
    edt->compile_unused = 0;
    // Each row takes five ints, so 150 rows fill 750. Row 1 starts at index 5 and carries the top
    // bit because its first argument is 1, next to its offset 8; row 2 starts at 10 with the plain
    // offset 16.
    for (int i = 0; i < 150; i++)
        add_local_var_row(edt, i & 1, 4, 5, 8 * i);
    ASSERT_EQ(750, edt->locvar_cnt);
    EXPECT_EQ((int)(0x80000000u | 8), edt->locvar_buf[5]);
    EXPECT_EQ(16, edt->locvar_buf[10]);
}

} // namespace
