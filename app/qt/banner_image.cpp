#include "app/qt/banner_image.h"

namespace krt40 {

QPixmap BannerPixmap() {
    return QPixmap(QStringLiteral(":/krt40/banner.bmp"));
}

}  // namespace krt40
