/*
 * Replaces all the colour tables of a GIF image by one global table of at most 256 entries and
 * rewrites the pixels to match. Each table in use gets a THistogram that counts its pixels and
 * keeps the used colours. TColorMapOptimizer gathers pointers to those entries in one list, joins
 * equal ones, numbers them by decreasing count and hands the numbers back through the same
 * entries, from which each histogram remaps its frames. The steps depend on each other's results
 * and run in the order Optimize gives.
 */
#include "gif/ColorMapOptimizer.h"

#include "gif/GIFImage.h"
#include "gif/ListSort.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace {

constexpr int32_t MaxCount = std::numeric_limits<int32_t>::max();
// One past 255, the largest index a pixel byte can hold, so it cannot be mistaken for a real
// index.
constexpr int Unassigned = 256;

bool TransparentFrame(const TGIFSubImage& frame)
{
    // The flag alone is not enough: the callers read the transparent index from the control
    // extension.
    return frame.Transparent() && frame.ControlExtension() != nullptr;
}

} // namespace

// ---- THistogram

THistogram::THistogram(const TGIFColorMap& map) : map_(&map), count_(map.Count()) {}

// Counts the frame's pixels and remembers the frame for RemapPixels. It also changes the frame:
// pixels outside the table become 0, and transparency no pixel uses is switched off. Returns
// whether a pixel has the transparent index.
bool THistogram::CountFrame(TGIFSubImage& frame)
{
    frames_.push_back(&frame);
    const bool transparentFrame = TransparentFrame(frame);
    const uint8_t transparentIndex = transparentFrame ? frame.ControlExtension()->TransparentColorIndex() : 0;
    bool transparencyUsed;
    // counted_ bounds every single entry. With frames of 1,000,000 pixels on one table, 2147
    // frames come to 2,147,000,000 and stay below the limit of 2,147,483,647; the next one would
    // pass it and is counted slowly.
    if (counted_ + int64_t(frame.DataSize()) >= MaxCount) {
        transparencyUsed = CountSlowly(frame, transparentFrame, transparentIndex);
    } else {
        // No entry can reach the limit here. Four partial tables keep the increments of a run of
        // equal pixels from waiting on each other.
        std::array<std::array<uint32_t, 256>, 4> part{};
        const uint8_t* p = frame.Data();
        const size_t n = frame.DataSize();
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++part[0][p[i]];
            ++part[1][p[i + 1]];
            ++part[2][p[i + 2]];
            ++part[3][p[i + 3]];
        }
        for (; i < n; ++i)
            ++part[0][p[i]];
        uint32_t outside = 0;  // pixels not below the entry count
        transparencyUsed = false;
        for (int v = 0; v < 256; ++v) {
            const uint32_t c = part[0][size_t(v)] + part[1][size_t(v)] + part[2][size_t(v)] + part[3][size_t(v)];
            // Tested before the range, because a transparent index may lie beyond the table. With
            // 16 entries and transparent index 20, a pixel of 20 marks transparency, while a pixel
            // of 30 counts as outside and becomes 0.
            if (transparentFrame && v == transparentIndex)
                transparencyUsed = c > 0;
            else if (v >= count_)
                outside += c;
            else
                counts_[size_t(v)] += int32_t(c);
        }
        counted_ += int64_t(n);
        // The pixels are gone through a second time only when the totals show that some need
        // changing.
        if (outside > 0) {
            uint8_t* pixels = frame.Data();
            for (size_t k = 0; k < n; ++k)
                if (pixels[k] >= count_ && !(transparentFrame && pixels[k] == transparentIndex)) {
                    pixels[k] = 0;
                    frame.ReportWarning(QStringLiteral("Color not in color table"));
                }
            counts_[0] += int32_t(outside);
        }
    }
    if (transparentFrame && !transparencyUsed) {
        frame.ControlExtension()->SetTransparentColorIndex(0);
        frame.ControlExtension()->SetTransparentFlag(false);
    }
    return transparencyUsed;
}

// Follows the rules of the fast path one pixel at a time, for when an entry might reach MaxCount;
// the test before the increment keeps the signed count from overflowing.
bool THistogram::CountSlowly(TGIFSubImage& frame, bool transparentFrame, uint8_t transparentIndex)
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
        int32_t& entry = counts_[pixels[k]];
        if (entry == MaxCount)
            break;
        ++entry;
        ++counted_;
    }
    return transparencyUsed;
}

