// The launcher stub's one routine: both flavours (console main, GUI WinMain)
// hand their entry values to it.
#pragma once
#include <windows.h>

void run_appended_image(int argc, char **argv, char **envp, HINSTANCE hInstance, HINSTANCE hPrevInstance,
                        char *lpCmdLine, int nCmdShow);
