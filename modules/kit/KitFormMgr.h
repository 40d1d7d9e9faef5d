#pragma once
// The kit's form manager: every FormMgr, FormCopy and Field operation, driven by the module's
// parsed definitions. Module authors do not use these classes directly (see ModuleKit.h).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <unordered_map>
#include <vector>

#include "CopyData.h"
#include "FormDefs.h"
#include "ModuleKit.h"
#include "engine/CopyLoadProblem.h"
#include "engine/FormMgr.h"

namespace tolvar::kit {

class KitCopy;
class KitFormMgr;

class KitField final : public Field {
public:
    KitField(KitCopy* copy, const FieldDef* def, int number, int index);

    int GetKind() const override { return def_->kind; }
    int GetFieldNumber() const override { return number_; }
    std::string GetName() const override { return def_->name; }
    int GetIndex() const override { return index_; }
    FormCopy* GetCopy() const override;

    uint32_t GetFlags() const override { return flags_; }
    bool HasFlag(uint32_t flag) const override { return (flags_ & flag) == flag; }
    void SetFlags(uint32_t flags) override { flags_ |= flags; }
    void ClearFlags(uint32_t flags) override { flags_ &= ~flags; }

    bool IsSet() const override;
    void SetChecked(int value) override;
    void Commit() override;

    Money GetAmount() const override;
    bool SetAmount(Money cents) override;
    long long GetInt() const override;
    bool SetInt(long long value) override;
    TaxDate GetDate() const override;
    bool SetDate(TaxDate date) override;
    bool SetDateText(const std::string& text) override;
    double GetDouble() const override;
    bool SetReal(double value) override;
    std::string GetText() const override;
    bool SetText(const std::string& text) override;

    Money GetMinAmount() const override { return def_->minAmount; }
    Money GetMaxAmount() const override { return def_->maxAmount; }
    long long GetMinInt() const override { return def_->minInt; }
    long long GetMaxInt() const override { return def_->maxInt; }
    double GetMinReal() const override { return def_->minReal; }
    double GetMaxReal() const override { return def_->maxReal; }
    int GetPlaces() const override { return def_->places; }
    int GetMaxLength() const override { return def_->maxLength; }

    int GetChoiceCount() const override { return static_cast<int>(def_->choices.size()); }
    std::string GetChoiceText(int index) const override;
    int GetChoice() const override { return def_->kind == kFieldChoice ? static_cast<int>(number64_) : -1; }
    void SelectChoice(int index) override;

    const FieldDef& Def() const { return *def_; }
    // Back to the state of a new copy.
    void Reset();
    // A value the user put there (not one the module calculated).
    bool HoldsUserValue() const;
    // Whether the calculation may write: an overridden calculated field keeps the user's value.
    bool CalcMayWrite() const;

    SavedValue Save() const;
    // The value as a copy record holds it (what Save gives, written).
    void WriteSaved(ByteWriter& out) const;
    // Takes a saved value of the same kind; false when it does not fit the definition.
    bool Restore(const SavedValue& value);
    // Why Restore would refuse the value (kind, limits, choices); empty when it fits.
    std::string RestoreProblem(const SavedValue& value) const;

private:
    bool SetTextValue(std::string_view text);

    KitCopy* copy_;
    const FieldDef* def_;
    int number_;
    int index_;
    uint32_t flags_ = 0;
    int64_t number64_ = 0;
    double real_ = 0;
    std::string text_;
};

class KitCopy final : public FormCopy, public CopyLoadProblem {
public:
    KitCopy(KitFormMgr* manager, int form, int copyNumber);
    KitCopy(const KitCopy&) = delete;
    KitCopy& operator=(const KitCopy&) = delete;

    FormMgr* GetFormMgr() const override;
    int GetFormIndex() const override { return form_; }
    int GetCopyNumber() const override { return copyNumber_; }
    int GetCopyOrdinal() const override;
    // The entry of the form's naming field (COPYNAME), else the description kept with the copy.
    std::string GetTitle() const override;
    void SetTitle(const std::string& title) override { title_ = title; }

    bool HasData() const override;
    uint32_t GetDataSize() const override;
    void WriteData(uint8_t* buffer) const override;
    bool LoadData(const uint8_t* data, uint32_t size) override;
    std::string GetLoadProblem() const override { return loadProblem_; }

    Field* GetField(int fieldNumber) override;

    bool CopyHasFlag(uint32_t flag) const override { return (flags_ & flag) == flag; }
    uint32_t GetCopyFlags() const override { return flags_; }
    void SetCopyFlags(uint32_t flags) override { flags_ |= flags; }
    void ClearCopyFlags(uint32_t flags) override { flags_ &= ~flags; }

    int GetOptionGroup(int fieldNumber) const override;
    void SetOptionInGroup(int fieldNumber) override;

    FormCopy* GetParent() const override;
    void Refresh() override {}

