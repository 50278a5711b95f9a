// Items, temporary files and golden byte files for the file-format tests.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "colour/compute_all.h"
#include "colour/records.h"

namespace files_test {

// Large finite values every writer must write so that its reader takes them
// back as the same float, and the values no writer may write.
inline constexpr float kLargeFloats[] = {1.0e24f,
                                         -3.0e26f,
                                         1.0e30f,
                                         1.5e31f,
                                         -2.5e33f,
                                         7.77e35f,
                                         1.0e38f,
                                         std::numeric_limits<float>::max(),
                                         -std::numeric_limits<float>::max()};
inline constexpr float kNonFiniteFloats[] = {std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity()};

using ItemPtr = std::unique_ptr<TSPTankItem>;

// An item with fixed, distinct values in every written field and a
// triangle-shaped spectrum from startNm to endNm (peak 1, peak value 12.5),
// so that written files are exact to the byte.
inline ItemPtr fixedItem(const char16_t* model, int startNm = 380, int endNm = 780) {
    ItemPtr item(NewTankItem());
    TMeasureResult& r = *item->Result;
    item->State = 1;
    CopyToField(item->Model, QString::fromUtf16(model));
    CopyToField(item->SN, u"A1234567");
    CopyToField(item->Time, u"2024/03/05_14:07:09");
    std::strcpy(r.IdText, "Lamp 7");
    r.Lux = 1234.5f;
    r.FootCandles = 114.69f;
    r.Cct = 2856;
    r.Duv = 0.0012f;
    r.TimeInMicroseconds = 1;
    r.IntegrationTime = 20000;
    r.Yxy[1] = 0.4476f, r.Yxy[2] = 0.4074f;
    r.Yxy10[1] = 0.4512f, r.Yxy10[2] = 0.4059f;
    r.Yupvp[1] = 0.256f, r.Yupvp[2] = 0.5243f;
    r.Yupvp10[1] = 0.2590f, r.Yupvp10[2] = 0.5242f;
    r.DeltaX = -0.0011f, r.DeltaY = 0.0021f, r.DeltaUp = -0.0004f, r.DeltaVp = 0.0009f;
    r.PeakWl = 780.0f;
    r.PeakValue = 12.5f;
    r.DominantWl = 583.0f;
    r.Xyz[0] = 1344.25f, r.Xyz[1] = 1234.5f, r.Xyz[2] = 437.75f;
    r.SpRatio = 1.41f;
    r.Purity = 0.5325f;
    r.CriRa = 99.5f;
    for (int i = 0; i < 15; ++i) r.CriR[i] = 90.0f + 0.5f * static_cast<float>(i);
    r.CqsQa = 98.25f, r.Gai = 50.5f, r.Tlci = 97.0f, r.Rf = 99.0f, r.Rg = 100.5f;
    r.Irradiance = 4.5f;
    r.BluePercent = 0.125f;
    r.BlueRatio = 0.375f;
    r.Pfd = 60.25f, r.Ppfd = 30.5f, r.PfdUv = 0.25f, r.PfdB = 5.5f, r.PfdG = 10.75f;
    r.PfdR = 14.25f, r.PfdFr = 29.5f, r.PfdBgRatio = 0.5116f, r.PfdRfrRatio = 0.4831f;
    r.PfdCustom = 12.75f;
    r.PfdCustomStart = 450;
    r.PfdCustomEnd = 650;
    r.PctFlicker = 0.0325f;
    TSpectrum& s = *r.Spectrum;
    s.Count = endNm - startNm + 1;
    s.StartNm = static_cast<float>(startNm);
    s.EndNm = static_cast<float>(endNm);
    s.Scale = 12.5f;
    for (int i = 0; i < s.Count; ++i)
        s.Values[i] = static_cast<float>(i + 1) / static_cast<float>(s.Count);
    return item;
}

// An item whose result is computed from a spectrum in mW/(m^2 nm) given at
// 1 nm from startNm, with identity texts and the kept values set.
inline ItemPtr computedItem(const char16_t* model, int startNm, const std::vector<double>& mw) {
    ItemPtr item(NewTankItem());
    TMeasureResult& r = *item->Result;
    item->State = 1;
    CopyToField(item->Model, QString::fromUtf16(model));
    CopyToField(item->SN, u"B7654321");
    CopyToField(item->Time, u"2024/11/02_08:30:00");
    CopyToField(item->Memo, u"kitchen lamp");
    std::strcpy(r.IdText, "Bench 3");
    r.TimeInMicroseconds = 1;
    r.IntegrationTime = 123456;
    r.PctFlicker = 0.0425f;
    TSpectrum& s = *r.Spectrum;
    s.Count = static_cast<int>(mw.size());
    s.StartNm = static_cast<float>(startNm);
    s.EndNm = static_cast<float>(startNm + s.Count - 1);
    s.Scale = 1.0f;
    for (int i = 0; i < s.Count; ++i) s.Values[i] = static_cast<float>(mw[i]);
    SpcComputeAll(&r);
    return item;
}

// Planck's law at temperature kelvin, with c2 = 1.435e-2 m K, relative to
// its value at 560 nm times scale, for startNm..endNm at 1 nm.
inline std::vector<double> planck(double kelvin, int startNm, int endNm, double scale) {
    auto m = [&](double nm) {
        const double l = nm * 1e-9;
        return 1.0 / (std::pow(l, 5) * (std::exp(1.435e-2 / (l * kelvin)) - 1.0));
    };
    std::vector<double> v;
    for (int nm = startNm; nm <= endNm; ++nm) v.push_back(scale * m(nm) / m(560.0));
    return v;
}

// A white LED: blue peak and broad phosphor band (mW/(m^2 nm)).
inline std::vector<double> whiteLed(int startNm, int endNm, double scale) {
    std::vector<double> v;
    for (int nm = startNm; nm <= endNm; ++nm) {
        const double b = std::exp(-0.5 * std::pow((nm - 450.0) / 10.0, 2));
        const double p = 0.8 * std::exp(-0.5 * std::pow((nm - 570.0) / 45.0, 2));
        v.push_back(scale * (b + p));
    }
    return v;
}

// The cells of a line (counted from 0) of a table text whose cells each
// end with a TAB.
inline std::vector<std::string> cellsOfLine(const std::string& text, int line) {
    std::size_t pos = 0;
    for (int i = 0; i < line; ++i) pos = text.find("\r\n", pos) + 2;
    const std::string l = text.substr(pos, text.find("\r\n", pos) - pos);
    std::vector<std::string> cells;
    std::size_t p = 0;
    while (p < l.size()) {
        const std::size_t tab = l.find('\t', p);
        cells.push_back(l.substr(p, tab - p));
        p = tab + 1;
    }
    return cells;
}

class TempFiles {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const std::string& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path(name);
    }
    std::string read(const QString& name) const { return readPath(path(name)); }
    static std::string readPath(const QString& p) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        const QByteArray b = f.readAll();
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }

