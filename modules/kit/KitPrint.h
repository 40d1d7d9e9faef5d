#pragma once
// The print manager of our modules. It lays the queue out into pages of the paper return:
//
// - a form copy prints as the pages of its form layout (the same layout the forms view shows,
//   generated from the definitions), the values of the copy placed on the 300-dpi character
//   grid (a column every 30 dots, a row every 50) in the grid's Courier, each in its box;
// - the return prints every copy that holds data of the forms that are filed (not worksheets,
//   not documents received), in the order the paper return is assembled;
// - line item details print as pages of their own: the items, the total and the comments;
// - a state module's pages carry a PDF417 barcode of the copy: "TOLVAR2003|MODULE|FORM|COPY",
//   then "FIELD=VALUE" for every field that shows a value, the value without "$" and ",";
// - the pages of a return that lacks what filing requires (the taxpayer's name and SSN, the
//   filing status) are drafts, printed under "DO NOT FILE".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PrintManager.h"

namespace tolvar::kit {

struct ReleasePrintManager {
    void operator()(PrintManager* manager) const {
        if (manager) manager->Release();
    }
};
using PrintManagerPtr = std::unique_ptr<PrintManager, ReleasePrintManager>;

// A print manager over the module's definition text (the forms and their layouts). The text is
// read when a layout is first needed, so it must live as long as the manager does (a module's
// text embedded in its library does).
PrintManagerPtr CreateKitPrintManager(std::string_view definitions, std::string_view source = "forms.def");

// What the grid holds for a value in a box of a form layout (1/100 inch): the element's row,
// column and fine offsets. Exposed for tests.
struct GridPlace {
    int row = 0;
    int column = 0;
    int dx = 0;
    int dy = 0;
    int kind = 1;  // PrintElementKind: the largest grid font the value fits the box in
    std::string text;  // the value, cut to the box when even the smallest font is too wide
};
enum class GridAlign { Left, Right, Centre };
GridPlace PlaceOnGrid(int top, int left, int height, int width, std::string text, GridAlign align);

// The barcode's lines of a copy (first line, then FIELD=VALUE lines), as printed.
std::string BarcodeText(FormMgr& formMgr, FormCopy& copy);

}  // namespace tolvar::kit
