// Program entry: the application, the real timer service, the emulated PC
// behind the port bus with its sound output, and the main window.

#include "app/TfrmCW.h"
#include "app/WindowScreenshots.h"
#include "platform/RealTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/SoundOutput.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    RealTimerService timers;
    std::unique_ptr<SoundOutput> sound = OpenSoundOutput(std::cerr);
    uint16_t cardBase = EmulatedPc::kDefaultCardBase;
    if (const char* blaster = std::getenv("BLASTER"))
        cardBase = EmulatedPc::cardBaseFromBlaster(blaster).value_or(cardBase);
    EmulatedPc pc(timers, *sound, cardBase);
    TfrmCW window(timers, pc);

    // QUILLBOX_SCREENSHOTS=<folder>: save a picture of every page and end.
    if (const char* folder = std::getenv("QUILLBOX_SCREENSHOTS"))
        return saveWindowScreenshots(window, QString::fromLocal8Bit(folder)) ? 0 : 1;

    window.showMaximized();
    return app.exec();
}
