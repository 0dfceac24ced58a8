#pragma once

#include <QString>

#include <utility>

// A message for the user that a layer below the windows gives back instead
// of showing it: the mood file, the state, the engine and the pictures may
// not show a window. The caller (a window, a command, the program) shows it
// through the asker (Ask::Tell), on its own window where the notice says so.
// Every notice has one OK button; it asks nothing.
struct Notice {
    enum class Icon { None, Caution };

    Notice() = default;
    Notice(QString message_, QString explanation_ = {}, QString defaultCaption_ = {}, Icon icon_ = Icon::Caution,
        const void* window_ = nullptr)
        : message(std::move(message_))
        , explanation(std::move(explanation_))
        , defaultCaption(std::move(defaultCaption_))
        , icon(icon_)
        , window(window_)
    {
    }

    QString message;
    QString explanation;
    QString defaultCaption; // the OK button's caption; empty: the style's own
    Icon icon = Icon::Caution;
    // The window the notice belongs to, as the opaque handle the window
    // layer gave out (it is shown as a sheet there); null for a box of its own.
    const void* window = nullptr;

    friend bool operator==(const Notice&, const Notice&) = default;
};

// Where a layer below the windows hands the notices it meets in the middle
// of work that no caller waits for (a folder scan, a timer's status, a batch
// that ends later). The program installs the one that shows them; without
// one, a notice is written to standard error, as a question is when there is
// no display.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void tell(const Notice& notice) = 0;
};

// A lower layer's one installed sink (its program-wide hook point).
class NoticeHook {
public:
    // nullptr: none.
    void install(NoticeSink* sink) { m_sink = sink; }
    NoticeSink* installed() const { return m_sink; }
    void tell(const Notice& notice) const;

private:
    NoticeSink* m_sink = nullptr;
};

namespace Notices {

// The message and its explanation to standard error, one line each.
void writeToStandardError(const Notice& notice);

// Hands notice to sink, or writes it to standard error without one.
void tell(NoticeSink* sink, const Notice& notice);

} // namespace Notices
