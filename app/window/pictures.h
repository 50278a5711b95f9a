// Pictures drawn by the program: the start picture of the splash window and
// the tab images, used when no picture file is installed.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <future>
#include <map>

// The start picture (size of the splash window's client area).
QImage DrawStartPicture(int width, int height);
// The tab image of the page-control image list by index (0..19), 96 x 96
// device-independent pixels drawn at the screen's density `pixelRatio`
// (its device pixel ratio); a blank image for other indexes.
QImage DrawTabImage(int index, qreal pixelRatio = 1.0);
// Name of a tab image ("device-3", ...); empty outside 0..19.
QString TabImageName(int index);
// A picture file when it exists and loads; a null image otherwise (logged).
QImage LoadPictureFile(const QString& path);

// Picture files the window needs while it is built, decoded on worker threads
// meanwhile; TakePicture hands each one over. Threads not taken from are
// joined when the object goes. One at a time.
class TPictureDecoding {
public:
    explicit TPictureDecoding(const QStringList& paths);
    ~TPictureDecoding();
    TPictureDecoding(const TPictureDecoding&) = delete;
    TPictureDecoding& operator=(const TPictureDecoding&) = delete;

private:
    friend QImage TakePicture(const QString& path);
    std::map<QString, std::future<QImage>> pending_;
};
// The picture of a file as QImage(path) reads it: the one decoded ahead by
// TPictureDecoding when it was started there and not taken yet (waiting for
// it), else read now.
QImage TakePicture(const QString& path);
