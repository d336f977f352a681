#pragma once
#include <cstdint>
#include <vector>

namespace cli {

// Writes every byte to standard output (file descriptor 1) and nothing else; throws
// sign::FileError with the system's reason when it does not take them all.
void WriteStandardOutput(const std::vector<uint8_t>& bytes);

} // namespace cli
