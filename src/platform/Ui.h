#pragma once
// Ui seam: every question the program asks a person goes through here, so that a test can
// answer it. Texts are in the program's single-byte code page.

#include <optional>
#include <string>
#include <vector>

namespace tolvar {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Question, Stop };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct FileDialogRequest {
    std::string title;
    std::string filter;         // "Tax Returns (*.ta3)|*.ta3|All Files (*.*)|*.*"
    std::string initialDir;
    std::string initialName;
    std::string defaultExtension;  // without the dot, "ta3"
    std::string acceptLabel;       // what the OK button says ("&Back Up", "&Delete"); empty: Open or Save
};

class Ui {
public:
    virtual ~Ui() = default;
    // defaultButton: 0 for the first button, 1 for the second, ...
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                 MsgIcon icon, int defaultButton = 0) = 0;
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    // A one-line text prompt; password hides what is typed. nullopt when cancelled.
    virtual std::optional<std::string> Prompt(const std::string& text, const std::string& caption,
                                              const std::string& initial, bool password) = 0;
    // The new-password dialog: two hidden entries, the password and its confirmation, which
    // the caller checks. nullopt when cancelled. By default, two hidden prompts.
    struct NewPassword {
        std::string password;
        std::string confirmation;
    };
    virtual std::optional<NewPassword> PromptNewPassword(const std::string& caption);
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Shorthand for the common information box.
    void Inform(const std::string& text, const std::string& caption = "Tolvar 2003") {
        MessageBox(text, caption, MsgButtons::Ok, MsgIcon::Information);
    }
};

// Keeps a wait cursor up for the lifetime of a scope.
class WaitCursor {
public:
    explicit WaitCursor(Ui& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
    ~WaitCursor() { ui_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Ui& ui_;
};

// The answer a box gives when nobody chooses: its default button.
MsgAnswer DefaultAnswer(MsgButtons buttons, int defaultButton);

// A Ui that answers from a script, in order, and records everything it was asked. When the
// script runs out, message boxes take their default button and dialogs are cancelled.
class ScriptedUi : public Ui {
public:
    enum class Kind { Message, OpenFile, SaveFile, Prompt, NewPassword };
    struct Record {
        Kind kind;
        std::string text;     // message text, dialog title or prompt text
        std::string caption;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
        MsgAnswer answer = MsgAnswer::Ok;
        std::optional<std::string> reply;  // never the entries of a new-password dialog
        bool password = false;             // a prompt that hides what is typed
        FileDialogRequest request;         // of a file dialog
    };

    void QueueAnswer(MsgAnswer answer) { answers_.push_back({answer, std::nullopt}); }
    void QueueReply(std::optional<std::string> reply) { answers_.push_back({MsgAnswer::Ok, std::move(reply)}); }
    // The two entries of a new-password dialog; nullopt cancels it.
    void QueueNewPassword(std::optional<NewPassword> entries) {
        Scripted scripted{entries ? MsgAnswer::Ok : MsgAnswer::Cancel, std::nullopt, {}};
        if (entries) {
            scripted.reply = entries->password;
            scripted.confirmation = entries->confirmation;
        }
        answers_.push_back(std::move(scripted));
    }

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         int defaultButton = 0) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> Prompt(const std::string& text, const std::string& caption,
                                      const std::string& initial, bool password) override;
    std::optional<NewPassword> PromptNewPassword(const std::string& caption) override;
    void BeginWaitCursor() override { ++waitDepth_; ++waitCount_; }
    void EndWaitCursor() override { --waitDepth_; }

    const std::vector<Record>& Records() const { return records_; }
    std::vector<std::string> Messages() const;  // texts of the message boxes, in order
    size_t PendingAnswers() const { return answers_.size() - next_; }
    int WaitDepth() const { return waitDepth_; }
    int WaitCount() const { return waitCount_; }
    void Clear() { records_.clear(); }

private:
    struct Scripted {
        MsgAnswer answer;
        std::optional<std::string> reply;
        std::string confirmation{};  // of a new-password dialog
    };
    std::optional<Scripted> Take();
    std::optional<std::string> Dialog(Kind kind, const FileDialogRequest& request);

    std::vector<Scripted> answers_;
    size_t next_ = 0;
    std::vector<Record> records_;
    int waitDepth_ = 0;
    int waitCount_ = 0;
};

}  // namespace tolvar
