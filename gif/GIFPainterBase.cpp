#include "gif/GIFPainterBase.h"

TGIFPainterBase::~TGIFPainterBase() = default;
