// QV_test: the "y.mem" report, its once-per-run mark and the start of the
// environment. The mark lives in the shared section, so these run serially.
// No test starts a process: the starter is captured, and the install
// folders hold no "qv.exe".
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "test_files.h"
#include "qvapi.h"
#include "runtime/install_folder.h"
#include "support/memory_report.h"
#include "support/system_hooks.h"
#include "support/tracker_table.h"

namespace {

// Drives the tracked allocation calls with deliberate mistakes, then calls QV_test and compares
// the report file, the captured start of the viewer and the state word. The fixture gives each
// test a new folder, an empty tracker table and a cleared state word, because a word left at 2 by
// an earlier report would suppress the next one. Tests that report twice must clear that word
// themselves between the two calls. The last test stands apart and checks only how the declaration
// note is formatted.
struct Start {
    std::string app, cmdLine;
};
std::vector<Start> starts;

int capture_start(const char *app, const char *cmdLine)
{
    // The strings are copied into the record, so the checks can read them after QV_test has
    // returned.
    starts.push_back({app, cmdLine});
    return 1;
}

struct MemoryReport : testing::Test {
    TempFolder *folder = nullptr;
    std::string report;

    void SetUp() override { use_folder(""); }
    // Can be called again inside a test to change folders: it drops the previous folder, points
    // report at the new one and forgets earlier starts.
    void use_folder(const char *tag)
    {
        delete folder;
        folder = new TempFolder("supb", tag);
        init_tracker_lock();
        ASSERT_TRUE(CopyFileA(QV_TEST_SOURCE_DIR "data\\qv.cmp", (folder->path + "qv.cmp").c_str(), FALSE));
        install_folder_set_for_tests(folder->path.c_str());
        report = folder->path + "y.mem";
        starts.clear();
        set_report_viewer_starter(capture_start);
        // Start from an empty table and a fresh program run.
        tracker_lock();
        tracker_clear();
        tracker_unlock();
        QV_system(QVSYS_qvexe_state, 0, 1);
    }
    void TearDown() override
    {
        set_report_viewer_starter(nullptr);
        QV_system(QVSYS_qvexe_state, 0, 1);
        delete folder;
    }
};

TEST_F(MemoryReport, ReportLinesAndCommandLine)
{
    char *over = (char *)QVC_malloc("t.cpp", 10, 10);
    // The block has 10 bytes, indexes 0 to 9, so this writes the first byte past its end. The
    // report shows it as overPos=10 memLen=10.
    over[10] = 'x';
    QVC_free("t.cpp", 11, over);
    QVC_malloc("t.cpp", 20, 4);
    QVC_malloc("t.cpp", 20, 8);  // same site: one line
    char unknown[4];
    // A stack address that the tracker never handed out, which gives C5003 without a declaration
    // note.
    QVC_free("t.cpp", 30, unknown);
    void *block = QVC_malloc("t.cpp", 40, 4);
    QVC_free("t.cpp", -41, block);  // delete of a malloc block
    void *object = QVC_malloc("t.cpp", -50, 4);
    QVC_free("t.cpp", 51, object);  // free of a new block

    QV_test();

    // The seven errors are the sites 20, 30, 40, 41, 50 and 51 plus the overrun. The two indented
    // declaration notes are not counted, and the overrun comes last although its line number is
    // the lowest.
    std::string expected =
        "Memory or Resource allocate Errors:\n"
        "\n"
        "t.cpp(20) : RunErr C5000: memory pointer created by 'malloc, ...' has not been freed (use free)\n"
        "t.cpp(30) : RunErr C5003: try to free an invalidated memory pointer.\n"
        "t.cpp(40) : RunErr C5000: memory pointer created by 'malloc, ...' has not been freed (use free)\n"
        "t.cpp(41) : RunErr C5008: try to delete an invalidated object.\n"
        "\t\tt.cpp (40) : see declaration of 'malloc'\n"
        "t.cpp(50) : RunErr C5007: object created by 'new' has not been deleted. (use delete or delete[])\n"
        "t.cpp(51) : RunErr C5003: try to free an invalidated memory pointer.\n"
        "\t\tt.cpp (50) : see declaration of 'new'\n"
        "t.cpp(10) overPos=10 memLen=10 : RunErr alocated memory has been written overflow.\n"
        "\n7 errors\nsee errors in file - \"" +
        report + "\"";
    EXPECT_EQ(read_whole_file(report), expected);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].app, folder->path + "qv.exe");
    EXPECT_EQ(starts[0].cmdLine, "\"" + folder->path + "qv.exe\" kestrelmoor $$$$$$");
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 2);
    // Both start at -1, so a 0 below shows that the tracker really wrote the count.
    int rows = -1, overruns = -1;
    tracker_rows(&rows);
    tracker_overruns(&overruns);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(overruns, 0);
}

