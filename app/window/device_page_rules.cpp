#include "app/window/device_page_rules.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <charconv>
#include <cmath>

#include "app/instruments/instrument_library.h"
#include "app/instruments/sub_model.h"
#include "app/settings/sp_lang.h"
#include "app/store/model_traits.h"
#include "app/store/number_check.h"

QByteArray EditionModelName(int edition, const QByteArray& model) {
    const TModelTraits& traits = ModelTraitsOf(model);
    // Without a ShownAs the name stays. A negative ShownAsIn renames the model in every edition;
    // otherwise only that edition renames it.
    if (traits.ShownAs.empty() || (traits.ShownAsIn >= 0 && traits.ShownAsIn != edition))
        return model;
    return QByteArray(traits.ShownAs.data(), static_cast<qsizetype>(traits.ShownAs.size()));
}

bool EditionKeeps(int edition, const QByteArray& name) {
    // Edition 0 lists every model and editions 1 to 3 only those whose ListedIn matches. Any other
    // edition lists nothing.
    if (edition == 0) return true;
    return edition >= 1 && edition <= 3 && ModelTraitsOf(name).ListedIn == edition;
}

QByteArray FilterModelName(const TDeviceFacts& facts) {
    // A name equal to any sub-model kind's name maps to the family model, so the filter keeps the
    // instrument.
    for (int kind = 1; kind <= 8; ++kind) {
        const char* name = SubModelKindEntry(kind).Name;
        if (name && facts.ModelName == name) return "KX-2760B";
    }
    return facts.ModelName;
}

QByteArray DisplayModelName(int edition, const QByteArray& model) {
    // Sub-model names are shown unchanged and skip the edition rename.
    for (int kind = 1; kind <= 8; ++kind)
        if (const char* name = SubModelKindEntry(kind).Name; name && model == name) return model;
    return EditionModelName(edition, model);
}

TProductPicture ProductPictureFor(const QByteArray& name, int kind, bool connected) {
    const TModelTraits& model = ModelTraitsOf(name);
    TProductPicture out;
    if (model.SubModelPictures) {
        static const char* const kinds[] = {"KXB",       "KX-2774",   "KX-2764",
                                            "KX-2773",   "PWL-2760",  "KX-2770B",
                                            "KX-2764-5", "KX-2764-6", "KX-2764-5A"};
        // Entry 0 serves every kind outside 1..8, and kind k uses entry k.
        const char* base = (kind >= 1 && kind <= 8) ? kinds[kind] : kinds[0];
        // For example, kind 2 connected gives "KX-2764C.jpg", and kind 0 disconnected gives
        // "KXB.jpg".
        out.File = QString::fromLatin1(base) +
                   (connected ? QStringLiteral("C.jpg") : QStringLiteral(".jpg"));
        // A connected sub-model picture sets PhotonModel to 0, while a disconnected one leaves it
        // unchanged.
        out.PhotonModel = connected ? 0 : -1;
        return out;
    }
    // "TS140N" and unknown models have none: the current picture remains.
    if (model.Picture.empty()) return out;
    const std::string_view file = connected ? model.ConnectedPicture : model.Picture;
    out.File = QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()));
    // A connected picture takes PhotonPages from the model's traits.
    out.PhotonModel = connected ? model.PhotonPages : -1;
    return out;
}

QImage DrawProductPicture(const QString& displayName, bool connected, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The background is 0x3B3B3B, the same as the other diagram backgrounds.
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
    // The text is height/18 pixels high but never below 10; a height of 240 gives 13.
    font.setPixelSize(std::max(10, height / 18));
    p.setFont(font);
    p.drawText(QRectF(0, height * 0.9, width, height * 0.1), Qt::AlignCenter, displayName);
    return image;
}

std::array<std::int32_t, 6> ClockRecordFor(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    // The second comes first and the year last. QDate counts months from 1, so 14:05:09 gives {9,
    // 5, 14, day, month, year}.
    return {t.second(), t.minute(), t.hour(), d.day(), d.month(), d.year()};
}

int CountDigits(const QByteArray& text) {
    int n = 0;
    // Digits are counted anywhere in the text; for example, "A12-3" gives 3.
    for (char c : text)
        if (c >= '0' && c <= '9') ++n;
    return n;
}

TTypedSpdGain ParseSpdGain(const QString& text) {
    TTypedSpdGain typed;
    const std::optional<double> value = DecimalNumberText(text);
    typed.Number = value.has_value();
    // InRange is only set for numbers, and both bounds count: 0.0001 and 10000 pass, while 0.00009
    // and 10001 fail.
    typed.InRange = typed.Number && *value >= static_cast<double>(kSpdGainLeast) &&
                    *value <= static_cast<double>(kSpdGainMost);
    // Value stays 0 unless the gain is accepted.
    if (typed.Accepted()) typed.Value = static_cast<float>(*value);
    return typed;
}

QString SpdGainRefusalText(const TTypedSpdGain& typed, const QString& notNumber,
                           const QString& refusal, const QString& rangeFormat) {
    // A non-number gets notNumber alone. A number gets the refusal, a space and the range text
    // built from the two bounds.
    if (!typed.Number) return notNumber;
    return refusal + u' ' +
           AllowedRangeText(rangeFormat, QString::number(static_cast<double>(kSpdGainLeast)),
                            QString::number(static_cast<double>(kSpdGainMost)));
}
