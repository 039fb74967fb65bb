// What the launchers and the self-contained stub share besides the library
// search: the error box, the name and the read of the program's own file.
#pragma once
#include <windows.h>

// An error box with caption "DU20.93" (standard error under the test switch).
void stub_show_box(const char *text);
// The whole file in a buffer from malloc and its size; NULL when it cannot be
// opened, measured or read, or when no buffer of its size can be had.
char *stub_read_file(const char *path, int *size);
// The program's own file name, ".exe" appended when a name of more than four
// characters lacks it; false when it does not fit in MAX_PATH.
bool stub_own_path(char own[MAX_PATH]);
