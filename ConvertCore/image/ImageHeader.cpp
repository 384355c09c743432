#include "image/ImageHeader.h"

#include <QtEndian>

#include <cstring>

namespace plumo::ImageHeader {

namespace {

using Byte = unsigned char;

Byte at(QByteArrayView data, qsizetype i) { return static_cast<Byte>(data[i]); }

bool standalone(Byte marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);  // TEM, RST0..7
}

// From just after a scan header to the next marker (its 0xFF); n when the data runs out first.
qsizetype skipEntropyData(QByteArrayView data, qsizetype pos) {
    const qsizetype n = data.size();
    while (pos + 1 < n) {
        // Most of a photo is entropy data: memchr runs through it many bytes at a time.
        const void* mark = std::memchr(data.data() + pos, 0xFF, static_cast<size_t>(n - pos));
        if (!mark) return n;
        pos = static_cast<const char*>(mark) - data.data();
        if (pos + 1 >= n) return n;
        const Byte next = at(data, pos + 1);
        if (next == 0xFF) {
            ++pos;  // fill byte before a marker
        } else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            pos += 2;  // a stuffed 0xFF, or a restart marker inside the scan
        } else {
            return pos;
        }
    }
    return n;
}

}  // namespace

bool jpegComplete(QByteArrayView data) {
    const qsizetype n = data.size();
    if (n < 4 || at(data, 0) != 0xFF || at(data, 1) != 0xD8) return false;
    qsizetype pos = 2;
    for (;;) {
        if (pos >= n || at(data, pos) != 0xFF) return false;
        while (pos < n && at(data, pos) == 0xFF) ++pos;
        if (pos >= n) return false;
        const Byte marker = at(data, pos++);
        if (marker == 0xD9) return true;
        if (standalone(marker)) continue;
        if (pos + 2 > n) return false;
        const qsizetype length = (qsizetype(at(data, pos)) << 8) | at(data, pos + 1);
        if (length < 2 || pos + length > n) return false;
        pos += length;
        if (marker == 0xDA) {
            pos = skipEntropyData(data, pos);
            if (pos >= n) return false;
        }
    }
}

bool looksLikeWebP(QByteArrayView head, qint64 fileSize) {
    if (head.size() < 16 || head.first(4) != "RIFF" || head.sliced(8, 4) != "WEBP") return false;
    const QByteArrayView chunk = head.sliced(12, 4);
    if (chunk != "VP8 " && chunk != "VP8L" && chunk != "VP8X") return false;
    const quint32 riffSize = qFromLittleEndian<quint32>(head.data() + 4);
    return qint64(riffSize) + 8 == fileSize;
}

double decodedPixels(qint64 width, qint64 height, int shrink) {
    const qint64 s = shrink > 1 ? shrink : 1;
    // The DCT reduction rounds each side up.
    return static_cast<double>((width + s - 1) / s) * static_cast<double>((height + s - 1) / s);
}

}  // namespace plumo::ImageHeader
