#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;
class Store;

// The developer tab: the folder from which the newest sources run.
class WorkshopSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int formHeight = 340;

    // Asks for a folder; nothing when the user cancelled.
    using ChooseFolder = std::function<std::optional<QString>(QWidget* parent)>;
    // A modal directory chooser whose accept button reads "Use This Folder".
    static std::optional<QString> chooseWithDialog(QWidget* parent);

    WorkshopSettings(Store& store, ChooseFolder chooseFolder = {}, QWidget* parent = nullptr);

    // Lets the user choose the folder, and sets it unless they cancelled.
    void choose();
    // Tells the engine the folder (or "none"), then reads the status again; a failure goes to
    // the store's message.
    static QCoro::Task<> set(Store* store, QString value);

    QLabel* folderValue() const { return folder_; }
    QWidget* sourcesRow() const { return sourcesRow_; }
    QLabel* sourcesValue() const { return sources_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* noFolderButton() const { return noFolder_; }

private:
    void update();

    Store& store_;
    ChooseFolder chooseFolder_;
    QLabel* folder_ = nullptr;
    QWidget* sourcesRow_ = nullptr;
    QLabel* sources_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* noFolder_ = nullptr;
};
