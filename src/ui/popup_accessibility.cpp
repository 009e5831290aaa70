#include "ui/popup_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace trelvo {

namespace {

/// The popups listed, on the UI thread.
QList<QPointer<QWidget>>& listed() {
    static QList<QPointer<QWidget>> popups;
    return popups;
}

QList<QWidget*> open_popups() {
    QList<QWidget*> open;
    for (const QPointer<QWidget>& p : listed())
        if (p && p->isVisible()) open << p.data();
    return open;
}

/// The application's windows as Qt lists them, and after them the listed popups that are open.
/// Such a popup's own parent, for the tools, is the application already.
class ApplicationWithPopups final : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + int(open_popups().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const QList<QWidget*> popups = open_popups();
        return index - windows < popups.size()
                   ? QAccessible::queryAccessibleInterface(popups.at(index - windows))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child) return window;
        const qsizetype popup = open_popups().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }
};

QAccessibleInterface* application_accessible(const QString&, QObject* object) {
    return object && object == qApp ? new ApplicationWithPopups : nullptr;
}

// Before anything asks for the application's interface, which is made once and kept.
void install_application_accessible() { QAccessible::installFactory(application_accessible); }
Q_COREAPP_STARTUP_FUNCTION(install_application_accessible)

/// Tells the tools of the popup's coming and going as a child of the application, so that
/// one that keeps the application's children knows them anew.
class AnnounceOpenClose final : public QObject {
public:
    explicit AnnounceOpenClose(QWidget& popup) : QObject(&popup) { popup.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Hide) && QAccessible::isActive()) {
            // The bridge sends these as the children's change of the popup's parent.
            QAccessibleEvent change(
                watched, shown ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&change);
        }
        return false;
    }
};

}  // namespace

void list_with_windows_while_open(QWidget& popup) {
    if (listed().contains(&popup)) return;
    listed().removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    listed() << &popup;
    new AnnounceOpenClose(popup);
}

}  // namespace trelvo
