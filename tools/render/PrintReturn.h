#pragma once
// tolvar-render --print ARGS: see PrintReturn.cpp.

#include <filesystem>
#include <string>
#include <vector>

int PrintReturnToPdf(const std::vector<std::string>& args, const std::filesystem::path& programDir);
