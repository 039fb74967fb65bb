// The shipped message file against the kinds table of the reporter: every
// number has its line, and every template takes exactly the kinds of values
// its number receives, in order.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <map>
#include <string>
#include "qvapi.h"
#include "compiler/driver/diagnostics.h"
#include "runtime/install_folder.h"

namespace {

// Holds the shipped message file to the table of value kinds. The file is read whole and split
// into a map from number to template, checking the line format on the way. The first test then
// compares the map with the table in both directions, and the second reads single messages through
// the lookup itself. An unreadable file comes back as an empty string, which the first test
// rejects before parsing.
std::string read_message_file()
{
    char *buf = nullptr;
    int n = QV_readfile(QV_TEST_SOURCE_DIR "data\\qv.cmp", &buf);
    std::string text(buf ? buf : "", n > 0 ? (size_t)n : 0);
    free(buf);
    return text;
}

// number -> template text of every "Cdddd: " line.
std::map<int, std::string> message_lines(const std::string &file)
{
    std::map<int, std::string> lines;
    size_t at = 0;
    while (at < file.size()) {
        size_t end = file.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "line without CR LF at " << at;
        // The expectation above does not stop the loop. Without this break, npos + 2 would wrap to
        // 1 and the scan would start over endlessly.
        if (end == std::string::npos)
            break;
        std::string line = file.substr(at, end - at);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        // Lines starting with "C_" are switched off and stay out of the map.
        if (line.compare(0, 2, "C_") != 0) {
            EXPECT_TRUE(line.size() > 7 && line[0] == 'C' && line[5] == ':' && line[6] == ' ') << line;
            // In "C2143: syntax error" the digits take positions 1 to 4 and the template starts at
            // 7.
            int number = atoi(line.substr(1, 4).c_str());
            // Asked before the assignment, which would overwrite the earlier line and hide the
            // duplicate.
            EXPECT_EQ(lines.count(number), 0u) << "twice: " << number;
            lines[number] = line.substr(7);
        }
        at = end + 2;
    }
    return lines;
}

} // namespace

TEST(MessageFile, EveryReportedNumberHasAMatchingLine)
{
    std::string file = read_message_file();
    ASSERT_FALSE(file.empty());
    std::map<int, std::string> lines = message_lines(file);
    int rows = 0, errNo;
    const char *kinds;
    // The row count is raised in the loop header, so the row skipped by continue is counted too.
    for (int i = 0; message_kinds_row(i, &errNo, &kinds); i++, rows++) {
        if (errNo == 4799) {
            // The MMX warning is disabled: its line is written "C_4799:".
            EXPECT_EQ(lines.count(4799), 0u);
            EXPECT_NE(file.find("\r\nC_4799: "), std::string::npos);
            continue;
        }
        ASSERT_EQ(lines.count(errNo), 1u) << "no line for C" << errNo;
        const std::string &tmpl = lines[errNo];
        char conv[16];
        int n = template_conversion_kinds(tmpl.c_str(), conv, (int)sizeof conv);
        ASSERT_GE(n, 0) << errNo;
        // A template may leave trailing values unused, but those it reads must match the kinds
        // from the first one on. This check also keeps the loop below inside the kinds string.
        ASSERT_LE(n, (int)strlen(kinds)) << "C" << errNo << " reads more values than it gets: " << tmpl;
        for (int k = 0; k < n; k++)
            EXPECT_EQ(conv[k], kinds[k]) << "C" << errNo << " value " << k + 1 << ": " << tmpl;
    }
    // Catches a table that ends too early, which would otherwise pass with few rows compared.
    EXPECT_GE(rows, 370);
    // No line for a number the reporter does not know.
    for (const auto &l : lines)
        EXPECT_NE(message_value_kinds(l.first), nullptr) << "stray line C" << l.first;
    // The lookup finds every number at its own line head.
    for (const auto &l : lines) {
        char head[8];
        snprintf(head, sizeof head, "C%04d:", l.first);
        // The first hit in the whole file has to be the line head. C4081 repeats "C4081:" inside
        // its own text, which does no harm because the head comes first.
        size_t first = file.find(head);
        EXPECT_TRUE(first == 0 || (first >= 2 && file.compare(first - 2, 2, "\r\n") == 0)) << head;
    }
}

TEST(MessageFile, QuotedTextsAndLookup)
{
    // The lookup reads from the install folder, so it is pointed at the shipped data first.
    install_folder_set_for_tests(QV_TEST_SOURCE_DIR "data\\");
    // Numbers below 6000 come back with their "Cdddd: " head, while those from 6000 on are bare
    // texts. The unlisted 1234 and the switched-off 4799 both give an empty string.
    static const struct { int errNo; const char *text; } cases[] = {
        { 2143, "C2143: syntax error : missing '%s' before '%s'     --%d" },
        { 2632, "C2632: '%s' followed by '%s' is illegal   --%d" },
        { 3530, "C3530: '%s' cannot combined with any identifier" },
        { 1111, "C1111: out of memory.  --%d" },
        { 4081, "C4081: warning C4081: expected '%s'; found 'newline'" },
        { 5004, "C5004: file opened by 'fopen or _wfopen'  has not been closed (use fclose)" },
        { 6000, "%s (%d) : see declaration of '%s'" },
        { 6001, "%s (%d) : while compiling template instance '%s'" },
        { 6002, "%s (%d) : while get template arguments '%s'" },
        { 6004, "bad suffix %s on number" },
        { 6008, "constant" },
        { 1234, "" },
        { 4799, "" },
    };
    for (const auto &c : cases) {
        char text[512];
        QV_GetMsgLine(c.errNo, text, (int)sizeof text);
        EXPECT_STREQ(text, c.text) << c.errNo;
    }
}
