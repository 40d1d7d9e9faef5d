#pragma once
// The tax modules with a return, as the form subcommands ("form", "fields", "override",
// "details") and tolvar-render's form pictures use them: states switched on, the return read
// (or a new empty one), and a copy found by FORM[,COPY].

#include <memory>
#include <string>
#include <vector>

#include "engine/FormMgr.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "platform/AppPaths.h"

namespace tvtool {

class ToolReturn;

class FormSession {
public:
    explicit FormSession(tolvar::AppPaths paths);
    ~FormSession();

    // Loads the modules, switches the states on and reads the return (none: a new return).
    bool Start(const std::vector<std::string>& states, const std::string& returnPath, std::string& error);
    // FORM[,COPY]: the copy by its position among the form's copies (1 when not given). Copy 1
    // of a form without copies is made, as the forms view does.
    bool FindCopy(const std::string& ref, int& module, tolvar::FormCopy*& copy, std::string& error);
    bool Save(const std::string& path, std::string& error);

    tolvar::ModuleSet& Modules() { return modules_; }
    // Where line item details live: the return's file.
    tolvar::CDataFile& DetailsFile();

private:
    tolvar::AppPaths paths_;
    tolvar::ModuleSet modules_;
    std::unique_ptr<ToolReturn> document_;
    tolvar::CMemDataFile scratch_;
};

// "FORM[,COPY].FIELD[(INDEX)]" split into "FORM[,COPY]", the field name and the index; false
// when it does not read so.
bool SplitFieldReference(const std::string& text, std::string& copyRef, std::string& field, int& index);

}  // namespace tvtool
