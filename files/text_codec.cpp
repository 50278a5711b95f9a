#include "files/text_codec.h"

#include "base/cell_text.h"
#include "base/text8.h"

std::string EncodeText8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::string EncodeText8Cut(const QString& text, int maxBytes) {
    const std::string s = EncodeText8(text);
    return std::string(CutText8(s, maxBytes < 0 ? 0 : static_cast<std::size_t>(maxBytes)));
}

QString LineText(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'\0') c = u' ';
    return text;
}

std::string EncodeCellText8(const QString& text, int maxBytes) {
    // The readers drop the blanks around a cell: a cell is written without
    // them (those a cut or a line end turned into blanks too), so that it
    // reads back as it was written. The empty text's stand-in, one blank,
    // stays.
    std::string cell = EncodeText8Cut(LineText(text), maxBytes);
    if (cell == " ") return cell;
    const std::size_t from = cell.find_first_not_of(' ');
    if (from == std::string::npos) return {};
    // A text beginning with a quote is written as a spreadsheet writes it,
    // in quotes: the readers take a quoted cell without its quotes.
    return QuotedCellText(cell.substr(from, cell.find_last_not_of(' ') + 1 - from));
}

namespace {

// LineText without the blanks around it that a NUL or a line end left: the
// text as it is written and read back.
QString cellLineText(QString text) {
    text = LineText(std::move(text));
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == u' ') ++from;
    while (to > from && text[to - 1] == u' ') --to;
    return text.mid(from, to - from);
}

}  // namespace

QString DecodeCellText8(std::string_view bytes) {
    return bytes == " " ? QStringLiteral(" ") : cellLineText(DecodeText8(bytes));
}

QString DecodeIdCellText8(std::string_view bytes) {
    return bytes == " " ? QStringLiteral(" ") : cellLineText(DecodeIdText(bytes));
}

QString LineRefusalText(const QString& messageText, const TLineRefusal& refusal) {
    // Each placeholder replaced once, whichever the language puts first; a
    // text holding "%2" itself is not looked at again.
    const QString texts[4] = {QString::number(refusal.Line), LineText(DecodeText8(refusal.First)),
                              LineText(DecodeText8(refusal.Second)),
                              LineText(DecodeText8(refusal.Third))};
    QString out;
    for (qsizetype i = 0; i < messageText.size(); ++i) {
        if (messageText[i] == u'%' && i + 1 < messageText.size() && messageText[i + 1] >= u'1' &&
            messageText[i + 1] <= u'4') {
            out += texts[messageText[i + 1].unicode() - u'1'];
            ++i;
        } else {
            out += messageText[i];
        }
    }
    return out;
}
