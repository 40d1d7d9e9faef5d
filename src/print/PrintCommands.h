#pragma once
// What a print command queues, and the checks and records around it. The program's print
// commands (the menus, the pages, the forms view, line item details) and "tvtool print" share
// these steps; the dialogs and the printer are the caller's.
//
//   TaxPrinting printing(modules);
//   if (!printing.StopPrintTexts().empty()) ... warn ...
//   printing.Clear();
//   printing.QueueReturn(options);           // or QueueForm, QueueSet, QueueFieldDetails
//   if (printing.QueuedCount() == 0) -> "There are no forms to print."
//   auto source = printing.MakeSource(...);  // then to a printer, a PDF or the preview

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "print/ReturnPrint.h"

namespace tolvar {

class CDataFile;
class Clock;
class FormCopy;
class ModuleSet;
class Settings;
class TaxModule;

inline constexpr const char* kNoFormsToPrint = "There are no forms to print.";

// The "Print Return" and "Print Form" dialogs' choices, kept in settings section "Print".
struct PrintOptions {
    int federalCopies = 1;
    int stateCopies = 1;
    int formCopies = 1;  // the form dialog's "Number of Copies"
    int letterCopies = 0;
    int coverCopies = 0;
    int invoiceCopies = 0;
    bool details = false;
    bool dateTime = true;
    bool preview = false;

    static PrintOptions Read(const Settings& settings);
    void Write(Settings& settings) const;
};

class TaxPrinting {
public:
    explicit TaxPrinting(ModuleSet& modules) : modules_(modules) {}

    // The active modules that print (their print manager loaded), federal first.
    std::vector<TaxModule*> PrintingModules() const;
    TaxModule* ModuleOf(const FormCopy* copy) const;

    // The texts "NoFormText" of the modules whose "StopPrint" is set (empty texts left out).
    std::vector<std::string> StopPrintTexts() const;

    void Clear();
    // Date and time on the pages ("%m/%d/%Y %I:%M %p" of now), or none.
    void SetDateTime(bool on, const Clock& clock);

    // The whole return as the options say: invoices, letters, cover, then the federal return
    // and its details for each federal copy, each state's for each state copy. states: only
    // these state modules (empty: every active one).
    void QueueReturn(const PrintOptions& options, const std::vector<std::string>& states = {});
    // One copy, copies times, with its details when asked; a form without a printed layout
    // of its own is queued as plain lines.
    void QueueForm(FormCopy* copy, int copies, bool details);
    // A named set of a module ("PrintEFileForms", "PrintAmendForms", "PrintSigAuth"); false
    // when the module does not know it.
    bool QueueSet(TaxModule& module, const std::string& set, int copies);
    void QueueDetails(FormCopy* copy);
    void QueueFieldDetails(FormCopy* copy, int field, int index);

    int QueuedCount() const;

    // The queued pages as one document.
    std::unique_ptr<ReturnPrintSource> MakeSource(const std::string& documentName, const std::filesystem::path& programDir,
                                                  ImageSource* images, const CHTMLPrintHeader& header) const;

    // The time of this print of the module's return, "MODPRINT_" + module name in the return
    // file: "%m/%d/%Y %I:%M %p" and its terminating zero. False when it could not be written.
    static bool WritePrintTime(CDataFile& returnFile, const TaxModule& module, const Clock& clock);
    static std::string PrintTimeText(const Clock& clock);

private:
    ModuleSet& modules_;
};

}  // namespace tolvar
