#pragma once

#include "CancelToken.h"
#include "CardStyle.h"
#include "CompanyRecords.h"

#include <QString>

#include <optional>
#include <vector>

class QTextEdit;
class Store;

// The last lines of one company's log, read from the engine every 2 seconds while the card is
// shown. The lines live in the store, so they outlast the card.
class LogCard : public CardStyle {
    Q_OBJECT
public:
    // Without a height the card takes all the height it is given.
    LogCard(Store& store, Company company, std::optional<qreal> height = std::nullopt, QWidget* parent = nullptr);
    ~LogCard() override;

    inline static const QString placeholder = QStringLiteral("Nothing in the log yet.");

    // The company's log file, which the engine keeps; the card only shows it in the file manager.
    static QString logPath(const QString& companyId);
    // Whether a line reads as trouble and is shown in red.
    static bool isAlarm(const QString& line);

    const Company& company() const { return company_; }
    // The lines as shown: the store's entry for the company, else the one placeholder line.
    std::vector<QString> shownLines() const;
    // Whether the reading loop runs.
    bool reading() const { return reading_.has_value(); }
    QTextEdit* linesView() const { return lines_; }

    // The header's two actions.
    void copy() const;
    void showInFileManager() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showLines(bool force = false);
    void scrollToEnd();
    void stopReading();

    Store& store_;
    Company company_;
    QTextEdit* lines_;
    std::vector<QString> drawn_;
    bool drawnOnce_ = false;
    std::optional<CancelToken> reading_;
};
