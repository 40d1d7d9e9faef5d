#pragma once
// CCalculatorDlg: the rules of the loan and savings calculator dialog. It keeps the texts of
// the fields as the user typed them, shows the result as the user types, checks a field when
// it is left, fills the fields from a saved entry, saves entries into the open return (one
// record per calculator) and makes the entry the schedule is drawn from. The Qt dialog only
// draws the fields and forwards what the user does.

#include <functional>
#include <string>
#include <vector>

#include "reports/Calculator.h"

namespace tolvar {

class CDataFile;
class Ui;

class CCalculatorDlg {
public:
    enum class FieldId { Description, Balance, Amount, Rate, Date };

    static constexpr const char* kRateMessage = "Enter a value between 100.0 and 0.0";
    static constexpr const char* kDescriptionRequired = "A description is required to save the information.";

    struct Labels {
        std::string title, description, balance, amount, rate, period, frequency, date, result;
    };
    static Labels LabelsOf(CalcMode mode);
    // The entry rules: most characters of a field, and which characters it takes.
    static int MaxLength(FieldId field);
    static bool Accepts(FieldId field, char c);

    // file: the open return (null: nothing is saved or loaded); modified marks the return changed.
    CCalculatorDlg(CalcMode mode, CDataFile* file, Ui& ui, std::function<void()> modified);

    CalcMode Mode() const { return mode_; }

    // The saved entries of this calculator, read from the return ("" list when the record is
    // missing; a damaged record is reported and left alone until the user saves).
    void Load();
    const std::vector<CalcEntry>& Entries() const { return entries_; }
    int SelectedEntry() const { return selected_; }

    // ---- fields
    const std::string& Text(FieldId field) const;
    // Typing: the text changes; an amount or the rate shows the new result at once.
    void SetText(FieldId field, const std::string& text);
    // Leaving a changed field: amounts are rewritten as amount text, the rate as "%.4f", a date
    // is checked. False, after the message, when the entry is not accepted.
    bool LeaveField(FieldId field);
    int Period() const { return period_; }        // index in the period list; -1 none
    int Frequency() const { return frequency_; }  // 0 monthly, 1 annually; -1 none
    void SetPeriod(int index);
    void SetFrequency(int index);
    const std::string& ResultText() const { return result_; }

    // ---- buttons
    // Fills the fields from a saved entry (its place in Entries()).
    void ChooseEntry(int index);
    // Saves the fields under their description; false when there is none (after the message).
    bool Save();
    void Clear();
    // The fields as an entry (what the schedule shows).
    CalcEntry CurrentEntry() const;

private:
    std::string& TextRef(FieldId field);
    void Recalculate();
    bool WriteEntries();

    CalcMode mode_;
    CDataFile* file_;
    Ui& ui_;
    std::function<void()> modified_;
    std::vector<CalcEntry> entries_;
    int selected_ = -1;
    std::string description_, balance_, amount_, rate_, date_;
    int period_ = -1;
    int frequency_ = -1;
    std::string result_ = "0.00";
    bool damaged_ = false;
};

}  // namespace tolvar
