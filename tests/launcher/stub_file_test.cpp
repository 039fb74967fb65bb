// The built launcher stubs as files: exactly the stub length, the subsystem
// of their flavour, and icon resources that Windows finds and that are the
// bytes of the icon area the exe maker copies and rewrites (48, 32 and 16
// pixels, 32-bit, in that order, filling the area).
#include <gtest/gtest.h>
#include <string.h>
#include "runtime/image_format.h"
#include "stub_fixture.h"

namespace {

class StubFile : public testing::TestWithParam<Flavour> {};

TEST_P(StubFile, HasTheStubLengthAndItsIconsInTheIconArea)
{
    std::string path = stub_path(GetParam());
    std::string bytes = read_whole_file(path);
    ASSERT_EQ((size_t)QVW_EXE_LEN, bytes.size()) << path;
    // Subsystem of the optional header: 2 GUI, 3 console.
    unsigned pe;
    unsigned short subsystem;
    memcpy(&pe, bytes.data() + 0x3C, 4);
    memcpy(&subsystem, bytes.data() + pe + 24 + 68, 2);
    EXPECT_EQ(GetParam() == GUI ? IMAGE_SUBSYSTEM_WINDOWS_GUI : IMAGE_SUBSYSTEM_WINDOWS_CUI, subsystem);

    HMODULE module = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << path;
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), (LPCSTR)RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const unsigned char *dir = (const unsigned char *)LockResource(LoadResource(module, group));
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(3, dir[4] | dir[5] << 8) << "icons in the group";

    const int widths[3] = { 48, 32, 16 };
    size_t at = QVW_ICON_POS;
    for (int i = 0; i < 3; i++) {
        const unsigned char *entry = dir + 6 + 14 * i;
        int id = entry[12] | entry[13] << 8;
        EXPECT_EQ(widths[i], entry[0]);
        EXPECT_EQ(32, entry[6]) << "bits per pixel";
        HRSRC icon = FindResourceA(module, MAKEINTRESOURCEA(id), (LPCSTR)RT_ICON);
        ASSERT_NE(icon, nullptr) << id;
        DWORD len = SizeofResource(module, icon);
        const char *data = (const char *)LockResource(LoadResource(module, icon));
        ASSERT_NE(data, nullptr);
        ASSERT_LE(at + len, bytes.size());
        EXPECT_EQ(0, memcmp(data, bytes.data() + at, len)) << "icon " << id << " lies at " << at;
        int biWidth;
        memcpy(&biWidth, data + 4, 4);
        EXPECT_EQ(widths[i], biWidth);
        at += len;
    }
    EXPECT_EQ((size_t)QVW_ICON_POS + QV_ICON_AREA_LEN, at) << "the icons fill the icon area";
    // What the system makes of them: a 32-pixel icon from the group.
    HICON shown = (HICON)LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0);
    EXPECT_NE(shown, nullptr);
    if (shown)
        DestroyIcon(shown);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Flavours, StubFile, testing::Values(CONSOLE, GUI),
                         [](const testing::TestParamInfo<Flavour> &info) {
                             return std::string(info.param == GUI ? "Gui" : "Console");
                         });

}  // namespace
