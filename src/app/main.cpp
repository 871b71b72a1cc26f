// Program entry: the application, the real timer service, the main window.

#include "app/TfrmCW.h"
#include "app/WindowScreenshots.h"
#include "platform/RealTimerService.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

namespace {

// Until the emulated PC is wired in, the ports lead nowhere: writes are
// dropped and reads answer as an empty bus does.
class SilentBus final : public PortBus {
public:
    void out(uint16_t, uint8_t) override {}
    uint8_t in(uint16_t) override { return 0xFF; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    RealTimerService timers;
    SilentBus bus;
    TfrmCW window(timers, bus);

    // QUILLBOX_SCREENSHOTS=<folder>: save a picture of every page and end.
    if (const char* folder = std::getenv("QUILLBOX_SCREENSHOTS"))
        return saveWindowScreenshots(window, QString::fromLocal8Bit(folder)) ? 0 : 1;

    window.showMaximized();
    return app.exec();
}
