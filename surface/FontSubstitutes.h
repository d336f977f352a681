#pragma once
#include <QString>
#include <QStringList>

namespace surface {

// The standard names of the desktop the preferred font list comes from, and the families of
// this machine that stand in for them.
QStringList StandardFontNames();
// The family drawn for a standard name (letter case ignored); empty for any other name.
QString SubstituteFamily(const QString& name);
// The family drawn for a name that matches no installed family.
QString FallbackFamily();

} // namespace surface
