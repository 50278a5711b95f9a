// The start-up picture window.
#pragma once

#include <QWidget>

class QLabel;

class TfmSplash : public QWidget {
public:
    // Builds the hidden window: version text, the edition's notice line and
    // the edition's start picture (drawn when its file is not installed).
    TfmSplash(const QString& versionText, int edition);

    QLabel* Image1;
    QLabel* slbVer;
    QLabel* sLabel2;
};
