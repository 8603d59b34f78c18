// Songs the player's tests and the Wine render comparison play: short, audible, built with the
// test fixture writer, and written out in every outer form a file may take.
#pragma once
#include <string>
#include <vector>

#include "support/s98_writer.h"

// An FM tone and an SSG tone over ticks ticks, then an end byte; with a loop point at the
// start of the notes when loops is set.
Bytes toneSong(const std::string& title, uint32_t ticks, bool loops);

// Silence for silentTicks ticks, then the tones of toneSong for toneTicks ticks.
Bytes lateToneSong(uint32_t silentTicks, uint32_t toneTicks);

// A sine of 997 Hz on FM channel 1 (one carrier at total level totalLevel, 0.75 dB a step)
// over ticks ticks, in both sides: a signal of known loudness, since BS.1770 weights 997 Hz by
// 0 dB.
Bytes sineSong(const std::string& title, uint32_t ticks, uint8_t totalLevel);

// A song whose stream is an end byte at once: length 0.
Bytes emptySong(bool loops);

// A version 0 song rewritten in the later versions, each of which must render exactly as the
// original: as version 1 (ticks 10/1000), as version 3 with one OPNA at 7,987,200 Hz and tags,
// and as version 3 with 5/1000 ticks and every wait doubled. `suffix` names each ("as-v1", ...).
struct LaterRewrite {
  const char* suffix;
  Bytes image;
};
std::vector<LaterRewrite> laterRewrites(const Bytes& version0Image);

// Songs for more than one device: the tone song's notes on two OPNAs (FM on the first, SSG on the
// second), and on an OPN with a PSG beside it at their PC-88 and PC-98 clocks.
Bytes twoOpnaSong();
Bytes opnAndPsgSong();
// One device of every type the module plays (a YM2149, an OPN, an OPN2, an OPNA, an OPM, an
// OPLL, the OPL, OPL2 and OPL3, an AY-3-8910 and a DCSG, each at its usual clock), each holding a
// tone of its own for a second. With `silenced` the device of that index is listed as type 0
// (none), so that its writes are skipped.
Bytes everyDeviceSong(int silenced = -1);

// Songs for the OPM and the OPN2, looping after their first bar: eight OPM channels at the
// X68000's 4 MHz (bass, chords, a bell lead with vibrato and tremolo, noise for a hi-hat, CSM off),
// six OPN2 channels at the Mega Drive's 7,670,453 Hz (an SSG-type envelope on one, the LFO, and
// a square of DAC writes on channel 6), and the tone song's OPNA with the OPM song's first four
// channels beside it.
Bytes opmSong();
Bytes opn2Song();
Bytes opnaAndOpmSong();

// The fixtures of the Wine comparison, written into folder: the tone song in every accepted form
// as tone-<form>.s98, its later-version rewrites as tone-<suffix>.s98, the songs for several
// devices (devices-*.s98) and for the OPM and the OPN2, and, when demoSong names a version 0 file, its rewrites as demo-<suffix>.s98. False
// when a file cannot be read or written.
bool writeComparisonFixtures(const std::string& folder, const std::string& demoSong = "");
