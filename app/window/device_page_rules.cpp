#include "app/window/device_page_rules.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <charconv>
#include <cmath>

#include "app/instruments/instrument_library.h"
#include "app/instruments/sub_model.h"
#include "app/store/model_traits.h"

QByteArray EditionModelName(int edition, const QByteArray& model) {
    if (model == "VK800N") return "KIRU ONE";
    if (model == "VS900N") return "VS-470";
    if (edition == 1) {
        if (model == "RX610T") return "KX-2760";
        if (model == "TS140N") return "KX-2760B";
    }
    return model;
}

bool EditionKeeps(int edition, const QByteArray& name) {
    switch (edition) {
        case 0:
            return true;
        case 1:
            return name == "KX-2760" || name == "KX-2760B";
        case 2:
            return name == "KIRU ONE";
        case 3:
            return name == "VS-470";
        default:
            return false;
    }
}

QByteArray FilterModelName(const TDeviceFacts& facts) {
    for (int kind = 1; kind <= 8; ++kind) {
        const char* name = SubModelKindEntry(kind).Name;
        if (name && facts.ModelName == name) return "KX-2760B";
    }
    return facts.ModelName;
}

QByteArray DisplayModelName(int edition, const QByteArray& model) {
    for (int kind = 1; kind <= 8; ++kind)
        if (const char* name = SubModelKindEntry(kind).Name; name && model == name) return model;
    return EditionModelName(edition, model);
}

TProductPicture ProductPictureFor(const QByteArray& name, int kind, bool connected) {
    struct Rule {
        const char* Model;
        const char* Picture;
        const char* Connected;
        int Photon;
    };
    static const Rule rules[] = {
        {"RX410N", "N.jpg", "NC.jpg", 0},           {"RX410S", "S.jpg", "SC.jpg", 0},
        {"RX410D", "D.jpg", "DC.jpg", 0},           {"RX410NPLUS", "NP.jpg", "NPC.jpg", 0},
        {"RX610T", "T.jpg", "TC.jpg", 0},           {"LQM800", "P.jpg", "DC.jpg", 1},
        {"WN004", "WN004.jpg", "WN004C.jpg", 1},    {"RX410N PREMIUM", "NPE.jpg", "NPEC.jpg", 0},
        {"RX410S PREMIUM", "SP.jpg", "SPC.jpg", 1}, {"HT300N", "Hexo.jpg", "HexoC.jpg", 1},
        {"KX-2760", "KX.jpg", "KXC.jpg", 0},        {"KIRU ONE", "KIRU.jpg", "KIRUC.jpg", -1},
        {"VS-470", "ZAREL.jpg", "ZARELC.jpg", 1},   {"HT500N", "Hexo2.jpg", "Hexo2C.jpg", 1},
    };
    TProductPicture out;
    if (ModelTraitsOf(name).SubModelPictures) {
        static const char* const kinds[] = {"KXB",       "KX-2774",   "KX-2764",
                                            "KX-2773",   "PWL-2760",  "KX-2770B",
                                            "KX-2764-5", "KX-2764-6", "KX-2764-5A"};
        const char* base = (kind >= 1 && kind <= 8) ? kinds[kind] : kinds[0];
        out.File = QString::fromLatin1(base) +
                   (connected ? QStringLiteral("C.jpg") : QStringLiteral(".jpg"));
        out.PhotonModel = connected ? 0 : -1;
        return out;
    }
    for (const Rule& r : rules) {
        if (name != r.Model) continue;
        out.File = QString::fromLatin1(connected ? r.Connected : r.Picture);
        out.PhotonModel = connected ? r.Photon : -1;
        return out;
    }
    return out;  // "TS140N" and unknown models: the current picture remains
}

QImage DrawProductPicture(const QString& displayName, bool connected, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(59, 59, 59));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A handheld meter: body, display and sensor head.
    const QRectF body(width * 0.3, height * 0.12, width * 0.4, height * 0.76);
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.setBrush(QColor(90, 96, 104));
    p.drawRoundedRect(body, 12, 12);
    p.setBrush(connected ? QColor(60, 170, 90) : QColor(30, 40, 50));
    p.drawRect(QRectF(body.left() + body.width() * 0.12, body.top() + body.height() * 0.25,
                      body.width() * 0.76, body.height() * 0.3));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QPointF(body.center().x(), body.top() + body.height() * 0.1), body.width() * 0.22,
                  body.width() * 0.22 * 0.5);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(std::max(10, height / 18));
    p.setFont(font);
    p.drawText(QRectF(0, height * 0.9, width, height * 0.1), Qt::AlignCenter, displayName);
    return image;
}

std::array<std::int32_t, 6> ClockRecordFor(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    return {t.second(), t.minute(), t.hour(), d.day(), d.month(), d.year()};
}

int CountDigits(const QByteArray& text) {
    int n = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') ++n;
    return n;
}

std::optional<float> ParseSpdGain(const QByteArray& text) {
    QByteArray t = text.trimmed();
    t.replace(',', '.');
    if (t.isEmpty()) return std::nullopt;
    float value = 0;
    const char* end = t.constData() + t.size();
    const auto [ptr, ec] = std::from_chars(t.constData(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}
