#pragma once

namespace app {

// Lets screen readers on every platform name the window's combo boxes by their accessible name
// (their role: "Effect", "Font"), with the chosen item as their value. The toolkit's own
// interface names a combo box by its value on Linux. Idempotent.
void InstallComboBoxAccessible();

} // namespace app
