// Command operations and captures of the device object over the simulator.
#include <atomic>
#include <cstring>
#include <thread>

#include "colour/cct.h"
#include "colour/cri.h"
#include "colour/photometry.h"
#include "support/device_fixture.h"

namespace {

const SimTransaction* lastOf(const std::vector<SimTransaction>& log, std::uint16_t code) {
    const SimTransaction* found = nullptr;
    for (const auto& t : log)
        if (t.code == code) found = &t;
    return found;
}

}  // namespace

// The start of a capture by protocol and firmware. Instruments of protocol
// 0x103 (level 2) have no optioned start (it exists from level 3) and start
// with the plain command.
TEST_F(DeviceSimTest, CaptureStartCommandByProtocolAndFirmware) {
    struct Case {
        const char* profile;
        std::uint16_t startCode;
    };
    int number = 0;
    for (Case c :
         {Case{"RX410N@0x101", 0x1001}, Case{"RX410N", 0x1001}, Case{"RX410N@0x103", 0x1001},
          Case{"WN004", 0x1007}, Case{"RX410D", 0x1007}, Case{"RX410D-OLD", 0x1001},
          Case{"RX410S PREMIUM", 0x1007}, Case{"RX610T", 0x1007}}) {
        SCOPED_TRACE(c.profile);
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = plugAndOpen(model(c.profile, ++number), &sim);
        ASSERT_NE(d, nullptr);
        sim->clearLog();
        ASSERT_TRUE(DevCaptureFrame(d, d->Result, 0, 120, 1));
        const auto log = sim->transactions();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().code, c.startCode);
        EXPECT_EQ(log.front().params.at(0), 120u);
        if (c.startCode == 0x1007) {
            // Exposure, auto flag, 1, 0, 0, dark with shutter, fast, raw only; then the wait.
            const std::uint32_t darkWithShutter = d->HasShutter && d->AutoDark ? 1 : 0;
            const std::vector<std::uint32_t> want = {120, 0, 1, 0, 0, darkWithShutter, 1, 0};
            EXPECT_EQ(std::vector<std::uint32_t>(log.front().params.begin(),
                                                 log.front().params.begin() + 8),
                      want);
            EXPECT_EQ(log.front().paramLength, 40u);
            EXPECT_EQ(log.at(1).code, 0x1003);
        } else {
            EXPECT_EQ(log.at(1).code, 0x0003);  // read at once, no wait
        }
        EXPECT_EQ(d->Result->IntegrationTime, 120);
    }
}

