// The window system's event stamps on the program's clock: the smallest
// receipt delay seen sets the offset; a late event keeps its own time.

#include "platform/keyinput/EventTimeMapper.h"

#include <gtest/gtest.h>

TEST(EventTimeMapper, EventsKeepTheirOwnTimeHoweverLateTheyArrive)
{
    struct Step {
        const char* what;
        uint64_t stampMs;
        TimeMs receivedMs;
        TimeMs expectedMs;
    };
    const Step steps[] = {
        {"first event: taken as prompt", 500'000, 1000, 1000},
        {"arrives 150 ms late", 500'090, 1240, 1090},
        {"arrives sooner than the first: the offset shrinks", 500'200, 1195, 1195},
        {"late again, by the new offset", 500'300, 1400, 1295},
        {"no stamp: the receipt time", 0, 1500, 1500},
        {"the event clock jumped back (restart): start afresh", 1'000, 1600, 1600},
        {"and goes on from there", 1'050, 1700, 1650},
    };
    EventTimeMapper mapper;
    for (const Step& s : steps)
        EXPECT_EQ(mapper.eventTime(s.stampMs, s.receivedMs), s.expectedMs) << s.what;
}
