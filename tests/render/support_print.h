#pragma once
#include "render/Message.h"

#include <QString>

#include <iosfwd>

// Lets GoogleTest show Qt strings and messages readably in failure messages.
void PrintTo(const QString& s, std::ostream* os);

namespace render {
void PrintTo(const Message& m, std::ostream* os);
}
