// Token-stream services over pre-code.
#include "pp_fixture.h"
#include <string.h>

// Exercises the functions that read pre-code and those that keep the records, strings and labels
// built from it. Streams come from run or are put together byte by byte with bytes and i32, then
// walked with a position that the services move forward. All of them work on the shared state in
// edt, so the tests check its fields as well as return values, and a position is set again before
// a stream is read a second time.
static std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += (char)b;
    return s;
}

// Gives the four bytes as they lie in memory, so i32(4) is 04 00 00 00 on Windows. The explicit
// length keeps the zero bytes in the string.
static std::string i32(int v)
{
    return std::string((const char *)&v, 4);
}

TEST_F(PpTest, NextCharAppliesMarks)
{
    open();
    std::string code = bytes({QV_HEAD_SPACE, QV_HEAD_OA}) + bytes({QV_HEAD_BYTE_INCLUDE}) + i32(3) + i32(20) +
                       bytes({QV_HEAD_OA, QV_HEAD_BYTE_ORG, QV_PACK_push}) + i32(4) +
                       bytes({QV_HEAD_BYTE_ORG, QV_ORG}) + i32(0x100) + bytes({QV_HEAD_BYTE_LINE}) + i32(7) +
                       i32(2) + "a" + bytes({0});
    unsigned char *b = (unsigned char *)&code[0];
    unsigned char uu = 0xEE;
    edt->lineNo = 1;
    edt->packVal = 2;
    int n = (int)code.size();
    // The stream holds marks and layout but no token, so the walk applies them all and returns the
    // end.
    EXPECT_EQ(QV_compile_sget_nextchar(edt, b, 0, n, &uu), n);
    EXPECT_LT(uu, 9);
    EXPECT_EQ(edt->qv_headCurrentNo, 3);
    EXPECT_EQ(edt->lineNo, 21);
    EXPECT_EQ(edt->packVal, 4);
    EXPECT_EQ(edt->pack_cnt, 1);
    EXPECT_EQ(edt->orgVal, 0x100);
    EXPECT_EQ(edt->org_lineNo, 21);
    // A mark cut by the end of the range is not applied and not overrun.
    EXPECT_EQ(QV_compile_sget_nextchar(edt, b, 2, 8, &uu), 8);
    EXPECT_EQ(edt->lineNo, 21);
    EXPECT_EQ(QV_compile_sget_nextchar(edt, b, n, n, &uu), n);
    EXPECT_EQ(uu, 0);
}

TEST_F(PpTest, PackStackAndOrgMarks)
{
    open();
    std::string code = bytes({QV_HEAD_BYTE_ORG, QV_PACK_push}) + i32(4) + bytes({QV_HEAD_BYTE_ORG, QV_PACK_push}) +
                       i32(0) + bytes({QV_HEAD_BYTE_ORG, QV_PACK_pop}) + i32(0) +
                       bytes({QV_HEAD_BYTE_ORG, QV_PACK_pop}) + i32(0) + bytes({QV_HEAD_BYTE_ORG, QV_PACK_pop}) +
                       i32(0);
    unsigned char *b = (unsigned char *)&code[0];
    edt->packVal = 8;
    int p = 0;
    int vals[5];
    for (int k = 0; k < 5; k++) {
        // The call moves p past the mark it applied, so b[p] is the next head byte. A mark is six
        // bytes here: head, kind and a four-byte value.
        apply_stream_marker(edt, b, &p, (int)code.size(), b[p]);
        vals[k] = edt->packVal;
    }
    EXPECT_EQ(vals[0], 4);   // push 4
    EXPECT_EQ(vals[1], 4);   // push 0 keeps the value
    // The two pushes saved 8 and then 4, so the first pop gives back 4 and the second 8.
    EXPECT_EQ(vals[2], 4);
    EXPECT_EQ(vals[3], 8);   // back to the value before the first push
    EXPECT_EQ(vals[4], 0);   // pop on an empty stack
    run("#pragma org(1)\n#pragma org(2)\n");
    unsigned char uu;
    // Walking both marks leaves the later value, 2, in orgVal, with one C4618 in the diagnostics.
    QV_compile_sget_nextchar(edt, (unsigned char *)pre, 0, preCount, &uu);
    EXPECT_EQ(count(4618), 1);
    EXPECT_EQ(edt->orgVal, 2);
}

