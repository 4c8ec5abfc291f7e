#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

// One row of the "Get Company" step: its label, and nothing while it runs, true when done,
// false when it failed.
struct ProgressRow {
    QString label;
    std::optional<bool> state;

    friend bool operator==(const ProgressRow&, const ProgressRow&) = default;
};

// The rows of the "Get Company" step, one under the other: a small progress indicator, a green
// check or a red cross before each label.
class ProgressList : public QWidget {
    Q_OBJECT
public:
    explicit ProgressList(QWidget* parent = nullptr);

    void setRows(const std::vector<ProgressRow>& rows);
    const std::vector<ProgressRow>& rows() const { return rows_; }

private:
    std::vector<ProgressRow> rows_;
    QVBoxLayout* layout_;
};
