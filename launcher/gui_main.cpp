// GUI flavour of the launcher stub: the process ends with 1 unless the
// program it runs ends it first.
#include "launcher/run_appended_image.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    run_appended_image(0, NULL, NULL, hInstance, hPrevInstance, lpCmdLine, nCmdShow);
    return 1;
}
