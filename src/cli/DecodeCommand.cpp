#include "cli/DecodeCommand.h"

#include "cli/BadInput.h"

#include "keying/KeyIntervals.h"
#include "platform/Cp1252.h"

#include <fstream>
#include <iostream>

namespace {

int bad(const std::string& message)
{
    return badInput(message, "quillbox-cli decode");
}

} // namespace

std::string DecodeUsage()
{
    return "quillbox-cli decode [FILE]\n"
           "  Decodes keyed intervals as send mode does: one interval a line, a positive\n"
           "  number of milliseconds for a mark (key down), a negative one for a gap\n"
           "  (key up); '#' starts a comment. Reads FILE, or standard input without one\n"
           "  or with \"-\". Prints the decoded text, the decoder's final threshold in ms\n"
           "  and the keying speed in BpM and WpM. Bad input: exit status 2.\n"
           "  Example: printf '60\\n-60\\n180\\n-180\\n' | quillbox-cli decode\n";
}

int RunDecodeCommand(const std::vector<std::string>& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << DecodeUsage();
        return 0;
    }
    if (args.size() > 1)
        return bad("one input file at most (see quillbox-cli --help)");
    ParsedIntervals parsed;
    if (args.empty() || args[0] == "-") {
        parsed = ParseKeyIntervals(std::cin);
    } else {
        std::ifstream file(args[0]);
        if (!file)
            return bad("cannot read " + args[0]);
        parsed = ParseKeyIntervals(file);
        if (file.bad())
            return bad("cannot read " + args[0]);
    }
    if (!parsed.error.empty())
        return bad(parsed.error);
    const DecodedIntervals decoded = DecodeKeyIntervals(parsed.intervals);
    std::cout << cp1252::decode(std::string_view(decoded.text)).toStdString() << "\n"
              << "threshold " << decoded.thresholdMs << " ms\n"
              << "speed " << decoded.speedBpm << " BpM, " << decoded.speedWpm << " WpM\n";
    return 0;
}
