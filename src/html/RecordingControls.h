#pragma once
// A control factory without a toolkit: every window keeps its state (rectangle, text, check,
// items, selection) and writes down what the core did to it, one line per call. Tests and tools
// play the user through the window (Click, Key, Type, Select, Focus): each reports to the core
// control exactly what a real window would. Tax edits keep real CTaxEdit rules, so typing into
// them runs the masks.
//
// Focus is one per factory, as in a window: focusing a window tells the one that had the focus
// first (and a tax edit leaving the focus commits its text, as the widget does).

#include <memory>
#include <string>
#include <vector>

#include "html/ControlFactory.h"

namespace tolvar {

class RecordingControlFactory;

class RecordingControlWindow final : public ControlWindow {
public:
    RecordingControlWindow(RecordingControlFactory& factory, const ControlSpec& spec, ControlEvents& events);
    ~RecordingControlWindow() override;

    // ControlWindow
    void Move(const HtmlRect& rect) override;
    void Show(bool show) override;
    void SetEnabled(bool enabled) override;
    void SetFocus() override;
    bool HasFocus() const override;
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetEditSelection(int caret, int anchor) override;
    void SetChecked(bool checked) override;
    bool IsChecked() const override { return checked_; }
    void SetItems(const std::vector<std::string>& items) override;
    void SetSelection(int index) override;
    int Selection() const override { return selection_; }
    void SetSelected(int index, bool selected) override;
    bool IsSelected(int index) const override;
    void SetTree(const std::string& root, const std::vector<std::string>& children) override;
    CTaxEdit* TaxRules() override { return rules_.get(); }

    // ---- the user's side. Each does nothing on a disabled window, as a real one would.
    void Click();
    // True when the core took the key.
    bool Key(ControlKey key, bool shift = false);
    // Types into a combo box's edit: the edit's whole text after the keystroke.
    void Type(const std::string& text);
    void Select(int index);
    void Focus();

    const ControlSpec& Spec() const { return spec_; }
    int Id() const { return spec_.childId; }
    const HtmlRect& Rect() const { return rect_; }
    bool Visible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& TreeRoot() const { return treeRoot_; }
    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }

private:
    friend class RecordingControlFactory;
    void Log(const std::string& line);
    void LoseFocus();
    RecordingControlFactory& factory_;
    ControlSpec spec_;
    ControlEvents& events_;
    std::unique_ptr<CTaxEdit> rules_;
    HtmlRect rect_;
    bool visible_ = false;
    bool enabled_ = true;
    std::string text_;
    int caret_ = 0;
    int anchor_ = 0;
    bool checked_ = false;
    std::vector<std::string> items_;
    int selection_ = -1;
    std::vector<bool> selected_;
    std::string treeRoot_;
};

class RecordingControlFactory final : public ControlFactory {
public:
    std::unique_ptr<ControlWindow> Create(const ControlSpec& spec, ControlEvents& events) override;

    // The live windows in the order they were made.
    const std::vector<RecordingControlWindow*>& Windows() const { return windows_; }
    RecordingControlWindow* ById(int childId) const;
    // The window of a control the core made (its ControlWindow), as the double's type.
    static RecordingControlWindow* Of(ControlWindow* window) { return dynamic_cast<RecordingControlWindow*>(window); }
    RecordingControlWindow* Focused() const { return focused_; }

    const std::vector<std::string>& Calls() const { return calls_; }
    std::string CallsText() const;
    void ClearCalls() { calls_.clear(); }

private:
    friend class RecordingControlWindow;
    std::vector<RecordingControlWindow*> windows_;
    RecordingControlWindow* focused_ = nullptr;
    std::vector<std::string> calls_;
};

}  // namespace tolvar
