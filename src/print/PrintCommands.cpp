#include "print/PrintCommands.h"

#include <algorithm>
#include <cstdio>

#include "engine/FormMgr.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "file/TaxModule.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace tolvar {

namespace {
constexpr const char* kSection = "Print";
constexpr int kMaxCopies = 99;

int Copies(int n) { return std::clamp(n, 0, kMaxCopies); }
}  // namespace

// ---- options

PrintOptions PrintOptions::Read(const Settings& settings) {
    PrintOptions o;
    o.federalCopies = Copies(settings.GetInt(kSection, "Federal", 1));
    o.stateCopies = Copies(settings.GetInt(kSection, "State", 1));
    o.letterCopies = Copies(settings.GetInt(kSection, "Letter", 0));
    o.coverCopies = Copies(settings.GetInt(kSection, "Cover", 0));
    o.invoiceCopies = Copies(settings.GetInt(kSection, "Invoice", 0));
    o.details = settings.GetInt(kSection, "Details", 0) != 0;
    o.dateTime = settings.GetInt(kSection, "DateTime", 1) != 0;
    o.preview = settings.GetInt(kSection, "Preview", 0) != 0;
    return o;
}

void PrintOptions::Write(Settings& settings) const {
    settings.WriteInt(kSection, "Federal", Copies(federalCopies));
    settings.WriteInt(kSection, "State", Copies(stateCopies));
    settings.WriteInt(kSection, "Letter", Copies(letterCopies));
    settings.WriteInt(kSection, "Cover", Copies(coverCopies));
    settings.WriteInt(kSection, "Invoice", Copies(invoiceCopies));
    settings.WriteInt(kSection, "Details", details ? 1 : 0);
    settings.WriteInt(kSection, "DateTime", dateTime ? 1 : 0);
    settings.WriteInt(kSection, "Preview", preview ? 1 : 0);
}

// ---- the modules

std::vector<TaxModule*> TaxPrinting::PrintingModules() const {
    std::vector<TaxModule*> out;
    for (TaxModule* module : modules_.GetActiveModules()) {
        if (module->GetPrintManager() && module->GetFormMgr()) out.push_back(module);
    }
    return out;
}

TaxModule* TaxPrinting::ModuleOf(const FormCopy* copy) const {
    if (!copy) return nullptr;
    for (TaxModule* module : PrintingModules()) {
        if (module->GetFormMgr() == copy->GetFormMgr()) return module;
    }
    return nullptr;
}

std::vector<std::string> TaxPrinting::StopPrintTexts() const {
    std::vector<std::string> texts;
    for (TaxModule* module : modules_.GetActiveModules()) {
        FormMgr* mgr = module->GetFormMgr();
        if (!mgr || !mgr->HasNamedValue("StopPrint") || mgr->GetNamedInt("StopPrint") == 0) continue;
        std::string text = mgr->HasNamedValue("NoFormText") ? mgr->GetNamedText("NoFormText") : std::string();
        if (!Trim(text).empty()) texts.push_back(text);
    }
    return texts;
}

// ---- the queues

void TaxPrinting::Clear() {
    for (TaxModule* module : PrintingModules()) module->GetPrintManager()->ClearQueue();
}

void TaxPrinting::SetDateTime(bool on, const Clock& clock) {
    const std::string stamp = on ? PrintTimeText(clock) : std::string();
    for (TaxModule* module : PrintingModules()) module->GetPrintManager()->SetPrintOptions(on, stamp);
}

