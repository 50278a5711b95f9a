#include "app/store/text8_decode.h"

#include <algorithm>

#include "base/text8.h"

namespace {

QString fromText8(std::string_view bytes) { return Utf16Text(Text8ToUtf16(bytes)); }

}  // namespace

QStringView CutToUnits(QStringView text, qsizetype maxUnits) {
    const std::u16string_view cut =
        CutText16(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())),
                  static_cast<std::size_t>(std::max<qsizetype>(maxUnits, 0)));
    return text.first(static_cast<qsizetype>(cut.size()));
}

QString Utf16Text(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

QString DecodeText8(std::string_view bytes) { return fromText8(bytes); }

QString DecodeIdText(std::string_view bytes) {
    QString out;
    std::size_t from = 0;  // start of the part not yet decoded
    for (std::size_t p = bytes.find("\xA2X", from); p != std::string_view::npos;
         p = bytes.find("\xA2X", p + 1)) {
        // An A2 that continues a UTF-8 sequence begun before it is part of
        // that character, not a degree sign.
        if (CutText8(bytes.substr(from), p - from).size() != p - from) continue;
        out += fromText8(bytes.substr(from, p - from));
        out += QChar(0x00B0);
        from = p + 2;
        p = from - 1;
    }
    out += fromText8(bytes.substr(from));
    return out;
}
