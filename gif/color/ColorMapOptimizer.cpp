/*
 * Rebuilds an image's colours as one global map and renumbers the pixels to match. Histograms
 * count how often each map entry is used: frames relying on the global map share one, and a frame
 * with a map of its own gets its own. TColorMapOptimizer gathers their used entries in list_,
 * merges those of equal key, numbers the rest by decreasing count and installs the result. list_
 * points into the histograms, so the numbers assigned through it are what each histogram later
 * reads to rewrite its frames. The steps therefore depend on the order Optimize gives them.
 */
#include "gif/color/ColorMapOptimizer.h"

#include "gif/GIFImage.h"
#include "gif/color/IndexRemap.h"
#include "gif/ListSort.h"
#include "gif/TwoThreads.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <span>
#include <utility>

namespace gif {

namespace {

// Ceiling of a single entry's count. While the running total stays below it no entry can overflow,
// so CountFrame needs no test per pixel.
constexpr int32_t MaxCount = std::numeric_limits<int32_t>::max();
constexpr int Unassigned = 256;

// 0, 1, ..., 255: a histogram's working list before it is sorted.
constexpr std::array<int, 256> Indices = [] {
    std::array<int, 256> indices{};
    for (int i = 0; i < 256; ++i)
        indices[size_t(i)] = i;
    return indices;
}();

// Callers may dereference ControlExtension() once this holds.
bool TransparentFrame(const TGIFSubImage& frame)
{
    return frame.Transparent() && frame.ControlExtension() != nullptr;
}

} // namespace

// ---- THistogram

THistogram::THistogram(const TGIFColorMap& map) : map_(&map), count_(map.Count()) {}

bool THistogram::CountFrame(TGIFSubImage& frame)
{
    FrequentIndices frequent;
    return CountFrame(frame, frequent);
}

// Unpacks the sparse list into one slot per byte value, which CountSlowly can increment directly.
// KeepCounts packs it again in ascending index order, as AddCounts needs for its merge.
THistogram::Counts THistogram::AllCounts() const
{
    Counts counts{};
    for (const auto& [index, count] : used_)
        counts[index] = count;
    return counts;
}

void THistogram::KeepCounts(const Counts& counts)
{
    used_.clear();
    for (int i = 0; i < count_; ++i)
        if (counts[size_t(i)] != 0)
            used_.emplace_back(uint8_t(i), counts[size_t(i)]);
}

// Adds the frame's pixels by one of three routes and returns whether a transparent pixel was
// found. The frame itself may change: stray pixels become 0, and a transparent index that no pixel
// uses loses its flag. Must come before DropUnused, which turns count_ from the map's size into
// the number of colours kept.
bool THistogram::CountFrame(TGIFSubImage& frame, FrequentIndices& frequent)
{
    frames_.push_back(&frame);
    const bool transparentFrame = TransparentFrame(frame);
    const uint8_t transparentIndex = transparentFrame ? frame.ControlExtension()->TransparentColorIndex() : 0;
    bool transparencyUsed = false;
    const std::span<const uint32_t> loaded = frame.LoadedIndexCounts();
    if (!loaded.empty() && !transparentFrame && int(loaded.size()) <= count_ &&
        counted_ + int64_t(frame.DataSize()) < MaxCount) {
        // Counted as the frame was loaded, every pixel within the map.
        AddCounts(loaded);
        counted_ += int64_t(frame.DataSize());
    } else if (counted_ + int64_t(frame.DataSize()) >= MaxCount) {
        Counts counts = AllCounts();
        transparencyUsed = CountSlowly(frame, transparentFrame, transparentIndex, counts);
        KeepCounts(counts);
    } else {
        // No entry can reach the limit: count every value, then sort out the transparent and the
        // stray ones.
        std::array<uint32_t, 256> frameCounts{};
        const size_t n = frame.DataSize();
        CountIndices(std::as_const(frame).Data(), n, frameCounts, frequent);
        counted_ += int64_t(n);
        // The transparent count is taken out before the strays are summed, since the transparent
        // index may lie beyond the map. With 4 map entries and transparent index 9, pixels of 9
        // stay as they are, while three pixels of 7 become 0 and add 3 to entry 0.
        if (transparentFrame) {
            transparencyUsed = frameCounts[transparentIndex] > 0;
            frameCounts[transparentIndex] = 0;
        }
        const uint32_t outside = std::accumulate(frameCounts.begin() + count_, frameCounts.end(), 0u);
        if (outside > 0) {
            uint8_t* pixels = frame.Data();
            for (size_t k = 0; k < n; ++k)
                if (pixels[k] >= count_ && !(transparentFrame && pixels[k] == transparentIndex)) {
                    pixels[k] = 0;
                    frame.ReportWarning(QStringLiteral("Color not in color table"));
                }
            frameCounts[0] += outside;
        }
        AddCounts(std::span(frameCounts).first(size_t(count_)));
    }
    // The false returned here also keeps this frame from claiming an entry of the new map for
    // transparency.
    if (transparentFrame && !transparencyUsed) {
        frame.ControlExtension()->SetTransparentColorIndex(0);
        frame.ControlExtension()->SetTransparentFlag(false);
    }
    return transparencyUsed;
}

void THistogram::AddCounts(std::span<const uint32_t> frameCounts)
{
    // Merges two lists by source index: the counts so far and the frame's. A histogram of a
    // frame's own map starts empty, and takes the counts as they are.
    if (used_.empty()) {
        // A frame uses a few of its map's entries: the list holds those, not room for all.
        used_.reserve(size_t(std::count_if(frameCounts.begin(), frameCounts.end(), [](uint32_t c) { return c != 0; })));
        for (size_t i = 0; i < frameCounts.size(); ++i)
            if (frameCounts[i] != 0)
                used_.emplace_back(uint8_t(i), int32_t(frameCounts[i]));
        return;
    }
    std::vector<std::pair<uint8_t, int32_t>> merged;
    merged.reserve(used_.size() + 4);
    auto so = used_.begin();
    // used_ is in ascending index order, so one iterator can follow i; a frame list shorter than
    // the map counts as 0 past its end. For example, (2,5), (7,1) merged with 3 pixels of index 2
    // and 6 of index 4 gives (2,8), (4,6), (7,1).
    for (int i = 0; i < count_; ++i) {
        int32_t c = size_t(i) < frameCounts.size() ? int32_t(frameCounts[size_t(i)]) : 0;
        if (so != used_.end() && so->first == i)
            c += (so++)->second;
        if (c != 0)
            merged.emplace_back(uint8_t(i), c);
    }
    used_.swap(merged);
}

bool THistogram::CountSlowly(TGIFSubImage& frame, bool transparentFrame, uint8_t transparentIndex, Counts& counts)
{
    bool transparencyUsed = false;
    uint8_t* pixels = frame.Data();
    for (size_t k = 0; k < frame.DataSize(); ++k) {
        if (transparentFrame && pixels[k] == transparentIndex) {
            transparencyUsed = true;
            continue;
        }
        if (pixels[k] >= count_) {
            pixels[k] = 0;
            frame.ReportWarning(QStringLiteral("Color not in color table"));
        }
        int32_t& entry = counts[pixels[k]];
        if (entry == MaxCount)
            break;
        ++entry;
        ++counted_;
    }
    return transparencyUsed;
}

void THistogram::DropUnused()
{
    // The working list sorted by count; the colours no pixel uses come last and leave it. When
    // every used colour has a count of its own that order is plainly the used colours by
    // decreasing count; equal counts come out in the order the list sort gives them.
    std::vector<std::pair<uint8_t, int32_t>> used = std::move(used_);
    std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const bool tie = std::adjacent_find(used.begin(), used.end(), [](const auto& a, const auto& b) {
                         return a.second == b.second;
                     }) != used.end();
    if (tie) {
        Counts counts{};
        for (const auto& [index, count] : used)
            counts[index] = count;
        // The order of equal counts depends on the whole list being sorted, so the indices with a
        // count of 0 take part too. They sink to the end, which leaves the used colours in the
        // first used.size() places.
        std::vector<int> order(Indices.begin(), Indices.begin() + count_);
        ListSort(order, [&counts](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
        for (size_t k = 0; k < used.size(); ++k)
            used[k] = {uint8_t(order[k]), counts[size_t(order[k])]};
    }

    kept_.clear();
    kept_.reserve(used.size());
    // Colours are read here, before InstallColorMap clears or overwrites the maps. kept_ must not
    // grow after this, as the optimiser holds pointers to its elements.
    for (const auto& [index, count] : used)
        kept_.push_back({count, index, Unassigned, map_->Data()[index], nullptr});
    count_ = int(kept_.size());
}

void THistogram::RemapPixels(bool transparencyUsed, int newTransparentIndex)
{
    std::array<uint8_t, 256> table{};
    // Pixels hold only the kept indices (and a frame's transparent one): when each keeps its
    // number, as text in the sign's pair does, the frames are left alone and stay shared with
    // any copy.
    bool keepsNumbers = true;
    for (const HistogramEntry& e : kept_) {
        table[size_t(e.SourceIndex)] = uint8_t(e.NewIndex);
        keepsNumbers = keepsNumbers && e.SourceIndex == e.NewIndex;
    }
    for (TGIFSubImage* frame : frames_) {
        const bool transparent = transparencyUsed && TransparentFrame(*frame);
        const int transparentIndex = transparent ? frame->ControlExtension()->TransparentColorIndex() : 0;
        if (!keepsNumbers || (transparent && transparentIndex != newTransparentIndex)) {
            // Frames on the global map share this histogram, and an index such as 5 may be
            // transparent in one and a plain colour in another. Each frame therefore redirects its
            // transparent index in a copy of the table.
            std::array<uint8_t, 256> frameTable = table;
            if (transparent)
                frameTable[size_t(transparentIndex)] = uint8_t(newTransparentIndex);
            RemapIndices(frame->Data(), frame->DataSize(), frameTable);
        }
        if (transparent)
            frame->ControlExtension()->SetTransparentColorIndex(newTransparentIndex);
    }
}

// ---- TColorMapOptimizer

TColorMapOptimizer::TColorMapOptimizer(TGIFImage& image) : image_(&image) {}

TColorMapOptimizer::~TColorMapOptimizer() = default;

// When UnifySharedPair returns true, all six histogram steps are skipped; the frames drop their
// bitmaps and palettes on either route.
void TColorMapOptimizer::Optimize()
{
    if (!UnifySharedPair()) {
        CollectHistograms();
        DropUnused();
        MergeDuplicates();
        AssignIndices();
        InstallColorMap();
        RemapPixels();
    }
    for (int i = 0; i < image_->FrameCount(); ++i) {
        image_->FrameAt(i).DropBitmap();
        image_->FrameAt(i).DropPalette();
    }
}

void TColorMapOptimizer::CollectHistograms()
{
    transparencyUsed_ = false;
    const TGIFColorMap& global = image_->GlobalColorMap();
    if (global.Count() > 0) {
        auto histogram = std::make_unique<THistogram>(global);
        bool counted = false;
        for (int i = 0; i < image_->FrameCount(); ++i) {
            TGIFSubImage& frame = image_->FrameAt(i);
            if (!frame.Empty() && frame.ColorMap().Count() == 0) {
                transparencyUsed_ |= histogram->CountFrame(frame, frequent_);
                counted = true;
            }
        }
        // Without a frame that uses the global map, its colours have no part in the new one.
        if (counted)
            histograms_.push_back(std::move(histogram));
    }
    // A frame with a map of its own gets a histogram of its own.
    std::vector<TGIFSubImage*> local;
    int64_t pixels = 0;
    bool allCounted = true;
    for (int i = 0; i < image_->FrameCount(); ++i) {
        TGIFSubImage& frame = image_->FrameAt(i);
        if (frame.Empty() || frame.ColorMap().Count() == 0)
            continue;
        local.push_back(&frame);
        pixels += int64_t(frame.DataSize());
        allCounted = allCounted && !frame.LoadedIndexCounts().empty() && !TransparentFrame(frame);
    }
    const size_t first = histograms_.size();
    // The slots exist before the split, so each half writes only its own elements and the vector
    // does not move under them. They also keep the histograms in frame order whichever half ends
    // first.
    histograms_.resize(first + local.size());
    // Frames counted as they were loaded are only added up: nothing looks at their pixels or
    // warns, so a large picture's are taken on two threads.
    parallel_ = allCounted && pixels >= TwoThreadsFromPixels;
    // One flag per half, so that two threads never write the same bool; only the first half begins
    // at 0.
    bool used[2] = {false, false};
    SplitInTwo(local.size(), parallel_, [&](size_t begin, size_t end) {
        FrequentIndices frequent = frequent_;
        bool& anyUsed = used[begin == 0 ? 0 : 1];
        for (size_t k = begin; k < end; ++k) {
            auto histogram = std::make_unique<THistogram>(local[k]->ColorMap());
            anyUsed |= histogram->CountFrame(*local[k], frequent);
            histograms_[first + k] = std::move(histogram);
        }
    });
    transparencyUsed_ |= used[0] || used[1];
}

void TColorMapOptimizer::DropUnused()
{
    SplitInTwo(histograms_.size(), parallel_, [this](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            histograms_[k]->DropUnused();
    });
    size_t kept = 0;
    for (const auto& histogram : histograms_)
        kept += size_t(histogram->Count());
    list_.clear();
    list_.reserve(kept);
    for (auto& histogram : histograms_)
        for (HistogramEntry& entry : histogram->Entries()) {
            if (entry.Count < 1)
                throw GIFException("Unused entry exported from THistogram");
            list_.push_back(&entry);
        }
}

void TColorMapOptimizer::MergeDuplicates()
{
    // Equal keys lie side by side after the sort, so one pass finds them. The first of a run takes
    // the sum and the others drop to 0: counts 10, 4 and 3 become 17, 0 and 0.
    ListSort(list_, [](const HistogramEntry* a, const HistogramEntry* b) { return a->Key() > b->Key(); });
    if (list_.empty())
        return;
    HistogramEntry* representative = list_.front();
    for (size_t i = 1; i < list_.size(); ++i) {
        HistogramEntry* entry = list_[i];
        if (entry->Count < 1)
            throw GIFException("Unused entry exported from THistogram");
        if (entry->Key() == representative->Key()) {
            representative->Count += entry->Count;
            entry->Count = 0;
            entry->Representative = representative;
        } else {
            representative = entry;
        }
    }
}

void TColorMapOptimizer::AssignIndices()
{
    ListSort(list_, [](const HistogramEntry* a, const HistogramEntry* b) { return a->Count > b->Count; });
    // One index is held back for transparency. With 300 different colours the 255 most frequent
    // get 0..254, and the transparent entry gets 255, still within a byte.
    const int limit = transparencyUsed_ ? 255 : 256;
    finalCount_ = 0;
    while (finalCount_ < limit && size_t(finalCount_) < list_.size() && list_[size_t(finalCount_)]->Count > 0)
        ++finalCount_;
    for (int p = 0; p < finalCount_; ++p) {
        list_[size_t(p)]->NewIndex = p;
        newColors_[size_t(p)] = list_[size_t(p)]->Color;
    }
    for (size_t p = size_t(finalCount_); p < list_.size(); ++p) {
        HistogramEntry* entry = list_[p];
        if (entry->Count == -1)
            throw GIFException("Internal error: Unused entry exported");
        if (entry->Count > 0) {
            // A used colour beyond the limit takes the kept colour nearest to it.
            int best = 765;
            entry->NewIndex = 0;
            for (int k = 0; k < finalCount_; ++k) {
                const surface::Color a = entry->Color, b = newColors_[size_t(k)];
                const int distance = std::abs((a.r - b.r) + (a.g - b.g) + (a.b - b.b));
                if (distance < best) {
                    best = distance;
                    entry->NewIndex = k;
                }
            }
        } else {
            // Merged entries have a count of 0 and so sort last: their representative already has
            // its number, whether it was kept or mapped to a kept colour.
            if (entry->Representative == nullptr || entry->Representative->NewIndex == Unassigned)
                throw GIFException("Internal error: Mapping to unmapped color");
            entry->NewIndex = entry->Representative->NewIndex;
        }
    }
    if (transparencyUsed_) {
        newTransparentIndex_ = finalCount_;
        newColors_[size_t(finalCount_)] = surface::Black;
        ++finalCount_;
    }
}

// With their own maps cleared, the frames fall back on the global one. Its old colours can be
// overwritten because newColors_ already holds the ones chosen.
void TColorMapOptimizer::InstallColorMap()
{
    for (int i = 0; i < image_->FrameCount(); ++i)
        image_->FrameAt(i).ColorMap().Clear();
    TGIFColorMap& global = image_->GlobalColorMap();
    global.ImportTriples(newColors_.data(), finalCount_);
    // The colours stand in order of decreasing count, which is what the GIF sort flag announces; a
    // transparent entry comes last.
    global.SetSorted(true);
}

// The new transparent index has a meaning only when transparencyUsed_ is set, and the histograms
// apply it only then.
void TColorMapOptimizer::RemapPixels()
{
    for (auto& histogram : histograms_)
        histogram->RemapPixels(transparencyUsed_, newTransparentIndex_);
}

} // namespace gif
