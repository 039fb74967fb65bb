// Trace line texts and the shared counters; what the default drawer puts on
// the desktop is checked on a virtual display (tests/scripts/trace_lines_desktop.sh).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "qvapi.h"
#include "support/trace_lines.h"

namespace {

// Checks trace lines in two ways: build() formats one line directly with a chosen counter, while
// the last test installs capture() as the drawer and calls the exported functions. Captured lines
// collect in drawn in call order, and counter_of() reads the number at their end. Lines have a
// fixed length, filled up with spaces.
std::string build(const char *text, TRACE_VALUES v, int counter)
{
    char work[TRACE_WORK_SIZE];
    build_trace_line(work, text, &v, counter);
    return std::string(work, TRACE_LINE_LEN);
}

std::string padded(const std::string &s)
{
    // s must not be longer than TRACE_LINE_LEN, or the unsigned difference wraps to a huge count.
    return s + std::string(TRACE_LINE_LEN - s.size(), ' ');
}

TEST(TraceLines, TextLayout)
{
    EXPECT_EQ(build(nullptr, {1, -2, 3, 4, 255, 0, 0}, 0),
              padded("null    1   -2   3   4   ff --------------- 0"));
    EXPECT_EQ(build("x", {INT64_MIN, 0, -1, INT64_MAX, -1, 0, 0}, 7),
              padded("x    -9223372036854775808   0   -1   9223372036854775807   ffffffffffffffff --------------- 7"));
    // Line 1 shows dd as a double.
    EXPECT_EQ(build("t", {1, 2, 3, 0, 16, 2.5, 1}, 3),
              padded("t    1   2   3   2.500000   10 --------------- 3"));
}

TEST(TraceLines, LongTextsAreCutTo512Characters)
{
    std::string text(600, 'a');
    std::string line = build(text.c_str(), {1, 2, 3, 4, 5, 0, 0}, 0);
    EXPECT_EQ(line, std::string(510, 'a') + "  ");
    std::string fits(480, 'b');
    line = build(fits.c_str(), {1, 2, 3, 4, 5, 0, 0}, 0);
    // 480 characters leave room for 32 more, so the tail stops after ten of its dashes and the
    // counter is lost.
    EXPECT_EQ(line, fits + std::string("    1   2   3   4   5 --------------- 0").substr(0, 32));
    // The largest double does not overrun the line either.
    line = build("d", {0, 0, 0, 0, 0, 1.7e308, 1}, 0);
    EXPECT_EQ(line.size(), (size_t)TRACE_LINE_LEN);
    // 1.7e308 has 309 digits before the point, so only the first is compared.
    EXPECT_EQ(line.substr(0, 18), "d    0   0   0   1");
}

struct Drawn {
    int y;
    std::string line;
};
std::vector<Drawn> drawn;

void capture(int y, const char *line, int len)
{
    drawn.push_back({y, std::string(line, len)});
}

// The counter at the end of a drawn line.
int counter_of(const std::string &line)
{
    size_t end = line.find_last_not_of(' ');
    size_t start = line.find_last_of(' ', end);
    // For "--- 12  " end is 5 and start is 3, so the two characters after start are taken.
    return atoi(line.substr(start + 1, end - start).c_str());
}

TEST(TraceLines, SiblingsShareTheirCounter)
{
    drawn.clear();
    set_trace_line_drawer(capture);
    ppoo0(nullptr, 1, -2, 3, 4, 255);
    wppoo0(L"wide", 1, 2, 3, 4, 5);
    ppoo1("one", 1, 2, 3, 0.5, 6);
    wppoo1(nullptr, 1, 2, 3, 0.5, 7);
    // Removed before the first ASSERT, which could leave the test early with capture() still
    // installed.
    set_trace_line_drawer(nullptr);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].y, 0);
    EXPECT_EQ(drawn[0].line.substr(0, 28), "null    1   -2   3   4   ff ");
    EXPECT_EQ(drawn[1].y, 0);
    EXPECT_EQ(drawn[1].line.substr(0, 25), "wide    1   2   3   4   5");
    // Only the step between siblings is checked, so the test does not depend on the counter's
    // starting value.
    EXPECT_EQ(counter_of(drawn[1].line), counter_of(drawn[0].line) + 1);
    EXPECT_EQ(drawn[2].y, 16);
    EXPECT_EQ(drawn[2].line.substr(0, 30), "one    1   2   3   0.500000   ");
    EXPECT_EQ(drawn[3].y, 16);
    EXPECT_EQ(drawn[3].line.substr(0, 4), "null");
    EXPECT_EQ(counter_of(drawn[3].line), counter_of(drawn[2].line) + 1);
    for (const Drawn &d : drawn)
        EXPECT_EQ(d.line.size(), (size_t)TRACE_LINE_LEN);
}

}  // namespace