// Turns the counts into kept_, the used colours by decreasing count. Afterwards count_ is the
// number kept and no longer the size of the table, so all frames have to be counted before this.
void THistogram::DropUnused()
{
    // The working list sorted by count; the colours no pixel uses come last and leave it.
    // When every used colour has a count of its own, that order is simply the used colours by
    // decreasing count. Equal counts keep the order the list sort gives them.
    std::vector<int> order;
    order.reserve(size_t(count_));
    for (int i = 0; i < count_; ++i)
        if (counts_[size_t(i)] > 0)
            order.push_back(i);
    const auto byCount = [this](int a, int b) { return counts_[size_t(a)] > counts_[size_t(b)]; };
    std::sort(order.begin(), order.end(), byCount);
    const bool tie = std::adjacent_find(order.begin(), order.end(), [this](int a, int b) {
                         return counts_[size_t(a)] == counts_[size_t(b)];
                     }) != order.end();
    // std::sort promises no order among equal counts, so the list is rebuilt from all entries and
    // given to ListSort. Counts 4, 0, 4, 9 put entry 3 first, then 0 and 2 in the order ListSort
    // decides; entry 1 comes last and is cut.
    if (tie) {
        order.resize(size_t(count_));
        for (int i = 0; i < count_; ++i)
            order[size_t(i)] = i;
        ListSort(order, byCount);
        order.erase(std::find_if(order.begin(), order.end(), [this](int i) { return counts_[size_t(i)] == 0; }),
                    order.end());
    }

    kept_.clear();
    kept_.reserve(order.size());
    // The colour is copied here, while the table still holds it; InstallColorMap clears the
    // frames' tables and overwrites the global one.
    for (const int i : order)
        kept_.push_back({counts_[size_t(i)], i, Unassigned, map_->Data()[i], nullptr});
    count_ = int(kept_.size());
}

// Needs every kept entry to have its NewIndex. If source index 7 became 0, 2 became 1, and
// transparent index 9 becomes 2, the pixels 7 2 9 turn into 0 1 2.
void THistogram::RemapPixels(bool transparencyUsed, int newTransparentIndex)
{
    std::array<uint8_t, 256> table{};
    for (const THistogramEntry& e : kept_)
        table[size_t(e.SourceIndex)] = uint8_t(e.NewIndex);
    for (TGIFSubImage* frame : frames_) {
        // Each frame has its own copy, because frames sharing a table may differ in their
        // transparent index: what is transparent in one can be an ordinary colour in another.
        std::array<uint8_t, 256> frameTable = table;
        const bool transparent = transparencyUsed && TransparentFrame(*frame);
        if (transparent)
            frameTable[frame->ControlExtension()->TransparentColorIndex()] = uint8_t(newTransparentIndex);
        uint8_t* p = frame->Data();
        const size_t n = frame->DataSize();
        for (size_t k = 0; k < n; ++k)
            p[k] = frameTable[p[k]];
        // Set after the lookup above, which needs the old index.
        if (transparent)
            frame->ControlExtension()->SetTransparentColorIndex(newTransparentIndex);
    }
}

// ---- TColorMapOptimizer

TColorMapOptimizer::TColorMapOptimizer(TGIFImage& image) : image_(&image) {}

TColorMapOptimizer::~TColorMapOptimizer() = default;

// CollectHistograms adds to histograms_ and nothing here empties it, so one optimizer serves one
// run. The frames' bitmaps and palettes are dropped at the end because the indices and colours
// behind them have changed.
void TColorMapOptimizer::Optimize()
{
    image_->StopPainters();
    std::lock_guard lock(image_->PainterLock());
    CollectHistograms();
    DropUnused();
    MergeDuplicates();
    AssignIndices();
    InstallColorMap();
    RemapPixels();
    for (int i = 0; i < image_->FrameCount(); ++i) {
        image_->FrameAt(i).DropBitmap();
        image_->FrameAt(i).DropPalette();
    }
}

