#pragma once
// Routes a command number to the code that does its work. Each feature registers handlers for
// its commands when it is built into the program; a command of the menus without a handler is
// disabled, and invoking it anyway tells the user plainly that its feature comes later.

#include <functional>
#include <map>
#include <string>

namespace tolvar {

class Ui;

class CommandRouter {
public:
    struct Handler {
        std::function<void()> run;
        std::function<bool()> enabled;  // empty: always enabled
        std::function<bool()> checked;  // empty: never checked
    };

    explicit CommandRouter(Ui& ui) : ui_(ui) {}

    void Register(int id, Handler handler);
    void Unregister(int id);
    bool HasHandler(int id) const { return handlers_.count(id) != 0; }

    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;

    // Runs a command. True when the frame handled it: a handler ran, the command's feature is
    // not built yet (the user was told), or it is a per-state menu entry; false for a disabled
    // command and for a number the frame does not know.
    bool Execute(int id);

    // Whether a command is running now; a timer tick that arrives from inside a command's
    // dialog must leave the document alone.
    bool Busy() const { return depth_ > 0; }

    // The message for a command whose feature comes later.
    static std::string NotYetMessage(int id);
    static bool IsStateMenuCommand(int id);

private:
    Ui& ui_;
    std::map<int, Handler> handlers_;
    int depth_ = 0;
};

}  // namespace tolvar
