/*
 * Writes a built image to a stream or file as a GIF, a C header or raw frames, and words the
 * settings as text for the header. The file form of SaveSign wraps WriteSign, which picks the
 * writer by options.format. OutputOptionsFor derives the options from a path and the settings.
 */
#include "sign/SignOutput.h"

#include "sign/AtomicFileStream.h"
#include "sign/formats/FrameBits.h"
#include "sign/formats/RawFramesWriter.h"

#include "gif/FrameCropping.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "render/MessageLine.h"

#include <algorithm>

namespace sign {

OutputFormat FormatOfFileName(const QString& path)
{
    // Only the end of the path counts: "sign.H" gives a C header, "sign.bin.gif" a GIF.
    if (path.endsWith(QStringLiteral(".h"), Qt::CaseInsensitive))
        return OutputFormat::CHeader;
    if (path.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive))
        return OutputFormat::RawFrames;
    return OutputFormat::Gif;
}

std::optional<OutputFormat> FormatNamed(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QStringLiteral("gif"))
        return OutputFormat::Gif;
    if (n == QStringLiteral("c"))
        return OutputFormat::CHeader;
    if (n == QStringLiteral("raw"))
        return OutputFormat::RawFrames;
    // File endings are not format names, so "h" and "bin" end up here.
    return std::nullopt;
}

void WriteSign(gif::TGIFImage& image, gif::OutputStream& stream, const OutputOptions& options)
{
    if (options.format == OutputFormat::Gif) {
        if (options.optimize)
            gif::CroppedToChanges(image)->SaveToStream(stream, options.signColor);
        else
            image.SaveToStream(stream, options.signColor);
        return;
    }
    // Both bit formats start from these bits; signColor and optimize play no part from here on.
    const FrameBits bits = ReadFrameBits(image);
    // Checked before either writer starts, so an image without frames puts nothing into the
    // stream.
    if (bits.FrameCount() == 0)
        throw gif::GIFException("Unsupported GIF version");
    if (options.format == OutputFormat::CHeader)
        WriteCHeader(bits, options.cName, options.description, stream);
    else
        WriteRawFrames(bits, stream);
}

void SaveSign(gif::TGIFImage& image, const QString& path, const OutputOptions& options)
{
    AtomicFileStream file(path);
    WriteSign(image, file, options);
    // An exception from WriteSign skips this call, and the file at path is then not replaced.
    file.Commit();
}

void SaveSign(gif::TGIFImage& image, const QString& path, surface::Color signColor)
{
    // The default format is Gif and the path is not consulted, so even "sign.h" receives a GIF
    // through this overload.
    OutputOptions options;
    options.signColor = signColor;
    SaveSign(image, path, options);
}

OutputOptions OutputOptionsFor(const QString& path, const SignSettings& settings, surface::Color signColor)
{
    OutputOptions options;
    options.format = FormatOfFileName(path);
    options.signColor = signColor;
    options.description = DescribeSign(settings);
    return options;
}

QStringList DescribeSign(const SignSettings& settings)
{
    const render::RenderSettings& r = settings.render;
    QStringList lines = {
        QStringLiteral("Made by Marquell for a sign of %1 x %2 panels (%3 x %4 pixels), one step every %5/100 s,")
            .arg(std::clamp(settings.widthPanels, MinWidthPanels, MaxWidthPanels))
            .arg(std::clamp(settings.heightPanels, MinHeightPanels, MaxHeightPanels))
            .arg(SignWidth(settings))
            .arg(SignHeight(settings))
            .arg(r.delay),
        QStringLiteral("moving %1 a step, text %2, from these messages (effect, font, size, style, text):")
            .arg(r.shift8 ? QStringLiteral("8 pixels") : QStringLiteral("1 pixel"),
                 r.vertical ? QStringLiteral("centred vertically") : QStringLiteral("at the top"))};
    // at() throws std::out_of_range when the selected line does not exist, and OutputOptionsFor
    // passes that on.
    for (const int index : MessagesToBuild(settings))
        lines << QStringLiteral("  ") + render::FormatMessageLine(settings.messages.at(size_t(index)));
    return lines;
}

} // namespace sign
