#pragma once

// Where the designer keeps its options between runs: under the root key
// "Software\OrvendaReport\<title>", the title being the program's default
// one when the designer starts (so each program file name has its own).

#include "reports/designer/TfrDesignerForm.h"

#include <string>
#include <vector>

namespace orv::reports::designer {

// The default title of a program: its file name up to the first point,
// every character after the first in lower case ("/usr/bin/OVM.bin" ->
// "Ovm").
std::string DefaultApplicationTitle(const std::string& programFile);

// The root key in the user's registry, fixed by InitDesignerUnit (or the
// test's own).
const std::string& DesignerRegistryRoot();
void SetDesignerRegistryRoot(std::string root);

// The ten options under "<root>\Form\TfrDesignerForm", as decimal texts.
void SaveDesignerOptions(const TfrDesignerOptions& options);
// Missing values and values that are not decimal numbers give the
// defaults; a grid size of 0 gives 4.
TfrDesignerOptions LoadDesignerOptions();

// A tool bar's place and visibility, kept under "<root>\Toolbars\<name>".
struct TfrToolbarPlace
{
    std::string Name;
    bool Visible = true;
    bool Floating = false;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TfrToolbarPlace&) const = default;
};
void SaveToolbarPlaces(const std::vector<TfrToolbarPlace>& places);
// Only the places stored are filled; others keep what they hold.
void LoadToolbarPlaces(std::vector<TfrToolbarPlace>& places);

} // namespace orv::reports::designer
