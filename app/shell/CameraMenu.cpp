/*
 * Fills a menu with commands for one document. Each command action carries its id as data and
 * hands it to the document's OnCommand when triggered. Just before the menu or one of its submenus
 * opens, the document is asked again which of that menu's ids are enabled. The inspection check
 * mark and the entries that depend on a running inspection are settled while building, so a menu
 * built earlier does not gain or lose those entries.
 */
#include "CameraMenu.h"

#include "CommandIds.h"
#include "TorvaneDoc.h"

#include "Globals.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

// Entry texts are marked with QT_TRANSLATE_NOOP and translated here, in context "CameraMenu".
QString Tr(const char* text) {
    return QCoreApplication::translate("CameraMenu", text);
}

// The menu owns the returned action. The document is the connection's context object, so the
// connection goes away with the document and a later click cannot reach a deleted one.
QAction* AddCommand(QMenu* menu, CTorvaneDoc* doc, const QString& text, int id) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    QObject::connect(action, &QAction::triggered, doc, [doc, id] { doc->OnCommand(id); });
    return action;
}

// Separators and submenu titles were given no id, so their data is invalid and they keep their
// state. Only the menu's direct actions are visited; the entries of a submenu are left to that
// submenu's own call.
void UpdateEnabling(QMenu* menu, CTorvaneDoc* doc) {
    for (QAction* action : menu->actions()) {
        if (action->data().isValid())
            action->setEnabled(doc->IsCommandEnabled(action->data().toInt()));
    }
}

} // namespace

// Build code 0 yields "English" and any other code the Chinese text. Neither goes through Tr, so
// an installed translation cannot change them.
QString OtherLanguageEntry() {
    // Names of languages are written in their own language in both builds.
    return BuildLanguageCode() == 0 ? QStringLiteral("English") : QStringLiteral("中文版本");
}

// Appends to whatever the menu already holds, so a second call on the same menu would double the
// entries. The document must still exist whenever the menu opens, because the refresh uses its
// plain pointer.
void BuildCameraMenu(QMenu* menu, CTorvaneDoc* doc) {
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Left - Right View")),
               ID_LAYOUT_LEFT_RIGHT);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Only - Left View")),
               ID_LAYOUT_ONLY_LEFT);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Only - Right View")),
               ID_LAYOUT_ONLY_RIGHT);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Up - Down View")), ID_LAYOUT_UP_DOWN);
    QMenu* viewSetup = menu->addMenu(Tr(QT_TRANSLATE_NOOP("CameraMenu", "View setup")));
    AddCommand(viewSetup, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Flip set")), ID_FLIP_SET);
    AddCommand(viewSetup, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Results View")),
               ID_LAYOUT_RESULTS);
    menu->addSeparator();
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Hide Target")), ID_HIDE_TARGET);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Show Target")), ID_SHOW_TARGET);
    menu->addSeparator();
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Open File")), ID_OPEN_FILE);
    menu->addSeparator();
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Start Video")), ID_START_VIDEO);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Stop Video")), ID_STOP_VIDEO);
    menu->addSeparator();
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Zoom In")), ID_ZOOM_IN);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Zoom Out")), ID_ZOOM_OUT);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Fit to Pane")), ID_FIT_TO_PANE);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Original Size")), ID_ORIGINAL_SIZE);
    menu->addSeparator();
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Clear Mark")), ID_CLEAR_MARK);
    menu->addSeparator();
    // The toolbar lies beyond the screen edge in full screen; its set-up commands live here too.
    QMenu* setupMenu = menu->addMenu(Tr(QT_TRANSLATE_NOOP("CameraMenu", "Setup")));
    AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Log In")), ID_LOGIN);
    AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Log Out")), ID_LOGOUT);
    AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Port Setup")), ID_PORT_SETUP);
    AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Camera Setup")),
               ID_CAMERA_SETUP);
    AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Teach Setup")), ID_TEACH);
    QAction* inspection = AddCommand(
        setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Inspection")), ID_INSPECTION_ON_OFF);
    inspection->setCheckable(true);
    // setChecked does not emit triggered, so setting the mark here does not send the inspection
    // command to the document.
    inspection->setChecked(doc->Inspection() != nullptr);
    // Without an inspection at this moment, both entries are left out altogether rather than shown
    // disabled.
    if (doc->Inspection()) {
        AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Reset Statistics")),
                   ID_RESET_STATISTICS);
        AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Inspect Now")),
                   ID_INSPECT_NOW);
    }
    AddCommand(setupMenu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "History")), ID_HISTORY);
    // The other language build: the English build offers Chinese, the Chinese one English.
    AddCommand(menu, doc, OtherLanguageEntry(), ID_SWITCH_CHINESE);
    AddCommand(menu, doc, Tr(QT_TRANSLATE_NOOP("CameraMenu", "Exit")), ID_EXIT);

    // The menu itself is the context here, not the document. Each of the three menus needs its own
    // connection, since opening the outer one refreshes none of the entries inside "View setup" or
    // "Setup".
    for (QMenu* m : {menu, viewSetup, setupMenu})
        QObject::connect(m, &QMenu::aboutToShow, m, [m, doc] { UpdateEnabling(m, doc); });
}
