// Typing into the pages' editable combo boxes as the user does: the box
// holds the focus and takes every key (it hands them to its line edit past
// the line edit's event filters), so the keys are sent to the box itself.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTest>

#include "support/default_locale_scope.h"

// The box focused (when its window is shown), its text selected and typed
// over key by key, as the user does, then Enter: what was typed is what the
// box takes (it completes nothing to one of its entries).
inline void TypeIntoBox(QComboBox* box, const QString& text) {
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The number format of one system for the life of the object ("de_DE" writes
// 1,5, "en_US" 1.5), whatever the machine's own locale.
class TNumberFormat : public TDefaultLocaleScope {
public:
    explicit TNumberFormat(const char* name)
        : TDefaultLocaleScope(QLocale(QString::fromLatin1(name))) {}
};
