// The memory report "y.mem" of the tracked allocations (QV_test).
#pragma once

// Starts the integrated environment for a written report: app is the full
// path of "qv.exe", cmdLine its whole command line. Returns non-zero when a
// process was started.
typedef int (*report_viewer_starter)(const char *app, const char *cmdLine);

// Replaces the starter (tests capture the command line); NULL restores the
// default, which starts the process.
void set_report_viewer_starter(report_viewer_starter starter);

// Writes the C6000 note: the message text fmt with its conversions filled in
// order with file (%s), line (%d) and kind (%s); any other conversion is
// copied as it stands, so a message file cannot make it read other data.
void format_declaration_note(char *desbuf, int deslen, const char *fmt, const char *file, int line,
                             const char *kind);
