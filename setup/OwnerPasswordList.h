#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class Store;

// The workbench's owner password page: every company this computer knows, each with a button
// that opens the owner password reset sheet for it.
class OwnerPasswordList : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Owner password reset");
    static inline const QString footer =
        QStringLiteral("Opens a one-time password link for the company's Live address. The owner chooses the new password in the browser.");

    explicit OwnerPasswordList(Store& store, QWidget* parent = nullptr);

    // The company whose sheet is open; none without a sheet.
    std::optional<QString> company() const { return company_; }
    QDialog* sheet() const { return sheet_; }

private:
    void rebuild();
    void open(const QString& companyID);

    Store& store_;
    std::optional<QString> company_;
    QPointer<QDialog> sheet_;
    QWidget* group_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QStringList shown_;
};
