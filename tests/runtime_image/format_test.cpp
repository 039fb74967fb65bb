// The image format: header layout, the locators, the body writer and the
// source-list records.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "image_fixture.h"
#include "qvapi.h"
#include "runtime/image_format.h"
#include "test_env.h"

namespace {

// Compares hand-built images with what the library's header record, locators, body writer,
// compressor and source-list functions read or produce. The layout made here is the common
// starting point, which tests copy and change: build_image turns it into a complete file, and
// image_body gives the body alone, to be matched with the output of qvexe_write_body. The
// source-list tests work on the ImageTest folder instead and collect their records in a growing
// QV_BUFFER, which the test itself frees.
ImageLayout small_program()
{
    ImageLayout layout;
    layout.code = {0x31, 0xC0, 0xC3};
    // A segment is an address and its bytes. The last one ends at 0x20 + 8 = 0x28, which becomes
    // the codelen checked below.
    layout.segs = {{0x10, {1, 2, 3, 4}}, {0x20, {5, 6, 7, 8, 9, 10, 11, 12}}};
    layout.relocs = {0x10, -2, 0x20};
    layout.inners = {-0x14};
    // The low bits of the load word are left zero; image_body puts in 6, the size of "m.cpp" with
    // its terminator, which gives 0x80000006.
    layout.loads = {{0x80000000, 0x30, {'m', '.', 'c', 'p', 'p', 0}}};
    layout.args[0] = 0x28;
    layout.exitpos = 2;
    return layout;
}

TEST(ImageFormat, HeaderRecordMatchesTheByteLayout)
{
    ImageLayout layout = small_program();
    layout.doswinpos = 2;
    layout.testflag = 1;
    layout.vmflag = 1;
    layout.stacksize = 3 << 20;
    Bytes image = build_image(layout);
    QVEXE head;
    // The fixture wrote its values at fixed offsets, so reading them through the record proves
    // that the fields lie where the file has them.
    memcpy(&head, image.data(), sizeof head);
    EXPECT_EQ(memcmp(head.name, "QV18\x1f" "Desiged\x1f" "by\x1f" "Halvorsemink\0\0\0", 32), 0);
    EXPECT_EQ(head.srcpos, 120);
    // One row for the code and two for the segments make 3 rows of 8 bytes, so funpos is 24.
    EXPECT_EQ(head.segnum, 3);
    EXPECT_EQ(head.funpos, 24);
    EXPECT_EQ(head.codelen, 0x28);
    EXPECT_EQ(head.addrnum, 3);
    EXPECT_EQ(head.innernum, 1);
    EXPECT_EQ(head.verpos, 2093);
    EXPECT_EQ(head.exitpos, 2);
    EXPECT_EQ(head.doswinpos, 2);
    EXPECT_EQ(head.testflag, 1);
    EXPECT_EQ(head.vmflag, 1);
    EXPECT_EQ(head.stacksize, 3 << 20);
    // The source list follows the stored body directly and its position counts from the body's
    // start, so it equals the stored length.
    EXPECT_EQ(head.headfilepos, head.srclen);
    EXPECT_EQ(head.length, (int)image.size());
    EXPECT_EQ(qvexe_version(&head), 18);
}

TEST(ImageFormat, CheckExeheadLocatesImages)
{
    Bytes bare = build_image(small_program());
    // The first two letters may differ without losing the image; the two digits after them are the
    // version.
    Bytes prefixChanged = bare;
    prefixChanged[0] = 'X';
    prefixChanged[1] = 'Y';
    Bytes versionZero = bare;
    versionZero[2] = '0';
    versionZero[3] = '0';
    // with_stub makes the stored length match the whole file, so a single extra byte breaks the
    // match: no offset is given, but the version is still reported.
    Bytes appended = with_stub(bare, QVW_EXE_LEN);
    appended.push_back(0);
    // Only 100 bytes follow the stub length, less than the 120-byte header a probe there would
    // need.
    Bytes shortExe(QVW_EXE_LEN + 100, 0);
    shortExe[0] = 'M';
    shortExe[1] = 'Z';
    memcpy(&shortExe[QVW_EXE_LEN], bare.data(), 100);
    Bytes otherVersion = bare;
    otherVersion[3] = '7';
    struct Case {
        const char *name;
        Bytes buf;
        int offset;
        int version;
    } cases[] = {
        {"bare image", bare, 0, 18},
        {"launcher stub", with_stub(bare, QVW_EXE_LEN), QVW_EXE_LEN, 18},
        {"64-bit launcher stub", with_stub(bare, QVD_EXE_LEN), QVD_EXE_LEN, 18},
        {"self-contained stub", with_stub(bare, QXW_EXE_LEN), QXW_EXE_LEN, 18},
        {"64-bit self-contained stub", with_stub(bare, QXD_EXE_LEN), QXD_EXE_LEN, 18},
        {"bytes appended", appended, -1, 18},
        {"prefix letters differ", prefixChanged, 0, 18},
        {"digits 00", versionZero, -1, 0},
        {"other version", otherVersion, 0, 17},
        {"executable too short for a probe", shortExe, -1, 0},
        {"shorter than a header", Bytes(bare.begin(), bare.begin() + 100), -1, 0},
    };
    for (auto &c : cases) {
        // No case expects -5, so a version left unwritten is noticed.
        int ver = -5;
        EXPECT_EQ(QV_check_exehead((const char *)c.buf.data(), (int)c.buf.size(), &ver), c.offset) << c.name;
        EXPECT_EQ(ver, c.version) << c.name;
        EXPECT_EQ(QV_check_exehead((const char *)c.buf.data(), (int)c.buf.size(), NULL), c.offset) << c.name;
    }
    int ver = -5;
    EXPECT_EQ(QV_check_exehead(NULL, 0, &ver), -1);
    EXPECT_EQ(ver, 0);
}

TEST(ImageFormat, QuickImageTest)
{
    Bytes bare = build_image(small_program());
    Bytes noList = bare;
    // This test wants a source-list position, even if the list holds nothing but its terminator.
    put32(noList, H_HEADFILEPOS, 0);
    Bytes noMagic = bare;
    // Byte 10 lies in the fixed text behind the version digits, where a difference is not
    // accepted, unlike in the first two letters.
    noMagic[10] = '?';
    EXPECT_EQ(check_image_buffer((const char *)bare.data(), (int)bare.size()), 0);
    Bytes exe = with_stub(bare, QVW_EXE_LEN);
    EXPECT_EQ(check_image_buffer((const char *)exe.data(), (int)exe.size()), 0);
    EXPECT_EQ(check_image_buffer((const char *)noList.data(), (int)noList.size()), QV_RUN_ERR);
    EXPECT_EQ(check_image_buffer((const char *)noMagic.data(), (int)noMagic.size()), QV_RUN_ERR);
    // 120 bytes are the header alone, without any body.
    EXPECT_EQ(check_image_buffer((const char *)bare.data(), 120), QV_RUN_ERR);
    EXPECT_EQ(check_image_buffer(NULL, 0), QV_RUN_ERR);
}

// The writer produces the same body as the hand-built fixture; DLL-import
// rows of the compiler's load list are not written.
TEST(ImageFormat, WriterLaysOutTheBody)
{
    ImageLayout layout = small_program();
    int segnum, ldpos, argpos;
    Bytes expected = image_body(layout, &segnum, &ldpos, &argpos);

    // Rows give address and length only; the bytes of both segments stand back to back in
    // segBytes, 4 + 8 = 12.
    QVEXE_SEGROW rows[2] = {{0x10, 4}, {0x20, 8}};
    Bytes segBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    char name[] = "m.cpp";
    QVEXE_LOADROW loads[2] = {{QV_CPPLD_c0000000, 0x2C, NULL}, {0x80000006, 0x30, name}};
    QVEXE_PARTS parts = {};
    parts.code = layout.code.data();
    parts.codeLen = (int)layout.code.size();
    parts.segs = (const BINPOS *)rows;
    parts.segNum = 2;
    parts.segBytes = segBytes.data();
    // Larger than the 0x28 the segments reach, which shows that the writer takes codelen from the
    // caller and does not compute it.
    parts.codelen = 0x40;
    parts.relocs = layout.relocs.data();
    parts.relocNum = (int)layout.relocs.size();
    parts.inners = layout.inners.data();
    parts.innerNum = (int)layout.inners.size();
    parts.loads = (const LDCPP_DATA *)loads;
    parts.loadNum = 2;
    parts.argPos[0] = 0x28;

    QVEXE head;
    qvexe_init_header(&head);
    QV_BUFFER out = {NULL, 0, 0};
    ASSERT_EQ(qvexe_write_body(&head, &parts, &out), (int)expected.size());
    EXPECT_EQ(Bytes(out.buf, out.buf + out.cnt), expected);
    EXPECT_EQ(head.segnum, segnum);
    EXPECT_EQ(head.funpos, segnum * 8);
    EXPECT_EQ(head.ldpos, ldpos);
    EXPECT_EQ(head.argpos, argpos);
    EXPECT_EQ(head.codelen, 0x40);
    EXPECT_EQ(head.srclen, (int)expected.size());
    EXPECT_EQ(head.compress, 0);
    EXPECT_EQ(head.srcpos, 120);
    EXPECT_EQ(head.verpos, 2093);
    EXPECT_EQ(qvexe_version(&head), 18);
    EXPECT_TRUE(qvexe_body_valid(&head, (const unsigned char *)out.buf, out.cnt));
    free(out.buf);

    // No static data and no modules: one segment row, argpos = ldpos + 4.
    parts.segNum = 0;
    parts.loadNum = 0;
    out = {NULL, 0, 0};
    qvexe_write_body(&head, &parts, &out);
    EXPECT_EQ(head.segnum, 1);
    EXPECT_EQ(head.funpos, 8);
    // Without modules only the zero word that ends the load list lies between the two positions.
    EXPECT_EQ(head.argpos, head.ldpos + 4);
    free(out.buf);
}

TEST(ImageFormat, BodyIsCompressedOnlyWhenSmaller)
{
    QVEXE head;
    qvexe_init_header(&head);
    QV_BUFFER out = {NULL, 0, 0};
    Bytes code(4000, 0x90);
    code.back() = 0xC3;
    QVEXE_PARTS parts = {};
    parts.code = code.data();
    parts.codeLen = (int)code.size();
    parts.codelen = (int)code.size();
    const char stubBytes[] = "stub";
    // Four foreign bytes go in front of the body, so the start offset given to the compressor
    // matters: they must stay in place and count in out.cnt.
    QV_growRealloc(&out.buf, 0, &out.len, 4, 1, 64);
    memcpy(out.buf, stubBytes, 4);
    out.cnt = 4;
    int plain = qvexe_write_body(&head, &parts, &out);
    // The plain body has to be copied now, because compression replaces it in the same buffer.
    Bytes original(out.buf + 4, out.buf + out.cnt);
    qvexe_compress_body(&head, &out, 4);
    EXPECT_EQ(head.compress, 1);
    EXPECT_LT(head.srclen, plain);
    EXPECT_EQ(out.cnt, 4 + head.srclen);
    char *unpacked = NULL;
    int n = QV_uncompress(&unpacked, out.buf + 4, head.srclen);
    ASSERT_EQ(n, plain);
    EXPECT_EQ(Bytes(unpacked, unpacked + n), original);
    free(unpacked);
    free(out.buf);

    // Three code bytes: gzip gives no saving, the body stays plain.
    out = {NULL, 0, 0};
    // The body is now 8 bytes of row, 3 of code, 4 of list end and 16 of arguments, 31 in all, too
    // few to make up for gzip's own header and trailer.
    parts.codeLen = parts.codelen = 3;
    plain = qvexe_write_body(&head, &parts, &out);
    qvexe_compress_body(&head, &out, 0);
    EXPECT_EQ(head.compress, 0);
    EXPECT_EQ(head.srclen, plain);
    EXPECT_EQ(out.cnt, plain);
    free(out.buf);
}

class ImageSourceList : public ImageTest {};

TEST_F(ImageSourceList, NamesAreShortenedAgainstTheInstallFolder)
{
    // Shortening compares against the folder written with forward slashes; the last case keeps its
    // backslashes and is therefore stored whole.
    std::string tidy = folder;
    for (char &c : tidy)
        if (c == '\\')
            c = '/';
    struct Case {
        std::string name, stored;
    } cases[] = {
        {tidy + "include/stdio.h", ":stdio.h"},
        {tidy + "include/sys/stat.h", ":sys/stat.h"},
        {tidy + "src/qvweb.cpp", "src/qvweb.cpp"},
        {tidy + "a.c", "a.c"},
        {tidy + "include/", "include/"},
        {tidy, tidy},
        {"C:/other/x.c", "C:/other/x.c"},
        {folder + "a.c", folder + "a.c"},
    };
    // Below include/ the whole prefix becomes a colon, elsewhere in the folder only the folder is
    // cut off. With nothing behind it, "include/" gets no colon, and the bare folder is not cut
    // down to an empty name.
    for (auto &c : cases) {
        char out[600];
        headlist_short_name(c.name.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.stored) << c.name;
    }
}

TEST_F(ImageSourceList, RecordsAndTheirWalk)
{
    QV_BUFFER list = {NULL, 0, 0};
    std::string tidy = folder;
    for (char &c : tidy)
        if (c == '\\')
            c = '/';
    ASSERT_GT(headlist_append_folder(&list, folder.c_str()), 0);
    // A record is a 16-byte head and the stored name with its terminator; the full path went in,
    // but only the 7 bytes of "main.c" are kept.
    ASSERT_EQ(headlist_append(&list, (tidy + "main.c").c_str(), 1, 0xAABBCCDD, 0x0102030405060708LL), 16 + 7);
    ASSERT_EQ(headlist_end(&list), 2);
    Bytes b(list.buf, list.buf + list.cnt);
    ASSERT_EQ(b.size(), 16 + folder.size() + 1 + 16 + 7 + 2);
    // Folder record: every head field zero but the length.
    EXPECT_EQ(b[0] | (b[1] << 8), (int)folder.size() + 1);
    for (int i = 2; i < 16; i++)
        EXPECT_EQ(b[i], 0) << i;
    // The second record starts behind the folder record's head, name and terminator.
    size_t r = 16 + folder.size() + 1;
    EXPECT_EQ(b[r], 7);
    EXPECT_EQ(b[r + 2], 1);
    EXPECT_EQ(b[r + 3], 0);
    EXPECT_EQ(get32(b, r + 4), 0xAABBCCDDu);
    // The 64-bit value is stored low half first.
    EXPECT_EQ(get32(b, r + 8), 0x05060708u);
    EXPECT_EQ(get32(b, r + 12), 0x01020304u);

    // headlist_next moves pos past the record it returns, so the same variable must be passed on
    // from call to call, starting at 0.
    int pos = 0;
    const char *name = headlist_next(list.buf, list.cnt, &pos);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), folder);
    name = headlist_next(list.buf, list.cnt, &pos);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), "main.c");
    EXPECT_EQ(headlist_next(list.buf, list.cnt, &pos), nullptr);
    // A record cut short is not read.
    pos = 0;
    // 20 bytes hold the first record's head but only four bytes of the folder name.
    EXPECT_EQ(headlist_next(list.buf, 20, &pos), nullptr);
    free(list.buf);
}

} // namespace