TEST_F(DeviceSimTest, MeasureObjReadsSpectrumValuesAndRawCounts) {
    SimSetValuesFunction([](const SimModel&, std::uint8_t* block) {
        DevPutU32(block, 20, 2856);
        DevPutF32(block, 24, 99.5f);
        DevPutU32(block, 88, 321);
        DevPutF32(block, 156, 0.03f);
    });
    std::shared_ptr<SimSpectrometer> sim;
    SimModel m = model("RX410N");
    m.busyPolls = 3;
    TDevice* d = plugAndOpen(m, &sim);
    ASSERT_NE(d, nullptr);
    d->Gains[1] = 1.5f;
    d->SpdGain = 0.5f;
    d->CorrectionMatrix[4] = 2.0;
    sim->clearLog();
    TMeasureResult* r = SpcNewResult();
    ASSERT_TRUE(DevMeasureObj(d, r, 1, 50));
    SimSetValuesFunction(nullptr);
    const auto log = codes(*sim);
    // Start, three busy polls and the ready one, spectrum, values, raw counts.
    const std::vector<std::uint16_t> want = {0x1001, 0x1003, 0x1003, 0x1003,
                                             0x1003, 0x0003, 0x0004, 0x0006};
    EXPECT_EQ(log, want);
    EXPECT_EQ(r->Cct, 2856u);
    EXPECT_EQ(r->CriRa, 99.5f);
    EXPECT_EQ(r->Lux, 321.0f);
    EXPECT_EQ(r->PctFlicker, 0.03f);
    // Auto-exposure: the instrument chose its own time.
    EXPECT_EQ(r->IntegrationTime, static_cast<std::int32_t>(sim->lastExposure()));
    EXPECT_NE(r->IntegrationTime, 50);
    // Spectrum: relative values times the peak give the light back.
    const SimModel now = sim->model();
    ASSERT_EQ(r->Spectrum->Count, 401);
    EXPECT_EQ(r->Spectrum->StartNm, 380.0f);
    for (int i = 0; i < 401; i += 50) {
        const float light = now.light[static_cast<std::size_t>(380 + i - 300)];
        EXPECT_NEAR(r->Spectrum->Values[i] * r->Spectrum->Scale, light, 1e-4f * light) << i;
    }
    EXPECT_EQ(r->PeakWl, 780.0f);  // a 2856 K radiator rises through the visible
    // Raw counts as the detector model gives them for that exposure.
    const auto frame = sim->rawFrame(sim->lastExposure(), 0.0);
    ASSERT_EQ(r->RawPixelCount, 1024);
    for (int i = 0; i < 1024; i += 97)
        EXPECT_EQ(r->RawPixels[i], frame[static_cast<std::size_t>(i)]) << i;
    // The device's corrections went into the record.
    EXPECT_EQ(r->XyzFactors[1], 1.5f);
    EXPECT_EQ(r->SpectrumFactor, 0.5f);
    EXPECT_EQ(r->CorrectionMatrix[1][1], 2.0);
    SpcFreeResult(r);
}

TEST_F(DeviceSimTest, CaptureWhoseStartFailsLeavesTheResultUntouched) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("WN004"), &sim);
    ASSERT_NE(d, nullptr);
    sim->addFault({SimFaultKind::BadStatus, 0x8002, 1, 0x1007});
    TMeasureResult* r = SpcNewResult();
    r->Cct = 1234;
    r->XyzFactors[0] = 7.0f;
    EXPECT_FALSE(DevCaptureFrame(d, r, 0, 100, 0));
    EXPECT_EQ(r->Cct, 1234u);
    EXPECT_EQ(r->XyzFactors[0], 7.0f);
    EXPECT_EQ(d->LastError, kErrReplyStatus);
    EXPECT_EQ(d->FailedCommand, 0x1007u);
    SpcFreeResult(r);
}

TEST_F(DeviceSimTest, RawFrameClearsTheValueFields) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX610T"), &sim);
    ASSERT_NE(d, nullptr);
    TMeasureResult* r = SpcNewResult();
    r->Cct = 5000;
    r->Lux = 12.0f;
    r->PctFlicker = 0.5f;
    sim->clearLog();
    ASSERT_TRUE(DevCaptureRawFrame(d, r, 2000));
    const auto rawLog = sim->transactions();
    const auto* start = lastOf(rawLog, 0x1007);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->params.at(7), 1u);  // raw only
    EXPECT_EQ(start->params.at(5), 1u);  // dark with the shutter (shutter and auto dark)
    EXPECT_EQ(r->Cct, 0u);
    EXPECT_EQ(r->Lux, 0.0f);
    EXPECT_EQ(r->PctFlicker, 0.0f);
    const auto frame = sim->rawFrame(2000, 0.0);
    EXPECT_EQ(r->RawPixelCount, d->PixelCount);
    EXPECT_EQ(r->RawPixels[500], frame[500]);
    SpcFreeResult(r);
}

