#pragma once

// Stores value in kept and says whether it changed: the core's commands
// announce only a real change.
template <class T> bool keepValue(T& kept, const T& value)
{
    if (kept == value)
        return false;
    kept = value;
    return true;
}
