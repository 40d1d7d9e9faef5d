/*
 * Parses the line-based definition language into ModuleDefs. The Parser splits each line into
 * plain words and quoted texts and dispatches on the first word. MODULE must come first, FORM
 * opens a block that the following CATEGORY, COPIES, FIELD, SECTION and similar lines add to, and
 * CHILD or NAMED end that block. References that may point forward are collected and settled in
 * Resolve after the last line, and only when no error has been reported: child relations, named
 * values, CREATEDBY, COPYNAME and automatic category positions. Errors carry the source and line
 * number and stop at 50. ParseFormDefsOnce caches parses under a mutex, and the FormDef and
 * ModuleDefs methods look up forms, fields, relations and named values by number or by
 * case-insensitive name.
 */
#include "FormDefs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "engine/FormMgr.h"
#include "platform/Text.h"

namespace tolvar::kit {

namespace {

// Run stops reading lines once this many errors exist, and Error drops any further ones.
constexpr size_t kMaxErrors = 50;

struct Token {
    std::string text;
    bool quoted = false;
};

struct KindWordEntry {
    const char* word;
    int kind;
};

// The kind words matched by KindFromWord against lowercased text, and returned by KindWord for a
// kind. A kind not in the table gives "".
constexpr KindWordEntry kKinds[] = {
    {"money", kFieldMoney},   {"integer", kFieldInteger}, {"date", kFieldDate},     {"decimal", kFieldDecimal},
    {"option", kFieldOption}, {"check", kFieldCheck},     {"text", kFieldText},     {"ssn", kFieldSSN},
    {"ein", kFieldEIN},       {"phone", kFieldPhone},     {"none", kFieldNoControl}, {"choice", kFieldChoice},
};

struct FlagWordEntry {
    const char* word;
    uint32_t bits;
};

// "calcopen" sets both the calculated bit and the calc-open bit, so it implies "calc".
constexpr FlagWordEntry kFieldFlagWords[] = {
    {"protected", kFieldProtected},
    {"calc", kFieldCalculated},
    {"calcopen", kFieldCalculated | kFieldCalcOpen},
    {"support", kFieldHasSupport},
    {"wholedollars", kFieldWholeDollars},
    {"nomodify", kFieldNoModify},
    {"showzerodate", kFieldShowZeroDate},
};

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Fails on empty text, text longer than maxLength, or any character other than an ASCII letter,
// digit or '_'.
bool IsName(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    return std::all_of(text.begin(), text.end(), IsNameChar);
}

// strtod needs a terminated string, hence the copy. The whole text must be consumed and the value
// must be finite, so "1.5x" and "inf" fail while "1e3" passes.
bool ParseReal(std::string_view text, double& value) {
    std::string copy(text);
    if (copy.empty()) return false;
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

// Money text for limits: a sign, digits with optional commas, an optional point and cents.
bool ParseMoneyStrict(std::string_view text, Money& value) {
    // For example, "-1,234.50" passes. "1.234" fails at its third cent digit, "1.2.3" fails at the
    // second point, and "," alone fails for lack of digits. Commas are allowed anywhere before the
    // point but not after it.
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false;
    bool point = false;
    size_t cents = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point && ++cents > 2) return false;
        } else if (c == ',' && !point) {
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Text longer than 24 characters is refused. The value itself comes from ParseMoney once the
    // shape has passed.
    if (!digits || text.size() > 24) return false;
    value = ParseMoney(text);
    return true;
}

class Parser {
public:
    Parser(std::string_view text, std::string_view source, ModuleDefs& defs)
        : text_(text), source_(source), defs_(defs) {}

    DefsResult Run() {
        // defs is reset first, so a failed parse leaves it holding whatever was added before the
        // errors.
        defs_ = ModuleDefs();
        size_t pos = 0;
        int lineNo = 0;
        // Lines are numbered from 1. A line ending with CR has it removed, so CRLF text gives the
        // same line numbers and content as LF text.
        while (pos <= text_.size() && result_.errors.size() < kMaxErrors) {
            size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo;
            line_ = lineNo;
            std::vector<Token> tokens;
            // A line that fails to tokenize has already reported its error and is skipped whole.
            // Blank and comment-only lines give no tokens.
            if (Tokenize(line, tokens) && !tokens.empty()) Statement(tokens);
            if (end == text_.size()) break;
            pos = end + 1;
        }
        if (!sawModule_) Error(0, "the definitions have no MODULE line");
        // Resolve runs only when the lines gave no error, so its messages about forward references
        // never mix with earlier ones.
        if (result_.errors.empty()) Resolve();
        result_.ok = result_.errors.empty();
        return result_;
    }

private:
    void Error(int line, const std::string& message) {
        if (result_.errors.size() >= kMaxErrors) return;
        std::string where(source_);
        if (line > 0) where += ":" + std::to_string(line);
        result_.errors.push_back(where + ": " + message);
    }
    void Error(const std::string& message) { Error(line_, message); }

