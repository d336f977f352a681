/*
 * Writes packed one-bit frames as C source that can be compiled into a program. WriteCHeader emits
 * a comment, an enum of dimensions, the delays and then the pixel bytes, all named from one
 * prefix. CNameRefusal decides beforehand whether that prefix can be used, and CommentText makes
 * each description line fit inside the comment.
 */
#include "sign/formats/CHeaderWriter.h"

#include "sign/formats/FrameBits.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace sign {

namespace {

// ASCII ranges on purpose: a Unicode letter test would let through characters such as 'é'.
bool IsAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The format must take an int width and then an unsigned value, as "%0*X" does. The longest result
// here, "\U" with 8 digits, is 10 characters and fits the buffer.
void Append(std::string& out, const char* format, unsigned value, int width)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, format, width, value);
    out.append(text, size_t(n));
}

} // namespace

QString CNameRefusal(const QString& prefix)
{
    // File-scope names starting with '_', and in C++ any name holding "__", are the compiler's.
    bool ok = !prefix.isEmpty() && IsAsciiLetter(prefix[0].unicode()) && !prefix.endsWith(u'_') &&
              !prefix.contains(QStringLiteral("__"));
    // "sign_2" passes; "2sign", "my__sign" and "sign_" do not. A trailing '_' is refused because
    // "_width" and the other endings would turn it into a double one.
    for (const QChar c : prefix)
        ok = ok && (IsAsciiLetter(c.unicode()) || c == u'_' || (c >= u'0' && c <= u'9'));
    if (ok)
        return {};
    return QCoreApplication::translate("sign", "\"%1\" is not a C name for the header: use a letter, then letters, "
                                               "digits and single '_' between them")
        .arg(prefix);
}

std::string CommentText(const QString& line)
{
    std::string out;
    // UTF-32 makes a surrogate pair one character, so it gets a single \U escape.
    const std::u32string text = line.toStdU32String();
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const char32_t before = i > 0 ? text[i - 1] : 0;
        if (c == U'\\') {
            out += "\\\\";
        } else if ((c == U'/' && before == U'*') || (c == U'*' && before == U'/') || (c == U'?' && before == U'?')) {
            // Neither "*/" nor "/*" nor a trigraph's "??" is left.
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c <= 0xFFFF) {
            Append(out, "\\u%0*X", unsigned(c), 4);
        } else {
            Append(out, "\\U%0*X", unsigned(c), 8);
        }
    }
    return out;
}

void WriteCHeader(const FrameBits& frames, const QString& prefix, const QStringList& description,
                  gif::OutputStream& stream)
{
    const std::string p = prefix.toStdString();
    // The prefix "marquell" gives the guard MARQUELL_FRAMES_H.
    std::string guard = p + "_FRAMES_H";
    for (char& c : guard)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');

    std::string out = "/*\n";
    for (const QString& line : description)
        out += " * " + CommentText(line) + "\n";
    out += " *\n"
           " * Rows top to bottom, 8 pixels a byte, the most significant bit leftmost, rows padded to\n"
           " * whole bytes, lit = 1. Delays in hundredths of a second.\n"
           " */\n";
    out += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    // Enum constants can size the arrays below in C too, where a const int is not a constant
    // expression.
    out += "enum {\n";
    out += "    " + p + "_width = " + std::to_string(frames.width) + ",\n";
    out += "    " + p + "_height = " + std::to_string(frames.height) + ",\n";
    out += "    " + p + "_frame_count = " + std::to_string(frames.FrameCount()) + ",\n";
    out += "    " + p + "_row_bytes = " + std::to_string(frames.rowBytes) + "\n";
    out += "};\n\n";

    out += "static const unsigned short " + p + "_delays_cs[" + p + "_frame_count] = {";
    for (int i = 0; i < frames.FrameCount(); ++i) {
        out += i % 12 == 0 ? "\n    " : " ";
        out += std::to_string(frames.delays[size_t(i)]) + ",";
    }
    out += "\n};\n\n";
    out += "static const unsigned char " + p + "_frames[" + p + "_frame_count][" + p + "_height][" + p +
           "_row_bytes] = {\n";
    // The text goes out here and then once per frame, so memory holds one frame's text rather than
    // the whole header.
    stream.WriteBuffer(out.data(), out.size());

    for (int i = 0; i < frames.FrameCount(); ++i) {
        out = "    { /* frame " + std::to_string(i) + " */\n";
        const uint8_t* row = frames.Frame(i);
        // Rows lie one after another in the frame, so the pointer moves on by rowBytes, not by the
        // width in pixels.
        for (int y = 0; y < frames.height; ++y, row += frames.rowBytes) {
            out += "        {";
            for (int b = 0; b < frames.rowBytes; ++b) {
                out += b == 0 ? "" : ", ";
                // Two digits keep the columns even: 5 is written as 0x05.
                Append(out, "0x%0*X", row[b], 2);
            }
            out += "},\n";
        }
        out += "    },\n";
        stream.WriteBuffer(out.data(), out.size());
    }
    out = "};\n\n#endif\n";
    stream.WriteBuffer(out.data(), out.size());
}

} // namespace sign
