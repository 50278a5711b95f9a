/*
 * Draws the program's own pictures with QPainter (a start picture and twenty tab images) and reads
 * picture files, logging why one is missing or unreadable. TPictureDecoding starts one
 * asynchronous QImage decode per distinct path and registers itself in a mutex-guarded global;
 * TakePicture moves a pending decode out of that registry and waits for it, or reads the file
 * itself.
 */
#include "app/window/pictures.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/settings/app_log.h"

namespace {
// TabImageName only indexes this table for 0..19, and DrawTabImage returns before indexing its own
// table of the same size when that name is empty.
const char* const kTabNames[20] = {
    "device-3",   "checker",    "log",          "bin",          "checker", "about",  "device-4",
    "view-2",     "bin-2",      "bin-2",        "checker-2",    "about-2", "device", "device-2",
    "transmit-1", "transmit-2", "about-kiru-1", "about-kiru-2", "tm30-1",  "tm30-2"};

// A rainbow-coloured emission curve across the rectangle.
void drawSpectrum(QPainter& p, const QRectF& r) {
    QLinearGradient rainbow(r.topLeft(), r.topRight());
    const QColor stops[] = {QColor(120, 0, 160), QColor(0, 60, 255),  QColor(0, 200, 220),
                            QColor(0, 210, 60),  QColor(240, 230, 0), QColor(255, 120, 0),
                            QColor(220, 0, 0)};
    for (int i = 0; i < 7; ++i) rainbow.setColorAt(i / 6.0, stops[i]);
    // The curve sums two Gaussians sampled at 65 points: a narrow peak of height 1 at 22% of the
    // width and a broad one of 0.7 at 60%. At x = 0.22 the sum is about 1.02, times 0.9 about 0.92
    // of the height, so the filled area stays inside the rectangle.
    QPainterPath path(r.bottomLeft());
    const int n = 64;
    for (int i = 0; i <= n; ++i) {
        const double x = i / double(n);
        const double blue = std::exp(-std::pow((x - 0.22) / 0.06, 2));
        const double phosphor = 0.7 * std::exp(-std::pow((x - 0.6) / 0.2, 2));
        path.lineTo(r.left() + x * r.width(), r.bottom() - (blue + phosphor) * r.height() * 0.9);
    }
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    p.fillPath(path, rainbow);
}
}  // namespace

QImage DrawStartPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(18, 32, 64));
    sky.setColorAt(1, QColor(4, 8, 20));
    p.fillRect(image.rect(), sky);
    drawSpectrum(p, QRectF(width * 0.08, height * 0.35, width * 0.84, height * 0.4));
    p.setPen(Qt::white);
    QFont font = p.font();
    // The title's size follows the height: a 450-pixel-high picture gets 50-pixel text, centred in
    // the band from 8% to 28% of the height, above the spectrum at 35% to 75%.
    font.setPixelSize(height / 9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, height * 0.08, width, height * 0.2), Qt::AlignCenter,
               QStringLiteral("Lumora"));
    return image;
}

QString TabImageName(int index) {
    return index >= 0 && index < 20 ? QString::fromLatin1(kTabNames[index]) : QString();
}

