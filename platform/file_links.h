// Following a path's symbolic links to the file they lead to, natively: the settings stand-in
// replaces a settings file where it really lies, and the player writes a render there, so that
// a link the user made stays a link.
#pragma once
#include <string>

namespace platform {

// The path that the chain of symbolic links starting at `path` ends at, each relative link taken
// from the folder of the link; `path` itself when it is no link. As many links are followed as
// the system itself follows before it gives up on a path.
std::string pathAfterLinks(const std::string& path);

}  // namespace platform
