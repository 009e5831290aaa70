// The program's decorated main window; closing it ends the program.
#pragma once

#include <QWidget>

namespace trelvo {

class ControlWindow final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        emit closed();
    }
};

}  // namespace trelvo
