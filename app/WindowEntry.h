#pragma once
#include <QString>

// The window's entry, which its module exports under this name and the program looks up after
// loading it. It makes the window's application object from argc and argv, opens the list file
// when one is named (null: none) and returns when the window closes. argc must outlive the call.
extern "C" {
using MarquellWindowEntry = int(int* argc, char** argv, const QString* listFile);
}

namespace app {
inline constexpr char WindowEntryName[] = "MarquellRunWindow";
} // namespace app