    KitFormMgr& Manager() const { return *manager_; }
    const FormDef& Def() const;
    KitField* FieldAt(int number);  // null when out of range
    KitField* FieldByName(std::string_view name, int index);
    std::vector<KitField>& Fields() { return fields_; }

    void SetCopyNumber(int number) { copyNumber_ = number; }
    void SetFlagsExactly(uint32_t flags) { flags_ = flags; }
    int ParentForm() const { return parentForm_; }
    int ParentCopy() const { return parentCopy_; }
    void SetParent(int form, int copyNumber) {
        parentForm_ = form;
        parentCopy_ = copyNumber;
    }

    std::vector<uint8_t> Serialize() const;
    void SerializeInto(std::vector<uint8_t>& bytes) const;  // bytes' room is used again
    void SwitchOffGroup(int group, int exceptNumber);

private:
    KitFormMgr* manager_;
    int form_;
    int copyNumber_;
    uint32_t flags_ = 0;
    std::string title_;
    int parentForm_ = 0;
    int parentCopy_ = 0;
    std::vector<KitField> fields_;
    std::string loadProblem_;  // why the last LoadData refused its bytes
    // The bytes GetDataSize measured, which the WriteData after it hands over: a save asks for
    // both, and each copy is serialised once, into the room the last save used.
    mutable std::vector<uint8_t> measured_;
};

class KitFormMgr final : public FormMgr {
public:
    KitFormMgr(std::string_view definitions, ModuleHooks hooks, std::string_view source);
    KitFormMgr(const KitFormMgr&) = delete;
    KitFormMgr& operator=(const KitFormMgr&) = delete;
    ~KitFormMgr();

    int IsValid() override { return valid_ ? 1 : 0; }
    void Release() override;
    int NewReturn() override;
    void ClearReturn() override;
    int FindForm(const std::string& name) override;
    int FindField(int form, const std::string& name, int index) override;
    int GetFieldKind(int form, int field) override;
    FormCopy* CreateForm(int form, int newCopy, int reserved) override;
    int GetFieldIndex(int form, int field) override;
    FormCopy* GetFormById(int form, int copyNumber) override;
    FormCopy* GetForm(int form, int ordinal) override;
    int GetCopyCount(int form) override;
    int GetMaxCopies(int form) override;
    int GetFieldCount(int form) override;
    bool FormHasFlag(int form, uint32_t flag) override;
    int GetFormCount() override { return static_cast<int>(defs_.forms.size()); }
    bool IsFederal() override { return defs_.name == "FEDERAL"; }
    bool IsState() override { return valid_ && !IsFederal(); }
    std::string GetModuleName() override { return defs_.name; }
    std::string GetModuleTitle() override;
    std::string GetModuleDescription() override { return defs_.description; }
    std::string GetFormName(int form) override;
    std::string GetFieldName(int form, int field) override;
    std::string GetFormTitle(int form) override;
    std::string GetFormDescription(int form) override;
    int GetCategoryPosition(int form, uint32_t categoryBit) override;
    void RecalculateAll() override;
    void HoldCalculation(bool hold) override;
    // What Field::Commit asks for: a recalculation now, or at the end of a hold.
    void CommitRecalculation();
    std::string GetFieldDescription(int form, int field) override;
    uint32_t GetFieldDefinedFlags(int form, int field) override;
    long long GetNamedInt(const std::string& name) override;
    Money GetNamedAmount(const std::string& name) override;
    bool HasNamedValue(const std::string& name) override;
    std::string GetNamedText(const std::string& name) override;
    Field* GetNamedField(const std::string& name) override;
    void RegisterState(FormMgr* state) override;
    void AttachState(FormMgr* state) override;
    void DetachState(FormMgr* state) override;
    std::vector<std::string> GetNamedValueNames() override;
    std::vector<FormCopy*> GetSupportingForms(FormCopy* copy, int field) override;
    std::vector<FormCopy*> GetRelatedForms(FormCopy* copy) override;
    std::vector<int> GetCreatingForms(int form) override;
    int GetFieldMaxLength(int form, int field) override;
    void DeleteForm(FormCopy* copy) override;
    bool IsChildForm(int parentForm, int childForm) override;
    bool LinkChild(FormCopy* parent, FormCopy* child) override;
    int GetMaxChildren(int parentForm, int childForm) override;
    int GetFieldPlaces(int form, int field) override;
    int GetChildCount(FormCopy* parent, int childForm) override;
    FormCopy* GetChild(FormCopy* parent, int childForm, int ordinal) override;
    bool IsChildOnlyForm(int form) override;
    bool IsCreatedByModule(int form) override;
    int GetChoiceCount(int form, int field) override;
    std::string GetChoiceText(int form, int field, int index) override;
    int GetOptionGroupOf(int form, int field) override;
    Money GetFieldMinAmount(int form, int field) override;
    Money GetFieldMaxAmount(int form, int field) override;
    std::vector<int> GetChildForms(int parentForm) override;
    std::vector<int> GetParentForms(int childForm) override;
    std::string GetDataVersion() override { return defs_.dataVersion; }
    uint32_t GetModuleMapSize() override;
    void WriteModuleMap(uint8_t* buffer) override;
    uint32_t GetFormMapSize(int form) override;
    void WriteFormMap(int form, uint8_t* buffer) override;
    bool ConvertFormData(const std::string& formName, const std::string& savedVersion,
                         const std::vector<uint8_t>& moduleMap, const std::vector<uint8_t>& federalModuleMap,
                         const std::vector<uint8_t>& formMap, const std::vector<uint8_t>& formData) override;
    bool IsFieldInForm(int form, const std::string& fieldName) override;
    std::string GetPriorYearFormName(int form) override;
    void SetHost(ShellHost* host) override { host_ = host; }
    std::vector<std::string> GetCalcProblems() override { return calcProblems_; }
    bool ImportPriorYearForm(const std::string& formName, const std::vector<uint8_t>& moduleMap,
                             const std::vector<uint8_t>& formMap, const std::vector<uint8_t>& formData) override;

