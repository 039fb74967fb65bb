// Pictures through the library's entry points (the child host): a compiled
// program's QV_ImageLoad, QV_ImageCreate and QV_ImageFree reach the web
// module's drawing object; QVICON with picture files makes QV_cppCompile
// build an executable whose three icons are the pictures, drawn by the image
// module "src\qvdraw.cpp" and read back with the resource functions. A
// missing or unreadable picture and a missing or broken module give C1104 or
// C1106 and no executable.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include "install_copy.h"
#include "test_pictures.h"

namespace {

bool has(const std::string &out, const std::string &part)
{
    return out.find(part) != std::string::npos;
}

// Pairs an icon's side in pixels with whether one of its quarters must come out transparent.
struct IconWant {
    int n;
    bool hole;
};

// The group icon 1 of the executable and its three icons: sizes, a pixel in
// each quarter, the transparent quarter.
void expect_icons(const std::string &exe, const IconWant want[3])
{
    // Mapping the executable as a data file gives access to its resources without running its
    // code. The pointers LockResource returns below point into this mapping, so they are valid
    // only until FreeLibrary.
    HMODULE module = LoadLibraryExA(exe.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << exe;
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), (LPCSTR)RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const unsigned char *dir = (const unsigned char *)LockResource(LoadResource(module, group));
    ASSERT_NE(dir, nullptr);
    // The group directory stores its image count as a little-endian word in bytes 4 and 5. The
    // shift binds tighter than the or, so bytes 3 and 0 give 3.
    ASSERT_EQ(3, dir[4] | dir[5] << 8);
    for (int i = 0; i < 3; i++) {
        int n = want[i].n;
        SCOPED_TRACE(n);
        // Entries of 14 bytes follow a 6-byte directory header, so the third one (i = 2) starts at
        // byte 34. Byte 0 of an entry is the width, and bytes 12 and 13 hold the id of the RT_ICON
        // resource with the image itself, which is looked up next.
        const unsigned char *entry = dir + 6 + 14 * i;
        EXPECT_EQ(n, entry[0]);
        HRSRC icon = FindResourceA(module, MAKEINTRESOURCEA(entry[12] | entry[13] << 8), (LPCSTR)RT_ICON);
        ASSERT_NE(icon, nullptr);
        const unsigned char *data = (const unsigned char *)LockResource(LoadResource(module, icon));
        BITMAPINFOHEADER head;
        // The copy gives an aligned header to read, whatever the address of the resource data.
        memcpy(&head, data, sizeof head);
        EXPECT_EQ(head.biWidth, n);
        EXPECT_EQ(head.biBitCount, 32);
        // Pixels start right behind the 40-byte header because a 32-bit image has no colour table
        // in between. Each pixel is then one unsigned value.
        const unsigned *rows = (const unsigned *)(data + 40);
        expect_quarters(rows, n, n, want[i].hole, true, "icon");
    }
    // Windows itself must also accept the group and make a usable icon from it. Without LR_SHARED
    // the handle belongs to the caller, hence the DestroyIcon.
    HICON shown = (HICON)LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0);
    EXPECT_NE(shown, nullptr);
    if (shown)
        DestroyIcon(shown);
    FreeLibrary(module);
}

// Each call overwrites icons.c in the folder and returns the host's text. A failed compile is
// therefore not an error here: callers look for "host: wrote " or "host: diagnostics" in the
// result.
std::string build(const InstallCopy &folder, const std::string &source, const std::string &exe)
{
    folder.write("icons.c", source);
    return host_request(folder, "compile \"" + folder.file("icons.c") + "\" \"" + folder.file(exe) + "\"");
}

class PictureIcons : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so a missing
        // support file shows up as this one message.
        if (!dist_has_support_file())
            FAIL() << "the install folder " << QV_TEST_DIST_DIR << " has no qv.ah";
    }
};

