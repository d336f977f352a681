// The window's module: everything the window needs beyond the command line, loaded only when the
// window is wanted, so that a render never loads or relocates the widget libraries.
#include "app/WindowEntry.h"
#include "app/WindowStart.h"

#include <type_traits>

extern "C" [[gnu::visibility("default")]] int MarquellRunWindow(int* argc, char** argv, const QString* listFile)
{
    return app::RunWindow(*argc, argv, listFile);
}

static_assert(std::is_same_v<decltype(MarquellRunWindow), MarquellWindowEntry>);