TEST_F(PpTest, KeywordMatchAndClassify)
{
    run("extern inline int x 'a' L'\\xFFFF' 1.5");
    unsigned char *b = (unsigned char *)pre;
    int p = 0;
    int line = edt->lineNo;
    // A last argument of 1 only looks: position and line stay as they were. With 0 a match steps
    // over the token, five bytes for a name, and a mismatch reports 0.
    EXPECT_EQ(match_keyword_token(edt, b, &p, preCount, QV_KEYWORD_extern, 1), 1);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(edt->lineNo, line);
    EXPECT_EQ(match_keyword_token(edt, b, &p, preCount, QV_KEYWORD_int, 0), 0);
    EXPECT_EQ(match_keyword_token(edt, b, &p, preCount, QV_KEYWORD_extern, 0), 1);
    EXPECT_EQ(p, 5);
    // Starting again at 0, the first result is int, so extern and inline are passed over without
    // being reported.
    p = 0;
    int v[2];
    EXPECT_EQ(classify_next_token(edt, b, &p, preCount, v), 1);
    EXPECT_EQ(v[0], QV_KEYWORD_int);
    EXPECT_EQ(classify_next_token(edt, b, &p, preCount, v), 1);
    EXPECT_EQ(v[0], QV_hashFindA(edt->qv_hashptr, "x", 1));
    EXPECT_EQ(classify_next_token(edt, b, &p, preCount, v), 3);
    EXPECT_EQ(v[0], 'a');
    EXPECT_EQ(classify_next_token(edt, b, &p, preCount, v), 3);
    // The wide character 0xFFFF comes back as -1 in both words, so the 16-bit value is
    // sign-extended.
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v[1], -1);
    EXPECT_EQ(classify_next_token(edt, b, &p, preCount, v), 7);
    EXPECT_EQ(classify_next_token(edt, b, &p, preCount, v), -1);
    EXPECT_EQ(p, preCount);
}

TEST_F(PpTest, SkipSourceCode)
{
    // The cases show where each mode stops. Mode 2 passes nested angle brackets or halts before an
    // unmatched parenthesis, which gives 0xFF. Mode 3 passes the closing parenthesis, mode 4 the
    // closing square bracket. Mode 5 stops at a semicolon outside parentheses, and mode 9 at the
    // first token of the next line.
    struct Case {
        const char *src;
        int from;       // token index to start after
        int mode;
        const char *rest;   // rendering from the stopping position
        int uu;
    } cases[] = {
        {"a<b<c>>(x)", 2, 2, "( x )", '('},
        {"a<2 < 3>z", 2, 2, "z", QV_HEAD_BYTE_VARIABLE},
        {"a, b) q", 0, 2, ") q", 0xFF},
        {"f(a, (b)) ; r", 2, 3, "; r", ';'},
        {"x y\nz }", 0, 9, "z }", QV_HEAD_BYTE_VARIABLE},
        {"a [1] ] q", 0, 4, "q", QV_HEAD_BYTE_VARIABLE},
        {"a (b;c) ; d", 0, 5, "; d", ';'},
    };
    for (const Case &c : cases) {
        run(c.src);
        unsigned char *b = (unsigned char *)pre;
        int p = 0;
        for (int k = 0; k < c.from; k++) {
            unsigned char uu;
            // The first step finds the head of the next token and the second goes past it, so p
            // ends directly behind the token numbered from.
            p = QV_compile_sget_nextchar(edt, b, p, preCount, &uu);
            p += precode_token_size(b + p);
        }
        unsigned char uu = 0;
        QV_compile_skip_source_code(edt, b, &p, preCount, c.mode, &uu);
        EXPECT_EQ(render_precode(edt, b + p, preCount - p), c.rest) << c.src;
        EXPECT_EQ(uu, c.uu) << c.src;
    }
}

