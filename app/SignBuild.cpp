#include "app/SignBuild.h"

#include "app/AtomicFileStream.h"

#include "gif/GIFImage.h"

#include <algorithm>

namespace app {

std::unique_ptr<TGIFImage> BuildSign(const SignSettings& settings, const AddMessageFn& addMessage)
{
    auto image = std::make_unique<TGIFImage>();
    // A panel field may hold a count outside its range while the user types; the image is
    // never sized from one.
    image->SetScreenWidth(std::clamp(settings.widthPanels, MinWidthPanels, MaxWidthPanels) * 8);
    image->SetScreenHeight(std::clamp(settings.heightPanels, MinHeightPanels, MaxHeightPanels) * 8);
    if (settings.render.animate && settings.allMessages)
        for (int i = 0; i < settings.messages.size(); ++i)
            addMessage(*image, i);
    else
        addMessage(*image, settings.selected);
    image->UnifyColorMaps();
    return image;
}

std::unique_ptr<TGIFImage> BuildSign(const SignSettings& settings)
{
    return BuildSign(settings, [&settings](TGIFImage& image, int index) {
        render::AddMessage(image, settings.messages.at(index), settings.render);
    });
}

void SaveSign(TGIFImage& image, const QString& path)
{
    TAtomicFileStream file(path);
    image.SaveToStream(file);
    file.Commit();
}

} // namespace app
