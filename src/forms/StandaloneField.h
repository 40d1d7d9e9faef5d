#pragma once
// A field that lives on its own, outside any module: the edit rules can be tried, shown and
// tested on it (tvtool type and commit, the edit's tests). It holds one value of its kind with
// the limits a module field gets when its definition gives none, and refuses values outside
// them as a module's field does.

#include <cstdint>
#include <string>

#include "engine/FormMgr.h"

namespace tolvar {

// The limits a field has when nobody narrowed them.
constexpr Money kStandaloneMaxAmount = 9'999'999'999'999;  // 99,999,999,999.99
constexpr long long kStandaloneMaxInt = 999'999'999'999;
constexpr double kStandaloneMaxReal = 1e12;

class StandaloneCopy;

class StandaloneField final : public Field {
public:
    explicit StandaloneField(int kind, std::string name = "FIELD", int number = 1);

    int GetKind() const override { return kind_; }
    int GetFieldNumber() const override { return number_; }
    std::string GetName() const override { return name_; }
    int GetIndex() const override { return 0; }
    FormCopy* GetCopy() const override;

    uint32_t GetFlags() const override { return flags_; }
    bool HasFlag(uint32_t flag) const override { return (flags_ & flag) == flag; }
    void SetFlags(uint32_t flags) override { flags_ |= flags; }
    void ClearFlags(uint32_t flags) override { flags_ &= ~flags; }

    bool IsSet() const override;
    void SetChecked(int value) override;
    void Commit() override { ++commits_; }

    Money GetAmount() const override { return amount_; }
    bool SetAmount(Money cents) override;
    long long GetInt() const override { return integer_; }
    bool SetInt(long long value) override;
    TaxDate GetDate() const override { return date_; }
    bool SetDate(TaxDate date) override;
    bool SetDateText(const std::string& text) override;
    double GetDouble() const override { return real_; }
    bool SetReal(double value) override;
    std::string GetText() const override;
    bool SetText(const std::string& text) override;

    Money GetMinAmount() const override { return minAmount_; }
    Money GetMaxAmount() const override { return maxAmount_; }
    long long GetMinInt() const override { return minInt_; }
    long long GetMaxInt() const override { return maxInt_; }
    double GetMinReal() const override { return minReal_; }
    double GetMaxReal() const override { return maxReal_; }
    int GetPlaces() const override { return places_; }
    int GetMaxLength() const override { return maxLength_; }

    int GetChoiceCount() const override { return 0; }
    std::string GetChoiceText(int) const override { return {}; }
    int GetChoice() const override { return -1; }
    void SelectChoice(int) override {}

    // Narrowing the field as a module's definition would.
    void SetAmountRange(Money min, Money max) { minAmount_ = min; maxAmount_ = max; }
    void SetIntRange(long long min, long long max) { minInt_ = min; maxInt_ = max; }
    void SetRealRange(double min, double max) { minReal_ = min; maxReal_ = max; }
    void SetPlaces(int places) { places_ = places; }
    void SetMaxLength(int length) { maxLength_ = length; }
    void SetCopy(FormCopy* copy) { copy_ = copy; }

    int Commits() const { return commits_; }

private:
    int kind_;
    std::string name_;
    int number_;
    FormCopy* copy_ = nullptr;
    uint32_t flags_ = 0;
    int commits_ = 0;

    Money amount_ = 0;
    long long integer_ = 0;
    TaxDate date_ = kNoDate;
    double real_ = 0;
    std::string text_;

    Money minAmount_ = -kStandaloneMaxAmount;
    Money maxAmount_ = kStandaloneMaxAmount;
    long long minInt_ = -kStandaloneMaxInt;
    long long maxInt_ = kStandaloneMaxInt;
    double minReal_ = -kStandaloneMaxReal;
    double maxReal_ = kStandaloneMaxReal;
    int places_ = 2;
    int maxLength_ = 0;
};

// A form copy for standalone fields: flags, and a place among the forms of a manager when one
// is given (the manager names the form). It holds no fields of its own.
class StandaloneCopy final : public FormCopy {
public:
    StandaloneCopy(FormMgr* mgr = nullptr, int form = 1, int ordinal = 1)
        : mgr_(mgr), form_(form), ordinal_(ordinal) {}

    FormMgr* GetFormMgr() const override { return mgr_; }
    int GetFormIndex() const override { return form_; }
    int GetCopyNumber() const override { return ordinal_; }
    int GetCopyOrdinal() const override { return ordinal_; }
    std::string GetTitle() const override { return title_; }
    void SetTitle(const std::string& title) override { title_ = title; }

    bool HasData() const override { return false; }
    uint32_t GetDataSize() const override { return 0; }
    void WriteData(uint8_t*) const override {}
    bool LoadData(const uint8_t*, uint32_t) override { return false; }

    Field* GetField(int) override { return nullptr; }

    bool CopyHasFlag(uint32_t flag) const override { return (flags_ & flag) == flag; }
    uint32_t GetCopyFlags() const override { return flags_; }
    void SetCopyFlags(uint32_t flags) override { flags_ |= flags; }
    void ClearCopyFlags(uint32_t flags) override { flags_ &= ~flags; }

    int GetOptionGroup(int) const override { return 0; }
    void SetOptionInGroup(int) override {}
    FormCopy* GetParent() const override { return nullptr; }
    void Refresh() override {}

private:
    FormMgr* mgr_;
    int form_;
    int ordinal_;
    std::string title_;
    uint32_t flags_ = 0;
};

}  // namespace tolvar
