#pragma once
#include "app/WindowEntry.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace app {

// Why the window's module could not be used: the file tried and the system's reason.
class WindowLoadError : public std::runtime_error {
public:
    WindowLoadError(std::string path, std::string reason);
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// The window's module, found at the same place relative to the running program in the build tree
// as once installed, and kept loaded for the rest of the process: Qt keeps pointers into it.
class WindowModule {
public:
    // Throws WindowLoadError when the module is missing, is no loadable library or lacks the entry.
    WindowModule();
    // listFile: the list to open, or null.
    int Run(int& argc, char** argv, const QString* listFile) const;
    const std::string& Path() const { return path_; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::string path_;
    std::unique_ptr<void, Closer> handle_;
    MarquellWindowEntry* entry_ = nullptr;
};

} // namespace app
