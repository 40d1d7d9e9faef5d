#include "KitFormMgr.h"

#include <algorithm>

#include "platform/Text.h"

#ifndef TOLVAR_KIT_PROGRAM_VERSION
#define TOLVAR_KIT_PROGRAM_VERSION "1.0"
#endif

namespace tolvar::kit {

namespace {

// Half-parsed definitions would answer questions inconsistently: a manager of invalid
// definitions keeps only the module's name.
SharedDefs UsableDefs(std::string_view definitions, std::string_view source) {
    SharedDefs shared = ParseFormDefsOnce(definitions, source);
    if (!shared.result.ok) {
        auto empty = std::make_shared<ModuleDefs>();
        empty->name = shared.defs->name;
        shared.defs = std::move(empty);
    }
    return shared;
}

}  // namespace

KitFormMgr::KitFormMgr(std::string_view definitions, ModuleHooks hooks, std::string_view source)
    : KitFormMgr(UsableDefs(definitions, source), std::move(hooks)) {}

KitFormMgr::KitFormMgr(SharedDefs shared, ModuleHooks hooks)
    : defsOwner_(std::move(shared.defs)),
      defs_(*defsOwner_),
      errors_(std::move(shared.result.errors)),
      valid_(shared.result.ok),
      hooks_(std::move(hooks)) {
    forms_.resize(defs_.forms.size());
}

KitFormMgr::~KitFormMgr() = default;

void KitFormMgr::Release() {
    // The manager owns itself from the moment the program got it; this ends that.
    std::unique_ptr<KitFormMgr> self(this);
}

int KitFormMgr::NewReturn() {
    if (!valid_) return 0;
    try {
        ClearReturn();
        for (int form = 1; form <= GetFormCount(); ++form) {
            if (defs_.Form(form)->always && !MakeCopy(form, true)) return 0;
        }
        if (hooks_.newReturn) {
            Calc calc(*this);
            hooks_.newReturn(calc);
        }
        RecalculateAll();
        return 1;
    } catch (...) {
        return 0;
    }
}

void KitFormMgr::ClearReturn() {
    for (FormState& state : forms_) {
        state.copies.clear();
        state.byNumber.clear();
        state.nextCopyNumber = 1;
    }
    imported_.clear();
    pendingLinks_.clear();
    detailed_.clear();
    scanDetails_ = true;  // the next return's details are looked for when it is calculated
}

int KitFormMgr::FindForm(const std::string& name) { return defs_.FindForm(name); }

int KitFormMgr::FindField(int form, const std::string& name, int index) {
    const FormDef* def = defs_.Form(form);
    return def ? def->FindField(name, index) : 0;
}

const FieldDef* KitFormMgr::FieldDefOf(int form, int field) const {
    const FormDef* def = defs_.Form(form);
    return def ? def->FieldOfNumber(field) : nullptr;
}

int KitFormMgr::GetFieldKind(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->kind : 0;
}

FormCopy* KitFormMgr::CreateForm(int form, int newCopy, int /*reserved*/) {
    try {
        // Only the first copy of a form the return always has is required; every other copy,
        // made for the user or about to take saved data, may be deleted.
        const FormDef* def = defs_.Form(form);
        bool required = newCopy != 0 && def && def->always && GetCopyCount(form) == 0;
        return MakeCopy(form, required);
    } catch (...) {
        return nullptr;
    }
}

KitCopy* KitFormMgr::MakeCopy(int form, bool required) {
    const FormDef* def = defs_.Form(form);
    if (!def) return nullptr;
    FormState& state = forms_[static_cast<size_t>(form - 1)];
    if (static_cast<int>(state.copies.size()) >= def->maxCopies) return nullptr;
    // Identities are 16-bit in form positions and never reused while the return is open.
    if (state.nextCopyNumber > 65535) return nullptr;
    auto copy = std::make_unique<KitCopy>(this, form, state.nextCopyNumber++);
    if (required) copy->SetCopyFlags(kCopyRequired);
    state.byNumber[copy->GetCopyNumber()] = copy.get();
    state.copies.push_back(std::move(copy));
    return state.copies.back().get();
}

void KitFormMgr::TakeIdentity(KitCopy& copy, int saved) {
    if (saved < 1 || saved > 65535 || saved == copy.GetCopyNumber()) return;
    if (CopyById(copy.GetFormIndex(), saved)) return;
    FormState& state = forms_[static_cast<size_t>(copy.GetFormIndex() - 1)];
    state.byNumber.erase(copy.GetCopyNumber());
    copy.SetCopyNumber(saved);
    state.byNumber[saved] = &copy;
    state.nextCopyNumber = std::max(state.nextCopyNumber, saved + 1);
}

int KitFormMgr::GetFieldIndex(int form, int field) {
    const FormDef* def = defs_.Form(form);
    if (!def || field < 1 || field > def->fieldCount) return 0;
    return def->indexOfNumber[static_cast<size_t>(field - 1)];
}

const std::vector<std::unique_ptr<KitCopy>>* KitFormMgr::CopiesOf(int form) const {
    if (form < 1 || form > static_cast<int>(forms_.size())) return nullptr;
    return &forms_[static_cast<size_t>(form - 1)].copies;
}

KitCopy* KitFormMgr::CopyAt(int form, int ordinal) const {
    const auto* copies = CopiesOf(form);
    if (!copies || ordinal < 1 || ordinal > static_cast<int>(copies->size())) return nullptr;
    return (*copies)[static_cast<size_t>(ordinal - 1)].get();
}

KitCopy* KitFormMgr::CopyById(int form, int copyNumber) const {
    // Every field read of a calculation comes here: the copies are indexed by their identity.
    if (form < 1 || form > static_cast<int>(forms_.size()) || copyNumber < 1) return nullptr;
    const auto& byNumber = forms_[static_cast<size_t>(form - 1)].byNumber;
    auto it = byNumber.find(copyNumber);
    return it == byNumber.end() ? nullptr : it->second;
}

KitCopy* KitFormMgr::Own(const FormCopy* copy) const {
    if (!copy) return nullptr;
    // Compare addresses only: a stale or foreign pointer is never dereferenced.
    for (const FormState& state : forms_) {
        for (const auto& own : state.copies) {
            if (own.get() == copy) return own.get();
        }
    }
    return nullptr;
}

FormCopy* KitFormMgr::GetFormById(int form, int copyNumber) { return CopyById(form, copyNumber); }

FormCopy* KitFormMgr::GetForm(int form, int ordinal) { return CopyAt(form, ordinal); }

int KitFormMgr::GetCopyCount(int form) {
    const auto* copies = CopiesOf(form);
    return copies ? static_cast<int>(copies->size()) : 0;
}

int KitFormMgr::GetMaxCopies(int form) {
    const FormDef* def = defs_.Form(form);
    return def ? def->maxCopies : 0;
}

int KitFormMgr::GetFieldCount(int form) {
    const FormDef* def = defs_.Form(form);
    return def ? def->fieldCount : 0;
}

bool KitFormMgr::FormHasFlag(int form, uint32_t flag) {
    const FormDef* def = defs_.Form(form);
    if (!def || flag == 0) return false;
    uint32_t flags = def->always ? kFormAlwaysHasCopy : 0;
    return (flags & flag) == flag;
}

std::string KitFormMgr::GetModuleTitle() {
    if (defs_.dataVersion.empty()) return {};
    return defs_.dataVersion + " " TOLVAR_KIT_PROGRAM_VERSION;
}

std::string KitFormMgr::GetFormName(int form) {
    const FormDef* def = defs_.Form(form);
    return def ? def->name : std::string();
}

std::string KitFormMgr::GetFieldName(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->name : std::string();
}

std::string KitFormMgr::GetFormTitle(int form) {
    const FormDef* def = defs_.Form(form);
    return def ? def->title : std::string();
}

std::string KitFormMgr::GetFormDescription(int form) {
    const FormDef* def = defs_.Form(form);
    return def ? def->description : std::string();
}

int KitFormMgr::GetCategoryPosition(int form, uint32_t categoryBit) {
    const FormDef* def = defs_.Form(form);
    if (!def) return 0;
    for (const CategoryPlace& place : def->categories) {
        if (place.bit == categoryBit) return place.position;
    }
    return 0;
}

void KitFormMgr::HoldCalculation(bool hold) {
    held_ = hold;
    if (hold || !heldCommit_) return;
    heldCommit_ = false;
    RecalculateAll();
}

void KitFormMgr::CommitRecalculation() {
    if (held_) heldCommit_ = true;
    else RecalculateAll();
}

void KitFormMgr::RecalculateAll() {
    if (calculating_ || !valid_) return;
    calculating_ = true;
    heldCommit_ = false;
    ApplyDetails();
    if (hooks_.calculate) {
        Calc calc(*this);
        try {
            hooks_.calculate(calc);
        } catch (const std::exception& e) {
            calc.Problem(std::string("the calculation failed: ") + e.what());
        } catch (...) {
            calc.Problem("the calculation failed");
        }
        calcProblems_ = calc.Problems();
    }
    calculating_ = false;
    // States read federal values, so they follow the federal calculation.
    std::vector<FormMgr*> states = attachedStates_;
    for (FormMgr* state : states) {
        if (state != this) state->RecalculateAll();
    }
}

std::string KitFormMgr::GetFieldDescription(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->label : std::string();
}

uint32_t KitFormMgr::GetFieldDefinedFlags(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->flags : 0;
}

long long KitFormMgr::GetNamedInt(const std::string& name) {
    const NamedDef* named = defs_.FindNamed(name);
    KitCopy* copy = named ? CopyAt(named->form, 1) : nullptr;
    KitField* field = copy ? copy->FieldAt(named->field) : nullptr;
    return field ? field->GetInt() : 0;
}

Money KitFormMgr::GetNamedAmount(const std::string& name) {
    const NamedDef* named = defs_.FindNamed(name);
    KitCopy* copy = named ? CopyAt(named->form, 1) : nullptr;
    KitField* field = copy ? copy->FieldAt(named->field) : nullptr;
    return field ? field->GetAmount() : 0;
}

bool KitFormMgr::HasNamedValue(const std::string& name) { return defs_.FindNamed(name) != nullptr; }

std::string KitFormMgr::GetNamedText(const std::string& name) {
    const NamedDef* named = defs_.FindNamed(name);
    KitCopy* copy = named ? CopyAt(named->form, 1) : nullptr;
    KitField* field = copy ? copy->FieldAt(named->field) : nullptr;
    return field ? field->GetText() : std::string();
}

Field* KitFormMgr::GetNamedField(const std::string& name) {
    const NamedDef* named = defs_.FindNamed(name);
    if (!named) return nullptr;
    KitCopy* copy = CopyAt(named->form, 1);
    if (!copy) {
        try {
            copy = MakeCopy(named->form, defs_.Form(named->form)->always);
        } catch (...) {
            return nullptr;
        }
    }
    return copy ? copy->FieldAt(named->field) : nullptr;
}

void KitFormMgr::RegisterState(FormMgr* state) {
    if (!state || state == this) return;
    if (std::find(registeredStates_.begin(), registeredStates_.end(), state) == registeredStates_.end()) {
        registeredStates_.push_back(state);
    }
}

void KitFormMgr::AttachState(FormMgr* state) {
    if (!state || state == this) return;
    RegisterState(state);
    if (std::find(attachedStates_.begin(), attachedStates_.end(), state) == attachedStates_.end()) {
        attachedStates_.push_back(state);
    }
}

void KitFormMgr::DetachState(FormMgr* state) {
    attachedStates_.erase(std::remove(attachedStates_.begin(), attachedStates_.end(), state), attachedStates_.end());
}

std::vector<std::string> KitFormMgr::GetNamedValueNames() {
    std::vector<std::string> names;
    for (const NamedDef& named : defs_.named) names.push_back(named.name);
    return names;
}

std::vector<FormCopy*> KitFormMgr::GetSupportingForms(FormCopy* copy, int field) {
    KitCopy* own = Own(copy);
    if (!own || !own->FieldAt(field)) return {};
    try {
        if (hooks_.supportingForms) {
            Calc calc(*this);
            CopyRef ref = calc.FormById(own->Def().name, own->GetCopyNumber());
            return hooks_.supportingForms(calc, ref, field);
        }
        std::vector<FormCopy*> result;
        if (!own->FieldAt(field)->HasFlag(kFieldHasSupport)) return result;
        for (int child : GetChildForms(own->GetFormIndex())) {
            for (KitCopy* c : ChildrenOf(*own, child)) result.push_back(c);
        }
        return result;
    } catch (...) {
        return {};
    }
}

void KitFormMgr::CollectRelated(const KitCopy& copy, std::vector<KitCopy*>& out) const {
    for (const ChildDef& relation : defs_.children) {
        if (std::find(relation.parents.begin(), relation.parents.end(), copy.GetFormIndex()) == relation.parents.end()) {
            continue;
        }
        for (KitCopy* child : ChildrenOf(copy, relation.child)) {
            if (std::find(out.begin(), out.end(), child) != out.end()) continue;  // never loop
            out.push_back(child);
            CollectRelated(*child, out);
        }
    }
}

std::vector<FormCopy*> KitFormMgr::GetRelatedForms(FormCopy* copy) {
    KitCopy* own = Own(copy);
    if (!own) return {};
    std::vector<KitCopy*> related;
    CollectRelated(*own, related);
    related.erase(std::remove(related.begin(), related.end(), own), related.end());
    return {related.begin(), related.end()};
}

std::vector<int> KitFormMgr::GetCreatingForms(int form) {
    const FormDef* def = defs_.Form(form);
    if (!def) return {};
    std::vector<int> forms = GetParentForms(form);
    for (const std::string& name : def->createdBy) {
        int creator = defs_.FindForm(name);
        if (creator && std::find(forms.begin(), forms.end(), creator) == forms.end()) forms.push_back(creator);
    }
    return forms;
}

int KitFormMgr::GetFieldMaxLength(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->maxLength : 0;
}

void KitFormMgr::DeleteForm(FormCopy* copy) {
    KitCopy* own = Own(copy);
    if (!own || own->CopyHasFlag(kCopyRequired)) return;
    DeleteCopyAndRelated(own);
}

void KitFormMgr::DeleteCopyAndRelated(KitCopy* copy) {
    std::vector<KitCopy*> doomed{copy};
    CollectRelated(*copy, doomed);
    for (KitCopy* gone : doomed) {
        FormState& state = forms_[static_cast<size_t>(gone->GetFormIndex() - 1)];
        state.byNumber.erase(gone->GetCopyNumber());
        for (auto it = detailed_.begin(); it != detailed_.end();) {
            if (std::get<0>(*it) == gone->GetFormIndex() && std::get<1>(*it) == gone->GetCopyNumber()) it = detailed_.erase(it);
            else ++it;
        }
        auto& copies = state.copies;
        copies.erase(std::remove_if(copies.begin(), copies.end(), [gone](const auto& c) { return c.get() == gone; }),
                     copies.end());
    }
}

bool KitFormMgr::IsChildForm(int parentForm, int childForm) { return defs_.FindChild(parentForm, childForm) != nullptr; }

std::vector<KitCopy*> KitFormMgr::ChildrenOf(const KitCopy& parent, int childForm) const {
    std::vector<KitCopy*> result;
    const auto* copies = CopiesOf(childForm);
    if (!copies || !defs_.FindChild(parent.GetFormIndex(), childForm)) return result;
    for (const auto& copy : *copies) {
        if (copy->ParentForm() == parent.GetFormIndex() && copy->ParentCopy() == parent.GetCopyNumber()) {
            result.push_back(copy.get());
        }
    }
    return result;
}

bool KitFormMgr::LinkChild(FormCopy* parent, FormCopy* child) {
    KitCopy* ownParent = Own(parent);
    KitCopy* ownChild = Own(child);
    if (!ownParent || !ownChild || ownParent == ownChild) return false;
    const ChildDef* relation = defs_.FindChild(ownParent->GetFormIndex(), ownChild->GetFormIndex());
    if (!relation) return false;
    if (ownChild->GetParent() == ownParent) return true;
    if (ownChild->GetParent()) return false;  // a child has one parent
    if (static_cast<int>(ChildrenOf(*ownParent, ownChild->GetFormIndex()).size()) >= relation->maxChildren) return false;
    // The parent must not sit below the child already.
    for (FormCopy* up = ownParent; up; up = up->GetParent()) {
        if (up == ownChild) return false;
    }
    ownChild->SetParent(ownParent->GetFormIndex(), ownParent->GetCopyNumber());
    return true;
}

int KitFormMgr::GetMaxChildren(int parentForm, int childForm) {
    const ChildDef* relation = defs_.FindChild(parentForm, childForm);
    return relation ? relation->maxChildren : 0;
}

int KitFormMgr::GetFieldPlaces(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->places : 0;
}

int KitFormMgr::GetChildCount(FormCopy* parent, int childForm) {
    KitCopy* own = Own(parent);
    return own ? static_cast<int>(ChildrenOf(*own, childForm).size()) : 0;
}

FormCopy* KitFormMgr::GetChild(FormCopy* parent, int childForm, int ordinal) {
    KitCopy* own = Own(parent);
    if (!own) return nullptr;
    std::vector<KitCopy*> children = ChildrenOf(*own, childForm);
    if (ordinal < 1 || ordinal > static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(ordinal - 1)];
}

bool KitFormMgr::IsChildOnlyForm(int form) {
    const FormDef* def = defs_.Form(form);
    return def && def->childOnly;
}

bool KitFormMgr::IsCreatedByModule(int form) {
    const FormDef* def = defs_.Form(form);
    return def && def->created;
}

int KitFormMgr::GetChoiceCount(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? static_cast<int>(def->choices.size()) : 0;
}

std::string KitFormMgr::GetChoiceText(int form, int field, int index) {
    const FieldDef* def = FieldDefOf(form, field);
    if (!def || index < 0 || index >= static_cast<int>(def->choices.size())) return {};
    return def->choices[static_cast<size_t>(index)];
}

int KitFormMgr::GetOptionGroupOf(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->group : 0;
}

Money KitFormMgr::GetFieldMinAmount(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->minAmount : 0;
}

Money KitFormMgr::GetFieldMaxAmount(int form, int field) {
    const FieldDef* def = FieldDefOf(form, field);
    return def ? def->maxAmount : 0;
}

std::vector<int> KitFormMgr::GetChildForms(int parentForm) {
    std::vector<int> result;
    for (const ChildDef& relation : defs_.children) {
        if (std::find(relation.parents.begin(), relation.parents.end(), parentForm) != relation.parents.end() &&
            std::find(result.begin(), result.end(), relation.child) == result.end()) {
            result.push_back(relation.child);
        }
    }
    return result;
}

std::vector<int> KitFormMgr::GetParentForms(int childForm) {
    std::vector<int> result;
    for (const ChildDef& relation : defs_.children) {
        if (relation.child != childForm) continue;
        for (int parent : relation.parents) {
            if (std::find(result.begin(), result.end(), parent) == result.end()) result.push_back(parent);
        }
    }
    return result;
}

namespace {

SavedModuleMap ModuleMapOf(const ModuleDefs& defs) {
    SavedModuleMap map;
    map.module = defs.name;
    map.dataVersion = defs.dataVersion;
    for (size_t i = 0; i < defs.forms.size(); ++i) map.forms.emplace_back(static_cast<int>(i + 1), defs.forms[i].name);
    return map;
}

SavedFormMap FormMapOf(const FormDef& form) {
    SavedFormMap map;
    map.form = form.name;
    for (int number = 1; number <= form.fieldCount; ++number) {
        const FieldDef* def = form.FieldOfNumber(number);
        map.fields.push_back({number, def->kind, form.indexOfNumber[static_cast<size_t>(number - 1)], def->name});
    }
    return map;
}

}  // namespace

const std::vector<uint8_t>& KitFormMgr::ModuleMapBytes() {
    if (!moduleMap_) moduleMap_ = WriteModuleMapBytes(ModuleMapOf(defs_));
    return *moduleMap_;
}

const std::vector<uint8_t>& KitFormMgr::FormMapBytes(int form) {
    if (formMaps_.size() != defs_.forms.size()) formMaps_.assign(defs_.forms.size(), std::nullopt);
    auto& bytes = formMaps_[static_cast<size_t>(form - 1)];
    if (!bytes) bytes = WriteFormMapBytes(FormMapOf(*defs_.Form(form)));
    return *bytes;
}

uint32_t KitFormMgr::GetModuleMapSize() { return static_cast<uint32_t>(ModuleMapBytes().size()); }

void KitFormMgr::WriteModuleMap(uint8_t* buffer) {
    if (!buffer) return;
    const std::vector<uint8_t>& bytes = ModuleMapBytes();
    std::copy(bytes.begin(), bytes.end(), buffer);
}

uint32_t KitFormMgr::GetFormMapSize(int form) {
    return defs_.Form(form) ? static_cast<uint32_t>(FormMapBytes(form).size()) : 0;
}

void KitFormMgr::WriteFormMap(int form, uint8_t* buffer) {
    if (!defs_.Form(form) || !buffer) return;
    const std::vector<uint8_t>& bytes = FormMapBytes(form);
    std::copy(bytes.begin(), bytes.end(), buffer);
}

bool KitFormMgr::IsFieldInForm(int form, const std::string& fieldName) {
    const FormDef* def = defs_.Form(form);
    return def && def->fieldByName.count(ToUpper1252(fieldName)) > 0;
}

std::string KitFormMgr::GetPriorYearFormName(int form) {
    const FormDef* def = defs_.Form(form);
    if (!def) return {};
    if (!def->priorName.empty()) return def->priorName;
    return def->HasCarryFields() ? def->name : std::string();
}

}  // namespace tolvar::kit
