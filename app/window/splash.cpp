/*
 * Builds a frameless 600 by 360 splash window. A scaled picture fills it, two white text lines sit
 * near its bottom, and it is centred on the primary screen's available area.
 */
#include "app/window/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/settings/app_paths.h"
#include "app/settings/edition.h"
#include "app/window/pictures.h"

TfmSplash::TfmSplash(const QString& versionText, int edition)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(600, 360);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 600, 360);
    Image1->setScaledContents(true);
    QImage picture =
        LoadPictureFile(ResourcePath(QStringLiteral("images/Product image/ostrel-start.jpg")));
    // A missing or unreadable file gives a null image, so a picture of the same size is drawn
    // instead.
    if (picture.isNull()) picture = DrawStartPicture(600, 360);
    Image1->setPixmap(QPixmap::fromImage(picture));
    const QString white = QStringLiteral("color: white;");
    slbVer = new QLabel(versionText, this);
    slbVer->setObjectName(QStringLiteral("slbVer"));
    slbVer->setStyleSheet(white);
    slbVer->setGeometry(16, 300, 568, 20);
    sLabel2 = new QLabel(QString::fromUtf8(NoticeLineFor(edition)), this);
    sLabel2->setObjectName(QStringLiteral("sLabel2"));
    sLabel2->setStyleSheet(white);
    sLabel2->setGeometry(16, 324, 568, 20);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Subtracting the window's own centre puts its middle, not its corner, at the screen's
        // centre. Without a primary screen the window stays where it is.
        move(area.center() - rect().center());
    }
}
