/*
 * Builds a form's menu bar, its menus and their entries, each wrapped in a MenuItem that the form
 * keeps. A top-level item carries both its action and its menu, and entries are added through that
 * menu, so AddMenu has to come first. Clicking an item from code triggers the same action as the
 * user's choice.
 */
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {

MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;

void MenuItem::Click() { impl_->action->trigger(); }

namespace {

// Alt pressed and released alone selects the menu bar, as on the platform the program
// was designed for; Qt's own styles on Linux leave the key to the desktop.
class AltSelectsMenuBar : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

MenuItem* Form::AddMenu(const char* name, const std::string& text) {
  QMenuBar* bar = impl_->window->menuBar();
  // An empty bar means this is the first menu, so the style and the F10 shortcut are set up once
  // and not again for later menus.
  if (bar->actions().isEmpty()) {
    auto* style = new AltSelectsMenuBar;
    // setStyle does not take ownership; as a child of the bar, the style is deleted with it.
    style->setParent(bar);
    bar->setStyle(style);
    // F10 opens the first menu; Esc leaves it.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), impl_->window);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
      if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
    });
  }
  QMenu* menu = bar->addMenu(qt::ToText(text));
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return Keep<MenuItem>(std::make_unique<MenuItem::Impl>(menu->menuAction(), menu));
}

MenuItem* Form::AddBoundMenuItem(MenuItem* menu, const char* name, const std::string& text,
                                 Handler onClick) {
  QAction* action = menu->Internals().menu->addAction(qt::ToText(text));
  action->setObjectName(QString::fromLatin1(name));
  qt::Connect(action, &QAction::triggered, impl_->window, std::move(onClick));
  // Entries and separators have no menu of their own, so they cannot be passed as the menu
  // argument of these methods.
  return Keep<MenuItem>(std::make_unique<MenuItem::Impl>(action, nullptr));
}

MenuItem* Form::AddMenuSeparator(MenuItem* menu, const char* name) {
  QAction* separator = menu->Internals().menu->addSeparator();
  separator->setObjectName(QString::fromLatin1(name));
  return Keep<MenuItem>(std::make_unique<MenuItem::Impl>(separator, nullptr));
}

}  // namespace ui
