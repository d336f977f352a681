#include "app/WindowLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace app {
namespace {

std::string ModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw WindowLoadError("/proc/self/exe", "cannot find the running program: " + error.message());
    return (program.parent_path() / MARQUELL_WINDOW_MODULE).lexically_normal().string();
}

// The loader's last error, without the path it starts with when it names the file.
std::string LastLoaderError(const std::string& path)
{
    const char* text = dlerror();
    std::string reason = text ? text : "unknown reason";
    if (reason.starts_with(path + ": "))
        reason.erase(0, path.size() + 2);
    return reason;
}

} // namespace

WindowLoadError::WindowLoadError(std::string path, std::string reason)
    : std::runtime_error("cannot load the window from " + path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason))
{
}

void WindowModule::Closer::operator()(void* handle) const
{
    dlclose(handle);
}

// Never unloaded (RTLD_NODELETE): Qt's exit handlers may still call into it after the window.
WindowModule::WindowModule() : path_(ModulePath())
{
    handle_.reset(dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!handle_)
        throw WindowLoadError(path_, LastLoaderError(path_));
    dlerror();
    entry_ = reinterpret_cast<MarquellWindowEntry*>(dlsym(handle_.get(), WindowEntryName));
    if (!entry_)
        throw WindowLoadError(path_, LastLoaderError(path_));
}

int WindowModule::Run(int& argc, char** argv, const QString* listFile) const
{
    return entry_(&argc, argv, listFile);
}

} // namespace app
