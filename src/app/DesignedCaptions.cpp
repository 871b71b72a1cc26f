/*
 * Turns a text number into its caption through one fixed table. The table is built on the first
 * call and is only read after that, so calls need no preparation and may come in any order.
 * Captions come back exactly as written: the blanks around some of them stay, and so does each
 * ampersand, which Qt buttons and tabs take as the mark of the Alt key, so "&Start" answers to
 * Alt+S.
 */
#include "app/DesignedCaptions.h"

#include <unordered_map>

QString designedCaption(uint16_t number)
{
    // The values are pointers to string literals, which live as long as the program, so the table
    // owns no text. Numbers must be unique: of two entries with the same number the map would keep
    // just one, without any error.
    static const std::unordered_map<uint16_t, const char*> captions{
        {10, "&CW"}, {11, "&Kontrolle"}, {12, "Edit&or"}, {13, "Zeichen&vorrat"},
        {14, "&Geben"}, {15, "&Einstellungen"},
        {100, "&Start"}, {101, "Pau&se"}, {102, "Fort&setzen"},
        {110, "Abbruch"}, {120, "Exit"}, {130, "Hilfe"}, {140, "Über..."},
        {150, "Ton (H&z):"}, {160, "Tempo&:"}, {170, "variabel bis:"}, {180, "Var.-Intervall"},
        {1010, " Kenntnisstand / Zeichenvorrat "}, {1015, "(Vorrat editiert)"},
        {1020, "&alle Zeichen"}, {1030, "b&is Lektion ===>"}, {1040, "&neu: Lektion ==>"},
        {1050, "Neu:"},
        {1100, " Betriebsart "}, {1110, "&Fünfergruppen"}, {1120, "nur Menge &1"},
        {1130, "nur Menge &2"}, {1140, "beide &getrennt"}, {1150, "ge&mischt"},
        {1160, "Anteil Menge 2:"}, {1170, "Fünfergruppen - nur &Buchstaben"},
        {1180, "&Pseudorufzeichen"}, {1190, "Klar&text (Editor) ab Wort"},
        {1200, "normal"}, {1210, "Zufall"}, {1220, "Filter"}, {1230, "&Datei"},
        {1240, "Datei..."}, {1300, "Da&uer (Sekunden):"},
        {1400, " Info "}, {1410, "Te&xt"}, {1420, "Zeichen"}, {1430, "Gruppen"},
        {1440, "Sekunden"}, {1450, "BpM (Soll)"}, {1451, "WpM (Soll)"},
        {1460, "BpM (Ist)"}, {1461, "WpM (Ist)"}, {1490, "neue Zeichen:"},
        {1600, " Rhythmus "}, {1610, "Tastve&rhältnis:"}, {1620, "Strichl&änge:"},
        {1630, "Zei&chenabstand:"}, {1640, "&Wortabstand:"}, {1650, "&lerngerecht"},
        {1660, "Reset"},
        {2010, "Speichern..."}, {2020, "Drucken..."}, {2030, "Anzeige"},
        {2510, "&Laden..."}, {2520, "Lös&chen"}, {2530, "&Anpassen"},
        {2540, "S&peichern..."}, {2550, "&Drucken..."}, {2560, "A&bbruch"},
        {2570, "normal"}, {2580, "Zufall"}, {2590, "Filter"}, {2600, "Zl."},
        {3010, " Buchstaben "}, {3020, " Umlaute "}, {3030, " Ziffern "},
        {3040, " Satzzeichen "}, {3050, " Verkehrszeichen "},
        {3060, "(Darstellung: >=KA +=AR *=SK %=VE @=AS ~=Irrung)"},
        {3100, " Zeichenmenge 1 "}, {3110, "Buchstaben"}, {3120, "Umlaute"},
        {3130, "Ziffern"}, {3140, "Satzzeichen"}, {3150, "Verkehrszeichen"},
        {3200, " Zeichenmenge 2"}, {3300, "&Vorgabe"},
        {4010, "&Oszillograph"}, {4020, "Element 1:"}, {4030, "Element 2:"},
        {4040, "Ratio:"}, {4050, "BpM"}, {4051, "WpM"}, {4070, "Zeichen"},
        {4080, "Zoom Osz&illogramm"}, {4090, "Zoo&m Skala"}, {4100, "verschie&be Skala"},
        {4110, "Skala ei&n"}, {4200, " Gebevorlage "},
        {4300, "(Tastenanschluß: Joystick Knopf 1 - Für evtl. Schäden wird nicht gehaftet!)"},
        {4310, "&Gebekontrolle starten"}, {4320, "Durchgang &wiedergeben"},
        {4321, "Wiedergabe S&top"}, {4330, "Gebemodus be&enden"},
        {5100, "Programm-Einstellungen"}, {5110, "Einstellungen beim Verlassen speichern"},
        {5120, "Bedienungs-Tips anzeigen"}, {5130, "Gefilterten Klartext immer sortieren"},
        {5140, "  Umlaute"}, {5150, " Geschwindigkeit "}, {5160, "in &BpM"},
        {5170, "in &WpM"}, {5180, " Sprache "}, {5185, "En&glish"}, {5190, "&Deutsch"},
        {5200, "Soundblaster"}, {5210, "Soundb&laster ein"}, {5220, "Adresse: $"},
        {5230, " Klangfarbe "}, {5240, "Ton 1"}, {5250, "Ton 2"}, {5260, "Ton 3"},
        {5270, "Ton 4"}, {5280, " Hüllkurve "}, {5290, "Attack"}, {5300, "Release"},
        {5310, "Lautstärke"},
    };
    // The numbers have gaps, so a miss is an ordinary result: 1450 finds "BpM (Soll)" and 1451
    // "WpM (Soll)", while 1452 reaches end() and yields an empty string.
    auto it = captions.find(number);
    // Captions such as "Über..." hold characters outside ASCII, so the bytes are decoded as UTF-8;
    // read as Latin-1, each umlaut would become two wrong characters. This relies on the compiler
    // storing these literals as UTF-8.
    return it == captions.end() ? QString() : QString::fromUtf8(it->second);
}
