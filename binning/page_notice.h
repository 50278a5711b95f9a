// A box that a page's rules decide to show after an event, without a
// widget: the page hands it to the program's boxes (ShowPageNotice).
#pragma once

#include <QString>
#include <functional>

// The pages' own message for a typed text they cannot take (a name that is
// not plain ASCII, a limit that is not a number), in every language.
inline constexpr char kEnglishOnly[] = "English only";

// Message texts by key ("M_..."), as a page's language gives them.
using TPageMessages = std::function<QString(const QString& key)>;

struct TPageNotice {
    enum TKind { None, Information, Warning, Error, Question };
    TKind Kind = None;
    QString Title;  // empty: the program's name
    QString Text;

    bool operator==(const TPageNotice& other) const = default;
};