TEST_F(PpTest, ReplaceSpanAndBracketedName)
{
    open();
    unsigned char span[12];
    memset(span, 'x', sizeof span);
    span[3] = QV_HEAD_OA;
    span[7] = QV_HEAD_OA;
    // The new name token covers bytes 0 to 4 and with them the break at 3. Both breaks must still
    // be in the span, one of them at 10, or later tokens would get wrong line numbers; byte 5
    // becomes a blank.
    replace_token_span(edt, span, 0, 12, 77, 2, 0);
    EXPECT_EQ(span[0], QV_HEAD_BYTE_VARIABLE);
    EXPECT_EQ(precode_i32(span + 1), 77);
    int lines = 0;
    for (unsigned char c : span)
        lines += c == QV_HEAD_OA;
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(span[5], QV_HEAD_SPACE);
    EXPECT_EQ(span[10], QV_HEAD_OA);
    unsigned char small[6] = {1, 2, 3, 4, 5, 6};
    replace_token_span(edt, small, 0, 6, 9, 2, 0);   // too short for a token
    EXPECT_EQ(small[0], 1);

    run("< sys / stat . h > after < 12 >");
    char name[64];
    int p = 0;
    // The name is rebuilt from tokens with blanks between them, and p moves behind the closing
    // bracket. A number in the brackets, as in the second call, gives an empty name.
    read_bracketed_file_name(edt, (unsigned char *)pre, &p, preCount, name, sizeof name);
    EXPECT_STREQ(name, "sys / stat . h");
    EXPECT_EQ(render_precode(edt, (unsigned char *)pre + p, preCount - p), "after < i12 >");
    unsigned char uu;
    p = QV_compile_sget_nextchar(edt, (unsigned char *)pre, p + 5, preCount, &uu);
    read_bracketed_file_name(edt, (unsigned char *)pre, &p, preCount, name, sizeof name);
    EXPECT_STREQ(name, "");
}

TEST_F(PpTest, SymbolRecords)
{
    open();
    int x = QV_hashAddA(&edt->qv_hashptr, "x", 1);
    int r1 = QV_compile_create_variable(edt, x, 7, 0, 0);
    EXPECT_EQ(r1, 4);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, x), r1);
    VAR_HEAD *h = QV_var_head(edt, r1);
    EXPECT_EQ(h->value, -1);
    EXPECT_EQ(QV_get_posLINE(h->filePos), 7);
    EXPECT_EQ(QV_PARA_NAME(edt, r1), x);
    // The word at offset 48 holds 52, its own position in the table: 4 for the record plus 48.
    EXPECT_EQ(*(int *)(edt->qv_sTable + r1 + 48), 52);
    edt->qv_layer = 1;
    int data[2] = {11, 22};
    memcpy(edt->qv_sTable + r1 + 8, data, 8);
    // The eight bytes to attach are named by their offset in qv_sTable. They land 48 bytes into
    // the new record, which takes 64 bytes where the one without data took 56.
    int r2 = QV_compile_create_variable(edt, x, 8, r1 + 8, 8);
    EXPECT_EQ(r2, r1 + 56);
    // A record made in layer 1 does not take over the name's key, which still leads to the first
    // one.
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, x), r1);
    EXPECT_EQ(memcmp(edt->qv_sTable + r2 + 48, data, 8), 0);
    EXPECT_EQ(edt->qv_stable_cnt, r2 + 64);
    edt->qv_layer = 0;
}

TEST_F(PpTest, StringPositions)
{
    open();
    int a = QV_compile_set_string_position(edt, (const unsigned char *)"abc", 3);
    int b = QV_compile_set_string_position(edt, (const unsigned char *)"abcd", 4);
    // Equal text is stored once and gets its first position back. "abc" takes 4 bytes and "abcd"
    // 8, so the next free position is 12. An empty string gets a position of its own and is shared
    // in the same way.
    EXPECT_EQ(QV_compile_set_string_position(edt, (const unsigned char *)"abc", 3), a);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(edt->qv_string_ind[1].len, 8);
    EXPECT_EQ(edt->qv_string_ind[1].zero, 4);
    EXPECT_EQ(edt->qv_StringVar_pos, 12);
    int e = QV_compile_set_string_position(edt, (const unsigned char *)"", 0);
    EXPECT_EQ(e, 12);
    EXPECT_EQ(QV_compile_set_string_position(edt, (const unsigned char *)"", 0), e);
}

TEST_F(PpTest, LabelsAndLists)
{
    open();
    QV_BUFFER code = {};
    edt->label_flag = 1;
    code.cnt = 10;
    QV_compile_set_label(edt, 100, &code, 3);
    // Setting the same label again raises C2045 and adds no second entry.
    QV_compile_set_label(edt, 100, &code, 4);
    EXPECT_EQ(edt->labelgoto.lcnt, 1);
    EXPECT_EQ(count(2045), 1);
    QV_compile_set_gotopos(edt, 100, 20, 5);
    EXPECT_EQ(edt->labelgoto.gcnt, 1);
    EXPECT_EQ(edt->labelgoto.gotoptr[0].cmemPos, 20);
    ASSERT_NE(grow_case_lists(edt), nullptr);
    EXPECT_GE(edt->case_tal, 1024);
    RECORD_SWITCH block;
    int cnt = edt->qv_stable_cnt;
    // The two switches form a pair: block carries the function's state in between, and the second
    // call brings the record count back.
    EXPECT_EQ(switch_to_global_records(edt, &block), 1);
    switch_back_to_function_records(edt, &block);
    EXPECT_EQ(edt->qv_stable_cnt, cnt);
}

