#pragma once

#include <filesystem>
#include <string_view>

namespace servershared {

// Writes `content` as the whole of the file at `path`, atomically: into a
// new file in the same folder, renamed over the old one once complete, so
// that a failed save leaves the old file whole. A link is written through
// to its target, as the person who made it meant, except where the system
// refuses to follow links for fear of another user's planting them: a link
// in a shared folder (sticky and writable by all, like /tmp) that belongs
// neither to this user nor to the folder's owner is never followed, and the
// save fails. An existing target keeps its permissions. Throws FileError
// with the reason alone ("No space left on device"), for the caller to put
// after the file's name.
void replaceFile(const std::filesystem::path& path, std::string_view content);

// The file a save to `path` writes: `path` with every link on the way
// followed under the rule above. Throws FileError as replaceFile does.
std::filesystem::path fileToWrite(const std::filesystem::path& path);

} // namespace servershared
