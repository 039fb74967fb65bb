// The tracking table of the QVC_* twins: rows of live resources and of bad
// releases, the list of overwritten guard zones, and the library's one lock.
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "support/tracker_table.h"

// Keeps tracked resources in a growable array and decides whether a release matches one of them.
// Adding takes a free slot or appends; releasing searches from the end, checks the guard bytes
// behind the block and frees the slot by clearing its handle. A damaged guard copies the row into
// a second array, so the finding outlives the row. The array functions do not take the lock
// themselves: the caller holds it, also while using a returned pointer, because growing can move
// either array.
static CRITICAL_SECTION table_lock;
// 0: no lock, 1: being created, 2: ready.
static volatile LONG lock_state;

static TRACK_ROW *rows;
static int row_count;
static int row_capacity;
// Every row below this index is in use.
static int first_free_hint;

static TRACK_ROW *overruns;
static int overrun_count;
static int overrun_capacity;

void init_tracker_lock(void)
{
    if (lock_state == 2)
        return;
    // Only the thread that moves the state from 0 to 1 creates the critical section. The others
    // wait for 2, so none enters a section that is still being set up.
    if (InterlockedCompareExchange(&lock_state, 1, 0) == 0) {
        InitializeCriticalSection(&table_lock);
        InterlockedExchange(&lock_state, 2);
        return;
    }
    while (lock_state != 2)
        Sleep(0);
}

void delete_tracker_lock(void)
{
    if (InterlockedCompareExchange(&lock_state, 1, 2) == 2) {
        DeleteCriticalSection(&table_lock);
        InterlockedExchange(&lock_state, 0);
    }
}

void tracker_lock(void)
{
    // Code that runs before start-up (static constructors) still gets a lock.
    if (lock_state != 2)
        init_tracker_lock();
    EnterCriticalSection(&table_lock);
}

void tracker_unlock(void)
{
    LeaveCriticalSection(&table_lock);
}

static void fill_row(TRACK_ROW *row, void *handle, const char *file, int line, int type, int size)
{
    row->type = type;
    row->handle = handle;
    if (!file)
        file = "nofile";
    size_t len = strlen(file);
    // A 200-character name keeps its first 127 characters, which leaves index 127 for the
    // terminator.
    if (len > TRACK_FILE_LEN - 1)
        len = TRACK_FILE_LEN - 1;
    memcpy(row->file, file, len);
    row->file[len] = 0;
    // The magnitude of INT_MIN does not fit; it stays as it is.
    row->line = line < 0 && line != (-2147483647 - 1) ? -line : line;
    row->size = size;
    row->overPos = 0;
}

int add_tracker_row(void *handle, const char *file, int line, int type, int size)
{
    int row = -1;
    for (int i = first_free_hint; i < row_count; i++) {
        if (!rows[i].handle) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        // The table grows only when no slot was free and the array is full. The result goes to a
        // separate pointer, so a failed realloc leaves the old rows usable.
        if (row_count == row_capacity) {
            int capacity = row_capacity + TRACK_TABLE_STEP;
            TRACK_ROW *grown = (TRACK_ROW *)realloc(rows, (size_t)capacity * sizeof(TRACK_ROW));
            if (!grown)
                return -1;
            rows = grown;
            row_capacity = capacity;
        }
        row = row_count++;
    }
    fill_row(&rows[row], handle, file, line, type, size);
    first_free_hint = row + 1;
    return row;
}

// Marks row as free.
static void free_row(int row)
{
    rows[row].handle = NULL;
    // The hint only moves down here: with a hint of 10, freeing row 3 sets it to 3, while freeing
    // row 12 leaves it alone.
    if (row < first_free_hint)
        first_free_hint = row;
}

void set_tracker_row(int row, void *handle, const char *file, int line, int type, int size)
{
    if (row < 0 || row >= row_count)
        return;
    fill_row(&rows[row], handle, file, line, type, size);
    if (!handle)
        free_row(row);
}