TEST_F(PpTest, QualifiedNameChains)
{
    run("a ::x ::y");
    int x = QV_hashFindA(edt->qv_hashptr, "x", 1);
    unsigned char *b = (unsigned char *)pre;
    unsigned char uu = 0;
    // "::x" without a global x fails, and reports only when asked to.
    int p = 5;
    EXPECT_EQ(QV_compile_get_namespace_element(edt, b, &p, preCount, 0, &uu, 0), 0);
    EXPECT_EQ(edt->lineErr, 0);
    p = 5;
    EXPECT_EQ(QV_compile_get_namespace_element(edt, b, &p, preCount, 0, &uu, 1), 0);
    EXPECT_EQ(count(2653), 1);
    // A global x found through its name's key word; the position is behind it.
    int rec = QV_compile_create_variable(edt, x, 1, 0, 0);
    QV_var_head(edt, rec)->type = QV_VAR_int;
    p = 5;
    EXPECT_EQ(QV_compile_get_namespace_element(edt, b, &p, preCount, 0, &uu, 0), rec);
    EXPECT_EQ(render_precode(edt, b + p, preCount - p), ": : y");
}

TEST_F(PpTest, OverlongChainIsRejected)
{
    std::string src = "n0";
    for (int i = 1; i < 40; i++)
        src += "::n" + std::to_string(i);
    run(src + " tail");
    unsigned char *b = (unsigned char *)pre;
    unsigned char uu = 0;
    int first = QV_hashFindA(edt->qv_hashptr, "n0", 2);
    int p = 5;
    // A chain of 40 names is refused with a single C2653 and result 0, and the position stays
    // within the stream.
    EXPECT_EQ(QV_compile_get_namespace_element(edt, b, &p, preCount, first, &uu, 1), 0);
    EXPECT_EQ(count(2653), 1);
    EXPECT_LE(p, preCount);
}

TEST_F(PpTest, DataPositionsAndRequests)
{
    open();
    int x = QV_hashAddA(&edt->qv_hashptr, "x", 1);
    int rec = QV_compile_create_variable(edt, x, 3, 0, 0);
    QV_var_head(edt, rec)->value = 0x40;
    EXPECT_EQ(QV_compile_get_defpos(edt, rec), 0x40);
    QV_var_head(edt, rec)->value = -1;
    // A value of -1 means no position yet, so the call adds a request to funcExMem and returns
    // 0xC0000000 plus the request's offset. Requests are 19 bytes, which puts the second at 19 and
    // the count at 38.
    int first = QV_compile_get_defpos(edt, rec);
    int second = QV_compile_get_defpos(edt, rec);
    EXPECT_EQ((unsigned)first, 0xC0000000u);
    EXPECT_EQ((unsigned)second, 0xC0000000u + 19);
    EXPECT_EQ(edt->funcExMem.cnt, 38);
    // The record number stands at byte 15 of the first request, and a zero word follows the last
    // one without being counted.
    EXPECT_EQ(*(int *)(edt->funcExMem.buf + 15), rec);
    EXPECT_EQ(*(int *)(edt->funcExMem.buf + 38), 0);
    // A request with a copy of a record marks a record of the same name.
    QV_var_head(edt, rec)->state |= QV_VSTATE_localextern;
    QV_hashSetKey(edt->qv_hashptr, x, 0);
    int third = QV_compile_get_defpos(edt, rec);
    // Masking with 0xFFFFFF removes the high marker bits and leaves the request's offset in the
    // buffer.
    EXPECT_EQ(edt->funcExMem.buf[(third & 0xFFFFFF) + 8], 1);
    int other = QV_compile_create_variable(edt, x, 4, 0, 0);
    mark_requested_symbol(edt, other);
    EXPECT_TRUE(IS_PARA_STATE(edt, other, QV_VSTATE_referenced));
}
