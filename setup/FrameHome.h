#pragma once

#include "CompanyRecords.h"

#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class ProgressSpinner;
class Capsule6;
class InkText;
class Monogram;
class QVBoxLayout;
class Store;
class ToggleSwitch;

// The path with "~" in place of a leading home folder, which must be followed by "/" or end
// the path; "/home/alice" stays as it is for the home "/home/al".
QString homeAsTilde(const QString& path, const QString& home);

// The sources page's mark: a dark rounded square with the stacked layers symbol in white.
class FrameMark : public QWidget {
    Q_OBJECT
public:
    explicit FrameMark(qreal size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};

// One company that can run on the developer's sources: its state, a switch that loads it onto
// the sources or back onto its release, and its studio while it runs on them.
class WorkshopRow : public QWidget {
    Q_OBJECT
public:
    WorkshopRow(Store& store, Company company, QWidget* parent = nullptr);

    // What the row says of the company's state.
    static QString statusLine(const Company& company);
    // The switch is on while the company is loaded on the sources and live.
    static bool loaded(const Company& company);
    static bool studioShown(const Company& company);

    const Company& company() const { return company_; }
    void setCompany(Company company);

    ToggleSwitch* loadSwitch() const { return switch_; }
    Capsule6* studioButton() const { return studio_; }
    ProgressSpinner* spinner() const { return spinner_; }
    InkText* statusText() const { return status_; }

private:
    void refresh();

    Store& store_;
    Company company_;
    Monogram* monogram_;
    InkText* name_;
    QWidget* dot_;
    InkText* status_;
    ProgressSpinner* spinner_;
    Capsule6* studio_;
    ToggleSwitch* switch_;
};

// The workbench page of the program's own sources, for its developers: the sources folder and
// version, the coding agent and the file manager on them, and the companies that can run on them.
class FrameHome : public QScrollArea {
    Q_OBJECT
public:
    explicit FrameHome(Store& store, QWidget* parent = nullptr);

    // The head's second line: the sources' version and folder.
    static QString sourcesLine(const Store& store, const QString& home);

    InkText* sourcesText() const { return sources_; }
    const std::vector<WorkshopRow*>& rows() const { return rows_; }

private:
    void refresh();

    Store& store_;
    InkText* sources_;
    QVBoxLayout* cardColumn_;
    std::vector<WorkshopRow*> rows_;
    std::vector<QWidget*> dividers_;
};
