#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFSubImage.h"

#include <cstring>

namespace gif {

namespace {

constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t Trailer = 0x3B;

// The class of the block that starts after the introducer and label just read; the stream is
// left anywhere, the caller rewinds it.
std::unique_ptr<TGIFExtension> ResolveClass(uint8_t label, MemoryStream& stream, TGIFSubImage& frame)
{
    switch (label) {
    case TGIFGraphicControlExtension::Label:
        return std::make_unique<TGIFGraphicControlExtension>(frame);
    case TGIFApplicationExtension::Label: {
        uint8_t size = 0;
        stream.Read(&size, 1);
        if (size == TGIFApplicationExtension::IdentificationSize) {
            char id[TGIFApplicationExtension::IdentificationSize] = {};
            stream.Read(id, sizeof id);
            if (std::memcmp(id, "NETSCAPE2.0", sizeof id) == 0 || std::memcmp(id, "ANIMEXTS1.0", sizeof id) == 0)
                return std::make_unique<TGIFAppExtNSLoop>(frame);
        }
        // A block of another size is read as an unknown application extension too; it raises
        // "Unsupported Application Extension block size" itself when it is too short.
        return std::make_unique<TGIFUnknownAppExtension>(frame);
    }
    case TGIFCommentExtension::Label:
        return std::make_unique<TGIFCommentExtension>(frame);
    case TGIFTextExtension::Label:
        return std::make_unique<TGIFTextExtension>(frame);
    default:
        throw GIFException("Unknown extension type");
    }
}

} // namespace

void TGIFSubImage::LoadExtensions(MemoryStream& stream)
{
    for (;;) {
        const size_t start = stream.Position();
        uint8_t introducer = 0;
        if (stream.Read(&introducer, 1) == 0)
            return;
        if (introducer == ImageSeparator || introducer == Trailer) {
            stream.Seek(start);
            return;
        }
        if (introducer != GIFExtensionIntroducer) {
            ReportWarning(QStringLiteral("Invalid extension introducer"));
            return;
        }
        uint8_t label = 0;
        stream.Read(&label, 1);
        auto extension = ResolveClass(label, stream, *this);
        stream.Seek(start);
        extension->LoadFromStream(stream);
        AddExtension(std::move(extension));
    }
}

} // namespace gif
