// ADPCM-B block (placeholder: silent until ADPCM-B is emulated).
#include "ym2608/adpcmb.h"

void adpcmbReset(AdpcmB*) {}
void adpcmbAttachMemory(AdpcmB* adpcm, uint8_t* memory, uint32_t size) {
  adpcm->memory = memory;
  adpcm->memorySize = size;
}
void adpcmbWrite(AdpcmB*, uint8_t, uint8_t) {}
void adpcmbSetVolume(AdpcmB*, int32_t) {}
void adpcmbMix(AdpcmB*, int32_t*, int) {}
