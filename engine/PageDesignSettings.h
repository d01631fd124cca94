#pragma once
// What the page designer keeps for one design kind. Plain values; the stamp stores them
// unexpanded so that a later run reads them back.

#include <QByteArray>
#include <QString>

#include <array>

struct PageDesignSettings {
    int sourceType = -1;
    QString sourceText;
    QString sourcePath;
    QByteArray sourcePassword; // never stored
    int sourcePage = 0;
    int color = 0;
    float scale = 1.0f;
    float rotation = 0.0f;
    float opacity = 1.0f;
    int rangeStart = -1;
    int rangeEnd = -1;
    int odd = 1;
    int even = 1;
    float left = 72.0f, right = 72.0f, top = 36.0f, bottom = 36.0f;
    bool hasFont = false;
    QString face;
    float fontSize = 11.0f;
    int charset = 0;
    int fontFlags = 0;
    // Placement of a watermark: in front of the content or behind it; alignments 0 left/top,
    // 1 centre, 2 right/bottom; offsets in points, or fractions of the page for unit 1 (percent).
    int front = 1;
    int positionUnit = 0;
    int hAlign = 1, vAlign = 1;
    float hOffset = 0, vOffset = 0;
    // Whether the mark shows on screen and in print (a mark hidden in either is drawn through an
    // optional-content group), and the fixed-print flag templates carry.
    int onScreen = 1, onPrint = 1;
    int fixedPrint = 0;
    // Header left, centre, right, then footer left, centre, right.
    std::array<QString, 6> texts;
    // Set once a setter ran in this run; a mark found later does not override it then.
    bool touched = false;
};

// The settings every kind shares (no kind argument).
struct PageDesignCommon {
    int batesDigits = 4;
    qint64 batesStart = 1;
    QString batesPrefix;
    QString batesSuffix;
    int year = 2000, month = 1, day = 1;
    int dateFormat = 0;
    int startPage = 0;
    int pageNumberFormat = 0;
};

// The largest margin accepted, in points (200 inches, the largest page size).
constexpr float kMaxDesignMargin = 14400.0f;