QImage DrawTabImage(int index, qreal pixelRatio) {
    // Ratios below 1 are drawn at 1, and the side is rounded up: a ratio of 1.3 gives ceil(124.8)
    // = 125 pixels and a device pixel ratio of 125/96, so the 96-unit drawing fills the whole
    // image.
    const int side = static_cast<int>(std::ceil(96 * std::max<qreal>(pixelRatio, 1.0)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(side / 96.0);
    image.fill(Qt::transparent);
    const QString name = TabImageName(index);
    if (name.isEmpty()) return image;
    // The "-2" variants (and "device"/"device-4") are the highlighted ones.
    const bool active = name.endsWith(QLatin1String("-2")) || name == QLatin1String("device-4");
    QPainter p(&image);  // in device-independent pixels: the ratio scales it
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(active ? QColor(40, 110, 200) : QColor(70, 80, 95));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 14, 14);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    // What the picture shows follows the tab that shows it, not its name:
    // image 1 ("checker") is the view tab's and image 8 ("bin-2") the log
    // tab's.
    static const char* const kTabKinds[20] = {"device",   "view",   "log",    "bin",    "checker",
                                              "about",    "device", "view",   "log",    "bin",
                                              "checker",  "about",  "device", "device", "transmit",
                                              "transmit", "about",  "about",  "tm30",   "tm30"};
    const QString kind = QLatin1String(kTabKinds[index]);
    if (kind == u"device") {
        p.drawRoundedRect(QRectF(32, 18, 32, 52), 6, 6);
        p.drawEllipse(QPointF(48, 34), 8, 8);
    } else if (kind == u"view") {
        drawSpectrum(p, QRectF(18, 24, 60, 44));
    } else if (kind == u"log") {
        p.drawLine(20, 70, 76, 70);
        p.drawPolyline(
            QPolygonF({QPointF(22, 60), QPointF(38, 44), QPointF(52, 52), QPointF(74, 26)}));
    } else if (kind == u"bin") {
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(20 + i * 20, 30, 16, 36));
    } else if (kind == u"checker") {
        p.drawPolyline(QPolygonF({QPointF(24, 50), QPointF(42, 66), QPointF(72, 30)}));
    } else if (kind == u"transmit") {
        p.drawEllipse(QPointF(48, 46), 22, 22);
        p.drawLine(16, 46, 80, 46);
    } else if (kind == u"tm30") {
        p.drawEllipse(QPointF(48, 46), 24, 24);
        p.drawPolygon(
            QPolygonF({QPointF(48, 28), QPointF(64, 46), QPointF(48, 64), QPointF(32, 46)}));
    } else {  // about
        p.drawEllipse(QPointF(48, 46), 24, 24);
        p.drawLine(48, 40, 48, 60);
        p.drawPoint(48, 32);
    }
    return image;
}

QImage LoadPictureFile(const QString& path) {
    // Both a missing file and one that fails to decode return a null image; only the second is
    // logged as a warning.
    if (!QFile::exists(path)) {
        LogInfo("pictures",
                QStringLiteral("picture not installed: %1 (drawn picture used)").arg(path));
        return QImage();
    }
    QImage image(path);
    if (image.isNull())
        LogWarning("pictures", QStringLiteral("picture cannot be read: %1").arg(path));
    return image;
}

namespace {
std::mutex gDecodingMutex;
TPictureDecoding* gDecoding = nullptr;
}  // namespace

TPictureDecoding::TPictureDecoding(const QStringList& paths) {
    // A path listed twice is decoded once, because the second finds its entry in pending_ already.
    for (const QString& path : paths)
        if (!pending_.count(path))
            pending_.emplace(path, std::async(std::launch::async, [path] { return QImage(path); }));
    // Only the first object to register is used by TakePicture; one made while another is
    // registered decodes its files but hands none over.
    const std::lock_guard lock(gDecodingMutex);
    if (!gDecoding) gDecoding = this;
}

TPictureDecoding::~TPictureDecoding() {
    {
        // Unregistering under the lock before the loop keeps TakePicture from moving a future out
        // of pending_ while it is walked; futures already taken are invalid and skipped.
        const std::lock_guard lock(gDecodingMutex);
        if (gDecoding == this) gDecoding = nullptr;
    }
    for (auto& [path, picture] : pending_)
        if (picture.valid()) picture.wait();
}

QImage TakePicture(const QString& path) {
    std::future<QImage> picture;
    {
        const std::lock_guard lock(gDecodingMutex);
        if (gDecoding) {
            const auto found = gDecoding->pending_.find(path);
            if (found != gDecoding->pending_.end()) {
                // The future is moved out under the lock but waited for after it is released, so a
                // slow decode does not block other callers.
                picture = std::move(found->second);
                gDecoding->pending_.erase(found);
            }
        }
    }
    // A path never listed, already taken, or with no registered decoding is read on the calling
    // thread.
    return picture.valid() ? picture.get() : QImage(path);
}