// Frames without a table of their own share one histogram over the global table; every other frame
// gets its own, even if its table equals another's, and MergeDuplicates joins the colours later.
// Empty frames have no pixels and are skipped.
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
                // The |= operator does not short-circuit, so frames are still counted after
                // transparency has been found.
                transparencyUsed_ |= histogram->CountFrame(frame);
                counted = true;
            }
        }
        if (counted)
            histograms_.push_back(std::move(histogram));
    }
    for (int i = 0; i < image_->FrameCount(); ++i) {
        TGIFSubImage& frame = image_->FrameAt(i);
        if (frame.Empty() || frame.ColorMap().Count() == 0)
            continue;
        histograms_.push_back(std::make_unique<THistogram>(frame.ColorMap()));
        transparencyUsed_ |= histograms_.back()->CountFrame(frame);
    }
}

void TColorMapOptimizer::DropUnused()
{
    size_t kept = 0;
    for (auto& histogram : histograms_) {
        histogram->DropUnused();
        kept += size_t(histogram->Count());
    }
    list_.clear();
    list_.reserve(kept);
    // list_ points into the histograms' entries, so those must not move or grow until the pixels
    // are remapped.
    for (auto& histogram : histograms_)
        for (THistogramEntry& entry : histogram->Entries()) {
            if (entry.Count < 1)
                throw GIFException("Unused entry exported from THistogram");
            list_.push_back(&entry);
        }
}

void TColorMapOptimizer::MergeDuplicates()
{
    // Sorting by key brings equal entries side by side, so comparing each with the current
    // representative finds all duplicates in one pass.
    ListSort(list_, [](const THistogramEntry* a, const THistogramEntry* b) { return a->Key() > b->Key(); });
    if (list_.empty())
        return;
    THistogramEntry* representative = list_.front();
    for (size_t i = 1; i < list_.size(); ++i) {
        THistogramEntry* entry = list_[i];
        if (entry->Count < 1)
            throw GIFException("Unused entry exported from THistogram");
        if (entry->Key() == representative->Key()) {
            // The total moves to the first entry of the run: counts 5, 3 and 2 become 10, 0 and 0.
            // A zero from here on means a duplicate that follows its representative.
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
    // Duplicates, with count 0, sink to the end, so each representative has its index before a
    // duplicate asks for it.
    ListSort(list_, [](const THistogramEntry* a, const THistogramEntry* b) { return a->Count > b->Count; });
    // Transparency needs one of the 256 places. With 300 different colours and transparency, 255
    // keep their own place, 45 share one, and the transparent index is 255.
    const int limit = transparencyUsed_ ? 255 : 256;
    finalCount_ = 0;
    while (finalCount_ < limit && size_t(finalCount_) < list_.size() && list_[size_t(finalCount_)]->Count > 0)
        ++finalCount_;
    for (int p = 0; p < finalCount_; ++p) {
        list_[size_t(p)]->NewIndex = p;
        newColors_[size_t(p)] = list_[size_t(p)]->Color;
    }
    for (size_t p = size_t(finalCount_); p < list_.size(); ++p) {
        THistogramEntry* entry = list_[p];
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
            if (entry->Representative == nullptr || entry->Representative->NewIndex == Unassigned)
                throw GIFException("Internal error: Mapping to unmapped color");
            entry->NewIndex = entry->Representative->NewIndex;
        }
    }
    if (transparencyUsed_) {
        newTransparentIndex_ = finalCount_;
        // The colour is only a filler, as transparent pixels are not drawn.
        newColors_[size_t(finalCount_)] = surface::Black;
        ++finalCount_;
    }
}

void TColorMapOptimizer::InstallColorMap()
{
    // A frame with an empty table uses the global one, the same test by which CollectHistograms
    // sorts the frames.
    for (int i = 0; i < image_->FrameCount(); ++i)
        image_->FrameAt(i).ColorMap().Clear();
    TGIFColorMap& global = image_->GlobalColorMap();
    global.ImportTriples(newColors_.data(), finalCount_);
    // In GIF the sort flag means that the most important colours come first, which holds because
    // the indices were given by decreasing count.
    global.SetSorted(true);
}

void TColorMapOptimizer::RemapPixels()
{
    for (auto& histogram : histograms_)
        histogram->RemapPixels(transparencyUsed_, newTransparentIndex_);
}
