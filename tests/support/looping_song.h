// Test fixture: a short looping song whose every moment differs, for comparing the output after
// a seek or a start time with the same stretch of a straight render.
#pragma once
#include "support/s98_writer.h"

// Fifteen notes of 100 ms on one sine voice, each a step higher, the last five its loop: 1.5 s
// of first pass, the loop's 0.5 s again, then a fade of a second: 3 s in all.
Bytes loopingNotesSong();
