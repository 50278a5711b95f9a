// Text files saved again as UTF-8 with a byte-order mark (EF BB BF), as many
// editors and spreadsheets write them: each reader takes them as the file.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "file_fixture.h"
#include "files/log_table.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"
#include "files/spectrum_text.h"
#include "files/transmittance_file.h"

namespace {

using namespace files_test;

const std::string kMark = "\xEF\xBB\xBF";

std::string golden(const char* name) {
    return TempFiles::readPath(QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/golden/") +
                               QLatin1String(name));
}

TEST(ByteOrderMark, EveryReaderTakesTheFileAsWithout) {
    const ItemPtr item = computedItem(u"RX410N", 380, planck(2856.0, 380, 780, 50.0));

    // Measurement file: its first key is read.
    const ItemPtr read(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(kMark + MeasurementFileText(item.get(), '.'), read.get(), 0));
    EXPECT_EQ(FieldText(read->Model), u"RX410N");
    EXPECT_EQ(read->Result->Cct, item->Result->Cct);

    // Measurement table: its header is found.
    TSPTankItems rows;
    ASSERT_TRUE(ReadMeasurementTable(kMark + MeasurementTableText({item.get()}, '.'), false, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(FieldText(rows[0]->Model), u"RX410N");

    // Log table: its header is found and every row read.
    const std::string log = golden("log_kind1_ht300n.txt");
    TLogTankItems plain, marked;
    ASSERT_EQ(ReadLogTable(log, plain), kLogReadDone);
    ASSERT_EQ(ReadLogTable(kMark + log, marked), kLogReadDone);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(marked.size(), plain.size());

    // Transmittance file saved as UTF-8: the UTF-16 file's text after its
    // mark, with the UTF-8 mark before it.
    const std::string utf16 = golden("transmittance_380.xls");
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.data()),
                                      static_cast<qsizetype>(utf16.size() / 2));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QByteArray utf8 = QByteArray(kMark.c_str()) + text.toUtf8();
    TTransmittanceData data;
    ASSERT_TRUE(ReadTransmittanceText(std::string_view(utf8.constData(), utf8.size()), data));
    EXPECT_EQ(data.Start, 380);

    // Spectrum text: its first row is read.
    TMeasureResult* r = SpcNewResult();
    ASSERT_TRUE(ReadSpectrumText(kMark + "380\t0.25\r\n381\t0.5\r\n382\t0.75\r\n", r, 0, 1));
    EXPECT_EQ(r->RawCount, 3);
    EXPECT_EQ(r->Spectrum->StartNm, 380.0f);
    SpcFreeResult(r);
}

}  // namespace
