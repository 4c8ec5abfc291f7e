/*
 * Lists the store's companies in a painted box, each with a button that opens the password reset
 * sheet in a dialog over the window. The store's changed signal leads to rebuild(), which remakes
 * the rows when an id, a name or the order differs. open() allows one dialog at a time and records
 * its company until the dialog finishes. The dialog deletes itself on closing, and the QPointer to
 * it then turns null, which lets the next one open.
 */
#include "OwnerPasswordList.h"

#include "Capsule6.h"
#include "Ink.h"
#include "LookFont.h"
#include "OwnerPasswordRecoverySheet.h"
#include "SheetText.h"
#include "Store.h"

#include <QDialog>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The grouped form's box: rounded, on the block fill, rows parted by hairlines.
class FormGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half a pixel so the 1-wide outline falls inside the widget: at a width of 100
        // it runs from 0.5 to 99.5.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, Ink::block.color());
        p.setPen(QPen(Ink::blockLine.color(), 1));
        p.drawPath(shape);
        const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* row : children) {
            // Skips the line under the last row. Two rows of 44 in a box of 88 have their bottoms
            // at 43 and 87: the first gets a line at 43.5, the second is past the limit of 86.
            if (!row->isVisible() || row->geometry().bottom() >= height() - 2)
                continue;
            const qreal y = row->geometry().bottom() + 0.5;
            p.drawLine(QPointF(12, y), QPointF(width() - 12, y));
        }
    }
};

// A sheet's own window over the page, which the system's close gesture may shut only while the
// sheet allows it.
class SheetDialog : public QDialog {
public:
    explicit SheetDialog(QWidget* parent) : QDialog(parent)
    {
        setWindowModality(Qt::WindowModal);
        setWindowTitle(OwnerPasswordList::title);
    }

    void setSheet(OwnerPasswordRecoverySheet* sheet)
    {
        sheet_ = sheet;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
    }

    void reject() override
    {
        // Escape and the window's close request come through here. done(), which the sheet's
        // callback uses, does not, so the sheet can close its window even while it is not
        // dismissible.
        if (!sheet_ || sheet_->dismissible())
            QDialog::reject();
    }

private:
    QPointer<OwnerPasswordRecoverySheet> sheet_;
};

} // namespace

OwnerPasswordList::OwnerPasswordList(Store& store, QWidget* parent) : QWidget(parent), store_(store)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(new SheetText(title, lookFont(17, Weight::bold), Ink::primary));
    layout->addSpacing(6);

    group_ = new FormGroup;
    rows_ = new QVBoxLayout(group_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout->addWidget(group_);
    layout->addWidget(new SheetText(footer, lookFont(11), Ink::secondary));
    layout->addStretch();

    connect(&store_, &Store::changed, this, &OwnerPasswordList::rebuild);
    rebuild();
}

void OwnerPasswordList::rebuild()
{
    QStringList now;
    for (const Company& c : store_.companies())
        now << c.id + QChar(0) + c.name;
    // An empty list always goes on, so that the first call without companies reaches the end and
    // hides the box.
    if (now == shown_ && !shown_.isEmpty())
        return;
    shown_ = now;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Company& c : store_.companies()) {
        auto* row = new QWidget;
        row->setObjectName(c.id);
        row->setMinimumHeight(44);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 10, 6);
        line->addWidget(new SheetLine(c.name, lookFont(13), Ink::primary), 1);
        auto* button = new Capsule6(QStringLiteral("Reset Owner Password..."), Capsule6::Kind::quiet(), 28);
        button->setAccessibleDescription(c.name);
        line->addWidget(button);
        // Copied for the handler, which outlives the loop's reference.
        const QString id = c.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { open(id); });
        rows_->addWidget(row);
    }
    group_->setVisible(!store_.companies().empty());
}

void OwnerPasswordList::open(const QString& companyID)
{
    if (sheet_)
        return;
    const Company* found = store_.listedCompany(companyID);
    if (!found)
        return;
    company_ = companyID;
    // A fresh sheet every time, so nothing of an earlier attempt remains.
    auto* window = new SheetDialog(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is kept by the sheet and may be called once the window is gone; the guard then
    // makes it do nothing.
    QPointer<QDialog> guard(window);
    window->setSheet(new OwnerPasswordRecoverySheet(*found, std::nullopt, [guard] {
        if (guard)
            guard->done(QDialog::Accepted);
    }));
    sheet_ = window;
    connect(window, &QDialog::finished, this, [this] { company_.reset(); });
    // Returns at once, unlike exec(); the outcome arrives through finished.
    window->open();
}
