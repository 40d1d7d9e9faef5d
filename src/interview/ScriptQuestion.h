#pragma once
// One question of an interview or audit script, and the rules for naming scripts and
// questions.
//
// A script name is a kind prefix ("IV_" interview, "AD_" audit), a two-letter module code
// ("US" is FEDERAL, any other code the state module of that name) and a free rest:
// "IV_USInterview", "AD_CAChecks". A question reference names a question from anywhere:
//
//   "IV_USInterview_Step1"    a prefix: the script runs from the prefix to the next "_"
//   "Glue_Start"              another "_": the script is the text before the first "_"
//   "Step1"                   no "_": a question of the script in use
//
// The audit walk and the navigator split at the last "_" instead (SplitReferenceAtLast);
// for question names without "_" the two splits agree.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FormMgr.h"

namespace tolvar {

struct ScriptQuestion {
    std::string script;         // the script it came from
    std::string name;           // <NAME>, unique within its script
    std::string parent = "None";  // the question it was reached from
    std::string nextAudit;      // <NEXT AUDIT>: reference of the next audit question
    std::string advisorScript;  // <ADVISOR SCRIPT>
    std::string helpId;         // <HELPID>
    std::string taxTip;         // <TAXTIP>, upper case
    std::string text;           // <TEXT>: the page template
    std::string lhImages;       // <LHIMAGES>: left-hand images; an audit question's alert kind
    std::string hpImages;       // <HPIMAGES>
    std::string windows;        // <WINDOWS>: comma-separated window identifiers
    std::string rhControls;     // <RHCONTROLS>: right-hand page commands
    std::string input;          // <INPUT>
    std::string form;           // <FORM>: "form,copy" the page works on
    std::vector<std::string> expertHelpIds;  // <XPTHELPID>
    std::vector<std::string> setFields;      // <SETFIELD>: "field,copy,value" assignments
    std::vector<std::string> nextQuestions;  // <NEXT QUESTION>: lines read like conditions
    std::vector<std::string> conditions;     // <CONDITIONS>
    bool compiled = false;      // read from a compiled record rather than a text script

    // The navigator's own state. A freshly loaded question is done and nothing else.
    bool done = true;
    bool keep = false;
    bool stop = false;
    bool replaced = false;
    FormPosition formPos;
    int treeNode = -1;

    // Plain substring tests on the page's lists.
    bool HasRhControl(std::string_view id) const;
    bool HasWindow(std::string_view id) const;
    bool HasLhImage(std::string_view id) const;
    bool HasExpertHelp() const { return !expertHelpIds.empty(); }

    // "script_name", the reference that finds this question again.
    std::string Reference() const;
};

// The fields the two script encodings carry, by name, in the record's order: one entry per
// string field and one per list item ("conditions[0]"), then "compiled". Tools print it and
// the encoding checks compare it.
std::vector<std::pair<std::string, std::string>> DescribeQuestion(const ScriptQuestion& question);

// True for a script whose name contains "IV_"; every other script is an audit script.
bool IsInterviewScript(std::string_view scriptName);

// The module a script belongs to: its fourth and fifth characters upper-cased, "US" giving
// "FEDERAL". Empty when the name is too short to carry a code.
std::string ModuleOfScript(std::string_view scriptName);

// The module a two-letter code names: "US" is "FEDERAL", anything else is itself upper-cased.
std::string ModuleOfCode(std::string_view code);

struct QuestionRef {
    std::string script;
    std::string question;
};

// Splits a reference by the three forms above; a reference without "_" names a question of
// currentScript.
QuestionRef SplitReference(std::string_view reference, std::string_view currentScript);

// Splits at the last "_" (the audit walk's and the navigator's rule); without "_" the question
// belongs to currentScript.
QuestionRef SplitReferenceAtLast(std::string_view reference, std::string_view currentScript);

}  // namespace tolvar
