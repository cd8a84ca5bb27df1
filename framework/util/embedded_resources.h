// The raw table of files compiled in from resources/ (generated at build time).
#pragma once

struct EmbeddedResource {
    const char* path;  ///< path below resources/, with forward slashes
    const unsigned char* data;
    unsigned long size;
};

extern const EmbeddedResource g_embeddedResources[];  ///< ends with a null path
extern const unsigned g_embeddedResourceCount;
