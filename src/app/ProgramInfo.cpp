/*
 * Builds the texts behind the information options and hands the program's identity to Qt.
 * answerInfoOption works on plain strings and a stream and needs no application object, while
 * setProgramIdentity goes through QGuiApplication and QIcon and so belongs to the real start.
 * ProgramVersion() feeds both paths, so the printed version and the one Qt holds agree.
 */
#include "app/ProgramInfo.h"

#include "platform/ProgramVersion.h"

#include <QGuiApplication>
#include <QIcon>

#include <algorithm>

const char* const kDesktopId = "org.quillbox.quillbox";

void setProgramIdentity()
{
    QGuiApplication::setApplicationVersion(QString::fromUtf8(ProgramVersion()));
    // Qt expects the name of the desktop entry without its ".desktop" suffix, so the bare id goes
    // in.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/quillbox.svg")));
}

std::string VersionLine()
{
    return std::string("quillbox ") + ProgramVersion();
}

std::string TrainerUsage()
{
    return R"(Usage: quillbox [--sound-report] [Qt options]
       quillbox --version | --help

Quillbox, a Morse-code (CW) trainer: reception practice with exact Morse
timing, and sending practice with a straight key (keyboard, mouse, MIDI,
serial port or joystick), decoded and drawn as an oscillogram.

Options:
  --sound-report   at exit, print one line per figure of the sound path
                   (device, host API, period, delay, look-ahead, late writes,
                   underruns)
  --version        print the version and exit
  --help           this text
The usual Qt options (-platform, -display, -style, ...) apply as well.

Files:
  Quillbox.INI     the settings: next to the program when a file of that name
                   is there and the folder is writable, else
                   $XDG_CONFIG_HOME/quillbox/ (~/.config/quillbox/)
  QuillboxStats.txt  the scores of typed copy, beside Quillbox.INI

Environment:
  BLASTER          the A field gives the emulated sound card's port (A220)
  JACK_DEFAULT_SERVER  the JACK server to play to, when one runs

Exit status: 0 when the program ends (also after --version and --help); not 0
when the window system cannot be reached.
)";
}

std::optional<int> answerInfoOption(const std::vector<std::string>& args, std::ostream& out)
{
    const auto has = [&args](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    // Help is looked for first, so "--version --help" prints the usage alone. Arguments are
    // compared whole: "--help=x" does not match, and the trainer starts.
    if (has("--help") || has("-h")) {
        out << TrainerUsage();
        return 0;
    }
    if (has("--version")) {
        out << VersionLine() << "\n";
        return 0;
    }
    return std::nullopt;
}
