// Typing into the pages' editable combo boxes as the user does: the box
// holds the focus and takes every key (it hands them to its line edit past
// the line edit's event filters), so the keys are sent to the box itself.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTest>

// The box focused (when its window is shown), its text replaced by `text`
// key by key, then Enter. The box completes a typed text inline to its first
// entry that begins so ("5" shows "50 ms" with "0 ms" selected); Delete takes
// that suggestion away first, as a user does who means what they typed.
inline void TypeIntoBox(QComboBox* box, const QString& text) {
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Return);
}

// The number format of one system for the life of the object ("de_DE" writes
// 1,5, "en_US" 1.5), whatever the machine's own locale; the default comes back
// afterwards.
class TNumberFormat {
public:
    explicit TNumberFormat(const char* name) : before_(QLocale()) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~TNumberFormat() { QLocale::setDefault(before_); }
    TNumberFormat(const TNumberFormat&) = delete;
    TNumberFormat& operator=(const TNumberFormat&) = delete;

private:
    QLocale before_;
};
