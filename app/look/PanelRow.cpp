/*
 * Makes one row of a panel act as a button that shares a single current position with its
 * neighbours. That position is the keyboard focus itself: arrow keys move it through panelRows(),
 * and the pointer takes it on entering, so the keys continue from the hovered row. The rows keep
 * no list of each other; it is gathered anew at each key press, so rows added, hidden or disabled
 * meanwhile are accounted for. Focus and hover changes repaint the row, whose tint is worked out
 * while painting.
 */
#include "PanelRow.h"

#include "FloatingPanel.h"
#include "Ink.h"
#include "LookFont.h"

#include <QApplication>
#include <QKeyEvent>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int padding = 10;
constexpr qreal pressRadius = 6;
constexpr qreal fontSize = 13;

} // namespace

PanelRow::PanelRow(const QString& text, qreal height, QWidget* parent)
    : QAbstractButton(parent), height_(height)
{
    setText(text);
    setUp();
}

PanelRow::PanelRow(QWidget* label, qreal height, QWidget* parent)
    : QAbstractButton(parent), height_(height), label_(label)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(0);
    layout->addWidget(label, 1);
    // Lets presses and hovering on the label reach the row beneath; otherwise the label would
    // receive them first.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setUp();
}

void PanelRow::setUp()
{
    setFont(lookFont(fontSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("focusRingRadius", pressRadius);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize PanelRow::sizeHint() const
{
    const int h = int(std::ceil(height_));
    if (label_) {
        const QSize inner = label_->sizeHint();
        // A label taller than the row makes it grow: 30 in a row of 26 gives 30.
        return QSize(inner.width() + 2 * padding, std::max(h, inner.height()));
    }
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 2 * padding,
                 std::max(h, int(std::ceil(fm.height()))));
}

QSize PanelRow::minimumSizeHint() const
{
    // Only the padding is required in width, so a narrow panel can squeeze the row and
    // paintEvent() shortens its text.
    return QSize(2 * padding, sizeHint().height());
}

void PanelRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Both are tested because they can differ: while a field is being typed in, the hovered row is
    // tinted without having the focus.
    const bool current = isEnabled() && (underMouse() || hasFocus());
    if (isDown() || current) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pressRadius, pressRadius);
        p.fillPath(path, SystemInk::accent.withOpacity(isDown() ? pressedTint : currentTint).color());
    }
    if (!label_) {
        p.setFont(font());
        p.setPen(Ink::primary.color());
        const QRectF textRect = QRectF(rect()).adjusted(padding, 0, -padding, 0);
        const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

QList<PanelRow*> PanelRow::panelRows() const
{
    QWidget* panel = parentWidget();
    // Climbs to the nearest FloatingPanel, or failing that the window, so rows nested in different
    // containers still form one list.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<FloatingPanel*>(w) || w->isWindow()) {
            panel = w;
            break;
        }
    }
    QList<PanelRow*> rows;
    if (!panel)
        return rows;
    for (PanelRow* row : panel->findChildren<PanelRow*>())
        if (row->isVisible() && row->isEnabled() && (row->focusPolicy() & Qt::TabFocus))
            rows << row;
    // Compared in the panel's coordinates, since rows may have different parents. The stable sort
    // keeps rows at equal height in the order they were found.
    std::stable_sort(rows.begin(), rows.end(), [panel](PanelRow* a, PanelRow* b) {
        return a->mapTo(panel, QPoint(0, 0)).y() < b->mapTo(panel, QPoint(0, 0)).y();
    });
    return rows;
}

void PanelRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key acts once; its repeats are still accepted below, so they do not travel on to
        // a parent.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const QList<PanelRow*> rows = panelRows();
        if (rows.isEmpty())
            break;
        // This is -1 when the row itself does not qualify for the list; Down then starts at the
        // first row and Up at the last. Otherwise both wrap: of three rows, Down from index 2 goes
        // to 0 and Up from 0 to 2.
        const qsizetype at = rows.indexOf(const_cast<PanelRow*>(this));
        qsizetype next = 0;
        if (event->key() == Qt::Key_Home)
            next = 0;
        else if (event->key() == Qt::Key_End)
            next = rows.size() - 1;
        else if (event->key() == Qt::Key_Down)
            next = at < 0 ? 0 : (at + 1) % rows.size();
        else
            next = at <= 0 ? rows.size() - 1 : at - 1;
        // The reason marks the move as made by keyboard, unlike the one in enterEvent().
        rows[next]->setFocus(Qt::TabFocusReason);
        event->accept();
        return;
    }
    default:
        break;
    }
    // Other keys, Space among them, get the button's usual handling.
    QAbstractButton::keyPressEvent(event);
}

void PanelRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // The row under the pointer becomes the current one, so the keys go on from here.
    // A field being typed in keeps the keyboard.
    const QWidget* focused = QApplication::focusWidget();
    // Widgets that accept text input set this attribute, which is how a field is told from a row
    // or button.
    const bool typing = focused && focused->testAttribute(Qt::WA_InputMethodEnabled);
    if (isEnabled() && (focusPolicy() & Qt::TabFocus) && window()->isActiveWindow() && !typing)
        setFocus(Qt::MouseFocusReason);
    update();
}

void PanelRow::leaveEvent(QEvent* event)
{
    // The focus is not given up here, so the row stays tinted as the current one after the pointer
    // has gone.
    QAbstractButton::leaveEvent(event);
    update();
}

void PanelRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void PanelRow::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}
