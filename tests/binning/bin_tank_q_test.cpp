// The binning page's measurement list: names, file entries and their
// defaults, the masking table, Remove and the failures of AddFromFile.
#include "binning/bin_tank_q.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "files/measurement_file.h"

namespace {

// Records come from SpcNewResult and are handed back to SpcFreeResult, so ResultPtr frees them the
// same way.
struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

// A record with 5 in every quantity that the masking table names (and in
// R8 and the CCT, which it never touches).
ResultPtr filledResult() {
    ResultPtr r(SpcNewResult());
    TMeasureResult& m = *r;
    m.Duv = m.DominantWl = m.Purity = 5;
    for (float& v : m.CriR) v = 5;
    m.Ppfd = m.PfdUv = m.PfdB = m.PfdG = m.PfdR = m.PfdFr = 5;
    m.DeltaX = m.DeltaY = m.DeltaUp = m.DeltaVp = 5;
    m.PctFlicker = m.Gai = m.CqsQa = 5;
    m.Xyz[0] = m.Xyz[1] = m.Xyz[2] = 5;
    m.SpRatio = m.Tlci = 5;
    m.Cct = 3000;
    // 0.437 is checked again after the copy to prove an entry keeps its own record.
    m.Yxy[1] = 0.437f;
    m.Yxy[2] = 0.404f;
    return r;
}

// A measurement file as the page saves it, or without its identity lines.
std::string measurementText(bool withIdentity) {
    std::string t;
    // Identity lines: model, serial, time and memo, read into the entry's fields.
    if (withIdentity)
        t += "Model Name\tRX410S\r\nSerial "
             "Number\tS1234567\r\nTime\t2024/11/02_08:30:00\r\nMemo\tshelf\r\n";
    else
        t += "x\t0.4370\r\ny\t0.4040\r\nu'\t0.2\r\nv'\t0.5\r\n";
    t += "LambdaPValue\t1.5\r\n";
    // 401 spectrum lines; the value is 0.2 + nm / 1000, so 380 gives 0.58, written by
    // std::to_string as "0.580000".
    for (int nm = 380; nm <= 780; ++nm)
        t += std::to_string(nm) + "\t" + std::to_string(0.2 + nm / 1000.0) + "\r\n";
    return t;
}

class BinTankList : public ::testing::Test {
protected:
    // The QFile closes when it leaves scope, so the bytes are on disk before the path is handed
    // back.
    QString write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    QTemporaryDir dir;
    TBinTankQMgr list;
};

// Turns a fixed-size field into a QString, so fields compare with plain text.
QString text(const auto& field) { return FieldText(field); }

// Raw pointers in list order, for checking both order and identity of entries.
std::vector<TBinTankItem*> entries(const TBinTankQMgr& list) {
    std::vector<TBinTankItem*> out;
    for (const auto& item : list.Items) out.push_back(item.get());
    return out;
}

TEST_F(BinTankList, CapturesCountOnAcrossAFileEntryAndKeepTheirOwnCopy) {
    // A fixed clock makes a capture's time text predictable.
    list.Now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
    ResultPtr capture = filledResult();
    TBinTankItem* first = list.AddMeasurement(capture.get(), u"RX410S", u"S0000001");
    ASSERT_TRUE(first);
    TBinTankItem* file = list.AddFromFile(write(QStringLiteral("m.txt"), measurementText(true)));
    ASSERT_TRUE(file);
    TBinTankItem* second = list.AddMeasurement(capture.get(), u"RX410S", u"S0000001");
    ASSERT_TRUE(second);

    // A file entry is named by its path and takes no running number, so the second capture is 0001
    // and the counter stands at 2.
    EXPECT_EQ(text(first->Name), u"0000");
    EXPECT_EQ(text(second->Name), u"0001");
    EXPECT_EQ(list.RunningNumber, 2u);
    EXPECT_EQ(entries(list), (std::vector<TBinTankItem*>{first, file, second}));
    EXPECT_EQ(first->Valid, 1);
    // Origin is 1 for a capture and 0 for a file entry.
    EXPECT_EQ(first->Origin, 1);
    EXPECT_EQ(text(first->Model), u"RX410S");
    EXPECT_EQ(text(first->SN), u"S0000001");
    EXPECT_EQ(text(first->Memo), u"");
    EXPECT_EQ(text(first->Time), u"2024/03/05_14:07:09");
    EXPECT_EQ(first->Color, kBinPointColor);
    // The entry's record is a copy: the caller's record may change or go.
    capture->Yxy[1] = 0.1f;
    EXPECT_FLOAT_EQ(first->Result->Yxy[1], 0.437f);
    // Each capture gets its own record, even from the same source.
    EXPECT_NE(first->Result, second->Result);

    EXPECT_EQ(file->Valid, 1);
    EXPECT_EQ(file->Origin, 0);
    EXPECT_EQ(text(file->Name), dir.filePath(QStringLiteral("m.txt")));
    EXPECT_EQ(text(file->Model), u"RX410S");
    EXPECT_EQ(text(file->SN), u"S1234567");
    EXPECT_EQ(text(file->Memo), u"shelf");
    EXPECT_EQ(text(file->Time), u"2024/11/02_08:30:00");
    EXPECT_EQ(list.First(), first);
}

TEST_F(BinTankList, FileEntryWithoutIdentityLinesKeepsTheDefaults) {
    const QString path = write(QStringLiteral("plain.txt"), measurementText(false));
    TBinTankItem* item = list.AddFromFile(path);
    ASSERT_TRUE(item);
    EXPECT_EQ(text(item->Name), path);
    // Defaults for a file without identity lines: the model default shown, a single space for
    // serial and memo, and "null" for the time.
    EXPECT_EQ(text(item->Model), u"KX-2760");
    EXPECT_EQ(text(item->SN), u" ");
    EXPECT_EQ(text(item->Memo), u" ");
    EXPECT_EQ(text(item->Time), u"null");
    // Adding a file leaves the running number at 0.
    EXPECT_EQ(list.RunningNumber, 0u);
}

// A time text longer than a capture's is no time the lists can keep: the
// binning list and the other pages refuse the file alike rather than keep a
// cut time; a log item's field cuts a longer text to the same 19
// characters.
TEST_F(BinTankList, LongTimeTextIsRefusedAsInTheOtherLists) {
    std::string bytes = measurementText(true);
    const std::string time = "2024/11/02_08:30:00";
    // The time grows past the 19 characters a capture's time has.
    bytes.replace(bytes.find(time), time.size(), time + " +01:00 (summer)");
    EXPECT_FALSE(list.AddFromFile(write(QStringLiteral("long.txt"), bytes)));
    // The other pages' reader, through ReadMeasurementText, refuses the same bytes.
    const std::unique_ptr<TSPTankItem> view = NewTankItem();
    ASSERT_TRUE(view);
    EXPECT_FALSE(ReadMeasurementText(bytes, view.get(), 0));
    TLogTankItem logged;
    // A log item's field cuts the text to 19 characters, leaving the plain time.
    CopyToField(logged.Time, QString::fromStdString(time) + QStringLiteral(" +01:00"));
    EXPECT_EQ(text(logged.Time), QString::fromStdString(time));
}

// Model, serial and path texts longer than their fields are cut to them.
TEST_F(BinTankList, LongTextsAreCutToTheirFields) {
    ResultPtr capture = filledResult();
    TBinTankItem* item =
        list.AddMeasurement(capture.get(), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"123456789012");
    ASSERT_TRUE(item);
    // 26 letters cut to the model field's 15; the 12-digit serial to 8.
    EXPECT_EQ(text(item->Model), u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(text(item->SN), u"12345678");

    // Folders of 120 and 150 characters make the full path longer than 255.
    const QString deep =
        dir.filePath(QString(120, u'd') + QStringLiteral("/") + QString(150, u'e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/m.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string bytes = measurementText(false);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    TBinTankItem* file = list.AddFromFile(path);
    ASSERT_TRUE(file);
    ASSERT_GT(path.size(), 255);
    // The entry's name keeps the path's first 255 characters.
    EXPECT_EQ(text(file->Name), path.left(255));
}

// The masking table for every model it names, with the option at 0 and 1.
TEST_F(BinTankList, MaskingTable) {
    // Maps each field name to its quantity; any name not listed falls through to the CCT.
    auto value = [](const TMeasureResult& r, const char* name) -> float {
        const std::string n = name;
        if (n == "Duv") return r.Duv;
        if (n == "LambdaD") return r.DominantWl;
        if (n == "Purity") return r.Purity;
        if (n == "R8") return r.CriR[7];
        if (n == "R9") return r.CriR[8];
        if (n == "R15") return r.CriR[14];
        if (n == "PPFD") return r.Ppfd;
        if (n == "PFD-UV") return r.PfdUv;
        if (n == "PFD-FR") return r.PfdFr;
        if (n == "deltax") return r.DeltaX;
        if (n == "deltav'") return r.DeltaVp;
        if (n == "Pct Flicker") return r.PctFlicker;
        if (n == "GAI") return r.Gai;
        if (n == "CQS") return r.CqsQa;
        if (n == "X") return r.Xyz[0];
        if (n == "Z") return r.Xyz[2];
        if (n == "S/P") return r.SpRatio;
        if (n == "TLCI") return r.Tlci;
        return static_cast<float>(r.Cct);
    };
    const std::vector<const char*> fields = {"Duv",     "LambdaD",     "Purity", "R8",     "R9",
                                             "R15",     "PPFD",        "PFD-UV", "PFD-FR", "deltax",
                                             "deltav'", "Pct Flicker", "GAI",    "CQS",    "X",
                                             "Z",       "S/P",         "TLCI",   "CCT"};
    struct Case {
        const char16_t* model;
        std::vector<std::string> masked;
    };
    const std::vector<Case> cases = {
        {u"RX410N",
         {"Duv", "Purity", "R9", "R15", "PPFD", "PFD-UV", "PFD-FR", "deltax", "deltav'",
          "Pct Flicker", "GAI", "CQS", "X", "Z", "S/P", "TLCI"}},
        {u"KD-580",
         {"Duv", "Purity", "R9", "R15", "PPFD", "PFD-UV", "PFD-FR", "deltax", "deltav'",
          "Pct Flicker", "GAI", "CQS", "X", "Z", "S/P", "TLCI"}},
        {u"RX410D",
         {"Duv", "LambdaD", "Purity", "PPFD", "PFD-UV", "PFD-FR", "deltax", "deltav'", "GAI", "CQS",
          "X", "Z", "S/P", "TLCI"}},
        {u"RX410S", {"Pct Flicker"}},
        {u"RX410NPLUS", {"PPFD", "PFD-UV", "PFD-FR", "GAI"}},
        {u"RX410N PREMIUM", {}},  // no exact match
        {u"rx410n", {}},
    };
    ResultPtr capture = filledResult();
    // Only option 1 masks; 0 and 2 leave every quantity as filled.
    for (std::uint8_t option : {0, 1, 2}) {
        // The list keeps the pointer, so each AddMeasurement reads the loop's current option.
        list.MaskOption = &option;
        for (const Case& c : cases) {
            TBinTankItem* item = list.AddMeasurement(capture.get(), c.model, u"S");
            ASSERT_TRUE(item);
            for (const char* f : fields) {
                // A field is expected as kNotAvailable only with option 1 and only when the
                // model's list names it.
                const bool masked = option == 1 && std::find(c.masked.begin(), c.masked.end(),
                                                             std::string(f)) != c.masked.end();
                EXPECT_EQ(value(*item->Result, f),
                          masked ? kNotAvailable : (std::string(f) == "CCT" ? 3000.0f : 5.0f))
                    << QString::fromUtf16(c.model).toStdString() << " " << f << " option "
                    << int(option);
            }
        }
    }
    list.MaskOption = nullptr;  // no option at all: nothing masked
    TBinTankItem* item = list.AddMeasurement(capture.get(), u"RX410S", u"S");
    EXPECT_EQ(item->Result->PctFlicker, 5.0f);
}

// The file entries are masked too.
TEST_F(BinTankList, FileEntryIsMaskedByItsModel) {
    std::uint8_t option = 1;
    list.MaskOption = &option;
    // The model comes from the file's identity line, so the same model's masking applies.
    TBinTankItem* item = list.AddFromFile(write(QStringLiteral("s.txt"), measurementText(true)));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Result->PctFlicker, kNotAvailable);
}

TEST_F(BinTankList, RemoveTakesOnlyTheFirstOfADoubledNameAndHandsItBack) {
    ResultPtr capture = filledResult();
    TBinTankItem* a = list.AddMeasurement(capture.get(), u"RX410S", u"S");
    TBinTankItem* b = list.AddMeasurement(capture.get(), u"RX410S", u"S");
    // Renaming the second entry gives two entries named 0000.
    CopyToField(b->Name, u"0000");  // two entries named 0000
    TBinTankItem* c = list.AddMeasurement(capture.get(), u"RX410S", u"S");

    // Take removes the first match in list order and hands over ownership.
    std::unique_ptr<TBinTankItem> taken = list.Take(u"0000");
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(entries(list), (std::vector<TBinTankItem*>{b, c}));
    // The caller owns it now, record included.
    EXPECT_FLOAT_EQ(taken->Result->Yxy[1], 0.437f);
    // Freeing the taken entry frees its record as well.
    taken.reset();

    // Remove now finds b, the remaining 0000.
    EXPECT_TRUE(list.Remove(u"0000"));
    EXPECT_EQ(entries(list), std::vector<TBinTankItem*>{c});
    EXPECT_FALSE(list.Remove(u"0000"));
    EXPECT_FALSE(list.Remove(u"000"));  // exact names only
    // A trailing space makes the name differ, so nothing is taken.
    EXPECT_EQ(list.Take(u"0002 "), nullptr);
    EXPECT_EQ(entries(list), std::vector<TBinTankItem*>{c});

    // Append takes the entry back and returns true; a null pointer is refused.
    EXPECT_TRUE(list.Append(list.Take(u"0002")));
    EXPECT_FALSE(list.Append(nullptr));
    EXPECT_EQ(list.First(), c);
    ASSERT_TRUE(list.Remove(u"0002"));
    // An empty list gives a null First().
    EXPECT_EQ(list.First(), nullptr);
}

// Failed reads add nothing and leak nothing (the test runs under ASan).
TEST_F(BinTankList, AFailedFileAddsNothing) {
    ResultPtr capture = filledResult();
    list.AddMeasurement(capture.get(), u"RX410S", u"S");
    // 3000 copies of one byte, with no line structure at all.
    std::string garbage(3000, '\x7f');
    const std::string good = measurementText(true);
    // A missing path, a folder, garbage, an empty file, a file whose last line has no line end,
    // and one with only model, serial and a single spectrum line.
    const QString paths[] = {
        dir.filePath(QStringLiteral("missing.txt")),
        dir.path(),  // a folder
        write(QStringLiteral("garbage.txt"), garbage),
        write(QStringLiteral("empty.txt"), ""),
        write(QStringLiteral("cut.txt"), good.substr(0, good.size() - 1)),  // no last line end
        write(QStringLiteral("noscale.txt"),
              "Model Name\tRX410S\r\nSerial Number\tS\r\n380\t0.5\r\n"),
    };
    for (const QString& path : paths) {
        EXPECT_EQ(list.AddFromFile(path), nullptr) << path.toStdString();
        // A failed read leaves the list at one entry and the running number at 1.
        EXPECT_EQ(list.Items.size(), 1u);
        EXPECT_EQ(list.RunningNumber, 1u);
    }
    // A null record is refused without advancing the running number.
    EXPECT_EQ(list.AddMeasurement(nullptr, u"RX410S", u"S"), nullptr);
    EXPECT_EQ(list.RunningNumber, 1u);
}

}  // namespace
