/*
 * Builds grouped form pages from small pieces: factory functions make coloured texts, symbol rows
 * and label-value rows, a section stacks such rows in a painted box, and a scrolling column stacks
 * the sections. A page makes its widgets, hands them to addRow() or setFooter(), and hands the
 * section to addSection(). Every hand-over reparents the widget, so Qt's parent chain owns it from
 * then on. To show new content, a page calls clear() and adds fresh sections.
 */
#include "FormControls.h"

#include "LookFont.h"
#include "SymbolView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The box of a section's rows: the block colour with a hairline edge.
class RowBox : public QFrame {
public:
    explicit RowBox(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Ink::blockLine.color(), 1));
        painter.setBrush(Ink::block.color());
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the outer half of the
        // edge from being cut off at the widget's border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Indented on the left only. Inside the box's margin of 14 the line starts 28 from the
        // frame's left edge and ends 14 before its right edge.
        painter.fillRect(rect().adjusted(14, 0, 0, 0), Ink::blockLine.color());
    }
};

void colour(QLabel* label, InkPair ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.color());
    palette.setColor(QPalette::Text, ink.color());
    label->setPalette(palette);
}
} // namespace

namespace FormControls {

InkPair tintInk(ServerWords::Tint tint)
{
    switch (tint) {
    case ServerWords::Tint::red:
        return SystemInk::red;
    case ServerWords::Tint::orange:
        return SystemInk::orange;
    case ServerWords::Tint::green:
        return SystemInk::green;
    case ServerWords::Tint::blue:
        return SystemInk::blue;
    case ServerWords::Tint::primary:
        return Ink::primary;
    case ServerWords::Tint::secondary:
        // Leaves the switch for the shared return, which also covers a value outside the enum.
        // With no default case, a compiler can warn when a new tint is not handled.
        break;
    }
    return Ink::secondary;
}

QLabel* text(const QString& content, const QFont& font, InkPair ink, bool wrap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // QLabel guesses the format by default and would render content that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setFont(font);
    label->setWordWrap(wrap);
    colour(label, ink);
    return label;
}

QWidget* label(const QString& symbol, const QString& content, InkPair ink, qreal size, QFont::Weight weight,
               QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* mark = new SymbolView(symbol, size, weight, ink, row);
    // Kept at the top so that the symbol stays beside the first line when the text wraps.
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(text(content, lookFont(size, weight), ink, true, row), 1);
    return row;
}

QWidget* labelled(QWidget* left, QWidget* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Both widgets may come without a parent; from here they live and die with the row.
    left->setParent(row);
    value->setParent(row);
    layout->addWidget(left, 1);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void segmented(QWidget* container)
{
    // This replaces any style sheet the container had and reaches the tool buttons below it. It
    // only changes their look: making the choice exclusive is up to the caller.
    container->setStyleSheet(QStringLiteral("QToolButton { padding: 3px 10px; }"
                                            "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
}

} // namespace FormControls

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(6);
    if (!header.isEmpty()) {
        QLabel* title = FormControls::text(header, lookFont(12, Weight::semibold), Ink::secondary, false, this);
        title->setContentsMargins(14, 0, 0, 0);
        outer_->addWidget(title);
    }
    frame_ = new RowBox(this);
    box_ = new QVBoxLayout(frame_);
    box_->setContentsMargins(14, 10, 14, 10);
    box_->setSpacing(10);
    // Hidden until the first row arrives, so a section with only a footer shows no empty box.
    frame_->hide();
    outer_->addWidget(frame_);
}

void FormSection::addRow(QWidget* row)
{
    // A divider goes before each row but the first: three rows get two dividers. The count is of
    // rows, not of items in the box.
    if (rows_ > 0)
        box_->addWidget(new Divider(frame_));
    row->setParent(frame_);
    box_->addWidget(row);
    ++rows_;
    frame_->show();
}

void FormSection::setFooter(QWidget* footer)
{
    footer->setParent(this);
    footer->setContentsMargins(14, 0, 0, 0);
    // Lands below the box, which the constructor has already added. Each call appends another
    // footer.
    outer_->addWidget(footer);
}

GroupedForm::GroupedForm(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    column_ = new QWidget(this);
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(20, 16, 20, 20);
    layout_->setSpacing(20);
    // The stretch pushes the sections to the top. It must stay the last item, as addSection()
    // counts on it.
    layout_->addStretch(1);
    setWidget(column_);
}

void GroupedForm::clear()
{
    // Walks a separate list, so taking items out of the layout does not disturb the loop. Deletion
    // is deferred because a rebuild can start from a signal of a widget inside the section; hiding
    // it covers the time until then.
    for (FormSection* section : sections()) {
        layout_->removeWidget(section);
        section->hide();
        section->deleteLater();
    }
}

void GroupedForm::addSection(FormSection* section)
{
    section->setParent(column_);
    // The last index belongs to the stretch: with two sections the count is 3, and the new one
    // goes in at 2, just before it.
    layout_->insertWidget(layout_->count() - 1, section);
    // Changing the parent hides a widget, so it has to be shown again.
    section->show();
}

QList<FormSection*> GroupedForm::sections() const
{
    QList<FormSection*> shown;
    // The stretch has no widget; the cast then gives null and skips it. The result runs from top
    // to bottom.
    for (int i = 0; i < layout_->count(); ++i)
        if (auto* section = qobject_cast<FormSection*>(layout_->itemAt(i)->widget()))
            shown.append(section);
    return shown;
}