private:
    QTemporaryDir dir_;
};

// A log item from a file-test item: its texts and its compact record.
inline std::unique_ptr<TLogTankItem> LogItemOf(const ItemPtr& src) {
    auto item = std::make_unique<TLogTankItem>();
    item->State = 1;
    item->Live = 1;
    item->UnitFlag = src->UnitFlag;
    item->Name = LogItemText(FieldText(src->Name));
    std::memcpy(item->Model, src->Model, sizeof item->Model);
    std::memcpy(item->SN, src->SN, sizeof item->SN);
    item->Memo = LogItemText(FieldText(src->Memo));
    std::memcpy(item->Time, src->Time, sizeof item->Time);
    CompactLogResult(item->Result, *src->Result);
    return item;
}

// Compares bytes with tests/files/golden/<name>; with LUMORA_WRITE_GOLDEN=1
// in the environment the golden file is written instead.
inline void expectGolden(const std::string& name, const std::string& bytes) {
    const QString path =
        QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/golden/") + QString::fromStdString(name);
    const char* update = std::getenv("LUMORA_WRITE_GOLDEN");
    if (update && std::string(update) == "1") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return;
    }
    const std::string golden = TempFiles::readPath(path);
    ASSERT_NE(golden, "<missing>") << name;
    EXPECT_TRUE(golden == bytes) << name << ": written bytes differ from the golden file";
}

}  // namespace files_test
