#pragma once
// CFormWnd: one form copy drawn as its page layout says, at a scale, on any canvas. It reads
// the layout from the module's data file, links its field records to the copy's fields, draws
// every record that meets the area being painted (fields in their current values and the
// colours of their state), finds the field under a point and the field before or after
// another by field number. The forms view edits through it; the tax summary only shows it.
//
// Coordinates: the layout's page units (1/100 inch) times the scale give the canvas's pixels,
// with the page's top left corner at 0,0.

#include <optional>
#include <string>

#include "engine/FormMgr.h"
#include "forms/FormPage.h"
#include "platform/Canvas.h"

namespace tolvar {

class CDataFile;

// What a field on the page shows, and in which colour, by its state.
std::string FormFieldText(const FormPageItem& item, const Field& field);
// Protected grey, overridden red, calculated blue, estimated red, otherwise green.
CanvasColor FormFieldColour(const Field& field);
CanvasColor ColourFromLayout(uint32_t colour);  // 0x00BBGGRR

class CFormWnd {
public:
    // 96 pixels to the inch: the printed size.
    static constexpr double kNaturalScale = 0.96;

    // Reads the layout of the copy's form from the module's data file and links it. False when
    // the module has no layout for the form (nothing is drawn) or the layout is damaged (what
    // is whole is drawn); LayoutError says which.
    bool ShowCopy(const CDataFile& moduleData, FormCopy* copy);
    // A layout read elsewhere (tests, tools).
    void ShowPage(CFormPage page, FormCopy* copy);
    void Clear();
    // The copy's fields were replaced (the copy was deleted or the return reloaded).
    void Relink(FormCopy* copy);

    FormCopy* Copy() const { return copy_; }
    const CFormPage& Page() const { return page_; }
    const std::string& LayoutError() const { return error_; }

    void SetScale(double scale);
    double Scale() const { return scale_; }
    int ToPixels(int64_t units) const;
    int PixelWidth() const;
    int PixelHeight() const;
    CanvasRect ItemRect(const FormPageItem& item) const;  // pixels

    // Draws what meets clip (pixels). The field being edited is drawn by the edit over it: the
    // window draws only its shadow, 75 units right and below.
    void Draw(Canvas& canvas, const CanvasRect& clip) const;
    void SetBackground(CanvasColor colour) { background_ = colour; }
    // On paper: the blank form only (the print manager places the values), no background, no
    // edit, with the page's top left corner at origin (pixels), e.g. above the sheet for the
    // second page of a long layout.
    void SetPrinting(bool printing, CanvasPoint origin = {}) {
        printing_ = printing;
        origin_ = printing ? origin : CanvasPoint{};
    }

    // The field at a point, 0 for none.
    int HitTest(int x, int y) const;
    std::optional<CanvasRect> FieldRect(int fieldNumber) const;
    const FormPageItem* FieldItem(int fieldNumber) const;
    Field* FieldOf(int fieldNumber) const;
    // The next (step 1) or previous (step -1) field on the page after from; from itself when
    // there is none that way. The first field for from 0.
    int NextField(int from, int step) const;
    int FirstField() const;

    void SetCurrentField(int number) { current_ = number; }
    int CurrentField() const { return current_; }
    // Whether the edit shows over the current field (its shadow is drawn).
    void SetEditing(bool editing) { editing_ = editing; }
    bool Editing() const { return editing_; }
    // Where the go-back button goes (pixels), when the page has an "Exit" record.
    std::optional<int> ExitButtonTop() const;

private:
    void DrawText(Canvas& canvas, const FormPageItem& item, const CanvasRect& r) const;
    void DrawField(Canvas& canvas, const FormPageItem& item, const CanvasRect& r) const;
    void DrawCheck(Canvas& canvas, const FormPageItem& item, const CanvasRect& r) const;
    void SetFont(Canvas& canvas, uint32_t font) const;

    CFormPage page_;
    FormCopy* copy_ = nullptr;
    std::string error_;
    double scale_ = kNaturalScale;
    int current_ = 0;
    bool editing_ = false;
    CanvasColor background_{239, 231, 222};
    bool printing_ = false;
    CanvasPoint origin_;
};

}  // namespace tolvar
