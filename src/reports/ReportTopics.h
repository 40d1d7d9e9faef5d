#pragma once
// The pages of the "Report" dialog: help topics about the open return (filing instructions, the
// prior-year comparison, joint vs separate, national averages, RozArivu), read from their help
// book and expanded against the return, and the calculators' schedules.

#include <filesystem>
#include <optional>
#include <string>

namespace tolvar {

class FormMgr;
class ModuleSet;
class Settings;

constexpr int kTopicEFileInstructions = 1;
constexpr int kTopicRozArivu = 6;
constexpr int kTopicLoanSchedule = 7;
constexpr int kTopicSavingsSchedule = 8;
constexpr int kTopicPriorYear = 10;
constexpr int kTopicJointVsSeparate = 11;
constexpr int kTopicNationalAverages = 12;
constexpr int kTopicModuleEFileInstructions = 177;
constexpr int kTopicModulePaperInstructions = 178;

// Where a topic's page is: "TAX GUIDE" and "pycomp.htm", with the dialog's title.
struct ReportTopic {
    std::string book;
    std::string page;
    std::string title;
};

// The topic of a dialog number for a module (177 and 178 differ for the federal module and a
// state); nullopt for a number that is not a topic.
std::optional<ReportTopic> ReportDialogTopic(int number, FormMgr& module);

// What the dialog shows.
struct ReportPage {
    std::string title;
    std::string html;
};

// The topic's page expanded against the return, with module as the current module. nullopt,
// with the reason in error, when the book or the page is missing.
std::optional<ReportPage> LoadReportTopic(int number, FormMgr& module, ModuleSet& modules, const Settings& settings,
                                          const std::filesystem::path& programDir, std::string& error);

}  // namespace tolvar
