// What the program is started with: simulated model names and values that
// are quoted in the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryFile>
#include <cstdio>

#include "app/instruments/instrument_binding.h"
#include "app/settings/app_log.h"
#include "app/settings/sp_lang.h"
#include "core/core_folders.h"

namespace {

TEST(SimulatedModels, UnknownNamesAreLeftOutAndTheKnownOnesNamed) {
    const struct {
        QStringList asked;
        QStringList known;
        QStringList unknown;
    } cases[] = {
        {{"RX610T", "TS140N"}, {"RX610T", "TS140N"}, {}},
        {{"RX610T", "KX-2760"}, {"RX610T"}, {"KX-2760"}},  // an edition's name is no model
        {{"rx610t", "RX610T@0x105"}, {"RX610T@0x105"}, {"rx610t"}},
        {{"FOO", "BAR"}, {}, {"FOO", "BAR"}},
    };
    for (const auto& c : cases) {
        QStringList unknown;
        EXPECT_EQ(KnownSimulatedModels(c.asked, &unknown), c.known)
            << c.asked.join(',').toStdString();
        EXPECT_EQ(unknown, c.unknown) << c.asked.join(',').toStdString();
    }
    const QString text = UnknownSimulatedModelsText({"FOO", QString(300, u'x')});
    EXPECT_TRUE(text.contains("\"FOO\"")) << text.toStdString();
    EXPECT_LT(text.size(), 400);  // a long name is cut
    for (const char* name : {"RX410N", "RX610T", "TS140N", "HT500N"})
        EXPECT_TRUE(text.contains(name)) << name;
}

TEST(LogQuoted, LongValuesAreCutWithTheirLength) {
    const struct {
        QString value;
        QString quoted;
    } cases[] = {
        {"", "\"\""},
        {"ENG", "\"ENG\""},
        {QString(80, u'a'), '"' + QString(80, u'a') + '"'},
        {QString(81, u'a'), '"' + QString(80, u'a') + "...\" (81 characters)"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogQuoted(c.value), c.quoted);
}

// Standard error of the process while it lives, kept in a file.
class StderrCapture {
public:
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QByteArray take() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// A huge settings value is quoted in the log by its beginning only.
TEST(LogQuoted, AHugeSettingsValueDoesNotFillTheLog) {
    TCoreFolders folders;
    const QByteArray huge(4 * 1024 * 1024, 'Z');
    folders.WriteSettings("[GLOBAL_INFO]\nLANG=" + huge + "\n");
    StderrCapture capture;
    EXPECT_EQ(ReadLanguageSetting(), "ENG");
    const QByteArray log = capture.take();
    EXPECT_TRUE(log.contains("unknown language code")) << log.left(300).toStdString();
    EXPECT_LT(log.size(), 1000);
}

}  // namespace
