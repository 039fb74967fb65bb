// Spelling of message arguments per number, and the operator, subject and
// kind-word spellers.
#include <string.h>
#include "diag_fixture.h"

using MessageArgs = DiagContext;

// The values every row builds have the kinds of its table entry.
TEST_F(MessageArgs, RowsBuildTheKindsOfTheTable)
{
    static char a0[QV_MSG_AREA_SIZE], a1[QV_MSG_AREA_SIZE], a2[QV_MSG_AREA_SIZE];
    char *areas[3] = { a0, a1, a2 };
    int errNo;
    const char *kinds;
    for (int i = 0; message_kinds_row(i, &errNo, &kinds); i++) {
        MSG_VALUE v[MSG_MAX_VALUES];
        // All arguments are zero, so each row must also cope with absent names, types and records
        // and still deliver its full number of values.
        int n = build_message_values(edt, errNo, 0, 0, 0, 0, areas, QV_MSG_AREA_SIZE, v);
        // The kinds string has one letter per value, so its length is the expected count. A
        // mismatch stops the test before the loop below could read past either one.
        ASSERT_EQ(n, (int)strlen(kinds)) << errNo;
        for (int k = 0; k < n; k++) {
            EXPECT_EQ(v[k].isText, kinds[k] == 's') << errNo << " value " << k;
            if (v[k].isText) {
                EXPECT_NE(v[k].text, nullptr) << errNo;
            }
        }
    }
    MSG_VALUE v[MSG_MAX_VALUES];
    // A number outside the table gives -1, which keeps it distinct from a row that takes no
    // values.
    EXPECT_EQ(build_message_values(edt, 1999, 0, 0, 0, 0, areas, QV_MSG_AREA_SIZE, v), -1);
}

TEST_F(MessageArgs, SpelledValues)
{
    long long minusOne = -1;
    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    attr.varType = QV_VAR_int;
    attr.varBaseType = QV_VAR_int;
    int cls = add_record(name("Base"), QV_VAR_class, QV_VAR_class);
    int counter = add_record(name("counter"), QV_VAR_int, QV_VAR_int, 0, 9);
    QV_compile_err(2005, edt, 0, 0, 0, 0, 1);
    // The last argument is the source line shown in parentheses; here 'x' becomes part of the
    // quoted text and 3 the trailing number.
    QV_compile_err(2059, edt, 0, -1, 'x', 3, 2);
    // The second argument packs two values: the upper half, 1, selects "protected" and the lower
    // half, 7, is the trailing number.
    QV_compile_err(2248, edt, name("m"), 0x00010007, cls, 0, 3);
    // The enum value is passed by address. The fourth argument selects the signed or unsigned
    // reading, so the same 64 bits print as -1 here and as 2^64 - 1 in the next call.
    QV_compile_err(4369, edt, (intptr_t)&minusOne, name("Y"), QV_VAR_uchar, 0, 4);
    QV_compile_err(4369, edt, (intptr_t)&minusOne, name("Y"), QV_VAR_uchar, 1, 5);
    // A zero type argument is spelled 'initializer-list' here but '...' in C2664 below. The 14 is
    // an operator number and prints as '=='.
    QV_compile_err(2040, edt, 0, (intptr_t)&attr, 14, 8, 6);
    // The packed word holds the parameter number 1 in its low half and the trailing 2 in its high
    // half.
    QV_compile_err(2664, edt, (intptr_t)&attr, 0, counter, (2 << 16) | 1, 7);
    QV_compile_err(2060, edt, 0, 0, ')', ';', 8);
    EXPECT_EQ(errors(),
              "main.cpp (1):error C2005: #line expected a line number, found 'newline'\r\n"
              "main.cpp (2):error C2059: syntax error : 'bad suffix x on number'   --3\r\n"
              "main.cpp (3):error C2248: 'Base::m' : cannot access protected member declared in class 'Base'    --7\r\n"
              "main.cpp (4):error C4369: \"Y\": enum value \"-1\" cannot be defined as \"unsigned char\"\r\n"
              "main.cpp (5):error C4369: \"Y\": enum value \"18446744073709551615\" cannot be defined as \"unsigned char\"\r\n"
              "main.cpp (6):error C2040: '==' : 'initializer-list' differs in levels of indirection from 'int'    --8\r\n"
              "main.cpp (7):error C2664: 'int counter' : cannot convert parameter 1 from 'int' to '...'     --2\r\n"
              "main.cpp (8):error C2060: missing ')' after ';'\r\n");
}

