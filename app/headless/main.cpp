// erovan2-headless: starts the framework without a window on the built-in defaults and
// reports what it started with.
#include <cstdio>

#include "framework/util/embedded_resources.h"

int main() {
    std::printf("Erovan2 headless run\n");
    std::printf("built-in resources: %u\n", g_embeddedResourceCount);
    return 0;
}