    bool Tokenize(std::string_view line, std::vector<Token>& tokens) {
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            // '#' outside quotes ends the line as a comment.
            if (c == '#') break;
            Token token;
            if (c == '"') {
                token.quoted = true;
                if (!ReadQuoted(line, i, token.text)) return false;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                    // A quote right after '=' reads a quoted attribute value into the same token.
                    // For example, label="A b" becomes the single unquoted token label=A b, and
                    // the token ends at the closing quote.
                    if (line[i] == '"' && !token.text.empty() && token.text.back() == '=') {
                        std::string value;
                        if (!ReadQuoted(line, i, value)) return false;
                        token.text += value;
                        break;
                    }
                    // Any other quote inside a word is an error, and the whole line is dropped.
                    if (line[i] == '"') {
                        Error("a quote inside the word \"" + token.text + "\"");
                        return false;
                    }
                    token.text += line[i++];
                }
                // Reached only after a quoted attribute value. Text stuck to the closing quote, as
                // in x="a"b, is an error.
                if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                    Error("text after a quoted value: \"" + std::string(line.substr(i)) + "\"");
                    return false;
                }
            }
            tokens.push_back(std::move(token));
        }
        return true;
    }

    // Reads a quoted text starting at the quote at i; leaves i after the closing quote.
    bool ReadQuoted(std::string_view line, size_t& i, std::string& out) {
        ++i;
        while (i < line.size()) {
            if (line[i] == '"') {
                // A doubled quote inside quoted text stands for one quote character.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    out += '"';
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            out += line[i++];
        }
        Error("a quoted text is not closed");
        return false;
    }

    // Keywords are matched in upper case, so they are case-insensitive. A quoted token gives ""
    // and never counts as a keyword.
    static std::string Keyword(const Token& token) { return token.quoted ? std::string() : ToUpper1252(token.text); }

    void Statement(const std::vector<Token>& tokens) {
        std::string keyword = Keyword(tokens[0]);
        if (keyword.empty()) {
            Error("a line must start with a keyword, not a quoted text");
            return;
        }
        // Before MODULE, only one error is reported. sawModule_ is set, so later lines are parsed
        // normally and Run does not add the no-MODULE message as well.
        if (!sawModule_ && keyword != "MODULE") {
            Error("the first statement must be MODULE, not " + keyword);
            sawModule_ = true;  // one message is enough
            return;
        }
        if (keyword == "MODULE") return Module(tokens);
        if (keyword == "FORM") return Form(tokens);
        // CHILD and NAMED end the current FORM block, so form lines after them need a new FORM
        // line first.
        if (keyword == "CHILD") {
            form_ = nullptr;
            return Child(tokens);
        }
        if (keyword == "NAMED") {
            form_ = nullptr;
            return Named(tokens);
        }
        static const std::set<std::string> kFormLines = {"CATEGORY", "COPIES", "FLAGS", "PRIOR",    "CREATEDBY",
                                                          "FIELD",    "SECTION", "PAGE", "SHEETS", "COPYNAME"};
        if (kFormLines.count(keyword)) {
            if (!form_) {
                Error(keyword + " outside a FORM block");
                return;
            }
            if (keyword == "CATEGORY") return Category(tokens);
            if (keyword == "COPIES") return Copies(tokens);
            if (keyword == "SHEETS") return Sheets(tokens);
            if (keyword == "FLAGS") return FormFlags(tokens);
            if (keyword == "PRIOR") return Prior(tokens);
            if (keyword == "CREATEDBY") return CreatedBy(tokens);
            if (keyword == "COPYNAME") return CopyName(tokens);
            if (keyword == "SECTION") {
                if (tokens.size() != 2 || !tokens[1].quoted) {
                    Error("SECTION needs one quoted caption");
                    return;
                }
                pendingSection_ = tokens[1].text;
                return;
            }
            if (keyword == "PAGE") {
                if (tokens.size() != 1) {
                    Error("PAGE takes nothing after it");
                    return;
                }
                pendingPage_ = true;
                return;
            }
            // A pending SECTION or PAGE attaches only to a field that is actually added. After a
            // rejected FIELD line, they wait for the next one.
            const size_t before = form_->fields.size();
            FieldLine(tokens);
            if (form_->fields.size() > before) {
                form_->fields.back().section = std::move(pendingSection_);
                form_->fields.back().pageBreak = pendingPage_;
                pendingSection_.clear();
                pendingPage_ = false;
            }
            return;
        }
        Error("unknown keyword \"" + tokens[0].text + "\"");
    }

    void Module(const std::vector<Token>& tokens) {
        if (sawModule_) {
            Error("MODULE may appear only once, as the first statement");
            return;
        }
        sawModule_ = true;
        // Exactly four tokens are required, and only the description may be quoted.
        if (tokens.size() != 4 || tokens[1].quoted || !tokens[2].quoted || tokens[3].quoted) {
            Error("MODULE needs: MODULE <name> \"<description>\" <data version>");
            return;
        }
        std::string name = ToUpper1252(tokens[1].text);
        // The name is uppercased, must not contain '_', and may have at most 8 characters. After
        // the error, the values are still stored.
        if (!IsName(name, 8) || name.find('_') != std::string::npos) {
            Error("module name \"" + tokens[1].text + "\" must be letters and digits, at most 8");
        }
        const std::string& version = tokens[3].text;
        if (version.empty() || version.size() > 31) Error("data version must be one word of at most 31 characters");
        defs_.name = name;
        defs_.description = tokens[2].text;
        defs_.dataVersion = version;
    }

    void Form(const std::vector<Token>& tokens) {
        // form_ is cleared first, so after a rejected FORM line the following form lines are
        // reported as outside a FORM block.
        form_ = nullptr;
        if (tokens.size() < 3 || tokens.size() > 4 || tokens[1].quoted || !tokens[2].quoted ||
            (tokens.size() == 4 && !tokens[3].quoted)) {
            Error("FORM needs: FORM <name> \"<title>\" [\"<description>\"]");
            return;
        }
        std::string name = ToUpper1252(tokens[1].text);
        if (!IsName(name, kMaxFormNameLength)) {
            Error("form name \"" + tokens[1].text + "\" must be letters, digits and _, at most 31");
            return;
        }
        if (name == "FORMDEFS" || name == "MODULEINFO") {
            Error("form name " + name + " is reserved for the module data file");
            return;
        }
        if (defs_.formByName.count(name)) {
            Error("form " + name + " is defined twice");
            return;
        }
        if (defs_.forms.size() >= 65535) {
            Error("too many forms");
            return;
        }
        FormDef form;
        form.name = name;
        form.title = tokens[2].text;
        if (tokens.size() == 4) form.description = tokens[3].text;
        form.line = line_;
        defs_.forms.push_back(std::move(form));
        // Form numbers are 1-based positions in forms, and formByName maps the uppercased name to
        // that number. form_ is taken after the push because the push may move the earlier forms.
        defs_.formByName[name] = static_cast<int>(defs_.forms.size());
        form_ = &defs_.forms.back();
        pendingSection_.clear();
        pendingPage_ = false;
        // One entry per accepted form keeps autoPositions_ parallel to defs_.forms by index, which
        // Resolve relies on.
        autoPositions_.emplace_back();
    }

    void Category(const std::vector<Token>& tokens) {
        if (tokens.size() < 2 || tokens.size() > 3 || tokens[1].quoted) {
            Error("CATEGORY needs: CATEGORY <forms|documents|worksheets|hidden> [<position>]");
            return;
        }
        static const std::map<std::string, uint32_t> kBits = {
            {"FORMS", kCategoryForms},
            {"DOCUMENTS", kCategoryDocuments},
            {"WORKSHEETS", kCategoryWorksheets},
            {"HIDDEN", kCategoryHidden},
        };
        auto bit = kBits.find(ToUpper1252(tokens[1].text));
        if (bit == kBits.end()) {
            Error("unknown category \"" + tokens[1].text + "\"");
            return;
        }
        for (const CategoryPlace& place : form_->categories) {
            if (place.bit == bit->second) {
                Error("form " + form_->name + " names category " + tokens[1].text + " twice");
                return;
            }
        }
        CategoryPlace place{bit->second, 0};
        if (tokens.size() == 3) {
            long long position = 0;
            // An explicit position is unique per category across all forms. If two forms both say
            // "CATEGORY forms 3", the second gets an error naming the first.
            if (tokens[2].quoted || !ParseWholeNumber(tokens[2].text, position) || position < 1 || position > 9999) {
                Error("category position must be a number from 1 to 9999");
                return;
            }
            place.position = static_cast<int>(position);
            auto& taken = positions_[place.bit];
            if (taken.count(place.position)) {
                Error("position " + std::to_string(position) + " of category " + tokens[1].text + " is taken by " +
                      taken[place.position]);
                return;
            }
            taken[place.position] = form_->name;
        } else {
            // A category without a position is queued for this form. Resolve gives it the lowest
            // free position once every explicit position is known.
            autoPositions_.back().push_back(place.bit);
        }
        form_->categories.push_back(place);
    }

    // "KEYWORD <n>" with n from low to high into target; an error names the range.
    void WholeNumberLine(const std::vector<Token>& tokens, const char* keyword, long long low, long long high, int& target) {
        long long value = 0;
        // ParseWholeNumber accepts commas and a leading '+', so "1,000" is a valid value.
        if (tokens.size() != 2 || tokens[1].quoted || !ParseWholeNumber(tokens[1].text, value) || value < low || value > high) {
            Error(std::string(keyword) + " needs a number from " + std::to_string(low) + " to " + std::to_string(high));
            return;
        }
        target = static_cast<int>(value);
    }

    void Copies(const std::vector<Token>& tokens) { WholeNumberLine(tokens, "COPIES", 1, 9999, form_->maxCopies); }
    void Sheets(const std::vector<Token>& tokens) { WholeNumberLine(tokens, "SHEETS", 1, 20, form_->sheets); }

    void FormFlags(const std::vector<Token>& tokens) {
        for (size_t i = 1; i < tokens.size(); ++i) {
            std::string flag = Keyword(tokens[i]);
            if (flag == "ALWAYS") {
                form_->always = true;
            } else if (flag == "CHILDONLY") {
                form_->childOnly = true;
            } else if (flag == "CREATED") {
                form_->created = true;
            } else {
                Error("unknown form flag \"" + tokens[i].text + "\" (ALWAYS, CHILDONLY, CREATED)");
            }
        }
    }

    void Prior(const std::vector<Token>& tokens) {
        if (tokens.size() != 2 || tokens[1].quoted || !IsName(tokens[1].text, kMaxFormNameLength)) {
            Error("PRIOR needs the 2002 form name");
            return;
        }
        form_->priorName = ToUpper1252(tokens[1].text);
    }

    void CopyName(const std::vector<Token>& tokens) {
        if (tokens.size() != 2 || tokens[1].quoted) {
            Error("COPYNAME needs the name of a text field of the form");
            return;
        }
        // A later COPYNAME line replaces an earlier one. The field is checked in Resolve, after
        // all of the form's fields exist.
        copyNames_[form_->name] = {tokens[1].text, line_};
    }

    void CreatedBy(const std::vector<Token>& tokens) {
        if (tokens.size() < 2) {
            Error("CREATEDBY needs at least one form name");
            return;
        }
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i].quoted) {
                Error("CREATEDBY takes form names");
                return;
            }
            form_->createdBy.push_back(ToUpper1252(tokens[i].text));
        }
        // Names from every CREATEDBY line are appended, but only the last line's number is kept
        // for Resolve's messages.
        createdByLines_[form_->name] = line_;
    }

    void FieldLine(const std::vector<Token>& tokens) {
        if (tokens.size() < 3 || tokens[1].quoted || tokens[2].quoted) {
            Error("FIELD needs: FIELD <name> <kind> [flags and attributes] [\"<label>\"]");
            return;
        }
        FieldDef field;
        field.name = tokens[1].text;
        field.line = line_;
        const std::string what = "FIELD " + field.name + ": ";
        // The field name keeps its case for display. Lookups and the duplicate check use the
        // uppercased key.
        if (!IsName(field.name, kMaxFieldNameLength) || !IsLetter(field.name[0])) {
            Error(what + "a field name is letters, digits and _, starting with a letter, at most 63");
            return;
        }
        std::string key = ToUpper1252(field.name);
        if (form_->fieldByName.count(key)) {
            Error(what + "defined twice in form " + form_->name);
            return;
        }
        field.kind = KindFromWord(ToLower1252(tokens[2].text));
        if (field.kind == 0) {
            Error(what + "unknown kind \"" + tokens[2].text + "\"");
            return;
        }
        bool ok = true;
        bool haveLabel = false;
        std::string minText, maxText;
        // A bad token sets ok to false, but the loop goes on so that all bad tokens on the line
        // are reported. The field is then dropped.
        for (size_t i = 3; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.quoted) {
                if (haveLabel) {
                    Error(what + "more than one label");
                    ok = false;
                }
                field.label = token.text;
                haveLabel = true;
                continue;
            }
            size_t eq = token.text.find('=');
            // The word before '=' is lowercased, so flags and attributes are case-insensitive,
            // while the value keeps its case.
            std::string word = ToLower1252(eq == std::string::npos ? token.text : token.text.substr(0, eq));
            if (eq == std::string::npos) {
                if (word == "carry") {
                    field.carry = true;
                    continue;
                }
                if (word == "hidden") {
                    field.hidden = true;
                    continue;
                }
                auto flag = std::find_if(std::begin(kFieldFlagWords), std::end(kFieldFlagWords),
                                         [&](const FlagWordEntry& e) { return word == e.word; });
                if (flag == std::end(kFieldFlagWords)) {
                    Error(what + "unknown flag \"" + token.text + "\"");
                    ok = false;
                    continue;
                }
                field.flags |= flag->bits;
                continue;
            }
            std::string value = token.text.substr(eq + 1);
            long long number = 0;
            auto needNumber = [&](long long low, long long high) {
                if (!ParseWholeNumber(value, number) || number < low || number > high) {
                    Error(what + word + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
                    ok = false;
                    return false;
                }
                return true;
            };
            if (word == "count") {
                if (needNumber(1, 999)) field.count = static_cast<int>(number);
            } else if (word == "group") {
                if (needNumber(1, 9999)) field.group = static_cast<int>(number);
            } else if (word == "places") {
                if (needNumber(1, 6)) field.places = static_cast<int>(number);
            } else if (word == "maxlen") {
                if (needNumber(1, kMaxTextLength)) field.maxLength = static_cast<int>(number);
            } else if (word == "min") {
                // An empty "min=" or "max=" is stored as a single space. It then counts as given
                // and fails to parse in CheckAttributes instead of being ignored.
                minText = value.empty() ? " " : value;
            } else if (word == "max") {
                maxText = value.empty() ? " " : value;
            } else if (word == "col") {
                const std::string column = ToLower1252(value);
                if (column == "inner") field.column = 1;
                else if (column == "outer") field.column = 2;
                else {
                    Error(what + "col must be inner or outer");
                    ok = false;
                }
            } else if (word == "choices") {
                // Choices are split on '|'. For example, "a|b" gives two choices, and "a||b" gives
                // three, one of them empty, which is an error. A later choices= replaces an
                // earlier one.
                field.choices.clear();
                size_t start = 0;
                while (true) {
                    size_t bar = value.find('|', start);
                    field.choices.push_back(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                    if (bar == std::string::npos) break;
                    start = bar + 1;
                }
                for (const std::string& choice : field.choices) {
                    if (choice.empty()) {
                        Error(what + "a choice is empty");
                        ok = false;
                        break;
                    }
                }
            } else {
                Error(what + "unknown attribute \"" + word + "\"");
                ok = false;
            }
        }
        if (!ok) return;
        ok = CheckAttributes(field, what, minText, maxText);
        if (!ok) return;
        int elements = field.Elements();
        // All of a form's field numbers must fit in 16 bits, counting every element of the new
        // field.
        if (form_->fieldCount + elements > 65535) {
            Error(what + "too many field numbers in form " + form_->name);
            return;
        }
        // Each element gets its own number. For example, with fieldCount 10, a field of 3 elements
        // gets firstNumber 11 and the numbers 11 to 13. defOfNumber maps number minus 1 to the
        // definition, and indexOfNumber gives 0, 1 and 2, or 0 for a field without count.
        field.firstNumber = form_->fieldCount + 1;
        int defIndex = static_cast<int>(form_->fields.size());
        for (int e = 0; e < elements; ++e) {
            form_->defOfNumber.push_back(defIndex);
            form_->indexOfNumber.push_back(field.count > 0 ? e : 0);
        }
        form_->fieldCount += elements;
        form_->fieldByName[key] = defIndex;
        form_->fields.push_back(std::move(field));
    }

    bool CheckAttributes(FieldDef& field, const std::string& what, const std::string& minText, const std::string& maxText) {
        bool ok = true;
        const int kind = field.kind;
        // group= and option fields require each other, as do choices= and choice fields. Each
        // mismatch adds its own error.
        if (field.group > 0 && kind != kFieldOption) {
            Error(what + "group= is only for option fields");
            ok = false;
        }
        if (kind == kFieldOption && field.group == 0) {
            Error(what + "an option field needs group=");
            ok = false;
        }
        if (!field.choices.empty() && kind != kFieldChoice) {
            Error(what + "choices= is only for choice fields");
            ok = false;
        }
        if (kind == kFieldChoice && field.choices.empty()) {
            Error(what + "a choice field needs choices=");
            ok = false;
        }
        if (field.maxLength > 0 && !IsTextKind(kind)) {
            Error(what + "maxlen= is only for text-like fields");
            ok = false;
        }
        // Bounds are parsed by the field's kind. A bound given alone leaves the other at the
        // FieldDef default.
        if (!minText.empty() || !maxText.empty()) {
            if (kind == kFieldMoney) {
                if (!minText.empty() && !ParseMoneyStrict(minText, field.minAmount)) {
                    Error(what + "min= is not an amount: \"" + minText + "\"");
                    ok = false;
                }
                if (!maxText.empty() && !ParseMoneyStrict(maxText, field.maxAmount)) {
                    Error(what + "max= is not an amount: \"" + maxText + "\"");
                    ok = false;
                }
                // The bounds are compared only when nothing on this field has failed yet, so an
                // unparsed bound never triggers a second error.
                if (ok && field.minAmount > field.maxAmount) {
                    Error(what + "min= is above max=");
                    ok = false;
                }
            } else if (kind == kFieldInteger) {
                if (!minText.empty() && !ParseWholeNumber(minText, field.minInt)) {
                    Error(what + "min= is not a whole number: \"" + minText + "\"");
                    ok = false;
                }
                if (!maxText.empty() && !ParseWholeNumber(maxText, field.maxInt)) {
                    Error(what + "max= is not a whole number: \"" + maxText + "\"");
                    ok = false;
                }
                if (ok && field.minInt > field.maxInt) {
                    Error(what + "min= is above max=");
                    ok = false;
                }
            } else if (kind == kFieldDecimal) {
                if (!minText.empty() && !ParseReal(minText, field.minReal)) {
                    Error(what + "min= is not a number: \"" + minText + "\"");
                    ok = false;
                }
                if (!maxText.empty() && !ParseReal(maxText, field.maxReal)) {
                    Error(what + "max= is not a number: \"" + maxText + "\"");
                    ok = false;
                }
                if (ok && field.minReal > field.maxReal) {
                    Error(what + "min= is above max=");
                    ok = false;
                }
            } else {
                Error(what + "min= and max= are only for money, integer and decimal fields");
                ok = false;
            }
        }
        return ok;
    }

    void Child(const std::vector<Token>& tokens) {
        if (tokens.size() < 3 || tokens.size() > 4 || tokens[1].quoted || tokens[2].quoted) {
            Error("CHILD needs: CHILD <child form> <parent form>[,<parent form>...] [max=<n>]");
            return;
        }
        PendingChild pending;
        pending.line = line_;
        pending.child = ToUpper1252(tokens[1].text);
        // Parents are separated by commas. For example, "A,B" gives two parents, and "A," gives an
        // empty name that Resolve reports as "no parent form".
        std::string parents = ToUpper1252(tokens[2].text);
        size_t start = 0;
        while (true) {
            size_t comma = parents.find(',', start);
            pending.parents.push_back(parents.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (tokens.size() == 4) {
            const std::string& text = tokens[3].text;
            long long max = 0;
            // The prefix is matched in lower case, so "MAX=5" and "max=5" both give 5.
            if (tokens[3].quoted || ToLower1252(text.substr(0, 4)) != "max=" || !ParseWholeNumber(text.substr(4), max) || max < 1 ||
                max > 9999) {
                Error("CHILD: max= must be a number from 1 to 9999");
                return;
            }
            pending.max = static_cast<int>(max);
        }
        pendingChildren_.push_back(std::move(pending));
    }

    void Named(const std::vector<Token>& tokens) {
        if (tokens.size() != 3 || tokens[1].quoted || tokens[2].quoted) {
            Error("NAMED needs: NAMED <name> <FORM>.<FIELD>[(<index>)]");
            return;
        }
        if (!IsName(tokens[1].text, kMaxFieldNameLength)) {
            Error("named value \"" + tokens[1].text + "\" must be letters, digits and _");
            return;
        }
        // The target stays raw text. It is split and checked in Resolve, once every form and field
        // exists.
        pendingNamed_.push_back({tokens[1].text, tokens[2].text, line_});
    }

    // Names that may refer forward: child relations, named values, creating forms, positions.
    void Resolve() {
        for (size_t f = 0; f < defs_.forms.size(); ++f) {
            FormDef& form = defs_.forms[f];
            // Forms are visited in order. If positions 1 and 3 are explicit, the first automatic
            // one gets 2 and the next gets 4.
            for (uint32_t bit : autoPositions_[f]) {
                auto& taken = positions_[bit];
                int position = 1;
                while (taken.count(position)) ++position;
                taken[position] = form.name;
                for (CategoryPlace& place : form.categories) {
                    if (place.bit == bit) place.position = position;
                }
            }
            // A form with no category is put into hidden at the lowest free position, so every
            // form has at least one category.
            if (form.categories.empty()) {
                auto& taken = positions_[kCategoryHidden];
                int position = 1;
                while (taken.count(position)) ++position;
                taken[position] = form.name;
                form.categories.push_back({kCategoryHidden, position});
            }
            for (const std::string& creator : form.createdBy) {
                if (!defs_.formByName.count(creator)) {
                    Error(createdByLines_[form.name], "CREATEDBY: no form " + creator);
                }
            }
            if (auto named = copyNames_.find(form.name); named != copyNames_.end()) {
                const int number = form.FindField(named->second.first, 0);
                const FieldDef* field = number > 0 ? form.FieldOfNumber(number) : nullptr;
                // COPYNAME must name a plain text-like field with no count. Otherwise the form's
                // copyNameField stays unset.
                if (field == nullptr || field->count != 0 || !IsTextKind(field->kind))
                    Error(named->second.second, "COPYNAME: " + named->second.first + " is no plain text field of " + form.name);
                else
                    form.copyNameField = number;
            }
        }
        for (const PendingChild& pending : pendingChildren_) {
            ChildDef child;
            child.line = pending.line;
            child.child = defs_.FindForm(pending.child);
            if (child.child == 0) {
                Error(pending.line, "CHILD: no form " + pending.child);
                continue;
            }
            bool ok = true;
            for (const std::string& parentName : pending.parents) {
                int parent = defs_.FindForm(parentName);
                if (parent == 0) {
                    Error(pending.line, "CHILD: no parent form " + parentName);
                    ok = false;
                } else if (parent == child.child) {
                    Error(pending.line, "CHILD: form " + parentName + " cannot be its own child");
                    ok = false;
                } else if (defs_.FindChild(parent, child.child) ||
                           std::find(child.parents.begin(), child.parents.end(), parent) != child.parents.end()) {
                    Error(pending.line, "CHILD: " + pending.child + " is already a child of " + parentName);
                    ok = false;
                } else {
                    child.parents.push_back(parent);
                }
            }
            if (!ok) continue;
            // Without max=, a child's limit is the child form's COPIES value.
            child.maxChildren = pending.max > 0 ? pending.max : defs_.forms[child.child - 1].maxCopies;
            defs_.children.push_back(std::move(child));
        }
        for (const PendingNamed& pending : pendingNamed_) {
            std::string key = ToUpper1252(pending.name);
            if (defs_.namedByName.count(key)) {
                Error(pending.line, "named value " + pending.name + " is defined twice");
                continue;
            }
            std::string target = pending.target;
            size_t dot = target.find('.');
            if (dot == std::string::npos) {
                Error(pending.line, "NAMED " + pending.name + ": the target must be FORM.FIELD");
                continue;
            }
            std::string formName = ToUpper1252(target.substr(0, dot));
            std::string fieldName = target.substr(dot + 1);
            long long index = 0;
            size_t paren = fieldName.find('(');
            if (paren != std::string::npos) {
                // For example, "F.X(3)" means form F, field X, index 3. Indexes from 0 to 998 pass
                // this check, and FindField then tests the index against the field's element
                // count.
                if (fieldName.back() != ')' || !ParseWholeNumber(fieldName.substr(paren + 1, fieldName.size() - paren - 2), index) ||
                    index < 0 || index > 998) {
                    Error(pending.line, "NAMED " + pending.name + ": bad index in \"" + target + "\"");
                    continue;
                }
                fieldName = fieldName.substr(0, paren);
            }
            int form = defs_.FindForm(formName);
            if (form == 0) {
                Error(pending.line, "NAMED " + pending.name + ": no form " + formName);
                continue;
            }
            int field = defs_.forms[form - 1].FindField(fieldName, static_cast<int>(index));
            if (field == 0) {
                Error(pending.line, "NAMED " + pending.name + ": no field " + target);
                continue;
            }
            defs_.named.push_back({pending.name, form, field, pending.line});
            defs_.namedByName[key] = static_cast<int>(defs_.named.size() - 1);
        }
    }

    struct PendingChild {
        std::string child;
        std::vector<std::string> parents;
        int max = 0;
        int line = 0;
    };
    struct PendingNamed {
        std::string name;
        std::string target;
        int line = 0;
    };

    std::string_view text_;
    std::string_view source_;
    ModuleDefs& defs_;
    DefsResult result_;
    int line_ = 0;
    bool sawModule_ = false;
    FormDef* form_ = nullptr;
    std::string pendingSection_;  // SECTION and PAGE wait for the next field
    bool pendingPage_ = false;
    std::map<uint32_t, std::map<int, std::string>> positions_;  // category -> position -> form
    std::vector<std::vector<uint32_t>> autoPositions_;          // per form: categories without a position
    std::map<std::string, int> createdByLines_;
    std::map<std::string, std::pair<std::string, int>> copyNames_;  // form -> field, line
    std::vector<PendingChild> pendingChildren_;
    std::vector<PendingNamed> pendingNamed_;
};

}  // namespace

const FieldDef* FormDef::FieldOfNumber(int number) const {
    // Valid numbers run from 1 to fieldCount, and each maps through defOfNumber to its definition.
    // Anything else gives null.
    if (number < 1 || number > fieldCount) return nullptr;
    return &fields[static_cast<size_t>(defOfNumber[static_cast<size_t>(number - 1)])];
}

int FormDef::FindField(std::string_view name, int index) const {
    auto it = fieldByName.find(ToUpper1252(name));
    if (it == fieldByName.end()) return 0;
    const FieldDef& field = fields[static_cast<size_t>(it->second)];
    // The index must fall within the field's elements. For example, firstNumber 11 and index 2
    // give 13, and a miss gives 0.
    if (index < 0 || index >= field.Elements()) return 0;
    return field.firstNumber + index;
}

bool FormDef::HasCarryFields() const {
    return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.carry; });
}

