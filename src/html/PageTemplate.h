#pragma once
// The page template preprocessor: rewrites a page's text before it is parsed. It evaluates
// conditional sections against the return (field values, field and form status, loaded
// modules), inserts field values, years, settings values and version numbers, and normalises
// IMG tags. Template tags begin with "<!", so any the preprocessor does not know passes through
// and is then dropped by the parser as a declaration.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

class FormCopy;
class FormMgr;
class Field;
class Settings;

// What a template may ask of the open return and of the program. The HTML window gives the
// document's; tests give a fake.
class TemplateContext {
public:
    enum class Library { Program, FederalCalc, FederalPrint };

    virtual ~TemplateContext() = default;
    // The modules of the return, the federal module first.
    virtual std::vector<FormMgr*> GetModules() = 0;
    // Whether a state module is loaded (installed), part of the return or not; "<!IFHAVESTATES"
    // asks this. By default: a state among GetModules.
    virtual bool StateModuleLoaded();
    // The user's settings (sections "Settings" and "DATA"); null for none.
    virtual const Settings* GetSettings() = 0;
    // The product profile "Tolvar03.ini" (section "VersionInfo"); null for none.
    virtual const Settings* GetProductProfile() = 0;
    // A file version: the most significant 32 bits in the high half; 0 when unknown.
    virtual uint64_t GetFileVersion(Library library) = 0;
};

class CPageTemplate {
public:
    static constexpr const char* kDefaultProduct = "Tolvar";
    static constexpr const char* kDefaultCompany = "Harrow Brook Software";
    static constexpr const char* kDefaultWebSite = "www.harrowbrook.example";
    static constexpr const char* kDefaultSalesPhone = "1-800-555-0142";
    static constexpr const char* kDefaultSupportPhone = "1-800-555-0187";

    explicit CPageTemplate(TemplateContext* context = nullptr);

    // The window sets these before each page.
    void SetContext(TemplateContext* context) { context_ = context; }
    void SetCurrent(FormMgr* formMgr, FormCopy* copy) {
        formMgr_ = formMgr;
        copy_ = copy;
    }
    // Back to one true condition, as when the window clears itself for another page.
    void Reset();

    // The expanded text. Nothing in a template is an error.
    std::string Expand(std::string_view text);

    // The value of an attribute of a template tag: the name, in any case, at the start of a
    // word, followed by "=", " = ", a space, ">" or the end; the value runs to a space or ">"
    // outside double quotes, the quotes dropped, trimmed. False when the name is not there.
    static bool FindTagAttribute(std::string_view tag, std::string_view name, std::string* value);

    // "1,234.56", "-0.05"; whole dollars "1,234".
    static std::string MoneyText(int64_t cents, bool wholeDollars);

    // The field and the copy a reference FORM.FIELD(INDEX),COPY names, or null.
    Field* ResolveField(std::string_view reference);
    FormCopy* ResolveForm(std::string_view reference);

    size_t ConditionDepth() const { return conditions_.size(); }

private:
    bool State() const { return conditions_.back() != 0; }
    void Push(bool value) { conditions_.push_back(value ? 1 : 0); }
    FormMgr* Federal();
    FormMgr* ModuleForForm(std::string_view formName);
    bool HasModule(std::string_view code);
    bool HasStates();
    std::string Setting(const char* key, const char* fallback);
    std::string FileVersionText(uint64_t version);

    void Insert(std::string& out, std::string_view tag, const std::string& value);
    void If(std::string_view tag);
    std::string FormFieldText(std::string_view tag);
    std::string VersionText(std::string_view tag);
    std::string StateText();
    std::string RewriteImg(std::string_view tag);

    TemplateContext* context_ = nullptr;
    FormMgr* formMgr_ = nullptr;
    FormCopy* copy_ = nullptr;
    std::vector<uint16_t> conditions_;
    bool wrapper_ = false;
    int depth_ = 0;  // nesting of IMG captions expanded by fresh preprocessors
};

}  // namespace tolvar
