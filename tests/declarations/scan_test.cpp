// Token walks of the declaration path over hand-written pre-code: the
// constant-initialiser scan, the recovery skip, list item counts and the
// size of a file named by a bracketed reference.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "compiler/decl/decl_private.h"
#include "test_files.h"

namespace {

// Pre-code of punctuation and int literals: a digit run becomes one
// QV_HEAD_BYTE_INT token, blanks become layout, '\n' a line break.
std::string precode(const char *text)
{
    std::string out;
    for (const char *p = text; *p;) {
        if (*p >= '0' && *p <= '9') {
            int v = 0;
            while (*p >= '0' && *p <= '9')
                v = v * 10 + (*p++ - '0');
            out += (char)QV_HEAD_BYTE_INT;
            out.append((const char *)&v, 4);
        } else if (*p == ' ') {
            out += (char)QV_HEAD_SPACE;
            p++;
        } else if (*p == '\n') {
            out += (char)QV_HEAD_OA;
            p++;
        } else {
            out += *p++;
        }
    }
    out.append(4, '\0');
    return out;
}

struct Context {
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    ~Context()
    {
        free(edt->auto_file);
        free(edt);
    }
};

}  // namespace

TEST(ConstantScan, CountsTheElementsOfConstantLists)
{
    struct Row {
        const char *text;
        int constant;
        int count;
    } rows[] = {
        { "5;", 1, 0 },
        { "(2 + 3) * 4;", 1, 0 },
        { "{1, 2, 3};", 1, 3 },
        { "{{1, 2}, {3}};", 1, 2 },
        { "{1, 2,};", 1, 2 },
        { "(1)(2);", 0, 0 },
        { "1[2];", 0, 0 },
        { "{1, 2}", 0, 2 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        Context c;
        std::string t = precode(r.text);
        int count = -7;
        int n = (int)t.size() - 4;
        EXPECT_EQ(is_constant_initializer(c.edt, (unsigned char *)&t[0], 0, n, &count, 0, 0, 0), r.constant);
        EXPECT_EQ(count, r.count);
    }
    // With the list flag an element after `,` that is no brace group makes
    // the count unknown.
    Context c;
    std::string t = precode("{{1}, 2};");
    int count = 0;
    is_constant_initializer(c.edt, (unsigned char *)&t[0], 0, (int)t.size() - 4, &count, 1, 0, 0);
    EXPECT_EQ(count, -1);
}

TEST(TokenWalks, RecoveryAndListsStayInsideTheText)
{
    Context c;
    std::string t = precode("a(b;c); d");
    unsigned char *b = (unsigned char *)&t[0];
    int n = (int)t.size() - 4;
    int p = decl_skip_to_statement_end(c.edt, b, 0, n);
    EXPECT_EQ(b[p - 1], ';');
    EXPECT_EQ(p, 7);
    // A `}` of an enclosing group stops the skip without being consumed.
    std::string u = precode("x = 1 }");
    int q = decl_skip_to_statement_end(c.edt, (unsigned char *)&u[0], 0, (int)u.size() - 4);
    EXPECT_EQ(u[q], '}');
    // A function body ends the skip; a braced initialiser does not.
    std::string f = precode("f(1) { 2; } 3;");
    q = decl_skip_to_statement_end(c.edt, (unsigned char *)&f[0], 0, (int)f.size() - 4);
    EXPECT_EQ((size_t)q, f.find('}') + 1);
    std::string g = precode("= { 1 } , 2; 3;");
    q = decl_skip_to_statement_end(c.edt, (unsigned char *)&g[0], 0, (int)g.size() - 4);
    EXPECT_EQ((size_t)q, g.find(';') + 1);
    // Item counts of a braced list, and lines counted only by a skip.
    std::string v = precode("{1, {2,\n 3}, 4}");
    EXPECT_EQ(decl_count_list_items(c.edt, (unsigned char *)&v[0], 0, (int)v.size() - 4), 3);
    EXPECT_EQ(c.edt->lineNo, 0);
    EXPECT_EQ(decl_skip_balanced_group(c.edt, (unsigned char *)&v[0], 0, (int)v.size() - 4),
              (int)v.size() - 4);
    EXPECT_EQ(c.edt->lineNo, 1);
    // Unbalanced text ends at the end of the range.
    std::string w = precode("{{{1,");
    EXPECT_EQ(decl_skip_balanced_group(c.edt, (unsigned char *)&w[0], 0, (int)w.size() - 4),
              (int)w.size() - 4);
}

TEST(NamedFile, SizeOfABracketedFileName)
{
    TempFolder dir("decl");
    write_whole_file(dir.file("data.bin"), std::string("12345", 5));
    write_whole_file(dir.file("empty.bin"), std::string());
    std::string main = dir.file("main.c");
    Context c;
    c.edt->cpp_name = main.c_str();
    struct Row {
        const char *ref;
        int keyword;
        int size;
    } rows[] = {
        { "<data.bin>", QV_KEYWORD_sizeof, 5 },
        { "<empty.bin>", QV_KEYWORD_sizeof, 0 },
        { "<missing.bin>", QV_KEYWORD_sizeof, -1 },
        { "<data.bin>", 0, 5 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.ref);
        std::string t = precode(r.ref);
        int pos = 0;
        EXPECT_EQ(get_named_file_size(c.edt, (unsigned char *)&t[0], &pos, (int)t.size() - 4, r.keyword),
                  r.size);
        EXPECT_EQ(pos, (int)strlen(r.ref));
    }
    // The array form keeps the resolved name for the initialiser.
    ASSERT_NE(c.edt->auto_file, nullptr);
    EXPECT_EQ(QV_readfile(c.edt->auto_file, NULL), 5);
    EXPECT_NE(strstr(c.edt->auto_file, "data.bin"), nullptr);
}