const FormDef* ModuleDefs::Form(int number) const {
    if (number < 1 || number > static_cast<int>(forms.size())) return nullptr;
    return &forms[static_cast<size_t>(number - 1)];
}

// 0 means the form is unknown; real form numbers start at 1.
int ModuleDefs::FindForm(std::string_view name) const {
    auto it = formByName.find(ToUpper1252(name));
    return it == formByName.end() ? 0 : it->second;
}

const ChildDef* ModuleDefs::FindChild(int parent, int child) const {
    // Linear search for a relation with this child that lists this parent among its parents.
    for (const ChildDef& relation : children) {
        if (relation.child == child &&
            std::find(relation.parents.begin(), relation.parents.end(), parent) != relation.parents.end()) {
            return &relation;
        }
    }
    return nullptr;
}

const NamedDef* ModuleDefs::FindNamed(std::string_view name) const {
    auto it = namedByName.find(ToUpper1252(name));
    return it == namedByName.end() ? nullptr : &named[static_cast<size_t>(it->second)];
}

DefsResult ParseFormDefs(std::string_view text, std::string_view source, ModuleDefs& defs) {
    try {
        // An exception becomes a single error message prefixed with the source, in place of the
        // parser's result.
        return Parser(text, source, defs).Run();
    } catch (const std::exception& e) {
        DefsResult result;
        result.errors.push_back(std::string(source) + ": " + e.what());
        return result;
    }
}

