// Shared helpers of the bin editor's tests: one QApplication, an editor whose
// boxes are answered and whose message texts name their keys.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

#include "binning/bin_editor.h"
#include "support/recording_services.h"

inline void EnsureEditorApplication() {
    static int argc = 1;
    static char name[] = "test_binning";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Message texts: the key itself, except the parts of the composed messages.
inline QString KeyAsText(const QString& key) {
    if (key == u"M_CHK_INPUT_NUMBERS") return QStringLiteral("Numbers only");
    if (key == u"M_CHK_INPUT_TITLE") return QStringLiteral("Title needed");
    if (key == u"lbElpsName.Caption") return QStringLiteral("Name :");
    if (key == u"lbBinEdtTitle.Caption") return QStringLiteral("BIN Title");
    if (key == u"M_ELPS_CENTRE_KEPT") return QStringLiteral("centre kept %1, %2");
    return key;
}

class TEditorFixture {
public:
    TEditorFixture() {
        EnsureEditorApplication();
        editor = std::make_unique<TBinEdt>(nullptr, KeyAsText);
        editor->SetDecimalSeparator('.');
    }

    void SetBin(const QString& name, std::initializer_list<const char*> corners) {
        editor->edtName->setText(name);
        int i = 0;
        for (const char* c : corners) editor->Edits[i++]->setText(QString::fromUtf8(c));
    }
    // The boxes shown since the last call.
    QStringList TakeShown() {
        QStringList shown = services.Boxes.Shown;
        services.Boxes.Shown.clear();
        return shown;
    }
    // Adds a bin through the button and expects the success message.
    void AddBin(const QString& name, std::initializer_list<const char*> corners) {
        SetBin(name, corners);
        editor->tbBinEdtAddClick();
        services.Boxes.Shown.removeOne(QStringLiteral("M_BIN_ADD_POINT_SUCCESS"));
    }

    TRecordedServices services;
    std::unique_ptr<TBinEdt> editor;
};
