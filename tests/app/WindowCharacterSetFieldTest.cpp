// The five character-set fields of the page "Zeichenvorrat" take exactly what
// is typed: a prefix of a text in the drop-down list stays a prefix when the
// field is left, and that is what the settings file gets.

#include "WindowTestSupport.h"

#include "app/Settings.h"
#include "app/TfrmCWSettings.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;

struct FieldCase {
    QComboBox* TfrmCW::*field;
    const char16_t* key;        // in section "Zeichenvorrat"
    const char16_t* offered;    // a text of the drop-down list
    const char16_t* typed;      // a prefix of it
};

const FieldCase kFields[] = {
    {&TfrmCW::cmbBu, u"Buchstaben", u"abcdefghijklmnopqrstuvwxyz", u"abcdefgh"},
    {&TfrmCW::cmbUml, u"Umlaute", u"äöü", u"äö"},
    {&TfrmCW::cmbZi, u"Ziffern", u"0123456789", u"0123"},
    {&TfrmCW::cmbSatzZ, u"Satzzeichen", u".,?/=", u".,"},
    {&TfrmCW::cmbSonderZ, u"Sonderzeichen", u">~*@", u">~"},
};

// Types `text` key by key; characters beyond ASCII arrive as key events that
// carry only their text, as from a keyboard layout that has them.
void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

TEST_F(WindowTest, TypingAPrefixIntoASetFieldKeepsThePrefixThroughTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    window->environmentEntries = {"HOME=/nowhere"};
    window->FormCreate(path);
    clickTab(3);
    // Completion only acts in the window that has the keyboard.
    QApplication::setActiveWindow(window.get());

    for (const FieldCase& c : kFields) {
        QComboBox* combo = (*window).*c.field;
        const QString offered = QString::fromUtf16(c.offered);
        const QString typed = QString::fromUtf16(c.typed);
        if (combo->findText(offered) < 0)
            combo->addItem(offered);
        combo->setEditText(offered);

        combo->setFocus();
        combo->lineEdit()->selectAll();
        typeText(combo->lineEdit(), typed);
        // Leaving the field: the focus moves on to the next control.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        EXPECT_FALSE(combo->hasFocus()) << combo->objectName().toStdString();
        EXPECT_EQ(combo->currentText().toStdString(), typed.toStdString()) << combo->objectName().toStdString();
    }

    TfrmCWSettings settings(*window);
    ASSERT_TRUE(saveSettings(path, settings, rememberBeforeFarewell(settings)));
    const IniFile saved = IniFile::load(path);
    for (const FieldCase& c : kFields)
        EXPECT_EQ(saved.value(u"Zeichenvorrat", c.key).value_or(QString()).toStdString(),
                  QString::fromUtf16(c.typed).toStdString());
}

TEST_F(WindowTest, TheWindowGoesDownWithTheFocusStillInASetField)
{
    // Taken down while a set field has the focus (a window that is not
    // closed first, as in the screenshot and probe runs): leaving the field
    // commits it while every control still exists.
    clickTab(3);
    QApplication::setActiveWindow(window.get());
    window->cmbSonderZ->setFocus();
    ASSERT_TRUE(window->cmbSonderZ->hasFocus());
    typeText(window->cmbSonderZ->lineEdit(), u"*"_s);
    window.reset();
}
