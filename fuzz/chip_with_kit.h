// The chip as the module sets it up, with a rhythm kit in the scratch folder so that the rhythm
// section plays too: the start of the fuzz targets that drive the real chip.
#pragma once

// Writes the kit and initialises the chip; aborts the fuzzing process when the kit cannot be written.
void initialiseChipWithRhythmKit();
