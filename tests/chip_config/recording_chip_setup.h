// A stand-in for the chip's set-up calls that logs each call with its arguments, as text.
#pragma once
#include <string>
#include <vector>

// "init(3993600, 44100, 1, /folder/)", "fm(10)", "ssg(0)", "rhythmTotal(0)", "rhythm(2, 20)",
// "adpcm(0)".
extern std::vector<std::string> chipSetupCalls;
