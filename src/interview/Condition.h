#pragma once
// The condition lines of a script question: small boolean expressions over form fields,
// keyword predicates about the open return, and audit questions, each with a GOTO target.
//
//   IF HAVESTATES() && HAVECOPY(USDW2) GOTO IV_USInterview_W2List
//   IF NOT(USF1040.WAGES,CURRENTCOPY) || (AD_USChecks_Q7) GOTO Skip
//   GOTO Next                  always true
//   TRUE                       always true, and stays on this question
//   FALSE, // ...              never true
//
// A line is upper-cased and trimmed, " AND " and " OR " become "&&" and "||", and the first
// "GOTO" splits it into the expression and the target. The expression is folded left to right
// with no precedence: A || B && C is (A || B) && C. A field term is FORM.FIELD then either
// "(index)" or "," and a copy selector (CURRENTCOPY, NEWCOPY or a copy number); it is true
// when that field holds a value. Keyword terms run to the next ")" and are decided by the first
// keyword of the table that they contain. A malformed term stops the evaluation: the value is
// what had been folded so far, and the error code and text say what was wrong and where.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FormMgr.h"
#include "interview/ScriptQuestion.h"

namespace tolvar {

constexpr int kConditionBadForm = -8;
constexpr int kConditionBadField = -9;
constexpr int kConditionBadIndex = -11;
constexpr int kConditionBadCharacter = -12;

// What an evaluation needs of the program: the loaded modules, the open return, the interview
// engine's position, and the probe of an audit question. The navigator implements it; tests
// give a fake.
class ConditionContext {
public:
    // A loaded module's form manager ("FEDERAL", "CA", ...); null when it is not loaded.
    virtual FormMgr* GetFormMgr(const std::string& moduleName) = 0;
    // Loaded and switched on for this return.
    virtual bool IsModuleActive(const std::string& moduleName) = 0;
    // The names of the loaded modules, FEDERAL first.
    virtual std::vector<std::string> GetLoadedModules() = 0;
    // The size of a record of the open return ("MODEFILE_CA"); 0 when it is absent or empty.
    virtual uint32_t GetReturnRecordSize(const std::string& key) = 0;
    // The form position the interview engine is on.
    virtual FormPosition GetEnginePosition() = 0;
    // Whether looking up the reference as an audit question, without touching the history,
    // yields a question.
    virtual bool ProbeAuditQuestion(const std::string& reference) = 0;

protected:
    ~ConditionContext() = default;
};

// The 43 state codes in the order the keywords search them.
const std::vector<std::string>& ConditionStateCodes();

struct ConditionResult {
    bool value = false;
    std::string target;   // meaningful only when value is true; empty means "stay here"
    int errorCode = 0;    // 0, or one of the codes above
    std::string errorText;
};

// One line, evaluated once for one question.
class Condition {
public:
    Condition(std::string_view line, const ScriptQuestion& question, bool isAudit, ConditionContext& context);

    ConditionResult Evaluate();

    const std::string& Text() const { return text_; }

private:
    bool Expression();
    bool FieldTerm(bool& value);
    bool KeywordValue(std::string_view term);
    bool FieldIsSet(const std::string& form, const std::string& field, int index, const std::string& selector);
    FormCopy* SelectCopy(FormMgr& mgr, int form, const std::string& selector);
    bool IsActive(const std::string& module);
    void ReplaceWildcard(const std::string& code);
    void Fail(int code, size_t position);  // position 1-based; 0 when none is known

    std::string text_;
    const ScriptQuestion& question_;
    bool isAudit_;
    ConditionContext& context_;
    std::string target_;
    size_t pos_ = 0;
    size_t end_ = 0;
    int errorCode_ = 0;
    std::string errorText_;
};

ConditionResult EvaluateCondition(std::string_view line, const ScriptQuestion& question, bool isAudit,
                                  ConditionContext& context);

}  // namespace tolvar
