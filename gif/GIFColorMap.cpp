/*
 * Holds up to 256 colours in one of two stores, an array inside the object or a vector, and
 * capacity_ alone decides which one is in use. Add and the imports go through Reserve, which picks
 * the store and moves the entries, before they write. Add, Delete and Assign end in NotifyChanged,
 * which the global map passes to its image and a local map to its frame; Clear stays silent.
 */
#include "gif/GIFColorMap.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <algorithm>

namespace gif {

int BitsForColorCount(int n)
{
    if (n <= 0)
        return 0;
    // Starts at 1 because even one colour takes a bit: n = 5 tries 2, 4 and 8 and gives 3.
    int bits = 1;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

surface::Color TGIFColorMap::Entry(int i) const
{
    if (i < 0 || i >= Count()) {
        ReportWarning("Invalid color index");
        if (count_ == 0)
            throw GIFException("Color table is empty");
        i = 0;
    }
    return Data()[i];
}

void TGIFColorMap::Reserve(int needed)
{
    if (needed <= capacity_)
        return;
    // Rounded up so that adding colours one by one seldom moves them: 17 gives 32, 33 gives 64.
    const int capacity = needed <= SmallCapacity ? SmallCapacity : std::min(MaxColors, (needed + 31) / 32 * 32);
    if (capacity > SmallCapacity) {
        large_.reserve(size_t(capacity));
        // OnHeap() still answers for the old capacity_ here, so the inline entries are copied only
        // on the first move; setting capacity_ earlier would lose them.
        if (!OnHeap())
            large_.assign(small_.begin(), small_.begin() + count_);
    }
    capacity_ = capacity;
}

void TGIFColorMap::SetEntries(const surface::Color* colors, int count)
{
    if (OnHeap())
        large_.assign(colors, colors + count);
    else
        std::copy(colors, colors + count, small_.begin());
    count_ = count;
}

int TGIFColorMap::Add(surface::Color c)
{
    if (Count() >= MaxColors)
        throw GIFException("Color table overflow");
    Reserve(Count() + 1);
    if (OnHeap())
        large_.push_back(c);
    else
        small_[size_t(count_)] = c;
    ++count_;
    sorted_ = false;
    NotifyChanged();
    return Count() - 1;
}

int TGIFColorMap::IndexOf(surface::Color c) const
{
    const surface::Color* entries = Data();
    if (sorted_) {
        // Sorted means by use, not by colour value, so a binary search is not possible.
        const surface::Color* it = std::find(entries, entries + count_, c);
        return it == entries + count_ ? -1 : int(it - entries);
    }
    for (int i = count_ - 1; i >= 0; --i)
        if (entries[i] == c)
            return i;
    return -1;
}

int TGIFColorMap::AddUnique(surface::Color c)
{
    const int i = IndexOf(c);
    return i >= 0 ? i : Add(c);
}

void TGIFColorMap::Delete(int i)
{
    if (i < 0 || i >= Count())
        throw GIFException("Invalid color index");
    // capacity_ stays, so a map that shrinks to 16 or fewer entries keeps using the vector.
    if (OnHeap())
        large_.erase(large_.begin() + i);
    else
        std::copy(small_.begin() + i + 1, small_.begin() + count_, small_.begin() + i);
    --count_;
    sorted_ = false;
    NotifyChanged();
}

void TGIFColorMap::Clear()
{
    // The swap frees the memory, which clear() would keep.
    std::vector<surface::Color>().swap(large_);
    count_ = 0;
    capacity_ = 0;
    sorted_ = false;
}

void TGIFColorMap::Assign(const TGIFColorMap& source)
{
    if (&source == this)
        return;
    // The storage follows the source's capacity, as the capacity itself does.
    if (source.OnHeap())
        large_.reserve(size_t(source.capacity_));
    else
        std::vector<surface::Color>().swap(large_);
    // Must come before SetEntries, which picks the store by capacity_.
    capacity_ = source.capacity_;
    SetEntries(source.Data(), source.count_);
    sorted_ = source.sorted_;
    NotifyChanged();
}

void TGIFColorMap::ImportTriples(const surface::Color* colors, int n)
{
    // Frees the vector first, so colors must not point into it.
    Clear();
    n = std::clamp(n, 0, MaxColors);
    if (n == 0)
        return;
    Reserve(n);
    SetEntries(colors, n);
    NotifyChanged();
}

void TGIFColorMap::ImportPalette(const surface::Palette& palette)
{
    ImportTriples(palette.Entries().data(), palette.Size());
}

std::shared_ptr<const surface::Palette> TGIFColorMap::MakePalette() const
{
    if (count_ == 0)
        return nullptr;
    return std::make_shared<const surface::Palette>(std::vector<surface::Color>(Data(), Data() + count_));
}

void TGIFColorMap::ReportWarning(const char* text) const
{
    image_->ReportWarning(QString::fromLatin1(text));
}

void TGIFGlobalColorMap::NotifyChanged()
{
    Image().GlobalColorMapChanged();
}

TGIFLocalColorMap::TGIFLocalColorMap(TGIFSubImage& frame)
    : TGIFColorMap(frame.Image()), frame_(&frame)
{
}

void TGIFLocalColorMap::NotifyChanged()
{
    frame_->LocalColorMapChanged();
}

} // namespace gif
