#pragma once
#include "sign/formats/CHeaderWriter.h"
#include "sign/SignBuild.h"

#include "gif/Stream.h"
#include "surface/Geometry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace gif { class TGIFImage; }

namespace sign {

// What a save writes: the GIF, or the frames as bits for a sign with no GIF decoder.
enum class OutputFormat {
    Gif,        // the animated GIF
    CHeader,    // a C header of arrays (CHeaderWriter.h)
    RawFrames,  // a small binary file (RawFramesWriter.h)
};

// The format a file name asks for: ".h" a C header, ".bin" raw frames, anything else a GIF;
// letter case ignored.
OutputFormat FormatOfFileName(const QString& path);
// The format of a name as --format takes it: "gif", "c" or "raw", letter case ignored.
std::optional<OutputFormat> FormatNamed(const QString& name);

struct OutputOptions {
    OutputFormat format = OutputFormat::Gif;
    surface::Color signColor = surface::White;  // GIF: the colour its white is written as
    bool optimize = false;                      // GIF: later frames hold only what changed
    QString cName = DefaultCName;               // C header: the names' prefix (CNameRefusal)
    QStringList description;                    // C header: what it was made from, a line each
};

// Writes the image in the chosen format. A GIF is the one SaveToStream writes, or, optimised,
// the one of gif::CroppedToChanges. The bits are those ReadFrameBits reads; an image without
// frames fails as the GIF writer does.
// A save's options, the same from the window and the command line: the format the path's name
// gives, the sign's colour, no optimising, and what the sign was made from as the description.
OutputOptions OutputOptionsFor(const QString& path, const SignSettings& settings, surface::Color signColor);

void WriteSign(gif::TGIFImage& image, gif::OutputStream& stream, const OutputOptions& options);
// The same into a file that replaces `path` only once complete (see SaveSign in SignBuild.h).
void SaveSign(gif::TGIFImage& image, const QString& path, const OutputOptions& options);

// The messages a build renders and the sign's settings, as lines of text for the C header.
QStringList DescribeSign(const SignSettings& settings);

} // namespace sign
