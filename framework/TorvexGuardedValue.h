#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace VennacordeTorvex
{

/** A value that several threads read and replace as a whole, such as the current preset and
    the lock lists: the host saves and restores its session on threads of its own while the
    window changes the same values on the message thread.

    Readers get a copy and writers hand over a complete new value, so nobody ever holds a
    reference into the shared one. Not for the audio thread: both calls take a lock.
*/
template <typename ValueType>
class TorvexGuardedValue
{
public:
    TorvexGuardedValue() = default;
    explicit TorvexGuardedValue (ValueType initialValue) : value (std::move (initialValue)) {}

    ValueType get() const
    {
        const juce::ScopedLock lock (mutex);
        return value;
    }

    void set (ValueType newValue)
    {
        // Swapped rather than assigned, so that the old value is freed after the lock is
        // released.
        const juce::ScopedLock lock (mutex);
        std::swap (value, newValue);
    }

private:
    juce::CriticalSection mutex;
    ValueType value;

    JUCE_DECLARE_NON_COPYABLE (TorvexGuardedValue)
};

} // namespace VennacordeTorvex
