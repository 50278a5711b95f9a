// The model traits table (device/model_traits.h) looked up by the model
// texts of the Qt side: an item's 16-bit model field, a device's name bytes.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <string_view>

#include "device/model_traits.h"

inline const TModelTraits& ModelTraitsOf(QStringView model) {
    return ModelTraitsOf(
        std::u16string_view(model.utf16(), static_cast<std::size_t>(model.size())));
}
inline const TModelTraits& ModelTraitsOf(const QByteArray& model) {
    return ModelTraitsOf(
        std::string_view(model.constData(), static_cast<std::size_t>(model.size())));
}
