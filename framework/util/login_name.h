// The login name of the user running the program.
#pragma once
#include <string>

/// The login name, at most 20 characters; empty when the system gives none.
std::string LoginName();
