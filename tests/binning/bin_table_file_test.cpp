// Opening a bin table file without the page: a table text as it stands, a
// workbook through its converted text, which never stays behind.
#include "binning/bin_table_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr char kTable[] = "Demo\r\nCCT\tPoint(cx)\tPoint(cy)\r\n";

class BinTableFile : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opens the file with a data folder; the paths taken.
    QStringList open(const QString& path, const QString& folder, bool* taken = nullptr) {
        QStringList seen;
        const bool ok = OpenBinTableFile(path, folder, import, [&](const QString& table) {
            seen << table;
            QFile f(table);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().contains("Point(cx)"));
        });
        if (taken) *taken = ok;
        return seen;
    }

    QTemporaryDir dir;
    QTemporaryDir data;
    int imports = 0;
    TWorkbookImport import = [this](const QString&, std::string& text) {
        ++imports;
        text = kTable;
        return true;
    };
};

TEST_F(BinTableFile, TableTextIsTakenAsItStands) {
    const QString path = write("t.xls", kTable);
    bool taken = false;
    EXPECT_EQ(open(path, data.path(), &taken), QStringList{path});
    EXPECT_TRUE(taken);
    EXPECT_EQ(imports, 0);
}

TEST_F(BinTableFile, WorkbookIsTakenThroughItsTextWhichIsRemoved) {
    const QString book = write("b.xls", QByteArray("\xD0\xCF\x11\xE0 workbook", 13));
    bool taken = false;
    const QString temp = data.path() + QStringLiteral("/filetmp.xls");
    EXPECT_EQ(open(book, data.path(), &taken), QStringList{temp});
    EXPECT_TRUE(taken);
    EXPECT_EQ(imports, 1);
    EXPECT_FALSE(QFile::exists(temp));

    // Without a data folder nothing is converted.
    EXPECT_EQ(open(book, QString(), &taken), QStringList{});
    EXPECT_FALSE(taken);
}

TEST_F(BinTableFile, OtherFilesAreRefusedAndLeaveNothingBehind) {
    bool taken = true;
    EXPECT_EQ(open(write("g.xls", "no table here\r\n"), data.path(), &taken), QStringList{});
    EXPECT_FALSE(taken);
    EXPECT_EQ(imports, 0);  // no workbook: no import
    EXPECT_EQ(open(dir.filePath("missing.xls"), data.path(), &taken), QStringList{});
    EXPECT_FALSE(taken);
    // A workbook whose sheet holds no table.
    import = [](const QString&, std::string& text) { text = "Title only\r\n";
    return true;
};
EXPECT_EQ(open(write("w.xls", QByteArray("PK\x03\x04", 4)), data.path(), &taken), QStringList{});
EXPECT_FALSE(taken);
EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList{});
}  // namespace

}  // namespace
