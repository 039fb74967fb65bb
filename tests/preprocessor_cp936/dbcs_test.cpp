// Double-byte names and wide literals under code page 936.
#include "../preprocessor/pp_fixture.h"
#include <windows.h>

TEST_F(PpTest, DoubleByteNamesAndWideLiterals)
{
    ASSERT_EQ(GetACP(), 936u);
    // B0 A1 B0 A2 is one name of two double-byte characters; 0xA1 and 0xA2
    // are trail bytes, never read as characters of their own.
    std::string name = "\xB0\xA1\xB0\xA2";
    std::string out = run("#define " + name + "x 7\n" + name + "x " + name + " L\"\xB0\xA1\"");
    EXPECT_EQ(out, "\ni7 " + name + " L\"\\u554a\"");
    // A predefined name followed by a double-byte character is no
    // predefined name.
    out = run("__FILE__\xB0\xA1");
    EXPECT_EQ(out, "__FILE__\xB0\xA1");
    EXPECT_EQ(edt->lineErr, 0) << errors();
}
