// SPDX-License-Identifier: MIT
#include "app/qt/application_icon.h"

#include <QResource>
#include <QtEndian>
#include <cstddef>

namespace krt40 {

QImage ApplicationIconImage() {
    // One image in the file: a bitmap header, 16 colours (blue, green, red, unused), the
    // colour indices four bits a pixel, then the mask one bit a pixel (set where transparent);
    // rows bottom first. app/qt/resource_layout_check.cmake checks that layout.
    constexpr std::ptrdiff_t Size = 32;
    constexpr std::ptrdiff_t IndexRowBytes = Size / 2;
    constexpr std::ptrdiff_t MaskRowBytes = Size / 8;
    constexpr std::ptrdiff_t ColourBytes = 4;
    const QResource resource(QStringLiteral(":/krt40/krt40-ip.ico"));
    const uchar* bitmap = resource.data() + qFromLittleEndian<quint32>(resource.data() + 18);
    const uchar* colours = bitmap + qFromLittleEndian<quint32>(bitmap);
    const uchar* indices = colours + 16 * ColourBytes;
    const uchar* mask = indices + Size * IndexRowBytes;
    QImage image(Size, Size, QImage::Format_ARGB32);
    for (int y = 0; y < Size; ++y) {
        const std::ptrdiff_t row = Size - 1 - y;
        for (int x = 0; x < Size; ++x) {
            const uchar pair = indices[row * IndexRowBytes + x / 2];
            const uchar* colour = colours + (x % 2 == 0 ? pair >> 4 : pair & 0x0F) * ColourBytes;
            const bool transparent = (mask[row * MaskRowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
            image.setPixel(x, y, transparent ? 0 : qRgb(colour[2], colour[1], colour[0]));
        }
    }
    return image;
}

}  // namespace krt40
