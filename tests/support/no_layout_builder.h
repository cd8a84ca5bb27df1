// Test support: a scope without the installed default layout builder, so that the object
// preferences a test makes start empty whatever built-in layout their type names have.
#pragma once
#include "framework/core/preferences.h"

namespace testenv {

/// No layout builder while it lives; the previous one comes back when it goes.
struct NoLayoutBuilder {
    NoLayoutBuilder() : previous(SetDefaultLayoutBuilder(nullptr)) {}
    ~NoLayoutBuilder() { SetDefaultLayoutBuilder(previous); }
    NoLayoutBuilder(const NoLayoutBuilder&) = delete;
    NoLayoutBuilder& operator=(const NoLayoutBuilder&) = delete;
    DefaultLayoutBuilder previous;
};

}  // namespace testenv
