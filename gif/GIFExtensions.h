#pragma once
#include "gif/GIFItem.h"
#include "gif/Stream.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gif {

class TGIFSubImage;

inline constexpr uint8_t GIFExtensionIntroducer = 0x21;

// An extension block of a frame, written before the frame's image data. Its file form starts
// with the introducer 0x21 and its label.
class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage& frame);

    TGIFSubImage& SubImage() const { return *frame_; }
    virtual uint8_t ExtensionLabel() const = 0;
    int RequiredVersion() const override { return 2; }

    // Writes the whole block in file form (GIFWriter.cpp).
    virtual void SaveToStream(OutputStream& stream) const = 0;
    // Reads the whole block in file form, introducer and label included.
    virtual void LoadFromStream(MemoryStream& stream);

protected:
    // Checks the introducer ("Invalid extension introducer") and the label.
    void ReadIntroducer(MemoryStream& stream) const;

private:
    TGIFSubImage* frame_;  // not owned
};

// Display control of a frame: its delay, disposal and transparent colour. The first one created
// for a frame becomes the frame's ControlExtension.
class TGIFGraphicControlExtension : public TGIFExtension {
public:
    static constexpr uint8_t Label = 0xF9;

    explicit TGIFGraphicControlExtension(TGIFSubImage& frame);
    // Leaves the frame without ControlExtension if it was this one, and without transparency if
    // this one made it transparent.
    ~TGIFGraphicControlExtension() override;

    uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(OutputStream& stream) const override;
    void LoadFromStream(MemoryStream& stream) override;
    // Takes source's block as LoadFromStream takes it from source's file form.
    void LoadFrom(const TGIFGraphicControlExtension& source);

    uint16_t DelayTime() const;  // hundredths of a second
    void SetDelayTime(int value);  // keeps the low 16 bits
    int Disposal() const;  // 0..7, bits 2-4 of the packed fields
    void SetDisposal(int value);
    bool UserInput() const;
    bool TransparentFlag() const;
    // Also makes the frame transparent or opaque.
    void SetTransparentFlag(bool value);
    uint8_t TransparentColorIndex() const;
    // An index outside a non-empty active colour map warns "Invalid color index" and stores 0.
    void SetTransparentColorIndex(int value);

    // The block as stored and written: block size 4, packed fields (bit 0 transparent colour,
    // bit 1 user input, bits 2-4 disposal), delay low, delay high, transparent index, terminator 0.
    const uint8_t* Block() const { return block_.data(); }

private:
    std::array<uint8_t, 6> block_{4, 0, 0, 0, 0, 0};
};

// Application extension: an 8-byte identifier and a 3-byte authentication code, then data
// sub-blocks that each subclass reads and writes.
class TGIFApplicationExtension : public TGIFExtension {
public:
    static constexpr uint8_t Label = 0xFF;
    static constexpr int IdentificationSize = 11;
    using IdentificationBytes = std::array<char, IdentificationSize>;

    explicit TGIFApplicationExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}

    uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(OutputStream& stream) const override;
    void LoadFromStream(MemoryStream& stream) override;

    // Identifier followed by authentication code, not zero-terminated; all zero at creation.
    const char* Identifier() const { return identification_.data(); }
    const IdentificationBytes& Identification() const { return identification_; }
    // The first 11 bytes of text, padded with zero bytes.
    void SetIdentification(std::string_view text);

    // The data sub-blocks after the identification, up to and including the empty one.
    virtual void SaveSubBlocks(OutputStream& stream) const = 0;
    virtual void LoadSubBlocks(MemoryStream& stream) = 0;

private:
    IdentificationBytes identification_{};
};

// The looping extension "NETSCAPE2.0".
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage& frame);

    uint16_t LoopCount() const { return loopCount_; }  // passes; 0 = repeat forever
    void SetLoopCount(uint16_t value) { loopCount_ = value; }
    uint32_t BufferHint() const { return bufferHint_; }  // bytes; written only when not 0
    void SetBufferHint(uint32_t value) { bufferHint_ = value; }

    void SaveSubBlocks(OutputStream& stream) const override;
    void LoadSubBlocks(MemoryStream& stream) override;

private:
    uint16_t loopCount_ = 0;
    uint32_t bufferHint_ = 0;
};

// Any other application extension; its data sub-blocks are kept as they were read.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;

    // Each 1..255 bytes, in file order.
    const std::vector<std::vector<uint8_t>>& Blocks() const { return blocks_; }
    std::vector<std::vector<uint8_t>>& Blocks() { return blocks_; }

    void SaveSubBlocks(OutputStream& stream) const override;
    void LoadSubBlocks(MemoryStream& stream) override;

private:
    std::vector<std::vector<uint8_t>> blocks_;
};

// Comment: its sub-blocks joined into one text.
class TGIFCommentExtension : public TGIFExtension {
public:
    static constexpr uint8_t Label = 0xFE;
    using TGIFExtension::TGIFExtension;

    uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(OutputStream& stream) const override;
    void LoadFromStream(MemoryStream& stream) override;

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

// Plain text: a header block (grid position and size, cell size, colours) and the text.
class TGIFTextExtension : public TGIFExtension {
public:
    static constexpr uint8_t Label = 0x01;
    using TGIFExtension::TGIFExtension;

    uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(OutputStream& stream) const override;
    void LoadFromStream(MemoryStream& stream) override;

    // The header block as read, without its size byte (12 bytes in a well-formed file).
    const std::vector<uint8_t>& HeaderBlock() const { return header_; }
    void SetHeaderBlock(std::vector<uint8_t> header) { header_ = std::move(header); }
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::vector<uint8_t> header_;
    std::string text_;
};

} // namespace gif
