// Until the title table and session logs exist, messages go to standard error.
#include "framework/util/message.h"

#include <cstdio>

int AppMessageBox(const char* keyOrText, const char* arg1, const char* arg2, int options, unsigned type) {
    if (!keyOrText || !*keyOrText) return 2;
    std::fprintf(stderr, "%s%s%s%s%s (options %d, type %u)\n", keyOrText, arg1 ? " " : "", arg1 ? arg1 : "",
                 arg2 ? " " : "", arg2 ? arg2 : "", options, type);
    return 0;
}
