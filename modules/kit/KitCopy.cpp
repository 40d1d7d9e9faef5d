// Form copies and their fields.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "KitFormMgr.h"
#include "platform/Text.h"

namespace tolvar::kit {

namespace {

// Computed once on first use, then reused for every later check.
TaxDate LastValidDate() {
    static const TaxDate last = DateFromDMY(31, 12, 9999);
    return last;
}

// Accepts the no-date marker, the three special markers, and any date from 1 to the last day of
// year 9999.
bool IsStorableDate(long long date) {
    return date == kNoDate || date == kDateVarious || date == kDateInherited || date == kDateBankrupt ||
           (date >= 1 && date <= LastValidDate());
}

// Removes every comma, then requires strtod to use up the whole text and give a finite value. For
// example, "1,234.5" gives 1234.5, while "12abc" and empty text fail.
bool ParseDecimal(std::string_view text, double& value) {
    std::string digits;
    for (char c : text) {
        if (c != ',') digits += c;
    }
    if (digits.empty()) return false;
    char* end = nullptr;
    value = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size() && std::isfinite(value);
}

long long ClampToLong(double value) {
    if (!(value == value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<long long>(value);
}

}  // namespace

// ---- KitField ----

KitField::KitField(KitCopy* copy, const FieldDef* def, int number, int index)
    : copy_(copy), def_(def), number_(number), index_(index) {
    // Starts every field with the definition's flags and an empty value.
    Reset();
}

FormCopy* KitField::GetCopy() const { return copy_; }

void KitField::Reset() {
    flags_ = def_->flags;
    // A choice field starts at -1, meaning no choice; every other kind starts at zero.
    number64_ = def_->kind == kFieldChoice ? -1 : 0;
    real_ = 0;
    text_.clear();
}

// Decimals count as set when nonzero, choices when one is picked, text kinds when not empty, and
// other kinds when the number is nonzero.
bool KitField::IsSet() const {
    switch (def_->kind) {
        case kFieldDecimal: return real_ != 0;
        case kFieldChoice: return number64_ >= 0;
        default: return IsTextKind(def_->kind) ? !text_.empty() : number64_ != 0;
    }
}

// A calculated field's value counts as the user's only when it was overridden or typed in; any
// other field's value counts whenever it is set.
bool KitField::HoldsUserValue() const {
    if (!IsSet()) return false;
    if (!(def_->flags & kFieldCalculated)) return true;
    return (flags_ & kFieldOverridden) || (flags_ & kFieldUserEntered);
}

// Tells whether a recalculation may replace this field's value: overridden calculated fields are
// kept, and so are calculated fields open to entry that hold the user's entry.
bool KitField::CalcMayWrite() const {
    if (!(def_->flags & kFieldCalculated)) return true;
    if (flags_ & kFieldOverridden) return false;
    // Calculated but open to entry: what the user typed stays until they clear it.
    return !((def_->flags & kFieldCalcOpen) && (flags_ & kFieldUserEntered));
}

// Checks store 0 or 1. Options store 0 or 1 and, when turned on, turn off the other options in the
// same group. Integers take the value itself, and other kinds ignore the call.
void KitField::SetChecked(int value) {
    switch (def_->kind) {
        case kFieldCheck: number64_ = value != 0; break;
        case kFieldOption:
            number64_ = value != 0;
            if (value != 0) copy_->SwitchOffGroup(def_->group, number_);
            break;
        case kFieldInteger: SetInt(value); break;
        default: break;
    }
}

// The copy's manager notes the changed field before the recalculation is committed, so the
// recalculation sees the note.
void KitField::Commit() {
    copy_->Manager().NoteDetails(*copy_, *this);
    copy_->Manager().CommitRecalculation();
}

Money KitField::GetAmount() const {
    switch (def_->kind) {
        case kFieldMoney: return number64_;
        case kFieldInteger:
            // Integer values too large to scale by 100 saturate to the int64 limits; 7 becomes 700
            // cents.
            if (number64_ > INT64_MAX / 100 || number64_ < INT64_MIN / 100) return number64_ > 0 ? INT64_MAX : INT64_MIN;
            return number64_ * 100;
        // Decimals round to whole cents: 1.005 goes through llround of its scaled double, then
        // ClampToLong.
        case kFieldDecimal: return ClampToLong(std::llround(real_ * 100.0));
        default: return IsTextKind(def_->kind) ? ParseMoney(text_) : 0;
    }
}

// Money is checked against the definition's own minimum and maximum. Other kinds get the amount
// converted: integers truncate, so 250 cents becomes 2.
bool KitField::SetAmount(Money cents) {
    switch (def_->kind) {
        case kFieldMoney:
            if (cents < def_->minAmount || cents > def_->maxAmount) return false;
            number64_ = cents;
            return true;
        case kFieldInteger: return SetInt(cents / 100);
        case kFieldDecimal: return SetReal(static_cast<double>(cents) / 100.0);
        default: return IsTextKind(def_->kind) && SetTextValue(MoneyToText(cents));
    }
}

long long KitField::GetInt() const {
    switch (def_->kind) {
        // Truncates cents toward zero: 199 cents gives 1.
        case kFieldMoney: return number64_ / 100;
        case kFieldDecimal: return ClampToLong(real_);
        default:
            if (IsTextKind(def_->kind)) {
                long long value = 0;
                // Text that does not read as a whole number gives 0.
                return ParseWholeNumber(Trim(text_), value) ? value : 0;
            }
            return number64_;
    }
}

// Each kind checks its own range before storing. Money is bounded before multiplying so that value
// * 100 cannot overflow. Choices accept -1 for none. Dates must fit 32 bits before the cast.
bool KitField::SetInt(long long value) {
    switch (def_->kind) {
        case kFieldInteger:
            if (value < def_->minInt || value > def_->maxInt) return false;
            number64_ = value;
            return true;
        case kFieldMoney:
            if (value > kDefaultMaxAmount / 100 || value < -kDefaultMaxAmount / 100) return false;
            return SetAmount(value * 100);
        case kFieldDecimal: return SetReal(static_cast<double>(value));
        case kFieldCheck:
        case kFieldOption: SetChecked(value != 0); return true;
        case kFieldChoice:
            if (value < -1 || value >= GetChoiceCount()) return false;
            number64_ = value;
            return true;
        case kFieldDate:
            if (value < INT32_MIN || value > INT32_MAX) return false;
            return SetDate(static_cast<TaxDate>(value));
        default: return IsTextKind(def_->kind) && SetTextValue(std::to_string(value));
    }
}

TaxDate KitField::GetDate() const {
    if (def_->kind == kFieldDate) return static_cast<TaxDate>(number64_);
    // Text that does not read as a date gives kNoDate.
    if (IsTextKind(def_->kind) && !text_.empty()) return DateFromText(text_).value_or(kNoDate);
    return kNoDate;
}

bool KitField::SetDate(TaxDate date) {
    // -1 and -4 stand for no date.
    if (date == -1 || date == -4) date = kNoDate;
    if (def_->kind == kFieldDate) {
        if (!IsStorableDate(date)) return false;
        number64_ = date;
        return true;
    }
    // A text field gets the date's short text, and only for a storable date.
    if (IsTextKind(def_->kind) && IsStorableDate(date)) return SetTextValue(DateToShortText(date));
    return false;
}

// For a date field, blank text clears the date and text that does not parse is refused. Text kinds
// store the original, untrimmed text.
bool KitField::SetDateText(const std::string& text) {
    std::string trimmed = Trim(text);
    if (def_->kind == kFieldDate) {
        if (trimmed.empty()) return SetDate(kNoDate);
        std::optional<TaxDate> date = DateFromText(trimmed);
        return date && SetDate(*date);
    }
    return IsTextKind(def_->kind) && SetTextValue(text);
}

double KitField::GetDouble() const {
    switch (def_->kind) {
        case kFieldMoney: return static_cast<double>(number64_) / 100.0;
        case kFieldDecimal: return real_;
        default:
            if (IsTextKind(def_->kind)) {
                double value = 0;
                return ParseDecimal(Trim(text_), value) ? value : 0;
            }
            return static_cast<double>(number64_);
    }
}

// Infinities and NaN are refused for every kind. Money and integer values are bounded before
// llround so the rounding cannot overflow.
bool KitField::SetReal(double value) {
    if (!std::isfinite(value)) return false;
    switch (def_->kind) {
        case kFieldDecimal:
            if (value < def_->minReal || value > def_->maxReal) return false;
            real_ = value;
            return true;
        case kFieldMoney:
            if (std::fabs(value) > static_cast<double>(kDefaultMaxAmount) / 100.0) return false;
            return SetAmount(std::llround(value * 100.0));
        case kFieldInteger:
            if (std::fabs(value) > static_cast<double>(kDefaultMaxInt)) return false;
            return SetInt(std::llround(value));
        // Text fields get the decimal written with the definition's number of places.
        default: return IsTextKind(def_->kind) && SetTextValue(DecimalToText(value, def_->places));
    }
}

std::string KitField::GetText() const {
    switch (def_->kind) {
        case kFieldMoney: return MoneyToText(number64_);
        case kFieldInteger: return std::to_string(number64_);
        case kFieldDate: return DateToShortText(static_cast<TaxDate>(number64_));
        case kFieldDecimal: return DecimalToText(real_, def_->places);
        case kFieldCheck:
        // Checked gives "X" and unchecked gives empty text.
        case kFieldOption: return number64_ ? "X" : "";
        case kFieldChoice: return GetChoiceText(static_cast<int>(number64_));
        default: return text_;
    }
}

// Parses the trimmed text according to the kind; blank text means zero, no date, unchecked or no
// choice. Text kinds store the text untrimmed through SetTextValue.
bool KitField::SetText(const std::string& text) {
    std::string trimmed = Trim(text);
    switch (def_->kind) {
        case kFieldMoney: return SetAmount(trimmed.empty() ? 0 : ParseMoney(trimmed));
        case kFieldInteger: {
            long long value = 0;
            if (trimmed.empty()) return SetInt(0);
            return ParseWholeNumber(trimmed, value) && SetInt(value);
        }
        case kFieldDate: return SetDateText(trimmed);
        case kFieldDecimal: {
            double value = 0;
            if (trimmed.empty()) return SetReal(0);
            return ParseDecimal(trimmed, value) && SetReal(value);
        }
        case kFieldCheck:
        // Blank text or "0" unchecks; any other text checks.
        case kFieldOption: SetChecked(!(trimmed.empty() || trimmed == "0")); return true;
        case kFieldChoice: {
            if (trimmed.empty()) {
                number64_ = -1;
                return true;
            }
            // The first choice whose text matches, ignoring case, is picked; text that matches no
            // choice leaves the value as it was and returns false.
            for (size_t i = 0; i < def_->choices.size(); ++i) {
                if (EqualsNoCase1252(def_->choices[i], trimmed)) {
                    number64_ = static_cast<int64_t>(i);
                    return true;
                }
            }
            return false;
        }
        default: return SetTextValue(text);
    }
}

// Unlike CutText in the conversions, text over the limit is refused whole and the old text stays.
bool KitField::SetTextValue(std::string_view text) {
    size_t limit = static_cast<size_t>(def_->maxLength > 0 ? def_->maxLength : kMaxTextLength);
    if (text.size() > limit) return false;
    text_ = std::string(text);
    return true;
}

std::string KitField::GetChoiceText(int index) const {
    if (index < 0 || index >= GetChoiceCount()) return {};
    return def_->choices[static_cast<size_t>(index)];
}

// Out-of-range indexes and non-choice fields are ignored without notice.
void KitField::SelectChoice(int index) {
    if (def_->kind == kFieldChoice && index >= -1 && index < GetChoiceCount()) number64_ = index;
}

void KitField::WriteSaved(ByteWriter& out) const {
    WriteSavedValue(out, number_, def_->kind, flags_, number64_, real_, text_);
}

// Holds the same parts WriteSaved writes.
SavedValue KitField::Save() const {
    SavedValue value;
    value.number = number_;
    value.kind = def_->kind;
    value.flags = flags_;
    value.number64 = number64_;
    value.real = real_;
    value.text = text_;
    return value;
}

// Returns an empty string when the value could be restored, and otherwise one sentence naming the
// field and the problem. The kind is checked first, then text length, then the kind's range.
std::string KitField::RestoreProblem(const SavedValue& value) const {
    // The index is shown only for repeated fields, those with a count above zero.
    const std::string field = "field " + def_->name + (def_->count > 0 ? "(" + std::to_string(index_) + ")" : "");
    if (value.kind != def_->kind)
        return field + " is stored as kind " + std::to_string(value.kind) + ", not " + std::to_string(def_->kind);
    // A stored value meets the limits a typed one does: a file cannot hold what the user
    // could not have entered.
    const size_t limit = static_cast<size_t>(def_->maxLength > 0 ? def_->maxLength : kMaxTextLength);
    if (IsTextKind(def_->kind) && value.text.size() > limit)
        return field + " holds " + std::to_string(value.text.size()) + " characters, more than its " +
               std::to_string(limit);
    auto outside = [&](const std::string& stored, const std::string& low, const std::string& high) {
        return field + " holds " + stored + ", outside its limits " + low + " to " + high;
    };
    switch (def_->kind) {
        case kFieldMoney:
            if (value.number64 < def_->minAmount || value.number64 > def_->maxAmount)
                return outside(MoneyToText(value.number64), MoneyToText(def_->minAmount), MoneyToText(def_->maxAmount));
            break;
        case kFieldInteger:
            if (value.number64 < def_->minInt || value.number64 > def_->maxInt)
                return outside(std::to_string(value.number64), std::to_string(def_->minInt), std::to_string(def_->maxInt));
            break;
        case kFieldDecimal:
            if (!std::isfinite(value.real) || value.real < def_->minReal || value.real > def_->maxReal)
                return outside(DecimalToText(value.real, def_->places), DecimalToText(def_->minReal, def_->places),
                               DecimalToText(def_->maxReal, def_->places));
            break;
        case kFieldDate:
            if (!IsStorableDate(value.number64)) return field + " holds no date";
            break;
        case kFieldChoice:
            if (value.number64 < -1 || value.number64 >= GetChoiceCount())
                return field + " holds choice " + std::to_string(value.number64) + " of " +
                       std::to_string(GetChoiceCount());
            break;
        case kFieldCheck:
        case kFieldOption:
            // A stored check must be exactly 0 or 1, as SetChecked would leave it.
            if (value.number64 != 0 && value.number64 != 1)
                return field + " holds " + std::to_string(value.number64) + " for a check";
            break;
        default: break;
    }
    return {};
}

// Restores only a value RestoreProblem accepts. Flags are rebuilt as in ConvertInto: defined bits
// from today's definition, other bits as saved.
bool KitField::Restore(const SavedValue& value) {
    if (!RestoreProblem(value).empty()) return false;
    flags_ = def_->flags | (value.flags & ~kDefinedFieldBits);
    number64_ = value.number64;
    real_ = value.real;
    text_ = value.text;
    return true;
}

// ---- KitCopy ----

KitCopy::KitCopy(KitFormMgr* manager, int form, int copyNumber) : manager_(manager), form_(form), copyNumber_(copyNumber) {
    const FormDef& def = Def();
    // Built once: fields never move, so the pointers handed out stay good for the copy's life.
    fields_.reserve(static_cast<size_t>(def.fieldCount));
    for (int number = 1; number <= def.fieldCount; ++number) {
        // indexOfNumber is indexed from 0, so field number n takes its index from entry n - 1.
        fields_.emplace_back(this, def.FieldOfNumber(number), number, def.indexOfNumber[static_cast<size_t>(number - 1)]);
    }
}

FormMgr* KitCopy::GetFormMgr() const { return manager_; }

const FormDef& KitCopy::Def() const { return *manager_->Defs().Form(form_); }

// Text typed in the naming field, once trimmed, takes the place of the stored title; the stored
// title shows only when that field is blank or the form names no field.
std::string KitCopy::GetTitle() const {
    const int naming = Def().copyNameField;
    if (naming > 0 && naming <= static_cast<int>(fields_.size())) {
        std::string name = Trim(fields_[static_cast<size_t>(naming - 1)].GetText());
        if (!name.empty()) return name;
    }
    return title_;
}

// Gives the copy's 1-based position among its form's copies, or 0 when it is not among them.
int KitCopy::GetCopyOrdinal() const {
    const auto* copies = manager_->CopiesOf(form_);
    if (!copies) return 0;
    for (size_t i = 0; i < copies->size(); ++i) {
        if ((*copies)[i].get() == this) return static_cast<int>(i + 1);
    }
    return 0;
}

// True when at least one field holds a value the user gave; values only figured by calculation do
// not count.
bool KitCopy::HasData() const {
    return std::any_of(fields_.begin(), fields_.end(), [](const KitField& f) { return f.HoldsUserValue(); });
}

std::vector<uint8_t> KitCopy::Serialize() const {
    std::vector<uint8_t> bytes;
    SerializeInto(bytes);
    return bytes;
}

void KitCopy::SerializeInto(std::vector<uint8_t>& bytes) const {
    // Straight from the fields: the values are counted as they go down, and the count put in
    // its place at the end.
    ByteWriter out(std::move(bytes));
    // The opening is written with a count of 0; its last two bytes are the count, which is
    // rewritten once the fields are counted.
    WriteSavedCopyOpening(out, copyNumber_, flags_, parentForm_, parentCopy_, title_, 0);
    const size_t countAt = out.Size() - 2;
    size_t count = 0;
    for (const KitField& field : fields_) {
        // A field is skipped when it holds nothing and its flags are still the definition's;
        // setting only a flag is enough to save it.
        if (!field.IsSet() && field.GetFlags() == field.Def().flags) continue;
        field.WriteSaved(out);
        ++count;
    }
    // The count is narrowed to 16 bits.
    out.PutU16(countAt, static_cast<uint16_t>(count));
    bytes = std::move(out.Data());
}

// Serializes into measured_ and keeps the bytes, so the WriteData call that follows copies them
// without serializing again.
uint32_t KitCopy::GetDataSize() const {
    SerializeInto(measured_);
    return static_cast<uint32_t>(measured_.size());
}

void KitCopy::WriteData(uint8_t* buffer) const {
    // Exactly the size measured last, which is the buffer's size. The room stays for the next
    // save.
    if (!buffer) {
        // A null buffer only throws away what was measured.
        measured_.clear();
        return;
    }
    // Without a prior measure the copy is serialized here; the buffer must then still be at least
    // that large.
    if (measured_.empty()) SerializeInto(measured_);
    std::copy(measured_.begin(), measured_.end(), buffer);
    measured_.clear();
}

// Loads a saved copy. On refusal, loadProblem_ holds the reason and the copy is left unchanged.
bool KitCopy::LoadData(const uint8_t* data, uint32_t size) {
    loadProblem_.clear();
    auto refuse = [this](std::string why) {
        loadProblem_ = std::move(why);
        return false;
    };
    try {
        SavedCopy saved;
        if (!ReadSavedCopy(data, size, saved)) return refuse("its bytes are not a copy of this module's");
        // A parent form number beyond the manager's form count is refused; 0 means no parent.
        if (saved.parentForm > manager_->GetFormCount())
            return refuse("its parent form " + std::to_string(saved.parentForm) + " does not exist");
        // Into fresh fields first: a copy that does not fit leaves this one as it was.
        std::vector<KitField> fresh = fields_;
        // Every field is cleared, so a field the saved copy does not mention ends up empty.
        for (KitField& field : fresh) field.Reset();
        for (const SavedValue& value : saved.values) {
            // Saved field numbers must lie from 1 to the field count.
            if (value.number < 1 || value.number > static_cast<int>(fresh.size()))
                return refuse("it holds field number " + std::to_string(value.number) + " of " +
                              std::to_string(fresh.size()));
            KitField& field = fresh[static_cast<size_t>(value.number - 1)];
            if (std::string why = field.RestoreProblem(value); !why.empty()) return refuse(why);
            field.Restore(value);
        }
        // Assigned element by element into the existing vector, so pointers already handed out to
        // fields still point at them.
        for (size_t i = 0; i < fields_.size(); ++i) fields_[i] = fresh[i];
        title_ = saved.title;
        flags_ = saved.copyFlags;
        parentForm_ = saved.parentForm;
        // Without a parent form, the parent copy is stored as 0.
        parentCopy_ = saved.parentForm ? saved.parentCopy : 0;
        manager_->TakeIdentity(*this, saved.copyNumber);
        manager_->LookForDetailsLater();
        return true;
    } catch (...) {
        return refuse("its bytes cannot be read");
    }
}

Field* KitCopy::GetField(int fieldNumber) { return FieldAt(fieldNumber); }

// Field numbers start at 1; any number outside 1 to the field count gives null.
KitField* KitCopy::FieldAt(int number) {
    if (number < 1 || number > static_cast<int>(fields_.size())) return nullptr;
    return &fields_[static_cast<size_t>(number - 1)];
}

// FieldAt turns any number FindField gives outside the field range into null.
KitField* KitCopy::FieldByName(std::string_view name, int index) { return FieldAt(Def().FindField(name, index)); }

int KitCopy::GetOptionGroup(int fieldNumber) const {
    const FieldDef* def = Def().FieldOfNumber(fieldNumber);
    return def ? def->group : 0;
}

void KitCopy::SetOptionInGroup(int fieldNumber) {
    KitField* field = FieldAt(fieldNumber);
    // Only option fields respond; SetChecked then turns off the rest of the field's group.
    if (!field || field->Def().kind != kFieldOption) return;
    field->SetChecked(1);
}

void KitCopy::SwitchOffGroup(int group, int exceptNumber) {
    // Group 0 means the option stands alone, so nothing is turned off.
    if (group == 0) return;
    for (KitField& field : fields_) {
        if (field.GetFieldNumber() != exceptNumber && field.Def().kind == kFieldOption && field.Def().group == group) {
            field.SetChecked(0);
        }
    }
}

FormCopy* KitCopy::GetParent() const {
    // A parent form of 0 means there is no parent.
    if (parentForm_ == 0) return nullptr;
    return manager_->CopyById(parentForm_, parentCopy_);
}

}  // namespace tolvar::kit
