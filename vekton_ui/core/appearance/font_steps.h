#pragma once

#include <QString>

// How the font-size control announces itself: the standard word at step 1, else "n / 8"; the increased and
// decreased values are empty at the ends.
class VekFontStepTexts {
public:
    static QString value(int step, const QString &standard);
    static QString increased(int step, const QString &standard);
    static QString decreased(int step, const QString &standard);
    // The font-size row shows the standard word at step 1 and no value at any other step.
    static QString rowValue(int step, const QString &standard);
};
