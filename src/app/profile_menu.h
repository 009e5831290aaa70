// The profile menu: an option menu that always shows the current profile's name, even one
// its list does not hold yet, and that looks like a menu.
#pragma once

#include <QComboBox>
#include <QStringList>

namespace trelvo {

class ProfileMenu final : public QComboBox {
    Q_OBJECT
public:
    explicit ProfileMenu(QWidget* parent = nullptr);

    /// Replaces the list and shows current, whether or not the list holds it.
    void set_names(const QStringList& names, const QString& current);
    /// The name on the menu's face.
    QString shown_name() const;

    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString outside_name_;
};

}  // namespace trelvo
