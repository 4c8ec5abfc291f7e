#pragma once

#include <QWidget>

#include <functional>

class LeanButton;
class PointView;
class QLabel;

// The main window's page while there is no company: an empty point, a welcome and the way to
// add the first company, which opens the setup window.
class FirstOpen : public QWidget {
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString& id)>;

    explicit FirstOpen(OpenWindow openWindow, QWidget* parent = nullptr);

    LeanButton* addButton() const { return add_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OpenWindow openWindow_;
    PointView* point_;
    QLabel* welcome_;
    LeanButton* add_;
};