    // The kit's own side.
    const ModuleDefs& Defs() const { return defs_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<std::string>& LastCalcProblems() const { return calcProblems_; }
    ShellHost* Host() const { return host_; }
    KitCopy* Own(const FormCopy* copy) const;  // the copy when it is one of ours, else null
    KitCopy* CopyAt(int form, int ordinal) const;
    KitCopy* CopyById(int form, int copyNumber) const;
    const std::vector<std::unique_ptr<KitCopy>>* CopiesOf(int form) const;
    KitCopy* MakeCopy(int form, bool required);
    std::vector<KitCopy*> ChildrenOf(const KitCopy& parent, int childForm) const;
    void DeleteCopyAndRelated(KitCopy* copy);
    // A copy loaded or converted takes back its saved identity when that is free.
    void TakeIdentity(KitCopy& copy, int saved);

    // Line item details: a money line whose details (the return's "DL_" record, read through
    // the host) hold amounts takes their total at every calculation. A field just committed
    // is looked at again (its details may have been saved or cleared); copies read from a
    // return are all looked at before the next calculation.
    void NoteDetails(KitCopy& copy, KitField& field);
    void LookForDetailsLater() { scanDetails_ = true; }

private:
    void CollectRelated(const KitCopy& copy, std::vector<KitCopy*>& out) const;
    const FieldDef* FieldDefOf(int form, int field) const;
    bool ConvertInto(KitCopy& copy, const SavedCopy& saved, const SavedModuleMap& moduleMap,
                     const SavedFormMap& formMap, bool priorYear);
    void ScanDetails();
    void ApplyDetails();
    // The total of a field's details; nullopt when it has none with an amount.
    std::optional<Money> DetailsTotal(const KitCopy& copy, const KitField& field) const;
    // The details of a line are gone: the line no longer shows their total.
    static void DropDetails(KitField& field);
    bool ImportHere(const std::string& formName, const SavedModuleMap& moduleMap, const std::vector<uint8_t>& formMap,
                    const std::vector<uint8_t>& formData);

    struct FormState {
        std::vector<std::unique_ptr<KitCopy>> copies;
        std::unordered_map<int, KitCopy*> byNumber;  // the same copies by their identity
        int nextCopyNumber = 1;
    };

    KitFormMgr(SharedDefs shared, ModuleHooks hooks);

    std::shared_ptr<const ModuleDefs> defsOwner_;  // parsed once, shared with the module's other managers
    const ModuleDefs& defs_;
    std::vector<std::string> errors_;
    bool valid_ = false;
    ModuleHooks hooks_;
    ShellHost* host_ = nullptr;
    std::vector<FormState> forms_;
    std::vector<FormMgr*> registeredStates_;
    std::vector<FormMgr*> attachedStates_;
    bool calculating_ = false;
    bool held_ = false;
    bool heldCommit_ = false;  // a commit came while held
    std::vector<std::string> calcProblems_;
    // Prior-year import: 2002 (form name, copy number) -> this year's (form, copy number), so
    // that children find the parent they had last year.
    std::map<std::pair<std::string, int>, std::pair<int, int>> imported_;
    struct PendingLink {
        std::pair<std::string, int> parentKey;
        int form = 0;
        int copyNumber = 0;
    };
    std::vector<PendingLink> pendingLinks_;
    std::set<std::tuple<int, int, int>> detailed_;  // form, copy number, field number
    bool scanDetails_ = false;
    // The module map and the forms' maps follow from the definitions alone: each is written
    // once, when first asked for, and handed out again at every save.
    const std::vector<uint8_t>& ModuleMapBytes();
    const std::vector<uint8_t>& FormMapBytes(int form);  // form in range
    std::optional<std::vector<uint8_t>> moduleMap_;
    std::vector<std::optional<std::vector<uint8_t>>> formMaps_;
};

}  // namespace tolvar::kit