TEST_F(DeviceSimTest, StatusWaitPollsByModelAndGivesUp) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N"), &sim);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DevPollCount(d, 100000), 100000u);
    EXPECT_EQ(DevPollPauseMicroseconds(d), 2000u);
    TDevice other{};
    other.Info.ModelCode = 0xB5;
    EXPECT_EQ(DevPollCount(&other, 100000), 3333u);
    other.SensorType = 4;
    EXPECT_EQ(DevPollPauseMicroseconds(&other), 500u);
    other.Info.ModelCode = 180;
    EXPECT_EQ(DevPollPauseMicroseconds(&other), 20000u);

    // An instrument that stays busy: the polls run out, false.
    sim->setBusyPolls(1000);
    ASSERT_TRUE(DevCmdSetup81(d, 0, 0) == false);  // not at this level: nothing sent
    sim->clearLog();
    ASSERT_TRUE(DevCmdMeasure(d, 10, 0));
    EXPECT_FALSE(DevWaitReady(d, 30));
    EXPECT_EQ(count(codes(*sim), 0x1003), 30);
    // A failed status read ends the wait at once.
    sim->clearLog();
    sim->addFault({SimFaultKind::BadStatus, 0x8001, 1, 0x1003});
    std::uint32_t state = 77;
    EXPECT_FALSE(DevWaitReadyStatus(d, 30, &state));
    EXPECT_EQ(count(codes(*sim), 0x1003), 1);
}

TEST_F(DeviceSimTest, ValueCommandsRoundTrip) {
    std::shared_ptr<SimSpectrometer> sim;
    SimModel m = model("RX610T");
    m.temperature = 31.5f;
    TDevice* d = plugAndOpen(m, &sim);
    ASSERT_NE(d, nullptr);

    float t = 0;
    ASSERT_TRUE(DevGetTemperature(d, &t));
    EXPECT_EQ(t, 31.5f);
    ASSERT_TRUE(DevSetClock(d, 5, 4, 3, 2, 1, 2026));
    EXPECT_EQ(sim->clockSet(), (std::array<std::int32_t, 6>{5, 4, 3, 2, 1, 2026}));
    std::uint8_t kind = 0;
    ASSERT_TRUE(DevGetParamByte(d, 21, &kind));
    EXPECT_EQ(kind, 3);
    ASSERT_TRUE(DevSetShutter(d, 0));
    EXPECT_FALSE(sim->shutterOpen());
    ASSERT_TRUE(DevSetShutter(d, 1));
    EXPECT_TRUE(sim->shutterOpen());

    const float gains[3] = {1.5f, 1.25f, 0.5f};
    ASSERT_TRUE(DevSetSpdGains(d, gains, 0.75f));
    const auto gainLog = sim->transactions();
    const auto* w = lastOf(gainLog, 0x0013);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(DevGetU32(w->dataBytes.data(), 0), 0x0013u);  // the block starts with the code
    float back[3] = {};
    float spd = 0;
    ASSERT_TRUE(DevGetSpdGains(d, back, &spd));
    EXPECT_EQ(back[1], 1.25f);
    EXPECT_EQ(spd, 0.75f);
    // A failed read hands nothing back.
    sim->addFault({SimFaultKind::BadStatus, 0x8001, 1, 0x0014});
    back[0] = -1.0f;
    EXPECT_FALSE(DevGetSpdGains(d, back, &spd));
    EXPECT_EQ(back[0], -1.0f);

    ASSERT_TRUE(DevSetMaxExposureCmd(d, 123456));
    std::uint32_t v = 0;
    ASSERT_TRUE(DevGetMaxExposure(d, &v));
    EXPECT_EQ(v, 123456u);
    sim->setMatrix(19, {2, 0, 0, 0, 2, 0, 0, 0, 2}, std::string(40, 'M'));
    ASSERT_TRUE(DevSetMatrixNumber(d, 19));
    ASSERT_TRUE(DevGetMatrixNumber(d, &v));
    EXPECT_EQ(v, 19u);
    double mat[9] = {};
    ASSERT_TRUE(DevReadMatrix(d, 19, mat));
    EXPECT_EQ(mat[0], 2.0);
    EXPECT_EQ(mat[8], 2.0);
    // Matrix numbers beyond 19 are refused before anything is sent.
    sim->clearLog();
    EXPECT_FALSE(DevReadMatrix(d, 20, mat));
    EXPECT_TRUE(sim->transactions().empty());
    // A value the generic word read could not get keeps the caller's value.
    sim->addFault({SimFaultKind::BadStatus, 0x8001, 1, 0x0024});
    v = 42;
    EXPECT_FALSE(DevGetFastMode(d, &v));
    EXPECT_EQ(v, 42u);
}

