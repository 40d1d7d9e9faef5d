// The calculation's view of the return, and the factory of kit managers.

#include <algorithm>

#include "KitFormMgr.h"
#include "engine/ShellHost.h"

namespace tolvar::kit {

// ---- CopyRef ----

KitCopy* CopyRef::Resolve() const {
    // A CopyRef stores the calc, a form number and a copy number instead of a pointer, so every
    // access looks the copy up again. A default handle, copy number 0, or a copy deleted since
    // gives null, and each reader below then returns its empty value.
    if (!calc_ || copyNumber_ == 0) return nullptr;
    return calc_->manager_.CopyById(form_, copyNumber_);
}

// Looks a field up by name and element index. A miss is added to the calc's problems under a name
// like "FORM.FIELD(3)", where the index appears only when it is nonzero, and the caller gets null.
KitField* CopyRef::FieldFor(std::string_view field, int index) const {
    KitCopy* copy = Resolve();
    if (!copy) return nullptr;
    KitField* found = copy->FieldByName(field, index);
    if (!found) {
        std::string name = copy->Def().name + "." + std::string(field);
        if (index != 0) name += "(" + std::to_string(index) + ")";
        calc_->Problem("no field " + name);
    }
    return found;
}

// The same lookup as Resolve, returned as the engine's FormCopy type.
FormCopy* CopyRef::Copy() const { return Resolve(); }

std::string CopyRef::FormName() const {
    KitCopy* copy = Resolve();
    return copy ? copy->Def().name : std::string();
}

// Gives the stored copy number only while the copy still resolves, so a handle to a deleted copy
// reads 0.
int CopyRef::Id() const { return Resolve() ? copyNumber_ : 0; }

int CopyRef::Ordinal() const {
    KitCopy* copy = Resolve();
    return copy ? copy->GetCopyOrdinal() : 0;
}

// Every reader falls back to a neutral value when the copy or field is missing: 0 for numbers,
// kNoDate, an empty string, false, or -1 from Choice.
Money CopyRef::Amount(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f ? f->GetAmount() : 0;
}

long long CopyRef::Int(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f ? f->GetInt() : 0;
}

double CopyRef::Real(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f ? f->GetDouble() : 0;
}

TaxDate CopyRef::Date(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f ? f->GetDate() : kNoDate;
}

std::string CopyRef::Text(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f ? f->GetText() : std::string();
}

bool CopyRef::Checked(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    // Only check and option fields can read as checked. A set field of any other kind gives false
    // here, though IsSet gives true for it.
    return f && (f->GetKind() == kFieldCheck || f->GetKind() == kFieldOption) && f->IsSet();
}

int CopyRef::Choice(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f ? f->GetChoice() : -1;
}

bool CopyRef::IsSet(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f && f->IsSet();
}

bool CopyRef::IsOverridden(std::string_view field, int index) const {
    KitField* f = FieldFor(field, index);
    return f && f->HasFlag(kFieldOverridden);
}

template <typename Write>
void CopyRef::WriteField(std::string_view field, int index, const std::string& what, Write write) {
    KitField* f = FieldFor(field, index);
    // A missing field was already reported by FieldFor, and a field the calc may not write is
    // skipped silently. Only a write that the field refuses goes on to the report below.
    if (!f || !f->CalcMayWrite() || write(*f)) return;
    // The field keeps its last value, which no longer follows the return: say so.
    std::string name = Resolve()->Def().name + "." + std::string(field);
    if (index != 0) name += "(" + std::to_string(index) + ")";
    // Money fields show their stale value as money text; every other kind shows it as quoted text.
    calc_->Problem(name + ": the calculated value " + what + " does not fit the field; it still shows " +
                   (f->GetKind() == kFieldMoney ? MoneyToText(f->GetAmount()) : "\"" + f->GetText() + "\""));
}

void CopyRef::SetAmount(std::string_view field, Money value, int index) {
    WriteField(field, index, MoneyToText(value), [&](KitField& f) { return f.SetAmount(value); });
}

void CopyRef::SetInt(std::string_view field, long long value, int index) {
    WriteField(field, index, std::to_string(value), [&](KitField& f) { return f.SetInt(value); });
}

void CopyRef::SetReal(std::string_view field, double value, int index) {
    // The 4 decimals apply only to the text of the message; the field is given the full double.
    WriteField(field, index, DecimalToText(value, 4), [&](KitField& f) { return f.SetReal(value); });
}

void CopyRef::SetDate(std::string_view field, TaxDate value, int index) {
    WriteField(field, index, DateToShortText(value), [&](KitField& f) { return f.SetDate(value); });
}

void CopyRef::SetText(std::string_view field, std::string_view value, int index) {
    WriteField(field, index, "\"" + std::string(value) + "\"",
               [&](KitField& f) { return f.SetText(std::string(value)); });
}

void CopyRef::SetChecked(std::string_view field, bool value, int index) {
    WriteField(field, index, value ? "checked" : "unchecked", [&](KitField& f) {
        // Refused for any kind other than check or option, which turns the write into a reported
        // problem.
        if (f.GetKind() != kFieldCheck && f.GetKind() != kFieldOption) return false;
        f.SetChecked(value ? 1 : 0);
        return true;
    });
}

void CopyRef::SetChoice(std::string_view field, int choice, int index) {
    WriteField(field, index, "choice " + std::to_string(choice), [&](KitField& f) {
        // The accepted range is -1 through one less than the choice count. With 3 choices, -1, 0,
        // 1 and 2 pass, while 3 or -2 are refused and reported.
        if (f.GetKind() != kFieldChoice || choice < -1 || choice >= f.GetChoiceCount()) return false;
        f.SelectChoice(choice);
        return true;
    });
}

void CopyRef::Clear(std::string_view field, int index) {
    WriteField(field, index, "empty", [&](KitField& f) {
        // The flags are saved before Reset and put back exactly afterwards: every bit is cleared,
        // then the saved set is applied. Only the value is emptied, and Clear always reports
        // success.
        uint32_t flags = f.GetFlags();
        f.Reset();
        f.ClearFlags(~0u);
        f.SetFlags(flags);
        return true;
    });
}

std::vector<CopyRef> CopyRef::Children(std::string_view childForm) const {
    std::vector<CopyRef> result;
    KitCopy* copy = Resolve();
    if (!copy) return result;
    // A missing parent copy gives an empty list without a problem. An unknown child form name
    // gives an empty list and a problem.
    int form = calc_->manager_.Defs().FindForm(childForm);
    if (form == 0) {
        calc_->Problem("no form " + std::string(childForm));
        return result;
    }
    for (KitCopy* child : calc_->manager_.ChildrenOf(*copy, form)) {
        result.push_back(CopyRef(calc_, form, child->GetCopyNumber()));
    }
    return result;
}

CopyRef CopyRef::Parent() const {
    KitCopy* copy = Resolve();
    // A copy with no parent form number, or no parent object, gives the empty handle.
    if (!copy || copy->ParentForm() == 0 || !copy->GetParent()) return {};
    return CopyRef(calc_, copy->ParentForm(), copy->ParentCopy());
}

// ---- ContractReader ----

Field* ContractReader::Find(std::string_view form, std::string_view field, int ordinal, int index) const {
    // Unlike CopyRef, these readers never record problems. A missing manager, form, copy or field
    // gives null, and the typed readers then return their neutral values.
    if (!manager_) return nullptr;
    int formNumber = manager_->FindForm(std::string(form));
    if (formNumber == 0) return nullptr;
    FormCopy* copy = manager_->GetForm(formNumber, ordinal);
    int fieldNumber = manager_->FindField(formNumber, std::string(field), index);
    return copy && fieldNumber ? copy->GetField(fieldNumber) : nullptr;
}

int ContractReader::CopyCount(std::string_view form) const {
    if (!manager_) return 0;
    int formNumber = manager_->FindForm(std::string(form));
    return formNumber ? manager_->GetCopyCount(formNumber) : 0;
}

Money ContractReader::Amount(std::string_view form, std::string_view field, int ordinal, int index) const {
    Field* f = Find(form, field, ordinal, index);
    return f ? f->GetAmount() : 0;
}

long long ContractReader::Int(std::string_view form, std::string_view field, int ordinal, int index) const {
    Field* f = Find(form, field, ordinal, index);
    return f ? f->GetInt() : 0;
}

TaxDate ContractReader::Date(std::string_view form, std::string_view field, int ordinal, int index) const {
    Field* f = Find(form, field, ordinal, index);
    return f ? f->GetDate() : kNoDate;
}

std::string ContractReader::Text(std::string_view form, std::string_view field, int ordinal, int index) const {
    Field* f = Find(form, field, ordinal, index);
    return f ? f->GetText() : std::string();
}

bool ContractReader::Checked(std::string_view form, std::string_view field, int ordinal, int index) const {
    Field* f = Find(form, field, ordinal, index);
    // Here "checked" means only that the field is set; the field's kind is not tested.
    return f && f->IsSet();
}

Money ContractReader::NamedAmount(std::string_view name) const {
    return manager_ ? manager_->GetNamedAmount(std::string(name)) : 0;
}

// ---- Calc ----

FormMgr& Calc::Manager() { return manager_; }

ShellHost* Calc::Host() const { return manager_.Host(); }

ContractReader Calc::Federal() const {
    // A manager that is itself federal reads itself. Otherwise the host is asked for the federal
    // manager. Without a host, the reader has no manager and every read comes back empty.
    if (manager_.IsFederal()) return ContractReader(&manager_);
    ShellHost* host = manager_.Host();
    return ContractReader(host ? host->GetFederalFormMgr() : nullptr);
}

void Calc::Problem(std::string text) {
    // Problems are kept once per exact text, in the order first seen. A field missing on every
    // copy in a Sum loop is therefore reported once.
    if (std::find(problems_.begin(), problems_.end(), text) == problems_.end()) problems_.push_back(std::move(text));
}

namespace {

int FormOrProblem(KitFormMgr& manager, Calc& calc, std::string_view form) {
    int number = manager.Defs().FindForm(form);
    // Returns 0 for an unknown form and records the problem. Callers still pass that 0 on to the
    // manager.
    if (number == 0) calc.Problem("no form " + std::string(form));
    return number;
}

}  // namespace

CopyRef Calc::Form(std::string_view form, int ordinal) {
    int number = FormOrProblem(manager_, *this, form);
    KitCopy* copy = manager_.CopyAt(number, ordinal);
    return copy ? CopyRef(this, number, copy->GetCopyNumber()) : CopyRef();
}

CopyRef Calc::FormById(std::string_view form, int copyNumber) {
    int number = FormOrProblem(manager_, *this, form);
    KitCopy* copy = manager_.CopyById(number, copyNumber);
    // Checks that the copy exists but keeps the copy number it was given.
    return copy ? CopyRef(this, number, copyNumber) : CopyRef();
}

std::vector<CopyRef> Calc::Copies(std::string_view form) {
    std::vector<CopyRef> result;
    int number = FormOrProblem(manager_, *this, form);
    if (const auto* copies = manager_.CopiesOf(number)) {
        // CopiesOf may return null, for example for form 0, which gives an empty vector.
        for (const auto& copy : *copies) result.push_back(CopyRef(this, number, copy->GetCopyNumber()));
    }
    return result;
}

int Calc::CopyCount(std::string_view form) {
    const auto* copies = manager_.CopiesOf(FormOrProblem(manager_, *this, form));
    return copies ? static_cast<int>(copies->size()) : 0;
}

Money Calc::Sum(std::string_view form, std::string_view field, int index) {
    Money total = 0;
    // A copy without the field adds 0, and the missing field is reported once through Problem's
    // deduplication.
    for (const CopyRef& copy : Copies(form)) total += copy.Amount(field, index);
    return total;
}

CopyRef Calc::Ensure(std::string_view form) {
    int number = FormOrProblem(manager_, *this, form);
    if (number == 0) return {};
    // Ensure returns the first copy if there is one. Otherwise it makes a copy, passing the form's
    // ALWAYS flag from the definitions.
    if (KitCopy* copy = manager_.CopyAt(number, 1)) return CopyRef(this, number, copy->GetCopyNumber());
    KitCopy* made = manager_.MakeCopy(number, manager_.Defs().Form(number)->always);
    return made ? CopyRef(this, number, made->GetCopyNumber()) : CopyRef();
}

CopyRef Calc::Create(std::string_view form) {
    int number = FormOrProblem(manager_, *this, form);
    // Create always makes a new copy, passing false for that flag. An unknown form gives the empty
    // handle without calling MakeCopy.
    KitCopy* made = number ? manager_.MakeCopy(number, false) : nullptr;
    return made ? CopyRef(this, number, made->GetCopyNumber()) : CopyRef();
}

void Calc::Delete(CopyRef copy) {
    // A handle that no longer resolves deletes nothing.
    if (KitCopy* own = copy.Resolve()) manager_.DeleteCopyAndRelated(own);
}

// ---- Factory ----

FormMgrPtr CreateKitFormMgr(std::string_view definitions, ModuleHooks hooks, std::string_view source) {
    try {
        // Any exception thrown while the manager is being built returns null instead of escaping.
        // The unique_ptr hands ownership to FormMgrPtr through release.
        return FormMgrPtr(std::make_unique<KitFormMgr>(definitions, std::move(hooks), source).release());
    } catch (...) {
        return nullptr;
    }
}

std::vector<std::string> DefinitionErrors(FormMgr* manager) {
    // Both queries answer only for kit managers. Any other FormMgr, or null, gives an empty list.
    auto* kit = dynamic_cast<KitFormMgr*>(manager);
    return kit ? kit->Errors() : std::vector<std::string>();
}

std::vector<std::string> CalcProblems(FormMgr* manager) {
    auto* kit = dynamic_cast<KitFormMgr*>(manager);
    return kit ? kit->LastCalcProblems() : std::vector<std::string>();
}

}  // namespace tolvar::kit
