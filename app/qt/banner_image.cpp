// SPDX-License-Identifier: MIT
#include "app/qt/banner_image.h"

#include <QImage>
#include <QResource>
#include <QtEndian>

namespace krt40 {

QPixmap BannerPixmap() {
    // The bitmap is stored uncompressed (resource_layout_check.cmake checks that it is 24 bits
    // per pixel, blue-green-red, bottom row first, rows padded to four bytes), so its pixels are
    // used where they lie: no decoding, a copy to turn it upright, the colours swapped in place.
    // Taken as red-green-blue and swapped, because Qt turns that into screen pixels four times
    // as fast as blue-green-red.
    const QResource resource(QStringLiteral(":/krt40/banner.bmp"));
    const uchar* file = resource.data();
    const auto field = [file](int offset) { return qFromLittleEndian<qint32>(file + offset); };
    const int width = field(18);
    const int height = field(22);
    const qsizetype stride = (qsizetype{width} * 3 + 3) / 4 * 4;
    const QImage bottomUp(file + field(10), width, height, stride, QImage::Format_RGB888);
    return QPixmap::fromImage(bottomUp.mirrored().rgbSwapped());
}

}  // namespace krt40
