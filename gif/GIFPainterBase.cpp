#include "gif/GIFPainterBase.h"

namespace gif {

PainterBase::~PainterBase() = default;

} // namespace gif
