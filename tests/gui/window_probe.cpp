// SPDX-License-Identifier: MIT
// What another program's window shows, for the start-up tests: window_probe WINDOW_ID [BANNER]
// prints the window's size and digests of its pixels and of its banner (the top-left 578 x 238)
// once it shows the picture BANNER, when given, and its painting has settled; window_probe
// --image FILE prints the digest of a picture, as the banner's is computed.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

QByteArray Digest(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < pixels.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)),
                                    pixels.width() * 4));
    }
    return hash.result().toHex();
}

QImage BannerOf(const QImage& window) {
    return window.copy(0, 0, 578, 238);
}

// The window's pixels once three grabs in a row show the banner (when its digest is given) and
// are alike, or as they are after half a minute, a bound on a hang only: a window that is shown
// may not be painted yet on a loaded machine.
QImage SettledGrab(WId window, const QByteArray& banner) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QElapsedTimer clock;
    clock.start();
    QImage last;
    int alike = 0;
    while (alike < 3 && clock.elapsed() < 30000) {
        if (!last.isNull()) {
            QThread::msleep(50);
        }
        QImage next = screen->grabWindow(window).toImage();
        const bool shown = banner.isEmpty() || Digest(BannerOf(next)) == banner;
        alike = !shown ? 0 : next == last ? alike + 1 : 1;
        last = std::move(next);
    }
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--image")) {
        std::printf("banner %s\n", Digest(QImage(arguments[2])).constData());
        return 0;
    }
    bool valid = false;
    const WId window = arguments.value(1).toULongLong(&valid);
    if (arguments.size() < 2 || arguments.size() > 3 || !valid) {
        std::fprintf(stderr, "usage: window_probe WINDOW_ID [BANNER] | --image FILE\n");
        return 2;
    }
    const QByteArray banner = arguments.size() == 3 ? Digest(QImage(arguments[2])) : QByteArray();
    const QImage pixels = SettledGrab(window, banner);
    std::printf("client %dx%d\n", pixels.width(), pixels.height());
    std::printf("banner %s\n", Digest(BannerOf(pixels)).constData());
    std::printf("pixels %s\n", Digest(pixels).constData());
    return 0;
}
