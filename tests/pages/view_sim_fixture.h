// The measurement view on simulated instruments, with its own settings
// folder and the English message table, for the tests of its runs over
// several instruments. A test frees its page before TearDown ends the
// library (TearDown does it).
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "pages/view/view_page.h"
#include "support/engine_cache.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"

class TViewOnSimTest : public SimPageTest {
protected:
    void SetUp() override {
        EnsureApplication();
        ASSERT_TRUE(cache_.Made());
        SimPageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir_.path()));
        services_.CaptureWaitMs = 60000;
    }
    void TearDown() override {
        page_.reset();
        SimPageTest::TearDown();
        qunsetenv("LUMORA_CONFIG_DIR");
    }
    QString text(const char* key) { return lang_.GetMessage(QLatin1String(key)); }
    // The page over `devices`, with the unit flag as given.
    void makePage(std::vector<TDevice*>* devices, std::uint8_t illuminance) {
        page_ = std::make_unique<TfrmView>(nullptr, &averaging_, &sound_, &mask_, &langFile_,
                                           &lang_, services_);
        page_->SetDevices(devices, illuminance, 0);
    }

    TEngineCacheFolder cache_;  // made before the library starts, removed after it ends
    QTemporaryDir dir_;
    TRecordedServices rec_;
    TViewServices services_;
    TSpLang lang_;
    IniFile langFile_{QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini")};
    std::int32_t averaging_ = 1;
    std::uint8_t sound_ = 0;
    std::uint8_t mask_ = 0;
    std::unique_ptr<TfrmView> page_;
};
