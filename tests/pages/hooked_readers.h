// The program's measurement file readers with a hook called at the start of
// each measurement file, on the thread that reads it: for the page tests
// that stop or pace a load at a given file.
#pragma once

#include <QString>
#include <functional>

#include "files/file_readers.h"

class THookedReaders final : public TMeasurementFileReaders {
public:
    bool ReadMeasurementFile(const QString& path, TSPTankItem* item, int option) override {
        if (OnFile) OnFile(path);
        return FileMeasurementReaders().ReadMeasurementFile(path, item, option);
    }
    bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option,
                              int unit) override {
        return FileMeasurementReaders().ReadSpectrumTextFile(path, result, option, unit);
    }
    bool ReadMultiRecordFile(const QString& path, TSPTankItems& items) override {
        return FileMeasurementReaders().ReadMultiRecordFile(path, items);
    }
    bool ReadCompareFile(const QString& path, TSPTankItems& items) override {
        return FileMeasurementReaders().ReadCompareFile(path, items);
    }
    std::function<void(const QString& path)> OnFile;
};
