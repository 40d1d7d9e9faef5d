/*
 * Looks up each command number in a map of handlers. IsEnabled, IsChecked and Execute all look the
 * number up first, and every call into a handler's callbacks goes through Guarded, so an exception
 * is traced and replaced by a fallback value. A number without a handler is treated by its kind: a
 * per-state menu number counts as enabled and handled, a number in the command table brings up the
 * "comes later" message, and any other number is refused.
 */
#include "app/CommandRouter.h"

#include <exception>

#include "app/Commands.h"
#include "interview/TaxViewHost.h"
#include "platform/DebugTrace.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

constexpr const char* kCaption = "Tolvar 2003";

// A handler that throws has failed; the program goes on, and the trace says why.
template <typename F>
bool Guarded(int id, F&& f, bool fallback) {
    try {
        return f();
    } catch (const std::exception& e) {
        DebugTrace("command " + std::to_string(id) + " failed: " + e.what());
    } catch (...) {
        DebugTrace("command " + std::to_string(id) + " failed");
    }
    return fallback;
}

}  // namespace

void CommandRouter::Register(int id, Handler handler) { handlers_[id] = std::move(handler); }

void CommandRouter::Unregister(int id) { handlers_.erase(id); }

bool CommandRouter::IsStateMenuCommand(int id) {
    return (id >= cmd::kStateItemFirst && id <= cmd::kStateItemLast) ||
           (id >= cmd::kStateBlockFirst && id <= cmd::kStateBlockLast);
}

bool CommandRouter::IsEnabled(int id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return IsStateMenuCommand(id);
    if (!it->second.enabled) return true;
    return Guarded(id, [&] { return it->second.enabled(); }, false);
}

bool CommandRouter::IsChecked(int id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end() || !it->second.checked) return false;
    return Guarded(id, [&] { return it->second.checked(); }, false);
}

std::string CommandRouter::NotYetMessage(int id) {
    const CommandInfo* info = FindCommand(id);
    if (!info) return {};
    return TaxViewHost::LaterMessage(PlainCommandText(*info), FeatureName(info->feature));
}

bool CommandRouter::Execute(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) {
        if (IsStateMenuCommand(id)) return true;
        if (!FindCommand(id)) return false;
        ui_.MessageBox(NotYetMessage(id), kCaption, MsgButtons::Ok, MsgIcon::Information);
        return true;
    }
    if (!IsEnabled(id)) return false;
    // The handler is copied: it may register or unregister handlers while it runs.
    std::function<void()> run = it->second.run;
    if (!run) return true;
    // Guarded catches everything, so the decrement below is always reached and Busy cannot stay
    // true after a handler throws.
    ++depth_;
    Guarded(id, [&] { run(); return true; }, false);
    --depth_;
    return true;
}

}  // namespace tolvar
