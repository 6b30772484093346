/*
 * Fills the camera pop-up menu with commands that end in the document's OnCommand. An entry
 * carries its command id twice: the triggered handler captures it to run the command, and the
 * action's data holds it so that the enabling pass can ask the document about it when a menu
 * opens. Entries are appended to the menu given, so a second call on the same menu would double
 * them.
 */
#include "CameraMenu.h"

#include "CommandIds.h"
#include "TorvaneDoc.h"

#include <QMenu>

namespace {

// The document is the connection's context object, so the connection ends when the document is
// destroyed.
QAction* AddCommand(QMenu* menu, CTorvaneDoc* doc, const char* text, int id) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setData(id);
    QObject::connect(action, &QAction::triggered, doc, [doc, id] { doc->OnCommand(id); });
    return action;
}

// Separators and submenu titles carry no data; without the validity check they would be asked
// about as command 0.
void UpdateEnabling(QMenu* menu, CTorvaneDoc* doc) {
    for (QAction* action : menu->actions()) {
        if (action->data().isValid())
            action->setEnabled(doc->IsCommandEnabled(action->data().toInt()));
    }
}

} // namespace

void BuildCameraMenu(QMenu* menu, CTorvaneDoc* doc) {
    AddCommand(menu, doc, "Left - Right View", ID_LAYOUT_LEFT_RIGHT);
    AddCommand(menu, doc, "Only - Left View", ID_LAYOUT_ONLY_LEFT);
    AddCommand(menu, doc, "Only - Right View", ID_LAYOUT_ONLY_RIGHT);
    AddCommand(menu, doc, "Up - Down View", ID_LAYOUT_UP_DOWN);
    QMenu* viewSetup = menu->addMenu("View setup");
    AddCommand(viewSetup, doc, "Flip set", ID_FLIP_SET);
    menu->addSeparator();
    AddCommand(menu, doc, "Hide Target", ID_HIDE_TARGET);
    AddCommand(menu, doc, "Show Target", ID_SHOW_TARGET);
    menu->addSeparator();
    AddCommand(menu, doc, "Open File", ID_OPEN_FILE);
    menu->addSeparator();
    AddCommand(menu, doc, "Start Video", ID_START_VIDEO);
    AddCommand(menu, doc, "Stop Video", ID_STOP_VIDEO);
    menu->addSeparator();
    AddCommand(menu, doc, "Zoom In", ID_ZOOM_IN);
    AddCommand(menu, doc, "Zoom Out", ID_ZOOM_OUT);
    AddCommand(menu, doc, "Original Size", ID_ORIGINAL_SIZE);
    menu->addSeparator();
    AddCommand(menu, doc, "Clear Mark", ID_CLEAR_MARK);
    menu->addSeparator();
    // The toolbar lies beyond the screen edge in full screen; its set-up commands live here too.
    QMenu* setupMenu = menu->addMenu("Setup");
    AddCommand(setupMenu, doc, "系统登录", ID_LOGIN);
    AddCommand(setupMenu, doc, "登入注销", ID_LOGOUT);
    AddCommand(setupMenu, doc, "端口设置", ID_PORT_SETUP);
    AddCommand(setupMenu, doc, "像机设置", ID_CAMERA_SETUP);
    AddCommand(setupMenu, doc, "教导设置", ID_TEACH);
    AddCommand(menu, doc, "中文版本", ID_SWITCH_CHINESE);
    AddCommand(menu, doc, "Exit", ID_EXIT);

    // A menu's actions() does not reach into its submenus, so the two submenus need their own
    // hooks beside the main menu's.
    for (QMenu* m : {menu, viewSetup, setupMenu})
        QObject::connect(m, &QMenu::aboutToShow, m, [m, doc] { UpdateEnabling(m, doc); });
}
