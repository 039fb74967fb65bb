// Compilation, translation and running of function bodies for the
// statement-compiler tests.
#include "stmt_fixture.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "backend/link_step.h"
#include "compiler/driver/preprocessor.h"
#include "test_files.h"

// Turns the source text of function bodies into machine code and runs it inside the test process.
// A test calls compile() for each function, then translate(), then call() with a row that
// compile() returned, since call() reads the block and the row positions that translate() fills
// in. The steps share the inherited edt, and TearDown releases the pre-code, the back end's output
// and the executable block.
static testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

void StmtTest::TearDown()
{
    exec_free(&block);
    block = { nullptr, 0 };
    free(out.buf);
    out = {};
    for (char *t : texts)
        free(t);
    texts.clear();
    CompileTest::TearDown();
}

unsigned char *StmtTest::precode(const std::string &text, int *n)
{
    std::string source = text;
    int count = 0, capacity = 0;
    edt->lineNo = 1;
    char *pre = precompile_text(edt, &source, NULL, &count, &capacity);
    texts.push_back(pre);
    *n = count;
    edt->lineNo = 1;
    return (unsigned char *)pre;
}

int StmtTest::function_record(const char *name, int returnKind)
{
    int id = find_or_add_name(edt, name, (int)strlen(name), 1);
    int rec = QV_compile_create_variable(edt, id, 1, 0, 0);
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->type = (unsigned char)returnKind;
    h->baseType = (unsigned char)returnKind;
    h->size = returnKind == QV_VAR_int64 ? 8 : returnKind == QV_VAR_void ? 0 : 4;
    h->state |= QV_VSTATE_function;
    return rec;
}

int StmtTest::compile(const std::string &body, const std::string &params, int returnKind,
                      const char *name)
{
    int n = 0;
    unsigned char *pre = precode(body, &n);
    int rec = function_record(name, returnKind);
    int savedLayer = edt->qv_layer;
    edt->qv_layer = 1;
    int first = edt->qv_stable_cnt;
    int offset = 0;
    size_t i = 0;
    while (i < params.size()) {
        while (i < params.size() && params[i] == ' ')
            i++;
        size_t j = i;
        while (j < params.size() && params[j] != ' ')
            j++;
        if (j > i) {
            std::string p = params.substr(i, j - i);
            int wide = 0;
            size_t colon = p.find(':');
            // A colon alone makes the parameter 8 bytes wide; what follows it is not read.
            if (colon != std::string::npos) {
                wide = 1;
                p = p.substr(0, colon);
            }
            int id = find_or_add_name(edt, p.c_str(), (int)p.size(), 1);
            int r = QV_compile_create_variable(edt, id, 1, 0, 0);
            VAR_HEAD *h = QV_var_head(edt, r);
            h->type = h->baseType = (unsigned char)(wide ? QV_VAR_int64 : QV_VAR_int);
            h->size = wide ? 8 : 4;
            h->state |= QV_VSTATE_valued;
            // Offsets run without gaps: "a b:8 c" gives 0, 4 and 12, and the total of 16 goes to
            // the compiler.
            h->value = (int)(QV_ISVAR_ARG | (unsigned int)offset);
            offset += h->size;
        }
        i = j;
    }
    int paramLen = edt->qv_stable_cnt - first;
    // The count goes back to where it stood, while first and paramLen still tell the compiler
    // where the parameter records lie; creating another variable before that call could overwrite
    // them.
    edt->qv_stable_cnt = first;
    edt->qv_layer = savedLayer;
    int pos = 0;
    int before = edt->funcpos_cnt;
    compile_function_definition(edt, pre, &pos, n, first, paramLen, offset, rec, NULL);
    return edt->funcpos_cnt > before ? edt->funcpos_cnt - 1 : -1;
}

bool StmtTest::translate()
{
    if (edt->funcpos_cnt <= 0)
        return false;
    /* row 0 is the link step's entry routine: a bare return stands in */
    QV_BUFFER *code = &edt->qv_CodeFunc;
    int at = code->cnt;
    emit_op_int(edt, code, QV_CODE_substk, 0);
    emit_op(edt, code, QV_CODE_ret0);
    TOASM_FUNC_STRUCT *r0 = edt->funcpos_ptr;
    memset(r0, 0, sizeof *r0);
    r0->function_pos = at;
    r0->function_len = code->cnt - at;
    // Diagnostics from the compile step are already counted in lineErr, so only growth during
    // translation means a back-end error.
    int before = edt->lineErr;
    int ok = toasm_all(edt, &out, NULL, NULL);
    if (!ok || edt->lineErr != before)
        return false;
    block = exec_copy(out.buf, out.cnt);
    // Static, because call() runs the relocated code after this function has returned.
    static unsigned char data[64];
    exec_relocate(&block, edt, data);
    return true;
}

uint32_t StmtTest::call(int row, const std::vector<uint32_t> &args)
{
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    c.args = args.data();
    c.argCount = (int)args.size();
    // A long long parameter takes two words of args, low half first. Only EAX comes back, so the
    // upper half of a 64-bit result is not returned.
    thunk_call(block.base + edt->funcasm_ptr[row].function_pos, &c);
    EXPECT_TRUE(c.savedOk);
    EXPECT_EQ(0, c.x87Depth);
    return c.outEax;
}
