#pragma once
// Form page layouts: the drawing records the forms view reads from a module's data file under
// the form's name (record layout in FORMAT.md). The data builder generates one page per form
// from the definitions; the walker checks and lists any layout record.

#include <cstdint>
#include <string>
#include <vector>

#include "FormDefs.h"

namespace tolvar::kit {

enum LayoutRecordType : uint8_t {
    kLayoutPage = 0,
    kLayoutText = 1,
    kLayoutField = 2,
    kLayoutLine = 4,
    kLayoutCheck = 8,
    kLayoutCheck2 = 16,
    kLayoutList = 32,
    kLayoutBox = 64,
    kLayoutSkipped = 128,
};

constexpr int32_t kLayoutPageWidth = 850;    // 1/100 inch: a letter page
constexpr int32_t kLayoutMinPageHeight = 1100;

// Font numbers of generated pages.
constexpr uint32_t kLayoutFontNormal = 1;
constexpr uint32_t kLayoutFontBold = 2;
constexpr uint32_t kLayoutFontTitle = 3;
constexpr uint32_t kLayoutFontSmall = 4;
constexpr uint32_t kLayoutFontFixed = 5;

// The page of a form, generated from its definition, as the paper form of the module's issuer
// looks. Font numbers beyond the five above: 6 Arial 8, 7 Arial 20 bold, 8 Arial 8 bold, 9
// Arial 11 bold.
std::vector<uint8_t> BuildFormLayout(const FormDef& form, const std::string& moduleName,
                                     const std::string& moduleDescription);
std::vector<uint8_t> BuildFormLayout(const FormDef& form);  // a federal form

struct LayoutRecord {
    uint8_t type = 0;
    size_t offset = 0;
    size_t size = 0;
};

// Walks a layout record by record. False when a type byte is unknown or a record runs past the
// end; error then says what and where, and records holds what came before.
bool WalkLayout(const std::vector<uint8_t>& bytes, std::vector<LayoutRecord>& records, std::string& error);

// One readable line per record ("field 7 Wages top=183 left=600 ..."), for the builder's
// layout command and for tests.
std::string DescribeLayout(const std::vector<uint8_t>& bytes);

}  // namespace tolvar::kit
