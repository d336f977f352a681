#include "gif/GIFColorMap.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <algorithm>

namespace gif {

int BitsForColorCount(int n)
{
    if (n <= 0)
        return 0;
    int bits = 1;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

surface::Color TGIFColorMap::Entry(int i) const
{
    if (i < 0 || i >= Count()) {
        ReportWarning("Invalid color index");
        if (entries_.empty())
            throw GIFException("Color table is empty");
        i = 0;
    }
    return entries_[size_t(i)];
}

void TGIFColorMap::Reserve(int needed)
{
    if (needed <= capacity_)
        return;
    capacity_ = needed <= 16 ? 16 : std::min(MaxColors, (needed + 31) / 32 * 32);
    entries_.reserve(size_t(capacity_));
}

int TGIFColorMap::Add(surface::Color c)
{
    if (Count() >= MaxColors)
        throw GIFException("Color table overflow");
    Reserve(Count() + 1);
    entries_.push_back(c);
    sorted_ = false;
    NotifyChanged();
    return Count() - 1;
}

int TGIFColorMap::IndexOf(surface::Color c) const
{
    if (sorted_) {
        const auto it = std::find(entries_.begin(), entries_.end(), c);
        return it == entries_.end() ? -1 : int(it - entries_.begin());
    }
    for (int i = Count() - 1; i >= 0; --i)
        if (entries_[size_t(i)] == c)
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
    entries_.erase(entries_.begin() + i);
    sorted_ = false;
    NotifyChanged();
}

void TGIFColorMap::Clear()
{
    std::vector<surface::Color>().swap(entries_);
    capacity_ = 0;
    sorted_ = false;
}

void TGIFColorMap::Assign(const TGIFColorMap& source)
{
    if (&source == this)
        return;
    entries_.clear();
    entries_.reserve(size_t(source.capacity_));
    entries_.assign(source.entries_.begin(), source.entries_.end());
    capacity_ = source.capacity_;
    sorted_ = source.sorted_;
    NotifyChanged();
}

void TGIFColorMap::ImportTriples(const surface::Color* colors, int n)
{
    Clear();
    n = std::clamp(n, 0, MaxColors);
    if (n == 0)
        return;
    Reserve(n);
    entries_.assign(colors, colors + n);
    NotifyChanged();
}

void TGIFColorMap::ImportPalette(const surface::Palette& palette)
{
    ImportTriples(palette.Entries().data(), palette.Size());
}

std::shared_ptr<const surface::Palette> TGIFColorMap::MakePalette() const
{
    if (entries_.empty())
        return nullptr;
    return std::make_shared<const surface::Palette>(entries_);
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
