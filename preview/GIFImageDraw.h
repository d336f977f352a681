#pragma once
#include "gif/GIFImage.h"
#include "preview/PlayerClock.h"

#include <QPainter>
#include <QRect>

#include <memory>

// Shows the image in `rect` of the painter's device, each image pixel a sharp block (nearest
// neighbour). A still image (one frame, or PaintFlags without Animate) is drawn at once. An
// animated one starts a player at its first draw, which plays into the image's cached picture,
// and every later draw only shows that picture; the image's OnChange tells when to draw again.
// A draw of an image that is already drawing, or has no frames, draws nothing.
// Called on the user-interface thread; `clock` times the player.
void Draw(TGIFImage& image, QPainter& painter, const QRect& rect,
          std::shared_ptr<TPlayerClock> clock = SystemPlayerClock());
