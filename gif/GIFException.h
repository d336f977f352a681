#pragma once
#include <stdexcept>
#include <string>

namespace gif {

// The one error class of the GIF model, writer and encoder. Its message is one of the fixed
// English texts ("Color table overflow", "Invalid pixel coordinates", ...), shown to the user as is.
class GIFException : public std::runtime_error {
public:
    explicit GIFException(const char* text) : std::runtime_error(text) {}
    explicit GIFException(const std::string& text) : std::runtime_error(text) {}
};

} // namespace gif
