// Playlists among the inputs: an .m3u or .m3u8 file stands for the files it names, in order.
// One name a line; lines starting with '#' (the extended form's #EXTM3U and #EXTINF) and empty
// lines are skipped; a name relative to the list is taken from the list's folder; a file:// URL
// names a local file; a list named in a list is expanded in its place. An .m3u8 list is UTF-8;
// an .m3u list is in the system's code page, as its names stand.
#pragma once
#include <string>
#include <vector>

namespace player {

bool isPlaylist(const std::string& path);

// The inputs with every playlist replaced by the files it names. A list that cannot be read,
// names nothing or is nested too deep is reported on stderr and gives false; the others are
// still expanded. A name that leads nowhere is kept, to be reported as any missing file is.
bool expandPlaylists(const std::vector<std::string>& inputs, std::vector<std::string>& files);

}  // namespace player
