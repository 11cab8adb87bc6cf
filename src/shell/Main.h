#pragma once
// The program's entry: reads the recent-bases list, sets the theme and shows the main window.

namespace orv {

// Creates gMRU (application "OrvaneDB", section "MRU"), reads the stored list, sets the theme
// colour and shows the main window without waiting. The command line is not read.
void Main();

}  // namespace orv
