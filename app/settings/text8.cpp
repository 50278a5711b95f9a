#include "app/settings/text8.h"

#include <string_view>

#include "colour/text8.h"

QString DecodeUtf8Or1252(QByteArrayView bytes) {
    return QString::fromStdU16String(
        Text8ToUtf16(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
}