TEST_F(PictureIcons, ThreePicturesBecomeTheIconsOfTheExecutable)
{
    InstallCopy folder("icons");
    folder.write("p48.jpg", quarters_jpeg48());
    // The folder has to exist before the picture is written into it. The quoted name in QVICON
    // then covers a path with a subfolder next to two plain names.
    CreateDirectoryA(folder.file("pics").c_str(), NULL);
    folder.write("pics\\p32.gif", quarters_gif(32, true));
    folder.write("p16.ico", quarters_ico(16));
    std::string out = build(folder, "#define QVICON p48.jpg \"pics\\p32.gif\" p16.ico \nvoid exit(int code);\nint main() { exit(7); return 0; }\n", "three.exe");
    ASSERT_TRUE(has(out, "host: wrote ")) << out;
    // Same order as the names in QVICON: 48, 32, 16. Only the JPEG is expected without a
    // transparent quarter, as that format carries no transparency.
    const IconWant three[3] = {{48, false}, {32, true}, {16, true}};
    expect_icons(folder.file("three.exe"), three);
    // Starting from 0 means that the 7 can only come from the program reaching its exit(7).
    DWORD code = 0;
    run_for_lines("\"" + folder.file("three.exe") + "\"", &code);
    EXPECT_EQ(code, 7u) << "the program runs as before";

    // One name serves all three sizes.
    out = build(folder, "#define QVICON \"pics\\p32.gif\"\nint main() { return 0; }\n", "one.exe");
    ASSERT_TRUE(has(out, "host: wrote ")) << out;
    // The 48 icon now expects the hole too, since it is drawn from the 32-pixel GIF instead of the
    // JPEG.
    const IconWant one[3] = {{48, true}, {32, true}, {16, true}};
    expect_icons(folder.file("one.exe"), one);
}

