#pragma once
// The course of 18 lessons: each adds a few letters, digits and signs to the
// characters already learnt. Lessons 19 and 20 have no cells of their own
// (all characters, and all characters plus).

#include <array>
#include <string>

struct LessonTable {
    static constexpr int kLessons = 18;
    static constexpr int kCellChars = 3;
    enum Cell { Letters = 0, Digits = 1, Signs = 2 };

    /// cells[lesson - 1][cell], each at most 3 characters (Windows-1252).
    std::array<std::array<std::string, 3>, kLessons> cells = builtIn();

    /// The built-in course.
    static std::array<std::array<std::string, 3>, kLessons> builtIn()
    {
        return {{
            {"elv", "0", ">"}, {"asq", "", ""}, {"t", "2", "="}, {"oc", "", "*"}, {"d", "5", "@"},
            {"r", "", "/?"},   {"i", "9", "%"}, {"gx", "", ""},  {"f", "4", ""},  {"jn", "", "~"},
            {"u", "7", ""},    {"h", "", ","},  {"", "8", "."},  {"kb", "", ""},  {"p", "3", ""},
            {"my", "", ""},    {"zw", "", ""},  {"", "16", ""},
        }};
    }

    /// Sets a cell, cut to its first three characters.
    void setCell(int lesson, Cell cell, const std::string& text)
    {
        if (lesson >= 1 && lesson <= kLessons)
            cells[size_t(lesson - 1)][cell] = text.substr(0, kCellChars);
    }
    const std::string& cell(int lesson, Cell cell) const { return cells[size_t(lesson - 1)][cell]; }
};
