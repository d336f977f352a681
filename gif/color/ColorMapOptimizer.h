#pragma once
#include "gif/color/IndexCounting.h"
#include "surface/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gif {

class TGIFColorMap;
class TGIFImage;
class TGIFSubImage;

// One colour of a histogram.
struct HistogramEntry {
    int32_t Count = 0;        // pixels; after merging 0 marks a duplicate, -1 a colour no pixel uses
    int SourceIndex = 0;      // index in its map: the pixel value in its frames
    int NewIndex = 256;       // index in the new global map; 256 = not assigned yet
    surface::Color Color;
    HistogramEntry* Representative = nullptr;  // a duplicate's surviving entry; not owned

    // Sort key: red + 256 green + 65536 blue, below 2^24.
    uint32_t Key() const { return Color.r | uint32_t(Color.g) << 8 | uint32_t(Color.b) << 16; }
};

// Pixel counts of the colours of one colour map over the frames that use it.
class THistogram {
public:
    explicit THistogram(const TGIFColorMap& map);

    const TGIFColorMap& ColorMap() const { return *map_; }
    // Number of entries: the map's count, after DropUnused the number of colours in use.
    int Count() const { return count_; }
    // Counts the frame's pixels; true if a pixel had the frame's transparent colour index.
    // frequent: the index values of the frame counted before, updated to this frame's.
    bool CountFrame(TGIFSubImage& frame, FrequentIndices& frequent);
    bool CountFrame(TGIFSubImage& frame);
    // Keeps the used colours, the most used first.
    void DropUnused();
    // The kept entries in working-list order (valid after DropUnused).
    std::vector<HistogramEntry>& Entries() { return kept_; }
    const std::vector<TGIFSubImage*>& Frames() const { return frames_; }
    // Rewrites the counted frames' pixels to the entries' new indices.
    void RemapPixels(bool transparencyUsed, int newTransparentIndex);

private:
    using Counts = std::array<int32_t, 256>;  // pixels by source index
    Counts AllCounts() const;
    void KeepCounts(const Counts& counts);
    void AddCounts(std::span<const uint32_t> frameCounts);  // by source index, at most Count() of them
    bool CountSlowly(TGIFSubImage& frame, bool transparentFrame, uint8_t transparentIndex, Counts& counts);

    const TGIFColorMap* map_;  // not owned
    int count_;
    // The counts that are not 0, by source index: a histogram lives for the whole run, and a
    // frame uses only a few of its 256 colours.
    std::vector<std::pair<uint8_t, int32_t>> used_;
    int64_t counted_ = 0;  // pixels counted so far, all entries together
    std::vector<HistogramEntry> kept_;
    std::vector<TGIFSubImage*> frames_;  // not owned
};

// Replaces the frames' colour maps by one global map of the colours in use, the most used first,
// and rewrites the pixels to match.
class TColorMapOptimizer {
public:
    explicit TColorMapOptimizer(TGIFImage& image);
    ~TColorMapOptimizer();

    // The image's players must have stopped: TGIFImage::UnifyColorMaps stops them first.
    void Optimize();

    // The steps of Optimize, in order.
    void CollectHistograms();
    void DropUnused();
    void MergeDuplicates();
    void AssignIndices();
    void InstallColorMap();
    void RemapPixels();

    const std::vector<std::unique_ptr<THistogram>>& Histograms() const { return histograms_; }
    int FinalCount() const { return finalCount_; }
    bool TransparencyUsed() const { return transparencyUsed_; }
    int NewTransparentIndex() const { return newTransparentIndex_; }

private:
    // Frames that all carry one two-colour map and counted their pixels as they were loaded, as
    // a sign's text frames do, need no histograms: the two totals decide the order. False, with
    // nothing changed, for any other picture and when the totals tie (the list sort decides ties).
    bool UnifySharedPair();

    TGIFImage* image_;  // not owned
    std::vector<std::unique_ptr<THistogram>> histograms_;
    std::vector<HistogramEntry*> list_;  // kept entries of all histograms; not owned
    std::array<surface::Color, 256> newColors_{};
    int finalCount_ = 0;
    bool transparencyUsed_ = false;
    int newTransparentIndex_ = 0;
    FrequentIndices frequent_;  // carried from frame to frame while counting
    bool parallel_ = false;     // the frames' histograms are worked on two threads
};

} // namespace gif
