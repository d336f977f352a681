/*
 * Encodes a pair of frames in one pass, or a single frame, into memory streams that are rewound
 * for each call.
 */
#include "gif/LZWBatch.h"

int TLZWBatchEncoder::Encode(const TLZWFrame* frames, int count)
{
    for (size_t k = 0; k < Out.size(); ++k) {
        Out[k].Seek(0);
        Errors[k] = nullptr;
    }
    if (count > 1 && TLZWEncoder::CanPair(frames[0], frames[1])) {
        TLZWEncoder a(Tables[0]), b(Tables[1]);
        TLZWEncoder::CompressPair(a, Out[0], frames[0], b, Out[1], frames[1]);
        return 2;
    }
    const TLZWFrame& f = frames[0];
    try {
        TLZWEncoder encoder(Tables[0]);
        encoder.Compress(Out[0], f.BitsPerPixel, f.Width, f.Height, f.Interlaced, f.Pixels, f.ColorLimit);
    } catch (...) {
        // The exception is held back, so the call still returns 1 and the bytes written before the
        // failure stay readable.
        Errors[0] = std::current_exception();
    }
    return 1;
}

void TLZWBatchEncoder::ThrowError(int k) const
{
    if (Errors[size_t(k)])
        std::rethrow_exception(Errors[size_t(k)]);
}
