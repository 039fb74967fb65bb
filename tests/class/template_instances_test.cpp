// Instantiation services called directly: a failure is never a record, and
// the nesting limit is reported inside a silent trial without leaving the
// trial loud.
#include "class_fixture.h"
#include "compiler/class/templates.h"

namespace {

class TemplateInstances : public ClassTest {
protected:
    int declare(const char *text, const char *name)
    {
        source(text);
        int at = next_keyword(0, QV_KEYWORD_template);
        int pos = at + 5, nameOut = 0, kindOut = 0, templ = 0;
        compile_template_declaration(edt, pre, &pos, preCount, &nameOut, 0, &kindOut, &templ, -1, 0);
        int varpos = id(name);
        int rec = QV_compile_get_variablename(edt, &varpos, 0);
        return cls_not_found(varpos) ? 0 : rec;
    }
    // One type argument: int.
    void int_argument(ARGDATA *arg)
    {
        memset(arg, 0, sizeof *arg);
        arg->atrv.varType = QV_VAR_typedef;
        arg->atrv.varBaseType = QV_VAR_int;
    }
};

} // namespace

// Neither a record that is no template nor an argument list that cannot be
// read gives anything a caller could take for a record.
TEST_F(TemplateInstances, FailureIsNoRecord)
{
    int tpl = declare("template<class T> struct S { T v; };\n", "S");
    ASSERT_GT(tpl, 0);
    int plain = record("plain", QV_VAR_int, QV_VAR_int);
    int value = 12345;
    ARGDATA arg;
    int_argument(&arg);
    EXPECT_EQ(instantiate_template(edt, NULL, (int *)&arg, 1, plain, &value, 0, 0), 0);
    EXPECT_EQ((unsigned int)value, QV_KEYW_hasName_noDef);
    value = 12345;
    EXPECT_EQ(instantiate_template(edt, NULL, (int *)&arg, QV_TMP_PARA_NUM + 1, tpl, &value, 0, 0), 0);
    EXPECT_EQ((unsigned int)value, QV_KEYW_hasName_noDef);
}

// At the nesting limit the instance becomes a forward struct and C1203 is
// written although diagnostics are silenced; the trial is silent again
// afterwards.
TEST_F(TemplateInstances, NestingLimitInsideSilentTrial)
{
    int tpl = declare("template<class T> struct S { T v; };\n", "S");
    ASSERT_GT(tpl, 0);
    ARGDATA arg;
    int_argument(&arg);
    int savedCnt = edt->templateCnt;
    edt->templateCnt = TEMP_NEST_MAX;
    edt->nowr_warn = 1;
    int value = 0;
    int rec = instantiate_template(edt, NULL, (int *)&arg, 1, tpl, &value, 0, 0);
    EXPECT_EQ(edt->nowr_warn, 1);
    edt->templateCnt = savedCnt;
    ASSERT_GT(rec, 0);
    EXPECT_EQ(QV_var_head(edt, rec)->type, QV_VAR_typedef);
    EXPECT_EQ(QV_VAR_FIELD(edt, rec, VAR_EDGEpos, unsigned char), 0);
    EXPECT_TRUE(GET_PARA_STATE(edt, rec) & QV_VSTATE_class_from_temp);
    EXPECT_EQ(count(1203), 1);
    QV_compile_err(2065, edt, QV_KEYW_hasName_noDef, id("later"), 1986, 0, QV_LINE_ERR);
    EXPECT_EQ(count(2065), 0);
    edt->nowr_warn = 0;
}
