/*
 * Supplies the title and the running program's file name, which is worked out on the first call
 * and kept in a static buffer.
 */
#include "runtime/system/program_names.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstring>

const char game_title[] = "Tivor: The Quorvel Crossing";

const char* program_name() {
    static char name[260];
    if (!name[0]) {
        char path[260];
        // Used when the platform gives no path.
        const char* base = "tivor";
        if (platform_program_path(path, sizeof path)) {
            const char* slash = std::strrchr(path, '/');
            base = slash ? slash + 1 : path;
        }
        snprintf(name, sizeof name, "%s", base);
    }
    return name;
}
