// The form of a database location that may be logged, shown or stored: a URL's user name and
// password removed, everything else as given.
#pragma once
#include <string>

/// The location without the "user:password@" of its authority ("http://alice:s3cret@host/db"
/// gives "http://host/db"); a location without "://" or without credentials is unchanged.
std::string LocationWithoutCredentials(const std::string& location);
