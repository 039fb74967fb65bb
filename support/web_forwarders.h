// Entry points that forward to the web module's page, drawing and script
// objects.
#pragma once
#include "runtime/web_module.h"

// Where the forwarders that may load the module get the web object; the
// default is QV_web. Tests hand in an object of their own; NULL restores the
// default.
typedef qvwebCLASS *(*web_object_provider)(void);
void set_web_object_provider(web_object_provider provider);

enum { JSRUNF_BUFFER_UNITS = 16384 };
