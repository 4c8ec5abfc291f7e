#pragma once

#include <QObject>

#include <functional>

// The program's keys that work in every one of its windows, as on every desktop: Ctrl+, opens
// the settings and Ctrl+Q quits. It watches the whole application, so a new window needs
// nothing to get them; the application makes one and keeps it.
class AppKeys : public QObject {
    Q_OBJECT
public:
    AppKeys(std::function<void()> openSettings, std::function<void()> quit, QObject* parent = nullptr);
    ~AppKeys() override;

    static QKeyCombination settingsKey() { return QKeyCombination(Qt::ControlModifier, Qt::Key_Comma); }
    static QKeyCombination quitKey() { return QKeyCombination(Qt::ControlModifier, Qt::Key_Q); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> openSettings_;
    std::function<void()> quit_;
};