TEST_F(MessageArgs, CandidateRecordsKeepTheirNotesAndLoseBit800)
{
    int a = add_record(name("f"), QV_VAR_int, QV_VAR_int, QV_VSTATE_extern, 2);
    int b = add_record(name("f"), QV_VAR_int, QV_VAR_int, QV_VSTATE_extern, 3);
    QV_compile_err(2668, edt, a, b, 0, 0, 4);
    // Reporting changes the candidates themselves: the extern bit both records were created with
    // is gone afterwards.
    EXPECT_EQ(head(a)->state & QV_VSTATE_extern, 0u);
    EXPECT_EQ(head(b)->state & QV_VSTATE_extern, 0u);
    // The notes follow the message after plain line feeds, and just the end of the whole report
    // has CR LF.
    EXPECT_EQ(errors(), "main.cpp (4):error C2668: 'f' : ambiguous call to overloaded function\n"
                        "        main.cpp (2) : see declaration of 'int f'\n"
                        "        main.cpp (3) : see declaration of 'int f'\r\n");
}

TEST_F(MessageArgs, Spellers)
{
    // Number 4 is expected as two percent characters, not one.
    static const struct { int number; const char *text; } ops[] = {
        { 0, "+" }, { 4, "%%" }, { 7, "|" }, { 8, "<<" }, { 9, ">>" }, { 12, "<=" }, { 14, "==" },
        { 15, "!=" }, { 16, "=" }, { 17, "return" }, { 18, ":" }, { 21, "||" }, { 6007, "type cast" },
        { 6003, ".alignment member." },
    };
    for (const auto &o : ops) {
        char area[64];
        spell_operator(o.number, area, (int)sizeof area);
        EXPECT_STREQ(area, o.text) << o.number;
    }

    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    char area[64];
    // The bool mark takes precedence over the unsigned char kind.
    attr.varStructpos = QV_VTYPE_bool;
    attr.varBaseType = QV_VAR_uchar;
    spell_kind_name(edt, QV_VAR_uchar, area, 64, 0, &attr);
    EXPECT_STREQ(area, "bool");
    // Clears the bool mark, which would otherwise carry over into the next spelling.
    memset(&attr, 0, sizeof attr);
    attr.varState = QV_VSTATE_signed | QV_VSTATE_long;
    // The return value is the text length: 6 + 1 + 8 + 1 + 4 = 20. The state words surround the
    // kind word, and with long present no "int" is written.
    EXPECT_EQ(spell_kind_name(edt, QV_VAR_uint, area, 64, 0, &attr), 20);
    EXPECT_STREQ(area, "signed unsigned long");
    // A typedef has no kind word. The area must be emptied as well, since it still holds the
    // previous text.
    EXPECT_EQ(spell_kind_name(edt, QV_VAR_typedef, area, 64, 0, nullptr), 0);
    EXPECT_STREQ(area, "");

    int rec = add_record(name("width"), QV_VAR_int, QV_VAR_int);
    EXPECT_STREQ(spell_subject(edt, QV_KEYW_BASE + 32, 0, 0, area, 64), "int");
    // The first argument decides where the subject comes from: a keyword spells itself, the name
    // mark takes the name id that follows, and a plain value such as 5 takes the record.
    EXPECT_STREQ(spell_subject(edt, QV_KEYW_hasName_noDef, name("zz"), 0, area, 64), "zz");
    EXPECT_STREQ(spell_subject(edt, 5, rec, 0, area, 64), "width");
    EXPECT_STREQ(spell_subject(edt, QV_KEYW_noName, 0, 6009, area, 64), "function");
}

TEST(TemplateFiller, TypedValues)
{
    MSG_VALUE v[3] = { { 1, 0, "ab" }, { 0, 255, nullptr }, { 0, -3, nullptr } };
    char out[64];
    // The fourth conversion has no value and is copied unchanged. The length is 18: "[ab  |" is 6,
    // "00ff|" 5, "-3%|" 4 and "%s]" 3.
    EXPECT_EQ(format_message_template(out, 64, "[%-4s|%04x|%d%%|%s]", v, 3), 18);
    EXPECT_STREQ(out, "[ab  |00ff|-3%|%s]");
    EXPECT_EQ(format_message_template(out, 6, "%s%s", v, 1), 4);
    EXPECT_STREQ(out, "ab%s");
    // Two characters and the terminator fill the 3 bytes exactly.
    EXPECT_EQ(format_message_template(out, 3, "%s", v, 1), 2);
    char kinds[4];
    // A doubled percent sign takes no value, %c counts as a number and the unsupported %f gives
    // '?'. The kinds fill all 4 bytes without a terminator, hence the memcmp.
    EXPECT_EQ(template_conversion_kinds("%s %d %% %c %f", kinds, 4), 4);
    EXPECT_EQ(memcmp(kinds, "sdd?", 4), 0);
    // More conversions than the buffer holds is an error, not a shortened list.
    EXPECT_EQ(template_conversion_kinds("%s%s", kinds, 1), -1);
}
