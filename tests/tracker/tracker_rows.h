// Reading the tracking table in tests.
#pragma once
#include <string.h>
#include "support/tracker_table.h"

// The newest row that holds handle with the given type (any type for -1).
inline const TRACK_ROW *find_row(const void *handle, int type = -1)
{
    int count = 0;
    TRACK_ROW *rows = tracker_rows(&count);
    for (int i = count - 1; i >= 0; i--)
        if (rows[i].handle == handle && (type < 0 || rows[i].type == type))
            return &rows[i];
    return nullptr;
}

// Live rows of the given type recorded for file.
inline int count_rows(const char *file, int type)
{
    int count = 0, found = 0;
    TRACK_ROW *rows = tracker_rows(&count);
    for (int i = 0; i < count; i++)
        if (rows[i].handle && rows[i].type == type && strcmp(rows[i].file, file) == 0)
            found++;
    return found;
}

// Overrun rows recorded for file.
inline int count_overruns(const char *file)
{
    int count = 0, found = 0;
    TRACK_ROW *rows = tracker_overruns(&count);
    for (int i = 0; i < count; i++)
        if (strcmp(rows[i].file, file) == 0)
            found++;
    return found;
}

inline const TRACK_ROW *last_overrun(const char *file)
{
    int count = 0;
    TRACK_ROW *rows = tracker_overruns(&count);
    for (int i = count - 1; i >= 0; i--)
        if (strcmp(rows[i].file, file) == 0)
            return &rows[i];
    return nullptr;
}
