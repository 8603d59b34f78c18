// Loading and initialising the module, and the host's visualisation and DSP hooks. The player
// shows no visualisation and runs no DSP: its hooks take the blocks and leave them as they are.
#include "player/module_host.h"

#include <cstdlib>

namespace player {

namespace {

void OMBRIX_CDECL setInfo(int, int, int, int) {}
void OMBRIX_CDECL saVsaInit(int, int) {}
void OMBRIX_CDECL saVsaDeInit() {}
void OMBRIX_CDECL saAddPcmData(void*, int, int, int) {}
int OMBRIX_CDECL saGetMode() { return 0; }
int OMBRIX_CDECL saAdd(void*, int, int) { return 0; }
void OMBRIX_CDECL vsaAddPcmData(void*, int, int, int) {}
int OMBRIX_CDECL vsaGetMode(int* spectrumChannels, int* waveChannels) {
  if (spectrumChannels != nullptr) *spectrumChannels = 0;
  if (waveChannels != nullptr) *waveChannels = 0;
  return 0;
}
int OMBRIX_CDECL vsaAdd(void*, int) { return 0; }
void OMBRIX_CDECL vsaSetInfo(int, int) {}
int OMBRIX_CDECL dspIsActive() { return 0; }
int OMBRIX_CDECL dspDoSamples(short*, int frames, int, int, int) { return frames; }

}  // namespace

ModuleHost::~ModuleHost() {
  if (initialised_) module_.record->Quit();
  unloadModuleLibrary(module_);
  if (window_ != nullptr) closeHostWindow(window_);
}

bool ModuleHost::load(const std::string& libraryPath, std::string& error) {
  return loadModuleLibrary(libraryPath, module_, error);
}

void ModuleHost::initialise(host::Out_Module* output) {
  host::In_Module& record = *module_.record;
  window_ = openHostWindow();
  record.hMainWindow = static_cast<HWND>(hostWindowHandle(window_));
  record.hDllInstance = static_cast<HINSTANCE>(module_.library);
  record.SetInfo = setInfo;
  record.SAVSAInit = saVsaInit;
  record.SAVSADeInit = saVsaDeInit;
  record.SAAddPCMData = saAddPcmData;
  record.SAGetMode = saGetMode;
  record.SAAdd = saAdd;
  record.VSAAddPCMData = vsaAddPcmData;
  record.VSAGetMode = vsaGetMode;
  record.VSAAdd = vsaAdd;
  record.VSASetInfo = vsaSetInfo;
  record.dsp_isactive = dspIsActive;
  record.dsp_dosamples = dspDoSamples;
  record.outMod = output;
  record.Init();
  initialised_ = true;
}

int ModuleHost::songsEnded() { return window_ != nullptr ? takeEndOfFileMessages(window_) : 0; }

// The file the module reads: the one OMBRIX_SETTINGS names when it is set, else plugin.ini
// beside the module.
std::string ModuleHost::settingsPath() const {
  const char* named = std::getenv("OMBRIX_SETTINGS");
  if (named != nullptr && *named != '\0') return named;
  return folderOf(module_.path) + "plugin.ini";
}

std::string defaultModulePath() { return programFolder() + moduleFileName(); }

}  // namespace player
