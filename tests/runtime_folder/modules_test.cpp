// The web and inline-assembler module loaders, the calls into the web
// object, and the message-box helper.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "qvapi.h"
#include "runtime/asm_module.h"
#include "runtime/install_folder.h"
#include "runtime/message_box.h"
#include "runtime/web_module.h"
#include "test_files.h"

namespace {

struct Box {
    std::string text, caption;
    UINT type;
};
std::vector<Box> boxes;

int record_box(const char *text, const char *caption, UINT type)
{
    boxes.push_back({text ? text : "", caption ? caption : "", type});
    return IDNO;
}

class ModuleLoaders : public testing::Test {
protected:
    TempFolder temp{"rtfolder"};
    void SetUp() override
    {
        boxes.clear();
        install_folder_set_for_tests(temp.path.c_str());
        qv_set_message_box_answerer(record_box);
    }
    void TearDown() override { qv_set_message_box_answerer(NULL); }
};

TEST_F(ModuleLoaders, MessageBoxGoesToTheAnswerer)
{
    EXPECT_EQ(qv_message_box(NULL, "text", "caption", MB_YESNO), IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "text");
    EXPECT_EQ(boxes[0].caption, "caption");
    EXPECT_EQ(boxes[0].type, (UINT)MB_YESNO);
}

// A missing web module gives no object, the host goes on, and "y.err"
// names the module. The folder has no "qvname.h" and no "qvdat.cpp" either:
// the header generator's "File Not Found!" box reaches QV_web while it loads,
// which shows it with the library's box instead of recursing.
TEST_F(ModuleLoaders, NoWebModuleGivesNull)
{
    EXPECT_EQ(QV_web(), nullptr);
    EXPECT_EQ(QV_web(), nullptr);
    int notFound = 0;
    for (const Box &b : boxes)
        if (b.caption == "File Not Found!" && b.text == "qvdat.cpp")
            notFound++;
    EXPECT_EQ(notFound, 1);
    EXPECT_NE(read_whole_file(temp.path + "y.err").find("qvweb.cpp : error : the module's source cannot be found\r\n"),
              std::string::npos);
    char *buf = (char *)&buf;
    EXPECT_EQ(qvweb_read_file(NULL, "http://host/x", &buf), 0);
    EXPECT_EQ(buf, nullptr);
    qvweb_free_mem(NULL, NULL);
    web_module_release();
}

TEST_F(ModuleLoaders, AssemblerFailureShowsOneBox)
{
    load_asm_module();
    load_asm_module();
    EXPECT_EQ(qvasm_object, nullptr);
    int shown = 0;
    for (const Box &b : boxes) {
        if (b.caption == "File has errors. See y.err") {
            shown++;
            EXPECT_EQ(b.text, "qvasm.cpp");
            EXPECT_TRUE(b.type & MB_ICONERROR);
        }
    }
    EXPECT_EQ(shown, 1);
    asm_module_release();
}

// A stand-in web object whose slots 122 and 123 record their calls; the
// library calls them stdcall with the object first.
struct FakeWeb {
    qvwebCLASS object;
    void *slots[127];
    std::string name;
    char *freed;
    char text[8];
};

int __stdcall fake_read(qvwebCLASS *web, const char *name, char **pbuf)
{
    FakeWeb *fake = (FakeWeb *)web;
    fake->name = name;
    strcpy(fake->text, "page");
    *pbuf = fake->text;
    return 4;
}

void __stdcall fake_free(qvwebCLASS *web, char *buf)
{
    ((FakeWeb *)web)->freed = buf;
}

TEST(WebObject, ReadAndFreeUseSlots122And123)
{
    FakeWeb fake = {};
    fake.object.vtable = fake.slots;
    fake.slots[QVWEB_SLOT_read_Webfile] = (void *)fake_read;
    fake.slots[QVWEB_SLOT_free_memWeb] = (void *)fake_free;
    char *buf = NULL;
    EXPECT_EQ(qvweb_read_file(&fake.object, "https://host/a.htm", &buf), 4);
    EXPECT_EQ(fake.name, "https://host/a.htm");
    ASSERT_EQ(buf, fake.text);
    qvweb_free_mem(&fake.object, buf);
    EXPECT_EQ(fake.freed, fake.text);
}

} // namespace
