// The play command's output module: the Out_Module the player hands to the module, feeding the
// sound device through libao. The device is opened before anything plays, so that a machine
// without one is told so at once; a thread of its own moves the buffered blocks to the device
// at the pace of real time.
#pragma once
#include <string>

#include "host/host_interface.h"

namespace player {

// Opens the device through the named libao driver, or libao's default driver when the name is
// empty. False, with the reason in error, when there is no usable device.
bool openAudioDevice(const std::string& driverName, std::string& error);
void closeAudioDevice();

host::Out_Module* audioOutputModule();

}  // namespace player
