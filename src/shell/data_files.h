// The five data files handicapper needs, and the report when one is missing.
#pragma once

#include <array>
#include <string>
#include <string_view>

// In the order they are checked.
inline constexpr std::array<std::string_view, 5> kHandicapperDataFiles = {
    "DOGINFO.DAT", "DOGINDEX.DAT", "PPSCREEN.DAT", "MENUSCRN.DAT", "TKREC.DAT"};

inline constexpr char kAllDataFilesPresent[] = "All data files present...";

// "All data files present..." when every file opens, else the name of the first one that does
// not, in the order DOGINFO.DAT, DOGINDEX.DAT, PPSCREEN.DAT, MENUSCRN.DAT, TKREC.DAT.
std::string CheckDataFiles();

// The falling tone, the lines naming the missing file, and a line of input.
void ReportMissingFile(const std::string& name);
