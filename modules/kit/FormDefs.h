#pragma once
// The parsed form definitions of one tax module (the text format is in FORMAT.md). The kit's
// form manager and the module data builder both read the same text through ParseFormDefs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/FormMgr.h"
#include "engine/Money.h"

namespace tolvar::kit {

// Defined bits a copy's field starts with; the rest of a field's flags belong to the user.
constexpr uint32_t kDefinedFieldBits = 0x1 | 0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x20000;

constexpr Money kDefaultMaxAmount = 9'999'999'999'999;  // 99,999,999,999.99
constexpr long long kDefaultMaxInt = 999'999'999'999;
constexpr double kDefaultMaxReal = 1e12;
constexpr int kMaxTextLength = 2047;
constexpr int kMaxFieldNameLength = 63;
constexpr int kMaxFormNameLength = 31;

struct FieldDef {
    std::string name;
    std::string label;
    int kind = 0;            // FieldKind
    uint32_t flags = 0;      // defined flags
    int count = 0;           // elements of an indexed field; 0 for a plain field
    int group = 0;           // option group
    Money minAmount = -kDefaultMaxAmount;
    Money maxAmount = kDefaultMaxAmount;
    long long minInt = -kDefaultMaxInt;
    long long maxInt = kDefaultMaxInt;
    double minReal = -kDefaultMaxReal;
    double maxReal = kDefaultMaxReal;
    int places = 2;
    int maxLength = 0;       // 0: the general limit
    std::vector<std::string> choices;
    bool carry = false;
    bool hidden = false;
    // Page layout only (the generated form page): a SECTION statement before the field starts
    // a band with this caption; a PAGE statement before it starts a new page; col= puts an
    // amount in the inner (1) or outer (2) column, 0 by its kind.
    std::string section;
    bool pageBreak = false;
    int column = 0;
    int firstNumber = 0;     // field number of element 0
    int line = 0;            // where it was defined

    int Elements() const { return count > 0 ? count : 1; }
};

struct CategoryPlace {
    uint32_t bit = 0;
    int position = 0;
};

struct FormDef {
    std::string name;
    std::string title;
    std::string description;
    std::vector<CategoryPlace> categories;
    int maxCopies = 1;
    int sheets = 0;          // the form page fits this many sheets (0: as many as its lines take)
    bool always = false;
    bool childOnly = false;
    bool created = false;
    std::string priorName;
    std::vector<std::string> createdBy;
    // The text field whose entry names each copy ("First Bank" for a Form 1099-INT); 0: none.
    int copyNameField = 0;
    std::vector<FieldDef> fields;
    int fieldCount = 0;      // field numbers, an indexed field counting its elements
    int line = 0;

    // Field numbers: definition (position in fields) and element of each number, from 1.
    std::vector<int> defOfNumber;    // [number - 1] -> index into fields
    std::vector<int> indexOfNumber;  // [number - 1] -> element (0 for a plain field)
    std::unordered_map<std::string, int> fieldByName;  // upper-cased name -> index into fields

    const FieldDef* FieldOfNumber(int number) const;
    int FindField(std::string_view name, int index) const;  // field number or 0
    bool HasCarryFields() const;
};

struct ChildDef {
    int child = 0;                 // form numbers
    std::vector<int> parents;
    int maxChildren = 0;
    int line = 0;
};

struct NamedDef {
    std::string name;
    int form = 0;
    int field = 0;  // field number, element included
    int line = 0;
};

struct ModuleDefs {
    std::string name;
    std::string description;
    std::string dataVersion;
    std::vector<FormDef> forms;     // form number n is forms[n - 1]
    std::vector<ChildDef> children;
    std::vector<NamedDef> named;
    std::unordered_map<std::string, int> formByName;   // upper-cased -> form number
    std::unordered_map<std::string, int> namedByName;  // upper-cased -> index into named

    const FormDef* Form(int number) const;
    int FindForm(std::string_view name) const;  // form number or 0
    const ChildDef* FindChild(int parent, int child) const;
    const NamedDef* FindNamed(std::string_view name) const;
};

// Problems of a definition text, each "<source>:<line>: <what>".
struct DefsResult {
    bool ok = false;
    std::vector<std::string> errors;
};

// Parses the whole text; source names the text in messages ("forms.def").
DefsResult ParseFormDefs(std::string_view text, std::string_view source, ModuleDefs& defs);

// The same text parsed once per loaded module and shared: the module's form manager and print
// manager, and the form manager of every return opened while the module stays loaded, read one
// unchangeable copy (the text is the module's own, so its address names it). Invalid
// definitions are shared as they are, with their problems.
struct SharedDefs {
    std::shared_ptr<const ModuleDefs> defs;
    DefsResult result;
};
SharedDefs ParseFormDefsOnce(std::string_view text, std::string_view source);

// Kind word <-> number ("money" is 1); 0 for an unknown word, "" for an unknown number.
// A whole number as written in definitions and typed in fields: optional sign, digits, commas
// between them.
bool ParseWholeNumber(std::string_view text, long long& value);
int KindFromWord(std::string_view word);
const char* KindWord(int kind);
// Text, ssn, ein, phone, none. Inline: a save asks it of every field of every copy.
inline bool IsTextKind(int kind) {
    return kind == kFieldText || kind == kFieldSSN || kind == kFieldEIN || kind == kFieldPhone || kind == kFieldNoControl;
}
bool IsNumberKind(int kind);    // money, integer, decimal

}  // namespace tolvar::kit
