// The compilation of the declarator tests, opened in an install folder of
// the test's own.
#include "decl_fixture.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "test_files.h"
#include "compiler/driver/driver.h"

// GoogleTest takes ownership of the environment. Registering it from a static initialiser puts it
// in place before any test runs.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

// The operator-function names are entered as the compile driver enters
// them when a source is compiled.
void DeclTest::SetUp()
{
    CompileTest::SetUp();
    // n counts from 1 because it is also the value stored with the name; both arrays are indexed
    // from 0, hence n - 1.
    for (int n = 1; n <= QV_OPERATOR_COUNT; n++) {
        int pos = name(operator_names[n - 1]);
        QV_hashSetMacro(edt->qv_hashptr, pos, n);
        edt->KEYW_buf_operator[n - 1] = pos;
    }
    edt->lineNo = 1;
}

void DeclTest::TearDown()
{
    free(pre);
    CompileTest::TearDown();
}

void DeclTest::precode(const std::string &text)
{
    source_ = text;
    // The line number is put back afterwards, so preprocessing does not shift the lines a test
    // counts. The buffer is reused and may move, so positions taken from an earlier text no longer
    // hold.
    int line = edt->lineNo;
    pre = (unsigned char *)precompile_text(edt, &source_, (char *)pre, &preCount, &preCapacity);
    edt->is_pre_compiling = 0;
    edt->lineNo = line;
}

bool DeclTest::reported(int errNo, int note) const
{
    std::string key = message_key(errNo);
    char tail[24];
    // Most texts end in "--%d"; a few ("redefinition  %d") in the number.
    snprintf(tail, sizeof tail, errNo == 2086 ? " %d" : "--%d", note);
    std::string e = errors();
    for (size_t at = e.find(key); at != std::string::npos; at = e.find(key, at + 1)) {
        size_t eol = e.find('\n', at);
        std::string line = e.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        size_t t = line.find(tail);
        // The character after the number must not be a digit, otherwise note 5 would also match a
        // line ending in "--55".
        if (t != std::string::npos && (t + strlen(tail) >= line.size() || !isdigit((unsigned char)line[t + strlen(tail)])))
            return true;
    }
    return false;
}

int DeclTest::name(const char *text)
{
    return QV_hashAddA(&edt->qv_hashptr, text, (int)strlen(text));
}

int DeclTest::record(const char *text, int kind, int value)
{
    int id = text ? name(text) : QV_KEYW_FORCENAME;
    int rec = QV_compile_create_variable(edt, id, edt->lineNo, 0, 0);
    QV_var_head(edt, rec)->type = (unsigned char)kind;
    QV_var_head(edt, rec)->baseType = (unsigned char)kind;
    QV_var_head(edt, rec)->value = value;
    QV_var_head(edt, rec)->size = kind == QV_VAR_char ? 1 : 4;
    return rec;
}

void DeclTest::open_layer()
{
    // Room is made before the write because growing may move the table; the address is taken from
    // qv_sTable only afterwards.
    if (edt->qv_stable_cnt + 4 > edt->qv_stable_len)
        QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, 4096, 1, 65536);
    *(int *)(edt->qv_sTable + edt->qv_stable_cnt) = QV_KEYW_LAY_SEP;
    edt->qv_stable_cnt += 4;
    edt->qv_layer++;
}

int DeclTest::find_char(int c, int from) const
{
    // Steps by whole tokens, so a payload byte that happens to equal c is not matched: the literal
    // 40 holds the byte of '('. For the same reason from must be the start of a token.
    for (int i = from; i < preCount;) {
        if (pre[i] == c)
            return i;
        i += precode_token_size(pre + i);
    }
    return -1;
}
