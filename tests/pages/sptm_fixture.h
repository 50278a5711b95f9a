// Measurement items for the spectrum chart tests: a spectrum of the shared
// test data or a made-up Gaussian, normalised to its peak like a captured
// one, in a store of the tests' own.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <cmath>
#include <vector>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"

// Wavelength and value columns of a two-column text with a header line.
inline std::vector<std::pair<float, float>> ReadSpectrumTable(const QString& path) {
    std::vector<std::pair<float, float>> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return rows;
    file.readLine();
    while (!file.atEnd()) {
        const QStringList cells =
            QString::fromLatin1(file.readLine()).trimmed().split(QLatin1Char('\t'));
        if (cells.size() >= 2) rows.emplace_back(cells[0].toFloat(), cells[1].toFloat());
    }
    return rows;
}

inline QString SharedSpectrum(const char* name) {
    return QStringLiteral(LUMORA_TEST_DATA_DIR "/spectra/") + QLatin1String(name);
}

// An item named `name` holding the values (one per nm from firstNm),
// normalised to their peak, with the peak value `peakValue`; checked.
inline std::unique_ptr<TSPTankItem> MakeSpectrumItem(const QString& name, int firstNm,
                                                     const std::vector<float>& values,
                                                     float peakValue,
                                                     std::int32_t colour = 0x0000FF) {
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    CopyToField(item->Name, name);
    item->Color = colour;
    item->State = 1;
    float peak = 0;
    int peakIndex = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] > peak) peak = values[i], peakIndex = static_cast<int>(i);
    TSpectrum* s = item->Result->Spectrum;
    s->Count = static_cast<std::int32_t>(values.size());
    s->StartNm = static_cast<float>(firstNm);
    s->EndNm = static_cast<float>(firstNm + static_cast<int>(values.size()) - 1);
    s->Step = 1;
    s->Span = s->EndNm - s->StartNm;
    s->Scale = peakValue;
    for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(kSpectrumCapacity);
         ++i)
        s->Values[i] = values[i] / peak;
    item->Result->PeakValue = peakValue;
    item->Result->PeakWl = static_cast<float>(firstNm + peakIndex);
    return item;
}

inline std::unique_ptr<TSPTankItem> MakeTableItem(const QString& name, const char* file,
                                                  float peakValue, std::int32_t colour = 0x0000FF) {
    const auto rows = ReadSpectrumTable(SharedSpectrum(file));
    std::vector<float> values;
    for (const auto& r : rows) values.push_back(r.second);
    return MakeSpectrumItem(name, rows.empty() ? 380 : static_cast<int>(rows.front().first), values,
                            peakValue, colour);
}

// A Gaussian band of 380..780 nm.
inline std::unique_ptr<TSPTankItem> MakeGaussItem(const QString& name, float centreNm,
                                                  float widthNm, float peakValue,
                                                  std::int32_t colour = 0x00FF00) {
    std::vector<float> values;
    for (int nm = 380; nm <= 780; ++nm)
        values.push_back(
            static_cast<float>(std::exp(-0.5 * std::pow((nm - centreNm) / widthNm, 2))));
    return MakeSpectrumItem(name, 380, values, peakValue, colour);
}
