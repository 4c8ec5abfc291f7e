#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class Store;

// The companies tab: each company's folder and its removal from this computer's list.
class CompanySettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int formHeight = 420;

    explicit CompanySettings(Store& store, QWidget* parent = nullptr);

    // Asks the engine to forget the company, then reads the status again; a failure goes to the
    // store's message.
    static QCoro::Task<> remove(Store* store, QString companyId);

    // The remove button of one company; nothing when it has none.
    QPushButton* removeButton(const QString& companyId) const;

private:
    void update();

    Store& store_;
    QStringList shown_;
    QVBoxLayout* sections_ = nullptr;
};