// For size 100 this writes offsets 100 to 1123, so the block must have been allocated with
// TRACK_GUARD_SIZE extra bytes.
void fill_guard_zone(void *block, int size)
{
    if (block && size >= 0)
        memset((char *)block + size, TRACK_GUARD_BYTE, TRACK_GUARD_SIZE);
}

static void add_overrun(const TRACK_ROW *row, int overPos)
{
    if (overrun_count == overrun_capacity) {
        int capacity = overrun_capacity + 1;
        TRACK_ROW *grown = (TRACK_ROW *)realloc(overruns, (size_t)capacity * sizeof(TRACK_ROW));
        if (!grown)
            return;
        overruns = grown;
        overrun_capacity = capacity;
    }
    // The row is copied by value, so reusing its slot later does not change the finding.
    overruns[overrun_count] = *row;
    overruns[overrun_count].overPos = overPos;
    overrun_count++;
}

void check_guard_zone(void *handle, int row)
{
    if (!handle || row < 0 || row >= row_count)
        return;
    int size = rows[row].size;
    if (size < 0)
        return;
    const unsigned char *guard = (const unsigned char *)handle + size;
    // Scanning from the far end reports the last damaged byte, once per check: a block of 100
    // bytes with offsets 100 to 103 overwritten is listed with 103.
    for (int i = TRACK_GUARD_SIZE - 1; i >= 0; i--) {
        if (guard[i] != TRACK_GUARD_BYTE) {
            add_overrun(&rows[row], size + i);
            return;
        }
    }
}

static bool is_block_type(int type)
{
    return type == TRACK_MALLOC || type == TRACK_CALLOC || type == TRACK_REALLOC;
}

int find_block_row(void *handle)
{
    if (!handle)
        return -1;
    for (int i = row_count - 1; i >= 0; i--) {
        if (rows[i].handle == handle && is_block_type(rows[i].type))
            return i;
    }
    return -1;
}

void retrack_block(void *oldHandle, void *newHandle, int size, int type, const char *file, int line)
{
    int row = find_block_row(oldHandle);
    if (row >= 0)
        set_tracker_row(row, newHandle, file, line, type, size);
    else
        add_tracker_row(newHandle, file, line, type, size);
}

// True when a row of the given type is released by releaseKind.
static bool releases_type(int releaseKind, int type)
{
    // The plain free kind accepts all three block kinds; the others map to one kind by
    // subtraction, as 2004 - 2000 gives TRACK_NEW.
    if (releaseKind == TRACK_BAD_FREE)
        return is_block_type(type);
    return type == releaseKind - 2000;
}

int untrack_resource(const char *file, int line, void *handle, int releaseKind)
{
    for (int i = row_count - 1; i >= 0; i--) {
        if (rows[i].handle == handle && releases_type(releaseKind, rows[i].type)) {
            // The check comes before the row is freed, so the copy in the overrun list still holds
            // the handle.
            check_guard_zone(handle, i);
            free_row(i);
            return 1;
        }
    }
    add_tracker_row(handle, file, line, releaseKind, -1);
    return 0;
}

TRACK_ROW *tracker_rows(int *count)
{
    *count = row_count;
    return rows;
}

TRACK_ROW *tracker_overruns(int *count)
{
    *count = overrun_count;
    return overruns;
}

// Closes the gaps in place: A, free, B becomes A, B. The write index never passes the read index,
// so no unread row is overwritten. Row indices obtained earlier are stale afterwards.
int compact_tracker_rows(void)
{
    int kept = 0;
    for (int i = 0; i < row_count; i++) {
        if (rows[i].handle)
            rows[kept++] = rows[i];
    }
    row_count = kept;
    first_free_hint = kept;
    return kept;
}

void tracker_clear(void)
{
    free(rows);
    rows = NULL;
    row_count = row_capacity = 0;
    first_free_hint = 0;
    free(overruns);
    overruns = NULL;
    overrun_count = overrun_capacity = 0;
}
