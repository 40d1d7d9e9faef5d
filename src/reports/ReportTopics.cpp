#include "reports/ReportTopics.h"

#include "engine/FormMgr.h"
#include "help/HelpBook.h"
#include "html/ReturnTemplateContext.h"

namespace tolvar {

std::optional<ReportTopic> ReportDialogTopic(int number, FormMgr& module) {
    const std::string title = module.GetModuleDescription();
    const bool federal = module.IsFederal();
    const std::string code = module.GetModuleName();
    switch (number) {
        case kTopicEFileInstructions:
            return ReportTopic{"TAX GUIDE", "efinstructions.htm", title + " Electronic Filing Instructions"};
        case kTopicRozArivu: return ReportTopic{"TAX GUIDE", "ROZARIVU.htm", "RozArivu 2004"};
        case kTopicPriorYear: return ReportTopic{"TAX GUIDE", "pycomp.htm", "Prior Year Comparison Report"};
        case kTopicJointVsSeparate: return ReportTopic{"TAX GUIDE", "jtvssep.htm", "Joint vs Separate Report"};
        case kTopicNationalAverages: return ReportTopic{"TAX GUIDE", "average.htm", "National Averages Report"};
        case kTopicModuleEFileInstructions:
            if (federal) return ReportTopic{"TAX GUIDE", "USWEFFilingInst.htm", title + " Electronic Filing Instructions"};
            return ReportTopic{code + " instructions", code + "WEFFilingInst.htm", title + " Electronic Filing Instructions"};
        case kTopicModulePaperInstructions:
            if (federal) return ReportTopic{"TAX GUIDE", "USWFilingInst.htm", title + " Paper Filing Instructions"};
            return ReportTopic{code + " Instructions", code + "FilingInst.htm", title + " Paper Filing Instructions"};
        default: return std::nullopt;
    }
}

std::optional<ReportPage> LoadReportTopic(int number, FormMgr& module, ModuleSet& modules, const Settings& settings,
                                          const std::filesystem::path& programDir, std::string& error) {
    const std::optional<ReportTopic> topic = ReportDialogTopic(number, module);
    if (!topic) {
        error = "There is no report " + std::to_string(number) + ".";
        return std::nullopt;
    }
    CHelpBook book;
    if (!book.Open(CHelpBook::BookPath(programDir, topic->book).string())) {
        error = "The help book \"" + topic->book + "\" is not installed.";
        return std::nullopt;
    }
    std::string html;
    if (!book.ReadPage(topic->page, html)) {
        error = "The help book \"" + topic->book + "\" has no page \"" + topic->page + "\".";
        return std::nullopt;
    }
    return ReportPage{topic->title, ReturnTemplateContext::Expand(modules, settings, module, html)};
}

}  // namespace tolvar
