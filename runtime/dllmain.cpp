// Entry point of qvapi.dll: start-up and shut-down of the library.
#include <windows.h>
#include "runtime/lifecycle.h"

BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        runtime_attach(hinst);
    else if (reason == DLL_PROCESS_DETACH)
        runtime_detach(reserved != NULL);
    return TRUE;
}
