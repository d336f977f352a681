#pragma once
#include "gif/Stream.h"
#include "surface/Bitmap.h"
#include "surface/Geometry.h"

#include <array>
#include <memory>
#include <vector>

namespace gif {

class TGIFImage;
class TGIFSubImage;

// Bits per pixel a colour map of n entries needs: 0 for none, else the smallest b >= 1 with
// 2^b >= n (1 for 1..2, 2 for 3..4, ..., 8 for 129..256).
int BitsForColorCount(int n);

// A colour as a sign whose LEDs light in signColor shows it: each channel x * c / 255, rounded,
// so white becomes signColor, black stays black and a white sign changes nothing.
constexpr surface::Color OnSign(surface::Color color, surface::Color signColor)
{
    const auto channel = [](int x, int c) { return uint8_t((x * c + 127) / 255); };
    return {channel(color.r, signColor.r), channel(color.g, signColor.g), channel(color.b, signColor.b)};
}

// A colour map: up to 256 colours in index order.
class TGIFColorMap {
public:
    static constexpr int MaxColors = 256;

    explicit TGIFColorMap(TGIFImage& image) : image_(&image) {}
    virtual ~TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    TGIFColorMap& operator=(const TGIFColorMap&) = delete;

    TGIFImage& Image() const { return *image_; }
    int Count() const { return count_; }  // 0..256
    // Room for entries: 16 while 16 or fewer are needed, then multiples of 32, at most 256.
    int Capacity() const { return capacity_; }
    const surface::Color* Data() const { return OnHeap() ? large_.data() : small_.data(); }
    // Entry i; out of range warns "Invalid color index" and gives entry 0, or raises
    // "Color table is empty" when there is none.
    surface::Color Entry(int i) const;

    // Entries are in order of decreasing use. Adding or removing an entry clears it.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }

    // Appends and returns the new index; "Color table overflow" when 256 entries are there.
    int Add(surface::Color c);
    // Index of an equal entry or -1: a sorted map gives the first match, an unsorted one the last.
    int IndexOf(surface::Color c) const;
    int AddUnique(surface::Color c);
    // Removes entry i ("Invalid color index" when out of range); later entries move down.
    void Delete(int i);
    // No entries, no storage, not sorted; no change notification.
    void Clear();

    // Entries, capacity and sorted flag of source.
    void Assign(const TGIFColorMap& source);
    // Each import replaces the entries (at most 256 taken).
    void ImportTriples(const surface::Color* colors, int n);
    void ImportPalette(const surface::Palette& palette);

    // A palette object of the entries in order; none for an empty map.
    std::shared_ptr<const surface::Palette> MakePalette() const;

    // The table in file form: the entries as R, G, B, padded with black to
    // 2^BitsForColorCount(Count()) entries; nothing for an empty map. Each entry is written
    // OnSign(entry, signColor): white writes the entries as they are.
    void WriteColorTable(OutputStream& stream, surface::Color signColor = surface::White) const;

    // Drops whatever was derived from the entries.
    virtual void NotifyChanged() = 0;

protected:
    void ReportWarning(const char* text) const;

private:
    // A map of up to 16 entries, as a frame's usually is, keeps them in the map itself: a build
    // of thousands of frames makes no allocation for their maps. Larger ones live in large_.
    static constexpr int SmallCapacity = 16;

    bool OnHeap() const { return capacity_ > SmallCapacity; }
    void Reserve(int needed);
    // `count` entries of colors in place of the entries there were, in the storage Reserve chose.
    void SetEntries(const surface::Color* colors, int count);

    TGIFImage* image_;  // not owned
    std::array<surface::Color, SmallCapacity> small_;
    std::vector<surface::Color> large_;  // capacity_ entries reserved while OnHeap(), count_ used
    int count_ = 0;
    int capacity_ = 0;
    bool sorted_ = false;
};

// The header's map: the active map of every frame without local colours.
class TGIFGlobalColorMap : public TGIFColorMap {
public:
    using TGIFColorMap::TGIFColorMap;
    void NotifyChanged() override;
};

// A frame's own map.
class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage& frame);
    TGIFSubImage& SubImage() const { return *frame_; }
    void NotifyChanged() override;

private:
    TGIFSubImage* frame_;  // not owned
};

} // namespace gif