TEST_F(DeviceSimTest, FrameSeriesAndFlickerSamples) {
    std::shared_ptr<SimSpectrometer> sim;
    SimModel m = model("RX610T");
    m.pixelCount = 256;
    m.flickerHz = 100.0f;
    m.flickerDepth = 0.5f;
    TDevice* d = plugAndOpen(m, &sim);
    ASSERT_NE(d, nullptr);
    std::vector<std::uint16_t> frames(3 * 256);
    sim->clearLog();
    const double t0 = sim->clockSeconds();
    ASSERT_TRUE(DevReadFrameSeries(d, 1500, 1000, 3, frames.data(), 256));
    const auto log = sim->transactions();
    ASSERT_EQ(log.front().code, 0x6010);
    EXPECT_EQ(log.front().params.at(0), 1000u);  // rate
    EXPECT_EQ(log.front().params.at(1), 3u);     // frames
    EXPECT_EQ(log.front().params.at(2), 1500u);  // exposure
    const auto* read = lastOf(log, 0x6011);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->params.at(0), 768u);
    EXPECT_EQ(read->dataLength, 1536u);
    // Frames start every 1 / rate on the instrument's clock, or later when
    // the exposure and the read-out (340 us) take longer: 1840 us here.
    const auto f1 = sim->rawFrame(1500, t0 + 1840e-6);
    for (int i = 0; i < 256; i += 31) EXPECT_EQ(frames[256 + i], f1[std::size_t(i)]) << i;
    EXPECT_NE(frames[100], f1[100]);  // the light flickers from one frame to the next
    EXPECT_NEAR(sim->clockSeconds(), t0 + 3 * 1840e-6, 1e-9);

    std::vector<std::uint16_t> frames2(2 * 256);
    const double t2 = sim->clockSeconds();
    ASSERT_TRUE(DevReadFrameSeries2(d, 800, 2, frames2.data(), 256));
    EXPECT_EQ(frames2[300], sim->rawFrame(800, t2 + 1140e-6)[300 - 256]);

    std::vector<std::uint16_t> samples(200);
    ASSERT_TRUE(DevReadFlickerSamples(d, 1, 2000, 200, samples.data()));
    const auto flickerLog = sim->transactions();
    const auto* start = lastOf(flickerLog, 0x6000);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->params.at(0), 2000u);
    EXPECT_EQ(start->params.at(1), 200u);
    EXPECT_EQ(start->params.at(2), 1u);
    // 100 Hz at 2000 samples per second: a period of 20 samples.
    EXPECT_NEAR(samples[5], samples[25], 1);
    EXPECT_GT(samples[5], samples[15]);
}

TEST_F(DeviceSimTest, RowsAboveTheLevelSendNothing) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N@0x101"), &sim);
    ASSERT_NE(d, nullptr);
    sim->clearLog();
    d->LastError = 0x5003;
    std::uint32_t v = 0;
    std::uint8_t b = 0;
    float g[3], s;
    double mat[9];
    std::uint16_t buf[16];
    EXPECT_FALSE(DevCmdMeasureQF(d, 1, 0));
    EXPECT_FALSE(DevGetParamByte(d, 21, &b));
    EXPECT_FALSE(DevCmdMeasureEx(d, 1, 0, 0, 0));
    EXPECT_FALSE(DevGetSpdGains(d, g, &s));
    EXPECT_FALSE(DevGetMaxExposure(d, &v));
    EXPECT_FALSE(DevReadMatrix(d, 0, mat));
    EXPECT_FALSE(DevCmdSeries2Read(d, 1, buf));
    EXPECT_FALSE(DevSetShutter(d, 1));
    EXPECT_TRUE(sim->transactions().empty());
    EXPECT_EQ(d->LastError, 0x5003u);  // left as the previous command left it
}

