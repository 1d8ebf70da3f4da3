import QtQuick
import VektonUi
import VektonUi.Native
import Zelvan.Appearance

// The look and feel page: the kit's appearance section on the appearance controller. Every choice goes to
// one of the controller's setters, which store it and tell the application; the page shows what the
// controller holds, in the interface language.
VekPage {
    id: page

    // A ZelvanAppearanceController.
    property QtObject controller: null

    objectName: "zelvanAppearancePage"
    maxWidth: 680
    bottomPadding: 32

    ZelvanAppearanceModel {
        id: model
        objectName: "zelvanAppearanceModel"
        controller: page.controller
    }

    VekAppearanceSection {
        objectName: "zelvanAppearanceSection"
        appearance: model.appearance
        themeMode: model.themeMode
        changeAppearance: function(value) { model.apply(value) }
        changeThemeMode: function(mode) { model.setMode(mode) }
        customColor: model.appearance.seed
        labels: VekAppearanceRules.labels(Qt.uiLanguage)
        fontStep: model.fontStep
        changeFontStep: function(step) { model.setFontStep(step) }
        boldText: model.boldText
        changeBoldText: function(on) { model.setBoldText(on) }
        reduceMotion: model.reduceMotion
        changeReduceMotion: function(on) { model.setReduceMotion(on) }
    }
}
