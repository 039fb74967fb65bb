// Casts: the abstract pointer declarator matcher, names that are not types,
// and (T)x over the type-id reader (skipped in a tree without it).
#include <string.h>
#include "conv_fixture.h"

// Keeps the token bytes in t. Tests empty t before building another list, and call finish before
// length, which leaves out the four closing zero bytes but counts the `;`.
class Casts : public ConvContext {
protected:
    std::vector<unsigned char> t;
    // hashPos is the id that name() returned; it is stored as four raw bytes behind the head byte.
    void name_token(int hashPos)
    {
        t.push_back(QV_HEAD_BYTE_VARIABLE);
        unsigned char b[4];
        memcpy(b, &hashPos, 4);
        t.insert(t.end(), b, b + 4);
    }
    void chars(const char *s) { t.insert(t.end(), s, s + strlen(s)); }
    void finish() { t.insert(t.end(), { ';', 0, 0, 0, 0 }); }
    int length() const { return (int)t.size() - 4; }
};

TEST_F(Casts, PointerDeclaratorGroups)
{
    int stdcallId = name("stdcall", QV_KEYWORD_stdcall);
    int constId = name("const", QV_KEYWORD_const);
    int x = name("x");
    // An item is a plain token byte, or a name's id negated to tell it from one: -constId becomes
    // a five-byte name token. This works for ids above zero only.
    struct Row { std::vector<int> items; bool match; } rows[] = {
        { { '(', '*', ')' }, true },
        { { '(', -stdcallId, '*', ')' }, true },
        { { '(', '*', -constId, '*', ')' }, true },
        { { '(', '&', ')' }, true },
        { { '(', '&', '&', ')' }, true },
        { { '(', QV_HEAD_OA, '*', QV_HEAD_OA, ')' }, true },
        { { '(', -x, ')' }, false },
        { { '(', '*', -x, ')' }, false },
        { { '(', ')' }, false },
        { { '(', '*' }, false },
    };
    for (const Row &r : rows) {
        t.clear();
        for (int item : r.items) {
            if (item < 0)
                name_token(-item);
            else
                t.push_back((unsigned char)item);
        }
        // The "(" added here stands right behind the group, so a match must return its index and
        // hand it out in next. For '(', '*', ')' that index is 3; a row that does not match must
        // return 0.
        int after = (int)t.size();
        chars("(");
        finish();
        edt->lineNo = 10;
        unsigned char next = 0;
        int result = match_pointer_declarator_group(edt, t.data(), 0, length(), &next);
        EXPECT_EQ(result, r.match ? after : 0);
        if (r.match) {
            EXPECT_EQ(next, '(');
        }
        // The matcher only looks ahead, so the line number must be unchanged whether it matched or
        // not.
        EXPECT_EQ(edt->lineNo, 10);
    }
}

TEST_F(Casts, AVariableInParenthesesIsNoCast)
{
    int x = name("x");
    add_record(x, QV_VAR_int, QV_VAR_int, 0, 4);
    // The text starts behind the opening parenthesis, as compile_parenthesized_cast expects it:
    // `x)+1;`.
    name_token(x);
    chars(")+1");
    finish();
    int p = 0, frame = 0;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    edt->lineNo = 4;
    // 0 means no cast. Position, code and line number must then be as before, so that the same
    // tokens can be read again as an ordinary expression.
    EXPECT_EQ(compile_parenthesized_cast(edt, &code, t.data(), &p, length(), &frame, &a), 0);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(code.cnt, 0);
    EXPECT_EQ(edt->lineNo, 4);
}

TEST_F(Casts, ACastConvertsOneOperand)
{
    int intId = name("int", QV_KEYWORD_int);
    {
        // Skipped unless the statement compiler reads type-ids.
        std::vector<unsigned char> probe;
        t.clear();
        name_token(intId);
        chars(")");
        finish();
        int p = 0, found = 0;
        QV_VAR_ATTR type;
        // Tries the type-id reader on `int)` first; when it finds no type, the test is skipped
        // instead of failing.
        parse_type_id(edt, &code, t.data(), &p, length(), &found, &type);
        if (!found || !expressions_compile())
            GTEST_SKIP() << "needs the statement compiler's type-ids and the operand compiler";
    }
    t.clear();
    name_token(intId);
    chars(")");
    t.push_back(QV_HEAD_BYTE_DOUBLE);
    double d = 3.7;
    unsigned char b[8];
    memcpy(b, &d, 8);
    t.insert(t.end(), b, b + 8);
    finish();
    int p = 0, frame = 0;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    // Drops whatever the probes may have put into code, since bytes() is compared as a whole
    // below.
    code.cnt = 0;
    // The cast is worked out at compile time: 3.7 is cut to 3, the result is still a constant, and
    // the code holds just the push of the converted value.
    EXPECT_EQ(compile_parenthesized_cast(edt, &code, t.data(), &p, length(), &frame, &a), QV_EXPIS_const);
    EXPECT_EQ(a.varType, QV_VAR_int);
    EXPECT_EQ(a.vInt, 3);
    EXPECT_EQ(bytes(), ipush(3));
    EXPECT_EQ(p, length() - 1); // at the `;` behind
}
