/*
 * Holds one replaceable view in a pop-up of fixed width, and places it by its current size at an
 * anchor point, first flipped away from a near edge, then clamped.
 */
#include "MenuBarPanelWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

MenuBarPanelWindow::MenuBarPanelWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Takes over `view` and deletes the one before, so the view already held must not be passed again;
// null leaves the panel empty.
void MenuBarPanelWindow::setContent(QWidget* view)
{
    delete content_;
    content_ = view;
    if (view)
        layout()->addWidget(view);
    adjustSize();
}

void MenuBarPanelWindow::popUp(const QPoint& anchor)
{
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, size());
    QPoint corner = anchor;
    // Open towards the middle of the screen from wherever the tray sits.
    if (anchor.x() + panelWidth > area.right())
        corner.setX(anchor.x() - panelWidth);
    if (anchor.y() + height() > area.bottom())
        corner.setY(anchor.y() - height());
    // The inner qMax keeps the upper bound from falling below the lower one: a panel larger than
    // the area starts at its left or top edge.
    corner.setX(qBound(area.left(), corner.x(), qMax(area.left(), area.right() - panelWidth)));
    corner.setY(qBound(area.top(), corner.y(), qMax(area.top(), area.bottom() - height())));
    move(corner);
    show();
    raise();
    activateWindow();
}
