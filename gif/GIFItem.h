#pragma once
#include <QString>

namespace gif {

class TGIFImage;

// Base of every block of an image (header, frame, extension): it knows the image it belongs to,
// which receives its warnings.
class TGIFItem {
public:
    explicit TGIFItem(TGIFImage& image) : image_(&image) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGIFImage& Image() const { return *image_; }
    // 1: GIF87a is enough; 2: the block needs GIF89a.
    virtual int RequiredVersion() const { return 1; }
    // Hands the text to the image's warning listener; dropped when none is set.
    void ReportWarning(const QString& text) const;

private:
    TGIFImage* image_;  // not owned
};

} // namespace gif
