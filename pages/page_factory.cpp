#include "pages/page_factory.h"

#include <QLocale>

#include "files/file_readers.h"
#include "files/measurement_file.h"

TSingleDevicePage* TPagesFactory::CreateTm30Page(const TPageContext& context) {
    // The program's file formats, unless the caller handed in others.
    TTm30Services services = Tm30Services;
    if (!services.Readers) services.Readers = &FileMeasurementReaders();
    if (!services.WriteMeasurementFile)
        services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
            // Numbers are written with the user's decimal separator.
            const char separator = QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
            return WriteMeasurementFile(path, &item, separator);
        };
    Tm30 = new TfrmTM30(context, services, context.Owner);
    return Tm30;
}