TEST_F(PictureIcons, FailuresAreDiagnosticsWithoutAnExecutable)
{
    InstallCopy folder("iconfail");
    folder.write("p16.ico", quarters_ico(16));
    folder.write("bad.gif", "GIF89a and nothing else");
    // The module field selects what stands in src\qvdraw.cpp: nullptr the installed text, an empty
    // string no file at all, anything else that text as the module. Of these failures only a
    // missing first picture is expected as C1104. Where a single name is given, it serves all
    // three sizes.
    struct Case { const char *what; const char *names; const char *module; const char *want; } cases[] = {
        {"first picture missing", "gone.jpg p16.ico", nullptr, "C1104"},
        {"second picture missing", "p16.ico gone.gif p16.ico", nullptr, "C1106"},
        {"unreadable picture", "p16.ico p16.ico bad.gif", nullptr, "C1106"},
        {"no image module", "p16.ico", "", "C1106"},
        {"image module with errors", "p16.ico", "int main() { return nothing; }\n", "C1106"},
        {"image module storing no object", "p16.ico", "int main(int argc, char **argv) { return 0; }\n", "C1106"},
    };
    // Read before the loop, because the cases delete or replace the file and later ones may need
    // the installed text back.
    std::string module = read_whole_file(folder.file("src\\qvdraw.cpp"));
    ASSERT_FALSE(module.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The null test must come first, as nullptr means the installed module and may not be
        // dereferenced.
        if (c.module && !*c.module)
            DeleteFileA(folder.file("src\\qvdraw.cpp").c_str());
        else
            folder.write("src\\qvdraw.cpp", c.module ? c.module : module);
        // Removes any output of an earlier case, so that the attribute check at the end speaks of
        // this build alone. A failing delete of a file that isn't there is harmless.
        DeleteFileA(folder.file("case.exe").c_str());
        std::string out = build(folder, std::string("#define QVICON ") + c.names + " \nint main() { return 0; }\n", "case.exe");
        ASSERT_TRUE(has(out, "host: diagnostics\n")) << out;
        // The assertion above guarantees that the marker is found; substr would throw on npos.
        // Cutting here keeps the host's earlier output from satisfying the search for the code.
        std::string diagnostics = out.substr(out.find("host: diagnostics"));
        EXPECT_TRUE(has(diagnostics, c.want)) << out;
        EXPECT_FALSE(has(out, "host: wrote ")) << out;
        EXPECT_EQ(GetFileAttributesA(folder.file("case.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(PictureIcons, ProgramsLoadAndMakeImagesThroughTheLibrary)
{
    InstallCopy folder("images");
    folder.write("pic.gif", quarters_gif(16, true));
    // The program passes the picture's bytes, not its path, to QV_ImageLoad. The variable empty is
    // reused for QV_ImageCreate after the failed load, and a, b and c are initialised in that
    // order, so c is the second free of the same image.
    folder.write("images.c",
                 "#include <stdio.h>\n"
                 "#include <stdlib.h>\n"
                 "typedef struct { void *dc; unsigned *pixels; int width, height; } IMAGE;\n"
                 "int main(int argc, char **argv)\n"
                 "{\n"
                 "    char *buf = 0;\n"
                 "    int n = QV_readfile(argv[1], &buf);\n"
                 "    IMAGE pic = {0}, empty = {0};\n"
                 "    int loaded = QV_ImageLoad(&pic, buf, n);\n"
                 "    printf(\"load %d %dx%d %08x %08x\\n\", loaded, pic.width, pic.height, pic.pixels[17], pic.pixels[255]);\n"
                 "    printf(\"not a picture %d\\n\", QV_ImageLoad(&empty, \"BM\", 2));\n"
                 "    int made = QV_ImageCreate(&empty, 3, 2);\n"
                 "    printf(\"create %d %dx%d %08x\\n\", made, empty.width, empty.height, empty.pixels[5]);\n"
                 "    int a = QV_ImageFree(&pic), b = QV_ImageFree(&empty), c = QV_ImageFree(&empty);\n"
                 "    printf(\"free %d %d %d\\n\", a, b, c);\n"
                 "    free(buf);\n"
                 "    return 0;\n"
                 "}\n");
    std::string out = host_request(folder, "run \"" + folder.file("images.c") + "\" \"" + folder.file("pic.gif") + "\"");
    // In a 16-wide image, index 17 is row 1, column 1 (16 + 1), inside an opaque quarter. Index
    // 255 is the last pixel, inside the transparent one.
    EXPECT_TRUE(has(out, "load 1 16x16 ffff0000 00000000\n")) << out;
    EXPECT_TRUE(has(out, "not a picture 0\n")) << out;
    // A 3x2 image has six pixels, so index 5 is the last, and a new image must read as zero there.
    EXPECT_TRUE(has(out, "create 1 3x2 00000000\n")) << out;
    // Both live images free with 1; freeing the already freed one again must return 0.
    EXPECT_TRUE(has(out, "free 1 1 0\n")) << out;

    // A test build (run as its own executable, so that the tracking twins
    // bind in the real library) tracks the images' pixels: the one left
    // unfreed is reported at its line, the freed one is not.
    folder.write("leak.c",
                 "#define QVTEST\n"
                 "typedef struct { void *dc; unsigned *pixels; int width, height; } IMAGE;\n"
                 "int main()\n"
                 "{\n"
                 "    IMAGE kept = {0}, freed = {0};\n"
                 "    QV_ImageCreate(&kept, 4, 4);\n"
                 "    QV_ImageCreate(&freed, 4, 4);\n"
                 "    QV_ImageFree(&freed);\n"
                 "    return 0;\n"
                 "}\n");
    out = host_request(folder, "compile \"" + folder.file("leak.c") + "\" \"" + folder.file("leak.exe") + "\"");
    ASSERT_TRUE(has(out, "host: wrote ")) << out;
    run_for_lines("\"" + folder.file("leak.exe") + "\"");
    // The report is complete only after the program has ended, so it is read after the run.
    std::string report = read_whole_file(folder.file("y.mem"));
    EXPECT_TRUE(has(report, "leak.c(6) : RunErr C5013")) << report << out;
    EXPECT_FALSE(has(report, "leak.c(7)")) << report;
}

}  // namespace
