#pragma once
#include "gif/InlineVector.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace gif {

class TGIFImage;

// Owning, ordered list of blocks of one image. An item leaves the list before it is destroyed,
// so a destructor that looks at its owner's list never sees itself there.
template <class T>
class TGIFList {
public:
    using Items = InlineVector<std::unique_ptr<T>, 2>;

    explicit TGIFList(TGIFImage& image) : image_(&image) {}
    ~TGIFList() { Clear(); }
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFImage& Image() const { return *image_; }
    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // index 0 .. Count() - 1; anything else is the caller's fault.
    T& operator[](int index) { return *items_[size_t(index)]; }
    const T& operator[](int index) const { return *items_[size_t(index)]; }

    // Appends and returns the new index.
    int Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return int(items_.size()) - 1;
    }
    void Reserve(size_t count) { items_.reserve(count); }
    // Position of item, or -1.
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }
    // Takes the item out without destroying it.
    std::unique_ptr<T> Extract(int index)
    {
        auto item = std::move(items_[size_t(index)]);
        items_.erase(size_t(index));
        return item;
    }
    void Delete(int index) { Extract(index).reset(); }
    // Destroys the items from the last to the first.
    void Clear()
    {
        while (!items_.empty()) {
            auto item = std::move(items_.back());
            items_.pop_back();
            item.reset();
        }
    }

    typename Items::const_iterator begin() const { return items_.begin(); }
    typename Items::const_iterator end() const { return items_.end(); }

private:
    TGIFImage* image_;  // not owned
    Items items_;
};

class TGIFSubImage;
class TGIFExtension;

// The frames of an image, in display order.
class TGIFImageList : public TGIFList<TGIFSubImage> {
public:
    using TGIFList::TGIFList;
};

// The extension blocks of a frame, in the order they are written.
class TGIFExtensionList : public TGIFList<TGIFExtension> {
public:
    using TGIFList::TGIFList;
};

} // namespace gif