TEST_F(MemoryReport, EveryKindHasItsMessage)
{
    TempFolder dir("supb", "files");
    FILE *fp = QVC_fopen("k.cpp", 1, (dir.path + "f").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    void *c = QVC_calloc("k.cpp", 2, 1, 1);
    void *r = nullptr;
    // With a null pointer in r this is a first allocation, and the leak is reported under
    // realloc's own code, C5002.
    QVC_realloc("k.cpp", 3, &r, 1);
    char stray[4];
    void *slot = stray;
    // slot points at a stack array, so the old pointer is unknown to the tracker (C5006). The call
    // still returns a new block, which is released at the end.
    void *fresh = QVC_realloc("k.cpp", 4, &slot, 1);
    QVC_fclose("k.cpp", 5, (FILE *)stray);
    QV_test();
    std::string text = read_whole_file(report);
    for (const char *line : {"k.cpp(1) : RunErr C5004: ", "k.cpp(2) : RunErr C5001: ", "k.cpp(3) : RunErr C5002: ",
                             "k.cpp(4) : RunErr C5006: ", "k.cpp(5) : RunErr C5005: "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // QV_test has emptied the table, so the plain library calls release what is left. The file is
    // closed before dir goes out of scope.
    fclose(fp);
    free(c);
    free(r);
    free(fresh);
}

TEST_F(MemoryReport, OnlyOneReportPerProgramRun)
{
    QVC_malloc("once.cpp", 1, 4);
    QV_test();
    ASSERT_TRUE(file_exists(report));
    // With the first report gone, a file found after the second QV_test could only come from that
    // call.
    ASSERT_TRUE(DeleteFileA(report.c_str()));
    QVC_malloc("once.cpp", 2, 4);
    QV_test();
    EXPECT_FALSE(file_exists(report));
    EXPECT_EQ(starts.size(), 1u);
    // The table was emptied even so.
    int rows = -1;
    tracker_rows(&rows);
    EXPECT_EQ(rows, 0);

    // The next program run clears the mark and reports again.
    QV_system(QVSYS_qvexe_state, 0, 1);
    QVC_malloc("once.cpp", 3, 4);
    QV_test();
    EXPECT_NE(read_whole_file(report).find("once.cpp(3) : RunErr C5000"), std::string::npos);
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(MemoryReport, ManyLeaksOfTwoSitesGiveTwoLines)
{
    // Even i allocates at the first site and odd i at the second, 25,000 blocks each. Rows are
    // merged by file and line, so the total reads 2 errors, not 50000.
    for (int i = 0; i < 50000; i++)
        QVC_malloc(i % 2 ? "many_b.cpp" : "many_a.cpp", 5, 1);
    QV_test();
    std::string text = read_whole_file(report);
    EXPECT_EQ(text.substr(0, text.find("\n\n2 errors")),
              "Memory or Resource allocate Errors:\n\n"
              "many_a.cpp(5) : RunErr C5000: memory pointer created by 'malloc, ...' has not been freed (use free)\n"
              "many_b.cpp(5) : RunErr C5000: memory pointer created by 'malloc, ...' has not been freed (use free)");
    EXPECT_NE(text.find("\n\n2 errors\n"), std::string::npos);
}

TEST_F(MemoryReport, NothingToReportWritesNothing)
{
    void *p = QVC_malloc("clean.cpp", 1, 4);
    QVC_free("clean.cpp", 2, p);
    QV_test();
    EXPECT_FALSE(file_exists(report));
    EXPECT_TRUE(starts.empty());
    // A run without errors leaves the mark unset, so a later report in the same run is still
    // possible.
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 0);
}

TEST_F(MemoryReport, FolderWithBlanksIsQuoted)
{
    use_folder(" with blanks");
    QVC_malloc("b.cpp", 1, 4);
    QV_test();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdLine, "\"" + folder->path + "qv.exe\" kestrelmoor $$$$$$");
    // The real starter names the program by its full path; with no "qv.exe"
    // in the folder nothing starts.
    set_report_viewer_starter(nullptr);
    // The first QV_test left the word at 2, which would keep the second from reporting.
    QV_system(QVSYS_qvexe_state, 0, 1);
    QVC_malloc("b.cpp", 2, 4);
    QV_test();
    EXPECT_TRUE(file_exists(report));
    // The mark is set once the report is written, even when no viewer could be started.
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 2);
}

TEST_F(MemoryReport, MissingFolderWritesNothing)
{
    // The subfolder is never created, so the report file cannot be opened there. The mark then
    // stays 0 and no viewer is started.
    install_folder_set_for_tests((folder->path + "gone\\").c_str());
    QVC_malloc("gone.cpp", 1, 4);
    QV_test();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 0);
}

TEST(DeclarationNote, OnlyTheExpectedConversionsAreFilled)
{
    // Only the first %s, %d and %s are filled, in that order. In the second case %n and %x are
    // copied as they stand, and the %s and %d left over after the three fills stay as text; %%
    // becomes a single percent sign.
    struct Case {
        const char *fmt, *expected;
    } cases[] = {
        {"%s (%d) : see declaration of '%s'", "a.cpp (12) : see declaration of 'new'"},
        {"%n%x %s %d %s %s %d", "%n%x a.cpp 12 new %s %d"},
        {"100%% %s", "100% a.cpp"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char buf[128];
        format_declaration_note(buf, sizeof buf, c.fmt, "a.cpp", 12, "new");
        EXPECT_STREQ(buf, c.expected) << c.fmt;
    }
    // Six bytes hold five characters and the terminator, so "abcdefgh" is cut to "abcde" and the
    // "!" is lost.
    char small[6];
    format_declaration_note(small, sizeof small, "%s!", "abcdefgh", 1, "x");
    EXPECT_STREQ(small, "abcde");
}

}  // namespace
