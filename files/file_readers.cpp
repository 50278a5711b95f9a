/*
 * Adapts the library's free reading functions to the store's reader interface and installs one
 * shared instance of that adapter.
 */
#include "files/file_readers.h"

#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "files/spectrum_text.h"

bool TFileMeasurementReaders::ReadMeasurementFile(const QString& path, TSPTankItem* item,
                                                  int option) {
    // The :: qualifier reaches the free function; without it, the name would find this member and
    // call itself.
    return ::ReadMeasurementFile(path, item, option);
}

bool TFileMeasurementReaders::ReadSpectrumTextFile(const QString& path, TMeasureResult* result,
                                                   int option, int unit) {
    return ::ReadSpectrumTextFile(path, result, option, unit);
}

bool TFileMeasurementReaders::ReadMultiRecordFile(const QString& path, TSPTankItems& items) {
    return ::ReadMultiRecordFile(path, items);
}

bool TFileMeasurementReaders::ReadCompareFile(const QString& path, TSPTankItems& items) {
    return ::ReadCompareFile(path, items);
}

TFileMeasurementReaders& FileMeasurementReaders() {
    // The instance is built on the first call and lives to program end, so the pointer that
    // InstallFileReaders hands over stays valid.
    static TFileMeasurementReaders readers;
    return readers;
}

void InstallFileReaders() { SetMeasurementFileReaders(&FileMeasurementReaders()); }
