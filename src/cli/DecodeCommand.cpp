#include "cli/DecodeCommand.h"

#include "cli/BadInput.h"

#include "keying/KeyIntervals.h"
#include "platform/Cp1252.h"

#include <fstream>
#include <iostream>
#include <optional>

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
    // Read and keyed one line at a time: memory stays small and the time
    // grows with the length of the input, whatever it is.
    std::ifstream file;
    const bool fromStdin = args.empty() || args[0] == "-";
    if (fromStdin) {
        std::ios::sync_with_stdio(false);   // standard input through its own buffer
    } else {
        file.open(args[0]);
        if (!file)
            return bad("cannot read " + args[0]);
    }
    std::istream& in = fromStdin ? std::cin : file;
    KeyIntervalReader reader(in);
    KeyIntervalDecoder decoder;
    while (const std::optional<int32_t> interval = reader.next())
        decoder.add(*interval);
    if (reader.readFailed())
        return bad("cannot read " + (fromStdin ? std::string("standard input") : args[0]) + ": " + reader.error());
    if (!reader.error().empty())
        return bad(reader.error());
    const DecodedIntervals decoded = decoder.finish();
    std::cout << cp1252::decode(std::string_view(decoded.text)).toStdString() << "\n"
              << "threshold " << decoded.thresholdMs << " ms\n"
              << "speed " << decoded.speedBpm << " BpM, " << decoded.speedWpm << " WpM\n";
    return 0;
}
