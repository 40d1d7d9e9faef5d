#include "platform/Ui.h"

namespace tolvar {

MsgAnswer DefaultAnswer(MsgButtons buttons, int defaultButton) {
    static const std::vector<MsgAnswer> kOk{MsgAnswer::Ok};
    static const std::vector<MsgAnswer> kOkCancel{MsgAnswer::Ok, MsgAnswer::Cancel};
    static const std::vector<MsgAnswer> kYesNo{MsgAnswer::Yes, MsgAnswer::No};
    static const std::vector<MsgAnswer> kYesNoCancel{MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    static const std::vector<MsgAnswer> kRetryCancel{MsgAnswer::Retry, MsgAnswer::Cancel};
    static const std::vector<MsgAnswer> kAbortRetryIgnore{MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    const std::vector<MsgAnswer>* set = &kOk;
    switch (buttons) {
        case MsgButtons::Ok: set = &kOk; break;
        case MsgButtons::OkCancel: set = &kOkCancel; break;
        case MsgButtons::YesNo: set = &kYesNo; break;
        case MsgButtons::YesNoCancel: set = &kYesNoCancel; break;
        case MsgButtons::RetryCancel: set = &kRetryCancel; break;
        case MsgButtons::AbortRetryIgnore: set = &kAbortRetryIgnore; break;
    }
    if (defaultButton < 0 || static_cast<size_t>(defaultButton) >= set->size()) defaultButton = 0;
    return (*set)[static_cast<size_t>(defaultButton)];
}

std::optional<Ui::NewPassword> Ui::PromptNewPassword(const std::string& caption) {
    auto password = Prompt("Enter the new password:", caption, "", true);
    if (!password) return std::nullopt;
    auto confirmation = Prompt("Enter the new password again:", caption, "", true);
    if (!confirmation) return std::nullopt;
    return NewPassword{std::move(*password), std::move(*confirmation)};
}

std::optional<ScriptedUi::Scripted> ScriptedUi::Take() {
    if (next_ >= answers_.size()) return std::nullopt;
    return answers_[next_++];
}

MsgAnswer ScriptedUi::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                 MsgIcon icon, int defaultButton) {
    auto scripted = Take();
    MsgAnswer answer = scripted ? scripted->answer : DefaultAnswer(buttons, defaultButton);
    records_.push_back({Kind::Message, text, caption, buttons, icon, answer, std::nullopt, false, {}});
    return answer;
}

std::optional<std::string> ScriptedUi::Dialog(Kind kind, const FileDialogRequest& request) {
    auto scripted = Take();
    std::optional<std::string> reply = scripted ? scripted->reply : std::nullopt;
    records_.push_back({kind, request.title, request.filter, MsgButtons::Ok, MsgIcon::None,
                        reply ? MsgAnswer::Ok : MsgAnswer::Cancel, reply, false, request});
    return reply;
}

std::optional<std::string> ScriptedUi::OpenFileDialog(const FileDialogRequest& request) {
    return Dialog(Kind::OpenFile, request);
}

std::optional<std::string> ScriptedUi::SaveFileDialog(const FileDialogRequest& request) {
    return Dialog(Kind::SaveFile, request);
}

std::optional<std::string> ScriptedUi::Prompt(const std::string& text, const std::string& caption,
                                              const std::string& /*initial*/, bool password) {
    auto scripted = Take();
    std::optional<std::string> reply = scripted ? scripted->reply : std::nullopt;
    records_.push_back({Kind::Prompt, text, caption, MsgButtons::OkCancel, MsgIcon::None,
                        reply ? MsgAnswer::Ok : MsgAnswer::Cancel, reply, password, {}});
    return reply;
}

std::optional<Ui::NewPassword> ScriptedUi::PromptNewPassword(const std::string& caption) {
    auto scripted = Take();
    std::optional<NewPassword> entries;
    if (scripted && scripted->reply) entries = NewPassword{*scripted->reply, scripted->confirmation};
    records_.push_back({Kind::NewPassword, caption, caption, MsgButtons::OkCancel, MsgIcon::None,
                        entries ? MsgAnswer::Ok : MsgAnswer::Cancel, std::nullopt, true, {}});
    return entries;
}

std::vector<std::string> ScriptedUi::Messages() const {
    std::vector<std::string> texts;
    for (const auto& r : records_)
        if (r.kind == Kind::Message) texts.push_back(r.text);
    return texts;
}

}  // namespace tolvar
