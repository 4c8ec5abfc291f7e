#pragma once

#include "PageSheet.h"
#include "WindowOverlay.h"

#include <QObject>
#include <QString>

#include <optional>

class QTimer;

// What the main window keeps of its own, shared with the pieces drawn in it (title bar, stage,
// footer, cards): the open panel, the open sheet, a passing hint under the state word and the
// company last handed to the coding agent. Every change emits changed().
class LauncherViewState : public QObject {
    Q_OBJECT
public:
    explicit LauncherViewState(std::optional<WindowOverlay> overlay = std::nullopt, QObject* parent = nullptr);

    const std::optional<WindowOverlay>& overlay() const { return overlay_; }
    void setOverlay(std::optional<WindowOverlay> overlay);

    const std::optional<PageSheet>& sheet() const { return sheet_; }
    void setSheet(std::optional<PageSheet> sheet);

    const std::optional<QString>& hint() const { return hint_; }
    // Shows the hint until `milliseconds` have passed, replacing a hint shown before and its
    // clearing.
    void showHint(const QString& hint, int milliseconds);
    // Stops the clearing of the hint, if one waits, and removes the hint.
    void clearHint();
    bool hintClearing() const;

    const std::optional<QString>& handedToAgent() const { return handedToAgent_; }
    void setHandedToAgent(std::optional<QString> companyId);

    // Another company is shown: it inherits no hint and no hand-off note.
    void selectionChanged();

signals:
    void changed();

private:
    std::optional<WindowOverlay> overlay_;
    std::optional<PageSheet> sheet_;
    std::optional<QString> hint_;
    std::optional<QString> handedToAgent_;
    QTimer* hintTimer_;
};
