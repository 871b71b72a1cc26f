// The Tab key through every page, as a learner without a mouse goes: the
// page's controls in reading order (top left to bottom right within a
// group, the groups in the order the page is laid out), then the tab strip,
// then the column of controls on the right. Of the controls in the tables
// the key stops at those shown and enabled, and of a group of radio buttons
// at the chosen one; every control a user could reach is in the tables, and
// the way is the same in both languages.

#include "WindowTestSupport.h"

#include "app/CopyPanel.h"
#include "app/PanelWidgets.h"

#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The control that a focused widget belongs to: itself, or the named control
// around it (the field inside a spin-slider edit or a combo box).
QWidget* controlOf(QWidget* w, const QWidget* window)
{
    for (QWidget* c = w; c && c != window; c = c->parentWidget())
        if (!c->objectName().isEmpty() && !c->objectName().startsWith(u"qt_"))
            return c;
    return nullptr;
}

std::string nameOf(const QWidget* w) { return w ? w->objectName().toStdString() : std::string("?"); }

// The column of controls and the tab strip under the pages, on every page.
const std::vector<std::string> kColumn = {"tabTabSet", "btnHelp",     "btnAbout",    "spnTon",
                                          "spnBpm",    "spnWPM",      "ckbDeltaTempo", "spnDeltaBpm",
                                          "spnDeltaWpM", "spnDeltaSek", "btnStart",    "btnFertig",
                                          "btnExit"};

// Each page's controls in the order the Tab key takes them.
const std::vector<std::vector<std::string>> kPages = {
    {"rbtAlle", "rbtLektBis", "spnLekt", "rbtLektNeu", "btnChr1", "btnChr2", "btnChr3", "btnChr4", "btnChr5",
     "rbtGruppen", "rbtMenge1", "rbtMenge2", "rbtGetrennt", "rbtGemischt", "spnAnteil", "rbtGrpEinfach",
     "rbtPseudorufzeichen", "rbtKlartext", "scrWort", "rbtNormal", "rbtZufallsKlartext", "ckbFilter", "rbtDatei",
     "btnOpen", "spnGruppenZahl", "ckbMitlesen", "spnRatio", "spnStrLg", "spnZA", "spnWA", "btnBand", "ckbLerngerecht",
     "btnResetRhythm"},
    {"memKontrolle", "memCopy", "btnScore", "ckbTypeCopy", "btnTakeBack", "memMarked", "btnProgress", "ckbWeakFirst",
     "btnSaveWav", "pbxProgress", "btnBack", "btnClearStats", "btnKontrSpeich", "btnKontrDruck", "btnAktual",
     "btnCopy"},
    {"memEdit", "btnEdiLaden", "btnEdiLoesch", "btnEdiAnpass", "btnEdiSpeich", "btnEdiDruck", "btnEdiAbbruch",
     "rbtEdiNormal", "rbtEdiZufall", "ckbEdiFilter"},
    {"cmbBu", "cmbUml", "cmbZi", "cmbSatzZ", "cmbSonderZ", "ckbBu1", "ckbUml1", "ckbZi1", "ckbSatzZ1", "ckbSonder1",
     "ckbBu2", "ckbUml2", "ckbZi2", "ckbSatzZ2", "ckbSonder2", "btnVorgabe"},
    {"ckbOszi", "ckbSkala", "spfOszi", "spnZoomOszi", "spnZoomSkala", "spnSkala", "btnFistGeben", "btnIdealGeben",
     "cmbTaste", "btnTaste", "btnStartGeben", "btnPlaybackGeben", "btnEndGeben"},
    {"ckbSaveOnExit", "ckbHint", "ckbFilterSort", "ckbUmlaute", "rbtBpm", "rbtWpm", "rbtEnglisch", "rbtDeutsch",
     "btnKlang", "ckbBlaster", "btnSBAdr", "rbtSB0", "rbtSB8", "rbtTon1", "rbtTon2", "rbtTon3", "rbtTon4", "spnAttack",
     "spnRelease", "spnLautstaerke"},
};

