// Songs the player's tests and the Wine render comparison play: short, audible, built with the
// test fixture writer, and written out in every outer form a file may take.
#pragma once
#include <string>

#include "support/s98_writer.h"

// An FM tone and an SSG tone over ticks ticks, then an end byte; with a loop point at the
// start of the notes when loops is set.
Bytes toneSong(const std::string& title, uint32_t ticks, bool loops);

// Silence for silentTicks ticks, then the tones of toneSong for toneTicks ticks.
Bytes lateToneSong(uint32_t silentTicks, uint32_t toneTicks);

// A song whose stream is an end byte at once: length 0.
Bytes emptySong(bool loops);

// The fixtures of the Wine comparison: the tone song in every accepted form, written into
// folder as tone-<form>.s98; returns false when a file cannot be written.
bool writeComparisonFixtures(const std::string& folder);
