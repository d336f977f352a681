#pragma once
#include <QString>

#include <iosfwd>

// Lets GoogleTest show Qt strings readably in failure messages.
void PrintTo(const QString& s, std::ostream* os);
