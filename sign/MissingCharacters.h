#pragma once
#include "sign/SignBuild.h"

#include <QString>

#include <vector>

namespace sign {

// The characters of the messages a build renders, in order of first appearance, that no
// installed font draws at their message's font: the build draws them as boxes.
std::vector<char32_t> MissingInBuild(const SignSettings& settings);

// The line that names a few of them, as the window's status bar and the command line show it:
// "Not in any installed font: U+10FFFD, U+10FFFC, U+10FFFB, 1 more"; empty when there are none.
QString MissingCharactersText(const std::vector<char32_t>& missing);
// Its opening words in the language shown, by which the window knows the line it put up.
QString MissingCharactersPrefix();

} // namespace sign
