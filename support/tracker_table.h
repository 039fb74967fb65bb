// The table of tracked resources behind the QVC_* twins, its overrun list
// and the lock that guards both.
#pragma once
#include "support/tracker.h"

// Kinds of tracking rows; release kinds are 2000 + the kind they release
// (2004 for delete), resize of an unknown block is 1000.
enum {
    TRACK_MALLOC = 0,
    TRACK_CALLOC = 1,
    TRACK_REALLOC = 2,
    TRACK_FILE = 3,
    TRACK_NEW = 4,
    TRACK_PROGRAM = 5,
    TRACK_PAGE = 6,
    TRACK_IMAGE = 7,
    TRACK_BAD_RESIZE = 1000,
    TRACK_BAD_FREE = 2000,
    TRACK_BAD_FCLOSE = 2003,
    TRACK_BAD_DELETE = 2004,
    TRACK_BAD_CPPFREE = 2005,
    TRACK_BAD_HTMLFREE = 2006,
    TRACK_BAD_IMAGEFREE = 2007
};

enum {
    TRACK_GUARD_SIZE = 1024,
    TRACK_GUARD_BYTE = 0xCC,
    TRACK_FILE_LEN = 128,
    TRACK_TABLE_STEP = 1024
};

struct TRACK_ROW {
    int type;
    void *handle;               // NULL marks a free row
    char file[TRACK_FILE_LEN];  // caller's file, cut to 127 characters
    int line;                   // absolute value of the caller's line
    int size;                   // block size; -1 when there is no guard zone
    int overPos;                // overrun list only: offset of the damaged byte
};

// Lock of the table and the overrun list.
void tracker_lock(void);
void tracker_unlock(void);

// The functions below run with the lock held.

// Adds a row (into the first free row, else at the end); its index, or -1
// when the table cannot grow.
int add_tracker_row(void *handle, const char *file, int line, int type, int size);
// Overwrites row with the given fields.
void set_tracker_row(int row, void *handle, const char *file, int line, int type, int size);
// Checks the guard zone of handle, whose row is row; an overwritten guard
// adds a copy of the row to the overrun list.
void check_guard_zone(void *handle, int row);
// After a resize of oldHandle into newHandle: overwrites the row of the old
// block (newest first) or adds a row when none holds it.
void retrack_block(void *oldHandle, void *newHandle, int size, int type, const char *file, int line);
// Index of the newest row that holds a block (kinds 0 to 2) at handle, or -1.
int find_block_row(void *handle);
// Releases the row of handle for the release kind (2000-2007): 1 when found
// (guard checked, row freed; the caller releases the resource), 0 when not
// (a row of the release kind is added; the resource must not be released).
int untrack_resource(const char *file, int line, void *handle, int releaseKind);
// Fills the guard zone behind size bytes of block.
void fill_guard_zone(void *block, int size);

// Direct views of the lists, for the report and for tests.
TRACK_ROW *tracker_rows(int *count);
TRACK_ROW *tracker_overruns(int *count);
// Removes the free rows, keeping the order of the others; the new count.
int compact_tracker_rows(void);
// Frees both lists and sets their counts and capacities to 0.
void tracker_clear(void);
