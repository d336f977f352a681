#pragma once
#include "gif/LZWDictionary.h"
#include "gif/LZWEncoder.h"
#include "gif/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>

// Image data for the frames of a file, one or two at a time, each byte for byte what
// TLZWEncoder::Compress writes for it on its own. Two frames that CanPair accepts share one
// pass (see TLZWEncoder::CompressPair); the tables live as long as the batch, so a save sizes
// them once.
class TLZWBatchEncoder {
public:
    // Encodes frames[0], and frames[1] with it when count > 1 and the two can be paired.
    // Returns how many frames were encoded: 1 or 2. An error of a frame is kept with its data.
    int Encode(const TLZWFrame* frames, int count);

    // The image data of the k-th frame of the last Encode (k < its result): complete, or as far
    // as its error let it come.
    const uint8_t* Data(int k) const { return Out[size_t(k)].Bytes().data(); }
    size_t Size(int k) const { return Out[size_t(k)].Position(); }
    // Raises the error that cut the k-th frame short, if there was one.
    void ThrowError(int k) const;

private:
    std::array<TLZWDictionary, 2> Tables;
    std::array<TMemoryStream, 2> Out;  // reused: the bytes of the last Encode end at Position()
    std::array<std::exception_ptr, 2> Errors;
};
