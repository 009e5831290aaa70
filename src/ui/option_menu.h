// An option menu (the profile menu, the studio's layer menu) that always shows its current
// name, even one its list does not hold, and that looks like a menu.
#pragma once

#include <QComboBox>
#include <QStringList>

namespace trelvo {

class OptionMenu final : public QComboBox {
    Q_OBJECT
public:
    explicit OptionMenu(QWidget* parent = nullptr);

    /// Replaces the list and shows current, whether or not the list holds it.
    void set_names(const QStringList& names, const QString& current);
    /// The name on the menu's face.
    QString shown_name() const;
    /// Names the menu for assistive tools by the label beside it, which stays, instead of by
    /// the name on its face (they read that as its value).
    void name_by_label(const QString& label);

    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Only the left button opens the list: the right one is for a context menu.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void name_for_assistive_tools();

    QString outside_name_;
    QString label_;
};

}  // namespace trelvo
