#include "app/store/spectrum_text_reader.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <QFile>

#include "app/capture/engine_hooks.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "colour/text_util.h"

namespace {

constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A finite number with a decimal point or a decimal comma, nothing else; a
// value below the float range reads as 0.
bool parseNumber(std::string_view cell, float& value) {
    cell = trimmed(cell);
    return SpcParseFloatCell(cell.data(), static_cast<int>(cell.size()), &value);
}

float unitFactor(int unit) {
    switch (unit) {
        case 0: return 0.001f;
        case 2: return 1000.0f;
        default: return 1.0f;
    }
}

}  // namespace

bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option, int unit) {
    const TComputeAllHook computeAll = EngineHooks().ComputeAll;
    if (!result || !result->Spectrum || !computeAll) return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;

    std::vector<float> wl;
    std::vector<float> val;
    const float factor = unitFactor(unit);
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return false;
        float w = 0.0f;
        float v = 0.0f;
        if (!parseNumber(line.substr(0, tab), w) || !parseNumber(line.substr(tab + 1), v))
            return false;
        // Light has wavelengths above 0 nm; the rest rise from the first.
        if (wl.empty() ? !(w > 0.0f) : !(w > wl.back())) return false;
        if (static_cast<int>(wl.size()) >= kRawPointCapacity) return false;
        // A value beyond the float range once in the file's unit would turn
        // the whole spectrum into NaN when it is normalised.
        const float scaled = v * factor;
        if (!std::isfinite(scaled)) return false;
        wl.push_back(w);
        val.push_back(scaled);
    }
    if (wl.size() < 2) return false;

    float largest = val[0];
    for (float v : val) largest = std::fmax(largest, v);
    if (largest == 1.0f || largest == 0.001f || largest == 1000.0f) return false;

    const float first = wl.front();
    const float last = wl.back();
    if (static_cast<double>(last) - first + 1.0 > kSpectrumCapacity) return false;

    result->RawCount = static_cast<std::int32_t>(wl.size());
    for (std::size_t i = 0; i < wl.size(); ++i) {
        result->RawWavelength[i] = wl[i];
        result->RawValue[i] = val[i];
    }
    // Linear at 1 nm from the first wavelength on, normalised to the peak.
    if (!SpcResampleRaw(result, first, last, 1.0f)) return false;

    computeAll(result);
    (void)option;
    return true;
}

namespace {

// Plain spectrum texts only; the other kinds belong to the file-format layer.
class TDefaultReaders final : public TMeasurementFileReaders {
public:
    bool ReadMeasurementFile(const QString&, TSPTankItem*, int) override { return false; }
    bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option,
                              int unit) override {
        return ::ReadSpectrumTextFile(path, result, option, unit);
    }
    bool ReadMultiRecordFile(const QString&, std::vector<TSPTankItem*>&) override { return false; }
    bool ReadCompareFile(const QString&, std::vector<TSPTankItem*>&) override { return false; }
};

}  // namespace

TMeasurementFileReaders& DefaultMeasurementFileReaders() {
    static TDefaultReaders readers;
    return readers;
}
