// The looping song of looping_song.h.
#include "support/looping_song.h"

#include "ym2608/sine_voice.h"

Bytes loopingNotesSong() {
  S98Writer writer;
  writer.write(0x29, 0x9F);
  writeSineVoice([&writer](uint32_t a, uint32_t d) { writer.write(a, uint8_t(d)); }, 0, 700, 4);
  for (int note = 0; note < 15; ++note) {
    if (note == 10) writer.markLoop();
    // The high byte goes first because the chip applies it when the low byte is written. Note 14
    // has the number 1118 (0x45E), written as 0x24, then 0x5E.
    writer.write(0xA4, uint8_t(0x20 | (600 + 37 * note) >> 8)).write(0xA0, uint8_t(600 + 37 * note));
    writer.write(0x28, keyAllOperators(0, true)).wait(9).write(0x28, keyAllOperators(0, false)).wait(1);
  }
  return writer.end().image();
}
