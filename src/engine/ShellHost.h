#pragma once
// What a tax module may ask of the program.

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar {

class FormMgr;

class ShellHost {
public:
    // Line item detail records of the open return ("DL_..." lists and "DN_..." comments):
    // the size of the record under key (0 when absent), and its bytes.
    virtual uint32_t GetDetailRecordSize(const std::string& key) = 0;
    virtual bool ReadDetailRecord(const std::string& key, std::vector<uint8_t>& bytes) = 0;
    virtual FormMgr* GetFederalFormMgr() = 0;
    virtual FormMgr* GetFormMgr(const std::string& moduleName) = 0;  // null when not loaded
    virtual void* GetMainWindow() = 0;  // an opaque handle; null without a window

protected:
    ~ShellHost() = default;
};

// Key of a line item detail record: prefix "DL" or "DN", module, form, copy number, field
// name and index.
std::string DetailRecordKey(const char* prefix, const std::string& module, const std::string& form, int copy,
                            const std::string& field, int index);

}  // namespace tolvar
