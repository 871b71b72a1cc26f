// The audio thread must not allocate: a device callback that waits for the
// allocator can miss its deadline. This file counts the C allocator's calls
// made while the real-time core renders, from its very first buffer on.

#include "platform/audio/BandSetup.h"
#include "platform/audio/QrmStations.h"
#include "platform/audio/RealtimeAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define QUILLBOX_COUNT_ALLOCATIONS 0   // the sanitizer owns the allocator
#else
#define QUILLBOX_COUNT_ALLOCATIONS 1
#endif

#if QUILLBOX_COUNT_ALLOCATIONS
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocationCount{0};
void noteAllocation()
{
    if (countingAllocations.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n)
{
    noteAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t n)
{
    noteAllocation();
    return __libc_realloc(p, n);
}
}
#endif

namespace {

#if QUILLBOX_COUNT_ALLOCATIONS
// Five seconds of device callbacks of 128 frames, from the core's first on,
// with the allocations counted; the loudest sample heard.
double renderCounted(RealtimeAudio& core)
{
    std::vector<float> buffer(128);
    double nowMs = 1000.0;
    double loudest = 0.0;
    allocationCount = 0;
    countingAllocations = true;
    for (int i = 0; i < 2000; ++i) {
        core.renderCallback(buffer.data(), int(buffer.size()), nowMs, 5.0, false);
        nowMs += 128.0 / 48.0;
        for (float x : buffer)
            loudest = std::max(loudest, double(std::fabs(x)));
    }
    countingAllocations = false;
    return loudest;
}
#endif

TEST(AudioThread, RenderingAllocatesNothingFromTheFirstBufferOn)
{
#if !QUILLBOX_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    RealtimeAudio core(20.0);
    // Key writes for both voices now and then, as a run makes them.
    std::vector<ChipWrite> writes;
    for (int i = 0; i < 40; ++i) {
        TimeMs at = TimeMs(1000 + 100 * i);
        writes.push_back({at, ChipPort::OplAddress, 0xB0});
        writes.push_back({at, ChipPort::OplData, uint8_t(i % 2 ? 0x0B : 0x2B)});
        writes.push_back({at, ChipPort::SpeakerGate, uint8_t(i % 2 ? 0x00 : 0x03)});
    }
    for (const ChipWrite& w : writes)
        core.submit(w);

    renderCounted(core);
    EXPECT_EQ(allocationCount.load(), 0);
    EXPECT_EQ(core.timing().applied(), writes.size());
#endif
}

// A run through a contest band, switched on and off twice: the stations are
// built on the submitting thread, the stage itself allocates nothing.
TEST(AudioThread, TheBandStageAllocatesNothing)
{
#if !QUILLBOX_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    RealtimeAudio core(20.0);
    BandSetup setup;
    setup.conditions = bandPreset(BandPreset::Contest);
    setup.conditions.flutter = true;
    for (TimeMs run : {TimeMs(1000), TimeMs(3000)}) {
        for (uint8_t b : encodeBandSetup(setup))
            core.submit({run, ChipPort::RenderBandSetup, b});
        core.submit({run, ChipPort::RenderBand, 1});
        for (int i = 0; i < 10; ++i)
            core.submit({TimeMs(run + 100 * i), ChipPort::SpeakerGate, uint8_t(i % 2 ? 0x00 : 0x03)});
        core.submit({TimeMs(run + 1500), ChipPort::RenderBand, 0});
        ++setup.seed;
    }
    const double loudest = renderCounted(core);
    EXPECT_EQ(allocationCount.load(), 0);
    EXPECT_GT(loudest, 0.05);   // the band was heard
#endif
}

TEST(AudioThread, InterferingStationsAllocateNothing)
{
#if !QUILLBOX_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    QrmStations qrm(5, 3, 0.5f, 666.0);
    std::vector<float> buffer(128);
    countingAllocations = true;
    allocationCount = 0;
    // Two minutes: every station goes through several transmissions and calls.
    for (int i = 0; i < 45000; ++i) {
        if (i == 30000)
            qrm.restart(6, 2, 0.5f, 700.0);   // a band switched on again
        qrm.addTo(buffer.data(), int(buffer.size()));
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    EXPECT_GE(qrm.transmissions(0), 1);
#endif
}

} // namespace
