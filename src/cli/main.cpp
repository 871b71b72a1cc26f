// quillbox-cli: Quillbox's Morse engine without a window.

#include "cli/BadInput.h"
#include "cli/DecodeCommand.h"
#include "cli/KeyerCommand.h"
#include "cli/PracticeRender.h"
#include "cli/RenderCommand.h"
#include "cli/RenderOptions.h"
#include "cli/ScoreCommand.h"
#include "platform/ProgramVersion.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

// The first argument picks the command, the rest are passed on without it, and the value returned
// is the exit status. The test for no arguments must stay first, because everything after it reads
// args[0].
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        // Nothing asked for: the usage goes where errors go.
        std::cerr << RenderUsage() << "\n" << PracticeRenderUsage() << "\n" << ScoreUsage() << "\n" << DecodeUsage()
                  << "\n" << KeyerUsage();
        return kBadInput;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << RenderUsage() << "\n" << PracticeRenderUsage() << "\n" << ScoreUsage() << "\n" << DecodeUsage()
                  << "\n" << KeyerUsage() << "\nUsage: quillbox-cli --version\n\nPrints the version in one line.\n";
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "quillbox-cli " << ProgramVersion() << "\n";
        return 0;
    }
    // Copies all arguments after the command word; `score` alone hands over an empty list.
    if (args[0] == "score")
        return RunScoreCommand({args.begin() + 1, args.end()});
    if (args[0] == "decode")
        return RunDecodeCommand({args.begin() + 1, args.end()});
    if (args[0] == "keyer")
        return RunKeyerCommand({args.begin() + 1, args.end()});
    // From here on the command is `render`, as every other word has returned.
    if (args[0] != "render")
        return badInput("unknown command \"" + args[0] + "\" (see quillbox-cli --help)");
    // Both kinds of rendering share the word `render`, so this question comes before
    // ParseRenderOptions, which sees only what is not a practice rendering.
    if (IsPracticeRender({args.begin() + 1, args.end()})) {
        try {
            return RunPracticeRender({args.begin() + 1, args.end()});
        } catch (const std::exception& e) {
            return badInput(e.what());
        }
    }
    ParsedRender parsed = ParseRenderOptions({args.begin() + 1, args.end()});
    // Help is tested before the error, so a request for help wins when the parser reports both.
    if (parsed.help) {
        std::cout << RenderUsage() << "\n" << PracticeRenderUsage();
        return 0;
    }
    if (!parsed.error.empty())
        return badInput(parsed.error);
    // A failure while rendering becomes a bad-input message instead of ending the program with an
    // uncaught exception.
    try {
        return RunRender(parsed.options);
    } catch (const std::exception& e) {
        return badInput(e.what());
    }
}
