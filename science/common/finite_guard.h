// The finite guard of the science: a value that user data made not finite (a division by
// zero, an overflow) is stored as the no value, the run goes on writing its other outputs, and
// the run reports it once.
#pragma once
#include <cmath>

#include "framework/util/text_helpers.h"

class CFiniteGuard {
public:
    /// The value, or the no value (marking the run) when it is not finite.
    double operator()(double value) {
        if (std::isfinite(value)) return value;
        m_seen = true;
        return kNoValueFloat;
    }
    /// Each of count values that is not finite becomes the no value (marking the run).
    void Values(double* values, int count);
    /// Whether a value was not finite.
    bool Seen() const { return m_seen; }
    /// The message of the key with its texts and options (as the message routine takes them),
    /// once, when a value was not finite.
    void Report(const char* key, const char* arg1 = nullptr, const char* arg2 = nullptr, int options = 0) const;

private:
    bool m_seen = false;
};
