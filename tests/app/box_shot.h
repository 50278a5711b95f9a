// A look at the screen, not a check: with LUMORA_SHOTS_DIR set, pictures of
// what the user is shown go there. Header only: test programs other than
// test_app include it as well.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

// Saves a picture of a box (a warning unless told) showing `text` as
// `name`.png.
inline void SaveBoxShot(const QString& name, const QString& text,
                        QMessageBox::Icon icon = QMessageBox::Warning) {
    const QString shots = QString::fromLocal8Bit(qgetenv("LUMORA_SHOTS_DIR"));
    if (shots.isEmpty()) return;
    QMessageBox box(icon, QStringLiteral("Lumora"), text);
    box.show();
    box.grab().save(shots + u'/' + name + QStringLiteral(".png"));
}

// Saves a picture of a widget as `name`.png.
inline void SaveWidgetShot(const QString& name, QWidget* widget) {
    const QString shots = QString::fromLocal8Bit(qgetenv("LUMORA_SHOTS_DIR"));
    if (shots.isEmpty() || !widget) return;
    widget->grab().save(shots + u'/' + name + QStringLiteral(".png"));
}
