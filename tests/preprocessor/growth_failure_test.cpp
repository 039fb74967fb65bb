// After a failed growth (C1111) writers stop instead of writing into the
// buffer that did not grow.
#include "pp_fixture.h"
#include <stdlib.h>
#include <string.h>

// A buffer whose recorded capacity cannot grow any further: any growth
// fails, and a writer that ignored that would write far beyond the block.
static void make_full(char **buf, int *cnt, int *len)
{
    *buf = (char *)malloc(16);
    *cnt = 0x7FFFFFF0;
    *len = 0x7FFFFFF0;
}

TEST_F(PpTest, OutputWritersStopAtFailedGrowth)
{
    open();
    PP_OUTPUT out = {};
    make_full(&out.buf, &out.cnt, &out.len);
    PP_SESSION ses;
    pp_session_init(&ses);
    unsigned char cond[PP_COND_STACK] = {1, 1};
    std::string text = "a b c \"str\" 1 2 3 #define Q 1\n";
    int pos = 0, last = PP_NO_STRING;
    preprocess_text(edt, &ses, (const unsigned char *)text.data(), &pos, (int)text.size(), &out, &last,
                    NULL, cond);
    pp_session_release(&ses);
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.cnt, 0x7FFFFFF0);
    EXPECT_EQ(count(1111), 1);
    free(out.buf);
}

TEST_F(PpTest, PoolAndTableWritersStopAtFailedGrowth)
{
    open();
    char *saved = (char *)edt->preStr_ptr;
    // One entry whose length reaches the recorded end: the search ends at once.
    edt->preStr_ptr = (unsigned char *)calloc(1, 16);
    *(int *)edt->preStr_ptr = 0x7FFFFFE0;
    edt->preStr_pos = edt->preStr_len = 0x7FFFFFEC;
    EXPECT_LT(add_prestr(edt, NULL, "text", 4, -1), 0);
    EXPECT_EQ(edt->preStr_pos, 0x7FFFFFEC);
    EXPECT_NE(errors().find("out of memory.  --476"), std::string::npos) << errors();
    free(edt->preStr_ptr);
    edt->preStr_ptr = (unsigned char *)saved;
    edt->preStr_pos = edt->preStr_len = 0;

    unsigned char *table = edt->qv_sTable;
    int cnt = edt->qv_stable_cnt, len = edt->qv_stable_len;
    make_full((char **)&edt->qv_sTable, &edt->qv_stable_cnt, &edt->qv_stable_len);
    EXPECT_EQ(QV_compile_create_variable(edt, 1, 1, 0, 0), 0);
    EXPECT_NE(errors().find("out of memory.  --882"), std::string::npos);
    free(edt->qv_sTable);
    edt->qv_sTable = table;
    edt->qv_stable_cnt = cnt;
    edt->qv_stable_len = len;

    char *macros = (char *)edt->qv_Defineptr;
    int mcnt = edt->qv_Define_cnt, mlen = edt->qv_Define_len;
    make_full((char **)&edt->qv_Defineptr, &edt->qv_Define_cnt, &edt->qv_Define_len);
    const char body[] = "M 1";
    define_macro(edt, NULL, (const unsigned char *)body, 3, 1);
    EXPECT_NE(errors().find("out of memory.  --1339"), std::string::npos);
    EXPECT_EQ(QV_hashGetMacro(edt->qv_hashptr, QV_hashFindA(edt->qv_hashptr, "M", 1)), 0);
    free(edt->qv_Defineptr);
    edt->qv_Defineptr = (unsigned char *)macros;
    edt->qv_Define_cnt = mcnt;
    edt->qv_Define_len = mlen;
}
