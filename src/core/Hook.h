#pragma once

#include <functional>
#include <utility>

// The seams through which a lower layer reaches a routine of a higher one (the database asks
// for the fiscal year, signing out asks the rights model to forget), installed at start from
// src/shell/AppWiring.cpp. Every hook enrols itself when it is defined, so a test puts every
// hook of the program back to its default with one call to Hooks::resetAll().
namespace Hooks {

// Empties every hook that is linked into the program, and every reset routine enrolled with
// onReset (the screen registry's openers, for example).
void resetAll();
// Adds a routine that resetAll runs; for state that is not a single Hook.
void onReset(std::function<void()> reset);

} // namespace Hooks

template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)>
{
public:
    Hook()
    {
        Hooks::onReset([this] { m_fn = nullptr; });
    }
    Hook(const Hook &) = delete;
    Hook &operator=(const Hook &) = delete;

    void set(std::function<R(Args...)> fn) { m_fn = std::move(fn); }
    Hook &operator=(std::function<R(Args...)> fn)
    {
        m_fn = std::move(fn);
        return *this;
    }
    explicit operator bool() const { return bool(m_fn); }
    R operator()(Args... args) const { return m_fn(std::forward<Args>(args)...); }
    const std::function<R(Args...)> &function() const { return m_fn; }

private:
    std::function<R(Args...)> m_fn;
};
