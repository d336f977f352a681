#pragma once
#include <stdexcept>

namespace sign {

// Bad input: a list file, an option or a message. The text is one line that says what is wrong
// and where: "FILE:LINE: reason" (with ":COLUMN" for the columns of a plain list) for a list
// file's content, "FILE: reason" for the file, "--option: reason" for an option.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sign
