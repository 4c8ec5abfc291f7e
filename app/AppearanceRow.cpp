#include "AppearanceRow.h"

#include "AppAppearance.h"
#include "Ink.h"

namespace {

QString rowText()
{
    return Ink::isDark() ? QStringLiteral("Light appearance") : QStringLiteral("Dark appearance");
}

} // namespace

AppearanceRow::AppearanceRow(std::function<void()> close, QWidget* parent)
    : PanelRow(rowText(), 26, parent), close_(std::move(close))
{
    connect(Ink::signal(), &InkSignal::changed, this, &AppearanceRow::follow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Closing the menu may take this row with it: nothing of it is used afterwards.
        const bool wasDark = Ink::isDark();
        const std::function<void()> close = close_;
        if (close)
            close();
        AppAppearance::choose(wasDark);
    });
}

void AppearanceRow::follow()
{
    setText(rowText());
    updateGeometry();
    update();
}
