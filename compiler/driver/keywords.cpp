// Keyword and directive tables with their lookups, and the entry of the
// keywords into a compilation's name table.
#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/driver.h"

struct KEYWORD_ROW {
    const char *name;
    int len;
};

#define KW(s) { s, (int)sizeof(s) - 1 }

// Sorted by name in byte order; row r has the id QV_KEYW_BASE + r.
static const KEYWORD_ROW keyword_table[QV_KEYWORD_COUNT] = {
    KW("_assume"), KW("alignof"), KW("asm"), KW("auto"), KW("bool"), KW("break"), KW("case"),
    KW("cdecl"), KW("char"), KW("class"), KW("const"), KW("const_cast"), KW("continue"),
    KW("declspec"), KW("decltype"), KW("default"), KW("delete"), KW("do"), KW("double"),
    KW("dynamic_cast"), KW("else"), KW("enum"), KW("explicit"), KW("extern"), KW("false"),
    KW("fastcall"), KW("float"), KW("for"), KW("friend"), KW("goto"), KW("if"), KW("inline"),
    KW("int"), KW("int64"), KW("long"), KW("mutable"), KW("namespace"), KW("new"),
    KW("nullptr"), KW("operator"), KW("private"), KW("protected"), KW("public"),
    KW("register"), KW("reinterpret_cast"), KW("return"), KW("short"), KW("signed"),
    KW("sizeof"), KW("static"), KW("static_assert"), KW("static_cast"), KW("stdcall"),
    KW("struct"), KW("switch"), KW("template"), KW("throw"), KW("true"), KW("typedef"),
    KW("typeid"), KW("typename"), KW("union"), KW("unsigned"), KW("using"), KW("virtual"),
    KW("void"), KW("volatile"), KW("wchar_t"), KW("while"),
};

static const KEYWORD_ROW directive_table[QV_DIRECTIVE_COUNT + 1] = {
    KW("define"), KW("elif"), KW("else"), KW("endif"), KW("error"), KW("if"), KW("ifdef"),
    KW("ifndef"), KW("include"), KW("line"), KW("org"), KW("pragma"), KW("undef"),
    { NULL, 0 },
};

// Byte comparison in which a proper prefix sorts first.
static int compare_name(const char *a, int alen, const char *b, int blen)
{
    int n = alen < blen ? alen : blen;
    int c = memcmp(a, b, (size_t)n);
    if (c != 0)
        return c;
    return alen - blen;
}

static int table_search(const KEYWORD_ROW *table, int count, const char *text, int len)
{
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare_name(text, len, table[mid].name, table[mid].len);
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

extern "C" int __stdcall QV_cpp_keyword(const char *text, int len)
{
    if (!text || len <= 0)
        return 0;
    int row = table_search(keyword_table, QV_KEYWORD_COUNT, text, len);
    return row < 0 ? 0 : QV_KEYW_BASE + row;
}

// The text is compared by its length; the byte behind it is left alone, so
// read-only texts may be passed as well.
extern "C" int __stdcall QV_pre_keyword(char *text, int len)
{
    if (!text || len <= 0)
        return -1;
    return table_search(directive_table, QV_DIRECTIVE_COUNT, text, len);
}

const char *keyword_name(int row, int *len)
{
    if (row < 0 || row >= QV_KEYWORD_COUNT)
        return NULL;
    if (len)
        *len = keyword_table[row].len;
    return keyword_table[row].name;
}

void enter_keywords(QVPP *edt)
{
    for (int row = 0; row < QV_KEYWORD_COUNT; row++) {
        int pos = QV_hashAddA(&edt->qv_hashptr, keyword_table[row].name, keyword_table[row].len);
        if (pos)
            QV_hashSetKey(edt->qv_hashptr, pos, QV_KEYW_BASE + row);
    }
}
