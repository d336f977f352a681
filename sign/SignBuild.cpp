/*
 * Turns sign settings into a GIF image, or just into its measurements. Both ways take their lines
 * from MessagesToBuild and their size from SignWidth and SignHeight, so the two agree. Each has a
 * general form with a callback per message and a plain form that reads settings.messages.
 */
#include "sign/SignBuild.h"

#include "gif/GIFImage.h"

#include <algorithm>

namespace sign {

int SignWidth(const SignSettings& settings)
{
    // A panel is 8 pixels wide: 25 panels are held to 20 and give 160 pixels.
    return std::clamp(settings.widthPanels, MinWidthPanels, MaxWidthPanels) * 8;
}

int SignHeight(const SignSettings& settings)
{
    return std::clamp(settings.heightPanels, MinHeightPanels, MaxHeightPanels) * 8;
}

std::vector<int> MessagesToBuild(const SignSettings& settings)
{
    // The selected index is not checked here; the plain callbacks read it with at(), which throws
    // std::out_of_range when there is no such message.
    if (!settings.render.animate || !settings.allMessages)
        return {settings.selected};
    std::vector<int> lines;
    for (int i = 0; i < int(settings.messages.size()); ++i)
        lines.push_back(i);
    return lines;
}

BuildSize MeasureBuild(const SignSettings& settings, const CountFramesFn& countFrames)
{
    // The values fill BuildSize by position, so their order must follow its declaration.
    BuildSize size{MessagesToBuild(settings), SignWidth(settings), SignHeight(settings), settings.render.animate, 0};
    for (const int line : size.lines)
        size.frames += countFrames(line, size.width, size.height);
    return size;
}

BuildSize MeasureBuild(const SignSettings& settings)
{
    return MeasureBuild(settings, [&settings](int index, int width, int height) {
        return render::CountMessageFrames(width, height, render::PrepareMessage(settings.messages.at(size_t(index))),
                                          settings.render);
    });
}

std::unique_ptr<gif::TGIFImage> BuildSign(const SignSettings& settings, const AddMessageFn& addMessage,
                                          std::shared_ptr<gif::PixelStore> framePixels)
{
    auto image = std::make_unique<gif::TGIFImage>();
    if (framePixels)
        image->UseFramePixels(std::move(framePixels));
    image->SetScreenWidth(SignWidth(settings));
    image->SetScreenHeight(SignHeight(settings));
    for (const int line : MessagesToBuild(settings))
        addMessage(*image, line);
    // Comes after the last message, when the colour maps of all frames are there to unify.
    image->UnifyColorMaps();
    return image;
}

std::unique_ptr<gif::TGIFImage> BuildSign(const SignSettings& settings)
{
    return BuildSign(settings, [&settings](gif::TGIFImage& image, int index) {
        render::AddMessage(image, render::PrepareMessage(settings.messages.at(size_t(index))), settings.render);
    });
}

} // namespace sign
