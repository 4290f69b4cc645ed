#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The main screen's guard against leaving by accident: the first back request is refused
// (the screen shows its notice), and a second one within two seconds of it is let through.
class DoubleBack
{
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit DoubleBack(Clock clock = {});

    // True when the request may leave; false when it was refused (the caller shows the notice).
    bool request();

    static constexpr qint64 windowMs = 2000;

private:
    Clock m_clock;
    std::optional<qint64> m_lastRefused;
};
