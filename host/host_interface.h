// The records through which the media player and the module talk: the input-module record the
// module hands out (In_Module, 38 members) and the host's output module (Out_Module). Written
// from the host interface's documented member order; every member is a 32-bit value on the DLL
// target and every function pointer uses the C calling convention.
#pragma once
#include "platform/win32.h"

namespace host {

struct Out_Module {
  int version;
  char* description;
  int id;
  HWND hMainWindow;
  HINSTANCE hDllInstance;
  void(OMBRIX_CDECL* Config)(HWND parent);
  void(OMBRIX_CDECL* About)(HWND parent);
  void(OMBRIX_CDECL* Init)();
  void(OMBRIX_CDECL* Quit)();
  // Negative: failure; otherwise the maximum latency in ms.
  int(OMBRIX_CDECL* Open)(int sampleRate, int channels, int bitsPerSample, int bufferLengthMs,
                          int preBufferMs);
  void(OMBRIX_CDECL* Close)();
  int(OMBRIX_CDECL* Write)(char* buffer, int length);
  int(OMBRIX_CDECL* CanWrite)();  // bytes that can be written now
  int(OMBRIX_CDECL* IsPlaying)();
  int(OMBRIX_CDECL* Pause)(int pause);  // returns the previous state
  void(OMBRIX_CDECL* SetVolume)(int volume);  // 0-255
  void(OMBRIX_CDECL* SetPan)(int pan);        // -128..128
  void(OMBRIX_CDECL* Flush)(int timeMs);      // restart output at this time
  int(OMBRIX_CDECL* GetOutputTime)();         // ms played
  int(OMBRIX_CDECL* GetWrittenTime)();        // ms written
};

struct In_Module {
  int version;
  const char* description;
  HWND hMainWindow;
  HINSTANCE hDllInstance;
  const char* FileExtensions;
  int is_seekable;
  int UsesOutputPlug;
  void(OMBRIX_CDECL* Config)(HWND parent);
  void(OMBRIX_CDECL* About)(HWND parent);
  void(OMBRIX_CDECL* Init)();
  void(OMBRIX_CDECL* Quit)();
  void(OMBRIX_CDECL* GetFileInfo)(const char* fileName, char* title, int* lengthMs);
  int(OMBRIX_CDECL* InfoBox)(const char* fileName, HWND parent);
  int(OMBRIX_CDECL* IsOurFile)(const char* fileName);
  int(OMBRIX_CDECL* Play)(const char* fileName);
  void(OMBRIX_CDECL* Pause)();
  void(OMBRIX_CDECL* UnPause)();
  int(OMBRIX_CDECL* IsPaused)();
  void(OMBRIX_CDECL* Stop)();
  int(OMBRIX_CDECL* GetLength)();
  int(OMBRIX_CDECL* GetOutputTime)();
  void(OMBRIX_CDECL* SetOutputTime)(int timeMs);
  void(OMBRIX_CDECL* SetVolume)(int volume);
  void(OMBRIX_CDECL* SetPan)(int pan);
  void(OMBRIX_CDECL* SAVSAInit)(int maxLatencyMs, int sampleRate);
  void(OMBRIX_CDECL* SAVSADeInit)();
  void(OMBRIX_CDECL* SAAddPCMData)(void* pcm, int channels, int bitsPerSample, int timestamp);
  int(OMBRIX_CDECL* SAGetMode)();
  int(OMBRIX_CDECL* SAAdd)(void* data, int timestamp, int csa);
  void(OMBRIX_CDECL* VSAAddPCMData)(void* pcm, int channels, int bitsPerSample, int timestamp);
  int(OMBRIX_CDECL* VSAGetMode)(int* spectrumChannels, int* waveChannels);
  int(OMBRIX_CDECL* VSAAdd)(void* data, int timestamp);
  // The rate first, then the channel count, as hosts read them.
  void(OMBRIX_CDECL* VSASetInfo)(int sampleRate, int channels);
  int(OMBRIX_CDECL* dsp_isactive)();
  // Works on the samples in place; returns the frames the buffer now holds.
  int(OMBRIX_CDECL* dsp_dosamples)(short* samples, int frames, int bitsPerSample, int channels,
                                   int sampleRate);
  // The module's entry: the host passes its equaliser settings; a module may ignore them.
  void(OMBRIX_CDECL* EQSet)(int on, char data[10], int preamp);
  void(OMBRIX_CDECL* SetInfo)(int bitrate, int sampleRateKhz, int stereo, int synched);
  Out_Module* outMod;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(In_Module) == 38 * 4, "In_Module holds 38 32-bit members");
static_assert(sizeof(Out_Module) == 20 * 4, "Out_Module holds 20 32-bit members");
#endif

// The module's one export: the address of its input-module record.
extern "C" In_Module* OMBRIX_CDECL winampGetInModule2();

}  // namespace host
