/*
 * Each owner callback is recorded so a test can drive a CTaxEdit and then compare what was asked.
 * Key and focus requests go into events, and typed text goes into changes. Hints and boxes go into
 * shown, with each box's icon in icons. Beeps and SetModified calls are counted. The wait cursor
 * is kept as a depth. A SetModified that arrives at depth zero also logs an event, so tests can
 * catch a modification made outside BeginWaitCursor/EndWaitCursor.
 */
#pragma once
// An edit owner that writes down everything the edit asks of its window.

#include <string>
#include <vector>

#include "forms/TaxEdit.h"

namespace tolvar::test {

class RecordingOwner : public TaxEditOwner {
public:
    void NextField() override { events.push_back("next"); }
    void PreviousField() override { events.push_back("previous"); }
    void ScrollPage(bool down) override { events.push_back(down ? "page down" : "page up"); }
    void Cancel() override { events.push_back("cancel"); }
    void ClearOverride() override { events.push_back("clear override"); }
    // The answer follows overrideOnKey. On a yes, field, if set, is flagged overridden, so the
    // edit finds it open as the user's confirmation would leave it.
    bool KeyOnLockedField(char ch) override {
        events.push_back(std::string("locked ") + ch);
        if (overrideOnKey && field) field->SetFlags(kFieldOverridden);
        return overrideOnKey;
    }
    void FocusReceived() override { events.push_back("focus"); }
    void TextChanged(const std::string& text) override { changes.push_back(text); }
    void Beep() override { ++beeps; }
    void ShowHint(const std::string& text) override { shown.push_back("hint: " + text); }
    void ShowMessage(const std::string& text, MsgIcon icon) override {
        shown.push_back("box: " + text);
        icons.push_back(icon);
    }
    void ReturnFocus() override { events.push_back("refocus"); }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void SetModified() override {
        ++modified;
        if (waitDepth == 0) events.push_back("modified outside the wait cursor");
    }
    void FieldCommitted() override { events.push_back("committed"); }

    bool overrideOnKey = false;
    Field* field = nullptr;  // the field a yes to overriding opens

    std::vector<std::string> events;
    std::vector<std::string> changes;
    std::vector<std::string> shown;
    std::vector<MsgIcon> icons;
    int beeps = 0;
    int modified = 0;
    int waitDepth = 0;
};

}  // namespace tolvar::test
