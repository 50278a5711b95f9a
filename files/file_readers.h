// The measurement-file readers of this library as the store's readers.
#pragma once

#include "app/store/sp_tank_q.h"

class TFileMeasurementReaders final : public TMeasurementFileReaders {
public:
    bool ReadMeasurementFile(const QString& path, TSPTankItem* item, int option) override;
    bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option,
                              int unit) override;
    bool ReadMultiRecordFile(const QString& path, TSPTankItems& items) override;
    bool ReadCompareFile(const QString& path, TSPTankItems& items) override;
};

// The one instance.
TFileMeasurementReaders& FileMeasurementReaders();
// Installs FileMeasurementReaders() as the readers of every store.
void InstallFileReaders();
