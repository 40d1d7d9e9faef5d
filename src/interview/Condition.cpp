/*
 * Evaluates one line of script conditions to a truth value, an optional GOTO target and the first
 * error raised. The constructor upper-cases the line and turns " AND " and " OR " into "&&" and
 * "||". Evaluate then decides whether the line is a comment, GOTO, TRUE, FALSE or IF. For IF,
 * Expression scans from pos_ to end_ and hands each term to KeywordValue, the context's audit
 * probe, or FieldTerm, which goes on through FieldIsSet and SelectCopy. pos_, end_, target_ and
 * the error fields are shared by these methods, so each Condition is used once, through
 * EvaluateCondition.
 */
#include "interview/Condition.h"

#include <climits>
#include <cstdio>

#include "efile/PaymentChecks.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

// The enumerators index kKeywords, so both lists must keep the same order and length.
enum Keyword {
    kNotHaveTpSsn,
    kSelectedAndHaveModule,
    kHaveModule,
    kHaveFiled,
    kHaveUserModifiedForm,
    kHaveGenericStateModuleGte,
    kHaveMultiEfStates,
    kHaveEfStateAttached,
    kCouldHaveEfState,
    kHaveEfState,
    kHaveStates,
    kHaveUswRecState,
    kHaveValidCard,
    kHaveInvalidCard,
    kHaveValidEmail,
    kHaveInvalidEmail,
    kHaveChildren,
    kHaveCopy,
    kHaveNextCopy,
    kKeywordCount,
};

// In the order that decides a term: a keyword that contains another stands before it.
constexpr std::string_view kKeywords[kKeywordCount] = {
    "NOTHAVETPSSN",   "SELECTEDANDHAVEMODULE", "HAVEMODULE",         "HAVEFILED",
    "HAVEUSERMODIFIEDFORM", "HAVEGENERICSTATEMODULE_GTE", "HAVEMULTIEFSTATES", "HAVEEFSTATEATTACHED",
    "COULDHAVEEFSTATE", "HAVEEFSTATE",         "HAVESTATES",         "HAVEUSWRECSTATE",
    "HAVEVALIDCARD",  "HAVEINVALIDCARD",       "HAVEVALIDEMAIL",     "HAVEINVALIDEMAIL",
    "HAVECHILDREN",   "HAVECOPY",              "HAVENEXTCOPY",
};

// Each reason starts with a line break and a tab. Fail appends the position and the condition text
// after it.
const char* const kBadFormText = "\r\n\tInvalid Condition - missing or invalid form ";
const char* const kBadFieldText = "\r\n\tInvalid Condition - missing or invalid field ";
const char* const kBadIndexText = "\r\n\tInvalid Condition - missing or invalid index ";
const char* const kBadCharacterText = "\r\n\tInvalid Condition - invalid character in condition ";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // Searching resumes after the inserted text, so a replacement is never scanned again. Only
    // words with a space on each side are replaced.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A decimal number with an optional sign, as far as it goes; saturates instead of overflowing.
long ReadNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The bound is checked before multiplying. Any value above (LONG_MAX - 9) / 10 could
        // overflow on the next digit, so the result saturates at once to LONG_MAX, or to LONG_MIN
        // for a negative number.
        if (value > (LONG_MAX - 9) / 10) return negative ? LONG_MIN : LONG_MAX;
        value = value * 10 + (text[i] - '0');
    }
    // Text with no digits, or a sign alone, gives 0.
    return negative ? -value : value;
}

