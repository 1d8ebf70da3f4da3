/*
 * Turns a zero-based font step into the text that names it, with the number of steps taken from
 * VekStepsGeometry.
 */
#include "vekton_ui/core/appearance/font_steps.h"

#include "vekton_ui/core/appearance/geometry.h"

QString VekFontStepTexts::value(int step, const QString &standard) {
    if (step < 0 || step >= VekStepsGeometry::count)
        return {};
    return step == 1 ? standard : u"%1 / %2"_qs.arg(step + 1).arg(VekStepsGeometry::count);
}

QString VekFontStepTexts::increased(int step, const QString &standard) {
    // Neighbours past either end come back empty from value: step 7 asks for 8.
    return value(step + 1, standard);
}

QString VekFontStepTexts::decreased(int step, const QString &standard) {
    return value(step - 1, standard);
}

QString VekFontStepTexts::rowValue(int step, const QString &standard) {
    return step == 1 ? standard : QString();
}
