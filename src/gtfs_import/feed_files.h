// The feed on disk: a zip archive (through libzip) or a folder, each CSV
// file streamed through libcsv. The one file of the room that opens files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gtfs_import/feed_rows.h"

namespace sb::gtfs {

// Beyond this many bytes an archive's entry is refused, whatever its
// compressed size (an archive made to fill the disk or the memory).
inline constexpr std::uint64_t kLargestEntry = std::uint64_t{4} << 30;

// Opens FEED (a .zip or a folder); a FeedError when it is neither.
std::unique_ptr<FeedRows> open_feed(const std::string& path, std::uint64_t largest_entry = kLargestEntry);

}  // namespace sb::gtfs