int ToInt(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The arguments of a keyword term: its first parenthesised list split at commas of the
// outermost level; double quotes group text and are dropped; inner parentheses are kept.
std::vector<std::string> KeywordArguments(std::string_view term) {
    // For example, HAVECHILDREN(USFORM, 1, "A,B") gives "USFORM", "1" and "A,B". Text without "("
    // gives no arguments, and "()" gives one empty argument.
    std::vector<std::string> args;
    size_t open = term.find('(');
    if (open == std::string_view::npos) return args;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (size_t i = open + 1; i < term.size(); ++i) {
        char c = term[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else current += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
            current += c;
        } else if (c == ')') {
            // The first ")" at the outer level ends the list; anything after it is ignored.
            if (depth == 0) break;
            --depth;
            current += c;
        } else if (c == ',' && depth == 0) {
            args.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    args.push_back(Trim(current));
    return args;
}

// A missing argument reads as an empty string, which the lookups below treat as no form or no
// module.
std::string Argument(const std::vector<std::string>& args, size_t n) { return n < args.size() ? args[n] : std::string(); }

}  // namespace

// The codes are in alphabetical order, which HAVEGENERICSTATEMODULE_GTE relies on when it takes
// the first active code at or after its argument.
const std::vector<std::string>& ConditionStateCodes() {
    static const std::vector<std::string> codes = {
        "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "GA", "HI", "IA", "ID", "IL", "IN", "KS",
        "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ",
        "NM", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "UT", "VA", "VT", "WI", "WV"};
    return codes;
}

Condition::Condition(std::string_view line, const ScriptQuestion& question, bool isAudit, ConditionContext& context)
    : text_(ToUpper1252(Trim(line))), question_(question), isAudit_(isAudit), context_(context) {
    ReplaceAll(text_, " AND ", " && ");
    ReplaceAll(text_, " OR ", " || ");
}

void Condition::Fail(int code, size_t position) {
    // Only the first error is kept. Later failures in the same evaluation do not overwrite it.
    if (errorCode_ != 0) return;
    errorCode_ = code;
    const char* reason = code == kConditionBadForm    ? kBadFormText
                         : code == kConditionBadField ? kBadFieldText
                         : code == kConditionBadIndex ? kBadIndexText
                                                      : kBadCharacterText;
    // Callers pass positions 1-based, so 0 means that no position is reported. For example, a bad
    // field at 7 reads "...invalid field  near position 7 (IF ...)".
    if (position > 0) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s near position %ld ", reason, static_cast<long>(position));
        errorText_ = buffer;
    } else {
        errorText_ = reason;
    }
    errorText_ += "(" + text_ + ")";
}

ConditionResult Condition::Evaluate() {
    ConditionResult result;
    size_t gotoAt = text_.find("GOTO");
    // The GOTO target is everything after the first "GOTO" in the line, trimmed.
    std::string afterGoto = gotoAt == std::string::npos ? std::string() : Trim(std::string_view(text_).substr(gotoAt + 4));
    bool value = false;
    // A line starting with "//" is a comment and evaluates to false. A line matching none of these
    // prefixes is also false, with no error.
    if (StartsWith(text_, "//")) {
        value = false;
    } else if (StartsWith(text_, "GOTO")) {
        value = true;
        target_ = afterGoto;
    } else if (StartsWith(text_, "TRUE")) {
        value = true;  // stays on this question, whatever follows
    } else if (StartsWith(text_, "FALSE")) {
        value = false;
    } else if (StartsWith(text_, "IF")) {
        target_ = afterGoto;
        // Scanning starts just past "IF" and stops where GOTO begins, so the target is never read
        // as part of the expression.
        pos_ = 2;
        end_ = gotoAt == std::string::npos ? text_.size() : gotoAt;
        value = Expression();
    }
    result.value = value;
    result.target = target_;
    result.errorCode = errorCode_;
    result.errorText = errorText_;
    return result;
}

// Reads the expression from pos_ to end_. Groups are kept on a stack of their own rather than
// by recursion, so that no line, however deeply nested, can exhaust the call stack.
bool Condition::Expression() {
    struct Frame {
        bool accumulator = false;
        char op[4] = {};  // the pending operator; only "&&" and "||" combine
        size_t opLength = 0;
        bool negate = false;
    };
    std::vector<Frame> frames(1);
    // Values combine strictly left to right, with no precedence between the operators: "TRUE ||
    // FALSE && FALSE" becomes (true || false) && false, which is false. Any operator other than
    // "&&" or "||", including none, makes the new value replace the accumulator.
    auto fold = [&](bool value) {
        Frame& f = frames.back();
        if (f.negate) value = !value;
        std::string_view op(f.op, f.opLength);
        if (op == "&&") f.accumulator = f.accumulator && value;
        else if (op == "||") f.accumulator = f.accumulator || value;
        else f.accumulator = value;
        f.opLength = 0;
        f.negate = false;
    };

    while (pos_ < end_ && errorCode_ == 0) {
        char c = text_[pos_];
        if (c == ' ') {
            ++pos_;
        } else if (c == '&' || c == '|') {
            Frame& f = frames.back();
            // Operator characters are collected up to three. A lone "&" or a run like "&&&"
            // therefore matches neither operator.
            if (f.opLength < 3) f.op[f.opLength++] = c;
            ++pos_;
        } else if (c == '(') {
            frames.emplace_back();
            ++pos_;
        } else if (c == ')') {
            if (frames.size() == 1) {
                Fail(kConditionBadCharacter, 0);
                break;
            }
            // A closed group folds into the enclosing frame as one value, so a NOT set before its
            // "(" applies to the whole group.
            bool group = frames.back().accumulator;
            frames.pop_back();
            fold(group);
            ++pos_;
        } else if (IsLetter(c)) {
            std::string_view rest = std::string_view(text_).substr(pos_, end_ - pos_);
            bool isKeyword = false;
            // Any keyword prefix counts. Which keyword the term means is decided later by
            // KeywordValue, in table order.
            for (std::string_view keyword : kKeywords)
                if (StartsWith(rest, keyword)) isKeyword = true;
            if (StartsWith(rest, "TRUE")) {
                pos_ += 4;
                fold(true);
            } else if (StartsWith(rest, "FALSE")) {
                pos_ += 5;
                fold(false);
            } else if (isKeyword) {
                // A keyword term runs up to and including the first ")" after it, or to the end of
                // the expression if there is none.
                size_t close = rest.find(')');
                size_t length = close == std::string_view::npos ? rest.size() : close + 1;
                pos_ += length;
                fold(KeywordValue(rest.substr(0, length)));
            } else if (StartsWith(rest, "NOT ") || StartsWith(rest, "NOT(")) {
                frames.back().negate = true;
                // Only the three letters are consumed. A following space is skipped, and a
                // following "(" opens the negated group.
                pos_ += 3;
            } else if (StartsWith(rest, "AD_")) {
                // The reference runs to the ")" that closes its group; the ")" is left to close it.
                size_t close = rest.find(')');
                if (close == std::string_view::npos) {
                    Fail(kConditionBadForm, pos_ + 1);
                    break;
                }
                std::string reference = Trim(rest.substr(0, close));
                // The ")" is left in place, so the reference must sit inside a group. At the top
                // level, that ")" raises the bad-character error.
                pos_ += close;
                fold(context_.ProbeAuditQuestion(reference));
            } else {
                bool value = false;
                if (!FieldTerm(value)) break;
                fold(value);
            }
        } else {
            // A term must start with a letter, so a digit or a sign such as "!" stops evaluation
            // with an error.
            Fail(kConditionBadCharacter, 0);
            break;
        }
    }
    // After an error, the value reached so far is returned as it stands. The error code in the
    // result is what marks it.
    if (errorCode_ != 0) return frames.front().accumulator;
    // Groups still open at the end of the expression end there.
    while (frames.size() > 1) {
        bool group = frames.back().accumulator;
        frames.pop_back();
        fold(group);
    }
    return frames.front().accumulator;
}

// FORM.FIELD(INDEX) SELECTOR or FORM.FIELD,SELECTOR; the selector runs to the next operator or
// parenthesis. False after raising an error.
bool Condition::FieldTerm(bool& value) {
    auto isStop = [](char c) { return c == '&' || c == '|' || c == '(' || c == ')'; };
    const size_t start = pos_;
    size_t p = start;
    while (p < end_ && text_[p] != '.' && !isStop(text_[p])) ++p;
    // A term without a "." before the next operator or parenthesis cannot name a form, and the
    // error reports where the term starts.
    if (p >= end_ || text_[p] != '.') {
        Fail(kConditionBadForm, start + 1);
        return false;
    }
    std::string form = Trim(std::string_view(text_).substr(start, p - start));
    const size_t fieldStart = p + 1;
    p = fieldStart;
    while (p < end_ && text_[p] != '(' && text_[p] != ',' && text_[p] != '&' && text_[p] != '|' && text_[p] != ')') ++p;
    // The field name must be followed by "(" or ","; reaching an operator, ")" or the end first is
    // a field error.
    if (p >= end_ || (text_[p] != '(' && text_[p] != ',')) {
        Fail(kConditionBadField, fieldStart + 1);
        return false;
    }
    std::string field = Trim(std::string_view(text_).substr(fieldStart, p - fieldStart));
    int index = 0;
    if (text_[p] == '(') {
        size_t close = text_.find(')', p + 1);
        // The index's ")" must lie before end_, so a ")" in the GOTO part does not count.
        if (close == std::string::npos || close >= end_) {
            Fail(kConditionBadIndex, p + 1);
            return false;
        }
        // The index is parsed with saturation and then clamped to int. A non-numeric index reads
        // as 0.
        index = ToInt(ReadNumber(Trim(std::string_view(text_).substr(p + 1, close - p - 1))));
        p = close + 1;
        // The selector may follow the index directly or after a comma.
        size_t q = p;
        while (q < end_ && text_[q] == ' ') ++q;
        if (q < end_ && text_[q] == ',') p = q + 1;
    } else {
        ++p;
    }
    size_t selectorEnd = p;
    while (selectorEnd < end_ && !isStop(text_[selectorEnd])) ++selectorEnd;
    // For example, "USFORM.AMOUNT(2) CURRENTCOPY" gives form "USFORM", field "AMOUNT", index 2 and
    // selector "CURRENTCOPY".
    std::string selector = Trim(std::string_view(text_).substr(p, selectorEnd - p));
    pos_ = selectorEnd;
    value = FieldIsSet(form, field, index, selector);
    return true;
}

FormCopy* Condition::SelectCopy(FormMgr& mgr, int form, const std::string& selector) {
    int identity = 0;
    if (selector == "CURRENTCOPY") {
        // For an audit, the current copy is where the engine stands; otherwise it is the copy the
        // question belongs to.
        identity = isAudit_ ? context_.GetEnginePosition().copy : question_.formPos.copy;
    } else if (selector == "NEWCOPY") {
        // NEWCOPY looks up copy identity 0.
        identity = 0;
    } else {
        // A numeric selector is an ordinal among the form's copies and is turned into that copy's
        // identity. An empty or non-numeric selector reads as 0 and finds no copy.
        int ordinal = ToInt(ReadNumber(selector));
        FormCopy* copy = ordinal >= 1 ? mgr.GetForm(form, ordinal) : nullptr;
        if (copy == nullptr) return nullptr;
        identity = copy->GetCopyNumber();
    }
    return mgr.GetFormById(form, identity);
}

bool Condition::FieldIsSet(const std::string& form, const std::string& field, int index, const std::string& selector) {
    // The module comes from the form name's first two letters, passed through ModuleOfCode.
    FormMgr* mgr = context_.GetFormMgr(ModuleOfCode(std::string_view(form).substr(0, 2)));
    if (mgr == nullptr) return false;
    int formNumber = mgr->FindForm(form);
    if (formNumber <= 0) return false;
    FormCopy* copy = SelectCopy(*mgr, formNumber, selector);
    if (copy == nullptr) return false;
    int fieldNumber = mgr->FindField(formNumber, field, index);
    if (fieldNumber <= 0) return false;
    Field* f = copy->GetField(fieldNumber);
    if (f == nullptr) return false;
    // The field is committed before IsSet is read. Any missing module, form, copy or field along
    // the way gives false.
    f->Commit();
    return f->IsSet();
}

// An empty module name is false without asking the context.
bool Condition::IsActive(const std::string& module) { return !module.empty() && context_.IsModuleActive(module); }

void Condition::ReplaceWildcard(const std::string& code) {
    size_t at = target_.find("??");
    if (at != std::string::npos) target_.replace(at, 2, code);
}

bool Condition::KeywordValue(std::string_view term) {
    int keyword = kKeywordCount;
    for (int k = 0; k < kKeywordCount; ++k) {
        // The first keyword found anywhere in the term wins. That is why a keyword containing
        // another must stand before it in kKeywords.
        if (term.find(kKeywords[k]) != std::string_view::npos) {
            keyword = k;
            break;
        }
    }
    const std::vector<std::string> args = KeywordArguments(term);
    FormMgr* federal = context_.GetFormMgr("FEDERAL");
    // Without a federal module, every named text reads empty and every named integer reads 0.
    auto namedText = [&](const char* name) { return federal ? federal->GetNamedText(name) : std::string(); };
    auto namedInt = [&](const char* name) { return federal ? federal->GetNamedInt(name) : 0LL; };
    auto activeStates = [&]() {
        int count = 0;
        for (const std::string& module : context_.GetLoadedModules())
            if (module != "FEDERAL" && IsActive(module)) ++count;
        return count;
    };
    // The form a keyword names, in its own module.
    auto formOf = [&](const std::string& name, FormMgr*& mgr) {
        mgr = context_.GetFormMgr(ModuleOfCode(std::string_view(name).substr(0, 2)));
        return mgr ? mgr->FindForm(name) : 0;
    };

    switch (keyword) {
        case kNotHaveTpSsn:
            return namedText("TaxpayerSSN").empty();
        case kSelectedAndHaveModule: {
            // The selected state counts only if it is one of the condition codes and its module is
            // active. When it matches, it also fills the target's wildcard.
            std::string selected = ToUpper1252(Trim(namedText("OLState")));
            for (const std::string& code : ConditionStateCodes()) {
                if (code == selected && IsActive(code)) {
                    ReplaceWildcard(code);
                    return true;
                }
            }
            return false;
        }
        case kHaveModule:
            // Only the argument's first two letters are used to name the module.
            return IsActive(ModuleOfCode(std::string_view(Argument(args, 0)).substr(0, 2)));
        case kHaveFiled: {
            std::string module = ModuleOfCode(Argument(args, 0));
            if (module.empty()) return false;
            // Either a stored e-file record or a stored print record of the module counts as
            // filed.
            return context_.GetReturnRecordSize("MODEFILE_" + module) > 0 ||
                   context_.GetReturnRecordSize("MODPRINT_" + module) > 0;
        }
        case kHaveUserModifiedForm: {
            FormMgr* mgr = nullptr;
            int form = formOf(Argument(args, 0), mgr);
            if (form <= 0) return false;
            int count = mgr->GetCopyCount(form);
            for (int ordinal = 1; ordinal <= count; ++ordinal) {
                FormCopy* copy = mgr->GetForm(form, ordinal);
                if (copy && copy->CopyHasFlag(kCopyUserModified)) return true;
            }
            return false;
        }
        case kHaveGenericStateModuleGte: {
            std::string from = ToUpper1252(std::string_view(Argument(args, 0)).substr(0, 2));
            for (const std::string& code : ConditionStateCodes()) {
                // Codes are compared as strings in list order. With argument CA and CO and NY
                // active, CO is chosen and goes into the wildcard.
                if (code >= from && IsActive(code)) {
                    ReplaceWildcard(code);
                    return true;
                }
            }
            return false;
        }
        case kHaveMultiEfStates:
            return activeStates() >= 2;
        case kHaveEfStateAttached: {
            bool attached = activeStates() >= 1;
            Field* named = federal ? federal->GetNamedField("HaveEFStatesAttached") : nullptr;
            // Evaluating this keyword writes the result back into "HaveEFStatesAttached" as a user
            // change, the way SetNamedInt does.
            if (named && named->SetInt(attached ? 1 : 0)) {
                named->SetFlags(kFieldChangedByUser);
                named->Commit();
            }
            return attached;
        }
        case kCouldHaveEfState:
            return namedInt("LivesInPBEFState") != 0;
        case kHaveEfState:
            return namedInt("LivesInEFState") != 0 && IsActive(ModuleOfCode(Argument(args, 0)));
        case kHaveStates:
            // This counts loaded modules, whether or not they are active.
            return context_.GetLoadedModules().size() > 1;
        case kHaveUswRecState: {
            if (federal == nullptr) return false;
            int form = federal->FindForm("USWRec");
            FormCopy* copy = form > 0 ? federal->GetForm(form, 1) : nullptr;
            if (copy == nullptr) return false;
            for (const std::string& code : ConditionStateCodes()) {
                // The first state, in list order, whose field (index 0) is set on the first USWRec
                // copy fills the wildcard.
                int fieldNumber = federal->FindField(form, code, 0);
                Field* f = fieldNumber > 0 ? copy->GetField(fieldNumber) : nullptr;
                if (f && f->IsSet()) {
                    ReplaceWildcard(code);
                    return true;
                }
            }
            return false;
        }
        case kHaveValidCard:
            return CardIsValid(namedText("CC_Type"), namedText("CC_Number"));
        case kHaveInvalidCard:
            return !CardIsValid(namedText("CC_Type"), namedText("CC_Number"));
        case kHaveValidEmail:
            return EmailIsValid(namedText("ClientEmail"));
        case kHaveInvalidEmail:
            return !EmailIsValid(namedText("ClientEmail"));
        case kHaveChildren: {
            FormMgr* parentMgr = nullptr;
            int parentForm = formOf(Argument(args, 0), parentMgr);
            if (parentForm <= 0) return false;
            // The arguments are the parent form, a copy selector as SelectCopy reads it, and the
            // child form.
            FormCopy* parent = SelectCopy(*parentMgr, parentForm, Argument(args, 1));
            FormMgr* childMgr = nullptr;
            int childForm = formOf(Argument(args, 2), childMgr);
            if (parent == nullptr || childForm <= 0) return false;
            return childMgr->GetChildCount(parent, childForm) > 0;
        }
        case kHaveCopy: {
            FormMgr* mgr = nullptr;
            std::string name = Argument(args, 0);
            int form = formOf(name, mgr);
            // The module must be active and the form must have at least one copy.
            return form > 0 && IsActive(ModuleOfCode(std::string_view(name).substr(0, 2))) &&
                   mgr->GetForm(form, 1) != nullptr;
        }
        case kHaveNextCopy: {
            FormMgr* mgr = nullptr;
            std::string name = Argument(args, 0);
            int form = formOf(name, mgr);
            if (form <= 0 || !IsActive(ModuleOfCode(std::string_view(name).substr(0, 2)))) return false;
            // When the engine is on no copy of this form, every copy of it lies ahead.
            FormCopy* current = mgr->GetFormById(form, context_.GetEnginePosition().copy);
            // For example, if the engine stands on the second copy, the third is asked for. With
            // no current copy the ordinal is 0, so the first copy is checked.
            int ordinal = current ? current->GetCopyOrdinal() : 0;
            return ordinal < INT_MAX && mgr->GetForm(form, ordinal + 1) != nullptr;
        }
        default:
            // A term containing no known keyword is false.
            return false;
    }
}

ConditionResult EvaluateCondition(std::string_view line, const ScriptQuestion& question, bool isAudit,
                                  ConditionContext& context) {
    return Condition(line, question, isAudit, context).Evaluate();
}

}  // namespace tolvar
