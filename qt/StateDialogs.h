#pragma once
// The two state dialogs: "Select State" (every installed state with a check box, checked when
// it is part of the return, with the notice after an installation) and "Reset State Data" (the
// states of the return). They only collect the boxes; CStateSelection decides what they mean.

#include <optional>
#include <string>
#include <vector>

#include "app/StateSelection.h"

class QWidget;

std::optional<std::vector<tolvar::StateRow>> RunSelectStateDialog(const std::vector<tolvar::StateRow>& rows,
                                                                  const std::string& notice, QWidget* parent);
std::optional<std::vector<tolvar::StateRow>> RunResetStateDialog(const std::vector<tolvar::StateRow>& rows,
                                                                 QWidget* parent);
