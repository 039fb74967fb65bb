// Library start-up and shut-down.
#include "runtime/lifecycle.h"

static HINSTANCE library_module;

void runtime_attach(HINSTANCE module)
{
    library_module = module;
}

void runtime_detach(void)
{
}

HINSTANCE runtime_module(void)
{
    return library_module ? library_module : GetModuleHandleA(NULL);
}
