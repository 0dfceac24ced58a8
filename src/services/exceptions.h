#pragma once

#include <QString>

#include <exception>
#include <string>
#include <vector>

// The program's failure kinds. C++ raises nothing for a null pointer or a bad
// index, so the code throws these where the old framework would have raised,
// and the error handler maps each kind to its fixed text. The call stack is
// captured when the exception is made, because it is gone once it is caught.
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {});

    const char* what() const noexcept override;

    // The text the handler passes on; the handler replaces it by its kind's fixed text.
    QString Message;
    // Return addresses at the throw, innermost first.
    const std::vector<void*>& frames() const { return m_frames; }

private:
    std::vector<void*> m_frames;
    mutable std::string m_what;
};

#define GW_DECLARE_EXCEPTION(Name, Base)                                                                   \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        using Base::Base;                                                                                  \
    };

GW_DECLARE_EXCEPTION(NilObjectException, RuntimeException)
GW_DECLARE_EXCEPTION(StackOverflowException, RuntimeException)
GW_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException)
GW_DECLARE_EXCEPTION(OutOfMemoryException, RuntimeException)
GW_DECLARE_EXCEPTION(IllegalCastException, RuntimeException)
GW_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException)
GW_DECLARE_EXCEPTION(UnsupportedFormatException, RuntimeException)
// Raised when no synthesizer bank can be loaded.
GW_DECLARE_EXCEPTION(MIDIsynthError, RuntimeException)
// Ends a thread or the program quietly: nothing is reported.
GW_DECLARE_EXCEPTION(EndException, RuntimeException)

#undef GW_DECLARE_EXCEPTION
