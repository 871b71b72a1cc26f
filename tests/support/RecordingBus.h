#pragma once
// A port bus that records every write with the clock's time, for tests of
// code that drives the sound hardware. Reads answer from a small table.

#include "platform/Clock.h"
#include "platform/PortBus.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

/// The speaker switched on or off, as the gate port saw it.
struct SpeakerEdge {
    TimeMs timeMs;
    bool on;
    bool operator==(const SpeakerEdge&) const = default;
};

inline void PrintTo(const SpeakerEdge& e, std::ostream* os)
{
    *os << (e.on ? "on@" : "off@") << e.timeMs;
}

struct PortWrite {
    TimeMs timeMs;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite&) const = default;
};

class RecordingBus : public PortBus {
public:
    explicit RecordingBus(const Clock* clock = nullptr) : clock_(clock) {}
    explicit RecordingBus(const Clock& clock) : clock_(&clock) {}

    void out(uint16_t port, uint8_t value) override
    {
        writes.push_back({clock_ ? clock_->nowMs() : 0, port, value});
        if (port == 0x61)
            readValues[0x61] = value;   // the gate port reads back what was written
    }
    uint8_t in(uint16_t port) override
    {
        auto it = readValues.find(port);
        return it == readValues.end() ? 0xFF : it->second;
    }

    /// Writes to one port, in order.
    std::vector<PortWrite> writesTo(uint16_t port) const
    {
        std::vector<PortWrite> r;
        for (const PortWrite& w : writes)
            if (w.port == port)
                r.push_back(w);
        return r;
    }

    /// (register, value) pairs written through a select/data port pair.
    std::vector<std::pair<uint8_t, uint8_t>> registerWrites(uint16_t selectPort) const
    {
        std::vector<std::pair<uint8_t, uint8_t>> r;
        int reg = -1;
        for (const PortWrite& w : writes) {
            if (w.port == selectPort)
                reg = w.value;
            else if (w.port == selectPort + 1 && reg >= 0)
                r.emplace_back(uint8_t(reg), w.value);
        }
        return r;
    }

    /// Speaker edges from the writes to port 0x61 from write `from` on (both
    /// gate bits set: on), repeated states collapsed.
    std::vector<SpeakerEdge> speakerEdges(size_t from = 0) const
    {
        std::vector<SpeakerEdge> r;
        for (size_t i = from; i < writes.size(); ++i) {
            const PortWrite& w = writes[i];
            if (w.port != 0x61)
                continue;
            const bool on = (w.value & 3) == 3;
            if (r.empty() ? on : r.back().on != on)
                r.push_back({w.timeMs, on});
        }
        return r;
    }

    /// The last value written to register `reg` through `selectPort`; -1 if none.
    int lastRegister(uint16_t selectPort, uint8_t reg) const
    {
        int v = -1;
        for (auto [r, value] : registerWrites(selectPort))
            if (r == reg)
                v = value;
        return v;
    }

    std::vector<PortWrite> writes;
    std::map<uint16_t, uint8_t> readValues{{0x61, 0x30}};

private:
    const Clock* clock_;
};