void TaxPrinting::QueueReturn(const PrintOptions& options, const std::vector<std::string>& states) {
    std::vector<TaxModule*> modules = PrintingModules();
    if (modules.empty()) return;
    TaxModule* federal = modules.front()->IsFederal() ? modules.front() : nullptr;
    if (federal) {
        FormMgr* mgr = federal->GetFormMgr();
        if (options.invoiceCopies > 0) {
            if (const int form = mgr->FindForm("USWPREPBINV")) {
                FormCopy* invoice = mgr->GetForm(form, 1);
                if (!invoice) invoice = mgr->CreateForm(form, 1, 0);
                for (int i = 0; i < Copies(options.invoiceCopies) && invoice; ++i)
                    federal->GetPrintManager()->QueueCopy(invoice);
            }
        }
        for (int i = 0; i < Copies(options.letterCopies); ++i) {
            for (TaxModule* module : modules) {
                const std::string topic = module->IsFederal() ? std::string("Tax Guide/prepletter.htm")
                                                              : module->GetName() + " Instructions/prepletter.htm";
                module->GetPrintManager()->QueueTopic(topic);
            }
        }
        for (int i = 0; i < Copies(options.coverCopies); ++i)
            federal->GetPrintManager()->QueueTopic("Tax Guide/prepcover.htm");
        for (int i = 0; i < Copies(options.federalCopies); ++i) {
            federal->GetPrintManager()->QueueReturn();
            if (options.details) federal->GetPrintManager()->QueueReturnDetails();
        }
    }
    for (int i = 0; i < Copies(options.stateCopies); ++i) {
        for (TaxModule* module : modules) {
            if (module->IsFederal()) continue;
            if (!states.empty() &&
                std::none_of(states.begin(), states.end(), [&](const std::string& s) { return EqualsNoCase1252(s, module->GetName()); }))
                continue;
            module->GetPrintManager()->QueueReturn();
            if (options.details) module->GetPrintManager()->QueueReturnDetails();
        }
    }
}

void TaxPrinting::QueueForm(FormCopy* copy, int copies, bool details) {
    TaxModule* module = ModuleOf(copy);
    if (!module) return;
    PrintManager* manager = module->GetPrintManager();
    const bool layout = manager->FormHasLayout(copy->GetFormIndex()) != 0;
    for (int i = 0; i < Copies(copies); ++i) {
        if (layout) manager->QueueCopy(copy);
        else manager->QueueCopyNoLayout(copy);
    }
    if (details) manager->QueueCopyDetails(copy);
}

bool TaxPrinting::QueueSet(TaxModule& module, const std::string& set, int copies) {
    if (!module.GetPrintManager()) return false;
    bool known = true;
    for (int i = 0; i < Copies(copies) && known; ++i) known = module.GetPrintManager()->QueuePrintSet(set) != 0;
    return known;
}

void TaxPrinting::QueueDetails(FormCopy* copy) {
    if (TaxModule* module = ModuleOf(copy)) module->GetPrintManager()->QueueCopyDetails(copy);
}

void TaxPrinting::QueueFieldDetails(FormCopy* copy, int field, int index) {
    if (TaxModule* module = ModuleOf(copy)) module->GetPrintManager()->QueueFieldDetails(copy, field, index);
}

int TaxPrinting::QueuedCount() const {
    int count = 0;
    for (TaxModule* module : PrintingModules()) count += std::max(0, module->GetPrintManager()->GetQueueCount());
    return count;
}

std::unique_ptr<ReturnPrintSource> TaxPrinting::MakeSource(const std::string& documentName,
                                                           const std::filesystem::path& programDir, ImageSource* images,
                                                           const CHTMLPrintHeader& header) const {
    auto source = std::make_unique<ReturnPrintSource>(documentName, programDir, images, header);
    for (TaxModule* module : PrintingModules()) {
        if (module->GetPrintManager()->GetQueueCount() > 0) source->AddModule(*module);
    }
    return source;
}

// ---- the print time record

std::string TaxPrinting::PrintTimeText(const Clock& clock) {
    const LocalDateTime now = clock.Now();
    const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d %s", now.month, now.day, now.year, hour12, now.minute,
                  now.hour < 12 ? "AM" : "PM");
    return text;
}

bool TaxPrinting::WritePrintTime(CDataFile& returnFile, const TaxModule& module, const Clock& clock) {
    const std::string text = PrintTimeText(clock);
    return returnFile.WriteRecord("MODPRINT_" + module.GetName(), text.c_str(), static_cast<uint32_t>(text.size() + 1)) != 0;
}

}  // namespace tolvar
