#pragma once
// Errors that escape a timer's tick handler, shown to the user: a message box
// for each kind of error, once. A handler that fails at every tick would
// otherwise raise a box a millisecond; the timer keeps running either way.

#include <QString>

#include <exception>
#include <functional>
#include <set>
#include <string>

class QWidget;

class TickErrorDisplay {
public:
    /// Shows one error's text to the user.
    using Show = std::function<void(const QString& text)>;

    /// By default the text goes into a message box over `parent`, which does
    /// not wait for its OK: the ticks go on meanwhile.
    explicit TickErrorDisplay(QWidget* parent);

    /// The exception display of the window's timers.
    void operator()(const std::exception& error);

    /// Where the text goes; tests put their own.
    Show show;

private:
    // A kind of error: its class and its message.
    std::set<std::string> shown_;
};
