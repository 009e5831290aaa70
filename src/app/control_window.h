// The program's decorated main window; closing it ends the program.
#pragma once

#include <QWidget>

namespace trelvo {

class ControlWindow final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        Q_EMIT closed();
    }
};

}  // namespace trelvo
