/*
 * Fills a new tank item's spectrum from the CIE F2 table, computes every quantity, then sets model
 * and time.
 */
#include "support/f2_measurement.h"

#include <fstream>
#include <string>

#include "app/store/sp_tank_q.h"
#include "colour/compute_all.h"
#include "colour/records.h"

std::unique_ptr<TSPTankItem> F2MeasuredItem() {
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return nullptr;
    std::ifstream in(std::string(LUMORA_TEST_DATA_DIR) + "/spectra/CIE_F2.tsv");
    std::string header;
    std::getline(in, header);
    TSpectrum& s = *item->Result->Spectrum;
    float w, v;
    int n = 0;
    // Reads wavelength/value pairs until one fails or kSpectrumCapacity is reached; StartNm keeps
    // the first wavelength, EndNm the last.
    while (in >> w >> v && n < kSpectrumCapacity) {
        if (n == 0) s.StartNm = w;
        s.EndNm = w;
        s.Values[n++] = v;
    }
    s.Count = n;
    s.Scale = 1;
    // A missing file or fewer than two samples gives null before anything is computed.
    if (n < 2) return nullptr;
    SpcComputeAll(item->Result);
    CopyToField(item->Model, u"KX-2760");
    CopyToField(item->Time, u"2024/05/06_07:08:09");
    return item;
}
