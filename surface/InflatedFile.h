#pragma once
#include <QByteArray>

#include <optional>
#include <string>

namespace surface {

// The whole content of a gzip-compressed file, inflated; nothing for a file that is not
// compressed or cannot be read or inflated whole. Bitmap fonts come compressed, and FreeType
// inflates them again for every face it opens from the file; faces opened from these bytes in
// memory skip that.
std::optional<QByteArray> InflatedFile(const std::string& path);

} // namespace surface
