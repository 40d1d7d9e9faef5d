#include "app/FormsSide.h"

#include "app/AppSettings.h"
#include "app/CommandRouter.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "file/TaxModule.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "forms/LineItemDetails.h"

namespace tolvar {

FormsSide::FormsSide(ModuleSet& modules, AppSettings& settings, Ui& ui, CMainFrame& frame)
    : modules_(modules), settings_(settings), frame_(frame),
      view_(std::make_unique<CFormsView>(modules, settings.Raw(), ui)) {}

FormsSide::~FormsSide() = default;

void FormsSide::SetDocument(CTaxDoc* doc) { view_->SetDocument(doc); }

bool FormsSide::ShowForms() {
    if (!view_->ShowDefault()) return false;
    active_ = FrameViewKind::Forms;
    frame_.SetActiveSecondaryToolbar(SecondaryToolbar::Forms);
    if (switcher_) switcher_(active_);
    return true;
}

bool FormsSide::ShowFormCopy(int module, int form, int copyNumber) {
    if (!view_->ShowForm(module, form, copyNumber)) return false;
    active_ = FrameViewKind::Forms;
    frame_.SetActiveSecondaryToolbar(SecondaryToolbar::Forms);
    if (switcher_) switcher_(active_);
    return true;
}

bool FormsSide::ShowFormCopy(FormMgr& module, int form, int copyNumber) {
    for (int i = 1; i <= modules_.GetModuleCount(); ++i) {
        TaxModule* m = modules_.GetModule(i);
        if (m && m->GetFormMgr() == &module) return ShowFormCopy(i, form, copyNumber);
    }
    return false;
}

bool FormsSide::ShowInterview() {
    if (active_ == FrameViewKind::Interview) return true;
    if (commitEdit_ && !commitEdit_()) return false;
    view_->EndEdit();
    view_->OnDestroy();
    active_ = FrameViewKind::Interview;
    frame_.SetActiveSecondaryToolbar(SecondaryToolbar::Interview);
    if (switcher_) switcher_(active_);
    return true;
}

std::optional<Money> FormsSide::EditDetails(FormMgr& module, FormCopy& copy, Field& field) {
    if (!details_ || !modules_.GetReturnFile() || !details_(module, copy, field)) return std::nullopt;
    const std::optional<Money> total =
        CLineItemDetails::StoredTotal(*modules_.GetReturnFile(), LineItemKeysFor(module, copy, field));
    return total ? *total : 0;
}

std::string FormsSide::StatusMessage() const {
    if (active_ != FrameViewKind::Forms) return {};
    return view_->FieldState();
}

void FormsSide::ReturnChanged() {
    if (view_->Copy() || active_ == FrameViewKind::Forms) view_->ReturnChanged();
}

void FormsSide::OnDestroy() {
    if (active_ == FrameViewKind::Forms) view_->OnDestroy();
}

std::function<void()> FormsSide::LeavingForms(std::function<void()> run) {
    return [this, run = std::move(run)] {
        if (!ShowInterview()) return;
        run();
    };
}

void FormsSide::RegisterCommands(CommandRouter& commands, std::function<void()> interviewDetails) {
    CFormsView& view = *view_;
    auto inForms = [this] { return active_ == FrameViewKind::Forms && view_->Copy() != nullptr; };
    auto add = [&commands](int id, std::function<void()> run, std::function<bool()> enabled = {},
                           std::function<bool()> checked = {}) {
        commands.Register(id, {std::move(run), std::move(enabled), std::move(checked)});
    };
    add(cmd::kFedForms, [this] { ShowForms(); });
    add(cmd::kStateReviewForms, [this] {
        // The first state of the return, at its first form.
        for (int i = 2; i <= modules_.GetModuleCount(); ++i) {
            TaxModule* m = modules_.GetModule(i);
            if (m && m->IsActive() && ShowFormCopy(i, 1, 0)) return;
        }
    });
    add(cmd::kOpenSupportingForm, [&view] { view.OpenSupportingForm(); },
        [inForms, &view] { return inForms() && view.CanOpenSupportingForm(); });
    add(cmd::kOverrideField, [&view] { view.OverrideField(); }, [inForms, &view] { return inForms() && view.CanOverride(); });
    add(cmd::kClearOverride, [&view] { view.ClearOverride(); },
        [inForms, &view] { return inForms() && view.CanClearOverride(); });
    add(cmd::kMarkEstimate, [&view] { view.MarkEstimate(); }, [inForms, &view] { return inForms() && view.CanMarkEstimate(); },
        [inForms, &view] { return inForms() && view.IsEstimated(); });
    add(cmd::kShowCalendar, [&view] { view.ToggleCalendar(); },
        [inForms, &view] { return inForms() && view.CanShowCalendar(); });
    add(cmd::kLineItemDetails,
        [this, &view, interviewDetails] {
            if (active_ == FrameViewKind::Forms) view.LineItemDetails();
            else if (interviewDetails) interviewDetails();
        });
    add(cmd::kViewSummary, [this] {
        if (summary_) summary_(active_ == FrameViewKind::Forms ? view_->ModuleNumber() : 1);
    });
}

}  // namespace tolvar
