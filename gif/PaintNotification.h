#pragma once
// What a player tells the paint notifications of the image it plays, and at which priority its
// thread runs. The player itself lives above this library.
#include "surface/Bitmap.h"

#include <functional>

namespace gif {

// The frame being played (-1 before a run and after it; during OnFramePaint the frame about to
// be drawn) and the picture the player draws into.
struct PaintEvent {
    int frame;
    const surface::Bitmap& picture;
};

using PaintNotification = std::function<void(const PaintEvent& event)>;

enum class ThreadPriority { Idle, Lowest, Low, Normal, High, Highest, TimeCritical };

} // namespace gif
