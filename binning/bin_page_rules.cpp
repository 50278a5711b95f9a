#include "binning/bin_page_rules.h"

#include <string>

#include "app/store/quantity_text.h"

bool IsBinTableText(std::string_view bytes) {
    static constexpr std::string_view kHeader = "CCT\tPoint(cx)\tPoint(cy)";
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        if (line.starts_with(kHeader)) {
            const std::string_view rest = line.substr(kHeader.size());
            // The third cell ends at a TAB or at the line's end.
            if (rest.empty() || rest.front() == '\t' || rest == "\r") return true;
        }
        pos = end + 1;
    }
    return false;
}

QString ChangeFileExtension(const QString& path, const QString& extension) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + extension;
}

QString InsertBinPrefix(const QString& path) {
    QString out = ChangeFileExtension(path, QStringLiteral(".xls"));
    out.insert(out.lastIndexOf(u'/') + 1, QStringLiteral("BIN_"));
    return out;
}

TBinValueRow BinValueRow(const QString& caption, bool unitFlag, const TBinTankItem* item,
                         char decimalSeparator) {
    TBinValueRow row;
    row.Caption = caption;
    if (caption == u"LUX" && !unitFlag) row.Caption = QStringLiteral("Lv");
    if (caption == u"Lv" && unitFlag) row.Caption = QStringLiteral("LUX");
    std::string text;
    BinItemQuantityText(row.Caption, item, text, decimalSeparator);
    const QString value = QString::fromStdString(text);
    row.Value = value == u"-999" ? QStringLiteral("N/A") : value + QuantityUnitText(row.Caption);
    return row;
}

QString BinResultText(const QString& names, const QString& noBinText) {
    return names.isEmpty() ? noBinText : QStringLiteral("BIN: ") + names;
}
