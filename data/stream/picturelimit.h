#pragma once

#include <QtGlobal>

namespace Data::Stream {

// Whether a picture of the size its header states may be decoded: its pixels at four bytes each
// stay within the limit that the link allows any one picture. Every reader of pictures that came
// from outside (the link, files) asks this before decoding.
bool pictureSizeWithinLimit(qint64 width, qint64 height);

} // namespace Data::Stream
