#pragma once

#include <QWidget>

// A window of the application opened by its id, with its title and size; the view it shows is
// given by the subsystem that owns it.
class SceneWindow : public QWidget {
    Q_OBJECT
public:
    SceneWindow(const QString& id, const QString& title, const QSize& size, QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    // Puts the window's view in place of the one shown.
    void setContent(QWidget* view);
    QWidget* content() const { return content_; }

private:
    QString id_;
    QWidget* content_ = nullptr;
};
