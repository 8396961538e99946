#pragma once

#include <string>
#include <vector>

// Runs the program Arguments[0], found on the search path, with exactly these
// arguments, without a shell and with default signal dispositions, and waits
// for it. True when it exited with status 0.
bool gRunProgramAndWait(const std::vector<std::string>& Arguments);