bool takesTab(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

class TabOrderTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QApplication::setActiveWindow(window.get());
    }

    QWidget* control(const std::string& name) const
    {
        auto* w = window->findChild<QWidget*>(QString::fromStdString(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    /// Where the Tab key stops on page `page` as it is now: the tables'
    /// controls that take the focus, of radio buttons the chosen one.
    std::vector<std::string> stops(int page) const
    {
        std::vector<std::string> names = kPages[size_t(page)];
        names.insert(names.end(), kColumn.begin(), kColumn.end());
        std::vector<std::string> out;
        for (const std::string& name : names) {
            QWidget* w = control(name);
            if (!w)
                continue;
            // A spin-slider edit or a combo box takes the focus in its field;
            // of a group of radio buttons the chosen one takes it (Qt would
            // stop at the one focused last).
            const bool shown = w->isVisible() && w->isEnabled();
            if (auto* radio = qobject_cast<QRadioButton*>(w) ? qobject_cast<QRadioButton*>(w) : nullptr) {
                if (shown && radio->isChecked())
                    out.push_back(name);
            } else if (takesTab(w) || (shown && w->focusProxy())) {
                out.push_back(name);
            }
        }
        return out;
    }

    /// The controls the Tab key visits, from `first` until it comes back.
    std::vector<std::string> tabWay(const std::string& first) const
    {
        QWidget* start = control(first);
        if (!start)
            return {};
        start->setFocus(Qt::TabFocusReason);
        std::vector<std::string> way;
        for (int i = 0; i < 200; ++i) {
            const std::string name = nameOf(controlOf(QApplication::focusWidget(), window.get()));
            if (!way.empty() && name == way.front())
                break;
            if (way.empty() || way.back() != name)
                way.push_back(name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return way;
    }

    /// Every control on the page shown or in the column that the keyboard
    /// could reach, by the name of the control it belongs to.
    std::vector<std::string> reachable(int page) const
    {
        std::vector<std::string> found;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool here = window->nbkNotebook->widget(page)->isAncestorOf(w)
                              || window->pnlBedienContainer->isAncestorOf(w) || w == window->tabTabSet;
            if (here && takesTab(w))
                found.push_back(nameOf(controlOf(w, window.get())));
        }
        return found;
    }
};

} // namespace

TEST_F(TabOrderTest, TheTabKeyGoesThroughEveryPageInReadingOrderInBothLanguages)
{
    struct Case {
        int page;
        bool copyShown;   // the check page with the typed copy in the log's place
    };
    const Case cases[] = {{0, false}, {1, false}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}};
    for (bool english : {false, true}) {
        (english ? window->rbtEnglisch : window->rbtDeutsch)->setChecked(true);
        QApplication::processEvents();   // the speed unit follows the language
        for (const Case& c : cases) {
            SCOPED_TRACE((english ? "en page " : "de page ") + std::to_string(c.page) + (c.copyShown ? " copy" : ""));
            clickTab(c.page);
            if (c.copyShown != window->pnlCopy->isVisible() && c.page == 1)
                window->btnCopy->click();
            QApplication::processEvents();
            const std::vector<std::string> expected = stops(c.page);
            ASSERT_FALSE(expected.empty());
            const std::vector<std::string> way = tabWay(expected.front());
            EXPECT_EQ(way, expected);
            std::vector<std::string> listed = kPages[size_t(c.page)];
            listed.insert(listed.end(), kColumn.begin(), kColumn.end());
            for (const std::string& name : reachable(c.page))
                EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is in no table";
        }
        if (window->pnlCopy->isVisible())
            window->btnCopy->click();
    }
}

TEST_F(TabOrderTest, TheOtherRadioButtonsOfAGroupAreReachedWithTheArrowKeys)
{
    clickTab(0);
    window->rbtGruppen->setFocus(Qt::TabFocusReason);
    std::vector<std::string> reached;
    for (int i = 0; i < 5; ++i) {
        reached.push_back(nameOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"rbtGruppen", "rbtGrpEinfach", "rbtPseudorufzeichen", "rbtKlartext",
                                                 "rbtDatei"}));
}
