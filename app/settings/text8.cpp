/*
 * Hands the bytes of a Qt byte view to DecodeText8 as a std::string_view.
 */
#include "app/settings/text8.h"

#include <string_view>

#include "app/store/text8_decode.h"

QString DecodeUtf8Or1252(QByteArrayView bytes) {
    return DecodeText8(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}
