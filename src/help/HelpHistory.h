#pragma once
// The help viewer's Back and Forward: the addresses of the pages shown, in order, and where the
// viewer stands among them. A visit after going back drops what lay ahead.

#include <optional>
#include <string>
#include <vector>

namespace tolvar {

class HelpHistory {
public:
    static constexpr size_t kMaxEntries = 200;

    // The page now shown; the same address twice in a row is kept once.
    void Visit(const std::string& address);
    bool CanGoBack() const { return at_ > 0; }
    bool CanGoForward() const { return at_ + 1 < entries_.size(); }
    // The address to show, the position moved; nullopt at either end.
    std::optional<std::string> Back();
    std::optional<std::string> Forward();
    // The visit could not be shown after all: the position steps back to where it was.
    void Undo(bool wentBack);
    const std::string* Current() const { return entries_.empty() ? nullptr : &entries_[at_]; }

private:
    std::vector<std::string> entries_;
    size_t at_ = 0;
};

}  // namespace tolvar
