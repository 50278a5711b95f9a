#include "files/text_codec.h"

#include "base/text8.h"

std::string EncodeText8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::string EncodeText8Cut(const QString& text, int maxBytes) {
    const std::string s = EncodeText8(text);
    return std::string(CutText8(s, maxBytes < 0 ? 0 : static_cast<std::size_t>(maxBytes)));
}

std::string EncodeCellText8(const QString& text, int maxBytes) {
    std::string bytes = EncodeText8Cut(text, maxBytes);
    for (char& ch : bytes)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    return bytes;
}