SharedDefs ParseFormDefsOnce(std::string_view text, std::string_view source) {
    // Found by address and length; the stored text is compared too, as text handed over by a
    // caller (a test, say) may reuse the memory of text parsed before.
    struct Entry {
        std::string text;
        SharedDefs shared;
    };
    using Key = std::tuple<const char*, size_t, std::string>;
    static std::mutex mutex;
    static std::map<Key, Entry> parsed;
    std::lock_guard<std::mutex> lock(mutex);
    // The key holds the text's address, its length and the source, so the same text under two
    // source names is parsed twice. Entries are never removed.
    Entry& entry = parsed[Key(text.data(), text.size(), std::string(source))];
    // Parses again when the text at a reused address differs from the stored text. The returned
    // SharedDefs shares the parsed definitions with the cache entry.
    if (!entry.shared.defs || entry.text != text) {
        auto defs = std::make_shared<ModuleDefs>();
        entry.shared.result = ParseFormDefs(text, source, *defs);
        entry.shared.defs = std::move(defs);
        entry.text.assign(text);
    }
    return entry.shared;
}

bool ParseWholeNumber(std::string_view text, long long& value) {
    std::string digits;
    for (char c : text) {
        // Commas are removed wherever they appear, so "1,234" and "12,34" both give 1234.
        if (c != ',') digits += c;
    }
    if (digits.empty()) return false;
    const char* begin = digits.data();
    // A leading '+' is skipped because from_chars accepts only '-'.
    if (*begin == '+') ++begin;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Fails unless every character after the sign was consumed and the value fits a long long.
    return ec == std::errc() && ptr == end;
}

int KindFromWord(std::string_view word) {
    for (const KindWordEntry& entry : kKinds) {
        if (word == entry.word) return entry.kind;
    }
    // 0 means an unknown word, which FieldLine reports.
    return 0;
}

const char* KindWord(int kind) {
    for (const KindWordEntry& entry : kKinds) {
        if (kind == entry.kind) return entry.word;
    }
    return "";
}

bool IsNumberKind(int kind) { return kind == kFieldMoney || kind == kFieldInteger || kind == kFieldDecimal; }

}  // namespace tolvar::kit