// The device lock is re-entrant: a thread holding it can still run commands
// (the image transfer polls the status while it holds the lock).
TEST_F(DeviceSimTest, DeviceLockIsReentrant) {
    TDevice* d = plugAndOpen(model("RX410N"));
    ASSERT_NE(d, nullptr);
    TSpcLockGuard outer(&d->Lock);
    std::uint32_t state = 0;
    EXPECT_TRUE(DevReadStatus(d, &state));
    EXPECT_TRUE(DevWaitReady(d, 100));
}

TEST_F(DeviceSimTest, TwoInstrumentsCaptureInParallel) {
    TDevice* a = plugAndOpen(model("RX410N", 1));
    TDevice* b = plugAndOpen(model("RX610T", 2));
    ASSERT_TRUE(a && b);
    std::atomic<int> failures{0};
    auto run = [&](TDevice* d) {
        TMeasureResult* r = SpcNewResult();
        for (int i = 0; i < 20; ++i)
            if (!DevCaptureFrame(d, r, 0, 100, 0)) ++failures;
        SpcFreeResult(r);
    };
    std::thread t1(run, a), t2(run, b);
    t1.join();
    t2.join();
    EXPECT_EQ(failures.load(), 0);
}

// The instrument's own values come from the engine's computation of the
// light it sees: a 2856 K radiator gives its own colour temperature, and the
// PC-side computation of the spectrum the instrument sent agrees.
TEST_F(DeviceSimTest, InstrumentValuesAgreeWithTheComputationOnThePc) {
    SimSetValuesFunction(nullptr);
    std::shared_ptr<SimSpectrometer> sim;
    SimModel m = model("RX410N");
    m.flickerHz = 120.0f;
    m.flickerDepth = 0.25f;
    TDevice* d = plugAndOpen(m, &sim);
    ASSERT_NE(d, nullptr);
    TMeasureResult* r = SpcNewResult();
    ASSERT_TRUE(DevMeasureObj(d, r, 0, 100));
    EXPECT_NEAR(static_cast<double>(r->Cct), 2856.0, 3.0);
    EXPECT_NEAR(r->Yxy[1], 0.4476f, 0.0005f);  // CIE illuminant A
    EXPECT_NEAR(r->Yxy[2], 0.4074f, 0.0005f);
    EXPECT_GT(r->Lux, 1000.0f);
    EXPECT_NEAR(r->FootCandles, r->Lux / 10.7639f, 0.2f);
    EXPECT_NEAR(r->PctFlicker, 0.25f, 1e-6f);
    EXPECT_GT(r->CriRa, 99.0f);  // a Planckian radiator renders as its own reference
    EXPECT_GT(r->CriR[8], 99.0f);
    EXPECT_NEAR(r->DominantWl, 583.0f, 2.0f);
    EXPECT_GT(r->Purity, 0.0f);
    EXPECT_GT(r->Ppfd, r->PfdB);
    EXPECT_GT(r->PfdR, r->PfdB);  // a warm light

    TMeasureResult* pc = SpcNewResult();
    SpcCopyResult(pc, r);
    SpcDenormalizeSpectrum(pc->Spectrum);  // the instrument sends relative values and their peak
    pc->IlluminantCode = 1;
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, pc, kObserverCie1931));
    EXPECT_EQ(pc->Cct, r->Cct);
    EXPECT_NEAR(pc->Yxy[1], r->Yxy[1], 1e-5f);
    EXPECT_NEAR(pc->Yupvp[2], r->Yupvp[2], 1e-5f);
    EXPECT_NEAR(pc->Xyz[1], r->Lux, 1.0f);
    *pc->SpectrumCri = *pc->Spectrum;
    ASSERT_TRUE(SpcComputeCri(nullptr, pc));
    EXPECT_NEAR(pc->CriRa, r->CriRa, 0.01f);
    SpcComputePfdBands(pc);
    EXPECT_NEAR(pc->Ppfd, r->Ppfd, 1e-3f * r->Ppfd);
    SpcFreeResult(pc);
    SpcFreeResult(r);
}
