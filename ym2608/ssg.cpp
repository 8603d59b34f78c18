// SSG block (placeholder: silent until the SSG is emulated).
#include "ym2608/ssg.h"

#include <cstring>

void ssgReset(Ssg* ssg) { std::memset(ssg->registers, 0, sizeof ssg->registers); }
void ssgWrite(Ssg* ssg, uint8_t reg, uint8_t data) { ssg->registers[reg & 15] = data; }
void ssgSetTicksPerFourSamples(Ssg*, uint32_t) {}
void ssgSetVolume(Ssg*, int32_t) {}
void ssgGenerate(Ssg*, int32_t* out, int count) { std::memset(out, 0, sizeof(int32_t) * count); }
