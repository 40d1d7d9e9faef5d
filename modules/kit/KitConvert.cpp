// Copies saved by another data version of a module, and last year's return.

#include <cmath>

#include "KitFormMgr.h"
#include "platform/Text.h"

namespace tolvar::kit {

namespace {

// Accepts only an optional leading sign, then digits with commas allowed before at most one point,
// and at least one digit; only then is value written from ParseMoney. For example, "1,234.50"
// passes, "1.2,3" fails at the comma after the point, "12.3.4" fails at the second point, and "-"
// fails for lack of digits.
bool StrictMoney(std::string_view text, Money& value) {
    std::string trimmed = Trim(text);
    size_t i = (!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+')) ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        char c = trimmed[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c != ',' || point) {
            return false;
        }
    }
    if (!digits) return false;
    value = ParseMoney(trimmed);
    return true;
}

// Shortens the text to the field's maxLength, or to kMaxTextLength when maxLength is not positive,
// so a longer saved text still carries over cut short instead of being refused by SetTextValue's
// length check.
std::string CutText(const FieldDef& def, std::string text) {
    size_t limit = static_cast<size_t>(def.maxLength > 0 ? def.maxLength : kMaxTextLength);
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Puts a value saved with another kind into field; false when it does not carry over.
bool ConvertValue(KitField& field, const SavedValue& value) {
    // With the same kind, the raw stored parts go through the field's own setters, so the field's
    // current limits still apply; otherwise the saved kind chooses which conversions are allowed.
    const int from = value.kind;
    const int to = field.Def().kind;
    const int64_t n = value.number64;
    if (from == to) {
        switch (to) {
            case kFieldMoney: return field.SetAmount(n);
            case kFieldInteger: return field.SetInt(n);
            // The range check keeps the cast to TaxDate from narrowing a 64-bit value; SetDate
            // then accepts only the no-date markers or a real date.
            case kFieldDate: return n >= INT32_MIN && n <= INT32_MAX && field.SetDate(static_cast<TaxDate>(n));
            case kFieldDecimal: return field.SetReal(value.real);
            case kFieldCheck:
            case kFieldOption: field.SetChecked(n != 0); return true;
            // -1 is no choice; the index must also be below today's choice count, since the list
            // may now be shorter than when the value was saved.
            case kFieldChoice: return n >= -1 && n < field.GetChoiceCount() && field.SetInt(n);
            default: return field.SetText(CutText(field.Def(), value.text));
        }
    }
    const bool toText = IsTextKind(to);
    switch (from) {
        case kFieldMoney:
            // Cents to a whole number truncate toward zero: 12399 becomes 123 and -150 becomes -1.
            if (to == kFieldInteger) return field.SetInt(n / 100);
            if (to == kFieldDecimal) return field.SetReal(static_cast<double>(n) / 100.0);
            if (toText) return field.SetText(CutText(field.Def(), MoneyToText(n)));
            return false;
        case kFieldInteger:
            // Bounded before the multiply so n * 100 cannot overflow; 45 becomes 4500 cents.
            if (to == kFieldMoney) return n <= kDefaultMaxAmount / 100 && n >= -kDefaultMaxAmount / 100 && field.SetAmount(n * 100);
            if (to == kFieldDecimal) return field.SetReal(static_cast<double>(n));
            if (to == kFieldCheck || to == kFieldOption) {
                field.SetChecked(n != 0);
                return true;
            }
            if (toText) return field.SetText(CutText(field.Def(), std::to_string(n)));
            return false;
        case kFieldDecimal:
            if (to == kFieldMoney || to == kFieldInteger) {
                // Larger magnitudes are refused before scaling; llround rounds half away from
                // zero, so 0.125 becomes 13 cents as money and 2.5 becomes 3 as an integer.
                if (std::fabs(value.real) > 1e15) return false;
                return to == kFieldMoney ? field.SetAmount(std::llround(value.real * 100.0))
                                         : field.SetInt(std::llround(value.real));
            }
            if (toText) return field.SetText(CutText(field.Def(), DecimalToText(value.real, 6)));
            return false;
        case kFieldDate:
            if (toText && n >= INT32_MIN && n <= INT32_MAX) {
                return field.SetText(CutText(field.Def(), DateToShortText(static_cast<TaxDate>(n))));
            }
            return false;
        case kFieldCheck:
        case kFieldOption:
            if (to == kFieldCheck || to == kFieldOption) {
                field.SetChecked(n != 0);
                return true;
            }
            // A check becomes 1 or 0 in an integer field.
            if (to == kFieldInteger) return field.SetInt(n != 0);
            return false;
        case kFieldChoice: return false;  // the saved map does not hold the old choice texts
        default:
            // The default branch covers the text kinds; any other kind not listed above does not
            // carry over.
            if (!IsTextKind(from)) return false;
            if (toText) return field.SetText(CutText(field.Def(), value.text));
            if (to == kFieldMoney) {
                Money amount = 0;
                // Money comes from text only when the whole text reads as an amount, so stray
                // words do not become zero.
                return StrictMoney(value.text, amount) && field.SetAmount(amount);
            }
            if (to == kFieldInteger || to == kFieldDecimal || to == kFieldDate || to == kFieldChoice) {
                // These kinds parse the text through SetText; blank text is refused here because
                // SetText would take it as zero or none and the field would count as converted.
                return !Trim(value.text).empty() && field.SetText(value.text);
            }
            return false;
    }
}

// Every value's kind must agree with the saved form map: otherwise the bytes are not what the
// maps say they are.
bool ValuesMatchMap(const SavedCopy& saved, const SavedFormMap& map) {
    // A value whose number the map does not know passes here; ConvertInto later skips it.
    for (const SavedValue& value : saved.values) {
        const SavedFormField* field = map.Field(value.number);
        if (field && field->kind != value.kind) return false;
    }
    return true;
}

}  // namespace

// Matches each saved value to today's field through the old map's name and index, and returns
// whether any field ended up holding a value. For a prior-year import, wholeForm means the form
// has a prior name and marks no carry fields, so every field may come over.
bool KitFormMgr::ConvertInto(KitCopy& copy, const SavedCopy& saved, const SavedModuleMap& /*moduleMap*/,
                             const SavedFormMap& formMap, bool priorYear) {
    const FormDef& form = copy.Def();
    const bool wholeForm = priorYear && !form.priorName.empty() && !form.HasCarryFields();
    bool taken = false;
    for (const SavedValue& value : saved.values) {
        const SavedFormField* old = formMap.Field(value.number);
        if (!old) continue;
        KitField* field = copy.FieldByName(old->name, old->index);
        if (!field) continue;  // the field is gone
        const FieldDef& def = field->Def();
        if (priorYear) {
            // For last year's return, only carry fields come over, unless the whole form does.
            if (!def.carry && !wholeForm) continue;
            // Last year's calculations are redone this year unless the user had overridden them.
            if ((def.flags & kFieldCalculated) && !(value.flags & kFieldOverridden)) continue;
        }
        // On a scratch copy of the field, so a value that does not carry over leaves it alone.
        KitField scratch = *field;
        // Reset gives the definition's defaults, so the conversion starts from an empty field of
        // today's kind.
        scratch.Reset();
        if (!ConvertValue(scratch, value)) continue;
        // Flags are rebuilt: the defined bits come from today's definition and only the other bits
        // come from the saved value.
        scratch.ClearFlags(~0u);
        scratch.SetFlags(def.flags | (value.flags & ~kDefinedFieldBits));
        // A line the user typed that the module now figures, open to entry, keeps what was typed
        // as the user's entry: a converted return's figures do not change without a word.
        if (!priorYear && (def.flags & kFieldCalcOpen) && !(value.flags & kFieldCalculated) && scratch.IsSet())
            scratch.SetFlags(kFieldUserEntered);
        *field = scratch;
        // A converted value that leaves the field unset, such as zero, does not count as taken.
        taken = taken || scratch.IsSet();
    }
    return taken;
}

// Brings in a copy saved under another data version of this same module. The module map must name
// this module, the form map must name this form, and the saved values must agree with the map
// before any copy is made; the result is true even when no value converted. Any exception becomes
// false.
bool KitFormMgr::ConvertFormData(const std::string& formName, const std::string& /*savedVersion*/,
                                 const std::vector<uint8_t>& moduleMap, const std::vector<uint8_t>& /*federalModuleMap*/,
                                 const std::vector<uint8_t>& formMap, const std::vector<uint8_t>& formData) {
    try {
        int form = defs_.FindForm(formName);
        // FindForm gives 0 for an unknown name.
        if (form == 0) return false;
        SavedModuleMap modules;
        SavedFormMap fields;
        SavedCopy saved;
        if (!ReadModuleMapBytes(moduleMap, modules) || !EqualsNoCase1252(modules.module, defs_.name)) return false;
        if (!ReadFormMapBytes(formMap, fields) || !EqualsNoCase1252(fields.form, formName)) return false;
        if (!ReadSavedCopy(formData.data(), formData.size(), saved) || !ValuesMatchMap(saved, fields)) return false;
        KitCopy* copy = MakeCopy(form, false);
        if (!copy) return false;
        // Whether any value was taken does not matter here: the copy is kept with its title, flags
        // and identity.
        ConvertInto(*copy, saved, modules, fields, false);
        copy->SetTitle(saved.title);
        copy->SetFlagsExactly(saved.copyFlags);
        TakeIdentity(*copy, saved.copyNumber);
        if (saved.parentForm != 0) {
            int parent = defs_.FindForm(modules.FormName(saved.parentForm));
            // The parent is linked only when that form still exists here and is still a parent of
            // this form.
            if (parent && defs_.FindChild(parent, form)) copy->SetParent(parent, saved.parentCopy);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Routes a copy from last year's return to the manager whose module saved it, and otherwise
// imports it here. Any exception becomes false.
bool KitFormMgr::ImportPriorYearForm(const std::string& formName, const std::vector<uint8_t>& moduleMap,
                                     const std::vector<uint8_t>& formMap, const std::vector<uint8_t>& formData) {
    try {
        SavedModuleMap modules;
        if (!ReadModuleMapBytes(moduleMap, modules)) return false;
        if (!EqualsNoCase1252(modules.module, defs_.name)) {
            // The program hands every module's copies to the federal manager; a state's go on to
            // that state when it is switched on.
            if (!IsFederal()) return false;
            // The first attached state whose module name matches takes the copy; none matching
            // means the copy is dropped.
            for (FormMgr* state : attachedStates_) {
                if (EqualsNoCase1252(state->GetModuleName(), modules.module)) {
                    return state->ImportPriorYearForm(formName, moduleMap, formMap, formData);
                }
            }
            return false;
        }
        return ImportHere(formName, modules, formMap, formData);
    } catch (...) {
        return false;
    }
}

// Imports one copy of last year's return into a form here. Only copies whose data version begins
// with the prefix checked below are accepted.
bool KitFormMgr::ImportHere(const std::string& formName, const SavedModuleMap& modules, const std::vector<uint8_t>& formMap,
                            const std::vector<uint8_t>& formData) {
    if (!StartsWithNoCase1252(modules.dataVersion, "2002")) return false;
    // Prior names are compared in upper case, so the form name is put in upper case first.
    const std::string priorName = ToUpper1252(formName);
    int form = 0;
    // The first form that names this one as its prior name wins; the loop stops as soon as form is
    // set.
    for (int f = 1; f <= GetFormCount() && form == 0; ++f) {
        if (defs_.Form(f)->priorName == priorName) form = f;
    }
    if (form == 0) {
        // Otherwise, a form of the same name is used only if it names no prior form and has fields
        // marked to carry.
        int same = defs_.FindForm(priorName);
        if (same && defs_.Form(same)->priorName.empty() && defs_.Form(same)->HasCarryFields()) form = same;
    }
    if (form == 0) return false;

    SavedFormMap fields;
    SavedCopy saved;
    if (!ReadFormMapBytes(formMap, fields) || !EqualsNoCase1252(fields.form, formName)) return false;
    if (!ReadSavedCopy(formData.data(), formData.size(), saved) || !ValuesMatchMap(saved, fields)) return false;

    // The first copy that holds nothing yet (copy 1 of an always-present form after a new
    // return), else a new one. Copies that took an import already are not reused.
    KitCopy* copy = nullptr;
    // forms_ is indexed from 0 while form numbers start at 1.
    for (const auto& candidate : forms_[static_cast<size_t>(form - 1)].copies) {
        bool importedAlready = false;
        // imported_ maps (prior name, saved copy number) to (form, copy number) here; its values
        // are scanned so that one copy never takes two imports.
        for (const auto& entry : imported_) {
            if (entry.second == std::make_pair(form, candidate->GetCopyNumber())) importedAlready = true;
        }
        if (!importedAlready && !candidate->HasData() && candidate->GetTitle().empty()) {
            copy = candidate.get();
            break;
        }
    }
    // made records whether the copy was created for this import, which decides below whether it is
    // deleted on failure.
    const bool made = copy == nullptr;
    if (made) copy = MakeCopy(form, false);
    if (!copy) return false;

    bool taken = ConvertInto(*copy, saved, modules, fields, true);
    // A saved title alone counts as something taken, but it never replaces a title the copy
    // already has.
    if (!saved.title.empty() && copy->GetTitle().empty()) {
        copy->SetTitle(saved.title);
        taken = true;
    }
    if (!taken) {
        // Only a copy made for this import is deleted; an empty copy that was reused stays.
        if (made) DeleteCopyAndRelated(copy);
        return false;
    }

    // The key lets children imported later find this copy; a second import with the same key
    // replaces the earlier entry.
    const std::pair<std::string, int> key{priorName, saved.copyNumber};
    imported_[key] = {form, copy->GetCopyNumber()};
    if (saved.parentForm != 0) {
        // The saved parent form number is turned into a name through last year's module map, then
        // put in upper case to match how keys are built.
        std::pair<std::string, int> parentKey{ToUpper1252(modules.FormName(saved.parentForm)), saved.parentCopy};
        auto parent = imported_.find(parentKey);
        if (parent != imported_.end()) {
            LinkChild(CopyById(parent->second.first, parent->second.second), copy);
        } else {
            // The parent has not arrived yet, so the link waits until it does.
            pendingLinks_.push_back({parentKey, form, copy->GetCopyNumber()});
        }
    }
    // Children that came before their parent.
    for (auto it = pendingLinks_.begin(); it != pendingLinks_.end();) {
        // Links each waiting child whose parent key is this copy and removes it from the list;
        // erase returns the next element, so the iteration stays valid.
        if (it->parentKey == key) {
            LinkChild(copy, CopyById(it->form, it->copyNumber));
            it = pendingLinks_.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

}  // namespace tolvar::kit
