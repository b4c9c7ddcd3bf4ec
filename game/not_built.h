// The stand-ins for functions of game components not built yet, declared in their
// components' headers and defined in not_built.cpp. Each does nothing but count its calls,
// except where its declaration says. A component that gets built takes its functions out of
// not_built.cpp and its list; the last one deletes both files.
#pragma once

#include "runtime/common.h"

// Logs "not built yet: %s" for each stand-in.
void not_built_log();
// How often the named stand-in was called; -1 for a name that is none.
i32 not_built_calls(const char* name);
