// Text the player reads and prints: song lengths as m:ss.mmm, JSON strings, and the numbers
// of its command line, parsed exactly (no floating point) so that every build renders the
// same number of frames for the same arguments.
#pragma once
#include <cstdint>
#include <string>

namespace player {

// "m:ss.mmm", minutes unbounded; a negative length gets a leading minus sign.
std::string formatLength(int64_t ms);

// Bytes of the well-formed UTF-8 character that starts at `at` (shortest form, no surrogate,
// at most U+10FFFF), or 0 when none starts there.
size_t utf8CharacterLength(const std::string& text, size_t at);
bool isValidUtf8(const std::string& text);

// UTF-8 text with every byte that is not part of a well-formed UTF-8 character as U+FFFD.
std::string utf8WithReplacements(const std::string& text);

// A JSON string literal, quotes included, that is valid UTF-8 whatever `text` holds: every byte
// that is not part of a well-formed UTF-8 character becomes U+FFFD.
std::string jsonString(const std::string& text);

// `text` with its raw bytes shown: backslashes doubled, and every byte that is not part of a
// well-formed UTF-8 character written as \xHH, so that the bytes can be told back exactly.
std::string escapedBytes(const std::string& text);

// A duration in seconds with up to six decimals ("90", "1.5", "0.001") as a count of 44.1 kHz
// frames, rounded to the nearest frame. False for anything else, negative values included.
bool parseSecondsAsFrames(const std::string& text, int64_t& frames);

// A whole number of milliseconds from 0 up to the largest song time, 2^31 - 1.
bool parseMilliseconds(const std::string& text, int32_t& ms);
// A song time as milliseconds ("83500") or as minutes, seconds and milliseconds the way lengths
// are shown ("1:23.500", "1:23"; seconds below 60, up to three decimals), within the same range.
bool parseSongTime(const std::string& text, int32_t& ms);

// A whole number from 0 to most.
bool parseWholeNumber(const std::string& text, int32_t most, int32_t& value);

// A value rounded to hundredths with its sign: "+5.09", "-0.24", "+0.00" (never "-0.00").
std::string signedHundredths(double value);

// A decimal number with an optional sign and up to two decimals ("-3", "+1.5", "-23.25") as a
// count of hundredths, from least to most hundredths.
bool parseHundredths(const std::string& text, int32_t least, int32_t most, int32_t& hundredths);

}  // namespace player
