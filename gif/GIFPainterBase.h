#pragma once

namespace gif {

class TGIFImage;

// What an image needs from a player that paints it: the image lists its players under its
// painter lock, asks them to stop and, when it goes first, makes them forget it.
class PainterBase {
public:
    virtual ~PainterBase();
    // Asks the player to end as soon as it can; never waits.
    virtual void RequestStop() = 0;
    // True for a player that runs on a thread of its own.
    virtual bool IsBackground() const = 0;
    // The image is being destroyed: the player must not touch it any more.
    virtual void ForgetImage() = 0;
};

} // namespace gif
