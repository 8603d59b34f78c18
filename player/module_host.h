// The player as the module's host: it loads the module library, fills in the host's members of
// the input-module record (instance handle, visualisation and DSP hooks, output module) and
// calls the module's entry points as the media player does.
#pragma once
#include <string>

#include "host/host_interface.h"
#include "player/system.h"

namespace player {

class ModuleHost {
 public:
  ModuleHost() = default;
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;
  ~ModuleHost();  // Quit when initialised, then unloads the library

  // Loads the module library; the module is not initialised yet.
  bool load(const std::string& libraryPath, std::string& error);
  // Fills in the host's members with output as the output module and the player's window as
  // the main window, and calls Init.
  void initialise(host::Out_Module* output);
  // End-of-file messages the module has posted since the last call: songs that have ended.
  int songsEnded();

  host::In_Module& record() { return *module_.record; }
  const std::string& libraryPath() const { return module_.path; }
  // The settings file the module reads: the one OMBRIX_SETTINGS names, else plugin.ini in the
  // module's own folder.
  std::string settingsPath() const;

 private:
  LoadedModule module_;
  HostWindow* window_ = nullptr;
  bool initialised_ = false;
};

// Where the module library is found: --module's path when given, else the module file in the
// player's own folder.
std::string defaultModulePath();

}  // namespace player
